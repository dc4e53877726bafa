#pragma once
// Contacts and collision categories.
//
// During a library step the listener pushes contacts onto the world's stack,
// gathering the reports of one fixture pair in one entry (at most 8
// manifolds); after the step the dispatch pops every entry (last first) into
// a pair of collision events. Which bodies meet at all is decided by 32
// categories: an object gets one category bit, and its mask holds the bits of
// the objects it has a collision event with. Our own contact filter reads the
// 32-bit bits from the fixtures' parts (the library's filter holds 16).

#include <box2d/box2d.h>

#include <cstdint>

#include "Files/Physics/Physics_World.h"

class CInstance;

class CRunnerContactListener : public b2ContactListener {
public:
    explicit CRunnerContactListener(PhysicsWorld* world) : m_pWorld(world) {}
    void BeginContact(b2Contact* contact) override;  // sensors only
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    PhysicsWorld* m_pWorld;
};

class CRunnerContactFilter : public b2ContactFilter {
public:
    // A shared non-zero group decides (positive: always, negative: never);
    // otherwise each category must be in the other's mask.
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// --- the contact stack ---

void PhysicsContactStack_Init(PhysicsContactStack* stack);
void PhysicsContactStack_Free(PhysicsContactStack* stack);
// Adds the contact's manifold to its pair's entry, or a new entry at the top.
// The ninth report of a pair writes "WARNING: Too many manifolds in collision\n".
void PhysicsContactStack_Push(PhysicsContactStack* stack, b2Contact* contact);
// The top entry (valid until the next push), or null when empty.
PhysicsContactEntry* PhysicsContactStack_Pop(PhysicsContactStack* stack);

// Entries naming the fixture (or, for a chain's segment, its key) forget it.
void PhysicsWorld_ForgetFixture(PhysicsWorld* world, b2Fixture* fixture);
// Pops every entry into the collision events of its two instances.
void PhysicsWorld_DispatchContacts(PhysicsWorld* world);

// --- the running pair's points (room pixels) and normals ---

int32_t PhysicsWorld_GetContactPointCount(PhysicsWorld* world, CInstance* instance);
bool PhysicsWorld_GetContactPoint(PhysicsWorld* world, CInstance* instance, int32_t n, float* x, float* y);
bool PhysicsWorld_GetContactNormal(PhysicsWorld* world, CInstance* instance, int32_t n, float* x, float* y);

// --- categories ---

// The object's category slot (taking a free one when it has none), or -1 when
// it has no collision partner or all 32 are taken ("Unable to assign a
// collision category for object %s.\nConsider using parenting to reduce
// collision overheads where possible."). Masks of the slot and its partners
// gain each other's bits; slots whose mask changed are marked for refiltering.
int32_t PhysicsWorld_AssignObjectCategory(PhysicsWorld* world, int32_t objectIndex);
// The fixtures of every body whose slot changed take the slot's bits again and
// are re-filtered by the library.
void PhysicsWorld_RefilterAll(PhysicsWorld* world);
