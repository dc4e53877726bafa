// ObjButtonPause: the play room's pause control. A click on it (with the
// click sound) or Escape (silent) pauses the game and opens the in-game menu;
// Escape while paused resumes as the menu's "ButtonContinue" does. While
// paused it dims the room and hides itself.
//
// Its press is no move of the token in play: the token's moving state asks
// Rules_PressIsMove, which refuses a press on this button and any press while
// the game is paused, so after resuming the token waits at home for a fresh press.

#include "../scripts/Menus.h"
#include "../scripts/Rules_Common.h"

using namespace Menus;

namespace {

constexpr double kEscapeKey = 27;
// Above the hint callout and the bonus texts (about -1000000), below the in-game menu (-1500000).
constexpr double kPausedDepth = -1400000;

}  // namespace

void pfl_Object_ObjButtonPause_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonPause_Create_0");
    pfl_Object_ObjButtonParent_Create_0(self, other);
    BuiltinSet(self, V::image_index, 12);
    BuiltinSet(self, V::image_speed, 0);
    Slot(self, I::_gameStateSave) = 0;
    Slot(self, I::_tooltipText) = Global(G::TextTooltipPause);
    // Drawn over the tokens and the hint callout from the start, so that nothing
    // covers its face or its tooltip (which hangs over the board).
    BuiltinSet(self, V::depth, kPausedDepth);
}

void pfl_Object_ObjButtonPause_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonPause_Step_0");
    LINE(1);
    pfl_Object_ObjButtonParent_Step_0(self, other);
    LINE(2);
    bool pressed = false;
    const bool k = Cond(Call(B::keyboard_check_pressed, self, other, kEscapeKey));
    LINE(3);
    if (Eq(Global(G::GState), kPaused)) {
        // Paused: only Escape counts here (the menu's own buttons take the clicks).
        if (k) CallScript(pfl_Script_RoomGameMenuButtonCallback, self, other, "ButtonContinue");
        return;
    }
    LINE(41);
    if (k) pressed = true;
    LINE(42);
    if (Gt(Int(Slot(self, I::_hover)), 0) && LeftOrRightPressed(self, other)) {
        pressed = true;
        Rules::CallEntry(Tessarin::Code::pfl_Script_PlaySoundLo, self, other, S::SndButtonClick);
    }
    LINE(43);
    if (pressed) {
        Slot(self, I::_active) = 0;
        Slot(self, I::_gameStateSave) = Global(G::GState);
        Global(G::GState) = kPaused;
        WITH(O::obj_lightui_window) { BuiltinSet(self, V::visible, 1); }
    }
}

void pfl_Object_ObjButtonPause_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonPause_Draw_0");
    static Scratch scratch_;
    LINE(1);
    if (Eq(Global(G::GState), kPaused)) {
        // Over everything of the play room but the menu (the hint callout and the
        // bonus texts included); the depth stays after the game resumes.
        BuiltinSet(self, V::depth, kPausedDepth);
        Call(scratch_, B::draw_set_alpha, self, other, 0.7);
        Call(scratch_, B::draw_set_colour, self, other, 0);
        Call(scratch_, B::draw_rectangle, self, other, 0, 0, BuiltinGet(self, V::room_width),
             BuiltinGet(self, V::room_height), 0);
        Call(scratch_, B::draw_set_alpha, self, other, 1);
    }
    LINE(2);
    if (Cond(Slot(self, I::_active))) {
        CallScript(pfl_Script_lightuiHighLight, self, other);
        Call(scratch_, B::draw_sprite_ext, self, other, BuiltinGet(self, V::sprite_index),
             BuiltinGet(self, V::image_index), BuiltinGet(self, V::x), BuiltinGet(self, V::y),
             BuiltinGet(self, V::image_xscale), BuiltinGet(self, V::image_yscale), 0, BuiltinGet(self, V::image_blend),
             BuiltinGet(self, V::image_alpha));
        if (Cond(Slot(self, I::_tooltipShow))) SpriteButtonTooltip(self, other);
    }
}
