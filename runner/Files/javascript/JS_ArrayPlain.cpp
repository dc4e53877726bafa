#include "Files/javascript/JS_ArrayPlain.h"

#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Property.h"

namespace {

// Set for good once an index-named property stood where [[CanPut]] of an
// Array's element looks before the element store.
bool s_IndexProperty = false;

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
    // A slot when the game has a variable "length".
    return JS_NativeLevelFree() && JS_ArrayLengthIsOwn(JS_FindOwnStorage(o, kJSNameLength));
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
