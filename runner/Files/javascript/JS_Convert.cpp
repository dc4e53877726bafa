// Conversions and comparisons. Sections: primitives; strings and numbers;
// integers; comparisons; truth and objects.

#include "Files/javascript/JS_Convert.h"

#include <cmath>
#include <cstring>

#include "Files/Code/Code_Error.h"
#include "Platform/Console.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_NumberToText.h"
#include "Files/javascript/JS_Property.h"
#include "Files/javascript/JS_StringToNumber.h"
#include "Files/javascript/JS_Utf8Cursor.h"
#include "Files/javascript/JS_Wrappers.h"

namespace {

// Used on the hint in JS_Object_DefaultValue: the three number kinds all ask for a number there.
bool IsNumberKind(ScriptValueKind k) { return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64; }

// Widens whichever number field is in use to a double. The default case reads `real`, so callers
// pass number kinds only, and a 64-bit integer beyond 2^53 can lose its low bits.
double NumberOf(const ScriptValue& v) {
    switch (v.Kind()) {
        case VALUE_INT32: return v.v32;
        case VALUE_INT64: return static_cast<double>(v.v64);
        default: return v.real;
    }
}

// Calls method `name` of the object when callable: JS_DONE with a primitive in
// *result, JS_NOT_CONVERTED when it is missing or gave an object, JS_THROWN.
int32_t TryMethod(VxObjectBase* object, ScriptValue* result, const char* name) {
    ScriptValue method = JS_UnsetValue();
    JS_Get(object, &method, name);
    int32_t code = JS_NOT_CONVERTED;
    if (JS_IsCallable(&method)) {
        ScriptValue answer = ScriptValue_Undefined();
        code = JS_CallFunction(object, &answer, method.obj, 0, nullptr);
        // A primitive answer moves into *result as a plain copy that takes over its ownership, so
        // only the other branch frees it; freeing it here as well would leave *result holding a
        // released value.
        if (code == JS_DONE && JS_IsPrimitive(&answer)) {
            ScriptValue_Free(result);
            *result = answer;
        } else {
            ScriptValue_Free(&answer);
            // An object as answer counts as no answer, which makes JS_Object_DefaultValue go on to
            // the second method. JS_THROWN passes through unchanged.
            if (code == JS_DONE) code = JS_NOT_CONVERTED;
        }
    }
    ScriptValue_Free(&method);
    return code;
}

}  // namespace

// --- primitives ---

int32_t JS_Object_DefaultValue(VxObjectBase* object, ScriptValue* result, uint32_t hint) {
    const uint32_t k = hint & kKindMask;
    bool stringHint = k == VALUE_STRING;
    // With neither a string nor a number hint, Date objects try toString first and other objects
    // try valueOf first.
    if (k != VALUE_STRING && !IsNumberKind(static_cast<ScriptValueKind>(k))) stringHint = JS_HasClass(object, "Date");
    const char* first = stringHint ? "toString" : "valueOf";
    const char* second = stringHint ? "valueOf" : "toString";
    const int32_t code = TryMethod(object, result, first);
    // Success and JS_THROWN both end the search, so the second method never runs after the first
    // one threw. With a number hint, an object whose valueOf returns an object still converts
    // through toString.
    if (code != JS_NOT_CONVERTED) return code;
    return TryMethod(object, result, second);
}

// Primitives are copied whatever the hint is; script code runs only for a non-null object. A value
// that is neither ends in the runtime error and JS_NOT_CONVERTED, with *result untouched.
int32_t F_JS_ToPrimitive(ScriptValue* result, const ScriptValue* value, uint32_t hint) {
    if (JS_IsPrimitive(value)) {
        JS_Assign(result, *value);
        return JS_DONE;
    }
    if (value->Kind() == VALUE_OBJECT && value->obj != nullptr) return JS_Object_DefaultValue(value->obj, result, hint);
    VM_RuntimeError("%s", "unhandled type for F_JS_ToPrimitive");
    return JS_NOT_CONVERTED;
}

// --- strings and numbers ---

