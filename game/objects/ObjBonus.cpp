// ObjBonus, the floating score label: the signed change of a player's score
// over an ellipse in that player's board colour. A gain flies to the player's
// score panel, a loss falls to the bottom of the room; either fades in its
// last two seconds and is gone after eight.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

constexpr double kBonusLifeSeconds = 8;
constexpr double kFadeSeconds = 2;     // the last seconds of life, in which the label fades
constexpr double kBonusFadePerStep = 0.002;
constexpr double kArrivedWithin = 10;  // pixels from the target point
constexpr double kBottomMargin = 20;
constexpr double kShade = -65;         // the ellipse: the dark board colour at 35 %

// Label colours (top edge, bottom edge) and starting speed of one tier.
struct Tier {
    double color1, color2, ySpd;
};

// The tier of a change, the rows tested from the top (make_colour_rgb(220, 180, 10) is 701660).
Tier TierOf(double bonus) {
    if (Lt(bonus, 0)) return {12632256, 16711680, 3};
    if (Lt(bonus, 100)) return {16777215, 4210752, 2};
    if (Eq(bonus, 100)) return {65535, 255, 3};
    if (Le(bonus, 150)) return {4235519, 255, 2};
    if (Le(bonus, 250)) return {16711935, 255, 1.5};
    return {701660, 255, 1};
}

// The label names a player only once its creator has set `_Player` to 0 or 1;
// until then there is no board colour to draw it in.
bool NamesAPlayer(const ScriptValue& player) { return Eq(player, 0) || Eq(player, 1); }

}  // namespace

void pfl_Object_ObjBonus_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjBonus_Create_0");
    Slot(self, I::_Player) = kNone;
    Slot(self, I::_bonus) = 0;
    Slot(self, I::_bonusStr) = "";
    Slot(self, I::_wBy2) = 0;
    Slot(self, I::_hBy2) = 0;
    Slot(self, I::_color1) = 16777215;
    Slot(self, I::_color2) = 16777215;
    Slot(self, I::_ySpd) = 1;
    Slot(self, I::_acc) = 1;
    BuiltinSet(self, V::depth, -1000000);
    BuiltinSet(self, V::image_alpha, 1);
    BuiltinSet(self, V::alarm, BuiltinGet(self, V::room_speed) * kBonusLifeSeconds, 0);
}

void pfl_Object_ObjBonus_Alarm_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBonus_Alarm_0");
    static Scratch scratch_;
    Call(scratch_, B::instance_destroy, self, other);
}

