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

// The copy and the X window it was looked up for (the lookup keeps them for each present).
CopySubBuffer s_copy = nullptr;
SDL_Window* s_checked = nullptr;
Display* s_display = nullptr;
::Window s_handle = 0;
int s_copyErrors = 0;

int CountCopyError(Display*, XErrorEvent*) {
    ++s_copyErrors;
    return 0;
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
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    s_display = info.info.x11.display;
    s_handle = info.info.x11.window;
    const auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const char* extensions = query != nullptr ? query(s_display, DefaultScreen(s_display)) : nullptr;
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
    if (window == nullptr || window != s_checked || s_copy == nullptr) return false;
    int width = 0, height = 0;
    GR_DeviceGL_DrawableSize(window, &width, &height);
    if (width <= 0 || height <= 0) return false;
    // Just after the window grew, the driver's back buffer can still have
    // the old size (it takes the new one at its next swap): the X server then
    // refuses the copy. That error is caught here and the caller swaps. What
    // went before is settled first: its errors are not this copy's.
    XSync(s_display, False);
    s_copyErrors = 0;
    const XErrorHandler previous = XSetErrorHandler(CountCopyError);
    s_copy(s_display, s_handle, 0, 0, width, height);  // flushes the context's drawing first
    XSync(s_display, False);
    XSetErrorHandler(previous);
    return s_copyErrors == 0;
#else
    (void)window;
    return false;
#endif
}
