// ObjMatchLine, the highlight of a scored run: a shaded band of 1-pixel lines
// laid over the run, fading out over the five seconds it lives.

#include <cstdlib>

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

constexpr double kLifeSeconds = 5;

// Alpha and colour of the line at distance |i| from the centre of the band:
// light at the centre, then the dark colour, fainter towards the edges.
struct Shade {
    double alphaLoss;  // taken off the line's alpha
    int32_t colour;    // the slot of the colour: light or dark
    bool lit;          // the colour lightened or darkened by DrawSetColorExt
    double percent;    // by this much
};
constexpr Shade kShades[] = {{0, I::_LtColor, true, 10}, {0, I::_LtColor, true, -40}, {0, I::_DkColor, true, 50},
                             {0.15, I::_DkColor, true, 25}};
constexpr Shade kOuterShade = {0.25, I::_DkColor, false, 0};

}  // namespace

void pfl_Object_ObjMatchLine_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjMatchLine_Create_0");
    for (int32_t s : {I::_X0, I::_Y0, I::_X1, I::_Y1}) Slot(self, s) = 0;
    Slot(self, I::_DkColor) = 4210752;
    Slot(self, I::_LtColor) = 16777215;
    Slot(self, I::_Thick) = 3;
    Slot(self, I::_Timeout) = BuiltinGet(self, V::room_speed) * kLifeSeconds;
    Slot(self, I::_Alpha) = 1;
    Slot(self, I::_AlphaInc) = Local(1) / Slot(self, I::_Timeout);
    BuiltinSet(self, V::alarm, Slot(self, I::_Timeout), 0);
    BuiltinSet(self, V::depth, -100000);
}

void pfl_Object_ObjMatchLine_Alarm_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMatchLine_Alarm_0");
    Call(B::instance_destroy, self, other);
}

void pfl_Object_ObjMatchLine_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjMatchLine_Draw_0");
    static Scratch scratch_;
    LINE(1);
    if (Eq(Global(G::GState), 5)) return;
    LINE(2);
    Slot(self, I::_Alpha) = Call(B::clamp, self, other, Slot(self, I::_Alpha) - Slot(self, I::_AlphaInc), 0, 1);
    LINE(3);
    Slot(self, I::_Thick) = Call(B::round, self, other, Slot(self, I::_Thick));
    if (Eq(Mod(Slot(self, I::_Thick), 2), 0)) Slot(self, I::_Thick) += 1;
    LINE(4);
    const int32_t thick = Int(Slot(self, I::_Thick));
    const bool vertical = Eq(Slot(self, I::_X0), Slot(self, I::_X1));
    for (int32_t i = -thick; i <= thick; ++i) {
        const int32_t away = std::abs(i);
        const Shade& shade = away < 4 ? kShades[away] : kOuterShade;
        const Local base = Slot(self, shade.colour);
        Call(scratch_, B::draw_set_alpha, self, other,
             shade.alphaLoss == 0 ? Local(Slot(self, I::_Alpha))
                                  : Call(B::clamp, self, other, Slot(self, I::_Alpha) - shade.alphaLoss, 0, 1));
        Call(scratch_, B::draw_set_colour, self, other,
             shade.lit ? CallScript(pfl_Script_DrawSetColorExt, self, other, base, shade.percent) : base);
        if (!vertical)
            Call(scratch_, B::draw_line, self, other, Slot(self, I::_X0), Slot(self, I::_Y0) + i, Slot(self, I::_X1),
                 Slot(self, I::_Y1) + i);
        else
            Call(scratch_, B::draw_line, self, other, Slot(self, I::_X0) + i, Slot(self, I::_Y0), Slot(self, I::_X1) + i,
                 Slot(self, I::_Y1));
    }
    LINE(5);
    Call(scratch_, B::draw_set_alpha, self, other, 1);
}
