#pragma once
// The bytecode assembler: text in, code entries, blocks and the tables the
// container writer turns into CODE, VARI, FUNC and the debug file.
//
// Text, one statement per line (";" starts a comment outside quotes):
//
//   .global score 0           variables: name and slot (scope -5); .instance
//   .instance hp 3              (-1), .local (-7, inside an entry: its local
//   .builtin room_speed         names), .builtin (-6), .var <name> <scope> <slot>
//   .counts 4 8 2             the VARI header's counts (default: what the
//                               declared slots need)
//   .entry pfl_Script_Add locals=1 args=2
//   .source x = argument0;    a line of the entry's source text
//   .line 1                   the next instruction begins source line 1
//   loop:                     a label (also before an instruction)
//       push.v $hp$           instructions as the code dump writes them:
//       push.e 1                name, type suffixes, operand; then keys
//       add.i.v               (arg=, argc=, kind=, target=) and flags
//       pop.v.v $hp$            (stack, index, rel, strip, object, drop)
//       call.i show_message argc=1
//       bt loop
//   .function pfl_Inner locals=0 args=1   a further entry sharing this block
//   .word 0x12345678          a raw word
//
// Operands: numbers (integers, reals, true/false), "strings" with \" \\ \n
// \t \r escapes, $variable$ by its declared name (the target defaults to the
// scope's: global -5, local -7, else self -1), functions by name (or a raw id
// number), branch targets by label (or an absolute offset). Type suffixes
// also take numbers (".9"). With the old numbering (containers below
// bytecode version 15) the same text gives the old opcode bytes: "set" of
// kinds 1-6 becomes the old comparison opcodes; push.l, push.g, push.b and
// push.i do not exist there.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct AsmVariable {
    std::string name;
    int32_t scope = 0;
    int32_t slot = 0;
};

// An instruction word whose operand the writer fills: a chain of variable or
// function `index`, or the string table index of string `index`.
struct AsmOperandRef {
    uint32_t at = 0;  // byte offset of the instruction word in its block
    int32_t index = 0;
};

struct AsmBlock {
    std::vector<uint32_t> words;
    std::vector<AsmOperandRef> variables;  // operand flag bits set, distance left to the writer
    std::vector<AsmOperandRef> functions;
    std::vector<AsmOperandRef> strings;
};

struct AsmLine {
    uint32_t codeOffset = 0;  // in the block
    uint32_t textPosition = 0;
};

struct AsmEntry {
    std::string name;
    int32_t block = 0;  // index into AsmProgram::blocks
    uint32_t start = 0;  // the entry's first instruction, in its block
    uint16_t locals = 0, arguments = 0;
    std::string source;            // empty: none
    std::vector<AsmLine> lines;    // ascending code offsets
    std::vector<std::pair<int32_t, std::string>> localNames;  // slot, name
};

struct AsmProgram {
    bool oldNumbering = false;
    std::vector<AsmVariable> variables;
    std::vector<std::string> functions;
    std::vector<std::string> strings;
    std::vector<AsmBlock> blocks;
    std::vector<AsmEntry> entries;
    uint32_t globalCount = 0, instanceCount = 0, localCount = 0;  // the VARI header
};

// Assembles a text. False with "<line>: <message>" in *error.
bool Asm_Assemble(const std::string& text, bool oldNumbering, AsmProgram* out, std::string* error);

// The entry of that name, or null.
const AsmEntry* Asm_FindEntry(const AsmProgram& program, const std::string& name);
