// The particle flags' own behaviours, each beside water in the same scene:
// spring pairs, elastic triads (and both across the seam of joined groups),
// powder heaps, tensile drops, colour mixing, and solid and rigid groups
// (with the rigid group's pose and motion, and rigid boxes stacked).

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Files/Physics/Physics_Particle.h"
#include "PhysicsFixture.h"

namespace ParticleBehaviourTests {

constexpr int32_t kSpeed = 60;
constexpr float kFloorTop = 10.0f;

// Particles of radius 0.25 m (stride 0.375 m) in a world of gravity (0, 10),
// with a static floor whose top is at y = 10 from x = -20 to 20.
class ParticleBehaviourTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        world = PhysicsWorld_Create(0.1f, kSpeed);
        s = PhysicsParticles_Of(world);
        s->radius = 0.25f;
        b2BodyDef def;
        b2Body* floor = world->world->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(20.0f, 1.0f, b2Vec2(0.0f, kFloorTop + 1.0f), 0.0f);
        floor->CreateFixture(&box, 0.0f);
    }
    void TearDown() override {
        PhysicsWorld_Destroy(world);
        PhysicsTest::TearDown();
    }
    void Reset() {
        TearDown();
        SetUp();
    }
    void Steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i) PhysicsWorld_Update(world, nullptr, kSpeed, false);
    }
    // A group of columns x rows particles (the stride apart, row by row)
    // with its top left particle at `at`, turned by `angle` about it.
    int32_t Group(uint32_t flags, uint32_t groupFlags, int32_t columns, int32_t rows, b2Vec2 at, float angle = 0.0f,
                  b2Vec2 velocity = b2Vec2_zero, float angularVelocity = 0.0f) {
        PhysicsParticleGroupDef& d = s->pending;
        d.flags = flags;
        d.groupFlags = groupFlags;
        d.position = at;
        d.angle = angle;
        d.linearVelocity = velocity;
        d.angularVelocity = angularVelocity;
        d.colour = {255, 255, 255, 255};
        d.strength = 1.0f;
        const float stride = PhysicsParticles_Stride(s);
        const float w = (columns - 1) * stride + 0.1f, h = (rows - 1) * stride + 0.1f;
        PhysicsParticleShape_SetPolygon(&d.shape);
        for (b2Vec2 p : {b2Vec2(-0.1f, -0.1f), b2Vec2(w, -0.1f), b2Vec2(w, h), b2Vec2(-0.1f, h)})
            PhysicsParticleShape_AddPoint(&d.shape, p);
        const int32_t before = PhysicsParticles_Count(s);
        const int32_t id = PhysicsParticles_CreateGroup(s);
        EXPECT_EQ(PhysicsParticles_Count(s) - before, columns * rows);
        return id;
    }
    float Distance(int32_t a, int32_t b) const { return b2Distance(s->position[a], s->position[b]); }
    // Extent along x of the particles [first, last).
    float Width(int32_t first, int32_t last) const {
        float lo = s->position[first].x, hi = lo;
        for (int32_t i = first; i < last; ++i) {
            lo = std::min(lo, s->position[i].x);
            hi = std::max(hi, s->position[i].x);
        }
        return hi - lo;
    }

    PhysicsWorld* world = nullptr;
    PhysicsParticleSystem* s = nullptr;
};

// A pair's second particle pulled away: within the limit the spring brings
// it back to the stride it was made at; past it the pair breaks.
TEST_F(ParticleBehaviourTest, SpringPairsKeepTheirDistanceUntilTheyBreak) {
    struct Case {
        uint32_t flags;
        float pulled;  // metres beyond the stride
        bool returns;
    };
    for (const Case& c : {Case{kParticleSpring, 0.6f, true}, Case{kParticleWater, 0.6f, false},
                          Case{kParticleSpring, 1.3f, false}}) {
        Reset();
        PhysicsParticles_SetGravityScale(s, 0.0f);
        Group(c.flags, 0, 2, 1, b2Vec2(0, 0));
        const float rest = Distance(0, 1);
        ASSERT_NEAR(rest, PhysicsParticles_Stride(s), 1e-5);
        s->position[1].x += c.pulled;
        Steps(60);
        if (c.returns)
            EXPECT_NEAR(Distance(0, 1), rest, 0.01f * rest) << c.flags;
        else
            EXPECT_NEAR(Distance(0, 1), rest + c.pulled, 0.01f) << c.flags << " pulled " << c.pulled;
    }
}

