// The typed comparison instruction "set": kinds 1 to 6 (less, less or equal,
// equal, not equal, greater or equal, greater) push a bool item 1 or 0.
//
// Numbers compare through their difference against the math epsilon (whole
// numbers through its sign, never a wrapped difference); texts
// byte by byte; arrays, pointers and objects by their whole address; values
// of unrelated types are only unequal. Kind 0 compares nothing and pushes 0.

#include <cmath>
#include <cstring>

#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Code/VM_FastPath.h"
#include "Files/Code/VM_Ecma.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Operand.h"

namespace {

enum Kind : uint32_t { kLess = 1, kLessEqual = 2, kEqual = 3, kNotEqual = 4, kGreaterEqual = 5, kGreater = 6 };
constexpr uint32_t kLastTypedKind = kGreater;

constexpr VMEff I64 = VMEff::Int64;  // arrays, pointers and objects: by address
constexpr VMKindRules kCompareRules = {{
    VMEff::Double, VMEff::String, I64, I64, VMEff::None,            // real, string, array, ptr, vec3
    VMEff::Undefined, I64, VMEff::Int32, VMEff::None, VMEff::None,  // undefined, object, int32, vec4, matrix
    I64, VMEff::None, VMEff::None, VMEff::Double, VMEff::None}};    // int64, function, null, bool, iterator

bool DecideOrder(uint32_t kind, int order) {
    switch (kind) {
        case kLess: return order < 0;
        case kLessEqual: return order <= 0;
        case kEqual: return order == 0;
        case kNotEqual: return order != 0;
        case kGreaterEqual: return order >= 0;
        case kGreater: return order > 0;
        default: return false;
    }
}

// Byte order of two texts; a missing text equals an empty one, and against a
// non-empty text the left side counts as the greater.
int TextOrder(const VMTypedOperand& l, const VMTypedOperand& r) {
    const char* a = l.str != nullptr ? l.str->text : nullptr;
    const char* b = r.str != nullptr ? r.str->text : nullptr;
    if (a == nullptr || b == nullptr) {
        const bool aEmpty = a == nullptr || *a == '\0', bEmpty = b == nullptr || *b == '\0';
        return aEmpty && bEmpty ? 0 : 1;
    }
    const int c = std::strcmp(a, b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int32_t Present(const VMTypedOperand& o) { return o.str != nullptr ? 1 : 0; }

// The difference left - right of a pair the typed kinds compare; false for
// pairs of unrelated types.
bool Difference(const VMTypedOperand& l, const VMTypedOperand& r, double* d) {
    const VMEff a = l.eff, b = r.eff;
    const bool intLike = (a == VMEff::Int32 || a == VMEff::Bool) && (b == VMEff::Int32 || b == VMEff::Bool);
    if (VM_IsNumber(a) && VM_IsNumber(b)) {
        if (a == VMEff::Double || b == VMEff::Double)
            *d = VM_AsDouble(l) - VM_AsDouble(r);
        else if (a == VMEff::Int64 || b == VMEff::Int64)
            *d = VM_WholeDifference(VM_AsInt64(l), VM_AsInt64(r));
        else
            *d = VM_WholeDifference(l.i32, r.i32);
        return true;
    }
    if (intLike) {
        *d = VM_WholeDifference(l.i32, r.i32);
        return true;
    }
    if ((a == VMEff::Double && b == VMEff::Bool) || (a == VMEff::Bool && b == VMEff::Double)) {
        const double x = a == VMEff::Double ? l.d : l.i32, y = b == VMEff::Double ? r.d : r.i32;
        *d = Number_TruncateToInt32(x - y);
        return true;
    }
    if (a == VMEff::Bool && b == VMEff::String) {
        *d = VM_WholeDifference(l.i32, Present(r));
        return true;
    }
    if (a == VMEff::String && b == VMEff::Bool) {
        *d = VM_WholeDifference(Present(l), r.i32);
        return true;
    }
    if (a == VMEff::Undefined && b == VMEff::Undefined) {
        *d = VM_WholeDifference(l.i32, r.i32);
        return true;
    }
    return false;
}

bool Compare(uint32_t kind, const VMTypedOperand& l, const VMTypedOperand& r) {
    if (l.eff == VMEff::String && r.eff == VMEff::String) return DecideOrder(kind, TextOrder(l, r));
    double d = 0;
    if (!Difference(l, r, &d)) return kind == kNotEqual;
    return VM_DecideDifference(kind, d, g_MathEpsilon);  // a NaN difference decides nothing
}

// Only the kinds the rules leave out are refused (strings, arrays and undefined compare).
const VMOperandTexts kCompareTexts[2] = {
    {nullptr, nullptr, "DoSet :1: Malformed variable", "DoSet :1: Malformed variable", "DoSet :1: Malformed variable",
     "DoSet :1: Malformed variable"},
    {nullptr, nullptr, "DoSet :2: Malformed variable", "DoSet :2: Malformed variable", "DoSet :2: Malformed variable",
     "DoSet :2: Malformed variable"},
};

bool CompareOperand(VMFrame* f, int side, const uint8_t* p, uint32_t declared, VMTypedOperand* out) {
    return VM_TakeOperand(f, p, declared, kCompareRules, kCompareTexts[side], out, "DoSet");
}

}  // namespace

uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    const uint32_t kind = (word >> 8) & 0xF;
    if (kind > kLastTypedKind) return VM_EcmaCompare(kind, word, sp, f);
    VMTypedOperand r, l;
    if (!CompareOperand(f, 0, sp, VM_FirstType(word), &r) ||
        !CompareOperand(f, 1, sp + r.size, VM_SecondType(word), &l))
        return sp;
    const bool truth = kind != 0 && Compare(kind, l, r);
    VM_ReleaseOperand(r);
    VM_ReleaseOperand(l);
    uint8_t* const end = sp + r.size + l.size;
    // Operands of types without stack bytes leave less room than the result takes.
    uint8_t* const at = r.size + l.size >= 4 ? end - 4 : VM_Reserve(f, end, 4);
    if (at == nullptr) return end;
    VM_PutI32(f, at, truth ? 1 : 0, kVMTagBool);
    return at;
}
