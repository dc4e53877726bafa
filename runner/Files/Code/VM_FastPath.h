#pragma once
// Inside the interpreter: the hot forms of compiled code, which the loop
// (VM_Exec.cpp) runs in place before it dispatches an instruction to its
// handler. Each one takes only operands that hold no reference (double and
// int32 items, real values), never fails and never grows the stack; it
// returns the new stack pointer, or null when the handler must decide (any
// other type, a zero divisor, a local holding a string, too little room).
// The handlers keep the whole rules; these give the same results.
//
//   push.e, push.i, push.d      constants
//   push.l, pop.v (-7)          a real local
//   push.v, pop.v (-7, index)   a real element of a local array (no growth, no copy)
//   conv                        real or double to int32, int32 to real or double
//   push.v argument0-15         a real argument of the running script (self, other or -6)
//   add, sub, mul, div, mod     reals (an int32 item may join), add/sub/mul of two int32 items
//   set kinds 1-6               reals, and int32 items whose difference fits 32 bits

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Operand.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Instance/VxObjectBase.h"

constexpr double kVMModZero = 1e-10;  // a double divisor of mod below this is zero

inline int32_t VM_Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The typed comparison of a difference d against epsilon e (kinds 1-6: less,
// less or equal, equal, not equal, greater or equal, greater). NaN decides nothing.
// The difference left - right of two whole numbers as the typed comparison
// decides it: its sign (a nonzero difference is at least 1, beyond any
// epsilon), so no pair wraps round (INT64_MAX is greater than INT64_MIN).
inline double VM_WholeDifference(int64_t left, int64_t right) { return left < right ? -1.0 : left > right ? 1.0 : 0.0; }

// The difference's outcome: 0 below -e, 1 within e, 2 above e, 3 NaN.
inline uint32_t VM_DifferenceOutcome(double d, double e) { return d < -e ? 0 : d > e ? 2 : d == d ? 1 : 3; }
// The outcomes for which a comparison of kind 1-6 holds, one bit each.
inline uint32_t VM_HoldingOutcomes(uint32_t kind) {
    constexpr uint8_t kHolds[7] = {0, 0b0001, 0b0011, 0b0010, 0b0101, 0b0110, 0b0100};
    return kind < 7 ? kHolds[kind] : 0;
}
inline bool VM_DecideDifference(uint32_t kind, double d, double e) {
    return ((VM_HoldingOutcomes(kind) >> VM_DifferenceOutcome(d, e)) & 1) != 0;
}

// The remainder of two whole numbers of Int's width, as Int divides them
// (false when either is not one).
template <typename Int>
inline bool VM_WholeMod(double a, double b, double* out) {
    const auto x = static_cast<Int>(a), y = static_cast<Int>(b);
    if (y == 0 || static_cast<double>(x) != a || static_cast<double>(y) != b) return false;
    const Int r = x % y;
    *out = r == 0 ? std::copysign(0.0, a) : static_cast<double>(r);
    return true;
}

// fmod, with the common case of whole numbers below 2^53 as an integer
// remainder (the same value, sign of the dividend and -0 included), below
// 2^31 in 32 bits, the quicker conversions and division.
inline double VM_Mod(double a, double b) {
    constexpr double kNarrow = 2147483648.0;       // 2^31
    constexpr double kExact = 9007199254740992.0;  // 2^53
    double r;
    if (std::fabs(a) < kNarrow && std::fabs(b) < kNarrow) return VM_WholeMod<int32_t>(a, b, &r) ? r : std::fmod(a, b);
    if (std::fabs(a) < kExact && std::fabs(b) < kExact && VM_WholeMod<int64_t>(a, b, &r)) return r;
    return std::fmod(a, b);
}

// The fast read of the operands compiled code uses most: a double or int32
// item, or a real value (none holds a reference). False for anything else,
// which the general path decides. *isDouble tells a double item or a real
// value from an int32 item; *size is the bytes it takes.
inline bool VM_FastNumber(const VMFrame* f, const uint8_t* p, uint32_t declared, double* out, int32_t* size,
                          bool* isDouble) {
    const uint8_t tag = VM_Tag(f, p);
    switch (declared) {
        case eVMType_Variable:
            if (tag != kVMTagValue || VM_KindAt(p) != VALUE_REAL) return false;
            *size = 16;
            break;
        case eVMType_Double:
            if (tag != kVMTagDouble) return false;
            *size = 8;
            break;
        case eVMType_Int32:
            if (tag != kVMTagInt32) return false;
            *out = VM_GetI32(p);
            *size = 4;
            *isDouble = false;
            return true;
        default: return false;
    }
    *out = VM_GetF64(p);
    *isDouble = true;
    return true;
}

// --- constants ---

// push with a short, int32 or double constant (handler 0x00), push.i (0x04).
inline uint8_t* VM_FastPushConstant(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f, bool shortForm) {
    const uint32_t type = shortForm ? uint32_t{eVMType_Short} : VM_FirstType(word);
    const int32_t size = type == eVMType_Double ? 8 : 4;
    if (!VM_HasRoom(f, sp, size)) return nullptr;
    uint8_t* const at = sp - size;
    switch (type) {
        case eVMType_Short: VM_PutI32(f, at, VM_SignedArgument(word)); return at;
        case eVMType_Int32:
            if (!VM_HasOperand(VM_Opcode(word))) return nullptr;
            VM_PutI32(f, at, static_cast<int32_t>(VM_ReadWord(operand)));
            return at;
        case eVMType_Double:
            if (!VM_HasOperand(VM_Opcode(word))) return nullptr;
            VM_PutF64(f, at, VM_GetF64(operand));
            return at;
        default: return nullptr;
    }
}

// --- locals ---

// The local slot of a variable reference's id when the locals hold it, else null.
inline ScriptValue* VM_LocalSlot(const VMFrame* f, uint32_t reference) {
    const VxObjectBase* const locals = f->locals;
    const int64_t slot = static_cast<int64_t>(reference & kVMRefIdMask) - kVariableIdSlotBase;
    return locals != nullptr && locals->m_pSlots != nullptr && slot >= 0 && slot < locals->m_SlotCount
               ? &locals->m_pSlots[slot]
               : nullptr;
}

// push.l of a real (its copy holds no reference).
inline uint8_t* VM_FastPushLocal(uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    const ScriptValue* const slot = VM_LocalSlot(f, VM_ReadWord(operand));
    if (slot == nullptr || VM_KindAt(slot) != VALUE_REAL || !VM_HasRoom(f, sp, 16)) return nullptr;
    VM_PutValue(f, sp - 16, *slot);
    return sp - 16;
}

// pop.v.(v|d|i) of a real value, a double or an int32 item at p (its tag at
// hand) into a slot that takes a real as it is: the stack past the item, or
// null for an item of another kind or another pop (the handler decides).
[[gnu::always_inline]] inline uint8_t* VM_PopRealInto(uint32_t word, uint8_t tag, uint8_t* p, ScriptValue* slot) {
    switch (VM_SecondType(word)) {
        case eVMType_Variable:
            if (tag != kVMTagValue || VM_KindAt(p) != VALUE_REAL) return nullptr;
            VM_CopyValueWords(slot, p);
            return p + 16;
        case eVMType_Double:
            if (tag != kVMTagDouble) return nullptr;
            VM_StoreReal(slot, VM_GetF64(p));
            return p + 8;
        case eVMType_Int32:
            if (tag != kVMTagInt32) return nullptr;
            VM_StoreReal(slot, VM_GetI32(p));
            return p + 4;
        default: return nullptr;
    }
}

// pop.v of a real value, a double or an int32 item into a local slot (target
// -7 in the argument, no index, no attribute change) that holds a real,
// undefined or nothing: the slot takes the real as it is.
inline uint8_t* VM_FastPopLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    if (VM_FirstType(word) != eVMType_Variable || !VM_HasOperand(VM_Opcode(word))) return nullptr;
    const uint32_t reference = VM_ReadWord(operand);
    if ((reference & ~kVMRefIdMask) != (kVMRefTargetInArg | kVMRefNoIndex) || VM_SignedArgument(word) != TARGET_LOCAL)
        return nullptr;
    ScriptValue* const slot = VM_LocalSlot(f, reference);
    const uint32_t held = slot != nullptr ? slot->Kind() : uint32_t{VALUE_ARRAY};
    if (held != VALUE_REAL && held != VALUE_UNDEFINED && held != VALUE_UNSET) return nullptr;
    return VM_PopRealInto(word, VM_Tag(f, sp), sp, slot);
}

