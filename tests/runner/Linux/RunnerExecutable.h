#pragma once
// Test fixture: the `runner` executable run as a program, from a copy of it in
// a folder of its own (so no data.win lies beside it), without a display
// unless the test keeps its own.
// Run() gives its exit status and keeps what it wrote to standard output,
// standard error and "log.txt"; RunUntilLogged() ends a game that runs on.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The log line of a game that has started and entered its main loop.
inline constexpr const char* kMainLoopLine = "Entering main loop.";
// The status of a game ended by SIGTERM through its shutdown.
inline constexpr int kSigtermStatus = 128 + SIGTERM;

// The number that follows `label` on its line of `text`; false when the line is missing.
inline bool NumberAfter(const std::string& text, const std::string& label, double* value) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return false;
    const char* start = text.c_str() + at + label.size();
    char* end = nullptr;
    *value = std::strtod(start, &end);
    return end != start;
}

class RunnerExecutable : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarin_runner_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // A copy of its own: no data.win lies beside it.
        fs::copy_file(RUNNER_EXECUTABLE, folder_ / "runner");
        // Its temporary folders and its save area, where the test sees them.
        fs::create_directory(folder_ / "tmp");
        fs::create_directory(folder_ / "data");
    }
    void TearDown() override { fs::remove_all(folder_); }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Runs it in its folder without a display; its exit status (-1: it did
    // not exit; 124: it was still running a minute later and was ended).
    int Run(const std::string& arguments) {
        const int status = std::system(Command("timeout -k 5 60 ", arguments).c_str());
        return Finished(status);
    }

    // Runs it without a display as Run() does, for a game that runs until
    // something ends it: once its log (`log`, in its folder: the arguments
    // name it with -debugoutput or -output) holds `line`, it gets SIGTERM, as
    // from a user, which ends the game through its shutdown (status 143, leak
    // check at exit included). Its exit status; -1 when it did not exit within
    // a minute (it is then killed). secondsAfterSigterm_ tells how long it ran
    // on after the signal.
    int RunUntilLogged(const std::string& arguments, const std::string& line, const char* log = "log.txt") {
        fs::remove(folder_ / log);  // an earlier run's log would end this one at once
        const std::string command = Command("exec ", arguments);
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        constexpr int kPollMicroseconds = 50'000;
        constexpr int kPolls = 1200;  // a bound on the wait (a minute), never a timing check
        bool ended = false;
        std::chrono::steady_clock::time_point signalled;
        secondsAfterSigterm_ = -1;
        for (int i = 0; i < kPolls; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                if (ended)
                    secondsAfterSigterm_ =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
                return Finished(status);
            }
            if (!ended && ReadFile(folder_ / log).find(line) != std::string::npos) {
                kill(pid, SIGTERM);
                signalled = std::chrono::steady_clock::now();
                ended = true;
            }
            usleep(kPollMicroseconds);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        Finished(0);
        return -1;
    }

    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
    std::string out_, err_, log_;
    // How long the last RunUntilLogged's process took to exit after its SIGTERM (-1: none was sent).
    double secondsAfterSigterm_ = -1;
    // The run keeps the test's display (DISPLAY) instead of running without one.
    bool keepDisplay_ = false;

private:
    // The shell command that starts it in its folder through `launcher`. The
    // save area lies in the folder: a relative XDG_DATA_HOME would be ignored.
    std::string Command(const std::string& launcher, const std::string& arguments) const {
        return "cd '" + folder_.string() + "' && " + launcher + "env " +
               (keepDisplay_ ? "" : "-u DISPLAY ") + "-u WAYLAND_DISPLAY " +
               "TMPDIR=tmp XDG_DATA_HOME='" + (folder_ / "data").string() + "' ./runner " + arguments + " >out.txt 2>err.txt";
    }
    // Keeps what it wrote; its exit status from the wait status.
    int Finished(int status) {
        out_ = ReadFile(folder_ / "out.txt");
        err_ = ReadFile(folder_ / "err.txt");
        log_ = ReadFile(folder_ / "log.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};
