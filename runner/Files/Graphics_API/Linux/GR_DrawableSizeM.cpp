// The window's real drawable size (apart from the device: the X11 headers'
// macros stay out of the GL code).

#include <SDL.h>
#include <SDL_syswm.h>

#include "Files/Graphics_API/Linux/GR_DeviceGLM.h"

void GR_DeviceGL_DrawableSize(SDL_Window* window, int* width, int* height) {
    if (window == nullptr) return;
    SDL_GL_GetDrawableSize(window, width, height);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
            attributes.width > 0 && attributes.height > 0) {
            *width = attributes.width;
            *height = attributes.height;
        }
    }
#endif
}
