// ObjButtonExitVkb: a pulsing icon that leads back to the main menu.

#include "../scripts/Menus.h"

using namespace Menus;

// Adds a fading icon and a room change to the shared button behaviour. Create runs the parent's
// set-up first, because that writes the same alpha slots with other values. Step lets the parent
// refresh the hover state and then acts on a mouse release. Draw advances the fade as well as
// painting it, so the pulse moves only when the button is drawn.
void pfl_Object_ObjButtonExitVkb_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonExitVkb_Create_0");
    pfl_Object_ObjButtonParent_Create_0(self, other);
    Slot(self, I::_alphaMin) = 0.6;
    Slot(self, I::_alphaMax) = 1;
    Slot(self, I::_alphaStep) = 0.005;
    Slot(self, I::_tooltipText) = "";
    BuiltinSet(self, V::image_index, 1);
    BuiltinSet(self, V::image_speed, 0);
    BuiltinSet(self, V::image_alpha, Slot(self, I::_alphaMin));
    BuiltinSet(self, V::depth, -10000);
    BuiltinSet(self, V::visible, 1);
}

void pfl_Object_ObjButtonExitVkb_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonExitVkb_Step_0");
    pfl_Object_ObjButtonParent_Step_0(self, other);
    if (Cond(Slot(self, I::_hover)) && LeftOrRightReleased(self, other))
        CallScript(pfl_Script_RoomGoto, self, other, R::RoomMainMenu);
}

void pfl_Object_ObjButtonExitVkb_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonExitVkb_Draw_0");
    static Scratch scratch_;
    if (!Cond(BuiltinGet(self, V::visible))) return;
    // The clamp makes the fade land exactly on a bound, where the equality tests below turn it
    // round: from 0.6 in steps of 0.005, about 80 draws reach 1.
    const Local alpha = Call(B::clamp, self, other, BuiltinGet(self, V::image_alpha) + Slot(self, I::_alphaStep),
                             Slot(self, I::_alphaMin), Slot(self, I::_alphaMax));
    BuiltinSet(self, V::image_alpha, alpha);
    const Local step = Call(B::abs, self, other, Slot(self, I::_alphaStep));
    if (Eq(alpha, Slot(self, I::_alphaMax))) Slot(self, I::_alphaStep) = -step;
    else if (Eq(alpha, Slot(self, I::_alphaMin))) Slot(self, I::_alphaStep) = step;
    Call(scratch_, B::draw_sprite_ext, self, other, BuiltinGet(self, V::sprite_index), BuiltinGet(self, V::image_index),
         BuiltinGet(self, V::x), BuiltinGet(self, V::y), 1, 1, 0, 0xFFFFFF, alpha);
}
