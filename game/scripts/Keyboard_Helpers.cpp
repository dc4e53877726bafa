// The on-screen keyboard's helpers: one key drawn and its mouse state, the
// easing curves of the keyboard's slide-in, the display's scale, the usable
// screen size, pointer-in-rectangle tests, and an empty script.

#include "Lightui.h"

using namespace Lightui;

// key_button(x, y, width, height, label, colour 1, colour 2, kind): -1 outside or
// idle, 0 held, 1 pressed, 2 released this step; a released character key
// (kind 1) appends its label to the caller's `_KeyString`.
ScriptValue* pfl_Script_key_button(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                   ScriptValue** args) {
    CODE_FRAME("pfl_Script_key_button");
    static Scratch scratch_;
    const Local x = ARG(0), y = ARG(1), width = ARG(2), height = ARG(3);
    const ScriptValue& label = ARG(4);
    const bool character = Eq(ARG(7), 1);
    const Var fase = Slot(self, I::ease_fase);
    LINE(1);
    int32_t state = -1;
    // The rectangle test excludes its edges, so a pointer exactly on the border shared by two keys
    // hits neither.
    if (Cond(CallScript(pfl_Script_in_rectangle, self, other, x, y, x + width, y + height))) {
        // Later tests overwrite earlier ones, so a press and release within one step reports 2. A
        // pointer that merely hovers leaves the state at -1.
        if (Cond(Call(B::mouse_check_button, self, other, 1))) state = 0;
        if (Cond(Call(B::mouse_check_button_pressed, self, other, 1))) state = 1;
        if (Cond(Call(B::mouse_check_button_released, self, other, 1))) {
            state = 2;
            // Other kinds type nothing here; their caller has to act on the returned 2.
            if (character) Slot(self, I::_KeyString) = Slot(self, I::_KeyString) + label;
        }
    }
    LINE(2);
    Call(scratch_, B::draw_set_alpha, self, other, fase);
    // The first colour goes to the top left corner alone and the second to the other three, which
    // shades the key diagonally. The final 0 asks for a filled shape.
    Call(scratch_, B::draw_rectangle_color, self, other, x, y, x + width, y + height, ARG(5), ARG(6), ARG(6), ARG(6), 0);
    LINE(3);
    // Drawn over the key's own face but before its edges and label, so both stay visible. The
    // first colour fills the top corners and the second the bottom ones.
    if (state != -1)
        Call(scratch_, B::draw_rectangle_color, self, other, x, y, x + width, y + height, Slot(self, I::highlight_a),
             Slot(self, I::highlight_a), Slot(self, I::highlight_b), Slot(self, I::highlight_b), 0);
    LINE(4);
    // A white line on top and a black one below, at half the key's opacity, give it a raised look.
    Call(scratch_, B::draw_set_alpha, self, other, fase * Local(0.5));
    Call(scratch_, B::draw_line_width_color, self, other, x, y, x + width, y, 1, kWhite, kWhite);
    Call(scratch_, B::draw_line_width_color, self, other, x, y + height, x + width, y + height, 1, 0, 0);
    LINE(5);
    // Undoes the halved alpha before the label is drawn. The centred alignment set next is not
    // restored, so later text drawing must set its own.
    Call(scratch_, B::draw_set_alpha, self, other, fase);
    Call(scratch_, B::draw_set_halign, self, other, 1);
    Call(scratch_, B::draw_set_valign, self, other, 1);
    LINE(6);
    const Local cx = x + width * 0.5, cy = y + height * 0.5;
    // A label may be a number, so it is compared with the special names only once it is known to
    // be text.
    const bool isText = Cond(Call(B::is_string, self, other, label));
    if (isText && (Eq(label, "SHIFT") || Eq(label, "BACKSPACE"))) {
        // The factor is 1/64, so a key of 96 by 64 draws its icon at scale 1 and one of 48 by 32
        // at 0.5. Frame 0 is shift and frame 1 backspace.
        Slot(self, I::sc) = Call(B::min, self, other, width, height) * 0.015625;
        Call(scratch_, B::draw_sprite_ext, self, other, Spr::special_keys_spr, Eq(label, "SHIFT") ? 0 : 1, cx, cy,
             Slot(self, I::sc), Slot(self, I::sc), 0, kWhite, fase);
    } else {
        Call(scratch_, B::draw_text_color, self, other, cx, cy, label, kWhite, kWhite, kWhite, kWhite, fase);
    }
    LINE(7);
    // While a character key is held, pressed or released, an enlarged hint appears above it. The
    // space key is left out, having nothing to show.
    if (character && state != -1 && !(isText && Eq(label, " "))) {
        const Var dpi = Slot(self, I::global_dpi);
        Call(scratch_, B::draw_sprite_ext, self, other, Spr::key_highlight_spr, 0, cx, y, dpi, dpi, 0, kWhite, fase);
        // The offset grows with the sprite's scale: at a global_dpi of 1.5 the label sits 60
        // pixels above the key's top edge.
        Call(scratch_, B::draw_text_color, self, other, cx, y - dpi * 40, label, kWhite, kWhite, kWhite, kWhite,
             fase);
    }
    LINE(8);
    return Return(result, state);
}

