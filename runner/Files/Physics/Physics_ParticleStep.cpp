// The particles' motion, one sub-step at a time after the bodies' step: a
// particle fluid of our own in the particle library's manner (its solver is
// not packaged here, so numbers differ from it):
//
//   zombies leave; neighbours within one diameter are found through a
//   uniform grid of diameter-sized cells (the particles sorted by cell);
//   fixtures within one diameter give body contacts; each contact's weight
//   (1 at one spot, 0 a diameter apart) is summed per particle; viscous
//   particles average their neighbours' velocities; powder particles repel
//   and rub; tensile ones draw together at a free surface; solid groups push
//   other groups' particles out (but for two rigid groups, which have a
//   contact of their own); colour mixing particles share colours;
//   gravity; pressure pushes overlapping particles apart (and bodies back),
//   but not from powder or tensile particles' own weight; damping takes out
//   approach speed along each contact normal; elastic triads and spring
//   pairs pull toward their rest shape (Physics_ParticleBonds.cpp); speeds
//   are limited to one diameter per sub-step; each particle's path is cast
//   against the fixtures so none passes through; rigid groups take one
//   rigid motion (Physics_ParticleRigid.cpp); walls stand still; then
//   positions move.
//
// A behaviour runs only when some particle carries its flag (some group its
// group flag), so water pays nothing for it.
//
// Every array is kept between steps, so a step allocates only while the
// particle count grows.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Physics/Physics_Particle.h"
#include "Files/Physics/Physics_World.h"

namespace {

constexpr float kPressureStrength = 0.05f;
constexpr float kViscousStrength = 0.25f;
constexpr float kMinWeight = 1.0f;
constexpr float kMaxWeight = 5.0f;
// Powder: the repulsion past this weight (closer than a stride), per unit of
// weight as a part of the critical speed, and the part of the sliding speed
// taken out at each contact, times its weight.
constexpr float kPowderMinWeight = 1.0f - kParticleStride;
constexpr float kPowderStrength = 0.5f;
constexpr float kPowderFriction = 1.0f;
// Surface tension, as parts of the critical speed: the pull of the pressure
// deficit, the push along the surface's normal, and the most per contact.
constexpr float kTensilePressure = 0.2f;
constexpr float kTensileNormal = 0.2f;
constexpr float kTensileMost = 0.5f;
// A solid group's push on other groups' particles, as a part of the critical speed.
constexpr float kSolidStrength = 0.5f;
// Colour mixing: each step a touching pair moves this many 256ths of the way together.
constexpr int32_t kColourMixing = 64;
// Contacts a particle looks for with its neighbours: a pile of particles on
// one spot costs this many per particle, not one per pair.
constexpr int32_t kMaxContactsPerParticle = 32;
// Cells beyond this stay in the outermost cell (positions far out of any room).
constexpr float kCellLimit = 1073741824.0f;

using BodyContact = PhysicsParticleBodyContact;

}  // namespace

// The step's working arrays. Their element types are its own members: a type
// the header declares holds no type of the file's anonymous namespace.
struct PhysicsParticleScratch {
    struct ParticleContact {
        int32_t a, b;
        float weight;
        b2Vec2 normal;  // from a to b
        uint32_t flags;
    };

    struct FixtureChild {
        b2Fixture* fixture;
        int32_t child;
    };

    // A particle in the grid: its cell as one key (the outer axis, then the
    // inner one) and its position. The outer axis is the longer extent of the
    // particles, so a particle that moves to the next cell across the short way
    // passes few others in the sorted order.
    struct Proxy {
        uint64_t key;
        b2Vec2 position;
        int32_t index;
    };

