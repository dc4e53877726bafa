/*
 * Keeps a world's particles as five parallel arrays and its groups as index ranges into them.
 * Creation appends at the end; destruction only sets the zombie bit, and
 * PhysicsParticles_RemoveZombies later compacts the arrays. Whatever changes indices must move the
 * five arrays, the bonds and the group ranges together, as RotateRange and
 * PhysicsParticles_RemoveZombies do. Group pointers point into the slot table, so they must not be
 * held across PhysicsParticles_CreateGroup, which can resize it.
 */
#include "Files/Physics/Physics_Particle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_World.h"

namespace {

// Beyond this the squared speed limit of a step would not fit a float.
constexpr float kParticleMaxRadius = 1e15f;

// The maximum count, or the fill limit when none is set.
int32_t Ceiling(const PhysicsParticleSystem* s) { return s->maxCount > 0 ? s->maxCount : kParticleFillLimit; }

// Not true while no maximum is set: kParticleFillLimit bounds shape fills through Ceiling, not
// single creations. The test is >= because a maximum may be set below the present count.
bool Full(const PhysicsParticleSystem* s) { return s->maxCount > 0 && PhysicsParticles_Count(s) >= s->maxCount; }

// The arrays must grow together, since the particle count is read from flags alone.
void Append(PhysicsParticleSystem* s, uint32_t flags, const b2Vec2& position, const b2Vec2& velocity,
            PhysicsParticleColour colour, int32_t category) {
    s->flags.push_back(flags);
    s->position.push_back(position);
    s->velocity.push_back(velocity);
    s->colour.push_back(colour);
    s->category.push_back(category);
}

template <typename T>
void Rotate(std::vector<T>& v, int32_t start, int32_t mid, int32_t end) {
    std::rotate(v.begin() + start, v.begin() + mid, v.begin() + end);
}

// Moves the particles [mid, end) to start, and [start, mid) after them; the
// groups' ranges follow.
void RotateRange(PhysicsParticleSystem* s, int32_t start, int32_t mid, int32_t end) {
    if (start == mid || mid == end) return;
    Rotate(s->flags, start, mid, end);
    Rotate(s->position, start, mid, end);
    Rotate(s->velocity, start, mid, end);
    Rotate(s->colour, start, mid, end);
    Rotate(s->category, start, mid, end);
    // Gives an old index its place after the rotation. With start 2, mid 5, end 9, index 2 goes to
    // 2 + 9 - 5 = 6 and index 5 to 5 + 2 - 5 = 2; indices outside the range stay.
    auto moved = [&](int32_t i) {
        if (i < start || i >= end) return i;
        return i < mid ? i + end - mid : i + start - mid;
    };
    // The table covers all particles, not just the range, because PhysicsParticles_MoveBonds looks
    // up the ends of every bond in it.
    if (!s->pairs.empty() || !s->triads.empty()) {
        std::vector<int32_t> to(s->flags.size());
        for (size_t i = 0; i < to.size(); ++i) to[i] = moved(static_cast<int32_t>(i));
        PhysicsParticles_MoveBonds(s, to);
    }
    for (PhysicsParticleGroup& g : s->groups) {
        if (!g.used || g.first == g.last) continue;
        const int32_t first = moved(g.first);
        // Maps the last particle, not the end index, which may belong to the other block: with 2,
        // 5, 9 the group [2, 5) has its last particle 4 go to 8, so the end is 9, while moved(5)
        // would give 2. This needs each group to lie wholly in one block or outside the range.
        g.last = moved(g.last - 1) + 1;
        g.first = first;
    }
}

// The first free slot; the table grows to (capacity x 3 + 3) / 2 when none is.
int32_t FreeSlot(PhysicsParticleSystem* s) {
    for (size_t i = 0; i < s->groups.size(); ++i)
        if (!s->groups[i].used) return static_cast<int32_t>(i);
    const size_t capacity = s->groups.size();
    // Sizes run 0, 1, 3, 6, 10, and the first new slot is the old capacity. The resize may move
    // the table, so group pointers taken before it go stale.
    s->groups.resize((capacity * 3 + 3) / 2);
    return static_cast<int32_t>(capacity);
}

// What FillOne needs, carried through the fill's untyped context pointer; capped is how it tells
// PhysicsParticles_CreateGroup that the ceiling stopped it.
struct FillContext {
    PhysicsParticleSystem* system;
    const PhysicsParticleGroupDef* def;
    int32_t ceiling;
    bool capped;
};

bool FillOne(void* context, const b2Vec2& p) {
    auto* c = static_cast<FillContext*>(context);
    // Tested before appending, so capped means one more particle was wanted: a fill that ends
    // exactly at the ceiling is not reported as cut short.
    if (PhysicsParticles_Count(c->system) >= c->ceiling) {
        c->capped = true;
        return false;
    }
    const PhysicsParticleGroupDef& d = *c->def;
    // The group starts as a turning body, with the definition's position as the pivot, not the
    // particles' centre. Angular velocity 2 at offset (3, 0) adds (0, 6).
    const b2Vec2 velocity = d.linearVelocity + b2Cross(d.angularVelocity, p - d.position);
    Append(c->system, d.flags, p, velocity, d.colour, d.category);
    return true;
}

bool DefinitionIsFinite(const PhysicsParticleGroupDef& d) {
    return Physics_IsFinite(d.position) && Physics_IsFinite(d.angle) && Physics_IsFinite(d.linearVelocity) &&
           Physics_IsFinite(d.angularVelocity);
}

}  // namespace

