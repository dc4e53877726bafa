// ObjInputBox: the input box that polls every editing key itself in a fixed
// order. Its Destroy frees its stacks, and its room's end and the game's end
// run the same handler.

#include "../scripts/InputBox.h"

using namespace InputBox;

void pfl_Object_ObjInputBox_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjInputBox_Create_0");
    Create(self, other, 0.8, false);
}

void pfl_Object_ObjInputBox_Destroy_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjInputBox_Destroy_0");
    Release(self, other);
}

void pfl_Object_ObjInputBox_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjInputBox_Step_0");
    static Scratch scratch_;
    LINE(1);
    Call(scratch_, B::draw_set_font, self, other, Slot(self, I::InputBoxFont));
    ClickRule(self, other, false);
    DragRule(self, other);
    DoubleClickCountdown(self, other);
    BlinkRule(self);
    LINE(2);
    PolledKeys(self, other);
    LINE(3);
    ScrollRule(self, other);
    CleanUpRule(self, other);
}

// The game's end: the box destroys itself, which runs its Destroy.
void pfl_Object_ObjInputBox_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjInputBox_Other_3");
    Call(B::instance_destroy, self, other);
}

void pfl_Object_ObjInputBox_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjInputBox_Draw_0");
    DrawDirect(self, other);
}
