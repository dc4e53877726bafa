// The threaded loop: runs a block's prepared form (VM_Prepared.h), one op
// after another through a table of labels (computed goto where the compiler
// supports it: GCC and Clang).
//
// Every op checks the items and locals it takes, as the checked loop does:
// an op that meets anything it does not handle falls back to its
// instruction's plain form, and a plain form to the instruction's fast form
// and handler, exactly as the checked loop would run it. The frame's pc and
// current offset are written only where a handler, a branch or an error can
// read them. Branches and calls count against the step budget as they do in
// the checked loop.
//
// Sections: reading and writing locals; the loop.

#include <cmath>
#include <new>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Code/VM_Calls.h"
#include "Files/Code/VM_FastPath.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Prepared.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Platform/Switches.h"

namespace {

// --- reading and writing locals ---

// The local slot when the running locals hold it and it holds a real, else null.
inline const ScriptValue* ThreadedRealLocal(const VMFrame* f, int32_t slot) {
    const VxObjectBase* const locals = f->locals;
    if (locals == nullptr || locals->m_pSlots == nullptr || slot >= locals->m_SlotCount) return nullptr;
    const ScriptValue* const value = &locals->m_pSlots[slot];
    return value->Kind() == VALUE_REAL ? value : nullptr;
}

// The running script's arguments as the loop reads them, taken again after
// everything that may change them (a call, a return, a handler): argument n
// of argument0-15 (the registry ids from `first` on) is base[n] when n is
// below `count`, which is 0 without current arguments or consecutive ids.
struct ThreadedArguments {
    uint32_t first;
    uint32_t count;
    const ScriptValue* base;

    void Take() {
        VMArgumentIds& ids = g_VMArgumentIds;
        if (ids.generation != g_BuiltinVariableGeneration) VM_ArgumentIdsLookUp();
        first = static_cast<uint32_t>(ids.first);  // no argument ids: every distance from it is 16 or more
        TakeCurrent();
    }
    // After a script call or return, which leave the registry as it was.
    void TakeCurrent() {
        base = g_pCurrentArguments;
        const int32_t n = g_CurrentArgumentCount < 16 ? g_CurrentArgumentCount : 16;
        count = base != nullptr && n > 0 ? static_cast<uint32_t>(n) : 0;
    }
    // The argument a variable id names when the script was given a real there, else null.
    const ScriptValue* Real(int32_t id) const {
        const uint32_t n = static_cast<uint32_t>(id) - first;  // ids below `first` wrap round
        if (n >= count) return nullptr;
        return base[n].Kind() == VALUE_REAL ? &base[n] : nullptr;
    }
};

// What a fused op reads as A or B: a real local or argument, else null.
inline const ScriptValue* ThreadedSource(const VMFrame* f, const ThreadedArguments& arguments, uint8_t source,
                                         int32_t slot) {
    return source == kVMOpPushLocal ? ThreadedRealLocal(f, slot) : arguments.Real(slot);
}

// The local slot a real may be stored into as it is (it holds a real,
// undefined or nothing), else null.
inline ScriptValue* ThreadedStoreSlot(const VMFrame* f, int32_t slot) {
    const VxObjectBase* const locals = f->locals;
    if (locals == nullptr || locals->m_pSlots == nullptr || slot >= locals->m_SlotCount) return nullptr;
    ScriptValue* const value = &locals->m_pSlots[slot];
    const uint32_t held = value->Kind();
    return held == VALUE_REAL || held == VALUE_UNDEFINED || held == VALUE_UNSET ? value : nullptr;
}

inline bool ThreadedRoom(const VMFrame* f, const uint8_t* sp, int32_t bytes) { return VM_HasRoom(f, sp, bytes); }

// A real value item at p.
inline bool ThreadedRealItem(const VMFrame* f, const uint8_t* p, double* out) {
    if (VM_Tag(f, p) != kVMTagValue) return false;
    const ScriptValue v = VM_GetValue(p);
    if (v.Kind() != VALUE_REAL) return false;
    *out = v.real;
    return true;
}

// The arithmetic of VM_FastArithmetic on two doubles (false: mod by zero, the handler reports).
inline bool ThreadedArithmetic(uint32_t handler, double a, double b, double* out) {
    // The most common two first, without the table's jump.
    if (handler == (eVMOp_Add & 0x1F)) {
        *out = a + b;
        return true;
    }
    if (handler == (eVMOp_Sub & 0x1F)) {
        *out = a - b;
        return true;
    }
    switch (handler) {
        case eVMOp_Add & 0x1F: *out = a + b; return true;
        case eVMOp_Sub & 0x1F: *out = a - b; return true;
        case eVMOp_Mul & 0x1F: *out = a * b; return true;
        case eVMOp_Div & 0x1F: *out = a / b; return true;
        case eVMOp_Mod & 0x1F:
            if (std::fabs(b) < kVMModZero) return false;
            *out = VM_Mod(a, b);
            return true;
        default: return false;
    }
}

}  // namespace

