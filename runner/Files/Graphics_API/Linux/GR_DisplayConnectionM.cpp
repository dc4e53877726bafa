// Apart from the window code: the X11 headers' macros stay out of it.

#include "Files/Graphics_API/Linux/GR_DisplayConnectionM.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include "Files/Run/Run_Shutdown.h"
#include "Linux/QuitRequestM.h"
#include "Platform/Console.h"

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

Display* s_watched = nullptr;
pid_t s_owner = 0;
void (*s_onLost)() = nullptr;

// The watched connection's exit handler: Xlib returns to the call that
// failed, and every later call on the connection fails at once.
void ReturnToCaller(Display*, void*) {}

int OnIOError(Display* display) {
    // A forked child (a message box) inherits the handler but not the game.
    if (getpid() != s_owner) _exit(1);
    const bool first = !QuitRequest_IsDisplayLost();
    QuitRequest_DisplayLost();
    if (first && s_onLost != nullptr) s_onLost();
    if (display == s_watched) return 0;
    // Another connection of SDL's: Xlib ends the process when this returns,
    // so the game ends here, through the shutdown.
    if (const char* why = QuitRequest_TakeReason()) TraceConsole->Output("%s\n", why);
    Runner_EndProcess(QuitRequest_ExitCode());
    return 0;
}

}  // namespace
#endif

void GR_DisplayConnection_Watch(SDL_Window* window, void (*onLost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    s_owner = getpid();
    s_onLost = onLost;
    s_watched = info.info.x11.display;
    XSetIOErrorHandler(OnIOError);
    XSetIOErrorExitHandler(s_watched, ReturnToCaller, nullptr);
#else
    (void)window;
    (void)onLost;
#endif
}
