#pragma once
// The objects that wrap primitives (ToObject, `new Number` ...): Number,
// String and Boolean objects keep their value in "[[PrimitiveValue]]"; a
// String object also keeps its UTF-16 view and one index member per code
// unit, whose values its "[[GetOwnProperty]]" hook supplies. Their
// prototypes' methods belong to the standard objects.

#include "Files/javascript/JS_Object.h"

VxObjectBase* JS_NewNumberObject(double value);
VxObjectBase* JS_NewStringObject(const char* text);
VxObjectBase* JS_NewBooleanObject(bool value);

// Natives: new Boolean(value) (false without an argument), new Number(value)
// (0 without one), new String(value) ("" without one).
void JS_CreateBooleanObject(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Number_construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_String_construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// The "[[GetOwnProperty]]" of String objects: a stored member, else the
// one-character string at an index name below the unit count (flags 1).
void JS_StringGetOwnProperty(VxObjectBase* object, ScriptValue* result, const char* name);
