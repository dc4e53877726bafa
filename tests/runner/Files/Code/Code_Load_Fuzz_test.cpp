// Assembled containers with mutated bytes (CODE words and records, VARI and
// FUNC chains, STRG offsets, the header's version) through the loader: each
// is refused with a line, or loads and every code entry dumps; the sanitizers
// watch every read and write, and the leak check every allocation.
//
// The number of mutants is TESSARIN_VM_FUZZ_ITERATIONS (default 400, the CI's
// share); about 150000 make the minute-long run.

#include <cstdlib>

#include "BytecodeLoadFixture.h"
#include "ContainerMutate.h"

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
loop:
    push.l.v $i$
    push.e 3
    set.v.i kind=1
    bf done
    push.v $i$
    push.e 2
    call.i Add argc=2
    push.g.v $score$
    add.v.v
    pop.v.v $score$
    push.s "counted"
    pop.v.s $text$
    push.v $room_speed$
    pop.v.v $lives$ index
    push.e -3
    pushenv away
again:
    popenv again
away:
    call.i show_message argc=0
    popz.v
    b loop
done:
    exit.i
.function pfl_Inner args=1
    push.d 2.5
    ret.d
)";

// The same program in what the old numbering has: no push.l and push.g, no shared block.
std::string OldFormProgram() {
    std::string text = kFuzzProgram;
    for (const char* form : {"push.l.v", "push.g.v"}) text.replace(text.find(form), 8, "push.v  ");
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

using BytecodeFuzz = BytecodeLoadTest;

TEST_F(BytecodeFuzz, MutatedContainersAreRefusedWithALineOrLoadAndDump) {
    const std::vector<std::vector<uint8_t>> originals = {Build(kFuzzProgram, 15).container,
                                                         Build(OldFormProgram(), 14).container};
    for (const std::vector<uint8_t>& original : originals) {
        ASSERT_TRUE(Load(original)) << trace.text;
        ASSERT_FALSE(DumpAll().empty());
    }
    std::vector<Ranges> favoured;
    for (const std::vector<uint8_t>& original : originals) favoured.push_back(BytecodeRanges(original));

    std::mt19937 random(49);
    int accepted = 0, refused = 0;
    const int iterations = Iterations();
    for (int i = 0; i < iterations; ++i) {
        const size_t which = static_cast<size_t>(i) % originals.size();
        const std::vector<uint8_t> mutant = Mutate(originals[which], random, favoured[which]);
        ScopedConsoleLines output(&OutputConsole);
        Error_Reset();
        trace.text.clear();
        if (Load(mutant)) {
            DumpAll();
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
    EXPECT_GT(refused, 0);
}

}  // namespace
