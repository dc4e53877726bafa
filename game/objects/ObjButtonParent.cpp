// ObjButtonParent: the parent of the sprite buttons: the hover test against
// the button's own collision box, the tooltip flag raised after a second and
// a half of rest, and the removal at game end.

#include "../scripts/Menus.h"

using namespace Menus;

// Keeps the hover and tooltip state that derived buttons read. Their Create handlers call this one
// first and then overwrite what differs; their Step handlers call the parent's before testing
// _hover. Step arms alarm 0 over a button with a tooltip text, the alarm raises _tooltipShow, and
// Step lowers it once the mouse is elsewhere.
void pfl_Object_ObjButtonParent_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonParent_Create_0");
    (void)other;
    Slot(self, I::_text) = "";
    Slot(self, I::_textXOffset) = 0;
    Slot(self, I::_textYOffset) = 0;
    Slot(self, I::_hover) = 0;
    Slot(self, I::_active) = 1;
    Slot(self, I::_selected) = 0;
    Slot(self, I::_tooltipShow) = 0;
    Slot(self, I::_tooltipText) = "";
    Slot(self, I::_alpha) = 1;
    Slot(self, I::_alphaMin) = 0.5;
    Slot(self, I::_alphaMax) = 1;
    Slot(self, I::_alphaStep) = -0.012;
    BuiltinSet(self, V::depth, 9000);
    BuiltinSet(self, V::image_speed, 0);
}

void pfl_Object_ObjButtonParent_Alarm_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjButtonParent_Alarm_0");
    Slot(self, I::_tooltipShow) = 1;
}

void pfl_Object_ObjButtonParent_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonParent_Step_0");
    LINE(1);
    if (Cond(BuiltinGet(self, V::visible))) {
        Slot(self, I::_hover) = Call(B::position_meeting, self, other, BuiltinGet(self, V::mouse_x),
                                     BuiltinGet(self, V::mouse_y), SelfOf(self));
        if (Cond(Slot(self, I::_hover)) && Ne(Slot(self, I::_tooltipText), "")) {
            // An idle alarm reads -1. Without this test each step would restart the countdown and
            // it would never run out; at a room speed of 60 it lasts 90 steps.
            if (Eq(BuiltinGet(self, V::alarm, 0), -1))
                BuiltinSet(self, V::alarm, BuiltinGet(self, V::room_speed) * 1.5, 0);
        } else {
            Slot(self, I::_tooltipShow) = 0;
        }
    }
    LINE(2);
    // The block above is skipped while hidden, so a button hidden under the mouse would otherwise
    // keep its old hover and still answer clicks in a derived Step.
    if (!Cond(BuiltinGet(self, V::visible))) {
        Slot(self, I::_hover) = 0;
        Slot(self, I::_tooltipShow) = 0;
    }
}

void pfl_Object_ObjButtonParent_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonParent_Other_3");
    Call(B::instance_destroy, self, other);
}
