// The input box's rules: the record's defaults, the mouse (click, drag,
// double click), the caret's blink, the keys (the last key's table, or every
// key polled), the scroll that keeps the moving end in view, the clean-up of
// the text, the history of texts for undo and redo, the drawing, and the
// release of the stacks and the surface.
//
// Sections: create / mouse and blink / keys by the last key / keys polled /
// scroll, clean-up, history / drawing / release.

#include "InputBox.h"

namespace InputBox {

namespace {

// The record's variables under short names.
Var Text(CInstance* self) { return Slot(self, I::InputBoxText); }
// The fixed end of a selection and the place where text is inserted, counted as characters before
// the caret (0 to the length). The result stands for the slot, so assigning to it changes the
// record.
Var Pos(CInstance* self) { return Slot(self, I::InputBoxCursorPosition); }
// The moving end: dragging and Shift with an arrow change this one alone. Equal to Pos, it means
// that nothing is selected.
Var Sec(CInstance* self) { return Slot(self, I::InputBoxCursorSecondaryPosition); }

Local Length(CInstance* self, CInstance* other) { return Call(B::string_length, self, other, Text(self)); }

// The first n characters of the text, and their width in the current font.
Local FirstWidth(CInstance* self, CInstance* other, const ScriptValue& n) {
    // The width is that of the font set at the moment, so the box's font has to be set before the
    // call.
    return Call(B::string_width, self, other, Call(B::string_copy, self, other, Text(self), 0, n));
}

// The caret position nearest a pixel x of the text as it lies scrolled in the box.
Local PositionAt(CInstance* self, CInstance* other, const ScriptValue& x) {
    // The text begins at the box's x plus the margin, and adding the scroll turns a screen pixel
    // into one of the unscrolled text. With x 100, margin 5, scroll 30 and the mouse at 125, the
    // search looks for 155 in a text starting at 105, 50 pixels in.
    return CallScript(pfl_Script_string_find_position_x, self, other, Text(self),
                      BuiltinGet(self, V::x) + Slot(self, I::InputBoxOffsetX), x + Slot(self, I::InputBoxScroll), 0);
}

Local WordEnds(CInstance* self, CInstance* other, const ScriptValue& pos) {
    // Callers take element 0 as the left end of the word and element 1 as the right end.
    return CallScript(pfl_Script_string_find_word_endpoints, self, other, Text(self), pos);
}

void DeleteSelection(CInstance* self, CInstance* other) {
    // Goes through the library script with the box's own id, so one rule serves both. It adds
    // nothing to the history; the key rules call HistoryRule afterwards.
    CallScript(pfl_Script_inputbox_delete_selection, self, other, SelfId(self));
}

// The selected characters (a the smaller, b the larger position).
Local SelectedText(CInstance* self, CInstance* other) {
    const Local a = Call(B::min, self, other, Pos(self), Sec(self));
    const Local b = Call(B::max, self, other, Pos(self), Sec(self));
    return Call(B::string_copy, self, other, Text(self), a + 1, b - a);
}

}  // namespace

// --- create ---

void Create(CInstance* self, CInstance* other, double fillAlpha, bool withSurface) {
    static Scratch scratch_;
    const Local black = Call(B::make_colour_rgb, self, other, 0, 0, 0);
    const Local white = Call(B::make_colour_rgb, self, other, 255, 255, 255);
    Slot(self, I::InputBoxFillColour) = white;
    Slot(self, I::InputBoxFillAlpha) = fillAlpha;
    Slot(self, I::InputBoxStrokeColour) = white;
    Slot(self, I::InputBoxStrokeAlpha) = 1;
    Slot(self, I::InputBoxStrokeWidth) = 2;
    Slot(self, I::InputBoxFont) = 1;
    Slot(self, I::InputBoxFontColour) = black;
    Slot(self, I::InputBoxFontAlpha) = 1;
    Slot(self, I::InputBoxOffsetX) = 5;
    Slot(self, I::InputBoxOffsetY) = 5;
    Slot(self, I::InputBoxCursorColour) = black;
    Slot(self, I::InputBoxCursorAlpha) = 1;
    Slot(self, I::InputBoxCursorWidth) = 2;
    Slot(self, I::InputBoxCursorFlashSpeed) = 24;
    // The alarm starts at a full period, so BlinkRule turns the caret over on every 24th call at
    // this speed.
    Slot(self, I::InputBoxCursorAlarm) = Slot(self, I::InputBoxCursorFlashSpeed);
    Slot(self, I::InputBoxCursorFlash) = 0;
    Slot(self, I::InputBoxCursorSelectColour) = black;
    Slot(self, I::InputBoxCursorSelectAlpha) = 1;
    Slot(self, I::InputBoxCursorSelectTextColour) = white;
    Slot(self, I::InputBoxCursorSelectTextAlpha) = 1;
    const Local sprite = BuiltinGet(self, V::sprite_index);
    // The size follows the scaled sprite placed in the room; inputbox_create overwrites it with
    // its arguments.
    Slot(self, I::InputBoxWidth) = Call(B::sprite_get_width, self, other, sprite) * BuiltinGet(self, V::image_xscale);
    Slot(self, I::InputBoxHeight) = Call(B::sprite_get_height, self, other, sprite) * BuiltinGet(self, V::image_yscale);
    Slot(self, I::InputBoxActive) = 0;
    Text(self) = "";
    Pos(self) = Length(self, other);
    Sec(self) = Length(self, other);
    Slot(self, I::InputBoxCursorDrag) = 0;
    // -1 means that no first click is waiting for a second one.
    Slot(self, I::InputBoxDoubleClickTimer) = -1;
    Slot(self, I::InputBoxDoubleClickDelay) = 20;
    Slot(self, I::InputBoxDoubleClickX) = BuiltinGet(self, V::mouse_x);
    Slot(self, I::InputBoxScroll) = 0;
    Slot(self, I::InputBoxScrollMaximum) = 0;
    // The surface covers only the area inside the margins, so size and margins must be set before
    // this point. A box 200 wide with margin 5 gets a surface 190 wide.
    if (withSurface)
        Slot(self, I::InputBoxSurface) = Call(B::surface_create, self, other,
                                              Slot(self, I::InputBoxWidth) - Slot(self, I::InputBoxOffsetX) * 2,
                                              Slot(self, I::InputBoxHeight) - Slot(self, I::InputBoxOffsetY) * 2);
    // History0 serves undo and History1 serves redo.
    Slot(self, I::InputBoxHistory0) = Call(B::ds_stack_create, self, other);
    Slot(self, I::InputBoxHistory1) = Call(B::ds_stack_create, self, other);
    // The top of the undo stack stands for the present text. Undo relies on this first entry, as
    // it needs another text beneath the top.
    Call(scratch_, B::ds_stack_push, self, other, Slot(self, I::InputBoxHistory0), Text(self));
}

// --- mouse and blink ---

void BlinkRestart(CInstance* self) {
    // Gives the caret a full visible period, so it does not vanish just after a key or a click.
    Slot(self, I::InputBoxCursorAlarm) = Slot(self, I::InputBoxCursorFlashSpeed);
    Slot(self, I::InputBoxCursorFlash) = 1;
}

void ClickRule(CInstance* self, CInstance* other, bool activationClearsKeys) {
    const Local x = BuiltinGet(self, V::x), y = BuiltinGet(self, V::y);
    const Local mx = BuiltinGet(self, V::mouse_x), my = BuiltinGet(self, V::mouse_y);
    const bool pressed = Cond(Call(B::mouse_check_button_pressed, self, other, 1));
    const bool inside = Cond(CallScript(pfl_Script_in_bounds, self, other, mx, my, x, y,
                                        x + Slot(self, I::InputBoxWidth), y + Slot(self, I::InputBoxHeight)));
    // A press outside deactivates the box; without a press the mouse changes nothing here,
    // wherever it is.
    if (!inside) {
        if (pressed) Slot(self, I::InputBoxActive) = 0;
        return;
    }
    if (!pressed) return;
    // The flag suits the box that acts on the last key. Only the change from inactive to active
    // clears key and character, so that a key hit before the click is not typed into the box,
    // while a click into an active box keeps them.
    if (!activationClearsKeys) {
        Slot(self, I::InputBoxActive) = 1;
    } else if (!Cond(Slot(self, I::InputBoxActive))) {
        Slot(self, I::InputBoxActive) = 1;
        BuiltinSet(self, V::keyboard_lastkey, -1);
        BuiltinSet(self, V::keyboard_lastchar, Local(""));
    }
    // Both positions start at the click; while the button stays down, DragRule moves the second
    // one away from the first.
    Slot(self, I::InputBoxCursorDrag) = 1;
    Pos(self) = PositionAt(self, other, mx);
    Sec(self) = Pos(self);
    BlinkRestart(self);
    // The first press starts the countdown and notes the mouse's x. A press while the countdown
    // still runs is the second click and selects the word.
    if (Eq(Slot(self, I::InputBoxDoubleClickTimer), -1)) {
        Slot(self, I::InputBoxDoubleClickTimer) = Slot(self, I::InputBoxDoubleClickDelay);
        Slot(self, I::InputBoxDoubleClickX) = mx;
    } else {
        const Local ends = WordEnds(self, other, Pos(self));
        Pos(self) = Element(ends, 0);
        Sec(self) = Element(ends, 1);
        // Without this the button, still held, would let DragRule move the word's end to the
        // mouse.
        Slot(self, I::InputBoxCursorDrag) = 0;
        Slot(self, I::InputBoxDoubleClickTimer) = -1;
    }
}

void DragRule(CInstance* self, CInstance* other) {
    // Pos stays as the anchor. The mouse may leave the box while dragging, as no bounds are
    // tested; releasing the button ends the drag.
    if (Cond(Slot(self, I::InputBoxCursorDrag)) && Cond(Call(B::mouse_check_button, self, other, 1)))
        Sec(self) = PositionAt(self, other, BuiltinGet(self, V::mouse_x));
    else
        Slot(self, I::InputBoxCursorDrag) = 0;
}

void DoubleClickCountdown(CInstance* self, CInstance*) {
    // From a delay of 20 the timer is back at -1 after 21 calls, and the next press counts as a
    // first click again.
    if (Gt(Slot(self, I::InputBoxDoubleClickTimer), -1)) Slot(self, I::InputBoxDoubleClickTimer) -= 1;
    // Any sideways move since the first press cancels the double click; vertical movement is not
    // looked at.
    if (Ne(Slot(self, I::InputBoxDoubleClickX), BuiltinGet(self, V::mouse_x)))
        Slot(self, I::InputBoxDoubleClickTimer) = -1;
}

void BlinkRule(CInstance* self) {
    Slot(self, I::InputBoxCursorAlarm) -= 1;
    if (Le(Slot(self, I::InputBoxCursorAlarm), 0)) {
        // Turns 0 into 1 and 1 into 0, then the alarm starts a new period.
        Slot(self, I::InputBoxCursorFlash) = 1 - Local(Slot(self, I::InputBoxCursorFlash));
        Slot(self, I::InputBoxCursorAlarm) = Slot(self, I::InputBoxCursorFlashSpeed);
    }
}

void HistoryRule(CInstance* self, CInstance* other) {
    static Scratch scratch_;
    // Must run after the change, because it is the new text that belongs on top of the undo stack.
    Call(scratch_, B::ds_stack_push, self, other, Slot(self, I::InputBoxHistory0), Text(self));
    // A new edit ends the chain of undone texts, so nothing is left to redo.
    Call(scratch_, B::ds_stack_clear, self, other, Slot(self, I::InputBoxHistory1));
}

bool Typable(CInstance* self, CInstance* other, const ScriptValue& character) {
    // A text that is not exactly one character long is refused before ord looks at it.
    if (!Eq(Call(B::string_length, self, other, character), 1)) return false;
    const double code = Num(Call(B::ord, self, other, character));
    // Codes below 32, such as Tab (9) and Escape (27), and Delete (127) are refused; the space,
    // 32, is the lowest one accepted.
    return code >= 32 && code != 127;
}

Local ClipboardText(CInstance* self, CInstance* other) {
    // Of a clipboard with 300 characters the first 256 remain.
    return Call(B::string_copy, self, other, Call(B::clipboard_get_text, self, other), 1, kPasteLimit);
}

// --- keys by the last key ---

namespace {

// The modifier is Shift minus Control, so both keys together give 0. No key at all would give 0
// too, hence its own value -2.
constexpr int32_t kShiftAlone = 1, kControlAlone = -1, kNoModifier = -2;

// The arrow rule: direction -1 Left, +1 Right.
void ArrowRule(CInstance* self, CInstance* other, int32_t mod, bool selected, int32_t direction) {
    // A plain arrow closes a selection at its left or right end without a further step: with
    // positions 2 and 5, Left gives 2 and Right gives 5.
    if (selected && mod == kNoModifier) {
        const Local end = direction < 0 ? Call(B::min, self, other, Pos(self), Sec(self))
                                        : Call(B::max, self, other, Pos(self), Sec(self));
        Pos(self) = end;
        Sec(self) = end;
        return;
    }
    Local next;
    // Control alone jumps to the end of the word, starting from Pos. Every other case, Shift with
    // Control included, takes one character from Sec and stops at 0 and at the length.
    if (mod == kControlAlone) next = Element(WordEnds(self, other, Pos(self)), direction < 0 ? 0 : 1);
    else next = Call(B::clamp, self, other, Sec(self) + direction, 0, Length(self, other));
    Sec(self) = next;
    // Shift alone leaves the anchor in place, which makes or changes the selection; otherwise both
    // positions move together.
    if (mod != kShiftAlone) Pos(self) = Sec(self);
}

// The deletion rule: Backspace (backwards) or Delete.
void DeletionRule(CInstance* self, CInstance* other, int32_t mod, bool selected, bool backwards) {
    // A selection is removed whatever modifier is held, and the word and character cases apply
    // only without one.
    if (selected) {
        DeleteSelection(self, other);
    } else if (mod == kControlAlone) {
        // Nothing is selected here, so Pos and Sec are equal. With word ends 6 and 11 and the
        // caret at 9, Backspace removes three characters from the seventh on and puts the caret at
        // 6, while Delete removes two from the tenth on and leaves it at 9.
        const Local ends = WordEnds(self, other, Sec(self));
        if (backwards) {
            const Local start = Element(ends, 0);
            Text(self) = Call(B::string_delete, self, other, Text(self), start + 1, Pos(self) - start);
            Pos(self) = start;
            Sec(self) = start;
        } else {
            Text(self) = Call(B::string_delete, self, other, Text(self), Pos(self) + 1, Element(ends, 1) - Pos(self));
        }
    } else if (backwards) {
        // Pos is also the 1-based number of the character left of the caret: at 3 the third
        // character goes and the caret moves to 2. The position is not clamped here, that is left
        // to CleanUpRule.
        Text(self) = Call(B::string_delete, self, other, Text(self), Pos(self), 1);
        Pos(self) -= 1;
        Sec(self) = Pos(self);
    } else {
        // The character right of the caret goes, so the caret keeps its place.
        Text(self) = Call(B::string_delete, self, other, Text(self), Pos(self) + 1, 1);
    }
}

// Undo: the latest text moves to the redo stack and the one beneath it comes back.
bool Undo(CInstance* self, CInstance* other) {
    static Scratch scratch_;
    const Var history = Slot(self, I::InputBoxHistory0);
    // The top is the present text, so at least two entries are needed. Returning false leaves
    // everything as it was, and the callers then treat the key as not handled.
    if (!Gt(Call(B::ds_stack_size, self, other, history), 1)) return false;
    // The top has to be copied to the redo stack before the pop takes it away.
    Call(scratch_, B::ds_stack_push, self, other, Slot(self, I::InputBoxHistory1),
         Call(B::ds_stack_top, self, other, history));
    Call(scratch_, B::ds_stack_pop, self, other, history);
    // Read without popping, so that the top is the present text again. From "a" below "ab", "ab"
    // goes to redo and "a" becomes the text. The caret positions are not restored.
    Text(self) = Call(B::ds_stack_top, self, other, history);
    return true;
}

// Redo: the latest undone text comes back.
bool Redo(CInstance* self, CInstance* other) {
    static Scratch scratch_;
    if (!Gt(Call(B::ds_stack_size, self, other, Slot(self, I::InputBoxHistory1)), 0)) return false;
    const Local t = Call(B::ds_stack_pop, self, other, Slot(self, I::InputBoxHistory1));
    // Pushed directly and not through HistoryRule, which would clear the texts still waiting to be
    // redone.
    Call(scratch_, B::ds_stack_push, self, other, Slot(self, I::InputBoxHistory0), t);
    Text(self) = t;
    return true;
}

// Paste: the selection replaced by the clipboard's text (cut to the paste limit).
void Paste(CInstance* self, CInstance* other, bool selected) {
    // Done first, since it moves both positions to the start of the selection, where the new text
    // has to go.
    if (selected) DeleteSelection(self, other);
    const Local clip = ClipboardText(self, other);
    Text(self) = Call(B::string_insert, self, other, clip, Text(self), Pos(self) + 1);
    // Advances by the length of the cut text, not of the whole clipboard: three characters pasted
    // at 2 put the caret at 5.
    Pos(self) += Call(B::string_length, self, other, clip);
    Sec(self) = Pos(self);
}

// Typing: the selection replaced by the character.
void Type(CInstance* self, CInstance* other, bool selected, const ScriptValue& character) {
    if (selected) DeleteSelection(self, other);
    // string_insert counts from 1, so Pos + 1 places the character directly after the first Pos
    // characters.
    Text(self) = Call(B::string_insert, self, other, character, Text(self), Pos(self) + 1);
    Pos(self) += 1;
    Sec(self) = Pos(self);
}

}  // namespace

void LastKeyRule(CInstance* self, CInstance* other) {
    static Scratch scratch_;
    const Local key = BuiltinGet(self, V::keyboard_lastkey);
    // Returning here skips the reset at the end, so Enter (13) stays in keyboard_lastkey.
    if (!Cond(Slot(self, I::InputBoxActive)) || Eq(key, -1) || Eq(key, 13)) return;
    // Taken once before any rule moves the positions, and handed on to the rules that replace or
    // close a selection.
    bool selected = Ne(Pos(self), Sec(self));
    const bool shift = Cond(Call(B::keyboard_check, self, other, 16));
    const bool control = Cond(Call(B::keyboard_check, self, other, 17));
    const int32_t mod = !shift && !control ? kNoModifier : (shift ? 1 : 0) - (control ? 1 : 0);
    const int32_t code = Int(key);
    // 36 is Home and 35 is End. Both positions move together, so Shift does not extend a selection
    // with these keys.
    if (code == 36 || code == 35) {
        Pos(self) = code == 36 ? Local(0) : Length(self, other);
        Sec(self) = Pos(self);
        BlinkRestart(self);
    } else if (code == 37 || code == 39) {
        ArrowRule(self, other, mod, selected, code == 37 ? -1 : 1);
        BlinkRestart(self);
    } else if (code == 8) {
        // 8 is Backspace; the history entry follows the deletion so that it holds the shortened
        // text.
        DeletionRule(self, other, mod, selected, true);
        BlinkRestart(self);
        HistoryRule(self, other);
    } else if (code == 46) {
        DeletionRule(self, other, mod, selected, false);
        HistoryRule(self, other);
        BlinkRestart(self);
    } else {
        // Stays false when no command took the key, which is then tried as a character.
        bool handled = false;
        if (mod == kControlAlone) {
            // The codes are those of the letters: 65 A selects all, 67 C copies, 86 V pastes, 88 X
            // cuts, 90 Z undoes and 89 Y redoes. Shift held along with Control rules them all out.
            if (code == 65) {
                Pos(self) = 0;
                Sec(self) = Length(self, other);
                selected = true;
                HistoryRule(self, other);
                handled = true;
            } else if (code == 67 && selected) {
                Call(scratch_, B::clipboard_set_text, self, other, SelectedText(self, other));
                BlinkRestart(self);
                handled = true;
            } else if (code == 86 && Cond(Call(B::clipboard_has_text, self, other))) {
                Paste(self, other, selected);
                HistoryRule(self, other);
                BlinkRestart(self);
                handled = true;
            } else if (code == 88 && selected) {
                // The copy must come before the deletion, which makes both positions equal and
                // leaves nothing selected to copy.
                Call(scratch_, B::clipboard_set_text, self, other, SelectedText(self, other));
                DeleteSelection(self, other);
                HistoryRule(self, other);
                BlinkRestart(self);
                handled = true;
            } else if (code == 90 && Undo(self, other)) {
                // Undo and redo are not followed by HistoryRule, as that would push the text once
                // more and empty the redo stack.
                BlinkRestart(self);
                handled = true;
            } else if (code == 89 && Redo(self, other)) {
                handled = true;
            }
        }
        // A control character (Tab, Escape, a Control combination no command took) is never typed.
        const Local character = BuiltinGet(self, V::keyboard_lastchar);
        if (!handled && Typable(self, other, character)) {
            Type(self, other, selected, character);
            HistoryRule(self, other);
            BlinkRestart(self);
        }
    }
    // Both variables keep their values until the next key, so without this reset the same key
    // would act again at every step.
    BuiltinSet(self, V::keyboard_lastkey, -1);
    BuiltinSet(self, V::keyboard_lastchar, Local(""));
}

// --- keys polled ---

void PolledKeys(CInstance* self, CInstance* other) {
    static Scratch scratch_;
    if (!Cond(Slot(self, I::InputBoxActive))) return;
    // True only in the step in which the key goes down, so a held key acts once.
    const auto pressed = [&](int32_t key) { return Cond(Call(B::keyboard_check_pressed, self, other, key)); };
    const bool shift = Cond(Call(B::keyboard_check, self, other, 16));
    const bool control = Cond(Call(B::keyboard_check, self, other, 17));
    bool selected = Ne(Pos(self), Sec(self));
    // Set by the first key that acts, so that later groups are passed over in the same step. Home
    // and End do not set it, and Delete does not ask for it.
    bool handled = false;
    if (pressed(36)) {
        Pos(self) = 0;
        Sec(self) = Pos(self);
    }
    if (pressed(35)) {
        Pos(self) = Length(self, other);
        Sec(self) = Pos(self);
    }
    for (const int32_t direction : {-1, 1}) {
        // Left is looked at first; when both arrows go down in one step, Right is ignored.
        if (handled || !pressed(direction < 0 ? 37 : 39)) continue;
        const int32_t end = direction < 0 ? 0 : 1;
        if (!shift && !control) {
            // As in the arrow rule of the other box, a selection is closed at the end in the
            // arrow's direction, and only without one does the caret step.
            if (selected) {
                Pos(self) = direction < 0 ? Call(B::min, self, other, Pos(self), Sec(self))
                                          : Call(B::max, self, other, Pos(self), Sec(self));
            } else {
                Pos(self) = Call(B::clamp, self, other, Pos(self) + direction, 0, Length(self, other));
            }
            Sec(self) = Pos(self);
        } else if (control && !shift) {
            // Control jumps by a word from the moving end and drops any selection.
            Pos(self) = Element(WordEnds(self, other, Sec(self)), end);
            Sec(self) = Pos(self);
        } else if (shift && !control) {
            // Only the moving end steps, so Pos holds the other end of the selection.
            Sec(self) = Call(B::clamp, self, other, Sec(self) + direction, 0, Length(self, other));
        } else {
            // Shift with Control extends the selection by a word, whereas ArrowRule moves by a
            // single character for the same keys.
            Sec(self) = Element(WordEnds(self, other, Sec(self)), end);
        }
        BlinkRestart(self);
        handled = true;
    }
    if (pressed(46)) {
        // Control makes no difference here: one character goes, not the rest of the word as in
        // DeletionRule.
        if (selected) DeleteSelection(self, other);
        else Text(self) = Call(B::string_delete, self, other, Text(self), Pos(self) + 1, 1);
        HistoryRule(self, other);
        BlinkRestart(self);
        handled = true;
    }
    // Passed over when an arrow or Delete has already acted in this step.
    if (!handled && pressed(8)) {
        if (selected) {
            DeleteSelection(self, other);
        } else {
            Text(self) = Call(B::string_delete, self, other, Text(self), Pos(self), 1);
            Pos(self) -= 1;
            Sec(self) = Pos(self);
        }
        BlinkRestart(self);
        HistoryRule(self, other);
        handled = true;
    }
    if (!handled && control) {
        // An undo with nothing to go back to returns false, and the commands after it are still
        // tried.
        if (!handled && pressed(90)) handled = Undo(self, other);
        if (!handled && pressed(89)) handled = Redo(self, other);
        if (!handled && pressed(65)) {
            Pos(self) = 0;
            Sec(self) = Length(self, other);
            selected = true;
            HistoryRule(self, other);
            handled = true;
        }
        if (!handled && pressed(88) && selected) {
            // Copied before the deletion closes the selection.
            Call(scratch_, B::clipboard_set_text, self, other, SelectedText(self, other));
            DeleteSelection(self, other);
            HistoryRule(self, other);
            handled = true;
        }
        if (!handled && pressed(67) && selected) {
            Call(scratch_, B::clipboard_set_text, self, other, SelectedText(self, other));
            handled = true;
        }
        if (!handled && pressed(86) && Cond(Call(B::clipboard_has_text, self, other))) {
            Paste(self, other, selected);
            HistoryRule(self, other);
            handled = true;
        }
        // While Control is held the step counts as handled even if no command matched, so no
        // character is typed.
        handled = true;
    }
    // A control character is never typed; it stays in keyboard_lastchar like any character not inserted.
    const Local character = BuiltinGet(self, V::keyboard_lastchar);
    // pressed(1) asks for any key going down in this step, so a character left over from earlier
    // is not typed by itself. Enter is left out, and so is "#", which CleanUpRule would remove
    // anyway.
    if (!handled && Typable(self, other, character) && Ne(BuiltinGet(self, V::keyboard_lastkey), 13) &&
        Ne(character, "#") && pressed(1)) {
        Type(self, other, selected, character);
        // Otherwise the next press of a key that yields no character, such as Shift, would type
        // this one again.
        BuiltinSet(self, V::keyboard_lastchar, Local(""));
        HistoryRule(self, other);
        BlinkRestart(self);
    }
}

// --- scroll, clean-up, history ---

void ScrollRule(CInstance* self, CInstance* other) {
    const Local w = Call(B::string_width, self, other, Text(self));
    // The room between the margins. With width 200 and margin 5 it is 190, so a text 250 wide can
    // scroll by at most 60.
    const Local inner = Slot(self, I::InputBoxWidth) - Slot(self, I::InputBoxOffsetX) * 2;
    if (Gt(w, inner)) {
        Slot(self, I::InputBoxScrollMaximum) = w - inner;
    } else {
        Slot(self, I::InputBoxScrollMaximum) = 0;
        Slot(self, I::InputBoxScroll) = 0;
    }
    // A text that fits has its scroll at 0 already and needs no more.
    if (!Ne(Slot(self, I::InputBoxScrollMaximum), 0)) return;
    const Local left = BuiltinGet(self, V::x) + Slot(self, I::InputBoxOffsetX);
    const Local right = BuiltinGet(self, V::x) + Slot(self, I::InputBoxWidth) - Slot(self, I::InputBoxOffsetX);
    // The screen pixel of the moving end under the present scroll. Following Sec and not Pos keeps
    // the end of a growing selection in view.
    const Local cx = left + FirstWidth(self, other, Sec(self)) - Slot(self, I::InputBoxScroll);
    if (Lt(cx, left)) Slot(self, I::InputBoxScroll) -= left - cx;
    // Scrolls just far enough to bring the end to the edge. With left 5, right 195, scroll 0 and
    // 250 pixels of text before the caret, cx is 255, so the scroll becomes 60 and the caret lands
    // on 195.
    if (Gt(cx, right)) Slot(self, I::InputBoxScroll) += cx - right;
    // After a deletion the old scroll may exceed the new maximum; the clamp keeps the end of the
    // text from drifting away from the right margin.
    Slot(self, I::InputBoxScroll) =
        Call(B::clamp, self, other, Slot(self, I::InputBoxScroll), 0, Slot(self, I::InputBoxScrollMaximum));
}

void CleanUpRule(CInstance* self, CInstance* other) {
    const char shiftIn[2] = {'\x0f', '\0'};
    // Afterwards the text has no carriage return, line feed, "#" or character 15, so it stays on
    // one line however it was entered.
    for (const char* removed : {"\r\n", "#", "\r\n", "\r", static_cast<const char*>(shiftIn), "\n"})
        Text(self) = Call(B::string_replace_all, self, other, Text(self), removed, "");
    // Comes after the removals because they shorten the text. It also catches positions left
    // outside by Backspace at the start, by undo and redo, or by a text set from outside.
    Pos(self) = Call(B::clamp, self, other, Pos(self), 0, Length(self, other));
    Sec(self) = Call(B::clamp, self, other, Sec(self), 0, Length(self, other));
}

void HistoryLimit(CInstance* self, CInstance* other) {
    static Scratch scratch_;
    const Var undo = Slot(self, I::InputBoxHistory0);
    const Var redo = Slot(self, I::InputBoxHistory1);
    // One stack with 31 entries is enough to cut back both.
    if (!Gt(Call(B::ds_stack_size, self, other, undo), kHistoryLimit) &&
        !Gt(Call(B::ds_stack_size, self, other, redo), kHistoryLimit))
        return;
    Call(scratch_, B::ds_stack_clear, self, other, undo);
    Call(scratch_, B::ds_stack_clear, self, other, redo);
    // The present text must be the top again, or a later undo would have no text to return to.
    // Right after the cut there is nothing to undo or redo.
    Call(scratch_, B::ds_stack_push, self, other, undo, Text(self));
}

// --- drawing ---

void DrawDirect(CInstance* self, CInstance* other) {
    static Scratch scratch_;
    const Local x = BuiltinGet(self, V::x), y = BuiltinGet(self, V::y);
    const Var scroll = Slot(self, I::InputBoxScroll);
    // 1. the background
    Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxFillColour));
    Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxFillAlpha));
    // The final 0 asks for a filled rectangle instead of an outline.
    Call(scratch_, B::draw_rectangle, self, other, x, y, x + Slot(self, I::InputBoxWidth),
         y + Slot(self, I::InputBoxHeight), 0);
    // 2. the border
    if (Cond(Slot(self, I::InputBoxActive))) {
        // The border appears only while the box is active.
        Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxStrokeColour));
        Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxStrokeAlpha));
        CallScript(pfl_Script_draw_rectangle_width, self, other, x, y, x + Slot(self, I::InputBoxWidth),
                   y + Slot(self, I::InputBoxHeight), Slot(self, I::InputBoxStrokeWidth));
    }
    // 3. the text area
    Call(scratch_, B::draw_set_font, self, other, Slot(self, I::InputBoxFont));
    const Local left = x + Slot(self, I::InputBoxOffsetX);
    const Local top = y + Slot(self, I::InputBoxOffsetY);
    const Local right = x + Slot(self, I::InputBoxWidth) - Slot(self, I::InputBoxOffsetX);
    // 4. the visible slice
    const Local first = CallScript(pfl_Script_string_find_position_x, self, other, Text(self), left - scroll, left, 0);
    // Both searches start from where the scrolled text begins, left - scroll, so the results are
    // positions in the whole text and not in the slice.
    Local last = CallScript(pfl_Script_string_find_position_x, self, other, Text(self), left - scroll, right, 0);
    if (Ne(Slot(self, I::InputBoxScrollMaximum), 0)) last -= 1;
    // Position first has first characters before it, so the slice starts at the next one. With
    // first 3 and 10 found at the right edge of a scrolling text, last becomes 9 and characters 4
    // to 10 are drawn.
    const Local slice = Call(B::string_copy, self, other, Text(self), first + 1, last - first + 1);
    Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxFontColour));
    Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxFontAlpha));
    // The width of the hidden part is added back, so the slice lies exactly where it would within
    // the whole text.
    Call(scratch_, B::draw_text, self, other, left - scroll + FirstWidth(self, other, first), top, slice);
    // 5. the selection or the caret
    if (Cond(Slot(self, I::InputBoxActive))) {
        // A tall letter and one with a descender give a line height that does not depend on the
        // text.
        const Local lineHeight = Call(B::string_height, self, other, "Wp");
        if (Ne(Pos(self), Sec(self))) {
            const Local a = Call(B::min, self, other, Pos(self), Sec(self));
            const Local b = Call(B::max, self, other, Pos(self), Sec(self));
            // The marked area is cut to the space between the margins, as either end of the
            // selection may be scrolled out of view.
            const Local sx1 = Call(B::max, self, other, left + FirstWidth(self, other, a) - scroll, left);
            const Local sx2 = Call(B::min, self, other, left + FirstWidth(self, other, b) - scroll, right);
            Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxCursorSelectColour));
            Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxCursorSelectAlpha));
            Call(scratch_, B::draw_rectangle, self, other, sx1, top, sx2, top + lineHeight, 0);
            Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxCursorSelectTextColour));
            Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxCursorSelectTextAlpha));
            // The first character both selected and visible; c2 below is the one after the last.
            const Local c1 = Call(B::max, self, other, a + 1, first + 1);
            const Local c2 = Call(B::min, self, other, b + 1, last + 1);
            // A selection that reaches the right edge also needs the character at c2. With first
            // 3, last 9, a 5 and b 20, c1 is 6, c2 is 10 and k is 1, so characters 6 to 10 are
            // drawn, ending where the slice ends. With a 2, b 5, first 0 and last 10, k is 0 as
            // long as the edge is not reached, and characters 3 to 5 are drawn.
            const int32_t k = Ge(sx2, right) ? 1 : 0;
            // Drawn a second time over the marked area, since that covers the slice beneath it.
            Call(scratch_, B::draw_text, self, other, sx1, top,
                 Call(B::string_copy, self, other, Text(self), c1, c2 - c1 + k));
        } else if (Cond(Slot(self, I::InputBoxCursorFlash))) {
            Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxCursorColour));
            Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxCursorAlpha));
            // The clamp keeps the caret between the margins even when its position lies outside
            // the visible part.
            const Local cx =
                Call(B::clamp, self, other, left + FirstWidth(self, other, Pos(self)) - scroll, left, right);
            Call(scratch_, B::draw_line_width, self, other, cx, top, cx, top + lineHeight,
                 Slot(self, I::InputBoxCursorWidth));
        }
    }
    // 6.
    Call(scratch_, B::draw_set_alpha, self, other, 1);
}

// --- release ---

void Release(CInstance* self, CInstance* other) {
    static Scratch scratch_;
    for (const int32_t slot : {I::InputBoxHistory0, I::InputBoxHistory1}) {
        // A slot that holds no number, or a negative one, has no stack to free.
        if (!Cond(Call(B::is_real, self, other, Slot(self, slot))) || Lt(Slot(self, slot), 0)) continue;
        Call(scratch_, B::ds_stack_destroy, self, other, Slot(self, slot));
        // Stack ids are handed out again after a destroy, so a kept id could make a later call
        // destroy another owner's stack.
        Slot(self, slot) = -1;
    }
    // The type is tested first because Create fills this slot only for the surface variant. The
    // existence test is needed as well, since surfaces can be lost while the game runs.
    if (Cond(Call(B::is_real, self, other, Slot(self, I::InputBoxSurface))) &&
        Cond(Call(B::surface_exists, self, other, Slot(self, I::InputBoxSurface)))) {
        Call(scratch_, B::surface_free, self, other, Slot(self, I::InputBoxSurface));
        Slot(self, I::InputBoxSurface) = -1;
    }
}

}  // namespace InputBox
