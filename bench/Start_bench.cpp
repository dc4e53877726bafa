// The cost of starting: an empty bytecode game run headless (its one room's
// creation code ends the run at once, before any frame) beside Lua 5.4
// running nothing (`lua5.4 -e ""`), the least a scripting runtime's start
// costs. The two run in turn (A B A B ...) so that a burst of load hits both
// alike; each run's wall time (start to exit) and CPU time (user and
// system, every thread's) are taken, and each side's median and lowest are
// printed with the medians' ratio (ours / Lua). The empty game's median CPU
// time should stay under 60 ms.
//
// bench_start [repetitions] (default 9). The game is written with the
// container writer into a folder of its own, which is also its save area.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BytecodeGame.h"
#include "ChildProcess.h"

namespace {

constexpr double kCpuTargetMs = 60.0;

struct RunCost {
    double wallMs = 0.0, cpuMs = 0.0;
    bool ok = false;
};

// Runs the command with no display, standard output and error thrown away.
RunCost Run(const std::vector<std::string>& command, const std::string& home) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ChildProcess_Start(command, [&home] {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    });
    int status = 0;
    RunCost cost;
    cost.cpuMs = ChildProcess_Wait(pid, &status);
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    cost.wallMs = wall.count();
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    char pattern[] = "/tmp/tessarin_bench_start_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "bench_start: no temporary folder\n");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    // The room's creation code ends a headless run right after it.
    std::string manifest = BytecodeManifest();
    const std::string room = "\"name\": \"rmMain\", ";
    manifest.replace(manifest.find(room), room.size(), room + "\"creation_code\": true, ");
    WriterOutput out;
    std::string error;
    if (!BuildBytecodeGame(manifest, std::string(kBytecodeIdleCode) + EmptyRoomCreationCode("rmMain", 2), &out,
                           &error)) {
        std::fprintf(stderr, "bench_start: the game was not written: %s\n", error.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    const std::string game = (folder / "game.win").string();
    std::ofstream(game, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.container.data()), static_cast<std::streamsize>(out.container.size()));

    const std::vector<std::string> names = {"empty game", "lua5.4"};
    const std::vector<std::vector<std::string>> commands = {{RUNNER_EXECUTABLE, "-game", game, "-headless"},
                                                            {"lua5.4", "-e", ""}};
    std::vector<std::vector<double>> walls(2), cpus(2);
    int status = 0;
    for (int r = 0; r < repetitions; ++r)
        for (size_t c = 0; c < commands.size(); ++c) {
            const RunCost cost = Run(commands[c], folder.string());
            if (!cost.ok) {
                std::printf("%s: the run failed\n", names[c].c_str());
                status = 1;
                continue;
            }
            walls[c].push_back(cost.wallMs);
            cpus[c].push_back(cost.cpuMs);
        }
    std::filesystem::remove_all(folder);
    std::printf("headless start to exit, %d runs each in turn, ms (median, lowest; ratio of the medians to lua5.4):\n",
                repetitions);
    std::printf("  %-12s %8s %8s %8s %8s\n", "", "wall", "lowest", "CPU", "lowest");
    for (size_t c = 0; c < commands.size(); ++c) {
        if (cpus[c].empty()) continue;
        std::printf("  %-12s %8.1f %8.1f %8.1f %8.1f\n", names[c].c_str(), Bench_Median(walls[c]), Bench_Lowest(walls[c]),
                    Bench_Median(cpus[c]), Bench_Lowest(cpus[c]));
    }
    if (!cpus[0].empty() && !cpus[1].empty())
        std::printf("  ratio        %8.2f %8s %8.2f\n", Bench_Median(walls[0]) / Bench_Median(walls[1]), "",
                    Bench_Median(cpus[0]) / std::max(0.001, Bench_Median(cpus[1])));
    if (!cpus[0].empty())
        std::printf("  empty game CPU median %.1f ms: %s the %.0f ms target\n", Bench_Median(cpus[0]),
                    Bench_Median(cpus[0]) < kCpuTargetMs ? "under" : "over", kCpuTargetMs);
    return status;
}
