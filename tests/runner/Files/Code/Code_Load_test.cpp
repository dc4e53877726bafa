// Bytecode games through the loader: VARI, FUNC and CODE read, every chain
// patched, the old numbering rewritten, and the containers it refuses.

#include "BytecodeLoadFixture.h"
#include "Files/Code/Code_Layout.h"
#include "Files/Code/VM_Bytecode.h"

namespace {

// The two entries between them use global, instance, local and built-in variables, a built-in
// function, a script, a string and a branch, so a link step that misses one kind of operand shows
// up in the dump.
const char* const kProgram = R"(
.global score 0
.global lives 1
.instance hp 0
.builtin room_speed
.entry pfl_Script_Add args=2
    push.v $hp$
    ret.v
.entry pfl_Object_objMain_Create_0 locals=1
.local i 0
    push.d 1.5
    pop.v.d $score$
    push.v $hp$
    pop.v.v $lives$ index
    push.v $room_speed$
    popz.v
    push.l.v $i$
    push.g.v $score$
    push.b.v $room_speed$
    push.e 2
    call.i show_message argc=1
    call.i Add argc=2
    push.s "hi"
    popz.s
    bf end
    push.v $score$
end:
    exit.i
)";

using BytecodeLoad = BytecodeLoadTest;

// Loads the assembled container, then reads the result back in three ways: the counts in the
// trace, the global counters, and the text of each instruction. The dump finds names through the
// patched operands, so a reference left unlinked would not give its name back.
TEST_F(BytecodeLoad, TheCurrentFormatLinksEveryOperand) {
    ASSERT_TRUE(Load(Build(kProgram).container)) << trace.text;
    EXPECT_TRUE(trace.Has("got 2 global variables"));
    EXPECT_TRUE(trace.Has("got 1 instance variables"));
    EXPECT_TRUE(trace.Has("got 1 local variables"));
    EXPECT_EQ(g_GlobalVariableCount, 2);
    EXPECT_EQ(g_LocalVariableCount, 1);
    // Each operand names its variable or function again: the chains reached every one.
    EXPECT_EQ(DumpTexts(0), (std::vector<std::string>{"push.v    $hp$", "ret.v"}));
    // The target of bf is a byte offset in the block. push.d takes 12 bytes, the eleven
    // instructions with a 4-byte operand take 88, and the four single words popz.v, push.e, popz.s
    // and bf take 16, so the label stands at 116, which is 0x74. A script has no name in the dump:
    // Add shows as its id, 100000.
    EXPECT_EQ(DumpTexts(1), (std::vector<std::string>{
                                "push.d    1.500000", "pop.v.d   $score$", "push.v    $hp$", "pop.v.v   $lives$",
                                "push.v    $room_speed$", "popz.v", "push.l.v  $i$", "push.g.v  $score$",
                                "push.b.v  $room_speed$", "push.e    2", "call.i    show_message", "call.i    100000",
                                "push.s    \"hi\"", "popz.s", "bf        0x00000074", "push.v    $score$", "exit.i"}));
    // The reference's flag bits stay: pop of lives pops an index (bit 31 clear).
    CCode create(1, 0);
    // push.d fills bytes 0 to 11, pop.v.d 12 to 19 and push.v 20 to 27. The pop of lives then
    // starts at 28 and its reference word is at 32. Slot 1 of the globals has the id 100000 + 1.
    const uint32_t reference = VM_ReadWord(create.m_pBuffer->m_pBuffer + 32);
    EXPECT_EQ(reference, kVMRefTargetInArg | 100001u);
}

