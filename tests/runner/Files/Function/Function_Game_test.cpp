// The Game family through the registry: instance queries and their ties,
// creating, copying and destroying, activation, room-change requests, aiming
// the motion at a point and the registration order.

#include "Files/Function/Function_Game.h"

#include <cmath>

#include "../Code/ErrorCapture.h"
#include "../Run/StepDriver.h"
#include "BuiltinByName.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

namespace {

// What the queries answer when no instance fits; passed as a target, instance_exists answers 0 for
// it.
constexpr double kNoone = -4;

// Each test calls Build with the instances of room 0 before anything else, then drives built-ins
// by name and reads instances back through Id. Event code is not judged by its effects: the code
// numbers that ran are recorded, and Codes() lists them. Activation changes are settled by
// UpdateActiveLists, so a test can look at the state both before and after that pass.
class GameBuiltinTest : public StepTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("instance_create", Function_Game_Register); }

    // Object 0: Destroy runs code 1, Create code 2; object 1 a child of 0;
    // object 2 unrelated. All three have the 16 x 16 box sprite. Rooms 0 to 2.
    void Build(std::vector<InstanceRec> instances) {
        // The order of the AddObject calls fixes the indexes 0, 1 and 2 that the tests use as
        // targets, and the child takes its parent's index from the first.
        CObject* base = AddObject(-1, {{EVENT_DESTROY, 0, 1}, {EVENT_CREATE, 0, 2}});
        CObject* child = AddObject(base->m_Index);
        CObject* other = AddObject();
        base->m_SpriteIndex = child->m_SpriteIndex = other->m_SpriteIndex = 0;
        LoadRooms({Room(std::move(instances)), Room({}), Room({})});
        Room_SetLastInstanceId(100010);  // new instances take ids above the room's
        StartGame();
        // Drops whatever event code ran while the game started, so Codes() shows just what the
        // test's own calls set off.
        CodeRuns().clear();
    }
    static CInstance* Id(int32_t id) { return Instance_FindById(id); }
};

// Seen from (0, 0) the three instances are all 10 away, so nearest and furthest must both give the
// first one walked.
TEST_F(GameBuiltinTest, NearestAndFurthestTakeTheFirstInWalkOrderOnATie) {
    Build({InstanceRec{.x = 10, .y = 0, .object = 0, .id = 100001}, InstanceRec{.x = -10, .y = 0, .object = 1, .id = 100002},
           InstanceRec{.x = 0, .y = 10, .object = 2, .id = 100003}});
    EXPECT_EQ(RealByName("instance_nearest", {0, 0, kTargetAll}), 100001);
    EXPECT_EQ(RealByName("instance_furthest", {0, 0, kTargetAll}), 100001);
    EXPECT_EQ(RealByName("instance_nearest", {0, 0, 0}), 100001) << "the object's list, its child included";
    // Instance 100002 belongs to object 1, yet a search for object 0 finds it: it is 1 away,
    // against 19 for 100001.
    EXPECT_EQ(RealByName("instance_nearest", {-9, 0, 0}), 100002);
    // From (-9, 0) the distances are 19, 1 and about 13.5, so here the furthest is decided without
    // a tie.
    EXPECT_EQ(RealByName("instance_furthest", {-9, 0, kTargetAll}), 100001);
    EXPECT_EQ(RealByName("instance_nearest", {0, 0, 100003}), kNoone) << "an id finds nothing";
    EXPECT_EQ(RealByName("instance_nearest", {0, 0, 55}), kNoone);
    // The flag is set directly, without a pass over the lists, so the query itself has to check
    // it.
    Id(100001)->m_Deactivated = true;
    EXPECT_EQ(RealByName("instance_nearest", {0, 0, kTargetAll}), 100002) << "deactivated instances are skipped";
    Id(100001)->m_Deactivated = false;
}

