// ObjButtonPlay: a pulsing next-level button, shown only while the game is
// over. A release over it restarts the room; so does the last of its counted
// releases anywhere. No room places it and no code creates it.

#include <cmath>

#include "../scripts/Menus.h"
#include "../scripts/Play_Alpha.h"
#include "../scripts/Rules_Common.h"

using namespace Menus;

namespace {

constexpr double kGameOver = 6;  // GState once the game has ended

// Any release, left or right, wherever the mouse is, counts once the game is over.
void CountRelease(CInstance* self) {
    if (Eq(Global(G::GState), kGameOver) && Eq(Global(G::GameTurn), 0))
        Slot(self, I::_ClickCounter) = Slot(self, I::_ClickCounter) - 1;
}

}  // namespace

void pfl_Object_ObjButtonPlay_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonPlay_Create_0");
    pfl_Object_ObjButtonParent_Create_0(self, other);
    BuiltinSet(self, V::image_index, 9);
    BuiltinSet(self, V::image_speed, 0);
    Slot(self, I::_alphaMin) = 0.6;
    Slot(self, I::_alphaMax) = 1;
    Slot(self, I::_alphaStep) = 0.005;
    BuiltinSet(self, V::image_alpha, Slot(self, I::_alphaMin));
    Slot(self, I::_tooltipText) = Global(G::TextTooltipPlay);
    Slot(self, I::_ClickCounter) = 2;
}

void pfl_Object_ObjButtonPlay_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonPlay_Step_0");
    static Scratch scratch_;
    LINE(1);
    pfl_Object_ObjButtonParent_Step_0(self, other);
    LINE(2);
    BuiltinSet(self, V::visible, Eq(Global(G::GState), kGameOver) ? 1 : 0);
    BuiltinSet(self, V::depth, -40000);
    LINE(3);
    if (Cond(BuiltinGet(self, V::visible)) &&
        (Eq(Slot(self, I::_ClickCounter), 0) || (Gt(Int(Slot(self, I::_hover)), 0) && LeftOrRightReleased(self, other)))) {
        Rules::CallEntry(Tessarin::Code::pfl_Script_PlaySoundLo, self, other, S::SndButtonClick);
        Call(scratch_, B::room_restart, self, other);
    }
}

void pfl_Object_ObjButtonPlay_Mouse_57(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjButtonPlay_Mouse_57");
    CountRelease(self);
}

void pfl_Object_ObjButtonPlay_Mouse_56(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjButtonPlay_Mouse_56");
    CountRelease(self);
}

void pfl_Object_ObjButtonPlay_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonPlay_Draw_0");
    static Scratch scratch_;
    LINE(1);
    BuiltinSet(self, V::image_alpha,
               Call(B::clamp, self, other, BuiltinGet(self, V::image_alpha) + Slot(self, I::_alphaStep),
                    Slot(self, I::_alphaMin), Slot(self, I::_alphaMax)));
    LINE(2);
    const double alpha = Num(BuiltinGet(self, V::image_alpha));
    if (Play_AlphaAtBound(alpha, Num(Slot(self, I::_alphaMax))))
        Slot(self, I::_alphaStep) = -std::abs(Num(Slot(self, I::_alphaStep)));
    else if (Play_AlphaAtBound(alpha, Num(Slot(self, I::_alphaMin))))
        Slot(self, I::_alphaStep) = std::abs(Num(Slot(self, I::_alphaStep)));
    LINE(3);
    Call(scratch_, B::draw_sprite_ext, self, other, BuiltinGet(self, V::sprite_index), BuiltinGet(self, V::image_index),
         BuiltinGet(self, V::x), BuiltinGet(self, V::y), 1, 1, 0, 16777215, BuiltinGet(self, V::image_alpha));
    LINE(4);
    if (Cond(Slot(self, I::_tooltipShow)))
        SpriteButtonTooltip(self, other);
}