// Pairs follow their particles when others leave the index order before
// them and when their group is joined into another.
TEST_F(ParticleBehaviourTest, SpringPairsFollowTheirParticlesThroughDeletionsAndJoins) {
    PhysicsParticles_SetGravityScale(s, 0.0f);
    const int32_t water = Group(kParticleWater, 0, 2, 1, b2Vec2(-10, 0));
    const int32_t spring = Group(kParticleSpring, 0, 3, 1, b2Vec2(0, 0));
    PhysicsParticles_DestroyParticle(s, 2);  // the spring group's first particle
    Steps(1);
    ASSERT_EQ(PhysicsParticles_Count(s), 4);
    PhysicsParticles_JoinGroups(s, spring, water);  // the spring group's particles now come first
    ASSERT_EQ(s->position[0].x, 0.375f);
    s->position[1].x += 0.5f;
    Steps(60);
    EXPECT_NEAR(Distance(0, 1), PhysicsParticles_Stride(s), 0.01f);
    EXPECT_NEAR(Distance(2, 3), PhysicsParticles_Stride(s), 1e-4) << "the water kept apart";
}

// The area inside the outline of a group of columns x rows particles made row by row.
float OutlineArea(const PhysicsParticleSystem* s, int32_t first, int32_t columns, int32_t rows) {
    std::vector<int32_t> ring;
    for (int32_t c = 0; c < columns; ++c) ring.push_back(c);
    for (int32_t r = 1; r < rows; ++r) ring.push_back(r * columns + columns - 1);
    for (int32_t c = columns - 2; c >= 0; --c) ring.push_back((rows - 1) * columns + c);
    for (int32_t r = rows - 2; r > 0; --r) ring.push_back(r * columns);
    float twice = 0.0f;
    for (size_t i = 0; i < ring.size(); ++i)
        twice += b2Cross(s->position[first + ring[i]], s->position[first + ring[(i + 1) % ring.size()]]);
    return std::fabs(0.5f * twice);
}

TEST_F(ParticleBehaviourTest, AnElasticBoxDroppedOnTheFloorDeformsAndRecoversItsArea) {
    for (uint32_t flags : {kParticleElastic, kParticleWater}) {
        Reset();
        Group(flags, 0, 8, 8, b2Vec2(-1.3f, kFloorTop - 5.0f));
        const float rest = OutlineArea(s, 0, 8, 8);
        float most = 0.0f;
        for (int32_t i = 0; i < 150; ++i) {
            Steps(1);
            most = std::max(most, std::fabs(OutlineArea(s, 0, 8, 8) - rest) / rest);
        }
        const float last = std::fabs(OutlineArea(s, 0, 8, 8) - rest) / rest;
        if (flags == kParticleElastic) {
            EXPECT_GT(most, 0.01f) << "deformed on landing";
            EXPECT_LT(last, 0.05f) << "and recovered";
        } else {
            EXPECT_GT(last, 0.05f) << "water keeps no shape";
        }
    }
}

// The median of the lengths now over the lengths at the start of the pairs.
float MedianStretch(const PhysicsParticleSystem* s, const std::vector<std::pair<int32_t, int32_t>>& pairs,
                    const std::vector<float>& rest) {
    std::vector<float> stretch;
    for (size_t i = 0; i < pairs.size(); ++i)
        stretch.push_back(b2Distance(s->position[pairs[i].first], s->position[pairs[i].second]) / rest[i]);
    std::nth_element(stretch.begin(), stretch.begin() + stretch.size() / 2, stretch.end());
    return stretch[stretch.size() / 2];
}

// Two elastic (or spring) boxes side by side, a stride apart as inside
// each, joined and dropped 6 m onto the floor: the neighbours across the
// seam stay as close as those inside either half.
TEST_F(ParticleBehaviourTest, JoinedBoxesHoldTogetherAcrossTheSeam) {
    for (uint32_t flags : {kParticleElastic, kParticleSpring}) {
        Reset();
        const float stride = PhysicsParticles_Stride(s);
        const int32_t a = Group(flags, 0, 6, 6, b2Vec2(-2.0f, kFloorTop - 8.0f));
        const int32_t b = Group(flags, 0, 6, 6, b2Vec2(-2.0f + 6 * stride, kFloorTop - 8.0f));
        PhysicsParticles_JoinGroups(s, a, b);
        // Neighbours a stride apart: across the seam (one particle of each box) or inside one.
        std::vector<std::pair<int32_t, int32_t>> seam, inside;
        std::vector<float> seamRest, insideRest;
        for (int32_t i = 0; i < 72; ++i)
            for (int32_t j = i + 1; j < 72; ++j) {
                const float d = Distance(i, j);
                if (d > 1.01f * stride) continue;
                const bool across = (i < 36) != (j < 36);
                (across ? seam : inside).push_back({i, j});
                (across ? seamRest : insideRest).push_back(d);
            }
        ASSERT_EQ(seam.size(), 6u);
        Steps(180);
        const float seamStretch = MedianStretch(s, seam, seamRest);
        const float insideStretch = MedianStretch(s, inside, insideRest);
        EXPECT_LE(seamStretch, 1.1f * insideStretch)
            << flags << ": seam " << seamStretch << ", inside " << insideStretch;
    }
}