// The last argument of the collision queries asks to leave out self. The boxes cover 0-15 and
// 100-115 on both axes.
TEST_F(GameBuiltinTest, CollisionQueriesSkipSelfWhenAskedEvenByItsOwnId) {
    Build({InstanceRec{.x = 0, .y = 0, .object = 0, .id = 100001}, InstanceRec{.x = 100, .y = 100, .object = 2, .id = 100002}});
    CInstance* self = Id(100001);
    // With the flag set, self is left out even though its own id is the target; the same call
    // without the flag finds it.
    EXPECT_EQ(RealByName("collision_point", {5, 5, 100001, 0, 1}, self), kNoone);
    EXPECT_EQ(RealByName("collision_point", {5, 5, 100001, 0, 0}, self), 100001);
    EXPECT_EQ(RealByName("collision_point", {5, 5, kTargetAll, 0, 1}, self), kNoone);
    EXPECT_EQ(RealByName("collision_rectangle", {90, 90, 200, 200, kTargetAll, 0, 1}, self), 100002);
    EXPECT_EQ(RealByName("collision_circle", {108, 108, 3, 2, 0, 0}, self), 100002);
    // The line runs at y = 8 from -50 to 50 and crosses self's box with both ends outside it.
    EXPECT_EQ(RealByName("collision_line", {-50, 8, 50, 8, 0, 0, 0}, self), 100001);
    EXPECT_EQ(RealByName("collision_point", {5, 5, -1, 0, 0}, self), kNoone) << "self as a target finds nothing";
    EXPECT_EQ(RealByName("instance_position", {105, 105, 2}), 100002);
    // The same -1 that finds nothing in collision_point is turned into self's id by
    // position_meeting, so the two don't treat the target alike.
    EXPECT_EQ(RealByName("position_meeting", {5, 5, -1}, self), 1) << "-1 stands for self's id";
    EXPECT_EQ(RealByName("position_empty", {50, 50}), 1);
    EXPECT_EQ(RealByName("position_empty", {5, 5}), 0);
    // The test is made with self's box placed at (95, 95), covering 95-110, which overlaps the
    // other's 100-115. Self's position must be restored afterwards.
    EXPECT_EQ(RealByName("instance_place", {95, 95, 2}, self), 100002);
    EXPECT_EQ(self->x, 0.0f) << "moved back";
}

// Of four instances the first is marked and the second deactivated, so counting starts at 100003
// and ends with 100004.
TEST_F(GameBuiltinTest, InstanceFindCountsOnlyLiveActiveInstancesInWalkOrder) {
    Build({InstanceRec{.object = 0, .id = 100001}, InstanceRec{.object = 0, .id = 100002},
           InstanceRec{.object = 1, .id = 100003}, InstanceRec{.object = 2, .id = 100004}});
    Id(100001)->m_Marked = true;
    Id(100002)->m_Deactivated = true;
    EXPECT_EQ(RealByName("instance_find", {kTargetAll, 0}), 100003) << "destroyed and deactivated heads are skipped";
    EXPECT_EQ(RealByName("instance_find", {kTargetAll, 1}), 100004);
    EXPECT_EQ(RealByName("instance_find", {kTargetAll, 2}), kNoone);
    EXPECT_EQ(RealByName("instance_find", {kTargetAll, -1}), kNoone);
    EXPECT_EQ(RealByName("instance_find", {0, 0}), 100003) << "the child counts for its parent";
    // A target that is an instance id acts as a list of one: index 0 gives the instance and index
    // 1 nothing.
    EXPECT_EQ(RealByName("instance_find", {100004, 0}), 100004);
    EXPECT_EQ(RealByName("instance_find", {100004, 1}), kNoone);
    // Looking up by id gives no way round the mark: a destroyed instance isn't found that way
    // either.
    EXPECT_EQ(RealByName("instance_find", {100001, 0}), kNoone);
    EXPECT_EQ(RealByName("instance_number", {kTargetAll}), 2);
    // Both flags are put back, so the world is torn down in the state Build left it in.
    Id(100001)->m_Marked = false;
    Id(100002)->m_Deactivated = false;
}

