// The Object and Function standard objects. Sections: Object prototype
// methods; Object constructor methods; Function prototype methods; set-up.

#include "Files/javascript/JS_ObjectFunction.h"

#include <cstdio>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_ArrayPlain.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Global.h"
#include "Files/javascript/JS_Internals.h"
#include "Files/javascript/JS_Iterator.h"
#include "Files/javascript/JS_Property.h"
#include "Platform/MemoryManager.h"

namespace {

// Leaves a pending TypeError and returns normally, so a caller must leave its own steps straight
// after it and release its temporaries on the way out.
void NoMessage() { JS_ThrowTypeError("NoMessage"); }

// Argument 0 as an object, or null after TypeError "NoMessage".
VxObjectBase* ObjectArgument(int32_t argc, ScriptValue* args) {
    // args[0] is read just when argc says it exists. A primitive, null, undefined or an object
    // value without a payload all end in the TypeError, so callers need nothing more than a null
    // check followed by a return.
    VxObjectBase* o = argc > 0 ? JS_AsObject(args[0]) : nullptr;
    if (o == nullptr) NoMessage();
    return o;
}

// The own property named by ToString of argument 0; false when an exception is pending.
bool OwnPropertyOfArgument(VxObjectBase* object, int32_t argc, ScriptValue* args, ScriptValue* property) {
    // A name that cannot be converted (JS_NOT_CONVERTED) still returns true and leaves the
    // property as the caller set it. The caller therefore passes an unset value, which then reads
    // as "no such property", and frees it whatever the answer.
    ScriptValue name = JS_UnsetValue();
    const int32_t rc = JS_ToString(&name, JS_Arg(argc, args, 0));
    if (rc == JS_DONE && object != nullptr) JS_GetOwnProperty(object, property, JS_TextOf(&name));
    ScriptValue_Free(&name);
    return rc != JS_THROWN;
}

// The this value apply and call pass, from argument 0 (*holder keeps a wrapper alive).
VxObjectBase* ThisArgument(int32_t argc, ScriptValue* args, ScriptValue* holder) {
    // An object is passed through as it is. A primitive is wrapped, so f.call(5) runs with a
    // wrapper object that *holder owns; the caller frees the holder after the call has returned,
    // not before. A missing, null or undefined argument, or a failed wrap, falls back to the
    // current scope object.
    const ScriptValue* v = JS_Arg(argc, args, 0);
    if (v->Kind() == VALUE_OBJECT) return v->obj;
    if (JS_IsPrimitive(v) && F_JS_ToObject(holder, v) == 0 && holder->obj != nullptr) return holder->obj;
    return JS_CurrentScopeObject();
}

bool Callable(VxObjectBase* function) { return function != nullptr && JS_ObjectIsCallable(function); }

// Own names of O with the filter (0 all, 1 enumerable), counted or stored into the store.
int32_t OwnNames(VxObjectBase* object, uint32_t filter, VxObjectBase* store) {
    // Runs in two modes: with a null store it just counts, with a store it also writes name n into
    // slot n. The returned count goes on past the end of the store, so it can be larger than the
    // number of names written.
    JSPropertyIterator* it = JS_NewPropertyIterator(object, filter, false);
    ScriptValue name = JS_UnsetValue();
    int32_t n = 0;
    while (it->Next(&name)) {
        // The slot bound keeps the second pass inside the array even if the walk yields more names
        // than the first pass counted.
        if (store != nullptr && n < store->m_SlotCount) {
            JS_Assign(&store->m_pSlots[n], name);
            // JS_Assign copies the flags of the source too, so the element's own attributes are
            // set after the copy.
            store->m_pSlots[n].flags = PROPERTY_ALL;
        }
        ++n;
    }
    ScriptValue_Free(&name);
    JS_FreePropertyIterator(it);
    return n;
}

void NamesArray(ScriptValue* result, int32_t argc, ScriptValue* args, uint32_t filter) {
    VxObjectBase* o = ObjectArgument(argc, args);
    if (o == nullptr) return;
    // The object is walked twice: once to learn the length the array is created with, then again
    // to fill its element store. On a bad argument the result stays untouched and the TypeError is
    // pending.
    const int32_t n = OwnNames(o, filter, nullptr);
    JS_CreateArrayObject(result, nullptr, nullptr, n, nullptr);
    OwnNames(o, filter, JS_ElementStore(result->obj));
}

// The second character is looked at only when the first is '[', so an empty name is never read
// past its terminator. "[[Class]]" is internal, "[a]" is an ordinary name.
bool IsInternalName(const char* name) { return name[0] == '[' && name[1] == '['; }

// seal (mask 2) and freeze (mask 6).
void Restrict(ScriptValue* result, int32_t argc, ScriptValue* args, uint32_t mask) {
    // Clears the mask bits on each own property by redefining it with reduced flags, and makes the
    // object non-extensible last. With flags 7, seal leaves 7 & ~2 = 5 and freeze leaves 7 & ~6 =
    // 1. A refused definition stops the walk, keeps the restrictions already made and leaves the
    // result unset by this function.
    VxObjectBase* o = ObjectArgument(argc, args);
    if (o == nullptr) return;
    JSPropertyIterator* it = JS_NewPropertyIterator(o, 0, false);
    ScriptValue name = JS_UnsetValue(), d = JS_UnsetValue();
    bool rejected = false;
    while (!rejected && it->Next(&name)) {
        const char* text = JS_TextOf(&name);
        // The runtime's own members share the member list with script properties. Restricting them
        // would also hit "[[Extensible]]", which is written further down.
        if (IsInternalName(text)) continue;
        JS_GetOwnProperty(o, &d, text);
        if (d.Kind() == VALUE_UNSET) continue;
        d.flags &= ~mask;
        // The throw flag makes a refusal come back as 2. The default definition is called directly
        // here, not through JS_DefineOwnProperty.
        rejected = JS_DefineOwnPropertyDefault(o, text, &d, true) == 2;
    }
    ScriptValue_Free(&name);
    ScriptValue_Free(&d);
    JS_FreePropertyIterator(it);
    if (rejected) {
        // An Array refused part way stays extensible with some of its elements
        // restricted: a rare state, which the plain writes leave to the generic
        // steps for good.
        JS_NoteIndexProperty(o, "0");
        // A refused definition may already have thrown; the generic TypeError must not replace
        // that exception.
        if (!g_JSException.pending) NoMessage();
        return;
    }
    // The walk lists no element kept apart (far past an Array's length): those take the mask here.
    if (VxObjectBase* store = JS_HasClass(o, "Array") ? JS_ElementStore(o) : nullptr) {
        // These entries are changed in place, without a definition step, from the last member back
        // through the previous links. It runs after the walk has succeeded, so a refusal above
        // leaves them as they were.
        for (VariableListEntry* e = store->m_pMembers->m_pLast; e != nullptr; e = e->previous) e->value.flags &= ~mask;
    }
    // Comes after the loop so that an object whose restriction was refused is not marked
    // non-extensible as well.
    o->AddBoolProperty("[[Extensible]]", false, 0);
    JS_SetObject(result, o);
}

// isSealed (frozen false) and isFrozen (frozen true).
void Test(ScriptValue* result, int32_t argc, ScriptValue* args, bool frozen) {
    // The answer starts as true and the first listed property that fails the check ends the walk.
    // Extensibility is combined at the end, so an extensible object answers false even when it has
    // no properties at all.
    VxObjectBase* o = ObjectArgument(argc, args);
    if (o == nullptr) return;
    JSPropertyIterator* it = JS_NewPropertyIterator(o, PROPERTY_ENUMERABLE, false);
    ScriptValue name = JS_UnsetValue(), d = JS_UnsetValue();
    bool answer = true;
    while (answer && it->Next(&name)) {
        JS_GetOwnProperty(o, &d, JS_TextOf(&name));
        if ((d.flags & PROPERTY_CONFIGURABLE) != 0) answer = false;
        // The writable bit counts for data properties alone: an accessor pair has no stored value
        // to protect, so a frozen object may hold one whatever that bit says.
        if (frozen && JS_IsDataDescriptor(&d) && (d.flags & PROPERTY_WRITABLE) != 0) answer = false;
    }
    ScriptValue_Free(&name);
    ScriptValue_Free(&d);
    JS_FreePropertyIterator(it);
    JS_SetBool(result, answer && !JS_IsExtensible(o));
}

// --- Object constructor methods ---

void GetPrototypeOf(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ObjectArgument(argc, args);
    if (o == nullptr) return;
    // Reads the member itself instead of JS_GetPrototypeObject, so a null prototype comes back as
    // the null value stored there. The flags are cleared because they describe the "[[Prototype]]"
    // member, not the value handed to the script.
    if (const VariableListEntry* e = JS_FindMember(o, kJSNamePrototype)) {
        JS_Assign(result, e->value);
        result->flags = 0;
    }
}

void GetOwnPropertyDescriptor(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ObjectArgument(argc, args);
    if (o == nullptr) return;
    ScriptValue name = JS_UnsetValue();
    const int32_t rc = JS_ToString(&name, JS_Arg(argc, args, 1));
    // The two failures differ: JS_NOT_CONVERTED has thrown nothing yet, so the TypeError is made
    // here, while JS_THROWN already has its exception pending and just falls through to the
    // release.
    if (rc == JS_NOT_CONVERTED) JS_ThrowTypeError("Could not convert property name to a string");
    if (rc == JS_DONE) {
        ScriptValue d = JS_UnsetValue();
        // For an absent property the value stays unset, and JS_FromPropertyDescriptor receives it
        // in that state.
        JS_GetOwnProperty(o, &d, JS_TextOf(&name));
        JS_FromPropertyDescriptor(result, &d);
        ScriptValue_Free(&d);
    }
    ScriptValue_Free(&name);
}

void GetOwnPropertyNames(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    NamesArray(result, argc, args, 0);
}

void Keys(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    NamesArray(result, argc, args, PROPERTY_ENUMERABLE);
}

// One name with its converted descriptor, kept between the two phases of DefineProperties. Both
// values are owned by the item and released there.
struct DescriptorItem {
    ScriptValue name;
    ScriptValue descriptor;
};

// Object.defineProperties on o: every descriptor converted before the first definition.
void DefineProperties(VxObjectBase* o, const ScriptValue* properties) {
    // Works in two phases: collect and convert all the descriptors, then define them in order. A
    // bad descriptor thus leaves o unchanged, but a definition refused in the second phase does
    // not undo those made before it. Failure is reported through the pending exception alone.
    ScriptValue props = JS_UnsetValue();
    if (JS_ToObjectNoWrap(&props, properties) != 0 || props.obj == nullptr) {
        ScriptValue_Free(&props);
        return NoMessage();
    }
    // The count sizes the item array; at least one item is allocated so that the size is never
    // zero.
    const int32_t count = OwnNames(props.obj, PROPERTY_ENUMERABLE, nullptr);
    auto* items = static_cast<DescriptorItem*>(
        MemoryManager_Alloc(sizeof(DescriptorItem) * static_cast<size_t>(count > 0 ? count : 1), __FILE__, __LINE__, true));
    int32_t used = 0;
    bool failed = false;
    JSPropertyIterator* it = JS_NewPropertyIterator(props.obj, PROPERTY_ENUMERABLE, false);
    ScriptValue name = JS_UnsetValue(), v = JS_UnsetValue();
    // JS_Get can run a script getter, which may add properties to the object being walked. The
    // used < count test keeps the items inside the array in that case.
    while (!failed && used < count && it->Next(&name)) {
        JS_Get(props.obj, &v, JS_TextOf(&name));
        if (g_JSException.pending) {
            failed = true;
            break;
        }
        // A property that has gone by the time it is read is skipped without using up an item, so
        // used may end below count.
        if (v.Kind() == VALUE_UNSET) continue;
        DescriptorItem& item = items[used];
        // Both values become unset before anything else touches them, because the release loop
        // frees both, including a descriptor whose conversion failed.
        item.name = JS_UnsetValue();
        item.descriptor = JS_UnsetValue();
        JS_Assign(&item.name, name);
        // Counted before the conversion, so that an item whose descriptor is rejected is still
        // among those released at the end.
        ++used;
        if (JS_ToPropertyDescriptor(&item.descriptor, &v) != 0) {
            failed = true;
            NoMessage();
        }
    }
    JS_FreePropertyIterator(it);
    ScriptValue_Free(&name);
    ScriptValue_Free(&v);
    // Skipped entirely when collecting failed; this is what keeps o untouched by a partly valid
    // set of descriptors.
    for (int32_t i = 0; !failed && i < used; ++i) {
        if (JS_DefineOwnProperty(o, JS_TextOf(&items[i].name), &items[i].descriptor, true) == 2) {
            failed = true;
            if (!g_JSException.pending) NoMessage();
        }
    }
    // Runs on success and on failure alike, and covers exactly the items that were initialised.
    for (int32_t i = 0; i < used; ++i) {
        ScriptValue_Free(&items[i].name);
        ScriptValue_Free(&items[i].descriptor);
    }
    MemoryManager_Free(items);
    ScriptValue_Free(&props);
}

void Create(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const ScriptValue* proto = JS_Arg(argc, args, 0);
    // Null is a valid prototype, but undefined, a primitive or a missing argument is not.
    if (argc < 1 || (proto->Kind() != VALUE_OBJECT && proto->Kind() != VALUE_NULL)) return NoMessage();
    VxObjectBase* o = JS_NewObject();
    // JS_NewObject links the Object prototype first; this replaces it. For a null argument
    // JS_AsObject gives null, and the member then refers to no object, which ends chain walks
    // there.
    JS_SetPrototype(o, JS_AsObject(*proto));
    // The new object is stored in the result before the properties are defined, since reading
    // those can run script. If that step throws, the result still holds the object while the
    // exception is pending.
    JS_SetObject(result, o);
    if (argc >= 2) DefineProperties(o, &args[1]);
}

void DefineProperty(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ObjectArgument(argc, args);
    if (o == nullptr) return;
    ScriptValue name = JS_UnsetValue(), d = JS_UnsetValue();
    // The name is converted before the descriptor is looked at, so when both are bad it is the
    // name's error that is reported. The result becomes the object only after the definition was
    // accepted.
    const int32_t rc = JS_ToString(&name, JS_Arg(argc, args, 1));
    if (rc == JS_NOT_CONVERTED) {
        NoMessage();
    } else if (rc == JS_DONE) {
        if (JS_ToPropertyDescriptor(&d, JS_Arg(argc, args, 2)) != 0) {
            NoMessage();
        } else if (JS_DefineOwnProperty(o, JS_TextOf(&name), &d, true) == 2) {
            if (!g_JSException.pending) NoMessage();
        } else {
            JS_SetObject(result, o);
        }
    }
    ScriptValue_Free(&name);
    ScriptValue_Free(&d);
}

void DefinePropertiesMethod(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ObjectArgument(argc, args);
    if (o == nullptr) return;
    DefineProperties(o, JS_Arg(argc, args, 1));
    // DefineProperties returns nothing, so the pending flag is the one sign that it failed.
    if (!g_JSException.pending) JS_SetObject(result, o);
}

void Seal(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Restrict(result, argc, args, PROPERTY_CONFIGURABLE);
}

void Freeze(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Restrict(result, argc, args, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
}

void PreventExtensions(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ObjectArgument(argc, args);
    if (o == nullptr) return;
    // Existing properties keep their attributes; this is the difference from seal and freeze.
    o->AddBoolProperty("[[Extensible]]", false, 0);
    JS_SetObject(result, o);
}

void IsSealed(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Test(result, argc, args, false);
}

void IsFrozen(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Test(result, argc, args, true);
}

void IsExtensible(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* o = ObjectArgument(argc, args);
    if (o == nullptr) return;
    // Unlike a bad argument, a missing member is reported as a runtime error and not as a script
    // exception, and the result is left alone.
    const VariableListEntry* e = JS_FindMember(o, kJSNameExtensible);
    if (e == nullptr) {
        VM_RuntimeError("%s", "Object is missing [[Extensible]] this should not happen");
        return;
    }
    JS_SetBool(result, JS_ToBoolean(&e->value));
}

// One row of a method table: the script name, the native behind it, and the number passed to
// JS_DefineMethod as the method's length.
struct MethodEntry {
    const char* name;
    JSNative handler;
    int32_t length;
};

// These go on the Object constructor itself, so the natives take the object they work on from
// argument 0 and ignore "this".
const MethodEntry kConstructorMethods[] = {
    {"getPrototypeOf", GetPrototypeOf, 1},                      // (O)
    {"getOwnPropertyDescriptor", GetOwnPropertyDescriptor, 2},  // (O, P)
    {"getOwnPropertyNames", GetOwnPropertyNames, 1},            // (O)
    {"create", Create, 2},                                      // (O, Properties)
    {"defineProperty", DefineProperty, 3},                      // (O, P, Attributes)
    {"defineProperties", DefinePropertiesMethod, 2},            // (O, Properties)
    {"seal", Seal, 1},                                          // (O)
    {"freeze", Freeze, 1},                                      // (O)
    {"preventExtensions", PreventExtensions, 1},                // (O)
    {"isSealed", IsSealed, 1},                                  // (O)
    {"isFrozen", IsFrozen, 1},                                  // (O)
    {"isExtensible", IsExtensible, 1},                          // (O)
    {"keys", Keys, 1},                                          // (O)
};

// These go on the Object prototype and are reached through the chain by objects that inherit from
// it, so they work on "this".
const MethodEntry kPrototypeMethods[] = {
    {"toString", JS_Object_toString, 0},                          // ()
    {"toLocaleString", JS_Object_toLocaleString, 0},              // ()
    {"valueOf", JS_Object_valueOf, 0},                            // ()
    {"hasOwnProperty", JS_Object_hasOwnProperty, 0},              // (V)
    {"isPrototypeOf", JS_Object_isPrototypeOf, 0},                // (V)
    {"propertyIsEnumerable", JS_Object_propertyIsEnumerable, 0},  // (V)
};

// These go on the Function prototype; for apply and call, "this" is the function to run and
// argument 0 is the "this" it will see.
const MethodEntry kFunctionMethods[] = {
    {"toString", JS_Function_toString, 0},  // ()
    {"apply", JS_Function_apply, 1},        // (thisArg, argArray)
    {"call", JS_Function_call, 1},          // (thisArg, args ...)
    {"bind", JS_Unimplemented, 0},          // (thisArg, args ...)
};

}  // namespace

// --- Object prototype methods ---

void JS_Object_toLocaleString(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    // Goes through the object's own or inherited "toString", so a script override is honoured.
    // Without a callable one, or without an object, it ends in a TypeError. The function value is
    // held until the call has returned.
    VxObjectBase* object = JS_ThisObject(self);
    ScriptValue f = JS_UnsetValue();
    if (object != nullptr) JS_GetProperty(object, &f, "toString");
    if (JS_IsCallable(&f))
        JS_CallFunction(object, result, f.obj, 0, nullptr);
    else
        NoMessage();
    ScriptValue_Free(&f);
}

void JS_Object_valueOf(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    JS_SetObject(result, JS_ThisObject(self));
}

void JS_Object_hasOwnProperty(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    // The property starts unset, so a null "this" or a name that cannot be converted answers
    // false. With an exception pending the result is not written.
    ScriptValue p = JS_UnsetValue();
    if (OwnPropertyOfArgument(JS_ThisObject(self), argc, args, &p)) JS_SetBool(result, p.Kind() != VALUE_UNSET);
    ScriptValue_Free(&p);
}

void JS_Object_propertyIsEnumerable(ScriptValue* result, CInstance* self, CInstance*, int32_t argc,
                                    ScriptValue* args) {
    ScriptValue p = JS_UnsetValue();
    if (OwnPropertyOfArgument(JS_ThisObject(self), argc, args, &p))
        JS_SetBool(result, p.Kind() != VALUE_UNSET && p.Kind() != VALUE_UNDEFINED &&
                               (p.flags & PROPERTY_ENUMERABLE) != 0);
    ScriptValue_Free(&p);
}

void JS_Object_isPrototypeOf(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    // The false answer is written first and stands for each early exit: no argument, a value that
    // is not an object, or a chain that ends without a match.
    JS_SetBool(result, false);
    const VxObjectBase* target = JS_ThisObject(self);
    const VxObjectBase* v = argc > 0 ? JS_AsObject(args[0]) : nullptr;
    if (v == nullptr) return;
    // The walk starts one step up, so an object is not reported as its own prototype. The depth
    // limit ends it when the chain is a cycle.
    v = JS_GetPrototypeObject(v);
    for (int32_t depth = 0; v != nullptr && depth < kJSMaxChainDepth; ++depth, v = JS_GetPrototypeObject(v)) {
        if (v == target) return JS_SetBool(result, true);
    }
}

// --- the Object constructor ---

void JS_Object_construct(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const ScriptValue* v = JS_Arg(argc, args, 0);
    // With no argument the switch takes the undefined case. A primitive is wrapped, an existing
    // object is returned itself and not copied, and what remains, including null and an object
    // value without a payload, falls through to a new empty object.
    switch (argc > 0 ? v->Kind() : VALUE_UNDEFINED) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
            if (F_JS_ToObject(result, v) != 0) JS_ThrowTypeError("Could not convert argument to new Object");
            return;
        case VALUE_OBJECT:
            if (v->obj != nullptr) return JS_SetObject(result, v->obj);
            break;
        default: break;
    }
    JS_SetObject(result, JS_NewObject());
}

