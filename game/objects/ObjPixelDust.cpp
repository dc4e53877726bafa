// ObjPixelDust, a small sparkle: its sprite with tiny three-pixel specks that
// jitter inside a box at the instance's position for twelve seconds. The
// specks' offsets are kept in two arrays of the instance.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

constexpr double kDustLifeSeconds = 12;

// Speck i's offset from one of the arrays. The arrays start as the real 0 and
// grow only when written (the scatter of a start request): a speck not
// written yet sits at offset 0.
Local Offset(CInstance* self, CInstance* other, int32_t arraySlot, int32_t i) {
    if (Lt(i, Call(B::array_length_1d, self, other, Slot(self, arraySlot)))) return Element(Slot(self, arraySlot), i);
    return Local(0);
}

}  // namespace

void pfl_Object_ObjPixelDust_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjPixelDust_Create_0");
    Slot(self, I::_width) = 10;
    Slot(self, I::_height) = 10;
    Slot(self, I::_color1) = 255;
    Slot(self, I::_ArrSize) = 20;
    Slot(self, I::_ArrX) = 0;
    Slot(self, I::_ArrY) = 0;
    BuiltinSet(self, V::image_alpha, 1);
    BuiltinSet(self, V::alarm, BuiltinGet(self, V::room_speed) * kDustLifeSeconds, 0);
    BuiltinSet(self, V::depth, -110000);
}

// Destroy: both arrays are let go.
void pfl_Object_ObjPixelDust_Destroy_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjPixelDust_Destroy_0");
    Slot(self, I::_ArrX) = 0;
    Slot(self, I::_ArrY) = 0;
}

void pfl_Object_ObjPixelDust_Alarm_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjPixelDust_Alarm_0");
    static Scratch scratch_;
    Call(scratch_, B::instance_destroy, self, other);
}

// Step: on a start request the specks are scattered over the box; then each
// takes one random step of -1, 0 or +1 pixel on each axis and stays in the box
// (also while the game is paused).
void pfl_Object_ObjPixelDust_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjPixelDust_Step_0");
    LINE(1);
    if (Eq(Slot(self, I::_startFlag), 1)) {
        Slot(self, I::_startFlag) = 0;
        for (int32_t i = 0; Lt(i, Slot(self, I::_ArrSize)); ++i) {
            SetElement(Slot(self, I::_ArrX), i, Call(B::irandom, self, other, Slot(self, I::_width)));
            SetElement(Slot(self, I::_ArrY), i, Call(B::irandom, self, other, Slot(self, I::_height)));
        }
    }
    LINE(2);
    for (int32_t i = 0; Lt(i, Slot(self, I::_ArrSize)); ++i) {
        SetElement(Slot(self, I::_ArrX), i,
                   Call(B::clamp, self, other, Offset(self, other, I::_ArrX, i) + Call(B::choose, self, other, -1, 0, 1),
                        0, Slot(self, I::_width)));
        SetElement(Slot(self, I::_ArrY), i,
                   Call(B::clamp, self, other, Offset(self, other, I::_ArrY, i) + Call(B::choose, self, other, -1, 0, 1),
                        0, Slot(self, I::_height)));
    }
}

void pfl_Object_ObjPixelDust_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjPixelDust_Other_3");
    static Scratch scratch_;
    Call(scratch_, B::instance_destroy, self, other);
}

// Draw: the sprite, then each speck as three points in the speck colour.
void pfl_Object_ObjPixelDust_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjPixelDust_Draw_0");
    static Scratch scratch_;
    LINE(1);
    Call(scratch_, B::draw_self, self, other);
    LINE(2);
    Call(scratch_, B::draw_set_alpha, self, other, 1);
    LINE(3);
    for (int32_t i = 0; Lt(i, Slot(self, I::_ArrSize)); ++i) {
        const Local px = BuiltinGet(self, V::x) + Offset(self, other, I::_ArrX, i);
        const Local py = BuiltinGet(self, V::y) + Offset(self, other, I::_ArrY, i);
        Call(scratch_, B::draw_point_colour, self, other, px, py, Slot(self, I::_color1));
        Call(scratch_, B::draw_point_colour, self, other, px + 1, py + 1, Slot(self, I::_color1));
        Call(scratch_, B::draw_point_colour, self, other, px, py + 1, Slot(self, I::_color1));
    }
}
