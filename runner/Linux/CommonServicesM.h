#pragma once
// The platform services the runner starts before anything else and stops
// last: SDL's event queue and the message pump that drains it.
//
// Until a window exists the queue carries only the quit request (SIGINT,
// SIGTERM, or a quit posted by the runner); the window layer later feeds its
// own events through the same pump.

// Starts SDL's event queue, makes it the message pump (ProcessMessages) and
// makes Win32_PostQuit post a quit event. `onQuit` runs for every quit event
// the pump takes. True when the queue started; without it pumping does nothing.
bool Win32_InitCommonServices(void (*onQuit)());

// Every pumped event other than SDL_QUIT goes to this handler (the input
// layer, later the window); it answers whether it used the event.
union SDL_Event;
using SdlEventHandler = bool (*)(const SDL_Event& event);
void Win32_SetEventHandler(SdlEventHandler handler);
// Stops the pump and the event queue (pending events are dropped). Safe when
// nothing was started.
void Win32_GdiplusShutdown();