// The element `index` of the array a local slot holds, when the array has
// that element (no growth), or null.
inline ScriptValue* VM_ArrayElement(const ScriptValue* slot, int32_t index) {
    if (slot == nullptr || slot->Kind() != VALUE_ARRAY || slot->arr == nullptr || index < 0) return nullptr;
    const ScriptArray* const record = slot->arr;
    const int32_t row = index / kArrayRowStride, column = index % kArrayRowStride;
    if (row >= record->rowCount || column >= record->rows[row].length) return nullptr;
    return &record->rows[row].items[column];
}

// The element to read a real from: a real element of the array a local slot
// holds (a read makes the holder the owner), or null.
inline const ScriptValue* VM_RealElement(ScriptValue* slot, int32_t index) {
    const ScriptValue* const element = VM_ArrayElement(slot, index);
    if (element == nullptr || VM_KindAt(element) != VALUE_REAL) return nullptr;
    if (slot->arr->owner == nullptr) slot->arr->owner = slot;
    return element;
}

// The element to store a real into as it is: a real, undefined or unset
// element of the array a local slot holds and owns, or null.
inline ScriptValue* VM_StorableElement(ScriptValue* slot, int32_t index) {
    ScriptValue* const element = VM_ArrayElement(slot, index);
    if (element == nullptr || slot->arr->owner != slot) return nullptr;
    const uint32_t held = VM_KindAt(element);
    return held == VALUE_REAL || held == VALUE_UNDEFINED || held == VALUE_UNSET ? element : nullptr;
}

