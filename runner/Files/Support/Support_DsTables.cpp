/*
 * Holds the global tables that turn script ids into containers, and the marks by which a real
 * value owns a nested map or list. DsNest_Mark stores the kind of structure and its slot's
 * generation in the value; the DsNest_Marked functions turn that back into a pointer only while
 * the generation still matches. DsNest_DestroyMarked destroys through the tables, skipping
 * containers registered between DsNest_BeginClear and DsNest_EndClear.
 */
#include "Files/Support/Support_DsTables.h"

#include <algorithm>
#include <vector>

#include "Files/Code/Code_Numbers.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsQueue.h"

// Each type numbers its slots separately, so an id means nothing without its type.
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

// The low 16 bits of kind hold the type, 0 being a real; marks on other kinds are ignored.
bool IsMarkedReal(const ScriptValue* value) {
    return (value->kind & 0xFFFFu) == 0 && (value->kind & kDsNestMarks) != 0;
}

uint32_t MarkGeneration(const ScriptValue* value) { return value->flags >> kDsGenerationShift; }

// The slot's structure when the mark's generation is the slot's.
template <typename T>
T* MarkedIn(const DsTable<T>& table, const ScriptValue* value) {
    const int32_t id = MarkedId(value);
    T* structure = DsTable_Get(&table, id);
    // A mark made at generation 5 gives null once the slot is at 6, so it cannot reach a later
    // structure under the same id. The null test comes first because it also guards the index into
    // generations.
    if (structure == nullptr || table.generations[id] != MarkGeneration(value)) return nullptr;
    return structure;
}

template <typename T>
uint32_t LiveGeneration(const DsTable<T>& table, int32_t id) {
    return DsTable_Get(&table, id) != nullptr ? table.generations[id] : 0;
}

template <typename T>
T** TableArray(const DsTable<T>& table, int32_t* outLength) {
    if (outLength != nullptr) *outLength = table.length;
    return table.items;
}

}  // namespace

// A mark without the map bit counts as a list, matching DsNest_MarkedList. A value that is not a
// real, or whose id names no structure, gets generation 0.
void DsNest_Mark(ScriptValue* value, uint32_t mark) {
    uint32_t generation = 0;
    if (value->Kind() == VALUE_REAL) {
        const int32_t id = MarkedId(value);
        generation = (mark & kDsNestMap) != 0 ? LiveGeneration(g_DsMaps, id) : LiveGeneration(g_DsLists, id);
    }
    value->kind = (value->kind & ~kDsNestMarks) | (mark & kDsNestMarks);
    // Only the bits from kDsGenerationShift up are replaced; the lower flags survive.
    value->flags = (value->flags & ((1u << kDsGenerationShift) - 1)) | (generation << kDsGenerationShift);
}

CDS_Map* DsNest_MarkedMap(const ScriptValue* value) {
    if (!IsMarkedReal(value) || (value->kind & kDsNestMap) == 0) return nullptr;
    return MarkedIn(g_DsMaps, value);
}

CDS_List* DsNest_MarkedList(const ScriptValue* value) {
    if (!IsMarkedReal(value) || (value->kind & kDsNestMap) != 0) return nullptr;
    return MarkedIn(g_DsLists, value);
}

void DsNest_BeginClear(const void* container) { ClearingContainers().push_back(container); }

void DsNest_EndClear(const void* container) {
    auto& clearing = ClearingContainers();
    auto it = std::find(clearing.rbegin(), clearing.rend(), container);
    // Removes the latest registration only: from A, B, A, ending A leaves A, B, so an outer clear
    // of A stays registered. The base of the next reverse iterator points at the found element
    // itself.
    if (it != clearing.rend()) clearing.erase(std::next(it).base());
}

// If map A marks map B and B marks A, clearing A destroys B, whose own clear reaches A again; the
// check stops A from being destroyed while its clear is running.
void DsNest_DestroyMarked(const ScriptValue* value) {
    if (CDS_Map* map = DsNest_MarkedMap(value)) {
        if (!IsClearing(map)) DsTable_Destroy(&g_DsMaps, MarkedId(value));
    } else if (CDS_List* list = DsNest_MarkedList(value)) {
        if (!IsClearing(list)) DsTable_Destroy(&g_DsLists, MarkedId(value));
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
