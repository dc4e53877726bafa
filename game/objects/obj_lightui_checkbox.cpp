// obj_lightui_checkbox: a box that a click marks or clears, with a label.

#include "../scripts/Lightui.h"

using namespace Lightui;

void pfl_Object_obj_lightui_checkbox_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_checkbox_Create_0");
    ClickableDefaults(self, SpriteWidth(self, other, Spr::spr_lightui_checkbox), SpriteHeight(self, other, Spr::spr_lightui_checkbox));
    Slot(self, I::_state) = 1;
    Slot(self, I::_color) = kWhite;
    Slot(self, I::_font) = 0;
}

void pfl_Object_obj_lightui_checkbox_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_checkbox_Step_0");
    ClickableStep(self, other);
}

void pfl_Object_obj_lightui_checkbox_Mouse_53(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_checkbox_Mouse_53");
    Arm(self, other, true);
}

// The release of the check box and the toggle: the state inverted, then the callback with it.
void Lightui::ChoiceFlipRelease(CInstance* self, CInstance* other) {
    if (Fires(self)) {
        Slot(self, I::_state) = Le(Slot(self, I::_state), 0.5) ? 1 : 0;
        Callback(self, other, Slot(self, I::_id), Slot(self, I::_state));
    }
    Slot(self, I::_pressed) = 0;
}

void pfl_Object_obj_lightui_checkbox_Mouse_56(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_checkbox_Mouse_56");
    ChoiceFlipRelease(self, other);
}

// The check box's and the radio's drawing: the box in the highlight, then the label at the offset.
void Lightui::ChoiceBoxDraw(CInstance* self, CInstance* other, double labelX, double labelY) {
    static Scratch scratch_;
    const Var bx = Slot(self, I::button_x);
    const Var by = Slot(self, I::button_y);
    Call(scratch_, B::draw_sprite_ext, self, other, Spr::spr_lightui_checkbox, Slot(self, I::_state), bx, by,
         BuiltinGet(self, V::image_xscale), BuiltinGet(self, V::image_yscale), 0, BuiltinGet(self, V::image_blend),
         BuiltinGet(self, V::image_alpha));
    Call(scratch_, B::draw_set_font, self, other, Slot(self, I::_font));
    Slot(self, I::text_width) = Call(B::string_width, self, other, Slot(self, I::_t));
    Slot(self, I::text_height) = Call(B::string_height, self, other, Slot(self, I::_t));
    Call(scratch_, B::draw_set_alpha, self, other, 1);
    Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::_color));
    Call(scratch_, B::draw_text, self, other, bx + labelX, by + labelY, Slot(self, I::_t));
}

void pfl_Object_obj_lightui_checkbox_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_checkbox_Draw_0");
    ChoiceBoxDraw(self, other, 40, -2);
}
