// The particle layer's bookkeeping: defaults, the group table and its ids,
// shape fills on the stride grid, joins that keep ranges contiguous, region
// deletes, zombies leaving the index order, group mass properties and the
// limits on how many particles a fill may make.

#include <algorithm>
#include <cmath>
#include <set>

#include "Files/Physics/Physics_Particle.h"
#include "PhysicsFixture.h"

namespace {

// Tests how the particle layer keeps its books, by reading its arrays directly. Position,
// velocity, flags, colour and category are parallel arrays indexed by particle, and a group is a
// range [first, last) of those indices. A test describes a fill in s->pending and calls
// PhysicsParticles_CreateGroup; deletes first mark particles as zombies, and
// PhysicsParticles_RemoveZombies or a step then closes the gaps and shifts the ranges. Refused or
// shortened requests are checked through the text collected in output. Tests that need a fresh
// world for each case call TearDown and SetUp themselves.
class ParticleLayerTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        world = PhysicsWorld_Create(0.1f, 60);
        s = PhysicsParticles_Of(world);
    }
    void TearDown() override {
        PhysicsWorld_Destroy(world);
        PhysicsTest::TearDown();
    }
    // A group of the category from a box of half size (hx, hy) metres at (x, y).
    int32_t BoxGroup(float x, float y, float hx, float hy, int32_t category = 0, float angle = 0.0f) {
        // Sets the pose, category and shape and leaves the rest of the definition as the test set
        // it.
        s->pending.position = b2Vec2(x, y);
        s->pending.angle = angle;
        s->pending.category = category;
        PhysicsParticleShape_SetBox(&s->pending.shape, hx, hy);
        return PhysicsParticles_CreateGroup(s);
    }
    // Makes a particle at rest that belongs to no group. The result is its index, or -1 when the
    // layer refuses it.
    int32_t Single(float x, float y, int32_t category = 0) {
        return PhysicsParticles_Create(s, 0, b2Vec2(x, y), b2Vec2_zero, {255, 255, 255, 255}, category);
    }
    // The categories of the particles [first, last).
    std::multiset<int32_t> Categories(int32_t first, int32_t last) const {
        // A multiset ignores order but keeps counts, so a join may rearrange particles within a
        // range, yet a lost, doubled or foreign one shows up.
        return std::multiset<int32_t>(s->category.begin() + first, s->category.begin() + last);
    }
    // Counted from the flags, because PhysicsParticles_Count still includes marked particles until
    // they are removed.
    int32_t Zombies() const {
        return static_cast<int32_t>(
            std::count_if(s->flags.begin(), s->flags.end(), [](uint32_t f) { return (f & kParticleZombie) != 0; }));
    }

    PhysicsWorld* world = nullptr;
    PhysicsParticleSystem* s = nullptr;
};

TEST_F(ParticleLayerTest, ASystemStartsWithTheLibrarysDefaults) {
    EXPECT_EQ(s->radius, 1.0f);
    EXPECT_EQ(s->density, 1.0f);
    EXPECT_EQ(s->damping, 1.0f);
    EXPECT_EQ(s->gravityScale, 1.0f);
    // 0 stands for no maximum: the huge fill further down leaves it at 0 and still gets a million
    // particles.
    EXPECT_EQ(s->maxCount, 0);
    // The stride is three quarters of a particle's diameter: 0.75 x 2 x 1 = 1.5 here, and 0.75 at
    // the radius of 0.5 that many tests below use.
    EXPECT_EQ(PhysicsParticles_Stride(s), 1.5f);
    EXPECT_EQ(s->pending.strength, 1.0f);
    EXPECT_TRUE(s->pending.destroyAutomatically);
    EXPECT_EQ(PhysicsParticles_Of(world), s) << "one system per world";
}

TEST_F(ParticleLayerTest, GroupIdsAreTheFirstFreeSlotOfATableThatGrowsByHalf) {
    struct Step {
        int32_t deleted;  // the group deleted before making the next (-1 none)
        int32_t id;
        size_t capacity;
    };
    // A full table of n slots grows to (n + 1) x 3 / 2, rounded down: 0 to 1, 1 to 3, 3 to 6. A
    // freed slot is taken before one not used yet, so after deleting group 2 the next id is 2, not
    // 5.
    const Step steps[] = {{-1, 0, 1}, {-1, 1, 3}, {-1, 2, 3}, {0, 0, 3}, {-1, 3, 6}, {-1, 4, 6}, {2, 2, 6}};
    for (const Step& step : steps) {
        if (step.deleted >= 0) PhysicsParticles_DeleteGroup(s, step.deleted);
        EXPECT_EQ(BoxGroup(0, 0, 2, 2), step.id);
        EXPECT_EQ(s->groups.size(), step.capacity) << "after group " << step.id;
    }
}

