// ObjRoomParent: the parent of the menu screens' controllers; it lays down
// the menu rectangle (centred in the room being entered) and the OK button's
// place, and removes the controller at game end.

#include "../scripts/Menus.h"

using namespace Menus;

void pfl_Object_ObjRoomParent_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomParent_Create_0");
    Slot(self, I::_MenuX) = 32;
    Slot(self, I::_MenuY) = 36;
    Slot(self, I::_MenuW) = BuiltinGet(self, V::room_width) - Local(Slot(self, I::_MenuX)) * 2;
    Slot(self, I::_MenuH) = BuiltinGet(self, V::room_height) - Local(Slot(self, I::_MenuY)) * 2;
    Slot(self, I::_MenuOutline) = 1;
    Slot(self, I::_OkX) = 915;
    Slot(self, I::_OkY) = -36;
    (void)other;
}

void pfl_Object_ObjRoomParent_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomParent_Other_3");
    Call(B::instance_destroy, self, other);
}
