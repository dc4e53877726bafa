// The step: phase order, the early stop on a room change, alarms, animation,
// outside-room events, keyboard and mouse events.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <tuple>

#include "StepDriver.h"

namespace {

using StepPhaseTest = StepTest;

// The third field of each event is the code that Codes() reports, so the numbers 1 to 6 spell out
// the phase order. The first measured step runs through; in the second, the mouse handler asks for
// another room, and the missing 5 and 6 show where the step stopped.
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

    // An alarm set to 1 reaches 0 in the very next step, so its event falls into the step being
    // measured.
    Instance_FindById(100001)->alarm[0] = 1;
    IO_QueueKeyDown(65, false);
    IO_QueueMouseDown(1, 10, 10);
    DoAStep();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    // One step came from Steps(1) and one from DoAStep, so a step that runs to its end adds
    // exactly one.
    EXPECT_EQ(g_StepCount, 2);

    CodeRuns().clear();
    // The button is still down from the previous step, so it must go up first for the next down to
    // count as a new press. Key 65 was never released and so gives code 3 again, while the spent
    // alarm gives no code 2.
    IO_QueueMouseUp(1, 10, 10);
    IO_QueueMouseDown(1, 10, 10);
    // The request only becomes pending here. Steps would carry it out through Run_GotoRoom, but
    // DoAStep is called directly, so the trace and the step count describe the interrupted step
    // alone.
    OnCodeRun() = [](int32_t code, CInstance*, CInstance*) {
        if (code == 4) Command_RoomGoto(1);
    };
    DoAStep();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 3, 4})) << "no Step or End Step after the mouse phase";
    EXPECT_EQ(g_StepCount, 2) << "no drawing or scrolling either";
}