TEST_F(ParticleLayerTest, ShapesFillTheStrideGridAtTheDefinitionsPose) {
    s->radius = 0.5f;  // stride 0.75
    struct Case {
        const char* what;
        void (*shape)(PhysicsParticleShape*);
        int32_t count;  // grid points k x 0.75 inside
    };
    const Case cases[] = {
        // |x|, |y| <= 1.5: five columns and rows (-1.5, -0.75, 0, 0.75, 1.5).
        {"box 1.5 x 1.5", [](PhysicsParticleShape* p) { PhysicsParticleShape_SetBox(p, 1.5f, 1.5f); }, 25},
        {"box 1.5 x 0.1", [](PhysicsParticleShape* p) { PhysicsParticleShape_SetBox(p, 1.5f, 0.1f); }, 5},
        // Points with (0.75 i)^2 + (0.75 j)^2 <= 1.6^2: i^2 + j^2 <= 4, 13 of them.
        {"circle 1.6", [](PhysicsParticleShape* p) { PhysicsParticleShape_SetCircle(p, 1.6f); }, 13},
        {"circle -1.6 (its size)", [](PhysicsParticleShape* p) { PhysicsParticleShape_SetCircle(p, -1.6f); }, 13},
        {"inside-out box", [](PhysicsParticleShape* p) { PhysicsParticleShape_SetBox(p, -1.5f, 1.5f); }, 0},
    };
    for (const Case& c : cases) {
        const int32_t before = PhysicsParticles_Count(s);
        // Neither 10 nor 20 is a multiple of 0.75, so a grid laid out from the world's origin
        // instead of the definition's position would fail the checks below.
        s->pending.position = b2Vec2(10.0f, 20.0f);
        c.shape(&s->pending.shape);
        const int32_t id = PhysicsParticles_CreateGroup(s);
        const PhysicsParticleGroup* g = PhysicsParticles_Group(s, id);
        ASSERT_NE(g, nullptr) << c.what;
        EXPECT_EQ(PhysicsParticles_GroupCount(g), c.count) << c.what;
        for (int32_t i = g->first; i < g->last; ++i) {
            const b2Vec2 local = s->position[i] - b2Vec2(10.0f, 20.0f);
            EXPECT_NEAR(local.x / 0.75f, std::round(local.x / 0.75f), 1e-4) << c.what << " on the grid";
            EXPECT_NEAR(local.y / 0.75f, std::round(local.y / 0.75f), 1e-4) << c.what << " on the grid";
        }
        // The cases share one system, so a group starts at the count reached before it. A fill
        // that finds no grid point still gets a slot, but its range is 0 to 0 rather than an empty
        // range at the end.
        EXPECT_EQ(g->first, g->last > g->first ? before : 0) << c.what;
    }
}

TEST_F(ParticleLayerTest, AFillTakesTheDefinitionsFlagsColourCategoryAndMotion) {
    s->radius = 0.5f;
    PhysicsParticleGroupDef& d = s->pending;
    d.flags = kParticleViscous | 512;  // 512 is kept though it does not move particles
    d.colour = {1, 2, 3, 4};
    d.category = 7;
    d.position = b2Vec2(5.0f, 5.0f);
    d.angle = kPhysicsPi / 2;
    d.linearVelocity = b2Vec2(1.0f, -2.0f);
    d.angularVelocity = 3.0f;
    PhysicsParticleShape_SetBox(&d.shape, 1.5f, 0.1f);  // a row of five, turned upright
    const PhysicsParticleGroup* g = PhysicsParticles_Group(s, PhysicsParticles_CreateGroup(s));
    ASSERT_EQ(PhysicsParticles_GroupCount(g), 5);
    for (int32_t i = g->first; i < g->last; ++i) {
        EXPECT_EQ(s->flags[i], kParticleViscous | 512);
        EXPECT_EQ(s->category[i], 7);
        EXPECT_EQ(s->colour[i].a, 4);
        EXPECT_NEAR(s->position[i].x, 5.0f, 1e-5) << "turned by 90 degrees: a column";
        const b2Vec2 r = s->position[i] - d.position;
        // A fill gives particles the motion of a rigid body about the definition's position. For
        // the particle at r = (0, 1.5) the turn adds (-3 x 1.5, 0), so its velocity is (1 - 4.5,
        // -2) = (-3.5, -2).
        const b2Vec2 want = d.linearVelocity + b2Cross(d.angularVelocity, r);
        EXPECT_NEAR(s->velocity[i].x, want.x, 1e-5);
        EXPECT_NEAR(s->velocity[i].y, want.y, 1e-5);
    }
    EXPECT_EQ(g->angle, kPhysicsPi / 2);
}

