// A frame presented by copying the back buffer into the window (GLX's
// MESA_copy_sub_buffer), which leaves the back buffer as it was. Apart from
// the device: the X11 headers' macros stay out of the GL code.

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include "Files/Graphics_API/Linux/GR_DeviceGLM.h"

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
using CopySubBuffer = void (*)(Display*, XID, int, int, int, int);
using QueryExtensions = const char* (*)(Display*, int);

CopySubBuffer s_copy = nullptr;
SDL_Window* s_checked = nullptr;  // the window s_copy was looked up for
int s_copyErrors = 0;

int CountCopyError(Display*, XErrorEvent*) {
    ++s_copyErrors;
    return 0;
}

bool X11Window(SDL_Window* window, Display** display, ::Window* handle) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *handle = info.info.x11.window;
    return true;
}

// Whether `name` stands whole in the space-separated `list`.
bool Listed(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}
#endif

}  // namespace

bool GR_DeviceGL_CanPresentByCopy(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    s_checked = window;
    s_copy = nullptr;
    Display* display = nullptr;
    ::Window handle = 0;
    if (!X11Window(window, &display, &handle)) return false;
    const auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const char* extensions = query != nullptr ? query(display, DefaultScreen(display)) : nullptr;
    if (extensions == nullptr || !Listed(extensions, "GLX_MESA_copy_sub_buffer")) return false;
    s_copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    return s_copy != nullptr;
#else
    (void)window;
    return false;
#endif
}

bool GR_DeviceGL_PresentByCopy(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window handle = 0;
    if (window != s_checked || s_copy == nullptr || !X11Window(window, &display, &handle)) return false;
    int width = 0, height = 0;
    GR_DeviceGL_DrawableSize(window, &width, &height);
    if (width <= 0 || height <= 0) return false;
    // Just after the window grew, the driver's back buffer can still have
    // the old size (it takes the new one at its next swap): the X server then
    // refuses the copy. That error is caught here and the caller swaps. What
    // went before is settled first: its errors are not this copy's.
    XSync(display, False);
    s_copyErrors = 0;
    const XErrorHandler previous = XSetErrorHandler(CountCopyError);
    s_copy(display, handle, 0, 0, width, height);  // flushes the context's drawing first
    XSync(display, False);
    XSetErrorHandler(previous);
    return s_copyErrors == 0;
#else
    (void)window;
    return false;
#endif
}