int32_t JS_ToString(ScriptValue* result, const ScriptValue* value) {
    const char* text = nullptr;
    char buffer[256];
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: {
            const double d = NumberOf(*value);
            // NaN, the infinities and zero are settled here, so JS_NumberToText gets finite
            // non-zero numbers only. The test against 0.0 also catches -0, which therefore prints
            // as "0" without a sign.
            if (std::isnan(d)) text = "NaN";
            else if (std::isinf(d)) text = d > 0 ? "Infinity" : "-Infinity";
            else if (d == 0.0) text = "0";
            else text = JS_NumberToText(buffer, d, 0, sizeof buffer) != nullptr ? buffer : "NaN";
            break;
        }
        case VALUE_STRING:
            JS_Assign(result, *value);
            // Leaves the result with no flags, whatever the assignment put there.
            result->flags = 0;
            return JS_DONE;
        case VALUE_UNDEFINED: text = "undefined"; break;
        case VALUE_NULL: text = "null"; break;
        case VALUE_BOOL: text = value->real != 0.0 ? "true" : "false"; break;
        case VALUE_OBJECT: {
            ScriptValue primitive = JS_UnsetValue();
            // The string hint prefers toString over valueOf. The call below then works on a
            // primitive, so the recursion goes one level deep, and *result is not touched when the
            // object fails to convert.
            int32_t code = F_JS_ToPrimitive(&primitive, value, VALUE_STRING);
            if (code == JS_DONE) code = JS_ToString(result, &primitive);
            ScriptValue_Free(&primitive);
            return code;
        }
        default: text = "[[unknown]]"; break;
    }
    ScriptValue_Free(result);
    *result = ScriptValue_Undefined();
    ScriptValue_SetString(result, text);
    return JS_DONE;
}

// Objects are reduced to a primitive with a number hint and then converted again: one whose
// valueOf gives the string "12" ends as 12. A failure code from that step is returned with *result
// left as it was.
int32_t JS_ToNumber(ScriptValue* result, const ScriptValue* value) {
    double d;
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: d = value->real; break;
        case VALUE_INT32:
        case VALUE_INT64: d = NumberOf(*value); break;
        case VALUE_UNDEFINED: d = std::nan(""); break;
        case VALUE_NULL: d = 0.0; break;
        case VALUE_STRING: d = JS_StringToNumber(ScriptValue_GetText(value)); break;
        case VALUE_OBJECT: {
            ScriptValue primitive = JS_UnsetValue();
            int32_t code = F_JS_ToPrimitive(&primitive, value, VALUE_REAL);
            if (code == JS_DONE) code = JS_ToNumber(result, &primitive);
            ScriptValue_Free(&primitive);
            return code;
        }
        // Other kinds report JS_DONE without writing *result. Callers therefore preset it:
        // JS_ToInteger and JS_ObjectToNumber with NaN, Low32 and JS_CompareLess with 0.
        default: return JS_DONE;
    }
    ScriptValue_SetReal(result, d);
    return JS_DONE;
}

// The code of JS_ToNumber is dropped: after a failure n still holds the preset NaN, so the answer
// is 0. Callers that must notice a thrown exception need JS_ToNumber itself.
double JS_ToInteger(const ScriptValue* value) {
    ScriptValue n = ScriptValue_Real(std::nan(""));
    JS_ToNumber(&n, value);
    const double d = n.Kind() == VALUE_REAL ? n.real : std::nan("");
    ScriptValue_Free(&n);
    if (std::isnan(d)) return 0.0;
    // Infinities and both zeros are returned as they are, so -0 keeps its sign.
    if (std::isinf(d) || d == 0.0) return d;
    // Truncates toward zero by flooring the magnitude: -2.5 becomes -floor(2.5) = -2, where a
    // plain floor would give -3.
    return d < 0 ? -std::floor(-d) : std::floor(d);
}

