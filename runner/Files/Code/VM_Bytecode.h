#pragma once
// The bytecode instruction format: one table for the interpreter, the loader,
// the code dump and the assembler.
//
// A code block is a run of little-endian 32-bit words. An instruction is one
// word, followed by operand bytes when its opcode byte has bit 0x40:
//
//   bits 24-31  opcode byte         bits 16-19  first data type (the top item)
//   bits 20-23  second data type    bits 0-15   16-bit argument
//
// Opcode byte bits: 0x40 operand words follow (as many bytes as the first
// data type's operand size); 0x20 with 0x40 clear is the branch form, whose
// bits 0-22 are a signed count of words from the branch itself (bit 23 is a
// flag: pushenv of an object value); the low five bits pick the handler.
//
// Example, `push.d 1.5` then `pop.v.d global.score`:
//   0x0000C000 00000000 3FF80000   push, first type 0 (double), 8 operand bytes
//   0x45050000 A00186A0            pop, first type 5 (variable), second type 0,
//                                  operand: a VariableReference (bits 29 and
//                                  31: target in the argument, no index)
//
// Containers below bytecode version 15 use an older opcode numbering, which
// the loader rewrites to this one before anything runs (VM_RemapOldOpcode).
// Pure functions and tables: no allocation, no state.

#include <cstdint>

// --- data types ---
enum BytecodeDataType : uint32_t {
    eVMType_Double = 0,
    eVMType_Float = 1,
    eVMType_Int32 = 2,
    eVMType_Int64 = 3,
    eVMType_Bool = 4,
    eVMType_Variable = 5,
    eVMType_String = 6,
    eVMType_DebugString = 7,  // a watch expression's string; never in a container's code
    eVMType_Short = 15,       // the 16-bit argument itself
};

// --- opcodes (current numbering) ---
enum VMOpcode : uint8_t {
    eVMOp_Push = 0xC0,
    eVMOp_PushV = 0x80,
    eVMOp_PushLocal = 0xC1,
    eVMOp_PushGlobal = 0xC2,
    eVMOp_PushBuiltin = 0xC3,
    eVMOp_PushShort = 0x84,
    eVMOp_Pop = 0x45,
    eVMOp_PopV = 0x05,
    eVMOp_Dup = 0x86,
    eVMOp_Conv = 0x07,
    eVMOp_Mul = 0x08,
    eVMOp_Div = 0x09,
    eVMOp_Rem = 0x0A,
    eVMOp_Mod = 0x0B,
    eVMOp_Add = 0x0C,
    eVMOp_Sub = 0x0D,
    eVMOp_And = 0x0E,
    eVMOp_Or = 0x0F,
    eVMOp_Xor = 0x10,
    eVMOp_Neg = 0x11,
    eVMOp_Not = 0x12,
    eVMOp_Shl = 0x13,
    eVMOp_Shr = 0x14,
    eVMOp_Set = 0x15,
    eVMOp_Branch = 0xB6,
    eVMOp_BranchTrue = 0xB7,
    eVMOp_BranchFalse = 0xB8,
    eVMOp_Call = 0xD9,       // by function id (type .i)
    eVMOp_CallV = 0x99,      // the function value is on the stack (type .v)
    eVMOp_PushEnv = 0xBA,
    eVMOp_PopEnv = 0xBB,
    eVMOp_Ret = 0x9C,
    eVMOp_Exit = 0x9D,
    eVMOp_PopZ = 0x9E,
    eVMOp_PopZOld = 0x9F,    // the older popz: runs as popz through dispatch slot 31
    eVMOp_Break = 0xFF,
};

constexpr uint32_t kVMOpcodeOperandBit = 0x40;  // operand bytes follow the word
constexpr uint32_t kVMOpcodeBranchBit = 0x20;   // with the operand bit clear: branch form
constexpr int32_t kVMDispatchSlots = 32;        // handlers, indexed by opcode & 0x1F
constexpr int32_t kVMOldFormatBelow = 15;       // bytecode versions below this use the old numbering

// Bits of a VariableReference operand (the patched id is in bits 0-27).
constexpr uint32_t kVMRefIdMask = 0x0FFFFFFF;
constexpr uint32_t kVMRefStrip = 1u << 28;        // pop: clear the stored value's configurable bit
constexpr uint32_t kVMRefTargetInArg = 1u << 29;  // target is the 16-bit argument, else popped
constexpr uint32_t kVMRefRelative = 1u << 30;     // 100000 is added to the target
constexpr uint32_t kVMRefNoIndex = 1u << 31;      // no array index, else an index is popped

// The "break" argument that checks an array index (0 is a breakpoint).
constexpr uint32_t kVMBreakArrayCheck = 0xFFFF;
// popenv with bits 16-23 = 0xF0 leaves the body early: no branch target.
constexpr uint32_t kVMPopEnvDropBits = 0xF0;

