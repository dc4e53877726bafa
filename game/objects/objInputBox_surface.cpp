// objInputBox_surface: the input box that renders its text area into a
// surface of its own, which clips the text exactly at the area's edges. Its
// stacks and its surface are freed when it goes: destroyed, with its room, or
// at the game's end (the three events share one handler).

#include "../scripts/InputBox.h"

using namespace InputBox;

void pfl_Object_objInputBox_surface_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_objInputBox_surface_Create_0");
    Create(self, other, 0.6, true);
}

namespace {

// A surface the size of the text area, as the size variables are now.
Local NewSurface(CInstance* self, CInstance* other) {
    // The offsets are margins on both sides, hence doubled: a box 300 wide with an offset of 5
    // gets a surface 290 wide.
    return Call(B::surface_create, self, other, Slot(self, I::InputBoxWidth) - Slot(self, I::InputBoxOffsetX) * 2,
                Slot(self, I::InputBoxHeight) - Slot(self, I::InputBoxOffsetY) * 2);
}

}  // namespace

// Makes sure of the surface first, then applies the shared editing rules in the same order as
// objInputBoxNoSurface.
void pfl_Object_objInputBox_surface_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_objInputBox_surface_Step_0");
    static Scratch scratch_;
    LINE(1);
    // Text is measured in the current font, so the box's own must be set before any rule that
    // measures.
    Call(scratch_, B::draw_set_font, self, other, Slot(self, I::InputBoxFont));
    LINE(2);
    // Surfaces live in video memory and can be lost at any time, for instance when the window is
    // minimised, so this is checked in every step. An existing surface is kept even if the size
    // variables have changed since.
    if (!Cond(Call(B::surface_exists, self, other, Slot(self, I::InputBoxSurface))))
        Slot(self, I::InputBoxSurface) = NewSurface(self, other);
    LINE(3);
    ClickRule(self, other, true);
    LINE(4);
    DragRule(self, other);
    DoubleClickCountdown(self, other);
    BlinkRule(self);
    LastKeyRule(self, other);
    ScrollRule(self, other);
    CleanUpRule(self, other);
    HistoryLimit(self, other);
}

// Paints the box on the screen, the text and selection into the surface, and the surface over the
// box. Positions are screen coordinates outside the surface target and start at 0, 0 inside it.
void pfl_Object_objInputBox_surface_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_objInputBox_surface_Draw_0");
    static Scratch scratch_;
    const Local x = BuiltinGet(self, V::x), y = BuiltinGet(self, V::y);
    const Var text = Slot(self, I::InputBoxText);
    const Var scroll = Slot(self, I::InputBoxScroll);
    const Var surface = Slot(self, I::InputBoxSurface);
    // Turns a cursor position into pixels: position 2 in "hello" gives the width of "he". It
    // measures in the current font, so it may be called only after the font is set below.
    const auto firstWidth = [&](const ScriptValue& n) {
        return Call(B::string_width, self, other, Call(B::string_copy, self, other, text, 0, n));
    };
    LINE(1);
    Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxFillColour));
    Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxFillAlpha));
    Call(scratch_, B::draw_rectangle, self, other, x, y, x + Slot(self, I::InputBoxWidth),
         y + Slot(self, I::InputBoxHeight), 0);
    LINE(2);
    // The border marks the box that has the focus.
    if (Cond(Slot(self, I::InputBoxActive))) {
        Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxStrokeColour));
        Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxStrokeAlpha));
        CallScript(pfl_Script_draw_rectangle_width, self, other, x, y, x + Slot(self, I::InputBoxWidth),
                   y + Slot(self, I::InputBoxHeight), Slot(self, I::InputBoxStrokeWidth));
    }
    LINE(3);
    Call(scratch_, B::draw_set_font, self, other, Slot(self, I::InputBoxFont));
    // left and top are where the surface lands on the screen; with right they also bound the
    // cursor.
    const Local left = x + Slot(self, I::InputBoxOffsetX);
    const Local top = y + Slot(self, I::InputBoxOffsetY);
    const Local right = x + Slot(self, I::InputBoxWidth) - Slot(self, I::InputBoxOffsetX);
    LINE(4);
    Call(scratch_, B::surface_set_target, self, other, surface);
    // Clears to full transparency. Without it the text of earlier frames would show through, and
    // the fill behind the surface must stay visible.
    Call(scratch_, B::draw_clear_alpha, self, other, 0, 0);
    LINE(5);
    Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxFontColour));
    Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxFontAlpha));
    // Scrolling moves the text left, and whatever falls outside the surface is cut off.
    Call(scratch_, B::draw_text, self, other, -Local(scroll), 0, text);
    LINE(6);
    if (Cond(Slot(self, I::InputBoxActive))) {
        const Var p = Slot(self, I::InputBoxCursorPosition);
        const Var s = Slot(self, I::InputBoxCursorSecondaryPosition);
        const Local lineHeight = Call(B::string_height, self, other, "Wp");
        if (Ne(p, s)) {
            // The two positions can stand in either order, depending on the direction of the
            // selection.
            const Local a = Call(B::min, self, other, p, s);
            const Local b = Call(B::max, self, other, p, s);
            // With scroll 20 and the first 2 and 5 characters 24 and 60 pixels wide, the selection
            // runs from 4 to 40.
            const Local sx1 = firstWidth(a) - scroll;
            const Local sx2 = firstWidth(b) - scroll;
            Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxCursorSelectColour));
            Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxCursorSelectAlpha));
            Call(scratch_, B::draw_rectangle, self, other, sx1, 0, sx2, lineHeight, 0);
            Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxCursorSelectTextColour));
            Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxCursorSelectTextAlpha));
            // The rectangle has covered the selected text, so that part is drawn again in its own
            // colour. String positions count from 1: a = 2 and b = 5 copy characters 3 to 5.
            Call(scratch_, B::draw_text, self, other, sx1, 0, Call(B::string_copy, self, other, text, a + 1, b - a));
        } else {
            // The cursor goes straight to the screen, so at the area's edge the surface does not
            // cut its width. Its x therefore starts from left, and the clamp keeps it within the
            // text area.
            Call(scratch_, B::surface_reset_target, self, other);
            if (Cond(Slot(self, I::InputBoxCursorFlash))) {
                Call(scratch_, B::draw_set_colour, self, other, Slot(self, I::InputBoxCursorColour));
                Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::InputBoxCursorAlpha));
                const Local cx = Call(B::clamp, self, other, left + firstWidth(p) - scroll, left, right);
                Call(scratch_, B::draw_line_width, self, other, cx, top, cx, top + lineHeight,
                     Slot(self, I::InputBoxCursorWidth));
            }
            // Targets the surface again so that the reset below has its match on this path too;
            // what was drawn in it is kept.
            Call(scratch_, B::surface_set_target, self, other, surface);
        }
    }
    LINE(7);
    Call(scratch_, B::surface_reset_target, self, other);
    LINE(8);
    // Must come after the reset, since a surface cannot be drawn onto itself.
    Call(scratch_, B::draw_surface, self, other, surface, left, top);
    LINE(9);
    // Leaves full opacity for whatever is drawn next.
    Call(scratch_, B::draw_set_alpha, self, other, 1);
}

void pfl_Object_objInputBox_surface_Other_3(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_objInputBox_surface_Other_3");
    Release(self, other);
}
