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
#include <cstring>
#include <new>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Code/VM_Calls.h"
#include "Files/Code/VM_FastPath.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Prepared.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Platform/Switches.h"

namespace {

// --- reading and writing locals ---

// What the running code reads its locals and arguments from, as the loop
// keeps them at hand: taken again after everything that may change them (a
// call, a return, a handler). Local slot n is locals[n] when n is below
// `localCount` (0 without a locals object); argument n of argument0-15 (the
// registry ids from `first` on) is arguments[n] when n is below
// `argumentCount`, which is 0 without current arguments or consecutive ids.
struct ThreadedView {
    ScriptValue* locals;
    uint32_t localCount;
    uint32_t first;
    uint32_t argumentCount;
    const ScriptValue* arguments;
    const VMFrame* frame;  // self's instance variables are read through it (self changes with calls and with)

    void Take(const VMFrame* f) {
        frame = f;
        VMArgumentIds& ids = g_VMArgumentIds;
        if (ids.generation != g_BuiltinVariableGeneration) VM_ArgumentIdsLookUp();
        first = static_cast<uint32_t>(ids.first);  // no argument ids: every distance from it is 16 or more
        TakeArguments(g_pCurrentArguments, g_CurrentArgumentCount);
        TakeLocals(f->locals);
    }
    void TakeArguments(const ScriptValue* base, int32_t count) {
        arguments = base;
        const uint32_t n = count > 0 && base != nullptr ? static_cast<uint32_t>(count) : 0;
        argumentCount = n < 16 ? n : 16;
    }
    void TakeLocals(const VxObjectBase* object) {
        locals = object != nullptr ? object->m_pSlots : nullptr;
        localCount = locals != nullptr && object->m_SlotCount > 0 ? static_cast<uint32_t>(object->m_SlotCount) : 0;
    }
    // The local slot when the running locals hold it and it holds a real, else null.
    const ScriptValue* RealLocal(int32_t slot) const {
        if (static_cast<uint32_t>(slot) >= localCount) return nullptr;
        return VM_KindAt(&locals[slot]) == VALUE_REAL ? &locals[slot] : nullptr;
    }
    // The argument a variable id names when the script was given a real there, else null.
    const ScriptValue* RealArgument(int32_t id) const {
        const uint32_t n = static_cast<uint32_t>(id) - first;  // ids below `first` wrap round
        if (n >= argumentCount) return nullptr;
        return VM_KindAt(&arguments[n]) == VALUE_REAL ? &arguments[n] : nullptr;
    }
    // Self's instance variable slot, or null.
    ScriptValue* Instance(int32_t slot) const {
        const VxObjectBase* const self = frame->self;
        if (self == nullptr || self->m_pSlots == nullptr || static_cast<uint32_t>(slot) >= static_cast<uint32_t>(self->m_SlotCount))
            return nullptr;
        return &self->m_pSlots[slot];
    }
    // The instance variable slot when it holds a real, else null.
    const ScriptValue* RealInstance(int32_t slot) const {
        const ScriptValue* const value = Instance(slot);
        return value != nullptr && VM_KindAt(value) == VALUE_REAL ? value : nullptr;
    }
    // What a fused op reads as A or B: a real local or argument, else null.
    const ScriptValue* Source(uint8_t source, int32_t slot) const {
        return source == kVMOpPushLocal ? RealLocal(slot) : RealArgument(slot);
    }
    // The local slot, or null.
    ScriptValue* Local(int32_t slot) const {
        return static_cast<uint32_t>(slot) < localCount ? &locals[slot] : nullptr;
    }
    // The local slot a real may be stored into as it is (it holds a real,
    // undefined or nothing), else null.
    ScriptValue* StoreSlot(int32_t slot) const {
        return static_cast<uint32_t>(slot) < localCount ? TakesReal(&locals[slot]) : nullptr;
    }
    // The same for an instance variable of self.
    ScriptValue* InstanceStoreSlot(int32_t slot) const { return TakesReal(Instance(slot)); }
    static ScriptValue* TakesReal(ScriptValue* slot) {
        if (slot == nullptr) return nullptr;
        const uint32_t held = VM_KindAt(slot);
        return held == VALUE_REAL || held == VALUE_UNDEFINED || held == VALUE_UNSET ? slot : nullptr;
    }
};

// The frame's stack as the loop keeps it at hand, taken again after
// whatever may move it (a call, which may grow it, and a handler): where the
// tags are and how far pushes may go (the rules of VM_Stack.h). The frame's
// own fields would be read again after every store, which might change them.
struct ThreadedStack {
    uintptr_t tagBias;
    const uint8_t* limit;

