// The motion-planning built-ins through the registry: how they read their
// arguments, the missing-path report, and which instances a grid takes.

#include <cmath>

#include "../Code/ErrorCapture.h"
#include "../Motion/MotionWorld.h"
#include "BuiltinByName.h"
#include "Files/Function/Function_Game.h"
#include "Files/Path/Path_Main.h"
#include "Linux/MessageBoxM.h"
#include "MessageBoxCapture.h"

namespace {

// Built-ins are called by name through the registry in a small world made by Build, with self (and
// other) passed by hand. Results come back as reals and are checked against the mover's position,
// the points of a path asset or the cells of a grid. The family is registered once for the whole
// suite, while the world and the paths are set up anew for each test.
class MotionBuiltinTest : public MotionWorldTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("instance_create", Function_Game_Register); }
    void TearDown() override {
        Path_Init();
        MotionWorldTest::TearDown();
    }
    MessageBoxCapture boxes;  // a refused argument's error box, when there is a display
};

// Path index 3 is never added here and -1 is no index, so each call has to report the path and
// leave its result unset, which reads as NaN.
TEST_F(MotionBuiltinTest, PathBuiltinsReportAMissingPathAndGiveNoResult) {
    CInstance* self = Build(0, 0);
    struct Case {
        const char* name;
        std::vector<Val> args;
    } cases[] = {
        {"mp_linear_path", {3, 50, 0, 4, 0}},
        {"mp_linear_path_object", {3, 50, 0, 4, kWall}},
        {"mp_potential_path", {-1, 50, 0, 4, 2, 0}},
        {"mp_potential_path_object", {3, 50, 0, 4, 2, kWall}},
        {"mp_grid_path", {0, 3, 5, 5, 15, 15, 1}},
    };
    // The grid case passes grid id 0, so a grid has to exist first; the missing path is then what
    // is wrong with that call.
    RealByName("mp_grid_create", {0, 0, 4, 4, 10, 10});
    for (Case& c : cases) {
        // A fresh capture per case keeps one built-in's message from satisfying the check of the
        // next.
        ErrorCapture errors;
        EXPECT_TRUE(std::isnan(RealByName(c.name, std::move(c.args), self))) << c.name << ": no result";
        EXPECT_TRUE(errors.Says("Trying to assign to a non-existing path.")) << c.name;
    }
}

// Self's box covers 0-15 and the soft wall starts at 18, so a step to x = 3 (box 3-18) just
// touches it. Whether x ends at 3 or 0 therefore shows which instances the spot test counted.
TEST_F(MotionBuiltinTest, StepsAndPathsActOnSelfWithTheirSpotTest) {
    CInstance* self = Build(0, 0, {Wall(18, 0, kSoftWall)});
    struct Case {
        const char* name;
        double obj;  // the fourth argument: checkall or an object
        double result;
        float x;
    } cases[] = {
        {"mp_linear_step", 0, 1, 3},                 // the soft wall is not solid
        {"mp_linear_step", 1, 1, 0},                 // every instance counts
        {"mp_linear_step_object", kSoftWall, 1, 0},  // meets the object
        {"mp_linear_step_object", kWall, 1, 3},
        {"mp_potential_step", 1, 1, 0},
        {"mp_potential_step_object", kWall, 1, 3},
    };
    for (const Case& c : cases) {
        // The previous case may have left self at x = 3, so each case starts again from the
        // origin.
        self->SetPosition(0, 0);
        // The goal is 3 away and the step is 4, so the answer is 1 in each case, even where the
        // wall keeps self at 0.
        EXPECT_EQ(RealByName(c.name, {3, 0, 4, c.obj}, self), c.result) << c.name;
        EXPECT_FLOAT_EQ(self->x, c.x) << c.name << " " << c.obj;
    }
    // Self still stands at 3 from the last case; one step of 4 brings it to 7, short of 40.
    EXPECT_EQ(RealByName("mp_linear_step", {40, 0, 4, 0}, self), 0) << "not there yet";

    const int32_t path = Path_Add();
    self->SetPosition(0, 0);
    EXPECT_EQ(RealByName("mp_linear_path", {path, 20, 0, 8, 0}, self), 1);
    // Steps of 8 towards x = 20 give points at 0, 8, 16 and 20.
    EXPECT_EQ(Path_Get(path)->GetCount(), 4);
    // With the soft wall as the obstacle the first step to 8 already overlaps it, so the goal is
    // not reached.
    EXPECT_EQ(RealByName("mp_linear_path_object", {path, 20, 0, 8, kSoftWall}, self), 0);
    EXPECT_EQ(RealByName("mp_potential_path", {path, 20, 0, 8, 0.5, 0}, self), 0) << "factor below 1";
    // Direction 270 points down the room, towards the goal at y = 40, so the potential path needs
    // no turn at its start. Straight down, the box stays left of the wall at 18.
    self->SetDirection(270);
    EXPECT_EQ(RealByName("mp_potential_path_object", {path, 0, 40, 8, 2, kSoftWall}, self), 1);
    EXPECT_FLOAT_EQ(Path_Get(path)->GetPoint(Path_Get(path)->GetCount() - 1).y, 40.0f);

    // The rotation limit of 0 and the look-ahead of 0.5 are both raised to 1, while the step of 45
    // is kept as given.
    RealByName("mp_potential_settings", {0, 45, 0.5, 0});
    const MotionPotentialSettings s = Motion_GetPotentialSettings();
    EXPECT_EQ(s.maxRotation, 1.0f);
    EXPECT_EQ(s.rotationStep, 45.0f);
    EXPECT_EQ(s.ahead, 1.0f);
    EXPECT_FALSE(s.onTheSpot);
}

