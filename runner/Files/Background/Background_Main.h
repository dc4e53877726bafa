#pragma once
// The background table and the BGND chunk reader.
//
// An array of background pointers and a parallel array of owned UTF-8 names
// with one count; ids are indices. Slots are appended at run time
// ("__newbackground%d") and never removed: deleting a background empties its
// slot. Main thread only.

#include <cstdint>

class CBackground;

// The BGND reader: u32 count, count u32 record offsets (0 none); a record is
// {name, transparent, smooth, preload, page entry offset}. Every record is
// checked (and charged to the load budget) before anything is built; a chunk
// that does not fit is refused with a "Bad game data: BGND ..." line.
bool Background_Load(uint8_t* body, uint32_t length, uint8_t* containerBase);
// Installs the reader, the table reset of the full pass and the name lookup.
void Background_Install();

// Deletes every background and name; count 0.
void Background_Reset();
int32_t Background_Count();
bool Background_Exists(int32_t id);
// Null outside the table or for an empty slot.
CBackground* Background_Get(int32_t id);
// "<undefined>" for an id that holds no background.
const char* Background_GetName(int32_t id);
// The first id holding a background whose name equals the text byte for byte; -1 when none.
int32_t Background_Find(const char* name);
// A new empty background in a new slot named "__newbackground<id>"; its id.
int32_t Background_AppendEmpty();
// A copy in a new slot, with its own bitmap read back from the page when the
// source draws from one; -1 for no background.
int32_t Background_Duplicate(int32_t id);
// Copies the source into the target slot (made when empty); false unless the
// source exists and the target is inside the table.
bool Background_Assign(int32_t target, int32_t source);
// Deletes the background and its name; the slot stays, empty. False for none.
bool Background_Delete(int32_t id);

// A new background from an image file found in the save area or else the
// game's folder (JPEG, GIF or PNG); its id, or -1 with the table unchanged
// when the file is missing or does not decode ("Failed to decode background
// data in <path>" is logged). Without removeBackground the image keeps its alpha.
int32_t Background_Add(const char* path, bool removeBackground, bool smooth, bool preload);
// The background `id` rebuilt from an image file (an empty slot gets one);
// false, the background as it was, for an id outside the table, a missing
// file or data that does not decode.
bool Background_Replace(int32_t id, const char* path, bool removeBackground, bool smooth, bool preload);
