// Script fixtures: defaults, ids, shapes and their points, the convexity check.

#include "PhysicsFixture.h"

namespace {

using PhysicsFixtureTest = PhysicsTest;

TEST_F(PhysicsFixtureTest, ANewFixtureHasTheDefaultMaterialAndTheFirstIdIsOne) {
    PhysicsFixture* f = PhysicsFixture_Create();
    EXPECT_EQ(f->id, 1);
    EXPECT_FLOAT_EQ(f->friction, 0.2f);
    EXPECT_FLOAT_EQ(f->restitution, 0.0f);
    EXPECT_FLOAT_EQ(f->density, 0.0f);
    EXPECT_TRUE(f->awake);
    EXPECT_FALSE(f->kinematic);
    EXPECT_FALSE(f->sensor);
    EXPECT_EQ(f->group, 0);
    EXPECT_EQ(f->shape, PhysicsShape::None);
    // Deleting reports whether the id existed, so the second call gives false. The next fixture
    // takes id 2 even though 1 is free again.
    EXPECT_TRUE(PhysicsFixture_Delete(1));
    EXPECT_FALSE(PhysicsFixture_Delete(1));
    EXPECT_EQ(PhysicsFixture_Create()->id, 2) << "ids are never reused";
}

TEST_F(PhysicsFixtureTest, PolygonPointsPassTheConvexityCheckOnlyClockwiseOnScreen) {
    struct Case {
        const char* name;
        std::vector<b2Vec2> points;
        int failsAt;  // index of the first refused point, -1 none
    };
    // The check starts with the third point and needs a positive turn between the last two edges,
    // with y pointing down. The dart's third point turns by 2 * 0.5 - 0 * -1 = 1 and passes; its
    // fourth gives -1 * 1.5 - 0.5 * 0 = -1.5 and is refused. Collinear points give 0, which is
    // refused as well.
    const Case cases[] = {
        {"clockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, -1},
        {"anti-clockwise square", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 2},
        {"concave dart", {{0, 0}, {2, 0}, {1, 0.5f}, {1, 2}}, 3},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, 2},
    };
    for (const Case& c : cases) {
        output.text.clear();
        PhysicsFixture* f = PhysicsFixture_Create();
        PhysicsFixture_SetPolygonShape(f);
        int failed = -1;
        // Stops at the first refusal, so the index and the point count both describe that point.
        for (size_t i = 0; i < c.points.size() && failed < 0; ++i)
            if (!PhysicsFixture_AddPoint(f, c.points[i].x, c.points[i].y)) failed = static_cast<int>(i);
        EXPECT_EQ(failed, c.failsAt) << c.name;
        if (failed >= 0) {
            EXPECT_EQ(f->pointCount, failed + 1) << c.name << ": the refused point stays";
            EXPECT_NE(LastError().find("ERROR: The polygon shape for fixture " + std::to_string(f->id) +
                                       " is concave or ordered anti-clockwise"),
                      std::string::npos)
                << c.name;
        }
        // Clears the error so that the next row cannot match this row's report.
        ClearErrors();
    }
}

TEST_F(PhysicsFixtureTest, APolygonRefusesANinthPointAndAChainGrowsPastEight) {
    PhysicsFixture* polygon = PhysicsFixture_Create();
    PhysicsFixture_SetPolygonShape(polygon);
    PhysicsFixture* chain = PhysicsFixture_Create();
    PhysicsFixture_SetChainShape(chain, false);
    for (int i = 0; i < 8; ++i) {
        // Growing angles with y pointing down go round clockwise on screen, so the eight points of
        // this octagon pass the convexity check.
        const float a = static_cast<float>(i) * 2.0f * kPhysicsPi / 8.0f;
        ASSERT_TRUE(PhysicsFixture_AddPoint(polygon, std::cos(a), std::sin(a))) << i;
        ASSERT_TRUE(PhysicsFixture_AddPoint(chain, static_cast<float>(i), 0.0f));
    }
    EXPECT_EQ(chain->pointCapacity, 8);
    EXPECT_FALSE(PhysicsFixture_AddPoint(polygon, 0.0f, 0.0f));
    EXPECT_EQ(polygon->pointCount, 8);
    EXPECT_EQ(LastError(), "") << "a ninth point is refused without the convexity report";
    EXPECT_TRUE(PhysicsFixture_AddPoint(chain, 8.0f, 0.0f));
    EXPECT_EQ(chain->pointCount, 9);
    // The chain's ninth point raises its room from 8 to 12, while the polygon stays at the
    // library's limit of eight.
    EXPECT_EQ(chain->pointCapacity, 12);
}

TEST_F(PhysicsFixtureTest, ANewShapeDropsThePointsAndOnlyPolygonsAndChainsTakePoints) {
    PhysicsFixture* f = PhysicsFixture_Create();
    PhysicsFixture_SetChainShape(f, true);
    PhysicsFixture_AddPoint(f, 0, 0);
    PhysicsFixture_AddPoint(f, 1, 0);
    PhysicsFixture_SetPolygonShape(f);
    EXPECT_EQ(f->pointCount, 0);
    EXPECT_EQ(f->pointCapacity, 8);
    PhysicsFixture_SetEdgeShape(f, 0, 0, 1, 1);
    // An edge is stored as two points with room for just two, and it replaces the polygon's room
    // for eight.
    EXPECT_EQ(f->pointCount, 2);
    EXPECT_EQ(f->pointCapacity, 2);
    // The plus sign turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one list.
    for (auto set : {+[](PhysicsFixture* x) { PhysicsFixture_SetCircleShape(x, 1); },
                     +[](PhysicsFixture* x) { PhysicsFixture_SetBoxShape(x, 1, 1); },
                     +[](PhysicsFixture* x) { PhysicsFixture_SetEdgeShape(x, 0, 0, 1, 0); }}) {
        set(f);
        EXPECT_FALSE(PhysicsFixture_AddPoint(f, 2, 2));
    }
}

}  // namespace
