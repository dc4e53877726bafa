// ObjCBT, the hint callout at the foot of the play room: a translucent rounded
// box with the character picture and the hint as justified text. Any mouse
// press closes it, and so does its time-out; the level set-up that creates it
// sets the hint and the time-out.

#include "../scripts/Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

constexpr double kDefaultSeconds = 5;
constexpr double kBoxHeight = 98;

}  // namespace

void pfl_Object_ObjCBT_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjCBT_Create_0");
    Slot(self, I::_text) = "";
    Slot(self, I::_PreparedTextArr) = 0;
    Slot(self, I::_SelfDestruct) = 0;
    Slot(self, I::_Color) = kYellow;
    Slot(self, I::_timeout) = BuiltinGet(self, V::room_speed) * kDefaultSeconds;
    BuiltinSet(self, V::depth, -1000000);
}

// Destroy: the words list goes.
void pfl_Object_ObjCBT_Destroy_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjCBT_Destroy_0");
    Slot(self, I::_PreparedTextArr) = 0;
}

// The time-out: the next Step closes the callout.
void pfl_Object_ObjCBT_Alarm_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjCBT_Alarm_0");
    Slot(self, I::_SelfDestruct) = 1;
}

void pfl_Object_ObjCBT_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjCBT_Step_0");
    LINE(1);
    // The words are measured once, at the first step, in font 0.
    if (Eq(Slot(self, I::_PreparedTextArr), 0))
        Slot(self, I::_PreparedTextArr) =
            CallScript(pfl_Script_justify_create_words_list, self, other, Slot(self, I::_text), 0);
    LINE(2);
    if (Eq(BuiltinGet(self, V::alarm, 0), -1) && Eq(Slot(self, I::_SelfDestruct), 0))
        BuiltinSet(self, V::alarm, Slot(self, I::_timeout), 0);
    LINE(3);
    if (Cond(Call(B::mouse_check_button_pressed, self, other, -1))) Slot(self, I::_SelfDestruct) = 1;
    LINE(4);
    if (Cond(Slot(self, I::_SelfDestruct))) Call(B::instance_destroy, self, other);
}

void pfl_Object_ObjCBT_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjCBT_Draw_0");
    static Scratch scratch_;
    const Local x = BuiltinGet(self, V::x), y = BuiltinGet(self, V::y);
    const Local w = BuiltinGet(self, V::room_width) - 100;
    const double h = kBoxHeight;
    LINE(1);
    Call(scratch_, B::draw_set_alpha, self, other, 0.6);
    Call(scratch_, B::draw_set_colour, self, other, kBlack);
    Call(scratch_, B::draw_roundrect, self, other, x, y, x + w, y + h, 0);
    LINE(2);
    Call(scratch_, B::draw_set_colour, self, other, kWhite);
    Call(scratch_, B::draw_roundrect, self, other, x, y, x + w, y + h, 1);
    LINE(3);
    Call(scratch_, B::draw_set_colour, self, other, kGrey);
    Call(scratch_, B::draw_roundrect, self, other, x + 1, y + 1, x + w - 1, y + h - 1, 1);
    LINE(4);
    Call(scratch_, B::draw_set_alpha, self, other, 1);
    Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::_Color));
    Call(scratch_, B::draw_sprite, self, other, Tessarin::Sprite::spr_char, 0, x + 2, y + 2);
    LINE(5);
    // The text runs to the room x coordinate w - 10, wherever the box starts.
    CallScript(pfl_Script_justify_draw_text, self, other, Slot(self, I::_PreparedTextArr),
               x + BuiltinGet(self, V::sprite_width) + 4, w - 10, y + 2, 0, 0, 8, 40);
}
