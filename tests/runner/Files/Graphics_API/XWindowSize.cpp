// Apart from the tests: the X11 headers' macros stay out of their code.

#include "XWindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

bool DisplayTest_XWindowSize(SDL_Window* window, int* width, int* height) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know which layout the caller was built with, so it
    // has to be filled in before the query.
    SDL_VERSION(&info.version);
    // The order matters: the x11 member of the union holds valid data only once the query
    // succeeded and the subsystem is X11.
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    // Waits until the server has handled the requests already sent on this connection, so the size
    // read next includes them.
    XSync(info.info.x11.display, False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

bool DisplayTest_XHasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return true;  // not ours to tell: take the cautious answer
    Display* display = info.info.x11.display;
    // True asks for the atom only if it exists; None means nobody on this server has ever named
    // it, so no window manager announced itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one item of type WINDOW on the root window. A missing property, or one of another
    // type, gives a count of 0.
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                       &after, &data);
    if (data != nullptr) XFree(data);
    return count == 1;
}

bool DisplayTest_XResizeWindow(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    XResizeWindow(info.info.x11.display, info.info.x11.window, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XSync(info.info.x11.display, False);
    return true;
}

bool DisplayTest_XWindowPixel(SDL_Window* window, int x, int y, unsigned long* rgb) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    XSync(info.info.x11.display, False);
    // Fetches a one-pixel image; the mask below drops whatever lies above the 24 colour bits.
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    *rgb = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    XDestroyImage(image);
    return true;
}