TEST_F(MotionBuiltinTest, AddInstancesTakesSelfOtherAnIdAnObjectOrEveryInstance) {
    // Mover at (0, 0); walls at (40, 0) and (80, 0); a soft wall at (0, 40). Cells of 20.
    struct Case {
        double obj;
        std::vector<std::pair<int32_t, int32_t>> forbidden;  // the top-left cell of each instance taken
    } cases[] = {
        {-1, {{0, 0}}},
        {-2, {{4, 0}}},                                // other is the second wall
        {kWall, {{2, 0}, {4, 0}}},
        {100003, {{4, 0}}},
        {-3, {{0, 0}, {2, 0}, {4, 0}, {0, 2}}},
        {55, {}},
    };
    for (const Case& c : cases) {
        // The world is rebuilt for each case, so self and other must be looked up again here and
        // not kept across rounds.
        CInstance* self = Build(0, 0, {Wall(40, 0), Wall(80, 0), Wall(0, 40, kSoftWall)});
        CInstance* other = Instance_FindById(100003);
        const double id = RealByName("mp_grid_create", {0, 0, 6, 4, 20, 20});
        CallByName("mp_grid_add_instances", {id, c.obj, 0}, self, other);
        size_t forbidden = 0;
        // Counting over all 24 cells catches a cell blocked by mistake; the loop after it checks
        // that the expected cells are the blocked ones.
        for (int32_t cx = 0; cx < 6; ++cx)
            for (int32_t cy = 0; cy < 4; ++cy) forbidden += RealByName("mp_grid_get_cell", {id, cx, cy}) == -1;
        EXPECT_EQ(forbidden, c.forbidden.size()) << "obj " << c.obj << ": a 16-pixel box on one cell each";
        for (const auto& [cx, cy] : c.forbidden) EXPECT_EQ(RealByName("mp_grid_get_cell", {id, cx, cy}), -1) << c.obj;
        // Each case gets a fresh fixture by hand. SetUp must follow TearDown even after the last
        // case, because the framework runs TearDown once more at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(MotionBuiltinTest, GridBuiltinsFindAPathAroundAWallIntoAPathAsset) {
    Build(0, 0);
    const double id = RealByName("mp_grid_create", {0, 0, 3, 3, 10, 10});
    // The rectangle covers column 1 in rows 0 and 1, leaving the bottom row as the way across.
    CallByName("mp_grid_add_rectangle", {id, 10, 0, 19, 19});
    EXPECT_EQ(RealByName("mp_grid_get_cell", {id, 1, 1}), -1);
    const int32_t path = Path_Add();
    EXPECT_EQ(RealByName("mp_grid_path", {id, path, 5.7, 5, 25, 5, 0}), 1) << "integer start and goal";
    // Without diagonals the route is down two cells, right two and up two: seven cell centres,
    // with the fourth in the bottom row at y = 25.
    EXPECT_EQ(Path_Get(path)->GetCount(), 7);
    EXPECT_FLOAT_EQ(Path_Get(path)->GetPoint(0).x, 5.0f);
    EXPECT_FLOAT_EQ(Path_Get(path)->GetPoint(3).y, 25.0f);
    CallByName("mp_grid_clear_cell", {id, 1, 1});
    // A rectangle of a single pixel still clears the whole cell holding it, here (1, 0), which
    // opens the top row.
    CallByName("mp_grid_clear_rectangle", {id, 10, 0, 10, 0});
    EXPECT_EQ(RealByName("mp_grid_path", {id, path, 5, 5, 25, 5, 0}), 1);
    EXPECT_EQ(Path_Get(path)->GetCount(), 3) << "straight through the cleared cell";
    CallByName("mp_grid_destroy", {id});
    EXPECT_EQ(RealByName("mp_grid_path", {id, path, 5, 5, 25, 5, 0}), 0) << "a bad id";
    // For a destroyed grid the answer is -1, the same as for a forbidden cell, so a caller can't
    // tell the two apart by this value.
    EXPECT_EQ(RealByName("mp_grid_get_cell", {id, 0, 0}), -1);
    // A cell width of 0 is refused with -1 in place of an id.
    EXPECT_EQ(RealByName("mp_grid_create", {0, 0, 3, 3, 0, 10}), -1) << "refused";
    if (Platform_HasDisplay()) {
        EXPECT_TRUE(boxes.Showed("mp_grid_create")) << "the refusal's error box";
    }
}

}  // namespace