// push.v of a real element of a local array: the int32 index item becomes the element's copy.
inline uint8_t* VM_FastPushElement(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    if (VM_FirstType(word) != eVMType_Variable || !VM_HasOperand(VM_Opcode(word))) return nullptr;
    const uint32_t reference = VM_ReadWord(operand);
    if ((reference & ~kVMRefIdMask) != kVMRefTargetInArg || VM_SignedArgument(word) != TARGET_LOCAL ||
        VM_Tag(f, sp) != kVMTagInt32 || !VM_HasRoom(f, sp + 4, 16))
        return nullptr;
    const ScriptValue* const element = VM_RealElement(VM_LocalSlot(f, reference), VM_GetI32(sp));
    if (element == nullptr) return nullptr;
    uint8_t* const at = sp + 4 - 16;
    VM_PutValue(f, at, *element);
    return at;
}

// pop.v of a real value, a double or an int32 item into a real, undefined
// or unset element of a local array that its slot owns (no growth).
inline uint8_t* VM_FastPopElement(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    if (VM_FirstType(word) != eVMType_Variable || !VM_HasOperand(VM_Opcode(word))) return nullptr;
    const uint32_t reference = VM_ReadWord(operand);
    if ((reference & ~kVMRefIdMask) != kVMRefTargetInArg || VM_SignedArgument(word) != TARGET_LOCAL ||
        VM_Tag(f, sp) != kVMTagInt32)
        return nullptr;
    ScriptValue* const found = VM_StorableElement(VM_LocalSlot(f, reference), VM_GetI32(sp));
    if (found == nullptr) return nullptr;
    uint8_t* const item = sp + 4;  // under the index
    return VM_PopRealInto(word, VM_Tag(f, item), item, found);
}

// The registry ids of argument0 ... argument15, looked up again whenever the
// registry changed: consecutive from `first` (else no argument reads fast).
struct VMArgumentIds {
    uint32_t generation = 0;  // the registry's generation they were looked up in; 0: never
    int32_t first = 0;
};
inline VMArgumentIds g_VMArgumentIds;

