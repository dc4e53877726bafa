#include "Files/javascript/JS_Array.h"

#include "Files/Code/Code_Arguments.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Property.h"

int64_t g_JSMaxElements = kJSDefaultMaxElements;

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
    array->m_pSlots[1] = JS_ObjectValue(VxObjectBase_Alloc(n, VALUE_UNSET));
}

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

void JS_Array_SetLength(ScriptValue*, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* object = JS_ThisObject(self);
    VxObjectBase* store = JS_HasClass(object, "Array") ? JS_ElementStore(object) : nullptr;
    if (store == nullptr || argc < 1 || args == nullptr) return;
    const uint32_t n = Arg_GetUint32(args, 0);
    if (n < static_cast<uint32_t>(store->m_SlotCount)) {
        for (int32_t i = static_cast<int32_t>(n); i < store->m_SlotCount; ++i) JS_SetUnset(&store->m_pSlots[i]);
        store->m_SlotCount = static_cast<int32_t>(n);
        return;
    }
    if (!JS_ElementCountAllowed(n)) return;
    JS_ArrayStoreGrow(store, static_cast<int32_t>(n));
    for (int32_t i = store->m_SlotCount; i < static_cast<int32_t>(n); ++i)
        store->m_pSlots[i] = ScriptValue_Undefined();
    store->m_SlotCount = static_cast<int32_t>(n);
}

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
