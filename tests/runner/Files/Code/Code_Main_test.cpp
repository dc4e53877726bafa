#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ErrorCapture.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Platform/MemoryManager.h"

namespace {

// Holds the number of runs and the instances of the latest one. SetUp replaces it, so counts start
// from zero in each test.
struct EventLog {
    int runs = 0;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
};
EventLog s_log;

void RecordEvent(CInstance* self, CInstance* other) {
    ++s_log.runs;
    s_log.self = self;
    s_log.other = other;
}

ScriptValue* UnusedScript(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) { return result; }

// The position in this table is the code index the tests pass: 0 is the script, 1 the object event
// and 2 the room's creation code. Index 3 is the first one outside.
CodeTableEntry kCodeTable[] = {
    CodeTable_Script("pfl_Script_Unused", UnusedScript),
    CodeTable_Code("pfl_Object_objA_Create_0", RecordEvent),
    CodeTable_Code("pfl_RoomCC_room0_2_Create", RecordEvent),
};
GameLinkRecord s_record{nullptr, 0, 0, 0, 3, nullptr, nullptr, kCodeTable};

// Made-up addresses that the tests only compare. They must differ from each other, so that swapped
// arguments are noticed, and must not be dereferenced.
CInstance* const kSelf = reinterpret_cast<CInstance*>(0x100);
CInstance* const kOther = reinterpret_cast<CInstance*>(0x200);

class CodeEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before anything else in the test can allocate, as the mark for the leak check in
        // TearDown.
        blocks_ = MemoryManager_BlocksInUse();
        Code_Services_Reset();
        g_pGameLinkRecord = &s_record;
        s_log = EventLog{};
    }
    void TearDown() override {
        // Entries made by Code_CreateEntry outlive the test body and are released here, while
        // CCode objects local to a test are already gone. Only after that can the list be expected
        // empty.
        Code_Shutdown();
        EXPECT_EQ(g_TotalCodeBlocks, 0);
        EXPECT_EQ(g_pFirstCode, nullptr);
        g_pGameLinkRecord = nullptr;
        g_CodeChunk = CodeChunk{};
        g_CodeDebugLookup = nullptr;
        g_VMExecuteCode = nullptr;
        g_CodeExecutionEnabled = true;
        Code_Services_Reset();
        errors_.Reset();
        // Compared last, once the shutdown and the resets have released what they hold.
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_) << "memory-manager blocks leaked";
    }
    ErrorCapture errors_;
    int32_t blocks_ = 0;
};

// Code_CreateEntry returns the slot, not the code index: index 2 goes to slot 0, -1 to slot 1 and
// 1 to slot 2. An index of -1 still uses up a slot, which then reads as null.
TEST_F(CodeEntryTest, CreationCodeTableSlotsAndTheEntryList) {
    EXPECT_EQ(Code_CreateEntry(2, 0), 0);
    EXPECT_EQ(Code_CreateEntry(-1, 0), 1);
    EXPECT_EQ(Code_CreateEntry(1, 0), 2);
    ASSERT_EQ(Code_EntryCount(), 3);

    ASSERT_NE(Code_GetEntry(0), nullptr);
    EXPECT_STREQ(Code_GetEntry(0)->m_pName, "pfl_RoomCC_room0_2_Create");
    EXPECT_STREQ(Code_GetEntry(0)->m_pSource, "");
    EXPECT_EQ(Code_GetEntry(0)->m_Index, 2);
    EXPECT_EQ(Code_GetEntry(1), nullptr) << "code index -1 gives an empty slot";
    EXPECT_EQ(Code_GetEntry(Code_EntryCount()), nullptr);
    EXPECT_EQ(Code_GetEntry(-1), nullptr);

    // Newest first on the list of code entries.
    EXPECT_EQ(g_TotalCodeBlocks, 2);
    EXPECT_EQ(g_pFirstCode, Code_GetEntry(2));
    EXPECT_EQ(g_pFirstCode->m_pNext, Code_GetEntry(0));

    // The table grows past the game's code count.
    for (int i = 0; i < 5; ++i) Code_CreateEntry(1, 0);
    EXPECT_EQ(Code_EntryCount(), 8);
    EXPECT_EQ(Code_GetEntry(7)->m_Index, 1);
}