    std::vector<Proxy> proxies;  // sorted by key, kept between steps (mostly sorted already)
    bool xOuter = false;         // keys are (column, row) rather than (row, column)
    std::vector<float> weight, accumulation;
    std::vector<b2Vec2> surface;     // tensile: the contacts' normals summed per particle
    std::vector<int32_t> groupOf;    // solid or rigid groups: each particle's group slot, -1 for none
    std::vector<uint32_t> groupFlags;  // likewise: each group slot's flags (0 when free)
    std::vector<ParticleContact> contacts;
    std::vector<BodyContact> bodyContacts;
    std::vector<FixtureChild> fixtures;
};

namespace {

using ParticleContact = PhysicsParticleScratch::ParticleContact;
using FixtureChild = PhysicsParticleScratch::FixtureChild;
using Proxy = PhysicsParticleScratch::Proxy;

struct Step {
    PhysicsParticleSystem* s;
    PhysicsParticleScratch* k;
    b2World* world;
    int32_t n;
    float dt, invDt;
    float diameter, invDiameter;
    float particleMass, particleInvMass;
};

int32_t CellOf(float v, float invDiameter) {
    const float c = std::floor(v * invDiameter);
    if (!(c > -kCellLimit)) return -static_cast<int32_t>(kCellLimit);
    if (!(c < kCellLimit)) return static_cast<int32_t>(kCellLimit);
    return static_cast<int32_t>(c);
}

uint64_t Key(uint32_t outer, uint32_t inner) {
    return static_cast<uint64_t>(outer ^ 0x80000000u) << 32 | (inner ^ 0x80000000u);
}

uint64_t CellKey(const PhysicsParticleScratch* k, int32_t cx, int32_t cy) {
    return k->xOuter ? Key(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy))
                     : Key(static_cast<uint32_t>(cy), static_cast<uint32_t>(cx));
}

// --- the grid ---

// The proxies in key order: the last step's order sorted again by insertion
// (particles seldom change cells), or sorted afresh when the count changed.
void BuildGrid(Step& st) {
    PhysicsParticleScratch* k = st.k;
    std::vector<Proxy>& proxies = k->proxies;
    // The outer axis changes only when the other extent is twice as long.
    b2Vec2 lower = st.s->position[0], upper = lower;
    for (const b2Vec2& p : st.s->position) {
        lower = b2Min(lower, p);
        upper = b2Max(upper, p);
    }
    const float wide = upper.x - lower.x, tall = upper.y - lower.y;
    const bool xOuter = k->xOuter ? !(tall > 2.0f * wide) : wide > 2.0f * tall;
    const bool fresh = static_cast<int32_t>(proxies.size()) != st.n || xOuter != k->xOuter;
    k->xOuter = xOuter;
    if (fresh) {
        proxies.resize(st.n);
        for (int32_t i = 0; i < st.n; ++i) proxies[i].index = i;
    }
    for (Proxy& p : proxies) {
        p.position = st.s->position[p.index];
        p.key = CellKey(k, CellOf(p.position.x, st.invDiameter), CellOf(p.position.y, st.invDiameter));
    }
    auto less = [](const Proxy& a, const Proxy& b) { return a.key < b.key; };
    if (fresh) {
        std::sort(proxies.begin(), proxies.end(), less);
        return;
    }
    // Insertion stops paying once the order is far from the last: sort afresh.
    int64_t shifts = 8 * static_cast<int64_t>(st.n);
    for (size_t i = 1; i < proxies.size(); ++i) {
        if (!less(proxies[i], proxies[i - 1])) continue;
        const Proxy moving = proxies[i];
        size_t j = i;
        for (; j > 0 && less(moving, proxies[j - 1]); --j, --shifts) proxies[j] = proxies[j - 1];
        proxies[j] = moving;
        if (shifts < 0) {
            std::sort(proxies.begin(), proxies.end(), less);
            return;
        }
    }
}

// The first proxy at or after the key.
const Proxy* LowerBound(const std::vector<Proxy>& proxies, uint64_t key) {
    return std::lower_bound(proxies.data(), proxies.data() + proxies.size(), key,
                            [](const Proxy& p, uint64_t k) { return p.key < k; });
}

