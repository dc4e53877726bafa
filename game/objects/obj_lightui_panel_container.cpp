// obj_lightui_panel_container: a paged area inside its window with a
// previous and a next arrow; a page turns on a press and a release on the
// same arrow, never past the first or the last page.

#include "../scripts/Lightui.h"

using namespace Lightui;

// Lays out a page area inside its parent window and turns pages with two arrows. Step derives the
// area and the arrow positions from the parent and records which arrow the mouse is over; the
// press and release events act on those hover flags. Turning a page only changes _current_panel,
// because each panel compares that number with its own _index in its Step and copies its area from
// here.
void pfl_Object_obj_lightui_panel_container_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_panel_container_Create_0");
    Slot(self, I::_x) = 0;
    Slot(self, I::_y) = 0;
    Slot(self, I::_w) = 0;
    Slot(self, I::_h) = 0;
    Slot(self, I::_id) = kNoone;
    Slot(self, I::_parent) = kNoone;
    Slot(self, I::_panels) = kNoone;
    Slot(self, I::_current_panel) = 0;
    Slot(self, I::_prev_hover) = 0;
    Slot(self, I::_next_hover) = 0;
    Slot(self, I::_prev_pressed) = 0;
    Slot(self, I::_next_pressed) = 0;
}

namespace {

// The arrow test: 1 while the mouse is over the arrow's square, edges included.
bool OverArrow(CInstance* self, const ScriptValue& x, const ScriptValue& y) {
    const Local mx = BuiltinGet(self, V::mouse_x);
    const Local my = BuiltinGet(self, V::mouse_y);
    return Ge(mx, x) && Le(mx, x + Slot(self, I::nav_width)) && Ge(my, y) && Le(my, y + Slot(self, I::nav_height));
}

}  // namespace

void pfl_Object_obj_lightui_panel_container_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_panel_container_Step_0");
    const Local parent = Slot(self, I::_parent);
    LINE(1);
    // The area leaves room for the frame and the arrows: a parent at 100, 100 of size 600 by 500
    // gives an area at 130, 150 of size 538 by 350.
    Slot(self, I::_x) = Of(parent, I::_x) + 30;
    Slot(self, I::_y) = Of(parent, I::_y) + 50;
    Slot(self, I::_w) = Of(parent, I::_w) - 62;
    Slot(self, I::_h) = Of(parent, I::_h) - 150;
    LINE(2);
    // OverArrow reads both sizes, so they have to be set before the first arrow test below.
    Slot(self, I::nav_width) = SpriteWidth(self, other, Spr::spr_lightui_panel_navigation);
    Slot(self, I::nav_height) = SpriteHeight(self, other, Spr::spr_lightui_panel_navigation);
    LINE(3);
    // The arrow's centre lies 25 pixels left of the area: with _x 130 and a width of 40 its left
    // edge is at 85. The next arrow mirrors this on the right side.
    Slot(self, I::nav_previous_x) = Slot(self, I::_x) - Slot(self, I::nav_width) * 0.5 - 25;
    Slot(self, I::nav_previous_y) = Slot(self, I::_y) + Slot(self, I::_h) * 0.5 - Slot(self, I::nav_height) * 0.5;
    LINE(4);
    Slot(self, I::_prev_hover) = 0;
    if (OverArrow(self, Slot(self, I::nav_previous_x), Slot(self, I::nav_previous_y))) {
        Slot(self, I::_prev_hover) = 1;
        // The 4 pixel sink comes after the hover test, so the test uses the resting position and
        // an arrow pressed at its upper edge does not slip from under the mouse. The position is
        // computed anew each step, so the sink does not add up.
        if (Cond(Slot(self, I::_prev_pressed))) Slot(self, I::nav_previous_y) += 4;
    }
    LINE(5);
    Slot(self, I::nav_next_x) = Slot(self, I::_x) + Slot(self, I::_w) - Slot(self, I::nav_width) * 0.5 + 25;
    Slot(self, I::nav_next_y) = Slot(self, I::_y) + Slot(self, I::_h) * 0.5 - Slot(self, I::nav_height) * 0.5;
    LINE(6);
    Slot(self, I::_next_hover) = 0;
    if (OverArrow(self, Slot(self, I::nav_next_x), Slot(self, I::nav_next_y))) {
        Slot(self, I::_next_hover) = 1;
        if (Cond(Slot(self, I::_next_pressed))) Slot(self, I::nav_next_y) += 4;
    }
}

void pfl_Object_obj_lightui_panel_container_Mouse_53(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_panel_container_Mouse_53");
    // The hover flags are those of the last Step, so a press elsewhere arms neither arrow.
    if (Cond(Slot(self, I::_prev_hover))) Slot(self, I::_prev_pressed) = 1;
    if (Cond(Slot(self, I::_next_hover))) Slot(self, I::_next_pressed) = 1;
}

void pfl_Object_obj_lightui_panel_container_Mouse_56(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_panel_container_Mouse_56");
    LINE(1);
    if (Cond(Slot(self, I::_prev_hover)) && Cond(Slot(self, I::_prev_pressed)) && Gt(Slot(self, I::_current_panel), 0))
        Slot(self, I::_current_panel) -= 1;
    LINE(2);
    // The flag is cleared on every release, wherever the mouse is, so a press dragged off the
    // arrow cannot turn a page later.
    Slot(self, I::_prev_pressed) = 0;
    LINE(3);
    // Pages count from 0, so the next one must still be below the array's length: with 3 panels,
    // page 1 may go to 2, but page 2 stays.
    if (Cond(Slot(self, I::_next_hover)) && Cond(Slot(self, I::_next_pressed)) &&
        Lt(Slot(self, I::_current_panel) + 1, Call(B::array_length_1d, self, other, Slot(self, I::_panels))))
        Slot(self, I::_current_panel) += 1;
    LINE(4);
    Slot(self, I::_next_pressed) = 0;
}

void pfl_Object_obj_lightui_panel_container_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_panel_container_Draw_0");
    static Scratch scratch_;
    // Both arrows are drawn on every page, the first and the last included, at the positions Step
    // left, with any press offset already in them.
    Call(scratch_, B::draw_sprite, self, other, Spr::spr_lightui_panel_navigation, 0, Slot(self, I::nav_previous_x),
         Slot(self, I::nav_previous_y));
    Call(scratch_, B::draw_sprite, self, other, Spr::spr_lightui_panel_navigation, 1, Slot(self, I::nav_next_x),
         Slot(self, I::nav_next_y));
}
