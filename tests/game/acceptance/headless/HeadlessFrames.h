#pragma once
// Frames of the run loop over the real game of ShellGame.h, on an injected
// frame clock: each frame is due as it is asked for, so frames run without
// waiting and a run is the same whatever the machine's speed.

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"
#include "ShellGame.h"

namespace HeadlessFrames {

// The frame clock, in microseconds.
inline int64_t& Now() {
    static int64_t now = 0;
    return now;
}
inline int64_t FrameClock() { return Now(); }

// One frame of the run loop (input, step, drawing, the room change it asked
// for), its time already due.
inline void Frame() {
    g_FrameTimer.now = FrameClock;
    g_SleepEnabled = false;
    Now() += 1000000 / Run_CurrentRoomSpeed();
    Run_Frame();
}

// The index of the room the game is in.
inline int32_t RoomIndex() {
    return Compiled::Int(Compiled::BuiltinGet(ShellGame::Controller(), Tessarin::Variable::room));
}

// Frames until the game is in the room, at most `limit`; false when it never got there.
inline bool FramesUntilRoom(int32_t room, int32_t limit) {
    for (int32_t n = 0; n < limit; ++n) {
        if (RoomIndex() == room && g_RoomChangeCode == kRoomChangeNone) return true;
        Frame();
    }
    return RoomIndex() == room;
}

// A key pressed for one frame, released in the next.
inline void Key(int32_t key) {
    IO_QueueKeyDown(key, false);
    Frame();
    IO_QueueKeyUp(key);
    Frame();
}

}  // namespace HeadlessFrames
