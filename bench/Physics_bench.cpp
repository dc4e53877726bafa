// One game step of the physics world with 250, 500 and 1,000 resting boxes in
// touching piles (never asleep, so every touching pair reports at every
// sub-step): time per step and per contact pair. PairTimeRatio times the
// piles of 250 and 1,000 in the same run: the contact stack finds a pair's
// entry by its index, so the time per pair stays flat as the pairs grow
// (the ratio stays near 1; 1.5 is the bound).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Physics/Physics_Body.h"
#include "Files/Physics/Physics_World.h"

namespace {

constexpr int32_t kPileHeight = 10;
constexpr int32_t kRoomSpeed = 60;

// A world of `boxes` unit boxes stacked in piles of ten on a ground, settled.
class Piles {
public:
    explicit Piles(int32_t boxes) : world_(PhysicsWorld_Create(0.1f, kRoomSpeed)) {
        world_->world->SetAllowSleeping(false);
        const int32_t piles = (boxes + kPileHeight - 1) / kPileHeight;
        b2BodyDef groundDef;
        b2Body* ground = world_->world->CreateBody(&groundDef);
        b2PolygonShape floor;
        floor.SetAsBox(static_cast<float>(piles) * 1.5f + 2.0f, 0.5f, b2Vec2(static_cast<float>(piles) * 1.5f, 0.5f), 0);
        Fixture(ground, floor, 0.0f);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        for (int32_t i = 0; i < boxes; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(static_cast<float>(i / kPileHeight) * 1.5f + 1.0f,
                             -static_cast<float>(i % kPileHeight) * 1.0f - 0.5f);
            Fixture(world_->world->CreateBody(&def), box, 1.0f);
        }
        for (int32_t i = 0; i < 180; ++i) Step();
    }
    ~Piles() { PhysicsWorld_Destroy(world_); }
    Piles(const Piles&) = delete;
    Piles& operator=(const Piles&) = delete;

    void Step() { PhysicsWorld_Update(world_, nullptr, kRoomSpeed, false); }
    int32_t TouchingPairs() const {
        int32_t n = 0;
        for (b2Contact* c = world_->world->GetContactList(); c != nullptr; c = c->GetNext()) n += c->IsTouching();
        return n;
    }

private:
    // A fixture in category 1 that collides with category 1, as bound fixtures are.
    void Fixture(b2Body* body, const b2Shape& shape, float density) {
        parts_.push_back(std::make_unique<PhysicsFixturePart>(PhysicsFixturePart{nullptr, nullptr, 1, 1, 0}));
        PhysicsFixturePart* part = parts_.back().get();
        b2FixtureDef def;
        def.shape = &shape;
        def.density = density;
        def.userData.pointer = reinterpret_cast<uintptr_t>(part);
        part->fixture = part->key = body->CreateFixture(&def);
    }

    PhysicsWorld* world_;
    std::vector<std::unique_ptr<PhysicsFixturePart>> parts_;
};

void BM_PhysicsStep(benchmark::State& state) {
    Piles piles(static_cast<int32_t>(state.range(0)));
    const int32_t pairs = piles.TouchingPairs();
    for (auto _ : state) piles.Step();
    state.counters["pairs"] = pairs;
    state.counters["per_pair"] =
        benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Seconds per touching pair of one step, the best of `rounds` rounds of 20 steps.
double SecondsPerPair(int32_t boxes, int32_t rounds) {
    Piles piles(boxes);
    double best = 1e9;
    for (int32_t r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < 20; ++i) piles.Step();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / 20.0);
    }
    return best / static_cast<double>(piles.TouchingPairs());
}

void BM_PairTimeRatio(benchmark::State& state) {
    double ratio = 0.0;
    for (auto _ : state) ratio = SecondsPerPair(1000, 3) / SecondsPerPair(250, 3);
    state.counters["ratio_1000_to_250"] = ratio;
}
BENCHMARK(BM_PairTimeRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
