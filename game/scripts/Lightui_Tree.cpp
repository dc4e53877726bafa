// The widget kit's tree: placing a widget from its parent, the hover test, the
// highlight, linking children (wrapping those of a scroll box), the two
// setters and the create scripts, each of which makes one widget under the
// calling instance.

#include "Lightui.h"

using namespace Lightui;

// lightui_object_positioning(): the caller's visibility and absolute corner from its parent.
ScriptValue* pfl_Script_lightui_object_positioning(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                                   ScriptValue**) {
    CODE_FRAME("pfl_Script_lightui_object_positioning");
    const Local parent = Slot(self, I::_parent);
    LINE(1);
    // The parent's visibility overwrites the widget's own on each call, so hiding a parent hides
    // this widget the next time this script runs on it.
    BuiltinSet(self, V::visible, BuiltinOf(self, other, parent, V::visible));
    LINE(2);
    // An `_x` of -4 selects centring instead of an offset. With a parent at `_x` 100 and `_w` 300,
    // a widget 100 wide lands at 100 + (300 - 100) / 2 = 200, while an `_x` of 20 gives 120. The
    // sum starts from the parent's `_x`, not its `button_x`, and the widget's own `_x` is left
    // unchanged, so repeated calls do not drift.
    if (Eq(Slot(self, I::_x), -4))
        Slot(self, I::button_x) =
            Call(B::round, self, other, Of(parent, I::_x) + (Of(parent, I::_w) - Slot(self, I::_w)) / 2);
    else
        Slot(self, I::button_x) = Of(parent, I::_x) + Slot(self, I::_x);
    LINE(3);
    // The vertical axis is decided on its own, so a widget can be centred across its parent and
    // still sit at a fixed offset down it.
    if (Eq(Slot(self, I::_y), -4))
        Slot(self, I::button_y) =
            Call(B::round, self, other, Of(parent, I::_y) + (Of(parent, I::_h) - Slot(self, I::_h)) / 2);
    else
        Slot(self, I::button_y) = Of(parent, I::_y) + Slot(self, I::_y);
    return result;
}

// lightui_object_hover(): 1 while visible and the mouse is inside the rectangle, edges included.
ScriptValue* pfl_Script_lightui_object_hover(CInstance* self, CInstance*, ScriptValue* result, int32_t,
                                             ScriptValue**) {
    CODE_FRAME("pfl_Script_lightui_object_hover");
    LINE(1);
    // Cleared first, so a hidden widget, or one the mouse has left, does not keep the 1 of an
    // earlier call.
    Slot(self, I::_hover) = 0;
    LINE(2);
    if (Cond(BuiltinGet(self, V::visible))) {
        const Local mx = BuiltinGet(self, V::mouse_x);
        const Local my = BuiltinGet(self, V::mouse_y);
        // The test uses the corner that lightui_object_positioning stored, so that script has to
        // run first, and again after a move.
        const Var bx = Slot(self, I::button_x);
        const Var by = Slot(self, I::button_y);
        // With `button_x` 100 and `_w` 50, both 100 and 150 count as inside. Two widgets that
        // share an edge are therefore both hovered on it.
        if (Ge(mx, bx) && Le(mx, bx + Slot(self, I::_w)) && Ge(my, by) && Le(my, by + Slot(self, I::_h)))
            Slot(self, I::_hover) = 1;
    }
    return result;
}

