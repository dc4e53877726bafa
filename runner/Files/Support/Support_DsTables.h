#pragma once
// The id tables of the data structures: scripts hold a structure as an integer
// id, one id space per kind.
//
// A new structure takes the lowest empty slot; when there is none the table
// grows by 16 slots. Destroying a structure empties its slot, and the used
// length never shrinks. The tables live for the whole run.
//
// Nested structures: a real inside a list or a map whose kind word carries
// kDsNestMap or kDsNestList names a map or list by id, and clearing the
// container destroys what it names. Such a mark can outlive its structure (two
// containers marking one map; a map destroyed directly while still marked).
// Every destroyed list or map slot is remembered until the slot is handed out
// again; before that happens, the marks still naming it in live lists and maps
// are removed, so a stale mark never destroys the newcomer.

#include <cstdint>
#include <type_traits>

#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

class CDS_Map;
class CDS_List;
class CDS_Stack;
class CDS_Queue;
class CDS_Priority;
class CDS_Grid;

// The kinds, as scripts pass them to ds_exists.
enum DsType : int32_t {
    DS_TYPE_MAP = 1,
    DS_TYPE_LIST = 2,
    DS_TYPE_STACK = 3,
    DS_TYPE_QUEUE = 4,
    DS_TYPE_GRID = 5,
    DS_TYPE_PRIORITY = 6,
};

constexpr int32_t kDsTableGrowth = 16;
constexpr uint32_t kDsNestMarks = kDsNestMap | kDsNestList;

template <typename T>
struct DsTable {
    int32_t capacity = 0;      // slots allocated
    T** items = nullptr;       // null for an empty slot
    int32_t length = 0;        // every id below it has been handed out
    uint8_t* vacated = nullptr;  // 1: emptied by a destroy and not handed out since
};

extern DsTable<CDS_Map> g_DsMaps;
extern DsTable<CDS_List> g_DsLists;
extern DsTable<CDS_Stack> g_DsStacks;
extern DsTable<CDS_Queue> g_DsQueues;
extern DsTable<CDS_Priority> g_DsPriorities;
extern DsTable<CDS_Grid> g_DsGrids;

// Removes the marks that name vacated list or map slots from every live list
// and map, then forgets the vacated slots. Runs before a vacated list or map
// slot is handed out again.
void DsNest_DropStaleMarks();

// The structure in slot id, or null (negative, beyond the used length, or empty).
template <typename T>
T* DsTable_Get(const DsTable<T>* table, int32_t id) {
    if (id < 0 || id >= table->length) return nullptr;
    return table->items[id];
}

// Takes the lowest empty id (growing the table when none is empty). The caller
// stores its structure with DsTable_Store before taking another id.
template <typename T>
int32_t DsTable_AllocSlot(DsTable<T>* table) {
    for (int32_t i = 0; i < table->length; ++i) {
        if (table->items[i] != nullptr) continue;
        if constexpr (std::is_same_v<T, CDS_Map> || std::is_same_v<T, CDS_List>) {
            if (table->vacated[i] != 0) DsNest_DropStaleMarks();
        }
        return i;
    }
    if (table->length >= table->capacity) {
        const int32_t capacity = table->length + kDsTableGrowth;
        MemoryManager_ReallocHolder(&table->items, sizeof(T*) * static_cast<size_t>(capacity), __FILE__, __LINE__);
        MemoryManager_ReallocHolder(&table->vacated, static_cast<size_t>(capacity), __FILE__, __LINE__);
        table->capacity = capacity;
    }
    return table->length++;
}

template <typename T>
void DsTable_Store(DsTable<T>* table, int32_t id, T* structure) {
    if (id < 0 || id >= table->length) return;
    table->items[id] = structure;
    table->vacated[id] = 0;
}

// Takes an id and stores a new structure built from the arguments there.
template <typename T, typename... Args>
int32_t DsTable_New(DsTable<T>* table, Args... args) {
    const int32_t id = DsTable_AllocSlot(table);
    DsTable_Store(table, id, new T(args...));
    return id;
}

// Empties the slot, then deletes the structure (so a structure that names
// itself finds its slot already empty). False when the id names nothing.
template <typename T>
bool DsTable_Destroy(DsTable<T>* table, int32_t id) {
    T* structure = DsTable_Get(table, id);
    if (structure == nullptr) return false;
    table->items[id] = nullptr;
    table->vacated[id] = 1;
    delete structure;
    return true;
}

// --- named accessors ---

// A map or list id for a structure the caller constructs and stores itself.
int32_t DsMap_AllocSlot();
int32_t DsList_AllocSlot();

// Each table's slot array, and its used length through outLength.
CDS_Map** DsMap_GetTable(int32_t* outLength);
CDS_List** DsList_GetTable(int32_t* outLength);
CDS_Stack** DsStack_GetTable(int32_t* outLength);
CDS_Queue** DsQueue_GetTable(int32_t* outLength);
CDS_Priority** DsPriority_GetTable(int32_t* outLength);
CDS_Grid** DsGrid_GetTable(int32_t* outLength);

// The structure of an id, or null.
CDS_Map* DsMap_Get(int32_t id);
CDS_List* DsList_Get(int32_t id);
CDS_Stack* DsStack_Get(int32_t id);
CDS_Queue* DsQueue_Get(int32_t id);
CDS_Priority* DsPriority_Get(int32_t id);
CDS_Grid* DsGrid_Get(int32_t id);

// ds_exists: the id names a structure of that kind (false for an unknown kind).
bool Ds_Exists(int32_t id, int32_t type);

// --- nested structures ---

// When the value is a real marked as naming a map or a list (low 16 bits of the
// kind word 0), destroys the structure it names and empties that slot. A
// structure that is being cleared at the time is left alone (marks may form cycles).
void DsNest_DestroyMarked(const ScriptValue* value);

// Brackets a clear that may destroy nested structures: the container is not
// destroyed by a mark met while it is being cleared.
void DsNest_BeginClear(const void* container);
void DsNest_EndClear(const void* container);
