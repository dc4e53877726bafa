/*
 * Feeds frame times in microseconds to the overlay's frame statistics and checks the resulting
 * extremes and average, then checks the summary printed from untouched statistics. Both tests
 * reset the shared global statistics first, so neither depends on the other's frames.
 */
#include "Files/Graphics/DebugOverlay_Fps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "Files/Variable/Variable_RunState.h"
#include "Platform/Switches.h"

namespace {

TEST(DebugOverlayFps, FirstHundredFramesAreNotCounted) {
    g_DebugOverlayFps = DebugOverlayFpsStats{};
    // Runs 101 times, and even the last of these frames leaves the reset values in place; the next
    // call is the first to count.
    for (int i = 0; i <= 100; ++i) DebugOverlay_RecordFrame(10000);  // 100 fps while warming up
    EXPECT_EQ(g_DebugOverlayFps.minimum, INT32_MAX);
    EXPECT_EQ(g_DebugOverlayFps.maximum, INT32_MIN);
    EXPECT_EQ(g_DebugOverlayFps.average, 30);

    DebugOverlay_RecordFrame(16666);  // 60 fps
    DebugOverlay_RecordFrame(20000);  // 50 fps
    EXPECT_EQ(g_DebugOverlayFps.minimum, 50);
    EXPECT_EQ(g_DebugOverlayFps.maximum, 60);
    // Integer halving at each counted frame: (30 + 60) / 2 = 45, then (45 + 50) / 2 = 47.
    EXPECT_EQ(g_DebugOverlayFps.average, ((30 + 60) / 2 + 50) / 2);
    EXPECT_FLOAT_EQ(g_DebugOverlayFps.last, 50.0f);
    EXPECT_FLOAT_EQ(g_RunState.fpsReal, 50.0f);
}

TEST(DebugOverlayFps, SummaryText) {
    g_DebugOverlayFps = DebugOverlayFpsStats{};
    // The process id keeps test processes running at the same time off each other's file.
    const std::string path = testing::TempDir() + "fps_summary_" + std::to_string(getpid()) + ".txt";
    std::remove(path.c_str());
    const bool headless = g_isHeadless;
    g_isHeadless = true;
    g_pDebugOutputFile = path.c_str();
    DebugOverlay_PrintFPSSummary();
    // Cleared before path goes out of scope, since the global points into its buffer.
    g_pDebugOutputFile = nullptr;
    g_isHeadless = headless;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    const std::string rule(63, '-');
    EXPECT_EQ(text.str(), rule + "\nminFPS, maxFPS, avgFPS\n2147483647, -2147483648, 30\n" + rule + "\n");
}

}  // namespace