TEST_F(CodeEntryTest, DeletingAnEntryUnlinksOnlyWhatIsOnTheList) {
    auto* a = new CCode(1, 0);
    auto* b = new CCode(2, 0);
    // An index of -1 gives an object that is not put on the list, although its kind is 1. Deleting
    // it must leave the count and the list as they are.
    auto* off = new CCode(-1, 0);
    EXPECT_EQ(g_TotalCodeBlocks, 2);
    EXPECT_EQ(off->m_Kind, 1);
    delete off;
    EXPECT_EQ(g_TotalCodeBlocks, 2);
    delete b;
    EXPECT_EQ(g_pFirstCode, a);
    EXPECT_EQ(g_TotalCodeBlocks, 1);
    delete a;
    // The second constructor argument selects the kind: 0 gives kind 1, and 1 gives kind 2.
    CCode kindTwo(1, 1);
    EXPECT_EQ(kindTwo.m_Kind, 2);
}

TEST_F(CodeEntryTest, NoCodeTableMeansNoCreationCodes) {
    g_pGameLinkRecord = nullptr;
    // The 0 returned here looks the same as the first slot number, so the entry count is what
    // shows that nothing was added.
    EXPECT_EQ(Code_CreateEntry(0, 0), 0);
    EXPECT_EQ(Code_EntryCount(), 0);
    EXPECT_EQ(Code_GetEntry(0), nullptr);
}

TEST_F(CodeEntryTest, RunCallsTheCompiledFunctionWithSelfAndOther) {
    CCode code(1, 0);
    // Set beforehand so that the check below proves the run clears it.
    g_SuppressedError = true;
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &code, nullptr, 0));
    EXPECT_EQ(s_log.runs, 1);
    EXPECT_EQ(s_log.self, kSelf);
    EXPECT_EQ(s_log.other, kOther);
    EXPECT_FALSE(g_SuppressedError);

    code.m_Kind = 0;
    EXPECT_TRUE(Code_Run(kSelf, kOther, &code, nullptr, 0));
    EXPECT_EQ(s_log.runs, 1) << "kind 0 does not run";
    code.m_Kind = 1;

    g_CodeExecutionEnabled = false;  // -oldexec
    g_SuppressedError = true;
    EXPECT_TRUE(Code_Run(kSelf, kOther, &code, nullptr, 0));
    EXPECT_EQ(s_log.runs, 1);
    EXPECT_TRUE(g_SuppressedError) << "switched off: returns before anything else";
    g_CodeExecutionEnabled = true;

    EXPECT_TRUE(Code_Run(kSelf, kOther, nullptr, nullptr, 0)) << "an empty slot runs nothing";
}

TEST_F(CodeEntryTest, ACodeIndexOutsideTheTableIsReportedAndRunsNothing) {
    // 3 is the first index past the table and INT32_MAX the largest possible. The object is still
    // constructed, without function or name, and executing it returns true without running
    // anything.
    for (int32_t index : {3, 469, INT32_MAX}) {
        errors_.Reset();
        CCode code(index, 0);
        EXPECT_TRUE(errors_.Says("Code index " + std::to_string(index) + " does not name a code entry")) << index;
        EXPECT_EQ(code.m_pNative, nullptr);
        EXPECT_EQ(code.m_pName, nullptr);
        EXPECT_TRUE(Code_Execute(kSelf, kOther, &code, nullptr, 0));
    }
    EXPECT_EQ(s_log.runs, 0);
}

// --- bytecode ---

void PutU32(std::vector<uint8_t>& c, size_t at, uint32_t v) { std::memcpy(&c[at], &v, 4); }
void PutU16(std::vector<uint8_t>& c, size_t at, uint16_t v) { std::memcpy(&c[at], &v, 2); }
void PutText(std::vector<uint8_t>& c, size_t at, const char* text) { std::memcpy(&c[at], text, std::strlen(text) + 1); }