void JS_Object_call(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    const ScriptValue* v = JS_Arg(argc, args, 0);
    // Unset is treated like undefined and null here, so a call with any of the three gives a new
    // object. Other values are converted, and a failed conversion becomes a TypeError.
    if (v->Kind() == VALUE_UNDEFINED || v->Kind() == VALUE_NULL || v->Kind() == VALUE_UNSET)
        return JS_SetObject(result, JS_NewObject());
    if (JS_ToObjectForCall(result, self, other, argc, v) != 0) NoMessage();
}

// --- Function prototype methods ---

void JS_Function_toString(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    // The class text decides, not callability: an object of another class gets a TypeError. The
    // answer is a fixed text and shows nothing of the function's name or body.
    if (!JS_HasClass(JS_ThisObject(self), "Function")) return NoMessage();
    ScriptValue_SetString(result, "function () {}");
}

void JS_Function_apply(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* function = JS_ThisObject(self);
    if (!Callable(function)) return JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
    // Holds the wrapper when the "this" argument is a primitive, so it is freed after the call at
    // the end of the function.
    ScriptValue holder = JS_UnsetValue();
    VxObjectBase* t = ThisArgument(argc, args, &holder);
    const ScriptValue* list = JS_Arg(argc, args, 1);
    // A missing, null or undefined list means a call without arguments; other values that are not
    // objects are a TypeError.
    if (list->Kind() == VALUE_UNDEFINED || list->Kind() == VALUE_NULL || list->Kind() == VALUE_UNSET) {
        JS_CallFunction(t, result, function, 0, nullptr);
    } else if (VxObjectBase* source = JS_AsObject(*list)) {
        ScriptValue lengthValue = JS_UnsetValue();
        // Any object with a length will do, not just an Array. The length is read once, so a
        // getter that changes it later does not move the bound; an object without one counts as
        // length 0.
        JS_Get(source, &lengthValue, "length");
        uint32_t n = 0;
        if (lengthValue.Kind() != VALUE_UNSET) n = Arg_GetUint32(&lengthValue, 0);
        ScriptValue_Free(&lengthValue);
        // The length comes from the script, so it has to pass these checks before memory is
        // allocated for it. When one of them refuses, the function is not called.
        if (!g_JSException.pending && JS_ElementCountAllowed(n) && VM_NativeSteps(n)) {
            auto* values = static_cast<ScriptValue*>(MemoryManager_Alloc(
                sizeof(ScriptValue) * (n > 0 ? n : 1), __FILE__, __LINE__, true));
            char key[16];
            bool thrown = false;
            for (uint32_t i = 0; i < n; ++i) {
                // Each slot is made unset even after a failure, because the release loop below
                // frees all n of them.
                values[i] = JS_UnsetValue();
                if (!thrown && !VM_NativeSteps(0)) thrown = true;  // a quit, or the run ended
                if (thrown) continue;
                // The largest 32-bit index has ten digits, so the key and its terminator fit in
                // the 16 bytes.
                std::snprintf(key, sizeof key, "%u", i);
                JS_Get(source, &values[i], key);
                // A list with length 3 and just element 0 set passes three arguments, the last two
                // undefined.
                if (values[i].Kind() == VALUE_UNSET) values[i] = ScriptValue_Undefined();  // a missing element
                thrown = g_JSException.pending;
            }
            // Reading an element may have thrown; then the function must not run, but the values
            // are still released.
            if (!thrown) JS_CallFunction(t, result, function, static_cast<int32_t>(n), values);
            for (uint32_t i = 0; i < n; ++i) ScriptValue_Free(&values[i]);
            MemoryManager_Free(values);
        }
    } else {
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
    }
    ScriptValue_Free(&holder);
}

