// ObjMain, the game's controller: one persistent instance from the first room
// to the end of the game, handing the game's life cycle to the shell's
// scripts. Its Draw End (the match lines and the debug overlays) lives with
// the play room's drawing.

#include "../scripts/Shell.h"

using namespace Shell;

void pfl_Object_ObjMain_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMain_Create_0");
    CallScript(pfl_Script_MainCreate, self, other);
}

void pfl_Object_ObjMain_Destroy_0(CInstance*, CInstance*) { CODE_FRAME("pfl_Object_ObjMain_Destroy_0"); }

// Alarm 3: the window is centred one step after MainScaleCanvas resized it.
void pfl_Object_ObjMain_Alarm_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMain_Alarm_3");
    Call(B::window_center, self, other);
}

// Alarm 1: in test mode, the play room again (nothing in the game arms it).
void pfl_Object_ObjMain_Alarm_1(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMain_Alarm_1");
    if (Cond(Global(G::Test))) CallScript(pfl_Script_RoomGoto, self, other, R::RoomGame);
}

// Alarm 0: the flashed debug message ends.
void pfl_Object_ObjMain_Alarm_0(CInstance*, CInstance*) {
    CODE_FRAME("pfl_Object_ObjMain_Alarm_0");
    Global(G::DebugMsg) = "";
}

void pfl_Object_ObjMain_Step_1(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMain_Step_1");
    CallScript(pfl_Script_MainStepBegin, self, other);
}

void pfl_Object_ObjMain_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMain_Step_0");
    CallScript(pfl_Script_MainStep, self, other);
}

void pfl_Object_ObjMain_Other_4(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMain_Other_4");
    CallScript(pfl_Script_MainRoomStart, self, other);
}

void pfl_Object_ObjMain_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMain_Other_3");
    CallScript(pfl_Script_MainDestroy, self, other);
}
