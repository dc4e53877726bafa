// Making the prepared form of a block (VM_Prepared.h): one pass decodes each
// instruction into its op, a second fuses the common sequences.
//
// Sections: decoding one instruction; fusing; the form's life.

#include "Files/Code/VM_Prepared.h"

#include <cstdlib>
#include <cstring>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Bytecode.h"
#include "Files/Code/VM_FastPath.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"

bool g_VMBreakpointsArmed = false;

namespace {

constexpr uint32_t Slot(uint8_t opcode) { return opcode & 0x1Fu; }

// --- decoding one instruction ---

// The local slot a variable reference names, or -1.
int32_t LocalSlotOf(uint32_t reference) {
    const int64_t slot = static_cast<int64_t>(reference & kVMRefIdMask) - kVariableIdSlotBase;
    return slot >= 0 ? static_cast<int32_t>(slot) : -1;
}

bool IsArithmetic(uint32_t handler) {
    return handler == Slot(eVMOp_Add) || handler == Slot(eVMOp_Sub) || handler == Slot(eVMOp_Mul) ||
           handler == Slot(eVMOp_Div) || handler == Slot(eVMOp_Mod);
}

// The op of the instruction `word` at `offset` (operands at `operand`), its
// branch target left as a byte offset in `jump` for the second pass.
VMOp Decode(uint32_t word, int32_t offset, const uint8_t* operand) {
    VMOp op{};
    op.word = word;
    op.offset = offset;
    op.nextOffset = offset + VM_InstructionLength(word);
    op.jump = op.store = op.branch = -1;
    op.slotA = op.slotB = op.slotC = -1;
    op.kind = kVMOpGeneric;
    const uint8_t opcode = VM_Opcode(word);
    op.handler = static_cast<uint8_t>(Slot(opcode));
    const bool hasOperand = VM_HasOperand(opcode);
    const uint32_t type = VM_FirstType(word);

    if (op.handler >= Slot(eVMOp_Branch) && op.handler <= Slot(eVMOp_BranchFalse)) {
        op.kind = op.handler == Slot(eVMOp_Branch)       ? kVMOpBranch
                  : op.handler == Slot(eVMOp_BranchTrue) ? kVMOpBranchTrue
                                                         : kVMOpBranchFalse;
        op.jump = static_cast<int32_t>(VM_BranchTarget(word, offset));  // resolved to an op below
    } else if (opcode == eVMOp_PushLocal && type == eVMType_Variable) {
        op.slotA = LocalSlotOf(VM_ReadWord(operand));
        if (op.slotA >= 0) op.kind = kVMOpPushLocal;
    } else if (opcode == eVMOp_Push && hasOperand && type == eVMType_Variable &&
               VM_IsArgumentPush(word, VM_ReadWord(operand))) {
        // Argument ids are built-in ones; a slot's id of self is one of its instance variables.
        const int32_t slot = LocalSlotOf(VM_ReadWord(operand));
        const bool instance = slot >= 0 && VM_SignedArgument(word) == TARGET_SELF;
        op.kind = instance ? kVMOpPushSelf : kVMOpPushArgument;
        op.slotA = instance ? slot : static_cast<int32_t>(VM_ReadWord(operand) & kVMRefIdMask);
    } else if ((opcode == eVMOp_Push || opcode == eVMOp_Pop) && hasOperand && type == eVMType_Variable &&
               (VM_ReadWord(operand) & ~kVMRefIdMask) == kVMRefTargetInArg &&
               VM_SignedArgument(word) == TARGET_LOCAL) {
        op.kind = kVMOpElement;
        op.slotC = LocalSlotOf(VM_ReadWord(operand));
    } else if (opcode == eVMOp_PushShort || (opcode == eVMOp_Push && type == eVMType_Short)) {
        op.kind = kVMOpPushInt;
        op.integer = VM_SignedArgument(word);
    } else if (opcode == eVMOp_Push && type == eVMType_Int32) {
        op.kind = kVMOpPushInt;
        op.integer = static_cast<int32_t>(VM_ReadWord(operand));
    } else if (opcode == eVMOp_Push && type == eVMType_String && hasOperand) {
        op.kind = kVMOpPushText;  // the form finds the text (Build)
        op.integer = static_cast<int32_t>(VM_ReadWord(operand));
    } else if (opcode == eVMOp_Push && type == eVMType_Double) {
        op.kind = kVMOpPushDouble;
        std::memcpy(&op.constant, operand, sizeof op.constant);
    } else if (opcode == eVMOp_Pop && hasOperand && type == eVMType_Variable) {
        const uint32_t reference = VM_ReadWord(operand);
        const uint32_t valueType = VM_SecondType(word);
        const int32_t target = VM_SignedArgument(word);
        if ((reference & ~kVMRefIdMask) == (kVMRefTargetInArg | kVMRefNoIndex) &&
            (target == TARGET_LOCAL || target == TARGET_SELF) &&
            (valueType == eVMType_Variable || valueType == eVMType_Double || valueType == eVMType_Int32)) {
            op.slotC = LocalSlotOf(reference);
            if (op.slotC >= 0) op.kind = target == TARGET_LOCAL ? kVMOpPopLocal : kVMOpPopSelf;
        }
    } else if (opcode == eVMOp_Call && type == eVMType_Int32 && hasOperand) {
        const int32_t id = static_cast<int32_t>(VM_ReadWord(operand));
        if (id >= kFunctionIdScriptBase && id < kFunctionIdExtensionBase) {
            op.kind = kVMOpCallScript;
            op.integer = id - kFunctionIdScriptBase;
        } else if (id >= 0 && id < kFunctionIdScriptBase) {
            op.kind = kVMOpCallBuiltin;
            op.integer = id;
        }
    } else if (opcode == eVMOp_PopZ && type == eVMType_Variable) {
        op.kind = kVMOpDiscard;
    } else if (opcode == eVMOp_Ret && type == eVMType_Variable) {
        op.kind = kVMOpReturn;
    } else if (opcode == eVMOp_Exit) {
        op.kind = kVMOpExit;
    } else if (IsArithmetic(op.handler) && ((word >> 8) & 0xF) == 0) {
        op.kind = kVMOpArith;
    } else if (op.handler == Slot(eVMOp_Set) && ((word >> 8) & 0xF) >= 1 && ((word >> 8) & 0xF) <= 6) {
        op.kind = kVMOpCompare;
    }
    if (op.kind == kVMOpPushInt) op.constant = op.integer;
    op.plain = op.kind;
    return op;
}

// True unless the instruction is one that never touches the running locals
// object: constants, argument and instance reads of self or other, stores
// into instance variables of self or other, arithmetic, comparisons,
// conversions, branches, calls of scripts (their own locals), returns and
// stack pops.
bool MayReachLocals(uint32_t word, const uint8_t* operand) {
    const uint8_t opcode = VM_Opcode(word);
    const uint32_t type = VM_FirstType(word);
    switch (opcode) {
        case eVMOp_PushShort:
        case eVMOp_Conv:
        case eVMOp_Mul:
        case eVMOp_Div:
        case eVMOp_Rem:
        case eVMOp_Mod:
        case eVMOp_Add:
        case eVMOp_Sub:
        case eVMOp_Set:
        case eVMOp_Branch:
        case eVMOp_BranchTrue:
        case eVMOp_BranchFalse:
        case eVMOp_Ret:
        case eVMOp_Exit:
        case eVMOp_PopZ: return false;
        case eVMOp_Push:
            return type == eVMType_Variable && !VM_IsArgumentPush(word, VM_ReadWord(operand));
        case eVMOp_Pop:
            // A store into a variable of self or other (the same shape as those reads).
            return type != eVMType_Variable || !VM_IsArgumentPush(word, VM_ReadWord(operand));
        case eVMOp_Call: {
            if (type != eVMType_Int32) return true;
            const int32_t id = static_cast<int32_t>(VM_ReadWord(operand));
            return id < kFunctionIdScriptBase || id >= kFunctionIdExtensionBase;
        }
        default: return true;
    }
}

// --- fusing ---

bool IsConstant(const VMOp& op) { return op.kind == kVMOpPushInt || op.kind == kVMOpPushDouble; }

// The data type of the item a constant op pushes.
uint32_t ConstantType(const VMOp& op) { return op.kind == kVMOpPushInt ? eVMType_Int32 : eVMType_Double; }

// An arithmetic or comparison op whose right operand is of type `right` and left a value.
bool TakesOnValue(const VMOp& op, uint8_t kind, uint32_t right) {
    return op.plain == kind && VM_FirstType(op.word) == right && VM_SecondType(op.word) == eVMType_Variable;
}

// A push of a local or an argument, which fused ops read in place.
bool IsSource(const VMOp& op) { return op.plain == kVMOpPushLocal || op.plain == kVMOpPushArgument; }

// A call of a script with one argument.
bool CallsWithOne(const VMOp& op) { return op.plain == kVMOpCallScript && VM_Argument(op.word) == 1; }

bool IsTest(const VMOp& op) { return op.plain == kVMOpBranchTrue || op.plain == kVMOpBranchFalse; }

bool StoresValue(const VMOp& op) {
    return op.plain == kVMOpPopLocal && VM_SecondType(op.word) == eVMType_Variable;
}

// conv.v.i in its typed form: a value to an int32 item.
bool ToInt32(const VMOp& op) {
    return op.handler == Slot(eVMOp_Conv) && VM_FirstType(op.word) == eVMType_Variable &&
           VM_SecondType(op.word) == eVMType_Int32 && (op.word & (kVMConvToBooleanForm | kVMConvToNumberForm)) == 0;
}

// A push.v of an element of a local array, or (`store`) a pop.v.v into one.
bool IsElement(const VMOp& op, bool store) {
    return op.plain == kVMOpElement && op.slotC >= 0 &&
           (store ? op.handler == Slot(eVMOp_Pop) && VM_SecondType(op.word) == eVMType_Variable
                  : op.handler == Slot(eVMOp_Push));
}

// Fuses the sequence starting at op i, when it is one of the known ones.
void Fuse(VMOp* ops, int32_t count, int32_t i) {
    VMOp& head = ops[i];
    const auto at = [&](int32_t k) -> const VMOp* { return i + k < count ? &ops[i + k] : nullptr; };
    const VMOp* second = at(1);
    const VMOp* third = at(2);
    const VMOp* fourth = at(3);
    if (second == nullptr) return;

    // Where the result of a fused arithmetic goes: into the local a pop
    // stores it in right after, to the caller of a ret.v right after, or onto
    // the stack; the op's kind says which.
    const auto resultTo = [&](int32_t k, uint8_t push, uint8_t toLocal, uint8_t toReturn) {
        const VMOp* after = at(k);
        if (after != nullptr && StoresValue(*after)) {
            head.store = i + k;
            head.slotC = after->slotC;
            head.next = i + k + 1;
            head.kind = toLocal;
        } else {
            head.next = i + k;
            head.kind = after != nullptr && after->plain == kVMOpReturn ? toReturn : push;
        }
    };

    // A compare at op i + k and the test right after it, as one fused branch of `kind`.
    const auto branchOn = [&](int32_t k, uint8_t kind) {
        const VMOp& compare = ops[i + k];
        const VMOp& test = ops[i + k + 1];
        head.kind = kind;
        const uint32_t holds = VM_HoldingOutcomes((compare.word >> 8) & 0xF);
        head.jumpWhen = static_cast<uint8_t>(test.plain == kVMOpBranchTrue ? holds : ~holds & 0xF);
        head.branch = i + k + 1;
        head.integer = test.offset;
        head.jump = test.jump;
        head.next = i + k + 2;
    };

    if (IsSource(head) && second->plain == kVMOpReturn) {
        head.kind = kVMOpSourceReturn;
        head.sourceA = head.plain;
        head.next = i + 1;
        return;
    }
    if (IsSource(head) && CallsWithOne(*second)) {
        head.kind = kVMOpSourceCall;
        head.sourceA = head.plain;
        head.next = i + 1;
        return;
    }
    if (IsSource(head) && ToInt32(*second)) {
        head.sourceA = head.plain;
        if (third != nullptr && (IsElement(*third, false) || IsElement(*third, true))) {
            head.kind = IsElement(*third, true) ? kVMOpLocalStoreElement : kVMOpLocalElement;
            head.slotC = third->slotC;
            head.next = i + 3;
            return;
        }
        head.kind = kVMOpLocalToInt32;
        head.next = i + 2;
        return;
    }
    if (IsSource(head) && third != nullptr && TakesOnValue(*second, kVMOpCompare, eVMType_Variable) &&
        IsTest(*third) && third->jump >= 0) {
        head.sourceA = head.plain;
        branchOn(1, kVMOpValueSourceBranch);
        return;
    }
    if (IsSource(head) && third != nullptr) {
        const bool localPair = IsSource(*second);
        const uint32_t right = localPair ? uint32_t{eVMType_Variable} : ConstantType(*second);
        if (!localPair && !IsConstant(*second)) return;
        head.sourceA = head.plain;
        head.sourceB = second->plain;
        head.slotB = second->slotA;
        head.constant = second->constant;
        if (fourth != nullptr && TakesOnValue(*third, kVMOpCompare, right) && IsTest(*fourth) && fourth->jump >= 0) {
            branchOn(2, localPair ? kVMOpLocalLocalBranch : kVMOpLocalConstBranch);
            return;
        }
        if (TakesOnValue(*third, kVMOpArith, right)) {
            head.arith = third->handler;
            const VMOp* const fifth = at(4);
            if (!localPair && fourth != nullptr && ToInt32(*fourth) && fifth != nullptr &&
                (IsElement(*fifth, false) || IsElement(*fifth, true))) {
                head.kind = IsElement(*fifth, true) ? kVMOpLocalConstStoreElement : kVMOpLocalConstElement;
                head.slotC = fifth->slotC;
                head.next = i + 5;
                return;
            }
            // n - 1 or n + 1 passed on (a recursion's argument, most often).
            if (!localPair && fourth != nullptr && CallsWithOne(*fourth) &&
                (head.arith == Slot(eVMOp_Add) || head.arith == Slot(eVMOp_Sub))) {
                head.kind = kVMOpLocalConstArithCall;
                head.next = i + 3;
                return;
            }
            if (localPair)
                resultTo(3, kVMOpLocalLocalArith, kVMOpLocalLocalArithToLocal, kVMOpLocalLocalArithToReturn);
            else
                resultTo(3, kVMOpLocalConstArith, kVMOpLocalConstArithToLocal, kVMOpLocalConstArithToReturn);
        }
        return;
    }
    if (head.plain == kVMOpPushText && second->handler == Slot(eVMOp_Conv) &&
        VM_FirstType(second->word) == eVMType_String && VM_SecondType(second->word) == eVMType_Variable &&
        (second->word & (kVMConvToBooleanForm | kVMConvToNumberForm)) == 0) {
        head.kind = kVMOpPushTextValue;
        head.next = i + 2;
        return;
    }
    if (IsConstant(head) && TakesOnValue(*second, kVMOpArith, ConstantType(head))) {
        head.arith = second->handler;
        resultTo(2, kVMOpConstArith, kVMOpConstArithToLocal, kVMOpConstArithToReturn);
        return;
    }
    if (TakesOnValue(head, kVMOpArith, eVMType_Variable)) {
        head.arith = head.handler;
        resultTo(1, kVMOpValueArith, kVMOpValueArithToLocal, kVMOpValueArithToReturn);
    }
}

}  // namespace

