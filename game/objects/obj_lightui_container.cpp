// obj_lightui_container: a framed box placed like any widget.

#include "../scripts/Lightui.h"

using namespace Lightui;

// Keeps a framed window in place and paints it, with no hover or click handling. Create gives it a
// 100 by 100 size at 0, 0 and no parent, Step runs the positioning script, and Draw paints the
// frame at button_x and button_y, which Create leaves unset.
void pfl_Object_obj_lightui_container_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_container_Create_0");
    Slot(self, I::_x) = 0;
    Slot(self, I::_y) = 0;
    Slot(self, I::_w) = 100;
    Slot(self, I::_h) = 100;
    Slot(self, I::_id) = kNoone;
    Slot(self, I::_cb) = kNoone;
    Slot(self, I::_parent) = kNoone;
}

void pfl_Object_obj_lightui_container_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_container_Step_0");
    CallScript(pfl_Script_lightui_object_positioning, self, other);
}

void pfl_Object_obj_lightui_container_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_container_Draw_0");
    CallScript(pfl_Script_lightui_draw_window_panel, self, other, Spr::spr_lightui_window, 0, 30,
               Slot(self, I::button_x), Slot(self, I::button_y), Slot(self, I::_w), Slot(self, I::_h));
}
