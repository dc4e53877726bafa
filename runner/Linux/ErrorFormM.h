#pragma once
// The error dialog ("Code Error"): the report with the buttons Abort, Ignore
// (only when the game can continue), Copy and Clear. On Linux it is an SDL2
// message box; Copy and Clear do their work and open the box again.
//
// The box never opens when headless or without a display (without a display
// its text goes to standard error); the caller still logs the report.

#include <cstdint>

struct ErrorForm {
    char* text;           // dialog text (UTF-8, memory-manager block), or null once cleared
    int32_t canContinue;  // 1 shows the Ignore button
};
extern ErrorForm g_ErrorForm;

// Button ids of the dialog.
constexpr int32_t kErrorFormAbort = 3;
constexpr int32_t kErrorFormIgnore = 4;
constexpr int32_t kErrorFormCopy = 1063;
constexpr int32_t kErrorFormClear = 1064;
constexpr const char* kErrorFormCaption = "Code Error";

// Stores a copy of the text and the can-continue flag (the previous text is released).
void ErrorForm_SetText(const char* text, bool canContinue);
// Releases the text.
void ErrorForm_Free();

// Runs the dialog until Abort or Ignore: 1 Abort, 0 Ignore. When no box can be
// shown, or it is closed without a choice: 0 when the game can continue, else 1.
int ErrorForm_Show();

// Seams for tests (and any other front end). The box gets the text to show and
// whether Ignore is offered and returns a button id (anything else: closed).
// The clipboard handler receives the bytes Copy puts on the clipboard.
// Null restores the SDL box and the SDL clipboard.
using ErrorFormBoxHandler = int32_t (*)(const char* shownText, bool canContinue);
using ErrorFormClipboardHandler = void (*)(const char* text);
void ErrorForm_SetHandlers(ErrorFormBoxHandler box, ErrorFormClipboardHandler clipboard);