// A container with a current-format CODE chunk: two entries sharing one block
// at 200, and a third whose record lies outside the container.
std::vector<uint8_t> MakeContainer() {
    // The chunk body starts at 16 with the count, followed by the container offsets of the
    // records. The third, 5000, is past the 256 bytes.
    std::vector<uint8_t> c(256, 0);
    PutU32(c, 16, 3);
    PutU32(c, 20, 100);
    PutU32(c, 24, 120);
    PutU32(c, 28, 5000);
    PutText(c, 60, "gml_Script_first");
    PutText(c, 80, "gml_Script_inner");
    // {name, length, locals, arguments, block (relative to its own field), start}
    PutU32(c, 100, 60);
    PutU32(c, 104, 16);
    PutU16(c, 108, 2);
    PutU16(c, 110, 1);
    // The field holds a distance from itself: 112 + 88 = 200. The second record reaches the same
    // block from 132 with 68.
    PutU32(c, 112, 200 - 112);
    PutU32(c, 116, 0);
    PutU32(c, 120, 80);
    PutU32(c, 124, 16);
    PutU16(c, 128, 0);
    PutU16(c, 130, 3);
    PutU32(c, 132, 200 - 132);
    PutU32(c, 136, 8);
    return c;
}

// The first word counts the words after it: 4 words make the 16 bytes that the test expects as the
// table's length.
const uint32_t kLineTable[] = {4, 0, 10, 8, 20};
bool FakeDebugData(int32_t index, const char** source, const uint8_t** lines) {
    // Only entry 1 has debug data, so the tests see both outcomes of the lookup.
    if (index != 1) return false;
    *source = "x = 1;\ny = 2;";
    *lines = reinterpret_cast<const uint8_t*>(kLineTable);
    return true;
}

class BytecodeEntryTest : public CodeEntryTest {
protected:
    void SetUp() override {
        // The base resets the services first, so what is installed below comes after that reset.
        CodeEntryTest::SetUp();
        container_ = MakeContainer();
        g_CodeMode = CodeMode::Bytecode;
        // The chunk points into container_, which must keep its size and place while entries are
        // in use.
        g_CodeChunk.container = container_.data();
        g_CodeChunk.containerSize = static_cast<int64_t>(container_.size());
        g_CodeChunk.body = container_.data() + 16;
        g_CodeChunk.bodyLength = static_cast<int64_t>(container_.size()) - 16;
        g_CodeChunk.count = 3;
        g_CodeChunk.currentFormat = true;
        g_CodeDebugLookup = FakeDebugData;
    }
    std::vector<uint8_t> container_;
};

TEST_F(BytecodeEntryTest, EntriesPointIntoTheContainer) {
    CCode first(0, 0);
    ASSERT_NE(first.m_pBuffer, nullptr);
    EXPECT_STREQ(first.m_pName, "gml_Script_first");
    EXPECT_EQ(first.m_pBuffer->m_pBuffer, container_.data() + 200);
    EXPECT_EQ(first.m_pBuffer->m_Length, 16);
    EXPECT_EQ(first.m_LocalCount, 2);
    EXPECT_EQ(first.m_ArgumentCount, 1);
    EXPECT_EQ(first.m_CodeOffset, 0);
    EXPECT_EQ(first.m_pSource, nullptr) << "no debug data for entry 0";
    EXPECT_EQ(first.m_pLineTable, nullptr);

    CCode inner(1, 0);
    ASSERT_NE(inner.m_pBuffer, nullptr);
    EXPECT_EQ(inner.m_pBuffer->m_pBuffer, first.m_pBuffer->m_pBuffer) << "one shared block";
    EXPECT_EQ(inner.m_CodeOffset, 8);
    EXPECT_EQ(inner.m_ArgumentCount, 3);
    EXPECT_STREQ(inner.m_pSource, "x = 1;\ny = 2;");
    EXPECT_EQ(inner.m_pInterpreterSource, inner.m_pSource);
    ASSERT_NE(inner.m_pLineTable, nullptr);
    EXPECT_EQ(inner.m_pLineTable->m_Length, 16);

    // Index 7 is beyond the count of 3 and gives an empty entry silently. Index 2 below is within
    // the count but its record lies outside the container, and that is reported.
    CCode outside(7, 0);
    EXPECT_EQ(outside.m_pName, nullptr);
    EXPECT_EQ(outside.m_pBuffer, nullptr);
    EXPECT_STREQ(outside.m_pSource, "");
    EXPECT_FALSE(errors_.Reported()) << "an index outside the CODE table is not an error";

    CCode broken(2, 0);
    EXPECT_EQ(broken.m_pBuffer, nullptr);
    EXPECT_TRUE(errors_.Says("The record of code entry 2"));
}

