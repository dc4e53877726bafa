#pragma once
// The DS family of built-ins ("ds_*": stacks, queues, lists, priority queues,
// maps and grids by id) and the native entry points through which compiled
// game code and other subsystems reach the same structures without the
// script calling convention.
//
// Every built-in that takes an id reports "Data structure with index does not
// exist." (non-fatal) when the id names no structure of its kind, and then
// does nothing more.

#include <cstdint>

#include "Files/Code/Code_Value.h"

// The common error text of the family.
constexpr const char* kDsErrorMissing = "Data structure with index does not exist.";

// Registers the family in its fixed order (checked grid accessors bound).
void Function_DS_Register();

// --- stacks and lists ---
int32_t DsStack_Create();
// As ds_stack_push: args[0] is the stack id, the values follow.
void DsStack_Push(int32_t argc, ScriptValue* args);
// The popped value's slot (copy it out before the stack is pushed again), or
// null when the stack is empty or the id names no stack (reported).
ScriptValue* DsStack_Pop(int32_t id);

// --- queues ---
// As ds_queue_dequeue into result (the head value with its kind; a bad id is
// reported); nothing at all for a negative id.
void DsQueue_Dequeue(int32_t id, ScriptValue* result);
// As ds_queue_size, rounded to the nearest integer; 0 for a negative id or
// one naming no queue (reported).
int32_t DsQueue_Size(int32_t id);

int32_t DsList_Create();
void DsList_Clear(int32_t id);
void DsList_AddInt64(int32_t id, int64_t value);
// Appends the map id as a real and marks it as a nested map.
void DsList_AddMap(int32_t listId, int32_t mapId);

// --- maps ---
int32_t DsMap_Create();
// As ds_map_destroy: destroys the map (and what its values mark) and empties
// its slot; an empty slot is ignored, an id outside the table reported.
void DsMap_Destroy(int32_t id);
void DsMap_Clear(int32_t id);
// Run ds_map_add with the id, a string key and the value (so a bad id is reported).
void DsMap_AddInt(int32_t id, const char* key, int32_t value);
void DsMap_AddReal(int32_t id, const char* key, double value);
void DsMap_AddInt64(int32_t id, const char* key, int64_t value);
void DsMap_AddString(int32_t id, const char* key, const char* value);
// Runs ds_map_add_list.
void DsMap_AddList(int32_t id, const char* key, int32_t listId);
// Add to a map the caller knows exists: no report (false, nothing added, when
// it does not exist after all). True when the entry was added.
bool DsMap_AddRealUnchecked(int32_t id, const char* key, double value);
bool DsMap_AddStringUnchecked(int32_t id, const char* key, const char* value);

// --- grids ---

// 1: ds_grid_get / ds_grid_set and the native accessors check ids and bounds
// and write the out-of-bounds lines; 0: they skip the lines. Either way a
// cell outside the grid is never touched.
extern uint8_t g_DsGridChecked;

// Stores the flag and rebinds "ds_grid_set" and "ds_grid_get" to the checked
// (true) or fast (false) handlers. The release-mode switch calls it.
void DsGrid_SelectAccessors(bool checked);

int32_t DsGrid_Create(int32_t width, int32_t height);
// The cell's slot for the caller to read or copy. Checked: a bad id is
// reported and coordinates outside the grid write the reading line and give
// cell (0, 0). A grid without that cell, or a bad id, gives a shared
// undefined slot, emptied on every such call.
ScriptValue* DsGrid_GetCell(int32_t id, int32_t x, int32_t y);
// Stores a copy in the cell; outside the grid nothing is stored (checked:
// the writing line).
void DsGrid_SetCell(int32_t id, int32_t x, int32_t y, const ScriptValue* value);
