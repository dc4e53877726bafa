/*
 * Turns one script argument at a time into a C++ number, boolean or text by branching on the
 * value's kind. Real, integer and boolean payloads are read directly; the real and integer getters
 * also send strings and objects through ToNumber, which relies on a hook shared by the whole file.
 * A kind that a getter does not accept is reported under the running built-in's name, and a
 * fallback is returned if the reporter comes back. The index n is not checked against an argument
 * count, so callers must know that the argument exists.
 */
#include "Files/Code/Code_Arguments.h"

#include <cmath>
#include <limits>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Function.h"
#include "Files/javascript/JS_StringToNumber.h"

namespace {

ObjectToNumberHook s_objectToNumber = nullptr;


int32_t KindOf(const ScriptValue& v) { return static_cast<int32_t>(v.kind & kKindMask); }

// NaN and the infinities (all exponent bits set) read as 0.
double Finite(double d) { return std::isfinite(d) ? d : 0.0; }

// JS_ToNumber of a string or object argument.
double ToNumber(const ScriptValue& v) {
    if (v.Kind() == VALUE_STRING) {
        const char* text = ScriptValue_GetText(&v);
        return JS_StringToNumber(text ? text : "");
    }
    return s_objectToNumber ? s_objectToNumber(&v) : std::numeric_limits<double>::quiet_NaN();
}

// Booleans keep their payload in the real field, so both kinds can be read through v.real.
bool IsRealLike(const ScriptValue& v) { return v.Kind() == VALUE_REAL || v.Kind() == VALUE_BOOL; }
bool IsTextLike(const ScriptValue& v) { return v.Kind() == VALUE_STRING || v.Kind() == VALUE_OBJECT; }

// n counts from 0 but the message counts from 1; tag tells which getter refused the value.
void ReportKind(const char* tag, int32_t n, const ScriptValue& v) {
    VM_RuntimeError("%s argument %d incorrect type (%d) expecting a Number (%s)", Arg_CurrentBuiltinName(), n + 1,
                    KindOf(v), tag);
}

}  // namespace

const char* Arg_CurrentBuiltinName() { return g_pCurrentBuiltin ? g_pCurrentBuiltin->name : ""; }

void Arg_SetObjectToNumberHook(ObjectToNumberHook hook) { s_objectToNumber = hook; }

double Arg_GetReal(const ScriptValue* args, int32_t n) {
    const ScriptValue& v = args[n];
    if (IsRealLike(v)) return Finite(v.real);
    if (v.Kind() == VALUE_INT32) return v.v32;
    if (v.Kind() == VALUE_INT64) return static_cast<double>(v.v64);
    // Not passed through Finite, unlike a real argument: the NaN of an object without a hook
    // reaches the caller here, while the integer getters turn it into 0.
    if (IsTextLike(v)) return ToNumber(v);
    ReportKind("VxGR", n, v);
    return 0.0;
}

// Strings and objects are not converted here; they are reported like any other wrong kind.
float Arg_GetFloat(const ScriptValue* args, int32_t n) {
    const ScriptValue& v = args[n];
    if (IsRealLike(v)) return Number_ToSingle(Finite(v.real));
    if (v.Kind() == VALUE_INT32) return static_cast<float>(v.v32);
    if (v.Kind() == VALUE_INT64) return static_cast<float>(v.v64);
    ReportKind("VxGF", n, v);
    return 0.0f;
}

int32_t Arg_GetInt32(const ScriptValue* args, int32_t n) {
    const ScriptValue& v = args[n];
    if (IsRealLike(v)) return Number_TruncateToInt32(Finite(v.real));
    if (v.Kind() == VALUE_INT32) return v.v32;
    // Keeps the low 32 bits, so 4294967297 gives 1.
    if (v.Kind() == VALUE_INT64) return static_cast<int32_t>(v.v64);
    if (IsTextLike(v)) return Number_TruncateToInt32(Finite(ToNumber(v)));
    ReportKind("VxGI32", n, v);
    return 0;
}

uint32_t Arg_GetUint32(const ScriptValue* args, int32_t n) {
    const ScriptValue& v = args[n];
    // Going through 64 bits keeps values above INT32_MAX, such as 3000000000, and lets -1.0 become
    // 4294967295.
    if (IsRealLike(v)) return static_cast<uint32_t>(Number_TruncateToInt64(Finite(v.real)));
    if (v.Kind() == VALUE_INT32) return static_cast<uint32_t>(v.v32);
    if (v.Kind() == VALUE_INT64) return static_cast<uint32_t>(v.v64);
    if (IsTextLike(v)) return static_cast<uint32_t>(Number_TruncateToInt64(Finite(ToNumber(v))));
    ReportKind("VxGU32", n, v);
    return 0;
}

int64_t Arg_GetInt64(const ScriptValue* args, int32_t n) {
    const ScriptValue& v = args[n];
    if (IsRealLike(v)) return Number_TruncateToInt64(Finite(v.real));
    if (v.Kind() == VALUE_INT32) return v.v32;
    if (v.Kind() == VALUE_INT64) return v.v64;
    if (IsTextLike(v)) return Number_TruncateToInt64(Finite(ToNumber(v)));
    VM_RuntimeError("%s argument %d incorrect type expecting a Number", Arg_CurrentBuiltinName(), n + 1);
    return 0;
}

// Reals need more than 0.5 and integers more than 0, so 0.5 and -1 are both false. Strings and
// objects are refused, not converted.
bool Arg_GetBool(const ScriptValue* args, int32_t n) {
    const ScriptValue& v = args[n];
    switch (v.Kind()) {
        case VALUE_REAL:
            return v.real > 0.5;
        case VALUE_BOOL:
            return v.real != 0.0;  // NaN counts as true
        case VALUE_INT32:
            return v.v32 > 0;
        case VALUE_INT64:
            return v.v64 > 0;
        default:
            ReportKind("VxGB", n, v);
            return false;
    }
}

bool Arg_IsNumber(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: return true;
        default: return false;
    }
}

int64_t Arg_GetNumberOrPointer(const ScriptValue* args, int32_t n) {
    const ScriptValue& v = args[n];
    switch (v.Kind()) {
        case VALUE_REAL:
            return Number_TruncateToInt32(v.real);  // no NaN test: NaN gives the integer-indefinite value
        case VALUE_INT32:
            return v.v32;
        case VALUE_INT64:
            // Cut to 32 bits and then sign-extended, so 4294967295 comes back as -1; only pointers
            // use the full width of the result.
            return static_cast<int32_t>(v.v64);
        case VALUE_PTR:
            return static_cast<int64_t>(reinterpret_cast<intptr_t>(v.ptr));
        default:
            VM_RuntimeError("%s argument %d incorrect type (%d) expecting a Number or Pointer", Arg_CurrentBuiltinName(),
                            n + 1, KindOf(v));
            return -1;
    }
}

// Callers must handle null, which can mean a string without a record, an object or a reported
// error.
const char* Arg_GetString(const ScriptValue* args, int32_t n) {
    const ScriptValue& v = args[n];
    if (v.Kind() == VALUE_STRING) return ScriptValue_GetText(&v);
    if (v.Kind() == VALUE_OBJECT) return nullptr;
    VM_RuntimeError("%s argument %d incorrect type (%d) expecting a String (VxGS)", Arg_CurrentBuiltinName(), n + 1,
                    KindOf(v));
    return nullptr;
}
