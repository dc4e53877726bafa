// The physics world per game step on two scenes that bench/love_physics builds
// the same way in LÖVE 11.4 (scripts/bench_physics.py runs both and compares):
//
// - boxes: 1,000 boxes of 0.8 x 0.8 m (density 1, friction 0.2) in 25 columns
//   and 40 rows falling into a container 32 m wide (a floor and two walls,
//   static);
// - chains: 50 chains of 10 boxes of 1 x 0.25 m (density 1, friction 0.2),
//   each box joined to the next by a revolute joint and the first to a static
//   ground, held level at the start, 12 m apart (they swing down side by side,
//   clear of each other).
//
// Each box is an instance of a physics room (10 pixels to the metre, gravity
// (0, 10), room and update speed 60: one library step of 1/60 s a game step,
// 10 velocity and 10 position iterations) whose object has an empty collision
// event with the boxes and walls; one game step of the world writes every
// position back to its instance and runs the collision events of every
// touching pair. Prints the mean milliseconds per step of each scene. Pin it
// for comparable figures (a scene name runs that scene alone):
//   taskset -c 0,1 bench_physics_scenes [steps [boxes|chains]]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace {

constexpr int32_t kRoomSpeed = 60;
constexpr int32_t kEmptyHandler = 0;  // the code index of the collision events

void EmptyHandler(CInstance*, CInstance*) {}

// A physics room of the scene's objects and instances (pixels: metres x 10).
class SceneRoom : public PhysicsTest {
public:
    void Open() {
        SetUp();
        table_[kEmptyHandler] = CodeTable_Code("pfl_Empty", EmptyHandler);
    }
    void Close() { TearDown(); }
    void TestBody() override {}

    // An object whose instances get a box of w x h pixels about their position,
    // with an empty collision event for each object in `collidesWith`.
    void ShapeObject(float density, float w, float h, std::vector<int32_t> collidesWith) {
        std::vector<EventDesc> events;
        for (int32_t other : collidesWith) events.push_back({EVENT_COLLISION, other, kEmptyHandler});
        CObject* o = BoxObject(density, std::move(events));
        o->m_Friction = 0.2f;  // the library's default, as LÖVE's fixtures have it
        shapes_.push_back({{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}});
        o->m_pShapePoints = shapes_.back().data();
    }
    void Instance(int32_t object, int32_t x, int32_t y) {
        instances_.push_back(InstanceRec{.x = x, .y = y, .object = object,
                                         .id = 100001 + static_cast<int32_t>(instances_.size())});
    }
    void Start() { StartPhysicsRoom(instances_, kRoomSpeed); }
    static b2Body* BodyOf(int32_t instance) { return Instance_FindById(100001 + instance)->m_pPhysicsBody->body; }

    // Mean milliseconds per game step of the world over `steps` steps.
    double Run(int32_t steps) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < steps; ++i) PhysicsWorld_Update(World(), g_pRunRoom, kRoomSpeed, false);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        return took.count() / steps;
    }

private:
    std::vector<std::vector<CObjectShapePoint>> shapes_;
    std::vector<InstanceRec> instances_;
};

double Boxes(int32_t steps) {
    SceneRoom room;
    room.Open();
    room.ShapeObject(0.0f, 320.0f, 10.0f, {});  // 0: the floor
    room.ShapeObject(0.0f, 10.0f, 420.0f, {});  // 1: a wall
    room.ShapeObject(1.0f, 8.0f, 8.0f, {0, 1, 2});  // 2: a box
    room.Instance(0, 0, 405);
    room.Instance(1, -165, 200);
    room.Instance(1, 165, 200);
    for (int32_t row = 0; row < 40; ++row)
        for (int32_t column = 0; column < 25; ++column) room.Instance(2, -120 + 10 * column + row % 2, 300 - 12 * row);
    room.Start();
    const double ms = room.Run(steps);
    room.Close();
    return ms;
}

double Chains(int32_t steps) {
    SceneRoom room;
    room.Open();
    room.ShapeObject(1.0f, 10.0f, 2.5f, {0});  // 0: a link
    for (int32_t chain = 0; chain < 50; ++chain)
        for (int32_t link = 0; link < 10; ++link) room.Instance(0, 120 * chain + 5 + 10 * link, 0);
    room.Start();
    b2BodyDef groundDef;
    b2Body* ground = room.World()->world->CreateBody(&groundDef);  // no fixtures, as LÖVE's
    for (int32_t chain = 0; chain < 50; ++chain) {
        b2Body* previous = ground;
        for (int32_t link = 0; link < 10; ++link) {
            b2Body* box = SceneRoom::BodyOf(10 * chain + link);
            b2RevoluteJointDef def;
            def.Initialize(previous, box, b2Vec2(12.0f * static_cast<float>(chain) + static_cast<float>(link), 0.0f));
            PhysicsWorld_CreateJoint(room.World(), def, PhysicsJointKind::Revolute);
            previous = box;
        }
    }
    const double ms = room.Run(steps);
    room.Close();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const int32_t steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    const std::string only = argc > 2 ? argv[2] : "";
    MemoryManager_StaticInit();
    if (only.empty() || only == "boxes") std::printf("runner boxes: %.4f ms a step\n", Boxes(steps));
    if (only.empty() || only == "chains") std::printf("runner chains: %.4f ms a step\n", Chains(steps));
    return 0;
}
