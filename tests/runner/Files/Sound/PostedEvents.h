#pragma once
// Test support: the asynchronous events audio (or another module) has posted and not yet
// delivered, read straight from the request list, and their map entries.

#include <string>
#include <vector>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"

// Grows the map table to hold `count` maps at once and empties it again:
// the table itself lives as long as the process, so a test that counts
// memory blocks around posted events calls this before it counts.
inline void PostedEvents_ReserveMaps(int32_t count) {
    std::vector<int32_t> maps;
    for (int32_t i = 0; i < count; ++i) maps.push_back(DsMap_Create());
    for (int32_t map : maps) DsMap_Destroy(map);
}

// A real entry of a map (-999 when the map or the key is missing).
inline double MapReal(int32_t map, const char* key) {
    ScriptValue k = ScriptValue_Undefined();
    ScriptValue_InitString(&k, key);
    CDS_Map* m = DsMap_Get(map);
    const DsMapEntry* e = m != nullptr ? m->Find(&k) : nullptr;
    ScriptValue_Free(&k);
    return e != nullptr ? e->value.real : -999.0;
}

// A text entry of a map ("<missing>" when the map or the key is missing, or the entry is no text).
inline std::string MapText(int32_t map, const char* key) {
    ScriptValue k = ScriptValue_Undefined();
    ScriptValue_InitString(&k, key);
    CDS_Map* m = DsMap_Get(map);
    const DsMapEntry* e = m != nullptr ? m->Find(&k) : nullptr;
    ScriptValue_Free(&k);
    const char* text = e != nullptr ? ScriptValue_GetText(&e->value) : nullptr;
    return text != nullptr ? text : "<missing>";
}

// The posted map events of one event number, in posting order.
inline std::vector<const AsyncMapEventRecord*> PostedEvents(int32_t eventNumber) {
    std::vector<const AsyncMapEventRecord*> out;
    for (HTTP_REQ_CONTEXT* r = Async_GetHead(); r != nullptr; r = r->m_pNext) {
        if (r->m_completion != Async_MapEventCompletion) continue;
        const auto* e = static_cast<const AsyncMapEventRecord*>(r->m_pUserData);
        if (e->eventNumber == eventNumber) out.push_back(e);
    }
    return out;
}
