// obj_lightui_level_complete_badge: a badge picture with a centred label.

#include "../scripts/Lightui.h"

using namespace Lightui;

// Shows a picture with a caption and does not react to the mouse: it takes the shared clickable
// defaults for its size and fields, but its Step only runs the positioning script. Draw picks the
// frame from _index, measures the caption in its font and paints it over the picture.
void pfl_Object_obj_lightui_level_complete_badge_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_level_complete_badge_Create_0");
    ClickableDefaults(self, SpriteWidth(self, other, Spr::spr_lightui_level_complete_badge), SpriteHeight(self, other, Spr::spr_lightui_level_complete_badge));
    Slot(self, I::_color) = kWhite;
    Slot(self, I::_font) = 0;
    Slot(self, I::_shadow_alpha) = 0.45;
    Slot(self, I::_color_shadow) = 1380984;
}

void pfl_Object_obj_lightui_level_complete_badge_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_level_complete_badge_Step_0");
    CallScript(pfl_Script_lightui_object_positioning, self, other);
}

void pfl_Object_obj_lightui_level_complete_badge_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_level_complete_badge_Draw_0");
    static Scratch scratch_;
    const Var bx = Slot(self, I::button_x);
    const Var by = Slot(self, I::button_y);
    LINE(1);
    Slot(self, I::index) = Slot(self, I::_index);
    Call(scratch_, B::draw_sprite, self, other, Spr::spr_lightui_level_complete_badge, Slot(self, I::index), bx, by);
    LINE(2);
    Call(scratch_, B::draw_set_font, self, other, Slot(self, I::_font));
    const Local label = Str(self, other, Slot(self, I::_t));
    Slot(self, I::text_width) = Call(B::string_width, self, other, label);
    Slot(self, I::text_height) = Call(B::string_height, self, other, label);
    // Half the spare width goes to the left of the caption: a 200 wide badge with an 80 wide text
    // starts it 60 pixels in. A text wider than the badge sticks out equally on both sides.
    const Local tx = bx + (Slot(self, I::_w) - Slot(self, I::text_width)) / 2;
    LINE(3);
    // The caption's top is fixed at 60 pixels below the badge's top, so its measured height plays
    // no part in the placing.
    ShadowedText(self, other, tx, by + 60, 2, 3, label, Local(1), Slot(self, I::_color));
}
