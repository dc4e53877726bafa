// Verification of linked bytecode: every word the interpreter will meet is
// one it can run without leaving its block, its tables or its stack.
//
// Refused: opcode bytes the opcode table lacks; branch, pushenv and popenv
// targets off an instruction boundary or outside the block (the end of the
// block is a target: the run ends there); string operands past the string
// table or whose text lies inside code; debugger-string operands (only a
// debugger's watch has them, and a watch's must index its own string table,
// while it may not use the game's); breakpoint words ("break" with sub-code 0 runs
// itself again for ever when no debugger armed it); variable ids that name no
// built-in variable or lie past their scope's slot count.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Files/Code/Code_Layout.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Bytecode.h"
#include "Platform/Console.h"

namespace {

constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kTargetLocal = -7;
constexpr int32_t kTargetArgument = -13;  // the id holds a depth and an argument slot, not a slot

struct Checker {
    const CodeLayout* layout;  // null for a debugger's watch
    const uint8_t* code;       // the block's first byte
    int64_t length;
    const uint8_t* marks;      // one per word
    int32_t entry;             // an entry that runs in the block (for messages)
    uint32_t watchStrings;     // a watch: its string table's size (".ds" operands index it)

    bool Refuse(int64_t offset, const char* what, long long value) const {
        if (layout == nullptr) return false;  // a watch is refused without a line: the tool hears it
        TraceConsole->Output("Bad game data: CODE entry %d (%s) has %s %lld at 0x%08llx\n", entry,
                             CodeLayout_EntryName(*layout, entry), what, value, static_cast<long long>(offset));
        return false;
    }

    bool OnBoundary(int64_t target) const {
        if (target == length) return true;
        return target >= 0 && target < length && target % 4 == 0 && (marks[target / 4] & kCodeMarkStart) != 0;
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

// The slot count a variable operand's id must stay below, by the scope it
// names; -1 when the id is not a slot.
int64_t SlotLimitFor(uint32_t word, uint32_t reference, const SlotLimits& limits) {
    switch (Code_VariableOperandScope(word, reference)) {
        case kVariableScopeLocal: return limits.local;
        case kVariableScopeGlobal: return limits.global;
        case kVariableScopeInstance: return limits.instance;
        default: return limits.any;
    }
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
    const uint8_t* at = c.code + offset;
    const uint32_t word = VM_ReadWord(at);
    const uint8_t opcode = VM_Opcode(word);
    if (VM_FindOpcode(opcode) == nullptr) return c.Refuse(offset, "an opcode the interpreter lacks,", opcode);
    if (VM_HasOperand(opcode) && VM_FirstType(word) == eVMType_DebugString &&
        (c.layout != nullptr || VM_ReadWord(at + 4) >= c.watchStrings))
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
        // The texts of the string table were placed against the loaded code;
        // a watch brings its own strings instead.
        if (c.layout == nullptr) return c.Refuse(offset, "a string outside its own table, index", index);
        if (index >= g_CodeChunk.stringCount) return c.Refuse(offset, "the string index", index);
        const uint8_t* entry = g_CodeChunk.strings + 4 * static_cast<int64_t>(index);
        const int64_t text = static_cast<int64_t>(VM_ReadWord(entry)) + 4;  // past the entry's length word
        if (!CodeLayout_TextOutsideCode(*c.layout, text))
            return c.Refuse(offset, "a string whose text lies inside code, index", index);
    }
    if (VM_TakesVariable(word) && !CheckVariable(c, offset, word, VM_ReadWord(at + 4), limits)) return false;
    return true;
}

}  // namespace

namespace {

bool VerifyBlock(const Checker& checker, const SlotLimits& limits) {
    for (int64_t offset = 0; offset < checker.length; offset += 4)
        if ((checker.marks[offset / 4] & kCodeMarkStart) != 0 && !CheckInstruction(checker, offset, limits))
            return false;
    return true;
}

}  // namespace

int32_t Code_VariableOperandScope(uint32_t word, uint32_t reference) {
    switch (VM_Opcode(word)) {
        case eVMOp_PushLocal: return kVariableScopeLocal;
        case eVMOp_PushGlobal: return kVariableScopeGlobal;
        default: break;
    }
    if ((reference & kVMRefTargetInArg) == 0) return 0;  // the target comes off the stack
    const int32_t target = VM_SignedArgument(word) + ((reference & kVMRefRelative) != 0 ? 100000 : 0);
    if (target == kTargetGlobal) return kVariableScopeGlobal;
    if (target == kTargetLocal) return kVariableScopeLocal;
    if (target == -1 || target == -2 || target == -3 || target >= 0) return kVariableScopeInstance;
    return 0;
}

bool CodeLayout_Verify(const CodeLayout& layout) {
    const SlotLimits limits = Limits();
    for (int32_t b = 0; b < layout.blockCount; ++b) {
        const CodeLayoutBlock& block = layout.blocks[b];
        const Checker checker{&layout, g_CodeChunk.container + block.base, block.length, block.marks,
                              block.firstEntry, 0};
        if (!VerifyBlock(checker, limits)) return false;
    }
    return true;
}

bool Code_VerifyWatch(uint8_t* code, int64_t length, uint32_t stringCount) {
    if (code == nullptr || length <= 0 || length % 4 != 0) return false;
    std::vector<uint8_t> marks(static_cast<size_t>(length / 4), 0);
    uint8_t* const first = marks.data();
    const int64_t end =
        VM_WalkBlock(code, length, false, [first](int64_t offset, uint32_t) { first[offset / 4] |= kCodeMarkStart; });
    if (end != length) return false;
    const Checker checker{nullptr, code, length, first, -1, stringCount};
    return VerifyBlock(checker, Limits());
}
