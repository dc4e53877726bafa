/*
 * Keeps one start and one exit handler per module row and runs them in row order at start-up and
 * in reverse at shutdown. The core's own rows are filled in at compile time, and
 * Statics_SetHandlers may replace a row before Statics_Init walks the table. s_Started pairs the
 * two walks, so neither runs twice in succession.
 */
#include "Files/Code/Code_Statics.h"

#include <array>
#include <cstdlib>

#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Platform/List.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

namespace {

struct RowHandlers {
    StaticsHandler start;
    StaticsHandler exit;
};

bool s_Started = false;
bool s_ExitRegistered = false;

// --- the runtime core's rows ---

void FreeGlobalFlags() { Variable_ResizeGlobalFlags(0); }

void MakeInstanceIds() { Instance_IdHash(); }
// Instances go first, while the id table that lists them still exists.
void FreeInstanceIds() {
    CInstance_DeleteAll();
    Instance_IdHashFree();
}

// A table that already has storage is kept with its contents; allocating again would lose the
// objects in it.
void MakeObjectTable() {
    if (g_ObjectTable.items != nullptr) return;
    g_ObjectTable.items = static_cast<VxObjectBase**>(MemoryManager_Alloc(
        sizeof(VxObjectBase*) * kObjectTableInitialCapacity, "Files/Code/Code_Main", __LINE__, true));
    g_ObjectTable.capacity = kObjectTableInitialCapacity;
    g_ObjectTable.count = 0;
    g_ObjectTable.searchHint = 0;
}
void FreeObjectTable() { ObjectTable_Free(); }

void MakeQueue(PointerList<CInstance>* queue) {
    if (queue->items == nullptr) PointerList_Init(queue);
}
void MakeObjectChangeQueue() { MakeQueue(&g_ObjectChangeQueue); }
void FreeObjectChangeQueue() { PointerList_Term(&g_ObjectChangeQueue); }
void MakeDepthQueue() { MakeQueue(&g_DepthResortQueue); }
void FreeDepthQueue() { PointerList_Term(&g_DepthResortQueue); }
void MakeActivationQueue() { MakeQueue(&g_ActivationQueue); }
void FreeActivationQueue() { PointerList_Term(&g_ActivationQueue); }

void SeedRandom() { Random_SetSeed(0); }

using RowTable = std::array<RowHandlers, kStaticsRowCount + 1>;

// Built at compile time, so modules may install their rows from their own static initialisers.
constexpr RowTable CoreRows() {
    // Rows not named below keep null handlers and are skipped by both walks. The table has one
    // entry more than there are rows, so a row number indexes it directly and entry 0 stays
    // unused.
    RowTable rows{};
    rows[STATICS_GLOBAL_FLAGS] = {nullptr, FreeGlobalFlags};
    rows[STATICS_INSTANCE_IDS] = {MakeInstanceIds, FreeInstanceIds};
    rows[STATICS_OBJECT_TABLE] = {MakeObjectTable, FreeObjectTable};
    rows[STATICS_OBJECT_CHANGE_QUEUE] = {MakeObjectChangeQueue, FreeObjectChangeQueue};
    rows[STATICS_DEPTH_QUEUE] = {MakeDepthQueue, FreeDepthQueue};
    rows[STATICS_ACTIVATION_QUEUE] = {MakeActivationQueue, FreeActivationQueue};
    rows[STATICS_RANDOM] = {SeedRandom, nullptr};
    // The two consoles are static objects: the C++ run time destroys them.
    return rows;
}

constinit RowTable s_Rows = CoreRows();

}  // namespace

// Both handlers are replaced together, so passing null for one removes the handler that was there.
void Statics_SetHandlers(int32_t row, StaticsHandler start, StaticsHandler exit) {
    if (row < 1 || row > kStaticsRowCount) return;
    s_Rows[row] = RowHandlers{start, exit};
}

void Statics_Init() {
    if (s_Started) return;
    s_Started = true;
    for (int32_t row = 1; row <= kStaticsRowCount; ++row)
        if (s_Rows[row].start != nullptr) s_Rows[row].start();
}

// The room's lists are reset after the deletion because they would otherwise still point at
// deleted instances.
void Statics_DeleteInstances() {
    CInstance_DeleteAll();
    if (g_pRunRoom != nullptr) {
        g_pRunRoom->m_Active = InstanceList{};
        g_pRunRoom->m_Deactive = InstanceList{};
    }
}

// The flag is cleared before anything is torn down, so a nested call returns at once and a later
// Statics_Init can start again. Going backwards, the activation queue (row 9) is freed before the
// object table (row 4), and that before the instance ids (row 3).
void Statics_Shutdown() {
    if (!s_Started) return;
    s_Started = false;
    Statics_DeleteInstances();
    for (int32_t row = kStaticsRowCount; row >= 1; --row)
        if (s_Rows[row].exit != nullptr) s_Rows[row].exit();
}

// Has its own flag, which Statics_ResetHandlers leaves set: an atexit registration cannot be
// withdrawn, so it must not be repeated.
void Statics_RegisterExit() {
    if (s_ExitRegistered) return;
    s_ExitRegistered = true;
    std::atexit(Statics_Shutdown);
}

// Runs no exit handlers. Tables still in place stay there, and the core's table and queue start
// handlers keep them at the next Statics_Init.
void Statics_ResetHandlers() {
    s_Rows = CoreRows();
    s_Started = false;
}
