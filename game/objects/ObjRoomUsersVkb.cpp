// ObjRoomUsersVkb: a player name typed with the mouse on a keyboard that the
// game draws: it slides up when the room starts; its keys are drawn and
// hit-tested every Draw; "Go" leaves, and the room's end hands the name on.

#include "../scripts/Menus.h"

using namespace Menus;

namespace {

constexpr int32_t kPages = 3;
// Indexes 0 to 25 are letters or symbols, 26 is a blank on the letter page and a real symbol on
// the other two, and 27 and 28 label the two special keys.
constexpr int32_t kKeysPerPage = 29;
// Both labels sit at the same place on every page, past the indexes 0 to 26 that the key loop in
// Draw walks; a label inserted before them would shift both.
constexpr int32_t kShiftKey = 27, kPageKey = 28;
// Applied in Draw after the keys have been handled, so a longer name is cut before it is shown.
constexpr int32_t kMaxNameLength = 14;
// Steps the shift key may stay busy before it locks.
constexpr int32_t kShiftLockSteps = 60;
// Steps between two deletions while backspace is held.
constexpr int32_t kBackspaceRepeat = 8;
// The size of the digits drawn in the corners of the letter keys, portrait.
constexpr double kDigitScalePortrait = 0.5;

// Labels of the three pages (letters, symbols, more symbols).
const char* const kKeymap[kPages][kKeysPerPage] = {
    {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "a", "s", "d", "f", "g", "h", "j", "k", "l", "z", "x", "c", "v",
     "b", "n", "m", " ", "SHIFT", "?123"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "@", "\\#", "$", "%", "&", "*", "-", "+", "(", ")", "!", "\"",
     "'", ":", ";", "/", "?", "=\\<", "ABC"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "{", "}", "Ç", "£", "º", "^", "_", "=", "[", "]", "¬", "®", "©",
     "¶", "\\", "<", ">", "?+%", "ABC"}};

// Pages lie 32000 apart in one flat index, and Create writes with the same formula: page 1, key 27
// is element 32027.
Local Label(CInstance* self, int32_t page, int32_t index) {
    return Element(Slot(self, I::keymap), page * 32000 + index);
}

// Shades a key row by its place in the whole panel, so the gradient runs on from row to row. With
// key_h a quarter of height, the second row gets am_a 0.25 and am_b 0.5. It reads cy, ry, height,
// key_h and both key_grad colours, so Draw must set these first and call it again whenever cy
// moves to a new row.
void RowColours(CInstance* self, CInstance* other) {
    const Local top = Local(Slot(self, I::cy)) - Slot(self, I::ry);
    Slot(self, I::am_a) = top / Slot(self, I::height);
    Slot(self, I::am_b) = (top + Slot(self, I::key_h)) / Slot(self, I::height);
    Slot(self, I::start_col) =
        Call(B::merge_color, self, other, Slot(self, I::key_grad_a), Slot(self, I::key_grad_b), Slot(self, I::am_a));
    Slot(self, I::end_col) =
        Call(B::merge_color, self, other, Slot(self, I::key_grad_a), Slot(self, I::key_grad_b), Slot(self, I::am_b));
}

// Draws one key and returns its state. The callers here take -1 as idle, act on 2 for shift, page
// change and one-shot capitals, on 1 for backspace and on 0 for "Go". Keys that stand for a
// character pass 1 as the last argument, the special keys 0.
template <typename... A>
Local Key(CInstance* self, CInstance* other, const A&... a) {
    return CallScript(pfl_Script_key_button, self, other, a...);
}

}  // namespace