// Calls visit(i) for every particle inside the box: line by line of the
// outer axis through the sorted proxies, or over all particles when the box
// spans more lines than there are particles.
template <typename Visit>
void ForEachInBox(const Step& st, const b2AABB& box, Visit visit) {
    const bool xOuter = st.k->xOuter;
    const b2Vec2& lo = box.lowerBound;
    const b2Vec2& hi = box.upperBound;
    const int32_t outer0 = CellOf(xOuter ? lo.x : lo.y, st.invDiameter);
    const int32_t outer1 = CellOf(xOuter ? hi.x : hi.y, st.invDiameter);
    const int32_t inner0 = CellOf(xOuter ? lo.y : lo.x, st.invDiameter);
    const int32_t inner1 = CellOf(xOuter ? hi.y : hi.x, st.invDiameter);
    auto inside = [&](int32_t i) {
        const b2Vec2& p = st.s->position[i];
        if (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) visit(i);
    };
    if (static_cast<double>(outer1) - outer0 + 1.0 > static_cast<double>(st.n)) {
        for (int32_t i = 0; i < st.n; ++i) inside(i);
        return;
    }
    const std::vector<Proxy>& proxies = st.k->proxies;
    const Proxy* end = proxies.data() + proxies.size();
    for (int32_t line = outer0; line <= outer1; ++line) {
        const uint64_t last = Key(static_cast<uint32_t>(line), static_cast<uint32_t>(inner1));
        const Proxy* p = LowerBound(proxies, Key(static_cast<uint32_t>(line), static_cast<uint32_t>(inner0)));
        for (; p < end && p->key <= last; ++p) inside(p->index);
    }
}

// --- contacts ---

// Each proxy looks forward along its line (its own cell and the next) and at
// the three neighbouring cells of the next line, so each pair is found once.
void FindContacts(Step& st) {
    PhysicsParticleScratch* k = st.k;
    k->contacts.clear();
    const float d2 = st.diameter * st.diameter;
    const std::vector<uint32_t>& flags = st.s->flags;
    const Proxy* begin = k->proxies.data();
    const Proxy* end = begin + k->proxies.size();
    const Proxy* below = begin;  // only moves on: the lines follow in key order
    for (const Proxy* a = begin; a < end; ++a) {
        int32_t found = 0;
        auto pair = [&](const Proxy* b) {
            const b2Vec2 d = b->position - a->position;
            const float dist2 = b2Dot(d, d);
            if (!(dist2 < d2)) return;
            const float dist = std::sqrt(dist2);
            const b2Vec2 normal = dist > 0.0f ? (1.0f / dist) * d : b2Vec2_zero;
            k->contacts.push_back(ParticleContact{a->index, b->index, 1.0f - dist * st.invDiameter, normal,
                                                  flags[a->index] | flags[b->index]});
            ++found;
        };
        const uint64_t next = a->key + 1;                      // the next cell of the line
        const uint64_t belowFirst = a->key + (1ull << 32) - 1;  // the next line, one cell back
        const uint64_t belowLast = a->key + (1ull << 32) + 1;   // ... to one cell on
        for (const Proxy* b = a + 1; b < end && b->key <= next && found < kMaxContactsPerParticle; ++b) pair(b);
        while (below < end && below->key < belowFirst) ++below;
        for (const Proxy* b = below; b < end && b->key <= belowLast && found < kMaxContactsPerParticle; ++b) pair(b);
    }
}

