#pragma once
// Typed readers of built-in arguments: the argument rules of the whole script
// library. A wrong kind is reported through the run-time error reporter with
// the running built-in's name, then the listed fallback is returned.

#include <cstdint>

#include "Files/Code/Code_Value.h"

// A real, 32- or 64-bit integer or boolean: the kinds the number getters read without an error.
bool Arg_IsNumber(const ScriptValue& value);

double Arg_GetReal(const ScriptValue* args, int32_t n);
float Arg_GetFloat(const ScriptValue* args, int32_t n);
int32_t Arg_GetInt32(const ScriptValue* args, int32_t n);
uint32_t Arg_GetUint32(const ScriptValue* args, int32_t n);
int64_t Arg_GetInt64(const ScriptValue* args, int32_t n);
bool Arg_GetBool(const ScriptValue* args, int32_t n);
// Reals truncated, pointers as their full address; -1 after an error.
int64_t Arg_GetNumberOrPointer(const ScriptValue* args, int32_t n);
// The text of a string argument (null for a string without a record); an
// object gives null without an error.
const char* Arg_GetString(const ScriptValue* args, int32_t n);

// The running built-in's name for error texts ("" before the first call).
const char* Arg_CurrentBuiltinName();

// The number an object converts to; the object runtime installs it (NaN until then).
using ObjectToNumberHook = double (*)(const ScriptValue* object);
void Arg_SetObjectToNumberHook(ObjectToNumberHook hook);
