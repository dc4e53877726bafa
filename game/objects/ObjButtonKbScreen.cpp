// ObjButtonKbScreen: at the foot of the typed name entry; switches to the
// on-screen keyboard (and keeps that choice).

#include "../scripts/Menus.h"

using namespace Menus;

void pfl_Object_ObjButtonKbScreen_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonKbScreen_Create_0");
    pfl_Object_ObjButtonParent_Create_0(self, other);
    Slot(self, I::_text) = "";
    Slot(self, I::_tooltipText) = Global(G::TextTooltKbYes);
}

// Empty: it replaces the parent's, so this button never shows its tooltip.
void pfl_Object_ObjButtonKbScreen_Alarm_0(CInstance*, CInstance*) {
    CODE_FRAME("pfl_Object_ObjButtonKbScreen_Alarm_0");
}

void pfl_Object_ObjButtonKbScreen_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonKbScreen_Step_0");
    KeyboardSwitchStep(self, other, 0, R::RoomUsersVkb);
}

void pfl_Object_ObjButtonKbScreen_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonKbScreen_Draw_0");
    KeyboardSwitchDraw(self, other);
}
