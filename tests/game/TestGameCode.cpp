// The test game's compiled functions: each counts its calls; the scripts also
// answer something a caller can check. The balls move: a ball gets a speed
// from the game's random generator when it is created, bounces off the room's
// edges and off blocks, and its alarm 0 takes the game to the other room every
// TestGame::kRoomStay steps. The first room's creation code adds
// TestGame::kExtraBalls balls; the controller calls the test extension when it
// is created and plays the click effect at every room start. Called without an instance (as the writer's
// round-trip test calls them) they only count.

#include "TestGame.h"

#include <cstdio>

#include "Files/Code/Compiled.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Commands.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Random.h"

namespace {

int32_t s_calls[TestGame::Code::kCount];

void Count(int32_t codeIndex) { ++s_calls[codeIndex]; }

}  // namespace

int32_t TestGame_CallCount(int32_t codeIndex) {
    return codeIndex >= 0 && codeIndex < TestGame::Code::kCount ? s_calls[codeIndex] : 0;
}

void TestGame_ResetCalls() {
    for (int32_t& calls : s_calls) calls = 0;
}

// ScrAddScore(a, b...): the sum of its real arguments.
ScriptValue* pfl_Script_ScrAddScore(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    Count(TestGame::Code::pfl_Script_ScrAddScore);
    double sum = 0.0;
    for (int32_t i = 0; i < argc; ++i)
        if (args[i] != nullptr && args[i]->kind == VALUE_REAL) sum += args[i]->real;
    *result = ScriptValue_Real(sum);
    return result;
}

// ScrReset(): the number of arguments it was given.
ScriptValue* pfl_Script_ScrReset(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue**) {
    Count(TestGame::Code::pfl_Script_ScrReset);
    *result = ScriptValue_Real(argc);
    return result;
}

// Writes "<label> <value>" through show_debug_message: a real as a number, a
// string as its text ("<no text>" for a string without one).
void Say(CInstance* self, const char* label, const ScriptValue& value) {
    char line[256];
    if (value.Kind() == VALUE_STRING) {
        const char* text = ScriptValue_GetText(&value);
        std::snprintf(line, sizeof line, "%s %s", label, text != nullptr ? text : "<no text>");
    } else {
        std::snprintf(line, sizeof line, "%s %g", label, value.Kind() == VALUE_REAL ? value.real : -1.0);
    }
    Compiled::Call(TestGame::Builtin::show_debug_message, self, self, line);
}

// The controller calls the test extension's functions by their ids (when the
// loader found them) and says what they answered: the sum of two reals, a
// greeting, the initialisations the library counted, a function with a huge id.
void pfl_Object_ObjController_Create_0(CInstance* self, CInstance* other) {
    Count(TestGame::Code::pfl_Object_ObjController_Create_0);
    namespace B = TestGame::Builtin;
    if (self == nullptr || B::ext_add.id < 0) return;
    Say(self, "testext add", Compiled::Call(B::ext_add, self, other, 2.0, 3.0));
    Say(self, "testext greet", Compiled::Call(B::ext_greet, self, other, "Tess"));
    Say(self, "testext inits", Compiled::Call(B::ext_counter, self, other, 1.0));
    Say(self, "testext init script runs", ScriptValue_Real(TestGame_CallCount(TestGame::Code::pfl_Script_ScrReset)));
    Say(self, "testext far", Compiled::Call(B::ext_far, self, other, 30.0, 12.0));
}
void pfl_Object_ObjController_Step_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjController_Step_0); }
// Room start: the click effect greets every room.
void pfl_Object_ObjController_Other_4(CInstance* self, CInstance* other) {
    Count(TestGame::Code::pfl_Object_ObjController_Other_4);
    if (self == nullptr) return;
    Compiled::Call(TestGame::Builtin::audio_play_sound, self, other, TestGame::Sound::SndClick, 10.0, 0.0);
}
void pfl_Object_ObjController_Draw_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjController_Draw_0); }
// Rightwards towards the blocks, drifting only a little up or down so it keeps meeting them.
void pfl_Object_ObjBall_Create_0(CInstance* self, CInstance*) {
    Count(TestGame::Code::pfl_Object_ObjBall_Create_0);
    if (self == nullptr) return;
    self->SetHSpeed(static_cast<float>(2.0 + Random_Real(2.0)));
    self->SetVSpeed(static_cast<float>(Random_Real(0.2) - 0.1));
    self->SetAlarm(0, TestGame::kRoomStay);
}

// Begin step: turns back at the room's edges (the sprite's origin is its centre, 8 pixels in).
void pfl_Object_ObjBall_Step_1(CInstance* self, CInstance*) {
    Count(TestGame::Code::pfl_Object_ObjBall_Step_1);
    if (self == nullptr || g_pRunRoom == nullptr) return;
    const float w = static_cast<float>(g_pRunRoom->m_Width), h = static_cast<float>(g_pRunRoom->m_Height);
    const float nx = self->x + self->hspeed, ny = self->y + self->vspeed;
    if ((nx < 8.0f && self->hspeed < 0.0f) || (nx > w - 8.0f && self->hspeed > 0.0f)) self->SetHSpeed(-self->hspeed);
    if ((ny < 8.0f && self->vspeed < 0.0f) || (ny > h - 8.0f && self->vspeed > 0.0f)) self->SetVSpeed(-self->vspeed);
}

// A block (or a brick) sends the ball back the way it came.
void pfl_Object_ObjBall_Collision_2(CInstance* self, CInstance*) {
    Count(TestGame::Code::pfl_Object_ObjBall_Collision_2);
    if (self == nullptr) return;
    self->SetHSpeed(-self->hspeed);
}

// Off to the other room; back again after as many steps there.
void pfl_Object_ObjBall_Alarm_0(CInstance* self, CInstance*) {
    Count(TestGame::Code::pfl_Object_ObjBall_Alarm_0);
    if (self == nullptr) return;
    self->SetAlarm(0, TestGame::kRoomStay);
    Command_RoomGoto(g_RunState.roomIndex == TestGame::Room::RoomFirst ? TestGame::Room::RoomSecond
                                                                       : TestGame::Room::RoomFirst);
}
void pfl_Object_ObjBlock_Destroy_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjBlock_Destroy_0); }
void pfl_Timeline_TlBlink_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Timeline_TlBlink_0); }
void pfl_Timeline_TlBlink_30(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Timeline_TlBlink_30); }
// The first room's creation code: more balls left of the blocks, at heights that meet them.
void pfl_RoomCC_RoomFirst_13_Create(CInstance* self, CInstance*) {
    Count(TestGame::Code::pfl_RoomCC_RoomFirst_13_Create);
    if (self == nullptr || g_pRunRoom == nullptr) return;
    for (int32_t i = 0; i < TestGame::kExtraBalls; ++i)
        Command_CreateInstance(TestGame::Object::ObjBall, static_cast<float>(16.0 + Random_Real(160.0)),
                               static_cast<float>(116.0 + Random_Real(8.0)));
}
void pfl_RoomCC_RoomFirst_14_Create(CInstance*, CInstance*) { Count(TestGame::Code::pfl_RoomCC_RoomFirst_14_Create); }