// lightui_add_child(child): appends the child; a scroll box first wraps it in a wrapper of its own.
ScriptValue* pfl_Script_lightui_add_child(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                          ScriptValue** args) {
    CODE_FRAME("pfl_Script_lightui_add_child");
    LINE(1);
    // Kept in an instance variable because the WITH blocks below change `self`; from inside them
    // the child is reached through `other`.
    Slot(self, I::new_instance) = ARG(0);
    LINE(2);
    // The test is on the exact object name of the caller, so an object with another name takes the
    // plain append below.
    if (Eq(Call(B::object_get_name, self, other, BuiltinGet(self, V::object_index)), "obj_lightui_scroll_box")) {
        Slot(self, I::dummy) = Call(B::instance_create, self, other, 0, 0, O::obj_lightui_scroll_box_dummy);
        // Here `self` is the wrapper and `other` the scroll box. The nested call runs as the
        // wrapper, whose object name is a different one, so it goes straight to the append and the
        // recursion ends after one level.
        WITH(Slot(self, I::dummy)) {
            Slot(self, I::_parent) = SelfId(other);
            CallScript(pfl_Script_lightui_add_child, self, other, Slot(other, I::new_instance));
        }
        // Replaces the parent that MakeWidget set, which was the scroll box. The chain upwards is
        // then child, wrapper, scroll box, and the child is positioned from its wrapper.
        WITH(Slot(self, I::new_instance)) { Slot(self, I::_parent) = Slot(other, I::dummy); }
        // From here the wrapper stands in for the child, so the shared append below lists the
        // wrapper in the scroll box and not the child itself.
        Slot(self, I::new_instance) = Slot(self, I::dummy);
    }
    LINE(3);
    // Before the first child `_children` may not be an array yet, and writing element 0 makes it
    // one. After that the length is the next free index: with three children at 0 to 2, the new
    // one goes to 3.
    if (Cond(Call(B::is_array, self, other, Slot(self, I::_children))))
        SetElement(Slot(self, I::_children), Call(B::array_length_1d, self, other, Slot(self, I::_children)),
                   Slot(self, I::new_instance));
    else
        SetElement(Slot(self, I::_children), 0, Slot(self, I::new_instance));
    return result;
}

// lightui_set_font_color(colour): acts on the calling instance, so it must be run as the widget
// that is to change.
ScriptValue* pfl_Script_lightui_set_font_color(CInstance* self, CInstance*, ScriptValue* result, int32_t argc,
                                               ScriptValue** args) {
    CODE_FRAME("pfl_Script_lightui_set_font_color");
    Slot(self, I::_color) = ARG(0);
    return result;
}

// lightui_set_text(text): replaces the caller's `_t`, the same variable the create scripts fill
// from their text argument.
ScriptValue* pfl_Script_lightui_set_text(CInstance* self, CInstance*, ScriptValue* result, int32_t argc,
                                         ScriptValue** args) {
    CODE_FRAME("pfl_Script_lightui_set_text");
    Slot(self, I::_t) = ARG(0);
    return result;
}

// lightuiHighLight(): a hovered widget is drawn white and 5 % larger, any other grey at its size.
ScriptValue* pfl_Script_lightuiHighLight(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                         ScriptValue**) {
    CODE_FRAME("pfl_Script_lightuiHighLight");
    // Reads the `_hover` left by lightui_object_hover, so that script should run earlier in the
    // same step; otherwise the look follows the previous result.
    if (Cond(Slot(self, I::_hover))) {
        BuiltinSet(self, V::image_blend, kWhite);
        BuiltinSet(self, V::image_xscale, 1.05);
        BuiltinSet(self, V::image_yscale, 1.05);
    } else {
        // Both branches set the blend and both scales outright, so repeated calls do not build up
        // and leaving the widget fully restores it.
        BuiltinSet(self, V::image_blend, Call(B::make_colour_rgb, self, other, 210, 210, 210));
        BuiltinSet(self, V::image_xscale, 1);
        BuiltinSet(self, V::image_yscale, 1);
    }
    return result;
}

