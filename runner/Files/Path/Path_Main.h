#pragma once
// The path table and the PATH chunk reader.
//
// An array of path pointers and a parallel array of owned UTF-8 names with
// one count; ids are indices. A slot may be empty. Slots are appended at run
// time ("__newpath%d") and never removed: deleting a path empties its slot.
// Main thread only.

#include <cstdint>

class CPath;

// The PATH reader: u32 count, count u32 record offsets (0 none); a record is
// {name, kind, closed, precision, point count n, n x {f32 x, y, speed}}. Every
// record is checked against the container and charged to the load budget
// before anything is built; a chunk that does not fit is refused with a
// "Bad game data: PATH ..." line and changes nothing. Stored precisions are
// clamped to 0..8 (deeper smoothing could multiply the points without bound).
bool Path_Load(uint8_t* body, uint32_t length, uint8_t* containerBase);
// Installs the reader, the table reset of the full pass and the name lookup.
void Path_Install();

// Deletes every path and name; count 0.
void Path_Init();
int32_t Path_Count();
bool Path_Exists(int32_t id);
// Null outside the table or for an empty slot.
CPath* Path_Get(int32_t id);
// "<undefined>" for an id that holds no path.
const char* Path_GetName(int32_t id);
// The first id holding a path whose name equals the text byte for byte; -1 when none.
int32_t Path_Find(const char* name);
// A new empty path in a new slot named "__newpath<id>"; its id.
int32_t Path_Add();
// A copy of the path in a new "__newpath<id>" slot; -1 for no path.
int32_t Path_Duplicate(int32_t id);
// Copies the source path into the target slot (made when empty). False for
// a missing source, a target outside the table, or a path onto itself (which
// reports "ERROR: Can not assign a path to itself!").
bool Path_Assign(int32_t target, int32_t source);
// Deletes the path and its name; the slot stays, empty. False for no path.
bool Path_Delete(int32_t id);
