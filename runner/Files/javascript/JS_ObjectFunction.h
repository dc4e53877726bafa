#pragma once
// The Object and Function standard objects: their constructors, prototypes
// and methods, and the core-side methods of the Object prototype.

#include "Files/javascript/JS_Object.h"

// Function prototype and constructor (first step of the set-up).
void JS_InitFunction();
// Object prototype and constructor; the Function prototype's chain then ends at it.
void JS_InitObject();

// The Object constructor as a function and under `new`.
void JS_Object_call(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Object prototype methods (this = self).
void JS_Object_toLocaleString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_valueOf(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_hasOwnProperty(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_propertyIsEnumerable(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc,
                                    ScriptValue* args);
void JS_Object_isPrototypeOf(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Function prototype methods.
void JS_Function_toString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Function_apply(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Function_call(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
