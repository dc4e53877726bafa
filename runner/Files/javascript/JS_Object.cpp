/*
 * Provides the groundwork of the object runtime: storing values, finding own members and slots,
 * following prototype links, making objects and classifying values. An object's internal state
 * sits in members with bracketed names such as "[[Class]]", so the class, prototype and hook
 * lookups all come down to JS_FindMember, which answers null for a null object. New objects take
 * their prototype link from g_JSPrototypes at the moment they are made, so that record has to be
 * filled in before objects that depend on it are created.
 */
#include "Files/javascript/JS_Object.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Variable.h"
#include "Platform/MemoryManager.h"
#include "Files/javascript/JS_Property.h"

// These are plain pointers, so it is JS_MarkPrototypes that reports the objects behind them to the
// memory manager.
JSPrototypes g_JSPrototypes;

namespace {

// The kind is used as the index, so the order must follow JSErrorKind. Too few names would still
// compile and leave null pointers at the end.
const char* const kErrorKindNames[JS_ERROR_KIND_COUNT] = {
    "Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError",
};

}  // namespace

void JS_MarkPrototypes(void*) {
    const JSPrototypes& p = g_JSPrototypes;
    // The prototypes are listed by hand: one added to JSPrototypes must be added here too, or it
    // is not marked.
    for (VxObjectBase* o : {p.object, p.function, p.array, p.string, p.number, p.boolean, p.date}) VM_MarkObject(o);
    for (VxObjectBase* o : p.error) VM_MarkObject(o);
}

const char* JS_ErrorKindName(JSErrorKind kind) {
    // A kind outside the table falls back to "Error" instead of reading past its end.
    return kind >= 0 && kind < JS_ERROR_KIND_COUNT ? kErrorKindNames[kind] : "Error";
}

// --- values ---

void JS_SetUnset(ScriptValue* value) {
    // What the value held is released first, because the assignment below simply replaces it.
    ScriptValue_Free(value);
    *value = JS_UnsetValue();
}

void JS_SetObject(ScriptValue* value, VxObjectBase* object) {
    ScriptValue_Free(value);
    *value = JS_ObjectValue(object);
}

void JS_SetBool(ScriptValue* value, bool truth) {
    ScriptValue_Free(value);
    *value = ScriptValue_Bool(truth);
}

void JS_Assign(ScriptValue* target, const ScriptValue& source) {
    // Assigning a value to itself must stop here; releasing the target would otherwise destroy the
    // source before it is copied.
    if (target == &source) return;
    // An accessor is copied as it stands, after the old value is released, and does not go through
    // Assign.
    if (source.Kind() == VALUE_ACCESSOR) {
        ScriptValue_Free(target);
        *target = source;
        return;
    }
    target->Assign(source);
}

// --- members ---

VariableListEntry* JS_FindMember(const VxObjectBase* object, const char* name) {
    // Only the object's own members are searched. A null object gives null, which lets callers
    // chain lookups without a check, but an object that is passed must have its member table.
    return object != nullptr ? object->m_pMembers->FindByName(name) : nullptr;
}

VariableListEntry* JS_FindMember(const VxObjectBase* object, const HashedName& name) {
    return object != nullptr ? object->m_pMembers->FindByName(name) : nullptr;
}

namespace {

// The value slot a name (text or hashed) maps to on the object, in range, or null.
template <typename Name>
ScriptValue* SlotNamed(VxObjectBase* object, const Name& name) {
    if (object == nullptr || object->m_pSlots == nullptr || object->m_SlotCount <= 0) return nullptr;
    const int32_t slot = Code_Variable_FindSlot(object, name);
    // An index that is negative or not below this object's slot count reads as absent. The address
    // returned is good only until JS_EnsureSlots moves the slots.
    return slot >= 0 && slot < object->m_SlotCount ? &object->m_pSlots[slot] : nullptr;
}

}  // namespace

ScriptValue* JS_FindSlot(VxObjectBase* object, const char* name) { return SlotNamed(object, name); }

ScriptValue* JS_FindOwnStorage(VxObjectBase* object, const char* name, VariableListEntry** member) {
    // Members come before slots, so a member hides a slot of the same name. The member output is
    // null when the value came from a slot or was not found, which tells the two kinds of storage
    // apart.
    VariableListEntry* e = JS_FindMember(object, name);
    if (member != nullptr) *member = e;
    if (e != nullptr) return &e->value;
    return JS_FindSlot(object, name);
}