// Unlike JS_ToInteger, this keeps fractions and infinities, and every failure, a thrown exception
// included, becomes NaN.
double JS_ObjectToNumber(const ScriptValue* object) {
    ScriptValue n = ScriptValue_Real(std::nan(""));
    const int32_t code = JS_ToNumber(&n, object);
    const double d = code == JS_DONE && n.Kind() == VALUE_REAL ? n.real : std::nan("");
    ScriptValue_Free(&n);
    return d;
}

// --- integers ---

namespace {

// The low 32 bits of ToNumber(value) truncated toward zero; false with the code when the conversion failed.
int32_t Low32(const ScriptValue* value, uint32_t* out) {
    ScriptValue n = ScriptValue_Real(0.0);
    const int32_t code = JS_ToNumber(&n, value);
    const double d = n.Kind() == VALUE_REAL ? n.real : 0.0;
    ScriptValue_Free(&n);
    // A failed conversion leaves *out unwritten; JS_ToUint32 and JS_ToInt32 then leave their
    // result alone as well.
    if (code != JS_DONE) return code;
    *out = 0;
    if (std::isnan(d) || std::isinf(d) || d == 0.0) return JS_DONE;
    const double t = d < 0 ? -std::floor(-d) : std::floor(d);
    // From 2^63 on, the cast to int64_t would be undefined, so such magnitudes give 0. Below that,
    // the casts keep the low 32 bits: 4294967301 (2^32 + 5) gives 5, and -1 gives 0xFFFFFFFF.
    if (std::fabs(t) >= 9223372036854775808.0) return JS_DONE;
    *out = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(t)));
    return JS_DONE;
}

}  // namespace

// Stores the low 32 bits as a real number, unsigned: -1 becomes 4294967295.
int32_t JS_ToUint32(ScriptValue* result, const ScriptValue* value) {
    uint32_t u = 0;
    const int32_t code = Low32(value, &u);
    if (code == JS_DONE) ScriptValue_SetReal(result, u);
    return code;
}

// Reads the same 32 bits as signed, so values from 2^31 up wrap to negatives: 3000000000 becomes
// 3000000000 - 4294967296 = -1294967296.
int32_t JS_ToInt32(ScriptValue* result, const ScriptValue* value) {
    uint32_t u = 0;
    const int32_t code = Low32(value, &u);
    if (code == JS_DONE) ScriptValue_SetReal(result, static_cast<int32_t>(u));
    return code;
}

// --- comparisons ---

int32_t JS_CompareLess(ScriptValue* result, const ScriptValue* x, const ScriptValue* y, bool leftFirst) {
    // Set before x and y are read, so result must not be the same variable as either of them. It
    // also means that a failed comparison leaves 0 behind.
    ScriptValue_SetReal(result, 0.0);
    ScriptValue px = JS_UnsetValue();
    ScriptValue py = JS_UnsetValue();
    // The conversions can run script methods, so their order is visible to scripts; leftFirst lets
    // a caller that swapped the operands keep the order of the source. When the first conversion
    // fails, the second is not started.
    int32_t code = leftFirst ? F_JS_ToPrimitive(&px, x, VALUE_REAL) : F_JS_ToPrimitive(&py, y, VALUE_REAL);
    if (code == JS_DONE) code = leftFirst ? F_JS_ToPrimitive(&py, y, VALUE_REAL) : F_JS_ToPrimitive(&px, x, VALUE_REAL);
    if (code == JS_NOT_CONVERTED) JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
    if (code != JS_DONE) {
        ScriptValue_Free(&px);
        ScriptValue_Free(&py);
        return code;
    }
    // Text order applies only when both primitives are strings; otherwise both become numbers.
    // "10" < "9" is true as text, while "10" < 9 compares 10 with 9 and is false.
    if (px.Kind() == VALUE_STRING && py.Kind() == VALUE_STRING) {
        const char* a = JS_TextOf(&px);
        const char* b = JS_TextOf(&py);
        const size_t la = std::strlen(a), lb = std::strlen(b);
        bool less;
        // y is a prefix of x or equal to it, so x is not less. The length test comes first and
        // keeps memcmp inside both texts.
        if (lb <= la && std::memcmp(a, b, lb) == 0) {
            less = false;
        } else if (la < lb && std::memcmp(a, b, la) == 0) {
            // x is a proper prefix of y, and the shorter text sorts first: "ab" < "abc".
            less = true;
        } else {
            JSUtf8Cursor ca, cb;
            ca.Init(a);
            cb.Init(b);
            int32_t u = 0, v = 0;
            // Neither text is a prefix of the other here, so the first differing pair decides:
            // "abc" and "abd" agree on two characters, then c < d gives true. The test for 0 ends
            // the walk if no difference turns up.
            do {
                u = ca.Next();
                v = cb.Next();
            } while (u == v && u != 0);
            less = u < v;
        }
        ScriptValue_SetReal(result, less ? 1.0 : 0.0);
    } else {
        ScriptValue nx = ScriptValue_Real(0.0), ny = ScriptValue_Real(0.0);
        JS_ToNumber(&nx, &px);
        JS_ToNumber(&ny, &py);
        const double a = nx.real, b = ny.real;
        // NaN on either side gives undefined instead of 0, so the caller can tell "not comparable"
        // from "not less".
        if (std::isnan(a) || std::isnan(b)) {
            ScriptValue_Free(result);
            *result = ScriptValue_Undefined();
        } else {
            ScriptValue_SetReal(result, a < b ? 1.0 : 0.0);
        }
        ScriptValue_Free(&nx);
        ScriptValue_Free(&ny);
    }
    ScriptValue_Free(&px);
    ScriptValue_Free(&py);
    return JS_DONE;
}

