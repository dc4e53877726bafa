// Property operations. Sections: names; reads; writes; define and delete;
// descriptors; element paths.

#include "Files/javascript/JS_Property.h"

#include <cmath>
#include <cstring>

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Platform/MemoryManager.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_ArrayPlain.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"

namespace {

// A store grows densely only this far past its length; an element further
// out is kept as a keyed member, so one far index cannot claim memory out of
// proportion to the script.
constexpr int64_t kJSMaxElementGap = 65536;

// Both refusals in JS_DeleteDefault throw this text, and only when the caller passed throwFlag;
// otherwise the delete just answers false.
constexpr const char* kNotConfigurableText = "Trying to delete a non-configurable variable in a strict mode script.";

// The attributes a define compares and stores.
uint32_t Attributes(const ScriptValue& v) { return v.flags & kValueFlagAttributes; }

// A numeric key as a real (int32 and int64 keys count as the reals they stand for).
bool NumericKey(const ScriptValue* key, double* out) {
    // Any other kind leaves *out unwritten, so callers must test the answer first. A string such
    // as "3" is not numeric here and is looked up under its own value.
    switch (key->Kind()) {
        case VALUE_REAL: *out = key->real; return true;
        case VALUE_INT32: *out = key->v32; return true;
        case VALUE_INT64: *out = static_cast<double>(key->v64); return true;
        default: return false;
    }
}

bool WholeIndex(double d, int32_t* index) {
    // The negated test also turns away NaN, which fails every comparison. The range is checked
    // before the cast because converting a real that does not fit an int32 is undefined. So 2.5,
    // -1 and 2147483648 are refused, while 7.0 gives 7.
    if (!(d >= 0.0) || d != std::floor(d) || d > 2147483647.0) return false;
    *index = static_cast<int32_t>(d);
    return true;
}

// The keyed member of a key value (a real key for every numeric kind), or null.
VariableListEntry* FindKeyed(VxObjectBase* object, const ScriptValue* key) {
    double d;
    // Turning each numeric key into a real makes int32 3, int64 3 and real 3.0 reach the same
    // member. StoreKeyed links new members under the same form, and the two must stay in step or
    // stored elements could not be found again.
    if (NumericKey(key, &d)) {
        const ScriptValue real = ScriptValue_Real(d);
        return object->m_pMembers->FindByValue(&real);
    }
    return object->m_pMembers->FindByValue(key);
}

// The storage of an element as the own-property hooks of Arrays and
// Arguments objects read it: an index name below the store's count, or an
// Array's element kept apart as a keyed member of its store. Null for every
// other name and object.
ScriptValue* OwnElement(VxObjectBase* object, const char* name) {
    int32_t index = 0;
    if (!JS_IsIndexName(name, &index)) return nullptr;
    const bool array = JS_HasClass(object, "Array");
    VxObjectBase* store = array || JS_HasClass(object, "Arguments") ? JS_ElementStore(object) : nullptr;
    if (store == nullptr) return nullptr;
    // The pointer handed back lies inside the store's slot block, so it holds only until the store
    // next grows, which may move that block.
    if (index < store->m_SlotCount) return &store->m_pSlots[index];
    const ScriptValue key = ScriptValue_Real(index);
    VariableListEntry* e = array ? FindKeyed(store, &key) : nullptr;
    return e != nullptr ? &e->value : nullptr;
}

void StoreKeyed(VxObjectBase* object, const ScriptValue* key, const ScriptValue* value) {
    VariableListEntry* e = FindKeyed(object, key);
    // A new member is linked under the real form of a numeric key, which is the form FindKeyed
    // searches for. Any other key is linked as it is.
    if (e == nullptr) {
        double d;
        const ScriptValue real = NumericKey(key, &d) ? ScriptValue_Real(d) : *key;
        e = object->m_pMembers->Link(VariableListEntry_NewByValue(&real));
    }
    JS_Assign(&e->value, *value);
}

}  // namespace

// --- names ---

bool JS_IsIndexName(const char* name, int32_t* index) {
    // Clamping after every digit keeps n small enough that the next multiplication by ten cannot
    // overflow, however long the name is. "4294967296" therefore gives 2147483647, and "007" gives
    // 7. *index is written only when the whole name passes.
    int64_t n = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + (*p - '0');
        if (n > INT32_MAX) n = INT32_MAX;
    }
    *index = static_cast<int32_t>(n);
    return true;
}

// --- reads ---

