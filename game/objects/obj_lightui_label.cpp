// obj_lightui_label: a text whose left end is the widget's position; it
// measures itself from its text at every draw.

#include "../scripts/Lightui.h"

using namespace Lightui;

// The labels' Create, the same for both kinds.
void Lightui::LabelCreate(CInstance* self, CInstance* other) {
    Slot(self, I::_x) = 0;
    Slot(self, I::_y) = 0;
    Slot(self, I::_w) = 0;
    Slot(self, I::_h) = 0;
    Slot(self, I::_t) = "";
    Slot(self, I::_parent) = kNoone;
    Slot(self, I::_color) = Call(B::make_colour_rgb, self, other, 255, 255, 255);
    Slot(self, I::_font) = 0;
}

// The labels' Draw: measured, then drawn from the left end (or the right one).
void Lightui::LabelDraw(CInstance* self, CInstance* other, bool rightAligned) {
    static Scratch scratch_;
    Call(scratch_, B::draw_set_font, self, other, Slot(self, I::_font));
    const Local text = Str(self, other, Slot(self, I::_t));
    Slot(self, I::_w) = Call(B::string_width, self, other, text);
    Slot(self, I::_h) = Call(B::string_height, self, other, text);
    Call(scratch_, B::draw_set_alpha, self, other, 1);
    Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::_color));
    const Local x = rightAligned ? Local(Slot(self, I::button_x) - Slot(self, I::_w)) : Local(Slot(self, I::button_x));
    Call(scratch_, B::draw_text, self, other, x, Slot(self, I::button_y), text);
}

void pfl_Object_obj_lightui_label_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_label_Create_0");
    LabelCreate(self, other);
}

void pfl_Object_obj_lightui_label_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_label_Step_0");
    CallScript(pfl_Script_lightui_object_positioning, self, other);
}

void pfl_Object_obj_lightui_label_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_label_Draw_0");
    LabelDraw(self, other, false);
}