// --- the system's life ---

PhysicsParticleSystem* PhysicsParticles_Of(PhysicsWorld* world) {
    if (world->particles == nullptr) world->particles = new PhysicsParticleSystem;
    return world->particles;
}

void PhysicsParticles_Destroy(PhysicsParticleSystem* system) {
    if (system == nullptr) return;
    // The scratch arrays hang on plain pointers that deleting the system would not free, so they
    // go first.
    PhysicsParticles_FreeScratch(system);
    PhysicsParticles_FreeRigidScratch(system);
    delete system;
}

// Each particle stands for a square one stride wide. With the defaults the stride is 0.75 x 2 =
// 1.5 and the mass 2.25. It is computed on demand, so a new radius or density changes the mass of
// existing particles too.
float PhysicsParticles_Mass(const PhysicsParticleSystem* s) {
    const float stride = PhysicsParticles_Stride(s);
    return s->density * stride * stride;
}

// --- settings ---

void PhysicsParticles_SetRadius(PhysicsParticleSystem* s, float radius) {
    // The step divides by the diameter and squares the speed it allows.
    if (Physics_Check(radius > 0.0f && radius < kParticleMaxRadius, "radius > 0.0f && radius < 1e15f"))
        s->radius = radius;
}

void PhysicsParticles_SetDensity(PhysicsParticleSystem* s, float density) {
    // The reciprocal must be finite as well: a density of 1e-40 is positive, but 1 / density
    // overflows a float.
    if (Physics_Check(std::isfinite(density) && density > 0.0f && std::isfinite(1.0f / density), "density > 0.0f"))
        s->density = density;
}

void PhysicsParticles_SetDamping(PhysicsParticleSystem* s, float damping) {
    if (Physics_CheckDamping(damping)) s->damping = damping;
}

void PhysicsParticles_SetGravityScale(PhysicsParticleSystem* s, float scale) {
    if (Physics_Check(std::isfinite(scale), "b2IsValid(gravityScale)")) s->gravityScale = scale;
}

void PhysicsParticles_SetMaxCount(PhysicsParticleSystem* s, int32_t count) {
    if (!Physics_Check(count >= 0, "count >= 0")) return;
    Physics_Check(PhysicsParticles_Count(s) <= count || count == 0, "m_count <= count");
    s->maxCount = count;
}

// --- particles ---

int32_t PhysicsParticles_Create(PhysicsParticleSystem* s, uint32_t flags, const b2Vec2& position,
                                const b2Vec2& velocity, PhysicsParticleColour colour, int32_t category) {
    if (!Physics_Check(Physics_IsFinite(position) && Physics_IsFinite(velocity),
                       "def.position.IsValid() && def.velocity.IsValid()"))
        return -1;
    if (Full(s)) return -1;
    Append(s, flags, position, velocity, colour, category);
    return PhysicsParticles_Count(s) - 1;
}

