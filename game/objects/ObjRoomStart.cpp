// ObjRoomStart: the splash: the maker's picture fades in, holds for four
// seconds of the room's own speed and fades out, then the title follows.

#include "../scripts/Menus.h"

using namespace Menus;

void pfl_Object_ObjRoomStart_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjRoomStart_Create_0");
    // From 0.2 in steps of 0.015 the picture needs 54 steps to reach full strength, and as many to
    // fall back to 0.2.
    Slot(self, I::_AlphaStep) = 0.015;
    Slot(self, I::_Alpha) = 0.2;
    // The direction of the fade: 1 in, 0 hold, -1 out. Step changes it together with _State.
    Slot(self, I::_AlphaSign) = 1;
    // Counted in steps: room_speed is steps per second, so a room at 60 holds for 240.
    Slot(self, I::_Timeout) = BuiltinGet(self, V::room_speed) * 4;
    Slot(self, I::_State) = 0;
}

// Empty: it makes alarm 0 count.
void pfl_Object_ObjRoomStart_Alarm_0(CInstance*, CInstance*) {
    CODE_FRAME("pfl_Object_ObjRoomStart_Alarm_0");
}

void pfl_Object_ObjRoomStart_Step_1(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomStart_Step_1");
    // Begin Step runs before Step, so ratio and scale are set anew on each step before the fade is
    // worked out.
    CallScript(pfl_Script_MainSetAspectRatio, self, other);
    CallScript(pfl_Script_MainScaleCanvas, self, other);
}

void pfl_Object_ObjRoomStart_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomStart_Step_0");
    LINE(1);
    // The clamp stops the last step of the fade-in at exactly 1 (0.995 + 0.015 would be 1.01) and
    // keeps the fade-out from going below 0.
    Slot(self, I::_Alpha) =
        Call(B::clamp, self, other, Slot(self, I::_Alpha) + Slot(self, I::_AlphaSign) * Slot(self, I::_AlphaStep), 0, 1);
    LINE(2);
    switch (Int(Slot(self, I::_State))) {
        case 0:
            if (Ge(Slot(self, I::_Alpha), 1)) {
                // Set before state 1 is entered: an alarm that is not running reads -1, and state
                // 1 would take that for the end of the hold.
                BuiltinSet(self, V::alarm, Slot(self, I::_Timeout), 0);
                Slot(self, I::_AlphaSign) = 0;
                Slot(self, I::_State) = 1;
            }
            break;
        case 1:
            // The alarm reads -1 once it has run out.
            if (Eq(BuiltinGet(self, V::alarm, 0), -1)) {
                Slot(self, I::_AlphaSign) = -1;
                Slot(self, I::_State) = 2;
            }
            break;
        case 2:
            // The fade stops at the strength it began with, so the picture is still faintly
            // visible when the room changes.
            if (Le(Slot(self, I::_Alpha), 0.2)) CallScript(pfl_Script_RoomGoto, self, other, R::RoomTitle);
            break;
        default:
            break;
    }
}

void pfl_Object_ObjRoomStart_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomStart_Draw_0");
    static Scratch scratch_;
    // Draws the instance's own sprite by hand so that _Alpha takes effect; white leaves its
    // colours as they are.
    Call(scratch_, B::draw_sprite_ext, self, other, BuiltinGet(self, V::sprite_index), BuiltinGet(self, V::image_index),
         BuiltinGet(self, V::x), BuiltinGet(self, V::y), 1, 1, 0, 0xFFFFFF, Slot(self, I::_Alpha));
}
