// Rigid particle groups: after the particles' forces and collisions, each
// rigid group moves as one body, as in the particle library:
//
//   the group's momentum and angular momentum give its linear and angular
//   velocity; its particles' contacts with the fixtures then stop it as one
//   body (a few rounds of impulses on the whole group that take out the
//   speed into each fixture, and push an overlapping particle out gently,
//   the fixture's body taking the opposite push); the motion is a whole
//   displacement over the step (a turn about the centre and a shift), given
//   to each particle as the velocity that carries it there, so the particles
//   keep their distances exactly; the group's pose follows it.

#include <algorithm>
#include <cmath>

#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_Particle.h"

namespace {

constexpr int32_t kRigidContactRounds = 4;
// The part of an overlap with a fixture taken out in one step.
constexpr float kRigidPushOut = 0.2f;

struct RigidMotion {
    float invMass, invInertia;
    b2Vec2 centre, velocity;
    float angularVelocity;
};

// Stops the group's motion into the fixtures its particles touch.
void RigidContacts(const PhysicsParticleSystem* s, const PhysicsParticleGroup& g, float dt,
                   const std::vector<PhysicsParticleBodyContact>& contacts, RigidMotion* m) {
    const float radius = s->radius, diameter = PhysicsParticles_Diameter(s);
    for (int32_t round = 0; round < kRigidContactRounds; ++round) {
        bool pushed = false;
        for (const PhysicsParticleBodyContact& c : contacts) {
            if (c.index < g.first || c.index >= g.last) continue;
            const b2Vec2 p = s->position[c.index];
            const b2Vec2 r = p - m->centre;
            const b2Vec2 u = m->velocity + b2Cross(m->angularVelocity, r) - c.body->GetLinearVelocityFromWorldPoint(p);
            // The gap between the particle's edge and the fixture, and the speed it allows toward it.
            const float gap = (1.0f - c.weight) * diameter - radius;
            const float allowed = gap > 0.0f ? gap / dt : kRigidPushOut * gap / dt;
            const float approach = b2Dot(u, c.normal) - allowed;
            if (!(approach > 0.0f)) continue;
            const float rn = b2Cross(r, c.normal);
            const float impulse = approach / (m->invMass + m->invInertia * rn * rn);
            m->velocity -= (impulse * m->invMass) * c.normal;
            m->angularVelocity -= impulse * m->invInertia * rn;
            if (c.body->GetType() == b2_dynamicBody) {
                const b2Vec2 push = impulse * c.normal;
                if (Physics_IsFinite(push)) c.body->ApplyLinearImpulse(push, p, true);
            }
            pushed = true;
        }
        if (!pushed) return;
    }
}

}  // namespace

void PhysicsParticles_SolveRigid(PhysicsParticleSystem* s, float dt,
                                 const std::vector<PhysicsParticleBodyContact>& contacts) {
    const float invDt = 1.0f / dt;
    for (PhysicsParticleGroup& g : s->groups) {
        if (!g.used || (g.groupFlags & kParticleGroupRigid) == 0 || g.first == g.last) continue;
        const PhysicsParticleGroupStats stats = PhysicsParticles_GroupStats(s, &g);
        RigidMotion m{stats.mass > 0.0f ? 1.0f / stats.mass : 0.0f, stats.inertia > 0.0f ? 1.0f / stats.inertia : 0.0f,
                      stats.centre, stats.linearVelocity, stats.angularVelocity};
        if (!Physics_IsFinite(m.velocity) || !Physics_IsFinite(m.angularVelocity)) continue;
        RigidContacts(s, g, dt, contacts, &m);
        // The turn whose chord speed (what the particles' velocities show to
        // the next step's statistics) is the angular velocity, so that a
        // free group spins on without losing speed step by step.
        const float chord = dt * m.angularVelocity;
        if (!Physics_IsFinite(chord) || !Physics_IsFinite(m.velocity)) continue;
        const float turn = std::asin(std::clamp(chord, -1.0f, 1.0f));
        const b2Rot rotation(turn);
        // x -> rotation (x - centre) + centre + dt v.
        const b2Vec2 shift = m.centre + dt * m.velocity - b2Mul(rotation, m.centre);
        for (int32_t i = g.first; i < g.last; ++i) {
            const b2Vec2 p = s->position[i];
            s->velocity[i] = invDt * (b2Mul(rotation, p) + shift - p);
        }
        g.position = b2Mul(rotation, g.position) + shift;
        g.angle += turn;
    }
}
