#pragma once
// Hands the run, the room switch, the step, the loader and the message boxes
// the window and the graphics device: each hook they call through.

// `inputHandler` takes the SDL events the window procedure passes on.
union SDL_Event;
void Graphics_InstallServices(bool (*inputHandler)(const SDL_Event& event));
