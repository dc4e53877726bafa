// The whole program with the test game: started under a display it opens its
// window (class, caption, size), shows the first room's background colour,
// and ends cleanly when the window is closed; started without a display it
// says so in one line and ends with a non-zero status instead of waiting.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "DisplayTestEnvironment.h"
#include "Linux/MessageBoxM.h"
// Not used here, but read before X11's headers: in the unity build the display
// tests after this file include it, and X11 makes its shape name None a macro.
#include "Files/Instance/Instance_Services.h"

// X11 last, after the engine's headers: its macros (None, Bool, Status ...)
// must not reach them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "XWindowLookup.h"

namespace {

constexpr int kPollMilliseconds = 50;
constexpr int kPolls = 1200;  // a bound on every wait (a minute), never a timing check

struct Child {
    pid_t pid = -1;
    std::string log;  // standard output and error
};

// Starts the program with its output in a file; `display` null keeps the
// environment's display, "" removes the display variables, anything else is DISPLAY.
Child Start(const char* display) {
    Child child;
    char path[] = "/tmp/tessarin_window_XXXXXX";
    const int fd = mkstemp(path);
    child.log = path;
    child.pid = fork();
    if (child.pid == 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        if (display != nullptr) {
            unsetenv("WAYLAND_DISPLAY");
            if (display[0] == '\0') unsetenv("DISPLAY");
            else setenv("DISPLAY", display, 1);
        }
        DisplayTest_UseSoftpipe();
        execl(TESTGAME_EXECUTABLE, TESTGAME_EXECUTABLE, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fd);
    return child;
}

// The exit status once the child ended within the bound; -1000 (and the child killed) otherwise.
int Wait(const Child& child) {
    for (int i = 0; i < kPolls; ++i) {
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        usleep(kPollMilliseconds * 1000);
    }
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    return -1000;
}

std::string ReadLog(const Child& child) {
    std::ifstream file(child.log);
    std::stringstream text;
    text << file.rdbuf();
    unlink(child.log.c_str());
    return text.str();
}

// Other tests' windows come and go on the same display while this one looks
// at the tree: a window gone between two requests is an error to pass over,
// not one that ends the test process (Xlib's default handler exits).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

unsigned long PixelAt(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    XDestroyImage(image);
    return pixel;
}

TEST(WindowEndToEnd, TheGameOpensItsWindowShowsItsRoomAndEndsWhenClosed) {
    if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr), XCloseDisplay);
    Display* display = connection.get();
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(IgnoreXError);
    const Child child = Start(nullptr);
    ASSERT_GT(child.pid, 0);
    // Whatever the test finds, the program does not outlive it.
    const std::unique_ptr<const Child, void (*)(const Child*)> reaper(&child, [](const Child* c) {
        if (kill(c->pid, 0) == 0) {
            kill(c->pid, SIGKILL);
            waitpid(c->pid, nullptr, 0);
        }
    });

    Window window = 0;
    for (int i = 0; i < kPolls && window == 0; ++i) {
        window = XWindowLookup_Find(display, child.pid, "VxPlayforgeVx");
        if (window == 0) usleep(kPollMilliseconds * 1000);
    }
    ASSERT_NE(window, 0u) << ReadLog(child);
    char* name = nullptr;
    XFetchName(display, window, &name);
    EXPECT_STREQ(name != nullptr ? name : "", "Tessarin Test");
    if (name != nullptr) XFree(name);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 480);

    // The first room's colour 0x00402000 (blue 0x40, green 0x20) reaches the window's middle.
    unsigned long pixel = 0;
    for (int i = 0; i < kPolls && pixel != 0x002040ul; ++i) {
        pixel = PixelAt(display, window, 320, 240);
        if (pixel != 0x002040ul) usleep(kPollMilliseconds * 1000);
    }
    EXPECT_EQ(pixel, 0x002040ul);

    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
    const int status = Wait(child);
    const std::string log = ReadLog(child);
    EXPECT_EQ(status, 0) << log;
    for (const char* line : {"Create D3D9 interface\n", "Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy",
                             "Graphics initialisation end...\n", "Entering main loop.\n", "minFPS, maxFPS, avgFPS\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST(WindowEndToEnd, WithoutADisplayTheRunEndsWithOneLine) {
    // No display named, and one named that no server answers.
    for (const char* display : {"", ":9876"}) {
        const Child child = Start(display);
        ASSERT_GT(child.pid, 0);
        const int status = Wait(child);
        const std::string log = ReadLog(child);
        EXPECT_EQ(status, 255) << log;  // the process ends with -1
        const std::string line =
            "Tessarin Test: No display is available: set DISPLAY to an X server, or start with -headless to run "
            "without a window.\n";
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << display << "\n" << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "said more than once:\n" << log;
        EXPECT_EQ(log.find("Graphics initialisation end..."), std::string::npos);
    }
}

}  // namespace