TEST_F(ParticleLayerTest, GroupMassPropertiesComeFromItsParticles) {
    s->radius = 0.5f;
    s->density = 2.0f;
    PhysicsParticleGroupDef& d = s->pending;
    d.position = b2Vec2(3.0f, 4.0f);
    d.linearVelocity = b2Vec2(2.0f, 1.0f);
    d.angularVelocity = 0.5f;
    PhysicsParticleShape_SetBox(&d.shape, 1.5f, 1.5f);
    const PhysicsParticleGroup* g = PhysicsParticles_Group(s, PhysicsParticles_CreateGroup(s));
    const PhysicsParticleGroupStats st = PhysicsParticles_GroupStats(s, g);
    // One particle stands for a square of stride side: 2 x 0.75 x 0.75 = 1.125, so the 25 of this
    // box weigh 28.125. The radius enters only through the stride.
    const float m = 2.0f * 0.75f * 0.75f;
    EXPECT_NEAR(st.mass, 25 * m, 1e-4) << "count x density x stride^2";
    EXPECT_NEAR(st.centre.x, 3.0f, 1e-5);
    EXPECT_NEAR(st.centre.y, 4.0f, 1e-5);
    // The grid is symmetric about the position, so the parts added by the turn cancel out and the
    // mean velocity is the linear velocity of the definition.
    EXPECT_NEAR(st.linearVelocity.x, 2.0f, 1e-5);
    EXPECT_NEAR(st.linearVelocity.y, 1.0f, 1e-5);
    // Five columns at 0, +-0.75, +-1.5 in each axis: sum of r^2 = 2 x 5 x (2 x 0.5625 + 2 x 2.25).
    EXPECT_NEAR(st.inertia, m * 2 * 5 * (2 * 0.5625f + 2 * 2.25f), 1e-3);
    EXPECT_NEAR(st.angularVelocity, 0.5f, 1e-5) << "a rigid turn reads back its rate";

    // A default group has an empty range, with no particle to average over; its mass must come out
    // as 0.
    const PhysicsParticleGroup empty;
    EXPECT_EQ(PhysicsParticles_GroupStats(s, &empty).mass, 0.0f);
}

