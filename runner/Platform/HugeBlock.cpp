#include "Platform/HugeBlock.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>

#include "Platform/MemoryManager.h"

void HugeBlock_Alloc(HugeBlock* out, size_t bytes, bool clear, const char* tag, int line) {
    out->block = MemoryManager_Alloc(bytes + kHugeBlockPage, tag, line, false);
    const auto start = (reinterpret_cast<uintptr_t>(out->block) + kHugeBlockPage - 1) & ~uintptr_t{kHugeBlockPage - 1};
    out->data = reinterpret_cast<void*>(start);
    // Before the first touch, so the first fault of each 2 MiB takes a whole
    // page. Only a hint: where the kernel has none, small pages serve.
    madvise(out->data, bytes, MADV_HUGEPAGE);
    if (clear) std::memset(out->data, 0, bytes);
}

void HugeBlock_Free(HugeBlock* block) {
    MemoryManager_Free(block->block);
    block->block = block->data = nullptr;
}
