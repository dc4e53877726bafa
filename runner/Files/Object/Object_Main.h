#pragma once
// The object table: every CObject of the game keyed by object index (a hash
// table of 512 buckets whose iteration order is ascending index for indices
// below 512), the OBJT chunk reader, and the operations the built-ins and the
// run loop call. `Object_GetName` (Code_Services.h) answers from this table
// once Object_InstallServices has run. Main thread only.

#include <cstdint>

#include "Files/Object/Object_Class.h"
#include "Platform/Dispose.h"

struct ByteView;

constexpr int32_t kObjectHashBuckets = 512;

// Set by the OBJT reader from bit 31 of stored sprite words; the debug
// overlay's banner ends with "*" when it is non-zero.
extern uint32_t g_ObjectSpriteMarker;

// Empties the object table (destroying what it held) and sets the next free index to 0.
void Object_Init();
// The OBJT chunk reader (a ChunkReader): the container is GameData_Container().
bool Object_Load(uint8_t* body, uint32_t length, uint8_t* containerBase);
// The reader on an explicit container and body. The container version is the
// game header's (g_HeaderVersion). False, with a log line, when a record or
// anything it points to lies outside the container (the objects read so far stay).
bool Object_LoadChunk(const ByteView& container, const ByteView& body);
// Logs "Preparing %d objects:" and each object, prepares every object's events
// with the error context set, then links parents. False at the first failure.
bool Object_Prepare();
// Every object's parent record from its parent index (0 .. 99,999 and present);
// other objects keep the record they have.
void Object_LinkParents();

bool Object_Exists(int32_t index);
// The object's name ("" for an object without one), or null when the index holds no object.
const char* Object_NameOrNull(int32_t index);
// The first object in table order whose name equals the text byte for byte; -1 when none.
int32_t Object_Find(const char* name);
// The next free object index (the OBJT record count after loading, plus objects added since).
int32_t Object_NextIndex();
// object_add: a new empty object "__newobject<index>" under the next free index, which it answers.
int32_t Object_Add();
// object_delete: removes and destroys the object (true also when the index held
// nothing). Instances of the object stay alive but lose their object record
// (null), and every list and parent record that named it forgets it.
bool Object_Delete(int32_t index);
// Empties both instance lists of every object (before a saved game is restored).
void Object_ClearAllInstanceLists();
// Destroys every object and the table; the next free index becomes 0.
void Object_Free();

// The table's own operations.
void ObjectHash_Insert(int32_t index, CObject* object);
// Removes the entry with the index, disposing of the object as the mode says; false when absent.
bool ObjectHash_Remove(int32_t index, DisposeMode mode);
void ObjectHash_Clear(DisposeMode mode);
// Iteration in table order: start with ObjectHash_Begin, then Next until null.
PointerHashIterator<CObject> ObjectHash_Begin();
CObject* ObjectHashIterator_Next(PointerHashIterator<CObject>* it);

// Installs the object name lookup of Code_Services.
void Object_InstallServices();
