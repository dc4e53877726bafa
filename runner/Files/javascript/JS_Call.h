#pragma once
// Calls in the object runtime: a function is an object carrying
// "[[Call_Script]]" (a script of the loaded bytecode), "[[Call_Cpp]]" (a
// native) or "[[Call_Cpp_Builtin]]" (a built-in variable's getter or setter).
// Here are [[Call]], getter and setter calls, construction of script
// functions, instanceof, and the makers of function, accessor and arguments
// objects. A script function keeps its prototype object in value slot 0.

#include <cstdint>

#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Object.h"

// One depth bound for every native recursion of the object runtime: calls
// of function values (so toString and valueOf chains, the joins of Arrays
// inside Arrays, sort comparators and the callback walks) and getter and
// setter calls each take a level. Past kJSNativeDepthLimit levels the interpreter's
// "Stack overflow..." report names the running code and every run ends; until
// the outermost level has returned each further level is refused.
constexpr int32_t kJSNativeDepthLimit = 256;

class JSNativeLevel {
public:
    JSNativeLevel();
    ~JSNativeLevel();
    JSNativeLevel(const JSNativeLevel&) = delete;
    JSNativeLevel& operator=(const JSNativeLevel&) = delete;
    // False: the level was refused, and the caller must return at once.
    bool Entered() const { return entered_; }

private:
    bool entered_;
};

// True when a JSNativeLevel made now would be entered.
bool JS_NativeLevelFree();

// [[Call]]: JS_THROWN when an exception is pending afterwards (or the call
// was refused past the depth bound), else JS_DONE.
int32_t JS_CallFunction(VxObjectBase* thisObject, ScriptValue* result, VxObjectBase* function, int32_t argc,
                        ScriptValue* args);
// JS_CallFunction for an object value; JS_NOT_CONVERTED for anything else.
int32_t JS_CallValue(VxObjectBase* thisObject, ScriptValue* result, const ScriptValue* function, int32_t argc,
                     ScriptValue* args);
void JS_CallGetter(VxObjectBase* thisObject, ScriptValue* result, const ScriptValue* pair);
void JS_CallSetter(VxObjectBase* thisObject, const ScriptValue* value, const ScriptValue* pair);

// [[Construct]] of script functions (args[...] are the constructor's arguments).
void JS_ConstructScriptFunction(ScriptValue* result, CInstance* function, CInstance* other, int32_t argc,
                                ScriptValue* args);
int32_t JS_HasInstance(VxObjectBase* function, const ScriptValue* value);

// "@@script_ref@@": a script function object for the script id in args[0].
void JS_CreateScriptFunction(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// A function object on a built-in variable accessor ("[[Call_Cpp_Builtin]]").
VxObjectBase* JS_CreateNativeFunction(BuiltinVariableAccessor native, int32_t length);
// An accessor pair over a built-in variable's getter and setter (missing ones leave their slot unset).
VxObjectBase* JS_CreateNativeAccessor(BuiltinVariableAccessor getter, BuiltinVariableAccessor setter);
// The accessor pair the instances share for one built-in variable: made once
// and handed out again while it lives (the pairs and their functions hold no
// per-instance state, and one per instance would cost every instance hundreds
// of objects); made anew once the collector has freed it.
VxObjectBase* JS_SharedNativeAccessor(BuiltinVariableAccessor getter, BuiltinVariableAccessor setter);
// A function object on a native ("[[Call_Cpp]]"); with construct, `new` makes a plain object.
VxObjectBase* JS_NewFunctionObject(JSNative handler, int32_t argumentCount, bool construct);
// An accessor pair of two native function objects.
VxObjectBase* JS_NewAccessorPair(JSNative getter, JSNative setter);
// The arguments object of a call: "length" the argument count, elements max(function length, argc).
VxObjectBase* JS_CreateArgumentsObject(VxObjectBase* function, int32_t argc, const ScriptValue* args, bool strict);

// The instance services' accessor hooks: read and write through an accessor pair.
bool JS_AccessorGet(VxObjectBase* pair, ScriptValue* out);
void JS_AccessorSet(VxObjectBase* pair, const ScriptValue* value);
