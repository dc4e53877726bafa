#pragma once
// Test and benchmark support: the top-level X window that a process made,
// found from outside the process as a person's tools see it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <cstring>

// The process that made a window (0: not said).
inline long XWindowLookup_Pid(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data != nullptr) XFree(data);
    return pid;
}

inline bool XWindowLookup_HasClass(Display* display, Window window, const char* name) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) return false;
    const bool match = (hint.res_class != nullptr && std::strcmp(hint.res_class, name) == 0) ||
                       (hint.res_name != nullptr && std::strcmp(hint.res_name, name) == 0);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    if (hint.res_name != nullptr) XFree(hint.res_name);
    return match;
}

// The viewable top-level window that the process made, of the class when one
// is named, or 0 (other programs may have windows on the same display).
// Windows come and go meanwhile: install an error handler that passes over
// errors, as Xlib's default one ends the process.
inline Window XWindowLookup_Find(Display* display, pid_t pid, const char* className = nullptr) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            (className == nullptr || XWindowLookup_HasClass(display, children[i], className)) &&
            XWindowLookup_Pid(display, children[i]) == pid)
            found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
}
