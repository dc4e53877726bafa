#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "Platform/MemoryBlockSet.h"
#include "Platform/Switches.h"

namespace {

// Totals are process-wide: measure each case against where it started.
struct Totals {
    int32_t bytes = MemoryManager_BytesInUse();
    int32_t blocks = MemoryManager_BlocksInUse();
    int32_t BytesDelta() const { return MemoryManager_BytesInUse() - bytes; }
    int32_t BlocksDelta() const { return MemoryManager_BlocksInUse() - blocks; }
};

// Marks `p` (inside a block) as an inner pointer `back` bytes past the block start.
void MarkInner(char* p, uint32_t back) {
    uint32_t mark = kInnerPointerMark | back;
    std::memcpy(p - 4, &mark, 4);
}

TEST(MemoryManager, ZeroSizeAllocatesNothing) {
    Totals t;
    EXPECT_EQ(MemoryManager_Alloc(0, __FILE__, __LINE__, true), nullptr);
    MemoryManager_Free(nullptr);
    EXPECT_EQ(t.BytesDelta(), 0);
    EXPECT_EQ(t.BlocksDelta(), 0);
}

TEST(MemoryManager, TotalsFollowAllocationsAndReleases) {
    Totals t;
    void* a = MemoryManager_Alloc(10, __FILE__, __LINE__, true);
    void* b = MemoryManager_Alloc(20, __FILE__, __LINE__, false);
    EXPECT_EQ(t.BytesDelta(), 30);
    MemoryManager_Free(a);
    EXPECT_EQ(t.BytesDelta(), 20);
    EXPECT_EQ(t.BlocksDelta(), 1);
    MemoryManager_Free(b);
    EXPECT_EQ(t.BytesDelta(), 0);
    EXPECT_EQ(t.BlocksDelta(), 0);
}

TEST(MemoryManager, HeaderLayoutAndClearing) {
    auto* p = static_cast<unsigned char*>(MemoryManager_Alloc(24, __FILE__, __LINE__, true));
    const auto* header = reinterpret_cast<const MemoryBlockHeader*>(p) - 1;
    EXPECT_EQ(header->size, 24u);
    EXPECT_EQ(header->guard1, 0xDEADC0DEu);
    EXPECT_EQ(header->guard2, 0xBAADB00Bu);
    EXPECT_EQ(header->reserved, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(p[i], 0) << i;
    EXPECT_TRUE(MemoryManager_IsOwned(p));
    MemoryManager_Free(p);
}

TEST(MemoryManager, ReallocNeverShrinks) {
    void* p = MemoryManager_Alloc(100, __FILE__, __LINE__, true);
    Totals t;
    EXPECT_EQ(MemoryManager_Realloc(p, 40, __FILE__, __LINE__), p);
    EXPECT_EQ(MemoryManager_Realloc(p, 0, __FILE__, __LINE__), p);
    EXPECT_EQ((reinterpret_cast<MemoryBlockHeader*>(p) - 1)->size, 100u);
    EXPECT_EQ(t.BytesDelta(), 0);
    MemoryManager_Free(p);
}

TEST(MemoryManager, ReallocGrowsWithZeroTail) {
    auto* p = static_cast<unsigned char*>(MemoryManager_Alloc(16, __FILE__, __LINE__, true));
    for (int i = 0; i < 16; ++i) p[i] = static_cast<unsigned char>(i + 1);
    Totals t;
    auto* q = static_cast<unsigned char*>(MemoryManager_Realloc(p, 64, __FILE__, __LINE__));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(q[i], i + 1);
    for (int i = 16; i < 64; ++i) EXPECT_EQ(q[i], 0) << i;
    EXPECT_EQ(t.BytesDelta(), 48);
    EXPECT_EQ(t.BlocksDelta(), 0);
    MemoryManager_Free(q);
}

// Growing within the heap block's slack: the grown bytes were someone else's
// before and must still read as zero.
TEST(MemoryManager, ReallocInPlaceClearsTheGrownPart) {
    for (size_t size : {20u, 40u, 100u}) {
        void* old = MemoryManager_Alloc(size + 24, __FILE__, __LINE__, false);
        std::memset(old, 0xAB, size + 24);
        MemoryManager_Free(old);
        auto* p = static_cast<unsigned char*>(MemoryManager_Alloc(size, __FILE__, __LINE__, true));
        Totals t;
        auto* q = static_cast<unsigned char*>(MemoryManager_Realloc(p, size + 8, __FILE__, __LINE__));
        for (size_t i = 0; i < size + 8; ++i) ASSERT_EQ(q[i], 0) << size << " " << i;
        EXPECT_EQ(t.BytesDelta(), 8);
        EXPECT_EQ(t.BlocksDelta(), 0);
        MemoryManager_Free(q);
    }
}

// Released small blocks come back from a per-thread cache by size class
// (requests whose data and header total 105..120 bytes share one): a reused
// block reads cleared when asked, and a block that a resize moved still has
// room for the largest request of its class (the sanitizer reports any byte
// past the heap block).
TEST(MemoryManager, CachedBlocksComeBackClearedAndWhole) {
    for (size_t size : {1u, 16u, 100u, 250u, 256u}) {
        auto* p = static_cast<unsigned char*>(MemoryManager_Alloc(size, __FILE__, __LINE__, false));
        std::memset(p, 0xAB, size);
        MemoryManager_Free(p);
        auto* q = static_cast<unsigned char*>(MemoryManager_Alloc(size, __FILE__, __LINE__, true));
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(q[i], 0) << size << " " << i;
        MemoryManager_Free(q);
    }
    void* small = MemoryManager_Alloc(1, __FILE__, __LINE__, true);
    void* moved = MemoryManager_Realloc(small, 89, __FILE__, __LINE__);  // the smallest of the class
    EXPECT_GE(malloc_usable_size(static_cast<char*>(moved) - sizeof(MemoryBlockHeader)), 120u);
    MemoryManager_Free(moved);
    Totals t;
    auto* largest = static_cast<unsigned char*>(MemoryManager_Alloc(104, __FILE__, __LINE__, true));
    std::memset(largest, 0x5A, 104);
    EXPECT_EQ(t.BytesDelta(), 104);
    MemoryManager_Free(largest);
    EXPECT_EQ(t.BlocksDelta(), 0);
}

// The totals are the sum over threads, whichever thread releases a block and
// whether or not its maker is still running.
TEST(MemoryManager, TotalsAddUpAcrossThreads) {
    Totals t;
    std::vector<void*> made;
    std::thread maker([&made] {
        for (int i = 0; i < 100; ++i) made.push_back(MemoryManager_Alloc(24, __FILE__, __LINE__, true));
    });
    maker.join();
    EXPECT_EQ(t.BytesDelta(), 2400);
    EXPECT_EQ(t.BlocksDelta(), 100);
    for (int i = 0; i < 50; ++i) MemoryManager_Free(made[static_cast<size_t>(i)]);
    EXPECT_EQ(t.BytesDelta(), 1200);
    std::thread releaser([&made] {
        for (int i = 50; i < 100; ++i) MemoryManager_Free(made[static_cast<size_t>(i)]);
    });
    releaser.join();
    EXPECT_EQ(t.BytesDelta(), 0);
    EXPECT_EQ(t.BlocksDelta(), 0);
}

TEST(MemoryManager, ReallocNullAndHolder) {
    auto* p = static_cast<unsigned char*>(MemoryManager_Realloc(nullptr, 32, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(MemoryManager_Realloc(nullptr, 0, __FILE__, __LINE__), nullptr);

    int32_t* table = nullptr;
    MemoryManager_ReallocHolder(&table, 2 * sizeof(int32_t), __FILE__, __LINE__);
    table[0] = 7;
    table[1] = 8;
    MemoryManager_ReallocHolder(&table, 5 * sizeof(int32_t), __FILE__, __LINE__);
    EXPECT_EQ(table[0], 7);
    EXPECT_EQ(table[1], 8);
    EXPECT_EQ(table[4], 0);
    MemoryManager_Free(table);
    MemoryManager_Free(p);
}

TEST(MemoryManager, InnerPointers) {
    auto* block = static_cast<char*>(MemoryManager_Alloc(64, __FILE__, __LINE__, true));
    char* inner = block + 16;
    MarkInner(inner, 16);
    Totals t;
    EXPECT_TRUE(MemoryManager_IsOwned(inner));
    MemoryManager_Free(inner);  // leaves the block allocated
    EXPECT_EQ(t.BlocksDelta(), 0);
    EXPECT_EQ(MemoryManager_Realloc(inner, 1000, __FILE__, __LINE__), inner);

    // A back offset of 8192 or more is not an inner pointer.
    auto* big = static_cast<char*>(MemoryManager_Alloc(9000, __FILE__, __LINE__, true));
    MarkInner(big + 8192, 8192);
    EXPECT_FALSE(MemoryManager_IsOwned(big + 8192));
    MemoryManager_Free(big);
    MemoryManager_Free(block);
}

TEST(MemoryManager, ForeignPointersGoToTheHeap) {
    void* foreign = std::calloc(1, 48);
    EXPECT_FALSE(MemoryManager_IsOwned(foreign));
    EXPECT_FALSE(MemoryManager_IsOwned(nullptr));
    Totals t;
    MemoryManager_Free(foreign);  // released through free(); the sanitizer would report a leak otherwise
    EXPECT_EQ(t.BlocksDelta(), 0);
}

TEST(MemoryManager, StrDupCopies) {
    char* copy = MemoryManager_StrDup("save%d.ini", __FILE__, __LINE__);
    EXPECT_STREQ(copy, "save%d.ini");
    EXPECT_TRUE(MemoryManager_IsOwned(copy));
    EXPECT_EQ(MemoryManager_StrDup(nullptr, __FILE__, __LINE__), nullptr);
    MemoryManager_Free(copy);
}

TEST(MemoryManagerDeathTest, DamagedGuardsAbortInsteadOfFreeingAnInteriorPointer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* p = static_cast<uint32_t*>(MemoryManager_Alloc(32, __FILE__, __LINE__, true));
            p[-3] = 0x12345678;  // overwrite guard 1
            MemoryManager_Free(p);
        },
        "Heap corruption");
}

// With both guard words gone the header no longer tells the block from a
// pointer the heap handed out itself; the block must still be reported, on
// release and on resize, whichever words an overrun reached.
TEST(MemoryManagerDeathTest, BothGuardsDamagedAreReportedOnReleaseAndResize) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Damage {
        const char* what;
        int firstWord;  // the words before the data pointer that are overwritten: -4 .. -1
        int lastWord;
    };
    for (Damage d : {Damage{"guard 2 only", -2, -2}, Damage{"both guards", -3, -2},
                     Damage{"both guards and the reserved word", -3, -1}, Damage{"the whole header", -4, -1}}) {
        SCOPED_TRACE(d.what);
        for (bool resize : {false, true}) {
            EXPECT_DEATH(
                {
                    auto* p = static_cast<uint32_t*>(MemoryManager_Alloc(32, __FILE__, __LINE__, true));
                    for (int w = d.firstWord; w <= d.lastWord; ++w) p[w] = 0x41414141;
                    if (resize) MemoryManager_Realloc(p, 64, __FILE__, __LINE__);
                    else MemoryManager_Free(p);
                },
                "Heap corruption");
        }
    }
}

// A block that a resize moved is still known as ours at its new address.
TEST(MemoryManagerDeathTest, MovedBlockWithBothGuardsDamagedIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            void* p = MemoryManager_Alloc(32, __FILE__, __LINE__, true);
            auto* q = static_cast<uint32_t*>(MemoryManager_Realloc(p, 1 << 16, __FILE__, __LINE__));
            q[-3] = q[-2] = 0x41414141;
            MemoryManager_Free(q);
        },
        "Heap corruption");
}

