/*
 * Tests of the script table: loading it from a hand-built chunk, looking scripts up, preparing
 * them against a code table or bytecode, and calling them through the direct, index-based and
 * built-in routes. A test lays names and records into the container, loads it, and prepares the
 * scripts where a call needs it. The compiled scripts here append what they were given to a shared
 * list that the fixture empties before each test, so an expectation about a call reads that list
 * afterwards. Because the runner keeps its state in globals, the fixture resets them around each
 * test and ends by comparing memory blocks in use with the number at the start.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Code/Compiled.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace {

// Writes in the machine's byte order and grows the buffer when the four bytes do not fit. Growing
// may move the storage, so a pointer taken from data() earlier is then stale.
void PutU32(std::vector<uint8_t>& c, size_t at, uint32_t v) {
    if (c.size() < at + 4) c.resize(at + 4);
    std::memcpy(&c[at], &v, 4);
}
// Unlike PutU32 this never grows the buffer: both bytes at the offset must already exist.
void PutU16(std::vector<uint8_t>& c, size_t at, uint16_t v) { std::memcpy(&c[at], &v, 2); }
// Copies the terminating zero too, so the name ends there even if the bytes after it are in use.
void PutText(std::vector<uint8_t>& c, size_t at, const char* text) {
    if (c.size() < at + std::strlen(text) + 1) c.resize(at + std::strlen(text) + 1);
    std::memcpy(&c[at], text, std::strlen(text) + 1);
}

// A container whose SCPT records sit at 200 + 8 * i: {name offset, second word}.
struct Container {
    // The layout is fixed by hand: texts grow upward from 16 and script records start at 200, so
    // the texts must stay within 184 bytes or they run into the records. The bytecode tests also
    // use the space from 400.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(512, 0);
    // The SCPT chunk's own data: a count, then one 32-bit offset per script. The offsets point
    // into bytes, not into body.
    std::vector<uint8_t> body;
    // Starts above 0 because offset 0 marks an empty slot in the chunk's list.
    size_t nextText = 16;

    // Appends a text and returns its offset in the container. For example, after "Record" at 16
    // (six letters and a zero) the next text lands at 23.
    uint32_t Text(const char* text) {
        const auto at = static_cast<uint32_t>(nextText);
        PutText(bytes, at, text);
        nextText += std::strlen(text) + 1;
        return at;
    }
    // One script per entry; a null name leaves the slot empty (offset 0).
    void Scripts(const std::vector<std::pair<const char*, uint32_t>>& scripts) {
        // The body is rebuilt from nothing, while texts from earlier calls stay in the container
        // and keep their offsets.
        body.clear();
        PutU32(body, 0, static_cast<uint32_t>(scripts.size()));
        for (size_t i = 0; i < scripts.size(); ++i) {
            if (scripts[i].first == nullptr) {
                PutU32(body, 4 + 4 * i, 0);
                continue;
            }
            // The slot number decides the place even when earlier slots are empty: with slot 1
            // empty, slot 2 still has its record at 216.
            const auto record = static_cast<uint32_t>(200 + 8 * i);
            PutU32(bytes, record, Text(scripts[i].first));
            // The second word is the index into the code table or CODE chunk, except in the
            // old-format tests, where it is the offset of the source text.
            PutU32(bytes, record + 4, scripts[i].second);
            PutU32(body, 4 + 4 * i, record);
        }
    }
    bool Load() {
        return SCPT_Load(body.data(), static_cast<int64_t>(body.size()), bytes.data(),
                         static_cast<int64_t>(bytes.size()));
    }
};

// --- compiled scripts ---

struct CallSeen {
    // Starts at -1, which no real call gives, so a field that was not filled in shows up in an
    // expectation.
    int32_t count = -1;
    ScriptValue* current = nullptr;
    int32_t argc = -1;
    std::vector<std::string> texts;
    int32_t countAfterNested = -1;
};
std::vector<CallSeen> s_seen;

// Notes the argument globals next to the arguments actually passed, because some call routes set
// those globals and others leave them alone. The result is the argument count, which lets a test
// see from the result alone how many values arrived.
ScriptValue* RecordArguments(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CallSeen seen;
    seen.count = g_CurrentArgumentCount;
    seen.current = g_pCurrentArguments;
    seen.argc = argc;
    for (int32_t i = 0; i < argc; ++i) {
        const char* text = ScriptValue_GetText(args[i]);
        // A value without text is noted as "?", since a std::string cannot be built from a null
        // pointer.
        seen.texts.emplace_back(text != nullptr ? text : "?");
    }
    s_seen.push_back(seen);
    ScriptValue_SetReal(result, argc);
    return result;
}

// Calls script 0 through the table with one argument, then looks at argument_count again.
ScriptValue* CallsNested(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc, ScriptValue** args) {
    RecordArguments(self, other, result, argc, args);
    // An index rather than a reference: the nested call appends to s_seen too, which may move its
    // elements.
    const size_t mine = s_seen.size() - 1;
    ScriptValue inner[] = {ScriptValue_Real(1)};
    ScriptArrayRow list{1, inner};
    ScriptValue innerResult = ScriptValue_Undefined();
    // The nested result goes to its own value, so the outer result keeps the count written by
    // RecordArguments. Script 0 must therefore be a script that does not call back into this one.
    Script_Call(0, self, other, 1, &innerResult, &list);
    s_seen[mine].countAfterNested = g_CurrentArgumentCount;
    return result;
}

// Leaves the result untouched, so whatever the caller put there before the call is what comes
// back.
ScriptValue* NeverAssigns(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) { return result; }

// A script record's code index is a position in this table: 0 to 2 are scripts, 3 is an object
// event without a function, and larger values name nothing.
CodeTableEntry kCodeTable[] = {
    CodeTable_Script("pfl_Script_Record", RecordArguments),
    CodeTable_Script("pfl_Script_Nested", CallsNested),
    CodeTable_Script("pfl_Script_Silent", NeverAssigns),
    CodeTable_Code("pfl_Object_obj_Create_0", nullptr),
};
// The 4 is the number of entries in kCodeTable and must change with it.
GameLinkRecord s_record{nullptr, 0, 0, 0, 4, nullptr, nullptr, kCodeTable};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before anything is loaded, so that whatever a test leaves behind counts as a leak
        // in TearDown.
        blocks_ = MemoryManager_BlocksInUse();
        Code_Services_Reset();
        g_pGameLinkRecord = &s_record;
        s_seen.clear();
    }
    void TearDown() override {
        // The script table goes first, then the code and function tables, and the block count is
        // compared last, once everything that holds blocks has been released.
        Script_Shutdown();
        EXPECT_EQ(Script_Count(), 0);
        Code_Shutdown();
        Code_Function_Free();
        g_pGameLinkRecord = nullptr;
        g_CodeChunk = CodeChunk{};
        g_VMExecuteCode = nullptr;
        Code_Services_Reset();
        errors_.Reset();
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_) << "memory-manager blocks leaked";
    }
    // Script 0 is "Record"; the Resource family is registered. script_execute's id, or -1.
    int32_t ExecuteWithRecordScript() {
        // The id stays -1 if loading or preparing fails, so callers must check it before using it.
        // The built-in is registered only after the scripts are ready.
        container_.Scripts({{"Record", 0}});
        int32_t id = -1;
        if (container_.Load() && Script_Prepare()) {
            Function_Resource_Register();
            Code_Function_FindId("script_execute", &id);
        }
        return id;
    }
    // The returned value holds a reference to its string. A test must either let a successful
    // Script_Call consume it or release it with ScriptValue_SetUndefined.
    ScriptValue Text(const char* text) {
        ScriptValue v = ScriptValue_Undefined();
        ScriptValue_SetString(&v, text);
        return v;
    }
    Container container_;
    ErrorCapture errors_;
    int32_t blocks_ = 0;
};

// An empty slot still counts toward the total and keeps later scripts at their own index, but it
// behaves like an index out of range: no entry, and the name "<undefined>".
TEST_F(ScriptTest, LookupsSkipEmptySlotsAndCompareNamesExactly) {
    container_.Scripts({{"MainCreate", 0}, {nullptr, 0}, {"GetBestIndex", 1}});
    ASSERT_TRUE(container_.Load());
    EXPECT_EQ(Script_Count(), 3);
    EXPECT_TRUE(Script_Exists(0));
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_TRUE(Script_Exists(2));
    EXPECT_FALSE(Script_Exists(3));
    EXPECT_FALSE(Script_Exists(-1));
    EXPECT_STREQ(Script_GetName(1), "<undefined>");
    EXPECT_STREQ(Script_GetName(9), "<undefined>");
    EXPECT_STREQ(Script_GetName(2), "GetBestIndex");
    EXPECT_EQ(Script_Get(1), nullptr);
    EXPECT_EQ(Script_Get(3), nullptr);
    ASSERT_NE(Script_Get(2), nullptr);
    EXPECT_STREQ(Script_Get(2)->m_pName, "GetBestIndex");
    EXPECT_EQ(Script_Get(2)->m_CodeIndex, 1);

    // Script_Find of the runner-wide services answers from the table.
    EXPECT_EQ(Script_Find("GetBestIndex"), 2);
    EXPECT_EQ(Script_Find("MainCreate"), 0);
    // The comparison is case-sensitive, and neither an empty nor a null name matches the empty
    // slot.
    EXPECT_EQ(Script_Find("getbestindex"), -1);
    EXPECT_EQ(Script_Find(""), -1);
    EXPECT_EQ(Script_Find(nullptr), -1);
    int32_t id = 0;
    EXPECT_TRUE(Code_Function_FindId("GetBestIndex", &id));
    // Script ids share the number space of the built-in functions and start at 100000, so script 2
    // has the id 100002.
    EXPECT_EQ(id, 100002);
}

TEST_F(ScriptTest, BadChunkDataNeverReadsOutsideTheContainer) {
    container_.Scripts({{"Fine", 0}});
    // The count is limited by the data present. The next write makes the body 12 bytes long, which
    // leaves room for (12 - 4) / 4 = 2 offsets, hence a count of 2 rather than a million.
    PutU32(container_.body, 0, 1000000);  // a count far beyond the offsets present
    PutU32(container_.body, 8, 100000);   // a second record outside the container
    ASSERT_TRUE(container_.Load());
    EXPECT_EQ(Script_Count(), 2);
    EXPECT_TRUE(Script_Exists(0));
    EXPECT_FALSE(Script_Exists(1));
    // Record 0 itself is still inside the 512 bytes, so the script exists; only its name offset is
    // bad, and the name falls back to "<undefined>".
    PutU32(container_.bytes, 200, 9999);  // a name outside the container
    ASSERT_TRUE(container_.Load());
    EXPECT_TRUE(Script_Exists(0));
    EXPECT_STREQ(Script_GetName(0), "<undefined>");
    // Loading no data succeeds and replaces the earlier table with an empty one.
    EXPECT_TRUE(SCPT_Load(nullptr, 0, nullptr, 0));
    EXPECT_EQ(Script_Count(), 0);
}

TEST_F(ScriptTest, CallSetsRestoresAndConsumesTheArguments) {
    container_.Scripts({{"Record", 0}, {"Nested", 1}});
    ASSERT_TRUE(container_.Load());
    ASSERT_TRUE(Script_Prepare());

    // Plays the part of a script already running with three arguments, whose state the call must
    // put back.
    ScriptValue outer[3] = {};
    g_pCurrentArguments = outer;
    g_CurrentArgumentCount = 3;

    ScriptValue args[] = {Text("alpha"), Text("beta")};
    ScriptString* alpha = args[0].str;
    ScriptString* beta = args[1].str;
    // Each string then has two references, one held by args and one by the test. The call drops
    // the first, and the second keeps the string alive so its count can be read afterwards.
    ++alpha->refCount;  // our own references, to watch the call drop one
    ++beta->refCount;
    ScriptArrayRow list{2, args};
    ScriptValue result = ScriptValue_Undefined();

    EXPECT_TRUE(Script_Call(1, nullptr, nullptr, 2, &result, &list));
    // The outer call is noted before it makes its nested call, so entry 0 is script 1 and entry 1
    // is script 0.
    ASSERT_EQ(s_seen.size(), 2u);
    EXPECT_EQ(s_seen[0].count, 2) << "argument_count inside the script";
    EXPECT_EQ(s_seen[0].current, args);
    EXPECT_EQ(s_seen[0].texts, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(s_seen[1].count, 1) << "the nested call";
    EXPECT_EQ(s_seen[0].countAfterNested, 2) << "restored after the nested call";
    EXPECT_EQ(result.real, 2.0);

    // Script_Call consumes its arguments: the values in the caller's own array are released and
    // become undefined.
    EXPECT_EQ(args[0].kind, VALUE_UNDEFINED);
    EXPECT_EQ(args[1].kind, VALUE_UNDEFINED);
    EXPECT_EQ(alpha->refCount, 1);
    EXPECT_EQ(beta->refCount, 1);
    EXPECT_EQ(g_pCurrentArguments, outer);
    EXPECT_EQ(g_CurrentArgumentCount, 3);
    // Gives up the test's own references, the last ones left.
    ScriptString_Unref(alpha);
    ScriptString_Unref(beta);
}

TEST_F(ScriptTest, CallOnABadIndexChangesNothing) {
    container_.Scripts({{"Record", 0}, {nullptr, 0}});
    ASSERT_TRUE(container_.Load());
    ASSERT_TRUE(Script_Prepare());
    ScriptValue args[] = {Text("kept")};
    ScriptArrayRow list{1, args};
    ScriptValue result = ScriptValue_Real(9);
    // In turn: negative, an empty slot, one past the end, and the function id of script 0, which
    // is not a table index. A refused call must neither consume the argument nor touch the result.
    for (int32_t index : {-1, 1, 2, 100000}) {
        EXPECT_FALSE(Script_Call(index, nullptr, nullptr, 1, &result, &list)) << index;
        EXPECT_STREQ(ScriptValue_GetText(&args[0]), "kept");
    }
    EXPECT_EQ(result.real, 9.0);
    EXPECT_TRUE(s_seen.empty());

    // More arguments than the list holds: only the list's values are passed.
    EXPECT_TRUE(Script_Call(0, nullptr, nullptr, 5, &result, &list));
    ASSERT_EQ(s_seen.size(), 1u);
    EXPECT_EQ(s_seen[0].argc, 1);
    // This successful call consumes "kept", so the test has nothing left to release.
    EXPECT_EQ(args[0].kind, VALUE_UNDEFINED);
}

TEST_F(ScriptTest, CallScriptStartsTheResultAtZeroAndChecksTheIndex) {
    // The third script has a valid code index but is deliberately left unprepared, to see how a
    // call treats an entry with nothing to run.
    container_.Scripts({{"Record", 0}, {"Silent", 2}, {"Unprepared", 1}});
    ASSERT_TRUE(container_.Load());
    ASSERT_TRUE(Script_Get(0)->Prepare());
    ASSERT_TRUE(Script_Get(1)->Prepare());

    g_CurrentArgumentCount = 4;
    ScriptValue result = ScriptValue_Undefined();
    // The count comes before the index here, the reverse of Script_Call: zero arguments, script 1.
    VM_CallScript(nullptr, nullptr, &result, 0, 1, nullptr);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.real, 0.0) << "a script that never assigns returns 0";

    ScriptValue arg = Text("x");
    ScriptValue* args[] = {&arg};
    VM_CallScript(nullptr, nullptr, &result, 1, 0, args);
    EXPECT_EQ(result.real, 1.0);
    ASSERT_EQ(s_seen.size(), 1u);
    // Unlike Script_Call, this route leaves the argument globals alone: the script receives one
    // argument but still sees the 4 set above.
    EXPECT_EQ(s_seen[0].count, 4) << "the current arguments stay";
    EXPECT_STREQ(ScriptValue_GetText(&arg), "x") << "the caller keeps its arguments";
    ScriptValue_SetUndefined(&arg);

    // Index 2 exists but was not prepared, and is reported just like 3, which is past the end, and
    // the two wild values. The result starts at 5 to show that it is set to 0 even when nothing
    // runs.
    for (int32_t index : {2, 3, -5, 2000000000}) {
        errors_.Reset();
        result = ScriptValue_Real(5);
        VM_CallScript(nullptr, nullptr, &result, 0, index, nullptr);
        EXPECT_EQ(result.real, 0.0) << index;
        EXPECT_TRUE(errors_.Says("Trying to execute non-existing script (index " + std::to_string(index) + ")."));
    }

    // The toolkit's call through a value holding the index.
    errors_.Reset();
    CInstance* self = nullptr;
    // Two arguments follow the index, so script 0 answers 2.
    Compiled::Local r = Compiled::CallScriptIndex(Compiled::Local(0.9), self, self, "a", 2);
    EXPECT_EQ(r.m_Value.real, 2.0) << "index 0.9 truncates to script 0";
    EXPECT_FALSE(errors_.Reported());
}

TEST_F(ScriptTest, PrepareRefusesACodeIndexThatNamesNoScript) {
    // "Broken" points far past the four table entries; "Event" points at entry 3, which exists but
    // is an object event, not a script.
    container_.Scripts({{"Record", 0}, {"Broken", 99}, {"Event", 3}});
    ASSERT_TRUE(container_.Load());
    EXPECT_FALSE(Script_Prepare());
    EXPECT_TRUE(errors_.Says("COMPILATION ERROR in Script: Broken\ncode index 99 does not name a compiled script"))
        << errors_.Report();
    EXPECT_NE(Script_Get(0)->m_pNative, nullptr) << "scripts before the failure are prepared";
    EXPECT_EQ(Script_Get(1)->m_pNative, nullptr);
    ScriptValue result = ScriptValue_Undefined();
    EXPECT_FALSE(Script_Call(1, nullptr, nullptr, 0, &result, nullptr)) << "nothing to call";
    // Prepared directly, so its answer is separate from the failure already caused by "Broken".
    EXPECT_FALSE(Script_Get(2)->Prepare()) << "an entry without a function is no script";
}

TEST_F(ScriptTest, ItsOwnEntryWithoutAFunctionYetIsPreparedAsNoCode) {
    // A game still being written: its table names every script, some without a function.
    CodeTableEntry table[] = {CodeTable_Script("pfl_Script_Record", RecordArguments),
                              CodeTable_Script("pfl_Script_Later", nullptr),
                              CodeTable_Script("pfl_Script_Other", nullptr)};
    // The fixture's table is swapped for this local one; the 3 is its number of entries.
    GameLinkRecord record{nullptr, 0, 0, 0, 3, nullptr, nullptr, table};
    g_pGameLinkRecord = &record;
    // An entry without a function is accepted only when its name fits the script: "Later" matches
    // pfl_Script_Later, while "Stray" points at pfl_Script_Other and is refused.
    container_.Scripts({{"Record", 0}, {"Later", 1}, {"Stray", 2}});
    ASSERT_TRUE(container_.Load());
    EXPECT_TRUE(Script_Get(0)->Prepare());
    EXPECT_TRUE(Script_Get(1)->Prepare()) << "its own entry, function still to come";
    EXPECT_FALSE(Script_Get(2)->Prepare()) << "another script's empty entry is no script of its own";
    ScriptValue result = ScriptValue_Real(5);
    EXPECT_FALSE(Script_Call(1, nullptr, nullptr, 0, &result, nullptr)) << "nothing runs";
    EXPECT_EQ(result.real, 5.0);
    // The two routes differ when there is no code: Script_Call returned false and left the 5 in
    // place, while this one sets the result to 0.
    VM_CallScript(nullptr, nullptr, &result, 0, 1, nullptr);
    EXPECT_EQ(result.real, 0.0);
}

// --- bytecode ---

struct Interpreted {
    int calls = 0;
    int32_t argumentCount = -1;
    int32_t flags = -1;
};
Interpreted s_interpreted;

// Notes the argument count in force while the code runs, then fails with an error text for the
// caller to extend.
bool FailingInterpreter(CCode*, CInstance*, CInstance*, ScriptValue*, VxObjectBase*, int32_t, ScriptValue*,
                        int32_t flags, VxObjectBase*) {
    ++s_interpreted.calls;
    s_interpreted.argumentCount = g_CurrentArgumentCount;
    s_interpreted.flags = flags;
    Code_SetErrorText("bad opcode");
    return false;
}

class BytecodeScriptTest : public ScriptTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it resets the services; the bytecode settings are
        // then laid over that.
        ScriptTest::SetUp();
        g_CodeMode = CodeMode::Bytecode;
        s_interpreted = Interpreted{};
        // CODE chunk at 400: entry 0 has no instructions, entry 1 has 8 bytes at 480.
        std::vector<uint8_t>& c = container_.bytes;
        // The chunk is a count followed by the offsets of its entries, here 420 and 440.
        PutU32(c, 400, 2);
        PutU32(c, 404, 420);
        PutU32(c, 408, 440);
        PutU32(c, 420, container_.Text("gml_Script_Empty"));
        PutU32(c, 424, 0);
        // The offset to the instructions is counted from the field that holds it: 432 + 48 = 480.
        PutU32(c, 432, 480 - 432);
        PutU32(c, 440, container_.Text("gml_Script_Full"));
        PutU32(c, 444, 8);
        PutU16(c, 448, 0);
        PutU16(c, 450, 1);
        // The same rule gives 452 + 28 = 480. This field and its counterpart at 432 both lie 12
        // bytes into their entries.
        PutU32(c, 452, 480 - 452);
        // A raw pointer into the vector, valid only while bytes does not grow. The scripts added
        // later fit in the existing 512 bytes, so the storage stays where it is.
        g_CodeChunk.container = c.data();
        g_CodeChunk.containerSize = static_cast<int64_t>(c.size());
        g_CodeChunk.body = c.data() + 400;
        // From 400 to the end of the container, 112 bytes.
        g_CodeChunk.bodyLength = static_cast<int64_t>(c.size()) - 400;
        g_CodeChunk.count = 2;
        g_CodeChunk.currentFormat = true;
    }
};

TEST_F(BytecodeScriptTest, EmptyCodeRunsNothingAndLeavesTheArguments) {
    container_.Scripts({{"Empty", 0}, {"Full", 1}});
    ASSERT_TRUE(container_.Load());
    ASSERT_TRUE(Script_Prepare());
    ASSERT_NE(Script_Get(0)->GetCode(), nullptr);

    ScriptValue args[] = {Text("stay")};
    ScriptArrayRow list{1, args};
    ScriptValue result = ScriptValue_Real(3);
    g_CurrentArgumentCount = 7;
    // Code of length zero counts as a successful call but skips the argument handling altogether:
    // nothing is consumed, the result stays 3 and the count stays 7.
    EXPECT_TRUE(Script_Call(0, nullptr, nullptr, 1, &result, &list));
    EXPECT_STREQ(ScriptValue_GetText(&args[0]), "stay");
    EXPECT_EQ(result.real, 3.0);
    EXPECT_EQ(g_CurrentArgumentCount, 7);
    EXPECT_EQ(s_interpreted.calls, 0);
    // The call did not consume the argument, so the test must release it.
    ScriptValue_SetUndefined(&args[0]);
}

TEST_F(BytecodeScriptTest, AFailedRunGivesErrorAndNamesTheScript) {
    container_.Scripts({{"Empty", 0}, {"Full", 1}});
    ASSERT_TRUE(container_.Load());
    ASSERT_TRUE(Script_Prepare());
    g_VMExecuteCode = FailingInterpreter;

    ScriptValue args[] = {Text("a"), Text("b")};
    ScriptArrayRow list{2, args};
    ScriptValue result = ScriptValue_Undefined();
    // Any non-null address will do: FailingInterpreter ignores the pointer, and the test needs
    // only a self that is present.
    CInstance* self = reinterpret_cast<CInstance*>(0x10);
    EXPECT_FALSE(Script_Call(1, self, nullptr, 2, &result, &list));
    EXPECT_EQ(s_interpreted.argumentCount, 2);
    EXPECT_EQ(s_interpreted.flags, 1) << "self becomes the innermost scope";
    // On failure the result becomes a string, which the test has to release further down.
    EXPECT_STREQ(ScriptValue_GetText(&result), "ERROR");
    // The script's name is put in front of the text the interpreter had set.
    EXPECT_STREQ(Code_GetErrorText(), "In script Full:\nbad opcode");
    // The arguments are consumed and the count is put back even when the run fails.
    EXPECT_EQ(args[0].kind, VALUE_UNDEFINED);
    EXPECT_EQ(g_CurrentArgumentCount, 0);
    ScriptValue_SetUndefined(&result);

    // Without an interpreter the run is reported and counts as done.
    g_VMExecuteCode = nullptr;
    EXPECT_TRUE(Script_Call(1, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_TRUE(errors_.Says("No bytecode interpreter is available to run gml_Script_Full"));
}

TEST_F(ScriptTest, TextComesFromTheSourceTheStreamOrIsEmpty) {
    // An old container without a CODE chunk keeps each script's source text.
    g_CodeMode = CodeMode::Bytecode;
    // The source text is stored first because its offset goes into the script's record.
    const uint32_t source = container_.Text("return 1;");
    container_.Scripts({{"Old", source}});
    ASSERT_TRUE(container_.Load());
    char* text = Script_Get(0)->GetText();
    EXPECT_STREQ(text, "return 1;");
    // GetText hands out a new block that the caller must free, even when the text is empty, as
    // further down.
    MemoryManager_Free(text);
    EXPECT_FALSE(Script_Prepare()) << "nothing can run it";
    errors_.Reset();

    // A script outside the table, with neither a source nor a stream, gives an empty text rather
    // than null.
    CScript script;
    text = script.GetText();
    EXPECT_STREQ(text, "");
    MemoryManager_Free(text);

    script.m_pText = new CStream(0);
    const char* plain = "show_message(\"hi\");";
    script.m_pText->Write(plain, static_cast<int32_t>(std::strlen(plain)));
    // Substitute changes the stored bytes, and GetText has to undo that with the same seed. The
    // check below makes sure the bytes really differ, since otherwise the test would pass without
    // any undoing.
    script.m_pText->Substitute(kScriptTextSeed, 0, 0);
    ASSERT_NE(std::memcmp(script.m_pText->GetData(), plain, std::strlen(plain)), 0);
    text = script.GetText();
    // Compares just the length that was written, so nothing is assumed about what follows it in
    // the returned text.
    EXPECT_EQ(std::string(text).substr(0, std::strlen(plain)), plain);
    MemoryManager_Free(text);
}

// --- the object model ---

std::vector<int32_t> s_scriptRefs;
// Keeps the created objects so that the test can compare them with the global properties and free
// them.
std::vector<VxObjectBase*> s_functions;

// Takes the place of the built-in that turns a script id into a function object. It notes the id
// and answers with a new, empty object.
void FakeScriptRef(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    s_scriptRefs.push_back(args[0].v32);
    VxObjectBase* function = VxObjectBase_Alloc(0, VALUE_UNSET);
    s_functions.push_back(function);
    result->obj = function;
    result->kind = VALUE_OBJECT;
}

TEST_F(ScriptTest, WithTheObjectModelScriptsBecomeGlobalFunctions) {
    // The flag, the global object and the script-reference function must be in place before Load,
    // because loading is what creates the functions.
    g_ObjectModelEnabled = true;
    g_pGlobalObject = VxObjectBase_Alloc(0, VALUE_UNSET);
    Code_Function_Add("@@script_ref@@", FakeScriptRef, 1, false);
    s_scriptRefs.clear();
    s_functions.clear();

    container_.Scripts({{"MainCreate", 0}, {"inputbox@get", 1}, {nullptr, 0}, {"GetBestIndex", 2}});
    ASSERT_TRUE(container_.Load());
    // Neither "inputbox@get" nor the empty slot gets a function. The ids keep the table position,
    // so slot 3 gives 100003 although it is only the second function made.
    EXPECT_EQ(s_scriptRefs, (std::vector<int32_t>{100000, 100003}));
    ASSERT_EQ(s_functions.size(), 2u);
    EXPECT_EQ(g_pGlobalObject->GetPropertySlot("MainCreate")->obj, s_functions[0]);
    EXPECT_EQ(g_pGlobalObject->GetPropertySlot("GetBestIndex")->obj, s_functions[1]);

    // The objects and then the pools are released here, before TearDown compares the block count.
    // Turning the flag off keeps the object model out of later tests.
    for (VxObjectBase* f : s_functions) VxObjectBase_Free(f);
    VxObjectBase_Free(g_pGlobalObject);
    g_pGlobalObject = nullptr;
    g_ObjectModelEnabled = false;
    VxObjectBase_PurgePool();
    VariableListEntry_PurgePool();
    ObjectTable_Free();
}

// script_execute passes at most 15 arguments after the index, each its own
// copy (the caller's values survive the call), and answers the script's result.
TEST_F(ScriptTest, ExecuteByIndexCutsTheArgumentsToFifteen) {
    const int32_t id = ExecuteWithRecordScript();
    ASSERT_GE(id, 0);

    // Value 0 is the script index; 19 arguments follow, the texts "1" to "19".
    std::vector<ScriptValue> values{ScriptValue_Real(0)};
    for (int32_t i = 1; i < 20; ++i) values.push_back(Text(std::to_string(i).c_str()));
    std::vector<ScriptValue*> pointers;
    // The pointers are taken once the vector is complete, because adding a value could move the
    // earlier ones.
    for (ScriptValue& v : values) pointers.push_back(&v);
    g_CurrentArgumentCount = 2;
    ScriptValue result = ScriptValue_Undefined();
    // The count of 20 includes the index. Of the 19 values after it, 15 are passed on, so the
    // script sees "1" to "15".
    VM_CallBuiltin(nullptr, nullptr, &result, 20, id, pointers.data());
    ASSERT_EQ(s_seen.size(), 1u);
    EXPECT_EQ(s_seen[0].argc, 15);
    EXPECT_EQ(s_seen[0].count, 15) << "argument_count inside the script";
    EXPECT_EQ(s_seen[0].texts.front(), "1");
    EXPECT_EQ(s_seen[0].texts.back(), "15");
    EXPECT_EQ(result.real, 15.0);
    EXPECT_EQ(g_CurrentArgumentCount, 2) << "restored after the call";
    EXPECT_STREQ(ScriptValue_GetText(&values[3]), "3") << "the caller's values stay";
    // The script worked on copies, so the originals are still the test's to release.
    for (ScriptValue& v : values) ScriptValue_SetUndefined(&v);
    ScriptValue_SetUndefined(&result);
}

// script_get_text gives the script's source; a missing script a string without text.
TEST_F(ScriptTest, GetTextAnswersTheSourceOrAStringWithoutText) {
    g_CodeMode = CodeMode::Bytecode;
    container_.Scripts({{"Old", container_.Text("return 1;")}, {nullptr, 0}});
    ASSERT_TRUE(container_.Load());
    Function_Resource_Register();
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_FindId("script_get_text", &id));
    // A script with source, an empty slot, an index past the end and a negative one.
    for (int32_t index : {0, 1, 7, -1}) {
        ScriptValue arg = ScriptValue_Real(index);
        ScriptValue* pointer = &arg;
        ScriptValue result = ScriptValue_Real(99);
        VM_CallBuiltin(nullptr, nullptr, &result, 1, id, &pointer);
        EXPECT_EQ(result.Kind(), VALUE_STRING) << index;
        if (index == 0) EXPECT_STREQ(ScriptValue_GetText(&result), "return 1;");
        else EXPECT_EQ(ScriptValue_GetText(&result), nullptr) << index;
        ScriptValue_SetUndefined(&result);
    }
}

// With the object model on, script_execute calls a function value: a script
// through its "[[Call_Script]]" hook, a native through "[[Call_Cpp]]", with the
// arguments after it. With the model off the value is taken as an index.
int32_t s_nativeArgc = -1;
// Receives its arguments as an array of values, where a compiled script gets an array of pointers.
// Answering with the first argument's text shows that the function value itself was not passed
// along.
void NativeFunction(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    s_nativeArgc = argc;
    ScriptValue_SetString(result, argc > 0 ? ScriptValue_GetText(&args[0]) : "none");
}

TEST_F(ScriptTest, ExecuteCallsAFunctionValueWithTheArgumentsAfterIt) {
    const int32_t id = ExecuteWithRecordScript();
    ASSERT_GE(id, 0);

    // Builds fresh arguments for each call and releases the two strings afterwards. The function
    // object still belongs to the test, and the caller must release a returned string.
    auto call = [&](VxObjectBase* function) {
        ScriptValue values[3] = {ScriptValue_Undefined(), Text("a"), Text("b")};
        values[0].kind = VALUE_OBJECT;
        values[0].obj = function;
        ScriptValue* pointers[3] = {&values[0], &values[1], &values[2]};
        ScriptValue result = ScriptValue_Undefined();
        VM_CallBuiltin(nullptr, nullptr, &result, 3, id, pointers);
        ScriptValue_SetUndefined(&values[1]);
        ScriptValue_SetUndefined(&values[2]);
        return result;
    };
    VxObjectBase* script = VxObjectBase_Alloc(0, VALUE_UNSET);
    // The hook stores the script entry itself, so the object is usable only while the script table
    // is loaded.
    script->AddFunctionProperty("[[Call_Script]]", Script_Get(0), 0);
    VxObjectBase* native = VxObjectBase_Alloc(0, VALUE_UNSET);
    native->AddFunctionProperty("[[Call_Cpp]]", reinterpret_cast<void*>(NativeFunction), 0);

    g_ObjectModelEnabled = true;
    ScriptValue result = call(script);
    ASSERT_EQ(s_seen.size(), 1u);
    EXPECT_EQ(s_seen[0].texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(result.real, 2.0) << "the script's result";
    result = call(native);
    EXPECT_EQ(s_nativeArgc, 2);
    EXPECT_STREQ(ScriptValue_GetText(&result), "a");
    ScriptValue_SetUndefined(&result);
    EXPECT_FALSE(errors_.Reported());

    g_ObjectModelEnabled = false;
    // Back to -1 so that a count left from the earlier native call cannot be mistaken for a new
    // one.
    s_nativeArgc = -1;
    result = call(native);
    EXPECT_EQ(s_nativeArgc, -1) << "without the object model a function value is read as a script index";
    ScriptValue_SetUndefined(&result);
    // What the built-in reports for such a value is not examined; the record is just cleared.
    errors_.Reset();

    VxObjectBase_Free(script);
    VxObjectBase_Free(native);
    VxObjectBase_PurgePool();
    VariableListEntry_PurgePool();
    ObjectTable_Free();
}

}  // namespace