TEST_F(ParticleLayerTest, JoinsKeepBothGroupsContiguous) {
    struct Case {
        const char* what;
        int32_t a, b;  // which of the groups 0, 1, 2 (made in that order) join
    };
    // The first two cases have a whole group lying between A and B, in both directions, so the
    // join has to move particles past it. In the third, just a single particle separates the two.
    const Case cases[] = {{"later into earlier", 0, 2}, {"earlier into later", 2, 0}, {"neighbours", 1, 2}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        s->radius = 0.5f;
        int32_t ids[3];
        for (int32_t k = 0; k < 3; ++k) {
            Single(-50.0f, static_cast<float>(k), 100 + k);  // a single particle before each group
            // The groups differ in size, with 3, 5 and 7 rows of five, so 15, 25 and 35 particles.
            // A range shifted by the wrong group's size therefore cannot pass by chance.
            ids[k] = BoxGroup(10.0f * k, 0, 1.5f, 0.75f + 0.75f * k, k + 1);
        }
        Single(-50.0f, 9.0f, 200);
        // Read before the join, which empties B's slot and changes A's range.
        const int32_t sizes[3] = {PhysicsParticles_GroupCount(PhysicsParticles_Group(s, ids[0])),
                                  PhysicsParticles_GroupCount(PhysicsParticles_Group(s, ids[1])),
                                  PhysicsParticles_GroupCount(PhysicsParticles_Group(s, ids[2]))};
        const std::multiset<int32_t> all = Categories(0, PhysicsParticles_Count(s));

        PhysicsParticles_JoinGroups(s, ids[c.a], ids[c.b]);
        EXPECT_EQ(PhysicsParticles_Group(s, ids[c.b]), nullptr) << c.what << ": B's slot is free";
        const PhysicsParticleGroup* a = PhysicsParticles_Group(s, ids[c.a]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(PhysicsParticles_GroupCount(a), sizes[c.a] + sizes[c.b]) << c.what;
        // Group k holds category k + 1.
        auto of = [&](std::initializer_list<int32_t> groups) {
            std::multiset<int32_t> want;
            for (int32_t k : groups)
                for (int32_t n = 0; n < sizes[k]; ++n) want.insert(k + 1);
            return want;
        };
        EXPECT_EQ(Categories(a->first, a->last), of({c.a, c.b})) << c.what << ": A holds exactly A's and B's particles";
        // The ids 0, 1 and 2 add up to 3, so this is the one not joined: for 0 and 2 it is 1.
        const int32_t other = 3 - c.a - c.b;
        const PhysicsParticleGroup* o = PhysicsParticles_Group(s, ids[other]);
        EXPECT_EQ(Categories(o->first, o->last), of({other})) << c.what << ": the third group is still whole";
        EXPECT_EQ(Categories(0, PhysicsParticles_Count(s)), all) << c.what << ": nothing lost";
    }
    // A group joined with itself stays as it was.
    const PhysicsParticleGroup before = *PhysicsParticles_Group(s, 0);
    output.text.clear();
    PhysicsParticles_JoinGroups(s, 0, 0);
    const PhysicsParticleGroup* after = PhysicsParticles_Group(s, 0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->first, before.first);
    EXPECT_EQ(after->last, before.last);
    EXPECT_EQ(output.text, "groupA != groupB \n");
}

TEST_F(ParticleLayerTest, RegionDeletesTakeExactlyTheParticlesInside) {
    struct Case {
        const char* what;
        PhysicsParticleShape shape;
        b2Vec2 at;
        bool (*inside)(const b2Vec2& p);  // relative to `at`
    };
    std::vector<Case> cases(3);
    cases[0] = {"circle 2.2", {}, b2Vec2(3, 3), [](const b2Vec2& p) { return p.x * p.x + p.y * p.y <= 2.2f * 2.2f; }};
    PhysicsParticleShape_SetCircle(&cases[0].shape, 2.2f);
    // Edges count as inside. This box spans x 1.5 to 6.5 and y 4 to 6, which on the 0.5 m grid is
    // 11 x 5 = 55 particles, with whole rows and columns lying exactly on its border.
    cases[1] = {"box 2.5 x 1", {}, b2Vec2(4, 5), [](const b2Vec2& p) { return std::fabs(p.x) <= 2.5f && std::fabs(p.y) <= 1.0f; }};
    PhysicsParticleShape_SetBox(&cases[1].shape, 2.5f, 1.0f);
    // The triangle (0,0) (4,0) (0,4): x, y >= 0 and x + y <= 4.
    cases[2] = {"triangle", {}, b2Vec2(0, 0), [](const b2Vec2& p) { return p.x >= 0 && p.y >= 0 && p.x + p.y <= 4.0f; }};
    PhysicsParticleShape_SetPolygon(&cases[2].shape);
    for (b2Vec2 p : {b2Vec2(0, 0), b2Vec2(4, 0), b2Vec2(0, 4)}) PhysicsParticleShape_AddPoint(&cases[2].shape, p);
    // The points alone are not enough when a shape is handed straight to a region delete, so the
    // polygon is finished here; the tests that fill a group from points leave this call out.
    PhysicsParticleShape_Finish(&cases[2].shape);

    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // A grid of particles every 0.5 m, some on the shapes' edges.
        for (int32_t y = -4; y <= 20; ++y)
            for (int32_t x = -4; x <= 20; ++x) Single(0.5f * x, 0.5f * y);
        // Collected in index order, since removal has to close the gaps without reordering the
        // survivors.
        std::vector<b2Vec2> outside;
        int32_t inside = 0;
        for (const b2Vec2& p : s->position) {
            if (c.inside(p - c.at)) ++inside;
            else outside.push_back(p);
        }
        // Keeps the comparison from passing on a region that catches nothing.
        ASSERT_GT(inside, 0) << c.what;
        EXPECT_EQ(PhysicsParticles_DestroyInShape(s, c.shape, b2Transform(c.at, b2Rot(0))), inside) << c.what;
        EXPECT_EQ(Zombies(), inside) << c.what << ": marked, still in the index order until the step";
        PhysicsParticles_RemoveZombies(s);
        ASSERT_EQ(s->position.size(), outside.size()) << c.what;
        for (size_t i = 0; i < outside.size(); ++i) {
            EXPECT_EQ(s->position[i].x, outside[i].x) << c.what << " keeps its order";
            EXPECT_EQ(s->position[i].y, outside[i].y) << c.what << " keeps its order";
        }
    }
}

