// The physics world per game step on two scenes that bench/love_physics builds
// the same way in LÖVE 11.4 (scripts/bench_physics.py runs both and compares):
//
// - boxes: 1,000 boxes of 0.8 x 0.8 m (density 1) in 25 columns and 40 rows
//   falling into a container 32 m wide (a floor and two walls, static);
// - chains: 50 chains of 10 boxes of 1 x 0.25 m (density 1), each box joined
//   to the next by a revolute joint and the first to a static ground, held
//   level at the start, 3 m apart, swinging down.
//
// Gravity (0, 10), steps of 1/60 s with 10 velocity and 10 position
// iterations, every body's position read back after each step, and each
// touching pair delivered to the engine's contact handling (the pair's
// collision dispatch, with no event to run). Prints the mean milliseconds per
// step of each scene. Pin it for comparable figures:
//   taskset -c 0,1 bench_physics_scenes [steps]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_World.h"
#include "PhysicsBench.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kRoomSpeed = 60;  // update speed 60 too: one library step of 1/60 s a game step

class Scene {
public:
    Scene() : world_(PhysicsWorld_Create(1.0f, kRoomSpeed)) {}
    ~Scene() { PhysicsWorld_Destroy(world_); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    b2Body* Body(b2BodyType type, float x, float y) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* body = world_->world->CreateBody(&def);
        if (type == b2_dynamicBody) bodies_.push_back(body);
        return body;
    }
    void Box(b2Body* body, float halfWidth, float halfHeight, float density, b2Vec2 centre = b2Vec2_zero) {
        b2PolygonShape shape;
        shape.SetAsBox(halfWidth, halfHeight, centre, 0.0f);
        parts_.Add(body, shape, density);
    }
    void Revolute(b2Body* a, b2Body* b, float x, float y) {
        b2RevoluteJointDef def;
        def.Initialize(a, b, b2Vec2(x, y));
        PhysicsWorld_CreateJoint(world_, def, PhysicsJointKind::Revolute);
    }

    // Mean milliseconds per game step over `steps` steps.
    double Run(int32_t steps) {
        double sink = 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < steps; ++i) {
            PhysicsWorld_Update(world_, nullptr, kRoomSpeed, false);
            for (const b2Body* b : bodies_) sink += b->GetPosition().x + b->GetPosition().y;
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (sink == 0.125) std::printf(" ");  // keeps the reads
        return took.count() / steps;
    }

private:
    PhysicsWorld* world_;
    PhysicsBenchParts parts_;
    std::vector<b2Body*> bodies_;
};

double Boxes(int32_t steps) {
    Scene scene;
    b2Body* container = scene.Body(b2_staticBody, 0.0f, 0.0f);
    scene.Box(container, 16.0f, 0.5f, 0.0f, b2Vec2(0.0f, 40.5f));
    scene.Box(container, 0.5f, 21.0f, 0.0f, b2Vec2(-16.5f, 20.0f));
    scene.Box(container, 0.5f, 21.0f, 0.0f, b2Vec2(16.5f, 20.0f));
    for (int32_t row = 0; row < 40; ++row)
        for (int32_t column = 0; column < 25; ++column) {
            const float x = -12.0f + static_cast<float>(column) + 0.1f * static_cast<float>(row % 2);
            const float y = 30.0f - 1.2f * static_cast<float>(row);
            scene.Box(scene.Body(b2_dynamicBody, x, y), 0.4f, 0.4f, 1.0f);
        }
    return scene.Run(steps);
}

double Chains(int32_t steps) {
    Scene scene;
    b2Body* ground = scene.Body(b2_staticBody, 0.0f, 0.0f);
    for (int32_t chain = 0; chain < 50; ++chain) {
        const float left = 3.0f * static_cast<float>(chain);
        b2Body* previous = ground;
        for (int32_t link = 0; link < 10; ++link) {
            b2Body* box = scene.Body(b2_dynamicBody, left + 0.5f + static_cast<float>(link), 0.0f);
            scene.Box(box, 0.5f, 0.125f, 1.0f);
            scene.Revolute(previous, box, left + static_cast<float>(link), 0.0f);
            previous = box;
        }
    }
    return scene.Run(steps);
}

}  // namespace

int main(int argc, char** argv) {
    const int32_t steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    MemoryManager_StaticInit();
    std::printf("runner boxes: %.4f ms a step\n", Boxes(steps));
    std::printf("runner chains: %.4f ms a step\n", Chains(steps));
    PhysicsJoint_DeleteAll();
    return 0;
}
