#pragma once
// Physics bodies: an instance takes part in the simulation through one
// library body, made by the first binding of a fixture to it and kept in the
// instance's `PhysicsBody` record. Every binding adds library fixtures to the
// body and gives the script a binding id, local to the body, through which
// the fixture's material is read, changed or removed.
//
// A binding of a chain adds one two-sided edge per segment under its one id;
// the contact stack counts the segments as one fixture (their key is the
// first). Units as in Physics_World.h. Main thread only.

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "Platform/Hash.h"

class CInstance;
struct PhysicsWorld;
struct PhysicsFixture;
struct PhysicsBodyState;

// The engine's part of a library fixture (its user data).
struct PhysicsFixturePart {
    b2Fixture* fixture;
    b2Fixture* key;      // the binding's first fixture
    uint32_t category;   // 32-bit filter bits (the library's own are 16 bits)
    uint32_t mask;
    int32_t group;
};

struct PhysicsBinding {
    int32_t id;
    std::vector<PhysicsFixturePart> parts;  // made whole at binding; fixtures point into it
};

struct PhysicsBody {
    b2Body* body = nullptr;          // null once destroyed
    PhysicsWorld* world = nullptr;   // the world that owns the body
    float offsetX = 0.0f, offsetY = 0.0f;      // pixels: the first binding's offset
    float previousX = 0.0f, previousY = 0.0f;  // metres: before the last update's sub-steps
    float previousAngle = 0.0f;                // radians: likewise
    int32_t categoryIndex = -1;
    int32_t nextBindingId = 0;
    PointerHash<PhysicsBinding> bindings;  // 16 buckets
};

inline PhysicsFixturePart* Physics_FixturePart(const b2Fixture* fixture) {
    return reinterpret_cast<PhysicsFixturePart*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

// --- binding ---

// Binds the fixture to the instance with the offset in pixels: the binding
// id, or -1 (with a report) when nothing was bound.
int32_t PhysicsWorld_BindFixture(PhysicsWorld* world, PhysicsFixture* fixture, CInstance* instance, float offsetX,
                                 float offsetY);
// False when the id is not bound; otherwise its fixtures leave the contact
// stack and the body.
bool PhysicsBody_RemoveFixture(PhysicsBody* body, int32_t bindingId);
PhysicsBinding* PhysicsBody_FindBinding(PhysicsBody* body, int32_t bindingId);

// Material of a binding: 0 for an id not bound; setters ignore unbound ids.
float PhysicsBody_GetFriction(PhysicsBody* body, int32_t bindingId);
float PhysicsBody_GetDensity(PhysicsBody* body, int32_t bindingId);
float PhysicsBody_GetRestitution(PhysicsBody* body, int32_t bindingId);
void PhysicsBody_SetFriction(PhysicsBody* body, int32_t bindingId, float friction);
void PhysicsBody_SetDensity(PhysicsBody* body, int32_t bindingId, float density);
void PhysicsBody_SetRestitution(PhysicsBody* body, int32_t bindingId, float restitution);

// --- motion (metres, radians or unconverted values; refused values change nothing) ---

void PhysicsBody_SetPosition(PhysicsBody* body, float x, float y);
void PhysicsBody_SetRotation(PhysicsBody* body, float degrees);  // not negated
void PhysicsBody_SetLinearVelocity(PhysicsBody* body, float vx, float vy);
void PhysicsBody_SetAngularVelocity(PhysicsBody* body, float degreesPerSecond);
void PhysicsBody_SetMassData(PhysicsBody* body, float mass, float centreX, float centreY, float inertia);
void PhysicsBody_ApplyForce(PhysicsBody* body, float px, float py, float fx, float fy);
void PhysicsBody_ApplyImpulse(PhysicsBody* body, float px, float py, float ix, float iy);
void PhysicsBody_ApplyLocalForce(PhysicsBody* body, float px, float py, float fx, float fy);
void PhysicsBody_ApplyLocalImpulse(PhysicsBody* body, float px, float py, float ix, float iy);
void PhysicsBody_ApplyTorque(PhysicsBody* body, float torque);
void PhysicsBody_ApplyAngularImpulse(PhysicsBody* body, float impulse);
void PhysicsBody_SetLinearDamping(PhysicsBody* body, float damping);
void PhysicsBody_SetAngularDamping(PhysicsBody* body, float damping);
void PhysicsBody_SetBullet(PhysicsBody* body, bool on);
void PhysicsBody_SetFixedRotation(PhysicsBody* body, bool on);
void PhysicsBody_SetActive(PhysicsBody* body, bool on);

// The body as the last step left it; false without a library body.
bool PhysicsBody_GetState(PhysicsBody* body, PhysicsBodyState* out);

// --- teardown ---

// Destroys the library body through the world that owns it (its fixtures leave
// the contact stack first, its joints go with their records and the gear
// joints over them); the record stays with the caller.
void PhysicsBody_Destroy(PhysicsBody* body);
// The body teardown: the library body when it is still there, then the
// binding table and the record.
void PhysicsBody_Free(PhysicsBody* body);

// --- overlap ---

// Whether self's body, placed at (x, y) metres and turned by `degrees`,
// overlaps the target's body as it stands (every fixture, every chain segment).
bool Physics_TestOverlap(CInstance* self, CInstance* target, float x, float y, float degrees);