// Assembles for version 14, where each comparison has an opcode of its own, and checks that
// loading turns all six into the one set opcode with the kind in a separate byte. The operands
// must still link after the rewrite.
TEST_F(BytecodeLoad, TheOldFormatIsRewrittenBeforeAnythingRuns) {
    const char* program = R"(
.global score 0
.entry pfl_Script_Add
    push.v $score$
    ret.v
.entry pfl_Object_objMain_Create_0
    push.d 1
    push.v $score$
    set.d.v kind=1
    set.d.v kind=2
    set.d.v kind=3
    set.d.v kind=4
    set.d.v kind=5
    set.d.v kind=6
    call.i Add argc=0
    popz.v
)";
    const WriterOutput out = Build(program, 14);
    // Looked up in the container before loading. Without this check the test would also pass if
    // the writer had already emitted the new numbering, and then no rewrite would have been
    // tested.
    const uint32_t oldSet = FindCodeWord(out.container, 0x16500000u);  // the old "greater than" opcode
    ASSERT_NE(oldSet, 0u) << "the writer keeps the old numbering";
    ASSERT_TRUE(Load(out.container)) << trace.text;
    EXPECT_FALSE(trace.Has("got 0 global variables")) << "the old VARI has no counts";
    CCode create(1, 0);
    for (uint32_t kind = 1; kind <= 6; ++kind) {
        // The six comparisons are single words after push.d (12 bytes) and push.v (8 bytes), so
        // kind 1 is at byte 20 and kind 6 at 20 + 4 * 5 = 40.
        const uint32_t word = VM_ReadWord(create.m_pBuffer->m_pBuffer + 20 + 4 * (kind - 1));
        EXPECT_EQ(VM_Opcode(word), eVMOp_Set) << kind;
        // The comparison kind sits in bits 8 to 15 of the instruction word.
        EXPECT_EQ((word >> 8) & 0xFF, kind);
    }
    const std::vector<std::string> texts = DumpTexts(1);
    // Two pushes, six comparisons, the call and the popz make ten lines. Indexes 2 to 7 are the
    // comparisons, so the call is at 8. This is an ASSERT because the lines below index the
    // vector.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[1], "push.v    $score$");
    EXPECT_EQ(texts[2], "set.d.v");
    EXPECT_EQ(texts[8], "call.i    100000");
    EXPECT_EQ(texts[9], "unknown.v") << "the old popz keeps its byte, which runs as popz and has no name";
}

TEST_F(BytecodeLoad, AnInstanceCountOfZeroReadsTwo) {
    // The three counts are globals, instance variables and locals, in that order. The middle one
    // is 0 here, and the loader is expected to report and store 2 instead.
    ASSERT_TRUE(Load(Build(".counts 3 0 0\n.entry pfl_Script_Add\n.entry pfl_Object_objMain_Create_0\n").container));
    EXPECT_TRUE(trace.Has("got 2 instance variables"));
    EXPECT_EQ(g_InstanceVariableCount, 2);
}

// A .function adds a CODE entry that has its own start and argument count but uses the block of
// the entry before it. The layout must therefore count three entries and two blocks, or the shared
// instructions would be walked twice.
TEST_F(BytecodeLoad, EntriesSharingABlockAreOneBlockWalkedOnce) {
    const char* program = R"(
.instance hp 0
.entry pfl_Script_Add
    push.v $hp$
    ret.v
.entry pfl_Object_objMain_Create_0
    push.e 1
    exit.i
.function pfl_Inner args=1
    push.v $hp$
    ret.v
)";
    ASSERT_TRUE(Load(Build(program).container)) << trace.text;
    ASSERT_EQ(g_CodeChunk.count, 3);
    CCode outer(1, 0), inner(2, 0);
    // Both entries point at the same first byte; only the start offset tells them apart. push.e 1
    // and exit.i take 4 bytes each, so the inner function starts at 8.
    EXPECT_EQ(inner.m_pBuffer->m_pBuffer, outer.m_pBuffer->m_pBuffer);
    EXPECT_EQ(inner.m_CodeOffset, 8);
    EXPECT_EQ(inner.m_ArgumentCount, 1);
    CodeLayout layout;
    ASSERT_TRUE(CodeLayout_Build(&layout, false));
    EXPECT_EQ(layout.entryCount, 3);
    EXPECT_EQ(layout.blockCount, 2);
    // The layout belongs to the caller once it is built, so it is released here.
    CodeLayout_Free(&layout);
}