void pfl_Object_ObjRoomUsersVkb_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersVkb_Create_0");
    CallScript(pfl_Script_adjust_view, self, other);
    // The name entered so far (see the typed entry's Create), not the current player's again.
    Slot(self, I::_KeyString) = Global(G::NewPlayerName);
    // Starts at the idle value, because 0 is what Draw reads as "Go".
    Slot(self, I::_KeyEnterPressed) = -1;
    Slot(self, I::global_dpi) = CallScript(pfl_Script_dpi, self, other);
    Slot(self, I::highlight_a) = Call(B::make_colour_rgb, self, other, 0, 180, 255);
    Slot(self, I::highlight_b) = Call(B::make_colour_rgb, self, other, 0, 150, 200);
    // Taken from the longer side, so turning the screen keeps the keyboard's height: 1280 by 720
    // and 720 by 1280 both give 512.
    Slot(self, I::height) = Call(B::max, self, other, Global(G::display_w), Global(G::display_h)) * 0.4;
    // y_offset is the panel's bottom edge. One height below the screen puts its top edge exactly
    // at the lower border, so the slide starts out of sight.
    Slot(self, I::y_offset) = Local(Global(G::display_h)) + Slot(self, I::height);
    Slot(self, I::fase) = 0;
    Slot(self, I::ease_fase) = 0;
    // 1 while the slide-in runs; Step sets it to 0 at the end.
    Slot(self, I::to) = 1;
    Slot(self, I::shown_keys) = 0;
    // 0 is lower case, 1 capitals for one key, 2 capitals locked.
    Slot(self, I::mayus) = 0;
    Slot(self, I::mayus_hold) = 0;
    // Set to 1 for a single turn of Draw's key loop, the one in which shift and backspace are
    // drawn beside the third row.
    Slot(self, I::fline) = 0;
    for (int32_t page = 0; page < kPages; ++page)
        for (int32_t index = 0; index < kKeysPerPage; ++index)
            SetElement(Slot(self, I::keymap), page * 32000 + index, kKeymap[page][index]);
    BuiltinSet(self, V::depth, 0);
}

// The slide-in.
void pfl_Object_ObjRoomUsersVkb_Step_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersVkb_Step_0");
    LINE(1);
    CallScript(pfl_Script_adjust_view, self, other);
    // Position and height are worked out anew in every step, so a changed display size is followed
    // even after the slide has ended. While the slide runs, the value set here is overwritten
    // below.
    Slot(self, I::y_offset) = Global(G::display_h);
    Slot(self, I::height) = Call(B::max, self, other, Global(G::display_w), Global(G::display_h)) * 0.4;
    LINE(2);
    if (Ne(Slot(self, I::to), 0)) {
        // At 0.04 a step the slide takes about 25 steps.
        Slot(self, I::fase) += Local(Slot(self, I::to)) * 0.04;
        Slot(self, I::ease_fase) = CallScript(pfl_Script_get_ease, self, other, Slot(self, I::fase), Local(Slot(self, I::to)) * -3);
        // With ease_fase 0.25, height 512 and a display 720 high, the bottom edge lies at 0.75 *
        // 512 + 720 = 1104; at ease_fase 1 it rests on 720.
        Slot(self, I::y_offset) = (Local(1) - Slot(self, I::ease_fase)) * Slot(self, I::height) + Global(G::display_h);
    }
    LINE(3);
    // fase overshoots 1 before the slide stops, so the end values are set exactly. ease_fase
    // matters most, since Draw also uses it as the opacity.
    if (Gt(Slot(self, I::fase), 1) && Eq(Slot(self, I::to), 1)) {
        Slot(self, I::to) = 0;
        Slot(self, I::fase) = 1;
        Slot(self, I::ease_fase) = 1;
        Slot(self, I::y_offset) = Global(G::display_h);
    }
}

