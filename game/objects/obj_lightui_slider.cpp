// obj_lightui_slider: a value from 0 to 100 set by dragging a handle along a
// track; every left release turns the handle's place into the value.

#include "../scripts/Lightui.h"

using namespace Lightui;

// While a drag lasts, only the pixel position slider_x moves; _value follows when the button is
// released. Step refreshes the track's limits from button_x and _w, puts a handle that is off the
// track back according to _value, and then lets a pressed handle follow the mouse. Mouse_56 turns
// the position into a percentage using the limits and slider_range left by Step, and Draw paints
// from the same slider_x.
void pfl_Object_obj_lightui_slider_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_slider_Create_0");
    ClickableDefaults(self, Local(200), SpriteHeight(self, other, Spr::spr_lightui_slider));
    Slot(self, I::_value) = 0;
    Slot(self, I::slider_x) = 0;
    Slot(self, I::slider_min_x) = 0;
    Slot(self, I::slider_max_x) = 100;
}

void pfl_Object_obj_lightui_slider_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_slider_Step_0");
    LINE(1);
    ClickableStep(self, other);
    LINE(2);
    Slot(self, I::handle_width) = SpriteWidth(self, other, Spr::spr_lightui_slider_handle);
    LINE(3);
    // The limits are for the handle's left edge, so its width comes off the right end. With
    // button_x 100, _w 200 and a handle 20 wide, they are 100 and 280 and the range is 180.
    Slot(self, I::slider_max_x) = Slot(self, I::button_x) + Slot(self, I::_w) - Slot(self, I::handle_width);
    Slot(self, I::slider_min_x) = Slot(self, I::button_x);
    Slot(self, I::slider_range) = Slot(self, I::slider_max_x) - Slot(self, I::slider_min_x);
    LINE(4);
    // Create's slider_x of 0, or a track that has moved, can leave the handle outside the limits.
    // It is then placed from _value: 50 on the track above gives 0.5 * 180 + 100 = 190. A handle
    // still within the limits keeps its place, even if _value was changed elsewhere.
    if (Gt(Slot(self, I::slider_x), Slot(self, I::slider_max_x)) || Lt(Slot(self, I::slider_x), Slot(self, I::slider_min_x)))
        Slot(self, I::slider_x) = Slot(self, I::_value) / 100 * Slot(self, I::slider_range) + Slot(self, I::slider_min_x);
    LINE(5);
    // Taking off half the width centres the handle under the mouse: mouse_x 150 with a width of 20
    // gives 140. This needs the limits already refreshed for this step.
    if (Flag(Slot(self, I::_pressed)))
        Slot(self, I::slider_x) =
            Call(B::clamp, self, other, BuiltinGet(self, V::mouse_x) - Slot(self, I::handle_width) * 0.5,
                 Slot(self, I::slider_min_x), Slot(self, I::slider_max_x));
}

void pfl_Object_obj_lightui_slider_Mouse_53(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_slider_Mouse_53");
    Arm(self, other, false);
}

void pfl_Object_obj_lightui_slider_Mouse_56(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_slider_Mouse_56");
    LINE(1);
    Slot(self, I::new_value) = Slot(self, I::slider_x) - Slot(self, I::slider_min_x);
    LINE(2);
    // new_value changes here from pixels to per cent: slider_x 145 is 45 pixels along a range of
    // 180, so it becomes 25.
    Slot(self, I::new_value) = Call(
        B::clamp, self, other,
        Call(B::round, self, other, Slot(self, I::new_value) / Slot(self, I::slider_range) * 100), 0, 100);
    LINE(3);
    // The event also runs for releases that have nothing to do with this slider. An unmoved handle
    // rounds back to the same value, so the callback stays quiet; _value is stored before it is
    // called.
    if (Ne(Slot(self, I::new_value), Slot(self, I::_value))) {
        Slot(self, I::_value) = Slot(self, I::new_value);
        Callback(self, other, Slot(self, I::_id), Slot(self, I::_value));
    }
    LINE(4);
    Slot(self, I::_pressed) = 0;
}

void pfl_Object_obj_lightui_slider_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_slider_Draw_0");
    static Scratch scratch_;
    const Var bx = Slot(self, I::button_x);
    const Var by = Slot(self, I::button_y);
    LINE(1);
    CallScript(pfl_Script_lightui_draw_sprite_repeat_x, self, other, Spr::spr_lightui_slider, 0, bx, by,
               Slot(self, I::_w), 35);
    LINE(2);
    // The filled part is cut off at the handle: with slider_x 145 and bx 100 it is 45 pixels wide.
    // It is drawn after the track and before the handle, which therefore lies on top.
    Call(scratch_, B::draw_sprite_part, self, other, Spr::spr_lightui_slider, 1, 0, 0, Slot(self, I::slider_x) - bx,
         40, bx + 5, by);
    LINE(3);
    Call(scratch_, B::draw_sprite_ext, self, other, Spr::spr_lightui_slider_handle, 0, Slot(self, I::slider_x), by - 6,
         BuiltinGet(self, V::image_xscale), BuiltinGet(self, V::image_yscale), 0, BuiltinGet(self, V::image_blend),
         BuiltinGet(self, V::image_alpha));
}
