/*
 * Checks an allocator of page-aligned buffers by address arithmetic and by the memory manager's
 * byte total, for sizes below, at and beyond one page.
 */
#include "Platform/HugeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Platform/MemoryManager.h"

namespace {

// The data starts on a 2 MiB boundary inside the memory manager's block,
// whole, cleared when asked; the block goes back whole.
TEST(HugeBlock, DataIsAlignedInsideItsBlockAndGoesBackWithIt) {
    const int32_t bytesBefore = MemoryManager_BytesInUse();
    // The last size is no multiple of the page, so the end check also covers a partly used final
    // page.
    for (const size_t bytes : {size_t{1}, kHugeBlockPage, 3 * kHugeBlockPage + 4096}) {
        HugeBlock block;
        HugeBlock_Alloc(&block, bytes, true, __FILE__, __LINE__);
        const auto start = reinterpret_cast<uintptr_t>(block.block);
        const auto data = reinterpret_cast<uintptr_t>(block.data);
        EXPECT_EQ(data % kHugeBlockPage, 0u) << bytes;
        EXPECT_GE(data, start) << bytes;
        EXPECT_LE(data + bytes, start + MemoryManager_BlockSize(block.block)) << bytes;
        const auto* p = static_cast<const unsigned char*>(block.data);
        EXPECT_EQ(p[0] | p[bytes / 2] | p[bytes - 1], 0) << bytes;
        // Filling the whole range proves it writable and leaves it dirty, so a later round that
        // gets the same memory passes only if it is really cleared.
        std::memset(block.data, 0xA5, bytes);
        HugeBlock_Free(&block);
        EXPECT_EQ(block.block, nullptr);
        EXPECT_EQ(block.data, nullptr);
        EXPECT_EQ(MemoryManager_BytesInUse(), bytesBefore) << bytes;
    }
}

}  // namespace
