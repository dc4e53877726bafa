// obj_lightui_scroll_box_dummy: the wrapper between a scroll box and one
// widget: it carries the widget along as the box scrolls and hides it while
// it lies wholly outside the box.

#include "../scripts/Lightui.h"

using namespace Lightui;

// Step works from the state that Create sets up and reads the box in _parent and the widgets in
// _children. Each step it moves the instance to the box's place shifted by _y_offset, measures how
// far the children reach, and sets visible by comparing that reach with the box. _parent must name
// the box before the first Step, since its fields are read straight away.
void pfl_Object_obj_lightui_scroll_box_dummy_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_dummy_Create_0");
    Slot(self, I::_x) = 0;
    Slot(self, I::_y) = 0;
    Slot(self, I::_w) = 0;
    Slot(self, I::_h) = 0;
    Slot(self, I::_y_offset) = 0;
    Slot(self, I::_parent) = kNoone;
    Slot(self, I::_children) = 0;
}

void pfl_Object_obj_lightui_scroll_box_dummy_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_dummy_Step_0");
    const Local box = Slot(self, I::_parent);
    const Local children = Slot(self, I::_children);
    LINE(1);
    Slot(self, I::_x) = Of(box, I::_x);
    Slot(self, I::_y) = Of(box, I::_y) + Slot(self, I::_y_offset);
    LINE(2);
    Slot(self, I::_h) = 0;
    Slot(self, I::_w) = 0;
    // A start larger than real coordinates lets the first child's _y win the minimum. With no
    // children it stays, the second visibility test fails, and the dummy is hidden.
    Slot(self, I::element_start_y) = 999999999999.0;
    LINE(3);
    // _children holds the number 0 from Create until an array is stored, so anything but an array
    // counts as no children.
    const int32_t count =
        Cond(Call(B::is_array, self, other, children)) ? Int(Call(B::array_length_1d, self, other, children)) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const Local child = Element(children, i);
        // This is the lowest bottom edge, not a sum of heights: children at _y 0 with _h 40 and _y
        // 50 with _h 30 give 80.
        Slot(self, I::_h) = Call(B::max, self, other, Slot(self, I::_h), Of(child, I::_y) + Of(child, I::_h));
        Slot(self, I::_w) = Call(B::max, self, other, Slot(self, I::_w), Of(child, I::_x) + Of(child, I::_w));
        Slot(self, I::element_start_y) = Call(B::min, self, other, Slot(self, I::element_start_y), Of(child, I::_y));
    }
    LINE(4);
    // With the box at _y 100, an offset of -50 and a reach of 40, the bottom edge is at 90, above
    // the box, so the dummy is hidden. The second test works relative to the box's top, hence _h
    // alone on its right.
    const bool shown = Gt(Slot(self, I::_y) + Slot(self, I::_h), Of(box, I::_y)) &&
                       Lt(Slot(self, I::element_start_y) + Slot(self, I::_y_offset), Of(box, I::_h));
    BuiltinSet(self, V::visible, shown ? 1 : 0);
}
