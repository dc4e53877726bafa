// The code dump's lines and the source-line lookups of the debug file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Bytecode.h"
#include "Files/Code/VM_Dump.h"

namespace {

// Fills the table slot for "show_message". The dump looks up only the name, so the body has
// nothing to do.
void Nothing(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_CodeMode = CodeMode::Bytecode;
        Code_Function_Add("show_message", Nothing, 1, false);
        Code_Variable_SetCounts(1, 1, 1);
        Code_Variable_Define("score", -5, 0);
        Code_Variable_Define("hp", -1, 0);
        // A string table of one entry {length, "hello"} at offset 8 of a small container.
        container_ = {0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0};
        // One table entry in little-endian order: the offset 8, where the container holds the
        // length word 5, followed by the text and its closing zero.
        table_ = {8, 0, 0, 0};
        // The global chunk borrows the memory of the two vectors, so they must not be resized
        // after this. The tear-down resets the chunk before the vectors are destroyed.
        g_CodeChunk.container = container_.data();
        g_CodeChunk.containerSize = static_cast<int64_t>(container_.size());
        g_CodeChunk.strings = table_.data();
        g_CodeChunk.stringCount = 1;
    }
    void TearDown() override {
        g_CodeChunk = CodeChunk{};
        Code_Function_Free();
        Code_Variable_Free();
        Code_Services_Reset();
    }

    // The dump of one instruction (at `offset` of a block holding only it).
    std::string Dump(std::vector<uint32_t> words, int32_t offset = 0) {
        // Zero words fill the block up to the instruction, so `offset` has to be a multiple of 4.
        // 0x20 puts eight words in front.
        std::vector<uint32_t> block(static_cast<size_t>(offset) / 4, 0);
        block.insert(block.end(), words.begin(), words.end());
        ConsoleLines lines;
        const int32_t length = static_cast<int32_t>(block.size() * 4);
        const int32_t next =
            VM_DumpInstruction("gml_Object_test", reinterpret_cast<uint8_t*>(block.data()), length, offset, &lines);
        // The offset returned must be the end of the block. This also catches a row that gives an
        // instruction too many operand words.
        EXPECT_EQ(next, length);
        return lines.text;
    }

    // Name and operand: what follows the bytes.
    std::string Text(std::vector<uint32_t> words, int32_t offset = 0) {
        std::string line = Dump(std::move(words), offset);
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        // The name starts at column 36: 11 characters of offset and separator, then 25 for the
        // bytes. One word takes 8 digits and 17 spaces, three words take 24 digits and one space.
        // A shorter line is returned whole, so that a failure shows what was printed.
        return line.size() > 36 ? line.substr(36) : line;
    }

    std::vector<uint8_t> container_, table_;
};

TEST_F(DumpTest, LinesKeepTheirColumns) {
    // The bytes are shown in memory order, so the word 0xC00FFFFF reads ffff0fc0.
    EXPECT_EQ(Dump({0xC00FFFFFu}), "00000000 : ffff0fc0" + std::string(17, ' ') + "push.e    -1\n");
    // A branch counts in words from its own address and is shown as its target. The low bits
    // 7FFFFE are -2 as a signed 23-bit number, so the target is 0x20 - 8 = 0x18.
    EXPECT_EQ(Dump({0xB67FFFFEu}, 0x20), "00000020 : feff7fb6" + std::string(17, ' ') + "b" + std::string(9, ' ') +
                                             "0x00000018\n");
    // A double's three words leave one space before the name.
    EXPECT_EQ(Dump({0xC0000000u, 0, 0x3FF80000u}),
              "00000000 : 000000c0000000000000f83f push.d    1.500000\n");
}

