#pragma once
// Window, clipboard and priority built-ins (the Misc family registers them
// under its names), the focus test behind window_has_focus, the splash back
// ends the Interaction family calls. Main thread only. (Constant names are trimmed by
// the constant table itself, which keeps non-ASCII letters at either end.)

#include <cstdint>

#include "Files/Extension/Vexa_Common.h"

// What these built-ins need of the window layer; a null hook gives the default on its line.
struct WindowLinkServices {
    void* (*windowHandle)();               // the main window (SDL_Window*); null: none
    void* (*windowDevice)();               // the graphics device; null: none
    bool (*hasFocus)();                    // the main window has the keyboard focus; null: false
    void (*setTitle)(const char* bytes);   // the caption, bytes as given; null: nothing
};
extern WindowLinkServices g_WindowLinkServices;
void WindowLinkServices_Reset();

// True when the main window has the keyboard focus.
bool Window_HasFocus();

// Splash media are not shown on this platform: each does nothing and answers true.
bool Splash_ShowVideo(const char* file, bool loop);
bool Splash_ShowImage(const char* file, int32_t delay);
bool Splash_ShowText(const char* file, int32_t delay);

// The priority level a set_program_priority argument names (nearest integer, ties to even).
int32_t Priority_Level(const ScriptValue* arg);

VEXA_BUILTIN(F_SetProgramPriority);   // set_program_priority(level)
VEXA_BUILTIN(F_ClipboardHasText);     // clipboard_has_text()
VEXA_BUILTIN(F_ClipboardGetText);     // clipboard_get_text()
VEXA_BUILTIN(F_ClipboardSetText);     // clipboard_set_text(text)
VEXA_BUILTIN(F_WindowHandle);         // window_handle()
VEXA_BUILTIN(F_WindowDevice);         // window_device()
VEXA_BUILTIN(F_SetApplicationTitle);  // set_application_title(text)
