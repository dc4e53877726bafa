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

constexpr size_t kInstancePoolSlotBytes = 512;
// The slot's last 16 bytes hold the free-slot link and the slab.
constexpr size_t kInstancePoolRecordMost = kInstancePoolSlotBytes - 16;

// A slot's record bytes, 64-byte aligned (uninitialised). Never null.
void* InstancePool_Take();
// A slot from InstancePool_Take; null does nothing.
void InstancePool_Give(void* record);
