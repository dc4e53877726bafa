#pragma once
// The size of a window as the X server has it (not as SDL reports it), for
// display tests; false where the window is not an X11 one.

struct SDL_Window;

bool DisplayTest_XWindowSize(SDL_Window* window, int* width, int* height);
// Whether a window manager runs on the window's X server (true where the
// window is not an X11 one).
bool DisplayTest_XHasWindowManager(SDL_Window* window);
// Resizes the window behind SDL's back, as a user or a tool such as xdotool
// does; false where the window is not an X11 one.
bool DisplayTest_XResizeWindow(SDL_Window* window, int width, int height);
// The colour (0xRRGGBB) of a pixel of the window as the X server shows it;
// false where the window is not an X11 one or the pixel cannot be read.
bool DisplayTest_XWindowPixel(SDL_Window* window, int x, int y, unsigned long* rgb);
