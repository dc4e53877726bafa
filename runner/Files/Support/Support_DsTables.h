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
// containers marking one map; a map destroyed directly while still marked; a
// marked value handed out to a script and stored anywhere). So every slot
// carries a generation, advanced each time a structure is stored there, and a
// mark records the generation of the structure it was made for (in the value's
// flags word, which no text form writes). A mark whose generation is not the
// slot's names nothing: it never destroys, nor is followed to, a structure
// that took the id later. Nothing has to be swept when an id is reused.

#include <cstdint>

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
    int32_t capacity = 0;             // slots allocated
    T** items = nullptr;              // null for an empty slot
    int32_t length = 0;               // every id below it has been handed out
    uint32_t* generations = nullptr;  // per slot: the generation of the structure stored last
};

extern DsTable<CDS_Map> g_DsMaps;
extern DsTable<CDS_List> g_DsLists;
extern DsTable<CDS_Stack> g_DsStacks;
extern DsTable<CDS_Queue> g_DsQueues;
extern DsTable<CDS_Priority> g_DsPriorities;
extern DsTable<CDS_Grid> g_DsGrids;

// Generations live in the top 28 bits of a marked value's flags word (the
// value model owns the low 4). 0 is never a live generation, so a mark whose
// flags were replaced on its way (a property store keeps the target's
// attribute flags) names nothing.
constexpr uint32_t kDsGenerationShift = 4;
constexpr uint32_t kDsGenerationMask = 0x0FFFFFFFu;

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
    for (int32_t i = 0; i < table->length; ++i)
        if (table->items[i] == nullptr) return i;
    if (table->length >= table->capacity) {
        const int32_t capacity = table->length + kDsTableGrowth;
        MemoryManager_ReallocHolder(&table->items, sizeof(T*) * static_cast<size_t>(capacity), __FILE__, __LINE__);
        MemoryManager_ReallocHolder(&table->generations, sizeof(uint32_t) * static_cast<size_t>(capacity), __FILE__,
                                    __LINE__);
        table->capacity = capacity;
    }
    return table->length++;
}

// Stores the structure in slot id and gives the slot its next generation.
template <typename T>
void DsTable_Store(DsTable<T>* table, int32_t id, T* structure) {
    if (id < 0 || id >= table->length) return;
    table->items[id] = structure;
    uint32_t next = (table->generations[id] + 1) & kDsGenerationMask;
    if (next == 0) next = 1;
    table->generations[id] = next;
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
inline CDS_Map* DsMap_Get(int32_t id) { return DsTable_Get(&g_DsMaps, id); }
inline CDS_List* DsList_Get(int32_t id) { return DsTable_Get(&g_DsLists, id); }
inline CDS_Stack* DsStack_Get(int32_t id) { return DsTable_Get(&g_DsStacks, id); }
inline CDS_Queue* DsQueue_Get(int32_t id) { return DsTable_Get(&g_DsQueues, id); }
inline CDS_Priority* DsPriority_Get(int32_t id) { return DsTable_Get(&g_DsPriorities, id); }
inline CDS_Grid* DsGrid_Get(int32_t id) { return DsTable_Get(&g_DsGrids, id); }

// ds_exists: the id names a structure of that kind (false for an unknown kind).
bool Ds_Exists(int32_t id, int32_t type);

// --- nested structures ---

// Marks a real as naming the map (kDsNestMap) or list (kDsNestList) of its id
// (truncated toward zero), replacing any earlier mark, and records the
// generation of the structure now in that slot (0, naming nothing, when the
// slot is empty). With both bits the map is meant. A value of another kind
// takes the mark bits but names nothing.
void DsNest_Mark(ScriptValue* value, uint32_t mark);

// The structure a marked value names: the map (list) in the slot of its id
// when the value is a real (low 16 bits of the kind word 0) marked as naming a
// map (a list, map mark clear) and the slot still holds the structure the mark
// was made for. Null otherwise.
CDS_Map* DsNest_MarkedMap(const ScriptValue* value);
CDS_List* DsNest_MarkedList(const ScriptValue* value);

// Destroys the structure a marked value names (see above) and empties that
// slot. A structure that is being cleared at the time is left alone (marks may
// form cycles).
void DsNest_DestroyMarked(const ScriptValue* value);

// Brackets a clear that may destroy nested structures: the container is not
// destroyed by a mark met while it is being cleared.
void DsNest_BeginClear(const void* container);
void DsNest_EndClear(const void* container);
