#pragma once
// Shared by the windowed benchmarks (sprites and particles at 60 fps): a
// window with the OpenGL device, and the search for the largest count whose
// frames hold 60 fps. Needs a display (under Xvfb Mesa draws in software).

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Runner/GameHeader.h"
#include "Linux/MessageBoxM.h"
#include "Platform/Switches.h"

constexpr double kFrameBenchBudgetMs = 1000.0 / 60.0;

// A window of width x height presenting without vertical sync, alpha
// blending on, the view the whole window. False (after a line saying why)
// when there is no display or no device; `status` is then the exit status.
inline bool FrameBench_Open(const char* name, int32_t width, int32_t height, int* status) {
    *status = 0;
    if (!Platform_HasDisplay()) {
        std::printf("%s: no display\n", name);
        return false;
    }
    g_isHeadless = false;
    g_HeaderFlags = 0;  // no vertical sync
    GR_D3D_ResetState();
    GR_Window_ResetState();
    GR_Transform_ResetState();
    GR_Window_InstallDeviceHooks();
    GR_Texture_InstallServices();
    if (!GR_Window_Create(width, height) || !GR_D3D_Init(width, height, 0)) {
        std::printf("%s: no OpenGL device\n", name);
        *status = 1;
        return false;
    }
    RenderStateCache::SetRenderState(kRS_AlphaBlendEnable, 1);
    RenderStateCache::SetRenderState(kRS_SrcBlend, 5);
    RenderStateCache::SetRenderState(kRS_DestBlend, 6);
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
    return true;
}

inline void FrameBench_Close() {
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
    GR_Window_Destroy();
}

// Waits for the GPU to finish what it was given (one pixel read back).
inline void FrameBench_Finish() {
    uint32_t pixel = 0;
    g_pGRDevice->ReadPixels(0, 0, 1, 1, &pixel);
}

// The largest n up to `limit` whose mean frame time, frameTime(n, frames) in
// milliseconds, holds 60 fps: n doubles from 256 until a frame takes longer,
// then a binary search narrows it to 2% (or 16).
template <typename FrameTime>
int32_t FrameBench_LargestAt60(FrameTime frameTime, int32_t frames, int32_t limit) {
    frameTime(100, 5);  // warm up
    int32_t low = 0, high = std::min(256, limit);
    while (low < limit && frameTime(high, frames) <= kFrameBenchBudgetMs) {
        low = high;
        high = std::min(high * 2, limit);
    }
    while (high - low > std::max(16, low / 50)) {
        const int32_t mid = low + (high - low) / 2;
        if (frameTime(mid, frames) <= kFrameBenchBudgetMs) low = mid;
        else high = mid;
    }
    return low;
}

// What frames cost: wall time and the process's CPU time (every thread's,
// the driver's too), each in milliseconds a frame.
struct FrameBenchCost {
    double wallMs = 0.0, cpuMs = 0.0;
};

inline double FrameBench_CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs draw(frames) and divides its cost by the frames.
template <typename Draw>
FrameBenchCost FrameBench_Cost(Draw draw, int32_t frames) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = FrameBench_CpuMs();
    draw(frames);
    FrameBench_Finish();
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - wallStart;
    return FrameBenchCost{wall.count() / frames, (FrameBench_CpuMs() - cpuStart) / frames};
}

// The fixed counts whose CPU time a frame the windowed benchmarks report
// (beside LÖVE drawing the same, scripts/bench_frames.py): unlike the
// search for the count that holds 60 fps, CPU time does not depend on how
// the scheduler shares the cores with the display server.
constexpr int32_t kFrameBenchFixedCounts[] = {1000, 5000, 20000};

// One line a count: "<scene> at <n>: <cpu> ms CPU, <wall> ms wall a frame".
template <typename CostAt>
void FrameBench_PrintFixedCounts(const char* scene, CostAt costAt) {
    for (const int32_t n : kFrameBenchFixedCounts) {
        const FrameBenchCost cost = costAt(n);
        std::printf("%s at %d: %.3f ms CPU, %.3f ms wall a frame\n", scene, n, cost.cpuMs, cost.wallMs);
    }
}

// "fixed" among the arguments: only the fixed counts, no search.
inline bool FrameBench_FixedOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "fixed") == 0) return true;
    return false;
}
