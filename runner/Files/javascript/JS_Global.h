#pragma once
// The standard objects of a game with the object model: the set-up that
// builds them in their fixed order, the global object's own properties, the
// `pf` object (every built-in function, named constant and global built-in
// variable, reached from the global object through its outer scope), the
// global functions, and the natives shared by several standard objects.

#include "Files/javascript/JS_Object.h"

// The whole set-up (the game-header reader calls it when the object model is on).
void JS_InitStandardObjects();
// The global object's values, global functions, class and hooks, and `pf`.
void JS_InitGlobalObject();
// The `pf` object of the last set-up, or null.
VxObjectBase* JS_BuiltinsObject();

// Defines a native function object (length `argumentCount`) under the name.
void JS_DefineMethod(VxObjectBase* object, const char* name, JSNative handler, int32_t argumentCount,
                     uint32_t flags);
// The flags of a standard object's methods: writable and configurable.
constexpr uint32_t kJSMethodFlags = PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
// One method of a standard prototype.
struct JSMethodEntry {
    const char* name;
    JSNative handler;
    int32_t length;
};
// A standard prototype: a new object of the class whose prototype is the
// Object prototype, extensible, with the methods (writable and configurable).
VxObjectBase* JS_NewStandardPrototype(const char* className, const JSMethodEntry* methods, int32_t count);
// Links a constructor and its prototype ("constructor", flags 0; value slot 0
// with slotFlags) and sets the global of the name (flags 0).
void JS_PublishConstructor(VxObjectBase* constructor, VxObjectBase* prototype, uint32_t slotFlags,
                           const char* globalName);

// A constructor's value slot 0: the prototype its [[Construct]] and [[HasInstance]] read.
void JS_SetConstructorPrototype(VxObjectBase* constructor, VxObjectBase* prototype, uint32_t flags);

// Global functions.
void JS_isNaN(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_isFinite(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_parseInt(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_parseFloat(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Every standard method the runtime names but does not provide: ReferenceError "unimplemented function".
void JS_Unimplemented(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Leaves the result as the caller prepared it (calling or constructing Function).
void JS_NoOp(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// result = undefined (calling the Function prototype).
void JS_ReturnUndefined(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
