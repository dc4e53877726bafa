#pragma once
// The object runtime's property model: every script object is a VxObjectBase
// and every property a ScriptValue whose flags word carries the attributes
// (PropertyAttributes). A property lives in the object's value slot when its
// name has an instance-variable slot in range, else among its named members.
// Internal properties ("[[Prototype]]", "[[Class]]", hooks ...) are named
// members with bracketed names.
//
// An accessor property is an object value whose object has the kind
// VXOBJECT_ACCESSOR_PAIR: slot 0 the getter, slot 1 the setter, each unset or
// a function object held with kind VALUE_ACCESSOR.
//
// Conversions, natives and calls answer with a JSResult: 0 done, 1 the value
// could not be converted (the caller throws its own TypeError), 2 a script
// exception is pending (JS_Exception.h); the caller stops at once.
// Main thread only.

#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Value.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/javascript/JS_Names.h"

enum JSResult : int32_t {
    JS_DONE = 0,
    JS_NOT_CONVERTED = 1,
    JS_THROWN = 2,
};

// Natives have the built-in handler signature (result, this, other, argc, args).
using JSNative = BuiltinFunctionHandler;
// "[[GetOwnProperty]]": writes the own property (unset when there is none).
using JSGetOwnPropertyHook = void (*)(VxObjectBase* object, ScriptValue* result, const char* name);
// "[[DefineOwnProperty]]": 1 stored or unchanged; rejected: 2 with the throw flag, else 0.
using JSDefineOwnPropertyHook = int32_t (*)(VxObjectBase* object, const char* name, const ScriptValue* descriptor,
                                            bool throwFlag);
// "[[Delete]]": result becomes a bool.
using JSDeleteHook = void (*)(VxObjectBase* object, ScriptValue* result, const char* name, bool throwFlag);
// "[[HasInstance]]": 1 an instance, 0 not, 2 the function has no prototype object.
using JSHasInstanceHook = int32_t (*)(VxObjectBase* function, const ScriptValue* value);

// The Error kinds, in the order of their prototypes below.
enum JSErrorKind : int32_t {
    JS_ERROR_PLAIN = 0,
    JS_ERROR_EVAL,
    JS_ERROR_RANGE,
    JS_ERROR_REFERENCE,
    JS_ERROR_SYNTAX,
    JS_ERROR_TYPE,
    JS_ERROR_URI,
    JS_ERROR_KIND_COUNT,
};
// "Error", "EvalError", ... by kind.
const char* JS_ErrorKindName(JSErrorKind kind);

// The standard prototypes new objects take their "[[Prototype]]" from. The
// standard-object set-up fills them; until then (and in games without the
// object model) they are null and the objects made get a prototype member
// that refers to no object, which ends every chain walk.
struct JSPrototypes {
    VxObjectBase* object = nullptr;
    VxObjectBase* function = nullptr;
    VxObjectBase* array = nullptr;
    VxObjectBase* string = nullptr;
    VxObjectBase* number = nullptr;
    VxObjectBase* boolean = nullptr;
    VxObjectBase* date = nullptr;
    VxObjectBase* error[JS_ERROR_KIND_COUNT] = {};
};
extern JSPrototypes g_JSPrototypes;
// Marks the prototypes in a collection: what new objects refer to stays alive.
void JS_MarkPrototypes(void* context);

// Prototype chains are walked at most this far: a cycle never hangs the runner.
constexpr int32_t kJSMaxChainDepth = 4096;

// --- values ---

// A value of a kind without payload (unset, null, undefined).
inline ScriptValue JS_EmptyValue(uint32_t kind) {
    ScriptValue v;
    v.v64 = 0;
    v.flags = 0;
    v.kind = kind;
    return v;
}
inline ScriptValue JS_UnsetValue() { return JS_EmptyValue(VALUE_UNSET); }
inline ScriptValue JS_ObjectValue(VxObjectBase* object, uint32_t flags = 0) {
    ScriptValue v;
    v.v64 = 0;
    v.obj = object;
    v.flags = flags;
    v.kind = VALUE_OBJECT;
    return v;
}
inline ScriptValue JS_NullValue() { return JS_EmptyValue(VALUE_NULL); }
// Releases the value and makes it unset.
void JS_SetUnset(ScriptValue* value);
// Releases the value and makes it the object value (flags 0).
void JS_SetObject(ScriptValue* value, VxObjectBase* object);
// Releases the value and makes it a bool.
void JS_SetBool(ScriptValue* value, bool truth);
// Copy with references, flags included; a function reference keeps its target.
void JS_Assign(ScriptValue* target, const ScriptValue& source);
// The object a value refers to: kind object with a non-null payload, else null.
inline VxObjectBase* JS_AsObject(const ScriptValue& value) {
    return value.Kind() == VALUE_OBJECT ? value.obj : nullptr;
}