// The same block poured as powder and as water: the powder stands as a heap
// (higher and narrower than the water's spread).
TEST_F(ParticleBehaviourTest, PowderPouredOnTheFloorStandsAsAHeap) {
    float width[2], height[2];
    const uint32_t kinds[2] = {kParticlePowder, kParticleWater};
    for (int32_t k = 0; k < 2; ++k) {
        Reset();
        Group(kinds[k], 0, 6, 16, b2Vec2(-1.0f, kFloorTop - 7.0f));
        Steps(240);
        width[k] = Width(0, PhysicsParticles_Count(s));
        float top = kFloorTop;
        for (const b2Vec2& p : s->position) top = std::min(top, p.y);
        height[k] = kFloorTop - top;
    }
    EXPECT_LT(width[0], 0.6f * width[1]) << "powder " << width[0] << " m wide, water " << width[1];
    EXPECT_GT(height[0], 2.0f * height[1]) << "powder " << height[0] << " m high, water " << height[1];
    EXPECT_GT(height[0], 4.0f * PhysicsParticles_Stride(s)) << "a heap, not a layer";
}

// Particles that can be reached from the first through touching ones.
int32_t Connected(const PhysicsParticleSystem* s) {
    const int32_t n = PhysicsParticles_Count(s);
    const float reach = 1.05f * PhysicsParticles_Diameter(s);
    std::vector<uint8_t> seen(n, 0);
    std::vector<int32_t> open{0};
    seen[0] = 1;
    int32_t count = 1;
    while (!open.empty()) {
        const int32_t a = open.back();
        open.pop_back();
        for (int32_t b = 0; b < n; ++b)
            if (!seen[b] && b2Distance(s->position[a], s->position[b]) < reach) {
                seen[b] = 1;
                ++count;
                open.push_back(b);
            }
    }
    return count;
}

// A drop flying apart slowly in free space: surface tension holds it together.
TEST_F(ParticleBehaviourTest, ATensileDropHoldsTogetherWhereWaterFliesApart) {
    for (uint32_t flags : {kParticleTensile, kParticleWater}) {
        Reset();
        PhysicsParticles_SetGravityScale(s, 0.0f);
        Group(flags, 0, 5, 5, b2Vec2(0, 0));
        const b2Vec2 centre(0.75f, 0.75f);
        for (int32_t i = 0; i < 25; ++i) s->velocity[i] = 0.6f * (s->position[i] - centre);
        Steps(120);
        if (flags == kParticleTensile)
            EXPECT_EQ(Connected(s), 25) << "one drop";
        else
            EXPECT_LT(Connected(s), 25) << "water parts";
    }
}

TEST_F(ParticleBehaviourTest, TouchingColourMixingParticlesEndAtTheirMeanColour) {
    struct Case {
        uint32_t a, b;
        bool mixes;
    };
    for (const Case& c : {Case{kParticleColourMixing, kParticleColourMixing, true},
                          Case{kParticleColourMixing, kParticleWater, false}}) {
        Reset();
        PhysicsParticles_SetGravityScale(s, 0.0f);
        PhysicsParticles_Create(s, c.a, b2Vec2(0, 0), b2Vec2_zero, {200, 0, 100, 255}, 0);
        PhysicsParticles_Create(s, c.b, b2Vec2(0.3f, 0), b2Vec2_zero, {0, 100, 40, 55}, 0);
        Steps(30);
        for (int32_t i = 0; i < 2; ++i) {
            const PhysicsParticleColour k = s->colour[i];
            if (c.mixes) {
                EXPECT_EQ(k.r, 100) << i;
                EXPECT_EQ(k.g, 50) << i;
                EXPECT_EQ(k.b, 70) << i;
                EXPECT_EQ(k.a, 155) << i;
            } else {
                EXPECT_EQ(k.r, i == 0 ? 200 : 0) << i;
            }
        }
    }
}

