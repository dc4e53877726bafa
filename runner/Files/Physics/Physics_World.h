#pragma once
// The room's physics world: a Box2D world wrapped in `PhysicsWorld`, with the
// contact stack that turns library contacts into collision events, the 32
// collision category slots and the debug renderer.
//
// Units: the library works in metres and radians (y down like the room);
// metres = pixels x scale, pixels = metres x (1 / scale) with the reciprocal
// taken in single precision. A body's library angle is minus `image_angle` in
// radians (pi as the single-precision 3.14159274).
//
// Sections: records, the world's life, the step (Physics_World.cpp); the
// contact stack and categories (Physics_Contacts.cpp); bodies (Physics_Body.h);
// debug drawing (Physics_Debug.h). Main thread only: the library calls the
// listener, the filter and the renderer from inside its own calls.

#include <box2d/box2d.h>

#include <cstdint>

class CInstance;
struct CRoom;
class CPhysicsDebugRender;
class CRunnerContactListener;
class CRunnerContactFilter;
struct PhysicsParticleSystem;

constexpr float kPhysicsPi = 3.14159274f;
inline float Physics_Radians(float degrees) { return degrees * kPhysicsPi / 180.0f; }
constexpr int32_t kPhysicsCategorySlots = 32;
constexpr int32_t kPhysicsMaxManifolds = 8;
constexpr int32_t kPhysicsDefaultIterations = 10;
constexpr int32_t kPhysicsContactStackStart = 10;
// Limits that keep one game step finite: sub-steps per game step are
// update speed / room speed, each running `iterations` solver passes.
constexpr int32_t kPhysicsMaxUpdateSpeed = 10000;
constexpr int32_t kPhysicsMaxIterations = 1000;

// --- records ---

// One collision category slot: the object that owns it (-1 free), its bit and
// the bits of the categories it collides with.
struct PhysicsCategorySlot {
    int32_t object = -1;
    uint32_t category = 0;
    uint32_t mask = 0;
};

// A contact manifold in world space (metres; the normal is a unit vector).
struct PhysicsWorldManifold {
    float normalX, normalY;
    float point0X, point0Y;
    float point1X, point1Y;
};

// The reports of one fixture pair gathered during an update.
struct PhysicsContactEntry {
    int32_t manifoldCount;
    b2Fixture* fixtureA;  // null once forgotten
    b2Fixture* fixtureB;
    b2Manifold manifolds[kPhysicsMaxManifolds];
    PhysicsWorldManifold worldManifolds[kPhysicsMaxManifolds];
};

// A slot of the pair index: the pair's two fixtures (lower address first) and
// its entry; fixtureA null: empty.
struct PhysicsPairSlot {
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
    int32_t entry;
};

// Entries in order of first report; pops take the last. The pair index finds
// a pair's entry without a scan of the entries.
struct PhysicsContactStack {
    PhysicsContactEntry* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    PhysicsPairSlot* slots = nullptr;
    int32_t slotCapacity = 0;  // a power of two, at least twice the entry capacity
};

struct PhysicsWorld {
    PhysicsContactStack contacts;
    PhysicsContactEntry* currentPair = nullptr;  // the pair whose collision events run
    b2World* world = nullptr;
    CPhysicsDebugRender* debugRender = nullptr;
    CRunnerContactListener* listener = nullptr;
    CRunnerContactFilter* filter = nullptr;
    int32_t updateSpeed = 0;
    int32_t iterations = kPhysicsDefaultIterations;
    float scale = 0.1f;
    bool paused = false;
    PhysicsCategorySlot categories[kPhysicsCategorySlots];
    uint32_t dirtyCategories = 0;  // slots whose mask changed since the last refilter
    PhysicsParticleSystem* particles = nullptr;  // made on first use (Physics_Particle.h)
};

// --- the world's life ---

// A world with gravity (0, 10).
PhysicsWorld* PhysicsWorld_Create(float scale, int32_t updateSpeed);
// A world with the template's update speed, iterations, scale and current
// gravity; no bodies, joints or categories.
PhysicsWorld* PhysicsWorld_CreateCopy(const PhysicsWorld* source);
// Tears down every body of the world (their instances lose them), the records
// of the joints left, then the library world and the world's own records.
// Null is ignored.
void PhysicsWorld_Destroy(PhysicsWorld* world);

// Gravity in metres per second squared; a gravity other than (0, 0) wakes the
// sleeping dynamic bodies. Non-finite values are refused, and so is a gravity
// a body of the world would weigh more than a single can hold under.
void PhysicsWorld_SetGravity(PhysicsWorld* world, float x, float y);

// 1 / scale in single precision.
float PhysicsWorld_InverseScale(const PhysicsWorld* world);
// The length of one library step: 1 / update speed (1 s for a world that does not step).
float PhysicsWorld_TimeStep(const PhysicsWorld* world);

// --- the step ---

// The library time steps of one game step: update speed / room speed steps of
// 1 / update speed, the last taking the remaining fraction (60 at room speed
// 25: 1/60, 1/60, 0.4/60). None for a room speed of 0 or less.
struct PhysicsSubSteps {
    float inverse = 0.0f;    // 1 / update speed
    float remaining = 0.0f;  // steps still to take, the last one partly
    bool Next(float* timeStep);
};
PhysicsSubSteps PhysicsWorld_SubSteps(int32_t updateSpeed, int32_t roomSpeed);

// One game step of the room's world: the path pass when paths are pending,
// then (unless paused) previous positions, the sub-steps, forces cleared, the
// bodies written back to their instances and the contacts dispatched as
// collision events. A body the sub-steps left with a position, angle or
// velocity that is not finite is reported and put back where the step found
// it, at rest. Nothing at all for a room speed of 0 or less.
void PhysicsWorld_Update(PhysicsWorld* world, CRoom* room, int32_t roomSpeed, bool pathsPending);

// Instance position and angle from every body of the world.
void PhysicsWorld_WriteBack(PhysicsWorld* world);

// The instance a library body belongs to, or null.
inline CInstance* Physics_BodyInstance(const b2Body* body) {
    return reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// The current room's world, or null.
PhysicsWorld* Physics_CurrentWorld();
