/*
 * Checks the microsecond clock and the sleep built on it, which spins and pumps messages near its
 * end, then the environment lookup. The pump handler and g_SleepMargin are global, so tests that
 * change them put them back.
 */
#include "Platform/Timing.h"

#include <gtest/gtest.h>

#include "Linux/ProcessMessagesM.h"
#include "Platform/Environment.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

int s_pumps = 0;

TEST(Timing, ClockIsMonotonicMicroseconds) {
    Timing_Init();
    int64_t a = Timing_Time();
    Timing_Sleep(2000);
    int64_t b = Timing_Time();
    EXPECT_GE(a, 0);
    EXPECT_GE(b - a, 2000);
    EXPECT_LT(b - a, 1'000'000);
}

TEST(Timing, ShortSleepsOnlySpinAndPumpMessages) {
    Timing_Init();
    s_pumps = 0;
    ProcessMessages_SetHandler([] { ++s_pumps; });
    Timing_Sleep(5000);  // below the 10 ms margin: no kernel sleep, only the spin
    ProcessMessages_SetHandler(nullptr);
    EXPECT_GT(s_pumps, 10);
}

TEST(Timing, LongSleepsSleepFirstThenSpin) {
    Timing_Init();
    // A margin of 2 ms is far below the 30 ms asked for, so a kernel sleep comes before the spin.
    g_SleepMargin = 2;
    s_pumps = 0;
    ProcessMessages_SetHandler([] { ++s_pumps; });
    int64_t start = Timing_Time();
    Timing_Sleep(30'000);
    int64_t took = Timing_Time() - start;
    ProcessMessages_SetHandler(nullptr);
    g_SleepMargin = 10;
    EXPECT_GE(took, 30'000);
    EXPECT_GT(s_pumps, 0);
}

TEST(Timing, SleepIsCappedAtThreeSeconds) {
    Timing_Init();
    int64_t start = Timing_Time();
    Timing_Sleep(5'000'000);
    int64_t took = Timing_Time() - start;
    EXPECT_GE(took, 3'000'000);
    // The limit lies below the 5 s requested, so an uncapped sleep fails here.
    EXPECT_LT(took, 4'500'000);
    start = Timing_Time();
    Timing_Sleep(-5);
    Timing_Sleep(0);
    // Negative and zero sleeps return at once, together within a millisecond.
    EXPECT_LT(Timing_Time() - start, 1000);
}

TEST(Environment, SetAndUnsetVariables) {
    setenv("TESSARIN_TEST_VAR", "héllo", 1);
    char* value = Environment_GetVariable("TESSARIN_TEST_VAR");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "héllo");
    // The caller owns the returned string and releases it through MemoryManager_Free.
    EXPECT_TRUE(MemoryManager_IsOwned(value));
    MemoryManager_Free(value);
    unsetenv("TESSARIN_TEST_VAR");
    EXPECT_EQ(Environment_GetVariable("TESSARIN_TEST_VAR"), nullptr);
}

}  // namespace
