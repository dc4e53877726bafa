/*
 * Carries out arithmetic, ordering, equality and hashing on script values whose kinds are known
 * only at run time. Arithmetic computes when the left side is a real or a plain number; for other
 * left kinds, apart from joining two strings, the result is a copy of the left side, in some cases
 * after a runtime error. The integer forms convert their number and call the real forms.
 * ScriptValue_Compare takes its epsilon from the caller and accepts mixed number kinds, while
 * ScriptValue_Equal uses g_MathEpsilon and needs equal kinds. A result is overwritten without
 * releasing what it held.
 */
#include "Files/Code/Code_Operators.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Buffer/Buffer_CRC32.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_TextBuilder.h"
#include "Platform/MemoryManager.h"

// Read by ScriptValue_Equal for two reals. ScriptValue_Compare does not use it unless its caller
// passes it in.
double g_MathEpsilon = 1e-10;
double g_DsPrecision = 1e-8;

bool Math_SetEpsilon(double x) {
    // A refused value leaves the previous epsilon in force. 0 is accepted and makes equality of
    // reals exact.
    if (!(x >= 0.0 && x < 1.0)) return false;  // NaN fails both tests
    g_MathEpsilon = x;
    return true;
}

// The sign is dropped, so -0.01 sets a precision of 0.01.
void Ds_SetPrecision(double x) { g_DsPrecision = std::fabs(x); }

