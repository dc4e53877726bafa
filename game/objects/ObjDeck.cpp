// ObjDeck, one player's deck picture from the token set: it pulses while
// its player is in play; the other deck is dimmed.

#include <cmath>

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

void pfl_Object_ObjDeck_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjDeck_Create_0");
    Slot(self, I::_Player) = -1;
    Slot(self, I::_alphaStep) = 0.01;
    Slot(self, I::_maxAlpha) = 1;
    Slot(self, I::_minAlpha) = 0.6;
    BuiltinSet(self, V::image_speed, 0);
    BuiltinSet(self, V::image_alpha, 1);
    BuiltinSet(self, V::depth, 9000);
}

// Begin Step, in the room's first steps: the picture of the player's token set, its frame 6.
void pfl_Object_ObjDeck_Step_1(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjDeck_Step_1");
    if (!Lt(Global(G::GameRoomHeartBeat), 2)) return;
    const Local set = Element(Global(G::CfgTokenSprIndex), Int(Slot(self, I::_Player)));
    BuiltinSet(self, V::sprite_index,
               Call(B::asset_get_index, self, other, Local("SprTok") + Call(B::string, self, other, set)));
    BuiltinSet(self, V::image_index, 6);
}

void pfl_Object_ObjDeck_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjDeck_Other_3");
    Call(B::instance_destroy, self, other);
}

// Draw: the deck of the player in play pulses between its bounds; the other is dimmed.
void pfl_Object_ObjDeck_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjDeck_Draw_0");
    LINE(1);
    if (Eq(Global(G::GState), 6) || Eq(Global(G::ActiveTokInst), kNoInstance)) return;
    LINE(2);
    if (Eq(Global(G::CfgGameQuality), 1)) {
        if (Ne(TargetSlot(Int(Global(G::ActiveTokInst)), I::_Player), Slot(self, I::_Player))) {
            BuiltinSet(self, V::image_alpha, Slot(self, I::_minAlpha));
        } else {
            // The instance keeps its alpha in single precision, so the bounds are
            // met at that precision: 0.6 held as a float lies above 0.6 itself,
            // and a pulse compared in double would stick at the lower bound.
            const Local alpha = BuiltinGet(self, V::image_alpha);
            const double step = std::abs(Num(Slot(self, I::_alphaStep)));
            const float held = static_cast<float>(Num(alpha));
            if (held >= static_cast<float>(Num(Slot(self, I::_maxAlpha)))) Slot(self, I::_alphaStep) = -step;
            else if (held <= static_cast<float>(Num(Slot(self, I::_minAlpha)))) Slot(self, I::_alphaStep) = step;
            BuiltinSet(self, V::image_alpha,
                       Call(B::clamp, self, other, alpha + Slot(self, I::_alphaStep), Slot(self, I::_minAlpha),
                            Slot(self, I::_maxAlpha)));
        }
    }
    LINE(3);
    Call(B::draw_sprite_ext, self, other, BuiltinGet(self, V::sprite_index), BuiltinGet(self, V::image_index),
         BuiltinGet(self, V::x), BuiltinGet(self, V::y), BuiltinGet(self, V::image_xscale),
         BuiltinGet(self, V::image_yscale), BuiltinGet(self, V::image_angle), 16777215, BuiltinGet(self, V::image_alpha));
}
