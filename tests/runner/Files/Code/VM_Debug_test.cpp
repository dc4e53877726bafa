// What the interpreter gives a remote debugger: the breakpoint table written
// into the loaded code (instruction boundaries of the code bodies only), the
// start-up and shutdown steps, and the reply writers for values and
// data-structure windows.

#include <cstring>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_Bytecode.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_Dump.h"
#include "Files/Option/DebugData.h"
#include "Files/Script/Script_Main.h"
#include "DebugSteppedScripts.h"
#include "InterpreterFixture.h"

namespace {

// 300 instructions of 4 bytes, then one with an 8-byte operand and a return.
std::string ManyInstructions() {
    std::string text = ".entry pfl_Script_Many\n";
    // Each round adds two instructions, so the even indexes up to 298 are push.e and the odd ones
    // up to 299 are popz.i. That puts push.d at index 300 and byte 1200, and popz.d at index 301
    // and byte 1212. The tests use these numbers directly, and more than 256 distinct addresses
    // are needed to overfill the table.
    for (int i = 0; i < 150; ++i) text += "    push.e 1\n    popz.i\n";
    text += "    push.d 2.5\n    popz.d\n";
    return text;
}

// Gives each test a freshly loaded program and an empty breakpoint table. Both the table and the
// loaded code are global, and arming writes into that code, so a test that left either one changed
// would disturb the next.
class DebugBreakpoints : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        VM_ClearBreakpoints();
        LoadProgram(ManyInstructions());
        code_ = std::make_unique<CCode>(EntryIndex("pfl_Script_Many"), 0);
        // The lines below dereference the buffer, so a missing one must end the set-up here.
        ASSERT_NE(code_->m_pBuffer, nullptr);
        // The buffer's pointer is const, but breakpoints are set by writable address because
        // arming overwrites the code in place. m_CodeOffset is added because the entry's code need
        // not begin where its buffer does.
        start_ = const_cast<uint8_t*>(code_->m_pBuffer->m_pBuffer) + code_->m_CodeOffset;
        length_ = code_->m_pBuffer->m_Length - code_->m_CodeOffset;
    }
    void TearDown() override {
        // Disarming comes first, while the table still holds the addresses whose words have to be
        // put back. Both steps come before the base tear-down, as they work on the loaded program.
        VM_DisarmBreakpoints();
        VM_ClearBreakpoints();
        code_.reset();
        InterpreterTest::TearDown();
    }

    // The address of the n-th instruction of the entry.
    uint8_t* Instruction(int n) const {
        // Instructions differ in length, so the n-th can only be found by walking from the start.
        // The walk reads live code: once armed, a break word is measured instead of the
        // instruction it covers. That works for the 4-byte instructions, but no test may walk past
        // the armed push.d at 300, whose operand would then be taken for code.
        uint8_t* at = start_;
        for (int i = 0; i < n; ++i) at += VM_InstructionLength(VM_ReadWord(at));
        return at;
    }
    int Used() const {
        int used = 0;
        // The whole table is scanned because removing an entry leaves a hole, so the first null
        // address does not mark the end.
        for (const Breakpoint& entry : BreakpointTable) used += entry.address != nullptr ? 1 : 0;
        return used;
    }
    std::vector<uint8_t> Container() const {
        // Copies the whole container and not just the entry's code, so that a stray write anywhere
        // in it shows up in a comparison.
        return std::vector<uint8_t>(g_CodeChunk.container, g_CodeChunk.container + g_CodeChunk.containerSize);
    }

    std::unique_ptr<CCode> code_;
    // Points into the loaded container itself, not at a copy, so what is written through it
    // changes the program that runs.
    uint8_t* start_ = nullptr;
    int32_t length_ = 0;
};

