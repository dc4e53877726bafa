#include "Files/Instance/Instance_Pool.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "Platform/HugeBlock.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr size_t kSmallSlabSlots = 128;
constexpr size_t kHugeSlabSlots = kHugeBlockPage / kInstancePoolSlotBytes;
constexpr size_t kSmallSlabsMostSlots = 4096;  // small slabs' slots before slabs are huge
constexpr size_t kSlotAlignment = 64;
static_assert(kInstancePoolSlotBytes % kSlotAlignment == 0);

struct Slab {
    Slab* prev;
    Slab* next;
    HugeBlock block;
    char* slots;  // the first slot, kSlotAlignment aligned
    size_t capacity;
    size_t used;  // slots handed out at least once, from the first
    size_t live;  // records in use
    char* free;   // most recently freed slot, chained through each slot's link
};

// The link and the slab stand in a slot's last 16 bytes.
char*& SlotLink(char* slot) { return *reinterpret_cast<char**>(slot + kInstancePoolRecordMost); }
Slab*& SlotSlab(char* slot) { return *reinterpret_cast<Slab**>(slot + kInstancePoolRecordMost + sizeof(char*)); }

Slab* s_slabs = nullptr;    // every slab, the newest first
Slab* s_current = nullptr;  // where the next record is taken, when it has room
size_t s_smallSlots = 0;    // slots in the small slabs that exist

void MarkFree(char* slot, bool free) {
#if defined(__SANITIZE_ADDRESS__)
    if (free) ASAN_POISON_MEMORY_REGION(slot, kInstancePoolRecordMost);
    else ASAN_UNPOISON_MEMORY_REGION(slot, kInstancePoolRecordMost);
#else
    (void)slot;
    (void)free;
#endif
}

bool HasRoom(const Slab* slab) { return slab->free != nullptr || slab->used < slab->capacity; }

Slab* NewSlab() {
    auto* slab = static_cast<Slab*>(MEM_ALLOC(sizeof(Slab)));
    if (s_smallSlots < kSmallSlabsMostSlots) {
        slab->capacity = kSmallSlabSlots;
        const size_t bytes = kSmallSlabSlots * kInstancePoolSlotBytes + kSlotAlignment - 1;
        slab->block.block = MemoryManager_Alloc(bytes, __FILE__, __LINE__, false);
        const auto start = reinterpret_cast<uintptr_t>(slab->block.block);
        slab->block.data = reinterpret_cast<void*>((start + kSlotAlignment - 1) & ~uintptr_t{kSlotAlignment - 1});
        s_smallSlots += kSmallSlabSlots;
    } else {
        slab->capacity = kHugeSlabSlots;
        HugeBlock_Alloc(&slab->block, kHugeSlabSlots * kInstancePoolSlotBytes, false, __FILE__, __LINE__);
    }
    slab->slots = static_cast<char*>(slab->block.data);
    slab->next = s_slabs;
    if (s_slabs != nullptr) s_slabs->prev = slab;
    s_slabs = slab;
    return slab;
}

void FreeSlab(Slab* slab) {
    (slab->prev != nullptr ? slab->prev->next : s_slabs) = slab->next;
    if (slab->next != nullptr) slab->next->prev = slab->prev;
    if (s_current == slab) s_current = nullptr;
    if (slab->capacity == kSmallSlabSlots) s_smallSlots -= kSmallSlabSlots;
    // The free slots are poisoned; the block goes back whole.
    for (size_t i = 0; i < slab->used; ++i) MarkFree(slab->slots + i * kInstancePoolSlotBytes, false);
    HugeBlock_Free(&slab->block);
    MemoryManager_Free(slab);
}

}  // namespace

void* InstancePool_Take() {
    if (s_current == nullptr || !HasRoom(s_current)) {
        s_current = nullptr;
        for (Slab* slab = s_slabs; slab != nullptr && s_current == nullptr; slab = slab->next)
            if (HasRoom(slab)) s_current = slab;
        if (s_current == nullptr) s_current = NewSlab();
    }
    Slab* slab = s_current;
    char* slot;
    if (slab->free != nullptr) {
        slot = slab->free;
        slab->free = SlotLink(slot);
    } else {
        slot = slab->slots + slab->used++ * kInstancePoolSlotBytes;
        SlotSlab(slot) = slab;
    }
    MarkFree(slot, false);
    ++slab->live;
    return slot;
}

void InstancePool_Give(void* record) {
    if (record == nullptr) return;
    char* slot = static_cast<char*>(record);
    Slab* slab = SlotSlab(slot);
    if (--slab->live == 0) {
        FreeSlab(slab);
        return;
    }
    MarkFree(slot, true);
    SlotLink(slot) = slab->free;
    slab->free = slot;
}