void JS_Function_call(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* function = JS_ThisObject(self);
    if (!Callable(function)) return JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
    ScriptValue holder = JS_UnsetValue();
    VxObjectBase* t = ThisArgument(argc, args, &holder);
    // Drops the "this" argument and passes the rest in place: f.call(t, 1, 2) gives a count of 2
    // starting at args + 1. With nothing after it, the count is 0 and the pointer null.
    JS_CallFunction(t, result, function, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
    ScriptValue_Free(&holder);
}

// --- set-up ---

void JS_InitFunction() {
    // May run before the Object prototype exists. The new prototype's own "[[Prototype]]" then
    // refers to no object until JS_InitObject links it.
    VxObjectBase* prototype = JS_NewObject();
    // Published before the methods are defined, so that function objects made for them can already
    // take it as their prototype.
    g_JSPrototypes.function = prototype;
    prototype->AddStringProperty("[[Class]]", "[[Function]]", 0);
    prototype->AddBoolProperty("[[Extensible]]", true, 0);
    for (const MethodEntry& m : kFunctionMethods)
        JS_DefineMethod(prototype, m.name, m.handler, m.length, kJSMethodFlags);
    prototype->AddFunctionProperty("[[Call_Cpp]]", reinterpret_cast<void*>(&JS_ReturnUndefined), 0);
    prototype->AddRealProperty("length", 0, 0);

    VxObjectBase* constructor = JS_NewBareObject();
    // The constructor is a function too, so it inherits from the same prototype it hands out, and
    // apply and call can be found on it.
    JS_SetPrototype(constructor, prototype);
    constructor->AddStringProperty("[[Class]]", "Function", 0);
    constructor->AddBoolProperty("[[Extensible]]", true, 0);
    constructor->AddFunctionProperty("[[Call_Cpp]]", reinterpret_cast<void*>(&JS_NoOp), 0);
    constructor->AddFunctionProperty("[[HasInstance]]", reinterpret_cast<void*>(&JS_HasInstance), 0);
    constructor->AddRealProperty("length", 0, 0);
    constructor->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_NoOp), 0);
    prototype->AddObjectProperty("constructor", constructor, 0);
    JS_SetConstructorPrototype(constructor, prototype, kJSMethodFlags);
    g_pGlobalObject->AddObjectProperty("Function", constructor, 0);
}