TEST_F(DebugBreakpoints, OneEntryPerAddressAndAtMost255) {
    VM_AddBreakpoint(Instruction(0));
    VM_AddBreakpoint(Instruction(0));
    EXPECT_EQ(Used(), 1);
    // With index 0 already present, indexes 1 to 255 bring the distinct addresses to 256, one more
    // than the table accepts.
    for (int i = 1; i < 256; ++i) VM_AddBreakpoint(Instruction(i));
    EXPECT_EQ(Used(), 255) << "the 256th distinct address is ignored";
    // The last slot stays null even when the table is full.
    EXPECT_EQ(BreakpointTable[kVMBreakpointSlots - 1].address, nullptr);
    // The addresses were added in order, so index 7 sits in slot 7, and removing it opens a hole
    // in the middle of the table.
    VM_RemoveBreakpoint(Instruction(7));
    EXPECT_EQ(Used(), 254);
    // Index 256 has not been offered before, so it cannot be mistaken for a duplicate. It must
    // land in slot 7 and not behind the others.
    VM_AddBreakpoint(Instruction(256));
    EXPECT_EQ(BreakpointTable[7].address, Instruction(256)) << "the first free entry takes it";
    VM_ClearBreakpoints();
    EXPECT_EQ(Used(), 0);
}

TEST_F(DebugBreakpoints, AddressesOutsideTheCodeOrInsideAnInstructionAreIgnored) {
    // Stands for memory that is not code. The marker in its first word is checked after arming, to
    // prove that nothing was written through the refused address.
    uint32_t elsewhere[2] = {0x12345678u, 0};
    uint8_t* const operand = Instruction(300) + 4;  // the push.d's 8-byte operand
    struct Case {
        const char* name;
        uint8_t* address;
    };
    // The rows cover each way an address can be wrong: null, outside the container, not on a word
    // boundary, on a word that is an operand, and inside the container but outside the code
    // bodies. An operand word is aligned and lies within the code, so only a walk over instruction
    // lengths can refuse it.
    const Case cases[] = {
        {"null", nullptr},
        {"memory outside the container", reinterpret_cast<uint8_t*>(elsewhere)},
        {"the middle of a word", Instruction(3) + 1},
        {"an operand", operand},
        {"the middle of an operand", operand + 4},
        {"the container's first byte", g_CodeChunk.container},
        {"the CODE body's count", g_CodeChunk.body},
        {"the container's last byte", g_CodeChunk.container + g_CodeChunk.containerSize - 1},
    };
    const std::vector<uint8_t> before = Container();
    for (const Case& c : cases) {
        VM_AddBreakpoint(c.address);
        EXPECT_EQ(Used(), 0) << c.name;
    }
    VM_ArmBreakpoints();
    EXPECT_EQ(Container(), before) << "arming wrote nothing";
    EXPECT_EQ(elsewhere[0], 0x12345678u);
    // These two addresses enclose the refused operand: push.d begins at byte 1200 of the entry,
    // its operand fills 1204 to 1211, and popz.d begins at 1212.
    VM_AddBreakpoint(Instruction(300));
    VM_AddBreakpoint(Instruction(301));
    EXPECT_EQ(Used(), 2) << "the instructions around the operand are taken";
}

TEST_F(DebugBreakpoints, ArmingWritesTheBreakWordOnlyThereAndDisarmingRestoresTheCode) {
    const std::vector<uint8_t> original = Container();
    // Covers the first instruction, one in the middle and the one with an operand, where only the
    // first of its three words may be replaced.
    const int taken[] = {0, 5, 300};
    for (const int n : taken) VM_AddBreakpoint(Instruction(n));
    VM_ArmBreakpoints();
    std::vector<uint8_t> armed = Container();
    for (const int n : taken) {
        EXPECT_EQ(VM_ReadWord(Instruction(n)), kVMBreakpointWord) << n;
        const size_t at = static_cast<size_t>(Instruction(n) - g_CodeChunk.container);
        // Puts the original word back in the copy only, not in the live code. If the copy then
        // equals the original, the break words were the only change.
        std::memcpy(armed.data() + at, original.data() + at, 4);
    }
    EXPECT_EQ(armed, original) << "nothing but the three words changed";

    // Two more while armed, one of them removed and added again while armed.
    VM_AddBreakpoint(Instruction(10));
    VM_AddBreakpoint(Instruction(11));
    // Arms a second time while 0, 5 and 300 already hold the break word. If that word were now
    // saved as the original, disarming would write it back and the code would be lost.
    VM_ArmBreakpoints();
    // Removing an armed entry has to restore its word at once. Otherwise the next line would add
    // an address that still holds the break word, and arming would save that as the original.
    VM_RemoveBreakpoint(Instruction(5));
    VM_AddBreakpoint(Instruction(5));
    VM_ArmBreakpoints();
    VM_DisarmBreakpoints();
    EXPECT_EQ(Container(), original);
    VM_ArmBreakpoints();
    VM_DisarmBreakpoints();
    EXPECT_EQ(Container(), original) << "a second round restores the same words";
}