// --- the loop ---

uint8_t* VM_RunPrepared(VMFrame* f, uint8_t* sp) {
    VMBuffer* record = f->codeRecord;
    const VMPrepared* prepared = VM_Prepare(record);
    if (prepared == nullptr) return sp;
    const int32_t start = VM_PreparedIndex(prepared, f->pc);
    if (start < 0) return sp;
    const VMOp* ops = prepared->ops.data();
    const uint8_t* base = prepared->code;
    const VMOp* op = &ops[start];
    double result = 0;  // a fused op's real, on its way to the stack or a local
    ScriptValue returned = ScriptValue_Undefined();  // a return's value, on its way to the caller
    ThreadedArguments arguments;
    arguments.Take();

    static_assert(kVMOpKindCount == 23, "one label per op kind, in VMOpKind's order");
    static const void* const kLabels[kVMOpKindCount] = {
        &&L_Generic,     &&L_PushSource,  &&L_PushInt,     &&L_PushDouble,      &&L_PushSource,
        &&L_Element,     &&L_PopLocal,    &&L_Arith,       &&L_Compare,         &&L_Branch,
        &&L_BranchTest,  &&L_BranchTest,  &&L_CallScript,  &&L_Return,          &&L_End,
        &&L_LocalLocalArith, &&L_LocalConstArith, &&L_ConstArith,  &&L_ArithStore,  &&L_LocalConstBranch,
        &&L_LocalLocalBranch, &&L_LocalToInt32, &&L_SourceReturn,
    };
#define VM_OP(name) L_##name:
#define VM_NEXT() goto *kLabels[op->kind]
#define VM_PLAIN() goto *kLabels[op->plain]
    VM_NEXT();
// Goes on at the frame's pc (in the prepared form at hand); off every op the checked loop takes it.
#define VM_RESUME()                                               \
    do {                                                          \
        const int32_t at = VM_PreparedIndex(prepared, f->pc);     \
        if (at < 0) return sp;                                    \
        op = &ops[at];                                            \
        VM_NEXT();                                                \
    } while (0)
// Goes on at op `index` after a branch; armed breakpoints hand the run to the checked loop.
#define VM_GOTO(index)                         \
    do {                                       \
        op = &ops[index];                      \
        if (g_VMBreakpointsArmed) {            \
            f->pc = op->offset;                \
            return sp;                         \
        }                                      \
        VM_NEXT();                             \
    } while (0)

    VM_OP(Generic) {
        uint8_t* const fast = VM_FastForm(op->handler, op->word, sp, base + op->offset + 4, f);
        if (fast == nullptr) goto handler;
        sp = fast;
        ++op;
        VM_NEXT();
    }
    VM_OP(PushSource) {
        const ScriptValue* const value = ThreadedSource(f, arguments, op->plain, op->slotA);
        if (value == nullptr || !ThreadedRoom(f, sp, 16)) goto handler;
        sp -= 16;
        VM_PutValue(f, sp, *value);
        ++op;
        VM_NEXT();
    }
    VM_OP(PushInt) {
        if (!ThreadedRoom(f, sp, 4)) goto handler;
        sp -= 4;
        VM_PutI32(f, sp, op->integer);
        ++op;
        VM_NEXT();
    }
    VM_OP(PushDouble) {
        if (!ThreadedRoom(f, sp, 8)) goto handler;
        sp -= 8;
        VM_PutF64(f, sp, op->constant);
        ++op;
        VM_NEXT();
    }
    VM_OP(Element) {
        const uint8_t* const operand = base + op->offset + 4;
        uint8_t* const fast = op->handler == (eVMOp_Push & 0x1F) ? VM_FastPushElement(op->word, sp, operand, f)
                                                                  : VM_FastPopElement(op->word, sp, operand, f);
        if (fast == nullptr) goto handler;
        sp = fast;
        ++op;
        VM_NEXT();
    }
    VM_OP(PopLocal) {
        ScriptValue* const slot = ThreadedStoreSlot(f, op->slotC);
        if (slot == nullptr) goto handler;
        const uint8_t tag = VM_Tag(f, sp);
        switch (VM_SecondType(op->word)) {
            case eVMType_Variable: {
                if (tag != kVMTagValue) goto handler;
                const ScriptValue v = VM_GetValue(sp);
                if (v.Kind() != VALUE_REAL) goto handler;
                *slot = v;
                sp += 16;
                break;
            }
            case eVMType_Double:
                if (tag != kVMTagDouble) goto handler;
                *slot = ScriptValue_Real(VM_GetF64(sp));
                sp += 8;
                break;
            default:  // int32
                if (tag != kVMTagInt32) goto handler;
                *slot = ScriptValue_Real(VM_GetI32(sp));
                sp += 4;
                break;
        }
        ++op;
        VM_NEXT();
    }
    VM_OP(Arith) {
        uint8_t* const fast = VM_FastArithmetic(op->handler, op->word, sp, f);
        if (fast == nullptr) goto handler;
        sp = fast;
        ++op;
        VM_NEXT();
    }
    VM_OP(Compare) {
        uint8_t* const fast = VM_FastCompare(op->word, sp, f);
        if (fast == nullptr) goto handler;
        sp = fast;
        ++op;
        VM_NEXT();
    }
    VM_OP(Branch) {
        f->currentOffset = op->offset;
        if (!VM_Branching(f)) return sp;  // the run failed at its step limit
        VM_GOTO(op->jump);
    }
    VM_OP(BranchTest) {
        const uint8_t tag = VM_Tag(f, sp);
        if (tag != kVMTagBool && tag != kVMTagInt32) goto handler;
        f->currentOffset = op->offset;
        if (!VM_Branching(f)) return sp;
        const bool truth = VM_GetI32(sp) != 0;
        sp += 4;
        if (truth == (op->plain == kVMOpBranchTrue)) VM_GOTO(op->jump);
        ++op;
        VM_NEXT();
    }
    VM_OP(CallScript) {
        // The arguments stay where they lie, under the call record; anything
        // the call cannot take as it is (an item that is no value, a script
        // without bytecode, tracing) goes to the handler, which reports.
        const int32_t argc = static_cast<int32_t>(VM_Argument(op->word));
        const uint8_t* tag = &VM_Tag(f, sp);
        for (const uint8_t* const end = tag + 4 * argc; tag < end; tag += 4)
            if (*tag != kVMTagValue) goto handler;
        CScript* const script = Script_Get(op->integer);
        CCode* const code = script != nullptr ? script->GetCode() : nullptr;
        if (code == nullptr || g_TraceCode) goto handler;
        // The block running now has bytecode and its prepared form at hand (recursion, most often).
        VMBuffer* const block = code->m_pBuffer;
        const VMPrepared* callee = prepared;
        if (block != record) {
            if (block == nullptr || block->m_Length <= 0) goto handler;
            callee = VM_Prepare(block);
            if (callee == nullptr) goto handler;
        }
        f->currentOffset = op->offset;
        f->pc = op->nextOffset;
        if (!VM_CountStep(f)) return sp;
        uint8_t* const entered =
            VM_EnterScript(f, sp, code, argc, nullptr, nullptr, callee, static_cast<int32_t>(op - ops) + 1);
        if (entered == sp) return sp;  // the stack could not grow: the run failed
        sp = entered;
        arguments.TakeCurrent();
        if (g_VMBreakpointsArmed) return sp;
        if (block == record) {
            const int32_t entry = op->jump;
            if (entry >= 0 && ops[entry].offset == f->pc) {
                op = &ops[entry];
                VM_NEXT();
            }
        }
        record = block;
        prepared = callee;
        ops = prepared->ops.data();
        base = prepared->code;
        VM_RESUME();
    }
    VM_OP(Return) {
        if (f->callDepth == 0 || VM_Tag(f, sp) != kVMTagValue) goto handler;
        returned = VM_GetValue(sp);
        VM_Tag(f, sp) = kVMTagNone;
        sp += 16;
        goto leave;
    }
    VM_OP(End) {
        f->pc = op->offset;
        return sp;
    }
    VM_OP(LocalLocalArith) {
        const ScriptValue* const a = ThreadedSource(f, arguments, op->sourceA, op->slotA);
        const ScriptValue* const b = ThreadedSource(f, arguments, op->sourceB, op->slotB);
        if (a == nullptr || b == nullptr || !ThreadedArithmetic(op->arith, a->real, b->real, &result)) VM_PLAIN();
        goto push_result;
    }
    VM_OP(LocalConstArith) {
        const ScriptValue* const a = ThreadedSource(f, arguments, op->sourceA, op->slotA);
        if (a == nullptr || !ThreadedArithmetic(op->arith, a->real, op->constant, &result)) VM_PLAIN();
        goto push_result;
    }
    VM_OP(ConstArith) {
        double left;
        if (!ThreadedRealItem(f, sp, &left) || !ThreadedArithmetic(op->arith, left, op->constant, &result))
            VM_PLAIN();
        // The left value (a real: nothing to release) gives way to the result.
        sp += 16;
        goto push_result;
    }
    VM_OP(ArithStore) {
        double left, right;
        if (!ThreadedRealItem(f, sp, &right) || !ThreadedRealItem(f, sp + 16, &left) ||
            !ThreadedArithmetic(op->arith, left, right, &result))
            VM_PLAIN();
        sp += 32;
        goto push_result;
    }
    VM_OP(LocalConstBranch) {
        const ScriptValue* const a = ThreadedSource(f, arguments, op->sourceA, op->slotA);
        if (a == nullptr) VM_PLAIN();
        result = a->real - op->constant;
        goto decide;
    }
    VM_OP(LocalToInt32) {
        const ScriptValue* const a = ThreadedSource(f, arguments, op->sourceA, op->slotA);
        if (a == nullptr || !ThreadedRoom(f, sp, 16)) VM_PLAIN();
        sp -= 4;
        VM_PutI32(f, sp, Number_TruncateToInt32(a->real));
        op = &ops[op->next];
        VM_NEXT();
    }
    VM_OP(SourceReturn) {
        // The real the ret would take off the stack goes to the caller as it is.
        const ScriptValue* const a = ThreadedSource(f, arguments, op->sourceA, op->slotA);
        if (a == nullptr || f->callDepth == 0 || !ThreadedRoom(f, sp, 16)) VM_PLAIN();
        returned = *a;
        op = &ops[op->next];
        goto leave;
    }
    VM_OP(LocalLocalBranch) {
        const ScriptValue* const a = ThreadedSource(f, arguments, op->sourceA, op->slotA);
        const ScriptValue* const b = ThreadedSource(f, arguments, op->sourceB, op->slotB);
        if (a == nullptr || b == nullptr) VM_PLAIN();
        result = a->real - b->real;
        goto decide;
    }

// A fused arithmetic's result, with the stack already past the operands it
// took: into its local when the slot takes a real as it is, else onto the
// stack for the pop's own op (or the next op).
push_result: {
    const VMOp* after = &ops[op->next];
    if (op->store >= 0) {
        if (ScriptValue* const slot = ThreadedStoreSlot(f, op->slotC)) {
            *slot = ScriptValue_Real(result);
            op = after;
            VM_NEXT();
        }
        after = &ops[op->store];
    } else if (after->kind == kVMOpReturn && f->callDepth > 0 && ThreadedRoom(f, sp, 16)) {
        // The ret after it would take the result straight off the stack.
        returned = ScriptValue_Real(result);
        op = after;
        goto leave;
    }
    if (!ThreadedRoom(f, sp, 16)) {
        // Only a constant or a local was read so far; operands taken off the
        // stack are reals, whose items go back as they were.
        if (op->kind == kVMOpConstArith) sp -= 16;
        if (op->kind == kVMOpArithStore) sp -= 32;
        VM_PLAIN();
    }
    sp -= 16;
    VM_PutValue(f, sp, ScriptValue_Real(result));
    op = after;
    VM_NEXT();
}

// A script call returns `returned` (a value taken off the stack) at the ret
// op: what else the callee left goes, and the caller's state comes back.
leave: {
    f->currentOffset = op->offset;
    f->pc = op->nextOffset;
    if (sp != f->stackTop) VM_ReleaseItems(f, sp, f->stackTop);
    const int32_t back = std::launder(reinterpret_cast<const VMCallRecord*>(f->stackTop))->returnOp;
    sp = VM_PopCallRecord(f);
    VM_PutValue(f, sp, returned);
    arguments.TakeCurrent();
    if (g_VMBreakpointsArmed) return sp;
    if (f->codeRecord != record) goto reform;
    // A call made from this form knows its op; a dispatch of its own, as
    // where returns go is a pattern of its own.
    if (back >= 0 && back <= prepared->count) {
        op = &ops[back];
        VM_NEXT();
    }
    VM_RESUME();
}

// A fused comparison's difference in `result`: the branch counts, then goes.
decide: {
    const bool truth = VM_DecideDifference(op->compare, result, g_MathEpsilon);
    f->currentOffset = op->integer;  // the bt's or bf's own offset
    if (!VM_Branching(f)) return sp;
    if (truth == (op->branchTrue != 0)) VM_GOTO(op->jump);
    op = &ops[op->next];
    VM_NEXT();
}

// The instruction's handler, as the checked loop calls it; then the run goes
// on wherever the handler left the frame.
handler: {
    f->currentOffset = op->offset;
    f->pc = op->nextOffset;
    sp = kVMDispatch[op->handler](op->word, sp, base + op->offset + 4, f);
    goto switched;
}

// After a handler: the run goes on wherever the frame
// stands now, in its own block's prepared form.
switched: {
    if (g_JSException.pending && !f->aborting) sp = VM_DispatchException(f, sp);
    arguments.Take();
    if (f->aborting || g_VMBreakpointsArmed) return sp;
    goto reform;
}

// The prepared form of the block the frame runs now.
reform: {
    if (f->codeRecord != record) {
        record = f->codeRecord;
        prepared = VM_Prepare(record);
        if (prepared == nullptr) return sp;
        ops = prepared->ops.data();
        base = prepared->code;
    }
    goto resume;
}

// The frame's pc in the prepared form now at hand.
resume:
    VM_RESUME();
#undef VM_OP
#undef VM_NEXT
#undef VM_PLAIN
#undef VM_GOTO
#undef VM_RESUME
}
