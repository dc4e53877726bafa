// Particle systems, particles and emitters, and the per-step update.
//
// Sections: the system table; creating particles (with the storage bound);
// the update (ageing with spawning, motion, appearance, streams); emitters.

#include "Files/Particle/Particle_System.h"

#include <algorithm>
#include <cmath>

#include "Files/Code/Code_Error.h"
#include "Files/Particle/Particle_Effect.h"
#include "Files/Particle/Particle_Table.h"
#include "Files/Particle/Particle_Type.h"
#include "Files/Run/Run_Step.h"
#include "Platform/Console.h"
#include "Platform/Random.h"

namespace {

// Indexed by system id. A slot may hold no system, so loops over it check each lookup for null.
cARRAY_MEMORY<ParticleSystem> s_systems;

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
constexpr const char* kSameTypeSpawn = "Error: a particle cannot spawn another of the same type";

// A life picked as a real, kept within the 32-bit range (NaN lives no step).
int32_t LifeOf(float picked) {
    // Only NaN differs from itself; it is caught first because both range tests below are false
    // for it.
    if (!(picked == picked)) return 0;
    // As a float this limit is 2147483648, so whatever passes both tests fits the cast, which is
    // undefined outside the 32-bit range.
    if (picked >= 2147483647.0f) return INT32_MAX;
    if (picked <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(picked);
}

// A chance of one in n (n a negative count: -n): the integer part of a draw
// in [0, -n) is 0.
bool OneIn(int32_t negativeCount) { return Random_Real(1.0) * -static_cast<double>(negativeCount) < 1.0; }

// The triangle wave of the wiggles: phase steps of a period, -1 .. 1.
float Wiggle(int64_t step, int32_t period, float quarter) {
    // With period 24 and quarter 6, steps 0, 6, 12 and 18 give -1, 0, 1 and 0. The step must not
    // be negative, since % would keep its sign.
    const float p = static_cast<float>(step % period) / quarter;
    return (p > 2.0f ? 4.0f - p : p) - 1.0f;
}

void ResetSettings(ParticleSystem* s) {
    s->oldestFirst = true;
    s->depth = 0.0f;
    s->x = s->y = 0.0f;
    s->automaticUpdate = true;
    s->automaticDraw = true;
}

// Storage and count go to zero together, and the refusal flag with them, so a system that fills up
// again reports again.
void FreeParticles(ParticleSystem* s) {
    s->particles.SetLength(0);
    s->count = 0;
    s->boundReported = false;
}

// Room for `needed` particles (never past the bound): the storage grows
// straight to what is needed, and at least by a block of kParticleGrowth or
// by half its size, whichever is more, so that a stream or a spawning
// cascade does not copy it once every hundred particles.
void Reserve(ParticleSystem* s, int32_t needed) {
    const int64_t length = s->particles.length;
    if (needed <= length) return;
    // From 0 slots a need of 1 gives 100; from 1000 a need of 1001 gives 1500; from 400000 the
    // 600000 is cut to the bound. Growing can move the storage, so a Particle pointer must not be
    // used after it.
    const int64_t grown = std::max<int64_t>(needed, length + std::max<int64_t>(kParticleGrowth, length / 2));
    s->particles.SetLength(static_cast<int32_t>(std::min<int64_t>(grown, kParticleSystemMaxParticles)));
}

// A bound refused particles: said once until the system is emptied.
bool FirstRefusal(ParticleSystem* s) {
    if (s->boundReported) return false;
    s->boundReported = true;
    return true;
}

// n clipped to what the system may still hold.
int32_t WithinBound(ParticleSystem* s, int32_t id, int32_t n) {
    // The count includes particles that died earlier in a running ageing pass: they take up room
    // until the survivors close up.
    const int32_t room = kParticleSystemMaxParticles - s->count;
    if (n <= room) return n;
    if (FirstRefusal(s))
        OutputConsole->Output("Particle system %d is full (%d particles): %d particles not made\n", id,
                              kParticleSystemMaxParticles, n - room);
    return room;
}

// n particles of a type that exists, after the checks.
void Append(ParticleSystem* s, float x, float y, int32_t typeId, const ParticleType* t, int32_t n, bool coloured,
            int32_t colour) {
    // n must already be clipped by WithinBound: Reserve stops at the bound, and the loop below
    // would write past the storage.
    Reserve(s, s->count + n);
    for (int32_t k = 0; k < n; ++k) {
        Particle* p = &s->particles[s->count++];
        Particle_Init(x, y, typeId, t, p);
        // Comes after Particle_Init, which sets the colour from the type.
        if (coloured) p->colour = colour;
    }
}

void Create(int32_t system, float x, float y, int32_t typeId, int32_t n, bool coloured, int32_t colour) {
    ParticleSystem* s = Particle_SystemGet(system);
    if (s == nullptr) {
        TraceConsole->Output("part_particles_create :: particle system does not exist!");
        return;
    }
    const ParticleType* t = Particle_TypeGet(typeId);
    if (t == nullptr) {
        TraceConsole->Output("part_particles_create :: particle type does not exist!");
        return;
    }
    // The one-in-n meaning of a negative number is settled by the callers that have it; here it
    // makes nothing. The checks above come first, so a missing system or type is traced even for n
    // = 0.
    if (n <= 0) return;
    Append(s, x, y, typeId, t, WithinBound(s, system, n), coloured, colour);
}

// Spawning during the ageing pass, within the update's budget.
void Spawn(ParticleSystem* s, int32_t id, float x, float y, int32_t typeId, int32_t n) {
    // Callers pass n above 0. With 10 left in the budget and n = 25, 10 are made and 15 reported.
    if (n > s->spawnBudget) {
        if (FirstRefusal(s))
            OutputConsole->Output("Particle system %d: one update spawned %d particles (do types spawn each other?): "
                                  "%d particles not made\n",
                                  id, kParticleUpdateMaxSpawn, n - s->spawnBudget);
        n = s->spawnBudget;
        if (n == 0) return;
    }
    // The budget is charged for what is asked, before the system bound or a missing type can
    // refuse any of it.
    s->spawnBudget -= n;
    Particle_Create(id, x, y, typeId, n);
}

// --- the update ---

void Age(ParticleSystem* s, int32_t id) {
    s->spawnBudget = kParticleUpdateMaxSpawn;
    // The count is read again every round: particles made here are aged in this pass too.
    for (int32_t i = 0; i < s->count; ++i) {
        // Fetched anew each round, since a spawn in the round before may have moved the storage.
        Particle* p = &s->particles[i];
        // Ageing comes before the test, so a life of 1 or less ends in the particle's first
        // ageing, and a life of 3 in its third.
        ++p->age;
        const int32_t own = p->type;
        // Copied out before any spawn, as p may dangle once the storage has grown; nothing below
        // reads p after a Spawn.
        const float x = p->x, y = p->y;
        const ParticleType* t = Particle_TypeGet(own);
        if (p->age >= p->life) {
            p->alive = false;
            if (t == nullptr) continue;
            // 3 makes three, -4 makes one with a chance of one in four, 0 makes none. A type may
            // name itself here, unlike in step spawning; the budget ends such a chain within one
            // update.
            const int32_t n = t->deathNumber;
            if (n > 0) Spawn(s, id, x, y, t->deathType, n);
            else if (n < 0 && OneIn(n)) Spawn(s, id, x, y, t->deathType, 1);
            continue;
        }
        // A particle whose type was freed still ages and dies on time, but spawns nothing.
        if (t == nullptr) continue;
        int32_t n = t->stepNumber;
        if (n < 0) n = OneIn(n) ? 1 : 0;
        if (n < 1) continue;
        // A particle made here is aged in this same pass, so one of the same type could spawn in
        // turn, round after round, until a bound stopped it.
        if (t->stepType == own) Error_Report(kSameTypeSpawn, false);
        else Spawn(s, id, x, y, t->stepType, n);
    }
    // The survivors close up, oldest first.
    int32_t kept = 0;
    while (kept < s->count && s->particles[kept].alive) ++kept;
    // Everything before the first dead entry is already in place. Alive, dead, alive, alive starts
    // with kept = 1, moves entries 2 and 3 to 1 and 2, and ends with a count of 3.
    for (int32_t i = kept; i < s->count; ++i)
        if (s->particles[i].alive) s->particles[kept++] = s->particles[i];
    s->count = kept;
}

// A type as the motion reads it, with its gravity as a vector.
struct Mover {
    const ParticleType* t;
    // In screen axes, y downwards.
    float gx, gy;
};

Mover MoverOf(const ParticleType* t) {
    const float g = t->gravityAmount, gd = t->gravityDirection * kDegToRad;
    // The sine is negated because angles turn anticlockwise while y grows downwards: an amount of
    // 0.5 at 270 degrees gives (0, 0.5), straight down.
    return Mover{t, g * std::cos(gd), -g * std::sin(gd)};
}

// Motion and appearance of one particle whose type exists.
void MoveAndAppear(Particle* p, const Mover& m) {
    const ParticleType* t = m.t;
    p->previousX = p->x;
    p->previousY = p->y;
    p->speed += t->speedIncrement;
    // A slowing particle stops instead of turning back.
    if (p->speed < 0.0f) p->speed = 0.0f;
    p->direction += t->directionIncrement;
    p->orientation += t->orientationIncrement;
    // Gravity is added to the velocity and the sum stored back as direction and speed, so it
    // builds up over the steps. Speed 3 at direction 0 with gravity 4 at 270 gives (3, 4): speed
    // 5, direction about 306.9.
    if (t->gravityAmount != 0.0f) {
        const float d = p->direction * kDegToRad;
        const float vx = m.gx + p->speed * std::cos(d);
        const float vy = m.gy - p->speed * std::sin(d);
        Particle_VectorToDirection(vx, vy, &p->direction, &p->speed);
    }
    // The wiggles shift only the local direction and speed, so they never add up in the particle.
    // The seed sets particles out of phase with each other, and its two multipliers set the two
    // wiggles apart.
    const int64_t age = p->age, seed = p->seed;
    const float d = (p->direction + t->directionWiggle * Wiggle(age + 3 * seed, 24, 6.0f)) * kDegToRad;
    const float speed = p->speed + t->speedWiggle * Wiggle(age + 4 * seed, 20, 5.0f);
    p->x += std::cos(d) * speed;
    p->y -= std::sin(d) * speed;

    p->size += t->sizeIncrement;
    if (p->size < 0.0f) p->size = 0.0f;
    Particle_UpdateColour(p, t);
    // Worked out from age and life, not stepped on from the last value like the size.
    p->alpha = Particle_AlphaAt(t, p->age, p->life);
}

}  // namespace

// --- the system table ---

int32_t Particle_SystemCreate() {
    const int32_t id = ParticleTable_Add(&s_systems);
    // The defaults come from the clear: no particles or emitters, depth and position 0, oldest
    // first, both automatic flags on.
    Particle_SystemClear(id);
    return id;
}

void Particle_SystemDestroy(int32_t id) {
    // Must come before the removal: the clear finds the system by its id and would do nothing
    // afterwards.
    Particle_SystemClear(id);
    ParticleTable_Remove(&s_systems, id);
}

bool Particle_SystemExists(int32_t id) { return Particle_SystemGet(id) != nullptr; }

ParticleSystem* Particle_SystemGet(int32_t id) { return ParticleTable_Get(s_systems, id); }

int32_t Particle_SystemSlotCount() { return s_systems.length; }

void Particle_SystemClear(int32_t id) {
    ParticleSystem* s = Particle_SystemGet(id);
    if (s == nullptr) return;
    FreeParticles(s);
    s->emitters.SetLength(0);
    ResetSettings(s);
}

void Particle_SystemDrawOrder(int32_t id, bool oldestFirst) {
    if (ParticleSystem* s = Particle_SystemGet(id)) s->oldestFirst = oldestFirst;
}

void Particle_SystemDepth(int32_t id, float depth) {
    if (ParticleSystem* s = Particle_SystemGet(id)) s->depth = depth;
}

void Particle_SystemPosition(int32_t id, float x, float y) {
    if (ParticleSystem* s = Particle_SystemGet(id)) {
        s->x = x;
        s->y = y;
    }
}

void Particle_SystemAutomaticUpdate(int32_t id, bool on) {
    if (ParticleSystem* s = Particle_SystemGet(id)) s->automaticUpdate = on;
}

void Particle_SystemAutomaticDraw(int32_t id, bool on) {
    if (ParticleSystem* s = Particle_SystemGet(id)) s->automaticDraw = on;
}

void Particle_ClearParticles(int32_t id) {
    if (ParticleSystem* s = Particle_SystemGet(id)) FreeParticles(s);
}

int32_t Particle_Count(int32_t id) {
    const ParticleSystem* s = Particle_SystemGet(id);
    return s != nullptr ? s->count : 0;
}

void Particle_SystemDestroyAll() {
    for (int32_t id = 0; id < s_systems.length; ++id) Particle_SystemDestroy(id);
    s_systems.SetLength(0);
    // Later systems can take the same ids, and the presets would otherwise put their effects into
    // them.
    Effect_ForgetSystems();
}

void Particle_SystemUpdate(int32_t id) {
    ParticleSystem* s = Particle_SystemGet(id);
    if (s == nullptr) return;
    // Ageing goes first, so the dead are not moved, while particles spawned in this update are
    // moved in it too.
    Age(s, id);
    // Runs of one type are common: its record and gravity are looked up once a run.
    int32_t typeId = -1;
    Mover mover{nullptr, 0.0f, 0.0f};
    for (int32_t i = 0; i < s->count; ++i) {
        Particle* p = &s->particles[i];
        // A null mover forces a lookup, both for the first particle and after one whose type is
        // gone. Particles without a type stay where they are.
        if (p->type != typeId || mover.t == nullptr) {
            typeId = p->type;
            const ParticleType* t = Particle_TypeGet(typeId);
            mover = t != nullptr ? MoverOf(t) : Mover{nullptr, 0.0f, 0.0f};
        }
        if (mover.t != nullptr) MoveAndAppear(p, mover);
    }
    // Streams emit last, so their particles stay at their birth place, with age 0, until the next
    // update. A burst adds particles but no emitters, which keeps the reference em valid.
    for (int32_t e = 0; e < s->emitters.length; ++e) {
        const ParticleEmitter& em = s->emitters[e];
        if (em.inUse && em.streamNumber != 0) Particle_EmitterBurst(id, e, em.streamType, em.streamNumber);
    }
}

void ParticleSystem_UpdateAll() {
    if (g_StepServices.profilerEnter != nullptr) g_StepServices.profilerEnter("ParticleSystem_UpdateAll");
    for (int32_t id = 0; id < s_systems.length; ++id) {
        const ParticleSystem* s = Particle_SystemGet(id);
        // With the flag off, a system stands still until Particle_SystemUpdate is called for it.
        if (s != nullptr && s->automaticUpdate) Particle_SystemUpdate(id);
    }
    if (g_StepServices.profilerLeave != nullptr) g_StepServices.profilerLeave();
}

// --- particles ---

void Particle_Create(int32_t system, float x, float y, int32_t type, int32_t n) {
    Create(system, x, y, type, n, false, 0);
}

void Particle_CreateColour(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t n) {
    Create(system, x, y, type, n, true, colour);
}

void Particle_Init(float x, float y, int32_t typeId, const ParticleType* t, Particle* p) {
    p->alive = true;
    p->type = typeId;
    p->x = p->previousX = x;
    p->y = p->previousY = y;
    // The draws run speed, direction, orientation, life, then colour, size, image and seed.
    // Reordering them would change what a given random sequence produces.
    p->speed = Particle_RandomInRange(t->speedMin, t->speedMax, kParticleDistrLinear);
    p->direction = Particle_RandomInRange(t->directionMin, t->directionMax, kParticleDistrLinear);
    p->orientation = Particle_RandomInRange(t->orientationMin, t->orientationMax, kParticleDistrLinear);
    // The fraction is cut off: a pick of 4.9 lives 4 steps.
    p->life = LifeOf(Particle_RandomInRange(static_cast<float>(t->lifeMin), static_cast<float>(t->lifeMax),
                                            kParticleDistrLinear));
    p->age = 0;
    Particle_UpdateColour(p, t);
    p->alpha = t->alphaStart;
    p->size = Particle_RandomInRange(t->sizeMin, t->sizeMax, kParticleDistrLinear);
    // The draw is made only for types with a random image, so other types use one random number
    // fewer.
    p->image = t->randomImage ? static_cast<int32_t>(Random_Int(10000)) : 0;
    p->seed = static_cast<int32_t>(Random_Int(100000));
}

void Particle_VectorToDirection(float vx, float vy, float* direction, float* length) {
    // Read first because the zero vector keeps it: 725 with no motion comes out as 5.
    float d = *direction;
    if (vx != 0.0f) {
        const float a = std::atan2(vy, vx) * kRadToDeg;
        // atan2 measures clockwise on a y-down screen, so the sign is turned: (1, -1) gives -45
        // and so 45, (1, 1) gives 45 and so 315.
        d = a <= 0.0f ? -a : 360.0f - a;
    } else if (vy > 0.0f) {
        d = 270.0f;
    } else if (vy < 0.0f) {
        d = 90.0f;
    }
    *direction = d - 360.0f * std::floor(d / 360.0f);
    *length = std::sqrt(vx * vx + vy * vy);
}

// --- emitters ---

int32_t Particle_EmitterCreate(int32_t system) {
    ParticleSystem* s = Particle_SystemGet(system);
    if (s == nullptr) return -1;
    // The lowest free slot is taken, so the id of a destroyed emitter comes into use again.
    int32_t e = 0;
    while (e < s->emitters.length && s->emitters[e].inUse) ++e;
    if (e == s->emitters.length) s->emitters.SetLength(e + 1);
    // Must be set before the clear, which passes over emitters not in use. The clear then wipes
    // the region and stream left by an earlier emitter.
    s->emitters[e].inUse = true;
    Particle_EmitterClear(system, e);
    return e;
}

namespace {

// The emitter slot, or null when the system or slot does not exist.
ParticleEmitter* Slot(int32_t system, int32_t emitter) {
    ParticleSystem* s = Particle_SystemGet(system);
    // A destroyed emitter's slot is still returned; callers that need a live one use InUse.
    if (s == nullptr || emitter < 0 || emitter >= s->emitters.length) return nullptr;
    return &s->emitters[emitter];
}

ParticleEmitter* InUse(int32_t system, int32_t emitter) {
    ParticleEmitter* e = Slot(system, emitter);
    return e != nullptr && e->inUse ? e : nullptr;
}

}  // namespace

void Particle_EmitterDestroy(int32_t system, int32_t emitter) {
    // The slot stays in the array, so the ids of the other emitters do not shift; updates skip it.
    if (ParticleEmitter* e = Slot(system, emitter)) e->inUse = false;
}

void Particle_EmitterDestroyAll(int32_t system) {
    // The slots themselves go, so the next emitter created gets id 0.
    if (ParticleSystem* s = Particle_SystemGet(system)) s->emitters.SetLength(0);
}

bool Particle_EmitterExists(int32_t system, int32_t emitter) { return InUse(system, emitter) != nullptr; }

void Particle_EmitterClear(int32_t system, int32_t emitter) {
    // No stream, and a rectangle shrunk to the point (0, 0): a burst before a region is set puts
    // its particles there.
    if (ParticleEmitter* e = InUse(system, emitter)) *e = ParticleEmitter{true, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0};
}

void Particle_EmitterRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                            int32_t shape, int32_t distribution) {
    if (ParticleEmitter* e = InUse(system, emitter)) {
        e->xMin = xMin;
        e->xMax = xMax;
        e->yMin = yMin;
        e->yMax = yMax;
        e->shape = shape;
        e->distribution = distribution;
    }
}

