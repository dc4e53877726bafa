// obj_lightui_window: the root of a screen's widgets, a framed panel with a
// caption plate above it. Only one exists at a time.

#include "../scripts/Lightui.h"

using namespace Lightui;

// Create removes the other windows and fills in default geometry, text and colours, which can be
// changed before drawing. Draw first settles the horizontal place, then paints the panel, then the
// caption over it. The caption's measurements are worked out afresh from the window's fields at
// each draw that shows it.
void pfl_Object_obj_lightui_window_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_window_Create_0");
    LINE(1);
    // The id has to be taken before the loop, because inside WITH self stands for the window being
    // visited.
    const Local me = SelfId(self);
    WITH(O::obj_lightui_window) {
        if (Ne(SelfId(self), me)) Call(B::instance_destroy, self, other);
    }
    LINE(2);
    Slot(self, I::_x) = 0;
    Slot(self, I::_y) = 0;
    Slot(self, I::_w) = 200;
    Slot(self, I::_h) = 200;
    Slot(self, I::_t) = "";
    Slot(self, I::_o) = 1;
    Slot(self, I::_color) = Call(B::make_colour_rgb, self, other, 255, 255, 255);
    Slot(self, I::_font) = 1;
    Slot(self, I::_shadow_alpha) = 0.45;
    Slot(self, I::_color_shadow) = Call(B::make_colour_rgb, self, other, 120, 18, 21);
    Slot(self, I::_children) = 0;
}

void pfl_Object_obj_lightui_window_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_window_Draw_0");
    static Scratch scratch_;
    LINE(1);
    // An _x of -4 asks for centring: a GUI 1000 wide and _w 200 give 400. The result replaces the
    // marker, so a later change of _w or of the GUI size does not centre the window again unless
    // _x is set back to -4.
    if (Eq(Slot(self, I::_x), -4))
        Slot(self, I::_x) = (Call(B::display_get_gui_width, self, other) - Slot(self, I::_w)) / 2;
    LINE(2);
    Call(scratch_, B::draw_set_colour, self, other, kWhite);
    LINE(3);
    if (Cond(Slot(self, I::_o)))
        CallScript(pfl_Script_lightui_draw_window_panel, self, other, Spr::spr_lightui_window, 0, 60,
                   Slot(self, I::_x), Slot(self, I::_y), Slot(self, I::_w), Slot(self, I::_h));
    LINE(4);
    if (Ne(Slot(self, I::_t), "")) {
        const Var t = Slot(self, I::_t);
        // The font must be set before measuring, as string_width and string_height use the current
        // font.
        Call(scratch_, B::draw_set_font, self, other, Slot(self, I::_font));
        Slot(self, I::text_width) = Call(B::string_width, self, other, t);
        Slot(self, I::text_height) = Call(B::string_height, self, other, t);
        Slot(self, I::caption_width) = Call(B::string_width, self, other, t) + 200;
        // The plate is 200 wider than the text and centred on the window, so it may stick out.
        // With _x 400, _w 200 and text 100 wide, it is 300 wide and starts at 350; the text then
        // starts at 450.
        Slot(self, I::caption_x) = Slot(self, I::_x) + (Slot(self, I::_w) - Slot(self, I::caption_width)) / 2;
        Slot(self, I::caption_y) = Slot(self, I::_y) - 30;
        CallScript(pfl_Script_lightui_draw_sprite_repeat_x, self, other, Spr::spr_lightui_window_caption, 0,
                   Slot(self, I::caption_x), Slot(self, I::caption_y), Slot(self, I::caption_width), 100);
        const Local tx = Slot(self, I::caption_x) + (Slot(self, I::caption_width) - Slot(self, I::text_width)) / 2;
        const Local ty = Slot(self, I::caption_y) +
                         (SpriteHeight(self, other, Spr::spr_lightui_window_caption) - Slot(self, I::text_height)) / 2;
        ShadowedText(self, other, tx, ty, 0, 2, t, Local(1), Slot(self, I::_color));
    }
}