TEST_F(DumpTest, OperandsByType) {
    // With these bits set the variable's target is read from the low 16 bits of the instruction:
    // 0xFFFB is -5 and finds "score", 0xFFFF is -1 and finds "hp". Without the first bit the
    // target would lie on the stack at run time, so the dump cannot name the variable.
    const uint32_t bits29and31 = kVMRefTargetInArg | kVMRefNoIndex;
    struct Case {
        std::vector<uint32_t> words;
        std::string text;  // from the name column on
    };
    // 64-bit operands come low word first. Numbers from 100000 on are the program's own: as a
    // variable 100000 is slot 0, and as a call it is a script, printed as a number. A number below
    // that with no built-in behind it is printed the same way. A bool operand shows true only for
    // 1, so 2 prints false here although the conversion tests treat it as true.
    const std::vector<Case> cases = {
        {{0xC0020000u, 0xFFFFFFF9u}, "push.i    -7"},
        {{0xC0010000u, 0x3FC00000u}, "push.f    1.500000"},
        {{0xC0030000u, 0xFFFFFFFFu, 0x7FFFFFFFu}, "push.l    9223372036854775807"},
        {{0xC0040000u, 1}, "push.b    true"},
        {{0xC0040000u, 2}, "push.b    false"},
        {{0xC0060000u, 0}, "push.s    \"hello\""},
        {{0xC0050000u | 0xFFFB, bits29and31 | 100000}, "push.v    $score$"},                     // target -5
        {{0xC0050000u | 0xFFFF, bits29and31 | 100000}, "push.v    $hp$"},                        // target -1
        {{0xC0050000u, kVMRefNoIndex | 100000}, "push.v    $unknown$"},                          // target off the stack
        {{0xC1050000u | 0xFFF9, bits29and31 | 5}, "push.l.v  $<unknown built-in variable>$"},  // local names: none
        {{0xD9020001u, 0}, "call.i    show_message"},                                          // built-in 0
        {{0xD9020001u, 100000}, "call.i    100000"},                                              // a script
        {{0xD9020001u, 7}, "call.i    7"},                                                        // no such built-in
        {{0x45250000u | 0xFFFB, bits29and31 | 100000}, "pop.v.i   $score$"},
        {{0x0C000000u | 0x220000}, "add.i.i"},
        {{0x15200300u}, "set.d.i"},
        {{0xC0070000u, 3}, "push.ds    \"\""},  // ".ds" counts as two columns: its operand lands one late
        {{0xFF0FFFFFu}, "break     -1"},
        {{0x9F000000u}, "unknown.d"},
        {{0x9E090000u}, "popz"},  // type 9 has no suffix
        {{0x9C020000u}, "ret.i"},
    };
    // The first word in hex tells which row failed, since rows have no names.
    for (const Case& c : cases) EXPECT_EQ(Text(c.words), c.text) << std::hex << c.words[0];
}

TEST_F(DumpTest, TheDumpOfABlockStopsAtAnInstructionThatDoesNotFit) {
    // The block is 12 bytes long. push.e takes 4 of them, and the 8 that remain are too few for
    // the 12 bytes of push.d, so the dump must end after one line instead of reading past the
    // buffer.
    std::vector<uint32_t> block = {0xC00F0001u, 0xC0000000u, 0};  // the double lacks its last word
    VMBuffer buffer;
    buffer.m_pBuffer = reinterpret_cast<uint8_t*>(block.data());
    buffer.m_Length = 12;
    ConsoleLines lines;
    VM_DumpCode("gml_Object_test", &buffer, &lines);
    ASSERT_EQ(lines.Lines().size(), 1u);
    EXPECT_NE(lines.text.find("push.e    1"), std::string::npos);
}

// --- source lines ---

VMBuffer LineTable(const std::vector<uint32_t>& pairs) {
    // Views the vector as a debug line table of pairs, each a code offset and a position in the
    // source text. The buffer only borrows the memory, so the vector has to outlive it; a
    // temporary must not be passed.
    VMBuffer table;
    table.m_pBuffer = reinterpret_cast<const uint8_t*>(pairs.data());
    table.m_Length = static_cast<int32_t>(pairs.size() * 4);
    return table;
}

