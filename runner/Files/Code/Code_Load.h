#pragma once
// Loading a bytecode game's code: the CODE, VARI and FUNC chunks.
//
// CODE holds the code entries' records and their instruction blocks, VARI the
// variables the code names and FUNC the functions it calls (and each entry's
// local names). Every variable and function keeps a chain through the operand
// words that name it: before linking, each operand holds the distance in bytes
// to the next occurrence. Linking walks the chains and writes ids in place.
//
// The container is outside input, so nothing of it runs unchecked. The
// readers and the link step refuse, with a "Bad game data: CODE|VARI|FUNC ..."
// line on the trace console, a container whose records or blocks lie outside
// the CODE chunk, whose blocks overlap, whose chains leave the code, revisit a
// word or run short, or whose code holds a word the interpreter would trip on
// (see Code_Verify). Names the runner does not know are the fatal load errors
// "Error on load\nUnable to find variable <name>\n" and "... function ...".
//
// Order within one load: VARI_Load in the first pass (names and counts, the
// "got %d ... variables" lines), FUNC_Load and CODE_Fixup in the full pass
// (function names and local names; the old numbering rewritten), then
// CODE_Link after the full pass: chains patched, every block verified.
// The readers keep what the link step needs in g_CodeChunk (Code_Main.h),
// which the first pass clears.

#include <cstdint>

// Every variable scope's slot count is bounded: the global object and every
// instance get that many value slots.
constexpr uint32_t kVariableSlotLimit = 65536;

// The chunk readers (GameData_Chunks.h's reader form).
bool VARI_Load(uint8_t* body, uint32_t length, uint8_t* containerBase);
bool FUNC_Load(uint8_t* body, uint32_t length, uint8_t* containerBase);
bool CODE_Fixup(uint8_t* body, uint32_t length, uint8_t* containerBase);

// After the full pass: patches every chain and verifies every block. False
// (refused, logged) when a chain or an instruction is bad.
bool CODE_Link();

// The load checks over a debugger watch's compiled expression (`length`
// bytes, its variable and function operands already bound): every
// instruction whole and runnable as the loaded code's are, debugger-string
// operands below `stringCount`, no operand of the game's string table.
// False, without a line, when anything is refused.
bool Code_VerifyWatch(uint8_t* code, int64_t length, uint32_t stringCount);

// The scope whose slot a variable operand's id names, by its instruction word
// and the operand's flag bits: -5 global, -7 local, -1 instance (self, other,
// all or an instance id); 0 when the target comes off the stack or is another.
int32_t Code_VariableOperandScope(uint32_t word, uint32_t reference);
