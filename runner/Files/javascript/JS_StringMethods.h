#pragma once
// The String standard object: the constructor called as a function,
// fromCharCode and the String prototype's methods. Positions and lengths
// count UTF-16 code units, except split and replace, which work on the bytes
// of the UTF-8 text.

#include "Files/javascript/JS_Object.h"

// Builds the String prototype and constructor and sets global "String".
void JS_InitString();

// ToNumber, then 0 for zero, infinities and NaN, else the value truncated and taken modulo 2^16.
uint16_t JS_ToUint16(const ScriptValue* value);

void JS_String_call(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_fromCharCode(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_valueOf(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_charAt(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_charCodeAt(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_concat(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_indexOf(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_lastIndexOf(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_localeCompare(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_replace(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_slice(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_split(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_substring(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_toLowerCase(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_toUpperCase(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_trim(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
