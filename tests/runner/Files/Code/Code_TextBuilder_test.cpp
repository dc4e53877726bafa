/*
 * Checks how TextBuilder sizes, moves and releases its buffer while text is appended or room is
 * reserved. The expected capacities follow one growth rule, half again the current block or, if
 * that is too small, half again the bytes needed, in integer arithmetic. Block counts taken around
 * some of the tests show that Release returns the memory.
 */
#include "Files/Code/Code_TextBuilder.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/MemoryManager.h"

namespace {

// The memory manager keeps a header directly in front of the data, so this works only on pointers
// it handed out.
uint32_t BlockSize(const void* data) {
    return (reinterpret_cast<const MemoryBlockHeader*>(data) - 1)->size;
}

TEST(TextBuilder, FirstAppendAllocatesHalfAgainTheText) {
    int32_t blocks = MemoryManager_BlocksInUse();
    TextBuilder builder;
    builder.Append("abcd");
    ASSERT_NE(builder.data, nullptr);
    // Four characters and the NUL need 5 bytes, and 5 * 3 / 2 = 7.
    EXPECT_EQ(builder.capacity, 7);
    EXPECT_EQ(BlockSize(builder.data), 7u);
    EXPECT_EQ(builder.length, 4);
    EXPECT_STREQ(builder.data, "abcd");
    builder.Release();
    EXPECT_EQ(builder.data, nullptr);
    EXPECT_EQ(builder.capacity, 0);
    EXPECT_EQ(builder.length, 0);
    EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);
}

TEST(TextBuilder, GrowthKeepsTheTextAndItsNul) {
    int32_t blocks = MemoryManager_BlocksInUse();
    TextBuilder builder;
    std::string expected;
    // One round adds 37 characters, so 20 rounds reach 740 and force repeated growth.
    const char* pieces[] = {"a", "", "bc", "defghij", "klmnopqrstuvwxyz0123456789", "!"};
    for (int round = 0; round < 20; ++round) {
        for (const char* piece : pieces) {
            builder.Append(piece);
            expected += piece;
            ASSERT_EQ(builder.length, static_cast<int32_t>(expected.size()));
            // Strictly less, because the NUL takes one byte beyond the length.
            ASSERT_LT(builder.length, builder.capacity);
            ASSERT_EQ(std::string(builder.data), expected);
        }
    }
    builder.Append(nullptr);
    EXPECT_EQ(std::string(builder.data), expected);
    builder.Release();
    EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);
}

TEST(TextBuilder, ReserveGrowsByTheRules) {
    TextBuilder builder;
    builder.Append("abcdefghij");  // 11 * 3 / 2 = 16 bytes
    ASSERT_EQ(builder.capacity, 16);
    // Room left: 16 - 10 - 1 = 5; asking for 5 keeps the block.
    char* data = builder.data;
    EXPECT_EQ(builder.Reserve(5), data + 10);
    EXPECT_EQ(builder.capacity, 16);
    // Asking for 6: 16 * 3 / 2 = 24 is enough.
    char* end = builder.Reserve(6);
    // Growth may move the block, so the end is compared with the current data pointer, not the
    // saved one.
    EXPECT_EQ(end, builder.data + 10);
    EXPECT_EQ(builder.capacity, 24);
    // Asking for 100: 24 * 3 / 2 is too small, so (100 + 10) * 3 / 2.
    builder.Reserve(100);
    EXPECT_EQ(builder.capacity, 165);
    EXPECT_STREQ(builder.data, "abcdefghij");
    builder.Release();

    // An empty text on an empty builder still leaves room for its NUL.
    builder.Append("");
    // Only the NUL is needed: 1 * 3 / 2 = 1.
    EXPECT_EQ(builder.capacity, 1);
    EXPECT_STREQ(builder.data, "");
    builder.Release();
}

}  // namespace