// Every phase leaves a mark: swapping any two of them, or moving the
// animation pre-pass, changes the trace.
TEST_F(StepPhaseTest, EveryPhaseRunsInItsPlace) {
    // The service hooks below are lambdas that capture nothing, so they can only reach the trace
    // through a static. It outlives the test body and is cleared before measuring.
    static std::vector<std::string> s_trace;
    static CInstance* s_mover = nullptr;
    const std::map<int32_t, std::string> names = {
        {1, "animation end"}, {2, "begin step"}, {3, "timeline"}, {4, "alarm"},   {5, "keyboard"},
        {6, "joystick"},      {7, "mouse"},      {8, "step"},     {9, "boundary"}, {10, "async"},
        {11, "collision"},    {12, "end step"}};
    // The mover: its sprite animates, it runs a timeline, moves and meets the wall.
    AddObject(-1, {{EVENT_OTHER, 7, 1},
                   {EVENT_STEP, kStepBegin, 2},
                   {EVENT_ALARM, 0, 4},
                   {EVENT_KEYBOARD, 65, 5},
                   {EVENT_MOUSE, 16, 6},  // joystick 1 left
                   {EVENT_MOUSE, 53, 7},  // global left press
                   {EVENT_STEP, kStepNormal, 8},
                   {EVENT_OTHER, 62, 10},  // an HTTP result
                   {EVENT_COLLISION, 2, 11},
                   {EVENT_STEP, kStepEnd, 12}})
        ->m_SpriteIndex = 0;
    // At x -8 the 16 pixel box covers -8 to 7 and so crosses the left edge, which makes this
    // instance supply the boundary mark while the mover stays well inside.
    AddObject(-1, {{EVENT_OTHER, 1, 9}})->m_SpriteIndex = 0;  // half outside the room
    AddObject()->m_SpriteIndex = 0;                           // the wall
    // The mover steps from x 100 to 101, where its box covers 101 to 116 and meets the wall's 104
    // to 119. The third instance has no events of its own, so the collision mark can only come
    // from the mover.
    LoadRooms({Room({InstanceRec{.x = 100, .y = 100, .object = 0, .id = 100001},
                     InstanceRec{.x = -8, .y = 200, .object = 1, .id = 100002},
                     InstanceRec{.x = 104, .y = 100, .object = 2, .id = 100003}})});
    // One timeline with a single moment at position 0, whose code is 3. With the position and the
    // previous position both at 0 and a speed of 1, that moment falls due in the measured step.
    Container timelines = TimeLineContainer({{"tl", {{0, 3}}}});
    ASSERT_TRUE(TimeLine_LoadChunk(timelines.All(), timelines.Body("TMLN")));
    g_StepServices.networkPoll = [] { s_trace.push_back("network"); };
    // Device 0 is the one behind the joystick 1 events. The others report as absent, so the trace
    // gets one joystick mark.
    g_StepServices.joystickDetect = [](int32_t device) { return device == 0; };
    g_StepServices.joystickRead = [](int32_t, JoystickReading* r) {
        *r = JoystickReading{0, 32768, 0};
        return true;
    };
    // Delivery runs the Other event 62 on the instances, so the async mark comes from the mover's
    // handler 10 and not from this hook.
    g_StepServices.asyncDeliver = [] { Event_PerformOther(62); };
    StartGame();
    Steps(1);  // input queued before the first step is dropped

    // From here on the mover is given one reason to act in each phase. This happens after the
    // warm-up step, which would otherwise use up the alarm, the animation wrap and the timeline
    // moment.
    s_mover = Instance_FindById(100001);
    s_mover->image_index = 2.0f;  // 3 frames: wraps in the pre-pass
    s_mover->hspeed = 1.0f;
    s_mover->alarm[0] = 1;
    s_mover->timeline_index = 0;
    s_mover->timeline_running = true;
    s_mover->timeline_speed = 1.0f;
    s_mover->timeline_position = 0.0f;
    s_mover->m_TimelinePrevious = 0.0f;
    IO_QueueKeyDown(65, false);
    IO_QueueMouseDown(1, 10, 10);
    // The network hook was already installed during the warm-up step and has left its mark, which
    // must not count.
    s_trace.clear();
    // The map lookup uses at(), so a code with no name throws instead of adding an empty mark.
    OnCodeRun() = [&names](int32_t code, CInstance*, CInstance*) {
        std::string mark = names.at(code);
        // Movement has no handler of its own, so the position gives it away: x is still 100 in the
        // normal step and 101 at the boundary events, which places the movement phase between the
        // two.
        if (code == 8 || code == 9) mark += s_mover->x == 100.0f ? " (not moved)" : " (moved)";
        s_trace.push_back(mark);
    };
    DoAStep();
    EXPECT_EQ(s_trace, (std::vector<std::string>{"animation end", "begin step", "network", "timeline", "alarm",
                                                 "keyboard", "joystick", "mouse", "step (not moved)",
                                                 "boundary (moved)", "async", "collision", "end step"}));
    // The hook holds a reference to the local map of names. It has to go before the test returns,
    // because TearDown still ends the game.
    OnCodeRun() = nullptr;
}

// The frame profiler's markers bracket the step's parts: input, the update
// (pre-pass, phases, particles), drawing and scrolling, each closed before
// the next opens and on an early end of the step.
TEST_F(StepPhaseTest, TimingMarkersBracketInputUpdateDrawAndScroll) {
    static std::vector<std::string> s_trace;
    AddObject(-1, {{EVENT_STEP, kStepBegin, 1}, {EVENT_STEP, kStepEnd, 2}});
    LoadRooms({Room({InstanceRec{.id = 100001}}), Room({})});
    StartGame();
    Steps(1);
    // An opening marker becomes its label and colour after a "<" and a closing one a bare ">".
    // Nesting or a missing close therefore shows up directly in the compared trace.
    g_StepServices.markerBegin = [](uint32_t colour, const char* label) {
        char text[64];
        std::snprintf(text, sizeof text, "<%s %08X", label, colour);
        s_trace.push_back(text);
    };
    g_StepServices.markerEnd = [] { s_trace.push_back(">"); };
    g_StepServices.afterInputUpdate = [] { s_trace.push_back("input cache"); };
    g_StepServices.particlesUpdate = [] { s_trace.push_back("particles"); };
    g_StepServices.drawRoom = [] { s_trace.push_back("draw room"); };
    // The score serves only as a switch: the hook captures nothing, and SetUp resets g_RunState,
    // so the room change stays off until the test sets the score to 1.
    OnCodeRun() = [](int32_t code, CInstance*, CInstance*) {
        s_trace.push_back(code == 1 ? "begin step" : "end step");
        if (code == 1 && g_RunState.score == 1) Command_RoomGoto(1);
    };
    // The count is compared with this starting value, so the check does not depend on how many
    // steps came before.
    const int32_t steps = g_StepCount;
    s_trace.clear();
    DoAStep();
    EXPECT_EQ(s_trace, (std::vector<std::string>{"<IO&Vexa FF00FF00", "input cache", ">", "<Update FF0000FF",
                                                 "begin step", "end step", "particles", ">", "<Draw FF00FFFF",
                                                 "draw room", ">", "<Scroll FF008080", ">"}));
    EXPECT_EQ(g_StepCount, steps + 1);

    // A room change in the begin step ends the step: the update marker is closed all the same.
    g_RunState.score = 1;
    s_trace.clear();
    DoAStep();
    EXPECT_EQ(s_trace, (std::vector<std::string>{"<IO&Vexa FF00FF00", "input cache", ">", "<Update FF0000FF",
                                                 "begin step", ">"}));
    // A game frozen while its window is inactive times its input only.
    g_StepServices.frozenInactive = [] { return true; };
    s_trace.clear();
    DoAStep();
    EXPECT_EQ(s_trace, (std::vector<std::string>{"<IO&Vexa FF00FF00", "input cache", ">"}));
    OnCodeRun() = nullptr;
}

