// ObjButtonKb: at the foot of the on-screen keyboard; switches to typed name
// entry (and keeps that choice).

#include "../scripts/Menus.h"

using namespace Menus;

void pfl_Object_ObjButtonKb_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonKb_Create_0");
    pfl_Object_ObjButtonParent_Create_0(self, other);
    Slot(self, I::_text) = "";
    Slot(self, I::_tooltipText) = Global(G::TextTooltKbNo);
}

// Empty: it replaces the parent's, so this button never shows its tooltip.
void pfl_Object_ObjButtonKb_Alarm_0(CInstance*, CInstance*) {
    CODE_FRAME("pfl_Object_ObjButtonKb_Alarm_0");
}

void pfl_Object_ObjButtonKb_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonKb_Step_0");
    KeyboardSwitchStep(self, other, 1, R::RoomUsersKb);
}

void pfl_Object_ObjButtonKb_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonKb_Draw_0");
    KeyboardSwitchDraw(self, other);
}
