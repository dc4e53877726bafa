// obj_lightui_label_right_align: a text whose right end is the widget's position.

#include "../scripts/Lightui.h"

using namespace Lightui;


// Draws text that grows to the left as it gets longer. The events hand over to the shared label
// code, and the true passed to LabelDraw subtracts the freshly measured width: 80 pixels at
// button_x 300 start at 220.
void pfl_Object_obj_lightui_label_right_align_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_label_right_align_Create_0");
    LabelCreate(self, other);
}

void pfl_Object_obj_lightui_label_right_align_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_label_right_align_Step_0");
    CallScript(pfl_Script_lightui_object_positioning, self, other);
}

void pfl_Object_obj_lightui_label_right_align_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_label_right_align_Draw_0");
    LabelDraw(self, other, true);
}
