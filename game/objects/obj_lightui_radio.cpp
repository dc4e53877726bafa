// obj_lightui_radio: one choice of a group (the radios sharing its `_id`,
// anywhere in the room); a click selects it and clears the others.

#include "../scripts/Lightui.h"

using namespace Lightui;


// Runs one button of an exclusive choice, drawn with the check box's sprite and code. Step and the
// press go to the shared clickable code, while the release does the group's work here. Unlike a
// check box, a selected radio stays selected when clicked again, and its callback gets _value and
// not the state.
void pfl_Object_obj_lightui_radio_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_radio_Create_0");
    ClickableDefaults(self, SpriteWidth(self, other, Spr::spr_lightui_checkbox), SpriteHeight(self, other, Spr::spr_lightui_checkbox));
    Slot(self, I::_state) = 1;
    Slot(self, I::_value) = "";
    Slot(self, I::_color) = kWhite;
    Slot(self, I::_font) = 0;
}

void pfl_Object_obj_lightui_radio_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_radio_Step_0");
    ClickableStep(self, other);
}

void pfl_Object_obj_lightui_radio_Mouse_53(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_radio_Mouse_53");
    Arm(self, other, true);
}

void pfl_Object_obj_lightui_radio_Mouse_56(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_radio_Mouse_56");
    LINE(1);
    if (Fires(self)) {
        Slot(self, I::_state) = 1;
        // The callback runs before the rest of the group is cleared, so during it another radio
        // may still be marked.
        Callback(self, other, Slot(self, I::_id), Slot(self, I::_value));
        const Local group = Slot(self, I::_id);
        const Local me = SelfId(self);
        // Inside the loop self is each radio in turn, so the group and the clicked radio's id are
        // kept in locals beforehand.
        WITH(O::obj_lightui_radio) {
            if (Eq(Slot(self, I::_id), group) && Ne(SelfId(self), me)) Slot(self, I::_state) = 0;
        }
    }
    LINE(2);
    Slot(self, I::_pressed) = 0;
}

void pfl_Object_obj_lightui_radio_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_radio_Draw_0");
    ChoiceBoxDraw(self, other, 56, 8);
}
