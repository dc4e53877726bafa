// Text position helpers: pixel offsets within a line to caret positions or
// characters, the run of like characters around a caret, a frame of a given
// line width and a strict point-in-rectangle test.

#include <cmath>

#include "Lightui.h"

using namespace Lightui;

namespace {

// The first n characters of the text (string_copy from index 0: a start below 1 counts as 1).
Local Prefix(CInstance* self, CInstance* other, const ScriptValue& text, const ScriptValue& n) {
    return Call(B::string_copy, self, other, text, 0, n);
}

Local WidthOfPrefix(CInstance* self, CInstance* other, const ScriptValue& text, const ScriptValue& n) {
    return Call(B::string_width, self, other, Prefix(self, other, text, n));
}

// The boundary search: r, the first boundary whose prefix is wider than x - x0
// (or the text's end); l the one before it; xr and xl their pixel x.
struct Boundaries {
    Local r, l, xr, xl;
};
Boundaries FindBoundaries(CInstance* self, CInstance* other, const ScriptValue& text, const ScriptValue& x0,
                          const ScriptValue& x) {
    const double length = Num(Call(B::string_length, self, other, text));
    const Local target = x - Local(x0);
    double i = 0;
    while (!Gt(WidthOfPrefix(self, other, text, Local(i)), target) && i < length) i += 1;
    Boundaries b;
    b.r = i;
    b.l = Call(B::max, self, other, i - 1, 0);
    b.xr = x0 + WidthOfPrefix(self, other, text, b.r);
    b.xl = x0 + WidthOfPrefix(self, other, text, b.l);
    return b;
}

// |a - b| under the value operators.
double Distance(const Local& a, const Local& b) { return std::fabs(Num(a - b)); }

}  // namespace

// string_find_position_x(text, x0, x, mode): the caret position at x; mode > 0 the
// boundary right of x, < 0 the one before it, 0 the nearer (a tie goes left).
ScriptValue* pfl_Script_string_find_position_x(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                               ScriptValue** args) {
    CODE_FRAME("pfl_Script_string_find_position_x");
    const ScriptValue& x = ARG(2);
    LINE(1);
    const Boundaries b = FindBoundaries(self, other, ARG(0), ARG(1), x);
    LINE(2);
    if (Eq(b.r, b.l)) return Return(result, b.r);
    LINE(3);
    const double mode = Num(Call(B::sign, self, other, ARG(3)));
    if (mode < 0) return Return(result, b.l);
    if (mode > 0) return Return(result, b.r);
    return Return(result, Distance(Local(x), b.xr) < Distance(b.xl, Local(x)) ? b.r : b.l);
}

// string_find_character_x(text, x0, x): the character ending at the boundary nearest x.
ScriptValue* pfl_Script_string_find_character_x(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                                ScriptValue** args) {
    CODE_FRAME("pfl_Script_string_find_character_x");
    const ScriptValue& text = ARG(0);
    const ScriptValue& x = ARG(2);
    const Boundaries b = FindBoundaries(self, other, text, ARG(1), x);
    const Local& at = Eq(b.r, b.l) || Distance(Local(x), b.xr) < Distance(b.xl, Local(x)) ? b.r : b.l;
    return Return(result, Call(B::string_copy, self, other, text, at, 1));
}

// string_find_word_endpoints(text, pos): [start, end] of the run of spaces, of
// letters and digits, or of other characters around the caret position.
ScriptValue* pfl_Script_string_find_word_endpoints(CInstance* self, CInstance* other, ScriptValue* result,
                                                   int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_string_find_word_endpoints");
    const ScriptValue& text = ARG(0);
    const ScriptValue& pos = ARG(1);
    const Local length = Call(B::string_length, self, other, text);
    LINE(1);
    const Local c = Call(B::string_copy, self, other, text, pos, 1);
    LINE(2);
    enum class Run { Space, Other, LetterOrDigit };
    const auto kept = [&](const Local& ch) { return Call(B::string_lettersdigits, self, other, ch); };
    const Run run = Eq(c, " ") ? Run::Space : Ne(c, kept(c)) ? Run::Other : Run::LetterOrDigit;
    const auto qualifies = [&](const Local& ch) {
        switch (run) {
            case Run::Space: return Eq(ch, " ");
            case Run::Other: return Ne(ch, kept(ch));
            case Run::LetterOrDigit: break;
        }
        return Eq(ch, kept(ch));
    };
    LINE(3);
    Local start = Call(B::clamp, self, other, pos, 0, length);
    Local end = start;
    LINE(4);
    while (Gt(start, 0) && qualifies(Call(B::string_copy, self, other, text, start, 1))) start -= 1;
    LINE(5);
    while (Lt(end, length) && qualifies(Call(B::string_copy, self, other, text, end + 1, 1))) end += 1;
    LINE(6);
    Local ends;
    SetElement(ends, 0, start);
    SetElement(ends, 1, end);
    return Return(result, ends);
}

// draw_rectangle_width(x1, y1, x2, y2, width): a frame centred on the rectangle's edges.
ScriptValue* pfl_Script_draw_rectangle_width(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                             ScriptValue** args) {
    CODE_FRAME("pfl_Script_draw_rectangle_width");
    static Scratch scratch_;
    LINE(1);
    const Local l = Call(B::min, self, other, ARG(0), ARG(2));
    const Local t = Call(B::min, self, other, ARG(1), ARG(3));
    const Local r = Call(B::max, self, other, ARG(0), ARG(2));
    const Local b = Call(B::max, self, other, ARG(1), ARG(3));
    const Local h = ARG(4) * Local(0.5);
    LINE(2);
    Call(scratch_, B::draw_primitive_begin, self, other, 5);
    const Local* corners[10][2] = {{&l, &t}, {&l, &t}, {&r, &t}, {&r, &t}, {&r, &b},
                                   {&r, &b}, {&l, &b}, {&l, &b}, {&l, &t}, {&l, &t}};
    // Outer and inner corner by turns: (l - h, t - h), (l + h, t + h), (r + h, t - h), (r - h, t + h) ...
    const int32_t signs[10][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}, {1, 1},
                                  {-1, -1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 1}};
    for (int32_t k = 0; k < 10; ++k)
        Call(scratch_, B::draw_vertex, self, other, *corners[k][0] + h * signs[k][0], *corners[k][1] + h * signs[k][1]);
    Call(scratch_, B::draw_primitive_end, self, other);
    return result;
}

// in_bounds(px, py, x1, y1, x2, y2): strictly inside; an edge is outside.
ScriptValue* pfl_Script_in_bounds(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_in_bounds");
    return Return(result, Gt(ARG(0), ARG(2)) && Gt(ARG(1), ARG(3)) && Lt(ARG(0), ARG(4)) && Lt(ARG(1), ARG(5)) ? 1 : 0);
}
