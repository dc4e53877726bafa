#include "Platform/MemoryManager.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "Linux/MessageBoxM.h"
#include "Platform/MemoryBlockSet.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

namespace {

bool s_initialised = false;

// From this size on a cleared block comes from calloc (glibc maps blocks of
// 128 KiB and more by default).
constexpr size_t kLargeBlock = 128 * 1024;

// The running totals are kept per thread, so the hot path touches only its
// own counters with plain relaxed stores; a reader sums every thread's
// counters under a mutex. A thread that ends folds its counters into the
// retired totals. Blocks released on another thread than the one that made
// them leave one counter negative and the other positive: only the sum means
// anything.
struct ThreadTotals {
    std::atomic<int64_t> bytes{0};
    std::atomic<int64_t> blocks{0};
    ThreadTotals* next = nullptr;
    int state = 0;  // 0 not yet registered, 1 registered, 2 thread ending
};

std::mutex s_totalsLock;
ThreadTotals* s_threads = nullptr;       // registered threads, under s_totalsLock
std::atomic<int64_t> s_retiredBytes{0};  // totals of ended threads and of late releases
std::atomic<int64_t> s_retiredBlocks{0};

thread_local ThreadTotals t_totals;  // trivially destructible: no guard on access

void Unregister(ThreadTotals* totals) {
    std::lock_guard<std::mutex> hold(s_totalsLock);
    for (ThreadTotals** link = &s_threads; *link != nullptr; link = &(*link)->next) {
        if (*link != totals) continue;
        *link = totals->next;
        break;
    }
    s_retiredBytes.fetch_add(totals->bytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
    s_retiredBlocks.fetch_add(totals->blocks.load(std::memory_order_relaxed), std::memory_order_relaxed);
    totals->bytes.store(0, std::memory_order_relaxed);
    totals->blocks.store(0, std::memory_order_relaxed);
    totals->state = 2;
}

// ---------------------------------------------------------------- small-block cache
// Released blocks of up to kCachedMost data bytes wait in a per-thread stack
// for their size class and are handed out again without going to the heap.
// Class c holds heap blocks of 16c + 8 bytes, the usable size glibc gives any
// request whose total (data and header) lies in (16c - 8, 16c + 8], so every
// block of a class can serve every request of it; a block grown in place only
// has more room. The stacks are bounded by bytes (kCacheBytesPerClass), live
// outside the blocks (a cached block is never written), and go back to the
// heap when the thread ends. Under the address sanitizer a cached block is
// poisoned, so a use after release is still reported.
constexpr size_t kCachedMost = 256;
constexpr int kCacheClasses = static_cast<int>((kCachedMost + sizeof(MemoryBlockHeader) + 7) >> 4) + 1;
constexpr size_t kCacheBytesPerClass = 256 * 1024;

struct BlockStack {
    void** blocks;  // std::malloc'd on first use
    int32_t count;
    int32_t capacity;
};

thread_local BlockStack t_cache[kCacheClasses];  // trivially destructible: no guard on access

inline int CacheClass(size_t total) { return static_cast<int>((total + 7) >> 4); }
inline size_t CacheBlockBytes(int c) { return 16 * static_cast<size_t>(c) + 8; }

// Poisons a block of class c as it enters the cache (cached true), or unpoisons it as it leaves.
inline void MarkCached(void* raw, int c, bool cached) {
#if defined(__SANITIZE_ADDRESS__)
    if (cached) ASAN_POISON_MEMORY_REGION(raw, CacheBlockBytes(c));
    else ASAN_UNPOISON_MEMORY_REGION(raw, CacheBlockBytes(c));
#else
    (void)raw;
    (void)c;
    (void)cached;
#endif
}

// A cached heap block of class c, or null.
inline void* CachePop(int c) {
    BlockStack& stack = t_cache[c];
    if (stack.count == 0) return nullptr;
    void* raw = stack.blocks[--stack.count];
    MarkCached(raw, c, false);
    return raw;
}

// Keeps a released heap block of class c; false when the thread keeps no cache
// (not registered yet, or ending) or the class is full.
inline bool CachePush(void* raw, int c) {
    if (t_totals.state != 1) return false;
    BlockStack& stack = t_cache[c];
    if (stack.count == stack.capacity) {
        if (stack.blocks != nullptr) return false;
        const auto capacity = static_cast<int32_t>(kCacheBytesPerClass / CacheBlockBytes(c));
        stack.blocks = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<size_t>(capacity)));
        if (stack.blocks == nullptr) return false;
        stack.capacity = capacity;
    }
    MarkCached(raw, c, true);
    stack.blocks[stack.count++] = raw;
    return true;
}

