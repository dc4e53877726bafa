// obj_lightui_icon_button: a picture button (a frame of the icon sprite),
// greyed and marked while inactive, marked while selected.

#include "../scripts/Lightui.h"

using namespace Lightui;


// Runs a picture button with a selected mark and a tooltip. Step places the button, tests the
// hover, resets the depth and then lets the tooltip rule raise it; Draw reads the flags that Step,
// the alarm and the mouse events left behind. The tooltip needs three parts in turn:
// ButtonTooltipStep starts alarm 0, the alarm sets _tooltipShow, and Draw shows the text while
// that flag holds.
void pfl_Object_obj_lightui_icon_button_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_icon_button_Create_0");
    ClickableDefaults(self, SpriteWidth(self, other, Spr::spr_lightui_icon_button), SpriteHeight(self, other, Spr::spr_lightui_icon_button));
    Slot(self, I::_selected) = 0;
    Slot(self, I::_tooltipText) = "";
    Slot(self, I::_tooltipShow) = 0;
    Slot(self, I::_baseDepth) = -10000;
    BuiltinSet(self, V::depth, Slot(self, I::_baseDepth));
    Slot(self, I::_index) = 0;
}

void pfl_Object_obj_lightui_icon_button_Alarm_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_icon_button_Alarm_0");
    Slot(self, I::_tooltipShow) = 1;
}

void pfl_Object_obj_lightui_icon_button_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_icon_button_Step_0");
    LINE(1);
    CallScript(pfl_Script_lightui_object_positioning, self, other);
    CallScript(pfl_Script_lightui_object_hover, self, other);
    LINE(2);
    // The depth goes back to its base before ButtonTooltipStep, which lowers it by 1000 during a
    // hover but leaves it alone otherwise. Without this line the button would stay in front after
    // the mouse had left.
    BuiltinSet(self, V::depth, Slot(self, I::_baseDepth));
    LINE(3);
    if (Cond(Slot(self, I::_active))) CallScript(pfl_Script_lightuiHighLight, self, other);
    LINE(4);
    // This stands outside the _active test, so an inactive button can still explain itself with a
    // tooltip.
    ButtonTooltipStep(self, other);
}

void pfl_Object_obj_lightui_icon_button_Mouse_53(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_icon_button_Mouse_53");
    Arm(self, other, true);
}

void pfl_Object_obj_lightui_icon_button_Mouse_56(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_icon_button_Mouse_56");
    ButtonRelease(self, other);
}

void pfl_Object_obj_lightui_icon_button_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_icon_button_Draw_0");
    static Scratch scratch_;
    LINE(1);
    Slot(self, I::press_offset) = 0;
    // Only a button whose _cb is 0 or more sinks when pressed: _pressed of 1 moves it 4 pixels
    // down, and a negative _cb keeps it still.
    if (Ge(Slot(self, I::_cb), 0)) Slot(self, I::press_offset) = Slot(self, I::_pressed) * 4;
    LINE(2);
    const Local alpha = BuiltinGet(self, V::image_alpha);
    Local colour = BuiltinGet(self, V::image_blend);
    if (!Cond(Slot(self, I::_active))) colour = Call(B::make_colour_rgb, self, other, 110, 110, 110);
    const Var bx = Slot(self, I::button_x);
    const Local by = Slot(self, I::button_y) + Slot(self, I::press_offset);
    LINE(3);
    Call(scratch_, B::draw_sprite_ext, self, other, Spr::spr_lightui_icon_button, Slot(self, I::_index), bx, by,
         BuiltinGet(self, V::image_xscale), BuiltinGet(self, V::image_yscale), 0, colour, alpha);
    LINE(4);
    // The mark is drawn over the icon, half the button's height down. Selected wins over inactive:
    // a button that is both gets frame 1, and frame 2 appears only when it is inactive and not
    // selected. The tint is shared with the icon, so the mark greys with it.
    if (!Cond(Slot(self, I::_active)) || Cond(Slot(self, I::_selected)))
        Call(scratch_, B::draw_sprite_ext, self, other, Spr::spr_lightui_checkbox,
             Cond(Slot(self, I::_selected)) ? 1 : 2, bx, by + Slot(self, I::_h) * 0.5, 0.65, 0.65, 0, colour, 0.8);
    LINE(5);
    if (Cond(Slot(self, I::_tooltipShow))) ButtonTooltip(self, other);
}
