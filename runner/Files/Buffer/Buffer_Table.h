#pragma once
// The buffer table: the integer ids that scripts and subsystems hold for
// buffers. An id is an index into one growable array of buffer pointers; an
// empty slot holds null and is reused, lowest first, by the next creation.
// The table has no finaliser: buffers live until they are deleted by id.

#include <cstdint>

class IBuffer;

// The first empty slot from 0 up; when there is none the capacity becomes 32
// (from 0) or doubles, and the first new slot is returned. The slot stays
// empty until the caller stores a buffer in it.
int32_t Buffer_AllocSlot();
// Puts a buffer into a slot from Buffer_AllocSlot (ids outside the table are ignored).
void Buffer_Store(int32_t id, IBuffer* buffer);
// The buffer of an id, or null (negative, past the table, or an empty slot).
IBuffer* Buffer_Get(int32_t id);
// A new buffer: Buffer_Fast for kind 3, Buffer_Standard for kinds 0, 1, 2, 4.
// Another kind raises the fatal "Unknown buffer type ..." error and leaves the
// slot empty; the slot's index is returned in every case.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
// A fixed buffer with alignment 1 over the given memory (not copied).
int32_t Buffer_CreateOnMemory(void* memory, int32_t size, bool ownsMemory);
// Deletes the buffer of the id (if any) and empties the slot; ids outside the
// table do nothing.
void Buffer_Delete(int32_t id);

int32_t Buffer_TableCapacity();
// Deletes every buffer and releases the table (shutdown, tests).
void Buffer_FreeAll();
