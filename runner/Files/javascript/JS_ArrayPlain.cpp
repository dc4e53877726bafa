#include "Files/javascript/JS_ArrayPlain.h"

#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Property.h"

namespace {

// Set for good once an index-named property stood where [[CanPut]] of an
// Array's element looks before the element store.
bool s_IndexProperty = false;

// The native a function object runs, or null ("[[Call_Cpp]]"; a script
// function holds a null one beside its "[[Call_Script]]").
const void* NativeOf(const ScriptValue& half) {
    if (half.Kind() != VALUE_ACCESSOR && half.Kind() != VALUE_OBJECT) return nullptr;
    return JS_OwnPointer(half.obj, "[[Call_Cpp]]");
}

}  // namespace

VxObjectBase* JS_PlainArrayStore(VxObjectBase* o) {
    if (s_IndexProperty || Code_Variable_HasIndexInstanceName()) return nullptr;
    VxObjectBase* store = JS_ElementStore(o);
    if (store == nullptr || store->m_pMembers->m_Count != 0) return nullptr;
    // Without the standard objects an Array inherits from nothing.
    if (!JS_HasClass(o, "Array") || JS_GetPrototypeObject(o) != g_JSPrototypes.array || !JS_IsExtensible(o))
        return nullptr;
    return store;
}

bool JS_ArrayHasPlainLength(VxObjectBase* o) {
    if (!JS_NativeLevelFree()) return false;
    const ScriptValue* length = JS_FindOwnStorage(o, "length");  // a slot when the game has a variable "length"
    if (length == nullptr || !JS_IsAccessorPair(length)) return false;
    const VxObjectBase* pair = length->obj;
    return pair->m_SlotCount >= 2 &&
           NativeOf(pair->m_pSlots[0]) == reinterpret_cast<const void*>(&JS_Array_GetLength) &&
           NativeOf(pair->m_pSlots[1]) == reinterpret_cast<const void*>(&JS_Array_SetLength);
}

bool JS_PlainArrayPut(VxObjectBase* store, int64_t k, const ScriptValue* value) {
    if (k < 0 || k > store->m_SlotCount) return false;
    if (k < store->m_SlotCount) {
        const ScriptValue& element = store->m_pSlots[k];
        if (JS_IsAccessorPair(&element)) return false;  // its setter runs
        // [[CanPut]] takes a hole or an undefined element for a missing one, which a
        // plain Array may take; any other element must be writable itself.
        const ScriptValueKind kind = element.Kind();
        if (kind != VALUE_UNSET && kind != VALUE_UNDEFINED && (element.flags & PROPERTY_WRITABLE) == 0) return true;
    }
    JS_ArrayStoreSet(store, static_cast<int32_t>(k), value);
    return true;
}

bool JS_PlainArrayPutKey(VxObjectBase* o, const ScriptValue* key, const ScriptValue* value) {
    int32_t k = 0;
    if (!JS_KeyIndex(key, &k)) return false;
    VxObjectBase* store = JS_PlainArrayStore(o);
    return store != nullptr && JS_PlainArrayPut(store, k, value);
}

void JS_NoteIndexProperty(VxObjectBase* object, const char* name, bool onArrays) {
    int32_t index = 0;
    if (s_IndexProperty || object == nullptr || name[0] == '\0' || !JS_IsIndexName(name, &index)) return;
    s_IndexProperty = object == g_JSPrototypes.array || object == g_JSPrototypes.object ||
                      (onArrays && JS_HasClass(object, "Array"));
}

void JS_ResetIndexProperties() { s_IndexProperty = false; }