// --- the form's life ---

namespace {

// A push.s op's text becomes one of the form's (by its index there); a
// constant past the table keeps the instruction's handler, which reports.
void AddText(VMPrepared* p, VMOp* op) {
    const char* const text = Code_StringConstant(static_cast<uint32_t>(op->integer));
    if (text == nullptr) {
        op->kind = op->plain = kVMOpGeneric;
        return;
    }
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) {
        op->kind = op->plain = kVMOpGeneric;
        return;
    }
    std::memcpy(copy, text, length + 1);
    op->integer = static_cast<int32_t>(p->texts.size());
    p->texts.push_back(ScriptString_Adopt(copy, static_cast<int32_t>(length)));
}

VMPrepared* Build(const uint8_t* code, int32_t length) {
    if (code == nullptr || length <= 0 || (length & 3) != 0) return nullptr;
    const int32_t words = length / 4;
    auto* p = new VMPrepared;
    p->code = code;
    p->length = length;
    p->indexOf.assign(static_cast<size_t>(words) + 1, -1);

    // First pass: count and map the instructions that fit in the block.
    int32_t count = 0;
    const int64_t fitted = VM_WalkBlock(const_cast<uint8_t*>(code), length, false, [&](int64_t offset, uint32_t) {
        p->indexOf[static_cast<size_t>(offset / 4)] = count++;
    });
    p->count = count;
    if (fitted == length) p->indexOf[static_cast<size_t>(words)] = count;  // the end of the block
    p->ops.reserve(static_cast<size_t>(count) + 1);
    bool reaches = fitted != length;  // a block with a torn instruction at its end is not looked into
    VM_WalkBlock(const_cast<uint8_t*>(code), fitted, false, [&](int64_t offset, uint32_t word) {
        reaches = reaches || MayReachLocals(word, code + offset + 4);
        VMOp op = Decode(word, static_cast<int32_t>(offset), code + offset + 4);
        if (op.kind == kVMOpPushText) AddText(p, &op);
        op.next = static_cast<int32_t>(p->ops.size()) + 1;
        p->ops.push_back(op);
    });
    p->ops.emplace_back();
    VMOp& end = p->ops[count];
    end = VMOp{};
    end.kind = end.plain = kVMOpEnd;
    end.offset = end.nextOffset = static_cast<int32_t>(fitted);
    end.jump = end.store = end.branch = end.slotA = end.slotB = end.slotC = -1;
    p->readsLocals = reaches;

    // Branch targets become ops; a target off every instruction keeps the handler.
    for (int32_t i = 0; i < count; ++i) {
        VMOp& op = p->ops[i];
        if (op.plain < kVMOpBranch || op.plain > kVMOpBranchFalse) continue;
        const int32_t target = op.jump >= 0 && op.jump <= length ? VM_PreparedIndex(p, op.jump) : -1;
        op.jump = target;
        if (target < 0) op.kind = op.plain = kVMOpGeneric;
    }
    // A script that starts in this block (itself, most often) is entered at its op
    // (the run checks the op still stands at the script's start).
    for (int32_t i = 0; i < count; ++i) {
        VMOp& op = p->ops[i];
        if (op.plain != kVMOpCallScript) continue;
        const CScript* const script = Script_Get(op.integer);
        const CCode* const callee = script != nullptr ? script->GetCode() : nullptr;
        const VMBuffer* const block = callee != nullptr ? callee->m_pBuffer : nullptr;
        if (block != nullptr && block->m_pBuffer == code && block->m_Length == length)
            op.jump = VM_PreparedIndex(p, callee->m_CodeOffset);
    }
    for (int32_t i = 0; i < count; ++i) Fuse(p->ops.data(), count, i);
    return p;
}

}  // namespace

const VMPrepared* VM_PrepareAgain(VMBuffer* block) {
    VMPrepared* p = block->m_pPrepared;
    if (p != nullptr && p->code == block->m_pBuffer && p->length == block->m_Length) return p;
    VM_PreparedFree(p);
    block->m_pPrepared = Build(block->m_pBuffer, block->m_Length);
    return block->m_pPrepared;
}

void VM_PreparedFree(VMPrepared* prepared) {
    if (prepared == nullptr) return;
    // A text some value still holds lives on with it (the memory manager frees a heap text too).
    for (ScriptString* text : prepared->texts) ScriptString_Unref(text);
    delete prepared;
}