// The distance from the point to the fixture's child and the direction away from it.
void FixtureDistance(const b2Fixture* fixture, int32_t child, const b2Vec2& p, float* distance, b2Vec2* normal) {
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    const b2Shape* shape = fixture->GetShape();
    auto segment = [&](const b2Vec2& a, const b2Vec2& b) {
        const b2Vec2 v1 = b2Mul(xf, a), v2 = b2Mul(xf, b);
        b2Vec2 d = p - v1;
        const b2Vec2 s = v2 - v1;
        const float ds = b2Dot(d, s);
        if (ds > 0.0f) {
            const float s2 = b2Dot(s, s);
            if (ds > s2) d = p - v2;
            else d -= (ds / s2) * s;
        }
        *distance = d.Normalize();
        *normal = d;
    };
    switch (shape->GetType()) {
    case b2Shape::e_circle: {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        b2Vec2 d = p - b2Mul(xf, c->m_p);
        *distance = d.Normalize() - c->m_radius;
        *normal = d;
        return;
    }
    case b2Shape::e_edge: {
        const auto* e = static_cast<const b2EdgeShape*>(shape);
        segment(e->m_vertex1, e->m_vertex2);
        return;
    }
    case b2Shape::e_chain: {
        b2EdgeShape edge;
        static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        segment(edge.m_vertex1, edge.m_vertex2);
        return;
    }
    case b2Shape::e_polygon: {
        const auto* poly = static_cast<const b2PolygonShape*>(shape);
        const b2Vec2 local = b2MulT(xf, p);
        float most = -b2_maxFloat;
        b2Vec2 mostNormal = local;
        for (int32_t i = 0; i < poly->m_count; ++i) {
            const float dot = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
            if (dot > most) {
                most = dot;
                mostNormal = poly->m_normals[i];
            }
        }
        if (most > 0.0f) {
            // Outside: the nearer of the face and the vertices.
            b2Vec2 nearest = mostNormal;
            float nearest2 = most * most;
            for (int32_t i = 0; i < poly->m_count; ++i) {
                const b2Vec2 d = local - poly->m_vertices[i];
                if (b2Dot(d, d) < nearest2) {
                    nearest = d;
                    nearest2 = b2Dot(d, d);
                }
            }
            *distance = std::sqrt(nearest2);
            *normal = b2Mul(xf.q, nearest);
            normal->Normalize();
        } else {
            *distance = most;
            *normal = b2Mul(xf.q, mostNormal);
        }
        return;
    }
    default:
        *distance = b2_maxFloat;
        *normal = b2Vec2_zero;
        return;
    }
}

// The fixtures (not sensors) whose children's boxes meet the box.
void GatherFixtures(Step& st, const b2AABB& box) {
    struct Query : b2QueryCallback {
        std::vector<FixtureChild>* out;
        b2AABB box;
        bool ReportFixture(b2Fixture* fixture) override {
            if (fixture->IsSensor()) return true;
            for (int32_t c = 0; c < fixture->GetShape()->GetChildCount(); ++c)
                if (b2TestOverlap(fixture->GetAABB(c), box)) out->push_back(FixtureChild{fixture, c});
            return true;
        }
    } query;
    st.k->fixtures.clear();
    query.out = &st.k->fixtures;
    query.box = box;
    st.world->QueryAABB(&query, box);
}

b2AABB Grown(const b2AABB& box, float by) {
    b2AABB r;
    r.lowerBound = box.lowerBound - b2Vec2(by, by);
    r.upperBound = box.upperBound + b2Vec2(by, by);
    return r;
}

void FindBodyContacts(Step& st) {
    PhysicsParticleScratch* k = st.k;
    k->bodyContacts.clear();
    for (const FixtureChild& fc : k->fixtures) {
        b2Body* body = fc.fixture->GetBody();
        const float bm = body->GetMass();
        const float bI = body->GetInertia() - bm * body->GetLocalCenter().LengthSquared();
        const float invBm = bm > 0.0f ? 1.0f / bm : 0.0f;
        const float invBI = bI > 0.0f ? 1.0f / bI : 0.0f;
        ForEachInBox(st, Grown(fc.fixture->GetAABB(fc.child), st.diameter), [&](int32_t i) {
            const b2Vec2 p = st.s->position[i];
            float d = 0.0f;
            b2Vec2 n;
            FixtureDistance(fc.fixture, fc.child, p, &d, &n);
            if (!(d < st.diameter)) return;
            const float invAm = (st.s->flags[i] & kParticleWall) != 0 ? 0.0f : st.particleInvMass;
            const float rpn = b2Cross(p - body->GetWorldCenter(), n);
            const float invM = invAm + invBm + invBI * rpn * rpn;
            k->bodyContacts.push_back(
                BodyContact{i, body, 1.0f - d * st.invDiameter, -n, invM > 0.0f ? 1.0f / invM : 0.0f});
        });
    }
}

