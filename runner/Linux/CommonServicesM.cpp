#include "Linux/CommonServicesM.h"

#include <SDL.h>

#include "Files/Code/Code_Services.h"
#include "Linux/ProcessMessagesM.h"
#include "Linux/QuitRequestM.h"
#include "Platform/Console.h"

namespace {

bool s_started = false;
void (*s_onQuit)() = nullptr;
SdlEventHandler s_onEvent = nullptr;

void PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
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
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

}  // namespace

void Win32_SetEventHandler(SdlEventHandler handler) { s_onEvent = handler; }

bool Win32_InitCommonServices(void (*onQuit)()) {
    s_onQuit = onQuit;
    if (!s_started) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
        s_started = true;
    }
    ProcessMessages_SetHandler(PumpEvents);
    g_RunnerServices.postQuit = PostQuitEvent;
    return true;
}

void Win32_GdiplusShutdown() {
    if (!s_started) return;
    ProcessMessages_SetHandler(nullptr);
    if (g_RunnerServices.postQuit == PostQuitEvent) g_RunnerServices.postQuit = nullptr;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    s_started = false;
    s_onQuit = nullptr;
}