void JS_InitObject() {
    // Made before the prototype because the prototype's "constructor" member refers to it. As a
    // function object it takes the Function prototype, so JS_InitFunction needs to have run first
    // for it to be linked.
    VxObjectBase* constructor = JS_NewFunctionObject(JS_Object_call, 0, false);

    VxObjectBase* prototype = JS_NewBareObject();
    // This is the end of the standard chain, so the member holds null. A bare object is used
    // because JS_NewObject would be the one to link an Object prototype that is only now being
    // built.
    prototype->AddNullProperty("[[Prototype]]", kJSMethodFlags);
    prototype->AddStringProperty("[[Class]]", "Object", 0);
    prototype->AddBoolProperty("[[Extensible]]", true, 0);
    prototype->AddObjectProperty("constructor", constructor, kJSMethodFlags);
    for (const MethodEntry& m : kPrototypeMethods)
        JS_DefineMethod(prototype, m.name, m.handler, m.length, kJSMethodFlags);
    // Hooks are looked up along the chain and the nearest one wins, so these defaults serve
    // inheriting objects that have no hook of their own.
    prototype->AddFunctionProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyDefault), 0);
    prototype->AddFunctionProperty("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnPropertyDefault), 0);
    prototype->AddFunctionProperty("[[Delete]]", reinterpret_cast<void*>(&JS_DeleteDefault), 0);
    g_JSPrototypes.object = prototype;
    // Completes the link JS_InitFunction could not make when it ran first, so that functions also
    // reach the Object prototype's methods.
    if (g_JSPrototypes.function != nullptr) JS_SetPrototype(g_JSPrototypes.function, prototype);

    constructor->AddRealProperty("length", 1, 0);
    for (const MethodEntry& m : kConstructorMethods)
        JS_DefineMethod(constructor, m.name, m.handler, m.length, kJSMethodFlags);
    // A plain call and a construction have separate natives: JS_Object_call was given when the
    // constructor was made, and this one is found under "[[Construct]]".
    constructor->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_Object_construct), 0);
    JS_SetConstructorPrototype(constructor, prototype, kJSMethodFlags);
    g_pGlobalObject->AddObjectProperty("Object", constructor, 0);
}
