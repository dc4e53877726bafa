#pragma once
// The timeline table: one CTimeLine per index (slots may be empty) with a
// parallel array of names, filled from the TMLN chunk and edited by the
// timeline built-ins. `TimeLine_GetName` (Code_Services.h) answers from it
// once TimeLine_InstallServices has run. Main thread only.

#include <cstdint>

class CTimeLine;
struct ByteView;

// Deletes any table and makes empty ones (before the chunks are read).
void TimeLine_Init();
// The TMLN chunk reader (a ChunkReader): the container is GameData_Container().
bool TimeLine_Load(uint8_t* body, uint32_t length, uint8_t* containerBase);
// The reader on an explicit container and body. False, with a log line, when
// a record lies outside the container.
bool TimeLine_LoadChunk(const ByteView& container, const ByteView& body);
// Prepares every timeline in index order with the error context set; false at the first failure.
bool TimeLine_Prepare();

int32_t TimeLine_Count();
CTimeLine* TimeLine_Get(int32_t index);  // null out of range or for an empty slot
bool TimeLine_Exists(int32_t index);
// The name, or null when the index holds no timeline (TimeLine_GetName then reads "<undefined>").
const char* TimeLine_NameOrNull(int32_t index);
// The lowest index holding a timeline whose name equals the text byte for byte; -1 when none.
int32_t TimeLine_Find(const char* name);
// timeline_add: a new empty timeline "__newtimeline<count>" appended; its index.
int32_t TimeLine_Add();
// timeline_delete: destroys the timeline; later timelines move down one index.
// False when the index holds no timeline.
bool TimeLine_Delete(int32_t index);
// Delete both tables (shutdown; game data unloaded).
void TimeLine_Free();
void TimeLine_FreeTables();

// Installs the timeline name lookup of Code_Services.
void TimeLine_InstallServices();
