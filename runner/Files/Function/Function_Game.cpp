#include "Files/Function/Function_Game.h"

#include <algorithm>
#include <cmath>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Services.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Game_Move.h"
#include "Files/Function/Function_Shape.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Commands.h"
#include "Files/Run/Run_GameState.h"
#include "Platform/Timing.h"

namespace {

constexpr int64_t kMicrosecondsPerMillisecond = 1000;
constexpr int64_t kLongestSleepMs = 3600 * 1000;  // beyond what the clock's sleep waits anyway

// Points self's motion at (x, y) with the given speed; the motion phase moves it.
GAME_BUILTIN(F_MoveTowardsPoint) {
    GAME_NEED_ARGS(3);
    if (self == nullptr) return;
    Command_MoveTowardsPoint(self, static_cast<float>(Arg_GetReal(args, 0)), static_cast<float>(Arg_GetReal(args, 1)),
                             static_cast<float>(Arg_GetReal(args, 2)));
}

// The distance from (x, y) to self's bounding box: 0 inside it, else to its nearest edge.
GAME_BUILTIN(F_DistanceToPoint) {
    GAME_NEED_ARGS(2);
    if (self == nullptr) return;
    Instance_UpdateBoundingBox(self);
    const double x = Arg_GetReal(args, 0), y = Arg_GetReal(args, 1);
    const auto gap = [](double v, double low, double high) { return v < low ? v - low : v > high ? v - high : 0.0; };
    ScriptValue_SetReal(result, std::hypot(gap(x, self->bbox_left, self->bbox_right),
                                           gap(y, self->bbox_top, self->bbox_bottom)));
}

GAME_BUILTIN(F_RoomGoto) {
    GAME_NEED_ARGS(1);
    Command_RoomGoto(Arg_GetInt32(args, 0));
}
GAME_BUILTIN(F_RoomGotoPrevious) { Command_RoomGotoPrevious(); }
GAME_BUILTIN(F_RoomGotoNext) { Command_RoomGotoNext(); }
GAME_BUILTIN(F_RoomRestart) { Command_RoomRestart(); }

// The neighbour in the room order; -1 for a room that does not exist or has none.
template <int32_t (*kNeighbour)(int32_t)>
GAME_BUILTIN(F_RoomNeighbour) {
    GAME_NEED_ARGS(1);
    const int32_t room = Arg_GetInt32(args, 0);
    ScriptValue_SetReal(result, Room_Exists(room) ? kNeighbour(room) : -1);
}

GAME_BUILTIN(F_GameEnd) { Game_End(); }
GAME_BUILTIN(F_GameRestart) { Command_GameRestart(); }

// Saved games: a file of the save area or a script's buffer; a load waits for the next step.
template <void (*kWithFile)(const char*)>
GAME_BUILTIN(F_GameStateFile) {
    GAME_NEED_ARGS(1);
    kWithFile(Arg_GetString(args, 0));
}
template <bool (*kWithBuffer)(int32_t)>
GAME_BUILTIN(F_GameStateBuffer) {
    GAME_NEED_ARGS(1);
    kWithBuffer(Arg_GetInt32(args, 0));
}

// Room transitions do not exist on this platform.
GAME_BUILTIN(F_TransitionStub) { ScriptValue_SetReal(result, -1); }

GAME_BUILTIN(F_Sleep) {
    GAME_NEED_ARGS(1);
    // The wait is capped well below any product that could overflow.
    const int64_t ms = std::clamp<int64_t>(Arg_GetInt64(args, 0), 0, kLongestSleepMs);
    Timing_Sleep(ms * kMicrosecondsPerMillisecond);
}

}  // namespace

void Function_Game_Register() {
    Function_GameMove_RegisterPlaces();
    Code_Function_Add("move_towards_point", F_MoveTowardsPoint, 3, false);  // (x, y, speed)
    Function_GameMove_RegisterMoves();
    Code_Function_Add("distance_to_point", F_DistanceToPoint, 2, false);  // (x, y) -> distance to self's box
    Function_GameMove_RegisterDistancesAndPaths();
    Function_GameMotion_Register();  // the 21 mp_ entries
    Function_GameInstance_Register();
    Code_Function_Add("room_goto", F_RoomGoto, 1, false);                           // (room)
    Code_Function_Add("room_goto_previous", F_RoomGotoPrevious, 0, false);          // ()
    Code_Function_Add("room_goto_next", F_RoomGotoNext, 0, false);                  // ()
    Code_Function_Add("room_previous", F_RoomNeighbour<RoomOrder_Previous>, 1, false);  // (room) -> room, -1
    Code_Function_Add("room_next", F_RoomNeighbour<RoomOrder_Next>, 1, false);          // (room) -> room, -1
    Code_Function_Add("room_restart", F_RoomRestart, 0, false);                     // ()
    Code_Function_Add("game_end", F_GameEnd, 0, false);                             // ()
    Code_Function_Add("game_restart", F_GameRestart, 0, false);                     // ()
    Code_Function_Add("game_load", F_GameStateFile<GameState_LoadFile>, 1, false);            // (filename)
    Code_Function_Add("game_save", F_GameStateFile<GameState_SaveFile>, 1, false);            // (filename)
    Code_Function_Add("game_save_buffer", F_GameStateBuffer<GameState_SaveToBuffer>, 1, false);  // (buffer)
    Code_Function_Add("game_load_buffer", F_GameStateBuffer<GameState_QueueLoad>, 1, false);     // (buffer)
    Code_Function_Add("transition_define", F_TransitionStub, 2, false);  // (kind, name) -> -1
    Code_Function_Add("transition_exists", F_TransitionStub, 1, false);  // (kind) -> -1
    Code_Function_Add("sleep", F_Sleep, 1, false);                       // (milliseconds), at most 3 s
    Function_Shape_Register();
}