TEST_F(ParticleLayerTest, ZombiesLeaveAndGroupsKeepTheirSurvivors) {
    s->radius = 0.5f;
    // A half height of 0 still holds the grid row at y = 0. The five particles take indices 0 to
    // 4, and the next group takes 5 to 9.
    const int32_t a = BoxGroup(0, 0, 1.5f, 0, 1);  // five in a row
    const int32_t b = BoxGroup(0, 5, 1.5f, 0, 2);
    ASSERT_EQ(PhysicsParticles_Count(s), 10);
    PhysicsParticles_DestroyParticle(s, 0);
    PhysicsParticles_DestroyParticle(s, 3);
    PhysicsParticles_DestroyParticle(s, 7);
    PhysicsParticles_DestroyParticle(s, 99);  // out of range: nothing
    PhysicsParticles_DestroyParticle(s, -1);
    EXPECT_EQ(PhysicsParticles_Count(s), 10) << "until the step";
    // The step removes the marked particles itself. Group a loses 0 and 3 and shrinks to [0, 3);
    // group b loses 7 and, moved down by two, becomes [3, 7).
    PhysicsParticles_Step(world, 1.0f / 60);
    ASSERT_EQ(PhysicsParticles_Count(s), 7);
    const PhysicsParticleGroup* ga = PhysicsParticles_Group(s, a);
    const PhysicsParticleGroup* gb = PhysicsParticles_Group(s, b);
    EXPECT_EQ(ga->first, 0);
    EXPECT_EQ(ga->last, 3);
    EXPECT_EQ(gb->first, 3);
    EXPECT_EQ(gb->last, 7);
    EXPECT_EQ(Categories(ga->first, ga->last), std::multiset<int32_t>({1, 1, 1}));
}

// A group whose particles are all gone keeps its slot and answers as empty.
TEST_F(ParticleLayerTest, AGroupThatEmptiesKeepsItsSlotAsAnEmptyGroup) {
    s->radius = 0.5f;
    const int32_t a = BoxGroup(0, 0, 1.5f, 1.5f);
    const int32_t b = BoxGroup(20, 0, 1.5f, 1.5f);
    PhysicsParticleShape circle;
    // Radius 5 covers the first box, whose corners are about 2.1 m from the centre, and stays
    // clear of the second one at x = 20.
    PhysicsParticleShape_SetCircle(&circle, 5.0f);
    PhysicsParticles_DestroyInShape(s, circle, b2Transform(b2Vec2_zero, b2Rot(0)));
    PhysicsParticles_Step(world, 1.0f / 60);
    const PhysicsParticleGroup* ga = PhysicsParticles_Group(s, a);
    // The definition's destroyAutomatically was left at its default of true, and the emptied group
    // is kept all the same. Callers can go on using the id until PhysicsParticles_DeleteGroup
    // frees it.
    ASSERT_NE(ga, nullptr) << "the slot stays in use";
    EXPECT_EQ(PhysicsParticles_GroupCount(ga), 0);
    EXPECT_EQ(PhysicsParticles_GroupStats(s, ga).mass, 0.0f);
    EXPECT_EQ(PhysicsParticles_GroupCount(PhysicsParticles_Group(s, b)), 25);
    EXPECT_EQ(BoxGroup(0, 0, 1, 1), 2) << "a new group does not take the emptied slot";
    PhysicsParticles_JoinGroups(s, a, b);  // an empty group takes B's particles
    EXPECT_EQ(PhysicsParticles_GroupCount(PhysicsParticles_Group(s, a)), 25);
    PhysicsParticles_DeleteGroup(s, a);
    EXPECT_EQ(PhysicsParticles_Group(s, a), nullptr);
}

