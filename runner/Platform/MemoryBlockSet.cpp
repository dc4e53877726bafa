#include "Platform/MemoryBlockSet.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <sys/mman.h>

namespace {

// ---------------------------------------------------------------- far addresses
// Addresses above the user half (never a heap block in practice) go to a small
// locked hash: open addressing with linear probing over a power-of-two table, at most half
// full; removal shifts the rest of a run back, so there are no tombstones.
// 0 marks an empty slot (a block's data pointer is never null).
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

bool FarSet_Add(const void* p) {
    std::lock_guard<SpinLock> hold(s_lock);
    if ((s_count + 1) * 2 > s_capacity && !Grow()) return false;
    InsertKey(reinterpret_cast<uintptr_t>(p));
    return true;
}

bool FarSet_Remove(const void* p) {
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

bool FarSet_Contains(const void* p) {
    std::lock_guard<SpinLock> hold(s_lock);
    return Find(reinterpret_cast<uintptr_t>(p)) != s_capacity;
}

// ---------------------------------------------------------------- the byte map
// One byte per 16-byte granule of the user address space (blocks are 16-byte
// aligned and at least 32 bytes long with their header, so no two live blocks
// share a granule): 1 when a live block's data pointer starts there. The map
// is a three-level radix over address bits 46..4; the two lower levels are
// reserved lazily with mmap, whose untouched pages cost nothing, and are never
// released. Marking and unmarking are plain relaxed byte stores by the thread
// that owns the block (the heap orders a release before the address is handed
// out again), so the hot path takes no lock and no read-modify-write.
constexpr int kAddressBits = 47;
constexpr int kLeafBits = 20;  // granules per leaf: 1 MiB of map covering 16 MiB
constexpr int kMiddleBits = 12;
constexpr int kTopBits = kAddressBits - 4 - kLeafBits - kMiddleBits;  // 11
constexpr uintptr_t kNearLimit = uintptr_t{1} << kAddressBits;

using Leaf = std::atomic<uint8_t>;
using Middle = std::atomic<Leaf*>;
std::atomic<Middle*> s_top[size_t{1} << kTopBits];

void* MapZeroed(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Installs a zeroed table of `bytes` in `slot` unless another thread did first.
template <typename T>
T* InstallTable(std::atomic<T*>* slot, size_t bytes) {
    auto* fresh = static_cast<T*>(MapZeroed(bytes));
    if (fresh == nullptr) return nullptr;
    T* expected = nullptr;
    if (slot->compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return fresh;
    munmap(fresh, bytes);
    return expected;
}

constexpr uintptr_t kLeafMask = (uintptr_t{1} << kLeafBits) - 1;

// The leaf a thread used last (leaves are never released, so it stays
// valid): blocks close together in time are mostly close in memory, and the
// walk down the three levels is then skipped.
struct LeafHint {
    uintptr_t index = ~uintptr_t{0};  // address >> (4 + kLeafBits)
    Leaf* leaf = nullptr;
};
constinit thread_local LeafHint t_leafHint;

// The walk behind ByteOf; remembers the leaf it finds.
[[gnu::noinline]] Leaf* ByteOfWalk(uintptr_t address, bool make) {
    const uintptr_t granule = address >> 4;
    std::atomic<Middle*>& topSlot = s_top[granule >> (kLeafBits + kMiddleBits)];
    Middle* middle = topSlot.load(std::memory_order_acquire);
    if (middle == nullptr) {
        if (!make) return nullptr;
        middle = InstallTable(&topSlot, sizeof(Middle) << kMiddleBits);
        if (middle == nullptr) return nullptr;
    }
    Middle& middleSlot = middle[(granule >> kLeafBits) & ((uintptr_t{1} << kMiddleBits) - 1)];
    Leaf* leaf = middleSlot.load(std::memory_order_acquire);
    if (leaf == nullptr) {
        if (!make) return nullptr;
        leaf = InstallTable(&middleSlot, sizeof(Leaf) << kLeafBits);
        if (leaf == nullptr) return nullptr;
    }
    t_leafHint = LeafHint{granule >> kLeafBits, leaf};
    return &leaf[granule & kLeafMask];
}

// The map byte of a near address; null when its leaf does not exist and `make` is false
// (or cannot be made).
inline Leaf* ByteOf(uintptr_t address, bool make) {
    const uintptr_t granule = address >> 4;
    const LeafHint& hint = t_leafHint;
    if (hint.index == granule >> kLeafBits) [[likely]]
        return &hint.leaf[granule & kLeafMask];
    return ByteOfWalk(address, make);
}

}  // namespace

bool MemoryBlockSet_Add(const void* p) {
    const auto address = reinterpret_cast<uintptr_t>(p);
    if (address >= kNearLimit || (address & 15) != 0) return FarSet_Add(p);
    Leaf* byte = ByteOf(address, true);
    if (byte == nullptr) return false;
    byte->store(1, std::memory_order_relaxed);
    return true;
}

bool MemoryBlockSet_Remove(const void* p) {
    const auto address = reinterpret_cast<uintptr_t>(p);
    if (address >= kNearLimit || (address & 15) != 0) return FarSet_Remove(p);
    Leaf* byte = ByteOf(address, false);
    if (byte == nullptr || byte->load(std::memory_order_relaxed) == 0) return false;
    byte->store(0, std::memory_order_relaxed);
    return true;
}

bool MemoryBlockSet_Contains(const void* p) {
    const auto address = reinterpret_cast<uintptr_t>(p);
    if (address >= kNearLimit || (address & 15) != 0) return FarSet_Contains(p);
    const Leaf* byte = ByteOf(address, false);
    return byte != nullptr && byte->load(std::memory_order_relaxed) != 0;
}