void PhysicsParticles_DestroyParticle(PhysicsParticleSystem* s, int32_t index) {
    if (index < 0 || index >= PhysicsParticles_Count(s)) return;
    s->flags[index] |= kParticleZombie;
}

int32_t PhysicsParticles_DestroyInShape(PhysicsParticleSystem* s, const PhysicsParticleShape& shape,
                                        const b2Transform& xf) {
    int32_t destroyed = 0;
    const int32_t n = PhysicsParticles_Count(s);
    for (int32_t i = 0; i < n; ++i) {
        // Particles already marked are passed over, so the result counts only those newly marked
        // by this call.
        if ((s->flags[i] & kParticleZombie) != 0) continue;
        // The inverse transform takes the particle into the shape's own space, so the shape itself
        // need not be moved.
        if (!PhysicsParticleShape_Contains(shape, b2MulT(xf, s->position[i]))) continue;
        s->flags[i] |= kParticleZombie;
        ++destroyed;
    }
    return destroyed;
}

// Compacts in one forward pass. With five particles and zombies at 1 and 3, newIndex becomes 0, 1,
// 1, 2, 2, 3, so a group [1, 4) becomes [1, 2), holding just old particle 2.
void PhysicsParticles_RemoveZombies(PhysicsParticleSystem* s) {
    const int32_t n = PhysicsParticles_Count(s);
    // newIndex[i]: the survivors before i, so a group's range maps to its survivors.
    std::vector<int32_t> newIndex(static_cast<size_t>(n) + 1);
    // to[i]: where particle i goes, -1 for a zombie; only while there are bonds to move.
    std::vector<int32_t> to;
    if (!s->pairs.empty() || !s->triads.empty()) to.resize(n);
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        newIndex[i] = kept;
        const bool zombie = (s->flags[i] & kParticleZombie) != 0;
        if (!to.empty()) to[i] = zombie ? -1 : kept;
        if (zombie) continue;
        // kept never passes i, so a copy overwrites only a slot that has already been read.
        if (kept != i) {
            s->flags[kept] = s->flags[i];
            s->position[kept] = s->position[i];
            s->velocity[kept] = s->velocity[i];
            s->colour[kept] = s->colour[i];
            s->category[kept] = s->category[i];
        }
        ++kept;
    }
    // The extra entry lets a group whose range ends at n be mapped like the others.
    newIndex[n] = kept;
    if (!to.empty()) PhysicsParticles_MoveBonds(s, to);
    for (PhysicsParticleGroup& g : s->groups) {
        if (!g.used) continue;
        g.first = newIndex[g.first];
        g.last = newIndex[g.last];
        // Emptied: the group stays in its slot as an empty group.
        if (g.first == g.last) g.first = g.last = 0;
    }
    s->flags.resize(kept);
    s->position.resize(kept);
    s->velocity.resize(kept);
    s->colour.resize(kept);
    s->category.resize(kept);
}

// --- groups ---

PhysicsParticleGroup* PhysicsParticles_Group(PhysicsParticleSystem* s, int32_t id) {
    if (id < 0 || id >= static_cast<int32_t>(s->groups.size())) return nullptr;
    PhysicsParticleGroup* g = &s->groups[id];
    return g->used ? g : nullptr;
}

int32_t PhysicsParticles_CreateGroup(PhysicsParticleSystem* s) {
    PhysicsParticleGroupDef& d = s->pending;
    if (!Physics_Check(DefinitionIsFinite(d), "def.position.IsValid() && b2IsValid(def.angle)")) return -1;
    PhysicsParticleShape_Finish(&d.shape);

    // Read before the fill: FillOne appends at the end, so the new particles form one contiguous
    // range from here.
    const int32_t first = PhysicsParticles_Count(s);
    FillContext context{s, &d, std::max(first, Ceiling(s)), false};
    const b2Transform xf(d.position, b2Rot(d.angle));
    const int64_t budget = 2 * static_cast<int64_t>(kParticleFillLimit);
    const bool whole = PhysicsParticleShape_Fill(d.shape, xf, PhysicsParticles_Stride(s), budget, FillOne, &context);
    // Passing false only reports; the group is still made from the particles that fitted.
    if (context.capped || !whole) {
        char text[160];
        std::snprintf(text, sizeof text, "particle group filled only up to %d particles (%d in the group)",
                      Ceiling(s), PhysicsParticles_Count(s) - first);
        Physics_Check(false, text);
    }

    const int32_t id = FreeSlot(s);
    PhysicsParticleGroup& g = s->groups[id];
    g = PhysicsParticleGroup{};
    g.used = true;
    g.first = first;
    g.last = PhysicsParticles_Count(s);
    // Empty groups are held as [0, 0), whose ends remain valid indices into newIndex however far
    // the arrays shrink.
    if (g.first == g.last) g.first = g.last = 0;
    g.groupFlags = d.groupFlags;
    g.strength = d.strength;
    g.position = d.position;
    g.angle = d.angle;
    PhysicsParticles_MakeBonds(s, g.first, g.last, g.strength);
    return id;
}

