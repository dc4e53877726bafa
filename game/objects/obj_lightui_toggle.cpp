// obj_lightui_toggle: an on/off switch whose picture slides one frame a step
// towards its state.

#include "../scripts/Lightui.h"

using namespace Lightui;


// _frame is both the animation's position and the subimage that Draw shows. Step places the widget
// and checks hovering through the shared scripts, then moves _frame one towards the end that
// belongs to _state. Presses and releases go to the shared Arm and ChoiceFlipRelease helpers.
void pfl_Object_obj_lightui_toggle_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_toggle_Create_0");
    ClickableDefaults(self, SpriteWidth(self, other, Spr::spr_lightui_toggle), SpriteHeight(self, other, Spr::spr_lightui_toggle));
    // Frame 0 is the resting picture of _state 1, so a toggle starting in state 0 slides to frame
    // 6 during its first six steps.
    Slot(self, I::_frame) = 0;
}

void pfl_Object_obj_lightui_toggle_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_toggle_Step_0");
    LINE(1);
    CallScript(pfl_Script_lightui_object_positioning, self, other);
    CallScript(pfl_Script_lightui_object_hover, self, other);
    LINE(2);
    // The bounds keep _frame within 0 to 6. If _state flips midway, say at frame 3, the slide
    // turns back from there instead of jumping.
    if (Eq(Slot(self, I::_state), 1) && Gt(Slot(self, I::_frame), 0)) Slot(self, I::_frame) -= 1;
    LINE(3);
    if (Eq(Slot(self, I::_state), 0) && Lt(Slot(self, I::_frame), 6)) Slot(self, I::_frame) += 1;
    LINE(4);
    if (Cond(Slot(self, I::_active))) CallScript(pfl_Script_lightuiHighLight, self, other);
}

void pfl_Object_obj_lightui_toggle_Mouse_53(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_toggle_Mouse_53");
    Arm(self, other, true);
}

void pfl_Object_obj_lightui_toggle_Mouse_56(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_toggle_Mouse_56");
    ChoiceFlipRelease(self, other);
}

void pfl_Object_obj_lightui_toggle_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_toggle_Draw_0");
    static Scratch scratch_;
    Call(scratch_, B::draw_sprite, self, other, Spr::spr_lightui_toggle, Slot(self, I::_frame),
         Slot(self, I::button_x), Slot(self, I::button_y));
}
