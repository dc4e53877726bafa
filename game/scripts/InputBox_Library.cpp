// The input box's script library: making a box, and reading or changing its
// text, selection, colours, size, place and margins from outside it.

#include "InputBox.h"

using namespace InputBox;

// Lets other scripts work on a box through its id, which is the first argument everywhere except
// in the script that makes the box. Of and SetOf reach the box's own record, while WITH runs a
// block as the box itself. A text set from here goes on the undo stack and empties the redo stack,
// but deleting the selection records nothing, so its caller has to do that. The macros below
// supply the common signature and the bodies of the plain accessors, and are undefined again at
// the end.
#define INPUTBOX_SCRIPT(name)                                                                                 \
    ScriptValue* pfl_Script_##name([[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other,       \
                                   ScriptValue* result, [[maybe_unused]] int32_t argc,                        \
                                   [[maybe_unused]] ScriptValue** args)

// inputbox_create(x, y, width, height, margin_x, margin_y, text, font): a new,
// inactive box with its caret at 0 and the empty text beneath the given one.
INPUTBOX_SCRIPT(inputbox_create) {
    CODE_FRAME("pfl_Script_inputbox_create");
    static Scratch scratch_;
    LINE(1);
    const Local box = Call(B::instance_create, self, other, ARG(0), ARG(1), O::objInputBoxNoSurface);
    LINE(2);
    // These values replace the defaults of the record, among them the size taken from the sprite.
    SetOf(box, I::InputBoxWidth, ARG(2));
    SetOf(box, I::InputBoxHeight, ARG(3));
    SetOf(box, I::InputBoxOffsetX, ARG(4));
    SetOf(box, I::InputBoxOffsetY, ARG(5));
    SetOf(box, I::InputBoxText, ARG(6));
    SetOf(box, I::InputBoxFont, ARG(7));
    LINE(3);
    Call(scratch_, B::ds_stack_push, self, other, Of(box, I::InputBoxHistory0), Of(box, I::InputBoxText));
    Call(scratch_, B::ds_stack_clear, self, other, Of(box, I::InputBoxHistory1));
    LINE(4);
    return Return(result, box);
}

// inputbox_set_text(box, text): the text, recorded as an edit.
INPUTBOX_SCRIPT(inputbox_set_text) {
    CODE_FRAME("pfl_Script_inputbox_set_text");
    static Scratch scratch_;
    // The two caret positions stay as they are; CleanUpRule clamps them to the length of the new
    // text.
    SetOf(ARG(0), I::InputBoxText, ARG(1));
    Call(scratch_, B::ds_stack_push, self, other, Of(ARG(0), I::InputBoxHistory0), ARG(1));
    // Texts undone earlier no longer follow from the present one, so redo must not bring them
    // back.
    Call(scratch_, B::ds_stack_clear, self, other, Of(ARG(0), I::InputBoxHistory1));
    return result;
}

INPUTBOX_SCRIPT(inputbox_get_text) {
    CODE_FRAME("pfl_Script_inputbox_get_text");
    return Return(result, Of(ARG(0), I::InputBoxText));
}

// inputbox_delete_selection(box): the selected characters removed, both positions at the smaller.
INPUTBOX_SCRIPT(inputbox_delete_selection) {
    CODE_FRAME("pfl_Script_inputbox_delete_selection");
    WITH(ARG(0)) {
        // A position counts the characters before it, and either of the two may be the larger.
        const Local p = Slot(self, I::InputBoxCursorPosition);
        const Local s = Slot(self, I::InputBoxCursorSecondaryPosition);
        if (Ne(p, s)) {
            const Local a = Call(B::min, self, other, p, s);
            const Local b = Call(B::max, self, other, p, s);
            // String functions count characters from 1, hence a + 1. In "hello" with positions 3
            // and 1, two characters go from the second on, which leaves "hlo" and both positions
            // at 1.
            Slot(self, I::InputBoxText) = Call(B::string_delete, self, other, Slot(self, I::InputBoxText), a + 1, b - a);
            Slot(self, I::InputBoxCursorPosition) = a;
            Slot(self, I::InputBoxCursorSecondaryPosition) = a;
        }
    }
    return result;
}

// inputbox_get_selection(box): the selected characters, or the empty text.
INPUTBOX_SCRIPT(inputbox_get_selection) {
    CODE_FRAME("pfl_Script_inputbox_get_selection");
    const Local p = Of(ARG(0), I::InputBoxCursorPosition);
    const Local s = Of(ARG(0), I::InputBoxCursorSecondaryPosition);
    // Equal positions mean that nothing is selected.
    if (!Ne(p, s)) return Return(result, "");
    const Local a = Call(B::min, self, other, p, s);
    const Local b = Call(B::max, self, other, p, s);
    // In "hello" with positions 4 and 1 this copies three characters from the second on, "ell".
    return Return(result, Call(B::string_copy, self, other, Of(ARG(0), I::InputBoxText), a + 1, b - a));
}