// --- groups ---

// Each particle's group slot and each slot's flags, for the solid push and
// the rigid groups.
void AssignGroups(Step& st) {
    PhysicsParticleScratch* k = st.k;
    const std::vector<PhysicsParticleGroup>& groups = st.s->groups;
    k->groupOf.assign(st.n, -1);
    k->groupFlags.assign(groups.size(), 0);
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!groups[g].used) continue;
        k->groupFlags[g] = groups[g].groupFlags;
        for (int32_t i = groups[g].first; i < groups[g].last; ++i) k->groupOf[i] = static_cast<int32_t>(g);
    }
}

// --- forces ---

// An impulse on the body (dynamic bodies move), unless it is too large to be a number.
void Push(b2Body* body, const b2Vec2& impulse, const b2Vec2& point) {
    if (std::isfinite(impulse.x) && std::isfinite(impulse.y)) body->ApplyLinearImpulse(impulse, point, true);
}

void Viscous(Step& st) {
    std::vector<b2Vec2>& vel = st.s->velocity;
    for (const BodyContact& c : st.k->bodyContacts) {
        if ((st.s->flags[c.index] & kParticleViscous) == 0) continue;
        const b2Vec2 p = st.s->position[c.index];
        const b2Vec2 v = c.body->GetLinearVelocityFromWorldPoint(p) - vel[c.index];
        const b2Vec2 f = (kViscousStrength * c.mass * c.weight) * v;
        vel[c.index] += st.particleInvMass * f;
        Push(c.body, -f, p);
    }
    for (const ParticleContact& c : st.k->contacts) {
        if ((c.flags & kParticleViscous) == 0) continue;
        const b2Vec2 f = (kViscousStrength * c.weight) * (vel[c.b] - vel[c.a]);
        vel[c.a] += f;
        vel[c.b] -= f;
    }
}

void ComputeWeight(Step& st) {
    PhysicsParticleScratch* k = st.k;
    k->weight.assign(st.n, 0.0f);
    for (const BodyContact& c : k->bodyContacts) k->weight[c.index] += c.weight;
    for (const ParticleContact& c : k->contacts) {
        k->weight[c.a] += c.weight;
        k->weight[c.b] += c.weight;
    }
}

void Pressure(Step& st, uint32_t all) {
    PhysicsParticleScratch* k = st.k;
    std::vector<b2Vec2>& vel = st.s->velocity;
    // Pressure per unit of weight, as a velocity: the strength times the
    // speed of one diameter per step (density cancels out, so extreme
    // densities cannot overflow it).
    const float push = kPressureStrength * st.diameter * st.invDt;
    k->accumulation.resize(st.n);
    for (int32_t i = 0; i < st.n; ++i)
        k->accumulation[i] = std::max(0.0f, std::min(k->weight[i], kMaxWeight) - kMinWeight);
    // Powder and tensile particles make no pressure of their own.
    if ((all & (kParticlePowder | kParticleTensile)) != 0)
        for (int32_t i = 0; i < st.n; ++i)
            if ((st.s->flags[i] & (kParticlePowder | kParticleTensile)) != 0) k->accumulation[i] = 0.0f;
    for (const BodyContact& c : k->bodyContacts) {
        const b2Vec2 p = st.s->position[c.index];
        const float h = k->accumulation[c.index] + c.weight;
        const b2Vec2 f = (push * c.weight * c.mass * h) * c.normal;
        vel[c.index] -= st.particleInvMass * f;
        Push(c.body, f, p);
    }
    for (const ParticleContact& c : k->contacts) {
        const b2Vec2 f = (push * c.weight * (k->accumulation[c.a] + k->accumulation[c.b])) * c.normal;
        vel[c.a] -= f;
        vel[c.b] += f;
    }
}