TEST_F(ParticleLayerTest, PolygonsThatCannotBeBuiltBecomeTheOneMetreBox) {
    s->radius = 0.5f;
    PhysicsParticleShape_SetBox(&s->pending.shape, 1.0f, 1.0f);
    // At stride 0.75 a box of half size 1 holds 3 x 3 = 9 particles. The count serves as the mark
    // of the fallback: each bad polygon below must fill exactly as many.
    const int32_t box = PhysicsParticles_GroupCount(PhysicsParticles_Group(s, PhysicsParticles_CreateGroup(s)));
    ASSERT_GT(box, 0);
    struct Case {
        const char* what;
        std::vector<b2Vec2> points;
        const char* report;
    };
    // The reports are the conditions that failed: too few points, no area for points on one line,
    // and two neighbours closer than b2_linearSlop. A refused polygon does not make the group
    // creation fail.
    const Case cases[] = {
        {"no point", {}, "3 <= count && count <= b2_maxPolygonVertices "},
        {"two points", {{0, 0}, {5, 0}}, "3 <= count && count <= b2_maxPolygonVertices "},
        {"a line", {{0, 0}, {5, 0}, {10, 0}}, "area > b2_epsilon "},
        {"two points together", {{0, 0}, {0, 0.001f}, {5, 5}}, "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop "},
    };
    for (const Case& c : cases) {
        output.text.clear();
        PhysicsParticleShape_SetPolygon(&s->pending.shape);
        for (const b2Vec2& p : c.points) PhysicsParticleShape_AddPoint(&s->pending.shape, p);
        const PhysicsParticleGroup* g = PhysicsParticles_Group(s, PhysicsParticles_CreateGroup(s));
        EXPECT_EQ(PhysicsParticles_GroupCount(g), box) << c.what;
        EXPECT_NE(output.text.find(c.report), std::string::npos) << c.what << ": " << output.text;
    }
    PhysicsParticleShape_SetPolygon(&s->pending.shape);
    // Offers twelve points on a circle. The first eight are accepted, and the rest are turned down
    // through the return value.
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(PhysicsParticleShape_AddPoint(&s->pending.shape, b2Vec2(std::cos(i * 0.5f), std::sin(i * 0.5f))), i < 8)
            << "a polygon takes 8 points";
}

TEST_F(ParticleLayerTest, AtTheMaximumCountCreationAnswersMinusOne) {
    PhysicsParticles_SetMaxCount(s, 3);
    // The results are the indices themselves, counting up from 0, so a caller can tell a refusal
    // by -1.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Single(0, 0), i);
    EXPECT_EQ(Single(0, 0), -1);
    // A fill stops at the maximum and says so once.
    output.text.clear();
    PhysicsParticles_SetMaxCount(s, 10);
    s->radius = 0.5f;
    // The box would hold 9 x 9 = 81 particles, but three exist already and the maximum is now 10,
    // so the fill ends after 7. The maximum counts the whole system, not the group.
    const PhysicsParticleGroup* g = PhysicsParticles_Group(s, BoxGroup(0, 0, 3, 3));
    EXPECT_EQ(PhysicsParticles_GroupCount(g), 7);
    EXPECT_EQ(PhysicsParticles_Count(s), 10);
    EXPECT_EQ(LineCount(output, "particle group filled only up to 10 particles (7 in the group) "), 1) << output.text;
    // Lowering the maximum below the count is reported and kept.
    PhysicsParticles_SetMaxCount(s, 5);
    EXPECT_EQ(s->maxCount, 5);
    EXPECT_NE(output.text.find("m_count <= count "), std::string::npos);
    // Ten particles are already over the new maximum of 5. They stay, but no further one can be
    // made.
    EXPECT_EQ(Single(0, 0), -1);
}

