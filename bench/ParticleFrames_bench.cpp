// Particles per frame at 60 frames per second: one system of N disk
// particles (8 to 16 pixels, moving, turning, changing colour and fading,
// alpha-blended) updated and drawn each frame into a 1024 x 600 window
// through the batcher and the OpenGL back end, presented without waiting for
// the vertical blank. N doubles until a frame takes longer than 1/60 s, then
// a binary search finds the largest N whose mean frame time holds 60 fps.
// bench/love_particles draws the same scene with LOVE's particle system.
//
// Needs a display (under Xvfb Mesa draws in software). For comparable figures
// pin it to two cores: taskset -c 0,1 bench_particle_frames [frames per try]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Particle/Particle_Draw.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"
#include "Files/Runner/GameHeader.h"
#include "Linux/MessageBoxM.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Platform/Switches.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 600;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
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

// Mean milliseconds per frame of `frames` frames of n particles.
double FrameTime(int32_t n, int32_t frames) {
    const int32_t s = MakeSystem(n);
    const auto start = std::chrono::steady_clock::now();
    for (int32_t f = 0; f < frames; ++f) {
        Start_Frame();
        GR_D3D_Clear(0xFF202020u, 1.0f, 0, kGRClearAll);
        Particle_SystemUpdate(s);
        Particle_SystemDraw(s);
        End_Frame(true);
    }
    uint32_t pixel = 0;
    g_pGRDevice->ReadPixels(0, 0, 1, 1, &pixel);  // waits for the GPU to finish
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const int32_t frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    if (!Platform_HasDisplay()) {
        std::printf("bench_particle_frames: no display\n");
        return 0;
    }
    MemoryManager_StaticInit();
    g_isHeadless = false;
    g_HeaderFlags = 0;  // no vertical sync
    GR_D3D_ResetState();
    GR_Window_ResetState();
    GR_Transform_ResetState();
    GR_Window_InstallDeviceHooks();
    GR_Texture_InstallServices();
    if (!GR_Window_Create(kWidth, kHeight) || !GR_D3D_Init(kWidth, kHeight, 0)) {
        std::printf("bench_particle_frames: no OpenGL device\n");
        return 1;
    }
    Start_Frame();
    Particle_CreateTextures();
    End_Frame(false);
    RenderStateCache::SetRenderState(kRS_AlphaBlendEnable, 1);
    GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);

    FrameTime(100, 5);  // warm up
    int32_t low = 0, high = 256;
    // A system holds at most kParticleSystemMaxParticles.
    while (low < kParticleSystemMaxParticles && FrameTime(high, frames) <= kFrameBudgetMs) {
        low = high;
        high = std::min(high * 2, kParticleSystemMaxParticles);
    }
    while (high - low > std::max(16, low / 50)) {
        const int32_t mid = low + (high - low) / 2;
        if (FrameTime(mid, frames) <= kFrameBudgetMs) low = mid;
        else high = mid;
    }
    std::printf("particles at 60 fps, updated and drawn (1024x600, 8-16 px discs, turning, fading): %d  (%.2f ms a frame)\n",
                low, low > 0 ? FrameTime(low, frames) : 0.0);
    Particle_Shutdown();
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
    GR_Window_Destroy();
    return 0;
}