inline void VM_ArgumentIdsLookUp() {
    VMArgumentIds& ids = g_VMArgumentIds;
    ids.generation = g_BuiltinVariableGeneration;
    ids.first = Variable_BuiltIn_Find("argument0");
    for (int32_t n = 0; n < 16 && ids.first >= 0; ++n) {
        const int32_t id = ids.first + n;
        char name[24];  // room for any int: the compiler cannot see that n stays below 16
        std::snprintf(name, sizeof name, "argument%d", n);
        const char* const registered = id < g_BuiltinVariableCount ? g_BuiltinVariables[id].name : nullptr;
        if (registered == nullptr || std::strcmp(registered, name) != 0) ids.first = -1;
    }
    // An id no reference reaches: every reference's distance from it is 16 or more.
    if (ids.first < 0) ids.first = INT32_MIN;
}

// The running script's argumentN when the reference (no index) names one of
// argument0-15 and the script was given a real there, else null.
inline const ScriptValue* VM_FastRealArgument(uint32_t reference) {
    VMArgumentIds& ids = g_VMArgumentIds;
    if (ids.generation != g_BuiltinVariableGeneration) VM_ArgumentIdsLookUp();
    // Ids below argument0 wrap round to large numbers.
    const uint32_t n = (reference & kVMRefIdMask) - static_cast<uint32_t>(ids.first);
    if (n >= 16 || static_cast<int32_t>(n) >= g_CurrentArgumentCount || g_pCurrentArguments == nullptr) return nullptr;
    const ScriptValue& argument = g_pCurrentArguments[n];
    return VM_KindAt(&argument) == VALUE_REAL ? &argument : nullptr;
}

// The push.v forms that read an argument: target self, other or -6, no index.
inline bool VM_IsArgumentPush(uint32_t word, uint32_t reference) {
    const int32_t target = VM_SignedArgument(word);
    return (reference & ~kVMRefIdMask) == (kVMRefTargetInArg | kVMRefNoIndex) &&
           (target == TARGET_SELF || target == TARGET_OTHER || target == TARGET_WITH_SELF);
}

// push.v of argumentN (no index) when the running script was given a real there.
inline uint8_t* VM_FastPushArgument(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    const uint32_t reference = VM_ReadWord(operand);
    if (!VM_IsArgumentPush(word, reference)) return nullptr;
    const ScriptValue* const argument = VM_FastRealArgument(reference);
    if (argument == nullptr || !VM_HasRoom(f, sp, 16)) return nullptr;
    VM_PutValue(f, sp - 16, *argument);
    return sp - 16;
}

// --- conversion ---

constexpr uint32_t kVMConvToBooleanForm = 1u << 8;  // the ECMAScript forms of conv
constexpr uint32_t kVMConvToNumberForm = 1u << 9;

// conv of a real value or a double item to an int32 item, of an int32 item
// to a real value or a double item.
inline uint8_t* VM_FastConvert(uint32_t word, uint8_t* sp, VMFrame* f) {
    if ((word & (kVMConvToBooleanForm | kVMConvToNumberForm)) != 0) return nullptr;
    const uint32_t from = VM_FirstType(word), to = VM_SecondType(word);
    if (to == eVMType_Int32 && from != eVMType_Int32) {
        double d;
        int32_t size;
        bool isDouble;
        if (!VM_FastNumber(f, sp, from, &d, &size, &isDouble)) return nullptr;
        uint8_t* const at = sp + size - 4;
        VM_PutI32(f, at, Number_TruncateToInt32(d));
        return at;
    }
    if (from != eVMType_Int32 || VM_Tag(f, sp) != kVMTagInt32) return nullptr;
    const double d = VM_GetI32(sp);
    if (to == eVMType_Variable) {
        if (!VM_HasRoom(f, sp + 4, 16)) return nullptr;
        VM_PutReal(f, sp + 4 - 16, d);
        return sp + 4 - 16;
    }
    if (to != eVMType_Double || !VM_HasRoom(f, sp + 4, 8)) return nullptr;
    VM_PutF64(f, sp + 4 - 8, d);
    return sp + 4 - 8;
}

// --- arithmetic and comparison ---