void JS_GetOwnProperty(VxObjectBase* object, ScriptValue* result, const char* name) {
    JS_SetUnset(result);
    const VxObjectBase* o = object;
    // The depth limit ends the walk even if the prototype chain loops back on itself.
    for (int32_t depth = 0; o != nullptr && depth < kJSMaxChainDepth; ++depth) {
        if (const VariableListEntry* e = JS_FindMember(o, kJSNameGetOwnProperty)) {
            // The hook may come from a prototype, but it is run on the object that was asked
            // about, not on the holder of the hook. A hook member with a null pointer ends the
            // search, and the result stays unset.
            if (e->value.ptr != nullptr) reinterpret_cast<JSGetOwnPropertyHook>(e->value.ptr)(object, result, name);
            return;
        }
        o = JS_GetPrototypeObject(o);
    }
    // No hook on the chain (a function object before the standard objects
    // exist): read as a plain object does, as define and delete do.
    if (object != nullptr) JS_GetOwnPropertyDefault(object, result, name);
}

void JS_GetOwnPropertyDefault(VxObjectBase* object, ScriptValue* result, const char* name) {
    JS_SetUnset(result);
    const ScriptValue* found = JS_FindOwnStorage(object, name);
    if (found == nullptr) return;
    if (JS_IsAccessorPair(found)) {
        const ScriptValue pair = *found;  // the pair object stays held by the property
        // A pair without a getter reads as undefined rather than unset. The difference matters to
        // JS_GetProperty, which takes unset as missing and would go on to the prototype.
        if (pair.obj->m_SlotCount >= 1 && pair.obj->m_pSlots[0].Kind() != VALUE_UNSET) {
            JS_CallGetter(object, result, &pair);
        } else {
            ScriptValue_SetUndefined(result);
        }
        return;
    }
    JS_Assign(result, *found);
}

void JS_GetProperty(VxObjectBase* object, ScriptValue* result, const char* name) {
    JS_SetUnset(result);
    for (int32_t depth = 0; object != nullptr && depth < kJSMaxChainDepth; ++depth) {
        JS_GetOwnProperty(object, result, name);
        // Only unset moves the search up the chain. An own property that holds undefined ends it,
        // and so hides a property of the same name further up.
        if (result->Kind() != VALUE_UNSET) return;
        object = JS_GetPrototypeObject(object);
    }
}

void JS_Get(VxObjectBase* object, ScriptValue* result, const char* name) {
    // The chain read may already have run a getter, as JS_GetOwnPropertyDefault does, or may hand
    // back the pair itself when a hook returns it raw. The second step acts only on such a pair.
    JS_GetProperty(object, result, name);
    JS_ReadThroughAccessor(object, result);
}

void JS_ReadThroughAccessor(VxObjectBase* object, ScriptValue* result) {
    if (!JS_IsAccessorPair(result)) return;
    const ScriptValue pair = *result;  // held by the property it was read from
    *result = ScriptValue_Undefined();
    // The slot count is checked before slot 0 is read, and a getter that is absent or undefined
    // leaves the undefined value set just above.
    const ScriptValueKind getter = pair.obj->m_SlotCount >= 1 ? pair.obj->m_pSlots[0].Kind() : VALUE_UNSET;
    if (getter != VALUE_UNSET && getter != VALUE_UNDEFINED) JS_CallGetter(object, result, &pair);
}

// --- writes ---

namespace {

// The own property as [[CanPut]] and [[Put]] need it: an accessor pair stored
// on the object as the pair itself (the hooks of plain objects hand out the
// getter's result instead, which would hide the setter), else what the
// object's [[GetOwnProperty]] gives.
void GetOwnForPut(VxObjectBase* object, ScriptValue* result, const char* name) {
    if (const ScriptValue* stored = JS_FindOwnStorage(object, name); stored != nullptr && JS_IsAccessorPair(stored)) {
        JS_Assign(result, *stored);
        return;
    }
    JS_GetOwnProperty(object, result, name);
}

}  // namespace

