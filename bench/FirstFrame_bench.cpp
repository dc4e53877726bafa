// Start to first frame: the time from starting a program to the first
// picture in its window. The program is started as a child; its window is the
// viewable top-level one whose _NET_WM_PID names the child, and the first
// frame is there when a pixel of it is not black (every pixel is looked at: a
// line of small text is enough). Then the child is ended.
// Repeats alternate between the programs given (A B A B ...), so a burst of
// load hits each alike. Each start is measured twice: wall time to the first
// frame, and the CPU time the program used until it was ended there (user
// and system, every thread's). Each program's median and lowest of both are
// printed, and each median's ratio to the first program's.
//
// bench_first_frame <repetitions> <name>=<command line> [<name>=<command line> ...]
// (each command line split at spaces). Needs a display.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

bool Drawn(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool drawn = false;
    for (int y = 0; y < attributes.height && !drawn; ++y)
        for (int x = 0; x < attributes.width && !drawn; ++x)
            drawn = (XGetPixel(image, x, y) & 0xFFFFFFul) != 0;
    XDestroyImage(image);
    return drawn;
}

struct StartCost {
    double wallMs = -1.0;  // negative: no frame came
    double cpuMs = 0.0;
};

// From the start to the first frame.
StartCost FirstFrame(Display* display, const std::vector<std::string>& command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ChildProcess_Start(command, [] {});
    double ms = -1.0;
    Window window = 0;
    for (;;) {
        const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > kGiveUpMs || waitpid(pid, nullptr, WNOHANG) == pid) break;
        if (window == 0) window = XWindowLookup_Find(display, pid);
        if (window != 0 && Drawn(display, window)) {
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_first_frame <repetitions> <name>=<command> ...\n");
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
    for (int r = 0; r < repetitions; ++r)
        for (size_t c = 0; c < commands.size(); ++c) {
            const StartCost cost = FirstFrame(display, commands[c]);
            if (cost.wallMs < 0) {
                std::printf("%s: no frame within %.0f ms\n", names[c].c_str(), kGiveUpMs);
                status = 1;
            } else {
                walls[c].push_back(cost.wallMs);
                cpus[c].push_back(cost.cpuMs);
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
