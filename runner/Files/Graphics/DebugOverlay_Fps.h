#pragma once
// The debug overlay's frames-per-second statistics: recorded at the end of
// every drawn frame, printed once at shutdown.

#include <cstdint>

struct DebugOverlayFpsStats {
    int32_t frames = 0;
    int32_t minimum = INT32_MAX;
    int32_t maximum = INT32_MIN;
    int32_t average = 30;
    float last = 0.0f;  // read by fps_real
};

extern DebugOverlayFpsStats g_DebugOverlayFps;

// One finished frame that took `frameMicroseconds` (scene plus the previous present).
void DebugOverlay_RecordFrame(int64_t frameMicroseconds);
// Writes the summary (minimum, maximum, average) to the trace console.
void DebugOverlay_PrintFPSSummary();