// Argument n of a native, undefined when the call passed fewer.
inline const ScriptValue* JS_Arg(int32_t argc, const ScriptValue* args, int32_t n) {
    static const ScriptValue s_Undefined = JS_EmptyValue(VALUE_UNDEFINED);
    return n >= 0 && n < argc && args != nullptr ? &args[n] : &s_Undefined;
}

// The text of a string value; "" for a string without a record and for every other kind.
inline const char* JS_TextOf(const ScriptValue* value) {
    const char* text = ScriptValue_GetText(value);
    return text != nullptr ? text : "";
}

// A value released at the end of its scope (natives' temporaries).
struct JSLocalValue {
    ScriptValue v = JS_UnsetValue();
    JSLocalValue() = default;
    JSLocalValue(const JSLocalValue&) = delete;
    JSLocalValue& operator=(const JSLocalValue&) = delete;
    ~JSLocalValue() { ScriptValue_Free(&v); }
    const char* Text() const { return JS_TextOf(&v); }
};

// The interpreter and the natives carry "this" in their instance parameters:
// any script object travels there. CInstance keeps VxObjectBase at its start,
// so the pointer is the same; these casts never look at the dynamic type.
inline CInstance* JS_AsInstance(VxObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
inline VxObjectBase* JS_ThisObject(CInstance* self) { return reinterpret_cast<VxObjectBase*>(self); }

// --- members ---
// Each lookup by name also takes a HashedName (JS_Names.h): the runtime's
// fixed names go that way, so their texts are never hashed at a lookup.

// The named member of that name, or null.
VariableListEntry* JS_FindMember(const VxObjectBase* object, const char* name);
VariableListEntry* JS_FindMember(const VxObjectBase* object, const HashedName& name);
// The value slot the name maps to on this object (in range), or null.
ScriptValue* JS_FindSlot(VxObjectBase* object, const char* name);
// The own property's storage: the named member, else the slot in range; null when neither.
ScriptValue* JS_FindOwnStorage(VxObjectBase* object, const char* name, VariableListEntry** member = nullptr);
ScriptValue* JS_FindOwnStorage(VxObjectBase* object, const HashedName& name);
// The object "[[Prototype]]" refers to, or null.
VxObjectBase* JS_GetPrototypeObject(const VxObjectBase* object);
// The text of the own "[[Class]]", or null.
const char* JS_GetClass(const VxObjectBase* object);
bool JS_HasClass(const VxObjectBase* object, const char* className);
// The payload of the nearest member of that name along the chain that is non-null; null when none.
void* JS_FindHook(const VxObjectBase* object, const char* name);
void* JS_FindHook(const VxObjectBase* object, const HashedName& name);
// The payload of the own member of that name when it is a pointer value, else null (present reports whether one exists).
void* JS_OwnPointer(const VxObjectBase* object, const char* name, bool* present = nullptr);
void* JS_OwnPointer(const VxObjectBase* object, const HashedName& name, bool* present = nullptr);

// --- making objects ---

// A new plain object: the instance-variable slot count, every slot unset.
VxObjectBase* JS_NewBareObject();
// A new plain object with the Object prototype, class "Object", extensible and the default hooks.
VxObjectBase* JS_NewObject();
// The native form of JS_NewObject: ignores everything but the result.
void JS_CreateObject(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// A bare object holding "constructor" = owner (flags 6) and "[[Prototype]]" = the Object prototype,
// stored in the owner's value slot 0 with the given flags.
void JS_AttachPrototypeSlot(VxObjectBase* owner, uint32_t slotFlags);
// The prototype member: the object, or a member that refers to no object.
void JS_SetPrototype(VxObjectBase* object, VxObjectBase* prototype);
// Grows the object's value slots to at least n (new ones unset): Array and
// Arguments objects keep their element store in slot 1 whatever the game's
// instance-variable count.
void JS_EnsureSlots(VxObjectBase* object, int32_t n);
// A new accessor pair: two unset slots.
VxObjectBase* JS_NewAccessorPairObject();

// Object.prototype.toString: "[object <Class>]" ("Object" for an object without a class).
void JS_Object_toString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// --- classification ---

bool JS_ObjectIsCallable(const VxObjectBase* object);
bool JS_IsCallable(const ScriptValue* value);
bool JS_IsAccessorPair(const ScriptValue* value);
bool JS_IsDataDescriptor(const ScriptValue* value);
bool JS_IsAccessorDescriptor(const ScriptValue* value);
bool JS_IsGenericDescriptor(const ScriptValue* value);
bool JS_IsNonFinite(double d);
bool JS_IsPrimitive(const ScriptValue* value);
