// Two of the test game's functions, written for a game whose code is still
// being written (the weak-code build of the test game's manifest): every
// other entry of its code table stays null.

#include "WeakGameAssets.h"

ScriptValue* pfl_Script_ScrAddScore(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue**) {
    *result = ScriptValue_Real(100 + argc);
    return result;
}

void pfl_Object_ObjBall_Alarm_0(CInstance*, CInstance*) {}
