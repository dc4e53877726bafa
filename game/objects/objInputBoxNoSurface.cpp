// objInputBoxNoSurface: the game's one-line text box, edited by the last key
// and the mouse, drawn straight to the screen (only the characters in its
// text area). Its stacks are freed when it goes: destroyed, with its room,
// or at the game's end (the three events share one handler).

#include "../scripts/InputBox.h"

using namespace InputBox;

void pfl_Object_objInputBoxNoSurface_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_objInputBoxNoSurface_Create_0");
    Create(self, other, 0.6, false);
}

void pfl_Object_objInputBoxNoSurface_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_objInputBoxNoSurface_Step_0");
    static Scratch scratch_;
    LINE(1);
    Call(scratch_, B::draw_set_font, self, other, Slot(self, I::InputBoxFont));
    LINE(2);
    ClickRule(self, other, false);
    LINE(3);
    DragRule(self, other);
    LINE(4);
    DoubleClickCountdown(self, other);
    LINE(5);
    BlinkRule(self);
    LINE(7);
    LastKeyRule(self, other);
    LINE(8);
    ScrollRule(self, other);
    LINE(9);
    CleanUpRule(self, other);
    LINE(10);
    HistoryLimit(self, other);
}

void pfl_Object_objInputBoxNoSurface_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_objInputBoxNoSurface_Draw_0");
    DrawDirect(self, other);
}

void pfl_Object_objInputBoxNoSurface_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_objInputBoxNoSurface_Other_3");
    Release(self, other);
}
