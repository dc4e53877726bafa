// obj_lightui_panel: one page of a panel container, visible only while it is
// the current page; its children follow its visibility.

#include "../scripts/Lightui.h"

using namespace Lightui;

void pfl_Object_obj_lightui_panel_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_panel_Create_0");
    Slot(self, I::_x) = 0;
    Slot(self, I::_y) = 0;
    Slot(self, I::_w) = 0;
    Slot(self, I::_h) = 0;
    Slot(self, I::_children) = 0;
    Slot(self, I::_id) = kNoone;
    Slot(self, I::_parent) = kNoone;
    Slot(self, I::_index) = 0;
}

void pfl_Object_obj_lightui_panel_Step_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_panel_Step_0");
    const Local parent = Slot(self, I::_parent);
    LINE(1);
    for (const int32_t slot : {I::_x, I::_y, I::_w, I::_h}) Slot(self, slot) = Of(parent, slot);
    LINE(2);
    BuiltinSet(self, V::visible, Eq(Of(parent, I::_current_panel), Slot(self, I::_index)) ? 1 : 0);
}
