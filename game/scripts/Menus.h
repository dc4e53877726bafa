#pragma once
// What the menu screens share: the layout choice, the widget calls a
// controller makes inside its window, and the events of the two parent
// objects that the children run first.

#include "Shell.h"

namespace Menus {

using namespace Shell;
namespace Scr = Tessarin::Script;
namespace Spr = Tessarin::Sprite;

// The OK button of a screen whose window stands at the menu rectangle: this far
// left of the window's right edge, so that its 80 pixels end inside the room
// (the window stands 32 pixels from the room's edge) in both layouts.
constexpr double kOkInset = 52;
// GState while the game is paused.
constexpr double kPaused = 5;

// The landscape value in the landscape rooms, else the portrait one.
template <typename A, typename B>
Local Layout(const A& landscape, const B& portrait) {
    return Cond(Global(G::IsLandscape)) ? Local(landscape) : Local(portrait);
}

// The instance's own id.
inline Local SelfOf(CInstance* self) { return BuiltinGet(self, V::id); }

// A widget made by a create script with the calling instance (a window) as its parent.
template <typename... A>
Local Widget(ScriptFunction create, CInstance*& self, CInstance*& other, const A&... a) {
    return CallScript(create, self, other, a...);
}

// The text colour of a widget (the window's colour applies to the window alone).
inline void SetFontColor(CInstance*& self, CInstance*& other, const Local& widget, double colour) {
    WITH(Int(widget)) { CallScript(pfl_Script_lightui_set_font_color, self, other, colour); }
}
// A variable of a widget.
template <typename T>
void SetWidget(const Local& widget, int32_t slot, const T& value) {
    Local holder;
    SetTargetSlot(Int(widget), slot, AsValue(value, holder));
}
inline void SetWidgetDepth(CInstance*& self, CInstance*& other, const Local& widget, double depth) {
    WITH(Int(widget)) { BuiltinSet(self, V::depth, depth); }
}

// The left or right button released in this step.
inline bool LeftOrRightReleased(CInstance* self, CInstance* other) {
    return Cond(Call(B::mouse_check_button_released, self, other, 1)) ||
           Cond(Call(B::mouse_check_button_released, self, other, 2));
}
inline bool LeftOrRightPressed(CInstance* self, CInstance* other) {
    return Cond(Call(B::mouse_check_button_pressed, self, other, 1)) ||
           Cond(Call(B::mouse_check_button_pressed, self, other, 2));
}

// The tooltip the sprite buttons and the title draw: black text on the yellow
// and silver box, at alpha 0.8.
inline void MenuTooltip(CInstance* self, CInstance* other, const Local& x, const Local& y, const Local& text) {
    const Local yellow = Call(B::make_colour_rgb, self, other, 210, 210, 0);
    CallScript(pfl_Script_DrawTooltip, self, other, x, y, text, 0, 0, yellow, 0xC0C0C0, 0.8);
}
// ... of a sprite button, at the mouse's x beside the button's face as drawn.
inline void SpriteButtonTooltip(CInstance* self, CInstance* other) {
    const double top = Num(BuiltinGet(self, V::y));
    const Local text = Slot(self, I::_tooltipText);
    MenuTooltip(self, other, BuiltinGet(self, V::mouse_x),
                TooltipY(self, other, top, top + Num(BuiltinGet(self, V::sprite_height)), text), text);
}

}  // namespace Menus

namespace Menus {

// The two keyboard switch buttons of the name-entry rooms: a release over one
// keeps the keyboard choice and enters the other entry room.
inline void KeyboardSwitchStep(CInstance* self, CInstance* other, int32_t keyboard, int32_t room) {
    pfl_Object_ObjButtonParent_Step_0(self, other);
    BuiltinSet(self, V::depth, -40000);
    if (Cond(Slot(self, I::_hover)) && LeftOrRightReleased(self, other)) {
        CallScript(pfl_Script_PlaySoundLo, self, other, S::SndButtonClick);
        CallScript(pfl_Script_MainSetKeyboard, self, other, keyboard);
        CallScript(pfl_Script_RoomGoto, self, other, room);
    }
}
// Their face, and their caption (empty) in black, which stays the colour.
inline void KeyboardSwitchDraw(CInstance* self, CInstance* other) {
    static Scratch scratch_;
    Call(scratch_, B::draw_self, self, other);
    Call(scratch_, B::draw_set_halign, self, other, 0);
    Call(scratch_, B::draw_set_valign, self, other, 0);
    Call(scratch_, B::draw_set_font, self, other, Tessarin::Font::FontLarge);
    Call(scratch_, B::draw_set_colour, self, other, 0);
    Call(scratch_, B::draw_text, self, other, BuiltinGet(self, V::x) + 25, BuiltinGet(self, V::y) + 10,
         Slot(self, I::_text));
    CallScript(pfl_Script_SetDefaultAlignment, self, other);
}

}  // namespace Menus

namespace Menus {

// The player's highest level reached, 0-based (the board rules' answer).
inline Local HighLevel(CInstance* self, CInstance* other) { return CallScript(pfl_Script_GetGameHighLevel, self, other); }

}  // namespace Menus

namespace Menus {

// Before a name-entry screen hands on the typed name: true when that name
// would take over the last stored player (all places taken), in which case
// the screen now shows the question (or already did) and must not leave yet.
bool UsersAskBeforeReplacing(CInstance* self, CInstance* other, const ScriptValue& typed);

}  // namespace Menus
