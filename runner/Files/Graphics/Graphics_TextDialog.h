#pragma once
// The runner's own text-entry dialog, behind the input built-ins: a panel
// drawn over the window with the caption, the prompt, the text being typed
// with a caret, and a line naming the keys. Typing edits the text through the
// input layer's keyboard string (so backspace and key repeat work as they do
// for games); Enter accepts, Escape cancels. The dialog is modal: it runs
// frames of its own until it is answered, and it is never shown when the run
// is headless or has no device (the answer is then "cancelled").
//
// The same panel shows the modeless dialogs of the asynchronous built-ins
// (a question, a message, a user name and password), drawn over each frame of
// the running game by the window layer, which feeds them their keys.
//
// The pieces are public so that the logic and the drawing can be checked on
// their own: open, one frame of input, the layout, the drawing, the loop.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

// What the panel asks for.
enum TextDialogKind : int32_t {
    TEXT_DIALOG_INPUT = 0,     // the prompt and one line of text
    TEXT_DIALOG_QUESTION = 1,  // the prompt; Yes or No
    TEXT_DIALOG_MESSAGE = 2,   // the prompt; OK
    TEXT_DIALOG_LOGIN = 3,     // a user name and a password (shown as '*')
};

enum TextDialogState : int32_t {
    TEXT_DIALOG_OPEN = 0,
    TEXT_DIALOG_ACCEPTED = 1,
    TEXT_DIALOG_CANCELLED = 2,
};

struct TextDialog {
    std::string caption;
    std::string prompt;
    std::string text;  // UTF-8, one line; a login's user name
    TextDialogState state = TEXT_DIALOG_OPEN;
    int32_t frames = 0;  // frames drawn so far; the caret blinks by them
    TextDialogKind kind = TEXT_DIALOG_INPUT;
    std::string password;  // a login's password, UTF-8
    int32_t focus = 0;     // a login's field being typed into: 0 the user name, 1 the password
};

// The longest text, in the keyboard string's UTF-16 units: typing past it is
// ignored (the keyboard string itself would start over further on).
constexpr int32_t kTextDialogMaxUnits = 1000;

// The dialog's rectangles in window pixels (left, top, right, bottom).
struct TextDialogRect {
    float left, top, right, bottom;
};
struct TextDialogLayout {
    TextDialogRect panel;   // the whole dialog, centred in the window
    TextDialogRect title;   // the caption's bar along its top
    TextDialogRect field;   // the box the text (a login's user name) is typed into
    TextDialogRect field2;  // a login's password box (empty for the other kinds)
    float promptX, promptY;
    float label2Y;          // a login's "Password" line
    float hintX, hintY;
};
// A prompt of several lines makes the panel taller by the lines past the
// first, and moves what lies below the prompt down by as much.
TextDialogLayout TextDialog_Layout(int32_t windowWidth, int32_t windowHeight,
                                   TextDialogKind kind = TEXT_DIALOG_INPUT, int32_t promptLines = 1);
// The height of one prompt line, in window pixels.
constexpr float kTextDialogPromptLineHeight = 16.0f;

// The prompt as the lines it is drawn in, measured in the debug font: broken
// at its line breaks and, where a line is wider than `width`, after the last
// space that fits (or else the last character that fits); at most
// `maxLines` lines (the rest is not shown), at least one.
std::vector<std::string> TextDialog_PromptLines(const std::string& prompt, float width, int32_t maxLines);

// Null texts count as empty. The keyboard string becomes the preset (cut to
// kTextDialogMaxUnits) and the keys are released.
void TextDialog_Open(TextDialog* dialog, const char* caption, const char* prompt, const char* preset);
// One frame of input, after the input layer's update: the text follows the
// keyboard string; Enter accepts, Escape cancels (Escape wins when both came).
void TextDialog_Update(TextDialog* dialog);
// The dialog over a window of that size, in window pixels: the caller has set
// the viewport and a projection of the window.
void TextDialog_Draw(const TextDialog& dialog, int32_t windowWidth, int32_t windowHeight);

// The dialog over the frame being drawn (a scene is open): on the back
// buffer in window pixels, the frame's targets, transforms and drawing
// settings given back afterwards. Nothing without a device or a scene.
void TextDialog_DrawOverFrame(const TextDialog& dialog);

// True while the modal dialog runs its frames (its keys are its own).
bool TextDialog_ModalOpen();

// The modal dialog: frames of its own (inside the frame being drawn, when a
// scene is open, on the back buffer) until it is answered or the run is asked
// to stop. True with the text when it was accepted. Afterwards the input it
// consumed is cleared and the game's keyboard string is as it was.
bool TextDialog_Run(const char* caption, const char* prompt, const char* preset, std::string* answer);
