// obj_lightui_scroll_box: a column of widgets shown through a rectangle,
// scrolled in sections by its bar's handle, the wheel and the Up and Down
// keys; each widget under it sits in a wrapper that the box moves.

#include "../scripts/Lightui.h"

using namespace Lightui;

// Scrolls content in whole sections of _scroll_step pixels. _scroll_step_current is the shared
// result: a drag or a wheel turn only places the handle or sets a flag, and Step turns the
// handle's position into a section, while the keys change the section directly. Step moves the
// children before it reads the handle, so a new section reaches them one Step later. Draw uses the
// track limits that Step computed.
void pfl_Object_obj_lightui_scroll_box_Create_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_Create_0");
    Slot(self, I::_x_offset) = 0;
    Slot(self, I::_y_offset) = 0;
    Slot(self, I::_x) = 0;
    Slot(self, I::_y) = 0;
    Slot(self, I::_w) = 0;
    Slot(self, I::_h) = 0;
    Slot(self, I::_scroll_step) = 100;
    Slot(self, I::_id) = kNoone;
    Slot(self, I::_parent) = kNoone;
    Slot(self, I::_children) = 0;
    Slot(self, I::_hover) = 0;
    Slot(self, I::_pressed) = 0;
    Slot(self, I::_scrolled) = 0;
    Slot(self, I::_child_height) = 0;
    Slot(self, I::_scroll_sections) = 0;
    Slot(self, I::_scroll_sections_visible) = 0;
    Slot(self, I::_scroll_step_current) = 0;
    Slot(self, I::slider_y) = 0;
}

void pfl_Object_obj_lightui_scroll_box_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_Step_0");
    const Local parent = Slot(self, I::_parent);
    const Local children = Slot(self, I::_children);
    LINE(1);
    // The box follows its parent at a fixed offset, and the handle's limits below are built on
    // this position, so it has to come first.
    Slot(self, I::_x) = Of(parent, I::_x) + Slot(self, I::_x_offset);
    Slot(self, I::_y) = Of(parent, I::_y) + Slot(self, I::_y_offset);
    LINE(2);
    Slot(self, I::_child_height) = 0;
    LINE(3);
    const int32_t count =
        Cond(Call(B::is_array, self, other, children)) ? Int(Call(B::array_length_1d, self, other, children)) : 0;
    if (count >= 1) {
        // The content is as high as the highest child, not the sum of the children, since they are
        // all shifted by the same offset.
        for (int32_t i = 0; i < count; ++i)
            Slot(self, I::_child_height) =
                Call(B::max, self, other, Slot(self, I::_child_height), Of(Element(children, i), I::_h));
        // A partly filled section counts as a whole one, so the end stays within reach: a height
        // of 730 with steps of 100 makes 8 sections.
        Slot(self, I::_scroll_sections) =
            Call(B::ceil, self, other, Slot(self, I::_child_height) / Slot(self, I::_scroll_step));
        // Scrolling on moves the content up, hence the minus sign: section 3 with steps of 100
        // gives an offset of -300.
        const Local offset = -(Slot(self, I::_scroll_step_current) * Slot(self, I::_scroll_step));
        for (int32_t i = 0; i < count; ++i) SetOf(Element(children, i), I::_y_offset, offset);
    }
    LINE(4);
    Slot(self, I::_scroll_sections_visible) =
        Call(B::ceil, self, other, Slot(self, I::_h) / Slot(self, I::_scroll_step));
    LINE(5);
    Slot(self, I::handle_height) = SpriteHeight(self, other, Spr::spr_lightui_scrollbar_handle_vertical);
    // The limits are for the handle's top edge, so the handle's own height is taken off: a box 450
    // high with a handle of 60 leaves a range of 390.
    Slot(self, I::slider_max_y) = Slot(self, I::_y) + Slot(self, I::_h) - Slot(self, I::handle_height);
    Slot(self, I::slider_min_y) = Slot(self, I::_y);
    Slot(self, I::slider_range) = Slot(self, I::slider_max_y) - Slot(self, I::slider_min_y);
    LINE(6);
    // These are the sections that do not fit at once: 8 in all with 5 visible leave 3 to scroll
    // through. The number is zero or negative when everything fits.
    Slot(self, I::sections_scrollable) = Slot(self, I::_scroll_sections) - Slot(self, I::_scroll_sections_visible);
    LINE(7);
    // With nothing to scroll the step stays 0, which also avoids a division by zero. Otherwise a
    // range of 390 over 3 sections gives 130 pixels each.
    Slot(self, I::pixels_per_step) = 0;
    if (Gt(Slot(self, I::sections_scrollable), 0))
        Slot(self, I::pixels_per_step) = Slot(self, I::slider_range) / Slot(self, I::sections_scrollable);
    LINE(8);
    // slider_y is a room position and not a distance along the track, so it is brought back within
    // the limits whenever the box moves or changes its size.
    Slot(self, I::slider_y) = Call(B::clamp, self, other, Slot(self, I::slider_y), Slot(self, I::slider_min_y),
                                   Slot(self, I::slider_max_y));
    // A box not taller than its handle has no track: the handle stays at the top.
    const bool track = Gt(Slot(self, I::slider_range), 0);
    if (!track) Slot(self, I::slider_y) = Slot(self, I::slider_min_y);
    LINE(9);
    // The section is worked out from the handle only during a drag or after a wheel turn; at other
    // times _scroll_step_current is left as it is.
    if (Flag(Slot(self, I::_pressed)) || Flag(Slot(self, I::_scrolled))) {
        // A drag puts the handle's middle under the mouse, and it goes on while the button is held
        // even if the mouse leaves the bar.
        if (Flag(Slot(self, I::_pressed)))
            Slot(self, I::slider_y) =
                Call(B::clamp, self, other, BuiltinGet(self, V::mouse_y) - Slot(self, I::handle_height) * 0.5,
                     Slot(self, I::slider_min_y), Slot(self, I::slider_max_y));
        // With the handle at the top the fraction below is 0, so the section comes out as 0 even
        // when sections_scrollable is negative.
        if (Lt(Slot(self, I::sections_scrollable), 1)) Slot(self, I::slider_y) = Slot(self, I::slider_min_y);
        // Without a track there is nothing to divide by: the first section.
        if (track)
            Slot(self, I::_scroll_step_current) = Call(
                B::floor, self, other,
                Slot(self, I::sections_scrollable) *
                    ((Slot(self, I::slider_y) - Slot(self, I::slider_min_y)) / Slot(self, I::slider_range)));
        else
            Slot(self, I::_scroll_step_current) = 0;
        // The handle snaps to the start of its section. Dropped 200 pixels down a range of 390
        // with 3 sections, it gives 1.54, floored to 1, and lands at 130.
        Slot(self, I::slider_y) =
            Slot(self, I::slider_min_y) + Slot(self, I::_scroll_step_current) * Slot(self, I::pixels_per_step);
        // A wheel turn counts for one Step only, whereas _pressed lasts until the release.
        Slot(self, I::_scrolled) = 0;
    }
}

