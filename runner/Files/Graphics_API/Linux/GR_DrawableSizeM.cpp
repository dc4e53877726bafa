// The window's real drawable size, and full screen on an X server without a
// window manager (apart from the device: the X11 headers' macros stay out of
// the GL code).

#include <SDL.h>

#include <cstdint>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include "Files/Graphics_API/Linux/GR_DeviceGLM.h"

namespace {

// The size last asked of the display server, for the window it was asked for;
// it stands until the window's events say the size may have changed.
struct KeptSize {
    SDL_Window* window = nullptr;
    int width = 0, height = 0;
    int64_t queries = 0;
};
KeptSize s_kept;

void Query(SDL_Window* window, int* width, int* height) {
    ++s_kept.queries;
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

}  // namespace

void GR_DeviceGL_DrawableSize(SDL_Window* window, int* width, int* height) {
    if (window == nullptr) return;
    if (window != s_kept.window) {
        int w = *width, h = *height;
        Query(window, &w, &h);
        s_kept.window = window;
        s_kept.width = w;
        s_kept.height = h;
    }
    *width = s_kept.width;
    *height = s_kept.height;
}

void GR_DeviceGL_ForgetDrawableSize() { s_kept.window = nullptr; }

int64_t GR_DeviceGL_DrawableSizeQueries() { return s_kept.queries; }

bool GR_DeviceGL_CoverDisplayWithoutWindowManager(SDL_Window* window) {
    if (window == nullptr) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    // A window manager announces itself on the root window; it carries out
    // the full-screen request on its own.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &after, &data);
        if (data != nullptr) XFree(data);
        if (status == Success && count == 1) return false;
    }
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return false;
    XMoveResizeWindow(display, info.info.x11.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XSync(display, False);
    GR_DeviceGL_ForgetDrawableSize();
    return true;
#else
    return false;
#endif
}