// Two groups flung at each other in free space: solid ones stop at each
// other's surface, and so do rigid ones. Plain water groups run into each
// other.
TEST_F(ParticleBehaviourTest, SolidGroupsPushedTogetherDoNotInterpenetrate) {
    struct Case {
        uint32_t groupFlags;
        float speed;
        bool apart;
    };
    for (const Case& c : {Case{kParticleGroupSolid, 4.0f, true}, Case{0, 4.0f, false},
                          Case{kParticleGroupSolid | kParticleGroupRigid, 8.0f, true},
                          Case{kParticleGroupRigid, 8.0f, true}}) {
        Reset();
        PhysicsParticles_SetGravityScale(s, 0.0f);
        Group(kParticleWater, c.groupFlags, 5, 5, b2Vec2(-3.0f, 0), 0.0f, b2Vec2(c.speed, 0));
        Group(kParticleWater, c.groupFlags, 5, 5, b2Vec2(1.5f, 0), 0.0f, b2Vec2(-c.speed, 0));
        // The most of the left group's particles past the right group's leftmost one.
        int32_t most = 0;
        for (int32_t step = 0; step < 90; ++step) {
            Steps(1);
            float left = s->position[25].x;
            for (int32_t i = 25; i < 50; ++i) left = std::min(left, s->position[i].x);
            int32_t passed = 0;
            for (int32_t i = 0; i < 25; ++i) passed += s->position[i].x > left;
            most = std::max(most, passed);
        }
        if (c.apart)
            EXPECT_EQ(most, 0) << c.groupFlags;
        else
            EXPECT_GT(most, 0) << c.groupFlags;
    }
}

// A rigid box dropped turned onto the floor lands on a corner and tips flat:
// every distance between its particles stays, and its pose and motion are
// the group's own.
TEST_F(ParticleBehaviourTest, ARigidGroupMovesAsOne) {
    const int32_t id = Group(kParticleWater, kParticleGroupRigid, 6, 4, b2Vec2(0, kFloorTop - 5.0f), 0.5f);
    const int32_t n = 24;
    std::vector<float> rest;
    for (int32_t a = 0; a < n; ++a)
        for (int32_t b = a + 1; b < n; ++b) rest.push_back(Distance(a, b));
    const PhysicsParticleGroup* g = PhysicsParticles_Group(s, id);
    auto turned = [&] { return std::atan2(s->position[5].y - s->position[0].y, s->position[5].x - s->position[0].x); };
    for (int32_t step = 0; step < 150; ++step) {
        Steps(1);
        size_t k = 0;
        for (int32_t a = 0; a < n; ++a)
            for (int32_t b = a + 1; b < n; ++b, ++k)
                ASSERT_NEAR(Distance(a, b), rest[k], 0.01f * rest[k]) << a << ", " << b << " at step " << step;
        ASSERT_NEAR(std::remainder(g->angle - turned(), 2.0f * b2_pi), 0.0f, 1e-3) << step;
        // The group's origin is its first particle.
        ASSERT_NEAR(g->position.x, s->position[0].x, 1e-3) << step;
        ASSERT_NEAR(g->position.y, s->position[0].y, 1e-3) << step;
    }
    EXPECT_NEAR(g->angle, 0.0f, 0.05f) << "tipped flat";
    float bottom = 0.0f;
    for (const b2Vec2& p : s->position) bottom = std::max(bottom, p.y);
    EXPECT_NEAR(bottom, kFloorTop - s->radius, 0.1f) << "resting on the floor";
}

TEST_F(ParticleBehaviourTest, ARigidGroupSpinningInFreeSpaceKeepsItsMotion) {
    struct Case {
        uint32_t groupFlags;
        bool rigid;
    };
    for (const Case& c : {Case{kParticleGroupRigid, true}, Case{0, false}}) {
        Reset();
        PhysicsParticles_SetGravityScale(s, 0.0f);
        const int32_t id = Group(kParticleWater, c.groupFlags, 4, 4, b2Vec2(0, 0), 0.0f, b2Vec2(1.0f, -0.5f), 2.0f);
        const PhysicsParticleGroup* g = PhysicsParticles_Group(s, id);
        // The particles turn about the group's origin, so its centre moves too.
        const PhysicsParticleGroupStats start = PhysicsParticles_GroupStats(s, g);
        EXPECT_NEAR(start.angularVelocity, 2.0f, 1e-4);
        Steps(60);
        const PhysicsParticleGroupStats stats = PhysicsParticles_GroupStats(s, g);
        if (c.rigid) {
            EXPECT_NEAR(g->angle, 2.0f, 0.01f);
            EXPECT_NEAR(stats.angularVelocity, 2.0f, 0.01f);
            EXPECT_NEAR(stats.centre.x, start.centre.x + start.linearVelocity.x, 0.01f);
            EXPECT_NEAR(stats.centre.y, start.centre.y + start.linearVelocity.y, 0.01f);
            EXPECT_NEAR(stats.linearVelocity.x, start.linearVelocity.x, 0.01f);
            EXPECT_NEAR(stats.linearVelocity.y, start.linearVelocity.y, 0.01f);
        } else {
            EXPECT_EQ(g->angle, 0.0f) << "a loose group keeps the pose it was made with";
            EXPECT_LT(stats.angularVelocity, 1.5f) << "water flies apart";
        }
    }
}