// ease_in(kind, t): the easing curve of the kind (truncated); 0 for an unknown kind.
ScriptValue* pfl_Script_ease_in(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                ScriptValue** args) {
    CODE_FRAME("pfl_Script_ease_in");
    const double t = Num(ARG(1));
    // The square and cube are shared by the polynomial curves, where tc * ts is the fifth power
    // and ts * ts the fourth.
    const double ts = t * t, tc = ts * t;
    const auto sine = [&](double a) { return Num(Call(B::sin, self, other, a)); };
    const auto cosine = [&](double a) { return Num(Call(B::cos, self, other, a)); };
    const auto power = [&](double a, double n) { return Num(Call(B::power, self, other, a, n)); };
    const double pi = 3.14159265358979;
    double v = 0;
    switch (Int(ARG(0))) {
        case 0: v = t; break;
        case 1: v = t * t; break;
        case 2: v = t * t * t; break;
        case 3: v = t * t * t * t; break;
        case 4: v = t * t * t * t * t; break;
        case 5: v = sine(t * 1.5707963267949); break;
        // This curve starts at 2 to the power -10, about 0.001, rather than at exactly 0; it
        // reaches 1 at t = 1.
        case 6: v = power(2, (t - 1) * 10); break;
        // The coefficients here, and in kinds 8 and 12, add up to 1, so the curve ends at 1 when t
        // is 1. Changing one alone would break that.
        case 7: v = 59.9425 * tc * ts - 177.43 * ts * ts + 191.88 * tc - 91.19 * ts + 17.7975 * t; break;
        case 8: v = 56 * tc * ts - 175 * ts * ts + 200 * tc - 100 * ts + 20 * t; break;
        // Pulls back before moving forward: the value is negative until t is about 0.63, for
        // example about -0.088 at t = 0.5.
        case 9: v = t * t * (2.70158 * t - 1.70158); break;
        case 10: v = power(sine(t * pi * 0.5), 2); break;
        case 11: v = (1 - cosine((1 - cosine(t * pi)) * 0.5 * pi)) * 0.5; break;
        case 12: v = 8 * tc * ts - 20 * ts * ts + 12 * tc + 2 * ts - t; break;
        // Kinds 13 and 14 go out and back: 0 at the start, 1 at t = 0.5 and 0 again at t = 1, so
        // they don't finish at 1 as the others do.
        case 13: v = (1 - cosine(t * 6.28318530717959)) * 0.5; break;
        case 14: v = (1 - cosine((1 - cosine(t * 6.28318530717959)) * 0.5 * pi)) * 0.5; break;
        default: v = 0; break;
    }
    return Return(result, v);
}

// get_ease(t, kind): the curve; a negative kind mirrors it in time and value.
ScriptValue* pfl_Script_get_ease(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                 ScriptValue** args) {
    CODE_FRAME("pfl_Script_get_ease");
    const ScriptValue& t = ARG(0);
    const ScriptValue& kind = ARG(1);
    // ease_in takes the kind first and the time second, the reverse of this script's order.
    if (Ge(kind, 0)) return Return(result, CallScript(pfl_Script_ease_in, self, other, kind, t));
    // Turns an ease-in into the matching ease-out. Kind -1 at t = 0.25 gives 1 - 0.75 * 0.75 =
    // 0.4375, where kind 1 gives 0.0625. Kind 0 has no negative form, but its straight line
    // mirrors to itself.
    return Return(result, 1 - CallScript(pfl_Script_ease_in, self, other, Call(B::abs, self, other, kind), 1 - Local(t)));
}

// dpi(): the display's geometric-mean dots per inch over 120.
ScriptValue* pfl_Script_dpi(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_dpi");
    // A display of 160 by 90 dots per inch gives sqrt(14400) / 120 = 1, and one of 240 by 240
    // gives 2.
    return Return(result, Call(B::sqrt, self, other,
                               Call(B::display_get_dpi_x, self, other) * Call(B::display_get_dpi_y, self, other)) /
                              120);
}

// adjust_view(): the usable screen: view 0's size less 90 pixels of height.
ScriptValue* pfl_Script_adjust_view(CInstance* self, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_adjust_view");
    Global(G::display_w) = BuiltinGet(self, V::view_wview, 0);
    Global(G::display_h) = BuiltinGet(self, V::view_hview, 0);
    // The height is copied afresh from the view just above, so repeated calls don't keep shrinking
    // it: a view 720 high gives 630 each time.
    Global(G::display_h) -= 90;
    return result;
}

namespace {

// Strictly inside: the tests stop at the first that fails.
template <typename X, typename Y>
bool StrictlyInside(X px, Y py, ScriptValue** args, int32_t argc) {
    // px and py are callables, read anew for each comparison that runs. A rectangle with no size,
    // or with its corners swapped, contains no point.
    return Gt(px(), ARG(0)) && Gt(py(), ARG(1)) && Lt(px(), ARG(2)) && Lt(py(), ARG(3));
}

}  // namespace

ScriptValue* pfl_Script_in_rectangle(CInstance* self, CInstance*, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_in_rectangle");
    // Reads the mouse position built-ins, so the corners must be in room coordinates as well.
    const auto mx = [&] { return BuiltinGet(self, V::mouse_x); };
    const auto my = [&] { return BuiltinGet(self, V::mouse_y); };
    return Return(result, StrictlyInside(mx, my, args, argc) ? 1 : 0);
}

ScriptValue* pfl_Script_in_rectangle_device(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                            ScriptValue** args) {
    CODE_FRAME("pfl_Script_in_rectangle_device");
    // The fifth argument picks the pointing device, so separate touches can be tested one by one.
    const auto mx = [&] { return Call(B::device_mouse_x, self, other, ARG(4)); };
    const auto my = [&] { return Call(B::device_mouse_y, self, other, ARG(4)); };
    return Return(result, StrictlyInside(mx, my, args, argc) ? 1 : 0);
}

ScriptValue* pfl_Script_open_keyboard(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_open_keyboard");
    // The result is handed back untouched, so it holds whatever the caller put there.
    return result;
}
