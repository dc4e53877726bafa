// Particle update time per particle: one system of 10,000 or 100,000
// particles of a firework-like type (speeds, directions, gravity, shrinking,
// two colours, fading) updated a step at a time. The baseline is the same
// motion, fading and shrinking written as one plain loop over a vector, with
// no types, spawning, wiggles or colour blending: the ratio is what the
// particle system's generality costs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Files/Particle/Particle_Main.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

namespace {

constexpr int32_t kLongLife = 1 << 30;  // nothing dies while the benchmark runs

// A system of n particles spread over 1024 x 600.
int32_t FireworkSystem(int32_t n) {
    const int32_t t = Particle_TypeCreate();
    Particle_TypeShape(t, kParticleShapeDisk);
    Particle_TypeSize(t, 0.1f, 0.3f, -0.00001f, 0);
    Particle_TypeSpeed(t, 0.5f, 2.0f, 0, 0);
    Particle_TypeDirection(t, 0, 360, 0, 0);
    Particle_TypeGravity(t, 0.01f, 270);
    Particle_TypeColour2(t, 0x00FFFF, 0x0000FF);
    Particle_TypeAlpha2(t, 1, 0.3f);
    Particle_TypeLife(t, kLongLife, kLongLife);
    const int32_t s = Particle_SystemCreate();
    const int32_t e = Particle_EmitterCreate(s);
    Particle_EmitterRegion(s, e, 0, 1024, 0, 600, kEmitterRectangle, kParticleDistrLinear);
    Particle_EmitterBurst(s, e, t, n);
    return s;
}

void BM_Particle_Update(benchmark::State& state) {
    MemoryManager_StaticInit();
    Random_SetSeed(1);
    const auto n = static_cast<int32_t>(state.range(0));
    const int32_t s = FireworkSystem(n);
    for (auto _ : state) {
        Particle_SystemUpdate(s);
        benchmark::ClobberMemory();
    }
    state.counters["ns/particle"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Particle_FreeAll();
}
BENCHMARK(BM_Particle_Update)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

struct Plain {
    float x, y, speed, direction, size, alpha;
    int32_t age, life;
};

void BM_PlainParticles_Update(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<Plain> all(n);
    for (size_t i = 0; i < n; ++i)
        all[i] = Plain{static_cast<float>(i % 1024), static_cast<float>(i % 600), 0.5f + (i % 16) * 0.1f,
                       static_cast<float>(i % 360), 0.2f, 1.0f, 0, kLongLife};
    constexpr float kRad = 3.14159265f / 180.0f, kGravity = 0.01f;
    for (auto _ : state) {
        for (Plain& p : all) {
            ++p.age;
            const float vx = p.speed * std::cos(p.direction * kRad);
            const float vy = kGravity - p.speed * std::sin(p.direction * kRad);
            p.direction = std::atan2(-vy, vx) / kRad;
            p.speed = std::sqrt(vx * vx + vy * vy);
            p.x += vx;
            p.y += vy;
            p.size = std::fmax(p.size - 0.00001f, 0.0f);
            p.alpha = 1.0f - 0.7f * static_cast<float>(p.age) / static_cast<float>(p.life);
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns/particle"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainParticles_Update)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