TEST_F(DebugBreakpoints, InitClearsTheTableAndMakesTheWithList) {
    VM_AddBreakpoint(Instruction(2));
    // Stops the interpreter that the fixture started, so that VM_Init runs as a real start-up and
    // leaves it running again for the tear-down.
    VM_Shutdown();
    VM_Init();
    EXPECT_EQ(Used(), 0);
    EXPECT_NE(VM_WithCollectList(), nullptr);
}

// --- reply writers ---

class DebugWriters : public ::testing::Test {
protected:
    void SetUp() override { MemoryManager_StaticInit(); }
    static uint32_t U32(const IBuffer& b, int32_t at) {
        uint32_t v;
        // Copied byte by byte because fields follow each other without padding, so an offset need
        // not be aligned for the type. A 64-bit payload, for instance, starts at byte 4.
        std::memcpy(&v, static_cast<const uint8_t*>(b.m_pMemory) + at, 4);
        return v;
    }
    static uint64_t U64(const IBuffer& b, int32_t at) {
        uint64_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(b.m_pMemory) + at, 8);
        return v;
    }
};

TEST_F(DebugWriters, WindowHeaders) {
    struct Case {
        int32_t count;
        int32_t start;
        uint32_t n;
        int32_t startAfter;
    };
    // A start of -1 asks for everything, which is granted up to 50 entries and otherwise answered
    // with none; the start then becomes 0. Any other start is kept, and the window holds at most
    // 50 of the entries from there on: 100 entries from 60 leave 40. A start at or past the end
    // gives 0, never a negative number.
    const Case cases[] = {
        {51, -1, 0, 0},    // too many to send whole
        {50, -1, 50, 0},   // all of them
        {100, 10, 50, 10}, // entries 10 to 59
        {100, 60, 40, 60}, // the rest
        {100, 100, 0, 100},
        {100, 500, 0, 500},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        IBuffer buffer(8, eBuffer_Grow, 1);
        int32_t start = c.start;
        // The number of entries comes back as the return value and is also written as the second
        // word of the 8-byte header, after the total count.
        EXPECT_EQ(VM_DebugWriteWindowHeader(&buffer, c.count, &start), static_cast<int32_t>(c.n)) << c.count;
        EXPECT_EQ(start, c.startAfter) << c.count << " " << c.start;
        EXPECT_EQ(buffer.m_Position, 8);
        EXPECT_EQ(U32(buffer, 0), static_cast<uint32_t>(c.count));
        EXPECT_EQ(U32(buffer, 4), c.n) << c.count << " " << c.start;
    }
}

