// Bonds between the particles of a group: spring pairs and elastic triads,
// made once when the group is made and solved each sub-step on the
// particles' predicted positions, as the particle library does.

#include <algorithm>
#include <cmath>

#include "Files/Physics/Physics_Particle.h"
#include "Files/Physics/Physics_ParticleCells.h"

namespace {

// A step's spring and elastic corrections: this part of the error per step.
constexpr float kBondStrength = 0.25f;
// A triad's sides are shorter than this many strides (a grid square's diagonal fits).
constexpr float kTriadReach = 1.5f;
// A pair breaks once longer than its distance plus this many diameters.
constexpr float kPairBreak = 2.0f;
// Neighbours one particle bonds with at most: a pile of particles on one
// spot makes this many bonds per particle, not one per pair.
constexpr int32_t kMaxBondNeighbours = 8;

// Calls visit(i, j) for each j > i within `reach` of i among [first, last),
// at most kMaxBondNeighbours for each i.
template <typename Visit>
void ForEachNearPair(const PhysicsParticleSystem* s, int32_t first, int32_t last, float reach, Visit visit) {
    PhysicsParticleCells cells;
    PhysicsParticleCells_Reset(&cells, reach);
    cells.cells.reserve(static_cast<size_t>(last - first));
    for (int32_t i = first; i < last; ++i) PhysicsParticleCells_Add(&cells, i, s->position[i]);
    PhysicsParticleCells_Sort(&cells);
    for (int32_t i = first; i < last; ++i) {
        int32_t found = 0;
        PhysicsParticleCells_ForEachNear(cells, s->position, s->position[i], reach, [&](int32_t j) {
            if (j <= i) return true;
            visit(i, j);
            return ++found < kMaxBondNeighbours;
        });
    }
}

// The bonds among [first, last); with a seam inside the range, only those
// with particles on both sides of it (a bond's lowest index before the
// seam, its highest at or after it).
void BondsAcross(PhysicsParticleSystem* s, int32_t first, int32_t seam, int32_t last, float strength) {
    auto keep = [&](int32_t lowest, int32_t highest) { return seam <= first || (lowest < seam && highest >= seam); };
    uint32_t all = 0;
    for (int32_t i = first; i < last; ++i) all |= s->flags[i];
    if ((all & kParticleSpring) != 0) {
        const float diameter = PhysicsParticles_Diameter(s);
        ForEachNearPair(s, first, last, diameter, [&](int32_t a, int32_t b) {
            if (((s->flags[a] | s->flags[b]) & kParticleSpring) == 0 || !keep(a, b)) return;
            s->pairs.push_back(PhysicsParticlePair{a, b, strength, b2Distance(s->position[a], s->position[b])});
        });
    }
    if ((all & kParticleElastic) != 0) {
        // Each particle's later neighbours; a triad is two of them that are neighbours too.
        const float reach = kTriadReach * PhysicsParticles_Stride(s);
        std::vector<int32_t> near(static_cast<size_t>(last - first) * kMaxBondNeighbours);
        std::vector<int32_t> nearCount(static_cast<size_t>(last - first), 0);
        ForEachNearPair(s, first, last, reach, [&](int32_t a, int32_t b) {
            const size_t k = static_cast<size_t>(a - first);
            near[k * kMaxBondNeighbours + nearCount[k]++] = b;
        });
        const float reach2 = reach * reach;
        for (int32_t a = first; a < last; ++a) {
            const size_t k = static_cast<size_t>(a - first);
            const int32_t* n = &near[k * kMaxBondNeighbours];
            for (int32_t x = 0; x < nearCount[k]; ++x)
                for (int32_t y = x + 1; y < nearCount[k]; ++y) {
                    const int32_t b = n[x], c = n[y];
                    if (((s->flags[a] | s->flags[b] | s->flags[c]) & kParticleElastic) == 0 || !keep(a, std::max(b, c)))
                        continue;
                    const b2Vec2 bc = s->position[c] - s->position[b];
                    if (!(b2Dot(bc, bc) < reach2)) continue;
                    const b2Vec2 pa = s->position[a], pb = s->position[b], pc = s->position[c];
                    const b2Vec2 mid = (1.0f / 3.0f) * (pa + pb + pc);
                    s->triads.push_back(PhysicsParticleTriad{a, b, c, strength, pa - mid, pb - mid, pc - mid});
                }
        }
    }
}

}  // namespace

