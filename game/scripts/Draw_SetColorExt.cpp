// DrawSetColorExt: a colour made lighter or darker by a percentage.

#include "Shell.h"

using namespace Shell;

// DrawSetColorExt(colour, percent): each channel times 1 + percent / 100 (percent
// clamped to -100..100), clamped to 0..255 and truncated; the draw colour is not changed.
ScriptValue* pfl_Script_DrawSetColorExt(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                        ScriptValue** args) {
    CODE_FRAME("pfl_Script_DrawSetColorExt");
    const ScriptValue& colour = ARG(0);
    LINE(1);
    const double f = Num(Call(B::clamp, self, other, ARG(1), -100, 100)) / 100 + 1;
    LINE(2);
    const double red = Num(Call(B::color_get_red, self, other, colour)) * f;
    const double green = Num(Call(B::color_get_green, self, other, colour)) * f;
    const double blue = Num(Call(B::color_get_blue, self, other, colour)) * f;
    LINE(3);
    const auto channel = [&](double c) { return Int(Call(B::clamp, self, other, c, 0, 255)); };
    return Return(result, Call(B::make_colour_rgb, self, other, channel(red), channel(green), channel(blue)));
}