// The room's lists change in UpdateActiveLists, but a script asking in between must already see
// the new state. The test asks before and after that pass, once for switching off and once for
// switching on.
TEST_F(GameBuiltinTest, ExistsFollowsActivationBeforeThePassEnds) {
    Build({InstanceRec{.object = 1, .id = 100001}, InstanceRec{.object = 2, .id = 100002}});
    CInstance* self = Id(100002);
    EXPECT_EQ(RealByName("instance_exists", {0}), 1);
    // Naming object 0 also switches off the instance of its child object 1; self is of object 2
    // and stays active.
    CallByName("instance_deactivate_object", {0}, self);
    EXPECT_EQ(RealByName("instance_exists", {0}), 0) << "still in the room's active list, flagged";
    EXPECT_EQ(RealByName("instance_exists", {100001}), 0);
    UpdateActiveLists();
    EXPECT_EQ(RealByName("instance_exists", {0}), 0);
    CallByName("instance_activate_object", {0}, self);
    EXPECT_EQ(RealByName("instance_exists", {0}), 1) << "found through the activation-change list";
    EXPECT_EQ(RealByName("instance_exists", {1}), 1);
    EXPECT_EQ(RealByName("instance_exists", {2}), 1);
    UpdateActiveLists();
    EXPECT_EQ(RealByName("instance_exists", {0}), 1);
    EXPECT_EQ(RealByName("instance_exists", {-1}, self), 1);
    EXPECT_EQ(RealByName("instance_exists", {-2}, self, nullptr), 0) << "no other";
    EXPECT_EQ(RealByName("instance_exists", {-4}), 0);
    // Called directly, without self or other: the target for all instances needs neither of them.
    EXPECT_TRUE(Game_InstanceExists(nullptr, nullptr, kTargetAll));
}

// The region is 50 by 50 from the origin. Self at (0, 0) and 100003 at (8, 8) touch it, 100002 at
// (300, 300) does not.
TEST_F(GameBuiltinTest, DeactivatingAllOrARegionWithNotMeKeepsSelfActive) {
    Build({InstanceRec{.x = 0, .y = 0, .object = 0, .id = 100001}, InstanceRec{.x = 300, .y = 300, .object = 2, .id = 100002},
           InstanceRec{.x = 8, .y = 8, .object = 2, .id = 100003}});
    CInstance* self = Id(100001);
    // The last two arguments are inside and notme: self touches the region too and stays active
    // because of notme.
    CallByName("instance_deactivate_region", {0, 0, 50, 50, 1, 1}, self);
    EXPECT_FALSE(self->m_Deactivated);
    EXPECT_TRUE(Id(100003)->m_Deactivated) << "touches the region";
    EXPECT_FALSE(Id(100002)->m_Deactivated);
    // Settles the lists between calls, so the next call starts from finished lists and not from
    // pending changes.
    UpdateActiveLists();
    CallByName("instance_activate_region", {0, 0, 50, 50, 1});
    EXPECT_FALSE(Id(100003)->m_Deactivated);
    UpdateActiveLists();
    // Here notme is off, and self stays active because it touches the region; the call takes what
    // lies outside.
    CallByName("instance_deactivate_region", {0, 0, 50, 50, 0, 0}, self);
    EXPECT_TRUE(Id(100002)->m_Deactivated) << "inside false deactivates what lies outside";
    EXPECT_FALSE(self->m_Deactivated);
    UpdateActiveLists();
    CallByName("instance_deactivate_all", {1}, self);
    EXPECT_FALSE(self->m_Deactivated);
    EXPECT_TRUE(Id(100003)->m_Deactivated);
    UpdateActiveLists();
    CallByName("instance_activate_all");
    UpdateActiveLists();
    // Two instances had been switched off by different calls; the count of 3 shows that both are
    // back in the lists.
    EXPECT_EQ(RealByName("instance_number", {kTargetAll}), 3);
}