// Step: builds the label once, then moves it towards its panel (a gain) or
// down the room (a loss), also while the game is paused or over.
void pfl_Object_ObjBonus_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBonus_Step_0");
    static Scratch scratch_;
    LINE(1);
    if (Eq(Slot(self, I::_bonus), 0)) return;
    LINE(2);
    if (Eq(Slot(self, I::_bonusStr), "")) {
        Call(scratch_, B::draw_set_font, self, other, Tessarin::Font::FontSmall);
        const Local text = Call(B::string, self, other, Slot(self, I::_bonus));
        Slot(self, I::_bonusStr) = Gt(Slot(self, I::_bonus), 0) ? Local("+") + text : text;
        Slot(self, I::_wBy2) = Div(Call(B::string_width, self, other, Slot(self, I::_bonusStr)), 2) + 2;
        Slot(self, I::_hBy2) = Div(Call(B::string_height, self, other, Slot(self, I::_bonusStr)), 2) + 2;
        Slot(self, I::_ySpd) = 0;
        const Tier tier = TierOf(Num(Slot(self, I::_bonus)));
        Slot(self, I::_color1) = tier.color1;
        Slot(self, I::_color2) = tier.color2;
        Slot(self, I::_ySpd) = tier.ySpd;
        if (Lt(BuiltinGet(self, V::y), Div(BuiltinGet(self, V::room_height), 3))) Slot(self, I::_ySpd) /= 2;
        Slot(self, I::_acc) = 1.01;
    }
    LINE(3);
    Slot(self, I::_ySpd) *= Slot(self, I::_acc);
    LINE(4);
    Local a(0), b(0);
    WITH(Obj::ObjPlayerScore) {
        // self is the panel here, other the label.
        if (Eq(Slot(self, I::_Player), Slot(other, I::_Player))) {
            a = BuiltinGet(self, V::x) + Div(BuiltinGet(self, V::sprite_width) * 3, 4);
            b = BuiltinGet(self, V::y) + Div(BuiltinGet(self, V::sprite_height) * 3, 4);
        }
    }
    LINE(5);
    if (Ne(Slot(self, I::_bonus), 0) && Ne(a, 0) && Ne(b, 0)) {
        if (Lt(BuiltinGet(self, V::alarm, 0), BuiltinGet(self, V::room_speed) * kFadeSeconds) ||
            Lt(b, BuiltinGet(self, V::sprite_height)))
            BuiltinSet(self, V::image_alpha,
                       Call(B::clamp, self, other, BuiltinGet(self, V::image_alpha) - kBonusFadePerStep, 0, 1));
        if (Eq(BuiltinGet(self, V::image_alpha), 0)) BuiltinSet(self, V::alarm, 1, 0);
        if (Gt(Slot(self, I::_bonus), 0)) {
            if (Lt(Call(B::distance_to_point, self, other, a, b), kArrivedWithin) ||
                Eq(BuiltinGet(self, V::image_alpha), 0))
                BuiltinSet(self, V::alarm, 1, 0);
            else
                Call(scratch_, B::move_towards_point, self, other, a, b, Slot(self, I::_ySpd));
        } else {
            BuiltinSet(self, V::y, BuiltinGet(self, V::y) + Slot(self, I::_ySpd));
            if (Gt(BuiltinGet(self, V::y), BuiltinGet(self, V::room_height) - kBottomMargin))
                BuiltinSet(self, V::alarm, 1, 0);
        }
    }
    LINE(6);
    BuiltinSet(self, V::depth, BuiltinGet(self, V::depth) - BuiltinGet(self, V::y));
    LINE(7);
    CallScript(pfl_Script_SetDefaultAlignment, self, other);
}

// Draw: the ellipse, then the label in two colours, centred on the instance;
// nothing while the game is paused or over, nor before a player is named.
void pfl_Object_ObjBonus_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBonus_Draw_0");
    static Scratch scratch_;
    LINE(1);
    if (Eq(Global(G::GState), 6) || Eq(Global(G::GState), 5)) return;
    if (!NamesAPlayer(Slot(self, I::_Player))) return;
    LINE(2);
    Call(scratch_, B::draw_set_font, self, other, Tessarin::Font::FontSmall);
    Call(scratch_, B::draw_set_alpha, self, other, BuiltinGet(self, V::image_alpha));
    Call(scratch_, B::draw_set_halign, self, other, 1);
    Call(scratch_, B::draw_set_valign, self, other, 1);
    LINE(3);
    Call(scratch_, B::draw_set_colour, self, other,
         CallScript(pfl_Script_DrawSetColorExt, self, other, Element(Global(G::PlayerDkBoardC), Slot(self, I::_Player)),
                    kShade));
    LINE(4);
    Call(scratch_, B::draw_set_alpha, self, other,
         Call(B::clamp, self, other, BuiltinGet(self, V::image_alpha) - 0.2, 0, 1));
    LINE(5);
    const Local x = BuiltinGet(self, V::x), y = BuiltinGet(self, V::y);
    Call(scratch_, B::draw_ellipse, self, other, x - Slot(self, I::_wBy2), y - Slot(self, I::_hBy2),
         x + Slot(self, I::_wBy2), y + Slot(self, I::_hBy2), 0);
    LINE(6);
    Call(scratch_, B::draw_text_transformed_colour, self, other, x, y, Slot(self, I::_bonusStr), 1, 1,
         BuiltinGet(self, V::image_angle), Slot(self, I::_color1), Slot(self, I::_color1), Slot(self, I::_color2),
         Slot(self, I::_color2), BuiltinGet(self, V::image_alpha));
    LINE(7);
    CallScript(pfl_Script_SetDefaultAlignment, self, other);
}
