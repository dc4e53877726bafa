#pragma once
// Test support: the asynchronous events audio has posted and not yet
// delivered, read straight from the request list, and their map entries.

#include <vector>

#include "Files/Networking/Async_Requests.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"

// A real entry of a map (-999 when the map or the key is missing).
inline double MapReal(int32_t map, const char* key) {
    ScriptValue k = ScriptValue_Undefined();
    ScriptValue_InitString(&k, key);
    CDS_Map* m = DsMap_Get(map);
    const DsMapEntry* e = m != nullptr ? m->Find(&k) : nullptr;
    ScriptValue_Free(&k);
    return e != nullptr ? e->value.real : -999.0;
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