void PhysicsParticles_JoinGroups(PhysicsParticleSystem* s, int32_t a, int32_t b) {
    PhysicsParticleGroup* ga = PhysicsParticles_Group(s, a);
    PhysicsParticleGroup* gb = PhysicsParticles_Group(s, b);
    if (ga == nullptr || gb == nullptr || !Physics_Check(ga != gb, "groupA != groupB")) return;
    // With A at [0, 2), B at [3, 5) and 7 particles, the first rotation puts B at [5, 7) and the
    // second puts A at [3, 5), so the joined range is [3, 7). RotateRange updates ga and gb in
    // place, so their ranges are read afresh after each call. Other particles' indices may shift
    // too.
    if (gb->first != gb->last) {
        // B to the end, then A just before it.
        RotateRange(s, gb->first, gb->last, PhysicsParticles_Count(s));
        if (ga->first != ga->last) RotateRange(s, ga->first, ga->last, gb->first);
        const int32_t seam = gb->first;
        // An empty A has no place of its own, so it starts at the seam and takes over B's range;
        // no seam bonds are then made.
        ga->first = ga->first != ga->last ? ga->first : seam;
        ga->last = gb->last;
        PhysicsParticles_MakeSeamBonds(s, ga->first, seam, ga->last, std::min(ga->strength, gb->strength));
    }
    // Flags merge even when B is empty, while A keeps its own strength and pose. B's particles are
    // not marked zombie, as they now belong to A.
    ga->groupFlags |= gb->groupFlags;
    *gb = PhysicsParticleGroup{};
}

void PhysicsParticles_DeleteGroup(PhysicsParticleSystem* s, int32_t id) {
    PhysicsParticleGroup* g = PhysicsParticles_Group(s, id);
    if (g == nullptr) return;
    // The slot is freed at once, but the particles keep their indices, outside any group, until
    // PhysicsParticles_RemoveZombies runs.
    for (int32_t i = g->first; i < g->last; ++i) s->flags[i] |= kParticleZombie;
    *g = PhysicsParticleGroup{};
}

PhysicsParticleGroupStats PhysicsParticles_GroupStats(const PhysicsParticleSystem* s, const PhysicsParticleGroup* g) {
    PhysicsParticleGroupStats r;
    const float m = PhysicsParticles_Mass(s);
    // The first pass sums mass, centre and momentum. Zombies not yet removed still count. An empty
    // group leaves everything zero, and the guard below avoids dividing by that zero mass.
    for (int32_t i = g->first; i < g->last; ++i) {
        r.mass += m;
        r.centre += m * s->position[i];
        r.linearVelocity += m * s->velocity[i];
    }
    if (r.mass > 0.0f) {
        r.centre *= 1.0f / r.mass;
        r.linearVelocity *= 1.0f / r.mass;
    }
    // A second pass, because the offsets need the finished centre and mean velocity. Angular
    // velocity is angular momentum over inertia: unit masses at (1, 0) and (-1, 0) moving at (0,
    // 2) and (0, -2) give 4 / 2 = 2.
    for (int32_t i = g->first; i < g->last; ++i) {
        const b2Vec2 p = s->position[i] - r.centre;
        const b2Vec2 v = s->velocity[i] - r.linearVelocity;
        r.inertia += m * b2Dot(p, p);
        r.angularVelocity += m * b2Cross(p, v);
    }
    // A single particle, or several on one spot, has no inertia, so its angular velocity stays
    // zero.
    if (r.inertia > 0.0f) r.angularVelocity *= 1.0f / r.inertia;
    return r;
}
