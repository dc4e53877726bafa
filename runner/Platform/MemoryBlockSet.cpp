#include "Platform/MemoryBlockSet.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

// Open addressing with linear probing over a power-of-two table, at most half
// full; removal shifts the rest of a run back, so there are no tombstones.
// 0 marks an empty slot (a block's data pointer is never null).
// Every allocation and release takes the lock for a few instructions, and
// worker threads allocate rarely: a spin lock costs a third of a mutex here.
class SpinLock {
public:
    void lock() {
        while (m_held.exchange(true, std::memory_order_acquire))
            while (m_held.load(std::memory_order_relaxed)) {
            }
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};
SpinLock s_lock;
uintptr_t* s_slots = nullptr;
size_t s_capacity = 0;  // power of two, or 0 before the first block
int s_bits = 0;         // log2 of s_capacity
size_t s_count = 0;

constexpr int kInitialBits = 10;

size_t SlotOf(uintptr_t key) {
    // Blocks are 16-byte aligned: drop the constant low bits, then spread the
    // rest over the table (Fibonacci hashing: take the top bits of the product).
    return static_cast<size_t>(((key >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - s_bits));
}

void InsertKey(uintptr_t key) {
    size_t i = SlotOf(key);
    while (s_slots[i] != 0) {
        if (s_slots[i] == key) return;
        i = (i + 1) & (s_capacity - 1);
    }
    s_slots[i] = key;
    ++s_count;
}

bool Grow() {
    uintptr_t* old = s_slots;
    size_t oldCapacity = s_capacity;
    int bits = oldCapacity == 0 ? kInitialBits : s_bits + 1;
    size_t capacity = size_t{1} << bits;
    auto* slots = static_cast<uintptr_t*>(std::calloc(capacity, sizeof(uintptr_t)));
    if (slots == nullptr) return false;
    s_slots = slots;
    s_capacity = capacity;
    s_bits = bits;
    s_count = 0;
    for (size_t i = 0; i < oldCapacity; ++i)
        if (old[i] != 0) InsertKey(old[i]);
    std::free(old);
    return true;
}

// The slot holding key, or s_capacity.
size_t Find(uintptr_t key) {
    if (s_capacity == 0) return 0;
    for (size_t i = SlotOf(key);; i = (i + 1) & (s_capacity - 1)) {
        if (s_slots[i] == key) return i;
        if (s_slots[i] == 0) return s_capacity;
    }
}

}  // namespace

bool MemoryBlockSet_Add(const void* p) {
    std::lock_guard<SpinLock> hold(s_lock);
    if ((s_count + 1) * 2 > s_capacity && !Grow()) return false;
    InsertKey(reinterpret_cast<uintptr_t>(p));
    return true;
}

bool MemoryBlockSet_Remove(const void* p) {
    std::lock_guard<SpinLock> hold(s_lock);
    size_t hole = Find(reinterpret_cast<uintptr_t>(p));
    if (hole == s_capacity) return false;
    // Backward shift: move every later key of the run whose home lies at or
    // before the hole into it, so lookups never stop early.
    size_t mask = s_capacity - 1;
    for (size_t i = (hole + 1) & mask; s_slots[i] != 0; i = (i + 1) & mask) {
        size_t home = SlotOf(s_slots[i]);
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            s_slots[hole] = s_slots[i];
            hole = i;
        }
    }
    s_slots[hole] = 0;
    --s_count;
    return true;
}

bool MemoryBlockSet_Contains(const void* p) {
    std::lock_guard<SpinLock> hold(s_lock);
    return Find(reinterpret_cast<uintptr_t>(p)) != s_capacity;
}
