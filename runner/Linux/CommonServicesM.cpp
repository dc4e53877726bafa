#include "Linux/CommonServicesM.h"

#include <SDL.h>

#include "Files/Code/Code_Services.h"
#include "Linux/ProcessMessagesM.h"
#include "Linux/QuitRequestM.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

namespace {

bool s_started = false;
// Headless there are no window or input events: SDL's event queue is left
// alone (and the library unopened), and a posted quit waits here for the pump.
bool s_sdlEvents = false;
bool s_quitPosted = false;
void (*s_onQuit)() = nullptr;
SdlEventHandler s_onEvent = nullptr;

void PumpEvents() {
    if (s_quitPosted) {
        s_quitPosted = false;
        if (s_onQuit != nullptr) s_onQuit();
    }
    SDL_Event event;
    while (s_sdlEvents && SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            if (s_onQuit != nullptr) s_onQuit();
        } else if (s_onEvent != nullptr) {
            s_onEvent(event);
        }
    }
    // A quit signal or a lost display ends the run as a closed window does.
    if (!QuitRequest_Pending()) return;
    if (const char* why = QuitRequest_TakeReason()) TraceConsole->Output("%s\n", why);
    if (s_onQuit != nullptr) s_onQuit();
}

void PostQuitEvent() {
    if (!s_sdlEvents) {
        s_quitPosted = true;
        return;
    }
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

}  // namespace

void Win32_SetEventHandler(SdlEventHandler handler) { s_onEvent = handler; }

bool Win32_InitCommonServices(void (*onQuit)()) {
    s_onQuit = onQuit;
    if (!s_started) {
        s_sdlEvents = !g_isHeadless;
        if (s_sdlEvents && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
        s_started = true;
        s_quitPosted = false;
    }
    ProcessMessages_SetHandler(PumpEvents);
    g_RunnerServices.postQuit = PostQuitEvent;
    return true;
}

void Win32_GdiplusShutdown() {
    if (!s_started) return;
    ProcessMessages_SetHandler(nullptr);
    if (g_RunnerServices.postQuit == PostQuitEvent) g_RunnerServices.postQuit = nullptr;
    if (s_sdlEvents) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    s_started = false;
    s_sdlEvents = s_quitPosted = false;
    s_onQuit = nullptr;
}