// A name that cannot be resolved ends the load with text on the output console, whereas the
// refusals further down are looked for in the trace.
TEST_F(BytecodeLoad, UnknownNamesAreTheFatalLoadErrors) {
    struct Case {
        const char* program;
        const char* text;
    };
    const Case cases[] = {
        {".entry pfl_Script_Add\n call.i no_such_function argc=0\n.entry pfl_Object_objMain_Create_0\n",
         "ERROR!!! :: Error on load\nUnable to find function no_such_function\n"},
        {".builtin no_such_variable\n.entry pfl_Script_Add\n push.v $no_such_variable$\n"
         ".entry pfl_Object_objMain_Create_0\n",
         "ERROR!!! :: Error on load\nUnable to find variable no_such_variable\n"},
    };
    for (const Case& c : cases) {
        // Capture and error state are renewed for each case, so the text of the first failure
        // cannot satisfy the check of the second.
        ScopedConsoleLines output(&OutputConsole);
        Error_Reset();
        EXPECT_FALSE(Load(Build(c.program).container)) << c.program;
        EXPECT_NE(output.text.find(c.text), std::string::npos) << output.text;
    }
}

// --- refusals ---

// A change to the bytes of a built game.
using Tamper = void (*)(std::vector<uint8_t>& bytes);

// One row of the refusal table: a program to assemble, an optional change to the finished bytes,
// and how the resulting line must begin. Rows without a change express the fault in the assembly
// itself, often with a raw .word.
struct Refusal {
    const char* name;
    const char* program;
    // Null means the container is loaded just as the writer built it.
    Tamper tamper;
    const char* line;  // the start of the refusal line
};

// The valid base for the rows that damage bytes. Those rows rely on its shape: score is used three
// times, in entry 0 only, Add is the first FUNC record, and there is one push.s for FindCodeWord
// to find. Changing the program can change what a row hits.
const char* const kPlain = R"(
.global score 0
.entry pfl_Script_Add
    push.d 2
    pop.v.d $score$
    push.v $score$
    pop.v.v $score$
    push.s "text"
    popz.s
.entry pfl_Object_objMain_Create_0 locals=1
    call.i Add argc=0
    popz.v
)";

// The CODE records: the table after the count, 20 bytes each.
uint32_t CodeRecord(const std::vector<uint8_t>& bytes, uint32_t entry) {
    // The table holds offsets from the start of the container, so the result can be used directly
    // as an index into the bytes. Within a record, the callers use the block distance at +12 and
    // the start offset at +16.
    return ContainerU32(bytes, FindChunk(bytes, "CODE").offset + 4 + 4 * entry);
}

// The VARI record of `score` (the first), and its first occurrence.
uint32_t ScoreRecord(const std::vector<uint8_t>& bytes) { return FindChunk(bytes, "VARI").offset + 12; }

