// The step: phase order, the early stop on a room change, alarms, animation,
// outside-room events, keyboard and mouse events.

#include "StepDriver.h"

namespace {

using StepPhaseTest = StepTest;

TEST_F(StepPhaseTest, PhasesRunInOrderAndARoomChangeStopsTheStepAfterItsPhase) {
    AddObject(-1, {{EVENT_STEP, kStepBegin, 1},
                   {EVENT_ALARM, 0, 2},
                   {EVENT_KEYBOARD, 65, 3},
                   {EVENT_MOUSE, 53, 4},  // global left press
                   {EVENT_STEP, kStepNormal, 5},
                   {EVENT_STEP, kStepEnd, 6}});
    LoadRooms({Room({InstanceRec{.id = 100001}}), Room({})});
    StartGame();
    Steps(1);  // input queued before the first step is dropped
    CodeRuns().clear();

    Instance_FindById(100001)->alarm[0] = 1;
    IO_QueueKeyDown(65, false);
    IO_QueueMouseDown(1, 10, 10);
    DoAStep();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(g_StepCount, 2);

    CodeRuns().clear();
    IO_QueueMouseUp(1, 10, 10);
    IO_QueueMouseDown(1, 10, 10);
    OnCodeRun() = [](int32_t code, CInstance*, CInstance*) {
        if (code == 4) Command_RoomGoto(1);
    };
    DoAStep();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 3, 4})) << "no Step or End Step after the mouse phase";
    EXPECT_EQ(g_StepCount, 2) << "no drawing or scrolling either";
}

TEST_F(StepPhaseTest, AnInstanceCreatedInBeginStepGetsTheNormalStepOnly) {
    AddObject(-1, {{EVENT_STEP, kStepBegin, 1}, {EVENT_STEP, kStepNormal, 5}});
    LoadRooms({Room({InstanceRec{.id = 100001}})});
    StartGame();
    OnCodeRun() = [](int32_t code, CInstance* self, CInstance*) {
        if (code == 1 && self->id == 100001) Command_CreateInstance(0, 0, 0);
    };
    DoAStep();
    ASSERT_EQ(CodeRuns().size(), 3u);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 5, 5}));
}

TEST_F(StepPhaseTest, AlarmsCountDownOnlyWithAnEventAndAnAlarmSetToZeroFiresNextStep) {
    AddObject(-1, {{EVENT_ALARM, 3, 3}, {EVENT_ALARM, 0, 1}});
    AddObject();
    LoadRooms({Room({InstanceRec{.object = 0, .id = 100001}, InstanceRec{.object = 1, .id = 100002}})});
    StartGame();
    CInstance* a = Instance_FindById(100001);
    CInstance* b = Instance_FindById(100002);
    a->alarm[3] = 2;
    a->alarm[0] = 0;
    b->alarm[3] = 2;
    DoAStep();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1})) << "alarm 0 set to 0 fires; alarm 3 not yet";
    EXPECT_EQ(a->alarm[0], -1);
    DoAStep();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 3})) << "alarm 3 set to 2 fires in the second step";
    DoAStep();
    EXPECT_EQ(Count(3), 1) << "once";
    EXPECT_EQ(b->alarm[3], 2) << "an object without the alarm event never counts";
}

TEST_F(StepPhaseTest, AnimationEndOnlyForInstancesWithFrames) {
    CObject* animated = AddObject(-1, {{EVENT_OTHER, 7, 1}});
    animated->m_SpriteIndex = 0;  // 3 frames
    AddObject(-1, {{EVENT_OTHER, 7, 2}});  // no sprite
    LoadRooms({Room({InstanceRec{.object = 0, .id = 100001}, InstanceRec{.object = 1, .id = 100002}})});
    StartGame();
    Steps(6);
    EXPECT_EQ(Count(1), 2) << "every third step";
    EXPECT_EQ(Count(2), 0) << "no frames, no animation to end";
    EXPECT_FLOAT_EQ(Instance_FindById(100002)->image_index, 6.0f);
    EXPECT_FLOAT_EQ(Instance_FindById(100001)->image_index, 0.0f);
}