TEST_F(BytecodeEntryTest, WithoutAnInterpreterTheRunIsReportedNotCrashed) {
    CCode code(0, 0);
    ScriptValue result = ScriptValue_Undefined();
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &code, &result, 0));
    EXPECT_TRUE(errors_.Says("No bytecode interpreter is available to run gml_Script_first"));
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);
}

// flags starts at -1, a value no test passes, so an interpreter that was not called can be told
// from one that got 0.
struct InterpreterCall {
    CCode* code = nullptr;
    ScriptValue* result = nullptr;
    int32_t flags = -1;
    int calls = 0;
};
InterpreterCall s_interpreter;

// Fails the way an interpreter does: it leaves a text through Code_SetErrorText and returns false.
// What becomes of the text is up to the caller.
bool FailingInterpreter(CCode* code, CInstance*, CInstance*, ScriptValue* result, VxObjectBase*, int32_t, ScriptValue*,
                        int32_t flags, VxObjectBase*) {
    s_interpreter.code = code;
    s_interpreter.result = result;
    s_interpreter.flags = flags;
    ++s_interpreter.calls;
    Code_SetErrorText("stack underflow in test");
    return false;
}

// Both ways of running return false on failure. Code_Execute reports the text, while
// Code_ExecuteForScript reports nothing and puts "ERROR" in the result.
TEST_F(BytecodeEntryTest, AFailingRunIsReportedOrTurnedIntoError) {
    s_interpreter = InterpreterCall{};
    g_VMExecuteCode = FailingInterpreter;
    CCode code(0, 0);
    ScriptValue result = ScriptValue_Real(5);

    g_SuppressedError = true;
    EXPECT_FALSE(Code_Execute(kSelf, kOther, &code, &result, 1));
    EXPECT_EQ(s_interpreter.code, &code);
    EXPECT_EQ(s_interpreter.flags, 1) << "the scope flag is passed on";
    EXPECT_TRUE(errors_.Says("stack underflow in test"));
    EXPECT_FALSE(g_SuppressedError);

    errors_.Reset();
    EXPECT_FALSE(Code_ExecuteForScript(kSelf, kOther, &code, &result, 0));
    EXPECT_STREQ(ScriptValue_GetText(&result), "ERROR");
    EXPECT_FALSE(errors_.Reported()) << "the script caller decides what to report";
    // The result no longer holds the text when TearDown counts the blocks.
    ScriptValue_SetUndefined(&result);

    // An entry without instructions never reaches the interpreter.
    CCode outside(9, 0);
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &outside, nullptr, 0));
    // The two failing runs above account for both calls; the empty entry adds none.
    EXPECT_EQ(s_interpreter.calls, 2);
}

TEST(CodeMemory, AllocReallocFree) {
    const int32_t blocks = MemoryManager_BlocksInUse();
    auto* p = static_cast<char*>(Code_Alloc(8));
    // Eight bytes are the seven letters and the terminator, which fills the first block exactly.
    std::memcpy(p, "abcdefg", 8);
    p = static_cast<char*>(Code_Realloc(p, 64));
    EXPECT_STREQ(p, "abcdefg");
    // Byte 40 lies in the part added when 8 bytes grew to 64.
    EXPECT_EQ(p[40], 0) << "growth reads as zero";
    Code_Free(p);
    EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);
}

}  // namespace
