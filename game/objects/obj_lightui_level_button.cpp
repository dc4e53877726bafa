// obj_lightui_level_button: one level to choose; a locked level shows the
// locked face and a faint label and does not react.

#include "../scripts/Lightui.h"

using namespace Lightui;

// Runs a button for one level, with a numbered face and a centred, shadowed label. Step and the
// mouse events pass to the shared clickable code, and Draw turns the resulting _active and
// _pressed into a face, a colour and an offset. Face and label share one top edge, so they sink
// together on a press.
void pfl_Object_obj_lightui_level_button_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_level_button_Create_0");
    ClickableDefaults(self, SpriteWidth(self, other, Spr::spr_lightui_level_button), SpriteHeight(self, other, Spr::spr_lightui_level_button));
    Slot(self, I::_color) = kWhite;
    Slot(self, I::_font) = 0;
    Slot(self, I::_shadow_alpha) = 0.45;
    Slot(self, I::_color_shadow) = 1380984;
}

void pfl_Object_obj_lightui_level_button_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_level_button_Step_0");
    ClickableStep(self, other);
}

void pfl_Object_obj_lightui_level_button_Mouse_53(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_level_button_Mouse_53");
    Arm(self, other, true);
}

void pfl_Object_obj_lightui_level_button_Mouse_56(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_level_button_Mouse_56");
    ButtonRelease(self, other);
}

void pfl_Object_obj_lightui_level_button_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_level_button_Draw_0");
    static Scratch scratch_;
    const bool active = Cond(Slot(self, I::_active));
    const Var bx = Slot(self, I::button_x);
    const Local by = Slot(self, I::button_y) + Slot(self, I::_pressed) * 4;
    LINE(1);
    // The frame is chosen in a separate slot, so that _index keeps its own value while the button
    // is inactive and the right face returns once it is active.
    Slot(self, I::index) = Slot(self, I::_index);
    if (!active) Slot(self, I::index) = 4;
    LINE(2);
    Call(scratch_, B::draw_sprite, self, other, Spr::spr_lightui_level_button, Slot(self, I::index), bx, by);
    LINE(3);
    Local colour = Slot(self, I::_color);
    Local alpha(1);
    if (!active) {
        colour = Call(B::make_colour_rgb, self, other, 240, 240, 240);
        alpha = 0.7;
    }
    LINE(4);
    // String measuring uses the current font, so the font has to be set before the width and
    // height are taken.
    Call(scratch_, B::draw_set_font, self, other, Slot(self, I::_font));
    const Local label = Str(self, other, Slot(self, I::_t));
    Slot(self, I::text_width) = Call(B::string_width, self, other, label);
    Slot(self, I::text_height) = Call(B::string_height, self, other, label);
    const Local tx = bx + (Slot(self, I::_w) - Slot(self, I::text_width)) / 2;
    // Half the spare height centres the label, and 5 pixels less lift it a little: with _h 80 and
    // a text 20 high it starts 25 below the top, not 30.
    const Local ty = by + (Slot(self, I::_h) - Slot(self, I::text_height)) / 2 - 5;
    LINE(5);
    ShadowedText(self, other, tx, ty, 0, 2, label, alpha, colour);
    LINE(7);
    // The draw alpha is shared by everything GameMaker draws and stays as last set, so it goes
    // back to 1 for whatever is drawn next.
    Call(scratch_, B::draw_set_alpha, self, other, 1);
}