// Branch words hold a signed distance in words in their low 23 bits, counted from the branch
// itself. 0xB77FFFFE at byte 4 holds -2, so its target is 4 - 8 = -4; 0xB6000002 at byte 0 goes to
// 8, which is inside the push.d that starts at 4. In a VARI record the number of uses is at +12
// and the first use at +16: a count of 4 asks for one more use than the three that score has.
const Refusal kRefusals[] = {
    {"unknown opcode", ".entry pfl_Script_Add\n .word 0x01000000\n.entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has an opcode the interpreter lacks, 1 at 0x00000000"},
    {"operand past the block end", ".entry pfl_Script_Add\n push.e 1\n push.e 2\n.entry pfl_Object_objMain_Create_0\n",
     [](std::vector<uint8_t>& b) { ContainerPutU32(b, FindCodeWord(b, 0xC00F0002u), 0xC0000000u); },
     "Bad game data: CODE entry 0 (pfl_Script_Add) has an instruction at 0x00000004 that runs past the end"},
    {"branch into an operand", ".entry pfl_Script_Add\n .word 0xB6000002\n push.d 1\n"
     ".entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has a branch to 8 at 0x00000000"},
    {"branch past the end", ".entry pfl_Script_Add\n .word 0xB8000003\n exit.i\n"
     ".entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has a branch to 12 at 0x00000000"},
    {"branch before the start", ".entry pfl_Script_Add\n exit.i\n .word 0xB77FFFFE\n"
     ".entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has a branch to -4 at 0x00000004"},
    {"pushenv into an operand", ".entry pfl_Script_Add\n .word 0xBA800002\n push.d 1\n"
     ".entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has a branch to 8 at 0x00000000"},
    {"popenv outside", ".entry pfl_Script_Add\n .word 0xBB000040\n"
     ".entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has a branch to 256 at 0x00000000"},
    {"debugger string", ".entry pfl_Script_Add\n push.ds 0\n.entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has a debugger string operand, 0 at 0x00000000"},
    {"breakpoint word", ".entry pfl_Script_Add\n break 0\n.entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has a breakpoint word,"},
    {"instance slot past the count", ".counts 1 2 0\n.entry pfl_Script_Add\n push.v 100002\n"
     ".entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has a variable past its scope's count, id 100002"},
    {"global slot past the count", ".counts 1 4 0\n.entry pfl_Script_Add\n push.g.v 100001\n"
     ".entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has a variable past its scope's count, id 100001"},
    {"unknown built-in variable id", ".entry pfl_Script_Add\n push.b.v 9999\n.entry pfl_Object_objMain_Create_0\n",
     nullptr, "Bad game data: CODE entry 0 (pfl_Script_Add) has the built-in variable id 9999"},
    {"variable push without a variable", ".entry pfl_Script_Add\n .word 0xC1020000 0\n"
     ".entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: CODE entry 0 (pfl_Script_Add) has a variable push without its variable, type 2"},
    {"string index past the table", kPlain,
     [](std::vector<uint8_t>& b) { ContainerPutU32(b, FindCodeWord(b, 0xC0060000u) + 4, 9999); },
     "Bad game data: CODE entry 0 (pfl_Script_Add) has the string index 9999"},
    {"slot past its scope in VARI", ".counts 1 2 0\n.global score 3\n.entry pfl_Script_Add\n"
     ".entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: VARI record 0 (score) has a slot past its scope's count"},
    {"too many globals", ".counts 70000 0 0\n.entry pfl_Script_Add\n.entry pfl_Object_objMain_Create_0\n", nullptr,
     "Bad game data: VARI declares 70000 global variables, more than 65536"},
    {"chain leaving the code", kPlain,
     [](std::vector<uint8_t>& b) { ContainerPutU32(b, ScoreRecord(b) + 16, 8); },
     "Bad game data: VARI record 0 (score) has a chain that leaves the code at 0x00000008"},
    {"chain through an operand", kPlain,
     [](std::vector<uint8_t>& b) { ContainerPutU32(b, ScoreRecord(b) + 16, ContainerU32(b, ScoreRecord(b) + 16) + 4); },
     "Bad game data: VARI record 0 (score) has a chain through"},
    {"chain revisiting a word", kPlain,
     [](std::vector<uint8_t>& b) {
         // The first use is the offset of an instruction word, and its reference word follows 4
         // bytes later. The mask keeps the top four bits and clears the distance to the next use,
         // so the walk comes back to the same place.
         const uint32_t first = ContainerU32(b, ScoreRecord(b) + 16);
         ContainerPutU32(b, first + 4, ContainerU32(b, first + 4) & 0xF0000000u);  // distance 0
     },
     "Bad game data: VARI record 0 (score) has a chain that visits"},
    {"chain running short", kPlain,
     [](std::vector<uint8_t>& b) { ContainerPutU32(b, ScoreRecord(b) + 12, 4); },
     "Bad game data: VARI record 0 (score) has a chain that visits"},
    {"function chain through a variable", kPlain,
     [](std::vector<uint8_t>& b) {
         // The FUNC records start after a 4-byte count, and the first use is 8 bytes into a
         // record. Pointing it at the first use of score makes the function chain begin at a
         // variable instruction.
         const ChunkSpan func = FindChunk(b, "FUNC");
         ContainerPutU32(b, func.offset + 4 + 8, ContainerU32(b, ScoreRecord(b) + 16));
     },
     "Bad game data: FUNC record 0 (Add) has a chain through"},
    {"function count past the chunk", kPlain,
     [](std::vector<uint8_t>& b) { ContainerPutU32(b, FindChunk(b, "FUNC").offset, 1000); },
     "Bad game data: FUNC names 1000 functions"},
    {"record outside the chunk", kPlain,
     [](std::vector<uint8_t>& b) { ContainerPutU32(b, FindChunk(b, "CODE").offset + 4, 8); },
     "Bad game data: CODE entry 0: its record lies outside the CODE chunk"},
    {"block outside the chunk", kPlain,
     [](std::vector<uint8_t>& b) { ContainerPutU32(b, CodeRecord(b, 0) + 12, 0x40000000); },
     "Bad game data: CODE entry 0: its instructions lie outside the CODE chunk"},
    {"start inside an instruction", kPlain,
     [](std::vector<uint8_t>& b) { ContainerPutU32(b, CodeRecord(b, 0) + 16, 4); },
     "Bad game data: CODE entry 0 (pfl_Script_Add) starts at 0x00000004, inside an instruction"},
    {"overlapping blocks", kPlain,
     [](std::vector<uint8_t>& b) {
         // Entry 1's block moves four bytes into entry 0's.
         const uint32_t first = CodeRecord(b, 0), second = CodeRecord(b, 1);
         // The block field counts from its own position, so the absolute offset is the field's
         // position plus its value.
         const int32_t block0 = static_cast<int32_t>(first + 12 + ContainerU32(b, first + 12));
         // The new distance has to be taken from entry 1's own field. It is signed because a block
         // may lie before the record: with a block at 500 and the field at 540, four bytes in
         // gives 504 - 540 = -36.
         ContainerPutU32(b, second + 12, static_cast<uint32_t>(block0 + 4 - static_cast<int32_t>(second + 12)));
     },
     "Bad game data: CODE entry 1 (pfl_Object_objMain_Create_0) has a block that overlaps the block of entry 0"},
};

