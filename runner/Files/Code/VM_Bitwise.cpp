// The typed bitwise, shift and unary instructions: and, or, xor, shl, shr,
// neg and not.
//
// A double meeting an integer operation is truncated toward zero to 64 bits
// (NaN and doubles out of range give -2^63; to 32 bits, -2^31). 32-bit shifts
// take the count modulo 32; 64-bit shifts the low 8 bits of the count's low
// word, and a count of 64 or more shifts every bit out. "shr" of (int64,
// int32) keeps only the low 32 bits of the shifted value, its high half 0.
// neg and not change their item in place: it keeps its type.

#include <cstring>

#include "Files/Code/Code_Numbers.h"
#include "Files/Code/VM_Ecma.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Operand.h"

namespace {

// The enumerator values serve as indexes into kBitInfo and into kForms in Binary, so both lists
// must keep this order.
enum class BitOp { And, Or, Xor, Shl, Shr };

struct BitInfo {
    const char* handler;
    const char* unsupported;
    VMOperandTexts texts[2];  // the right operand, the left one
};

// One row per BitOp in enumerator order, since BitInfoOf indexes by the bare value. Inside a row,
// texts[0] goes with the item on top of the stack and texts[1] with the one below it.
const BitInfo kBitInfo[] = {
    {"DoAnd", "DoAnd :: Execution Error",
     {{VM_STRING_TEXT("DoAnd :: "), VM_STRING_TEXT("DoAnd :1: "), VM_KIND_TEXTS("DoAnd :1: ")},
      {VM_STRING_TEXT("DoAnd :: "), VM_STRING_TEXT("DoAnd :2: "), VM_KIND_TEXTS("DoAnd :2: ")}}},
    {"DoOr", "DoOr :: Execution Error",
     {{VM_STRING_TEXT("DoOr :: "), VM_STRING_TEXT("DoOr :1: "), VM_KIND_TEXTS("DoOr :1: ")},
      {VM_STRING_TEXT("DoOr :2: "), VM_STRING_TEXT("DoOr :2: "), VM_KIND_TEXTS("DoOr :2: ")}}},
    {"DoXor", "DoXor :: Execution Error",
     {{VM_STRING_TEXT("DoXor :1: "), VM_STRING_TEXT("DoXor :1: "), VM_KIND_TEXTS("DoXor :1: ")},
      {VM_STRING_TEXT("DoXor :2: "), VM_STRING_TEXT("DoXor :2: "), VM_KIND_TEXTS("DoXor :2: ")}}},
    {"DoShl", "DoShl :: Execution Error",
     {{VM_STRING_TEXT("DoShl :: "), VM_STRING_TEXT("DoShl :: "), VM_KIND_TEXTS("DoShl :: ")},
      {VM_STRING_TEXT("DoShl :2: "), VM_STRING_TEXT("DoShl :2: "), VM_KIND_TEXTS("DoShl :2: ")}}},
    {"DoShr", "DoShr :: Execution Error",
     {{VM_STRING_TEXT("DoShr :1: "), VM_STRING_TEXT("DoShr :1: "), VM_KIND_TEXTS("DoShr :1: ")},
      {VM_STRING_TEXT("DoShr :2: "), VM_STRING_TEXT("DoShr :2: "), VM_KIND_TEXTS("DoShr :2: ")}}},
};

const VMOperandTexts kNegTexts = {VM_STRING_TEXT("DoNeg :: "), VM_STRING_TEXT("DoNeg :1: "),
                                  VM_KIND_TEXTS("DoNeg :1: ")};
const VMOperandTexts kNotTexts = {VM_STRING_TEXT("DoNot :: "), VM_STRING_TEXT("DoNot :: "),
                                  "DoNot :: illegal array use", "DoNot :: Malformed variable",
                                  "DoNot :: Malformed variable", "DoNot :: Malformed variable"};

// Indexed by value kind. A variable holding a bool counts as Double here, and no entry yields
// VMEff::Bool, so the bool branches in Logic serve items whose own stack type is bool.
constexpr VMKindRules kBitRules = {{
    VMEff::Double, VMEff::String, VMEff::None, VMEff::None, VMEff::None,   // real, string, array, ptr, vec3
    VMEff::None, VMEff::None, VMEff::Int32, VMEff::None, VMEff::None,      // undefined, object, int32, vec4, matrix
    VMEff::Int64, VMEff::None, VMEff::None, VMEff::Double, VMEff::None}};  // int64, function, null, bool, iterator

// This is bit 15 of the word, apart from bits 8-11 that select the Ecma path, so the two can be
// tested independently.
constexpr uint32_t kUnsignedShift = 0x8000;  // shr: clear the top bit of the result's width
// The mask takes off the sign bit alone, whatever the count: -8 shifted right by 2 is -2, and
// masked it becomes 0x7FFFFFFE.
constexpr int32_t kMask32 = 0x7FFFFFFF;
constexpr int64_t kMask64 = INT64_MAX;

const BitInfo& BitInfoOf(BitOp op) { return kBitInfo[static_cast<int>(op)]; }

int64_t Truncated(const VMTypedOperand& o) { return o.eff == VMEff::Double ? Number_TruncateToInt64(o.d) : VM_AsInt64(o); }

// Keeps the low 32 bits and reads them as two's complement: 0xFFFFFFFF gives -1.
int32_t Wrap32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// These three builders fill VMResult by position, so they depend on its field order; only the
// field matching the tag carries the value.
VMResult Double(double d) { return VMResult{VMEff::Double, d, 0, 0, nullptr}; }
VMResult Int32(int32_t i) { return VMResult{VMEff::Int32, 0, i, 0, nullptr}; }
VMResult Int64(int64_t i) { return VMResult{VMEff::Int64, 0, 0, i, nullptr}; }

// Xor is the default case, so shl and shr must not reach this; Binary sends them to Shift.
// Sign-extended int32 inputs give a result that still fits 32 bits, which makes the narrowing in
// Logic lossless.
int64_t Apply(BitOp op, int64_t a, int64_t b) {
    switch (op) {
        case BitOp::And: return a & b;
        case BitOp::Or: return a | b;
        default: return a ^ b;
    }
}

// and, or, xor.
bool Logic(BitOp op, const VMTypedOperand& l, const VMTypedOperand& r, VMResult* out) {
    const VMEff a = l.eff, b = r.eff;
    if (VM_IsNumber(a) && VM_IsNumber(b)) {
        // One double makes the result a double: 6.7 and 3 computes 6 & 3 and stores 2.0. The bits
        // are combined as int64, so a result beyond 2^53 may be rounded on the way back. Two int32
        // stay int32, and the remaining integer pairs widen to int64.
        if (a == VMEff::Double || b == VMEff::Double)
            *out = Double(static_cast<double>(Apply(op, Truncated(l), Truncated(r))));
        else if (a == VMEff::Int32 && b == VMEff::Int32)
            *out = Int32(static_cast<int32_t>(Apply(op, l.i32, r.i32)));
        else
            *out = Int64(Apply(op, VM_AsInt64(l), VM_AsInt64(r)));
        return true;
    }
    const bool doubleAndBool = (a == VMEff::Double && b == VMEff::Bool) || (a == VMEff::Bool && b == VMEff::Double);
    // Xor of a double and a bool is left out on purpose of the test and falls through to the final
    // false.
    if (doubleAndBool && op != BitOp::Xor) {
        const int64_t number = Number_TruncateToInt64(a == VMEff::Double ? l.d : r.d);
        // And uses the raw bool word as a bit mask, while or adds bit 0 only when the word is
        // exactly 1. With 6.0 and a true bool, and gives 6 & 1 = 0 and or gives 7.
        const int32_t word = a == VMEff::Bool ? l.i32 : r.i32;
        *out = Double(static_cast<double>(op == BitOp::And ? number & word : number | (word == 1 ? 1 : 0)));
        return true;
    }
    if (a == VMEff::Bool && b == VMEff::Bool) {
        // And and or count only the word 1 as true, but xor counts any nonzero word. For the words
        // 2 and 1, and gives 0, or gives 1 and xor gives 0.
        const bool truth = op == BitOp::And  ? l.i32 == 1 && r.i32 == 1
                           : op == BitOp::Or ? l.i32 == 1 || r.i32 == 1
                                          : (l.i32 != 0) != (r.i32 != 0);
        *out = Int32(truth ? 1 : 0);
        return true;
    }
    // No branch took the pair: out stays unwritten, and Binary must raise the unsupported text
    // instead of placing a result.
    return false;
}

// A 64-bit shift by the low 8 bits of the count's low word.
int64_t Shift64(int64_t v, int64_t count, bool left) {
    // Only the low byte counts: 256 shifts by 0, 264 by 8, and -1 becomes 255, which pushes every
    // bit out.
    const uint32_t n = static_cast<uint32_t>(count) & 0xFF;
    // C++ leaves a shift by the full width or more undefined, so it is answered here: 0, or -1 for
    // a negative value going right, as if the sign had filled all bits.
    if (n >= 64) return left || v >= 0 ? 0 : -1;
    // Shifting left as unsigned avoids signed overflow; the right shift works on the signed value
    // and copies the sign.
    return left ? static_cast<int64_t>(static_cast<uint64_t>(v) << n) : v >> n;
}

// A 32-bit shift by the count modulo 32.
int32_t Shift32(int32_t v, int64_t count, bool left) {
    // A count of 33 shifts by 1 and -1 shifts by 31, so the shift stays below the width.
    const uint32_t n = static_cast<uint32_t>(count) & 31;
    return left ? Wrap32(static_cast<uint64_t>(static_cast<uint32_t>(v) << n)) : v >> n;
}

// The operand types choose the width and the result type; the unsigned flag matters for shr alone.
// Returns false, with out unwritten, when either side is not a number.
bool Shift(BitOp op, bool unsignedFlag, const VMTypedOperand& l, const VMTypedOperand& r, VMResult* out) {
    const VMEff a = l.eff, b = r.eff;
    if (!VM_IsNumber(a) || !VM_IsNumber(b)) return false;
    const bool left = op == BitOp::Shl;
    const bool masked = !left && unsignedFlag;
    // A count of 2.9 shifts by 2. A NaN count becomes -2^63, whose low bits are all 0, so the
    // value is not shifted at all.
    const int64_t count = Truncated(r);
    if (a == VMEff::Int32 && b != VMEff::Int64) {  // 32 bits: (int32, int32), (int32, double)
        int32_t v = Shift32(l.i32, count, left);
        // Masking comes before the conversion, so a double result also carries the 32-bit pattern:
        // -8 by 1 gives 2147483644.
        if (masked) v &= kMask32;
        *out = b == VMEff::Double ? Double(v) : Int32(v);
        return true;
    }
    if (a == VMEff::Int64 && b == VMEff::Int32 && !left) {  // only the low 32 bits, the high half 0
        // Holding the result unsigned makes the widening to int64 fill with zeros: int64 -1
        // shifted by 4 gives 4294967295, or 2147483647 with the flag.
        uint32_t low = static_cast<uint32_t>(Shift64(l.i64, count, false));
        if (masked) low &= kMask32;
        *out = Int64(low);
        return true;
    }
    // Takes the pairs left over: a double or int64 on the left, or an int32 shifted by an int64
    // count.
    int64_t v = Shift64(Truncated(l), count, left);
    if (masked) v &= kMask64;
    *out = a == VMEff::Double || b == VMEff::Double ? Double(static_cast<double>(v)) : Int64(v);
    return true;
}

// The stack form of a result: the two-operand rules, and the pairs with a bool item.
VMResultForm Form(uint32_t left, uint32_t right) {
    // Judged by the declared item types, not by what a variable holds, so a variable containing a
    // bool goes on to VM_ResultForm.
    if ((left == eVMType_Double && right == eVMType_Bool) || (left == eVMType_Bool && right == eVMType_Double))
        return VMResultForm::Wide;
    if (left == eVMType_Bool && right == eVMType_Bool) return VMResultForm::Bool;
    return VM_ResultForm(left, right);
}

// The right operand lies at sp and the left one above it at sp + r.size. Each failure path returns
// sp as it came, so nothing is popped.
uint8_t* Binary(BitOp op, uint32_t word, uint8_t* sp, VMFrame* f) {
    const char* handler = BitInfoOf(op).handler;
    // Any nonzero value in bits 8-11 hands the whole instruction, operands included, to the Ecma
    // version.
    if (((word >> 8) & 0xF) != 0) {
        constexpr VMEcmaBit kForms[] = {VMEcmaBit::And, VMEcmaBit::Or, VMEcmaBit::Xor, VMEcmaBit::Shl, VMEcmaBit::Shr};
        const VMEcmaBit form = op == BitOp::Shr && (word & kUnsignedShift) != 0 ? VMEcmaBit::ShrUnsigned
                                                                            : kForms[static_cast<int>(op)];
        return VM_EcmaBitwise(form, word, sp, f);
    }
    VMTypedOperand r, l;
    // The left operand's address needs r.size, so the right one must be taken first; the short
    // circuit skips the left when that fails.
    if (!VM_TakeOperand(f, sp, VM_FirstType(word), kBitRules, BitInfoOf(op).texts[0], &r, handler) ||
        !VM_TakeOperand(f, sp + r.size, VM_SecondType(word), kBitRules, BitInfoOf(op).texts[1], &l, handler))
        return sp;
    VMResult result;
    const bool computed = op == BitOp::Shl || op == BitOp::Shr ? Shift(op, (word & kUnsignedShift) != 0, l, r, &result)
                                                         : Logic(op, l, r, &result);
    if (!computed) {
        VM_Fail(f, "%s", BitInfoOf(op).unsupported);
        return sp;
    }
    // The result holds only numbers by now, so the operands can be released before it is placed.
    // Two int32 items leave the stack at sp + 8 before the result goes on.
    VM_ReleaseOperand(r);
    VM_ReleaseOperand(l);
    return VM_PlaceResult(f, sp + r.size + l.size, Form(l.declared, r.declared), l, r, result);
}

// Flipping bit 63 turns 0.0 into -0.0, which 0 - d would not do, and changes the sign bit of a NaN
// as well.
double FlipSign(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    bits ^= uint64_t{1} << 63;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Unsigned subtraction wraps, so the lowest int32, which has no positive counterpart, negates to
// itself without signed overflow.
int32_t Negate32(int32_t v) { return Wrap32(0 - static_cast<uint64_t>(static_cast<uint32_t>(v))); }
int64_t Negate64(int64_t v) { return static_cast<int64_t>(0 - static_cast<uint64_t>(v)); }

// neg and not: the item is changed where it lies and keeps its type (a value its kind).
uint8_t* Unary(bool negate, uint32_t word, uint8_t* sp, VMFrame* f) {
    const char* handler = negate ? "DoNeg" : "DoNot";
    const uint32_t mode = (word >> 8) & 0xF;
    // Only modes 1 and 2 leave for the Ecma version; other nonzero modes run the typed code below,
    // unlike in Binary.
    if (mode == 1 || mode == 2) return VM_EcmaUnary(negate, mode, word, sp, f);
    const uint32_t type = VM_FirstType(word);
    VMTypedOperand o;
    if (!VM_TakeOperand(f, sp, type, kBitRules, negate ? kNegTexts : kNotTexts, &o, handler)) return sp;
    switch (type) {
        case eVMType_Double:
            VM_PutF64(f, sp, negate ? FlipSign(o.d) : static_cast<double>(~Number_TruncateToInt64(o.d)));
            break;
        case eVMType_Float: {
            const float v = VM_GetF32(sp);
            // Not truncates a float to 32 bits, where a double uses 64: 2.5 becomes ~2 = -3. Four
            // bytes are written back, the size of a float item.
            const float result = negate ? static_cast<float>(FlipSign(v)) : static_cast<float>(~Number_TruncateToInt32(v));
            std::memcpy(sp, &result, sizeof result);
            break;
        }
        case eVMType_Int32: VM_PutI32(f, sp, negate ? Negate32(o.i32) : ~o.i32); break;
        // Not is logical here: 0 gives 1 and anything else 0. Neg of 1 stores -1 still tagged
        // bool, a word that Logic counts as true for xor but not for and or or.
        case eVMType_Bool: VM_PutI32(f, sp, negate ? Negate32(o.i32) : (o.i32 == 0 ? 1 : 0), kVMTagBool); break;
        case eVMType_Int64: VM_PutI64(f, sp, negate ? Negate64(o.i64) : ~o.i64); break;
        case eVMType_Variable: {
            ScriptValue v = o.value;  // the kind stays
            // A bool kind is changed through its real field: not of 1.0 gives -2.0, still of kind
            // bool. A value of any other effective type is written back as it was.
            if (o.eff == VMEff::Double) v.real = negate ? FlipSign(v.real) : static_cast<double>(~Number_TruncateToInt64(v.real));
            else if (o.eff == VMEff::Int32) v.v32 = negate ? Negate32(v.v32) : ~v.v32;
            else if (o.eff == VMEff::Int64) v.v64 = negate ? Negate64(v.v64) : ~v.v64;
            VM_PutValue(f, sp, v);
            break;
        }
        default: break;  // types without stack bytes: nothing
    }
    return sp;
}

}  // namespace

// Each handler returns the stack pointer to go on with; the unnamed third parameter is not used by
// any of the seven.
uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(BitOp::And, word, sp, f); }
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(BitOp::Or, word, sp, f); }
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(BitOp::Xor, word, sp, f); }
uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(BitOp::Shl, word, sp, f); }
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Binary(BitOp::Shr, word, sp, f); }
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Unary(true, word, sp, f); }
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Unary(false, word, sp, f); }
