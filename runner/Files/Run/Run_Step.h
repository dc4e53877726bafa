#pragma once
// One step of the game: input, the animation pre-pass, the event phases in
// their fixed order (begin step, network, timelines, alarms, keyboard,
// joystick, mouse, step, motion, outside and boundary, asynchronous results,
// collisions, end step), particles, drawing and background scrolling.
//
// After every phase the instance lists are brought up to date
// (UpdateActiveLists) and the step ends at once when a room change is
// pending. Subsystems that are not part of the run loop (drawing, particles,
// physics, networking, asynchronous producers, joysticks) are reached through
// hooks in `g_StepServices`; a null hook means "not present": nothing happens
// and queries give the answer on their line. Main thread only.

#include <cstdint>

#include "Files/Instance/Instance_Class.h"

struct CRoom;

// One joystick reading (axes 0 .. 65535, bit i - 1 of buttons for button i).
struct JoystickReading {
    uint32_t x, y;
    uint32_t buttons;
};

struct StepServices {
    void (*collectGarbage)();      // the script object collector; null: VM_CollectGarbage
    void (*applyQueuedLoad)();     // a saved game queued by game_load
    void (*afterInputUpdate)();    // achievement and score posting cache
    bool (*frozenInactive)();      // the game freezes while its window is inactive (true: skip the step)
    void (*networkPoll)();         // sockets, then the platform's per-step call
    // Joystick detection (device 0 or 1): null or false: not present.
    bool (*joystickDetect)(int32_t device);
    bool (*joystickRead)(int32_t device, JoystickReading* out);
    // Steps the room's physics world; null: the world stands still (still a physics room).
    void (*physicsWorldUpdate)(CRoom* room, int32_t roomSpeed, bool anyPath);
    // The asynchronous producers deliver their results (platform queue, HTTP requests);
    // they call Event_PerformOther to deliver.
    void (*asyncDeliver)();
    void (*particlesUpdate)();
    void (*drawRoom)();
    // Mouse position of device 0 in room coordinates; null: IO_GetMouseRoomX/Y.
    void (*mouseRoom)(int32_t* x, int32_t* y);
    // Profiler sections.
    void (*profilerEnter)(const char* section);
    void (*profilerLeave)();
    // Timing markers of the frame profiler around the step's parts ("IO&Vexa",
    // "Update", "Draw", "Scroll"; colour 0xAABBGGRR); the debug overlay
    // installs them. Null: not timed.
    void (*markerBegin)(uint32_t colour, const char* label);
    void (*markerEnd)();
};
extern StepServices g_StepServices;
void StepServices_Reset();

// Joystick presence bits: bit 0 joystick 1, bit 1 joystick 2, bit 16 detection pending.
extern uint32_t g_JoystickPresence;
// Set when instances were activated or deactivated (the activation queue also counts).
extern bool g_ActivationChanged;
// Whether the step draws the room (null draw hook: never).

// One step.
void DoAStep();
// Commits object changes, re-sorts changed depths and applies activation changes.
void UpdateActiveLists();

// The phases, in the order DoAStep runs them.
void HandleStep(int32_t kind);  // 0 normal, 1 begin, 2 end
void HandleTimeLines();
void HandleAlarm();
void HandleKeyboard();
void HandleJoystick();
void HandleMouse();
bool HandleInstanceMovement(bool anyPath);  // true when a physics world stepped
void HandleOther();
void HandleAsync();
void HandleCollision();
// Other event n (60 .. 64, 67, 69 .. 75) on every instance of the objects that
// handle it, without the room-change filter.
void Event_PerformOther(int32_t n);

// Event (type, sub-number) on every visitable instance of the objects that
// handle it, in list order: through PerformEvent (no room-change filter) or,
// with `filtered`, through Event_Perform.
void Event_PerformListed(int32_t type, int32_t subtype, bool filtered);

// The next event serial value for a phase (the counter moves on).
uint64_t Step_TakeSerial();
// Whether a phase that took `serial` visits the instance: not destroyed, not
// deactivated, and not made after the phase began.
inline bool Step_Visitable(const CInstance* inst, uint64_t serial) {
    return !inst->m_Marked && !inst->m_Deactivated && inst->m_CreationSerial <= serial;
}
