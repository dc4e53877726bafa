// ObjSlider, the level slider beside the boards: its handle stands at the
// current level (bottom level 1, top level 500); dragging it sets the level at
// once, and three seconds after the last dragging step the play room starts
// again at that level, as the in-game menu's restart does.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

// Frames of SprSliderV: the empty track, the filled part, the handle.
constexpr int32_t kTrackFrame = 0;
constexpr int32_t kFillFrame = 1;
constexpr int32_t kHandleFrame = 2;
constexpr double kSlideRestartSeconds = 3;

}  // namespace

void pfl_Object_ObjSlider_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjSlider_Create_0");
    // The part of the sprite height the handle's travel leaves out.
    Slot(self, I::_sliderDimension) = 32;
    Slot(self, I::_sliderPercent) = 0;
    Slot(self, I::_mousePressed) = 0;
    Slot(self, I::_mouseDragY) = 0;
    BuiltinSet(self, V::depth, 9000);
    BuiltinSet(self, V::image_index, kHandleFrame);
    BuiltinSet(self, V::image_speed, 0);
}

void pfl_Object_ObjSlider_Alarm_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjSlider_Alarm_0");
    CallScript(pfl_Script_RoomGameMenuButtonCallback, self, other, "ButtonRestart");
}

// Step: while dragging the handle follows the mouse within its travel and the
// level follows the handle; otherwise the handle follows the level.
void pfl_Object_ObjSlider_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjSlider_Step_0");
    const double lv = kLevels;
    const Local travel = BuiltinGet(self, V::sprite_height) - Slot(self, I::_sliderDimension);
    const Local ystart = BuiltinGet(self, V::ystart);
    if (Cond(Slot(self, I::_mousePressed))) {
        LINE(11);
        BuiltinSet(self, V::y,
                   Call(B::clamp, self, other, BuiltinGet(self, V::mouse_y) - Slot(self, I::_mouseDragY),
                        ystart - travel, ystart));
        LINE(12);
        Slot(self, I::_sliderPercent) =
            Call(B::floor, self, other, lv * (ystart - BuiltinGet(self, V::y)) / travel);
        LINE(13);
        CallScript(pfl_Script_MainSetGameLevel, self, other,
                   Call(B::clamp, self, other, Slot(self, I::_sliderPercent), 0, lv - 1));
        LINE(14);
        BuiltinSet(self, V::alarm, BuiltinGet(self, V::room_speed) * kSlideRestartSeconds, 0);
    } else {
        LINE(2);
        const Local level = Call(B::clamp, self, other, CallScript(pfl_Script_GetGameLevel, self, other), 0, lv - 1);
        BuiltinSet(self, V::y, Call(B::floor, self, other, (lv * ystart - level * travel) / lv));
    }
}

// The left button goes down over the slider.
void pfl_Object_ObjSlider_Mouse_4(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjSlider_Mouse_4");
    Slot(self, I::_mousePressed) = 1;
    Slot(self, I::_mouseDragY) = BuiltinGet(self, V::mouse_y) - BuiltinGet(self, V::y);
}

// The left button is released anywhere.
void pfl_Object_ObjSlider_Mouse_56(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjSlider_Mouse_56");
    Slot(self, I::_mousePressed) = 0;
}

// Draw: the empty track at the placement, the filled part from under the
// handle down to the track's foot, then the handle.
void pfl_Object_ObjSlider_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjSlider_Draw_0");
    static Scratch scratch_;
    const Local sprite = BuiltinGet(self, V::sprite_index);
    const Local xstart = BuiltinGet(self, V::xstart), ystart = BuiltinGet(self, V::ystart);
    const Local y = BuiltinGet(self, V::y);
    const Local w = BuiltinGet(self, V::sprite_width), h = BuiltinGet(self, V::sprite_height);
    LINE(1);
    Call(scratch_, B::draw_sprite, self, other, sprite, kTrackFrame, xstart, ystart);
    LINE(2);
    const Local fillTop = y + h - 24, fillBottom = ystart + h - 16;
    Call(scratch_, B::draw_sprite_pos, self, other, sprite, kFillFrame, xstart, fillTop, xstart + w, fillTop,
         xstart + w, fillBottom, xstart, fillBottom, 0.8);
    LINE(3);
    Call(scratch_, B::draw_self, self, other);
}
