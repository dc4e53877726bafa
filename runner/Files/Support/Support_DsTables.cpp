#include "Files/Support/Support_DsTables.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Numbers.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsQueue.h"

DsTable<CDS_Map> g_DsMaps;
DsTable<CDS_List> g_DsLists;
DsTable<CDS_Stack> g_DsStacks;
DsTable<CDS_Queue> g_DsQueues;
DsTable<CDS_Priority> g_DsPriorities;
DsTable<CDS_Grid> g_DsGrids;

namespace {

// Containers whose clear is running (clears nest through marks).
std::vector<const void*>& ClearingContainers() {
    static std::vector<const void*> s_clearing;
    return s_clearing;
}

bool IsClearing(const void* container) {
    const auto& clearing = ClearingContainers();
    return std::find(clearing.begin(), clearing.end(), container) != clearing.end();
}

// The id a marked value names (its real truncated toward zero).
int32_t MarkedId(const ScriptValue* value) { return Number_TruncateToInt32(value->real); }

bool IsMarkedReal(const ScriptValue* value) {
    return (value->kind & 0xFFFFu) == 0 && (value->kind & kDsNestMarks) != 0;
}

template <typename T>
bool IsVacated(const DsTable<T>& table, int32_t id) {
    return id >= 0 && id < table.length && table.items[id] == nullptr && table.vacated[id] != 0;
}

// Drops the mark of a value that names a slot destroyed since the last sweep.
void DropMarkIfStale(ScriptValue* value) {
    if (!IsMarkedReal(value)) return;
    const int32_t id = MarkedId(value);
    const bool stale = (value->kind & kDsNestMap) != 0 ? IsVacated(g_DsMaps, id) : IsVacated(g_DsLists, id);
    if (stale) value->kind &= ~kDsNestMarks;
}

template <typename T>
void ForgetVacated(DsTable<T>& table) {
    if (table.vacated != nullptr) std::memset(table.vacated, 0, static_cast<size_t>(table.capacity));
}

template <typename T>
T** TableArray(const DsTable<T>& table, int32_t* outLength) {
    if (outLength != nullptr) *outLength = table.length;
    return table.items;
}

}  // namespace

void DsNest_DropStaleMarks() {
    for (int32_t i = 0; i < g_DsLists.length; ++i) {
        CDS_List* list = g_DsLists.items[i];
        if (list == nullptr) continue;
        // Slots past the count too: extending the count can bring them back.
        for (int32_t j = 0; j < list->m_capacity; ++j) DropMarkIfStale(&list->m_values[j]);
    }
    for (int32_t i = 0; i < g_DsMaps.length; ++i) {
        CDS_Map* map = g_DsMaps.items[i];
        if (map == nullptr || map->Empty()) continue;
        auto it = map->Begin();
        for (DsMapEntry* entry = CDS_Map::Next(&it); entry != nullptr; entry = CDS_Map::Next(&it))
            DropMarkIfStale(&entry->value);
    }
    ForgetVacated(g_DsLists);
    ForgetVacated(g_DsMaps);
}

void DsNest_BeginClear(const void* container) { ClearingContainers().push_back(container); }

void DsNest_EndClear(const void* container) {
    auto& clearing = ClearingContainers();
    auto it = std::find(clearing.rbegin(), clearing.rend(), container);
    if (it != clearing.rend()) clearing.erase(std::next(it).base());
}

void DsNest_DestroyMarked(const ScriptValue* value) {
    if (!IsMarkedReal(value)) return;
    const int32_t id = MarkedId(value);
    if ((value->kind & kDsNestMap) != 0) {
        CDS_Map* map = DsTable_Get(&g_DsMaps, id);
        if (map != nullptr && !IsClearing(map)) DsTable_Destroy(&g_DsMaps, id);
    } else {
        CDS_List* list = DsTable_Get(&g_DsLists, id);
        if (list != nullptr && !IsClearing(list)) DsTable_Destroy(&g_DsLists, id);
    }
}

int32_t DsMap_AllocSlot() { return DsTable_AllocSlot(&g_DsMaps); }
int32_t DsList_AllocSlot() { return DsTable_AllocSlot(&g_DsLists); }

CDS_Map** DsMap_GetTable(int32_t* outLength) { return TableArray(g_DsMaps, outLength); }
CDS_List** DsList_GetTable(int32_t* outLength) { return TableArray(g_DsLists, outLength); }
CDS_Stack** DsStack_GetTable(int32_t* outLength) { return TableArray(g_DsStacks, outLength); }
CDS_Queue** DsQueue_GetTable(int32_t* outLength) { return TableArray(g_DsQueues, outLength); }
CDS_Priority** DsPriority_GetTable(int32_t* outLength) { return TableArray(g_DsPriorities, outLength); }
CDS_Grid** DsGrid_GetTable(int32_t* outLength) { return TableArray(g_DsGrids, outLength); }

CDS_Map* DsMap_Get(int32_t id) { return DsTable_Get(&g_DsMaps, id); }
CDS_List* DsList_Get(int32_t id) { return DsTable_Get(&g_DsLists, id); }
CDS_Stack* DsStack_Get(int32_t id) { return DsTable_Get(&g_DsStacks, id); }
CDS_Queue* DsQueue_Get(int32_t id) { return DsTable_Get(&g_DsQueues, id); }
CDS_Priority* DsPriority_Get(int32_t id) { return DsTable_Get(&g_DsPriorities, id); }
CDS_Grid* DsGrid_Get(int32_t id) { return DsTable_Get(&g_DsGrids, id); }

bool Ds_Exists(int32_t id, int32_t type) {
    switch (type) {
        case DS_TYPE_MAP: return DsMap_Get(id) != nullptr;
        case DS_TYPE_LIST: return DsList_Get(id) != nullptr;
        case DS_TYPE_STACK: return DsStack_Get(id) != nullptr;
        case DS_TYPE_QUEUE: return DsQueue_Get(id) != nullptr;
        case DS_TYPE_GRID: return DsGrid_Get(id) != nullptr;
        case DS_TYPE_PRIORITY: return DsPriority_Get(id) != nullptr;
        default: return false;
    }
}
