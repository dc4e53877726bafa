#pragma once
// The physics world's particles: our own particle layer beside Box2D (which
// has none). One system per world, made on first use with the defaults:
// radius 1 m, density 1, damping 1, gravity scale 1, no maximum count.
//
// Particles live in flat arrays in index order (flags, position, velocity,
// colour, category); scripts name a particle by its index. A group is a
// contiguous index range; its script id is a slot of the group table. A
// destroyed particle is marked zombie and leaves the index order at the next
// step, when the survivors close up in order (indices above it move down).
// A group whose particles are all gone is not freed: its slot stays in use
// and answers as an empty group.
//
// Flag bits are the particle library's public ones, each with its own
// behaviour in the step (Physics_ParticleStep.cpp): water (0), zombie (2),
// wall (4), spring (8: pairs of neighbours made with the group keep their
// distance), elastic (16: triads of neighbours keep their shape), viscous
// (32), powder (64: repels, no pressure or cohesion, holds a slope), tensile
// (128: surface tension) and colour mixing (256); the destruction listener
// (512) and above are kept and handed back only. Group flags: solid (1: the
// group's particles push other groups' particles out) and rigid (2: the
// group moves as one body, its pose kept in the group, and rests on the
// fixtures and on other rigid groups); the others are kept and handed back
// only. Pairs and triads are made when a group is made, from the particles
// of the group that carry the flag, and follow their particles through
// deletions and joins; a join makes those across its seam, so the joined
// group holds together as one.
//
// Units are the library's: metres, radians, seconds. Main thread only.

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "Files/Physics/Physics_ParticleShape.h"

struct PhysicsWorld;

constexpr uint32_t kParticleWater = 0;
constexpr uint32_t kParticleZombie = 1u << 1;
constexpr uint32_t kParticleWall = 1u << 2;
constexpr uint32_t kParticleSpring = 1u << 3;
constexpr uint32_t kParticleElastic = 1u << 4;
constexpr uint32_t kParticleViscous = 1u << 5;
constexpr uint32_t kParticlePowder = 1u << 6;
constexpr uint32_t kParticleTensile = 1u << 7;
constexpr uint32_t kParticleColourMixing = 1u << 8;

constexpr uint32_t kParticleGroupSolid = 1u << 0;
constexpr uint32_t kParticleGroupRigid = 1u << 1;

// Grid spacing of shape fills, times the particle diameter.
constexpr float kParticleStride = 0.75f;
// The most particles one shape fill makes when no maximum count is set.
constexpr int32_t kParticleFillLimit = 1000000;

struct PhysicsParticleColour {
    uint8_t r, g, b, a;
};

// The pending group definition: each group begin overwrites all but the
// shape, each shape built-in replaces the shape; group end leaves both.
struct PhysicsParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position = b2Vec2_zero;
    float angle = 0.0f;
    b2Vec2 linearVelocity = b2Vec2_zero;
    float angularVelocity = 0.0f;
    PhysicsParticleColour colour = {0, 0, 0, 0};
    float strength = 1.0f;
    PhysicsParticleShape shape;
    bool destroyAutomatically = true;
    int32_t category = 0;
};

// A group: the particles [first, last), its flags and its pose: the pose it
// was made with, moved with the group while it is rigid.
struct PhysicsParticleGroup {
    bool used = false;
    int32_t first = 0;
    int32_t last = 0;
    uint32_t groupFlags = 0;
    float strength = 1.0f;
    b2Vec2 position = b2Vec2_zero;
    float angle = 0.0f;
};

// Mass properties of a group, from its particles at the time of the call.
struct PhysicsParticleGroupStats {
    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 centre = b2Vec2_zero;
    b2Vec2 linearVelocity = b2Vec2_zero;
    float angularVelocity = 0.0f;
};

// Two spring particles of one group and the distance they keep.
struct PhysicsParticlePair {
    int32_t a, b;
    float strength;  // the group's
    float distance;
};

// Three elastic particles of one group and their shape: each one's offset
// from the three's midpoint when the group was made.
struct PhysicsParticleTriad {
    int32_t a, b, c;
    float strength;  // the group's
    b2Vec2 pa, pb, pc;
};

// A particle within a diameter of a fixture, found at the start of a step.
struct PhysicsParticleBodyContact {
    int32_t index;
    b2Body* body;
    float weight;   // 1 - distance / diameter
    b2Vec2 normal;  // from the particle to the body
    float mass;     // the pair's effective mass along the normal
};

struct PhysicsParticleScratch;
struct PhysicsParticleRigidScratch;

struct PhysicsParticleSystem {
    // --- settings ---
    float radius = 1.0f;
    float density = 1.0f;
    float damping = 1.0f;
    float gravityScale = 1.0f;
    int32_t maxCount = 0;  // 0: none

    // --- particles, in index order ---
    std::vector<uint32_t> flags;
    std::vector<b2Vec2> position;
    std::vector<b2Vec2> velocity;
    std::vector<PhysicsParticleColour> colour;
    std::vector<int32_t> category;

    // --- groups ---
    std::vector<PhysicsParticleGroup> groups;  // the group table; its size is the capacity
    PhysicsParticleGroupDef pending;

    // --- bonds between the particles of a group, by particle index ---
    std::vector<PhysicsParticlePair> pairs;
    std::vector<PhysicsParticleTriad> triads;

    PhysicsParticleScratch* scratch = nullptr;  // the step's working arrays, kept between steps
    PhysicsParticleRigidScratch* rigidScratch = nullptr;  // the rigid solve's, likewise
};

// --- the system's life ---

