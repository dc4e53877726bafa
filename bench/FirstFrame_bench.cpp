// Start to first frame: the time from starting a program to the first
// picture in its window. The program is started as a child; its window is the
// viewable top-level one whose _NET_WM_PID names the child, and the first
// frame is there when a pixel of it is not black (every pixel is looked at: a
// line of small text is enough). Then the child is ended.
// The window is read through shared memory where the server offers it: read
// through the connection, a 1280x1024 window took 12-40 ms a look on two
// busy cores against 5 ms for an 800x600 one, so a large window's frame was
// seen later and the program ran on for longer, and the looking took the
// cores that both programs share.
// Repeats alternate between the programs given (A B A B ...), so a burst of
// load hits each alike. Each start is measured twice: wall time to the first
// frame, and the CPU time the program used until it was ended there (user
// and system, every thread's). Each program's median and lowest of both are
// printed, and each median's ratio to the first program's.
//
// With --pixel X,Y the first frame is there when that one pixel of the window
// is lit instead: a picture's own first pixel, for programs that draw one
// picture at the same place on black.
//
// bench_first_frame [--pixel X,Y] <repetitions> <name>=<command line> [<name>=<command line> ...]
// (each command line split at spaces). Needs a display.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "XWindowLookup.h"

namespace {

constexpr int kPollMicroseconds = 2000;
constexpr double kGiveUpMs = 30000.0;  // a bound on each wait

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool AnyPixelLit(const XImage* image) {
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000ul &&
                        image->green_mask == 0xFF00ul && image->blue_mask == 0xFFul;
    for (int y = 0; y < image->height; ++y) {
        if (direct) {
            const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x)
                if ((row[x] & 0xFFFFFFu) != 0) return true;
        } else {
            for (int x = 0; x < image->width; ++x)
                if ((XGetPixel(const_cast<XImage*>(image), x, y) & 0xFFFFFFul) != 0) return true;
        }
    }
    return false;
}

// Reads a window's pixels through a shared memory segment, made again when
// the window's size changes.
class SharedImage {
public:
    explicit SharedImage(Display* display) : m_Display(display), m_Usable(XShmQueryExtension(display) == True) {}
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    ~SharedImage() { Release(); }

    // Whether a pixel is lit; -1 when the server could not be read this way.
    int Drawn(Window window, const XWindowAttributes& attributes) {
        if (!m_Usable) return -1;
        if (m_Image == nullptr || m_Image->width != attributes.width || m_Image->height != attributes.height ||
            m_Image->depth != attributes.depth) {
            Release();
            if (!Make(attributes)) return -1;
        }
        if (XShmGetImage(m_Display, window, m_Image, 0, 0, AllPlanes) == False) return -1;
        return AnyPixelLit(m_Image) ? 1 : 0;
    }

private:
    bool Make(const XWindowAttributes& attributes) {
        m_Image = XShmCreateImage(m_Display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                  nullptr, &m_Segment, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height));
        if (m_Image == nullptr) return Unusable();
        m_Segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(m_Image->bytes_per_line) * m_Image->height,
                                 IPC_CREAT | 0600);
        if (m_Segment.shmid < 0) {
            XDestroyImage(m_Image);
            m_Image = nullptr;
            return Unusable();
        }
        m_Segment.shmaddr = m_Image->data = static_cast<char*>(shmat(m_Segment.shmid, nullptr, 0));
        shmctl(m_Segment.shmid, IPC_RMID, nullptr);  // goes when both sides let go
        m_Segment.readOnly = False;
        if (m_Segment.shmaddr == reinterpret_cast<char*>(-1) || XShmAttach(m_Display, &m_Segment) == False) {
            if (m_Segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(m_Segment.shmaddr);
            m_Image->data = nullptr;
            XDestroyImage(m_Image);
            m_Image = nullptr;
            return Unusable();
        }
        XSync(m_Display, False);
        return true;
    }

    bool Unusable() {
        m_Usable = false;
        return false;
    }

    void Release() {
        if (m_Image == nullptr) return;
        XShmDetach(m_Display, &m_Segment);
        XSync(m_Display, False);
        shmdt(m_Segment.shmaddr);
        m_Image->data = nullptr;
        XDestroyImage(m_Image);
        m_Image = nullptr;
    }

    Display* m_Display;
    bool m_Usable;
    XImage* m_Image = nullptr;
    XShmSegmentInfo m_Segment{};
};