namespace {

bool IsNumberKind(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// The right operand as a double. Reals and bools hold one; the integer kinds
// are converted by value (their payload is not a double); any other kind has
// its payload bits read as they are (compiled code never pairs them).
double OperandReal(const ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_INT32: return static_cast<double>(v->v32);
        case VALUE_INT64: return static_cast<double>(v->v64);
        default: return v->real;
    }
}

// Takes the number and flags by value, so they are read before the result is written. That is why
// result may be the same object as an operand.
ScriptValue* SetRealResult(ScriptValue* result, double d, uint32_t flags) {
    result->real = d;
    result->flags = flags;
    result->kind = VALUE_REAL;
    return result;
}

// Copy of the left side into a fresh result (whatever it held is not released).
ScriptValue* CopyLeft(ScriptValue* result, const ScriptValue* left) {
    // Without this return, the clearing below would wipe the left side before it could be copied.
    if (result == left) return result;
    // The result may be uninitialised, so it is made a plain undefined value before Assign works
    // on it.
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    result->Assign(*left);
    return result;
}

const char* TextOf(const ScriptString* record) { return record->text != nullptr ? record->text : ""; }

int32_t Order(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Sign of a single-precision difference against epsilon; NaN gives 1.
int32_t FromDifference(float d, double epsilon) {
    if (d == 0.0f) return 0;  // identical values stay equal when the epsilon is 0
    // The test is strict: a difference of exactly epsilon still counts as less or greater. With
    // epsilon 0.5, a difference of 0.5 gives 1 and 0.25 gives 0.
    if (epsilon > static_cast<double>(std::fabs(d))) return 0;
    return d < 0.0f ? -1 : 1;
}

}  // namespace

// --- arithmetic ---

ScriptValue* ScriptValue_Add(ScriptValue* result, const ScriptValue* left, const ScriptValue* right) {
    // A string on the left joins only with another string. With a number on the right it raises
    // the error, and with other kinds it is copied silently.
    if (left->kind == VALUE_STRING) {
        if (right->Kind() == VALUE_STRING) {
            // The joined block becomes the new record's text directly (no second copy).
            char* joined = VM_ConcatText(ScriptValue_GetText(left), ScriptValue_GetText(right));
            // Both texts have been read into the joined block by now, so overwriting the result
            // cannot disturb an operand that is the same object. A null block gives a record of
            // length 0.
            result->str = ScriptString_Adopt(joined, joined != nullptr ? static_cast<int32_t>(std::strlen(joined)) : 0);
            result->flags = 0;
            result->kind = VALUE_STRING;
            return result;
        }
        if (IsNumberKind(right->Kind())) VM_RuntimeError("unable to add a number to string");
        return CopyLeft(result, left);
    }
    // The left side's flags carry over to the sum. The forms that start from a plain number have
    // no such flags and store 0.
    if (left->kind == VALUE_REAL) return SetRealResult(result, left->real + OperandReal(right), left->flags);
    return CopyLeft(result, left);
}

ScriptValue* ScriptValue_AddReal(ScriptValue* result, const ScriptValue* left, double right) {
    if (left->kind == VALUE_STRING) {
        VM_RuntimeError("unable to add a number to string");
        return CopyLeft(result, left);
    }
    if (left->kind == VALUE_REAL) return SetRealResult(result, left->real + right, left->flags);
    return CopyLeft(result, left);
}

ScriptValue* ScriptValue_AddInt(ScriptValue* result, const ScriptValue* left, int32_t right) {
    return ScriptValue_AddReal(result, left, static_cast<double>(right));
}

ScriptValue* ScriptValue_IntPlusValue(ScriptValue* result, int32_t left, const ScriptValue* right) {
    return SetRealResult(result, static_cast<double>(left) + OperandReal(right), 0);
}

ScriptValue* ScriptValue_RealPlusValue(ScriptValue* result, double left, const ScriptValue* right) {
    return SetRealResult(result, left + OperandReal(right), 0);
}

ScriptValue* ScriptValue_Sub(ScriptValue* result, const ScriptValue* left, const ScriptValue* right) {
    // Both sides must be of kind real here; no integer operand is converted, unlike in
    // ScriptValue_Add. Any other pair yields the left side without an error.
    if (left->kind == VALUE_REAL && right->kind == VALUE_REAL)
        return SetRealResult(result, left->real - right->real, left->flags);
    return CopyLeft(result, left);
}

ScriptValue* ScriptValue_SubReal(ScriptValue* result, const ScriptValue* left, double right) {
    if (left->kind == VALUE_REAL) return SetRealResult(result, left->real - right, left->flags);
    return CopyLeft(result, left);
}

ScriptValue* ScriptValue_SubInt(ScriptValue* result, const ScriptValue* left, int32_t right) {
    return ScriptValue_SubReal(result, left, static_cast<double>(right));
}

ScriptValue* ScriptValue_RealMinusValue(ScriptValue* result, double left, const ScriptValue* right) {
    // Follows the same rule as ScriptValue_Sub: a right side that is not a real leaves the left
    // number as the result.
    return SetRealResult(result, right->kind == VALUE_REAL ? left - right->real : left, 0);
}

ScriptValue* ScriptValue_IntMinusValue(ScriptValue* result, int32_t left, const ScriptValue* right) {
    return ScriptValue_RealMinusValue(result, static_cast<double>(left), right);
}

ScriptValue* ScriptValue_Mul(ScriptValue* result, const ScriptValue* left, const ScriptValue* right) {
    // Only the left side decides whether to compute, and OperandReal converts an integer on the
    // right: real 2.5 times int32 4 gives 10. Any other left kind raises the type error and is
    // then copied.
    if (left->Kind() == VALUE_REAL) return SetRealResult(result, left->real * OperandReal(right), left->flags);
    ScriptValue_OperandTypeError("*=", left, right);
    return CopyLeft(result, left);
}

ScriptValue* ScriptValue_MulReal(ScriptValue* result, const ScriptValue* left, double right) {
    if (left->Kind() == VALUE_REAL) return SetRealResult(result, left->real * right, left->flags);
    // The error function prints two script values, so the plain number is wrapped in one for the
    // message.
    ScriptValue shown = ScriptValue_Real(right);
    ScriptValue_OperandTypeError("*=", left, &shown);
    return CopyLeft(result, left);
}

ScriptValue* ScriptValue_MulInt(ScriptValue* result, const ScriptValue* left, int32_t right) {
    return ScriptValue_MulReal(result, left, static_cast<double>(right));
}

ScriptValue* ScriptValue_RealTimesValue(ScriptValue* result, double left, const ScriptValue* right) {
    return SetRealResult(result, left * OperandReal(right), 0);
}

ScriptValue* ScriptValue_Div(ScriptValue* result, const ScriptValue* left, const ScriptValue* right) {
    // A zero divisor gets no special treatment, so the floating-point quotient stands: 1 / 0 gives
    // infinity and 0 / 0 gives NaN.
    if (left->Kind() == VALUE_REAL) return SetRealResult(result, left->real / OperandReal(right), left->flags);
    ScriptValue_OperandTypeError("/=", left, right);
    return CopyLeft(result, left);
}

ScriptValue* ScriptValue_DivReal(ScriptValue* result, const ScriptValue* left, double right) {
    if (left->Kind() == VALUE_REAL) return SetRealResult(result, left->real / right, left->flags);
    ScriptValue shown = ScriptValue_Real(right);
    ScriptValue_OperandTypeError("/=", left, &shown);
    return CopyLeft(result, left);
}

void ScriptValue_OperandTypeError(const char* operatorText, const ScriptValue* left, const ScriptValue* right) {
    TextBuilder leftText, rightText;
    leftText.Append("");
    rightText.Append("");
    leftText.AppendValue(left);
    rightText.AppendValue(right);
    VM_RuntimeError("invalid type for %s lhs=%s, rhs=%s", operatorText, leftText.data, rightText.data);
    // Released only after the call above, which reads the text of both builders to form its
    // message.
    leftText.Release();
    rightText.Release();
}

// --- comparison, equality, hash ---

int32_t ScriptValue_Compare(const ScriptValue* left, const ScriptValue* right, double epsilon) {
    const uint32_t lk = left->Kind();
    const uint32_t rk = right->Kind();
    const bool leftReal = lk == VALUE_REAL || lk == VALUE_BOOL;
    const bool rightReal = rk == VALUE_REAL || rk == VALUE_BOOL;
    const bool leftInt = lk == VALUE_INT32 || lk == VALUE_INT64;
    const bool rightInt = rk == VALUE_INT32 || rk == VALUE_INT64;

    if (leftReal && rightReal) {
        // Both sides are narrowed to float before subtracting, so doubles that differ only beyond
        // float precision are equal even with epsilon 0: 16777217.0 and 16777216.0 both become
        // 16777216.
        const float l = Number_ToSingle(left->real);
        const float r = Number_ToSingle(right->real);
        if (std::isinf(l) && l == r) return 0;  // inf - inf would be NaN, which reads as "greater"
        return FromDifference(l - r, epsilon);
    }
    // Here only the integer passes through float first, and the difference is then taken in double
    // and narrowed. Beyond 2^24 that can round the integer: 16777217 becomes 16777216.
    if (lk == VALUE_REAL && rk == VALUE_INT32)
        return FromDifference(Number_ToSingle(left->real - static_cast<double>(static_cast<float>(right->v32))), epsilon);
    if (lk == VALUE_INT32 && rk == VALUE_REAL)
        return FromDifference(Number_ToSingle(static_cast<double>(static_cast<float>(left->v32)) - right->real), epsilon);
    if (leftInt && rightInt) {
        // Widening to 64 bits lets the two integer kinds be compared by value without loss.
        const int64_t l = lk == VALUE_INT32 ? left->v32 : left->v64;
        const int64_t r = rk == VALUE_INT32 ? right->v32 : right->v64;
        return Order(l, r);
    }
    if (lk == VALUE_INT32 && rk == VALUE_BOOL) return Order(left->v32, Number_TruncateToInt32(right->real));
    if (lk == VALUE_BOOL && rk == VALUE_INT32) return Order(Number_TruncateToInt32(left->real), right->v32);
    // The real is cut toward zero and epsilon is ignored, so 2.9 equals an int64 of 2. NaN becomes
    // the lowest int64.
    if (leftReal && rk == VALUE_INT64) return Order(Number_TruncateToInt64(left->real), right->v64);
    if (lk == VALUE_INT64 && rightReal) return Order(left->v64, Number_TruncateToInt64(right->real));
    if (lk == VALUE_STRING && rk == VALUE_STRING) {
        // A missing string record gives 1, whichever side it is on.
        if (left->str == nullptr || right->str == nullptr) return 1;
        const int c = std::strcmp(TextOf(left->str), TextOf(right->str));  // unsigned bytes
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (lk == VALUE_PTR && rk == VALUE_PTR) {
        // Compared as integers because C++ does not define an order between pointers to unrelated
        // objects.
        const auto l = reinterpret_cast<uintptr_t>(left->ptr);
        const auto r = reinterpret_cast<uintptr_t>(right->ptr);
        return l < r ? -1 : (l > r ? 1 : 0);
    }
    if (lk == VALUE_UNDEFINED && rk == VALUE_UNDEFINED) return 0;
    // Reached by pairs with no rule above, such as a real and a string. A real on the left sorts
    // first; any other left kind gives 1.
    return lk == VALUE_REAL ? -1 : 1;
}

bool ScriptValue_Equal(const ScriptValue* a, const ScriptValue* b) {
    // No conversion takes place: an int32 of 3 and a real of 3.0 are unequal here, though
    // ScriptValue_Compare gives 0 for them.
    if (a->Kind() != b->Kind()) return false;
    switch (a->Kind()) {
        // The bound is inclusive, so a difference of exactly the epsilon is equal, unlike in
        // FromDifference.
        case VALUE_REAL:
            // a == b lets an infinity equal itself; NaN equals nothing.
            return a->real == b->real || std::fabs(a->real - b->real) <= g_MathEpsilon;
        case VALUE_STRING:
            if (a->str == b->str) return true;
            if (a->str == nullptr || b->str == nullptr) return false;
            // Strings of different stored length are rejected before their bytes are compared.
            return a->str->length == b->str->length && std::strcmp(TextOf(a->str), TextOf(b->str)) == 0;
        case VALUE_ARRAY:
            if (a->arr == b->arr) return true;
            // Elements are not compared. Two separate arrays are equal only when neither has rows.
            return a->arr != nullptr && b->arr != nullptr && a->arr->rows == nullptr && b->arr->rows == nullptr;
        case VALUE_PTR:
        case VALUE_OBJECT:
            return a->ptr == b->ptr;  // the whole address: distinct objects may share the low half
        case VALUE_INT32:
            return a->v32 == b->v32;
        case VALUE_INT64:
            return a->v64 == b->v64;
        case VALUE_UNDEFINED:
            return true;
        default:
            return false;
    }
}

int32_t ScriptValue_Hash(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
            // The fraction is dropped, so 3.2 and 3.9 both hash to 3; a shared hash does not mean
            // equal values.
            return Number_TruncateToInt32(value->real);
        case VALUE_STRING:
            if (value->str == nullptr) return 0;
            return static_cast<int32_t>(CRC32_String(value->str->text));
        case VALUE_ARRAY:
            // Arrays without rows share the hash 0, in step with ScriptValue_Equal, which calls
            // them equal. Other arrays hash by the address of their rows, so the hash changes if
            // that block moves.
            if (value->arr == nullptr || value->arr->rows == nullptr) return 0;
            return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value->arr->rows)));
        case VALUE_UNDEFINED:
            return 0;
        default:
            // Keeps the low 32 bits of the payload: an int64 of 4294967301 (2^32 + 5) hashes to 5,
            // as does an int64 of 5.
            return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value->v64)));
    }
}
