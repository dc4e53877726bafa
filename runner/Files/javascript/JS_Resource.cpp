/*
 * Fills a new object from caller-supplied function tables, one member per named asset, and puts it
 * on the global object as the last step.
 */
#include "Files/javascript/JS_Resource.h"

#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Object.h"

void JS_CreateResourceObject(const JSAssetKind* kinds, int32_t kindCount) {
    if (g_pGlobalObject == nullptr) return;
    VxObjectBase* resource = JS_NewObject();
    for (int32_t k = 0; k < kindCount; ++k) {
        const JSAssetKind& kind = kinds[k];
        if (kind.count == nullptr || kind.exists == nullptr || kind.name == nullptr) continue;
        const int32_t count = kind.count();
        for (int32_t i = 0; i < count; ++i) {
            // Tables may have gaps, so i stays the table index and is not a running count of
            // members added.
            if (!kind.exists(i)) continue;
            const char* name = kind.name(i);
            if (name == nullptr || name[0] == '\0') continue;
            const ScriptValue index = ScriptValue_Real(i);
            resource->AddValueProperty(name, &index, PROPERTY_ENUMERABLE);
        }
    }
    g_pGlobalObject->AddObjectProperty("resource", resource, PROPERTY_ENUMERABLE);
}
