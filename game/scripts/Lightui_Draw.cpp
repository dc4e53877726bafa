// The widget kit's drawing primitives: a framed panel of any size from the
// corners of a sprite, and bars of any length from a sprite's two caps and
// its middle. Working values stay in the drawing instance's variables.

#include "Lightui.h"

using namespace Lightui;

namespace {

// draw_sprite_part of the sprite (left, top, width, height of the part) at (x, y).
template <typename... A>
void Part(CInstance* self, CInstance* other, const ScriptValue& sprite, const ScriptValue& frame, const A&... a) {
    static Scratch scratch_;
    Call(scratch_, B::draw_sprite_part, self, other, sprite, frame, a...);
}

// The panel sprite's frame is 10 pixels of white, and its last rows are the
// shadow under the bottom edge.
constexpr double kShadowRows = 6;

}  // namespace

// lightui_draw_window_panel(sprite, frame, corner, x, y, w, h): every piece from frame 0.
ScriptValue* pfl_Script_lightui_draw_window_panel(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                                  ScriptValue** args) {
    CODE_FRAME("pfl_Script_lightui_draw_window_panel");
    static Scratch scratch_;
    const ScriptValue& sprite = ARG(0);
    const Local c = ARG(2), x = ARG(3), y = ARG(4), w = ARG(5), h = ARG(6);
    const Local frame(0);
    const Local sw = Call(B::sprite_get_width, self, other, sprite);
    const Local sh = Call(B::sprite_get_height, self, other, sprite);
    LINE(1);
    Part(self, other, sprite, frame, 0, 0, c, c, x, y);
    LINE(2);
    Part(self, other, sprite, frame, sw - c, 0, c, c, x + w - c, y);
    LINE(3);
    Part(self, other, sprite, frame, 0, sh - c, c, c, x, y + h - c);
    LINE(4);
    Part(self, other, sprite, frame, sw - c, sh - c, c, c, x + w - c, y + h - c);
    LINE(5);
    Call(scratch_, B::draw_set_colour, self, other, kWhite);
    LINE(6);
    Call(scratch_, B::draw_rectangle, self, other, x, y + c, x + w - 1, y + h - c, 0);
    LINE(7);
    // Down to the last white row of the corners (a rectangle holds both its edges): the six
    // rows below are the shadow's.
    Call(scratch_, B::draw_rectangle, self, other, x + c, y, x + w - 1 - c, y + h - kShadowRows - 1, 0);
    LINE(8);
    Call(scratch_, B::draw_set_colour, self, other, Call(B::make_colour_rgb, self, other, 96, 72, 61));
    LINE(9);
    Call(scratch_, B::draw_rectangle, self, other, x + 10, y + c, x + w - 11, y + h - c, 0);
    LINE(10);
    Call(scratch_, B::draw_rectangle, self, other, x + c, y + 10, x + w - 1 - c, y + h - kShadowRows - 11, 0);
    LINE(11);
    Slot(self, I::shadow_width) = w - c * 2;
    Slot(self, I::start_x) = x + c;
    Slot(self, I::start_y) = y + h - kShadowRows;
    Slot(self, I::grab_width) = 90;
    LINE(12);
    for (Slot(self, I::iteration) = 0;
         Lt(Slot(self, I::iteration), Slot(self, I::shadow_width) / Slot(self, I::grab_width));
         Slot(self, I::iteration) += 1) {
        const Local left = Slot(self, I::start_x) + Slot(self, I::iteration) * Slot(self, I::grab_width);
        Slot(self, I::sample_width) = Slot(self, I::grab_width);
        if (Gt(left + Slot(self, I::grab_width), x + w - c)) Slot(self, I::sample_width) = x + w - c - left;
        Part(self, other, sprite, frame, 30, sh - kShadowRows, Slot(self, I::sample_width), kShadowRows, left,
             Slot(self, I::start_y));
    }
    return result;
}

namespace {

// A bar along one axis: the two end caps, then the middle once (the sprite's
// pixels after the first cap). `width` and `height` keep the sprite's size.
ScriptValue* DrawBar(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc, ScriptValue** args,
                     bool horizontal) {
    const ScriptValue& sprite = ARG(0);
    const ScriptValue& frame = ARG(1);
    const Local x = ARG(2), y = ARG(3), length = ARG(4), cap = ARG(5);
    Slot(self, I::height) = Call(B::sprite_get_height, self, other, sprite);
    Slot(self, I::width) = Call(B::sprite_get_width, self, other, sprite);
    const Var w = Slot(self, I::width), h = Slot(self, I::height);
    if (horizontal) {
        Part(self, other, sprite, frame, 0, 0, cap, h, x, y);
        Part(self, other, sprite, frame, w - cap, 0, cap, h, x + length - cap, y);
        Part(self, other, sprite, frame, cap, 0, length - cap * 2, h, x + cap, y);
    } else {
        Part(self, other, sprite, frame, 0, 0, w, cap, x, y);
        Part(self, other, sprite, frame, 0, h - cap, w, cap, x, y + length - cap);
        Part(self, other, sprite, frame, 0, cap, w, length - cap * 2, x, y + cap);
    }
    return result;
}

}  // namespace

// lightui_draw_sprite_repeat_x(sprite, frame, x, y, w, cap): left cap, right cap, the middle.
ScriptValue* pfl_Script_lightui_draw_sprite_repeat_x(CInstance* self, CInstance* other, ScriptValue* result,
                                                     int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_lightui_draw_sprite_repeat_x");
    return DrawBar(self, other, result, argc, args, true);
}

// lightui_draw_sprite_repeat_y(sprite, frame, x, y, h, cap): top cap, bottom cap, the middle.
ScriptValue* pfl_Script_lightui_draw_sprite_repeat_y(CInstance* self, CInstance* other, ScriptValue* result,
                                                     int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_lightui_draw_sprite_repeat_y");
    return DrawBar(self, other, result, argc, args, false);
}