bool JS_CanPut(VxObjectBase* object, const char* name) {
    ScriptValue own = JS_UnsetValue();
    GetOwnForPut(object, &own, name);
    bool answer;
    if (JS_IsAccessorPair(&own)) {
        // Slot 1 of a pair is its setter. An accessor property with only a getter refuses the put,
        // and the writable attribute plays no part for a pair.
        const ScriptValueKind setter = own.obj->m_SlotCount >= 2 ? own.obj->m_pSlots[1].Kind() : VALUE_UNSET;
        answer = setter != VALUE_UNSET && setter != VALUE_UNDEFINED;
    } else if (own.Kind() == VALUE_UNDEFINED || own.Kind() == VALUE_UNSET) {
        answer = JS_IsExtensible(object);
        if (VxObjectBase* prototype = JS_GetPrototypeObject(object)) {
            ScriptValue inherited = JS_UnsetValue();
            JS_GetProperty(prototype, &inherited, name);
            const ScriptValueKind k = inherited.Kind();
            // An inherited plain value decides by its own writable bit, so a read-only property on
            // a prototype also keeps the objects below it from gaining one of that name by a put.
            if (k != VALUE_UNDEFINED && k != VALUE_UNSET && !JS_IsAccessorPair(&inherited))
                answer = (inherited.flags & PROPERTY_WRITABLE) != 0;
            ScriptValue_Free(&inherited);
        }
    } else {
        answer = (own.flags & PROPERTY_WRITABLE) != 0;
    }
    ScriptValue_Free(&own);
    return answer;
}

