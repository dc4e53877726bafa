#pragma once
// Bytecode for people: the code dump and the source lines of code positions.
//
// The dump prints one line per instruction:
//   "%08x : " offset, the instruction's bytes as "%02x" each, spaces to column
//   36, the opcode name and its type suffixes, spaces to column 46, the operand
//   (a constant, "$name$" of a variable, a built-in's name or a function id,
//   "0x%08x" of a branch target).
// The source lines come from the debug file: a line table {u32 word count,
// then pairs {code offset, text position} by ascending offset} and the
// entry's source text, in which a line "#line <name> <n>" renumbers the
// lines after it (the next line is n).

#include <cstdint>

class tagIConsole;
class CCode;
class VMBuffer;

// --- the code dump ---
// Every instruction of the entry's block, from offset 0 to its length; stops
// at an instruction that would run past the length.
void VM_DumpCode(const char* codeName, const VMBuffer* code, tagIConsole* console);
// One instruction at `offset` of a block of `length` bytes; returns the offset
// of the next one (`length` when the instruction does not fit).
int32_t VM_DumpInstruction(const char* codeName, const uint8_t* instructions, int32_t length, int32_t offset,
                           tagIConsole* console);

// --- source lines ---
// One line-table entry {code offset, text position}; byte-aligned (it lies in
// the debug file at whatever offset the file gives).
struct VMLineEntry {
    uint8_t bytes[8];
    uint32_t CodeOffset() const;
    int32_t TextPosition() const;
};

// The last entry whose code offset is at most `offset`; null for a null table
// or when the first entry already lies beyond.
const VMLineEntry* VM_FindLineEntry(const VMBuffer* lineTable, int32_t offset);
// The source line of an entry's text position, counting "#line" directives;
// -1 for a null entry or an empty text. With `outFileName`, a directive's
// name as a new malloc'd text (the caller frees it; null when none applies).
int32_t VM_GetSourceLine(const VMLineEntry* entry, const char* source, char** outFileName);
// The text of that line (up to a line break, at most 255 bytes, whole UTF-8
// characters) in a static buffer that the next call overwrites;
// "<unknown source line>" for a null entry.
const char* VM_GetSourceLineText(const VMLineEntry* entry, const char* source);
