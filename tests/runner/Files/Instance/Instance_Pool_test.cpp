#include "Files/Instance/Instance_Pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/MemoryManager.h"

namespace {

// Fills a record with a pattern of its index over every byte it may use.
void Fill(void* record, uint32_t index) {
    std::memset(record, static_cast<int>(index & 0xFF), kInstancePoolRecordMost);
    std::memcpy(record, &index, sizeof index);
}

bool Holds(const void* record, uint32_t index) {
    uint32_t first = 0;
    std::memcpy(&first, record, sizeof first);
    const auto* bytes = static_cast<const unsigned char*>(record);
    return first == index && bytes[sizeof index] == (index & 0xFF) && bytes[kInstancePoolRecordMost - 1] == (index & 0xFF);
}

// Past the small slabs into the huge ones: records are aligned, one slot
// apart in the order they were taken (within a slab), whole records never
// overlap the pool's own words, freed slots come back most recent first,
// and the slabs go back to the memory manager with their last record.
TEST(InstancePool, RecordsLieInOrderKeepTheirBytesAndTheSlabsGoBack) {
    const int32_t bytesBefore = MemoryManager_BytesInUse();
    constexpr uint32_t kCount = 10000;
    std::vector<void*> records;
    for (uint32_t i = 0; i < kCount; ++i) {
        records.push_back(InstancePool_Take());
        ASSERT_EQ(reinterpret_cast<uintptr_t>(records[i]) % 64, 0u) << i;
        Fill(records[i], i);
    }
    size_t adjacent = 0;
    for (uint32_t i = 1; i < kCount; ++i)
        adjacent += static_cast<char*>(records[i]) - static_cast<char*>(records[i - 1]) ==
                    static_cast<ptrdiff_t>(kInstancePoolSlotBytes);
    EXPECT_GE(adjacent, kCount - 64);  // only where a slab ends
    for (uint32_t i = 0; i < kCount; i += 3) InstancePool_Give(records[i]);
    for (uint32_t i = 1; i < kCount; i += 3) ASSERT_TRUE(Holds(records[i], i)) << i;
    // Taking as many again reuses every freed slot: no new slab, and the
    // last slot freed comes first.
    const int32_t bytesHoled = MemoryManager_BytesInUse();
    std::vector<void*> again;
    for (uint32_t i = 0; i < kCount; i += 3) again.push_back(InstancePool_Take());
    EXPECT_EQ(again[0], records[(kCount - 1) / 3 * 3]);
    EXPECT_EQ(MemoryManager_BytesInUse(), bytesHoled);
    for (size_t k = 0; k < again.size(); ++k) records[3 * k] = again[k];
    std::sort(again.begin(), again.end());
    EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end());
    for (void* record : records) InstancePool_Give(record);
    EXPECT_EQ(MemoryManager_BytesInUse(), bytesBefore);
    InstancePool_Give(nullptr);
}

}  // namespace
