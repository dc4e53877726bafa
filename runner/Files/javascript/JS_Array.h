#pragma once
// Array objects: a plain object of class "Array" whose elements live in an
// element store (a bare object in its value slot 1: the store's slots are
// the elements, its slot count the length; unset slots are holes). "length"
// is an accessor pair over JS_Array_GetLength and JS_Array_SetLength. The
// prototype's methods belong to the standard objects.

#include "Files/javascript/JS_Object.h"

// How far one step may grow an element count (a length written, `new Array(n)`,
// the arguments apply spreads): past it the RangeError below, never memory out
// of proportion to the script.
constexpr int64_t kJSMaxElementGrowth = 65536;
constexpr const char* kJSInvalidLengthText = "Invalid array length";

// A new Array of n holes (the arguments are not read).
void JS_CreateArrayObject(ScriptValue* result, CInstance* self, CInstance* other, int32_t n, ScriptValue* args);
// The "[[GetOwnProperty]]" of Arrays: an index name reads its element, any other name the default hook.
void JS_ArrayGetOwnProperty(VxObjectBase* object, ScriptValue* result, const char* name);
// Array.prototype.toString: this's "join" when callable, else Object.prototype.toString.
void JS_Array_toString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// The "length" accessor: the element count; a new count drops or adds (undefined) elements.
void JS_Array_GetLength(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Array_SetLength(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