ScriptValue* JS_FindOwnStorage(VxObjectBase* object, const HashedName& name) {
    if (VariableListEntry* e = JS_FindMember(object, name)) return &e->value;
    return SlotNamed(object, name);
}

VxObjectBase* JS_GetPrototypeObject(const VxObjectBase* object) {
    const VariableListEntry* e = JS_FindMember(object, kJSNamePrototype);
    // Null marks the end of the chain, and the loop in HookNamed stops on it.
    return e != nullptr ? JS_AsObject(e->value) : nullptr;
}

const char* JS_GetClass(const VxObjectBase* object) {
    const VariableListEntry* e = JS_FindMember(object, kJSNameClass);
    // The text belongs to the member and is not a copy. A "[[Class]]" that is not a string counts
    // as no class.
    return e != nullptr && e->value.Kind() == VALUE_STRING ? ScriptValue_GetText(&e->value) : nullptr;
}

bool JS_HasClass(const VxObjectBase* object, const char* className) {
    const char* c = JS_GetClass(object);
    return c != nullptr && std::strcmp(c, className) == 0;
}

namespace {

// The lookups below for a name given as text or hashed.
template <typename Name>
void* HookNamed(const VxObjectBase* object, const Name& name) {
    // The depth limit ends the search even if the prototype links form a loop. The nearest object
    // that has the name decides, even when its pointer is null.
    for (int32_t depth = 0; object != nullptr && depth < kJSMaxChainDepth; ++depth) {
        if (const VariableListEntry* e = JS_FindMember(object, name)) return e->value.ptr;
        object = JS_GetPrototypeObject(object);
    }
    return nullptr;
}

template <typename Name>
void* OwnPointerNamed(const VxObjectBase* object, const Name& name, bool* present) {
    const VariableListEntry* e = JS_FindMember(object, name);
    // Unlike HookNamed, this looks at one object only and checks the kind. The present flag
    // separates a stored null pointer from a missing one.
    const bool pointer = e != nullptr && e->value.Kind() == VALUE_PTR;
    if (present != nullptr) *present = pointer;
    return pointer ? e->value.ptr : nullptr;
}

}  // namespace

void* JS_FindHook(const VxObjectBase* object, const char* name) { return HookNamed(object, name); }
void* JS_FindHook(const VxObjectBase* object, const HashedName& name) { return HookNamed(object, name); }

void* JS_OwnPointer(const VxObjectBase* object, const char* name, bool* present) {
    return OwnPointerNamed(object, name, present);
}
void* JS_OwnPointer(const VxObjectBase* object, const HashedName& name, bool* present) {
    return OwnPointerNamed(object, name, present);
}

// --- making objects ---

VxObjectBase* JS_NewBareObject() { return VxObjectBase_Alloc(g_InstanceVariableCount, VALUE_UNSET); }

void JS_SetPrototype(VxObjectBase* object, VxObjectBase* prototype) {
    // The name is written as text here but looked up through kJSNamePrototype, so the two
    // spellings must stay the same.
    object->AddObjectProperty("[[Prototype]]", prototype, 0);
}

VxObjectBase* JS_NewObject() {
    VxObjectBase* object = JS_NewBareObject();
    // A bare object has none of these members. The prototype, class and extensible flag are what
    // the lookups above read, and the three hooks below give the object its default property
    // behaviour.
    JS_SetPrototype(object, g_JSPrototypes.object);
    object->AddStringProperty("[[Class]]", "Object", 0);
    object->AddBoolProperty("[[Extensible]]", true, 0);
    object->AddFunctionProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyDefault), 0);
    object->AddFunctionProperty("[[Delete]]", reinterpret_cast<void*>(&JS_DeleteDefault), 0);
    object->AddFunctionProperty("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnPropertyDefault), 0);
    return object;
}

void JS_CreateObject(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    JS_SetObject(result, JS_NewObject());
}

