// Drawing helpers of the game's objects: the default text state back, a text
// with a drop shadow, a tooltip box beside a point and a dashed line.

#include "Lightui.h"

using namespace Lightui;

// SetDefaultAlignment(): font 0, left and top alignment, alpha 1 (the colour is not part of it).
ScriptValue* pfl_Script_SetDefaultAlignment(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                            ScriptValue**) {
    CODE_FRAME("pfl_Script_SetDefaultAlignment");
    static Scratch scratch_;
    Call(scratch_, B::draw_set_font, self, other, 0);
    Call(scratch_, B::draw_set_halign, self, other, 0);
    Call(scratch_, B::draw_set_valign, self, other, 0);
    Call(scratch_, B::draw_set_alpha, self, other, 1);
    return result;
}

// DrawTextShadow(x, y, text, colour, alpha, shadow colour, shadow alpha, distance, direction).
ScriptValue* pfl_Script_DrawTextShadow(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                       ScriptValue** args) {
    CODE_FRAME("pfl_Script_DrawTextShadow");
    static Scratch scratch_;
    const ScriptValue& text = ARG(2);
    LINE(1);
    Call(scratch_, B::draw_set_colour, self, other, ARG(5));
    Call(scratch_, B::draw_set_alpha, self, other, ARG(6));
    LINE(2);
    // The offsets are single precision, as the shadow's placement has always been.
    const float dx = static_cast<float>(Num(Call(B::lengthdir_x, self, other, ARG(7), ARG(8))));
    const float dy = static_cast<float>(Num(Call(B::lengthdir_y, self, other, ARG(7), ARG(8))));
    Call(scratch_, B::draw_text_ext, self, other, ARG(0) + Local(dx), ARG(1) + Local(dy), text, -1, -1);
    LINE(3);
    Call(scratch_, B::draw_set_colour, self, other, ARG(3));
    Call(scratch_, B::draw_set_alpha, self, other, ARG(4));
    Call(scratch_, B::draw_text_ext, self, other, ARG(0), ARG(1), text, -1, -1);
    LINE(4);
    CallScript(pfl_Script_SetDefaultAlignment, self, other);
    return result;
}

// DrawTooltip(x, y, text, font, text colour, box colour 1, box colour 2, alpha): a
// rounded box right of x when it would leave the room on the left, else left of x.
ScriptValue* pfl_Script_DrawTooltip(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                    ScriptValue** args) {
    CODE_FRAME("pfl_Script_DrawTooltip");
    static Scratch scratch_;
    const Local x = ARG(0), y = ARG(1);
    const ScriptValue& text = ARG(2);
    LINE(1);
    Call(scratch_, B::draw_set_alpha, self, other, ARG(7));
    Call(scratch_, B::draw_set_font, self, other, ARG(3));
    Call(scratch_, B::draw_set_valign, self, other, 2);
    LINE(2);
    const double pad = 5;
    const Local w = pad + Local(Call(B::string_width, self, other, text));
    const Local h = pad + Local(Call(B::string_height, self, other, text));
    LINE(3);
    for (Slot(self, I::t) = 0; Le(Slot(self, I::t), 1); Slot(self, I::t) += 1) {
        const Local t = Slot(self, I::t);
        const Local outline = CallScript(pfl_Script_Iff, self, other, Eq(t, 0) ? 1 : 0, 0, 1);
        const Local roomWidth = BuiltinGet(self, V::room_width);
        Local xoff = -w;
        if (Le(x - roomWidth + w, roomWidth - pad) && Lt(x - w, 0)) {
            xoff = w;
        } else {
            Call(scratch_, B::draw_set_halign, self, other, 2);
        }
        Call(scratch_, B::draw_roundrect_color, self, other, x - t, y - h - t, x + xoff + t, y + pad + t, ARG(5),
             ARG(6), outline);
    }
    LINE(4);
    Call(scratch_, B::draw_set_colour, self, other, ARG(4));
    Call(scratch_, B::draw_text, self, other, x, y - 2, text);
    LINE(5);
    CallScript(pfl_Script_SetDefaultAlignment, self, other);
    return result;
}

// DrawDashedLine(x1, y1, x2, y2, dash distance, half dash, colour).
ScriptValue* pfl_Script_DrawDashedLine(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                       ScriptValue** args) {
    CODE_FRAME("pfl_Script_DrawDashedLine");
    static Scratch scratch_;
    const Local x1 = ARG(0), y1 = ARG(1), half = ARG(5);
    const ScriptValue& colour = ARG(6);
    LINE(1);
    const float length = static_cast<float>(Num(Call(B::point_distance, self, other, x1, y1, ARG(2), ARG(3)) - half));
    const float direction = static_cast<float>(Num(Call(B::point_direction, self, other, x1, y1, ARG(2), ARG(3))));
    LINE(2);
    // A step of 0 or less would never reach the end: no dash is drawn then.
    if (!Gt(ARG(4), 0)) return result;
    for (Slot(self, I::j) = 0; Le(Slot(self, I::j), length); Slot(self, I::j) += ARG(4)) {
        const Local j = Slot(self, I::j);
        Slot(self, I::xer1) = Call(B::lengthdir_x, self, other, j - half, direction);
        Slot(self, I::yer1) = Call(B::lengthdir_y, self, other, j - half, direction);
        Slot(self, I::xer2) = Call(B::lengthdir_x, self, other, j + half, direction);
        Slot(self, I::yer2) = Call(B::lengthdir_y, self, other, j + half, direction);
        Call(scratch_, B::draw_line_color, self, other, x1 + Slot(self, I::xer1), y1 + Slot(self, I::yer1),
             x1 + Slot(self, I::xer2), y1 + Slot(self, I::yer2), colour, colour);
    }
    return result;
}
