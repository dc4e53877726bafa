// The test game's compiled functions: each counts its calls; the scripts also
// answer something a caller can check.

#include "TestGame.h"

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

void pfl_Object_ObjController_Create_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjController_Create_0); }
void pfl_Object_ObjController_Step_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjController_Step_0); }
void pfl_Object_ObjController_Other_4(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjController_Other_4); }
void pfl_Object_ObjController_Draw_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjController_Draw_0); }
void pfl_Object_ObjBall_Create_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjBall_Create_0); }
void pfl_Object_ObjBall_Step_1(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjBall_Step_1); }
void pfl_Object_ObjBall_Collision_2(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjBall_Collision_2); }
void pfl_Object_ObjBall_Alarm_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjBall_Alarm_0); }
void pfl_Object_ObjBlock_Destroy_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Object_ObjBlock_Destroy_0); }
void pfl_Timeline_TlBlink_0(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Timeline_TlBlink_0); }
void pfl_Timeline_TlBlink_30(CInstance*, CInstance*) { Count(TestGame::Code::pfl_Timeline_TlBlink_30); }
void pfl_RoomCC_RoomFirst_13_Create(CInstance*, CInstance*) { Count(TestGame::Code::pfl_RoomCC_RoomFirst_13_Create); }
void pfl_RoomCC_RoomFirst_14_Create(CInstance*, CInstance*) { Count(TestGame::Code::pfl_RoomCC_RoomFirst_14_Create); }