TEST_F(StepPhaseTest, OutsideRoomFiresOncePerExcursion) {
    AddObject(-1, {{EVENT_OTHER, 0, 1}});
    LoadRooms({Room({InstanceRec{.x = 636, .y = 10, .id = 100001}})});
    StartGame();
    CInstance* i = Instance_FindById(100001);
    i->hspeed = 2.0f;  // no sprite: the point leaves at x 640 + 2
    Steps(5);
    EXPECT_EQ(Count(1), 1);
    i->hspeed = -4.0f;
    Steps(3);  // back inside
    EXPECT_EQ(Count(1), 1);
    i->hspeed = 8.0f;
    Steps(3);
    EXPECT_EQ(Count(1), 2);
}

TEST_F(StepPhaseTest, KeyAndMouseButtonsPressHoldAndRelease) {
    CObject* o = AddObject(-1, {{EVENT_KEYBOARD, 65, 1},
                                {EVENT_KEYPRESS, 65, 2},
                                {EVENT_KEYRELEASE, 65, 3},
                                {EVENT_KEYBOARD, 0, 4},
                                {EVENT_MOUSE, 4, 5},   // left pressed over the instance
                                {EVENT_MOUSE, 7, 6},   // left released over the instance
                                {EVENT_MOUSE, 10, 7},  // enter
                                {EVENT_MOUSE, 11, 8}});  // leave
    o->m_SpriteIndex = 0;
    LoadRooms({Room({InstanceRec{.x = 100, .y = 100, .id = 100001}})});
    StartGame();
    static int32_t mouse[2];
    mouse[0] = mouse[1] = 300;
    g_StepServices.mouseRoom = [](int32_t* x, int32_t* y) {
        *x = mouse[0];
        *y = mouse[1];
    };
    Steps(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{4}));
    CodeRuns().clear();

    IO_QueueKeyDown(65, false);
    IO_QueueMouseDown(1, 105, 105);
    mouse[0] = mouse[1] = 105;
    Steps(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 2, 5, 7}));
    CodeRuns().clear();
    Steps(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1})) << "held: keyboard only";
    CodeRuns().clear();
    IO_QueueKeyUp(65);
    IO_QueueMouseUp(1, 300, 300);
    mouse[0] = mouse[1] = 300;
    Steps(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{3, 4, 8})) << "released away from the instance: no mouse release on it";
}

TEST_F(StepPhaseTest, SolidCollisionsPutBothBackAndRunBothEvents) {
    CObject* a = AddObject(-1, {{EVENT_COLLISION, 1, 1}});
    CObject* b = AddObject(-1, {{EVENT_COLLISION, 0, 2}});
    a->m_SpriteIndex = b->m_SpriteIndex = 0;
    b->m_Flags |= kObjectFlagSolid;
    LoadRooms({Room({InstanceRec{.x = 0, .y = 0, .object = 0, .id = 100001},
                     InstanceRec{.x = 28, .y = 0, .object = 1, .id = 100002}})});
    StartGame();
    CInstance* i = Instance_FindById(100001);
    i->hspeed = 8.0f;
    Steps(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{})) << "x 8: no touch yet";
    Steps(1);  // x 16 touches the wall at 28
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(i->x, 8.0f) << "moved back and kept back while still touching";
}

TEST_F(StepPhaseTest, APhysicsRoomHasNoCollisionPhase) {
    CObject* a = AddObject(-1, {{EVENT_COLLISION, 0, 1}});
    a->m_SpriteIndex = 0;
    LoadRooms({Room({InstanceRec{.id = 100001}, InstanceRec{.id = 100002}})});
    StartGame();
    int worldSteps = 0;
    static int* counter = nullptr;
    counter = &worldSteps;
    g_StepServices.physicsWorldUpdate = [](CRoom*, int32_t, bool) { ++*counter; };
    g_pRunRoom->m_pPhysicsWorld = reinterpret_cast<PhysicsWorld*>(&worldSteps);  // only tested against null
    Steps(1);
    g_pRunRoom->m_pPhysicsWorld = nullptr;
    EXPECT_EQ(worldSteps, 1);
    EXPECT_EQ(Count(1), 0);
    Steps(1);
    EXPECT_EQ(Count(1), 4) << "without the world: each of the two overlapping instances meets the other, both ways";
}

}  // namespace
