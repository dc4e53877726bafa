// The bytecode assembler: which word each written instruction becomes, the
// old numbering, labels, variables, source lines, and the texts it refuses.

#include <gtest/gtest.h>

#include "Assembler/Asm_Program.h"
#include "Files/Code/VM_Bytecode.h"

namespace {

// A failure is reported but does not stop the test, as ASSERT_TRUE cannot be used in a function
// that returns a value. The caller may then get an empty program.
AsmProgram Assemble(const std::string& text, bool old = false) {
    AsmProgram program;
    std::string error;
    EXPECT_TRUE(Asm_Assemble(text, old, &program, &error)) << error << "\n" << text;
    return program;
}

// The words of one instruction, assembled alone in an entry that declares x.
std::vector<uint32_t> Words(const std::string& line, bool old = false) {
    const AsmProgram p = Assemble(".global x 0\n.entry e\n" + line + "\n", old);
    // Without a block there is nothing to index, so a line that fails to assemble gives no words
    // and shows up as a mismatch.
    return p.blocks.empty() ? std::vector<uint32_t>{} : p.blocks[0].words;
}

TEST(Assembler, InstructionsAsTheDumpWritesThem) {
    const uint32_t ref = kVMRefTargetInArg | kVMRefNoIndex;
    struct Case {
        const char* line;
        std::vector<uint32_t> words;
    };
    // Outside the branches and .word, the top byte is the operation, the next holds the types
    // (set.i.d gives 0x02: i in the low nibble, d, zero, in the high one) and the low 16 bits a
    // short value, kind, count or variable target. Longer operands follow, low word first: 1.5 is
    // 0x3FF8000000000000, so push.d writes 0 and then 0x3FF80000. A global's -5 becomes 0xFFFB.
    const Case cases[] = {
        {"push.l 5", {0xC0030000u, 5, 0}},                 // push of an int64 ...
        {"push.l.v $x$", {0xC105FFFBu, ref}},               // ... is not push.l of a variable
        {"push.i 7", {0xC0020000u, 7}},
        {"push.i.e 7", {0x840F0007u}},
        {"push.e -1", {0xC00FFFFFu}},
        {"push.d 1.5", {0xC0000000u, 0, 0x3FF80000u}},
        {"push.f -2", {0xC0010000u, 0xC0000000u}},
        {"push.b true", {0xC0040000u, 1}},
        {"push.ds 3", {0xC0070000u, 3}},
        {"push.9", {0xC0090000u}},
        {"push.v $x$", {0xC005FFFBu, ref}},                 // a global's target is -5
        {"push.v $x$ target=-2 index", {0xC005FFFEu, kVMRefTargetInArg}},
        {"pop.v.d $x$ stack rel strip", {0x45050000u, kVMRefNoIndex | kVMRefRelative | kVMRefStrip}},
        {"push.v 100042", {0xC005FFFFu, ref | 100042}},    // a raw id: self's
        {"set.i.d kind=3", {0x15020300u}},
        {"call.i 100000 argc=2", {0xD9020002u, 100000}},
        {"call.v argc=1", {0x99050001u}},
        {"popz.9", {0x9E090000u}},
        {"dup.v arg=0x8002", {0x86058002u}},
        {"break -1", {0xFF0FFFFFu}},
        {"popenv drop", {0xBBF00000u}},
        {"b 0", {0xB6000000u}},
        {"l: bt l", {0xB7000000u}},
        {".word 0x12345678 -1", {0x12345678u, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases) EXPECT_EQ(Words(c.line), c.words) << c.line;
}

// Offsets count words from the branch itself. The push is word 0, bt 1, b 2 and pushenv 3, so bt
// down holds 3 - 1 = 2, b top 0 - 2 = -2 (0x7FFFFE in 23 bits) and pushenv 0 - 3 = -3 (0x7FFFFD).
// Bit 23, above the offset, is set in the pushenv word, the one written with `object`.
TEST(Assembler, LabelsReachBackwardAndForward) {
    const AsmProgram p = Assemble(".entry e\ntop:\n push.e 1\n bt down\n b top\ndown: pushenv object top\n");
    ASSERT_EQ(p.blocks.size(), 1u);
    EXPECT_EQ(p.blocks[0].words, (std::vector<uint32_t>{0xC00F0001u, 0xB7000002u, 0xB67FFFFEu, 0xBAFFFFFDu}));
}

// The same text gets other operation bytes here: b is 0xB7 instead of 0xB6, popz 0x9F instead of
// 0x9E. A comparison's kind is part of the operation itself, 0x10 plus the kind, so kind=6 gives
// 0x16 and leaves the low bits zero.
TEST(Assembler, TheOldNumbering) {
    struct Case {
        const char* line;
        uint32_t word;
    };
    const Case cases[] = {
        {"pop.v.v $x$", 0x4155FFFBu}, {"dup.i 0", 0x82020000u},      {"set.i.i kind=6", 0x16220000u},
        {"set.d.v kind=1", 0x11500000u}, {"b 0", 0xB7000000u},        {"call.i 7", 0xDA020000u},
        {"ret.v", 0x9D050000u},       {"exit.i", 0x9E020000u},       {"popz.v", 0x9F050000u},
        {"push.e 3", 0xC00F0003u},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> words = Words(c.line, true);
        ASSERT_FALSE(words.empty()) << c.line;
        EXPECT_EQ(words[0], c.word) << c.line;
    }
}

TEST(Assembler, VariablesFunctionsAndStringsAreLeftToTheWriter) {
    const AsmProgram p = Assemble(R"(
.global score 2
.instance hp 4
.builtin room_speed
.entry first locals=3 args=1
.local i 1
    push.v $score$
    push.v $hp$
    pop.v.v $i$
    push.s "hello"
    call.i show_message argc=1
    push.s "hello"
.function inner args=2
    push.v $room_speed$
.entry second
.local i 1
    push.v $i$
)");
    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_EQ(p.entries[1].block, p.entries[0].block) << ".function shares the block";
    // Six instructions of two words each come before .function, and 6 x 8 bytes is 48. The second
    // push.s is the last of them and starts at 40.
    EXPECT_EQ(p.entries[1].start, 48u);
    EXPECT_EQ(p.entries[1].arguments, 2);
    EXPECT_EQ(p.entries[0].localNames, (std::vector<std::pair<int32_t, std::string>>{{1, "i"}}));
    EXPECT_EQ(p.strings, (std::vector<std::string>{"hello"}));
    EXPECT_EQ(p.functions, (std::vector<std::string>{"show_message"}));
    ASSERT_EQ(p.blocks[0].strings.size(), 2u);
    EXPECT_EQ(p.blocks[0].strings[1].at, 40u);
    // One record per name and scope: both entries' local i share it.
    ASSERT_EQ(p.variables.size(), 4u);
    EXPECT_EQ(p.blocks[1].variables[0].index, p.blocks[0].variables[2].index);
    // Counts follow the highest slot, not the number of names: score in slot 2 needs three
    // globals, hp in slot 4 five instance variables.
    EXPECT_EQ(p.globalCount, 3u);
    EXPECT_EQ(p.instanceCount, 5u);
    EXPECT_EQ(p.localCount, 3u) << "the largest of the locals declared and the entries' local counts";
}

TEST(Assembler, SourceLinesBecomeTextPositions) {
    const AsmProgram p = Assemble(".entry e\n.source a = 1;\n.source b = 2; ; not a comment\n"
                                  ".line 2\n push.e 1\n.line 1\n push.e 2\n.pos 7\n exit.i\n");
    const AsmEntry& e = p.entries[0];
    EXPECT_EQ(e.source, "a = 1;\nb = 2; ; not a comment\n");
    ASSERT_EQ(e.lines.size(), 3u);
    EXPECT_EQ(e.lines[0].codeOffset, 0u);
    EXPECT_EQ(e.lines[0].textPosition, 7u);
    EXPECT_EQ(e.lines[1].codeOffset, 4u);
    EXPECT_EQ(e.lines[1].textPosition, 0u);
    EXPECT_EQ(e.lines[2].textPosition, 7u);
}

TEST(Assembler, TextsItRefuses) {
    struct Case {
        const char* text;
        bool old;
        const char* error;
    };
    // The variable is looked up before the form is checked: with the old numbering, push.l.v $x$
    // is an unknown variable while x is undeclared, and has no form once x is declared.
    const Case cases[] = {
        {".entry e\n frob.i\n", false, "line 2: unknown instruction frob.i"},
        {".entry e\n push.v $nope$\n", false, "line 2: unknown variable $nope$"},
        {".entry e\n b nowhere\n", false, "line 2: there is no label nowhere"},
        {".entry e\nx:\nx:\n", false, "line 3: the label x is defined twice"},
        {" push.e 1\n", false, "line 1: an instruction outside an entry"},
        {".entry e\n.entry e\n", false, "line 2: the entry e is defined twice"},
        {".global a 0\n.instance a 1\n", false, "line 2: $a$ is declared in two scopes"},
        {".entry e\n push.e 70000\n", false, "line 2: expected a 16-bit number"},
        {".entry e\n push.i 5000000000\n", false, "line 2: 5000000000 does not fit 32 bits"},
        {".entry e\n push.l.v $x$\n", true, "line 2: unknown variable $x$"},
        {".global x 0\n.entry e\n push.l.v $x$\n", true, "line 3: push.l has no form in the old numbering"},
        {".entry e\n set.i.i kind=9\n", true, "line 2: set has no form in the old numbering"},
        {".global x 0\n.entry e\n pop.v.v $x$ strip\n", true, "line 3: the old format has no strip flag"},
        {".entry e\n.function f\n", true, "line 2: the old format has no shared blocks"},
        {".entry e\n.line 3\n exit.i\n", false, "line 2: .line 3: the source has fewer lines"},
    };
    for (const Case& c : cases) {
        AsmProgram p;
        std::string error;
        EXPECT_FALSE(Asm_Assemble(c.text, c.old, &p, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // Many of these texts open an entry before the fault, and that entry must not survive the
        // failure.
        EXPECT_TRUE(p.entries.empty()) << "nothing half-made is handed back";
    }
}

}  // namespace
