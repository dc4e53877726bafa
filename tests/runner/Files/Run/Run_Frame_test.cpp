// One frame: the wait that paces frames to the room speed, the frames-per-
// second count, the scene around the step and the pending room change.

#include <algorithm>

#include "RunFixture.h"

namespace {

// Runs single frames of the main loop on the fake clock and checks their timing and the order of
// their calls. SetUp replaces the frame's services with hooks that write to the journal, so the
// journal shows the path a frame took, while the clock moves only through sleeps, pumps and the
// pretended step. Tests shape a frame through the room speed, the step's duration and the room
// change it asks for. The loop has to be entered before a frame is timed, because that sets the
// time the first wait is measured from.
class FrameTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        FakeClock::Install(kStart);
        // Stands in for the game's step: it takes as long as the test says and may ask for a room
        // change, as a script would in the middle of a frame.
        g_RunServices.doAStep = [] {
            Note("step");
            FakeClock::Now() += s_stepMicroseconds;
            if (s_stepRoomChange != kRoomChangeNone) g_RoomChangeCode = s_stepRoomChange;
        };
        g_RunServices.soundTick = [] { Note("sound"); };
        g_RunServices.startFrame = [] { Note("start"); };
        g_RunServices.virtualButtonsDraw = [] { Note("buttons"); };
        g_RunServices.endFrame = [](bool present) { Note(present ? "end+present" : "end"); };
        g_RunServices.debugTick = [] { Note("debug"); };
        g_RunServices.gotoRoom = [](int32_t n) { Note("goto " + std::to_string(n)); };
        g_RunServices.endGame = [] { Note("endgame"); };
        g_RunServices.startGame = [] { Note("startgame"); };
        g_RunServices.gamepadsRediscover = [] { Note("gamepads"); };
        s_stepMicroseconds = 0;
        s_stepRoomChange = kRoomChangeNone;
        room.m_Speed = 60;
        Run_SetCurrentRoom(&room);
        EnterLoop();
        // Set by hand because the fixture enters the loop without Run_Start; a frame that finds
        // the run stopped ends before its step.
        g_RunStatus = kRunRunning;
        Journal().clear();
    }

    // The loop's start pumps once: without moving the clock here.
    static void EnterLoop() {
        ProcessMessages_SetHandler(nullptr);
        Run_EnterMainLoop();
        ProcessMessages_SetHandler(FakeClock::Pump);
    }

    // One frame; its wait is read back from when the frame was due.
    int64_t FrameWait() {
        // lastFrameTime holds the moment the frame was due, not the moment it ended, so the length
        // of the step does not enter the result.
        const int64_t before = FakeClock::Now();
        Run_Frame();
        return g_FramePacing.lastFrameTime - before;
    }

    static constexpr int64_t kStart = 5'000'000;
    // Static so that the captureless hooks in SetUp can read them; SetUp therefore has to clear
    // them for each test.
    static inline int64_t s_stepMicroseconds = 0;
    static inline int32_t s_stepRoomChange = kRoomChangeNone;
    CRoom room;
};

