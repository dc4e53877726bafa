// The action library, first half: the relative flag, motion, paths, motion
// planning steps, objects, instances and sprites, sounds, rooms, alarms,
// sleeping, timelines, messages and game control, resource replacement, the
// conditions, scripts and inherited events; and the registration of all 136.

#include "Files/Function/Function_Action.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_TextBuilder.h"
#include "Files/Function/Function_Action_Internal.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Game_Move.h"
#include "Files/Function/Function_String.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Motion/Motion_Planning.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Commands.h"
#include "Files/Run/Run_GameState.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Voice.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Platform/Timing.h"

namespace action {

// The flag is global, not kept per instance. F_ActionSetRelative writes it and each call here
// reads it afresh, so a changed flag takes effect from the next action on.
bool Relative() { return g_RunState.actionRelative != 0; }

// The base is the present value of whatever the caller is about to set. With base 100 and v 5 the
// answer is 105 when the flag is on and 5 when it is off.
float Rel(float v, float base) { return Relative() ? base + v : v; }

float F(const ScriptValue* args, int32_t n) { return Arg_GetFloat(args, n); }
int32_t I(const ScriptValue* args, int32_t n) { return Arg_GetInt32(args, n); }

// Conditions answer with the reals 1 and 0, not with a bool kind, so a caller that checks for
// VALUE_REAL finds one.
void SetResult(ScriptValue* result, bool yes) { ScriptValue_SetReal(result, yes ? 1 : 0); }

// Without an instance the base is 0, so a relative position then equals an absolute one and the
// action can still run.
float RelX(const ScriptValue* args, int32_t n, const CInstance* self) {
    return Rel(F(args, n), self != nullptr ? self->x : 0);
}
float RelY(const ScriptValue* args, int32_t n, const CInstance* self) {
    return Rel(F(args, n), self != nullptr ? self->y : 0);
}

// Runs another built-in by name through the VM, so an action shares that built-in's behaviour
// instead of repeating it. The id is looked up once per name and kept for the life of the program.
void CallBuiltin(const char* name, CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                 ScriptValue* args) {
    // The key is the pointer, not the text it points at. Pass string literals only: a temporary
    // buffer whose address is used again for another name would find the earlier name's id.
    static std::unordered_map<const char*, int32_t> ids;  // names are the callers' literals
    auto found = ids.find(name);
    if (found == ids.end()) {
        int32_t id = -1;
        // A failed lookup is stored as -1 too, so it is not tried again. A name must therefore be
        // registered before its first call through here.
        if (!Code_Function_FindId(name, &id)) id = -1;
        found = ids.emplace(name, id).first;
    }
    // An unknown name does nothing and leaves the result as the caller had it, without a report.
    if (found->second < 0) return;
    // The VM takes an array of pointers, while actions hold their values in one row. The pointers
    // refer to the caller's own values, so nothing is copied and args must outlive the call.
    std::vector<ScriptValue*> pointers;
    for (int32_t i = 0; i < argc; ++i) pointers.push_back(&args[i]);
    VM_CallBuiltin(self, other, result, argc, found->second, pointers.data());
}

// Turns a value of whatever kind into text and then converts its hash newlines, working on a
// string of its own so that the script value keeps its text.
std::string HashText(const ScriptValue& value) {
    TextBuilder builder;
    builder.AppendValue(&value);
    // The text is copied out before Release gives up the builder's buffer. A builder without data
    // yields an empty string.
    std::string text = builder.data != nullptr ? builder.data : "";
    builder.Release();
    Text_ConvertHashNewlines(&text);
    return text;
}

}  // namespace action

