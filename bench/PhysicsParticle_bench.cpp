// One game step of the physics world's particles: 1,000, 10,000 and 50,000
// water particles settled in a tank as wide as they need to stand 20 deep
// (the same depth at each count, so each particle has as many neighbours),
// with the time per particle. ParticleTimeRatio times
// the tanks of 1,000 and 50,000 in the same run: neighbours come from a
// uniform grid and fixtures from the world's tree, so the time per particle
// stays flat as the count grows (the ratio stays near 1; 1.5 is the bound).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "Files/Physics/Physics_Particle.h"
#include "Files/Physics/Physics_World.h"

namespace {

constexpr int32_t kRoomSpeed = 60;
constexpr float kRadius = 0.1f;
constexpr int32_t kDepth = 20;

// `count` water particles in rows of a twentieth of them poured into a tank a
// little wider, then left to settle.
class Tank {
public:
    explicit Tank(int32_t count) : world_(PhysicsWorld_Create(0.1f, kRoomSpeed)) {
        PhysicsParticleSystem* s = PhysicsParticles_Of(world_);
        s->radius = kRadius;
        const float stride = PhysicsParticles_Stride(s);
        const int32_t side = (count + kDepth - 1) / kDepth;
        const float width = static_cast<float>(side) * stride * 1.1f + 1.0f;
        const float floor = static_cast<float>(kDepth) * stride + 2.0f;
        b2BodyDef def;
        b2Body* tank = world_->world->CreateBody(&def);
        b2PolygonShape part;
        part.SetAsBox(width * 0.5f + 1.0f, 0.5f, b2Vec2(width * 0.5f, floor + 0.5f), 0.0f);
        tank->CreateFixture(&part, 0.0f);
        part.SetAsBox(0.5f, floor * 0.5f + 1.0f, b2Vec2(-0.5f, floor * 0.5f), 0.0f);
        tank->CreateFixture(&part, 0.0f);
        part.SetAsBox(0.5f, floor * 0.5f + 1.0f, b2Vec2(width + 0.5f, floor * 0.5f), 0.0f);
        tank->CreateFixture(&part, 0.0f);
        // Exactly `count` particles: whole rows from the floor up, then the rest of one row.
        for (int32_t i = 0; i < count; ++i) {
            const b2Vec2 p(0.5f + static_cast<float>(i % side) * stride,
                           floor - 0.5f - static_cast<float>(i / side) * stride);
            PhysicsParticles_Create(s, kParticleWater, p, b2Vec2_zero, {255, 255, 255, 255}, 0);
        }
        for (int32_t i = 0; i < 120; ++i) Step();
    }
    ~Tank() { PhysicsWorld_Destroy(world_); }
    Tank(const Tank&) = delete;
    Tank& operator=(const Tank&) = delete;

    void Step() { PhysicsWorld_Update(world_, nullptr, kRoomSpeed, false); }

private:
    PhysicsWorld* world_;
};

void BM_ParticleStep(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    Tank tank(count);
    for (auto _ : state) tank.Step();
    state.counters["ns/particle"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleStep)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Seconds per particle of one step, the best of `rounds` rounds of `steps` steps.
double SecondsPerParticle(int32_t count, int32_t rounds, int32_t steps) {
    Tank tank(count);
    double best = 1e9;
    for (int32_t r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < steps; ++i) tank.Step();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / steps);
    }
    return best / count;
}

void BM_ParticleTimeRatio(benchmark::State& state) {
    double ratio = 0.0;
    for (auto _ : state) ratio = SecondsPerParticle(50000, 3, 10) / SecondsPerParticle(1000, 3, 200);
    state.counters["ratio_50000_to_1000"] = ratio;
}
BENCHMARK(BM_ParticleTimeRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