// The new instance misses the phase that created it but takes part in the later ones: one code 1
// from the placed instance, then code 5 from both. If the Begin Step walk also visited newcomers,
// a second 1 would appear.
TEST_F(StepPhaseTest, AnInstanceCreatedInBeginStepGetsTheNormalStepOnly) {
    AddObject(-1, {{EVENT_STEP, kStepBegin, 1}, {EVENT_STEP, kStepNormal, 5}});
    LoadRooms({Room({InstanceRec{.id = 100001}})});
    StartGame();
    OnCodeRun() = [](int32_t code, CInstance* self, CInstance*) {
        // The id check keeps a created instance from creating another, should it ever get Begin
        // Step itself.
        if (code == 1 && self->id == 100001) Command_CreateInstance(0, 0, 0);
    };
    DoAStep();
    ASSERT_EQ(CodeRuns().size(), 3u);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 5, 5}));
}

// The walk keeps the event it found for the next instance of the same
// object: a parent changed or an object deleted by an event must reach the
// instances after it in the same step.
TEST_F(StepPhaseTest, AnEventChangingTheObjectsReachesTheNextInstancesOfTheStep) {
    AddObject(-1, {{EVENT_STEP, kStepNormal, 7}});  // 0
    AddObject(0);                                    // 1: inherits 7
    AddObject(-1, {{EVENT_STEP, kStepNormal, 9}});  // 2
    AddObject(-1, {{EVENT_STEP, kStepNormal, 5}});  // 3: deleted by the event
    LoadRooms({Room({InstanceRec{.object = 1, .id = 100001}, InstanceRec{.object = 1, .id = 100002},
                     InstanceRec{.object = 1, .id = 100003}})});
    StartGame();
    // Each change shows on the following instance. The first runs 7 and switches the parent to 2,
    // the second runs 9 and switches to 3, the third runs 5 and puts parent 0 back for the next
    // step.
    OnCodeRun() = [](int32_t, CInstance* self, CInstance*) {
        if (self->id == 100001) ObjectHash_Find(1)->SetParent(2);
        if (self->id == 100002) ObjectHash_Find(1)->SetParent(3);
        if (self->id == 100003) ObjectHash_Find(1)->SetParent(0);
    };
    DoAStep();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{7, 9, 5}));
    CodeRuns().clear();
    // Now the first instance runs 7 and switches to parent 3, and the second runs 5 and deletes
    // that object. The third finds no handler, so a result kept from the second would show as
    // another 5.
    OnCodeRun() = [](int32_t, CInstance* self, CInstance*) {
        if (self->id == 100001) ObjectHash_Find(1)->SetParent(3);
        if (self->id == 100002) Object_Delete(3);
    };
    DoAStep();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{7, 5})) << "the parent deleted: nothing left to inherit";
    OnCodeRun() = nullptr;
}

