#include "Files/Run/Run_Main.h"

#include <ctime>

#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"
#include "Platform/Timing.h"

uint8_t g_RunStatus = kRunStopped;
bool g_DebuggerPause = false;
int32_t g_StepCount = 0;
bool g_DrawEnabled = true;
int32_t g_PendingDisplayReset = 0;
bool g_SleepEnabled = true;
FramePacing g_FramePacing = {};
FrameTimer g_FrameTimer = {};
FrameHooks g_FrameHooks = {};

namespace {

void SleepMilliseconds(int64_t milliseconds) {
    if (g_FrameTimer.sleepMilliseconds != nullptr) {
        g_FrameTimer.sleepMilliseconds(milliseconds);
        return;
    }
    timespec delay{static_cast<time_t>(milliseconds / 1000), static_cast<long>((milliseconds % 1000) * 1'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &delay, &delay) != 0) {
        // interrupted by a signal: sleep for what remains
    }
}

bool Profiling() { return g_RunServices.profilerRunning != nullptr && g_RunServices.profilerRunning(); }

// The whole second of a time, for the frames-per-second count.
int64_t WholeSecond(int64_t microseconds) { return microseconds / 1'000'000; }

// How long this frame waits: its share of a second at the room speed less the
// time since the last frame was due, truncated, at most one second.
int64_t FrameWait(int32_t speed, int64_t elapsed) {
    double wait = 1'000'000.0 / speed - static_cast<double>(elapsed);
    if (wait < 0.0) wait = 0.0;
    int64_t whole = static_cast<int64_t>(wait);
    if (static_cast<float>(whole) > static_cast<float>(kMaxFrameWait)) whole = kMaxFrameWait;
    return whole;
}

void CountFrame() {
    FramePacing& pacing = g_FramePacing;
    if (pacing.secondStart > pacing.lastFrameTime) pacing.secondStart = pacing.lastFrameTime;
    if (WholeSecond(pacing.lastFrameTime) > WholeSecond(pacing.secondStart)) {
        g_RunState.fps = pacing.frameCounter;
        pacing.frameCounter = 0;
        pacing.secondStart = pacing.lastFrameTime;
    }
    ++pacing.frameCounter;
}

void ApplyPendingDisplayReset() {
    if (g_PendingDisplayReset > 1) {
        RunServices_Call(g_RunServices.applyPendingWindowSize);
        --g_PendingDisplayReset;
    } else if (g_PendingDisplayReset == 1) {
        RunServices_Call(g_RunServices.resetDisplay);
        g_PendingDisplayReset = 0;
    }
}

void RunStep() {
    const bool profiling = Profiling();
    if (profiling) RunServices_Call(g_RunServices.profilerBeginStep);
    RunServices_Call(g_RunServices.doAStep);
    if (profiling) RunServices_Call(g_RunServices.profilerEndStep);
}

}  // namespace

int64_t Run_Now() { return g_FrameTimer.now != nullptr ? g_FrameTimer.now() : Timing_Time(); }

void Run_InitGlobals() {
    g_RunStatus = kRunStopped;
    g_DebuggerPause = false;
    g_RoomChangeCode = kRoomChangeNone;
    g_pRunRoom = nullptr;
    RunState_InitGlobals();
    g_StepCount = 0;
    g_DrawEnabled = true;
    g_FramePacing = FramePacing{};
    g_PendingDisplayReset = 0;
    g_SleepEnabled = true;
    // The command line is read before the modules start: its margin stays.
    if (!g_SleepMarginFromCommandLine) g_SleepMargin = kDefaultSleepMargin;
    RunServices_Call(g_RunServices.applicationSurfaceReset);
}

void Run_SetCurrentRoom(CRoom* room) { g_pRunRoom = room; }

void Run_ClearQueues() {
    PointerList_Clear(&g_ObjectChangeQueue);
    PointerList_Clear(&g_DepthResortQueue);
}

int32_t Run_CurrentRoomSpeed() {
    if (g_pRunRoom == nullptr) return kDefaultRoomSpeed;
    if (g_pRunRoom->m_Speed < 1) g_pRunRoom->m_Speed = 1;
    return g_pRunRoom->m_Speed;
}

void Run_Sleep(int64_t microseconds) {
    if (microseconds <= 0) return;
    if (microseconds > kMaxSleep) microseconds = kMaxSleep;
    const int64_t start = Run_Now();
    const int64_t milliseconds = (microseconds - static_cast<int64_t>(g_SleepMargin) * 1000) / 1000;
    if (milliseconds > 0) SleepMilliseconds(milliseconds);
    // The margin is spun, pumping messages, so input during the wait is handled at once.
    for (;;) {
        ProcessMessages();
        const int64_t now = Run_Now();
        if (now < start || now >= start + microseconds) break;
    }
}

void Run_Start() {
    if (g_RunStatus == kRunStopped) {
        g_RunStatus = kRunRunning;
        RunServices_Call(g_RunServices.startGame);
        // A room's creation code asked a headless run to end; the game start
        // has unwound, so the process can end from this frame.
        if (Runner_EndProcessIfRequested()) return;
    }
    g_RunStatus = kRunRunning;
    g_DebuggerPause = false;
    Run_EnterMainLoop();
    if (g_pProfileDumpFile != nullptr && g_pProfileDumpFile[0] != '\0')
        RunServices_Call(g_RunServices.profilerInit, static_cast<const char*>(g_pProfileDumpFile),
                         g_ProfileDumpFrames);
}

void Run_EnterMainLoop() {
    const int64_t now = Run_Now();
    g_FramePacing.lastFrameTime = now;
    g_FramePacing.secondStart = now;
    g_RunState.fps = 0;
    g_FramePacing.frameCounter = 0;
    ProcessMessages();
    TraceConsole->Output("**********************************.\n");
    TraceConsole->Output("Entering main loop.\n");
    TraceConsole->Output("**********************************.\n");
    g_FramePacing.previousStepTime = Run_Now();
}

int32_t Run_Frame() {
    RunServices_Call(g_RunServices.profilerBeginFrame);
    RunServices_Call(g_FrameHooks.beginFrame);
    const int64_t now = Run_Now();
    if (g_FramePacing.lastFrameTime > now) g_FramePacing.lastFrameTime = now;  // the clock went back

    const int32_t speed = Run_CurrentRoomSpeed();
    int64_t elapsed = now - g_FramePacing.lastFrameTime;
    if (Profiling() && g_RunServices.profilerOwnTime != nullptr) elapsed -= g_RunServices.profilerOwnTime();
    const int64_t wait = FrameWait(speed, elapsed);

    if (g_SleepEnabled) {
        const bool profiling = Profiling();
        if (profiling) RunServices_Call(g_RunServices.profilerEnterSync);
        Run_Sleep(wait);
        if (profiling) RunServices_Call(g_RunServices.profilerLeave);
    }
    if (g_RunStatus == kRunStopped) {  // a quit was pumped during the wait
        RunServices_Call(g_RunServices.profilerEndFrame);
        return kDefaultRoomSpeed;
    }

    // The time the frame was due, not when the wait ended.
    g_FramePacing.lastFrameTime = now + wait;
    CountFrame();
    RunServices_Call(g_RunServices.soundTick);

    if (!g_DebuggerPause) {
        ApplyPendingDisplayReset();
        RunServices_Call(g_RunServices.startFrame);
        RunStep();
        RunServices_Call(g_RunServices.virtualButtonsDraw);
        RunServices_Call(g_RunServices.dialogDraw);
        // A frame that leaves for another room is not shown.
        RunServices_Call(g_RunServices.endFrame, g_RoomChangeCode < 0 && g_DrawEnabled);
        if (Runner_GameSwitchPending()) g_RoomChangeCode = kRoomChangeQuit;

        switch (g_RoomChangeCode) {
            case kRoomChangeQuit:
            case kRoomChangeEndGame:
                g_RunStatus = kRunStopped;
                return kDefaultRoomSpeed;
            case kRoomChangeRestart:
                RunServices_Call(g_RunServices.endGame);
                RunServices_Call(g_RunServices.gamepadsRediscover);
                RunServices_Call(g_RunServices.startGame);
                break;
            case kRoomChangeNone:
                break;
            default:
                if (g_RoomChangeCode >= 0) RunServices_Call(g_RunServices.gotoRoom, g_RoomChangeCode);
                else g_RoomChangeCode = kRoomChangeNone;  // no such request: dropped
                break;
        }
        // The room entered (or the restarted game's) ran its creation code in
        // a headless run: the room start has unwound, the process ends here.
        if (Runner_EndProcessIfRequested()) return kDefaultRoomSpeed;
    }

    RunServices_Call(g_RunServices.profilerEndFrame);
    RunServices_Call(g_RunServices.debugTick);
    return Run_CurrentRoomSpeed();
}