namespace {

constexpr int32_t kMaxEqualityRounds = 8;  // every conversion step moves toward primitives

// x and y are borrowed copies that this function never frees; only `converted` belongs to it.
// *result is 0.0 from early on, so each path that returns without setting it answers "not equal".
int32_t LooseEquals(double* result, ScriptValue x, ScriptValue y, int32_t round) {
    // Folds the integer kinds into VALUE_REAL, so 1 stored as an integer and 1.0 stored as a real
    // meet in the same-kind branch below.
    const auto kindOf = [](const ScriptValue& v) {
        const ScriptValueKind k = v.Kind();
        return k == VALUE_INT32 || k == VALUE_INT64 ? VALUE_REAL : k;
    };
    const ScriptValueKind kx = kindOf(x), ky = kindOf(y);
    *result = 0.0;
    if (kx == ky) {
        bool same = false;
        switch (kx) {
            // Plain double comparison: NaN differs from itself, and +0 equals -0.
            case VALUE_REAL: same = NumberOf(x) == NumberOf(y); break;
            case VALUE_UNDEFINED:
            case VALUE_NULL: same = true; break;
            case VALUE_STRING: same = std::strcmp(JS_TextOf(&x), JS_TextOf(&y)) == 0; break;
            // Objects are equal by identity only; two objects with the same content differ.
            case VALUE_OBJECT: same = x.obj == y.obj; break;
            case VALUE_BOOL: same = x.real == y.real; break;
            default: break;
        }
        *result = same ? 1.0 : 0.0;
        return JS_DONE;
    }
    // Undefined and null equal each other but are never converted themselves. So null == 0 matches
    // no conversion below and stays unequal, and null == false turns into null == 0 with the same
    // end.
    if ((kx == VALUE_UNDEFINED && ky == VALUE_NULL) || (kx == VALUE_NULL && ky == VALUE_UNDEFINED)) {
        *result = 1.0;
        return JS_DONE;
    }
    if (round >= kMaxEqualityRounds) return JS_DONE;
    // One side is converted and the comparison starts again.
    const bool xToNumber = (kx == VALUE_STRING && ky == VALUE_REAL) || kx == VALUE_BOOL;
    // Each flag excludes the ones before it, so one side changes per round. For an object whose
    // valueOf gives "1" against true: true becomes 1, the object becomes "1", "1" becomes 1, and 1
    // == 1 answers equal.
    const bool yToNumber = !xToNumber && ((kx == VALUE_REAL && ky == VALUE_STRING) || ky == VALUE_BOOL);
    const bool yToPrimitive = !xToNumber && !yToNumber && (kx == VALUE_STRING || kx == VALUE_REAL) && ky == VALUE_OBJECT;
    const bool xToPrimitive = !xToNumber && !yToNumber && !yToPrimitive && kx == VALUE_OBJECT &&
                              (ky == VALUE_STRING || ky == VALUE_REAL);
    if (!xToNumber && !yToNumber && !yToPrimitive && !xToPrimitive) return JS_DONE;
    const bool left = xToNumber || xToPrimitive;
    ScriptValue converted = JS_UnsetValue();
    int32_t code = (xToNumber || yToNumber) ? JS_ToNumber(&converted, left ? &x : &y)
                                            : F_JS_ToPrimitive(&converted, left ? &x : &y, VALUE_REAL);
    // The TypeError is thrown here, yet the code handed back stays JS_NOT_CONVERTED, so callers
    // must treat every code other than JS_DONE as a failure.
    if (code == JS_NOT_CONVERTED) {
        if (xToNumber || yToNumber)
            JS_ThrowTypeError(left ? "Failed to convert left-hand-side of == to a number."
                                   : "Failed to convert right-hand-side of == to a number.");
        else
            JS_ThrowTypeError(left ? "Failed to convert left-hand-side of == to a primitive."
                                   : "Failed to convert right-hand-side of == to a primitive.");
    } else if (code == JS_DONE) {
        // The next round borrows `converted`, which is why it is freed only after the call
        // returns.
        code = left ? LooseEquals(result, converted, y, round + 1) : LooseEquals(result, x, converted, round + 1);
    }
    ScriptValue_Free(&converted);
    return code;
}

}  // namespace