TEST_F(StepPhaseTest, AlarmsCountDownOnlyWithAnEventAndAnAlarmSetToZeroStopsWithoutFiring) {
    AddObject(-1, {{EVENT_ALARM, 3, 3}, {EVENT_ALARM, 0, 1}});
    AddObject();
    LoadRooms({Room({InstanceRec{.object = 0, .id = 100001}, InstanceRec{.object = 1, .id = 100002}})});
    StartGame();
    CInstance* a = Instance_FindById(100001);
    CInstance* b = Instance_FindById(100002);
    static int32_t s_alarmInEvent;
    // A value the alarm cannot have here, so the later 0 must have been read inside the event.
    s_alarmInEvent = 99;
    OnCodeRun() = [](int32_t code, CInstance* self, CInstance*) {
        if (code == 3) s_alarmInEvent = self->alarm[3];
    };
    // Alarm 3 of the first instance goes from 2 to 1, then to 0 with its event, then to -1. Alarm
    // 0 starts at 0 and drops straight to -1, although its object does have an event for it.
    a->alarm[3] = 2;
    a->alarm[0] = 0;
    b->alarm[3] = 2;
    DoAStep();
    EXPECT_TRUE(Codes().empty()) << "alarm 0 set to 0 stops without firing; alarm 3 not yet";
    EXPECT_EQ(a->alarm[0], -1);
    EXPECT_EQ(a->alarm[3], 1);
    DoAStep();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{3})) << "alarm 3 set to 2 fires in the second step";
    EXPECT_EQ(s_alarmInEvent, 0) << "the alarm reads 0 through its own event";
    EXPECT_EQ(a->alarm[3], 0);
    DoAStep();
    EXPECT_EQ(Count(3), 1) << "once";
    EXPECT_EQ(a->alarm[3], -1) << "and -1 from the next phase on";
    EXPECT_EQ(b->alarm[3], 2) << "an object without the alarm event never counts";
}

// The index rises by 1 a step. With 3 frames it goes 1, 2, then 3 wraps to 0, so six steps give
// two Animation End events and finish at 0. Without a sprite there is nothing to wrap at and it
// simply reaches 6.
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

TEST_F(StepPhaseTest, TheImageIndexWrapsAlsoForInstancesDestroyedOrDeactivatedInThePrePass) {
    // A's Animation End acts on B, which comes after it in the pass.
    AddObject(-1, {{EVENT_OTHER, 7, 1}, {EVENT_STEP, kStepBegin, 2}})->m_SpriteIndex = 0;  // 3 frames
    AddObject(-1, {{EVENT_OTHER, 7, 3}})->m_SpriteIndex = 0;
    LoadRooms({Room({InstanceRec{.object = 0, .id = 100001}, InstanceRec{.object = 1, .id = 100002}})});
    enum class Act { Nothing, Destroy, Deactivate };
    static Act s_act;
    static float s_seen;
    // Each case plays a fresh game in the same room, because the previous one leaves B destroyed
    // or deactivated. The Nothing case is the control that shows B's own event does run when A
    // leaves it alone.
    for (Act act : {Act::Nothing, Act::Destroy, Act::Deactivate}) {
        SCOPED_TRACE(static_cast<int>(act));
        s_act = act;
        // No frame index is negative, so a -1 left here would mean that A's Begin Step never took
        // its reading.
        s_seen = -1.0f;
        StartGame();
        CInstance* a = Instance_FindById(100001);
        CInstance* b = Instance_FindById(100002);
        // The test rests on this order. Were B handled first, it would have wrapped and had its
        // event before A could act, and the cases would prove nothing.
        ASSERT_EQ(g_pRunRoom->m_Active.first, a) << "A is handled first";
        a->image_index = b->image_index = 2.0f;
        // The hook captures B of the current game only, so it is removed before Run_EndGame and
        // set anew in each round.
        OnCodeRun() = [b](int32_t code, CInstance*, CInstance*) {
            if (code == 1 && s_act == Act::Destroy) Command_DestroyInstance(b);
            if (code == 1 && s_act == Act::Deactivate) {
                b->m_Deactivated = true;  // as instance_deactivate marks it
                g_ActivationChanged = true;
            }
            // B is read from A's Begin Step, the first phase after the pre-pass, because a
            // destroyed or deactivated B may run no handler of its own.
            if (code == 2) s_seen = b->image_index;  // B still exists in Begin Step
        };
        CodeRuns().clear();
        DoAStep();
        EXPECT_FLOAT_EQ(s_seen, 0.0f) << "3 wraps to 0 whatever happened to B";
        EXPECT_EQ(Count(3), act == Act::Nothing ? 1 : 0) << "only a live B gets Animation End";
        OnCodeRun() = nullptr;
        Run_EndGame();
    }
}

