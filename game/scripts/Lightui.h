#pragma once
// What the widget kit, the input boxes and the drawing helpers share: the
// shell's vocabulary, the kit's sprite names, and small forms for reading and
// writing another instance's variables by id.

#include "Shell.h"

namespace Lightui {

using namespace Shell;
namespace Spr = Tessarin::Sprite;

// The click cycle's truth test of a flag (`_active`, `_hover`, `_pressed`):
// its value truncated to an integer is above 0.
template <typename T>
bool Flag(const T& v) {
    return Int(v) > 0;
}

// A variable of the instance (or the first instance of the object) a value names.
template <typename T>
Local Of(const T& target, int32_t slot) {
    return TargetSlot(Int(target), slot);
}
template <typename T, typename V>
void SetOf(const T& target, int32_t slot, const V& value) {
    Local holder;
    SetTargetSlot(Int(target), slot, AsValue(value, holder));
}

// A built-in variable of the instance a value names (undefined when there is none).
template <typename T>
Local BuiltinOf(CInstance*& self, CInstance*& other, const T& target, Ref variable) {
    Local value;
    WITH(Int(target)) { value = BuiltinGet(self, variable); }
    return value;
}

// The caller's own id.
inline Local SelfId(CInstance* self) { return BuiltinGet(self, Tessarin::Variable::id); }

// A sprite's unscaled size.
inline Local SpriteWidth(CInstance* self, CInstance* other, int32_t sprite) {
    return Call(B::sprite_get_width, self, other, sprite);
}
inline Local SpriteHeight(CInstance* self, CInstance* other, int32_t sprite) {
    return Call(B::sprite_get_height, self, other, sprite);
}

}  // namespace Lightui

namespace Lightui {

// The press of the click cycle: an active, hovered widget is armed, with the
// click sound unless it is silent.
inline void Arm(CInstance* self, CInstance* other, bool sound) {
    if (!Flag(Slot(self, Tessarin::InstanceSlot::_active)) || !Flag(Slot(self, Tessarin::InstanceSlot::_hover)))
        return;
    Slot(self, Tessarin::InstanceSlot::_pressed) = 1;
    if (sound) CallScript(pfl_Script_PlaySoundLo, self, other, Tessarin::Sound::SndButtonClick);
}

// A release finds the widget armed and still hovered.
inline bool Fires(CInstance* self) {
    return Flag(Slot(self, Tessarin::InstanceSlot::_pressed)) && Flag(Slot(self, Tessarin::InstanceSlot::_hover));
}

// The callback: script `_cb`, run by the widget, when `_cb` is 0 or more; its result is ignored.
template <typename... A>
void Callback(CInstance* self, CInstance* other, const A&... a) {
    const Local cb = Slot(self, Tessarin::InstanceSlot::_cb);
    if (Ge(cb, 0)) CallScriptIndex(cb, self, other, a...);
}

// The tooltip box the menu and icon buttons show at the mouse's x, beside the
// button (its face as drawn: grown by the highlight, moved down while pressed).
inline void ButtonTooltip(CInstance* self, CInstance* other) {
    namespace I = Tessarin::InstanceSlot;
    namespace V = Tessarin::Variable;
    const double top = Num(Slot(self, I::button_y));
    const double bottom = top + Num(Slot(self, I::_h)) * 1.05 + 4;
    const Local text = Slot(self, I::_tooltipText);
    CallScript(pfl_Script_DrawTooltip, self, other, BuiltinGet(self, V::mouse_x), TooltipY(self, other, top, bottom, text),
               text, 0, 0, Call(B::make_colour_rgb, self, other, 210, 210, 0), 12632256, 0.8);
}

}  // namespace Lightui

namespace Lightui {

// The Create defaults every clickable kind shares: at (0, 0) of the given
// size, no text, no id, no callback, no parent, idle and active.
inline void ClickableDefaults(CInstance* self, const ScriptValue& w, const ScriptValue& h) {
    namespace I = Tessarin::InstanceSlot;
    Slot(self, I::_x) = 0;
    Slot(self, I::_y) = 0;
    Slot(self, I::_w) = w;
    Slot(self, I::_h) = h;
    Slot(self, I::_t) = "";
    Slot(self, I::_id) = kNoone;
    Slot(self, I::_cb) = kNoone;
    Slot(self, I::_parent) = kNoone;
    Slot(self, I::_hover) = 0;
    Slot(self, I::_pressed) = 0;
    Slot(self, I::_active) = 1;
}

// The Step of the click cycle: placed, hover tested, highlighted while active.
inline void ClickableStep(CInstance* self, CInstance* other) {
    CallScript(pfl_Script_lightui_object_positioning, self, other);
    CallScript(pfl_Script_lightui_object_hover, self, other);
    if (Cond(Slot(self, Tessarin::InstanceSlot::_active))) CallScript(pfl_Script_lightuiHighLight, self, other);
}

// The buttons' release: the callback with `_id` when it fires, then idle in every case.
inline void ButtonRelease(CInstance* self, CInstance* other) {
    if (Fires(self)) Callback(self, other, Slot(self, Tessarin::InstanceSlot::_id));
    Slot(self, Tessarin::InstanceSlot::_pressed) = 0;
}

// A label with its shadow: the shadow at (x + dx, y + dy) in `_shadow_alpha` and
// `_color_shadow`, then the text at (x, y) in the given alpha and colour.
inline void ShadowedText(CInstance* self, CInstance* other, const ScriptValue& x, const ScriptValue& y, double dx,
                         double dy, const ScriptValue& text, const ScriptValue& alpha, const ScriptValue& colour) {
    namespace I = Tessarin::InstanceSlot;
    static Scratch scratch_;
    Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::_shadow_alpha));
    Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::_color_shadow));
    Call(scratch_, B::draw_text, self, other, x + Local(dx), y + Local(dy), text);
    Call(scratch_, B::draw_set_alpha, self, other, alpha);
    Call(scratch_, B::draw_set_colour, self, other, colour);
    Call(scratch_, B::draw_text, self, other, x, y, text);
}

}  // namespace Lightui

namespace Lightui {

// Rules one kind's file defines and a sister kind reuses.
// The tooltip rule of the menu and icon buttons (obj_lightui_menu_button.cpp).
void ButtonTooltipStep(CInstance* self, CInstance* other);
// The release of the check box and the toggle: the state inverted, then the callback (obj_lightui_checkbox.cpp).
void ChoiceFlipRelease(CInstance* self, CInstance* other);
// The check box's and the radio's drawing, the label at the offset (obj_lightui_checkbox.cpp).
void ChoiceBoxDraw(CInstance* self, CInstance* other, double labelX, double labelY);
// The labels' Create and Draw (obj_lightui_label.cpp).
void LabelCreate(CInstance* self, CInstance* other);
void LabelDraw(CInstance* self, CInstance* other, bool rightAligned);

}  // namespace Lightui
