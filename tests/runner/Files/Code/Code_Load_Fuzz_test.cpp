// Assembled containers with mutated bytes (CODE words and records, VARI and
// FUNC chains, STRG offsets, the header's version) through the loader: each
// is refused with a line, or loads, every code entry dumps and every entry
// runs with a step budget, ending or reporting; the sanitizers watch every
// read and write, and the leak check every allocation.
//
// The number of mutants is TESSARIN_VM_FUZZ_ITERATIONS (default 400, the CI's
// share); about 150000 make the minute-long run.

#include <cstdlib>

#include "BytecodeLoadFixture.h"
#include "ContainerMutate.h"
#include "ErrorCapture.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Stack.h"
#include "Files/Instance/Instance_Class.h"

namespace {

constexpr int kDefaultIterations = 400;

const char* const kFuzzProgram = R"(
.global score 0
.global lives 1
.instance hp 0
.builtin room_speed
.entry pfl_Script_Add args=2
.source return argument0 + argument1;
.line 1
    push.v $hp$
    push.e 4
    add.i.v
    ret.v
.entry pfl_Object_objMain_Create_0 locals=2
.local i 0
.local text 1
.source for (i = 0; i < 3; i += 1) score += Add(i, 2);
.line 1
    push.e 0
    pop.v.i $i$
    push.e 7
    pop.v.i $hp$
    push.e 0
    pop.v.i $score$
loop:
    push.l.v $i$
    push.e 3
    set.i.v kind=1
    bf done
    push.v $i$
    push.v $i$
    call.i Add argc=2
    push.g.v $score$
    add.v.v
    pop.v.v $score$
    push.e 2
    push.s "counted"
    mul.s.i
    pop.v.s $text$
    push.l.v $text$
    dup.v 0
    add.v.v
    popz.v
    push.b.v $room_speed$
    push.e 0
    pop.v.v $lives$ index
    push.l.v $i$
    conv.v.i
    push.e 3
    shl.i.i
    push.l 5
    and.l.i
    neg.l.l
    not.l.l
    push.e 1
    shr.i.l arg=32768
    conv.l.s
    pop.v.s $text$
    push.l.v $i$
    push.d 0.5
    mul.d.v
    push.l.v $i$
    conv.v.i
    pop.v.v $text$ index
    push.l.v $i$
    conv.v.i
    push.v $text$ index
    push.e 7
    mod.i.v
    push.d 2
    div.d.v
    conv.v.d
    conv.d.i
    conv.i.d
    popz.d
    push.d 1.5
    push.b true
    or.b.d
    conv.d.s
    conv.s.b
    push.b false
    xor.b.b
    popz.b
    push.e 9
    push.d 2.5
    rem.d.i
    push.l 3
    sub.l.d
    popz.d
    push.e -3
    pushenv away
again:
    popenv again
away:
    push.e -1
    pushenv self_end
self_body:
    push.e 1
    push.e 2
    push.l.v $i$
    pop.e.v 2
    sub.i.i
    add.i.v
    popz.v
self_end:
    popenv self_body
    call.i show_message argc=0
    popz.v
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$
    b loop
done:
    exit.i
.function pfl_Inner args=1
    push.d 2.5
    ret.d
)";

// The same program in what the old numbering has: no push.l, push.g and push.b, no shared block.
std::string OldFormProgram() {
    std::string text = kFuzzProgram;
    for (const char* form : {"push.l.v", "push.g.v", "push.b.v"})
        for (size_t at = text.find(form); at != std::string::npos; at = text.find(form)) text.replace(at, 8, "push.v  ");
    return text.substr(0, text.find(".function"));
}

int Iterations() {
    const char* text = std::getenv("TESSARIN_VM_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : kDefaultIterations;
}

Ranges BytecodeRanges(const std::vector<uint8_t>& container) {
    Ranges ranges;
    for (const char* tag : {"CODE", "VARI", "FUNC", "STRG"}) {
        const ChunkSpan span = FindChunk(container, tag);
        if (span.length > 0) ranges.push_back({span.offset, span.offset + span.length});
    }
    const ChunkSpan header = FindChunk(container, "GEN8");
    ranges.push_back({header.offset + 1, header.offset + 2});  // the bytecode version
    return ranges;
}

constexpr int64_t kStepBudget = 5000;  // branches and calls of one run

class BytecodeFuzz : public BytecodeLoadTest {
protected:
    void SetUp() override {
        BytecodeLoadTest::SetUp();
        VM_Install();
        m_stepLimit = g_VMStepLimit;
        g_VMStepLimit = kStepBudget;
    }
    void TearDown() override {
        g_VMStepLimit = m_stepLimit;
        g_VMExecuteCode = nullptr;
        BytecodeLoadTest::TearDown();
    }

    // Runs every code entry of the loaded game, the last first (the event sets
    // the instance variable the script reads), with an instance as self: the
    // number of runs that reported an error, -1 when the scripts could not be
    // prepared (nothing ran).
    int RunAll() {
        ErrorCapture errors;
        if (!Script_Prepare()) return -1;
        int reported = 0;
        CInstance* self = new CInstance(0.0f, 0.0f, 100001, -1, false);
        for (int32_t i = g_CodeChunk.count - 1; i >= 0; --i) {
            CCode code(i, 0);
            ScriptValue result = ScriptValue_Undefined();
            errors.Reset();
            VM_ExecuteCode_Run(&code, self, self, &result, nullptr, 0, nullptr, 0, nullptr);
            ScriptValue_SetUndefined(&result);
            if (errors.Reported()) {
                ++reported;
                report = errors.Report();
            }
            EXPECT_EQ(VM_StringHandlesInUse(), 0) << "entry " << i << " kept string handles";
            EXPECT_EQ(g_pVMCurrentFrame, nullptr);
        }
        delete self;
        return reported;
    }

    std::string report;  // the last one a run made

private:
    int64_t m_stepLimit = 0;
};

TEST_F(BytecodeFuzz, MutatedContainersAreRefusedWithALineOrLoadAndDump) {
    const std::vector<std::vector<uint8_t>> originals = {Build(kFuzzProgram, 15).container,
                                                         Build(OldFormProgram(), 14).container};
    for (const std::vector<uint8_t>& original : originals) {
        ASSERT_TRUE(Load(original)) << trace.text;
        ASSERT_FALSE(DumpAll().empty());
        ASSERT_EQ(RunAll(), 0) << report;
    }
    std::vector<Ranges> favoured;
    for (const std::vector<uint8_t>& original : originals) favoured.push_back(BytecodeRanges(original));

    std::mt19937 random(49);
    int accepted = 0, refused = 0, ran = 0;
    const int iterations = Iterations();
    for (int i = 0; i < iterations; ++i) {
        const size_t which = static_cast<size_t>(i) % originals.size();
        const std::vector<uint8_t> mutant = Mutate(originals[which], random, favoured[which]);
        ScopedConsoleLines output(&OutputConsole);
        Error_Reset();
        trace.text.clear();
        if (Load(mutant)) {
            DumpAll();
            ran += RunAll() >= 0 ? 1 : 0;
            ++accepted;
            continue;
        }
        ++refused;
        const bool said = trace.text.find("Bad game data") != std::string::npos ||
                          trace.text.find("unknown Chunk") != std::string::npos ||
                          trace.Has("Failed to load the game") ||
                          output.text.find("ERROR!!! :: Error on load\n") != std::string::npos;
        EXPECT_TRUE(said) << "mutant " << i << " was refused without a line\n" << trace.text;
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(ran, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
