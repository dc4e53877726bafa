// Instance commands: destroy, change, counts, snapping, wrapping, contact and bounce.

#include "StepDriver.h"

namespace {

// Runs the instance commands on a small real room and checks the instance fields, the script codes
// that ran and the last error text. Each test first calls Build, which registers three objects
// sharing one 16 x 16 sprite, loads a single room with the given instances and starts the game.
// The tests then call the Command functions directly, without running a step, so queued changes
// stay queued until a test calls UpdateActiveLists.
class CommandTest : public StepTest {
protected:
    // Object 0 the mover, object 1 a solid 16 x 16 wall, object 2 a child of the wall.
    void Build(std::vector<InstanceRec> instances) {
        // The last number of each entry is the code that Codes() reports: 1 for the destroy event,
        // 2 for the create event.
        CObject* mover = AddObject(-1, {{EVENT_DESTROY, 0, 1}, {EVENT_CREATE, 0, 2}});
        CObject* wall = AddObject();
        CObject* child = AddObject(wall->m_Index);
        mover->m_SpriteIndex = wall->m_SpriteIndex = child->m_SpriteIndex = 0;
        wall->m_Flags |= kObjectFlagSolid;
        child->m_Flags |= kObjectFlagSolid;
        LoadRooms({Room(std::move(instances))});
        StartGame();
        // Drops any create code that ran while the game started, so a test sees just the events
        // its own commands cause.
        CodeRuns().clear();
    }
};

TEST_F(CommandTest, DestroyTwiceRunsDestroyOnceAndChangeIntoTheSameObjectDoesNothing) {
    Build({InstanceRec{.id = 100001}});
    CInstance* i = Instance_FindById(100001);
    Command_ChangeInstance(i, 0, true);
    EXPECT_TRUE(CodeRuns().empty());
    EXPECT_EQ(g_ObjectChangeQueue.count, 0);
    Command_DestroyInstance(i);
    Command_DestroyInstance(i);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1}));
    EXPECT_TRUE(i->m_Marked);
    // The destroyed instance is still in memory and marked, but it no longer counts.
    EXPECT_EQ(Command_InstanceNumber(0), 0);
}

TEST_F(CommandTest, InstanceNumberCountsChildrenAndInstancesChangingIntoTheObject) {
    Build({InstanceRec{.object = 1, .id = 100001}, InstanceRec{.object = 2, .id = 100002},
           InstanceRec{.object = 0, .id = 100003}});
    // 100001 is a wall itself and 100002 is a child of the wall, hence 2.
    EXPECT_EQ(Command_InstanceNumber(1), 2);
    EXPECT_EQ(Command_InstanceNumber(2), 1);
    EXPECT_EQ(Command_InstanceNumber(kTargetAll), 3);
    EXPECT_EQ(Command_InstanceNumber(100003), 1);
    EXPECT_EQ(Command_InstanceNumber(55), 0);
    Command_ChangeInstance(Instance_FindById(100003), 2, false);
    EXPECT_EQ(Command_InstanceNumber(2), 2) << "waiting in the object-change queue";
    // Applying the queue must not count the changed instance twice: the total stays 2.
    UpdateActiveLists();
    EXPECT_EQ(Command_InstanceNumber(2), 2);
    EXPECT_EQ(Command_InstanceNumber(0), 0);
}

TEST_F(CommandTest, SnapRoundsHalvesToEvenAndWrapNeedsSpeed) {
    Build({InstanceRec{.x = 24, .id = 100001}});
    CInstance* i = Instance_FindById(100001);
    // 24 / 16 is 1.5 and goes up to 2, giving 32; below, 8 / 16 is 0.5 and goes down to 0.
    Command_MoveSnap(i, 16, 0);
    EXPECT_EQ(i->x, 32.0f);
    i->SetPosition(8, 5);
    Command_MoveSnap(i, 16, 0);
    EXPECT_EQ(i->x, 0.0f);
    EXPECT_EQ(i->y, 5.0f) << "v 0 leaves y";

    i->SetPosition(-5, 10);
    Command_MoveWrap(i, true, true);
    EXPECT_EQ(i->x, -5.0f) << "h speed 0 never wraps";
    i->SetHSpeed(-1);
    Command_MoveWrap(i, true, false);
    // The wrap adds the room width plus the sprite width: -5 + 640 + 16 = 651.
    EXPECT_EQ(i->x, 640.0f - 5.0f + 16.0f);
}