// Without a maximum a fill stops at 1,000,000 particles, and a thin shape
// whose grid is far larger than what it holds stops after a bounded search.
TEST_F(ParticleLayerTest, AHugeShapeIsFilledOnlyUpToTheFillLimit) {
    s->radius = 0.05f;
    // At a stride of 0.075 m, a box 100,000 m wide has over a million grid points along one side
    // alone, so the fill must stop by count and cannot first list all points.
    const PhysicsParticleGroup* g = PhysicsParticles_Group(s, BoxGroup(0, 0, 5e4f, 5e4f));
    EXPECT_EQ(PhysicsParticles_GroupCount(g), kParticleFillLimit);
    EXPECT_EQ(LineCount(output, "particle group filled only up to 1000000 particles (1000000 in the group) "), 1);
    PhysicsParticles_DeleteGroup(s, 0);
    // Drops the first fill's particles, so the report checked next comes from the needle alone.
    PhysicsParticles_RemoveZombies(s);
    output.text.clear();
    // A needle: 10^9 m long, thinner than the stride.
    PhysicsParticleShape_SetPolygon(&s->pending.shape);
    // Along its length the needle spans about 1.3 x 10^10 grid rows while holding hardly any
    // point. A limit on particles made would not end this fill; the search itself has to be
    // bounded.
    for (b2Vec2 p : {b2Vec2(0, 0), b2Vec2(0.01f, 0), b2Vec2(0.005f, 1e9f)}) PhysicsParticleShape_AddPoint(&s->pending.shape, p);
    s->pending.position = b2Vec2(0.0001f, 0.0001f);
    PhysicsParticles_CreateGroup(s);
    EXPECT_NE(output.text.find("particle group filled only up to"), std::string::npos) << "the search stopped";
}

TEST_F(ParticleLayerTest, SettingsRefuseWhatTheStepCannotUse) {
    struct Case {
        const char* what;
        void (*set)(PhysicsParticleSystem*);
        const char* report;
    };
    // NaN fails any comparison, so a range test written as two comparisons refuses it too.
    // Infinity is refused as a density although it is greater than 0, so the check covers more
    // than its printed text says.
    const Case cases[] = {
        {"radius 0", [](PhysicsParticleSystem* p) { PhysicsParticles_SetRadius(p, 0.0f); }, "radius > 0.0f && radius < 1e15f "},
        {"radius NaN", [](PhysicsParticleSystem* p) { PhysicsParticles_SetRadius(p, kNaN); }, "radius > 0.0f && radius < 1e15f "},
        {"radius 1e20", [](PhysicsParticleSystem* p) { PhysicsParticles_SetRadius(p, 1e20f); }, "radius > 0.0f && radius < 1e15f "},
        {"density 0", [](PhysicsParticleSystem* p) { PhysicsParticles_SetDensity(p, 0.0f); }, "density > 0.0f "},
        {"density inf", [](PhysicsParticleSystem* p) { PhysicsParticles_SetDensity(p, kInf); }, "density > 0.0f "},
        {"damping -1", [](PhysicsParticleSystem* p) { PhysicsParticles_SetDamping(p, -1.0f); }, "b2IsValid(damping) && damping >= 0.0f "},
        {"gravity scale NaN", [](PhysicsParticleSystem* p) { PhysicsParticles_SetGravityScale(p, kNaN); }, "b2IsValid(gravityScale) "},
        {"max count -1", [](PhysicsParticleSystem* p) { PhysicsParticles_SetMaxCount(p, -1); }, "count >= 0 "},
    };
    for (const Case& c : cases) {
        output.text.clear();
        c.set(s);
        // Compared as a whole, so a setting has to report exactly one line. The checks after it
        // make sure that a refused value changes neither its own field nor another.
        EXPECT_EQ(output.text, std::string(c.report) + "\n") << c.what;
        EXPECT_EQ(s->radius, 1.0f) << c.what;
        EXPECT_EQ(s->density, 1.0f) << c.what;
        EXPECT_EQ(s->damping, 1.0f) << c.what;
        EXPECT_EQ(s->gravityScale, 1.0f) << c.what;
        EXPECT_EQ(s->maxCount, 0) << c.what;
    }
    output.text.clear();
    EXPECT_EQ(PhysicsParticles_Create(s, 0, b2Vec2(kNaN, 0), b2Vec2_zero, {}, 0), -1);
    EXPECT_EQ(PhysicsParticles_Create(s, 0, b2Vec2(0, 0), b2Vec2(0, kInf), {}, 0), -1);
    // One report per refused particle: a bad position and a bad velocity are caught by the same
    // check.
    EXPECT_EQ(LineCount(output, "def.position.IsValid() && def.velocity.IsValid() "), 2);
    s->pending.angle = kNaN;
    // The pose is checked before a slot is taken. This differs from a fill that merely finds no
    // grid point, which does get a group.
    EXPECT_EQ(PhysicsParticles_CreateGroup(s), -1);
    EXPECT_TRUE(s->groups.empty()) << "no slot taken";
}

}  // namespace
