#pragma once
// Slots for instance records, one after another in slabs.
//
// Every frame walks each instance of the room several times (the animation
// pre-pass, movement, the draw pass), following the room's list, which is
// mostly creation order. Records from the heap lie apart between the other
// blocks each instance makes, so every visit missed the caches; in slots of
// one size, cache-line aligned and taken in creation order, the records lie
// one after another, the processor's prefetch finds the next ahead of the
// walk, and the slabs of a crowded room lie in huge pages.
//
// A slot holds a record of up to kInstancePoolRecordMost bytes. Slabs of 128
// slots serve the first 4,096 records; later slabs hold 4,096 slots (2 MiB,
// Platform/HugeBlock.h). A freed slot is taken again first (its slab's most
// recently freed), and a slab goes back to the memory manager when its last
// record is freed. Under the address sanitizer a free slot is poisoned.
// Main thread only, as instances are.

#include <cstddef>
#include <cstdint>

constexpr size_t kInstancePoolSlotBytes = 512;
// The slot's last 16 bytes hold the free-slot link and the slab.
constexpr size_t kInstancePoolRecordMost = kInstancePoolSlotBytes - 16;

// How many slots ahead a walk over the room's instances asks for records:
// about one miss's time at what such a walk does for each instance.
constexpr ptrdiff_t kInstancePoolWalkAhead = 8;

// Asks for the lines the room's walks read (the second and third) of the
// slot `slots` slots after this record, whatever lies there: a walk in
// creation order finds its next records there. It reads nothing, so the
// slot need not hold a record nor exist (past the end of a slab).
inline void InstancePool_Prefetch(const void* record, ptrdiff_t slots) {
    const uintptr_t slot = reinterpret_cast<uintptr_t>(record) + static_cast<uintptr_t>(slots) * kInstancePoolSlotBytes;
    __builtin_prefetch(reinterpret_cast<const void*>(slot + 64));
    __builtin_prefetch(reinterpret_cast<const void*>(slot + 128));
}

// As InstancePool_Prefetch, and the record's first line too: an event run
// sets self's scope link there (and reads the instance variables' slots).
inline void InstancePool_PrefetchForEvent(const void* record, ptrdiff_t slots) {
    const uintptr_t slot = reinterpret_cast<uintptr_t>(record) + static_cast<uintptr_t>(slots) * kInstancePoolSlotBytes;
    __builtin_prefetch(reinterpret_cast<const void*>(slot));
    InstancePool_Prefetch(record, slots);
}

// A slot's record bytes, 64-byte aligned (uninitialised). Never null.
void* InstancePool_Take();
// A slot from InstancePool_Take; null does nothing.
void InstancePool_Give(void* record);