void Particle_EmitterStream(int32_t system, int32_t emitter, int32_t type, int32_t number) {
    if (!Particle_SystemExists(system)) {
        TraceConsole->Output("part_emitter_stream :: particle system does not exist!");
        return;
    }
    // A missing emitter is passed over without a trace line. Settings written to a destroyed slot
    // have no effect: updates skip it, and creation clears it.
    if (ParticleEmitter* e = Slot(system, emitter)) {
        e->streamType = type;
        e->streamNumber = number;
    }
}

void Particle_EmitterBurst(int32_t system, int32_t emitter, int32_t type, int32_t n) {
    ParticleSystem* s = Particle_SystemGet(system);
    const ParticleEmitter* e = InUse(system, emitter);
    // A live emitter implies that its system exists, so s needs no test of its own.
    if (e == nullptr) return;
    if (n < 0) {
        // A negative n makes at most one particle, and only when the draw comes out 0.
        if (Random_Int(n) != 0) return;
        n = 1;
    }
    if (n == 0) return;
    // A type that does not exist makes nothing: said once, not once per particle.
    if (!Particle_TypeExists(type)) {
        Particle_Create(system, 0.0f, 0.0f, type, 1);
        return;
    }
    // Clipping once here gives one report for the whole burst and keeps the single creations below
    // within the bound; a full system gives n = 0 and skips the loop.
    n = WithinBound(s, system, n);
    Reserve(s, s->count + n);
    const int32_t shape = e->shape, distribution = e->distribution;
    const float x0 = e->xMin, dx = e->xMax - e->xMin, y0 = e->yMin, dy = e->yMax - e->yMin;
    // made counts only accepted points, so points rejected for the shape are drawn again and the
    // burst still reaches n.
    for (int32_t made = 0; made < n;) {
        float fx = Particle_RandomInRange(0.0f, 1.0f, distribution);
        float fy = Particle_RandomInRange(0.0f, 1.0f, distribution);
        if (distribution == kParticleDistrInvGaussian && shape != kEmitterLine) {
            // At even odds one axis is redrawn evenly, so only the other keeps the distribution. A
            // line is left out because it uses fx alone.
            if (Random_Real(1.0) < 0.5) fx = static_cast<float>(Random_Real(1.0));
            else fy = static_cast<float>(Random_Real(1.0));
        }
        // Tested in the unit square, against a circle of radius 0.5 that the region's sides later
        // stretch: (0.8, 0.8) gives 0.18 and stays, (0.9, 0.9) gives 0.32 and is redrawn.
        if (shape == kEmitterEllipse && (fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f) > 0.25f) continue;
        // The distances from the centre are added: (0.7, 0.7) gives 0.4 and stays, (0.8, 0.8)
        // gives 0.6 and is redrawn.
        if (shape == kEmitterDiamond && std::fabs(fx - 0.5f) + std::fabs(fy - 0.5f) > 0.5f) continue;
        // One fraction for both axes puts the point on the line from (xMin, yMin) to (xMax, yMax).
        if (shape == kEmitterLine) fy = fx;
        // A minimum above its maximum works too, as the width is then negative: from 100 to 50, a
        // fraction of 0.2 gives 90.
        Particle_Create(system, x0 + dx * fx, y0 + dy * fy, type, 1);
        ++made;
    }
}
