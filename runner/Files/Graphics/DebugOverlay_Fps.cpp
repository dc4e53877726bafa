/*
 * Turns the duration of each finished frame into a rate, folds it into shared statistics once a
 * warm-up has passed, and prints those as whole numbers on request.
 */
#include "Files/Graphics/DebugOverlay_Fps.h"

#include <algorithm>

#include "Files/Variable/Variable_RunState.h"
#include "Platform/Console.h"

DebugOverlayFpsStats g_DebugOverlayFps;

namespace {

constexpr int32_t kWarmUpFrames = 100;  // the first frames (loading, first draw) are not counted

void PrintRule() {
    TraceConsole->Output("---------------------------------------------------------------\n");
}

}  // namespace

void DebugOverlay_RecordFrame(int64_t frameMicroseconds) {
    // Keeps the division below defined; the shortest frame counts as 1 microsecond, so the rate
    // peaks at 1000000 and fits the integer cast.
    if (frameMicroseconds <= 0) frameMicroseconds = 1;
    const float fps = 1000000.0f / static_cast<float>(frameMicroseconds);
    const auto whole = static_cast<int32_t>(fps);
    DebugOverlayFpsStats& s = g_DebugOverlayFps;
    if (s.frames > kWarmUpFrames) {
        s.minimum = std::min(s.minimum, whole);
        s.maximum = std::max(s.maximum, whole);
        // A running blend, not a true mean: from 30, two frames at 60 give 45, then 52.
        s.average = static_cast<int32_t>((static_cast<int64_t>(s.average) + whole) / 2);
    }
    ++s.frames;
    s.last = fps;
    g_RunState.fpsReal = fps;
}

void DebugOverlay_PrintFPSSummary() {
    PrintRule();
    TraceConsole->Output("minFPS, maxFPS, avgFPS\n");
    TraceConsole->Output("%d, %d, %d\n", g_DebugOverlayFps.minimum, g_DebugOverlayFps.maximum,
                         g_DebugOverlayFps.average);
    PrintRule();
}