TEST_F(GameBuiltinTest, CreateCopyAndDestroy) {
    Build({InstanceRec{.x = 40, .y = 30, .object = 0, .id = 100001}});
    CInstance* self = Id(100001);
    {
        ErrorCapture errors;
        // Object 42 was never added, so the answer is -1 and the error names the number.
        EXPECT_EQ(RealByName("instance_create", {0, 0, 42}), -1);
        EXPECT_TRUE(errors.Says("Creating instance for non-existing object: 42"));
    }
    const double made = RealByName("instance_create", {5, 6, 2});
    // Stops the test if nothing was made, since the next line uses the instance without a null
    // check.
    ASSERT_GT(made, 100001);
    EXPECT_EQ(Id(static_cast<int32_t>(made))->x, 5.0f);
    // The direct call takes the next id after the one made by name, so both draw on the same
    // counter.
    EXPECT_EQ(Game_InstanceCreate(1, 1, 0), static_cast<int32_t>(made) + 1);
    // Two instances were made but one Create ran: object 2 has no events, object 0 has code 2.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{2}));
    CodeRuns().clear();

    // A value a fresh instance wouldn't have, so finding 17 in the copy shows that self's state
    // was carried over.
    self->alarm[3] = 17;
    const double copy = RealByName("instance_copy", {0}, self);
    CInstance* c = Id(static_cast<int32_t>(copy));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(copy, 100001);
    EXPECT_EQ(c->id, static_cast<int32_t>(copy));
    EXPECT_EQ(c->x, 40.0f);
    EXPECT_EQ(c->alarm[3], 17);
    EXPECT_EQ(Id(100001), self) << "self keeps its id";
    EXPECT_TRUE(Codes().empty()) << "a copy without events runs no Create";
    // The three are self, the instance from Game_InstanceCreate and the copy; the first one made
    // is of object 2 and isn't counted.
    EXPECT_EQ(RealByName("instance_number", {0}), 3) << "the copy is in its object's list";
    // With the argument set to 1 the copy runs its Create event, code 2.
    RealByName("instance_copy", {1}, self);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{2}));
    CodeRuns().clear();

    // The second call works on an instance that is already destroyed and must not run its Destroy
    // event again.
    CallByName("instance_destroy", {}, self);
    CallByName("instance_destroy", {}, self);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1})) << "Destroy runs once";
    // The instance is gone for queries at once, without waiting for a pass over the lists.
    EXPECT_EQ(RealByName("instance_exists", {100001}), 0);
}

// Room requests write a code into g_RoomChangeCode: a room number of 0 or more, or a negative
// value with a special meaning. Nothing here carries the request out, so room 0 stays current
// throughout.
TEST_F(GameBuiltinTest, RoomRequestsSetTheCodeAndLeaveTheCurrentRoom) {
    Build({});
    EXPECT_EQ(RealByName("room_previous", {0}), -1);
    EXPECT_EQ(RealByName("room_next", {2}), -1);
    EXPECT_EQ(RealByName("room_next", {0}), 1);
    EXPECT_EQ(RealByName("room_previous", {2}), 1);
    EXPECT_EQ(RealByName("room_next", {9}), -1) << "a room that does not exist";
    CallByName("room_goto_next");
    // Asked twice from room 0, the code is still 1; had the first request moved the current room,
    // it would be 2.
    CallByName("room_goto_next");
    EXPECT_EQ(g_RoomChangeCode, 1) << "the request does not move the current room";
    CallByName("room_restart");
    // A restart is requested as the number of the current room, which is 0.
    EXPECT_EQ(g_RoomChangeCode, 0);
    CallByName("game_restart");
    EXPECT_EQ(g_RoomChangeCode, -200);
    CallByName("game_end");
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeEndGame);
    EXPECT_EQ(RealByName("transition_exists", {3}), -1);
    {
        ErrorCapture errors;
        CallByName("room_goto", {7});
        // A missing room is not just refused: the error is reported and the code is set to quit.
        EXPECT_TRUE(errors.Says("Unexisting room number: 7"));
        EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
    }
    {
        ErrorCapture errors;
        // Clears the quit code of the block above, which would otherwise satisfy the check below
        // even if this call set nothing.
        g_RoomChangeCode = kRoomChangeNone;
        CallByName("room_goto_previous");
        EXPECT_TRUE(errors.Says("Moving to previous room before the first room."));
        EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
    }
    // The code is global, so a request left in it would reach whatever runs next.
    g_RoomChangeCode = kRoomChangeNone;
}

