#pragma once
// The main window's connection to the X server. When the server goes away
// (the session ends, the display crashes) Xlib would end the process from
// inside whichever call noticed it, with threads still running and nothing
// shut down. Here the loss is recorded instead (QuitRequestM.h): the call
// returns with a failure, the window is let go without a word to the server,
// and the run ends through the normal shutdown at the next message pump.

struct SDL_Window;

// Watches the connection of the window's display; onLost runs once, on the
// thread that noticed the loss (the main thread: only it talks to the server),
// and must forget the window without destroying it. Installs Xlib's I/O error
// handler on first use. Nothing happens for a window of another video driver.
void GR_DisplayConnection_Watch(SDL_Window* window, void (*onLost)());