void Damping(Step& st) {
    std::vector<b2Vec2>& vel = st.s->velocity;
    const float damping = st.s->damping;
    for (const BodyContact& c : st.k->bodyContacts) {
        const b2Vec2 p = st.s->position[c.index];
        const b2Vec2 v = c.body->GetLinearVelocityFromWorldPoint(p) - vel[c.index];
        const float vn = b2Dot(v, c.normal);
        if (vn >= 0.0f) continue;
        const b2Vec2 f = (damping * c.weight * c.mass * vn) * c.normal;
        vel[c.index] += st.particleInvMass * f;
        Push(c.body, -f, p);
    }
    for (const ParticleContact& c : st.k->contacts) {
        const float vn = b2Dot(vel[c.b] - vel[c.a], c.normal);
        if (vn >= 0.0f) continue;
        const b2Vec2 f = (damping * c.weight * vn) * c.normal;
        vel[c.a] += f;
        vel[c.b] -= f;
    }
}

// --- behaviours of flagged particles ---

// Powder particles closer than a stride push apart, and the sliding speed
// along each contact is taken out, so a heap holds its slope.
void Powder(Step& st) {
    std::vector<b2Vec2>& vel = st.s->velocity;
    const float push = kPowderStrength * st.diameter * st.invDt;
    for (const BodyContact& c : st.k->bodyContacts) {
        if ((st.s->flags[c.index] & kParticlePowder) == 0) continue;
        const b2Vec2 p = st.s->position[c.index];
        b2Vec2 f = b2Vec2_zero;
        if (c.weight > kPowderMinWeight) f = (c.mass * push * (c.weight - kPowderMinWeight)) * c.normal;
        const b2Vec2 v = c.body->GetLinearVelocityFromWorldPoint(p) - vel[c.index];
        const b2Vec2 slide = v - b2Dot(v, c.normal) * c.normal;
        f -= (kPowderFriction * std::min(c.weight, 1.0f) * c.mass) * slide;
        vel[c.index] -= st.particleInvMass * f;
        Push(c.body, f, p);
    }
    for (const ParticleContact& c : st.k->contacts) {
        if ((c.flags & kParticlePowder) == 0) continue;
        b2Vec2 f = b2Vec2_zero;
        if (c.weight > kPowderMinWeight) f = (push * (c.weight - kPowderMinWeight)) * c.normal;
        const b2Vec2 v = vel[c.b] - vel[c.a];
        const b2Vec2 slide = v - b2Dot(v, c.normal) * c.normal;
        f -= (0.5f * kPowderFriction * std::min(c.weight, 1.0f)) * slide;
        vel[c.a] -= f;
        vel[c.b] += f;
    }
}

// Surface tension: a particle with neighbours on one side only (at a free
// surface) has a surface normal; touching tensile particles are pulled
// together where there are few of them and pushed along their normals.
void Tensile(Step& st) {
    PhysicsParticleScratch* k = st.k;
    std::vector<b2Vec2>& vel = st.s->velocity;
    k->surface.assign(st.n, b2Vec2_zero);
    for (const ParticleContact& c : k->contacts) {
        if ((c.flags & kParticleTensile) == 0) continue;
        const b2Vec2 n = ((1.0f - c.weight) * c.weight) * c.normal;
        k->surface[c.a] -= n;
        k->surface[c.b] += n;
    }
    const float critical = st.diameter * st.invDt;
    for (const ParticleContact& c : k->contacts) {
        if ((c.flags & kParticleTensile) == 0) continue;
        const float h = k->weight[c.a] + k->weight[c.b];
        const b2Vec2 sn = k->surface[c.b] - k->surface[c.a];
        const float pull = kTensilePressure * critical * (h - 2.0f) + kTensileNormal * critical * b2Dot(sn, c.normal);
        const float fn = std::min(pull, kTensileMost * critical) * c.weight;
        const b2Vec2 f = fn * c.normal;
        vel[c.a] -= f;
        vel[c.b] += f;
    }
}