namespace {

// How a create script ties the new widget to the caller.
enum class Tie { ParentAndChild, ParentOnly, None };

// A new widget of the object at (0, 0) with the given variables set in order,
// then tied to the caller; its id.
Local MakeWidget(CInstance* self, CInstance* other, int32_t object,
                 std::initializer_list<std::pair<int32_t, const ScriptValue*>> values, Tie tie) {
    // The object's Create event runs inside this call, before the loop below. The values therefore
    // override what Create set, and Create cannot read them.
    const Local widget = Call(B::instance_create, self, other, 0, 0, object);
    // The list holds pointers, so whatever they point to, arguments or the caller's locals, must
    // live until this function returns.
    for (const auto& [slot, value] : values) SetOf(widget, slot, *value);
    if (tie == Tie::None) return widget;
    // Must come before lightui_add_child: under a scroll box that script points `_parent` at the
    // wrapper, and setting it afterwards would undo that.
    SetOf(widget, I::_parent, SelfId(self));
    if (tie == Tie::ParentAndChild) CallScript(pfl_Script_lightui_add_child, self, other, widget);
    return widget;
}

}  // namespace

// The signature shared by the create scripts below. The unused marks are for those that take no
// arguments.
#define LIGHTUI_SCRIPT(name)                                                                                    \
    ScriptValue* pfl_Script_##name(CInstance* self, CInstance* other, ScriptValue* result, [[maybe_unused]] int32_t argc, \
                                   [[maybe_unused]] ScriptValue** args)

// lightui_create_window(x, y, w, h, title [, o]): the root; its Create has destroyed every other window.
LIGHTUI_SCRIPT(lightui_create_window) {
    CODE_FRAME("pfl_Script_lightui_create_window");
    Local window = MakeWidget(self, other, O::obj_lightui_window,
                              {{I::_x, &ARG(0)}, {I::_y, &ARG(1)}, {I::_w, &ARG(2)}, {I::_h, &ARG(3)}, {I::_t, &ARG(4)}},
                              Tie::None);
    // The sixth argument is optional; without it `_o` keeps whatever the window's Create gave it.
    if (argc > 5) SetOf(window, I::_o, ARG(5));
    return Return(result, window);
}

// lightui_create_container(x, y, w, h): a listed child of the caller. Under a scroll box it gets
// wrapped, but the id returned is still the container's, not the wrapper's.
LIGHTUI_SCRIPT(lightui_create_container) {
    CODE_FRAME("pfl_Script_lightui_create_container");
    return Return(result, MakeWidget(self, other, O::obj_lightui_container,
                                     {{I::_x, &ARG(0)}, {I::_y, &ARG(1)}, {I::_w, &ARG(2)}, {I::_h, &ARG(3)}},
                                     Tie::ParentAndChild));
}

// lightui_create_scroll_box(x offset, y offset, w, h, step): named as the caller's child but not listed.
LIGHTUI_SCRIPT(lightui_create_scroll_box) {
    CODE_FRAME("pfl_Script_lightui_create_scroll_box");
    // The position goes to the two offset variables and not to `_x` and `_y`, which are what
    // lightui_object_positioning reads. Since lightui_add_child is not run, the caller's
    // `_children` does not hold the box.
    return Return(result, MakeWidget(self, other, O::obj_lightui_scroll_box,
                                     {{I::_x_offset, &ARG(0)},
                                      {I::_y_offset, &ARG(1)},
                                      {I::_w, &ARG(2)},
                                      {I::_h, &ARG(3)},
                                      {I::_scroll_step, &ARG(4)}},
                                     Tie::ParentOnly));
}

// lightui_create_panel_container(): takes no arguments and sets nothing but the parent; like the
// scroll box, it is not listed in the caller's `_children`.
LIGHTUI_SCRIPT(lightui_create_panel_container) {
    CODE_FRAME("pfl_Script_lightui_create_panel_container");
    return Return(result, MakeWidget(self, other, O::obj_lightui_panel_container, {}, Tie::ParentOnly));
}

// lightui_create_panel(): the next page of the calling panel container.
LIGHTUI_SCRIPT(lightui_create_panel) {
    CODE_FRAME("pfl_Script_lightui_create_panel");
    // Built without MakeWidget because a page is listed in the container's `_panels`, not in
    // `_children`.
    const Local panel = Call(B::instance_create, self, other, 0, 0, O::obj_lightui_panel);
    // The length before the append is the new page's index: 0 for the first page, 2 when two
    // exist.
    const Local index = Call(B::array_length_1d, self, other, Slot(self, I::_panels));
    SetOf(panel, I::index, index);
    SetElement(Slot(self, I::_panels), index, panel);
    SetOf(panel, I::_parent, SelfId(self));
    // The same number as `index` above, so code that renumbers pages has to change both variables.
    SetOf(panel, I::_index, index);
    return Return(result, panel);
}

