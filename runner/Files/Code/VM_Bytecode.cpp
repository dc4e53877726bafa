/*
 * Answers questions about instruction words from constant tables and translates opcode bytes
 * between the old and the current numbering. Sizes and suffixes are looked up by the low four bits
 * of a type, and old opcodes by their low five, so no input can index past a table. One table,
 * kOldRemap, serves both directions: VM_RemapOldOpcode reads it directly and VM_OldOpcodeFor
 * searches it backward. VM_WalkBlock in the header steps by VM_InstructionLength and rewrites
 * words through VM_RemapOldWord.
 */
#include "Files/Code/VM_Bytecode.h"

#include <cstring>

namespace {

// Operand bytes by data type: a debugger string is one word like a string.
constexpr int8_t kOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
// Differs from the operand sizes for a variable, whose operand is a 4-byte reference but whose
// stack item takes 16 bytes, and for a debugger string, which has no stack size.
constexpr int8_t kStackItemSize[16] = {8, 4, 4, 8, 4, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const char* const kTypeSuffix[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                     "",   "",   "",   "",   "",   "",   "",   ".e"};

// The opcode table: every byte the interpreter runs.
constexpr VMOpcodeInfo kOpcodes[] = {
    {eVMOp_Push, "push", VMOperand::ByType},
    {eVMOp_PushV, "pushv", VMOperand::None},
    {eVMOp_PushLocal, "push.l", VMOperand::Variable},
    {eVMOp_PushGlobal, "push.g", VMOperand::Variable},
    {eVMOp_PushBuiltin, "push.b", VMOperand::Variable},
    {eVMOp_PushShort, "push.i", VMOperand::None},
    {eVMOp_Pop, "pop", VMOperand::Variable},
    {eVMOp_PopV, "popv", VMOperand::None},
    {eVMOp_Dup, "dup", VMOperand::None},
    {eVMOp_Conv, "conv", VMOperand::None},
    {eVMOp_Mul, "mul", VMOperand::None},
    {eVMOp_Div, "div", VMOperand::None},
    {eVMOp_Rem, "rem", VMOperand::None},
    {eVMOp_Mod, "mod", VMOperand::None},
    {eVMOp_Add, "add", VMOperand::None},
    {eVMOp_Sub, "sub", VMOperand::None},
    {eVMOp_And, "and", VMOperand::None},
    {eVMOp_Or, "or", VMOperand::None},
    {eVMOp_Xor, "xor", VMOperand::None},
    {eVMOp_Neg, "neg", VMOperand::None},
    {eVMOp_Not, "not", VMOperand::None},
    {eVMOp_Shl, "shl", VMOperand::None},
    {eVMOp_Shr, "shr", VMOperand::None},
    {eVMOp_Set, "set", VMOperand::None},
    {eVMOp_Branch, "b", VMOperand::Branch},
    {eVMOp_BranchTrue, "bt", VMOperand::Branch},
    {eVMOp_BranchFalse, "bf", VMOperand::Branch},
    {eVMOp_Call, "call", VMOperand::Function},
    {eVMOp_CallV, "call", VMOperand::None},
    {eVMOp_PushEnv, "pushenv", VMOperand::Branch},
    {eVMOp_PopEnv, "popenv", VMOperand::Branch},
    {eVMOp_Ret, "ret", VMOperand::None},
    {eVMOp_Exit, "exit", VMOperand::None},
    {eVMOp_PopZ, "popz", VMOperand::None},
    {eVMOp_PopZOld, "popz", VMOperand::None},
    {eVMOp_Break, "break", VMOperand::Short},
};

// Old numbering: handler index -> current handler index.
constexpr uint8_t kOldRemap[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                   20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
// Index 21, which old indexes 17 to 22 share: the six old comparisons become one opcode with a
// kind.
constexpr uint8_t kSetIndex = eVMOp_Set & 0x1F;

}  // namespace

int32_t VM_OperandSize(uint32_t type) { return kOperandSize[type & 0xF]; }

int32_t VM_StackItemSize(uint32_t type) { return kStackItemSize[type & 0xF]; }

int32_t VM_InstructionLength(uint32_t word) {
    // `push.d` takes 4 + 8 = 12 bytes. Break has the operand bit too, but its type 15 has size 0,
    // so it takes 4.
    return 4 + (VM_HasOperand(VM_Opcode(word)) ? VM_OperandSize(VM_FirstType(word)) : 0);
}

const char* VM_TypeSuffix(uint32_t type) { return kTypeSuffix[type & 0xF]; }

int32_t VM_TypeSuffixCount(uint8_t opcode) {
    // `add` (0x0C) masks to 0 and shows two suffixes, `push` (0xC0) masks to 0x80 and shows one,
    // and `b` (0xB6) masks to 0xA0 and shows none.
    switch (opcode & 0xA0) {
        case 0x80: return 1;
        case 0x00: return 2;
        default: return 0;
    }
}

const VMOpcodeInfo* VM_FindOpcode(uint8_t opcode) {
    // Compares the whole byte, so a byte that shares only its handler index with an entry is not
    // found.
    for (const VMOpcodeInfo& info : kOpcodes)
        if (info.opcode == opcode) return &info;
    return nullptr;
}

const VMOpcodeInfo* VM_OpcodeTable(int32_t* outCount) {
    *outCount = static_cast<int32_t>(sizeof kOpcodes / sizeof kOpcodes[0]);
    return kOpcodes;
}

const char* VM_OpcodeName(uint8_t opcode) {
    // The older popz runs as popz but has no name of its own.
    const VMOpcodeInfo* info = opcode == eVMOp_PopZOld ? nullptr : VM_FindOpcode(opcode);
    return info != nullptr ? info->name : "unknown";
}

bool VM_TakesVariable(uint32_t word) {
    const uint32_t type = VM_FirstType(word);
    switch (VM_Opcode(word)) {
        case eVMOp_Push:
        case eVMOp_PushLocal:
        case eVMOp_PushGlobal:
        case eVMOp_PushBuiltin:
            return type == eVMType_Variable;
        case eVMOp_Pop:
            return type == eVMType_Variable || type == eVMType_Int32;
        default:
            return false;
    }
}

bool VM_TakesFunction(uint32_t word) { return VM_Opcode(word) == eVMOp_Call && VM_FirstType(word) == eVMType_Int32; }

VMRemap VM_RemapOldOpcode(uint8_t oldOpcode) {
    const uint8_t index = kOldRemap[oldOpcode & 0x1F];
    const uint32_t kind = index == kSetIndex ? static_cast<uint32_t>(oldOpcode - 16) & 0xFF : 0;
    // The top three bits pass through, so the operand and branch forms, and with them the
    // instruction length, stay the same. Old 0xB7 has index 23, which maps to 22, and becomes
    // 0xB6.
    return VMRemap{static_cast<uint8_t>(index | (oldOpcode & 0xE0)), kind};
}

uint32_t VM_RemapOldWord(uint32_t word) {
    const VMRemap remap = VM_RemapOldOpcode(VM_Opcode(word));
    uint32_t current = (word & 0x00FFFFFF) | static_cast<uint32_t>(remap.opcode) << 24;
    // Only a comparison has its bits 8-15 replaced; other words keep their argument or branch
    // count. Old 0x13220000 becomes 0x15220300, a `set` of kind 3.
    if ((remap.opcode & 0x1F) == kSetIndex) current = (current & ~0xFF00u) | remap.kind << 8;
    return current;
}

bool VM_OldOpcodeFor(uint8_t opcode, uint32_t kind, uint8_t* outOld) {
    const uint8_t index = opcode & 0x1F;
    // Handled before the search because index 30 of the current popz does not occur in kOldRemap.
    if (opcode == eVMOp_PopZ || opcode == eVMOp_PopZOld) {
        *outOld = eVMOp_PopZOld;  // the old popz keeps its byte
        return true;
    }
    if (index == kSetIndex) {
        // Reverses the kind rule: kind 3 gives old index 19. Any other kind has no old opcode.
        if (kind < 1 || kind > 6) return false;
        *outOld = static_cast<uint8_t>((opcode & 0xE0) | (16 + kind));
        return true;
    }
    for (uint8_t old = 0; old < 32; ++old) {
        // Old index 31 is shared by the older popz and break, which are answered outside the loop.
        // The other entries are unique once `set` has returned, so the first match is the answer:
        // 0xB6 is found at 23 and gives 0xB7.
        if (kOldRemap[old] != index || old == 31) continue;
        const uint8_t candidate = static_cast<uint8_t>(old | (opcode & 0xE0));
        // push.l, push.g, push.b and push.i have no old form: their bytes would come back as others.
        if (VM_RemapOldOpcode(candidate).opcode != opcode) return false;
        *outOld = candidate;
        return true;
    }
    // Break has the same byte in both numberings, since index 31 maps to itself.
    if (opcode == eVMOp_Break) {
        *outOld = opcode;
        return true;
    }
    return false;
}

// Copying bytes lets the address be unaligned. The caller must ensure four readable bytes, as
// VM_WalkBlock does before each call.
uint32_t VM_ReadWord(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void VM_WriteWord(uint8_t* at, uint32_t word) { std::memcpy(at, &word, sizeof word); }
