#pragma once
// The runner's own text-entry dialog, behind the input built-ins: a panel
// drawn over the window with the caption, the prompt, the text being typed
// with a caret, and a line naming the keys. Typing edits the text through the
// input layer's keyboard string (so backspace and key repeat work as they do
// for games); Enter accepts, Escape cancels. The dialog is modal: it runs
// frames of its own until it is answered, and it is never shown when the run
// is headless or has no device (the answer is then "cancelled").
//
// The pieces are public so that the logic and the drawing can be checked on
// their own: open, one frame of input, the layout, the drawing, the loop.
// Main thread only.

#include <cstdint>
#include <string>

enum TextDialogState : int32_t {
    TEXT_DIALOG_OPEN = 0,
    TEXT_DIALOG_ACCEPTED = 1,
    TEXT_DIALOG_CANCELLED = 2,
};

struct TextDialog {
    std::string caption;
    std::string prompt;
    std::string text;  // UTF-8, one line
    TextDialogState state = TEXT_DIALOG_OPEN;
    int32_t frames = 0;  // frames drawn so far; the caret blinks by them
};

// The longest text, in the keyboard string's UTF-16 units: typing past it is
// ignored (the keyboard string itself would start over further on).
constexpr int32_t kTextDialogMaxUnits = 1000;

// The dialog's rectangles in window pixels (left, top, right, bottom).
struct TextDialogRect {
    float left, top, right, bottom;
};
struct TextDialogLayout {
    TextDialogRect panel;  // the whole dialog, centred in the window
    TextDialogRect title;  // the caption's bar along its top
    TextDialogRect field;  // the box the text is typed into
    float promptX, promptY;
    float hintX, hintY;
};
TextDialogLayout TextDialog_Layout(int32_t windowWidth, int32_t windowHeight);

// Null texts count as empty. The keyboard string becomes the preset (cut to
// kTextDialogMaxUnits) and the keys are released.
void TextDialog_Open(TextDialog* dialog, const char* caption, const char* prompt, const char* preset);
// One frame of input, after the input layer's update: the text follows the
// keyboard string; Enter accepts, Escape cancels (Escape wins when both came).
void TextDialog_Update(TextDialog* dialog);
// The dialog over a window of that size, in window pixels: the caller has set
// the viewport and a projection of the window.
void TextDialog_Draw(const TextDialog& dialog, int32_t windowWidth, int32_t windowHeight);

// The modal dialog: frames of its own (inside the frame being drawn, when a
// scene is open, on the back buffer) until it is answered or the run is asked
// to stop. True with the text when it was accepted. Afterwards the input it
// consumed is cleared and the game's keyboard string is as it was.
bool TextDialog_Run(const char* caption, const char* prompt, const char* preset, std::string* answer);