void FlushCache() {
    for (int c = 0; c < kCacheClasses; ++c) {
        BlockStack& stack = t_cache[c];
        while (stack.count > 0) {
            void* raw = stack.blocks[--stack.count];
            MarkCached(raw, c, false);
            std::free(raw);
        }
        std::free(stack.blocks);
        stack = BlockStack{};
    }
}

// Folds the thread's counters into the retired totals and returns its cached
// blocks to the heap when the thread ends.
struct ThreadExit {
    ~ThreadExit() {
        Unregister(&t_totals);  // no block is cached from here on
        FlushCache();
    }
};

void CountSlow(ThreadTotals* totals, int64_t bytes, int64_t blocks) {
    if (totals->state == 0) {
        static thread_local ThreadExit exitHook;
        (void)exitHook;
        std::lock_guard<std::mutex> hold(s_totalsLock);
        totals->next = s_threads;
        s_threads = totals;
        totals->state = 1;
    }
    if (totals->state == 2) {  // releases from later thread-exit destructors
        s_retiredBytes.fetch_add(bytes, std::memory_order_relaxed);
        s_retiredBlocks.fetch_add(blocks, std::memory_order_relaxed);
        return;
    }
    totals->bytes.store(totals->bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    totals->blocks.store(totals->blocks.load(std::memory_order_relaxed) + blocks, std::memory_order_relaxed);
}

inline void Count(int64_t bytes, int64_t blocks) {
    ThreadTotals* totals = &t_totals;
    if (totals->state != 1) [[unlikely]] {
        CountSlow(totals, bytes, blocks);
        return;
    }
    totals->bytes.store(totals->bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    totals->blocks.store(totals->blocks.load(std::memory_order_relaxed) + blocks, std::memory_order_relaxed);
}

// Totals wrap to 32 bits as the module's signed counters do.
int32_t SumTotals(bool bytes) {
    std::lock_guard<std::mutex> hold(s_totalsLock);
    int64_t sum = (bytes ? s_retiredBytes : s_retiredBlocks).load(std::memory_order_relaxed);
    for (ThreadTotals* t = s_threads; t != nullptr; t = t->next)
        sum += (bytes ? t->bytes : t->blocks).load(std::memory_order_relaxed);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

// The probes below read the words in front of a pointer that may not be ours
// (a pointer malloc handed out directly): those bytes belong to the heap's own
// bookkeeping, so the address sanitizer must not flag the read.
#define MM_NO_ASAN __attribute__((no_sanitize_address))

MM_NO_ASAN uint32_t ReadWord(const void* p, ptrdiff_t offset) {
    uint32_t w;
    std::memcpy(&w, static_cast<const char*>(p) + offset, sizeof w);
    return w;
}

MM_NO_ASAN bool IsBlockStart(const void* p) {
    return ReadWord(p, -12) == kMemoryGuard1 && ReadWord(p, -8) == kMemoryGuard2;
}

MM_NO_ASAN bool IsInnerPointer(const void* p) {
    uint32_t mark = ReadWord(p, -4);
    if ((mark & kInnerPointerMark) == 0) return false;
    uint32_t back = mark & ~kInnerPointerMark;
    if (back >= kInnerPointerMaxOffset) return false;
    return IsBlockStart(static_cast<const char*>(p) - back);
}

MemoryBlockHeader* HeaderOf(void* p) {
    return reinterpret_cast<MemoryBlockHeader*>(static_cast<char*>(p) - sizeof(MemoryBlockHeader));
}

void ReportHeapCorruption(const void* p) {
    std::fprintf(stderr, "Heap corruption: the guard words of the block at %p are damaged\n", p);
    if (!g_isHeadless) Platform_MessageBox("Fatal Memory Error", "Heap corruption detected.");
    std::abort();
}

void NewHandler() { MemoryManager_OutOfMemory(0); }

// The heap is one for every thread and keeps blocks of up to 32 MB in it,
// as glibc's own threshold would after the first large block is released.
// So memory that workers filled and let go (the texture pages' decoded
// pixels) is taken again by the main thread, for the driver's copies of the
// pages and the surfaces. Fresh memory costs a page fault every 4 KB: this
// takes a tenth off the CPU time to the first frame. (The sanitizers' heaps
// take no settings.)
void SetUpHeap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

}  // namespace

void* MemoryManager_Alloc(size_t size, const char* /*tag*/, int /*line*/, bool clear) {
    if (size == 0) return nullptr;
    if (size > UINT32_MAX - sizeof(MemoryBlockHeader)) MemoryManager_OutOfMemory(size);
    size_t total = size + sizeof(MemoryBlockHeader);
    // Small blocks: from the thread's cache, else malloc of the class size;
    // then clear the data, which beats calloc (glibc's calloc skips its
    // per-thread cache). Large ones: calloc, whose fresh mapped pages need no
    // clearing.
    const bool large = total >= kLargeBlock;
    void* raw;
    if (size <= kCachedMost) {
        const int c = CacheClass(total);
        raw = CachePop(c);
        if (raw == nullptr) raw = std::malloc(CacheBlockBytes(c));
    } else {
        raw = clear && large ? std::calloc(1, total) : std::malloc(total);
    }
    if (raw == nullptr) MemoryManager_OutOfMemory(size);
    auto* header = static_cast<MemoryBlockHeader*>(raw);
    *header = MemoryBlockHeader{static_cast<uint32_t>(size), kMemoryGuard1, kMemoryGuard2, 0};
    if (clear && !large) std::memset(header + 1, 0, size);
    if (!MemoryBlockSet_Add(header + 1)) {
        std::free(raw);
        MemoryManager_OutOfMemory(size);
    }
    Count(static_cast<int64_t>(size), 1);
    return header + 1;
}

void MemoryManager_Free(void* p) {
    if (p == nullptr) return;
    if (IsBlockStart(p)) {
        MemoryBlockHeader* header = HeaderOf(p);
        Count(-static_cast<int64_t>(header->size), -1);
        header->guard1 = header->guard2 = 0;  // a second release must not look like a block start
        MemoryBlockSet_Remove(p);
        if (header->size <= kCachedMost &&
            CachePush(header, CacheClass(header->size + sizeof(MemoryBlockHeader))))
            return;
        std::free(header);
        return;
    }
    if (IsInnerPointer(p)) return;
    // A live block of ours whose guard words were overwritten (one or both):
    // handing its data pointer to free() would release an address the heap
    // never gave out.
    if (MemoryBlockSet_Contains(p)) ReportHeapCorruption(p);
    std::free(p);
}

bool MemoryManager_IsOwned(const void* p) {
    return p != nullptr && (IsBlockStart(p) || IsInnerPointer(p));
}

size_t MemoryManager_BlockSize(const void* p) {
    return p != nullptr && IsBlockStart(p) ? HeaderOf(const_cast<void*>(p))->size : 0;
}

void* MemoryManager_Realloc(void* p, size_t newSize, const char* tag, int line) {
    if (p == nullptr) return MemoryManager_Alloc(newSize, tag, line, true);
    if (IsBlockStart(p)) {
        MemoryBlockHeader* header = HeaderOf(p);
        const uint32_t oldSize = header->size;
        if (oldSize >= newSize) return p;
        if (newSize > UINT32_MAX - sizeof(MemoryBlockHeader)) MemoryManager_OutOfMemory(newSize);
        const size_t total = newSize + sizeof(MemoryBlockHeader);
        // The same result as a new cleared block holding the old bytes, without
        // the copy when the heap block has room (or can be extended) in place;
        // only the grown part is cleared.
        if (malloc_usable_size(header) < total) {
            header->guard1 = header->guard2 = 0;  // the old address must not look like a block start
            MemoryBlockSet_Remove(p);
            // A small block keeps a whole class size, as the cache expects of it.
            const size_t bytes = newSize <= kCachedMost ? CacheBlockBytes(CacheClass(total)) : total;
            header = static_cast<MemoryBlockHeader*>(std::realloc(header, bytes));
            if (header == nullptr) MemoryManager_OutOfMemory(newSize);
            header->guard1 = kMemoryGuard1;
            header->guard2 = kMemoryGuard2;
            if (!MemoryBlockSet_Add(header + 1)) MemoryManager_OutOfMemory(newSize);
        }
        header->size = static_cast<uint32_t>(newSize);
        char* data = reinterpret_cast<char*>(header + 1);
        std::memset(data + oldSize, 0, newSize - oldSize);
        Count(static_cast<int64_t>(newSize) - oldSize, 0);
        return data;
    }
    if (IsInnerPointer(p)) return p;
    if (MemoryBlockSet_Contains(p)) ReportHeapCorruption(p);
    std::fprintf(stderr, "MemoryManager_Realloc: %p was not allocated here (%s:%d)\n", p, tag, line);
    return nullptr;
}

char* MemoryManager_StrDup(const char* text, const char* tag, int line) {
    if (text == nullptr) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager_Alloc(n, tag, line, false));
    std::memcpy(copy, text, n);
    return copy;
}

int32_t MemoryManager_BytesInUse() { return SumTotals(true); }
int32_t MemoryManager_BlocksInUse() { return SumTotals(false); }

void MemoryManager_PrintTotal() {
    int32_t bytes = MemoryManager_BytesInUse();
    TraceConsole->Output("Total memory used = %d(0x%08x) bytes\n", bytes, static_cast<uint32_t>(bytes));
}

namespace {

// The log files get the line through plain descriptors: with the memory gone,
// the console's fopen (which allocates its stream) may fail.
void AppendToLogWithoutAllocating(const char* path, const char* line, size_t length) {
    if (path == nullptr) return;
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    while (length > 0) {
        const ssize_t wrote = write(fd, line, length);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        line += wrote;
        length -= static_cast<size_t>(wrote);
    }
    close(fd);
}

}  // namespace

void MemoryManager_OutOfMemory(size_t size) {
    char line[96];
    const int length = std::snprintf(line, sizeof line, "Out of Memory allocating %lld bytes\n",
                                     static_cast<long long>(size));
    const size_t bytes = length > 0 ? static_cast<size_t>(length) : 0;
    AppendToLogWithoutAllocating(g_pDebugOutputFile, line, bytes);
    if (g_pOutputFile != nullptr &&
        (g_pDebugOutputFile == nullptr || std::strcmp(g_pOutputFile, g_pDebugOutputFile) != 0))
        AppendToLogWithoutAllocating(g_pOutputFile, line, bytes);
    if (!g_isHeadless) Platform_MessageBox("Fatal Memory Error", "Out of Memory!");
    std::fputs(line, stdout);
    std::fflush(stdout);
    std::_Exit(-1);
}

void MemoryManager_StaticInit() {
    std::set_new_handler(NewHandler);
    SetUpHeap();
    MemoryManager_Init();
}

void MemoryManager_Init() { s_initialised = true; }
void MemoryManager_Term() {}
void MemoryManager_MainLoopStart() {}
