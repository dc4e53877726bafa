#pragma once
// The run loop: the run state and the run-wide values that the step, the
// rooms, the built-ins and the game save share, the entry into the main loop,
// and one frame: the wait that paces frames to the room speed, the frames-
// per-second count, the audio update, the scene with its one step, the
// present and the pending room change.
//
// The loop itself (a frame, then the message pump, while running) sits in the
// entry point. The room-change code is g_RoomChangeCode (Files/Code/
// Code_Services.h), the current room is g_pRunRoom (Files/Instance/
// Instance_Services.h) and the values scripts see (score, fps, delta_time ...)
// are in g_RunState (Files/Variable/Variable_RunState.h). Main thread only.

#include <cstdint>

struct CRoom;

constexpr uint8_t kRunStopped = 0;
constexpr uint8_t kRunRunning = 1;

constexpr int32_t kRoomChangeRestart = -200;  // end the game and start it again
constexpr int32_t kDefaultRoomSpeed = 60;     // frames per second without a room
constexpr int64_t kMaxFrameWait = 1'000'000;  // a frame never waits longer (microseconds)
constexpr int64_t kMaxSleep = 3'000'000;      // nor does any sleep
constexpr int32_t kDefaultSleepMargin = 10;   // milliseconds spun at the end of a wait

extern uint8_t g_RunStatus;           // kRunStopped / kRunRunning: the entry loop runs frames while running
extern bool g_DebuggerPause;          // frames skip the step and the room change
extern int32_t g_StepCount;           // complete steps so far
extern bool g_DrawEnabled;            // draw_enable_drawevent: the step draws and the frame presents
extern int32_t g_PendingDisplayReset; // countdown: >1 apply the pending window size, 1 reset the device
extern bool g_SleepEnabled;           // whether a frame waits for its time

// Frame pacing (microseconds of the frame timer's clock).
struct FramePacing {
    int64_t lastFrameTime;     // when the last frame was due
    int64_t secondStart;       // the frame that began the current whole second
    int32_t frameCounter;      // frames in the current whole second
    int64_t previousStepTime;  // start of the previous step, for delta_time
};
extern FramePacing g_FramePacing;

// The frame timer's time source and the kernel part of its waits.
struct FrameTimer {
    int64_t (*now)();                            // null: Timing_Time
    void (*sleepMilliseconds)(int64_t milliseconds);  // null: the monotonic clock's sleep
};
extern FrameTimer g_FrameTimer;

// A hook at the start of every frame, before its wait (null: none): a driver
// that feeds the window's event queue from the game's state, frame by frame.
struct FrameHooks {
    void (*beginFrame)();
};
extern FrameHooks g_FrameHooks;

// The defaults of every run-wide value (module initialisation). A sleep margin
// given on the command line is kept.
void Run_InitGlobals();
// Sets the current room, g_pRunRoom (the room module calls it when it enters a room).
void Run_SetCurrentRoom(CRoom* room);
// The object-change queue and the depth re-sort queue emptied.
void Run_ClearQueues();

// Starts the game when the run is stopped, then enters the main loop. An end
// of the process requested during the game start (-headless) is carried out
// here, once the game start has returned, and the loop is not entered.
void Run_Start();
// Resets the frame clocks and logs the start of the loop.
void Run_EnterMainLoop();
// One frame; returns the current room's speed (60 without a room). An end of
// the process requested while the frame entered a room or restarted the game
// (-headless) is carried out at the frame's end, once the room start has
// returned.
int32_t Run_Frame();

// The current room's speed: a speed below 1 is raised to 1 in the room first;
// 60 without a room.
int32_t Run_CurrentRoomSpeed();

// The frame wait: at most 3 seconds; a kernel sleep for all but the sleep
// margin (whole milliseconds), then a spin that pumps window messages until
// the time is reached or the clock goes back. Nothing for 0 or less.
void Run_Sleep(int64_t microseconds);
// The frame timer's clock.
int64_t Run_Now();
