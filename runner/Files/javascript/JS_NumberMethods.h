#pragma once
// The Number and Boolean standard objects: the Number constructor called as
// a function, its constants, the Number prototype's formatting methods and
// the Boolean prototype's two methods.

#include "Files/javascript/JS_Object.h"

// Builds the Boolean prototype and constructor and sets global "Boolean".
void JS_InitBoolean();
// Builds the Number prototype, constructor and constants and sets global "Number".
void JS_InitNumber();

void JS_Number_call(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Number_toString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Number_toLocaleString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc,
                              ScriptValue* args);
void JS_Number_valueOf(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Number_toFixed(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Number_toExponential(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc,
                             ScriptValue* args);
void JS_Number_toPrecision(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

void JS_Boolean_toString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Boolean_valueOf(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
