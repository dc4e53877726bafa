#pragma once
// Small helpers shared by the platform-service built-ins.

#include <cmath>
#include <cstdint>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Value.h"

constexpr const char* kIllegalArgumentCount = "Illegal argument count";
constexpr const char* kIllegalArgumentType = "Illegal argument type";

// The built-in handler signature, for the registration tables.
#define VEXA_BUILTIN(name)                                                                          \
    void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int32_t argc,                      \
              [[maybe_unused]] ScriptValue* args)

// An argument's payload as a number without converting other kinds (which read as 0).
inline double Vexa_PayloadReal(const ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return v->real;
        case VALUE_INT32: return v->v32;
        case VALUE_INT64: return static_cast<double>(v->v64);
        default: return 0.0;
    }
}

// The payload rounded to the nearest integer, ties to even (0 outside the 32-bit range).
inline int32_t Vexa_PayloadRound(const ScriptValue* v) {
    const double r = std::nearbyint(Vexa_PayloadReal(v));
    return (r >= -2147483648.0 && r <= 2147483647.0) ? static_cast<int32_t>(r) : 0;
}

// The payload truncated towards zero (0 outside the 32-bit range and for NaN).
inline int32_t Vexa_PayloadTrunc(const ScriptValue* v) {
    const double r = std::trunc(Vexa_PayloadReal(v));
    return (r >= -2147483648.0 && r <= 2147483647.0) ? static_cast<int32_t>(r) : 0;
}

inline bool Vexa_IsReal(const ScriptValue* v) { return v->Kind() == VALUE_REAL; }
inline bool Vexa_IsString(const ScriptValue* v) { return v->Kind() == VALUE_STRING; }

// A name with its handler and argument count (-1: any).
struct VexaNamedBuiltin {
    const char* name;
    BuiltinFunctionHandler handler;
    int32_t argumentCount;
};