int32_t JS_LooseEquals(double* result, const ScriptValue* x, const ScriptValue* y) {
    return LooseEquals(result, *x, *y, 0);
}

bool JS_StrictEquals(const ScriptValue* a, const ScriptValue* b) {
    // Same kinds, NaN unequal, +0 equal to -0: what SameValue of the property model answers.
    return JS_SameValue(a, b);
}

// --- truth and objects ---

bool JS_ToBoolean(const ScriptValue* value) {
    // Decides from the stored value alone and runs no script code, so it cannot throw. Any
    // non-empty text is true, "0" and "false" included, and an object is true whatever it wraps.
    switch (value->Kind()) {
        case VALUE_REAL: return !(value->real == 0.0 || std::isnan(value->real));
        case VALUE_INT32: return value->v32 != 0;
        case VALUE_INT64: return value->v64 != 0;
        case VALUE_STRING: return JS_TextOf(value)[0] != '\0';
        case VALUE_OBJECT: return true;
        case VALUE_BOOL: return value->real != 0.0;
        case VALUE_UNDEFINED:
        case VALUE_NULL: return false;
        default:
            VM_RuntimeError("unhandled type (%d) for JS_ToBoolean", static_cast<int32_t>(value->Kind()));
            return false;
    }
}

// Numbers, strings and bools get a new wrapper object, whereas an object is passed on as itself.
// For undefined and null the answer is 1 with *result untouched and nothing thrown, so raising an
// error is up to the caller.
int32_t F_JS_ToObject(ScriptValue* result, const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: JS_SetObject(result, JS_NewNumberObject(NumberOf(*value))); return 0;
        case VALUE_STRING: JS_SetObject(result, JS_NewStringObject(JS_TextOf(value))); return 0;
        case VALUE_BOOL: JS_SetObject(result, JS_NewBooleanObject(value->real != 0.0)); return 0;
        case VALUE_OBJECT: JS_Assign(result, *value); return 0;
        case VALUE_UNDEFINED:
        case VALUE_NULL: return 1;
        default:
            VM_RuntimeError("unhandled type (%d) for F_JS_ToObject", static_cast<int32_t>(value->Kind()));
            return 1;
    }
}

