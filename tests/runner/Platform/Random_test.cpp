/*
 * Checks the global random generator: the sequence a seed gives, the old-version switch, and the
 * real and integer draws. Seed and version outlive a test, so each test seeds before it draws and
 * the version test switches back to false.
 */
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> Draw(int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(Random_Next());
    return v;
}

TEST(Random, SeedZeroGivesTheKnownSequence) {
    Random_SetOldVersion(false);
    EXPECT_EQ(Random_SetSeed(0), 0);
    EXPECT_EQ(Draw(3), (std::vector<uint32_t>{667285549u, 363950863u, 3029101428u}));
    Random_SetSeed(0);
    std::vector<uint32_t> first = Draw(100);
    Random_SetSeed(0);
    EXPECT_EQ(Draw(100), first);
    // The seed reads back as given, even after a hundred draws.
    EXPECT_EQ(Random_GetSeed(), 0);
}

// The two masks differ only in bit 2, and (a << 5) always clears the low five
// bits, so switching to the old version leaves the sequence as it was.
TEST(Random, OldVersionMaskDiffersOnlyInAClearedBit) {
    Random_SetSeed(1234);
    std::vector<uint32_t> current = Draw(50);
    Random_SetOldVersion(true);
    Random_SetSeed(1234);
    std::vector<uint32_t> old = Draw(50);
    Random_SetOldVersion(false);
    EXPECT_EQ(current, old);
    EXPECT_EQ(kRandomMask ^ kRandomOldMask, 4u);
}

TEST(Random, RealUsesOneDrawAndScales) {
    Random_SetSeed(77);
    double one = Random_Real(1);
    Random_SetSeed(77);
    double two = Random_Real(2);
    EXPECT_GE(one, 0.0);
    EXPECT_LT(one, 1.0);
    EXPECT_DOUBLE_EQ(two, 2 * one);
    // One real and one raw draw must leave the generator at the same point.
    Random_SetSeed(77);
    Random_Real(1);
    double next = Random_Real(1);
    Random_SetSeed(77);
    Random_Next();
    EXPECT_DOUBLE_EQ(Random_Real(1), next);
}

TEST(Random, IntStaysInRangeForNegativeBoundsAndZero) {
    Random_SetSeed(5);
    bool seen[6] = {};
    // About 100 draws fall on each of the six values, and the fixed seed makes the outcome
    // repeatable.
    for (int i = 0; i < 600; ++i) {
        uint32_t v = Random_Int(-6);
        ASSERT_LT(v, 6u);
        seen[v] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
    EXPECT_EQ(Random_Int(0), 0u);
    // The magnitude of INT32_MIN, 2^31, fits only an unsigned word.
    EXPECT_LT(Random_Int(INT32_MIN), 0x80000000u);
}

}  // namespace