// lightui_create_menu_button(x, y, w, text, id, callback): there is no height argument, so `_h` is
// not set here.
LIGHTUI_SCRIPT(lightui_create_menu_button) {
    CODE_FRAME("pfl_Script_lightui_create_menu_button");
    return Return(result, MakeWidget(self, other, O::obj_lightui_menu_button,
                                     {{I::_x, &ARG(0)},
                                      {I::_y, &ARG(1)},
                                      {I::_w, &ARG(2)},
                                      {I::_t, &ARG(3)},
                                      {I::_id, &ARG(4)},
                                      {I::_cb, &ARG(5)}},
                                     Tie::ParentAndChild));
}

// lightui_create_icon_button(x, y, index, id, callback): neither `_w` nor `_h` is set here, though
// the hover test needs both.
LIGHTUI_SCRIPT(lightui_create_icon_button) {
    CODE_FRAME("pfl_Script_lightui_create_icon_button");
    return Return(result, MakeWidget(self, other, O::obj_lightui_icon_button,
                                     {{I::_x, &ARG(0)}, {I::_y, &ARG(1)}, {I::_index, &ARG(2)}, {I::_id, &ARG(3)},
                                      {I::_cb, &ARG(4)}},
                                     Tie::ParentAndChild));
}

// lightui_create_level_button(x, y, style, locked, text, id, callback): a locked button is inert.
LIGHTUI_SCRIPT(lightui_create_level_button) {
    CODE_FRAME("pfl_Script_lightui_create_level_button");
    // A style outside 0 to 3 is moved to the nearest end: 7 becomes 3 and -1 becomes 0.
    const Local style = Call(B::clamp, self, other, ARG(2), 0, 3);
    // The argument says locked but the variable says active, so the value is inverted: a true
    // argument stores 0, a false one 1.
    const Local active(Cond(ARG(3)) ? 0 : 1);
    return Return(result, MakeWidget(self, other, O::obj_lightui_level_button,
                                     {{I::_x, &ARG(0)},
                                      {I::_y, &ARG(1)},
                                      {I::_index, style.Ptr()},
                                      {I::_active, active.Ptr()},
                                      {I::_t, &ARG(4)},
                                      {I::_id, &ARG(5)},
                                      {I::_cb, &ARG(6)}},
                                     Tie::ParentAndChild));
}

// lightui_create_level_complete_badge(x, y, style, text): the style is limited as for the level
// button, but no id, callback or `_active` is set.
LIGHTUI_SCRIPT(lightui_create_level_complete_badge) {
    CODE_FRAME("pfl_Script_lightui_create_level_complete_badge");
    const Local style = Call(B::clamp, self, other, ARG(2), 0, 3);
    return Return(result, MakeWidget(self, other, O::obj_lightui_level_complete_badge,
                                     {{I::_x, &ARG(0)}, {I::_y, &ARG(1)}, {I::_index, style.Ptr()}, {I::_t, &ARG(3)}},
                                     Tie::ParentAndChild));
}

// lightui_create_toggle(x, y, state, id, callback): the state is stored as given, without being
// reduced to 0 or 1.
LIGHTUI_SCRIPT(lightui_create_toggle) {
    CODE_FRAME("pfl_Script_lightui_create_toggle");
    return Return(result, MakeWidget(self, other, O::obj_lightui_toggle,
                                     {{I::_x, &ARG(0)}, {I::_y, &ARG(1)}, {I::_state, &ARG(2)}, {I::_id, &ARG(3)},
                                      {I::_cb, &ARG(4)}},
                                     Tie::ParentAndChild));
}