TEST_F(GameBuiltinTest, MoveTowardsPointAimsSelfAtThePointWithTheSpeed) {
    Build({InstanceRec{.x = 40, .y = 30, .object = 0, .id = 100001}});
    CInstance* self = Id(100001);
    // The target is straight below self. y grows downwards, so vspeed is positive; hspeed is
    // compared with a tolerance because it comes out of trigonometry.
    RealByName("move_towards_point", {40, 130, 5}, self);
    EXPECT_FLOAT_EQ(self->speed, 5.0f);
    EXPECT_NEAR(self->hspeed, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(self->vspeed, 5.0f) << "straight down the room";
    // The target is now 30 to the left: direction 180, hspeed -3, with the earlier speed of 5
    // replaced and not added to.
    RealByName("move_towards_point", {10, 30, 3}, self);
    EXPECT_FLOAT_EQ(self->hspeed, -3.0f);
    EXPECT_FLOAT_EQ(self->direction, 180.0f);
    RealByName("move_towards_point", {0, 0}, self);  // too few arguments: nothing changes
    EXPECT_FLOAT_EQ(self->speed, 3.0f);
}

// The box of a 16 x 16 sprite at (40, 30) spans 40-55 and 30-45; each axis
// counts its gap to the nearer edge, inside the box both are 0.
TEST_F(GameBuiltinTest, DistanceToPointMeasuresFromTheNearestEdgeOfTheBox) {
    Build({InstanceRec{.x = 40, .y = 30, .object = 0, .id = 100001}});
    CInstance* self = Id(100001);
    // On both axes the gaps combine as a straight line: (61, 53) is 6 past 55 and 8 past 45,
    // giving 10, and (28, 21) is 12 and 9 short, giving 15.
    struct Case {
        double x, y, distance;
    } cases[] = {{45, 35, 0}, {40, 45, 0}, {55, 30, 0}, {37, 35, 3}, {58, 35, 3}, {45, 25, 5},
                 {45, 52, 7}, {37, 26, 5}, {61, 53, 10}, {28, 21, 15}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RealByName("distance_to_point", {c.x, c.y}, self), c.distance) << c.x << ", " << c.y;
    self->SetPosition(140, 30);
    // The box now starts at x = 140, so the gap from 45 is 95, and y = 35 still lies within 30-45.
    EXPECT_DOUBLE_EQ(RealByName("distance_to_point", {45, 35}, self), 95) << "the box follows the instance";
}

// Self at (0, 0) and a wall at (100, 0), both with the 16 x 16 box: self's
// box reaches the wall when x passes 84.
TEST_F(GameBuiltinTest, PlaceTestsAndContactMovesCountTheirSteps) {
    Build({InstanceRec{.x = 0, .y = 0, .object = 2, .id = 100001}, InstanceRec{.x = 100, .y = 0, .object = 2, .id = 100002}});
    CInstance* self = Id(100001);
    CInstance* wall = Id(100002);
    wall->solid = true;
    // At x = 90 self's box would cover 90-105 and overlap the wall; at 50 it ends at 65 and is
    // free.
    EXPECT_EQ(RealByName("place_free", {90, 0}, self), 0);
    EXPECT_EQ(RealByName("place_free", {50, 0}, self), 1);
    EXPECT_EQ(RealByName("place_meeting", {90, 0, 2}, self), 1);
    EXPECT_EQ(RealByName("place_meeting", {90, 0, -1}, self), 0) << "-1 is self, which never meets itself";
    wall->solid = false;
    EXPECT_EQ(RealByName("place_free", {90, 0}, self), 1) << "only solid instances block";
    // place_empty counts the wall although it is no longer solid, which is how it differs from
    // place_free.
    EXPECT_EQ(RealByName("place_empty", {90, 0}, self), 0);
    wall->solid = true;
    EXPECT_EQ(self->x, 0.0f) << "tests leave self where it was";

    // A distance of 0 or less means no limit from the caller, so self runs up to contact at 84.
    // Fractions round to the nearest whole step, with halves going to the even number: 2.5 gives 2
    // steps and 3.5 gives 4.
    struct Case {
        double maxdist;
        float x;
    } cases[] = {{0, 84}, {-1, 84}, {2.5, 2}, {3.5, 4}, {1, 1}};
    for (const Case& c : cases) {
        self->SetPosition(0, 0);
        RealByName("move_contact_solid", {0, c.maxdist}, self);
        EXPECT_NEAR(self->x, c.x, 1e-3) << "maxdist " << c.maxdist;
    }
    // Overlapping already: contact does not move, outside steps back until free.
    self->SetPosition(95, 0);
    RealByName("move_contact_solid", {0, 0}, self);
    EXPECT_EQ(self->x, 95.0f);
    // Five steps of one pixel to the left end at 90, where the box 90-105 still overlaps; a limit
    // of 0 then lets self go on to 84.
    RealByName("move_outside_solid", {180, 5}, self);
    EXPECT_NEAR(self->x, 90.0f, 1e-3) << "five steps and still inside";
    RealByName("move_outside_solid", {180, 0}, self);
    EXPECT_NEAR(self->x, 84.0f, 1e-3);
    // move_contact: outside when overlapping, else up to contact.
    self->SetPosition(95, 0);
    // At 95 self overlaps the wall, so direction 180 takes it out to the left; from 0 the same
    // built-in moves it right until it touches.
    RealByName("move_contact", {180}, self);
    EXPECT_NEAR(self->x, 84.0f, 1e-3);
    self->SetPosition(0, 0);
    RealByName("move_contact", {0}, self);
    EXPECT_NEAR(self->x, 84.0f, 1e-3);
    // With the wall not solid, the solid form would have nothing to stop at; the _all form still
    // stops at 84.
    wall->solid = false;
    self->SetPosition(0, 0);
    RealByName("move_contact_all", {0, 0}, self);
    EXPECT_NEAR(self->x, 84.0f, 1e-3) << "all instances count for the _all form";
}

TEST_F(GameBuiltinTest, SnappedWrappedAndRandomPlaces) {
    Build({InstanceRec{.x = 64, .y = 32, .object = 2, .id = 100001}});
    CInstance* self = Id(100001);
    // Being 0.0005 off the grid still counts as snapped and 0.002 does not. A grid size of 0
    // leaves that axis out, so 63.7 passes when h is 0 and fails when h is 32.
    struct Snap {
        float x;
        double h, v, snapped;
    } snaps[] = {{64.0005f, 32, 32, 1}, {64.002f, 32, 32, 0}, {63.7f, 0, 0, 1}, {63.7f, 0, 32, 1}, {63.7f, 32, 0, 0}};
    for (const Snap& c : snaps) {
        self->SetPosition(c.x, 32);
        EXPECT_EQ(RealByName("place_snapped", {c.h, c.v}, self), c.snapped) << c.x << " " << c.h << " " << c.v;
    }

    // The room is 640 by 480. Crossing an edge shifts by the room's size plus the margin on both
    // sides: -1 becomes 639 without a margin, and -11 with a margin of 10 becomes -11 + 640 + 20 =
    // 649. At -5 self is still within the margin and stays.
    struct Wrap {
        float x, y;
        bool hor, vert;
        double margin;
        float wantX, wantY;
    } wraps[] = {{-1, -1, true, false, 0, 639, -1}, {641, 5, true, false, 0, 1, 5}, {-1, -1, false, true, 0, -1, 479},
                 {-5, 0, true, true, 10, -5, 0}, {-11, 0, true, false, 10, 649, 0}};
    for (const Wrap& c : wraps) {
        self->SetPosition(c.x, c.y);
        RealByName("move_wrap", {c.hor ? 1 : 0, c.vert ? 1 : 0, c.margin}, self);
        EXPECT_FLOAT_EQ(self->x, c.wantX) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(self->y, c.wantY) << c.x << ", " << c.y;
    }

    // The places are random, so the rules are checked over twenty draws: on the grid of 32 by 16
    // and with the whole 16-pixel box inside the room.
    for (int i = 0; i < 20; ++i) {
        RealByName("move_random", {32, 16}, self);
        EXPECT_EQ(std::fmod(self->x, 32.0f), 0.0f);
        EXPECT_EQ(std::fmod(self->y, 16.0f), 0.0f);
        EXPECT_TRUE(self->x >= 0 && self->x + 15 < 640 && self->y >= 0 && self->y + 15 < 480) << self->x << ", " << self->y;
    }
    // A room narrower than the box leaves one position across: its start.
    g_pRunRoom->m_Width = 10;
    for (int i = 0; i < 20; ++i) {
        // Starting at 3 makes sure that finding 0 means self was really placed and not just left
        // alone.
        self->SetPosition(3, 50);
        RealByName("move_random", {0, 0}, self);
        EXPECT_EQ(self->x, 0.0f);
    }
}

// The floor covers the whole room and is solid, so no draw can find a free place, and self must
// keep its old position.
TEST_F(GameBuiltinTest, MoveRandomLeavesAnInstanceThatFitsNowhere) {
    Build({InstanceRec{.x = 7, .y = 9, .object = 2, .id = 100001}, InstanceRec{.x = 0, .y = 0, .object = 2, .id = 100002}});
    CInstance* self = Id(100001);
    CInstance* floor = Id(100002);
    floor->solid = true;
    floor->image_xscale = 40;  // 640 x 480: the whole room
    floor->image_yscale = 30;
    // The scales are written straight into the fields, so the box has to be marked stale or it
    // could still have its 16 by 16 size.
    floor->m_BBoxDirty = true;
    RealByName("move_random", {0, 0}, self);
    EXPECT_EQ(self->x, 7.0f);
    EXPECT_EQ(self->y, 9.0f);
}

TEST_F(GameBuiltinTest, BouncesMotionAndDistancesToOtherBoxes) {
    Build({InstanceRec{.x = 0, .y = 0, .object = 2, .id = 100001}, InstanceRec{.x = 18, .y = 18, .object = 2, .id = 100002},
           InstanceRec{.x = 100, .y = 0, .object = 1, .id = 100003}});
    CInstance* self = Id(100001);
    Id(100002)->solid = true;
    // Only the diagonal place is blocked: both speeds turn round.
    self->hspeed = self->vspeed = 4;
    // A move by (4, 4) puts the box at 4-19 on both axes, overlapping the one at 18. Moving along
    // one axis leaves the other at 0-15, which is free, so neither axis alone explains the hit.
    RealByName("move_bounce_solid", {0}, self);
    EXPECT_FLOAT_EQ(self->hspeed, -4.0f);
    EXPECT_FLOAT_EQ(self->vspeed, -4.0f);
    // The first bounce turned both speeds to -4, so they are set again before the other name is
    // tried.
    self->hspeed = self->vspeed = 4;
    RealByName("move_bounce", {0}, self);
    EXPECT_FLOAT_EQ(self->hspeed, -4.0f) << "move_bounce is move_bounce_solid";

    // 450 is brought into one turn as 90, which points up the room and so gives a negative vspeed.
    RealByName("motion_set", {450, 3}, self);
    EXPECT_FLOAT_EQ(self->direction, 90.0f);
    EXPECT_NEAR(self->vspeed, -3.0f, 1e-5);
    // Adding 4 to the right to the 3 going up gives a speed of 5, as in a 3-4-5 triangle.
    RealByName("motion_add", {0, 4}, self);
    EXPECT_NEAR(self->hspeed, 4.0f, 1e-5);
    EXPECT_NEAR(self->speed, 5.0f, 1e-5);

    // Self's box is 0-15; the one at (18, 18) is 3 away on both axes, the
    // one at (100, 0) 85 away across.
    EXPECT_FLOAT_EQ(RealByName("distance_to_object", {2}, self), std::sqrt(18.0f));
    // With all instances as the target, self is left out and the nearer box wins: about 4.24
    // against 85.
    EXPECT_FLOAT_EQ(RealByName("distance_to_object", {kTargetAll}, self), std::sqrt(18.0f));
    EXPECT_EQ(RealByName("distance_to_object", {1}, self), 85);
    EXPECT_EQ(RealByName("distance_to_object", {0}, self), 85) << "the child counts for its parent";
    EXPECT_EQ(RealByName("distance_to_object", {100003}, self), 85);
    EXPECT_EQ(RealByName("distance_to_object", {-2}, self, Id(100003)), 85);
    // 1000000 is the answer when no instance counts, so callers must not take it for a measured
    // distance.
    EXPECT_EQ(RealByName("distance_to_object", {-1}, self), 1000000);
    EXPECT_EQ(RealByName("distance_to_object", {100001}, self), 1000000) << "self never counts";
    Id(100003)->m_Deactivated = true;
    EXPECT_EQ(RealByName("distance_to_object", {1}, self), 1000000);
}

// Starting a path copies its index, speed and end action to the instance; ending it sets the index
// back to -1.
TEST_F(GameBuiltinTest, PathStartAndEnd) {
    Build({InstanceRec{.x = 10, .y = 10, .object = 2, .id = 100001}});
    CInstance* self = Id(100001);
    Path_Install();  // as the loader does: instances reach paths through it
    const int32_t path = Path_Add();
    Path_Get(path)->AddPoint(0, 0, 100);
    Path_Get(path)->AddPoint(100, 0, 100);
    RealByName("path_start", {path, 4, 1, 0}, self);
    EXPECT_EQ(self->path_index, path);
    EXPECT_EQ(self->path_endaction, 1);
    EXPECT_FLOAT_EQ(self->path_speed, 4.0f);
    RealByName("path_end", {}, self);
    EXPECT_EQ(self->path_index, -1);
    Path_Init();
}

// Pairs each name with its argument count. A built-in's id is its place in the table, so adding
// one in the middle shifts the ids of those after it; the whole sequence is pinned here for that
// reason.
TEST_F(GameBuiltinTest, TheFamilyIsRegisteredInItsFixedOrder) {
    const std::vector<std::pair<const char*, int32_t>> order = {
        {"move_random", 2}, {"place_free", 2}, {"place_empty", 2}, {"place_meeting", 3}, {"place_snapped", 2},
        {"move_snap", 2}, {"move_towards_point", 3}, {"move_contact", 1}, {"move_contact_solid", 2},
        {"move_contact_all", 2}, {"move_outside_solid", 2}, {"move_outside_all", 2}, {"move_bounce", 1},
        {"move_bounce_solid", 1}, {"move_bounce_all", 1}, {"move_wrap", 3}, {"motion_set", 2}, {"motion_add", 2},
        {"distance_to_point", 2}, {"distance_to_object", 1}, {"path_start", 4}, {"path_end", 0},
        {"mp_linear_step", 4}, {"mp_linear_path", 5}, {"mp_linear_step_object", 4}, {"mp_linear_path_object", 5},
        {"mp_potential_settings", 4}, {"mp_potential_step", 4}, {"mp_potential_path", 6},
        {"mp_potential_step_object", 4}, {"mp_potential_path_object", 6}, {"mp_grid_create", 6},
        {"mp_grid_destroy", 1}, {"mp_grid_clear_all", 1}, {"mp_grid_clear_cell", 3}, {"mp_grid_clear_rectangle", 5},
        {"mp_grid_add_cell", 3}, {"mp_grid_get_cell", 3}, {"mp_grid_add_rectangle", 5},
        {"mp_grid_add_instances", 3}, {"mp_grid_path", 7}, {"mp_grid_draw", 1}, {"mp_grid_to_ds_grid", 2},
        {"collision_point", 5}, {"collision_rectangle", 7}, {"collision_circle", 6}, {"collision_ellipse", 7},
        {"collision_line", 7}, {"instance_find", 2}, {"instance_exists", 1}, {"instance_number", 1},
        {"instance_position", 3}, {"instance_nearest", 3}, {"instance_furthest", 3}, {"instance_place", 3},
        {"instance_create", 3}, {"instance_copy", 1}, {"instance_change", 2}, {"instance_destroy", 0},
        {"instance_sprite", 1}, {"position_empty", 2}, {"position_meeting", 3}, {"position_destroy", 2},
        {"position_change", 4}, {"instance_deactivate_all", 1}, {"instance_deactivate_object", 1},
        {"instance_deactivate_region", 6}, {"instance_activate_all", 0}, {"instance_activate_object", 1},
        {"instance_activate_region", 5}, {"room_goto", 1}, {"room_goto_previous", 0}, {"room_goto_next", 0},
        {"room_previous", 1}, {"room_next", 1}, {"room_restart", 0}, {"game_end", 0}, {"game_restart", 0},
        {"game_load", 1}, {"game_save", 1}, {"game_save_buffer", 1}, {"game_load_buffer", 1},
        {"transition_define", 2}, {"transition_exists", 1}, {"sleep", 1}, {"point_in_rectangle", 6}};
    ExpectRegisteredInOrder(order);
}

}  // namespace
