// ObjButtonLink: the inert footer of the help, levels and score rooms: it
// draws nothing and does nothing on a click.

#include "../scripts/Menus.h"

using namespace Menus;

void pfl_Object_ObjButtonLink_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonLink_Create_0");
    pfl_Object_ObjButtonParent_Create_0(self, other);
    Slot(self, I::_active) = 1;
    Slot(self, I::_hover) = 0;
    BuiltinSet(self, V::depth, -100000);
}

void pfl_Object_ObjButtonLink_Alarm_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjButtonLink_Alarm_0");
    Slot(self, I::_active) = 1;
}

void pfl_Object_ObjButtonLink_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjButtonLink_Step_0");
    pfl_Object_ObjButtonParent_Step_0(self, other);
}

// Empty: it replaces the default drawing of the sprite.
void pfl_Object_ObjButtonLink_Draw_0(CInstance*, CInstance*) {
    CODE_FRAME("pfl_Object_ObjButtonLink_Draw_0");
}
