#pragma once
// Particle systems: containers of live particles with a depth, a position
// offset and emitters. Particles are born from scripts, from emitters (bursts
// and streams) and from other particles (step and death spawning); every step
// the systems with automatic update age, move and recolour their particles,
// drop the dead and let their streams emit.
//
// Systems and emitters are named by ids: a system id indexes the system
// table, an emitter id the system's emitter slots. Operations ignore ids that
// name nothing, save for the few trace lines named below.
//
// Bounds: a system holds at most kParticleSystemMaxParticles particles, and
// one update makes at most kParticleUpdateMaxSpawn particles by spawning (so
// types that spawn each other cannot keep one update going for ever). What
// either bound refuses is not made, and it is reported once per system on
// the output console, until the system is emptied.
// Main thread only.

#include <cstdint>

#include "Platform/cARRAY.h"

struct ParticleType;

constexpr int32_t kParticleSystemMaxParticles = 500000;
constexpr int32_t kParticleUpdateMaxSpawn = 250000;
constexpr int32_t kParticleGrowth = 100;  // the least the storage grows by (half its size when more)

// One particle, in system coordinates.
struct Particle {
    int32_t type;
    int32_t age;     // steps lived, 0 at birth
    int32_t life;    // steps to live
    float x, y;
    float previousX, previousY;
    float speed;     // never negative after a step
    float direction;
    float orientation;
    int32_t colour;  // 0x00BBGGRR
    float alpha;     // not clamped; drawing clamps
    float size;      // never negative after a step
    int32_t image;   // start frame offset
    int32_t seed;    // 0-99999: the phase of every wiggle
    bool alive;
};

enum EmitterShape : int32_t {
    kEmitterRectangle = 0,
    kEmitterEllipse = 1,
    kEmitterDiamond = 2,
    kEmitterLine = 3,
};

struct ParticleEmitter {
    bool inUse;
    int32_t streamNumber;  // a step: n particles; -n one with chance 1/n; 0 none
    float xMin, xMax, yMin, yMax;
    int32_t distribution;  // ParticleDistribution
    int32_t shape;         // EmitterShape
    int32_t streamType;
};

struct ParticleSystem {
    cARRAY_STRUCTURE<Particle> particles;  // length: capacity; oldest first
    int32_t count;                         // live entries at the front
    cARRAY_STRUCTURE<ParticleEmitter> emitters;
    bool oldestFirst;      // draw order
    float depth;
    float x, y;            // added to every particle position when drawn
    bool automaticUpdate;
    bool automaticDraw;
    bool boundReported;    // a bound refused particles since the system was last emptied
    int32_t spawnBudget;   // particles the running update may still make by spawning
};

// --- systems ---
int32_t Particle_SystemCreate();
void Particle_SystemDestroy(int32_t id);
bool Particle_SystemExists(int32_t id);
ParticleSystem* Particle_SystemGet(int32_t id);  // null for an id that names nothing
int32_t Particle_SystemSlotCount();
// Frees every particle and emitter; order, depth, position and both automatic flags to their defaults.
void Particle_SystemClear(int32_t id);
void Particle_SystemDrawOrder(int32_t id, bool oldestFirst);
void Particle_SystemDepth(int32_t id, float depth);
void Particle_SystemPosition(int32_t id, float x, float y);
void Particle_SystemAutomaticUpdate(int32_t id, bool on);
void Particle_SystemAutomaticDraw(int32_t id, bool on);
// One update, whatever the automatic flag says.
void Particle_SystemUpdate(int32_t id);
// Frees the particles; emitters and settings stay.
void Particle_ClearParticles(int32_t id);
int32_t Particle_Count(int32_t id);  // 0 for an id that names nothing
void Particle_SystemDestroyAll();
// The particle phase of the step: every system with automatic update, ids upwards.
void ParticleSystem_UpdateAll();

// --- particles ---
// n particles of the type at (x, y). A system or type that does not exist
// writes "part_particles_create :: particle system does not exist!" or
// "... particle type does not exist!" to the trace console.
void Particle_Create(int32_t system, float x, float y, int32_t type, int32_t n);
// The same, each new particle then taking the colour.
void Particle_CreateColour(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t n);
// A new particle's fields, with its random draws in their fixed order.
void Particle_Init(float x, float y, int32_t typeId, const ParticleType* type, Particle* particle);
// (vx, vy) on the y-down screen as a direction in [0, 360) and a length. The
// zero vector has no direction: the particle keeps `direction` (reduced into
// [0, 360) like every result).
void Particle_VectorToDirection(float vx, float vy, float* direction, float* length);

// --- emitters ---
int32_t Particle_EmitterCreate(int32_t system);  // -1 for a system that does not exist
void Particle_EmitterDestroy(int32_t system, int32_t emitter);
void Particle_EmitterDestroyAll(int32_t system);
bool Particle_EmitterExists(int32_t system, int32_t emitter);
void Particle_EmitterClear(int32_t system, int32_t emitter);
void Particle_EmitterRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                            int32_t shape, int32_t distribution);
void Particle_EmitterBurst(int32_t system, int32_t emitter, int32_t type, int32_t number);
void Particle_EmitterStream(int32_t system, int32_t emitter, int32_t type, int32_t number);