// Each row builds a fresh container, so a change made for one row does not reach the next. EXPECT
// keeps the loop going after a failure, and the row's name in the message tells which one failed.
TEST_F(BytecodeLoad, ContainersItRefuses) {
    for (const Refusal& r : kRefusals) {
        WriterOutput out = Build(r.program);
        if (r.tamper != nullptr) r.tamper(out.container);
        // Lines from the row before would otherwise be searched too, and several rows expect the
        // same beginning.
        trace.text.clear();
        EXPECT_FALSE(Load(out.container)) << r.name;
        EXPECT_FALSE(trace.Starting(r.line).empty()) << r.name << "\n" << trace.text;
    }
}

// Guards against refusing too much. The five instructions take 4 bytes each, so `end` is at 20,
// the length of the block: a branch there is accepted, while the table above refuses a target of
// 12 in a block of 8. The `popenv drop` form must load as well, although it names no label.
TEST_F(BytecodeLoad, AnEarlyWithExitAndTheEndOfTheBlockAreTargets) {
    const char* program = R"(
.entry pfl_Script_Add
    push.e -3
    pushenv done
body:
    popenv drop
    popenv body
done:
    b end
end:
.entry pfl_Object_objMain_Create_0
)";
    EXPECT_TRUE(Load(Build(program).container)) << trace.text;
}

}  // namespace

