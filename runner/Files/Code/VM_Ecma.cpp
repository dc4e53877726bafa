// The ECMAScript forms of the operator instructions. Sections: operands and
// results; arithmetic; bitwise and shifts; unary; conversion; comparison.

#include "Files/Code/VM_Ecma.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Files/Code/VM_Operand.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Property.h"
#include "Platform/MemoryManager.h"

namespace {

// --- operands and results ---

// The operands of one instruction as values (they hold the stack items' references).
struct Operands {
    // Both start as undefined, so the destructor can free them on an early return even when only
    // one, or neither, was taken. The handlers below rely on this and do not free their operands
    // themselves.
    ScriptValue left = ScriptValue_Undefined();
    ScriptValue right = ScriptValue_Undefined();
    uint8_t* end = nullptr;  // where the operands ended: the result ends here
    ~Operands() {
        ScriptValue_Free(&left);
        ScriptValue_Free(&right);
    }
};

// Takes the item at p of the declared type off the stack.
bool TakeOne(VMFrame* f, uint8_t** p, uint32_t declared, ScriptValue* out, const char* who) {
    const uint8_t tag = VM_TagOfType(declared);
    // Neither the pointer nor `out` is touched here, so the undefined that the caller put in `out`
    // becomes the operand.
    if (tag == kVMTagNone) return true;  // types without stack bytes read as undefined
    if (!VM_Expect(f, *p, tag, who)) return false;
    *out = VM_TakeItemAsValue(f, *p, tag);
    // The value now holds the item's reference; clearing the tag marks the slot as empty so that
    // the stack no longer claims it.
    VM_Tag(f, *p) = kVMTagNone;
    *p += VM_TagSize(tag);
    return true;
}

// The right operand was pushed last, so it lies at the lower address and comes off first. On
// failure `end` stays null, which is why callers then return their own `sp` and not `o.end`.
bool TakeTwo(VMFrame* f, uint32_t word, uint8_t* sp, Operands* o, const char* who) {
    uint8_t* p = sp;
    if (!TakeOne(f, &p, VM_FirstType(word), &o->right, who)) return false;
    if (!TakeOne(f, &p, VM_SecondType(word), &o->left, who)) return false;
    o->end = p;
    return true;
}

// Unset is not undefined: an unset operand stands for a variable that was not found and throws,
// while undefined goes on into the conversions.
bool IsUnset(const ScriptValue& v) { return v.Kind() == VALUE_UNSET; }

// The unset tests, the left operand first; true when one threw.
bool UnsetThrown(VMFrame* f, const Operands& o, const char* leftText, const char* rightText) {
    if (IsUnset(o.left)) VM_Throw(f, "ReferenceError", leftText);
    else if (IsUnset(o.right)) VM_Throw(f, "ReferenceError", rightText);
    else return false;
    return true;
}

// A conversion's code: 0 goes on; 1 throws the TypeError; 2 stops with the exception pending.
bool Converted(VMFrame* f, int32_t code, const char* text) {
    if (code == JS_NOT_CONVERTED) VM_Throw(f, "TypeError", text);
    return code == JS_DONE;
}

// A result left unset by a failed conversion reads as NaN, so callers may fetch the number before
// they look at the outcome.
double RealOf(const ScriptValue& v) { return v.Kind() == VALUE_REAL ? v.real : std::nan(""); }

// Pushes a 16-byte value (its references move onto the stack) ending at end.
uint8_t* PushValue(VMFrame* f, uint8_t* end, const ScriptValue& v) {
    uint8_t* at = VM_Reserve(f, end, 16);
    if (at == nullptr) {
        // With no room on the stack nobody takes over the value's references, so they are released
        // here. The copy exists only because `v` is const and the free needs a changeable value.
        ScriptValue copy = v;
        ScriptValue_Free(&copy);
        return end;
    }
    VM_PutValue(f, at, v);
    return at;
}

uint8_t* PushBool(VMFrame* f, uint8_t* end, bool truth) {
    // A boolean takes 4 bytes on the stack, against the 16 of the numbers and strings pushed by
    // PushValue.
    uint8_t* at = VM_Reserve(f, end, 4);
    if (at == nullptr) return end;
    VM_PutI32(f, at, truth ? 1 : 0, kVMTagBool);
    return at;
}

// Gives one fixed bit pattern, copied in as bits, so that results made here do not depend on which
// NaN the library or processor would produce.
double NaN() {
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// --- arithmetic ---

// One instruction form's texts: the handler, the unset texts and the conversion texts (left, right).
struct FormTexts {
    const char* who;
    const char* unsetLeft;
    const char* unsetRight;
    const char* left;
    const char* right;
};

// The operation's enum value is the row index, so the rows must stay in the order of VMEcmaArith.
// Add also reads row 0 directly.
const FormTexts kArithForms[] = {
    {"DoAdd", "could not find variable before '+' operator", "could not find variable after '+' operator",
     "Could not convert left-hand-side of add operator to a number",
     "Could not convert right-hand-side of add operator to a number"},
    {"DoAdd", "could not find variable before '+'", "could not find variable after '+'",
     "Could not convert left-hand-side of add operator to a number # 2",
     "Could not convert right-hand-side of add operator to a number # 2"},
    {"DoSub", "could not find variable before '-'", "could not find variable after '-'",
     "Could not convert left-hand-side of subtraction operator to a number",
     "Could not convert right-hand-side of subtraction operator to a number"},
    {"DoMul", "could not find lhs variable on multiply", "could not find lhs variable on multiply",
     "Could not convert left-hand-side of '*' operator to a number",
     "Could not convert right-hand-side of '*' operator to a number"},
    {"DoDiv", "could not find lhs variable on div", "could not find lhs variable on div",
     "Could not convert left-hand-side of '*' operator to a number",
     "Could not convert right-hand-side of '*' operator to a number"},
    {"DoMod", "could not find lhs variable on mod", "could not find lhs variable on mod",
     "Could not convert left-hand-side of '%' operator to a number",
     "Could not convert right-hand-side of '%' operator to a number"},
};

// Both operands as numbers, left first; false when the instruction ends.
bool Numbers(VMFrame* f, const ScriptValue& l, const ScriptValue& r, const char* leftText, const char* rightText,
             double* a, double* b) {
    ScriptValue x = JS_UnsetValue(), y = JS_UnsetValue();
    // The && matters: once the left conversion has failed, the right one must not run, because in
    // ECMAScript converting an object can call script code and would be noticed.
    bool ok = Converted(f, JS_ToNumber(&x, &l), leftText) && Converted(f, JS_ToNumber(&y, &r), rightText);
    *a = RealOf(x);
    *b = RealOf(y);
    ScriptValue_Free(&x);
    ScriptValue_Free(&y);
    return ok;
}

// add mode 1: primitives first; a string on either side joins the two texts.
uint8_t* Add(VMFrame* f, Operands& o) {
    const FormTexts& t = kArithForms[0];
    ScriptValue lp = JS_UnsetValue(), rp = JS_UnsetValue(), ls = JS_UnsetValue(), rs = JS_UnsetValue();
    // Starting from `o.end` means that a failure leaves both operands popped and nothing pushed in
    // their place.
    uint8_t* sp = o.end;
    if (Converted(f, F_JS_ToPrimitive(&lp, &o.left, kJSNoHint),
                  "Could not convert left-hand-side of add operator to a primitive") &&
        Converted(f, F_JS_ToPrimitive(&rp, &o.right, kJSNoHint),
                  "Could not convert right-hand-side of add operator to a primitive")) {
        // The test is on the primitives, not on the original operands, so an object that converts
        // to a string joins as text too. 1 and "2" give "12", while 1 and 2 go to the number
        // branch and give 3.
        if (lp.Kind() == VALUE_STRING || rp.Kind() == VALUE_STRING) {
            if (JS_ToString(&ls, &lp) == JS_DONE && JS_ToString(&rs, &rp) == JS_DONE) {
                const char* a = JS_TextOf(&ls);
                const char* b = JS_TextOf(&rs);
                const size_t na = std::strlen(a), nb = std::strlen(b);
                // The sum is checked in 64 bits before anything is allocated, and before the
                // length is narrowed to int32_t for the string.
                if (static_cast<int64_t>(na + nb) > kVMTextMaxBytes) {
                    VM_Fail(f, "DoAdd :: Execution Error - a text of %lld bytes is longer than %lld bytes",
                            static_cast<long long>(na + nb), static_cast<long long>(kVMTextMaxBytes));
                } else {
                    auto* text = static_cast<char*>(MemoryManager_Alloc(na + nb + 1, __FILE__, __LINE__, false));
                    std::memcpy(text, a, na);
                    std::memcpy(text + na, b, nb);
                    text[na + nb] = '\0';
                    ScriptValue v = ScriptValue_Undefined();
                    v.kind = VALUE_STRING;
                    // The string takes over the buffer and PushValue then takes over the string,
                    // so neither is freed in this function.
                    v.str = ScriptString_Adopt(text, static_cast<int32_t>(na + nb));
                    sp = PushValue(f, o.end, v);
                }
            }
        } else {
            double a = 0, b = 0;
            if (Numbers(f, lp, rp, t.left, t.right, &a, &b)) sp = PushValue(f, o.end, ScriptValue_Real(a + b));
        }
    }
    // `a` and `b` are texts of `ls` and `rs`, so these can go only after the copy. The operands
    // themselves are freed by their owner in the calling function.
    for (ScriptValue* v : {&lp, &rp, &ls, &rs}) ScriptValue_Free(v);
    return sp;
}

// --- bitwise and shifts ---

const FormTexts kBitForms[] = {
    {"DoAnd", "could not find variable before '&'", "could not find variable after '&'",
     "DoAdd - could not convert lhs expr to a number", "DoAdd - could not convert rhs expr to a number"},
    {"DoOr", "could not find variable before '|'", "could not find variable after '|'",
     "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"},
    {"DoXor", "could not find variable before '^'", "could not find variable after '^'",
     "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number"},
    {"DoShl", "could not find variable before '<<'", "could not find variable after '<<'",
     "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"},
    {"DoShr", "could not find variable before '>>'", "could not find variable after '>>'",
     "DoOr - could not convert lhs expr to a number #2", "DoOr - could not convert rhs expr to a number #2"},
    {"DoShr", "could not find variable before '>>'", "could not find variable after '>>'",
     "DoOr - could not convert lhs expr to a number #1", "DoOr - could not convert rhs expr to a number #1"},
};

// ToInt32 or ToUint32 of a value as its 32 bits.
bool Bits(VMFrame* f, const ScriptValue& v, bool asUnsigned, const char* text, uint32_t* out) {
    ScriptValue n = JS_UnsetValue();
    const bool ok = Converted(f, asUnsigned ? JS_ToUint32(&n, &v) : JS_ToInt32(&n, &v), text);
    // In the signed case the number passes through int32_t first, since converting a negative
    // double straight to uint32_t is undefined in C++. -1 becomes 0xFFFFFFFF this way.
    const double d = RealOf(n);
    *out = ok ? (asUnsigned ? static_cast<uint32_t>(d) : static_cast<uint32_t>(static_cast<int32_t>(d))) : 0;
    ScriptValue_Free(&n);
    return ok;
}

}  // namespace

// The order of the tests decides the special cases: 0 % 0 is NaN because the divisor is tested
// before the zero dividend, and 5 % Infinity is 5. A zero dividend comes back as it is, so -0
// keeps its sign. Otherwise the sign follows the dividend: -7 % 3 is -1.
double VM_EcmaRemainder(double n, double d) {
    if (std::isnan(d) || std::isnan(n) || std::isinf(n) || d == 0) return NaN();
    if (std::isinf(d)) return n;
    if (n == 0) return n;
    return std::fmod(n, d);
}

uint8_t* VM_EcmaArithmetic(VMEcmaArith op, uint32_t word, uint8_t* sp, VMFrame* f) {
    const FormTexts& t = kArithForms[static_cast<int>(op)];
    Operands o;
    // Failure to take the operands returns the old stack pointer; from here on, an error returns
    // `o.end`, with both operands gone.
    if (!TakeTwo(f, word, sp, &o, t.who)) return sp;
    if (UnsetThrown(f, o, t.unsetLeft, t.unsetRight)) return o.end;
    // Add must branch off before the number conversion, because it may join texts. AddNumbers does
    // convert: "1" and "2" give 3 there, but "12" in Add.
    if (op == VMEcmaArith::Add) return Add(f, o);
    double a = 0, b = 0;
    if (!Numbers(f, o.left, o.right, t.left, t.right, &a, &b)) return o.end;
    double r = 0;
    switch (op) {
        case VMEcmaArith::AddNumbers: r = a + b; break;
        case VMEcmaArith::Sub: r = a - b; break;
        case VMEcmaArith::Mul: r = a * b; break;
        // Division by zero is no error for doubles: 1 / 0 gives infinity and 0 / 0 gives NaN.
        case VMEcmaArith::Div: r = a / b; break;
        default: r = VM_EcmaRemainder(a, b); break;
    }
    return PushValue(f, o.end, ScriptValue_Real(r));
}

uint8_t* VM_EcmaBitwise(VMEcmaBit op, uint32_t word, uint8_t* sp, VMFrame* f) {
    // The rows of kBitForms must likewise stay in the order of VMEcmaBit.
    const FormTexts& t = kBitForms[static_cast<int>(op)];
    Operands o;
    if (!TakeTwo(f, word, sp, &o, t.who)) return sp;
    if (UnsetThrown(f, o, t.unsetLeft, t.unsetRight)) return o.end;
    // Only the unsigned right shift reads its left operand as unsigned. The shift count's
    // signedness does not alter the result, as just its low five bits are used.
    const bool unsignedShift = op == VMEcmaBit::ShrUnsigned;
    const bool rightUnsigned = op == VMEcmaBit::Shr || unsignedShift;
    uint32_t a = 0, b = 0;
    if (!Bits(f, o.left, unsignedShift, t.left, &a) || !Bits(f, o.right, rightUnsigned, t.right, &b)) return o.end;
    double r = 0;
    switch (op) {
        case VMEcmaBit::And: r = static_cast<int32_t>(a & b); break;
        case VMEcmaBit::Or: r = static_cast<int32_t>(a | b); break;
        case VMEcmaBit::Xor: r = static_cast<int32_t>(a ^ b); break;
        // The mask keeps the count within 0 to 31, as C++ requires for 32-bit shifts: 1 << 33
        // shifts by 1 and gives 2. Shifting the unsigned value and then casting lets 1 << 31 come
        // out as -2147483648.
        case VMEcmaBit::Shl: r = static_cast<int32_t>(a << (b & 31)); break;
        // The cast makes the shift carry the sign down: -8 >> 1 is -4.
        case VMEcmaBit::Shr: r = static_cast<int32_t>(a) >> (b & 31); break;
        // Here `a` stays unsigned, so -8 >>> 1 is 2147483644 and -1 >>> 0 is 4294967295; a double
        // holds both exactly.
        case VMEcmaBit::ShrUnsigned: r = a >> (b & 31); break;
    }
    return PushValue(f, o.end, ScriptValue_Real(r));
}

// Serves four operators. With `negate`, mode 1 is unary minus and any other mode is unary plus,
// which only converts; without it, mode 1 is logical not and any other mode is bitwise not.
uint8_t* VM_EcmaUnary(bool negate, uint32_t mode, uint32_t word, uint8_t* sp, VMFrame* f) {
    const char* who = negate ? "DoNeg" : "DoNot";
    ScriptValue v = ScriptValue_Undefined();
    uint8_t* end = sp;
    if (!TakeOne(f, &end, VM_FirstType(word), &v, who)) return sp;
    const char* unsetText = negate ? (mode == 1 ? "could not find lhs variable in unary-"
                                                : "could not find lhs variable in unary - #2")
                                   : (mode == 1 ? "could not find lhs variable in logical not"
                                                : "could not find lhs variable in binary not");
    uint8_t* result = end;
    if (IsUnset(v)) {
        VM_Throw(f, "ReferenceError", unsetText);
    } else if (!negate && mode == 1) {
        result = PushBool(f, end, !JS_ToBoolean(&v));
    } else if (!negate) {
        uint32_t bits = 0;
        // The complement is cast back to signed before it is pushed, so ~5 gives -6.
        if (Bits(f, v, false, "Unary ~ could not convert expr to a number", &bits))
            result = PushValue(f, end, ScriptValue_Real(static_cast<int32_t>(~bits)));
    } else {
        ScriptValue n = JS_UnsetValue();
        if (Converted(f, JS_ToNumber(&n, &v), "Unary - could not convert expr to a number")) {
            const double d = RealOf(n);
            // A NaN is replaced by the fixed pattern because negating it could flip its sign bit.
            // Negating 0 does give -0, as ECMAScript asks.
            result = PushValue(f, end, ScriptValue_Real(mode == 1 ? (std::isnan(d) ? NaN() : -d) : d));
        }
        ScriptValue_Free(&n);
    }
    ScriptValue_Free(&v);
    return result;
}

// The result's size depends on the target: 4 bytes for a boolean, 16 for a number. Undefined
// converts, to false or NaN, but an unset operand throws.
uint8_t* VM_EcmaConvert(bool toBoolean, uint32_t word, uint8_t* sp, VMFrame* f) {
    ScriptValue v = ScriptValue_Undefined();
    uint8_t* end = sp;
    if (!TakeOne(f, &end, VM_FirstType(word), &v, "DoConv")) return sp;
    uint8_t* result = end;
    if (IsUnset(v)) {
        VM_Throw(f, "ReferenceError", "could not find lhs variable on conv");
    } else if (toBoolean) {
        result = PushBool(f, end, JS_ToBoolean(&v));
    } else {
        ScriptValue n = JS_UnsetValue();
        if (Converted(f, JS_ToNumber(&n, &v), "DoConv - could not convert expr to a number"))
            result = PushValue(f, end, ScriptValue_Real(RealOf(n)));
        ScriptValue_Free(&n);
    }
    ScriptValue_Free(&v);
    return result;
}

// The kinds are 7 for <, 8 for >, 9 for <=, 10 for >=, 11 for in, 12 for ==, 13 for != and 14 for
// ===; what remains is taken as !==. Each group makes its own unset test because the texts differ.
uint8_t* VM_EcmaCompare(uint32_t kind, uint32_t word, uint8_t* sp, VMFrame* f) {
    Operands o;
    if (!TakeTwo(f, word, sp, &o, "DoSet")) return sp;
    if (kind <= 10) {
        if (IsUnset(o.left) || IsUnset(o.right)) {
            VM_Throw(f, "ReferenceError", "could not find lhs variable on assignment");
            return o.end;
        }
        // a < b and a >= b compare left < right; a > b and a <= b compare right < left.
        const bool leftFirst = kind == 7 || kind == 10;
        ScriptValue less = JS_UnsetValue();
        // One less-than routine serves all four relations by swapping operands. The last argument
        // tells it which side comes first in the source, so that the left operand is still
        // converted first after a swap.
        const int32_t rc = leftFirst ? JS_CompareLess(&less, &o.left, &o.right, true)
                                     : JS_CompareLess(&less, &o.right, &o.left, false);
        // A comparison with NaN yields neither a boolean nor a number. It has to be kept apart
        // from false, or the negation for <= and >= would turn NaN <= 1 into true.
        const bool defined = less.Kind() == VALUE_BOOL || less.Kind() == VALUE_REAL;
        const bool isLess = defined && less.real != 0;
        ScriptValue_Free(&less);
        if (rc != JS_DONE) return o.end;
        // 2 <= 3 is worked out as not (3 < 2): the comparison is false and its negation true.
        const bool truth = !defined ? false : (kind == 9 || kind == 10) ? !isLess : isLess;
        return PushBool(f, o.end, truth);
    }
    if (kind == 11) {
        if (UnsetThrown(f, o, "could not find variable before 'in'", "could not find variable after 'in'"))
            return o.end;
        // A value of object kind with a null pointer is refused in the same way as a value that is
        // no object.
        VxObjectBase* object = o.right.Kind() == VALUE_OBJECT ? o.right.obj : nullptr;
        if (object == nullptr) {
            VM_Throw(f, "TypeError", "right-hand side of in operator must be an object");
            return o.end;
        }
        ScriptValue name = JS_UnsetValue(), found = JS_UnsetValue();
        const bool ok = Converted(f, JS_ToString(&name, &o.left), "could not convert left-hand side of in operator to a string");
        // `found` stays unset when nothing is stored in it, and that marks the property as absent.
        // A property that holds undefined therefore still counts as present.
        if (ok) JS_GetProperty(object, &found, JS_TextOf(&name));
        const bool present = found.Kind() != VALUE_UNSET;
        // The name's text is used by the lookup, so it is freed only afterwards; both frees also
        // run when the conversion failed.
        ScriptValue_Free(&name);
        ScriptValue_Free(&found);
        return ok ? PushBool(f, o.end, present) : o.end;
    }
    if (kind == 12 || kind == 13) {
        if (UnsetThrown(f, o, "could not find variable before comparison", "could not find variable after comparison"))
            return o.end;
        double equal = 0;
        if (JS_LooseEquals(&equal, &o.left, &o.right) != JS_DONE) return o.end;
        // Comparing with the kind test flips the answer for !=: equal operands give true == true
        // for kind 12 and true == false for kind 13.
        return PushBool(f, o.end, (equal != 0) == (kind == 12));
    }
    if (UnsetThrown(f, o, "could not find variable before '==='/'!=='", "could not find variable after '==='/'!=='"))
        return o.end;
    // Strict equality converts nothing, so there is no result code to check: 1 === "1" is simply
    // false, and !== gives the opposite.
    return PushBool(f, o.end, JS_StrictEquals(&o.left, &o.right) == (kind == 14));
}