TEST_F(StepPhaseTest, OutsideRoomFiresOncePerExcursion) {
    AddObject(-1, {{EVENT_OTHER, 0, 1}});
    LoadRooms({Room({InstanceRec{.x = 636, .y = 10, .id = 100001}})});
    StartGame();
    CInstance* i = Instance_FindById(100001);
    // The x values are 638, 640, 642, 644 and 646. Three of these steps end outside, yet one event
    // is expected.
    i->hspeed = 2.0f;  // no sprite: the point leaves at x 640 + 2
    Steps(5);
    EXPECT_EQ(Count(1), 1);
    // From 646 the instance goes to 642, 638 and 634. Coming back in fires nothing but makes the
    // event ready again, so the next excursion, which starts at 642, counts as the second.
    i->hspeed = -4.0f;
    Steps(3);  // back inside
    EXPECT_EQ(Count(1), 1);
    i->hspeed = 8.0f;
    Steps(3);
    EXPECT_EQ(Count(1), 2);
}

// The movement phase moves every instance that has a speed, gravity or a
// path, and leaves those at rest where they are (friction alone slows nothing).
TEST_F(StepPhaseTest, TheMovementPhaseMovesEveryInstanceWithMotion) {
    AddObject(-1, {{EVENT_OTHER, 8, 1}});  // End Of Path
    LoadRooms({Room({InstanceRec{.x = 100, .y = 100, .id = 100001}})});
    // Path 0: 100 pixels to the right, point speeds 100 (a fraction of 1/2 a step at speed 50).
    static int s_path = 0;
    // The address of s_path merely stands for a path that exists. The other two fakes ignore the
    // pointer, so nothing is read through it as a CPath.
    g_InstanceServices.pathGet = [](int32_t index) { return index == 0 ? reinterpret_cast<CPath*>(&s_path) : nullptr; };
    g_InstanceServices.pathGetLength = [](CPath*) { return 100.0; };
    // The path gives x from 0 to 100, yet the expected places are 150 and 200: its offsets are
    // added to the instance's start at 100. Speed 50 on a length of 100 covers half the path in a
    // step. The fraction is clamped so that a value past either end still gives an end point.
    g_InstanceServices.pathGetPosition = [](CPath*, double f, double* x, double* y, double* speed) {
        *x = 100.0 * std::fmin(std::fmax(f, 0.0), 1.0);
        *y = 0.0;
        *speed = 100.0;
    };
    StartGame();
    CInstance* i = Instance_FindById(100001);
    struct Case {
        const char* what;
        void (*set)(CInstance*);
        float x, y;
    };
    // Gravity already counts in the step that applies it: 0.5 becomes vertical speed and moves y
    // to 100.5 at once. The path case has to stay last, since the step after the loop carries on
    // with it.
    const Case cases[] = {
        {"at rest", [](CInstance*) {}, 100, 100},
        {"friction alone", [](CInstance* m) { m->friction = 1.0f; }, 100, 100},
        {"horizontal speed", [](CInstance* m) { m->hspeed = 2.0f; }, 102, 100},
        {"vertical speed", [](CInstance* m) { m->vspeed = -3.0f; }, 100, 97},
        {"gravity alone", [](CInstance* m) { m->gravity = 0.5f; }, 100, 100.5f},
        {"a path", [](CInstance* m) { m->StartPath(0, 50, 1, 0, true, 0); }, 150, 100},
    };
    for (const Case& c : cases) {
        // One instance serves all the cases, so speeds, friction, gravity and path are cleared
        // each time. A leftover speed would add to the next case's movement.
        i->hspeed = i->vspeed = i->speed = i->friction = i->gravity = 0.0f;
        i->path_index = -1;
        i->SetPosition(100, 100);
        c.set(i);
        DoAStep();
        EXPECT_FLOAT_EQ(i->x, c.x) << c.what;
        EXPECT_FLOAT_EQ(i->y, c.y) << c.what;
    }
    // Halfway along, the path must not have reported its end yet.
    EXPECT_EQ(Count(1), 0);
    DoAStep();  // the path's second half
    EXPECT_FLOAT_EQ(i->x, 200.0f);
    EXPECT_EQ(Count(1), 1) << "End Of Path";
    // g_InstanceServices is global, so the fakes are taken out again and do not stay behind after
    // this test.
    g_InstanceServices.pathGet = nullptr;
    g_InstanceServices.pathGetLength = nullptr;
    g_InstanceServices.pathGetPosition = nullptr;
}