TEST_F(CommandTest, MoveContactStopsBeforeTheWallAndNeverMovesFromInsideIt) {
    Build({InstanceRec{.x = 0, .y = 0, .object = 0, .id = 100001}, InstanceRec{.x = 40, .y = 0, .object = 1, .id = 100002}});
    CInstance* i = Instance_FindById(100001);
    Command_MoveContact(i, 0.0f, 0.0f, false);
    EXPECT_FLOAT_EQ(i->x, 24.0f) << "right edge 39 next to the wall's 40";
    i->SetPosition(30, 0);
    // At x 30 the box spans 30 to 45 and already overlaps the wall, so there is no contact to move
    // to.
    Command_MoveContact(i, 0.0f, 0.0f, false);
    EXPECT_FLOAT_EQ(i->x, 30.0f);
}

TEST_F(CommandTest, MoveOutsideTakesAtMostMaxDistanceSteps) {
    Build({InstanceRec{.x = 30, .y = 0, .object = 0, .id = 100001}, InstanceRec{.x = 40, .y = 0, .object = 1, .id = 100002}});
    CInstance* i = Instance_FindById(100001);
    // Three steps reach x 27, where the right edge 42 is still inside the wall: the call fails but
    // keeps the movement.
    EXPECT_FALSE(Command_MoveOutside(i, 180.0f, 3.0f, true));
    EXPECT_NEAR(i->x, 27.0f, 1e-4);
    EXPECT_TRUE(Command_MoveOutside(i, 180.0f, 10.0f, true));
    EXPECT_NEAR(i->x, 24.0f, 1e-4);
}

TEST_F(CommandTest, BounceIntoACornerReversesBothSpeedsAndAFreeAdvancedBounceChangesNothing) {
    // A wall diagonally ahead only.
    Build({InstanceRec{.x = 0, .y = 0, .object = 0, .id = 100001}, InstanceRec{.x = 20, .y = 20, .object = 1, .id = 100002}});
    CInstance* i = Instance_FindById(100001);
    i->SetHSpeed(8);
    i->SetVSpeed(8);
    // Moving by 8 along one axis alone misses the wall; only both together, to (8, 8), overlap it,
    // so both speeds turn.
    Command_MoveBounce(i, false, false);
    EXPECT_EQ(i->hspeed, -8.0f);
    EXPECT_EQ(i->vspeed, -8.0f);

    i->SetPosition(200, 200);
    i->SetSpeed(4);
    i->SetDirection(90);
    Command_MoveBounce(i, true, false);
    EXPECT_FLOAT_EQ(i->direction, 90.0f);
    EXPECT_FLOAT_EQ(i->speed, 4.0f);
}

TEST_F(CommandTest, CreateAndChangeReportMissingObjects) {
    Build({});
    EXPECT_EQ(Command_CreateInstance(42, 0, 0), nullptr);
    EXPECT_EQ(LastError().find("Creating instance for non-existing object: 42") != std::string::npos, true);
    ClearErrors();
    CInstance* made = Command_CreateInstance(0, 5, 5);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{2}));
    EXPECT_TRUE(made->m_CreateDone);
    Command_ChangeInstance(made, 42, true);
    EXPECT_NE(LastError().find("Asking to change into non-existing object: 42"), std::string::npos);
    EXPECT_EQ(made->object_index, 0);
}

}  // namespace
