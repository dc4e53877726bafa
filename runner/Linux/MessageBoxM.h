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