#if defined(__SANITIZE_ADDRESS__)
// A released block waiting in the cache is poisoned: writing to it is reported.
TEST(MemoryManagerDeathTest, WritingAReleasedCachedBlockIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(MemoryManager_Alloc(40, __FILE__, __LINE__, true));
            MemoryManager_Free(const_cast<char*>(p));
            p[0] = 1;
        },
        "use-after-poison");
}
#endif

std::string FirstLine(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return "<missing " + path + ">";
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read ? line : "";
}

// The line reaches standard output and both log files, so a headless run's
// logs say why it ended with 255.
TEST(MemoryManagerDeathTest, OutOfMemoryExitsWithMinusOneAndSaysSoInTheLogs) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    g_isHeadless = true;  // no message box in tests
    // The death-test child runs this body again and computes the same names.
    const std::string stdoutPath = testing::TempDir() + "oom_stdout.txt";
    const std::string debugPath = testing::TempDir() + "oom_debugoutput.txt";
    const std::string outputPath = testing::TempDir() + "oom_output.txt";
    std::remove(debugPath.c_str());
    std::remove(outputPath.c_str());
    g_pDebugOutputFile = debugPath.c_str();
    g_pOutputFile = outputPath.c_str();
    EXPECT_EXIT(
        {
            if (std::freopen(stdoutPath.c_str(), "w", stdout) == nullptr) std::_Exit(3);
            MemoryManager_OutOfMemory(123456789);
        },
        testing::ExitedWithCode(255), "");
    g_isHeadless = false;
    g_pDebugOutputFile = g_pOutputFile = nullptr;
    const char* expected = "Out of Memory allocating 123456789 bytes\n";
    EXPECT_EQ(FirstLine(stdoutPath), expected);
    EXPECT_EQ(FirstLine(debugPath), expected);
    EXPECT_EQ(FirstLine(outputPath), expected);
}

}  // namespace