    void Take(const VMFrame* f) {
        tagBias = f->tagBias;
        limit = f->stackLimit;
    }
    uint8_t& Tag(const uint8_t* p) const { return *reinterpret_cast<uint8_t*>(tagBias + (reinterpret_cast<uintptr_t>(p) >> 2)); }
    bool Room(const uint8_t* sp, int32_t bytes) const { return sp - limit >= bytes; }
    // A real value item at p.
    bool RealItem(const uint8_t* p, double* out) const {
        if (Tag(p) != kVMTagValue || VM_KindAt(p) != VALUE_REAL) return false;
        *out = VM_GetF64(p);
        return true;
    }
    void PutValue(uint8_t* p, const ScriptValue& v) const {
        VM_CopyValueWords(p, &v);
        Tag(p) = kVMTagValue;
    }
    void PutReal(uint8_t* p, double d) const {
        VM_StoreReal(p, d);
        Tag(p) = kVMTagValue;
    }
    // A string value holding the record (its reference moves onto the stack).
    void PutText(uint8_t* p, ScriptString* text) const {
        VM_StoreValueWords(p, reinterpret_cast<uintptr_t>(text), uint64_t{VALUE_STRING} << 32);
        Tag(p) = kVMTagValue;
    }
    void PutI32(uint8_t* p, int32_t v) const {
        std::memcpy(p, &v, sizeof v);
        Tag(p) = kVMTagInt32;
    }
    void PutF64(uint8_t* p, double v) const {
        std::memcpy(p, &v, sizeof v);
        Tag(p) = kVMTagDouble;
    }
};

// The argc items from sp are values (the arguments of a call).
inline bool ThreadedValues(const ThreadedStack& stack, const uint8_t* sp, int32_t argc) {
    const uint8_t* const tags = &stack.Tag(sp);  // a value's tag, then three cells inside it
    if (argc <= 2) return (argc < 1 || tags[0] == kVMTagValue) && (argc < 2 || tags[4] == kVMTagValue);
    for (int32_t i = 0; i < argc; ++i)
        if (tags[4 * i] != kVMTagValue) return false;
    return true;
}

// --- texts ---
// (Out of line: the loop's other ops keep their registers.)

// A local a text may be popped into as it is: it holds a real, nothing or a
// text, whose record it then lets go.
[[gnu::noinline]] bool ThreadedTakesText(ScriptValue* slot) {
    const uint32_t held = VM_KindAt(slot);
    if (held == VALUE_STRING) {
        ScriptString_Unref(slot->str);
        return true;
    }
    return held == VALUE_REAL || held == VALUE_UNDEFINED || held == VALUE_UNSET;
}

// add.v.v in its typed form on two text values no longer together than the
// bound of instruction texts (else the handler decides and reports).
[[gnu::noinline]] bool ThreadedJoinsTexts(uint32_t handler, uint32_t word, const ThreadedStack& stack, const uint8_t* sp) {
    if (handler != (eVMOp_Add & 0x1F) || ((word >> 8) & 0xF) != 0 || VM_FirstType(word) != eVMType_Variable ||
        VM_SecondType(word) != eVMType_Variable)
        return false;
    if (stack.Tag(sp) != kVMTagValue || stack.Tag(sp + 16) != kVMTagValue || VM_KindAt(sp) != VALUE_STRING ||
        VM_KindAt(sp + 16) != VALUE_STRING)
        return false;
    const ScriptString* const right = VM_GetValue(sp).str;
    const ScriptString* const left = VM_GetValue(sp + 16).str;
    const int64_t total = int64_t{right != nullptr ? right->length : 0} + (left != nullptr ? left->length : 0);
    return total <= kVMTextMaxBytes;
}

// The texts at sp (right) and sp + 16 (left, where the join goes): the left
// item's reference goes into the join, the right's is let go.
[[gnu::noinline]] void ThreadedJoin(const ThreadedStack& stack, uint8_t* sp) {
    ScriptString* const right = VM_GetValue(sp).str;
    ScriptString* const left = VM_GetValue(sp + 16).str;
    const bool some = right != nullptr && right->text != nullptr;
    ScriptString* const joined = VM_JoinTexts(left, some ? right->text : "", some ? right->length : 0);
    ScriptString_Unref(right);
    stack.Tag(sp) = kVMTagNone;
    stack.PutText(sp + 16, joined);
}

// The left text of a join at sp is the text of the local the join goes into:
// the local may let it go first, so that the join grows it in place when no
// one else holds it.
[[gnu::noinline]] bool ThreadedAppends(const ScriptValue* slot, const uint8_t* sp) {
    const ScriptString* const left = VM_GetValue(sp + 16).str;
    return VM_KindAt(slot) == VALUE_STRING && slot->str == left && left != nullptr;
}

// The arithmetic of VM_FastArithmetic on two doubles (false: mod by zero, the handler reports).
// Inlined into each op that uses it, as the ops are (the compiler left it out of line).
[[gnu::always_inline]] inline bool ThreadedArithmetic(uint32_t handler, double a, double b, double* out) {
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
    ThreadedView view;
    view.Take(f);
    ThreadedStack stack;
    stack.Take(f);
    // Whether script calls are quick (VM_QuickCalls), asked again after every
    // handler and, at the next call, after every pump of the window's messages.
    constexpr uint32_t kNoEpoch = UINT32_MAX;  // no count of pumps comes to it
    bool quick = false;
    uint32_t quickEpoch = kNoEpoch;

    static_assert(kVMOpKindCount == 45, "one label per op kind, in VMOpKind's order");
    static const void* const kLabels[kVMOpKindCount] = {
        &&L_Generic,     &&L_PushSource,  &&L_PushInt,     &&L_PushDouble,      &&L_PushSource,
        &&L_Element,     &&L_PopLocal,    &&L_Arith,       &&L_Compare,         &&L_Branch,
        &&L_BranchTest,  &&L_BranchTest,  &&L_CallScript,  &&L_CallBuiltin,     &&L_Discard,
        &&L_Return,      &&L_End,         &&L_PushSelf,    &&L_PopSelf,     &&L_Exit,
        &&L_LocalLocalArith, &&L_LocalConstArith, &&L_ConstArith,
        &&L_LocalLocalArithToLocal, &&L_LocalConstArithToLocal, &&L_ConstArithToLocal, &&L_ValueArithToLocal,
        &&L_LocalLocalArithToReturn, &&L_LocalConstArithToReturn, &&L_ConstArithToReturn, &&L_ValueArithToReturn,
        &&L_ValueArith,
        &&L_LocalConstBranch, &&L_LocalLocalBranch, &&L_LocalToInt32, &&L_SourceReturn,
        &&L_LocalElement, &&L_LocalStoreElement, &&L_LocalConstElement, &&L_LocalConstStoreElement,
        &&L_ValueSourceBranch, &&L_LocalConstArithCall, &&L_SourceCall, &&L_PushText, &&L_PushTextValue,
    };
    // Each op keeps the label of its kind, set the first time the loop runs its form.
    const auto labelled = [&](const VMPrepared* p) {
        if (!p->labelled) {
            const VMOp* const first = p->ops.data();
            const auto at = [&](int32_t index) {
                return static_cast<uint32_t>(index) <= static_cast<uint32_t>(p->count) ? first + index : nullptr;
            };
            for (const VMOp& o : p->ops) {
                o.label = kLabels[o.kind];
                o.nextOp = at(o.next);
                o.jumpOp = at(o.jump);
            }
            p->labelled = true;
        }
        return p->ops.data();
    };
    ops = labelled(prepared);
#define VM_OP(name) L_##name:
#define VM_NEXT() goto *op->label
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
// Goes on at op `to` after a branch; armed breakpoints hand the run to the checked loop.
#define VM_GOTO(to)                            \
    do {                                       \
        op = (to);                             \
        if (g_VMBreakpointsArmed) {            \
            f->pc = op->offset;                \
            return sp;                         \
        }                                      \
        VM_NEXT();                             \
    } while (0)

// A fused arithmetic's result, with the stack already past the `taken`
// bytes of operands it took off it. Each op has its own copy, so that each
// op's dispatch to the next is a jump of its own to predict.
// Onto the stack, then op `then`. Without room the op's own first
// instruction runs instead: only a constant or a local was read so far, and
// operands taken off the stack are reals, whose items go back as they were.
#define VM_RESULT_PUSH(taken, then)                   \
    do {                                              \
        if (!stack.Room(sp, 16)) {               \
            sp -= (taken);                            \
            VM_PLAIN();                               \
        }                                             \
        sp -= 16;                                     \
        stack.PutReal(sp, result); \
        op = (then);                                  \
        VM_NEXT();                                    \
    } while (0)
// Into local slotC when it takes a real as it is, else onto the stack for the pop's own op.
#define VM_RESULT_TO_LOCAL(taken)                                    \
    do {                                                             \
        if (ScriptValue* const slot = view.StoreSlot(op->slotC)) {   \
            VM_StoreReal(slot, result);                        \
            op = op->nextOp;                                     \
            VM_NEXT();                                               \
        }                                                            \
        VM_RESULT_PUSH(taken, &ops[op->store]);                            \
    } while (0)
// To the caller, as the ret after it would take it off the stack; at depth 0
// (or without room) onto the stack for the ret's own op.
#define VM_RESULT_TO_RETURN(taken)                           \
    do {                                                     \
        if (f->callDepth > 0 && stack.Room(sp, 16)) {   \
            returned = ScriptValue_Real(result);             \
            op = op->nextOp;                             \
            goto leave;                                      \
        }                                                    \
        VM_RESULT_PUSH(taken, op->nextOp);                     \
    } while (0)
// A branch's count (VM_Branching). Only the branch that spends the loan may
// report or pause, so only it needs the frame to know where it stands; the
// run ends when that fails at the step limit or a quit.
#define VM_BRANCHING(offset)                                    \
    do {                                                        \
        if (--g_VMBranchLoan < 0) [[unlikely]] {                \
            f->currentOffset = (offset);                        \
            if (!VM_BranchLoanSpent(f)) return sp;              \
        }                                                       \
    } while (0)
// A fused comparison's difference in `result`: the branch counts, then goes.
#define VM_DECIDE()                                                                  \
    do {                                                                             \
        const uint32_t outcome = VM_DifferenceOutcome(result, g_MathEpsilon);          \
        VM_BRANCHING(op->integer); /* the bt's or bf's own offset */               \
        if (((op->jumpWhen >> outcome) & 1) != 0) VM_GOTO(op->jumpOp);                 \
        op = op->nextOp;                                                         \
        VM_NEXT();                                                                   \
    } while (0)

    VM_OP(Generic) {
        uint8_t* const fast = VM_FastForm(op->handler, op->word, sp, base + op->offset + 4, f);
        if (fast == nullptr) [[unlikely]] goto handler;
        sp = fast;
        ++op;
        VM_NEXT();
    }
    VM_OP(PushSource) {
        const ScriptValue* const value = view.Source(op->plain, op->slotA);
        if (value == nullptr || !stack.Room(sp, 16)) [[unlikely]] goto handler;
        sp -= 16;
        stack.PutValue(sp, *value);
        ++op;
        VM_NEXT();
    }
    VM_OP(PushSelf) {
        const ScriptValue* const value = view.RealInstance(op->slotA);
        if (value == nullptr || !stack.Room(sp, 16)) [[unlikely]] goto handler;
        sp -= 16;
        stack.PutValue(sp, *value);
        ++op;
        VM_NEXT();
    }
    VM_OP(PushInt) {
        if (!stack.Room(sp, 4)) [[unlikely]] goto handler;
        sp -= 4;
        stack.PutI32(sp, op->integer);
        ++op;
        VM_NEXT();
    }
    VM_OP(PushDouble) {
        if (!stack.Room(sp, 8)) [[unlikely]] goto handler;
        sp -= 8;
        stack.PutF64(sp, op->constant);
        ++op;
        VM_NEXT();
    }
    VM_OP(Element) {
        const uint8_t* const operand = base + op->offset + 4;
        uint8_t* const fast = op->handler == (eVMOp_Push & 0x1F) ? VM_FastPushElement(op->word, sp, operand, f)
                                                                  : VM_FastPopElement(op->word, sp, operand, f);
        if (fast == nullptr) [[unlikely]] goto handler;
        sp = fast;
        ++op;
        VM_NEXT();
    }
    VM_OP(PopLocal) {
        const uint8_t tag = stack.Tag(sp);
        if (VM_SecondType(op->word) == eVMType_Variable && tag == kVMTagValue && VM_KindAt(sp) == VALUE_STRING) {
            // A text into a local that holds a real, nothing or a text (whose record it lets go).
            ScriptValue* const slot = view.Local(op->slotC);
            if (slot == nullptr || !ThreadedTakesText(slot)) [[unlikely]] goto handler;
            VM_CopyValueWords(slot, sp);
            stack.Tag(sp) = kVMTagNone;
            sp += 16;
            ++op;
            VM_NEXT();
        }
        ScriptValue* const slot = view.StoreSlot(op->slotC);
        if (slot == nullptr) [[unlikely]] goto handler;
        uint8_t* const after = VM_PopRealInto(op->word, tag, sp, slot);
        if (after == nullptr) [[unlikely]] goto handler;
        sp = after;
        ++op;
        VM_NEXT();
    }
    VM_OP(PopSelf) {
        ScriptValue* const slot = view.InstanceStoreSlot(op->slotC);
        if (slot == nullptr) [[unlikely]] goto handler;
        uint8_t* const after = VM_PopRealInto(op->word, stack.Tag(sp), sp, slot);
        if (after == nullptr) [[unlikely]] goto handler;
        sp = after;
        ++op;
        VM_NEXT();
    }
    VM_OP(Arith) {
        uint8_t* const fast = VM_FastArithmetic(op->handler, op->word, sp, f);
        if (fast != nullptr) {
            sp = fast;
            ++op;
            VM_NEXT();
        }
        if (!ThreadedJoinsTexts(op->handler, op->word, stack, sp)) [[unlikely]] goto handler;
        ThreadedJoin(stack, sp);
        sp += 16;
        ++op;
        VM_NEXT();
    }
    VM_OP(Compare) {
        uint8_t* const fast = VM_FastCompare(op->word, sp, f);
        if (fast == nullptr) [[unlikely]] goto handler;
        sp = fast;
        ++op;
        VM_NEXT();
    }
    VM_OP(Branch) {
        VM_BRANCHING(op->offset);
        VM_GOTO(op->jumpOp);
    }
    VM_OP(BranchTest) {
        const uint8_t tag = stack.Tag(sp);
        if (tag != kVMTagBool && tag != kVMTagInt32) [[unlikely]] goto handler;
        VM_BRANCHING(op->offset);
        const bool truth = VM_GetI32(sp) != 0;
        sp += 4;
        if (truth == (op->plain == kVMOpBranchTrue)) VM_GOTO(op->jumpOp);
        ++op;
        VM_NEXT();
    }
// A script call at the call op `op` of argc value arguments at sp: the
// callee's state, then its first op (the steps of the call op; a fused
// op that put the argument in place itself goes on with them). Roomy: sp
// has room for the record below it.
#define VM_CALL_STEPS(argc, Roomy)                                                                                             \
    do {                                                                                                                       \
        CScript* const script = Script_Get(op->integer);                                                                       \
        CCode* const code = script != nullptr ? script->GetCode() : nullptr;                                                   \
        if (code == nullptr) [[unlikely]] goto handler;                                                                        \
        if (const uint32_t epoch = g_VMPumps; epoch != quickEpoch) {                                                           \
            quick = VM_QuickCalls();  /* the window's messages were pumped since it was asked */                               \
            quickEpoch = epoch;                                                                                                \
        }                                                                                                                      \
        if (!quick && g_TraceCode) [[unlikely]] goto handler;                                                                  \
        /* The block running now has bytecode and its prepared form at hand (recursion, most often). */                        \
        VMBuffer* const block = code->m_pBuffer;                                                                               \
        const VMPrepared* callee = prepared;                                                                                   \
        if (block != record) {                                                                                                 \
            if (block == nullptr || block->m_Length <= 0) [[unlikely]] goto handler;                                           \
            callee = VM_Prepare(block);                                                                                        \
            if (callee == nullptr) [[unlikely]] goto handler;                                                                  \
        }                                                                                                                      \
        f->currentOffset = op->offset;                                                                                         \
        f->pc = op->nextOffset;                                                                                                \
        if (!VM_CountStep(f)) [[unlikely]] return sp;                                                                          \
        /* The caller goes on at the op after this one (op `next`, as for every single instruction). */                        \
        uint8_t* const entered = quick ? VM_EnterScript<true, Roomy>(f, sp, code, argc, nullptr, nullptr, callee, op->next)    \
                                       : VM_EnterScript<false, Roomy>(f, sp, code, argc, nullptr, nullptr, callee, op->next);  \
        if (entered == sp) [[unlikely]] return sp;  /* the stack could not grow: the run failed */                             \
        sp = entered;                                                                                                          \
        stack.Take(f);  /* the call may have grown it */                                                                       \
        /* The callee's arguments lie above its record. */                                                                     \
        view.TakeArguments(reinterpret_cast<const ScriptValue*>(sp + kVMCallRecordSize), argc);                                \
        view.TakeLocals(f->locals);                                                                                            \
        if (!quick && g_VMBreakpointsArmed) [[unlikely]] return sp;                                                            \
        if (block == record) {                                                                                                 \
            /* the callee's first op in this form, as the label pass found it */                                               \
            if (const VMOp* const entry = op->jumpOp; entry != nullptr && entry->offset == f->pc) {                            \
                op = entry;                                                                                                    \
                VM_NEXT();                                                                                                     \
            }                                                                                                                  \
        }                                                                                                                      \
        record = block;                                                                                                        \
        prepared = callee;                                                                                                     \
        ops = labelled(prepared);                                                                                              \
        base = prepared->code;                                                                                                 \
        /* The callee's first op, found once and kept with the call's op. */                                                   \
        if (const int32_t entry = op->calleeEntry; op->calleeForm == prepared && entry >= 0 &&                                 \
                                                   entry <= prepared->count && ops[entry].offset == f->pc) {                   \
            op = &ops[entry];                                                                                                  \
            VM_NEXT();                                                                                                         \
        }                                                                                                                      \
        {                                                                                                                      \
            const int32_t entry = VM_PreparedIndex(prepared, f->pc);                                                           \
            if (entry < 0) [[unlikely]] return sp;                                                                             \
            op->calleeForm = prepared;                                                                                         \
            op->calleeEntry = entry;                                                                                           \
            op = &ops[entry];                                                                                                  \
            VM_NEXT();                                                                                                         \
        }                                                                                                                      \
    } while (0)
    VM_OP(CallScript) {
        // The arguments stay where they lie, under the call record; anything
        // the call cannot take as it is (an item that is no value, a script
        // without bytecode, tracing) goes to the handler, which reports.
        const int32_t argc = static_cast<int32_t>(VM_Argument(op->word));
        if (!ThreadedValues(stack, sp, argc)) [[unlikely]] goto handler;
        VM_CALL_STEPS(argc, false);
    }
    VM_OP(CallBuiltin) {
        // As the call handler makes it, without its decoding: anything else
        // (an item that is no value, an id past the table) goes to it, which reports.
        const int32_t argc = static_cast<int32_t>(VM_Argument(op->word));
        if (!ThreadedValues(stack, sp, argc)) [[unlikely]] goto handler;
        if (op->integer >= g_BuiltinFunctionCount) [[unlikely]] goto handler;
        f->currentOffset = op->offset;
        f->pc = op->nextOffset;
        if (!VM_CountStep(f)) [[unlikely]] return sp;
        sp = VM_CallBuiltin(f, sp, op->integer, argc);
        // The built-in may have done anything a handler may; most often the run just goes on.
        if (g_JSException.pending || f->aborting || g_VMBreakpointsArmed || f->codeRecord != record ||
            f->pc != op->nextOffset)
            goto switched;
        view.TakeLocals(f->locals);
        quickEpoch = kNoEpoch;
        ++op;
        VM_NEXT();
    }
    VM_OP(Discard) {
        // A value that is unset goes to the handler, which throws.
        if (stack.Tag(sp) != kVMTagValue) [[unlikely]] goto handler;
        const uint32_t kind = VM_KindAt(sp);
        if (kind == VALUE_UNSET) [[unlikely]] goto handler;
        if (kind != VALUE_REAL) VM_ReleaseItem(sp, kVMTagValue);
        stack.Tag(sp) = kVMTagNone;
        sp += 16;
        ++op;
        VM_NEXT();
    }
    VM_OP(Return) {
        if (f->callDepth == 0 || stack.Tag(sp) != kVMTagValue) [[unlikely]] goto handler;
        returned = VM_GetValue(sp);
        stack.Tag(sp) = kVMTagNone;
        sp += 16;
        goto leave;
    }
    VM_OP(Exit) {
        // As its handler: the run ends here, or the script returns 0 to its caller.
        if (f->callDepth == 0) {
            f->currentOffset = op->offset;
            f->pc = VM_FrameCodeLength(f);
            return sp;
        }
        returned = ScriptValue_Real(0.0);
        goto leave;
    }
    VM_OP(End) {
        f->pc = op->offset;
        return sp;
    }
// The four fused arithmetics: each computes `result` (or runs its first
// instruction's own form), and each has a label for each place its result goes.
#define VM_LOCAL_LOCAL_ARITH()                                                                                  \
    const ScriptValue* const a = view.Source(op->sourceA, op->slotA);                                            \
    const ScriptValue* const b = view.Source(op->sourceB, op->slotB);                                            \
    if (a == nullptr || b == nullptr || !ThreadedArithmetic(op->arith, a->real, b->real, &result)) VM_PLAIN()
#define VM_LOCAL_CONST_ARITH()                                                                                  \
    const ScriptValue* const a = view.Source(op->sourceA, op->slotA);                                            \
    if (a == nullptr || !ThreadedArithmetic(op->arith, a->real, op->constant, &result)) VM_PLAIN()
#define VM_CONST_ARITH()                                                                                        \
    double left;                                                                                                 \
    if (!stack.RealItem(sp, &left) || !ThreadedArithmetic(op->arith, left, op->constant, &result)) [[unlikely]] VM_PLAIN(); \
    sp += 16 /* the left value (a real: nothing to release) gives way to the result */
#define VM_VALUE_ARITH()                                                                                        \
    double left, right;                                                                                          \
    if (!stack.RealItem(sp, &right) || !stack.RealItem(sp + 16, &left) ||                              \
        !ThreadedArithmetic(op->arith, left, right, &result))                                                    \
        VM_PLAIN();                                                                                              \
    sp += 32
    VM_OP(LocalLocalArith) {
        VM_LOCAL_LOCAL_ARITH();
        VM_RESULT_PUSH(0, op->nextOp);
    }
    VM_OP(LocalLocalArithToLocal) {
        VM_LOCAL_LOCAL_ARITH();
        VM_RESULT_TO_LOCAL(0);
    }
    VM_OP(LocalLocalArithToReturn) {
        VM_LOCAL_LOCAL_ARITH();
        VM_RESULT_TO_RETURN(0);
    }
    VM_OP(LocalConstArith) {
        VM_LOCAL_CONST_ARITH();
        VM_RESULT_PUSH(0, op->nextOp);
    }
    VM_OP(LocalConstArithToLocal) {
        VM_LOCAL_CONST_ARITH();
        VM_RESULT_TO_LOCAL(0);
    }
    VM_OP(LocalConstArithToReturn) {
        VM_LOCAL_CONST_ARITH();
        VM_RESULT_TO_RETURN(0);
    }
    VM_OP(ConstArith) {
        VM_CONST_ARITH();
        VM_RESULT_PUSH(16, op->nextOp);
    }
    VM_OP(ConstArithToLocal) {
        VM_CONST_ARITH();
        VM_RESULT_TO_LOCAL(16);
    }
    VM_OP(ConstArithToReturn) {
        VM_CONST_ARITH();
        VM_RESULT_TO_RETURN(16);
    }
    VM_OP(ValueArithToLocal) {
        double left, right;
        if (stack.RealItem(sp, &right) && stack.RealItem(sp + 16, &left) &&
            ThreadedArithmetic(op->arith, left, right, &result)) {
            sp += 32;
            VM_RESULT_TO_LOCAL(32);
        }
        if (ScriptValue* const slot = view.Local(op->slotC);
            slot != nullptr && ThreadedJoinsTexts(op->handler, op->word, stack, sp) && ThreadedAppends(slot, sp)) {
            // t = t + x: x goes onto the end of t's very text when no one
            // else holds it; the local holds the join, as the pop would make it.
            VM_StoreValueWords(slot, 0, uint64_t{VALUE_UNDEFINED} << 32);
            ScriptString_Unref(VM_GetValue(sp + 16).str);  // the local's hold, let go
            ThreadedJoin(stack, sp);
            VM_CopyValueWords(slot, sp + 16);
            stack.Tag(sp + 16) = kVMTagNone;
            sp += 32;
            op = op->nextOp;
            VM_NEXT();
        }
        VM_PLAIN();
    }
    VM_OP(ValueArithToReturn) {
        VM_VALUE_ARITH();
        VM_RESULT_TO_RETURN(32);
    }
    VM_OP(ValueArith) {
        VM_VALUE_ARITH();
        VM_RESULT_PUSH(32, op->nextOp);
    }
    // A call's one argument put straight into its slot, the call op's steps
    // next (op `next`). Without room for the argument and the record below
    // it, the first instruction runs as it is and the call finds its room.
#define VM_ARGUMENT_CALL(put)                                            \
    if (!stack.Room(sp, 16 + kVMCallRecordSize)) [[unlikely]] VM_PLAIN(); \
    sp -= 16;                                                            \
    put;                                                                 \
    op = op->nextOp;                                                     \
    VM_CALL_STEPS(1, true)
    VM_OP(LocalConstArithCall) {
        // An addition or a subtraction (the form keeps no other here).
        const ScriptValue* const a = view.Source(op->sourceA, op->slotA);
        if (a == nullptr) [[unlikely]] VM_PLAIN();
        result = op->arith == (eVMOp_Add & 0x1F) ? a->real + op->constant : a->real - op->constant;
        VM_ARGUMENT_CALL(stack.PutReal(sp, result));
    }
    VM_OP(SourceCall) {
        // A real local or argument passed on as it is.
        const ScriptValue* const a = view.Source(op->sourceA, op->slotA);
        if (a == nullptr) [[unlikely]] VM_PLAIN();
        VM_ARGUMENT_CALL(stack.PutValue(sp, *a));
    }
#undef VM_ARGUMENT_CALL
#undef VM_LOCAL_LOCAL_ARITH
#undef VM_LOCAL_CONST_ARITH
#undef VM_CONST_ARITH
#undef VM_VALUE_ARITH
    VM_OP(LocalConstBranch) {
        const ScriptValue* const a = view.Source(op->sourceA, op->slotA);
        if (a == nullptr) [[unlikely]] VM_PLAIN();
        result = a->real - op->constant;
        VM_DECIDE();
    }
    VM_OP(LocalToInt32) {
        const ScriptValue* const a = view.Source(op->sourceA, op->slotA);
        if (a == nullptr || !stack.Room(sp, 16)) [[unlikely]] VM_PLAIN();
        sp -= 4;
        stack.PutI32(sp, Number_TruncateToInt32(a->real));
        op = op->nextOp;
        VM_NEXT();
    }
    VM_OP(SourceReturn) {
        // The real the ret would take off the stack goes to the caller as it is.
        const ScriptValue* const a = view.Source(op->sourceA, op->slotA);
        if (a == nullptr || f->callDepth == 0 || !stack.Room(sp, 16)) [[unlikely]] VM_PLAIN();
        returned = *a;
        op = op->nextOp;
        goto leave;
    }
    VM_OP(ValueSourceBranch) {
        double left;
        const ScriptValue* const b = view.Source(op->sourceA, op->slotA);
        if (b == nullptr || !stack.RealItem(sp, &left)) [[unlikely]] VM_PLAIN();
        sp += 16;  // a real: nothing to release
        result = left - b->real;
        VM_DECIDE();
    }
    // Element reads and writes at an index worked out in place; the array
    // rules are VM_FastPath.h's. The element's real onto the stack:
#define VM_ELEMENT_PUSH(index)                                                                  \
    do {                                                                                        \
        const ScriptValue* const element = VM_RealElement(view.Local(op->slotC), (index));      \
        if (element == nullptr) [[unlikely]] VM_PLAIN();                                                     \
        sp -= 16;                                                                               \
        stack.PutValue(sp, *element);                                                           \
        op = op->nextOp;                                                                    \
        VM_NEXT();                                                                              \
    } while (0)
// The real value on the stack (checked) into the element:
#define VM_ELEMENT_STORE(index)                                                                 \
    do {                                                                                        \
        ScriptValue* const element = VM_StorableElement(view.Local(op->slotC), (index));        \
        if (element == nullptr) [[unlikely]] VM_PLAIN();                                                     \
        VM_CopyValueWords(element, sp);                                                         \
        stack.Tag(sp) = kVMTagNone;                                                             \
        sp += 16;                                                                               \
        op = op->nextOp;                                                                    \
        VM_NEXT();                                                                              \
    } while (0)
    VM_OP(LocalElement) {
        const ScriptValue* const a = view.Source(op->sourceA, op->slotA);
        if (a == nullptr || !stack.Room(sp, 16)) [[unlikely]] VM_PLAIN();
        VM_ELEMENT_PUSH(Number_TruncateToInt32(a->real));
    }
    VM_OP(LocalStoreElement) {
        const ScriptValue* const a = view.Source(op->sourceA, op->slotA);
        if (a == nullptr || stack.Tag(sp) != kVMTagValue || VM_KindAt(sp) != VALUE_REAL) [[unlikely]] VM_PLAIN();
        VM_ELEMENT_STORE(Number_TruncateToInt32(a->real));
    }
    VM_OP(LocalConstElement) {
        const ScriptValue* const a = view.Source(op->sourceA, op->slotA);
        if (a == nullptr || !stack.Room(sp, 16) || !ThreadedArithmetic(op->arith, a->real, op->constant, &result))
            VM_PLAIN();
        VM_ELEMENT_PUSH(Number_TruncateToInt32(result));
    }
    VM_OP(LocalConstStoreElement) {
        const ScriptValue* const a = view.Source(op->sourceA, op->slotA);
        if (a == nullptr || stack.Tag(sp) != kVMTagValue || VM_KindAt(sp) != VALUE_REAL ||
            !ThreadedArithmetic(op->arith, a->real, op->constant, &result))
            VM_PLAIN();
        VM_ELEMENT_STORE(Number_TruncateToInt32(result));
    }
#undef VM_ELEMENT_PUSH
#undef VM_ELEMENT_STORE
    // A string constant of the form: one more holder of its record.
    VM_OP(PushText) {
        if (!stack.Room(sp, 4)) [[unlikely]] goto handler;
        ScriptString* const text = prepared->texts[static_cast<size_t>(op->integer)];
        ++text->refCount;
        sp -= 4;
        stack.PutI32(sp, static_cast<int32_t>(VM_StringHandleNew(text)));
        stack.Tag(sp) = kVMTagString;
        ++op;
        VM_NEXT();
    }
    VM_OP(PushTextValue) {
        if (!stack.Room(sp, 16)) [[unlikely]] goto handler;
        ScriptString* const text = prepared->texts[static_cast<size_t>(op->integer)];
        ++text->refCount;
        sp -= 16;
        stack.PutText(sp, text);
        op = op->nextOp;
        VM_NEXT();
    }
    VM_OP(LocalLocalBranch) {
        const ScriptValue* const a = view.Source(op->sourceA, op->slotA);
        const ScriptValue* const b = view.Source(op->sourceB, op->slotB);
        if (a == nullptr || b == nullptr) [[unlikely]] VM_PLAIN();
        result = a->real - b->real;
        VM_DECIDE();
    }

// A script call returns `returned` (a value taken off the stack) at the ret
// op: what else the callee left goes, and the caller's state comes back.
leave: {
    f->currentOffset = op->offset;  // (the pc comes back from the record)
    if (sp != f->stackTop) VM_ReleaseItems(f, sp, f->stackTop);
    const int32_t back = std::launder(reinterpret_cast<const VMCallRecord*>(f->stackTop))->returnOp;
    sp = VM_PopCallRecord(f);
    stack.PutValue(sp, returned);
    view.TakeArguments(g_pCurrentArguments, g_CurrentArgumentCount);
    view.TakeLocals(f->locals);
    if (g_VMBreakpointsArmed) [[unlikely]] return sp;
    if (f->codeRecord != record) {
        // Back to the caller's block: its form, where its call left it.
        record = f->codeRecord;
        prepared = VM_Prepare(record);
        if (prepared == nullptr) [[unlikely]] return sp;
        ops = labelled(prepared);
        base = prepared->code;
        if (back >= 0 && back <= prepared->count && ops[back].offset == f->pc) {
            op = &ops[back];
            VM_NEXT();
        }
        VM_RESUME();
    }
    // A call made from this form knows its op; a dispatch of its own, as
    // where returns go is a pattern of its own.
    if (back >= 0 && back <= prepared->count) {
        op = &ops[back];
        VM_NEXT();
    }
    VM_RESUME();
}

// The instruction's handler, as the checked loop calls it; then the run goes
// on wherever the handler left the frame.
handler: [[unlikely]] {
    f->currentOffset = op->offset;
    f->pc = op->nextOffset;
    sp = kVMDispatch[op->handler](op->word, sp, base + op->offset + 4, f);
    goto switched;
}

// After a handler: the run goes on wherever the frame
// stands now, in its own block's prepared form.
switched: [[unlikely]] {
    if (g_JSException.pending && !f->aborting) sp = VM_DispatchException(f, sp);
    view.Take(f);
    stack.Take(f);
    quickEpoch = kNoEpoch;  // asked again at the next script call
    if (f->aborting || g_VMBreakpointsArmed) return sp;
    goto reform;
}

// The prepared form of the block the frame runs now.
reform: [[unlikely]] {
    if (f->codeRecord != record) {
        record = f->codeRecord;
        prepared = VM_Prepare(record);
        if (prepared == nullptr) return sp;
        ops = labelled(prepared);
        base = prepared->code;
    }
    goto resume;
}

// The frame's pc in the prepared form now at hand.
resume:
    VM_RESUME();
#undef VM_BRANCHING
#undef VM_OP
#undef VM_NEXT
#undef VM_PLAIN
#undef VM_GOTO
#undef VM_RESUME
#undef VM_RESULT_PUSH
#undef VM_RESULT_TO_LOCAL
#undef VM_RESULT_TO_RETURN
#undef VM_DECIDE
#undef VM_CALL_STEPS
}
