// Particles per frame at 60 frames per second: one system of N disk
// particles (8 to 16 pixels, moving, turning, changing colour and fading,
// alpha-blended) updated and drawn each frame into a 1024 x 600 window
// through the batcher and the OpenGL back end, presented without waiting for
// the vertical blank. N doubles until a frame takes longer than 1/60 s, then
// a binary search finds the largest N whose mean frame time holds 60 fps.
// bench/love_particles draws the same scene with LOVE's particle system.
//
// Needs a display (under Xvfb Mesa draws in software). For comparable figures
// pin it to two cores: taskset -c 0,1 bench_particle_frames [frames per try] [fixed]
// First, the CPU time a frame at fixed counts; "fixed" stops there.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "FrameBench.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Particle/Particle_Draw.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 600;
constexpr int32_t kLongLife = 1 << 30;  // nothing dies while a try runs

// A system of n particles spread over the window.
int32_t MakeSystem(int32_t n) {
    Particle_FreeAll();
    Random_SetSeed(1);
    const int32_t t = Particle_TypeCreate();
    Particle_TypeShape(t, kParticleShapeDisk);
    Particle_TypeSize(t, 0.125f, 0.25f, 0, 0);
    Particle_TypeSpeed(t, 0.5f, 2.0f, 0, 0);
    Particle_TypeDirection(t, 0, 360, 0, 0);
    Particle_TypeOrientation(t, 0, 360, 2, 0, false);
    Particle_TypeColour2(t, 0x00FFFF, 0x0000FF);  // yellow to red
    Particle_TypeAlpha2(t, 1, 0.3f);
    Particle_TypeLife(t, kLongLife, kLongLife);
    const int32_t s = Particle_SystemCreate();
    const int32_t e = Particle_EmitterCreate(s);
    Particle_EmitterRegion(s, e, 0, kWidth, 0, kHeight, kEmitterRectangle, kParticleDistrLinear);
    Particle_EmitterBurst(s, e, t, n);
    return s;
}

// What `frames` frames of n particles cost.
FrameBenchCost CostAt(int32_t n, int32_t frames) {
    const int32_t s = MakeSystem(n);
    return FrameBench_Cost(
        [s](int32_t count) {
            for (int32_t f = 0; f < count; ++f) {
                Start_Frame();
                GR_D3D_Clear(0xFF202020u, 1.0f, 0, kGRClearAll);
                Particle_SystemUpdate(s);
                Particle_SystemDraw(s);
                End_Frame(true);
            }
        },
        frames);
}

// Mean milliseconds per frame of `frames` frames of n particles.
double FrameTime(int32_t n, int32_t frames) { return CostAt(n, frames).wallMs; }

}  // namespace

int main(int argc, char** argv) {
    const int32_t frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    MemoryManager_StaticInit();
    int status = 0;
    if (!FrameBench_Open("bench_particle_frames", kWidth, kHeight, &status)) return status;
    Start_Frame();
    Particle_CreateTextures();
    End_Frame(false);
    CostAt(100, 5);  // warm up
    FrameBench_PrintFixedCounts("particles", [frames](int32_t count) { return CostAt(count, frames); });
    if (FrameBench_FixedOnly(argc, argv)) {
        Particle_Shutdown();
        FrameBench_Close();
        return 0;
    }
    // A system holds at most kParticleSystemMaxParticles.
    const int32_t n = FrameBench_LargestAt60(FrameTime, frames, kParticleSystemMaxParticles);
    std::printf("particles at 60 fps, updated and drawn (1024x600, 8-16 px discs, turning, fading): %d  (%.2f ms a frame)\n",
                n, n > 0 ? FrameTime(n, frames) : 0.0);
    Particle_Shutdown();
    FrameBench_Close();
    return 0;
}