namespace {

using action::F;
using action::I;
using action::Rel;
using action::Relative;
using action::RelX;
using action::RelY;
using action::SetResult;

bool B(const ScriptValue* args, int32_t n) { return Arg_GetBool(args, n); }

// Random indices below n are drawn until one is chosen (at least one is).
// A generator stuck on one value cannot hang the game: after many misses the
// first chosen index is taken.
template <typename Chosen>
int32_t DrawChosen(int32_t n, Chosen chosen) {
    // Drawing again on a miss gives each chosen index the same chance; stepping on to the next
    // chosen one would favour those that follow a gap. With one index of nine chosen, a working
    // generator misses 1000 times in a row with a chance of about 1 in 10 to the 51st.
    for (int32_t draws = 0; draws < 1000; ++draws) {
        const auto i = static_cast<int32_t>(Random_Int(n));
        if (chosen(i)) return i;
    }
    for (int32_t i = 0; i < n; ++i)
        if (chosen(i)) return i;
    // Reached only when nothing is chosen, which both callers rule out before they call.
    return 0;
}

// --- motion ---

GAME_BUILTIN(F_ActionSetRelative) {
    GAME_NEED_ARGS(1);
    g_RunState.actionRelative = B(args, 0) ? 1 : 0;
}

// Nine cells of directions, read from the pattern's characters: '1' chooses.
GAME_BUILTIN(Action_MoveFree) {
    GAME_NEED_ARGS(2);
    if (self == nullptr) return;
    // A value that is not a string ends in the same report as a pattern of the wrong length, and
    // the instance stays as it was.
    const char* pattern = args[0].Kind() == VALUE_STRING ? Arg_GetString(args, 0) : nullptr;
    if (pattern == nullptr || std::strlen(pattern) != 9) {
        Error_Report("Wrong argument to action_move().", false);
        return;
    }
    // Degrees by position in the pattern: a lone '1' at index 1 gives 270, one at index 5 gives 0.
    // The 0 at index 4 is only a filler, because the centre cell stops the instance instead of
    // steering it.
    static constexpr float kCellDirection[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
    // A pattern with no cell chosen changes neither speed nor direction. The test also keeps the
    // promise to DrawChosen that at least one index is chosen.
    if (std::strchr(pattern, '1') == nullptr) return;
    // The speed is set before the cell is drawn, so the centre cell must come after it to bring
    // the speed back to 0.
    self->SetSpeed(Rel(F(args, 1), self->speed));
    const int32_t cell = DrawChosen(9, [pattern](int32_t i) { return pattern[i] == '1'; });
    if (cell == 4) {
        self->SetDirection(0);
        self->SetSpeed(0);
    } else {
        self->SetDirection(kCellDirection[cell]);
    }
}

GAME_BUILTIN(F_ActionSetMotion) {
    GAME_NEED_ARGS(2);
    if (self == nullptr) return;
    // The relative form hands the pair to AddMotion as one motion; it does not add to direction
    // and speed one by one as Rel would.
    if (Relative()) {
        self->AddMotion(F(args, 0), F(args, 1));
    } else {
        self->SetDirection(F(args, 0));
        self->SetSpeed(F(args, 1));
    }
}

GAME_BUILTIN(F_ActionSetHSpeed) {
    GAME_NEED_ARGS(1);
    if (self != nullptr) self->SetHSpeed(Rel(F(args, 0), self->hspeed));
}

GAME_BUILTIN(F_ActionSetVSpeed) {
    GAME_NEED_ARGS(1);
    if (self != nullptr) self->SetVSpeed(Rel(F(args, 0), self->vspeed));
}

GAME_BUILTIN(F_ActionSetGravity) {
    GAME_NEED_ARGS(2);
    if (self == nullptr) return;
    // The direction comes first and the strength second, and both follow the relative flag. A
    // relative 90 on a direction of 270 stores 360, as nothing here wraps the angle.
    self->gravity_direction = Rel(F(args, 0), self->gravity_direction);
    self->gravity = Rel(F(args, 1), self->gravity);
}

GAME_BUILTIN(F_ActionSetFriction) {
    GAME_NEED_ARGS(1);
    if (self != nullptr) self->friction = Rel(F(args, 0), self->friction);
}

GAME_BUILTIN(F_ActionMovePoint) {
    GAME_NEED_ARGS(3);
    // Only the target point follows the relative flag; the speed in the third argument is used as
    // given.
    if (self != nullptr) Command_MoveTowardsPoint(self, Rel(F(args, 0), self->x), Rel(F(args, 1), self->y), F(args, 2));
}

GAME_BUILTIN(F_ActionMoveTo) {
    GAME_NEED_ARGS(2);
    if (self != nullptr) self->SetPosition(Rel(F(args, 0), self->x), Rel(F(args, 1), self->y));
}

GAME_BUILTIN(F_ActionMoveStart) {
    // Goes back to the stored start position whatever the relative flag says.
    if (self != nullptr) self->SetPosition(self->xstart, self->ystart);
}

// As move_random, with 99 tries.
GAME_BUILTIN(F_ActionMoveRandom) {
    GAME_NEED_ARGS(2);
    if (self != nullptr) GameMove_Random(self, I(args, 0), I(args, 1), 99);
}

GAME_BUILTIN(F_ActionSnap) {
    GAME_NEED_ARGS(2);
    if (self != nullptr) Command_MoveSnap(self, F(args, 0), F(args, 1));
}

GAME_BUILTIN(F_ActionWrap) {
    GAME_NEED_ARGS(1);
    if (self == nullptr) return;
    const int32_t direction = I(args, 0);
    // 0 turns on the first of the two wrap switches, 1 the second and 2 both. Another number turns
    // on neither.
    Command_MoveWrap(self, direction == 0 || direction == 2, direction == 1 || direction == 2);
}

GAME_BUILTIN(F_ActionReverseXDir) {
    if (self != nullptr) self->SetHSpeed(-self->hspeed);
}

GAME_BUILTIN(F_ActionReverseYDir) {
    if (self != nullptr) self->SetVSpeed(-self->vspeed);
}

GAME_BUILTIN(F_ActionMoveContact) {
    GAME_NEED_ARGS(3);
    if (self != nullptr) Command_MoveContact(self, F(args, 0), F(args, 1), B(args, 2));
}

GAME_BUILTIN(F_ActionBounce) {
    GAME_NEED_ARGS(2);
    if (self != nullptr) Command_MoveBounce(self, B(args, 0), B(args, 1));
}

GAME_BUILTIN(F_ActionPath) {
    GAME_NEED_ARGS(4);
    // The four arguments go to path_start unchanged, so the relative flag has no say here.
    action::CallBuiltin("path_start", self, other, result, 4, args);
}

GAME_BUILTIN(F_ActionPathEnd) { action::CallBuiltin("path_end", self, other, result, 0, args); }

GAME_BUILTIN(F_ActionPathPosition) {
    GAME_NEED_ARGS(1);
    // With the flag on, the argument is a step along the path: 0.1 on a position of 0.4 sets 0.5.
    if (self != nullptr) self->SetPathPosition(Rel(F(args, 0), self->path_position));
}

GAME_BUILTIN(F_ActionPathSpeed) {
    GAME_NEED_ARGS(1);
    if (self != nullptr) self->SetPathSpeed(Rel(F(args, 0), self->path_speed));
}

GAME_BUILTIN(F_ActionLinearStep) {
    GAME_NEED_ARGS(4);
    // The target point is relative when the flag is on, but the step length is not. kTargetAll is
    // passed because the action has no argument that names an object.
    if (self != nullptr)
        Motion_LinearStep(self, Rel(F(args, 0), self->x), Rel(F(args, 1), self->y), F(args, 2), kTargetAll, B(args, 3));
}

GAME_BUILTIN(F_ActionPotentialStep) {
    GAME_NEED_ARGS(4);
    // The last argument is true only when it is above 0, so 0.3 counts as true and -1 as false.
    // F_ActionLinearStep reads its own through Arg_GetBool instead.
    if (self != nullptr)
        Motion_PotentialStep(self, Rel(F(args, 0), self->x), Rel(F(args, 1), self->y), F(args, 2), kTargetAll,
                             Arg_GetReal(args, 3) > 0);
}

// --- objects, instances and sprites ---

// An instance of the object at (x, y), its motion set before its Create event runs.
void CreateWithMotion(int32_t object, float x, float y, const float* speed, const float* direction) {
    // A missing object and a missing running room end in the same report, and no instance is made.
    if (!Object_Exists(object) || g_pRunRoom == nullptr) {
        Error_Report(Common_MessageWithNumber("Creating instance for non-existing object: ", object), false);
        return;
    }
    CInstance* made = g_pRunRoom->AddInstance(x, y, object);
    // A null pointer means the caller gave no motion, so the instance keeps what AddInstance set.
    // Setting it this early lets Create code read the motion or replace it.
    if (speed != nullptr) made->SetSpeed(*speed);
    if (direction != nullptr) made->SetDirection(*direction);
    // The new instance is passed as both self and other, so in its Create event other is the
    // instance itself and not the one that ran the action.
    Event_Perform(made, made, EVENT_CREATE, 0);
    // This function performs Create itself, so it must also record that the event is done, and it
    // does so only once the event has returned.
    made->m_CreateDone = true;
}

GAME_BUILTIN(F_ActionCreateObject) {
    GAME_NEED_ARGS(3);
    CreateWithMotion(I(args, 0), RelX(args, 1, self), RelY(args, 2, self), nullptr, nullptr);
}

GAME_BUILTIN(F_ActionCreateObjectMotion) {
    GAME_NEED_ARGS(5);
    // Speed and direction are taken as given even when the relative flag is on; only the position
    // is relative. They are locals because CreateWithMotion takes their addresses.
    const float speed = F(args, 3), direction = F(args, 4);
    CreateWithMotion(I(args, 0), RelX(args, 1, self), RelY(args, 2, self), &speed, &direction);
}

GAME_BUILTIN(F_ActionCreateObjectRandom) {
    GAME_NEED_ARGS(6);
    int32_t objects[4];
    bool any = false;
    for (int32_t i = 0; i < 4; ++i) {
        objects[i] = I(args, i);
        // An argument that names no existing object counts as an empty slot, so a game can offer
        // fewer than four choices.
        any = any || Object_Exists(objects[i]);
    }
    // Four empty slots end quietly, without the report CreateWithMotion would give. The test also
    // guarantees DrawChosen something to choose.
    if (!any) return;
    // The draw is over slots, not over distinct objects. If only slots 0 and 2 exist, each comes
    // up half the time, and an object named in two slots is twice as likely as one named once.
    const int32_t slot = DrawChosen(4, [&objects](int32_t i) { return Object_Exists(objects[i]); });
    CreateWithMotion(objects[slot], RelX(args, 4, self), RelY(args, 5, self), nullptr, nullptr);
}

GAME_BUILTIN(F_ActionChangeObject) {
    GAME_NEED_ARGS(2);
    if (self != nullptr) Command_ChangeInstance(self, I(args, 0), B(args, 1));
}

GAME_BUILTIN(F_ActionKillObject) { action::CallBuiltin("instance_destroy", self, other, result, 0, args); }

GAME_BUILTIN(F_ActionKillPosition) {
    GAME_NEED_ARGS(2);
    Command_PositionDestroy(RelX(args, 0, self), RelY(args, 1, self));
}

GAME_BUILTIN(F_ActionSpriteSet) {
    GAME_NEED_ARGS(3);
    if (self == nullptr) return;
    Command_SetSprite(self, I(args, 0));
    // A negative subimage such as -1 leaves image_index as it stands after the sprite change. The
    // frame is set after Command_SetSprite so that it applies to the new sprite.
    if (F(args, 1) >= 0) self->image_index = F(args, 1);
    self->image_speed = F(args, 2);
}

GAME_BUILTIN(F_ActionSpriteTransform) {
    GAME_NEED_ARGS(4);
    if (self == nullptr) return;
    // 1 mirrors along x, 2 along y and 3 along both; other values mirror nothing. Scales 2 and 1.5
    // with mirror 3 become -2 and -1.5.
    const int32_t mirror = I(args, 3);
    self->image_xscale = mirror == 1 || mirror == 3 ? -F(args, 0) : F(args, 0);
    self->image_yscale = mirror == 2 || mirror == 3 ? -F(args, 1) : F(args, 1);
    self->image_angle = F(args, 2);
    // The scales and the angle are written straight into the fields, so the bounding box has to be
    // marked as out of date by hand.
    self->m_BBoxDirty = true;
}

GAME_BUILTIN(F_ActionSpriteColour) {
    GAME_NEED_ARGS(2);
    if (self == nullptr) return;
    self->image_blend = I(args, 0);
    self->image_alpha = F(args, 1);
}

// --- sounds ---
// The new audio engine when the game uses it; else the legacy layer through
// its sound_ built-ins, after the record check.

bool NewAudio() { return g_Audio.newAudio; }

GAME_BUILTIN(F_ActionSound) {
    GAME_NEED_ARGS(2);
    const int32_t sound = I(args, 0);
    if (NewAudio()) {
        Audio_PlaySound(sound, 1.0f, B(args, 1));
        return;
    }
    if (Sound_Get(sound) == nullptr) {
        Error_Report("Trying to play non-existing sound.", false);
        return;
    }
    // The loop argument picks the built-in and is not passed on: with a count of 1, only the sound
    // index reaches it.
    action::CallBuiltin(B(args, 1) ? "sound_loop" : "sound_play", self, other, result, 1, args);
    // Drops whatever the built-in answered, so playing a sound gives the action no value of its
    // own.
    ScriptValue_SetUndefined(result);
}

GAME_BUILTIN(F_ActionEndSound) {
    GAME_NEED_ARGS(1);
    const int32_t sound = I(args, 0);
    if (NewAudio()) {
        Audio_StopSound(sound);
        return;
    }
    if (Sound_Get(sound) == nullptr) {
        Error_Report("Trying to stop non-existing sound.", false);
        return;
    }
    action::CallBuiltin("sound_stop", self, other, result, 1, args);
    ScriptValue_SetUndefined(result);
}

GAME_BUILTIN(F_ActionIfSound) {
    GAME_NEED_ARGS(1);
    const int32_t sound = I(args, 0);
    if (NewAudio()) {
        SetResult(result, Audio_IsPlaying(sound));
        return;
    }
    if (Sound_Get(sound) == nullptr) {
        // A sound that does not exist is simply not playing. Asking about it is no error, while
        // playing or stopping it is reported.
        SetResult(result, false);
        return;
    }
    action::CallBuiltin("sound_isplaying", self, other, result, 1, args);
    // Brings the built-in's answer down to 1 or 0. An answer that is not a real counts as no.
    SetResult(result, result->Kind() == VALUE_REAL && result->real > 0.5);
}

// --- rooms, timing and game ---

GAME_BUILTIN(F_ActionAnotherRoom) {
    GAME_NEED_ARGS(1);
    Command_RoomGoto(I(args, 0));
}
GAME_BUILTIN(F_ActionCurrentRoom) { Command_RoomRestart(); }
GAME_BUILTIN(F_ActionPreviousRoom) { Command_RoomGotoPrevious(); }
GAME_BUILTIN(F_ActionNextRoom) { Command_RoomGotoNext(); }
// The answer is 0 only while the current room is the one the room order starts with;
// F_ActionIfNextRoom does the same at the other end.
GAME_BUILTIN(F_ActionIfPreviousRoom) { SetResult(result, g_RunState.roomIndex != RoomOrder_First()); }
GAME_BUILTIN(F_ActionIfNextRoom) { SetResult(result, g_RunState.roomIndex != RoomOrder_Last()); }

GAME_BUILTIN(F_ActionSetAlarm) {
    GAME_NEED_ARGS(2);
    if (self == nullptr) return;
    const int32_t index = I(args, 1);
    // Alarms run from 0 to 11, and another index is ignored without a report.
    if (index < 0 || index > 11) return;
    int32_t steps = I(args, 0);
    // A negative alarm is not running, so there is nothing to add to. A relative 30 makes 40 of an
    // alarm at 10, but sets 30, not 29, on one at -1.
    if (Relative() && self->GetAlarm(index) >= 0) steps += self->GetAlarm(index);
    self->SetAlarm(index, steps);
}

// The cap is in microseconds and comes to three seconds, so one action cannot hold the game for
// longer.
constexpr int64_t kLongestActionSleepUs = 3 * 1000 * 1000;

GAME_BUILTIN(F_ActionSleep) {
    GAME_NEED_ARGS(2);
    // Draws the room and ends the frame first, so the screen shows the present state during the
    // wait. Start_Frame then opens a new frame for the drawing that follows. Only a real of at
    // least 0.5 asks for this.
    if (args[1].Kind() == VALUE_REAL && args[1].real >= 0.5) {
        DrawRoom();
        End_Frame(true);
        Start_Frame();
    }
    // The argument is in milliseconds: 250 becomes 250000 microseconds.
    const double us = std::nearbyint(Arg_GetReal(args, 0) * 1000.0);
    // The limits are applied before the cast, because converting a NaN or a double too large for
    // the integer type is undefined. Zero, negative and NaN times give 0, and 10000 ms is cut to
    // the three-second cap.
    Timing_Sleep(us <= 0 || std::isnan(us) ? 0 : us > kLongestActionSleepUs ? kLongestActionSleepUs : static_cast<int64_t>(us));
}

GAME_BUILTIN(F_ActionSetTimeline) {
    GAME_NEED_ARGS(2);
    if (self == nullptr) return;
    // Index and position are absolute here, and the timeline is set running at once. Its speed and
    // loop setting are left as they were.
    self->timeline_index = I(args, 0);
    self->timeline_position = F(args, 1);
    self->timeline_running = true;
}

GAME_BUILTIN(F_ActionSetTimelinePosition) {
    GAME_NEED_ARGS(1);
    if (self != nullptr) self->timeline_position = Rel(F(args, 0), self->timeline_position);
}

GAME_BUILTIN(F_ActionSetTimelineSpeed) {
    GAME_NEED_ARGS(1);
    if (self != nullptr) self->timeline_speed = Rel(F(args, 0), self->timeline_speed);
}

GAME_BUILTIN(F_ActionTimelineSet) {
    GAME_NEED_ARGS(4);
    if (self == nullptr) return;
    self->timeline_index = I(args, 0);
    self->timeline_position = F(args, 1);
    // The last two arguments are choice numbers, not flags. The third starts the timeline when it
    // is 0 and leaves it stopped for anything else; the fourth loops only when it is exactly 1.
    self->timeline_running = I(args, 2) == 0;
    self->timeline_loop = I(args, 3) == 1;
}

GAME_BUILTIN(F_ActionTimelineStart) {
    if (self != nullptr) self->timeline_running = true;
}
GAME_BUILTIN(F_ActionTimelinePause) {
    if (self != nullptr) self->timeline_running = false;
}
GAME_BUILTIN(F_ActionTimelineStop) {
    if (self == nullptr) return;
    // Stopping also rewinds, so a later start begins at 0. Pausing keeps the position, and a start
    // then carries on from there.
    self->timeline_position = 0;
    self->timeline_running = false;
}

GAME_BUILTIN(F_ActionMessage) {
    GAME_NEED_ARGS(1);
    action::CallBuiltin("show_message", self, other, result, 1, args);
}
// Shows nothing; the only effect is the call to IO_Clear.
GAME_BUILTIN(F_ActionShowInfo) { IO_Clear(); }
GAME_BUILTIN(F_ActionShowVideo) {
    GAME_NEED_ARGS(3);
    action::CallBuiltin("show_video", self, other, result, 3, args);
    ScriptValue_SetUndefined(result);
}
GAME_BUILTIN(F_ActionEndGame) { Command_GameEnd(); }
GAME_BUILTIN(F_ActionRestartGame) { Command_GameRestart(); }
GAME_BUILTIN(F_ActionSaveGame) {
    GAME_NEED_ARGS(1);
    const char* file = Arg_GetString(args, 0);
    // Without a file name the action does nothing and reports nothing, and F_ActionLoadGame
    // behaves the same.
    if (file != nullptr) GameState_SaveFile(file);
}
GAME_BUILTIN(F_ActionLoadGame) {
    GAME_NEED_ARGS(1);
    const char* file = Arg_GetString(args, 0);
    if (file != nullptr) GameState_LoadFile(file);
}

// --- resources ---

// The file a replace action names, resolved in the save area or the bundle;
// null (after the report) when it is not there.
const char* ReplacementFile(const ScriptValue* args, int32_t n, char (&path)[kLoadSavePathCapacity]) {
    // The path is written into the caller's array and that same array is returned, so the result
    // lives as long as the array. Taking the array by reference keeps sizeof path at the full
    // capacity instead of the size of a pointer.
    const char* name = Arg_GetString(args, n);
    if (name == nullptr || !LoadSave_ResolveEitherPath(path, sizeof path, name) || !LoadSave_FileExists(path)) {
        Error_Report("File does not exist.", false);
        return nullptr;
    }
    return path;
}

GAME_BUILTIN(F_ActionReplaceSprite) {
    GAME_NEED_ARGS(3);
    CSprite* sprite = Sprite_Get(I(args, 0));
    // The resource is checked before the file, so a wrong index is reported as such even when the
    // file is missing too.
    if (sprite == nullptr) {
        Error_Report("Trying to replace non-existing resource.", false);
        return;
    }
    char path[kLoadSavePathCapacity];
    if (ReplacementFile(args, 1, path) == nullptr) return;
    // The collision, drawing and origin settings are read from the sprite being replaced and
    // passed along, so a game that swaps the picture keeps them. Only the file and the third
    // argument come from the action.
    Sprite_Replace(I(args, 0), path, I(args, 2), sprite->m_Precise, sprite->m_Transparent, sprite->m_Smooth,
                   sprite->m_Preload, sprite->m_OriginX, sprite->m_OriginY);
}

GAME_BUILTIN(F_ActionReplaceSound) {
    GAME_NEED_ARGS(2);
    const int32_t index = I(args, 0);
    if (!Sound_Exists(index)) {
        Error_Report("Trying to replace non-existing resource.", false);
        return;
    }
    char path[kLoadSavePathCapacity];
    if (ReplacementFile(args, 1, path) == nullptr) return;
    // Kind and preload carry over from the present record, since the action gives only an index
    // and a file.
    const CSoundAsset* record = Sound_Get(index);
    Sound_Replace(index, path, record->kind, record->preload);
}

GAME_BUILTIN(F_ActionReplaceBackground) {
    GAME_NEED_ARGS(2);
    const int32_t index = I(args, 0);
    CBackground* background = Background_Get(index);
    if (background == nullptr) {
        Error_Report("Trying to replace non-existing resource.", false);
        return;
    }
    char path[kLoadSavePathCapacity];
    if (ReplacementFile(args, 1, path) == nullptr) return;
    // As with sprites, the background's own settings are handed to its replacement.
    Background_Replace(index, path, background->GetTransparent(), background->GetSmooth(), background->GetPreload());
}

// --- conditions, scripts and code ---

GAME_BUILTIN(F_ActionIfEmpty) {
    GAME_NEED_ARGS(3);
    if (self == nullptr) return;
    const float x = Rel(F(args, 0), self->x), y = Rel(F(args, 1), self->y);
    // The third argument chooses the test: 0 asks Command_PlaceFree and anything else
    // Command_PlaceEmpty. With no instance the function has already returned and the result is
    // untouched.
    SetResult(result, Arg_GetReal(args, 2) != 0 ? Command_PlaceEmpty(self, x, y) : Command_PlaceFree(self, x, y));
}

GAME_BUILTIN(F_ActionIfCollision) {
    GAME_NEED_ARGS(3);
    if (self == nullptr) return;
    const float x = Rel(F(args, 0), self->x), y = Rel(F(args, 1), self->y);
    SetResult(result, Arg_GetReal(args, 2) != 0 ? !Command_PlaceFree(self, x, y) : !Command_PlaceEmpty(self, x, y));
}

GAME_BUILTIN(F_ActionIf) {
    GAME_NEED_ARGS(1);
    // Hands back the argument itself rather than 1 or 0, so its kind survives and the caller
    // decides what counts as true.
    result->Assign(args[0]);
}

GAME_BUILTIN(F_ActionIfNumber) {
    GAME_NEED_ARGS(3);
    const int32_t count = Command_InstanceNumber(I(args, 0));
    const double number = Arg_GetReal(args, 1);
    const int32_t operation = I(args, 2);
    // Operation 1 asks for fewer, 2 for more, and every other value for equality. With three
    // instances and a number of 2, operation 2 answers 1. The number stays a double, so 2.5 never
    // equals a count.
    SetResult(result, operation == 1 ? count < number : operation == 2 ? count > number : count == number);
}

GAME_BUILTIN(F_ActionIfObject) {
    GAME_NEED_ARGS(3);
    if (self == nullptr) return;
    SetResult(result, Command_PlaceMeeting(self, I(args, 0), Rel(F(args, 1), self->x), Rel(F(args, 2), self->y)));
}

GAME_BUILTIN(F_ActionIfQuestion) {
    GAME_NEED_ARGS(1);
    action::CallBuiltin("show_question", self, other, result, 1, args);
    SetResult(result, result->Kind() == VALUE_REAL && result->real > 0.5);
}

GAME_BUILTIN(F_ActionIfDice) {
    GAME_NEED_ARGS(1);
    const double sides = Arg_GetReal(args, 0);
    // Written as a negation so that NaN lands here too. One side or fewer always succeeds, without
    // using up a random number.
    if (!(sides > 1)) {
        SetResult(result, true);
        return;
    }
    // Counting in thousandths lets a die have a fractional number of sides. Six sides give a range
    // of 6000, of which the values up to 1000 win, about one in six; 2.5 sides give 2500 and win
    // about two times in five.
    const double range = std::nearbyint(sides * 1000);
    // The range is cut to the largest int32 before the cast, which would otherwise be undefined
    // for more than about 2.1 million sides.
    SetResult(result, Random_Int(range > 2147483647.0 ? 2147483647 : static_cast<int32_t>(range)) <= 1000);
}

GAME_BUILTIN(F_ActionIfMouse) {
    GAME_NEED_ARGS(1);
    const int32_t button = I(args, 0);
    // Buttons 1 to 3 map to entries 0 to 2 of the input frame. A release counts as well as a hold,
    // so the answer is still 1 in the frame in which the button goes up.
    if (button >= 1 && button <= 3) {
        SetResult(result, g_InputFrame.mouseDown[button - 1] != 0 || g_InputFrame.mouseReleased[button - 1] != 0);
        return;
    }
    bool anyHeld = false;
    // Every other number, 0 included, asks whether no button is held. Releases are not looked at
    // here.
    for (int32_t b = 0; b < kIOMouseButtons; ++b) anyHeld = anyHeld || g_InputFrame.mouseDown[b] != 0;
    SetResult(result, !anyHeld);
}

GAME_BUILTIN(F_ActionIfAligned) {
    GAME_NEED_ARGS(2);
    action::CallBuiltin("place_snapped", self, other, result, 2, args);
}

GAME_BUILTIN(F_ActionExecuteScript) {
    GAME_NEED_ARGS(6);
    // The arguments are copies: the call consumes them.
    ScriptValue copies[5];
    for (int32_t i = 0; i < 5; ++i) {
        // Assign writes over an existing value, so each slot is first made a valid undefined one.
        copies[i] = ScriptValue_Undefined();
        // args[0] names the script, so its own arguments start one place later.
        copies[i].Assign(args[1 + i]);
    }
    // The row only points at the array on this stack frame, so it must not be kept beyond the
    // call.
    ScriptArrayRow row{5, copies};
    // The script's return value lands here and is dropped; the action leaves its own result alone.
    ScriptValue ran = ScriptValue_Undefined();
    Script_Call(I(args, 0), self, other, 5, &ran, &row);
    for (ScriptValue& copy : copies) ScriptValue_Free(&copy);
    ScriptValue_Free(&ran);
    // An error raised inside the script is reported again from the action. This comes after the
    // values are freed, so the report cannot cut the clean-up short.
    if (g_ErrorOccurred && g_pErrorLast != nullptr && g_pErrorLast->text != nullptr)
        Error_Report(g_pErrorLast->text, false);
}

GAME_BUILTIN(F_ActionInherited) { action::CallBuiltin("event_inherited", self, other, result, 0, args); }

// -1, 0 or 1 for two values of one kind; false (after the report) for two kinds.
bool CompareValues(const ScriptValue& a, const ScriptValue& b, double* difference) {
    // Kinds must match exactly: an int32 5 and a real 5 are not compared as numbers but end in the
    // report.
    if (a.kind != b.kind) {
        Error_Report("Cannot compare arguments.", false);
        return false;
    }
    switch (a.Kind()) {
        case VALUE_STRING: {
            // The same string object, or null on both sides, is equal without its text being read.
            // If just one side has no text the difference is 1 whichever side it is, so the two
            // are unequal.
            if (a.str == b.str) *difference = 0;
            else if (a.str == nullptr || b.str == nullptr || a.str->text == nullptr || b.str->text == nullptr) *difference = 1;
            else {
                const int c = std::strcmp(a.str->text, b.str->text);  // bytes compared unsigned
                *difference = c < 0 ? -1 : c > 0 ? 1 : 0;
            }
            return true;
        }
        // Widened to double before subtracting, so -2147483648 minus 1 cannot overflow. For
        // numbers the plain difference is stored, 3 for 7 and 4, and F_ActionIfVariable uses only
        // its sign.
        case VALUE_INT32: *difference = static_cast<double>(a.v32) - b.v32; return true;
        case VALUE_INT64: *difference = static_cast<double>(a.v64) - static_cast<double>(b.v64); return true;
        default: *difference = a.real - b.real; return true;  // reals and bools hold a real
    }
}

GAME_BUILTIN(F_ActionIfVariable) {
    GAME_NEED_ARGS(3);
    double difference = 0;
    // Values of different kinds answer 0 for every operation, the equality test included.
    if (!CompareValues(args[0], args[1], &difference)) {
        SetResult(result, false);
        return;
    }
    // The difference is the first value minus the second: 3 and 5 with operation 1 give -2, which
    // is below 0, so the answer is 1. Any operation outside 1 to 4 means equality. A NaN fails all
    // of the tests.
    switch (I(args, 2)) {
        case 1: SetResult(result, difference < 0); break;
        case 2: SetResult(result, difference > 0); break;
        case 3: SetResult(result, difference <= 0); break;
        case 4: SetResult(result, difference >= 0); break;
        default: SetResult(result, difference == 0); break;
    }
}

GAME_BUILTIN(F_ActionDrawVariable) {
    GAME_NEED_ARGS(3);
    // The text belongs to this function, which has to free it after drawing. A value without text
    // is drawn as an empty string.
    char* text = Math_ValueToText(&args[0]);
    Text_Draw(RelX(args, 1, self), RelY(args, 2, self), text != nullptr ? text : "", -1, -1);
    MemoryManager_Free(text);
}

GAME_BUILTIN(F_ActionSetSprite) {
    GAME_NEED_ARGS(2);
    if (self == nullptr) return;
    Command_SetSprite(self, I(args, 0));
    const float scale = F(args, 1);
    // A scale of 0 or less keeps the present scales, so the sprite can be changed alone. A
    // positive one sets both axes, and only then is the bounding box marked here.
    if (scale > 0) {
        self->image_xscale = self->image_yscale = scale;
        self->m_BBoxDirty = true;
    }
}

// The actions that do nothing share this handler.
GAME_BUILTIN(F_ActionNothing) {}

}  // namespace

// Each entry gives the script name, the handler and the argument count. Where a handler states its
// own count in GAME_NEED_ARGS the two agree, so change them together.
void Function_Action_Register() {
    FunctionAction_ResetParticles();
    // Names without an effect are still registered, each with its own argument count, so that
    // scripts calling them find a function.
    Code_Function_Add("action_path_old", F_ActionNothing, 3, false);
    // Not to be confused with action_sprite_set further down: this one takes a sprite and a scale,
    // that one a sprite, a subimage and an animation speed.
    Code_Function_Add("action_set_sprite", F_ActionSetSprite, 2, false);
    Code_Function_Add("action_draw_font", F_ActionNothing, 1, false);
    Code_Function_Add("action_draw_font_old", F_ActionNothing, 6, false);
    Code_Function_Add("action_fill_color", F_ActionNothing, 1, false);
    Code_Function_Add("action_fill_colour", F_ActionNothing, 1, false);
    Code_Function_Add("action_line_color", F_ActionNothing, 1, false);
    Code_Function_Add("action_line_colour", F_ActionNothing, 1, false);
    Code_Function_Add("action_highscore", F_ActionNothing, 0, false);
    Code_Function_Add("action_set_relative", F_ActionSetRelative, 1, false);
    Code_Function_Add("action_move", Action_MoveFree, 2, false);
    Code_Function_Add("action_set_motion", F_ActionSetMotion, 2, false);
    Code_Function_Add("action_set_hspeed", F_ActionSetHSpeed, 1, false);
    Code_Function_Add("action_set_vspeed", F_ActionSetVSpeed, 1, false);
    Code_Function_Add("action_set_gravity", F_ActionSetGravity, 2, false);
    Code_Function_Add("action_set_friction", F_ActionSetFriction, 1, false);
    Code_Function_Add("action_move_point", F_ActionMovePoint, 3, false);
    Code_Function_Add("action_move_to", F_ActionMoveTo, 2, false);
    Code_Function_Add("action_move_start", F_ActionMoveStart, 0, false);
    Code_Function_Add("action_move_random", F_ActionMoveRandom, 2, false);
    Code_Function_Add("action_snap", F_ActionSnap, 2, false);
    Code_Function_Add("action_wrap", F_ActionWrap, 1, false);
    Code_Function_Add("action_reverse_xdir", F_ActionReverseXDir, 0, false);
    Code_Function_Add("action_reverse_ydir", F_ActionReverseYDir, 0, false);
    Code_Function_Add("action_move_contact", F_ActionMoveContact, 3, false);
    Code_Function_Add("action_bounce", F_ActionBounce, 2, false);
    Code_Function_Add("action_path", F_ActionPath, 4, false);
    Code_Function_Add("action_path_end", F_ActionPathEnd, 0, false);
    Code_Function_Add("action_path_position", F_ActionPathPosition, 1, false);
    Code_Function_Add("action_path_speed", F_ActionPathSpeed, 1, false);
    Code_Function_Add("action_linear_step", F_ActionLinearStep, 4, false);
    Code_Function_Add("action_potential_step", F_ActionPotentialStep, 4, false);
    Code_Function_Add("action_kill_object", F_ActionKillObject, 0, false);
    Code_Function_Add("action_create_object", F_ActionCreateObject, 3, false);
    Code_Function_Add("action_create_object_motion", F_ActionCreateObjectMotion, 5, false);
    Code_Function_Add("action_create_object_random", F_ActionCreateObjectRandom, 6, false);
    Code_Function_Add("action_change_object", F_ActionChangeObject, 2, false);
    Code_Function_Add("action_kill_position", F_ActionKillPosition, 2, false);
    Code_Function_Add("action_sprite_set", F_ActionSpriteSet, 3, false);
    Code_Function_Add("action_sprite_transform", F_ActionSpriteTransform, 4, false);
    // Both spellings lead to one handler, so a change there reaches either name.
    Code_Function_Add("action_sprite_color", F_ActionSpriteColour, 2, false);
    Code_Function_Add("action_sprite_colour", F_ActionSpriteColour, 2, false);
    Code_Function_Add("action_sound", F_ActionSound, 2, false);
    Code_Function_Add("action_end_sound", F_ActionEndSound, 1, false);
    Code_Function_Add("action_if_sound", F_ActionIfSound, 1, false);
    Code_Function_Add("action_another_room", F_ActionAnotherRoom, 1, false);
    Code_Function_Add("action_current_room", F_ActionCurrentRoom, 0, false);
    Code_Function_Add("action_previous_room", F_ActionPreviousRoom, 0, false);
    Code_Function_Add("action_next_room", F_ActionNextRoom, 0, false);
    Code_Function_Add("action_if_previous_room", F_ActionIfPreviousRoom, 0, false);
    Code_Function_Add("action_if_next_room", F_ActionIfNextRoom, 0, false);
    Code_Function_Add("action_set_alarm", F_ActionSetAlarm, 2, false);
    Code_Function_Add("action_sleep", F_ActionSleep, 2, false);
    Code_Function_Add("action_set_timeline", F_ActionSetTimeline, 2, false);
    Code_Function_Add("action_set_timeline_position", F_ActionSetTimelinePosition, 1, false);
    Code_Function_Add("action_set_timeline_speed", F_ActionSetTimelineSpeed, 1, false);
    Code_Function_Add("action_timeline_set", F_ActionTimelineSet, 4, false);
    Code_Function_Add("action_timeline_start", F_ActionTimelineStart, 0, false);
    Code_Function_Add("action_timeline_pause", F_ActionTimelinePause, 0, false);
    Code_Function_Add("action_timeline_stop", F_ActionTimelineStop, 0, false);
    Code_Function_Add("action_message", F_ActionMessage, 1, false);
    Code_Function_Add("action_show_info", F_ActionShowInfo, 0, false);
    Code_Function_Add("action_show_video", F_ActionShowVideo, 3, false);
    Code_Function_Add("action_end_game", F_ActionEndGame, 0, false);
    Code_Function_Add("action_restart_game", F_ActionRestartGame, 0, false);
    Code_Function_Add("action_save_game", F_ActionSaveGame, 1, false);
    Code_Function_Add("action_load_game", F_ActionLoadGame, 1, false);
    Code_Function_Add("action_replace_sprite", F_ActionReplaceSprite, 3, false);
    Code_Function_Add("action_replace_sound", F_ActionReplaceSound, 2, false);
    Code_Function_Add("action_replace_background", F_ActionReplaceBackground, 2, false);
    Code_Function_Add("action_if_empty", F_ActionIfEmpty, 3, false);
    Code_Function_Add("action_if_collision", F_ActionIfCollision, 3, false);
    Code_Function_Add("action_if", F_ActionIf, 1, false);
    Code_Function_Add("action_if_number", F_ActionIfNumber, 3, false);
    Code_Function_Add("action_if_object", F_ActionIfObject, 3, false);
    Code_Function_Add("action_if_question", F_ActionIfQuestion, 1, false);
    Code_Function_Add("action_if_dice", F_ActionIfDice, 1, false);
    Code_Function_Add("action_if_mouse", F_ActionIfMouse, 1, false);
    Code_Function_Add("action_if_aligned", F_ActionIfAligned, 2, false);
    Code_Function_Add("action_execute_script", F_ActionExecuteScript, 6, false);
    Code_Function_Add("action_inherited", F_ActionInherited, 0, false);
    Code_Function_Add("action_if_variable", F_ActionIfVariable, 3, false);
    Code_Function_Add("action_draw_variable", F_ActionDrawVariable, 3, false);
    // The names of the other half are added from here, so a single call to this function registers
    // the whole library.
    FunctionAction_RegisterScoreToEffects();
}