namespace {

// The mouse over the box or its bar (the bar as wide as the handle), edges included.
bool OverRectangle(CInstance* self, CInstance* other, const Local& x1) {
    // The left edge is the caller's choice: the wheel passes the box's own edge to take in content
    // and bar, a press passes the bar's edge alone.
    const Local barRight = Slot(self, I::_x) + Slot(self, I::_w) +
                           SpriteWidth(self, other, Spr::spr_lightui_scrollbar_handle_vertical);
    const Local mx = BuiltinGet(self, V::mouse_x);
    const Local my = BuiltinGet(self, V::mouse_y);
    // An invisible instance still receives events in GameMaker, so a hidden box has to be ruled
    // out here.
    return Cond(BuiltinGet(self, V::visible)) && Ge(mx, x1) && Le(mx, barRight) && Ge(my, Slot(self, I::_y)) &&
           Le(my, Slot(self, I::_y) + Slot(self, I::_h));
}

// A wheel turn: the handle one section on (+1) or back (-1); the next Step settles it.
void Wheel(CInstance* self, CInstance* other, int32_t direction) {
    if (!OverRectangle(self, other, Local(Slot(self, I::_x)))) return;
    // The target may lie beyond either end of the track, as when turning back from section 0; the
    // clamp in Step brings it back.
    const Local base = (Slot(self, I::_scroll_step_current) + direction) * Slot(self, I::pixels_per_step) +
                       Slot(self, I::slider_min_y);
    // Step floors the position to a section, so one extra pixel keeps a forward turn past the
    // boundary. From section 1 at 130 pixels each the handle goes to 261, which gives 2.008 and so
    // section 2.
    Slot(self, I::slider_y) = direction > 0 ? Local(base + 1) : base;
    Slot(self, I::_scrolled) = 1;
}

}  // namespace

void pfl_Object_obj_lightui_scroll_box_Mouse_61(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_Mouse_61");
    Wheel(self, other, 1);
}

void pfl_Object_obj_lightui_scroll_box_Mouse_60(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_Mouse_60");
    Wheel(self, other, -1);
}

void pfl_Object_obj_lightui_scroll_box_Mouse_53(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_Mouse_53");
    if (OverRectangle(self, other, Slot(self, I::_x) + Slot(self, I::_w))) Slot(self, I::_pressed) = 1;
}

void pfl_Object_obj_lightui_scroll_box_Mouse_56(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_Mouse_56");
    // The drag ends on any release of the left button, also away from the bar.
    Slot(self, I::_pressed) = 0;
}

// Releasing Down shows earlier content, releasing Up later content; neither is clamped.
void pfl_Object_obj_lightui_scroll_box_KeyRelease_40(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_KeyRelease_40");
    Slot(self, I::_scroll_step_current) -= 1;
}

void pfl_Object_obj_lightui_scroll_box_KeyRelease_38(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_KeyRelease_38");
    Slot(self, I::_scroll_step_current) += 1;
}

void pfl_Object_obj_lightui_scroll_box_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_obj_lightui_scroll_box_Draw_0");
    static Scratch scratch_;
    LINE(1);
    // The range plus the handle's height is the full height of the box again, 390 and 60 making
    // 450, so the rail runs along its whole side.
    CallScript(pfl_Script_lightui_draw_sprite_repeat_y, self, other, Spr::spr_lightui_scrollbar_vertical, 0,
               Slot(self, I::_x) + Slot(self, I::_w) + 5, Slot(self, I::_y),
               Slot(self, I::slider_max_y) - Slot(self, I::slider_min_y) + Slot(self, I::handle_height), 20);
    LINE(2);
    // The handle comes after the rail so that it lies on top of it.
    Call(scratch_, B::draw_sprite, self, other, Spr::spr_lightui_scrollbar_handle_vertical, 0,
         Slot(self, I::_x) + Slot(self, I::_w), Slot(self, I::slider_y));
}
