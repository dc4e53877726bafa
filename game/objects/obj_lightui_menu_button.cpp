// obj_lightui_menu_button: a text button drawn as a bar of the button sprite,
// with a tooltip after the mouse has rested on it for a second and a half.

#include "../scripts/Lightui.h"

using namespace Lightui;

// Runs a text button whose bar is built to any width, and holds the tooltip timing that the icon
// button uses too. Step places the button and tests the hover first, because the highlight and the
// tooltip rule depend on fresh results. The tooltip rule starts alarm 0, the alarm sets
// _tooltipShow, and Draw paints the tooltip while the flag is set.
void pfl_Object_obj_lightui_menu_button_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_menu_button_Create_0");
    ClickableDefaults(self, Local(200), SpriteHeight(self, other, Spr::spr_lightui_menu_button));
    Slot(self, I::_color) = Call(B::make_colour_rgb, self, other, 255, 255, 255);
    Slot(self, I::_font) = 0;
    Slot(self, I::_tooltipText) = "";
    Slot(self, I::_tooltipShow) = 0;
    Slot(self, I::_baseDepth) = -10000;
    BuiltinSet(self, V::depth, Slot(self, I::_baseDepth));
    Slot(self, I::_shadow_alpha) = 0.45;
    Slot(self, I::_color_shadow) = Call(B::make_colour_rgb, self, other, 120, 18, 21);
}

void pfl_Object_obj_lightui_menu_button_Alarm_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_menu_button_Alarm_0");
    Slot(self, I::_tooltipShow) = 1;
}

// The tooltip rule of the menu and icon buttons: hidden while not hovered or
// without text; otherwise the alarm counts towards it and the button rises.
void Lightui::ButtonTooltipStep(CInstance* self, CInstance*) {
    // Leaving here does not stop an alarm that is already counting. If it runs out with the mouse
    // away, the flag it sets is cleared again by the next call.
    if (Eq(Slot(self, I::_hover), 0) || Eq(Slot(self, I::_tooltipText), "")) {
        Slot(self, I::_tooltipShow) = 0;
        return;
    }
    // An idle alarm reads -1, so the countdown is started once and not anew in each step, which
    // would keep it from ever running out. At a room speed of 60 it lasts 90 steps.
    if (Eq(BuiltinGet(self, V::alarm, 0), -1))
        BuiltinSet(self, V::alarm, BuiltinGet(self, V::room_speed) * 1.5, 0);
    // Lower depths are drawn in front. The value is taken from _baseDepth and not from the current
    // depth, so repeated calls stay at -11000 for a base of -10000 and do not add up.
    BuiltinSet(self, V::depth, Slot(self, I::_baseDepth) - 1000);
}

void pfl_Object_obj_lightui_menu_button_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_menu_button_Step_0");
    LINE(1);
    CallScript(pfl_Script_lightui_object_positioning, self, other);
    CallScript(pfl_Script_lightui_object_hover, self, other);
    LINE(2);
    // An inactive button is still placed and hover-tested, but gets neither the highlight nor the
    // tooltip rule.
    if (Cond(Slot(self, I::_active))) {
        CallScript(pfl_Script_lightuiHighLight, self, other);
        ButtonTooltipStep(self, other);
    }
}

void pfl_Object_obj_lightui_menu_button_Mouse_53(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_menu_button_Mouse_53");
    Arm(self, other, true);
}

void pfl_Object_obj_lightui_menu_button_Mouse_56(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_menu_button_Mouse_56");
    ButtonRelease(self, other);
}

void pfl_Object_obj_lightui_menu_button_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_menu_button_Draw_0");
    static Scratch scratch_;
    const Var t = Slot(self, I::_t);
    LINE(1);
    // The font comes first because string_width and string_height measure with the current one.
    Call(scratch_, B::draw_set_font, self, other, Slot(self, I::_font));
    Slot(self, I::text_width) = Call(B::string_width, self, other, t);
    Slot(self, I::text_height) = Call(B::string_height, self, other, t);
    LINE(2);
    Slot(self, I::press_offset) = 0;
    if (Cond(Slot(self, I::_pressed))) Slot(self, I::press_offset) = 4;
    const Var bx = Slot(self, I::button_x);
    const Var by = Slot(self, I::button_y);
    LINE(3);
    CallScript(pfl_Script_lightui_draw_sprite_repeat_x, self, other, Spr::spr_lightui_menu_button, 0, bx,
               by + Slot(self, I::press_offset), Slot(self, I::_w), 35);
    // The label is centred on the unpressed bar: with _w 200 and a text 120 wide it starts 40
    // pixels in. The press offset is added to bar and label separately, so both move by the same 4
    // pixels.
    const Local tx = bx + (Slot(self, I::_w) - Slot(self, I::text_width)) / 2;
    const Local ty = by + (Slot(self, I::_h) - Slot(self, I::text_height)) / 2;
    LINE(4);
    ShadowedText(self, other, tx, ty + Slot(self, I::press_offset), 0, 2, t, Local(1), Slot(self, I::_color));
    LINE(6);
    // The tooltip is drawn last so that it lies over the button's own bar and label.
    if (Cond(Slot(self, I::_tooltipShow))) ButtonTooltip(self, other);
}
