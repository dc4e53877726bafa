// Stepping toward a goal and planning paths around walls: the straight and the
// steering planner, the potential settings, and the bounds on planned paths.

#include <algorithm>
#include <cmath>
#include <limits>

#include "MotionWorld.h"

namespace {

using Planning = MotionWorldTest;

// The smallest turn between two directions, degrees.
double Turn(double a, double b) {
    // Folds the difference so that it never exceeds 180: 350 and 10 differ by 340, which becomes
    // 20.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// A ring of eight solid walls touching a 16 x 16 box at (x, y) on every side.
std::vector<InstanceRec> RingAround(int32_t x, int32_t y) {
    std::vector<InstanceRec> ring;
    // At an offset of 16 a wall's box ends right beside the box in the middle without overlapping
    // it. The centre offset is left out, or the mover would start inside a wall.
    for (int32_t dx : {-16, 0, 16})
        for (int32_t dy : {-16, 0, 16})
            if (dx != 0 || dy != 0) ring.push_back(Wall(x + dx, y + dy));
    return ring;
}

TEST_F(Planning, PointDirectionCountsCounterClockwiseWithYDown) {
    // With y growing downward, a target at y = -10 is above and gives 90. Two equal points have no
    // direction and give 0.
    struct Case {
        double x2, y2;
        float degrees;
    } cases[] = {{10, 0, 0}, {0, -10, 90}, {-10, 0, 180}, {0, 10, 270}, {10, -10, 45}, {10, 10, 315}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Motion_PointDirection(0, 0, c.x2, c.y2), c.degrees) << c.x2 << "," << c.y2;
}

TEST_F(Planning, LinearStepMovesOntoAGoalWithinReachAndBySpeedOtherwise) {
    struct Case {
        double goalX, goalY, speed;
        float x, y, direction;
        bool reached;
    } cases[] = {
        {3, 0, 4, 3, 0, 0, true},     // within reach: onto the goal
        {3, 0, 3, 3, 0, 0, true},     // exactly the speed away
        {3, 0, 2, 2, 0, 0, false},    // two pixels along the line
        {0, -3, 2, 0, -2, 90, false}, // upward
        {-6, 8, 5, -3, 4, 233.13011f, false},
    };
    // The result tells whether the goal was reached, not whether the instance moved: the last
    // three cases move and still return false. In the last one the goal is 10 pixels away, so a
    // speed of 5 goes halfway, to (-3, 4).
    for (const Case& c : cases) {
        CInstance* m = Build(0, 0);
        EXPECT_EQ(Motion_LinearStep(m, c.goalX, c.goalY, c.speed, kTargetAll, false), c.reached) << c.goalX << "," << c.goalY;
        EXPECT_FLOAT_EQ(m->x, c.x);
        EXPECT_FLOAT_EQ(m->y, c.y);
        EXPECT_NEAR(m->direction, c.direction, 1e-3);
        TearDown();
        SetUp();
    }
}

TEST_F(Planning, AnOccupiedGoalWithinReachIsReachedWithoutMoving) {
    struct Case {
        int32_t wallObject;
        int32_t obj;
        bool checkAll;
        float x;  // where the mover ends; true either way
    } cases[] = {
        {kWall, kTargetAll, false, 0},      // a solid wall blocks the solid test
        {kSoftWall, kTargetAll, false, 3},  // a wall that is not solid does not
        {kSoftWall, kTargetAll, true, 0},   // but does when every instance counts
        {kSoftWall, kSoftWall, true, 0},    // the object form meets it
        {kSoftWall, kWall, true, 3},        // an object that is not there
    };
    // The walls start at 18 and the mover at 3 would end there, so they share a single column of
    // pixels. The step returns true even when that stops it, so a caller can't take true to mean
    // that the instance stands on the goal.
    for (const Case& c : cases) {
        CInstance* m = Build(0, 0, {Wall(18, 0, c.wallObject)});  // the mover at 3 would cover 3..18
        EXPECT_TRUE(Motion_LinearStep(m, 3, 0, 4, c.obj, c.checkAll));
        EXPECT_FLOAT_EQ(m->x, c.x) << "wall object " << c.wallObject << ", obj " << c.obj;
        TearDown();
        SetUp();
    }
}

TEST_F(Planning, LinearPathRecordsTheWalkUpToAWallAndLeavesTheInstanceWhereItWas) {
    CInstance* m = Build(0, 0, {Wall(40, 0)});
    // An unusual direction, so that the check after the walk shows it was put back and not just
    // reset to 0.
    m->SetDirection(123);
    CPath path;
    path.SetKind(kPathKindSmooth);
    EXPECT_FALSE(Motion_LinearPath(m, &path, 100, 0, 4, kTargetAll, false));
    using P = std::pair<float, float>;
    EXPECT_EQ(Points(path), (std::vector<P>{{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {20, 0}, {24, 0}}))
        << "at 24 the box ends at 39, next to the wall";
    EXPECT_EQ(path.GetKind(), kPathKindStraight);
    EXPECT_FALSE(path.GetClosed());
    EXPECT_FLOAT_EQ(path.GetPoint(3).speed, 100.0f);
    EXPECT_FLOAT_EQ(m->x, 0.0f);
    EXPECT_FLOAT_EQ(m->direction, 123.0f);

    // Uses the same path object again: the earlier points have to go. The last step is shorter,
    // since only 4 pixels remain at 16 and the walk ends on the goal itself.
    EXPECT_TRUE(Motion_LinearPath(m, &path, 20, 0, 8, kTargetAll, false));
    EXPECT_EQ(Points(path), (std::vector<P>{{0, 0}, {8, 0}, {16, 0}, {20, 0}}));
    EXPECT_FLOAT_EQ(m->x, 0.0f);
}

TEST_F(Planning, SettingsBelowOneBecomeOne) {
    struct Case {
        double rotation, step, ahead;
        bool onTheSpot;
        MotionPotentialSettings stored;
    } cases[] = {
        {0.5, 0, 0, false, {1, 1, 1, false}},
        {45, 5, 2, true, {45, 5, 2, true}},
        {-3, std::numeric_limits<double>::quiet_NaN(), 1, true, {1, 1, 1, true}},
    };
    // The NaN case rules out a plain test for less than 1, which is false for NaN and would let it
    // through.
    for (const Case& c : cases) {
        Motion_PotentialSettings(c.rotation, c.step, c.ahead, c.onTheSpot);
        const MotionPotentialSettings s = Motion_GetPotentialSettings();
        EXPECT_EQ(s.maxRotation, c.stored.maxRotation);
        EXPECT_EQ(s.rotationStep, c.stored.rotationStep);
        EXPECT_EQ(s.ahead, c.stored.ahead);
        EXPECT_EQ(s.onTheSpot, c.stored.onTheSpot);
    }
}

TEST_F(Planning, PotentialStepTurnsAtMostTheMaximumRotationPerStep) {
    CInstance* m = Build(100, 100);
    m->SetDirection(180);  // facing away from the goal
    // Directions are tried around the goal's direction, here 0. Both 150 and 210 lie within 30
    // degrees of 180, so the result also fixes that the minus side is tried first. Facing 210
    // means left and down, hence y = 100 + 4 x 0.5 = 102.
    EXPECT_FALSE(Motion_PotentialStep(m, 300, 100, 4, kTargetAll, false));
    EXPECT_FLOAT_EQ(m->direction, 210.0f) << "the goal's direction minus 150 is the first within 30 degrees";
    EXPECT_NEAR(m->x, 100 - 4 * std::cos(30 * M_PI / 180), 1e-4);
    EXPECT_NEAR(m->y, 102.0, 1e-4);
    // At 30 degrees a step, the half turn takes at least six steps, so twelve more leave room to
    // finish it.
    for (int step = 0; step < 12; ++step) {
        const double before = m->direction;
        Motion_PotentialStep(m, 300, 100, 4, kTargetAll, false);
        EXPECT_LE(Turn(before, m->direction), 30.0 + 1e-3) << "step " << step;
    }
    EXPECT_LT(Turn(m->direction, Motion_PointDirection(m->x, m->y, 300, 100)), 10.0) << "facing the goal after the turn";
}

TEST_F(Planning, WithEveryDirectionBlockedTheStepTurnsOnTheSpotOnlyWhenAsked) {
    struct Case {
        bool walledIn;
        double ahead;
        bool onTheSpot;
        float direction;
    } cases[] = {
        {true, 3, true, 30},
        {true, 3, false, 0},
        {false, 1e300, true, 30},  // a look-ahead beyond any position is never free
    };
    for (const Case& c : cases) {
        CInstance* m = Build(100, 100, c.walledIn ? RingAround(100, 100) : std::vector<InstanceRec>{});
        // The settings are given in full so that the expected turn doesn't depend on the defaults.
        // The mover faces 0, which is also the goal's direction, so the change to 30 is a turn by
        // the maximum rotation and not a turn toward the goal.
        Motion_PotentialSettings(30, 10, c.ahead, c.onTheSpot);
        EXPECT_FALSE(Motion_PotentialStep(m, 300, 100, 4, kTargetAll, false));
        EXPECT_FLOAT_EQ(m->direction, c.direction);
        EXPECT_FLOAT_EQ(m->x, 100.0f);
        EXPECT_FLOAT_EQ(m->y, 100.0f);
        TearDown();
        SetUp();
    }
}

TEST_F(Planning, PotentialStepsSteerAroundABlockToTheGoal) {
    // The three walls form a block from y = 84 to 131, so the mover has to leave its row well
    // behind to get past.
    CInstance* m = Build(0, 100, {Wall(60, 100), Wall(60, 116), Wall(60, 84)});
    bool reached = false;
    // The direct way would take about 38 steps; the bound ends the test if the mover circles
    // without arriving.
    for (int step = 0; step < 300 && !reached; ++step) {
        reached = Motion_PotentialStep(m, 150, 100, 4, kTargetAll, false);
        ASSERT_TRUE(ClearOfWalls(m)) << "step " << step;
    }
    EXPECT_TRUE(reached);
    EXPECT_FLOAT_EQ(m->x, 150.0f);
    EXPECT_FLOAT_EQ(m->y, 100.0f);
}

TEST_F(Planning, PotentialPathRefusesAFactorBelowOneAndLeavesThePath) {
    CInstance* m = Build(0, 0);
    CPath path;
    path.AddPoint(7, 7, 50);
    EXPECT_FALSE(Motion_PotentialPath(m, &path, 100, 0, 4, 0.5, kTargetAll, false));
    EXPECT_EQ(Points(path), (std::vector<std::pair<float, float>>{{7, 7}}));
    // A factor of 1 allows no detour, yet the straight walk of 20 pixels is not longer than the
    // distance and succeeds.
    EXPECT_TRUE(Motion_PotentialPath(m, &path, 20, 0, 8, 1, kTargetAll, false));
    EXPECT_EQ(Points(path), (std::vector<std::pair<float, float>>{{0, 0}, {8, 0}, {16, 0}, {20, 0}}));
}

TEST_F(Planning, PotentialPathToAnEnclosedGoalFailsByLengthOrByStalls) {
    {
        SCOPED_TRACE("the mover walks until the path is longer than factor times the distance");
        CInstance* m = Build(100, 100, RingAround(300, 100));
        CPath path;
        EXPECT_FALSE(Motion_PotentialPath(m, &path, 308, 108, 4, 2, kTargetAll, false));
        const double longest = 2 * std::hypot(208.0, 8.0);
        const bool tooLong = path.GetLength() > longest;
        const auto points = Points(path);
        const size_t stall = kMotionPathMaxStalls + 2;  // the same point 102 times in a row
        // The size is tested first, because stepping back 102 points from the end of a shorter
        // vector would be invalid.
        const bool stalled = points.size() >= stall &&
                             std::all_of(points.end() - stall, points.end(), [&](auto p) { return p == points.back(); });
        EXPECT_TRUE(tooLong || stalled) << path.GetLength();
        // The limit may be passed by the one step that breaks it, 4 pixels here, plus a little for
        // float rounding.
        EXPECT_LE(path.GetLength(), longest + 4.001);
        EXPECT_FLOAT_EQ(m->x, 100.0f);
        EXPECT_FLOAT_EQ(m->y, 100.0f);
    }
    TearDown();
    SetUp();
    {
        SCOPED_TRACE("a walled-in mover turns on the spot: 101 steps without progress");
        CInstance* m = Build(100, 100, RingAround(100, 100));
        CPath path;
        EXPECT_FALSE(Motion_PotentialPath(m, &path, 300, 100, 4, 2, kTargetAll, false));
        // The start point plus 101 steps that all stay on the same spot.
        EXPECT_EQ(path.GetCount(), 1 + kMotionPathMaxStalls + 1);
        EXPECT_FLOAT_EQ(path.GetLength(), 0.0f);
        EXPECT_FLOAT_EQ(m->direction, 0.0f) << "restored after turning on the spot";
    }
}

// A tiny speed (or a factor that never limits the length) would take a million
// steps: the planners stop at their step bound, fail and restore the instance.
TEST_F(Planning, PlannedPathsStopAtTheirStepBound) {
    CInstance* m = Build(100, 100);
    CPath path;
    // 1000 pixels at 0.001 a step would be a million steps.
    EXPECT_FALSE(Motion_LinearPath(m, &path, 1100, 100, 1e-3, kTargetAll, false));
    EXPECT_EQ(path.GetCount(), kMotionPathMaxSteps);
    EXPECT_FLOAT_EQ(m->x, 100.0f);
    EXPECT_FALSE(Motion_PotentialPath(m, &path, 1100, 100, 1e-3, 1e9, kTargetAll, false));
    // One point more than the linear planner: there the start counts toward the bound, here it
    // comes on top. The factor of 1e9 keeps the length limit from ending the search first.
    EXPECT_EQ(path.GetCount(), kMotionPathMaxSteps + 1);
    EXPECT_FLOAT_EQ(m->x, 100.0f);
    EXPECT_FLOAT_EQ(m->y, 100.0f);
}

TEST_F(Planning, GoalsAndSpeedsThatAreNoNumbersOrBeyondAnyPositionMoveNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y, speed, factor;
    } cases[] = {{nan, 0, 4, 2}, {0, inf, 4, 2}, {1e300, 0, 4, 2}, {0, -1e39, 4, 2}, {50, 0, nan, 2}, {50, 0, inf, 2}, {50, 0, 4, nan}, {50, 0, 4, inf}};
    // One world serves all the cases, because none of them may move the mover.
    CInstance* m = Build(10, 10);
    for (const Case& c : cases) {
        CPath path;
        path.AddPoint(1, 2, 3);
        // Only the potential path takes a factor. In the cases where just the factor is bad, goal
        // and speed are fine and the other three calls would really move the mover or rewrite the
        // path.
        if (!std::isnan(c.factor) && !std::isinf(c.factor)) {
            EXPECT_FALSE(Motion_LinearStep(m, c.x, c.y, c.speed, kTargetAll, false));
            EXPECT_FALSE(Motion_PotentialStep(m, c.x, c.y, c.speed, kTargetAll, false));
            EXPECT_FALSE(Motion_LinearPath(m, &path, c.x, c.y, c.speed, kTargetAll, false));
        }
        EXPECT_FALSE(Motion_PotentialPath(m, &path, c.x, c.y, c.speed, c.factor, kTargetAll, false));
        EXPECT_EQ(path.GetCount(), 1) << "the path is left as it was";
        EXPECT_FLOAT_EQ(m->x, 10.0f);
        EXPECT_FLOAT_EQ(m->y, 10.0f);
        EXPECT_FALSE(std::isnan(m->direction));
    }
}

}  // namespace
