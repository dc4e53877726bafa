#include "Platform/MemoryManager.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Linux/MessageBoxM.h"
#include "Platform/MemoryBlockSet.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

namespace {

std::atomic<int32_t> s_bytesInUse{0};
std::atomic<int32_t> s_blocksInUse{0};
bool s_initialised = false;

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

}  // namespace

void* MemoryManager_Alloc(size_t size, const char* /*tag*/, int /*line*/, bool clear) {
    if (size == 0) return nullptr;
    if (size > UINT32_MAX - sizeof(MemoryBlockHeader)) MemoryManager_OutOfMemory(size);
    size_t total = size + sizeof(MemoryBlockHeader);
    void* raw = clear ? std::calloc(1, total) : std::malloc(total);
    if (raw == nullptr) MemoryManager_OutOfMemory(size);
    auto* header = static_cast<MemoryBlockHeader*>(raw);
    *header = MemoryBlockHeader{static_cast<uint32_t>(size), kMemoryGuard1, kMemoryGuard2, 0};
    if (!MemoryBlockSet_Add(header + 1)) {
        std::free(raw);
        MemoryManager_OutOfMemory(size);
    }
    s_bytesInUse.fetch_add(static_cast<int32_t>(size), std::memory_order_relaxed);
    s_blocksInUse.fetch_add(1, std::memory_order_relaxed);
    return header + 1;
}

void MemoryManager_Free(void* p) {
    if (p == nullptr) return;
    if (IsBlockStart(p)) {
        MemoryBlockHeader* header = HeaderOf(p);
        s_bytesInUse.fetch_sub(static_cast<int32_t>(header->size), std::memory_order_relaxed);
        s_blocksInUse.fetch_sub(1, std::memory_order_relaxed);
        header->guard1 = header->guard2 = 0;  // a second release must not look like a block start
        MemoryBlockSet_Remove(p);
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

void* MemoryManager_Realloc(void* p, size_t newSize, const char* tag, int line) {
    if (p == nullptr) return MemoryManager_Alloc(newSize, tag, line, true);
    if (IsBlockStart(p)) {
        uint32_t oldSize = HeaderOf(p)->size;
        if (oldSize >= newSize) return p;
        void* grown = MemoryManager_Alloc(newSize, tag, line, true);
        std::memcpy(grown, p, oldSize);
        MemoryManager_Free(p);
        return grown;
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

int32_t MemoryManager_BytesInUse() { return s_bytesInUse.load(std::memory_order_relaxed); }
int32_t MemoryManager_BlocksInUse() { return s_blocksInUse.load(std::memory_order_relaxed); }

void MemoryManager_PrintTotal() {
    int32_t bytes = MemoryManager_BytesInUse();
    TraceConsole->Output("Total memory used = %d(0x%08x) bytes\n", bytes, static_cast<uint32_t>(bytes));
}

void MemoryManager_OutOfMemory(size_t size) {
    if (!g_isHeadless) Platform_MessageBox("Fatal Memory Error", "Out of Memory!");
    std::printf("Out of Memory allocating %lld bytes\n", static_cast<long long>(size));
    std::fflush(stdout);
    std::_Exit(-1);
}

void MemoryManager_StaticInit() {
    std::set_new_handler(NewHandler);
    MemoryManager_Init();
}

void MemoryManager_Init() { s_initialised = true; }
void MemoryManager_Term() {}
void MemoryManager_MainLoopStart() {}
