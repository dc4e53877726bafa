#pragma once
// The set of live memory-manager blocks, kept beside the blocks themselves.
//
// A block is recognised by the guard words of its header, but a header whose
// guards were both overwritten looks exactly like a pointer the heap handed
// out directly. This set answers "is this one of ours?" without trusting the
// header, so the memory manager can report such a block instead of passing an
// address the heap never gave out to free(). Thread-safe without a lock on the
// common path (a byte map over the address space, see the source); its
// storage comes straight from the system, never from the memory manager.

#include <cstdint>

// Records a new block's data pointer; false when the heap cannot grow the set.
bool MemoryBlockSet_Add(const void* p);
// Forgets a released block; false when p was not recorded.
bool MemoryBlockSet_Remove(const void* p);
bool MemoryBlockSet_Contains(const void* p);