// add, sub, mul, div or mod (by handler index) in their typed form (mode 0).
inline uint8_t* VM_FastArithmetic(uint32_t index, uint32_t word, uint8_t* sp, VMFrame* f) {
    if (((word >> 8) & 0xF) != 0) return nullptr;
    const uint32_t rt = VM_FirstType(word), lt = VM_SecondType(word);
    double b, a;
    int32_t rs, ls;
    bool rd, ld;
    if (!VM_FastNumber(f, sp, rt, &b, &rs, &rd) || !VM_FastNumber(f, sp + rs, lt, &a, &ls, &ld)) return nullptr;
    uint8_t* const end = sp + rs + ls;
    if (!rd && !ld) {  // (int32, int32): 32 bits, wrapping
        const int64_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
        int64_t v;
        switch (index) {
            case eVMOp_Add & 0x1F: v = x + y; break;
            case eVMOp_Sub & 0x1F: v = x - y; break;
            case eVMOp_Mul & 0x1F: v = x * y; break;
            default: return nullptr;
        }
        VM_PutI32(f, end - 4, VM_Wrap32(v));
        return end - 4;
    }
    double v;
    switch (index) {
        case eVMOp_Add & 0x1F: v = a + b; break;
        case eVMOp_Sub & 0x1F: v = a - b; break;
        case eVMOp_Mul & 0x1F: v = a * b; break;
        case eVMOp_Div & 0x1F: v = a / b; break;
        case eVMOp_Mod & 0x1F:
            if (std::fabs(b) < kVMModZero) return nullptr;
            v = VM_Mod(a, b);
            break;
        default: return nullptr;
    }
    if (rt == eVMType_Variable || lt == eVMType_Variable) {
        VM_PutReal(f, end - 16, v);
        return end - 16;
    }
    VM_PutF64(f, end - 8, v);
    return end - 8;
}

// set of kinds 1-6 on numbers: a bool item.
inline uint8_t* VM_FastCompare(uint32_t word, uint8_t* sp, VMFrame* f) {
    const uint32_t kind = (word >> 8) & 0xF;
    if (kind == 0 || kind > 6) return nullptr;
    double b, a;
    int32_t rs, ls;
    bool rd, ld;
    if (!VM_FastNumber(f, sp, VM_FirstType(word), &b, &rs, &rd) ||
        !VM_FastNumber(f, sp + rs, VM_SecondType(word), &a, &ls, &ld))
        return nullptr;
    const double d = rd || ld ? a - b : VM_WholeDifference(static_cast<int64_t>(a), static_cast<int64_t>(b));
    uint8_t* const at = sp + rs + ls - 4;
    VM_PutI32(f, at, VM_DecideDifference(kind, d, g_MathEpsilon) ? 1 : 0, kVMTagBool);
    return at;
}

// --- by handler ---

// The hot form of an instruction by its handler index (opcode & 0x1F); null:
// the handler must run it.
inline uint8_t* VM_FastForm(uint32_t index, uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    switch (index) {
        case eVMOp_Push & 0x1F: {
            if (VM_FirstType(word) != eVMType_Variable) return VM_FastPushConstant(word, sp, operand, f, false);
            if (!VM_HasOperand(VM_Opcode(word))) return nullptr;
            uint8_t* const element = VM_FastPushElement(word, sp, operand, f);
            return element != nullptr ? element : VM_FastPushArgument(word, sp, operand, f);
        }
        case eVMOp_PushShort & 0x1F: return VM_FastPushConstant(word, sp, operand, f, true);
        case eVMOp_PushLocal & 0x1F: return VM_FastPushLocal(sp, operand, f);
        case eVMOp_Pop & 0x1F: {
            uint8_t* const local = VM_FastPopLocal(word, sp, operand, f);
            return local != nullptr ? local : VM_FastPopElement(word, sp, operand, f);
        }
        case eVMOp_Conv & 0x1F: return VM_FastConvert(word, sp, f);
        case eVMOp_Add & 0x1F:
        case eVMOp_Sub & 0x1F:
        case eVMOp_Mul & 0x1F:
        case eVMOp_Div & 0x1F:
        case eVMOp_Mod & 0x1F: return VM_FastArithmetic(index, word, sp, f);
        case eVMOp_Set & 0x1F: return VM_FastCompare(word, sp, f);
        default: return nullptr;
    }
}