// Rigid boxes of 8 x 8 particles (3 m, 30 px at the world's 10 px a metre)
// stacked on the floor: the lowest rests on it, each one above falls onto
// the one below from 1 m (10 px) up, squarely.
class RigidStackTest : public ParticleBehaviourTest {
protected:
    static constexpr int32_t kSide = 8;
    static constexpr int32_t kBox = kSide * kSide;
    static constexpr float kPixel = 0.1f;

    void Stack(uint32_t groupFlags, int32_t boxes) {
        ids.clear();
        const float stride = PhysicsParticles_Stride(s);
        float bottom = kFloorTop - s->radius;  // the lowest row of the lowest box, resting
        for (int32_t k = 0; k < boxes; ++k) {
            const b2Vec2 topLeft(-1.3f, bottom - (kSide - 1) * stride);
            ids.push_back(Group(kParticleWater, groupFlags, kSide, kSide, topLeft));
            bottom -= kSide * stride + 1.0f;
        }
    }
    float Lowest(int32_t box) const { return Extreme(box, true); }
    float Highest(int32_t box) const { return Extreme(box, false); }
    // How far the stride squares of box k + 1 reach into those of box k (negative: the gap between them).
    float Overlap(int32_t k) const { return Lowest(k + 1) - Highest(k) + PhysicsParticles_Stride(s); }
    float CentreX(int32_t box) const {
        float x = 0.0f;
        for (int32_t i = box * kBox; i < (box + 1) * kBox; ++i) x += s->position[i].x;
        return x / kBox;
    }
    float Extreme(int32_t box, bool lowest) const {
        float y = s->position[box * kBox].y;
        for (int32_t i = box * kBox; i < (box + 1) * kBox; ++i)
            y = lowest ? std::max(y, s->position[i].y) : std::min(y, s->position[i].y);
        return y;
    }

    std::vector<int32_t> ids;
};

// Over 600 steps: the most each box reaches into the one below, and the
// most its gap to the one below grows again after closing (a bounce).
TEST_F(RigidStackTest, RigidBoxesRestOnEachOther) {
    struct Case {
        uint32_t groupFlags;
        int32_t boxes;
    };
    for (const Case& c : {Case{kParticleGroupRigid, 2}, Case{kParticleGroupRigid | kParticleGroupSolid, 2},
                          Case{kParticleGroupRigid, 3}}) {
        Reset();
        Stack(c.groupFlags, c.boxes);
        std::vector<float> most(c.boxes - 1, -1e9f), closest(c.boxes - 1, 1e9f), rise(c.boxes - 1, 0.0f);
        for (int32_t step = 0; step < 600; ++step) {
            Steps(1);
            for (int32_t k = 0; k + 1 < c.boxes; ++k) {
                const float overlap = Overlap(k);
                most[k] = std::max(most[k], overlap);
                closest[k] = std::min(closest[k], -overlap);
                rise[k] = std::max(rise[k], -overlap - closest[k]);
            }
        }
        const std::string what = std::to_string(c.boxes) + " boxes, group flags " + std::to_string(c.groupFlags);
        for (int32_t k = 0; k + 1 < c.boxes; ++k) {
            EXPECT_LE(most[k], kPixel) << what << ": box " << k + 1 << " sank into the one below";
            EXPECT_GE(most[k], -kPixel) << what << ": box " << k + 1 << " never landed";
            EXPECT_LE(rise[k], kPixel) << what << ": box " << k + 1 << " rose off the one below";
            EXPECT_NEAR(CentreX(k + 1), CentreX(k), kPixel) << what << ": box " << k + 1 << " slid";
            EXPECT_NEAR(PhysicsParticles_Group(s, ids[k + 1])->angle, 0.0f, 0.01f)
                << what << ": box " << k + 1 << " turned";
        }
        EXPECT_NEAR(Lowest(0), kFloorTop - s->radius, kPixel) << what << ": the lowest on the floor";
    }
}

}  // namespace ParticleBehaviourTests
