#pragma once
// Test support: one entry of a map as "key=value" (a text as it is, a number
// with %g), or "key=<none>" when the map or the key is missing.

#include <cstdio>
#include <string>

#include "Files/Support/Support_DsMap.h"

inline std::string EntryText(CDS_Map* map, const char* key) {
    ScriptValue k = ScriptValue_Undefined();
    ScriptValue_InitString(&k, key);
    const DsMapEntry* e = map != nullptr ? map->Find(&k) : nullptr;
    ScriptValue_Free(&k);
    if (e == nullptr) return std::string(key) + "=<none>";
    if (e->value.Kind() == VALUE_STRING) {
        const char* t = ScriptValue_GetText(&e->value);
        return std::string(key) + "=" + (t != nullptr ? t : "");
    }
    char number[64];
    std::snprintf(number, sizeof number, "%g", e->value.real);
    return std::string(key) + "=" + number;
}
