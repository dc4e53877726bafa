// Verification of linked bytecode: every word the interpreter will meet is
// one it can run without leaving its block, its tables or its stack.
//
// Refused: opcode bytes the opcode table lacks; branch, pushenv and popenv
// targets off an instruction boundary or outside the block (the end of the
// block is a target: the run ends there); string operands past the string
// table or whose text lies inside code; debugger-string operands (only a
// debugger's watch has them); breakpoint words ("break" with sub-code 0 runs
// itself again for ever when no debugger armed it); variable ids that name no
// built-in variable or lie past their scope's slot count.

#include <algorithm>
#include <cstdio>

#include "Files/Code/Code_Layout.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Bytecode.h"
#include "Platform/Console.h"

namespace {

constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kTargetLocal = -7;
constexpr int32_t kTargetArgument = -13;  // the id holds a depth and an argument slot, not a slot

struct Checker {
    const CodeLayout& layout;
    const CodeLayoutBlock& block;

    bool Refuse(int64_t offset, const char* what, long long value) const {
        TraceConsole->Output("Bad game data: CODE entry %d (%s) has %s %lld at 0x%08llx\n", block.firstEntry,
                             CodeLayout_EntryName(layout, block.firstEntry), what, value,
                             static_cast<long long>(offset));
        return false;
    }

    bool OnBoundary(int64_t target) const {
        if (target == block.length) return true;
        return target >= 0 && target < block.length && target % 4 == 0 &&
               (block.marks[target / 4] & kCodeMarkStart) != 0;
    }
};

// Slot counts of the variable scopes; the old format names every variable in one table.
struct SlotLimits {
    int64_t global, instance, local, any;
};

SlotLimits Limits() {
    if (!g_CodeChunk.currentFormat) {
        const int64_t all = Code_Variable_SingleCount();
        return SlotLimits{all, all, all, all};
    }
    const int64_t any = std::max({g_GlobalVariableCount, g_InstanceVariableCount, g_LocalVariableCount});
    return SlotLimits{g_GlobalVariableCount, g_InstanceVariableCount, g_LocalVariableCount, any};
}

// The slot count a variable operand's id must stay below, by the instruction
// and its target; -1 when the id is not a slot (a built-in's index is wanted,
// or the target reads the id otherwise).
int64_t SlotLimitFor(uint32_t word, uint32_t reference, const SlotLimits& limits) {
    switch (VM_Opcode(word)) {
        case eVMOp_PushLocal: return limits.local;
        case eVMOp_PushGlobal: return limits.global;
        default: break;
    }
    if ((reference & kVMRefTargetInArg) == 0) return limits.any;  // the target comes off the stack
    const int32_t target = VM_SignedArgument(word) + ((reference & kVMRefRelative) != 0 ? 100000 : 0);
    if (target == kTargetGlobal) return limits.global;
    if (target == kTargetLocal) return limits.local;
    if (target == -1 || target == -2 || target == -3 || target >= 0) return limits.instance;
    return limits.any;
}

bool CheckVariable(const Checker& c, int64_t offset, uint32_t word, uint32_t reference, const SlotLimits& limits) {
    const int32_t id = static_cast<int32_t>(reference & kVMRefIdMask);
    const uint8_t opcode = VM_Opcode(word);
    const bool builtin = id < kVariableBuiltinLimit;
    if (opcode == eVMOp_PushBuiltin) {
        if (!builtin || id >= g_BuiltinVariableCount) return c.Refuse(offset, "the built-in variable id", id);
        return true;
    }
    const bool slotOnly = opcode == eVMOp_PushLocal || opcode == eVMOp_PushGlobal;
    if (!slotOnly && (reference & kVMRefTargetInArg) != 0 && VM_SignedArgument(word) == kTargetArgument) return true;
    if (builtin && !slotOnly) {
        if (id >= g_BuiltinVariableCount) return c.Refuse(offset, "the built-in variable id", id);
        return true;
    }
    if (id < kVariableIdSlotBase) return c.Refuse(offset, "the variable id", id);
    if (id - kVariableIdSlotBase >= SlotLimitFor(word, reference, limits))
        return c.Refuse(offset, "a variable past its scope's count, id", id);
    return true;
}

bool CheckInstruction(const Checker& c, int64_t offset, const SlotLimits& limits) {
    const uint8_t* at = g_CodeChunk.container + c.block.base + offset;
    const uint32_t word = VM_ReadWord(at);
    const uint8_t opcode = VM_Opcode(word);
    if (VM_FindOpcode(opcode) == nullptr) return c.Refuse(offset, "an opcode the interpreter lacks,", opcode);
    if (VM_HasOperand(opcode) && VM_FirstType(word) == eVMType_DebugString)
        return c.Refuse(offset, "a debugger string operand,", VM_ReadWord(at + 4));
    if (VM_IsBranchForm(opcode) && !VM_IsPopEnvDrop(word)) {
        const int64_t target = VM_BranchTarget(word, offset);
        if (!c.OnBoundary(target)) return c.Refuse(offset, "a branch to", target);
    }
    const bool variablePush = opcode == eVMOp_PushLocal || opcode == eVMOp_PushGlobal || opcode == eVMOp_PushBuiltin;
    if (variablePush && VM_FirstType(word) != eVMType_Variable)
        return c.Refuse(offset, "a variable push without its variable, type", VM_FirstType(word));
    if (opcode == eVMOp_Break && VM_Argument(word) == 0) return c.Refuse(offset, "a breakpoint word,", word);
    if (opcode == eVMOp_Push && VM_FirstType(word) == eVMType_String) {
        const uint32_t index = VM_ReadWord(at + 4);
        if (index >= g_CodeChunk.stringCount) return c.Refuse(offset, "the string index", index);
        const uint8_t* entry = g_CodeChunk.strings + 4 * static_cast<int64_t>(index);
        const int64_t text = static_cast<int64_t>(VM_ReadWord(entry)) + 4;  // past the entry's length word
        if (!CodeLayout_TextOutsideCode(c.layout, text))
            return c.Refuse(offset, "a string whose text lies inside code, index", index);
    }
    if (VM_TakesVariable(word) && !CheckVariable(c, offset, word, VM_ReadWord(at + 4), limits)) return false;
    return true;
}

}  // namespace

bool CodeLayout_Verify(const CodeLayout& layout) {
    const SlotLimits limits = Limits();
    for (int32_t b = 0; b < layout.blockCount; ++b) {
        const Checker checker{layout, layout.blocks[b]};
        for (int64_t offset = 0; offset < checker.block.length; offset += 4)
            if ((checker.block.marks[offset / 4] & kCodeMarkStart) != 0 && !CheckInstruction(checker, offset, limits))
                return false;
    }
    return true;
}