// The world's system, made with the defaults on first use.
PhysicsParticleSystem* PhysicsParticles_Of(PhysicsWorld* world);
// Frees every group and particle of the world with the system. Null is ignored.
void PhysicsParticles_Destroy(PhysicsParticleSystem* system);

inline int32_t PhysicsParticles_Count(const PhysicsParticleSystem* s) { return static_cast<int32_t>(s->flags.size()); }
inline float PhysicsParticles_Diameter(const PhysicsParticleSystem* s) { return 2.0f * s->radius; }
inline float PhysicsParticles_Stride(const PhysicsParticleSystem* s) {
    return kParticleStride * PhysicsParticles_Diameter(s);
}
// density x stride x stride.
float PhysicsParticles_Mass(const PhysicsParticleSystem* s);

// --- settings (each checked; a refused value is reported and changes nothing) ---
void PhysicsParticles_SetRadius(PhysicsParticleSystem* s, float radius);
void PhysicsParticles_SetDensity(PhysicsParticleSystem* s, float density);
void PhysicsParticles_SetDamping(PhysicsParticleSystem* s, float damping);
void PhysicsParticles_SetGravityScale(PhysicsParticleSystem* s, float scale);
// 0 for none. A maximum below the present count is reported and kept:
// creation fails until enough particles are gone.
void PhysicsParticles_SetMaxCount(PhysicsParticleSystem* s, int32_t count);

// --- particles ---

// A particle at the end of the index order; its index, or -1 at the maximum
// count or for a non-finite position or velocity (reported).
int32_t PhysicsParticles_Create(PhysicsParticleSystem* s, uint32_t flags, const b2Vec2& position,
                                const b2Vec2& velocity, PhysicsParticleColour colour, int32_t category);
// Marks the particle zombie (it leaves at the next step); indices outside are ignored.
void PhysicsParticles_DestroyParticle(PhysicsParticleSystem* s, int32_t index);
// Marks every particle inside the shape placed at the transform; their number.
int32_t PhysicsParticles_DestroyInShape(PhysicsParticleSystem* s, const PhysicsParticleShape& shape,
                                        const b2Transform& xf);
// Removes the zombies, closing the index order up; groups keep their survivors.
void PhysicsParticles_RemoveZombies(PhysicsParticleSystem* s);

// --- groups ---

// The group of the slot, or null for a slot out of range or free.
PhysicsParticleGroup* PhysicsParticles_Group(PhysicsParticleSystem* s, int32_t id);
inline int32_t PhysicsParticles_GroupCount(const PhysicsParticleGroup* g) { return g->last - g->first; }
// Makes a group from the pending definition: its shape filled on the stride
// grid at the definition's pose (up to the maximum count, or the fill limit
// when none is set, reported once). The group's slot id, or -1 for a
// definition with non-finite values (reported).
int32_t PhysicsParticles_CreateGroup(PhysicsParticleSystem* s);
// Joins B into A (B's particles follow A's; both stay contiguous) and bonds
// A's particles to B's where they meet, with the weaker group's strength;
// B's slot becomes free. Nothing unless both slots are in use; a group
// joined with itself is reported and kept.
void PhysicsParticles_JoinGroups(PhysicsParticleSystem* s, int32_t a, int32_t b);
// Marks the group's particles zombie and frees its slot.
void PhysicsParticles_DeleteGroup(PhysicsParticleSystem* s, int32_t id);
PhysicsParticleGroupStats PhysicsParticles_GroupStats(const PhysicsParticleSystem* s, const PhysicsParticleGroup* g);

// --- the step ---

// One library sub-step of the particles (after the bodies' step): zombies
// leave, then gravity, pressure and damping, viscosity, walls, and collisions
// with the world's fixtures (pushing dynamic bodies back).
void PhysicsParticles_Step(PhysicsWorld* world, float dt);
// Frees the step's working arrays.
void PhysicsParticles_FreeScratch(PhysicsParticleSystem* s);

// --- bonds and rigid groups (Physics_ParticleBonds.cpp, Physics_ParticleRigid.cpp) ---

// Pairs (spring particles closer than a diameter) and triads (elastic
// particles each within 1.5 strides of the other two) among the particles
// [first, last), with the group's strength.
void PhysicsParticles_MakeBonds(PhysicsParticleSystem* s, int32_t first, int32_t last, float strength);
// The same among [first, last), but only the bonds between a particle of
// [first, seam) and one of [seam, last): what two joined groups lack.
void PhysicsParticles_MakeSeamBonds(PhysicsParticleSystem* s, int32_t first, int32_t seam, int32_t last,
                                    float strength);
// Moves the bonds to the particles' new indices: to[i] is particle i's new
// index, or -1 when it is gone (its bonds go with it).
void PhysicsParticles_MoveBonds(PhysicsParticleSystem* s, const std::vector<int32_t>& to);
// Springs pull each pair's predicted distance (after dt) toward its own, and
// pairs stretched past the limit break; triads are turned back toward their
// shape. Each corrects a quarter of the error per step, times the strength.
void PhysicsParticles_SolveSprings(PhysicsParticleSystem* s, float dt);
void PhysicsParticles_SolveElastic(PhysicsParticleSystem* s, float dt);
// Each rigid group's particles take the group's rigid motion (its linear and
// angular velocity over the step, after its particles' contacts with the
// fixtures and with the other rigid groups' particles stop it as one body),
// and the group's pose follows it. groupOf[i] is particle i's group slot
// (-1 for none).
void PhysicsParticles_SolveRigid(PhysicsParticleSystem* s, float dt,
                                 const std::vector<PhysicsParticleBodyContact>& contacts,
                                 const std::vector<int32_t>& groupOf);
// Frees the rigid solve's working arrays.
void PhysicsParticles_FreeRigidScratch(PhysicsParticleSystem* s);