// Keyboard event 0 runs when no key is down, so code 4 appears in the idle step and again in the
// release step, but not while 65 is held.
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
    // The instance's box covers 100 to 115 on both axes. The pointer starts outside it at 300 and
    // later moves to 105, which is inside.
    mouse[0] = mouse[1] = 300;
    g_StepServices.mouseRoom = [](int32_t* x, int32_t* y) {
        *x = mouse[0];
        *y = mouse[1];
    };
    Steps(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{4}));
    CodeRuns().clear();

    // The press step gives both the held event 1 and the press event 2 for the key. The mouse adds
    // 5 for the press over the instance and 7 for entering it.
    IO_QueueKeyDown(65, false);
    IO_QueueMouseDown(1, 105, 105);
    mouse[0] = mouse[1] = 105;
    Steps(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 2, 5, 7}));
    CodeRuns().clear();
    Steps(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1})) << "held: keyboard only";
    CodeRuns().clear();
    // The pointer has left by the time the button comes up, so the instance gets its leave event 8
    // and no release event 6.
    IO_QueueKeyUp(65);
    IO_QueueMouseUp(1, 300, 300);
    mouse[0] = mouse[1] = 300;
    Steps(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{3, 4, 8})) << "released away from the instance: no mouse release on it";
}

// Only the second object is solid, and that is enough for the moving one to be put back. Each
// object handles the other, so one contact runs both codes.
TEST_F(StepPhaseTest, SolidCollisionsPutBothBackAndRunBothEvents) {
    CObject* a = AddObject(-1, {{EVENT_COLLISION, 1, 1}});
    CObject* b = AddObject(-1, {{EVENT_COLLISION, 0, 2}});
    a->m_SpriteIndex = b->m_SpriteIndex = 0;
    b->m_Flags |= kObjectFlagSolid;
    LoadRooms({Room({InstanceRec{.x = 0, .y = 0, .object = 0, .id = 100001},
                     InstanceRec{.x = 28, .y = 0, .object = 1, .id = 100002}})});
    StartGame();
    CInstance* i = Instance_FindById(100001);
    // After one step the box covers 8 to 23, short of the wall at 28. After two it would cover 16
    // to 31 and overlap, so the instance returns to its previous x of 8.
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
    // The hook captures nothing, so it reaches the local counter through this static pointer,
    // which is valid only while the test body runs.
    counter = &worldSteps;
    g_StepServices.physicsWorldUpdate = [](CRoom*, int32_t, bool) { ++*counter; };
    g_pRunRoom->m_pPhysicsWorld = reinterpret_cast<PhysicsWorld*>(&worldSteps);  // only tested against null
    Steps(1);
    // The fake world must be gone before the next step and before TearDown, since the pointer
    // really leads to an int. The same room then collides normally, which shows that the world
    // alone held the events back.
    g_pRunRoom->m_pPhysicsWorld = nullptr;
    EXPECT_EQ(worldSteps, 1);
    EXPECT_EQ(Count(1), 0);
    Steps(1);
    EXPECT_EQ(Count(1), 2) << "without the world: each of the two overlapping instances meets the other once";
}

// --- collisions: each overlapping pair runs each handler once per step ---

struct CollisionObject {
    // Index of the parent in the case's own list, or -1 for none. It works as an object index
    // because the test adds the objects in list order.
    int32_t parent;
    std::vector<EventDesc> events;
};
struct CollisionRun {
    int32_t code;
    int32_t self;   // index into the case's instances
    int32_t other;
    bool operator==(const CollisionRun&) const = default;
    // std::sort needs an order. Which field leads does not matter, as long as expected and actual
    // runs are sorted alike.
    bool operator<(const CollisionRun& o) const {
        return std::tie(code, self, other) < std::tie(o.code, o.self, o.other);
    }
};
struct CollisionCase {
    const char* what;
    std::vector<CollisionObject> objects;  // indices 0, 1, ...
    std::vector<int32_t> instances;        // the object of each, all on one spot
    // An entry reads code, self, other, so {2, 1, 0} means that instance 1 ran code 2 with
    // instance 0 as other. The last two are positions in the instances list, not object indices.
    std::vector<CollisionRun> runs;        // every handler run of one step
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the same namespace as
// the type it prints.
void PrintTo(const CollisionRun& r, std::ostream* os) {
    *os << "code " << r.code << " on " << r.self << " with " << r.other;
}
void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.what; }