INPUTBOX_SCRIPT(inputbox_set_colours) {
    CODE_FRAME("pfl_Script_inputbox_set_colours");
    // The order of this table is the order of the arguments after the box: colour then alpha, for
    // border, background, text, caret, selection and selected text. A change here changes what
    // callers have to pass.
    const int32_t slots[] = {I::InputBoxStrokeColour,         I::InputBoxStrokeAlpha,
                             I::InputBoxFillColour,           I::InputBoxFillAlpha,
                             I::InputBoxFontColour,           I::InputBoxFontAlpha,
                             I::InputBoxCursorColour,         I::InputBoxCursorAlpha,
                             I::InputBoxCursorSelectColour,   I::InputBoxCursorSelectAlpha,
                             I::InputBoxCursorSelectTextColour, I::InputBoxCursorSelectTextAlpha};
    // Argument 0 is the box, so slot k takes argument k + 1; all twelve values are needed.
    for (int32_t k = 0; k < 12; ++k) SetOf(ARG(0), slots[k], ARG(k + 1));
    return result;
}

// The plain getters and setters.
#define INPUTBOX_GETTER(name, slot)                         \
    INPUTBOX_SCRIPT(name) {                                 \
        CODE_FRAME("pfl_Script_" #name);                    \
        return Return(result, Of(ARG(0), slot));            \
    }
#define INPUTBOX_SETTER(name, slot)                         \
    INPUTBOX_SCRIPT(name) {                                 \
        CODE_FRAME("pfl_Script_" #name);                    \
        SetOf(ARG(0), slot, ARG(1));                        \
        return result;                                      \
    }
// The stroke accessors further down concern the border's width; its colour and alpha are set by
// inputbox_set_colours.
INPUTBOX_GETTER(inputbox_get_font, I::InputBoxFont)
INPUTBOX_SETTER(inputbox_set_font, I::InputBoxFont)
INPUTBOX_GETTER(inputbox_get_stroke, I::InputBoxStrokeWidth)
INPUTBOX_SETTER(inputbox_set_stroke, I::InputBoxStrokeWidth)
INPUTBOX_GETTER(inputbox_get_width, I::InputBoxWidth)
INPUTBOX_GETTER(inputbox_get_height, I::InputBoxHeight)
INPUTBOX_GETTER(inputbox_get_margin_x, I::InputBoxOffsetX)
INPUTBOX_GETTER(inputbox_get_margin_y, I::InputBoxOffsetY)

INPUTBOX_SCRIPT(inputbox_set_size) {
    CODE_FRAME("pfl_Script_inputbox_set_size");
    // The scroll is left alone here, as ScrollRule works it out again from the width.
    SetOf(ARG(0), I::InputBoxWidth, ARG(1));
    SetOf(ARG(0), I::InputBoxHeight, ARG(2));
    return result;
}

INPUTBOX_SCRIPT(inputbox_set_margins) {
    CODE_FRAME("pfl_Script_inputbox_set_margins");
    SetOf(ARG(0), I::InputBoxOffsetX, ARG(1));
    SetOf(ARG(0), I::InputBoxOffsetY, ARG(2));
    return result;
}

INPUTBOX_SCRIPT(inputbox_get_x) {
    CODE_FRAME("pfl_Script_inputbox_get_x");
    // The place is a built-in variable of the instance and not part of the box's record, so it is
    // read with BuiltinOf instead of Of.
    return Return(result, BuiltinOf(self, other, ARG(0), V::x));
}

INPUTBOX_SCRIPT(inputbox_get_y) {
    CODE_FRAME("pfl_Script_inputbox_get_y");
    return Return(result, BuiltinOf(self, other, ARG(0), V::y));
}

// inputbox_set_position(box, x, y): a box id that names no instance changes nothing.
INPUTBOX_SCRIPT(inputbox_set_position) {
    CODE_FRAME("pfl_Script_inputbox_set_position");
    const Local x = ARG(1), y = ARG(2);
    WITH(ARG(0)) {
        BuiltinSet(self, V::x, x);
        BuiltinSet(self, V::y, y);
    }
    return result;
}

#undef INPUTBOX_SCRIPT
#undef INPUTBOX_GETTER
#undef INPUTBOX_SETTER