void PhysicsParticles_MakeBonds(PhysicsParticleSystem* s, int32_t first, int32_t last, float strength) {
    BondsAcross(s, first, first, last, strength);
}

void PhysicsParticles_MakeSeamBonds(PhysicsParticleSystem* s, int32_t first, int32_t seam, int32_t last,
                                    float strength) {
    if (first < seam && seam < last) BondsAcross(s, first, seam, last, strength);
}

void PhysicsParticles_MoveBonds(PhysicsParticleSystem* s, const std::vector<int32_t>& to) {
    std::erase_if(s->pairs, [&](PhysicsParticlePair& p) {
        p.a = to[p.a], p.b = to[p.b];
        return p.a < 0 || p.b < 0;
    });
    std::erase_if(s->triads, [&](PhysicsParticleTriad& t) {
        t.a = to[t.a], t.b = to[t.b], t.c = to[t.c];
        return t.a < 0 || t.b < 0 || t.c < 0;
    });
}

void PhysicsParticles_SolveSprings(PhysicsParticleSystem* s, float dt) {
    const float stiffness = kBondStrength / dt;
    const float limit = kPairBreak * PhysicsParticles_Diameter(s);
    std::vector<b2Vec2>& vel = s->velocity;
    std::erase_if(s->pairs, [&](const PhysicsParticlePair& p) {
        if (((s->flags[p.a] | s->flags[p.b]) & kParticleSpring) == 0) return false;
        const b2Vec2 d = (s->position[p.b] + dt * vel[p.b]) - (s->position[p.a] + dt * vel[p.a]);
        const float length = d.Length();
        if (length > p.distance + limit) return true;
        if (!(length > 0.0f)) return false;
        const b2Vec2 f = (stiffness * p.strength * (p.distance - length) / length) * d;
        vel[p.a] -= f;
        vel[p.b] += f;
        return false;
    });
}

void PhysicsParticles_SolveElastic(PhysicsParticleSystem* s, float dt) {
    const float stiffness = kBondStrength / dt;
    std::vector<b2Vec2>& vel = s->velocity;
    for (const PhysicsParticleTriad& t : s->triads) {
        if (((s->flags[t.a] | s->flags[t.b] | s->flags[t.c]) & kParticleElastic) == 0) continue;
        b2Vec2 pa = s->position[t.a] + dt * vel[t.a];
        b2Vec2 pb = s->position[t.b] + dt * vel[t.b];
        b2Vec2 pc = s->position[t.c] + dt * vel[t.c];
        const b2Vec2 mid = (1.0f / 3.0f) * (pa + pb + pc);
        pa -= mid, pb -= mid, pc -= mid;
        // The rotation that best turns the rest shape onto the present one.
        float sine = b2Cross(t.pa, pa) + b2Cross(t.pb, pb) + b2Cross(t.pc, pc);
        float cosine = b2Dot(t.pa, pa) + b2Dot(t.pb, pb) + b2Dot(t.pc, pc);
        const float r = std::sqrt(sine * sine + cosine * cosine);
        if (!(r > 0.0f) || !std::isfinite(r)) {
            sine = 0.0f;
            cosine = 1.0f;
        } else {
            sine /= r;
            cosine /= r;
        }
        b2Rot q;
        q.s = sine;
        q.c = cosine;
        const float k = stiffness * t.strength;
        vel[t.a] += k * (b2Mul(q, t.pa) - pa);
        vel[t.b] += k * (b2Mul(q, t.pb) - pb);
        vel[t.c] += k * (b2Mul(q, t.pc) - pc);
    }
}