class CollisionOnceTest : public StepTest, public ::testing::WithParamInterface<CollisionCase> {};

// Inheritance could let one pair match several handlers. In the case with R, P and P's child Q, R
// handles both objects, yet meeting Q runs only code 2, the handler for Q itself, and code 1 is
// left for P.
TEST_P(CollisionOnceTest, EachHandlerOncePerOverlappingPair) {
    const CollisionCase& c = GetParam();
    // Every object gets the box sprite. With all instances at one position, each pair of them
    // overlaps.
    for (const CollisionObject& o : c.objects) AddObject(o.parent, o.events)->m_SpriteIndex = 0;
    std::vector<InstanceRec> placed;
    // Ids follow the list from 100001, so subtracting 100001 from a recorded id gives back the
    // position used in the expected runs.
    for (size_t k = 0; k < c.instances.size(); ++k)
        placed.push_back(InstanceRec{.x = 100, .y = 100, .object = c.instances[k], .id = 100001 + static_cast<int32_t>(k)});
    LoadRooms({Room(placed)});
    StartGame();
    Steps(1);
    std::vector<CollisionRun> got;
    for (const CodeRun& r : CodeRuns()) got.push_back({r.code, r.self->id - 100001, r.other->id - 100001});
    // Both lists are sorted before comparing, so the test fixes which handlers run and how often,
    // but not their order.
    std::sort(got.begin(), got.end());
    std::vector<CollisionRun> want = c.runs;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // And the same again in the next step: nothing is remembered between steps.
    CodeRuns().clear();
    Steps(1);
    // The second step compares only the number of runs, which is enough to notice a pair that is
    // skipped or handled twice.
    EXPECT_EQ(CodeRuns().size(), want.size());
}

// Objects: X 0, Y 1, and so on in the order listed.
INSTANTIATE_TEST_SUITE_P(
    Step, CollisionOnceTest,
    ::testing::Values(
        CollisionCase{"X handles parent Y, Y handles X; Y's child meets X",
                      {{-1, {{EVENT_COLLISION, 1, 1}}}, {-1, {{EVENT_COLLISION, 0, 2}}}, {1, {}}},
                      {0, 2},
                      {{1, 0, 1}, {2, 1, 0}}},
        CollisionCase{"X handles parent Y only; Y's child meets X",
                      {{-1, {{EVENT_COLLISION, 1, 1}}}, {-1, {}}, {1, {}}},
                      {0, 2},
                      {{1, 0, 1}}},
        CollisionCase{"R handles P and P's child Q; R meets P and Q",
                      {{-1, {}}, {0, {}}, {-1, {{EVENT_COLLISION, 0, 1}, {EVENT_COLLISION, 1, 2}}}},
                      {2, 1, 0},
                      {{2, 0, 1}, {1, 0, 2}}},
        CollisionCase{"P handles P; P meets its child Q, which inherits the handler",
                      {{-1, {{EVENT_COLLISION, 0, 1}}}, {0, {}}},
                      {0, 1},
                      {{1, 0, 1}, {1, 1, 0}}},
        CollisionCase{"S handles S; two of them meet",
                      {{-1, {{EVENT_COLLISION, 0, 1}}}},
                      {0, 0},
                      {{1, 0, 1}, {1, 1, 0}}},
        CollisionCase{"Q's own handler for R wins over its parent's; R handles P",
                      {{-1, {{EVENT_COLLISION, 2, 1}}}, {0, {{EVENT_COLLISION, 2, 2}}}, {-1, {{EVENT_COLLISION, 0, 3}}}},
                      {1, 2},
                      {{2, 0, 1}, {3, 1, 0}}}),
    [](const ::testing::TestParamInfo<CollisionCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
