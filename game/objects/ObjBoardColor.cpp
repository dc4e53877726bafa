// ObjBoardColor: marks the board colour icon of the current player every step.

#include "../scripts/Menus.h"

using namespace Menus;

void pfl_Object_ObjBoardColor_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjBoardColor_Step_0");
    WITH(O::obj_lightui_icon_button) {
        if (Gt(Call(B::string_count, self, other, "Board", Slot(self, I::_id)), 0)) {
            const Local n = CallScript(pfl_Script_GetIndexFromString, self, other, Slot(self, I::_id));
            Slot(self, I::_selected) = CallScript(pfl_Script_MainSetBoardColor, self, other, 0, n);
        }
    }
}