// Drawing and input are one pass: each key is tested as it is drawn, and the results kept in the
// slots are acted on after the loop. Skipping a Draw therefore also skips its input.
void pfl_Object_ObjRoomUsersVkb_Draw_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersVkb_Draw_0");
    static Scratch scratch_;
    LINE(1);
    Call(scratch_, B::draw_set_font, self, other, Tessarin::Font::FontLarge);
    Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::ease_fase));
    Call(scratch_, B::draw_set_halign, self, other, 1);
    Call(scratch_, B::draw_set_valign, self, other, 1);
    LINE(2);
    // These two must be set before the first RowColours call, which blends between them.
    Slot(self, I::key_grad_a) = Call(B::make_colour_rgb, self, other, 100, 100, 100);
    Slot(self, I::key_grad_b) = Call(B::make_colour_rgb, self, other, 70, 70, 70);
    Slot(self, I::gradient_a) = Call(B::make_colour_rgb, self, other, 40, 40, 40);
    Slot(self, I::gradient_b) = Call(B::make_colour_rgb, self, other, 0, 0, 0);
    const Local displayW = Global(G::display_w);
    // The first two colours belong to the top corners and the last two to the bottom ones, so the
    // panel darkens downwards. The 2 extra pixels carry it past the screen's edges.
    Call(scratch_, B::draw_rectangle_color, self, other, -2, Local(Slot(self, I::y_offset)) - Slot(self, I::height),
         displayW + 2, Local(Slot(self, I::y_offset)) + 2, Slot(self, I::gradient_a), Slot(self, I::gradient_a),
         Slot(self, I::gradient_b), Slot(self, I::gradient_b), 0);
    LINE(3);
    // Four rows of keys fill the height and ten cells the width.
    Slot(self, I::key_h) = Local(Slot(self, I::height)) * 0.25;
    Slot(self, I::key_w) = displayW / 10;
    Slot(self, I::ry) = Local(Slot(self, I::y_offset)) - Slot(self, I::height);
    Slot(self, I::cy) = Slot(self, I::ry);
    Slot(self, I::cx) = 0;
    const Local kw = Slot(self, I::key_w), kh = Slot(self, I::key_h);
    // Key faces are smaller than their cells, which leaves the gaps: cells 128 wide and 128 high
    // give a wide key of 182 and a face height of 112.
    const Local wide = kw * 1.5 - 10, faceH = kh - 16;
    // Held for the whole frame, so a page change made below shows in the next Draw and labels of
    // two pages are not mixed.
    const int32_t page = Int(Slot(self, I::shown_keys));
    const Local grey = Slot(self, I::gradient_a);
    LINE(4);
    // cx and cy walk from cell to cell. The letter page breaks into rows of 10, 9 and 7 keys, the
    // symbol pages into 10, 10 and 7. Turn 26 draws no letter but is still needed, because it adds
    // the bottom row.
    for (int32_t i = 0; i <= 26; ++i) {
        Slot(self, I::i) = i;
        const Local cx = Slot(self, I::cx), cy = Slot(self, I::cy);
        RowColours(self, other);
        if (page != 0 || i < 26) {
            const Local label = Label(self, page, i);
            if (Ne(Slot(self, I::mayus), 0)) {
                Slot(self, I::k) = Key(self, other, cx + 5, cy + 7, kw - 10, faceH, Call(B::string_upper, self, other, label),
                                       Slot(self, I::start_col), Slot(self, I::end_col), 1);
                // One-shot capitals end with the first key that returns 2; a locked 2 stays. The
                // slot is read again for each key, so the keys after it in this frame are already
                // lower case.
                if (Eq(Slot(self, I::mayus), 1) && Eq(Slot(self, I::k), 2)) Slot(self, I::mayus) = 0;
            } else {
                Key(self, other, cx + 5, cy + 7, kw - 10, faceH, label, Slot(self, I::start_col), Slot(self, I::end_col), 1);
            }
        }
        // The top letter row also shows the digits, borrowed from the first ten labels of page 1:
        // "q" gets "1" and "p" gets "0".
        if (page == 0 && i < 10) {
            Call(scratch_, B::draw_set_halign, self, other, 2);
            Call(scratch_, B::draw_set_valign, self, other, 0);
            // Small in the key's corner: the portrait keys are too narrow for two labels of one size.
            const Local scale = Layout(1, kDigitScalePortrait);
            Call(scratch_, B::draw_text_transformed_colour, self, other, cx + kw - 10, cy + 8, Label(self, 1, i), scale,
                 scale, 0, 0, 0, 0, 0, Local(Slot(self, I::ease_fase)) * 0.8);
            // Back to the centring chosen before the loop, for the keys still to come.
            Call(scratch_, B::draw_set_halign, self, other, 1);
            Call(scratch_, B::draw_set_valign, self, other, 1);
            Call(scratch_, B::draw_set_alpha, self, other, Slot(self, I::ease_fase));
        }
        // True on the first key of the third row, index 19 for letters and 20 for symbols, when cy
        // already points at that row. Shift and backspace take 1.5 cells each, which with seven
        // keys between them makes ten.
        if (Eq(Slot(self, I::fline), 1)) {
            Slot(self, I::key_mayus) = Key(self, other, 5, cy + 7, wide, faceH, Label(self, page, kShiftKey), grey, grey, 0);
            Slot(self, I::key_back) = Key(self, other, displayW - kw * 1.5 + 5, cy + 7, wide, faceH, "BACKSPACE", grey, grey, 0);
            // mayus itself is the sprite's frame number, and the picture is left out while the key
            // is in use.
            if (page == 0 && Eq(Slot(self, I::key_mayus), -1))
                Call(scratch_, B::draw_sprite, self, other, Spr::mayus_spr, Slot(self, I::mayus), kw * 0.75, cy + 7 + kh - 26);
        }
        Slot(self, I::fline) = 0;
        if (i == 9) {
            Slot(self, I::cy) += kh;
            // Nine letters are centred under ten by half a cell on each side.
            Slot(self, I::cx) = page == 0 ? Local(kw * 0.5) : Local(0);
        } else if ((page == 0 && i == 18) || (page != 0 && i == 19)) {
            Slot(self, I::cy) += kh;
            // Leaves room for the shift key, which the next turn draws.
            Slot(self, I::cx) = kw * 1.5;
            Slot(self, I::fline) = 1;
        } else {
            Slot(self, I::cx) += kw;
        }
        if (i == 26) {
            Slot(self, I::cy) += kh;
            // The last row has its own place in the gradient, so the colours are computed again
            // after cy has moved.
            RowColours(self, other);
            const Local y = Local(Slot(self, I::cy)) + 7;
            // The bottom row also adds up to ten cells: 1.5, 1, 5, 1 and 1.5.
            Slot(self, I::key_change) = Key(self, other, 5, y, wide, faceH, Label(self, page, kPageKey), grey, grey, 0);
            Key(self, other, kw * 1.5 + 5, y, kw - 10, faceH, ",", grey, grey, 1);
            Key(self, other, kw * 2.5 + 5, y, kw * 5 - 10, faceH, " ", Slot(self, I::start_col), Slot(self, I::end_col), 1);
            Key(self, other, displayW - kw * 2.5 + 5, y, kw - 10, faceH, ".", grey, grey, 1);
            Slot(self, I::_KeyEnterPressed) = Key(self, other, displayW - kw * 1.5 + 5, y, wide, faceH, "Go",
                                                  Slot(self, I::highlight_a), Slot(self, I::highlight_b), 0);
        }
    }
    LINE(5);
    if (Eq(Slot(self, I::key_mayus), 2)) {
        // On the letter page shift switches capitals on, or off from either 1 or 2. On the symbol
        // pages the same key swaps pages 1 and 2.
        if (page == 0) Slot(self, I::mayus) = Eq(Slot(self, I::mayus), 0) ? 1 : 0;
        else Slot(self, I::shown_keys) = page == 1 ? 2 : 1;
    }
    // Must follow the toggle above. When a long hold ends with result 2, the toggle has just
    // cleared the lock, but mayus_hold is still above the limit and this line sets 2 again. The
    // count drops to 0 only in a later, idle frame.
    if (Gt(Slot(self, I::mayus_hold), kShiftLockSteps)) Slot(self, I::mayus) = 2;
    if (Ne(Slot(self, I::key_mayus), -1)) Slot(self, I::mayus_hold) += 1;
    else Slot(self, I::mayus_hold) = 0;
    if (Eq(Slot(self, I::key_change), 2)) {
        // 0 goes to 1, while 1 and 2 both go back to 0, so the third page is reached through the
        // shift key alone.
        Slot(self, I::shown_keys) += 1;
        if (Gt(Slot(self, I::shown_keys), 1)) Slot(self, I::shown_keys) = 0;
    }
    LINE(6);
    // Only starts the deleting; Alarm 1 removes the character and keeps itself going while the key
    // is held.
    if (Eq(Slot(self, I::key_back), 1)) BuiltinSet(self, V::alarm, 1, 1);
    LINE(7);
    if (Gt(Call(B::string_length, self, other, Slot(self, I::_KeyString)), kMaxNameLength))
        Slot(self, I::_KeyString) = Call(B::string_copy, self, other, Slot(self, I::_KeyString), 1, kMaxNameLength);
    LINE(8);
    Call(scratch_, B::draw_set_halign, self, other, 0);
    Call(scratch_, B::draw_set_valign, self, other, 0);
    const double tx = 32, tw = 286;
    // The first value is for landscape, the second for portrait.
    const Local ty = Layout(30, 36);
    Call(scratch_, B::draw_set_colour, self, other, 65280);
    // The prompt and the name stand on one line whose 36 pixels (the large
    // font) lie inside the field's 44: drawn above its top, the name crossed it.
    Call(scratch_, B::draw_text, self, other, tx, ty, Global(G::TextMenuUsersEnterYourName));
    Call(scratch_, B::draw_set_colour, self, other, 0x808080);
    // The field is filled first and outlined second, from x 314 to 612; the name then starts 6
    // pixels inside it.
    Call(scratch_, B::draw_rectangle, self, other, tx + tw - 4, ty - 4, tx + tw + 294, ty + 40, 0);
    Call(scratch_, B::draw_set_colour, self, other, 65280);
    Call(scratch_, B::draw_rectangle, self, other, tx + tw - 4, ty - 4, tx + tw + 294, ty + 40, 1);
    Call(scratch_, B::draw_set_colour, self, other, 0);
    Call(scratch_, B::draw_text, self, other, tx + tw + 2, ty, Slot(self, I::_KeyString));
    LINE(9);
    CallScript(pfl_Script_SetDefaultAlignment, self, other);
    LINE(10);
    // The question is asked only when "Go" reports 0, since && stops before it otherwise. A true
    // answer keeps the player in this room; false leaves, and the room's end passes the name on.
    if (Eq(Slot(self, I::_KeyEnterPressed), 0) && !UsersAskBeforeReplacing(self, other, Slot(self, I::_KeyString)))
        CallScript(pfl_Script_RoomGoto, self, other, R::RoomMainMenu);
}