// lightui_create_checkbox(x, y, state, text, id, callback): the text comes before the id, so id
// and callback sit one place later than in the toggle.
LIGHTUI_SCRIPT(lightui_create_checkbox) {
    CODE_FRAME("pfl_Script_lightui_create_checkbox");
    return Return(result, MakeWidget(self, other, O::obj_lightui_checkbox,
                                     {{I::_x, &ARG(0)},
                                      {I::_y, &ARG(1)},
                                      {I::_state, &ARG(2)},
                                      {I::_t, &ARG(3)},
                                      {I::_id, &ARG(4)},
                                      {I::_cb, &ARG(5)}},
                                     Tie::ParentAndChild));
}

// lightui_create_radio(x, y, state, text, value, id, callback): a radio made selected
// clears the others of its group (its `_id`) in the whole room.
LIGHTUI_SCRIPT(lightui_create_radio) {
    CODE_FRAME("pfl_Script_lightui_create_radio");
    const Local radio = MakeWidget(self, other, O::obj_lightui_radio,
                                   {{I::_x, &ARG(0)},
                                    {I::_y, &ARG(1)},
                                    {I::_state, &ARG(2)},
                                    {I::_t, &ARG(3)},
                                    {I::_value, &ARG(4)},
                                    {I::_id, &ARG(5)},
                                    {I::_cb, &ARG(6)}},
                                   Tie::ParentAndChild);
    // Only a state equal to 1 clears the group; a radio created with 0 leaves the current
    // selection alone.
    if (Eq(Of(radio, I::_state), 1)) {
        // Copied to a local because inside the WITH block `self` is each visited radio in turn.
        const Local group = Of(radio, I::_id);
        WITH(O::obj_lightui_radio) {
            // The new radio is already in the room and carries the same `_id`, so without the
            // first test it would clear itself. The callbacks of the cleared radios are not called
            // here.
            if (Ne(SelfId(self), radio) && Eq(Slot(self, I::_id), group)) Slot(self, I::_state) = 0;
        }
    }
    return Return(result, radio);
}

// lightui_create_slider(x, y, w, value, id, callback): the value rounded, then kept to 0..100.
LIGHTUI_SCRIPT(lightui_create_slider) {
    CODE_FRAME("pfl_Script_lightui_create_slider");
    // For example 41.7 is stored as 42, -3 as 0 and 250 as 100.
    const Local value = Call(B::clamp, self, other, Call(B::round, self, other, ARG(3)), 0, 100);
    return Return(result, MakeWidget(self, other, O::obj_lightui_slider,
                                     {{I::_x, &ARG(0)},
                                      {I::_y, &ARG(1)},
                                      {I::_w, &ARG(2)},
                                      {I::_value, value.Ptr()},
                                      {I::_id, &ARG(4)},
                                      {I::_cb, &ARG(5)}},
                                     Tie::ParentAndChild));
}

// lightui_create_label(x, y, text): no size is set here, yet centring with -4 works from the
// label's own `_w` and `_h`.
LIGHTUI_SCRIPT(lightui_create_label) {
    CODE_FRAME("pfl_Script_lightui_create_label");
    return Return(result, MakeWidget(self, other, O::obj_lightui_label,
                                     {{I::_x, &ARG(0)}, {I::_y, &ARG(1)}, {I::_t, &ARG(2)}}, Tie::ParentAndChild));
}

// lightui_create_label_right_align(x, y, text): the same variables as the plain label; only the
// object differs, so the alignment is left to that object.
LIGHTUI_SCRIPT(lightui_create_label_right_align) {
    CODE_FRAME("pfl_Script_lightui_create_label_right_align");
    return Return(result, MakeWidget(self, other, O::obj_lightui_label_right_align,
                                     {{I::_x, &ARG(0)}, {I::_y, &ARG(1)}, {I::_t, &ARG(2)}}, Tie::ParentAndChild));
}

#undef LIGHTUI_SCRIPT