int32_t JS_ToObjectForCall(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc,
                           const ScriptValue* value) {
    // The constructors take a non-const argument pointer, hence the local copy of the const value.
    ScriptValue argument = *value;  // borrowed by the constructors
    switch (value->kind) {          // the whole kind word
        case VALUE_REAL:
        case VALUE_INT32: JS_Number_construct(result, self, other, argc, &argument); return 0;
        case VALUE_STRING: JS_String_construct(result, self, other, argc, &argument); return 0;
        case VALUE_BOOL: JS_CreateBooleanObject(result, self, other, argc, &argument); return 0;
        case VALUE_OBJECT: JS_Assign(result, *value); return 0;
        case VALUE_UNDEFINED:
        case VALUE_NULL: return 1;
        default:
            VM_RuntimeError("Calling ToObject on an unhandled type %d", static_cast<int32_t>(value->kind));
            return 1;
    }
}

int32_t JS_ToObjectNoWrap(ScriptValue* result, const ScriptValue* value) {
    switch (value->Kind()) {
        // A plain copy without JS_Assign: the old content of *result is not freed, so the caller
        // must pass a variable that owns nothing.
        case VALUE_OBJECT: *result = *value; return 0;
        case VALUE_UNDEFINED:
        case VALUE_NULL: return 1;
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
            TraceConsole->Output("should be converting this to a Boolean or Number but they don't exist yet");
            return 1;
        case VALUE_STRING:
            TraceConsole->Output("should be converting this to a String but they don't exist yet");
            return 1;
        default: VM_RuntimeError("%s", "unhandled type for F_JS_ToObject"); return 1;
    }
}

void JS_AppendObjectText(TextBuffer* buffer, VxObjectBase* object) {
    constexpr int32_t kMaxNesting = 64;
    // The stack of objects being printed is static because toString can come back into this
    // function through script code. For a whose text prints b and b's prints a, the inner a is
    // found here and adds nothing.
    static VxObjectBase* s_Printing[kMaxNesting];
    static int32_t s_Depth = 0;
    if (object == nullptr || s_Depth >= kMaxNesting) return;
    for (int32_t i = 0; i < s_Depth; ++i)
        if (s_Printing[i] == object) return;
    ScriptValue method = JS_UnsetValue();
    JS_GetProperty(object, &method, "toString");
    if (JS_IsCallable(&method)) {
        // Pushed just before the call and popped right after it. An object without a callable
        // toString never enters the stack, so the depth stays balanced.
        s_Printing[s_Depth++] = object;
        ScriptValue text = JS_UnsetValue();
        JS_CallValue(object, &text, &method, 0, nullptr);
        --s_Depth;
        // Any answer other than a string appends nothing; there is no second attempt through
        // valueOf.
        if (text.kind == VALUE_STRING) TextBuffer_Append(buffer, JS_TextOf(&text));
        ScriptValue_Free(&text);
    }
    ScriptValue_Free(&method);
}

int32_t JS_SortCompareUser(const ScriptValue* comparator, const ScriptValue* x, const ScriptValue* y) {
    VxObjectBase* function = JS_AsObject(*comparator);
    if (function == nullptr) return -5;
    // Borrowed copies of the two elements: they are not freed here, only the answer is.
    ScriptValue args[2] = {*x, *y};
    ScriptValue answer = ScriptValue_Undefined();
    const int32_t code = JS_CallFunction(nullptr, &answer, function, 2, args);
    const double d = answer.Kind() == VALUE_REAL || answer.Kind() == VALUE_BOOL ? answer.real : 0.0;
    // Freed before the codes are checked, so that the failure paths release the answer too; d was
    // read from it beforehand.
    ScriptValue_Free(&answer);
    if (code == JS_NOT_CONVERTED) return -5;
    if (code == JS_THROWN) return -4;
    // Fractions are cut first, so an answer of 0.5 or -0.5 counts as equal. NaN fails both tests
    // and gives 0 as well.
    const double k = std::trunc(d);
    return k < 0 ? -1 : k > 0 ? 1 : 0;
}
