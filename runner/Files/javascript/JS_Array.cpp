/*
 * Builds script arrays and keeps their `length` in step with their elements. The elements live in
 * a separate store object, placed in the array's slot 1, whose slot count is the length. `length`
 * itself is an accessor pair over that count, so reading it counts nothing and writing it cuts or
 * grows the store. Redefining `length` goes through the same setter, and may replace the pair with
 * a plain number when it becomes read-only.
 */
#include "Files/javascript/JS_Array.h"

#include "Files/Code/Code_Arguments.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Property.h"

int64_t g_JSMaxElements = kJSDefaultMaxElements;

// A count equal to the limit passes. On false the RangeError is already raised, so callers only
// have to leave.
bool JS_ElementCountAllowed(int64_t n) {
    if (n <= g_JSMaxElements) return true;
    JS_ThrowRangeError(kJSInvalidLengthText);
    return false;
}

void JS_CreateArrayObject(ScriptValue* result, CInstance*, CInstance*, int32_t n, ScriptValue*) {
    if (n < 0) n = 0;
    VxObjectBase* array = JS_NewObject();
    JS_SetObject(result, array);
    JS_SetPrototype(array, g_JSPrototypes.array);
    array->AddStringProperty("[[Class]]", "Array", 0);
    array->AddBoolProperty("[[Extensible]]", true, 0);
    array->AddFunctionProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_ArrayGetOwnProperty), 0);
    array->AddFunctionProperty("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_ArrayDefineOwnProperty), 0);
    array->AddObjectProperty("length", JS_NewAccessorPair(JS_Array_GetLength, JS_Array_SetLength),
                             PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    JS_AttachPrototypeSlot(array, 0);
    JS_EnsureSlots(array, 2);
    // New elements start unset, not undefined, unlike those the length setter adds.
    array->m_pSlots[1] = JS_ObjectValue(VxObjectBase_Alloc(n, VALUE_UNSET));
}

// Names that are indices, such as "3", go to the elements; others, such as "length", take the
// ordinary property lookup.
void JS_ArrayGetOwnProperty(VxObjectBase* object, ScriptValue* result, const char* name) {
    int32_t index = 0;
    if (!JS_IsIndexName(name, &index)) {
        JS_GetOwnPropertyDefault(object, result, name);
        return;
    }
    const ScriptValue objectValue = JS_ObjectValue(object);
    const ScriptValue key = ScriptValue_Real(index);
    JS_SetUnset(result);
    JS_GetArrayElement(&objectValue, &key, result);
}

void JS_Array_GetLength(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    VxObjectBase* object = JS_ThisObject(self);
    VxObjectBase* store = JS_HasClass(object, "Array") ? JS_ElementStore(object) : nullptr;
    ScriptValue_SetReal(result, store != nullptr ? store->m_SlotCount : 0);
}

// With 5 elements and a new length of 2, if element 3 may not be removed, only element 4 goes and
// the length ends at 4.
void JS_Array_SetLength(ScriptValue*, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* object = JS_ThisObject(self);
    VxObjectBase* store = JS_HasClass(object, "Array") ? JS_ElementStore(object) : nullptr;
    if (store == nullptr || argc < 1 || args == nullptr) return;
    const uint32_t n = Arg_GetUint32(args, 0);
    // Compared unsigned, so a huge length such as 4294967295 takes the growing path and meets the
    // limit check instead of looking negative.
    if (n < static_cast<uint32_t>(store->m_SlotCount)) {
        // Elements go from the end down, as deletes would, until one must stay.
        int32_t count = store->m_SlotCount;
        while (count > static_cast<int32_t>(n) && JS_ElementRemovable(store->m_pSlots[count - 1]))
            JS_SetUnset(&store->m_pSlots[--count]);
        store->m_SlotCount = count;
        return;
    }
    if (!JS_ElementCountAllowed(n)) return;
    // Makes room before the fill; the count is raised last because the loop starts from the old
    // one.
    JS_ArrayStoreGrow(store, static_cast<int32_t>(n));
    for (int32_t i = store->m_SlotCount; i < static_cast<int32_t>(n); ++i)
        store->m_pSlots[i] = ScriptValue_Undefined();
    store->m_SlotCount = static_cast<int32_t>(n);
}

namespace {

// The native a function object runs, or null ("[[Call_Cpp]]"; a script
// function holds a null one beside its "[[Call_Script]]").
const void* NativeOf(const ScriptValue& half) {
    if (half.Kind() != VALUE_ACCESSOR && half.Kind() != VALUE_OBJECT) return nullptr;
    return JS_OwnPointer(half.obj, kJSNameCallCpp);
}

}  // namespace

// Both halves must still be the built-in natives; a pair with either one replaced, or a plain
// number, does not count.
bool JS_ArrayLengthIsOwn(const ScriptValue* length) {
    if (length == nullptr || !JS_IsAccessorPair(length)) return false;
    const VxObjectBase* pair = length->obj;
    return pair->m_SlotCount >= 2 &&
           NativeOf(pair->m_pSlots[0]) == reinterpret_cast<const void*>(&JS_Array_GetLength) &&
           NativeOf(pair->m_pSlots[1]) == reinterpret_cast<const void*>(&JS_Array_SetLength);
}

// Returns 1 on success; a refusal gives 2 when `throwFlag` is set and 0 otherwise.
int32_t JS_ArrayDefineLength(VxObjectBase* array, ScriptValue* length, const ScriptValue* descriptor,
                             bool throwFlag) {
    const int32_t reject = throwFlag ? 2 : 0;
    const uint32_t current = length->flags & kValueFlagAttributes;
    const uint32_t wanted = descriptor->flags & kValueFlagAttributes;
    // The checks of any data property; the pair itself is always writable.
    if ((current & PROPERTY_CONFIGURABLE) == 0 &&
        ((wanted & PROPERTY_CONFIGURABLE) != 0 ||
         ((wanted & PROPERTY_ENUMERABLE) != 0 && (current & PROPERTY_ENUMERABLE) == 0)))
        return reject;
    VxObjectBase* store = JS_ElementStore(array);
    bool whole = true;
    if (descriptor->Kind() != VALUE_UNDEFINED && store != nullptr) {  // undefined: no value given
        ScriptValue value = *descriptor;  // borrowed: the setter only reads it
        const uint32_t n = Arg_GetUint32(&value, 0);
        if (!JS_ElementCountAllowed(n)) return reject;
        JS_Array_SetLength(nullptr, JS_AsInstance(array), nullptr, 1, &value);
        // An element that had to stay leaves the count above n; the attributes below are still
        // applied before the refusal is returned.
        whole = static_cast<uint32_t>(store->m_SlotCount) == n;
    }
    if ((wanted & PROPERTY_WRITABLE) != 0) {
        length->flags = (length->flags & ~kValueFlagAttributes) | wanted;
    } else {
        // Read-only: the pair gives way to a plain number holding the count reached, so no setter
        // remains to change it.
        ScriptValue_Free(length);
        *length = ScriptValue_Real(store != nullptr ? store->m_SlotCount : 0);
        length->flags = wanted;
    }
    return whole ? 1 : reject;
}

// `join` is looked up at call time, so a script's own replacement is used; if it is not callable,
// the plain object text is given.
void JS_Array_toString(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    VxObjectBase* object = JS_ThisObject(self);
    ScriptValue join = JS_UnsetValue();
    if (object != nullptr) JS_Get(object, &join, "join");
    if (JS_IsCallable(&join))
        JS_CallFunction(object, result, join.obj, 0, nullptr);
    else
        JS_Object_toString(result, self, other, argc, args);
    ScriptValue_Free(&join);
}