TEST_F(FrameTest, WaitFollowsTheRoomSpeedAndTheSleepMargin) {
    struct Case {
        int32_t speed;
        int32_t margin;
        int64_t wait;
        std::vector<int64_t> kernelSleeps;
    };
    const Case cases[] = {
        {60, 10, 16'666, {6}},   // 1,000,000 / 60 truncated; all but 10 ms in the kernel
        {60, 20, 16'666, {}},    // the margin covers the whole wait: spun only
        {30, 10, 33'333, {23}},
        {1, 10, 1'000'000, {990}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        room.m_Speed = c.speed;
        g_SleepMargin = c.margin;
        FakeClock::KernelSleeps().clear();
        FakeClock::Pumps() = 0;
        // Restarts the pacing at the current clock, so the previous case's frame time does not
        // count towards this wait.
        EnterLoop();
        EXPECT_EQ(FrameWait(), c.wait);
        EXPECT_EQ(FakeClock::KernelSleeps(), c.kernelSleeps);
        // The rest of the wait is spun, pumping messages on every turn.
        const int64_t slept = c.kernelSleeps.empty() ? 0 : c.kernelSleeps[0] * 1000;
        // Each pump moves the clock one microsecond, so the pumps equal the microseconds spun: for
        // speed 60 and margin 10 that is 16,666 - 6,000 = 10,666.
        EXPECT_EQ(FakeClock::Pumps(), c.wait - slept);
    }
}

TEST_F(FrameTest, FramesAreDueAtTheRoomSpeedAndALongStepLeavesNoWait) {
    const int64_t first = FrameWait();
    EXPECT_EQ(first, 16'666);
    EXPECT_EQ(g_FramePacing.lastFrameTime, kStart + 16'666);
    EXPECT_EQ(FrameWait(), 16'666);
    EXPECT_EQ(g_FramePacing.lastFrameTime, kStart + 2 * 16'666);

    s_stepMicroseconds = 20'000;  // this frame's step takes 20 ms
    // The 20 ms pass after this frame's own wait, so they shorten the wait of the following frame.
    Run_Frame();
    const int64_t now = FakeClock::Now();
    const int64_t pumps = FakeClock::Pumps();
    s_stepMicroseconds = 0;
    EXPECT_EQ(FrameWait(), 0);  // the next frame starts at once
    // The 20,000 microseconds exceed the 16,666 of a frame, and the 3,334 of lateness are dropped:
    // pacing goes on from now instead of hurrying later frames to catch up.
    EXPECT_EQ(g_FramePacing.lastFrameTime, now);
    EXPECT_EQ(FakeClock::Pumps(), pumps);
}

TEST_F(FrameTest, RoomSpeedBelowOneIsRaisedInTheRoom) {
    room.m_Speed = 0;
    // Speed 0 would mean dividing by zero; raised to 1 it gives a wait of one full second, and the
    // raised value is written back to the room.
    EXPECT_EQ(FrameWait(), 1'000'000);
    EXPECT_EQ(room.m_Speed, 1);
    room.m_Speed = -5;
    EXPECT_EQ(Run_Frame(), 1);
    EXPECT_EQ(room.m_Speed, 1);

    // Without a current room the frame falls back to speed 60.
    Run_SetCurrentRoom(nullptr);
    EXPECT_EQ(Run_CurrentRoomSpeed(), 60);
    EXPECT_EQ(Run_Frame(), 60);
}

TEST_F(FrameTest, ClockGoingBackDoesNotWaitForPassedTime) {
    g_FramePacing.lastFrameTime = FakeClock::Now() + 5'000'000;  // "due" far ahead: the clock went back
    // One normal frame is waited; taking the negative elapsed time at face value would give
    // 5,016,666 microseconds.
    EXPECT_EQ(FrameWait(), 16'666);
}

TEST_F(FrameTest, SleepIsLimitedAndStopsWhenTheClockGoesBack) {
    g_SleepMargin = 10;
    Run_Sleep(0);
    Run_Sleep(-40);
    EXPECT_TRUE(FakeClock::KernelSleeps().empty());
    EXPECT_EQ(FakeClock::Pumps(), 0);

    Run_Sleep(5'000'000);  // at most three seconds
    // The limit of 3,000 ms less the margin of 10 goes to the kernel; the last 10 ms are spun as
    // 10,000 pumps.
    EXPECT_EQ(FakeClock::KernelSleeps(), std::vector<int64_t>{2'990});
    EXPECT_EQ(FakeClock::Pumps(), 10'000);

    FakeClock::Pumps() = 0;
    // Every pump turns the clock back by 50, so a wait that only looked for its end time would
    // never finish.
    ProcessMessages_SetHandler([] {
        ++FakeClock::Pumps();
        FakeClock::Now() -= 50;
    });
    g_SleepMargin = 20;  // all spun: the first turn finds the clock before the start
    Run_Sleep(15'000);
    EXPECT_EQ(FakeClock::Pumps(), 1);
}

TEST_F(FrameTest, WaitIsSkippedWhenSleepingIsOff) {
    g_SleepEnabled = false;
    const int64_t before = FakeClock::Now();
    Run_Frame();
    EXPECT_EQ(FakeClock::Now(), before);
    EXPECT_EQ(FakeClock::Pumps(), 0);
    EXPECT_EQ(g_FramePacing.lastFrameTime, before + 16'666);  // still counted as due then
}

TEST_F(FrameTest, FramesPerSecondCountsTheLastWholeSecond) {
    for (int i = 0; i < 59; ++i) Run_Frame();
    // 59 frames of 16,666 microseconds make 983,294, so no whole second has passed and the count
    // is still 0.
    EXPECT_EQ(g_RunState.fps, 0);
    for (int i = 0; i < 62; ++i) Run_Frame();
    EXPECT_EQ(g_RunState.fps, 60);
    room.m_Speed = 30;
    // 70 frames at speed 30 cover about 2.3 seconds: enough to get past the second that mixes both
    // speeds and complete one at the new speed alone.
    for (int i = 0; i < 70; ++i) Run_Frame();
    EXPECT_EQ(g_RunState.fps, 30);
}

TEST_F(FrameTest, SceneRunsAroundTheStepInOrder) {
    Run_Frame();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"sound", "start", "step", "buttons", "end+present", "debug"}));
    EXPECT_EQ(g_RunStatus, kRunRunning);
}

// A driver's frame hook runs once, first in the frame: the events it queues
// are pumped by the frame's own wait and so reach the frame's step.
TEST_F(FrameTest, TheFrameHookRunsOnceBeforeTheWaitPumpsAndTheStep) {
    g_FrameHooks.beginFrame = [] { Note("hook"); };
    ProcessMessages_SetHandler([] {
        Note("pump");
        // The replacement handler still has to move the clock, or the spinning wait would not end.
        FakeClock::Pump();
    });
    Run_Frame();
    // Removed before the checks, so that a failing ASSERT cannot leave the hook in place for later
    // tests.
    g_FrameHooks = FrameHooks{};
    const std::vector<std::string>& calls = Journal();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "hook"), 1);
    EXPECT_EQ(JournalAt("hook"), 0);
    // Needed before the comparison below: a missing pump has position -1, which would pass as
    // being before the step.
    ASSERT_NE(JournalAt("pump"), -1);
    EXPECT_LT(JournalAt("pump"), JournalAt("step"));
}

TEST_F(FrameTest, RoomChangeCodes) {
    struct Case {
        int32_t code;
        bool drawEnabled;
        bool switchPending;
        std::vector<std::string> calls;  // after the step
        uint8_t status;
        int32_t codeAfter;
    };
    const Case cases[] = {
        {kRoomChangeNone, true, false, {"buttons", "end+present", "debug"}, kRunRunning, -1},
        {kRoomChangeNone, false, false, {"buttons", "end", "debug"}, kRunRunning, -1},
        // Ending the game still shows the frame, then the run stops at once.
        {kRoomChangeEndGame, true, false, {"buttons", "end+present"}, kRunStopped, -100},
        {kRoomChangeQuit, true, false, {"buttons", "end+present"}, kRunStopped, -400},
        {kRoomChangeRestart, true, false,
         {"buttons", "end+present", "endgame", "gamepads", "startgame", "debug"}, kRunRunning, -200},
        // A frame that leaves for another room is not presented.
        {3, true, false, {"buttons", "end", "goto 3", "debug"}, kRunRunning, 3},
        {0, true, false, {"buttons", "end", "goto 0", "debug"}, kRunRunning, 0},
        // A pending game switch turns the frame's room change into quitting.
        {3, true, true, {"buttons", "end"}, kRunStopped, -400},
        {kRoomChangeNone, true, true, {"buttons", "end+present"}, kRunStopped, -400},
        // No such request: dropped, nothing entered.
        {-7, true, false, {"buttons", "end+present", "debug"}, kRunRunning, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // An earlier case may have stopped the run or left its room change code set, so both are
        // put back before each frame.
        g_RunStatus = kRunRunning;
        g_RoomChangeCode = kRoomChangeNone;
        g_DrawEnabled = c.drawEnabled;
        if (c.switchPending) Runner_RequestGameSwitch("/games/b.win", "", "/games/a.win");
        else Runner_CancelGameSwitch();
        s_stepRoomChange = c.code;
        Journal().clear();
        const int32_t speed = Run_Frame();
        // Keeps what follows the step. If no step ran, JournalAt gives -1 and the whole journal is
        // compared, which then fails on its extra entries.
        std::vector<std::string> after(Journal().begin() + JournalAt("step") + 1, Journal().end());
        EXPECT_EQ(after, c.calls);
        EXPECT_EQ(g_RunStatus, c.status);
        // The hooks for entering rooms and restarting only write to the journal, so a code that
        // was acted on is still there after the frame; the unknown -7 is put back to -1 by the
        // frame itself.
        EXPECT_EQ(g_RoomChangeCode, c.codeAfter);
        EXPECT_EQ(speed, 60);
    }
}

TEST_F(FrameTest, QuitDuringTheWaitEndsTheFrameWithoutAStep) {
    ProcessMessages_SetHandler([] {
        ++FakeClock::Now();
        g_RunStatus = kRunStopped;  // the pump took a quit request
    });
    // The frame still returns the room speed, although it ends before the sound and the step.
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_EQ(JournalAt("step"), -1);
    EXPECT_EQ(JournalAt("sound"), -1);
}

TEST_F(FrameTest, DebuggerPauseSkipsTheSceneAndTheRoomChange) {
    g_DebuggerPause = true;
    g_RoomChangeCode = 2;
    Run_Frame();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"sound", "debug"}));
    // The request for room 2 stays pending through the paused frame instead of being lost.
    EXPECT_EQ(g_RoomChangeCode, 2);
}

TEST_F(FrameTest, PendingDisplayResetCountsDown) {
    g_RunServices.applyPendingWindowSize = [] { Note("size"); };
    g_RunServices.resetDisplay = [] { Note("reset"); };
    // Counts 3 and 2 apply the window size, 1 resets the display, and at 0 the fourth frame does
    // neither.
    g_PendingDisplayReset = 3;
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Journal().clear();
        Run_Frame();
        seen.push_back(JournalAt("size") >= 0 ? "size" : JournalAt("reset") >= 0 ? "reset" : "-");
        // Both kinds of work have to be done before drawing starts; in the fourth frame both
        // positions are -1, and the check holds as long as the frame started.
        EXPECT_LT(std::max(JournalAt("size"), JournalAt("reset")), JournalAt("start"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"size", "size", "reset", "-"}));
    EXPECT_EQ(g_PendingDisplayReset, 0);
}

TEST_F(FrameTest, ProfilerBracketsTheFrameAndItsOwnTimeIsNotWaitedFor) {
    g_RunServices.profilerRunning = [] { return true; };
    g_RunServices.profilerOwnTime = [] { return int64_t{4'000}; };
    g_RunServices.profilerBeginFrame = [] { Note("pbegin"); };
    g_RunServices.profilerEndFrame = [] { Note("pend"); };
    g_RunServices.profilerEnterSync = [] { Note("psync"); };
    g_RunServices.profilerLeave = [] { Note("pleave"); };
    g_RunServices.profilerBeginStep = [] { Note("pstep"); };
    g_RunServices.profilerEndStep = [] { Note("pstepend"); };
    Run_Frame();  // elapsed 0 less 4 ms of profiling: the wait grows by it
    // 16,666 for the frame plus the 4,000 reported by the profiler.
    EXPECT_EQ(g_FramePacing.lastFrameTime, kStart + 20'666);
    // The psync and pleave pair comes before the sound, where the frame waits; pstep and pstepend
    // enclose the step alone, and the debug tick falls outside the profiled frame.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"pbegin", "psync", "pleave", "sound", "start", "pstep", "step",
                                                   "pstepend", "buttons", "end+present", "pend", "debug"}));
}

TEST_F(FrameTest, RunStartStartsTheGameOnceAndEntersTheLoop) {
    g_RunStatus = kRunStopped;
    g_isHeadless = false;
    g_DebuggerPause = true;
    std::string dump = "profile.txt";
    g_pProfileDumpFile = dump.data();
    g_ProfileDumpFrames = 300;
    // Static because the hook below has no captures and could not reach a local variable.
    static std::string s_profile;
    g_RunServices.profilerInit = [](const char* file, int32_t frames) {
        s_profile = std::string(file) + ":" + std::to_string(frames);
    };
    FakeClock::Now() = 9'000'000;
    // Entering the loop pumps once; with no handler the clock stays at exactly 9,000,000 for the
    // checks below.
    ProcessMessages_SetHandler(nullptr);
    Run_Start();
    // The pointer refers to the local string, so it is cleared before that string goes away.
    g_pProfileDumpFile = nullptr;
    EXPECT_EQ(Journal(), std::vector<std::string>{"startgame"});
    EXPECT_EQ(g_RunStatus, kRunRunning);
    EXPECT_FALSE(g_DebuggerPause);
    EXPECT_EQ(s_profile, "profile.txt:300");
    EXPECT_EQ(g_FramePacing.lastFrameTime, 9'000'000);
    EXPECT_EQ(g_FramePacing.secondStart, 9'000'000);
    EXPECT_EQ(g_FramePacing.previousStepTime, 9'000'000);
    const int loop = trace.Find("Entering main loop.");
    // At least 1, because the line before the found one is read next; a failed search must not
    // become an index.
    ASSERT_GE(loop, 1);
    EXPECT_EQ(trace.Lines()[static_cast<size_t>(loop - 1)], "**********************************.");
    EXPECT_EQ(trace.Lines()[static_cast<size_t>(loop + 1)], "**********************************.");

    Journal().clear();
    // Run_Start decides by the run status, which the first call left at running.
    Run_Start();  // already running: the game is not started again
    EXPECT_EQ(JournalAt("startgame"), -1);
}

TEST_F(FrameTest, InitGlobalsKeepsASleepMarginFromTheCommandLine) {
    g_SleepMargin = 3;
    g_SleepMarginFromCommandLine = true;
    g_RunStatus = kRunRunning;
    g_RoomChangeCode = 5;
    g_StepCount = 9;
    g_DrawEnabled = false;
    g_SleepEnabled = false;
    Run_InitGlobals();
    // The margin of 3 survives because the flag marks it as given by the user, while the other
    // run-wide values go back to their starting ones.
    EXPECT_EQ(g_SleepMargin, 3);
    EXPECT_EQ(g_RunStatus, kRunStopped);
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeNone);
    EXPECT_EQ(g_pRunRoom, nullptr);
    EXPECT_EQ(g_StepCount, 0);
    EXPECT_TRUE(g_DrawEnabled);
    EXPECT_TRUE(g_SleepEnabled);
    EXPECT_EQ(g_RunState.lives, -1);
    EXPECT_EQ(g_RunState.applicationSurface, kApplicationSurfaceNone);

    // With the flag off, the same call replaces the 3 by the default of 10.
    g_SleepMarginFromCommandLine = false;
    Run_InitGlobals();
    EXPECT_EQ(g_SleepMargin, 10);
    // Run_InitGlobals also wrote values such as lives into g_RunState, so they are put back here
    // for the tests that follow.
    RunState_ResetGlobals();
}

}  // namespace
