// One frame of skeleton sprites: 100 instances of a 30-bone skeleton (a
// region on every bone, a bounding box at the tip) posed at the next engine
// frame, their animation advanced and applied, world transforms and bounds
// computed, and their attachments written into the batcher of a recording
// device (goal: under 1 ms a frame). The baseline is the least a pose costs:
// the same 100 chains of 30 bones turned into world matrices by a plain loop.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/Skeleton_Scramble.h"
#include "Files/Animation/Skeleton_Sprite.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_DeviceRecording.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"

namespace {

constexpr int32_t kBones = 30;
constexpr int32_t kInstances = 100;

// A chain of bones, each 10 along its parent and turned 5 degrees, with an
// 8 x 8 region on each and a bounding box on the last; one animation turns
// every bone by up to 30 degrees over a second.
std::string ChainJson() {
    std::string bones = R"({"name": "b0"})", slots, skin, keys;
    for (int32_t i = 1; i < kBones; ++i) {
        bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) +
                 R"(", "length": 10, "x": 10, "rotation": 5})";
    }
    for (int32_t i = 0; i < kBones; ++i) {
        const std::string n = std::to_string(i);
        slots += std::string(i > 0 ? ", " : "") + R"({"name": "s)" + n + R"(", "bone": "b)" + n + R"(", "attachment": "box"})";
        skin += std::string(i > 0 ? ", " : "") + R"("s)" + n + R"(": {"box": {"width": 8, "height": 8}})";
        keys += std::string(i > 0 ? ", " : "") + R"("b)" + n +
                R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 30}]})";
    }
    slots += R"(, {"name": "hit", "bone": "b29", "attachment": "hitbox"})";
    skin += R"(, "hit": {"hitbox": {"type": "boundingbox", "vertices": [-4, -4, 4, -4, 4, 4, -4, 4]}})";
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "skins": {"default": {)" + skin +
           R"(}}, "animations": {"bend": {"bones": {)" + keys + "}}}}";
}

const char* const kAtlas = "\npage.png\nsize: 8,8\nbox\n  xy: 0, 0\n  size: 8, 8\n";

// The graphics layer on a recording device that keeps no journal, inside an open scene.
struct RecordingFrame {
    GRDeviceRecording* device = nullptr;
    void Open() {
        GR_D3D_ResetState();
        GR_Transform_ResetState();
        device = new GRDeviceRecording();
        device->recordStates = false;
        device->Create(GRPresentParams{});
        g_pGRDevice = device;
        RenderStateCache::Reset();
        GRTexture_ResetState();
        GR_Batch_ResetState();
        GR_Texture_InstallServices();
        g_GRDisplay.sceneDepth = 1;
        GR_SetViewport(0, 0, 640, 480);
    }
    void Close() {
        g_GRDisplay.sceneDepth = 0;
        GR_Texture_FreeAll();
        delete g_pGRDevice;
        g_pGRDevice = nullptr;
        RenderStateCache::Reset();
    }
};

void BM_Skeleton_PoseAndDraw(benchmark::State& state) {
    RecordingFrame frame;
    frame.Open();
    // The skeleton read the way files are: atlas, page texture, JSON.
    auto shared = std::make_shared<SkeletonShared>();
    std::string error;
    const std::string json = ChainJson();
    SkeletonAtlas_Read(kAtlas, std::strlen(kAtlas), &shared->atlas, &error);
    std::vector<uint32_t> pixels(64, 0xFFFFFFFFu);
    shared->atlas.pages[0].textureSlot =
        GR_Texture_CreateFromPixels(8, 8, reinterpret_cast<uint8_t*>(pixels.data()), pixels.size() * 4);
    if (!SkeletonAtlas_Finish(&shared->atlas, &error) ||
        !SkeletonData_ReadJson(json.data(), json.size(), &shared->atlas, &shared->data, &error)) {
        state.SkipWithError(error.c_str());
        frame.Close();
        return;
    }
    CSkeletonSprite sprite;
    sprite.shared = shared;
    std::vector<std::unique_ptr<CSkeletonInstance>> instances;
    for (int32_t i = 0; i < kInstances; ++i) instances.push_back(std::make_unique<CSkeletonInstance>(&sprite));
    int32_t at = 0;
    for (auto _ : state) {
        ++at;
        for (int32_t i = 0; i < kInstances; ++i) {
            CSkeletonInstance& s = *instances[static_cast<size_t>(i)];
            s.SetPose(at + i, static_cast<float>(i % 10) * 60, static_cast<float>(i / 10) * 45, 1, 1, 0, nullptr);
            Skeleton_Draw(s.skeleton, 0xFFFFFF, 1);
        }
        GraphicsFlush();
    }
    state.counters["instances"] = kInstances;
    instances.clear();
    sprite.Free();
    shared.reset();
    frame.Close();
}
BENCHMARK(BM_Skeleton_PoseAndDraw)->Unit(benchmark::kMicrosecond);

// The same chains' world matrices by a plain loop: no animation, no bounds, no drawing.
void BM_Skeleton_PlainChains(benchmark::State& state) {
    struct Bone {
        float a, b, c, d, x, y;
    };
    std::vector<Bone> bones(static_cast<size_t>(kBones) * kInstances);
    float turn = 0;
    for (auto _ : state) {
        turn += 0.5f;
        for (int32_t i = 0; i < kInstances; ++i) {
            Bone parent{1, 0, 0, -1, static_cast<float>(i % 10) * 60, static_cast<float>(i / 10) * 45};
            for (int32_t k = 0; k < kBones; ++k) {
                const float r = (5 + turn) * 3.14159265f / 180;
                const float la = std::cos(r), lb = -std::sin(r), lc = std::sin(r), ld = std::cos(r);
                Bone& b = bones[static_cast<size_t>(i) * kBones + static_cast<size_t>(k)];
                b = Bone{parent.a * la + parent.b * lc, parent.a * lb + parent.b * ld, parent.c * la + parent.d * lc,
                         parent.c * lb + parent.d * ld, parent.a * 10 + parent.x, parent.c * 10 + parent.y};
                parent = b;
            }
        }
        benchmark::DoNotOptimize(bones.data());
    }
    state.counters["instances"] = kInstances;
}
BENCHMARK(BM_Skeleton_PlainChains)->Unit(benchmark::kMicrosecond);

}  // namespace
