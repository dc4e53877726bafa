// Sprites per frame at 60 frames per second: N rotated, alpha-blended 32 x 32
// sprites from one texture page drawn into a 1024 x 600 window through the
// batcher and the OpenGL back end, presented without waiting for the vertical
// blank. N doubles until a frame takes longer than 1/60 s, then a binary
// search finds the largest N whose mean frame time holds 60 fps.
//
// Needs a display (under Xvfb Mesa draws in software). For comparable figures
// pin it to two cores: taskset -c 0,1 bench_sprite_batch [frames per try] [point|linear] [fixed]
// First, the CPU time a frame at fixed counts; "fixed" stops there.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FrameBench.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/RenderStateCache.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 600, kSprite = 32;

// A soft disc: opaque in the middle, fading to transparent at the edge.
int32_t MakeSpritePage() {
    std::vector<uint32_t> pixels(kSprite * kSprite);
    for (int32_t y = 0; y < kSprite; ++y)
        for (int32_t x = 0; x < kSprite; ++x) {
            const double d = std::hypot(x - 15.5, y - 15.5) / 16.0;
            const uint32_t a = d >= 1.0 ? 0u : static_cast<uint32_t>(255.0 * (1.0 - d * d));
            pixels[static_cast<size_t>(y * kSprite + x)] = a << 24 | 0xFFu << 16 | static_cast<uint32_t>(x * 8) << 8 | 0x40u;
        }
    return GR_Texture_CreateFromPixels(kSprite, kSprite, reinterpret_cast<uint8_t*>(pixels.data()), pixels.size() * 4);
}

int32_t s_slot = -1;

// `frames` frames of n sprites.
void DrawFrames(int32_t n, int32_t frames) {
    for (int32_t f = 0; f < frames; ++f) {
        Start_Frame();
        GR_D3D_Clear(0xFF202020u, 1.0f, 0, kGRClearAll);
        for (int32_t i = 0; i < n; ++i) {
            const float x = static_cast<float>((i * 37 + f * 3) % kWidth);
            const float y = static_cast<float>((i * 53 + f * 2) % kHeight);
            const float angle = static_cast<float>((i + f) % 628) * 0.01f;
            GR_Texture_DrawExt(s_slot, 16, 16, x, y, 1.0f, 1.0f, angle, 0xFFFFFF, 0.75f);
        }
        End_Frame(true);
    }
}

FrameBenchCost CostAt(int32_t n, int32_t frames) {
    return FrameBench_Cost([n](int32_t count) { DrawFrames(n, count); }, frames);
}

// Mean milliseconds per frame of `frames` frames of n sprites.
double FrameTime(int32_t n, int32_t frames) { return CostAt(n, frames).wallMs; }

}  // namespace

int main(int argc, char** argv) {
    const int32_t frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const bool linear = argc > 2 && std::strcmp(argv[2], "linear") == 0;
    int status = 0;
    if (!FrameBench_Open("bench_sprite_batch", kWidth, kHeight, &status)) return status;
    for (const int32_t kind : {kSampMagFilter, kSampMinFilter})
        RenderStateCache::SetSamplerState(0, kind, linear ? 0 : 1);  // 0: linear
    Start_Frame();
    s_slot = MakeSpritePage();
    End_Frame(false);
    const char* const filter = linear ? "linear" : "point";
    CostAt(100, 5);  // warm up
    const std::string scene = std::string("sprites, ") + filter;
    FrameBench_PrintFixedCounts(scene.c_str(), [frames](int32_t count) { return CostAt(count, frames); });
    if (FrameBench_FixedOnly(argc, argv)) {
        FrameBench_Close();
        return 0;
    }
    const int32_t n = FrameBench_LargestAt60(FrameTime, frames, 1 << 22);
    const int64_t drawCalls = GR_Batch_DrawCalls();
    std::printf("sprites at 60 fps (1024x600, 32x32, rotated, alpha-blended, %s): %d  (%.2f ms a frame; draw calls so far %lld)\n",
                filter, n, n > 0 ? FrameTime(n, frames) : 0.0, static_cast<long long>(drawCalls));
    FrameBench_Close();
    return 0;
}