TEST_F(DebugWriters, ValuesWriteTheirKindWordAndPayload) {
    ScriptValue text = ScriptValue_Undefined();
    ScriptValue_SetString(&text, "hi");
    // Bits are set in both halves, so a pointer cut to 32 bits would not compare equal.
    ScriptValue pointer = KindValue(VALUE_PTR, static_cast<int64_t>(0xFFFF8000'12345678ull));
    // The flag has to be written as part of the kind word, yet be ignored when the payload is
    // chosen, so this still takes 4 bytes like a plain int32.
    ScriptValue nested = KindValue(VALUE_INT32 | kDsNestList, 0);
    nested.v32 = -7;
    struct Case {
        const char* name;
        ScriptValue value;
        int32_t size;  // bytes after the kind word
    };
    // A string's payload is a length word and its bytes, and the length counts the closing zero:
    // "hi" gives 4 + 3. A bool takes 8 bytes like a real, and undefined is its kind word alone.
    const Case cases[] = {
        {"real", ScriptValue_Real(2.5), 8},
        {"bool", KindValue(VALUE_BOOL), 8},
        {"string", text, 4 + 3},
        {"pointer: all 64 bits", pointer, 8},
        {"int64", KindValue(VALUE_INT64, -3), 8},
        {"int32 with a flag bit in the kind word", nested, 4},
        {"undefined", ScriptValue_Undefined(), 0},
    };
    for (const Case& c : cases) {
        // Four bytes hold just the kind word, so writing a payload also makes the buffer grow.
        IBuffer buffer(4, eBuffer_Grow, 1);
        VM_DebugWriteValue(&c.value, &buffer);
        EXPECT_EQ(buffer.m_Position, 4 + c.size) << c.name;
        EXPECT_EQ(U32(buffer, 0), c.value.kind) << c.name;
        if (c.value.Kind() == VALUE_PTR || c.value.Kind() == VALUE_INT64) {
            EXPECT_EQ(U64(buffer, 4), static_cast<uint64_t>(c.value.v64)) << c.name;
        }
        if (c.value.Kind() == VALUE_INT32) {
            EXPECT_EQ(static_cast<int32_t>(U32(buffer, 4)), -7);
        }
        if (c.value.Kind() == VALUE_STRING) {
            EXPECT_EQ(U32(buffer, 4), 3u);
            EXPECT_STREQ(static_cast<const char*>(buffer.m_pMemory) + 8, "hi");
        }
    }
    ScriptValue_Free(&text);

    IBuffer missing(4, eBuffer_Grow, 1);
    Debug_WriteString(&missing, nullptr);
    // The six characters of "<null>" and the closing zero.
    EXPECT_EQ(U32(missing, 0), 7u);
    EXPECT_STREQ(static_cast<const char*>(missing.m_pMemory) + 4, "<null>");
}

// --- stepping with a connected debugger ---

// Where a pause stopped: code name, source line, call depth.
struct Stop {
    std::string code;
    int32_t line;
    int32_t depth;
    // Lets whole lists of stops be compared with EXPECT_EQ; the stream operator below makes a
    // failed comparison readable.
    bool operator==(const Stop& o) const { return code == o.code && line == o.line && depth == o.depth; }
};
std::ostream& operator<<(std::ostream& out, const Stop& s) { return out << s.code << ":" << s.line << "@" << s.depth; }

std::vector<Stop> s_Stops;
// Indexed by pause, in step with s_Stops: entry 0 is used at the first pause, entry 1 at the
// second. A pause past the end of the list begins no step.
std::vector<int32_t> s_StepModes;  // the step begun at each pause (-1: none)
std::vector<uint32_t> s_WordsSeen; // the word at the stopped instruction, during the pause

bool Connected() { return true; }
// Takes the place of the loop that waits for a debugger's commands. It records where the program
// stands, begins the step planned for this pause, and returns at once so that the script goes on.
void PauseLoop(const char*) {
    const VMFrame* f = g_pVMCurrentFrame;
    s_Stops.push_back(Stop{f->codeName != nullptr ? f->codeName : "", SteppedFrameLine(f), f->callDepth});
    // Read during the pause itself, because afterwards the word may have been replaced again.
    s_WordsSeen.push_back(VM_ReadWord(f->codeBase + f->currentOffset));
    const size_t at = s_Stops.size() - 1;
    if (at < s_StepModes.size() && s_StepModes[at] >= 0) VM_DebugBeginStep(f, s_StepModes[at]);
}

class DebugStepping : public SteppedScriptsTest {
protected:
    void SetUp() override {
        SteppedScriptsTest::SetUp();
        g_RunnerServices.debugIsConnected = Connected;
        g_RunnerServices.debugPauseLoop = PauseLoop;
        g_DebugStep = DebugStepState{};
        VM_ClearBreakpoints();
        s_Stops.clear();
        s_StepModes.clear();
        s_WordsSeen.clear();
    }
    // The hooks and the step state are globals, so they are cleared for the tests that run without
    // a debugger.
    void TearDown() override {
        VM_DisarmBreakpoints();
        VM_ClearBreakpoints();
        g_DebugStep = DebugStepState{};
        g_RunnerServices.debugIsConnected = nullptr;
        g_RunnerServices.debugPauseLoop = nullptr;
        SteppedScriptsTest::TearDown();
    }
    std::vector<uint8_t> Container() const {
        return std::vector<uint8_t>(g_CodeChunk.container, g_CodeChunk.container + g_CodeChunk.containerSize);
    }
};

TEST_F(DebugStepping, StepsStopWhereTheirModeSays) {
    struct Case {
        const char* name;
        std::vector<int32_t> modes;
        std::vector<Stop> stops;
    };
    const Case cases[] = {
        {"no step: the pause only", {-1}, {{"pfl_Script_Outer", 1, 0}}},
        {"step over the call: the next line of the same code",
         {1, -1},
         {{"pfl_Script_Outer", 1, 0}, {"pfl_Script_Outer", 2, 0}}},
        {"step into the call", {0, -1}, {{"pfl_Script_Outer", 1, 0}, {"pfl_Script_Inner", 1, 1}}},
        {"step into, then over inside the callee, then out",
         {0, 1, 2, -1},
         {{"pfl_Script_Outer", 1, 0}, {"pfl_Script_Inner", 1, 1}, {"pfl_Script_Inner", 2, 1}, {"pfl_Script_Outer", 1, 0}}},
    };
    const std::vector<uint8_t> code = Container();
    for (const Case& c : cases) {
        s_Stops.clear();
        s_WordsSeen.clear();
        s_StepModes = c.modes;
        g_DebugStep.pauseRequest = 1;  // stop before the first instruction
        const Outcome outcome = Run("pfl_Script_Outer");
        // The result must be the same with each stepping plan, which shows that no instruction was
        // skipped or run twice.
        EXPECT_EQ(outcome.result, "int32 3") << c.name << outcome.report;
        EXPECT_EQ(s_Stops, c.stops) << c.name;
        EXPECT_EQ(Container(), code) << c.name << ": pauses never change the code";
        for (const uint32_t word : s_WordsSeen) EXPECT_NE(word, kVMPauseWord) << c.name;
    }
}

TEST_F(DebugStepping, ABreakpointStopsWithTheCodeRestoredAndIsArmedAgainAfterwards) {
    CCode outer(EntryIndex("pfl_Script_Outer"), 0);
    uint8_t* const start = const_cast<uint8_t*>(outer.m_pBuffer->m_pBuffer) + outer.m_CodeOffset;
    // The instruction after "call.i" and "popz.v" begins line 2.
    uint8_t* at = start;
    // Instruction lengths are read here before arming, while each word is still the code's own.
    at += VM_InstructionLength(VM_ReadWord(at));
    at += VM_InstructionLength(VM_ReadWord(at));
    const uint32_t original = VM_ReadWord(at);
    VM_AddBreakpoint(at);
    VM_ArmBreakpoints();
    const Outcome outcome = Run("pfl_Script_Outer");
    EXPECT_EQ(outcome.result, "int32 3") << outcome.report;
    // Exactly one stop: running the restored instruction and arming it again must not trigger the
    // same breakpoint twice. The assertion also guards the indexing below.
    ASSERT_EQ(s_Stops.size(), 1u);
    EXPECT_EQ(s_Stops[0], (Stop{"pfl_Script_Outer", 2, 0}));
    EXPECT_EQ(s_WordsSeen[0], original) << "the pause sees the code's own word";
    EXPECT_EQ(VM_ReadWord(at), kVMBreakpointWord) << "armed again after the instruction ran";
    VM_DisarmBreakpoints();
    EXPECT_EQ(VM_ReadWord(at), original);
}

TEST_F(DebugStepping, WithoutADebuggerNothingIsChecked) {
    g_RunnerServices.debugIsConnected = nullptr;
    // A request left pending on purpose. The tear-down resets the step state, so it cannot pause a
    // later test.
    g_DebugStep.pauseRequest = 1;
    const Outcome outcome = Run("pfl_Script_Outer");
    EXPECT_EQ(outcome.result, "int32 3") << "no check runs: the request waits for a debugger";
    EXPECT_TRUE(s_Stops.empty());
}

}  // namespace