// --- the instruction word ---
inline uint8_t VM_Opcode(uint32_t word) { return static_cast<uint8_t>(word >> 24); }
inline uint32_t VM_FirstType(uint32_t word) { return (word >> 16) & 0xF; }
inline uint32_t VM_SecondType(uint32_t word) { return (word >> 20) & 0xF; }
inline uint32_t VM_Argument(uint32_t word) { return word & 0xFFFF; }
inline int32_t VM_SignedArgument(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
inline uint32_t VM_MakeWord(uint8_t opcode, uint32_t firstType, uint32_t secondType, uint32_t argument) {
    return static_cast<uint32_t>(opcode) << 24 | (secondType & 0xF) << 20 | (firstType & 0xF) << 16 |
           (argument & 0xFFFF);
}
inline bool VM_HasOperand(uint8_t opcode) { return (opcode & kVMOpcodeOperandBit) != 0; }
inline bool VM_IsBranchForm(uint8_t opcode) {
    return (opcode & (kVMOpcodeOperandBit | kVMOpcodeBranchBit)) == kVMOpcodeBranchBit;
}
// The signed word count of a branch-form instruction (bits 0-22).
inline int32_t VM_BranchWords(uint32_t word) {
    const uint32_t count = word & 0x7FFFFF;
    return (count & 0x400000) != 0 ? static_cast<int32_t>(count) - 0x800000 : static_cast<int32_t>(count);
}
// The target of a branch at `offset`, in bytes (may lie outside any block).
inline int64_t VM_BranchTarget(uint32_t word, int64_t offset) {
    return offset + static_cast<int64_t>(VM_BranchWords(word)) * 4;
}
// A popenv that leaves the body early (no branch).
inline bool VM_IsPopEnvDrop(uint32_t word) {
    return VM_Opcode(word) == eVMOp_PopEnv && ((word >> 16) & 0xFF) == kVMPopEnvDropBits;
}

// Operand bytes of a data type (only the low four bits count).
int32_t VM_OperandSize(uint32_t type);
// Bytes of an item of this type on the value stack: 8 (double, int64), 16
// (variable), 4 (float, int32, bool, string), 0 for any other code.
int32_t VM_StackItemSize(uint32_t type);
// Bytes the instruction occupies: 4, plus the operand size when bit 0x40 is set.
int32_t VM_InstructionLength(uint32_t word);

// --- names (the code dump and the assembler) ---
// The dump name of an opcode byte, "unknown" for a byte the table lacks.
const char* VM_OpcodeName(uint8_t opcode);
// ".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds", "" (8-14), ".e".
const char* VM_TypeSuffix(uint32_t type);
// How many type suffixes the dump prints: 1 when (opcode & 0xA0) is 0x80, 2
// when it is 0, else none.
int32_t VM_TypeSuffixCount(uint8_t opcode);

// --- the opcode table ---
enum class VMOperand : uint8_t {
    None,       // nothing beyond the word (the 16-bit argument may mean something)
    ByType,     // push: a constant of the first data type
    Variable,   // a VariableReference (push.l, push.g, push.b; push and pop of a variable)
    Function,   // call by id: a FunctionId
    Branch,     // branch form: a word count
    Short,      // break: the 16-bit argument (type 15)
};

struct VMOpcodeInfo {
    uint8_t opcode;
    const char* name;
    VMOperand operand;
};

// The entry of an opcode byte the interpreter runs (current numbering), or
// null: the loader refuses code holding any other byte.
const VMOpcodeInfo* VM_FindOpcode(uint8_t opcode);
// Every entry, in opcode-table order; *outCount entries.
const VMOpcodeInfo* VM_OpcodeTable(int32_t* outCount);

// True when an instruction carries a VariableReference operand the VARI
// chains may patch: push of a variable (.v), push.l, push.g and push.b (.v),
// pop of a variable (.v, or the .i form whose value lies on top).
bool VM_TakesVariable(uint32_t word);
// True for call by id (0xD9 with type .i), whose operand the FUNC chains patch.
bool VM_TakesFunction(uint32_t word);

// --- the older numbering ---
// The current opcode byte an old one becomes, and the comparison kind the
// rewrite writes into bits 8-15 (1-6 for the old comparisons, else 0).
struct VMRemap {
    uint8_t opcode;
    uint32_t kind;
};
VMRemap VM_RemapOldOpcode(uint8_t oldOpcode);
// Rewrites one old-numbering word into the current numbering.
uint32_t VM_RemapOldWord(uint32_t word);
// The old opcode byte for a current one (the assembler's old numbering), with
// a comparison kind 1-6 for "set". False for the forms the old numbering lacks
// (push.l, push.g, push.b, push.i) and for "set" of any other kind.
bool VM_OldOpcodeFor(uint8_t opcode, uint32_t kind, uint8_t* outOld);

// --- walking a block ---
// Calls visit(offset, word) for each instruction of a block in order. Stops
// and returns the offset of the first instruction that does not fit in the
// block (a partial word or operand bytes past its end); returns `length`
// when every instruction fits. `remapOld` rewrites each word (in place) from
// the old numbering first; lengths follow the word as it was.
template <typename Visit>
int64_t VM_WalkBlock(uint8_t* block, int64_t length, bool remapOld, Visit visit);

uint32_t VM_ReadWord(const uint8_t* at);
void VM_WriteWord(uint8_t* at, uint32_t word);

template <typename Visit>
int64_t VM_WalkBlock(uint8_t* block, int64_t length, bool remapOld, Visit visit) {
    int64_t offset = 0;
    while (offset < length) {
        if (length - offset < 4) return offset;
        const uint32_t word = VM_ReadWord(block + offset);
        const int32_t size = VM_InstructionLength(word);
        if (length - offset < size) return offset;
        uint32_t current = word;
        if (remapOld) {
            current = VM_RemapOldWord(word);
            VM_WriteWord(block + offset, current);
        }
        visit(offset, current);
        offset += size;
    }
    return length;
}
