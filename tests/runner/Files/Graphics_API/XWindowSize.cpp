// Apart from the tests: the X11 headers' macros stay out of their code.

#include "XWindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>

bool DisplayTest_XWindowSize(SDL_Window* window, int* width, int* height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    XSync(info.info.x11.display, False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}
