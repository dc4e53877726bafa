// ObjMain, the game's controller: one persistent instance from the first room
// to the end of the game, handing the game's life cycle to the shell's
// scripts; at Draw End it marks the boards' newly matched lines and draws the
// debug overlays.

#include "../scripts/Settings.h"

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

// Game end, however it comes (the quit question, a closed window): settings
// changed since the main menu last wrote them are written first.
void pfl_Object_ObjMain_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMain_Other_3");
    CfgWriteChanged(self, other);
    CallScript(pfl_Script_MainDestroy, self, other);
}

// Draw End: the boards' newly matched lines, the test message, and in debug
// mode the pointer's position beside it (moved left and up near the right
// and bottom edges so that the label stays in the room).
void pfl_Object_ObjMain_Draw_73(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMain_Draw_73");
    static Scratch scratch_;
    LINE(1);
    WITH(O::ObjBoard) { CallScript(pfl_Script_BoardDrawMatchLines, self, other, Slot(self, I::_Player)); }
    LINE(2);
    if (Ne(Global(G::TestMsg), "")) {
        Call(scratch_, B::draw_set_colour, self, other, 65535);
        Call(scratch_, B::draw_text, self, other, 100, Div(BuiltinGet(self, V::room_height), 2), Global(G::TestMsg));
    }
    LINE(3);
    if (Cond(Global(G::DebugShowMouse))) {
        const Local mx = BuiltinGet(self, V::mouse_x), my = BuiltinGet(self, V::mouse_y);
        const Local dx = CallScript(pfl_Script_Iff, self, other, Lt(mx, Div(BuiltinGet(self, V::room_width), 2)) ? 1 : 0,
                                    0, -60);
        const Local dy = CallScript(pfl_Script_Iff, self, other,
                                    Lt(my, Div(BuiltinGet(self, V::room_height), 2)) ? 1 : 0, 0, -18);
        Call(scratch_, B::draw_set_colour, self, other, 16777215);
        Call(scratch_, B::draw_text, self, other, mx + dx, my + dy,
             Str(self, other, Call(B::round, self, other, mx)) + "," + Str(self, other, Call(B::round, self, other, my)));
    }
}