// Backspace: one character now, one more every 8 steps while the key is held.
void pfl_Object_ObjRoomUsersVkb_Alarm_1(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersVkb_Alarm_1");
    // Reads the state the last Draw stored. Returning without setting the alarm again is what ends
    // the repeat.
    if (Eq(Slot(self, I::key_back), -1)) return;
    const Local text = Slot(self, I::_KeyString);
    // Copies all but the last character: of "abcd", length 4, the first 3 remain.
    Slot(self, I::_KeyString) = Call(B::string_copy, self, other, text, 1, Call(B::string_length, self, other, text) - 1);
    BuiltinSet(self, V::alarm, kBackspaceRepeat, 1);
}

// Room end: the name, without the blanks around it, is handed on.
void pfl_Object_ObjRoomUsersVkb_Other_5(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomUsersVkb_Other_5");
    // Runs however the room is left, not just through "Go". Create reads the same global, so a
    // later visit starts with this name.
    Global(G::NewPlayerName) = CallScript(pfl_Script_GetTrimText, self, other, Slot(self, I::_KeyString));
    CallScript(pfl_Script_PlaySoundLo, self, other, S::SndButtonClick);
}

void pfl_Object_ObjRoomUsersVkb_Destroy_0(CInstance* self, CInstance*) {
    CODE_FRAME("pfl_Object_ObjRoomUsersVkb_Destroy_0");
    Slot(self, I::keymap) = 0;
}

// No action: the screen takes no physical keyboard input.
void pfl_Object_ObjRoomUsersVkb_KeyPress_1(CInstance*, CInstance*) {
    CODE_FRAME("pfl_Object_ObjRoomUsersVkb_KeyPress_1");
}
