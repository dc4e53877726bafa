#pragma once
// Data structures for a debugger's replies: a window of up to 50 entries of a
// list, stack (from the top), queue (from the head), priority queue (each
// value and its priority) or map (key and value pairs in iteration order),
// the columns of a grid, the sizes of the structure tables, and the
// setters that change one entry. A structure that does not exist (id outside
// its table, or destroyed) writes only u32 4294967295; a setter refused for
// any reason changes nothing and returns false.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class IBuffer;

// Window header (count, n) then entries start .. start + n - 1.
void VM_DebugWriteList(IBuffer* buffer, int32_t list, int32_t start);
void VM_DebugWriteStack(IBuffer* buffer, int32_t stack, int32_t start);
void VM_DebugWriteQueue(IBuffer* buffer, int32_t queue, int32_t start);
void VM_DebugWritePriority(IBuffer* buffer, int32_t priority, int32_t start);
void VM_DebugWriteMap(IBuffer* buffer, int32_t map, int32_t start);
// u32 width, u32 height, u32 number of columns, then each column's cells, row 0
// first. A column below 0 selects every column when the grid has at most 400
// cells (else none); a column inside the grid only that one; any other none.
void VM_DebugWriteGrid(IBuffer* buffer, int32_t grid, int32_t column);
// Six u32: the slots of the list, stack, map, queue, priority and grid tables.
void VM_DebugWriteDSCounts(IBuffer* buffer);

bool VM_DebugSetListEntry(int32_t list, int32_t entry, const ScriptValue* value);
bool VM_DebugSetStackEntry(int32_t stack, int32_t entry, const ScriptValue* value);    // entry 0: the top
bool VM_DebugSetQueueEntry(int32_t queue, int32_t entry, const ScriptValue* value);    // entry 0: the head
bool VM_DebugSetPriorityEntry(int32_t priority, int32_t entry, const ScriptValue* value);  // the value
bool VM_DebugSetMapEntry(int32_t map, int32_t entry, const ScriptValue* value);        // by iteration order
bool VM_DebugSetGridCell(int32_t grid, int32_t column, int32_t row, const ScriptValue* value);
