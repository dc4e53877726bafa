#pragma once
// Message boxes over SDL2. With -headless, or when no display is available,
// the text goes to standard error instead: a run never blocks on a dialog
// nobody can see.

#include <cstdint>

// True when a window system is reachable (an X11 or Wayland display is named).
bool Platform_HasDisplay();

// An informational box with an OK button.
void Platform_MessageBox(const char* title, const char* text);

// A box with the given buttons; returns the index of the chosen button, or
// `fallback` when no box could be shown (headless, no display, failure).
int Platform_MessageBoxChoice(const char* title, const char* text, const char* const* buttons,
                              int buttonCount, int fallback);

// Where a box that can be shown goes (one that cannot, headless or without a
// display, goes to standard error first). The handler gets what the box would
// show and returns the chosen button's index, or `fallback` when closed
// without a choice; an informational box has the one button "OK". Null, the
// default, shows the SDL box; a test installs its own to read the text and
// answer without a window.
using PlatformMessageBoxHandler = int (*)(const char* title, const char* text, const char* const* buttons,
                                          int buttonCount, int fallback);
void Platform_SetMessageBoxHandler(PlatformMessageBoxHandler handler);
