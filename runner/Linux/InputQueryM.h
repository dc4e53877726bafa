#pragma once
// The modeless dialogs of the asynchronous built-ins (get_string_async,
// get_integer_async, show_question_async, show_message_async,
// get_login_async) on this platform: the runner's dialog panel drawn over
// every frame of the running game, one at a time, while the steps go on.
//
// While a dialog is open it has the keyboard, as a dialog window with the
// focus would: key presses and typed text reach it and not the game (key
// releases still reach the game, so nothing held stays down). Typing edits
// the field, Backspace removes the last character, Tab moves between a
// login's two fields; Enter answers OK (Yes), Escape Cancel (No). A message
// closes only with Enter, a question also with Y and N. The answer completes
// the request at once; the next queued dialog opens after its "Dialog"
// event ran. A modal dialog (get_string) keeps its keys to itself and never
// answers the open one.
//
// Headless or without a device nothing can be shown: the request is answered
// by the blocking fallback as it always was (cancelled; a message OK).
// Main thread only.

#include <SDL.h>

#include <cstdint>

#include "Files/Extension/Vexa_Dialogs.h"
#include "Files/Graphics/Graphics_TextDialog.h"

// The opener of the asynchronous dialogs (InputQuery_SetOpener).
void InputQueryM_Open(int32_t id, DialogKind kind, const char* first, const char* second, const char* third);
// A window event: true when the open dialog took it.
bool InputQueryM_HandleSdlEvent(const SDL_Event& event);
// Draws the open dialog over the frame (the end of each frame).
void InputQueryM_Draw();

// The dialog on screen, or null; the request it answers.
const TextDialog* InputQueryM_Shown();
int32_t InputQueryM_ShownId();