// Particles of a solid group and particles of any other group (or none)
// push apart as they touch, but for two rigid groups.
void Solid(Step& st) {
    PhysicsParticleScratch* k = st.k;
    const float push = kSolidStrength * st.diameter * st.invDt;
    for (const ParticleContact& c : k->contacts) {
        const int32_t ga = k->groupOf[c.a], gb = k->groupOf[c.b];
        if (ga == gb) continue;
        const uint32_t fa = ga >= 0 ? k->groupFlags[ga] : 0, fb = gb >= 0 ? k->groupFlags[gb] : 0;
        // Two rigid groups keep apart by a contact of their own (Physics_ParticleRigid.cpp).
        if (((fa | fb) & kParticleGroupSolid) == 0 || (fa & fb & kParticleGroupRigid) != 0) continue;
        const b2Vec2 f = (push * c.weight) * c.normal;
        st.s->velocity[c.a] -= f;
        st.s->velocity[c.b] += f;
    }
}

// Moves one colour byte of each of a touching pair the fixed part of the way
// toward the other (rounded to the nearest, so the two meet).
void MixByte(uint8_t* a, uint8_t* b) {
    const int32_t diff = static_cast<int32_t>(*b) - static_cast<int32_t>(*a);
    const int32_t scaled = diff * kColourMixing;
    const int32_t step = scaled >= 0 ? (scaled + 128) / 256 : -((-scaled + 128) / 256);
    *a = static_cast<uint8_t>(*a + step);
    *b = static_cast<uint8_t>(*b - step);
}

void ColourMixing(Step& st) {
    std::vector<PhysicsParticleColour>& colour = st.s->colour;
    for (const ParticleContact& c : st.k->contacts) {
        if ((st.s->flags[c.a] & st.s->flags[c.b] & kParticleColourMixing) == 0) continue;
        PhysicsParticleColour& a = colour[c.a];
        PhysicsParticleColour& b = colour[c.b];
        MixByte(&a.r, &b.r);
        MixByte(&a.g, &b.g);
        MixByte(&a.b, &b.b);
        MixByte(&a.a, &b.a);
    }
}

// Speeds above one diameter per step are cut to it; a speed too large to
// measure (infinite components) stops.
void LimitVelocity(Step& st) {
    const double critical = static_cast<double>(st.diameter) * st.invDt;
    for (b2Vec2& v : st.s->velocity) {
        const double v2 = static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y;
        if (v2 <= critical * critical) continue;
        if (!std::isfinite(v2)) {
            v.SetZero();
            continue;
        }
        const double f = critical / std::sqrt(v2);
        v.Set(static_cast<float>(v.x * f), static_cast<float>(v.y * f));
    }
}

