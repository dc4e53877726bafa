// The typed arithmetic instructions: add, sub, mul, div, rem (the truncated
// integer quotient) and mod (the remainder).
//
// Numbers keep their widths: a double on either side computes in double,
// else an int64 in 64 bits, else 32 bits; integers wrap. Strings: add joins
// two, mul repeats the right one n times. Integer overflow of a quotient
// (-2147483648 by -1) wraps to -2147483648, and the remainder is 0.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Numbers.h"
#include "Files/Code/VM_Ecma.h"
#include "Files/Code/VM_FastPath.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Operand.h"
#include "Platform/MemoryManager.h"

namespace {

// Executes the six arithmetic instructions on the VM stack. Each exported handler passes its
// operation to Arithmetic, which either hands the word to the ECMAScript forms or decodes the
// right and left operands, lets Compute work out the result, releases the operands and puts the
// result in their place. Compute picks the string forms first, then one number width for both
// sides. A failing step reports through VM_Fail and returns false, and Arithmetic then returns the
// stack pointer it was given.
enum class ArithOp { Add, Sub, Mul, Div, Rem, Mod };

// The handler name starts the messages built at run time: for rem, DivideByZero reports "DoRem ::
// Divide by zero".
struct ArithInfo {
    const char* handler;
    const char* unsupported;  // an effective pair the instruction does not compute
    VMOperandTexts texts[2];  // the right operand, the left one
};

// Indexed by the value of ArithOp, so the entries must stay in the order of the enumerators.
const ArithInfo kArithInfo[] = {
    {"DoAdd", "DoAdd :: Execution Error",
     {{nullptr, nullptr, VM_KIND_TEXTS("DoAdd :1: ")}, {nullptr, nullptr, VM_KIND_TEXTS("DoAdd :2: ")}}},
    {"DoSub", "DoSub:: Execution Error",
     {{VM_STRING_TEXT("DoSub :: "), VM_STRING_TEXT("DoSub :: "), VM_KIND_TEXTS("DoSub :1: ")},
      {VM_STRING_TEXT("DoSub :: "), VM_STRING_TEXT("DoSub :: "), VM_KIND_TEXTS("DoSub :2: ")}}},
    {"DoMul", "DoMul :: Execution Error",
     {{nullptr, nullptr, "illegal array use", "illegal pointer use", "undefined value", "Variable is malformed"},
      {nullptr, nullptr, "Variable is malformed", "illegal pointer use", "undefined value", "Variable is malformed"}}},
    {"DoDiv", "DoDiv :: Execution Error",
     {{VM_STRING_TEXT("DoDiv :: "), VM_STRING_TEXT("DoDiv :1: "), VM_KIND_TEXTS("DoDiv :1: ")},
      {VM_STRING_TEXT("DoDiv :: "), VM_STRING_TEXT("DoDiv :: "), VM_KIND_TEXTS("DoDiv :2: ")}}},
    {"DoRem", "DoRem :: Execution Error",
     {{VM_STRING_TEXT("DoRem :: "), VM_STRING_TEXT("DoRem :1: "), VM_KIND_TEXTS("DoRem :1: ")},
      {VM_STRING_TEXT("DoRem :: "), VM_STRING_TEXT("DoRem :: "), VM_KIND_TEXTS("DoRem :2: ")}}},
    {"DoMod", "DoMod :: Execution Error",
     {{VM_STRING_TEXT("DoMod :: "), VM_STRING_TEXT("DoMod :1: "), VM_KIND_TEXTS("DoMod :1: ")},
      {VM_STRING_TEXT("DoMod :: "), VM_STRING_TEXT("DoMod :: "), VM_KIND_TEXTS("DoMod :2: ")}}},
};

// One place per value kind, in kind order; None marks a kind arithmetic cannot use. Because a bool
// decodes as Double, a bool with an int32 is computed in double.
constexpr VMKindRules kArithRules = {{
    VMEff::Double, VMEff::String, VMEff::None, VMEff::None, VMEff::None,   // real, string, array, ptr, vec3
    VMEff::None, VMEff::None, VMEff::Int32, VMEff::None, VMEff::None,      // undefined, object, int32, vec4, matrix
    VMEff::Int64, VMEff::None, VMEff::None, VMEff::Double, VMEff::None}};  // int64, function, null, bool, iterator

const ArithInfo& ArithInfoOf(ArithOp op) { return kArithInfo[static_cast<int>(op)]; }

// Decodes one operand and checks that the instruction can use it (side 0 right, 1 left).
bool ArithOperand(VMFrame* f, ArithOp op, int side, const uint8_t* p, uint32_t declared, VMTypedOperand* out) {
    return VM_TakeOperand(f, p, declared, kArithRules, ArithInfoOf(op).texts[side], out, ArithInfoOf(op).handler);
}

// Returns true when the text is too long and the failure has been reported, so callers must stop.
// A text of exactly the limit is accepted.
bool TooLong(VMFrame* f, ArithOp op, int64_t bytes) {
    if (bytes <= kVMTextMaxBytes) return false;
    VM_Fail(f, "%s :: Execution Error - a text of %lld bytes is longer than %lld bytes", ArithInfoOf(op).handler,
            static_cast<long long>(bytes), static_cast<long long>(kVMTextMaxBytes));
    return true;
}

// The extra byte holds the terminator. The bytes before it are not set here; the caller must fill
// all of them.
char* TextBlock(int64_t length) {
    auto* text = static_cast<char*>(MemoryManager_Alloc(static_cast<size_t>(length) + 1, __FILE__, __LINE__, false));
    text[length] = '\0';
    return text;
}

// add (string, string): the left text, then the right one.
bool Join(VMFrame* f, const VMTypedOperand& l, const VMTypedOperand& r, VMResult* out) {
    int32_t ln = 0, rn = 0;
    // Only the left length is needed, because the joining works from the left string record
    // itself. The sum is taken in 64 bits so two long texts cannot overflow it.
    VM_OperandText(l, &ln);
    const char* rt = VM_OperandText(r, &rn);
    const int64_t total = static_cast<int64_t>(ln) + rn;
    // The check comes before the reference count is raised, so a refused join leaves the left
    // string as it was.
    if (TooLong(f, ArithOp::Add, total)) return false;
    // The item keeps its own reference (released after the instruction): a new record holds both.
    if (l.str != nullptr) ++l.str->refCount;
    *out = VMResult{VMEff::String, 0, 0, 0, VM_JoinTexts(l.str, rt, rn)};
    return true;
}

// mul (number, string): the right text n times, n the left number toward zero.
bool Repeat(VMFrame* f, const VMTypedOperand& l, const VMTypedOperand& r, VMResult* out) {
    int32_t length = 0;
    const char* text = VM_OperandText(r, &length);
    const int64_t n = l.eff == VMEff::Double ? Number_TruncateToInt64(l.d) : l.i32;
    // A zero or negative number, or an empty text, gives zero repeats and so an empty string, not
    // an error. A left side of 2.9 with "ab" gives 2 repeats, "abab".
    const int64_t count = n > 0 && length > 0 ? n : 0;
    // Dividing the limit avoids multiplying first, where a huge count could overflow 64 bits. The
    // inner choice of 1 keeps an empty text from dividing by zero.
    if (count > kVMTextMaxBytes / (length > 0 ? length : 1)) {
        VM_Fail(f, "DoMul :: Execution Error - %lld repeats of a text of %d bytes are longer than %lld bytes",
                static_cast<long long>(count), length, static_cast<long long>(kVMTextMaxBytes));
        return false;
    }
    const int64_t total = count * length;
    char* block = TextBlock(total);
    for (int64_t i = 0; i < count; ++i) std::memcpy(block + i * length, text, static_cast<size_t>(length));
    *out = VMResult{VMEff::String, 0, 0, 0, ScriptString_Adopt(block, static_cast<int32_t>(total))};
    return true;
}

// Signed overflow is undefined in C++, so these three compute on unsigned values, which wrap: the
// highest int64 plus 1 becomes the lowest.
int64_t AddWrap(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t SubWrap(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
int64_t MulWrap(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
// Truncated quotient and remainder; the quotient of the lowest number by -1 wraps, its remainder is 0.
int64_t Quotient(int64_t a, int64_t b) { return b == -1 ? SubWrap(0, a) : a / b; }
// The lowest number % -1 is undefined in C++, and any remainder by -1 is 0 anyway. The divisor
// must not be 0; callers test that first.
int64_t Remainder(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

// Always returns false, so a caller can report and fail in one return statement.
bool DivideByZero(VMFrame* f, ArithOp op) {
    VM_Fail(f, "%s :: Divide by zero", ArithInfoOf(op).handler);
    return false;
}

// Callers may pass both a double and an integer; only the one matching width is used. For Int32
// the 64-bit integer is wrapped here: 2147483647 + 1 arrives as 2147483648 and becomes
// -2147483648.
VMResult Number(VMEff width, double d, int64_t i) {
    if (width == VMEff::Double) return VMResult{VMEff::Double, d, 0, 0, nullptr};
    if (width == VMEff::Int64) return VMResult{VMEff::Int64, 0, 0, i, nullptr};
    return VMResult{VMEff::Int32, 0, VM_Wrap32(i), 0, nullptr};
}

// rem: the truncated integer quotient, also of doubles.
bool IntegerQuotient(VMFrame* f, const VMTypedOperand& l, const VMTypedOperand& r, VMEff width, VMResult* out) {
    const bool leftDouble = l.eff == VMEff::Double, rightDouble = r.eff == VMEff::Double;
    // A double divisor between -1 and 1 would truncate to 0, so 0.5 is already a division by zero
    // here.
    if (rightDouble ? std::fabs(r.d) < 1.0 : VM_AsInt64(r) == 0) return DivideByZero(f, ArithOp::Rem);
    // Must come before the 64-bit path, which gives other results: -2147483648 by -1.0 wraps to
    // -2147483648 here, where 64 bits would give 2147483648. The answer is still a double, so 7 by
    // 2.9 gives 3.0.
    if (l.eff == VMEff::Int32 && rightDouble) {  // (int32, double): 32 bits
        const int64_t q = Quotient(l.i32, Number_TruncateToInt32(r.d));
        *out = Number(VMEff::Double, static_cast<double>(VM_Wrap32(q)), 0);
        return true;
    }
    // Both sides are truncated before dividing, so 7.9 by 2.9 is 7 / 2 = 3.
    const int64_t a = leftDouble ? Number_TruncateToInt64(l.d) : VM_AsInt64(l);
    const int64_t b = rightDouble ? Number_TruncateToInt64(r.d) : VM_AsInt64(r);
    const int64_t q = width == VMEff::Int32 ? Quotient(static_cast<int32_t>(a), static_cast<int32_t>(b))
                                            : Quotient(a, b);
    *out = Number(width, static_cast<double>(q), q);
    return true;
}

bool Compute(VMFrame* f, ArithOp op, const VMTypedOperand& l, const VMTypedOperand& r, VMResult* out) {
    // String pairs not taken here, such as string + number or string * number, fall through to the
    // unsupported message below.
    if (l.eff == VMEff::String || r.eff == VMEff::String) {
        if (op == ArithOp::Add && l.eff == VMEff::String && r.eff == VMEff::String) return Join(f, l, r, out);
        if (op == ArithOp::Mul && r.eff == VMEff::String && (l.eff == VMEff::Double || l.eff == VMEff::Int32))
            return Repeat(f, l, r, out);
    }
    if (!VM_IsNumber(l.eff) || !VM_IsNumber(r.eff)) {
        VM_Fail(f, "%s", ArithInfoOf(op).unsupported);
        return false;
    }
    // One double makes the whole operation double, so a large int64 beside it can lose its low
    // digits.
    const VMEff width = l.eff == VMEff::Double || r.eff == VMEff::Double  ? VMEff::Double
                        : l.eff == VMEff::Int64 || r.eff == VMEff::Int64 ? VMEff::Int64
                                                                           : VMEff::Int32;
    const double a = VM_AsDouble(l), b = VM_AsDouble(r);
    // In double width x and y are just 0, so a test of y means something only together with a test
    // of the width.
    const int64_t x = width == VMEff::Double ? 0 : VM_AsInt64(l), y = width == VMEff::Double ? 0 : VM_AsInt64(r);
    switch (op) {
        case ArithOp::Add: *out = Number(width, a + b, AddWrap(x, y)); return true;
        case ArithOp::Sub: *out = Number(width, a - b, SubWrap(x, y)); return true;
        case ArithOp::Mul: *out = Number(width, a * b, MulWrap(x, y)); return true;
        case ArithOp::Div:
            // Only integer widths fail on zero; a double division by zero follows floating-point
            // rules and gives an infinity or NaN.
            if (width != VMEff::Double && y == 0) return DivideByZero(f, op);
            *out = Number(width, a / b, width == VMEff::Double ? 0 : Quotient(x, y));
            return true;
        case ArithOp::Rem: return IntegerQuotient(f, l, r, width, out);
        case ArithOp::Mod:
            if (width == VMEff::Double) {
                // A double divisor counts as zero when it is closer to 0 than kVMModZero, not only
                // when it equals 0.
                if (std::fabs(b) < kVMModZero) return DivideByZero(f, op);
                *out = Number(width, VM_Mod(a, b), 0);
                return true;
            }
            if (y == 0) return DivideByZero(f, op);
            *out = Number(width, 0, Remainder(x, y));
            return true;
    }
    return false;
}

// The typed semantics; mode bits 8-11 select the ECMAScript forms of add (1, 2) and sub, mul, div, mod (1).
uint8_t* Arithmetic(ArithOp op, uint32_t word, uint8_t* sp, VMFrame* f) {
    const uint32_t mode = (word >> 8) & 0xF;
    if (mode == 2 && op == ArithOp::Add) return VM_EcmaArithmetic(VMEcmaArith::AddNumbers, word, sp, f);
    if (mode == 1 && op != ArithOp::Rem) {
        // Indexed by ArithOp. The fifth place belongs to Rem, which the condition above keeps out,
        // so it only holds the position for Mod.
        constexpr VMEcmaArith kForms[] = {VMEcmaArith::Add, VMEcmaArith::Sub, VMEcmaArith::Mul,
                                          VMEcmaArith::Div, VMEcmaArith::Mod, VMEcmaArith::Mod};
        return VM_EcmaArithmetic(kForms[static_cast<int>(op)], word, sp, f);
    }
    // The right operand lies at sp and the left one r.size bytes above it, so the right must be
    // decoded first to find the left.
    VMTypedOperand r, l;
    if (!ArithOperand(f, op, 0, sp, VM_FirstType(word), &r) ||
        !ArithOperand(f, op, 1, sp + r.size, VM_SecondType(word), &l))
        return sp;
    VMResult result;
    // The operands are released only after this, since Join and Repeat read their texts.
    if (!Compute(f, op, l, r, &result)) return sp;
    VM_ReleaseOperand(r);
    VM_ReleaseOperand(l);
    // Adding both sizes to sp pops the two operands before the result is placed. Its form follows
    // from the declared types, not from the width used to compute it.
    return VM_PlaceResult(f, sp + r.size + l.size, VM_ResultForm(l.declared, r.declared), l, r, result);
}

}  // namespace

// The handlers share one signature; the unnamed third parameter is not used by these instructions.
uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Arithmetic(ArithOp::Add, word, sp, f); }
uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Arithmetic(ArithOp::Sub, word, sp, f); }
uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Arithmetic(ArithOp::Mul, word, sp, f); }
uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Arithmetic(ArithOp::Div, word, sp, f); }
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Arithmetic(ArithOp::Rem, word, sp, f); }
uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) { return Arithmetic(ArithOp::Mod, word, sp, f); }
