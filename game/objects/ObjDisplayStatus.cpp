// ObjDisplayStatus: a timed message bar across the bottom of the room, a
// translucent box (its opacity may pulse) with the message and the player's
// total score, which may count up. While one exists StatusDisplaying is 1 and
// the token in play takes no early press. It closes after its time-out, at
// the next alarm phase once the game is paused, or on a press when allowed.
//
// A room change removes it without its Destroy event; its Room End event runs
// the Destroy handler, so the flag never outlives the room (a flag left at 1
// would make every later game ignore early presses).

#include <cmath>

#include "../scripts/Menus.h"
#include "../scripts/Play_Alpha.h"

using namespace Menus;

namespace {

constexpr double kAlignCentre = 1, kAlignMiddle = 1;

// The bar's box, across the room's foot and 98 pixels tall.
struct BarBox {
    double left, top, right, bottom;
};

// The bar keeps clear of the pause button, which stays in use under it: beside
// the button when the text fits there (it then centres in the bar), else
// above it at the room's full width. The text is measured in the bar's font
// with the total it counts up to, so the bar does not move while counting.
BarBox StatusBarBox(CInstance* self, CInstance* other, double w, double h, const Local& text) {
    constexpr double kMargin = 10, kHeight = 98, kPad = 12;
    BarBox bar{kMargin, h - 100, w - kMargin, h - 2};
    bool found = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    WITH(O::ObjButtonPause) {
        left = Num(BuiltinGet(self, V::x));
        top = Num(BuiltinGet(self, V::y));
        right = left + Num(BuiltinGet(self, V::sprite_width));
        bottom = top + Num(BuiltinGet(self, V::sprite_height));
        found = true;
    }
    if (!found || bottom <= bar.top || top >= bar.bottom) return bar;
    Call(B::draw_set_font, self, other, Tessarin::Font::FontLarge);
    const double needed = Num(Call(B::string_width, self, other, text)) + 2 * kPad;
    const double leftRoom = left - kMargin - bar.left, rightRoom = bar.right - (right + kMargin);
    if (leftRoom >= rightRoom && leftRoom >= needed) return {bar.left, bar.top, left - kMargin, bar.bottom};
    if (rightRoom > leftRoom && rightRoom >= needed) return {right + kMargin, bar.top, bar.right, bar.bottom};
    return {bar.left, top - 8 - kHeight, bar.right, top - 8};
}

}  // namespace

void pfl_Object_ObjDisplayStatus_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjDisplayStatus_Create_0");
    Slot(self, I::_text) = "";
    Slot(self, I::_bColor) = 0;
    Slot(self, I::_fColor) = 65535;
    Slot(self, I::_timeout) = 1;
    Slot(self, I::_alpha0) = 0.5;
    Slot(self, I::_alpha1) = 0.5;
    Slot(self, I::_alphaStep) = 0.0015;
    Slot(self, I::_interrupt) = 0;
    Slot(self, I::_score) = 0;
    Slot(self, I::_scoreStep) = 1;
    BuiltinSet(self, V::image_alpha, Slot(self, I::_alpha1));
    BuiltinSet(self, V::depth, -110000);
    Global(G::StatusDisplaying) = 1;
}

// Also the Room End handler (see the top of the file).
void pfl_Object_ObjDisplayStatus_Destroy_0(CInstance*, CInstance*) {
    CODE_FRAME("pfl_Object_ObjDisplayStatus_Destroy_0");
    Global(G::StatusDisplaying) = 0;
}

void pfl_Object_ObjDisplayStatus_Alarm_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjDisplayStatus_Alarm_3");
    static Scratch scratch_;
    Global(G::StatusDisplaying) = 0;
    Call(scratch_, B::instance_destroy, self, other);
}

// Begin Step: the time-out starts once (a second in the fast test mode).
void pfl_Object_ObjDisplayStatus_Step_1(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjDisplayStatus_Step_1");
    if (Eq(BuiltinGet(self, V::alarm, 3), -1))
        BuiltinSet(self, V::alarm,
                   CallScript(pfl_Script_Iff, self, other, Global(G::TestFast), BuiltinGet(self, V::room_speed),
                              Slot(self, I::_timeout)),
                   3);
}

void pfl_Object_ObjDisplayStatus_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjDisplayStatus_Step_0");
    LINE(1);
    if (Eq(Global(G::GState), kPaused)) BuiltinSet(self, V::alarm, 1, 3);
    LINE(2);
    if (Gt(Int(Slot(self, I::_interrupt)), 0) && LeftOrRightPressed(self, other)) BuiltinSet(self, V::alarm, 1, 3);
}

void pfl_Object_ObjDisplayStatus_Draw_73(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjDisplayStatus_Draw_73");
    static Scratch scratch_;
    LINE(1);
    BuiltinSet(self, V::x, -99999);  // out of sight of the runner's drawing of the sprite
    LINE(2);
    Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::_bColor));
    LINE(3);
    BuiltinSet(self, V::image_alpha,
               Call(B::clamp, self, other, BuiltinGet(self, V::image_alpha) + Slot(self, I::_alphaStep),
                    Slot(self, I::_alpha0), Slot(self, I::_alpha1)));
    const double alpha = Num(BuiltinGet(self, V::image_alpha));
    Call(scratch_, B::draw_set_alpha, self, other, alpha);
    LINE(4);
    if (Play_AlphaAtBound(alpha, Num(Slot(self, I::_alpha0))))
        Slot(self, I::_alphaStep) = std::abs(Num(Slot(self, I::_alphaStep)));
    if (Play_AlphaAtBound(alpha, Num(Slot(self, I::_alpha1))))
        Slot(self, I::_alphaStep) = -std::abs(Num(Slot(self, I::_alphaStep)));
    LINE(5);
    const Local w = BuiltinGet(self, V::room_width), h = BuiltinGet(self, V::room_height);
    LINE(6);
    const BarBox bar =
        StatusBarBox(self, other, Num(w), Num(h), Slot(self, I::_text) + Str(self, other, Global(G::CfgTotScr)));
    Call(scratch_, B::draw_rectangle, self, other, bar.left, bar.top, bar.right, bar.bottom, 0);
    LINE(7);
    Local s = Str(self, other, Global(G::CfgTotScr));
    LINE(8);
    if (Gt(Global(G::CfgTotScr), BuiltinGet(self, V::room_speed) * 4) && Gt(Slot(self, I::_scoreStep), 0)) {
        Slot(self, I::_score) = Call(B::clamp, self, other, Slot(self, I::_score) + Slot(self, I::_scoreStep), 0,
                                     Global(G::CfgTotScr));
        s = Str(self, other, Call(B::round, self, other, Slot(self, I::_score)));
    }
    LINE(9);
    Call(scratch_, B::draw_set_font, self, other, Tessarin::Font::FontLarge);
    Call(scratch_, B::draw_set_halign, self, other, kAlignCentre);
    Call(scratch_, B::draw_set_valign, self, other, kAlignMiddle);
    LINE(10);
    CallScript(pfl_Script_DrawTextShadow, self, other, Local(Div(Local(bar.left + bar.right), 2)), Local(bar.bottom - 48),
               Slot(self, I::_text) + s, Slot(self, I::_fColor), 1, 0, 0.8, 2, 0);
}