TEST(VMSourceLines, TheLastEntryAtOrBeforeTheOffset) {
    const std::vector<uint32_t> pairs = {8, 100, 16, 200, 40, 300};
    // Offsets rise from pair to pair, and an entry holds until the next one begins: offset 39
    // still belongs to the entry at 16. An offset before the first entry has none, and one past
    // the last keeps the last.
    const VMBuffer table = LineTable(pairs);
    EXPECT_EQ(VM_FindLineEntry(nullptr, 8), nullptr);
    EXPECT_EQ(VM_FindLineEntry(&table, 4), nullptr);
    EXPECT_EQ(VM_FindLineEntry(&table, 8)->TextPosition(), 100);
    EXPECT_EQ(VM_FindLineEntry(&table, 39)->TextPosition(), 200);
    EXPECT_EQ(VM_FindLineEntry(&table, 1000)->TextPosition(), 300);
}

struct LineCase {
    int32_t position;
    int32_t line;
    const char* name;  // from a "#line" directive, or null
};

TEST(VMSourceLines, LineDirectivesRenumberTheLinesAfterThem) {
    const char* source = "a = 1;\nb = 2;\n#line f 100\nc = 3;\nd = 4;";
    const int32_t fourth = static_cast<int32_t>(std::strstr(source, "c =") - source);
    const int32_t fifth = static_cast<int32_t>(std::strstr(source, "d =") - source);
    const LineCase cases[] = {
        {0, 1, nullptr},
        {8, 2, nullptr},
        {fourth, 100, "f"},
        {fifth, 101, "f"},
        {100000, 101, "f"},  // past the end: the last character
        {-5, -1, nullptr},
    };
    for (const LineCase& c : cases) {
        // The position is stored unsigned but read back as signed, so -5 survives the round trip
        // and is answered with line -1 instead of being clamped.
        const std::vector<uint32_t> pair = {0, static_cast<uint32_t>(c.position)};
        const VMBuffer table = LineTable(pair);
        char* name = nullptr;
        EXPECT_EQ(VM_GetSourceLine(VM_FindLineEntry(&table, 0), source, &name), c.line) << c.position;
        if (c.name == nullptr) EXPECT_EQ(name, nullptr) << c.position;
        else EXPECT_STREQ(name, c.name) << c.position;
        // A name that is found is handed over to the caller, who must free it. It stays null when
        // no directive applies, and freeing null does nothing.
        std::free(name);
    }
    // Without an entry there is no line, and the caller may also pass null when the name is not
    // wanted.
    EXPECT_EQ(VM_GetSourceLine(nullptr, source, nullptr), -1);
    const std::vector<uint32_t> first = {0, 2};
    const VMBuffer table = LineTable(first);
    EXPECT_EQ(VM_GetSourceLine(VM_FindLineEntry(&table, 0), "#line g 50\nx", nullptr), 1)
        << "a directive on the first line is not one";
}

TEST(VMSourceLines, TheLineTextIsCutAtItsEndOrAt255Bytes) {
    // The two bytes of the last wide character are numbers 255 and 256. A plain cut at 255 bytes
    // would keep half of it, so the text has to end after the 254 x.
    const std::string longLine = std::string(254, 'x') + "\xC3\xA9" + "tail";  // é straddles byte 255
    const std::string source = "first\r\nsecond line\nthird\n" + longLine;
    struct Case {
        int32_t position;
        std::string text;
    };
    // Any position within a line gives the whole line, as the one three bytes into "second" shows.
    // A position past the end is moved back to the last character and so finds the last line.
    const Case cases[] = {
        {2, "first"},                                  // up to the carriage return
        {static_cast<int32_t>(source.find("second")) + 3, "second line"},  // and the line feed
        {static_cast<int32_t>(source.find("third")), "third"},
        {static_cast<int32_t>(source.size()) + 50, std::string(254, 'x')},  // clamped, cut before the split character
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> pair = {0, static_cast<uint32_t>(c.position)};
        const VMBuffer table = LineTable(pair);
        EXPECT_EQ(VM_GetSourceLineText(VM_FindLineEntry(&table, 0), source.c_str()), c.text) << c.position;
    }
    EXPECT_STREQ(VM_GetSourceLineText(nullptr, "x"), "<unknown source line>");
}

}  // namespace