void JS_AttachPrototypeSlot(VxObjectBase* owner, uint32_t slotFlags) {
    // Slot 0 is written below, so it must exist first. Afterwards the two objects refer to each
    // other: the owner's slot 0 holds the prototype, and the prototype's "constructor" holds the
    // owner.
    JS_EnsureSlots(owner, 1);
    VxObjectBase* prototype = JS_NewBareObject();
    prototype->AddObjectProperty("constructor", owner, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    JS_SetPrototype(prototype, g_JSPrototypes.object);
    ScriptValue_Free(&owner->m_pSlots[0]);
    owner->m_pSlots[0] = JS_ObjectValue(prototype, slotFlags);
}

void JS_EnsureSlots(VxObjectBase* object, int32_t n) {
    // Slots are only ever added; a smaller n changes nothing.
    if (object->m_SlotCount >= n) return;
    if (object->m_SlotCapacity < n) {
        MemoryManager_ReallocHolder(&object->m_pSlots, sizeof(ScriptValue) * static_cast<size_t>(n), __FILE__,
                                    __LINE__);
        // Grown memory holds no valid values yet, so each new slot is set to unset before anything
        // can read it.
        for (int32_t i = object->m_SlotCapacity; i < n; ++i) object->m_pSlots[i] = JS_UnsetValue();
        object->m_SlotCapacity = n;
    }
    // Slots that come into use are reset even when the capacity was already enough. With count 2,
    // capacity 4 and n = 3, nothing is reallocated, slot 2 becomes unset and the count becomes 3.
    for (int32_t i = object->m_SlotCount; i < n; ++i) object->m_pSlots[i] = JS_UnsetValue();
    object->m_SlotCount = n;
}

VxObjectBase* JS_NewAccessorPairObject() {
    VxObjectBase* pair = VxObjectBase_Alloc(2, VALUE_UNSET);
    // This mark is what JS_IsAccessorPair tests; without it the pair would pass for an ordinary
    // object.
    pair->m_Kind = VXOBJECT_ACCESSOR_PAIR;
    return pair;
}

void JS_Object_toString(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    const char* className = JS_GetClass(JS_ThisObject(self));
    char text[256];
    // An object without a class reads as "[object Object]", and an overlong class name is cut to
    // fit the buffer. The text is complete before result is released, so it does not depend on
    // what result held.
    std::snprintf(text, sizeof text, "%s%s%s", "[object ", className != nullptr ? className : "Object", "]");
    ScriptValue_Free(result);
    *result = ScriptValue_Undefined();
    ScriptValue_SetString(result, text);
}

// --- classification ---

bool JS_ObjectIsCallable(const VxObjectBase* object) {
    // Only own members count, so an object that merely inherits a call hook from its prototype is
    // not callable.
    return JS_FindMember(object, kJSNameCallScript) != nullptr || JS_FindMember(object, kJSNameCallCpp) != nullptr;
}

bool JS_IsCallable(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_OBJECT: return JS_ObjectIsCallable(value->obj);
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_UNSET:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL: return false;
        default:
            // Kinds not listed above, such as VALUE_PTR, are reported as a runtime error and not
            // quietly answered with false.
            VM_RuntimeError("%s", "unhandled type for JS_IsCallable");
            return false;
    }
}

bool JS_IsAccessorPair(const ScriptValue* value) {
    return value->Kind() == VALUE_OBJECT && value->obj != nullptr && value->obj->m_Kind == VXOBJECT_ACCESSOR_PAIR;
}

bool JS_IsDataDescriptor(const ScriptValue* value) {
    const ScriptValueKind k = value->Kind();
    // An unset value is the generic descriptor and an accessor pair the accessor one; the rest are
    // data, except undefined, which matches none of the three tests.
    return k != VALUE_UNDEFINED && k != VALUE_UNSET && !JS_IsAccessorPair(value);
}

bool JS_IsAccessorDescriptor(const ScriptValue* value) { return JS_IsAccessorPair(value); }

bool JS_IsGenericDescriptor(const ScriptValue* value) { return value->Kind() == VALUE_UNSET; }

bool JS_IsNonFinite(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // An exponent with all bits set means an infinity or NaN, so one mask covers both, whatever
    // the sign.
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

bool JS_IsPrimitive(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL: return true;
        // Objects, unset values and unlisted kinds are not primitive. No error is raised here,
        // unlike in JS_IsCallable.
        default: return false;
    }
}
