// Rigid particle groups: after the particles' forces and collisions, each
// rigid group moves as one body, as in the particle library:
//
//   the group's momentum and angular momentum give its linear and angular
//   velocity; its contacts then stop it as one body: with the fixtures its
//   particles touch (the fixture's body taking the opposite push), and with
//   the other rigid groups, whose particles it keeps a stride from, as the
//   particles of one group keep (a group standing on another thus rests on
//   it like the rows of one box). The contacts are solved together, a few
//   rounds of impulses that each take out the speed into a contact (and
//   push an overlap out gently), never pulling; a contact between two
//   groups already counts while they are still apart by what they could
//   close in one step, so a fast one does not sink in before it is seen.
//   The motion is a whole displacement over the step (a turn about the
//   centre and a shift), given to each particle as the velocity that
//   carries it there, so the particles keep their distances exactly; the
//   group's pose follows it.
//
// The solid push does not act between the particles of two rigid groups
// (Physics_ParticleStep.cpp): their contact is this one.

#include <algorithm>
#include <cmath>

#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_Particle.h"
#include "Files/Physics/Physics_ParticleCells.h"

namespace {

constexpr int32_t kRigidContactRounds = 16;
// The part of an overlap taken out in one step.
constexpr float kRigidPushOut = 0.2f;
// Between two rigid groups the sliding impulse is at most this part of the
// pressing one, so a stack stands where it landed.
constexpr float kRigidFriction = 0.5f;
// Two groups are searched for contacts up to this many diameters apart at
// the most, however fast they move (a particle moves a diameter a step at
// the most).
constexpr float kRigidMostReach = 3.0f;

}  // namespace

// The rigid solve's working arrays, kept between steps.
struct PhysicsParticleRigidScratch {
    struct Motion {
        bool active = false;   // a rigid group with particles and a finite motion
        float invMass = 0.0f, invInertia = 0.0f;
        b2Vec2 centre = b2Vec2_zero, velocity = b2Vec2_zero;
        float angularVelocity = 0.0f;
    };

    // A particle of a rigid group within a diameter of a fixture.
    struct FixtureContact {
        int32_t index, group;
        b2Body* body;
        b2Vec2 normal;  // from the particle to the body
        float gap;      // between the particle's edge and the fixture
        float impulse;  // so far this step
    };

    // Particles of two rigid groups, a of group ga before gb.
    struct PairContact {
        int32_t a, b, ga, gb;
        b2Vec2 normal;  // from a to b
        float gap;      // the distance beyond a stride
        float impulse, friction;
    };

    std::vector<Motion> motions;  // by group slot
    std::vector<FixtureContact> fixtureContacts;
    std::vector<PairContact> pairContacts;
    PhysicsParticleCells cells;
};