namespace {

// Every opcode of the table and every data type a constant can have: each
// instruction, assembled, written, loaded and linked, dumps as it was written.
TEST_F(BytecodeLoad, EveryOpcodeAndTypeDumpsBackToItsInstruction) {
    // The two columns differ where the dump leaves something out or resolves it: `set.s.s kind=3`
    // comes back without its kind, and a call to Add comes back as a number.
    struct Line {
        const char* assembly;
        const char* dump;  // from the name column on
    };
    // Nothing here is run, so the rows need not balance the stack or make sense in sequence. The
    // branch rows all aim at 0, the start of the block, which stays an instruction boundary
    // whatever rows are added or moved.
    const Line lines[] = {
        {"push.d 1.5", "push.d    1.500000"},
        {"push.f 2.5", "push.f    2.500000"},
        {"push.i -7", "push.i    -7"},
        {"push.l 9000000000", "push.l    9000000000"},
        {"push.b true", "push.b    true"},
        {"push.v $score$", "push.v    $score$"},
        {"push.s \"text\"", "push.s    \"text\""},
        {"push.e -1", "push.e    -1"},
        {"push.9", "push"},
        {"pushv.v arg=-1", "pushv.v"},
        {"push.l.v $i$", "push.l.v  $i$"},
        {"push.g.v $score$", "push.g.v  $score$"},
        {"push.b.v $room_speed$", "push.b.v  $room_speed$"},
        {"push.i.e 5", "push.i.e"},
        {"pop.v.v $score$", "pop.v.v   $score$"},
        {"pop.i.v $score$", "pop.i.v   -1610512736"},  // a .i operand dumps as a number: bits 29, 31 and id 100000
        {"pop.e.v 1", "pop.e.v   1"},
        {"popv.v.v", "popv.v.v"},
        {"dup.i 1", "dup.i"},
        {"conv.i.d", "conv.i.d"},
        {"mul.d.d", "mul.d.d"},
        {"div.d.d", "div.d.d"},
        {"rem.d.d", "rem.d.d"},
        {"mod.d.d", "mod.d.d"},
        {"add.i.i", "add.i.i"},
        {"sub.l.l", "sub.l.l"},
        {"and.b.b", "and.b.b"},
        {"or.b.b", "or.b.b"},
        {"xor.i.i", "xor.i.i"},
        {"neg.d.d", "neg.d.d"},
        {"not.b.b", "not.b.b"},
        {"shl.i.i", "shl.i.i"},
        {"shr.i.i", "shr.i.i"},
        {"set.s.s kind=3", "set.s.s"},
        {"b 0x00000000", "b         0x00000000"},
        {"bt 0x00000000", "bt        0x00000000"},
        {"bf 0x00000000", "bf        0x00000000"},
        {"call.i show_message argc=1", "call.i    show_message"},
        {"call.i Add argc=0", "call.i    100000"},
        {"call.v argc=0", "call.v"},
        {"pushenv 0x00000000", "pushenv   0x00000000"},
        {"popenv 0x00000000", "popenv    0x00000000"},
        {"ret.v", "ret.v"},
        {"exit.i", "exit.i"},
        {"popz.v", "popz.v"},
        {"break -1", "break     -1"},
    };
    // The declarations come first so that the rows can name score, room_speed and the local i. All
    // rows then go into entry 0 as one block.
    std::string program = ".global score 0\n.builtin room_speed\n.entry pfl_Script_Add locals=1\n.local i 0\n";
    std::vector<std::string> expected;
    for (const Line& line : lines) {
        // Program and expectation grow together, one instruction per row, so position n of the
        // dump belongs to row n.
        program += std::string(line.assembly) + "\n";
        expected.push_back(line.dump);
    }
    program += ".entry pfl_Object_objMain_Create_0\n";
    ASSERT_TRUE(Load(Build(program).container)) << trace.text;
    // Comparing the whole vectors also catches an instruction of the wrong length, because the
    // lines after it would then be out of step.
    EXPECT_EQ(DumpTexts(0), expected);
}

}  // namespace