// The live-block set must keep finding every key after removals in the middle
// of probe runs (keys that share home slots, then lose their neighbours).
TEST(MemoryBlockSet, RemovalsKeepTheOtherKeysFindable) {
    // Scattered 16-byte-aligned addresses in the kernel half, which is never a
    // user-space block, so they cannot meet the blocks of the running tests.
    std::vector<const void*> keys;
    uint64_t state = 0x243F6A8885A308D3ull;
    for (int i = 0; i < 3000; ++i) {  // enough to grow the table past its first size
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        keys.push_back(reinterpret_cast<const void*>(0xFFFF800000000000ull | (state >> 20 << 4)));
    }
    for (const void* k : keys) ASSERT_TRUE(MemoryBlockSet_Add(k));
    for (size_t i = 0; i < keys.size(); i += 3) EXPECT_TRUE(MemoryBlockSet_Remove(keys[i]));
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(MemoryBlockSet_Contains(keys[i]), i % 3 != 0) << i;
    EXPECT_FALSE(MemoryBlockSet_Remove(keys[0]));  // already gone
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i % 3 != 0) {
            EXPECT_TRUE(MemoryBlockSet_Remove(keys[i])) << i;
        }
    }
    for (const void* k : keys) EXPECT_FALSE(MemoryBlockSet_Contains(k));
}