namespace {

using RigidScratch = PhysicsParticleRigidScratch;
using RigidMotion = RigidScratch::Motion;

// The approach speed a contact allows over the step: what closes the gap, or
// (overlapping) a part of the overlap pushed out.
float RigidAllowed(float gap, float dt) { return gap > 0.0f ? gap / dt : kRigidPushOut * gap / dt; }

// The group motions, and the fastest speed of any of their particles.
float RigidMotions(const PhysicsParticleSystem* s, RigidScratch* k) {
    k->motions.assign(s->groups.size(), RigidMotion{});
    float fastest = 0.0f;
    for (size_t slot = 0; slot < s->groups.size(); ++slot) {
        const PhysicsParticleGroup& g = s->groups[slot];
        if (!g.used || (g.groupFlags & kParticleGroupRigid) == 0 || g.first == g.last) continue;
        const PhysicsParticleGroupStats stats = PhysicsParticles_GroupStats(s, &g);
        if (!Physics_IsFinite(stats.linearVelocity) || !Physics_IsFinite(stats.angularVelocity)) continue;
        RigidMotion& m = k->motions[slot];
        m.active = true;
        m.invMass = stats.mass > 0.0f ? 1.0f / stats.mass : 0.0f;
        m.invInertia = stats.inertia > 0.0f ? 1.0f / stats.inertia : 0.0f;
        m.centre = stats.centre;
        m.velocity = stats.linearVelocity;
        m.angularVelocity = stats.angularVelocity;
        float radius2 = 0.0f;
        for (int32_t i = g.first; i < g.last; ++i)
            radius2 = std::max(radius2, b2DistanceSquared(s->position[i], m.centre));
        const float speed = m.velocity.Length() + std::fabs(m.angularVelocity) * std::sqrt(radius2);
        if (std::isfinite(speed)) fastest = std::max(fastest, speed);
    }
    return fastest;
}

bool RigidActive(const RigidScratch* k, int32_t group) { return group >= 0 && k->motions[group].active; }

void GatherRigidFixtureContacts(const PhysicsParticleSystem* s, const std::vector<PhysicsParticleBodyContact>& contacts,
                           const std::vector<int32_t>& groupOf, RigidScratch* k) {
    const float radius = s->radius, diameter = PhysicsParticles_Diameter(s);
    k->fixtureContacts.clear();
    for (const PhysicsParticleBodyContact& c : contacts) {
        const int32_t group = groupOf[c.index];
        if (!RigidActive(k, group)) continue;
        const float gap = (1.0f - c.weight) * diameter - radius;
        k->fixtureContacts.push_back(RigidScratch::FixtureContact{c.index, group, c.body, c.normal, gap, 0.0f});
    }
}

// The pairs of particles of two rigid groups closer than `reach`.
void GatherRigidPairContacts(const PhysicsParticleSystem* s, const std::vector<int32_t>& groupOf, float reach,
                        RigidScratch* k) {
    k->pairContacts.clear();
    PhysicsParticleCells_Reset(&k->cells, reach);
    int32_t groups = 0;
    for (size_t slot = 0; slot < s->groups.size(); ++slot) {
        if (!k->motions[slot].active) continue;
        ++groups;
        const PhysicsParticleGroup& g = s->groups[slot];
        for (int32_t i = g.first; i < g.last; ++i) PhysicsParticleCells_Add(&k->cells, i, s->position[i]);
    }
    if (groups < 2) return;
    PhysicsParticleCells_Sort(&k->cells);
    const float stride = PhysicsParticles_Stride(s);
    for (const PhysicsParticleCell& cell : k->cells.cells) {
        const int32_t a = cell.index, ga = groupOf[a];
        PhysicsParticleCells_ForEachNear(k->cells, s->position, s->position[a], reach, [&](int32_t b) {
            const int32_t gb = groupOf[b];
            if (gb <= ga) return true;  // each pair of groups once, from the lower slot
            b2Vec2 normal = s->position[b] - s->position[a];
            const float distance = normal.Normalize();
            if (distance > 0.0f)
                k->pairContacts.push_back(
                    RigidScratch::PairContact{a, b, ga, gb, normal, distance - stride, 0.0f, 0.0f});
            return true;
        });
    }
}

// Takes the contact's impulse to what stops its approach beyond the allowed
// speed, never below 0; the change of impulse.
float SolveRigidImpulse(float* impulse, float approach, float allowed, float invEffectiveMass) {
    const float total = std::max(0.0f, *impulse + (approach - allowed) / invEffectiveMass);
    const float change = total - *impulse;
    *impulse = total;
    return change;
}

// A fixture contact's round; whether its impulse changed.
bool SolveRigidFixtureContact(const PhysicsParticleSystem* s, float dt, RigidScratch* k,
                              RigidScratch::FixtureContact& c) {
    RigidMotion& m = k->motions[c.group];
    const b2Vec2 p = s->position[c.index];
    const b2Vec2 r = p - m.centre;
    const b2Vec2 u = m.velocity + b2Cross(m.angularVelocity, r) - c.body->GetLinearVelocityFromWorldPoint(p);
    const float rn = b2Cross(r, c.normal);
    const float invEffective = m.invMass + m.invInertia * rn * rn;
    if (!(invEffective > 0.0f)) return false;
    const float change = SolveRigidImpulse(&c.impulse, b2Dot(u, c.normal), RigidAllowed(c.gap, dt), invEffective);
    if (change == 0.0f) return false;
    m.velocity -= (change * m.invMass) * c.normal;
    m.angularVelocity -= change * m.invInertia * rn;
    if (c.body->GetType() == b2_dynamicBody) {
        const b2Vec2 push = change * c.normal;
        if (Physics_IsFinite(push)) c.body->ApplyLinearImpulse(push, p, true);
    }
    return true;
}

// A contact between two groups' round: its impulse, then its friction;
// whether either changed.
bool SolveRigidPairContact(const PhysicsParticleSystem* s, float dt, RigidScratch* k, RigidScratch::PairContact& c) {
    RigidMotion& ma = k->motions[c.ga];
    RigidMotion& mb = k->motions[c.gb];
    const b2Vec2 ra = s->position[c.a] - ma.centre, rb = s->position[c.b] - mb.centre;
    auto approach = [&] {
        return ma.velocity + b2Cross(ma.angularVelocity, ra) - mb.velocity - b2Cross(mb.angularVelocity, rb);
    };
    auto invEffective = [&](const b2Vec2& direction) {
        const float rda = b2Cross(ra, direction), rdb = b2Cross(rb, direction);
        return ma.invMass + ma.invInertia * rda * rda + mb.invMass + mb.invInertia * rdb * rdb;
    };
    // An impulse along the direction on b, the opposite on a.
    auto push = [&](const b2Vec2& direction, float change) {
        ma.velocity -= (change * ma.invMass) * direction;
        ma.angularVelocity -= change * ma.invInertia * b2Cross(ra, direction);
        mb.velocity += (change * mb.invMass) * direction;
        mb.angularVelocity += change * mb.invInertia * b2Cross(rb, direction);
    };
    const float normalMass = invEffective(c.normal);
    const b2Vec2 tangent = b2Cross(c.normal, 1.0f);
    const float tangentMass = invEffective(tangent);
    if (!(normalMass > 0.0f) || !(tangentMass > 0.0f)) return false;
    const float change =
        SolveRigidImpulse(&c.impulse, b2Dot(approach(), c.normal), RigidAllowed(c.gap, dt), normalMass);
    if (change != 0.0f) push(c.normal, change);
    // The sliding along the contact taken out, up to a part of its impulse.
    const float most = kRigidFriction * c.impulse;
    const float friction = std::clamp(c.friction + b2Dot(approach(), tangent) / tangentMass, -most, most);
    const float slide = friction - c.friction;
    c.friction = friction;
    if (slide != 0.0f) push(tangent, slide);
    return change != 0.0f || slide != 0.0f;
}

// One round over the contacts, in index order or (every other round) back
// to front, so that no contact always has the last word; whether any
// impulse changed.
bool SolveRigidRound(const PhysicsParticleSystem* s, float dt, RigidScratch* k, bool backward) {
    bool changed = false;
    const size_t fixtures = k->fixtureContacts.size(), pairs = k->pairContacts.size();
    for (size_t i = 0; i < fixtures; ++i)
        changed |= SolveRigidFixtureContact(s, dt, k, k->fixtureContacts[backward ? fixtures - 1 - i : i]);
    for (size_t i = 0; i < pairs; ++i)
        changed |= SolveRigidPairContact(s, dt, k, k->pairContacts[backward ? pairs - 1 - i : i]);
    return changed;
}

// The group's particles take its motion over the step; its pose follows.
void MoveRigidGroup(PhysicsParticleSystem* s, PhysicsParticleGroup& g, const RigidMotion& m, float dt) {
    // The turn whose chord speed (what the particles' velocities show to
    // the next step's statistics) is the angular velocity, so that a
    // free group spins on without losing speed step by step.
    const float chord = dt * m.angularVelocity;
    if (!Physics_IsFinite(chord) || !Physics_IsFinite(m.velocity)) return;
    const float turn = std::asin(std::clamp(chord, -1.0f, 1.0f));
    const b2Rot rotation(turn);
    // x -> rotation (x - centre) + centre + dt v.
    const b2Vec2 shift = m.centre + dt * m.velocity - b2Mul(rotation, m.centre);
    const float invDt = 1.0f / dt;
    for (int32_t i = g.first; i < g.last; ++i) {
        const b2Vec2 p = s->position[i];
        s->velocity[i] = invDt * (b2Mul(rotation, p) + shift - p);
    }
    g.position = b2Mul(rotation, g.position) + shift;
    g.angle += turn;
}

}  // namespace

void PhysicsParticles_SolveRigid(PhysicsParticleSystem* s, float dt,
                                 const std::vector<PhysicsParticleBodyContact>& contacts,
                                 const std::vector<int32_t>& groupOf) {
    if (s->rigidScratch == nullptr) s->rigidScratch = new PhysicsParticleRigidScratch;
    RigidScratch* k = s->rigidScratch;
    const float fastest = RigidMotions(s, k);
    const float diameter = PhysicsParticles_Diameter(s);
    GatherRigidFixtureContacts(s, contacts, groupOf, k);
    GatherRigidPairContacts(s, groupOf, std::min(diameter + 2.0f * dt * fastest, kRigidMostReach * diameter), k);
    for (int32_t round = 0; round < kRigidContactRounds; ++round)
        if (!SolveRigidRound(s, dt, k, round % 2 == 1)) break;
    for (size_t slot = 0; slot < s->groups.size(); ++slot)
        if (k->motions[slot].active) MoveRigidGroup(s, s->groups[slot], k->motions[slot], dt);
}

void PhysicsParticles_FreeRigidScratch(PhysicsParticleSystem* s) {
    delete s->rigidScratch;
    s->rigidScratch = nullptr;
}