// Casts each particle's path against the fixtures: a particle that would
// pass into one stops just outside it and the body takes its push.
void Collide(Step& st) {
    std::vector<b2Vec2>& pos = st.s->position;
    std::vector<b2Vec2>& vel = st.s->velocity;
    for (const FixtureChild& fc : st.k->fixtures) {
        b2Body* body = fc.fixture->GetBody();
        ForEachInBox(st, Grown(fc.fixture->GetAABB(fc.child), st.diameter), [&](int32_t i) {
            b2RayCastInput input;
            input.p1 = pos[i];
            input.p2 = pos[i] + st.dt * vel[i];
            input.maxFraction = 1.0f;
            if (input.p1 == input.p2) return;
            b2RayCastOutput output;
            if (!fc.fixture->RayCast(&output, input, fc.child)) return;
            const b2Vec2 n = output.normal;
            const b2Vec2 p = (1.0f - output.fraction) * input.p1 + output.fraction * input.p2 + b2_linearSlop * n;
            const b2Vec2 v = st.invDt * (p - pos[i]);
            const b2Vec2 f = st.particleMass * (vel[i] - v);
            vel[i] = v;
            Push(body, b2Dot(f, n) * n, p);
        });
    }
}

b2AABB ParticleBounds(const Step& st) {
    b2AABB box;
    box.lowerBound = box.upperBound = st.s->position[0];
    for (int32_t i = 0; i < st.n; ++i) {
        const b2Vec2 p = st.s->position[i];
        const b2Vec2 q = p + st.dt * st.s->velocity[i];
        box.lowerBound = b2Min(box.lowerBound, b2Min(p, q));
        box.upperBound = b2Max(box.upperBound, b2Max(p, q));
    }
    return Grown(box, st.diameter);
}

}  // namespace

void PhysicsParticles_Step(PhysicsWorld* world, float dt) {
    PhysicsParticleSystem* s = world->particles;
    if (s == nullptr || !(dt > 0.0f)) return;
    uint32_t all = 0;
    for (uint32_t f : s->flags) all |= f;
    if ((all & kParticleZombie) != 0) PhysicsParticles_RemoveZombies(s);
    if (PhysicsParticles_Count(s) == 0) return;
    if (s->scratch == nullptr) s->scratch = new PhysicsParticleScratch;

    Step st{s, s->scratch, world->world, PhysicsParticles_Count(s), dt, 1.0f / dt,
            PhysicsParticles_Diameter(s), 1.0f / PhysicsParticles_Diameter(s), PhysicsParticles_Mass(s),
            1.0f / PhysicsParticles_Mass(s)};
    uint32_t allGroups = 0;
    for (const PhysicsParticleGroup& g : s->groups)
        if (g.used && g.first != g.last) allGroups |= g.groupFlags;
    if ((allGroups & (kParticleGroupSolid | kParticleGroupRigid)) != 0) AssignGroups(st);
    BuildGrid(st);
    FindContacts(st);
    GatherFixtures(st, ParticleBounds(st));
    FindBodyContacts(st);
    ComputeWeight(st);
    if ((all & kParticleViscous) != 0) Viscous(st);
    if ((all & kParticlePowder) != 0) Powder(st);
    if ((all & kParticleTensile) != 0) Tensile(st);
    if ((allGroups & kParticleGroupSolid) != 0) Solid(st);
    if ((all & kParticleColourMixing) != 0) ColourMixing(st);
    const b2Vec2 gravity = (dt * s->gravityScale) * world->world->GetGravity();
    for (b2Vec2& v : s->velocity) v += gravity;
    Pressure(st, all);
    Damping(st);
    if (!s->triads.empty()) PhysicsParticles_SolveElastic(s, dt);
    if (!s->pairs.empty()) PhysicsParticles_SolveSprings(s, dt);
    LimitVelocity(st);
    Collide(st);
    if ((allGroups & kParticleGroupRigid) != 0) PhysicsParticles_SolveRigid(s, dt, st.k->bodyContacts, st.k->groupOf);
    if ((all & kParticleWall) != 0)
        for (int32_t i = 0; i < st.n; ++i)
            if ((s->flags[i] & kParticleWall) != 0) s->velocity[i].SetZero();
    for (int32_t i = 0; i < st.n; ++i) s->position[i] += dt * s->velocity[i];
}

void PhysicsParticles_FreeScratch(PhysicsParticleSystem* s) {
    delete s->scratch;
    s->scratch = nullptr;
}
