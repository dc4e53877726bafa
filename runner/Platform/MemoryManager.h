#pragma once
// The tracked allocator under every engine allocation.
//
// Each block carries a 16-byte header {size, guard 1, guard 2, 0} in front of
// the data the caller sees. Running totals count the bytes and blocks in use.
// A pointer into a block is recognised as an "inner pointer" when the word in
// front of it holds 0x80000000 | back offset (written by whoever hands it out).
// The live blocks are also recorded outside their headers (MemoryBlockSet.h),
// so a block whose guard words were overwritten is reported and ends the
// process instead of being taken for a pointer the heap handed out directly.
// Released blocks of up to 256 data bytes wait in a per-thread cache by size
// class and are handed out again without a trip to the heap (see the source).

#include <cstddef>
#include <cstdint>

struct MemoryBlockHeader {
    uint32_t size;      // requested size, header excluded
    uint32_t guard1;    // kMemoryGuard1
    uint32_t guard2;    // kMemoryGuard2
    uint32_t reserved;  // 0
};
static_assert(sizeof(MemoryBlockHeader) == 16);

constexpr uint32_t kMemoryGuard1 = 0xDEADC0DE;
constexpr uint32_t kMemoryGuard2 = 0xBAADB00B;
constexpr uint32_t kInnerPointerMark = 0x80000000u;
constexpr uint32_t kInnerPointerMaxOffset = 8192;

// A size of 0 gives null. Never returns null otherwise: running out of memory ends the process.
void* MemoryManager_Alloc(size_t size, const char* tag, int line, bool clear);
// Null does nothing; an inner pointer does nothing; a foreign pointer goes to
// free(); a live block with a damaged header aborts with "Heap corruption".
void MemoryManager_Free(void* p);
bool MemoryManager_IsOwned(const void* p);
// The data bytes of a block of ours, as made or last grown; 0 for any other pointer.
size_t MemoryManager_BlockSize(const void* p);
// Blocks never shrink; a grown block's new bytes read as zero.
void* MemoryManager_Realloc(void* p, size_t newSize, const char* tag, int line);

template <typename T>
inline void MemoryManager_ReallocHolder(T** holder, size_t newSize, const char* tag, int line) {
    *holder = static_cast<T*>(MemoryManager_Realloc(*holder, newSize, tag, line));
}

// A memory-manager copy of a NUL-terminated text; null gives null.
char* MemoryManager_StrDup(const char* text, const char* tag, int line);

int32_t MemoryManager_BytesInUse();
int32_t MemoryManager_BlocksInUse();
void MemoryManager_PrintTotal();

[[noreturn]] void MemoryManager_OutOfMemory(size_t size);

void MemoryManager_StaticInit();
void MemoryManager_Init();
void MemoryManager_Term();
void MemoryManager_MainLoopStart();

#define MEM_ALLOC(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define MEM_REALLOC(p, size) MemoryManager_Realloc((p), (size), __FILE__, __LINE__)
#define MEM_STRDUP(text) MemoryManager_StrDup((text), __FILE__, __LINE__)