// The pixel a first frame is waited for; negative: any pixel.
struct Probe {
    int x = -1, y = -1;
};

bool Drawn(Display* display, SharedImage* shared, Window window, const Probe& probe) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
    if (probe.x >= 0) {
        if (probe.x >= attributes.width || probe.y >= attributes.height) return false;
        XImage* pixel = XGetImage(display, window, probe.x, probe.y, 1, 1, AllPlanes, ZPixmap);
        if (pixel == nullptr) return false;
        const bool lit = (XGetPixel(pixel, 0, 0) & 0xFFFFFFul) != 0;
        XDestroyImage(pixel);
        return lit;
    }
    const int lit = shared->Drawn(window, attributes);
    if (lit >= 0) return lit == 1;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const bool drawn = AnyPixelLit(image);
    XDestroyImage(image);
    return drawn;
}

struct StartCost {
    double wallMs = -1.0;  // negative: no frame came
    double cpuMs = 0.0;
};

// From the start to the first frame.
StartCost FirstFrame(Display* display, SharedImage* shared, const Probe& probe,
                     const std::vector<std::string>& command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ChildProcess_Start(command, [] {});
    double ms = -1.0;
    Window window = 0;
    for (;;) {
        const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > kGiveUpMs || waitpid(pid, nullptr, WNOHANG) == pid) break;
        if (window == 0) window = XWindowLookup_Find(display, pid);
        if (window != 0 && Drawn(display, shared, window, probe)) {
            ms = elapsed;
            break;
        }
        usleep(kPollMicroseconds);
    }
    kill(pid, SIGKILL);
    int status = 0;
    const double cpuMs = ChildProcess_Wait(pid, &status);
    return StartCost{ms, cpuMs};
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    Probe probe;
    if (argc > 2 && std::string(argv[1]) == "--pixel") {
        if (std::sscanf(argv[2], "%d,%d", &probe.x, &probe.y) != 2 || probe.x < 0 || probe.y < 0) {
            std::fprintf(stderr, "bench_first_frame: --pixel takes X,Y (not negative)\n");
            return 2;
        }
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_first_frame [--pixel X,Y] <repetitions> <name>=<command> ...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::printf("bench_first_frame: no display\n");
        return 0;
    }
    XSetErrorHandler(IgnoreXError);
    const int repetitions = std::max(1, std::atoi(argv[1]));
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> commands;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        names.push_back(eq == std::string::npos ? arg : arg.substr(0, eq));
        commands.push_back(Words(eq == std::string::npos ? arg : arg.substr(eq + 1)));
    }
    std::vector<std::vector<double>> walls(commands.size()), cpus(commands.size());
    int status = 0;
    {
        SharedImage shared(display);  // let go before the display closes
        for (int r = 0; r < repetitions; ++r)
            for (size_t c = 0; c < commands.size(); ++c) {
                const StartCost cost = FirstFrame(display, &shared, probe, commands[c]);
                if (cost.wallMs < 0) {
                    std::printf("%s: no frame within %.0f ms\n", names[c].c_str(), kGiveUpMs);
                    status = 1;
                } else {
                    walls[c].push_back(cost.wallMs);
                    cpus[c].push_back(cost.cpuMs);
                }
            }
    }
    std::printf("start to first frame, %d repetitions in turn, ms (median, lowest, median's ratio to %s):\n",
                repetitions, names[0].c_str());
    std::printf("  %-12s %10s %10s %6s %10s %10s %6s\n", "", "wall", "lowest", "ratio", "CPU", "lowest", "ratio");
    double baseWall = 0.0, baseCpu = 0.0;
    for (size_t c = 0; c < commands.size(); ++c) {
        if (walls[c].empty()) continue;
        const double wall = Bench_Median(walls[c]), cpu = Bench_Median(cpus[c]);
        if (c == 0) {
            baseWall = wall;
            baseCpu = cpu;
        }
        std::printf("  %-12s %10.1f %10.1f %6.2f %10.1f %10.1f %6.2f\n", names[c].c_str(), wall,
                    Bench_Lowest(walls[c]), baseWall > 0 ? wall / baseWall : 0.0, cpu,
                    Bench_Lowest(cpus[c]), baseCpu > 0 ? cpu / baseCpu : 0.0);
    }
    XCloseDisplay(display);
    return status;
}