void JS_Put(VxObjectBase* object, const ScriptValue* value, const char* name, bool throwFlag) {
    // Without throwFlag a refused put is silent: the value is dropped and the caller gets no sign
    // of it.
    if (!JS_CanPut(object, name)) {
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue own = JS_UnsetValue();
    GetOwnForPut(object, &own, name);
    const ScriptValueKind k = own.Kind();
    if (k == VALUE_UNDEFINED || k == VALUE_UNSET || JS_IsAccessorPair(&own)) {
        // This copy takes over own's reference rather than adding one, which is why this path
        // releases found at its end and releases own only where found is read afresh.
        ScriptValue found = own;  // an own pair is the one to run
        if (!JS_IsAccessorPair(&own)) {
            ScriptValue_Free(&own);
            found = JS_UnsetValue();
            // No own value exists, so the chain is searched for an inherited accessor pair. If one
            // turns up its setter runs with the original object, not the prototype that holds the
            // pair.
            JS_GetProperty(object, &found, name);
        }
        if (JS_IsAccessorPair(&found)) {
            JS_CallSetter(object, value, &found);
        } else {
            // A property created by a put gets every attribute, whatever attribute bits the
            // incoming value carried. The descriptor borrows the value's payload and is not
            // released here.
            ScriptValue descriptor = *value;
            descriptor.flags = (descriptor.flags & ~kValueFlagAttributes) | PROPERTY_ALL;
            JS_DefineOwnProperty(object, name, &descriptor, throwFlag);
        }
        ScriptValue_Free(&found);
        return;
    }
    ScriptValue descriptor = *value;
    // Overwriting keeps the attributes the property already had: the value's attribute bits are
    // cleared and those of own put in their place. They must be taken before own is released on
    // the next line.
    descriptor.flags = (descriptor.flags & ~kValueFlagAttributes) | Attributes(own);
    ScriptValue_Free(&own);
    // JS_CanPut has already settled whether the property may be written, so elements go to their
    // store without passing the define checks again.
    if (JS_HasClass(object, "Array"))
        JS_ArrayPut(object, &descriptor, name);
    else if (JS_HasClass(object, "Arguments"))
        JS_ArgumentsPut(object, &descriptor, name);
    else
        JS_DefineOwnProperty(object, name, &descriptor, throwFlag);
}

// --- define and delete ---

int32_t JS_DefineOwnProperty(VxObjectBase* object, const char* name, const ScriptValue* descriptor, bool throwFlag) {
    auto hook = reinterpret_cast<JSDefineOwnPropertyHook>(JS_FindHook(object, kJSNameDefineOwnProperty));
    if (hook != nullptr) return hook(object, name, descriptor, throwFlag);
    return JS_DefineOwnPropertyDefault(object, name, descriptor, throwFlag);
}

int32_t JS_DefineOwnPropertyDefault(VxObjectBase* object, const char* name, const ScriptValue* descriptor,
                                    bool throwFlag) {
    // A refusal does not throw here. The answer 2 reports one that the caller asked to have
    // thrown, 0 a quiet one, and 1 that the value was stored or nothing had to change.
    // JS_ArrayDefineOwnProperty uses the same codes.
    const int32_t reject = throwFlag ? 2 : 0;
    ScriptValue current = JS_UnsetValue();
    JS_GetOwnProperty(object, &current, name);
    ScriptValue extensibleValue = JS_UnsetValue();
    JS_GetProperty(object, &extensibleValue, "[[Extensible]]");
    // Extensibility is itself read as a property through the chain. Anything but a real above 0.5,
    // a missing entry included, counts as not extensible.
    const bool extensible = extensibleValue.Kind() == VALUE_REAL && extensibleValue.real > 0.5;
    ScriptValue_Free(&extensibleValue);

    int32_t answer = 1;
    bool store = true;
    const ScriptValueKind k = current.Kind();
    if (k == VALUE_UNDEFINED || k == VALUE_UNSET) {
        if (!extensible) answer = reject, store = false;
    } else if (descriptor->Kind() == VALUE_UNSET) {
        // A descriptor holding no value leaves an existing property and its attributes alone, and
        // still counts as success.
        store = false;
    } else if (JS_SameValue(&current, descriptor) && current.flags == descriptor->flags) {
        // Repeating the present value with the same flags succeeds even on a property that is
        // fully locked, because nothing would change.
        store = false;
    } else {
        const bool configurable = (current.flags & PROPERTY_CONFIGURABLE) != 0;
        // A property that is not configurable can neither become configurable again nor gain the
        // enumerable attribute, whatever value comes with the request.
        if (!configurable && ((descriptor->flags & PROPERTY_CONFIGURABLE) != 0 ||
                              ((descriptor->flags & PROPERTY_ENUMERABLE) != 0 &&
                               (current.flags & PROPERTY_ENUMERABLE) == 0))) {
            answer = reject, store = false;
        } else if (JS_IsDataDescriptor(descriptor) != JS_IsDataDescriptor(&current)) {
            VM_RuntimeError("%s", "one of these is an accessor i guess??");
            if (!configurable) answer = reject, store = false;
        } else if (JS_IsAccessorPair(descriptor)) {
            VM_RuntimeError("%s", "these are both accessors i guess??");
        } else if (!configurable && (current.flags & PROPERTY_WRITABLE) == 0 &&
                   ((descriptor->flags & PROPERTY_WRITABLE) != 0 || !JS_SameValue(&current, descriptor))) {
            // A property that is neither configurable nor writable is frozen: it cannot turn
            // writable or take another value. With 5 stored, a define of 6 is refused, while 5
            // again with the writable bit clear gets through.
            answer = reject, store = false;
        }
    }
    ScriptValue_Free(&current);
    // Once g_ErrorQuitting is set nothing is stored, though the answer stays as decided above.
    if (!store || g_ErrorQuitting) return answer;

    JS_NoteIndexProperty(object, name, false);
    // An existing property takes the new value even on an object that is no longer
    // extensible; a new one was refused above when it is not. An element stays
    // in its store, where its reads find it (a freeze or seal restricts it there).
    ScriptValue* target = OwnElement(object, name);
    // The places are tried in order: the element store, then the object's own storage, then a
    // newly linked member. Linking without the two lookups would give the object a second property
    // of the same name.
    if (target == nullptr) target = JS_FindOwnStorage(object, name);
    if (target == nullptr) target = &object->m_pMembers->Link(VariableListEntry_NewByName(name))->value;
    JS_Assign(target, *descriptor);
    // The flags are set after the assign so that the property ends with exactly the descriptor's
    // flags word, also on an element, where JS_ArrayStoreSet would have kept the old attributes.
    target->flags = descriptor->flags;
    return 1;
}

void JS_DeleteDefault(VxObjectBase* object, ScriptValue* result, const char* name, bool throwFlag) {
    int32_t index = 0;
    // The empty name is excluded because JS_IsIndexName accepts it as index 0; without this test,
    // deleting a property named "" would clear the first element.
    if (name[0] != '\0' && JS_IsIndexName(name, &index) &&
        (JS_HasClass(object, "Array") || JS_HasClass(object, "Arguments"))) {
        VxObjectBase* store = JS_ElementStore(object);
        const bool inside = store != nullptr && index < store->m_SlotCount;
        if (inside && !JS_ElementRemovable(store->m_pSlots[index])) {
            if (throwFlag) JS_ThrowTypeError(kNotConfigurableText);
            JS_SetBool(result, false);
            return;
        }
        // The store is not shortened. Deleting "1" from an Array holding 1, 2, 3 leaves 1,
        // undefined, 3 with the count still 3, and the attribute checks then take that element for
        // a missing one.
        if (inside) ScriptValue_SetUndefined(&store->m_pSlots[index]);
        JS_SetBool(result, inside);
        return;
    }
    VariableListEntry* member = nullptr;
    ScriptValue* found = JS_FindOwnStorage(object, name, &member);
    if (found == nullptr || found->Kind() == VALUE_UNSET) {
        // Deleting a property that does not exist succeeds, with or without throwFlag.
        JS_SetBool(result, true);
        return;
    }
    if ((found->flags & PROPERTY_CONFIGURABLE) == 0) {
        if (throwFlag) JS_ThrowTypeError(kNotConfigurableText);
        JS_SetBool(result, false);
        return;
    }
    // JS_FindOwnStorage fills member only when the value lives in the member table, where the
    // entry can be removed. A value in one of the object's fixed slots cannot be taken out, so it
    // is marked unset, which reads as missing.
    if (member != nullptr)
        object->m_pMembers->Remove(member);
    else
        JS_SetUnset(found);
    JS_SetBool(result, true);
}

void JS_Delete(VxObjectBase* object, ScriptValue* result, const char* name, bool throwFlag) {
    auto hook = reinterpret_cast<JSDeleteHook>(JS_FindHook(object, kJSNameDelete));
    if (hook == nullptr) hook = JS_DeleteDefault;
    hook(object, result, name, throwFlag);
}

// --- descriptors ---

namespace {

// A "get" or "set" field: 0 absent, 1 present and usable (callable or undefined), -1 refused.
int32_t AccessorField(const ScriptValue& field) {
    if (field.Kind() == VALUE_UNSET) return 0;
    if (field.Kind() == VALUE_UNDEFINED) return 1;
    return JS_IsCallable(&field) ? 1 : -1;
}

}  // namespace

int32_t JS_ToPropertyDescriptor(ScriptValue* descriptor, const ScriptValue* objectValue) {
    VxObjectBase* object = JS_AsObject(*objectValue);
    // For a value that is not an object the caller's descriptor is left as it was.
    if (object == nullptr) return 1;
    // The descriptor starts as undefined, not unset, because the define functions take an unset
    // descriptor as nothing to change on an existing property.
    ScriptValue_Free(descriptor);
    *descriptor = ScriptValue_Undefined();
    bool dataSeen = false;
    uint32_t flags = 0;
    ScriptValue field = JS_UnsetValue();

    JS_GetProperty(object, &field, "value");
    if (field.Kind() != VALUE_UNSET) {
        JS_Assign(descriptor, field);
        dataSeen = true;
    }
    // The order fixes the bits: enumerable is 1, configurable 2 and writable 4, and it must agree
    // with the PROPERTY_ flags that later test them. A descriptor object with enumerable and
    // writable both true gives 1 + 4 = 5.
    const char* const attributes[] = {"enumerable", "configurable", "writable"};
    for (uint32_t bit = 0; bit < 3; ++bit) {
        JS_GetProperty(object, &field, attributes[bit]);
        if (field.Kind() == VALUE_UNSET) continue;
        if (JS_ToBoolean(&field)) flags |= 1u << bit;
        // The mere presence of writable, even when false, makes this a data descriptor, so a get
        // or set field found afterwards is a conflict.
        if (bit == 2) dataSeen = true;
    }
    VxObjectBase* pair = nullptr;
    const char* const halves[] = {"get", "set"};
    int32_t answer = 0;
    for (int32_t half = 0; half < 2 && answer == 0; ++half) {
        JS_GetProperty(object, &field, halves[half]);
        const int32_t usable = AccessorField(field);
        if (usable == 0) continue;
        if (usable < 0 || dataSeen) {
            answer = 1;
            break;
        }
        // The pair is made at the first usable half and shared by the second. A half that is
        // absent or undefined stays as the new pair object has it.
        if (pair == nullptr) {
            pair = JS_NewAccessorPairObject();
            ScriptValue_Free(descriptor);
            *descriptor = JS_ObjectValue(pair);
        }
        if (field.Kind() == VALUE_OBJECT) {
            pair->m_pSlots[half] = field;
            // The half is stored under the accessor kind, which is what JS_FromPropertyDescriptor
            // looks for before handing the function back as a plain object.
            pair->m_pSlots[half].kind = VALUE_ACCESSOR;
            pair->m_pSlots[half].flags = 0;
        }
    }
    ScriptValue_Free(&field);
    // This also runs after a conflict, so the descriptor then holds whatever had been read up to
    // that point, and the answer 1 is the only sign that it must not be used.
    descriptor->flags = flags;
    return answer;
}

void JS_FromPropertyDescriptor(ScriptValue* result, const ScriptValue* descriptor) {
    const ScriptValueKind k = descriptor->Kind();
    if (k == VALUE_UNDEFINED || k == VALUE_UNSET) {
        ScriptValue_SetUndefined(result);
        return;
    }
    VxObjectBase* object = JS_NewObject();
    JS_SetObject(result, object);
    // The value is taken by copy, so the attributes are added to the copy only. Every field of the
    // descriptor object ends up writable, enumerable and configurable.
    const auto define = [object](const char* name, ScriptValue value) {
        value.flags |= PROPERTY_ALL;
        JS_DefineOwnProperty(object, name, &value, false);
    };
    if (JS_IsAccessorPair(descriptor)) {
        for (int32_t half = 0; half < 2; ++half) {
            // A half without a function comes out as undefined, so an accessor's descriptor object
            // has both get and set, even when only one was ever defined.
            const ScriptValue& fn = descriptor->obj->m_pSlots[half];
            define(half == 0 ? "get" : "set",
                   fn.Kind() == VALUE_ACCESSOR ? JS_ObjectValue(fn.obj) : ScriptValue_Undefined());
        }
    } else {
        ScriptValue value = *descriptor;
        // The define helper only adds bits, so the property's own flags are cleared first;
        // otherwise they would travel along on the value field.
        value.flags = 0;
        define("value", value);
        define("writable", ScriptValue_Bool((descriptor->flags & PROPERTY_WRITABLE) != 0));
    }
    define("enumerable", ScriptValue_Bool((descriptor->flags & PROPERTY_ENUMERABLE) != 0));
    define("configurable", ScriptValue_Bool((descriptor->flags & PROPERTY_CONFIGURABLE) != 0));
}

bool JS_SameValue(const ScriptValue* a, const ScriptValue* b) {
    // Values of different kinds are never the same, even when they stand for the same number:
    // int32 1 and real 1.0 differ here. The define checks then treat one replacing the other as a
    // change of value.
    if (a->Kind() != b->Kind()) return false;
    switch (a->Kind()) {
        case VALUE_REAL: return a->real == b->real;
        case VALUE_INT32: return a->v32 == b->v32;
        case VALUE_INT64: return a->v64 == b->v64;
        case VALUE_STRING: return std::strcmp(JS_TextOf(a), JS_TextOf(b)) == 0;
        case VALUE_UNDEFINED:
        case VALUE_NULL: return true;
        case VALUE_OBJECT: return a->obj == b->obj;
        case VALUE_BOOL: return (a->real != 0.0) == (b->real != 0.0);
        default: return false;
    }
}

// --- element paths ---

bool JS_KeyIndex(const ScriptValue* key, int32_t* index) {
    double d;
    return NumericKey(key, &d) && WholeIndex(d, index);
}

VxObjectBase* JS_ElementStore(const VxObjectBase* object) {
    // Slot 1 is read only once the object has at least two slots. Callers must expect null from an
    // object whose store is not in place.
    if (object == nullptr || object->m_pSlots == nullptr || object->m_SlotCount < 2) return nullptr;
    return JS_AsObject(object->m_pSlots[1]);
}

// For an Array, a numeric key gives true even when nothing is stored there, with undefined as the
// result. In the other cases false means no such member, and the result is left untouched, so the
// caller can look elsewhere.
bool JS_GetArrayElement(const ScriptValue* objectValue, const ScriptValue* key, ScriptValue* result) {
    VxObjectBase* object = JS_AsObject(*objectValue);
    if (object == nullptr) return false;
    const bool array = JS_HasClass(object, "Array");
    VxObjectBase* store = array ? JS_ElementStore(object) : nullptr;
    double d;
    if (array && NumericKey(key, &d)) {
        int32_t index = 0;
        if (store != nullptr && WholeIndex(d, &index) && index < store->m_SlotCount) {
            JS_Assign(result, store->m_pSlots[index]);
            return true;
        }
        // An element kept apart (far past the length) is a keyed member of the store.
        VariableListEntry* e = store != nullptr && WholeIndex(d, &index) ? FindKeyed(store, key) : nullptr;
        if (e != nullptr)
            JS_Assign(result, e->value);
        else
            ScriptValue_SetUndefined(result);
        return true;
    }
    // An Array keeps its keyed members on the store, not on the Array object, and
    // JS_PutArrayElement picks the holder the same way. Reads and writes must agree on this.
    VxObjectBase* holder = array ? store : object;
    VariableListEntry* e = holder != nullptr ? FindKeyed(holder, key) : nullptr;
    if (e == nullptr) return false;
    JS_Assign(result, e->value);
    return true;
}

// True means the value went into the dense store. False does not mean it was lost: a value kept as
// a keyed member also answers false.
bool JS_PutArrayElement(const ScriptValue* objectValue, const ScriptValue* key, const ScriptValue* value) {
    VxObjectBase* object = JS_AsObject(*objectValue);
    if (object == nullptr) return false;
    const bool array = JS_HasClass(object, "Array");
    VxObjectBase* store = array ? JS_ElementStore(object) : nullptr;
    int32_t index = 0;
    // The bound is worked out in 64 bits so that a large count cannot overflow it. With 10
    // elements, index 65545 still grows the store, while 65546 is kept as a keyed member.
    if (store != nullptr && JS_KeyIndex(key, &index) &&
        index < static_cast<int64_t>(store->m_SlotCount) + kJSMaxElementGap)
        return JS_ArrayStoreSet(store, index, value);
    VxObjectBase* holder = array ? store : object;
    if (holder != nullptr) StoreKeyed(holder, key, value);
    return false;
}

void JS_ArrayStoreReserve(VxObjectBase* store, int32_t capacity) {
    if (capacity <= store->m_SlotCapacity) return;
    MemoryManager_ReallocHolder(&store->m_pSlots, sizeof(ScriptValue) * static_cast<size_t>(capacity), __FILE__,
                                __LINE__);
    // Added slots come from the reallocation with no meaningful content and must be marked unset
    // before anything looks at their kind, as JS_ArrayStoreSet does.
    for (int32_t i = store->m_SlotCapacity; i < capacity; ++i) store->m_pSlots[i] = JS_UnsetValue();
    store->m_SlotCapacity = capacity;
}

void JS_ArrayStoreGrow(VxObjectBase* store, int32_t n) {
    if (n <= store->m_SlotCapacity) return;
    // Half as much again, so that elements added one at a time are copied a
    // bounded number of times; but never past the element bound, which no
    // store outgrows (an Array at the bound holds no spare half).
    int64_t capacity = int64_t{store->m_SlotCapacity} + store->m_SlotCapacity / 2;
    // The order of the two limits matters: the cap trims only the spare room, and n is applied
    // last so the request is met. From a capacity of 100, asking for 101 gives 150 and asking for
    // 400 gives 400.
    if (capacity > g_JSMaxElements) capacity = g_JSMaxElements;
    if (capacity < n) capacity = n;
    JS_ArrayStoreReserve(store, static_cast<int32_t>(capacity));
}

bool JS_ArrayStoreSet(VxObjectBase* store, int32_t index, const ScriptValue* value) {
    // The count is formed in 64 bits because the largest index plus one does not fit an int32. The
    // check comes before any growth, so a refused index leaves the store unchanged.
    if (index < 0 || !JS_ElementCountAllowed(int64_t{index} + 1)) return false;
    JS_ArrayStoreGrow(store, index + 1);
    if (index >= store->m_SlotCount) {
        // Skipped positions turn from unset into undefined. Setting index 5 in a store of 2 fills
        // slots 2, 3 and 4, and the count becomes 6.
        for (int32_t i = store->m_SlotCount; i < index; ++i)
            if (store->m_pSlots[i].Kind() == VALUE_UNSET) store->m_pSlots[i] = ScriptValue_Undefined();
        store->m_SlotCount = index + 1;
    }
    // A new element is configurable and writable; one already there keeps its
    // attributes, as [[Put]] keeps a property's (a sealed element stays sealed).
    ScriptValue& element = store->m_pSlots[index];
    // The attributes are settled from the old element before the assign replaces it and written
    // back afterwards, so flags carried by the incoming value do not reach the element.
    const uint32_t attributes = element.Kind() == VALUE_UNSET || element.Kind() == VALUE_UNDEFINED
                                    ? PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE
                                    : Attributes(element);
    JS_Assign(&element, *value);
    element.flags = attributes;
    return true;
}

namespace {

// Two pairs match when each half has the same kind and the same function object; functions that
// merely behave alike differ. Both pairs must have their two slots, as no count is checked.
bool SameAccessors(const ScriptValue& a, const ScriptValue& b) {
    for (int32_t half = 0; half < 2; ++half) {
        const ScriptValue& x = a.obj->m_pSlots[half];
        const ScriptValue& y = b.obj->m_pSlots[half];
        if (x.Kind() != y.Kind() || (x.Kind() != VALUE_UNSET && x.obj != y.obj)) return false;
    }
    return true;
}

// Whether a define may give the element `current` (as its object's hook
// reads it) what the descriptor holds. A hole or an undefined element counts
// as missing, as for any property.
bool ElementDefineAllowed(VxObjectBase* object, const ScriptValue& current, const ScriptValue* descriptor) {
    const ScriptValueKind k = current.Kind();
    if (k == VALUE_UNSET || k == VALUE_UNDEFINED) return JS_IsExtensible(object);
    const uint32_t had = Attributes(current), wanted = Attributes(*descriptor);
    // A configurable element may take any change, so the checks below concern only elements that
    // are locked against it.
    if ((had & PROPERTY_CONFIGURABLE) != 0) return true;
    if ((wanted & PROPERTY_CONFIGURABLE) != 0) return false;
    if ((wanted & PROPERTY_ENUMERABLE) != 0 && (had & PROPERTY_ENUMERABLE) == 0) return false;
    const bool accessor = JS_IsAccessorPair(&current);
    if (accessor != JS_IsAccessorPair(descriptor)) return false;
    if (accessor) return SameAccessors(current, *descriptor);
    // A sealed element that is still writable may take a new value or lose its writable bit. A
    // frozen one holding 4 accepts only 4 again, and only without the writable bit.
    return (had & PROPERTY_WRITABLE) != 0 ||
           ((wanted & PROPERTY_WRITABLE) == 0 && JS_SameValue(&current, descriptor));
}

}  // namespace

int32_t JS_ArrayDefineOwnProperty(VxObjectBase* object, const char* name, const ScriptValue* descriptor,
                                  bool throwFlag) {
    int32_t index = 0;
    if (!JS_IsIndexName(name, &index)) {
        if (std::strcmp(name, "length") == 0 && descriptor->Kind() != VALUE_UNSET && !JS_IsAccessorPair(descriptor)) {
            ScriptValue* length = JS_FindOwnStorage(object, kJSNameLength);
            if (JS_ArrayLengthIsOwn(length)) return JS_ArrayDefineLength(object, length, descriptor, throwFlag);
        }
        return JS_DefineOwnPropertyDefault(object, name, descriptor, throwFlag);
    }
    if (descriptor->Kind() == VALUE_UNSET) return 1;  // nothing to change
    ScriptValue current = JS_UnsetValue();
    JS_GetOwnProperty(object, &current, name);
    const bool allowed = ElementDefineAllowed(object, current, descriptor);
    // This has to be noted before the put, because afterwards the element holds the new value and
    // no longer shows what it was.
    const bool fixed = !JS_ElementRemovable(current);
    ScriptValue_Free(&current);
    if (!allowed) return throwFlag ? 2 : 0;
    const ScriptValue objectValue = JS_ObjectValue(object);
    const ScriptValue key = ScriptValue_Real(index);
    JS_PutArrayElement(&objectValue, &key, descriptor);
    // Not configurable: it must not become so, and takes the attributes the checks let through.
    ScriptValue* stored = fixed ? OwnElement(object, name) : nullptr;
    // The put kept the element's old attributes, so the descriptor's are set here, which is how a
    // sealed element can become frozen. The element is looked up after the put because the store
    // may have moved, and flag bits outside the attributes are kept.
    if (stored != nullptr) stored->flags = (stored->flags & ~kValueFlagAttributes) | Attributes(*descriptor);
    return 1;
}

void JS_ArrayPut(VxObjectBase* object, const ScriptValue* value, const char* name) {
    int32_t index = 0;
    if (!JS_IsIndexName(name, &index)) {
        // With throwFlag false, a refusal for a name that is not an index stays silent.
        JS_DefineOwnProperty(object, name, value, false);
        return;
    }
    const ScriptValue objectValue = JS_ObjectValue(object);
    const ScriptValue key = ScriptValue_Real(index);
    JS_PutArrayElement(&objectValue, &key, value);
}

void JS_ArgumentsGetOwnProperty(VxObjectBase* object, ScriptValue* result, const char* name) {
    int32_t index = 0;
    VxObjectBase* store = JS_ElementStore(object);
    // Index names beyond the store's count fall through to the default read. That is called
    // directly because JS_GetOwnProperty would search for a hook again and, where this function is
    // that hook, never end.
    if (store != nullptr && JS_IsIndexName(name, &index) && index < store->m_SlotCount) {
        JS_Assign(result, store->m_pSlots[index]);
        return;
    }
    JS_GetOwnPropertyDefault(object, result, name);
}

void JS_ArgumentsPut(VxObjectBase* object, const ScriptValue* value, const char* name) {
    int32_t index = 0;
    VxObjectBase* store = JS_ElementStore(object);
    // Only elements that already exist are written in the store, which never grows here. With 2
    // arguments, a put to "1" changes the element, while "5" goes to JS_DefineOwnProperty and
    // leaves the count at 2.
    if (store != nullptr && JS_IsIndexName(name, &index) && index < store->m_SlotCount) {
        JS_Assign(&store->m_pSlots[index], *value);
        return;
    }
    JS_DefineOwnProperty(object, name, value, false);
}
