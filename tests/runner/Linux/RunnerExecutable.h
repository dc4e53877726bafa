#pragma once
// Test fixture: the `runner` executable run as a program, from a copy of it in
// a folder of its own (so no data.win lies beside it), without a display.
// Run() gives its exit status and keeps what it wrote to standard output,
// standard error and "log.txt".

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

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

    // Runs it in its folder without a display; its exit status (-1: it did not
    // exit; 124: it was still running a minute later and was ended).
    int Run(const std::string& arguments) {
        const std::string command = "cd '" + folder_.string() +
                                    "' && env -u DISPLAY -u WAYLAND_DISPLAY TMPDIR=tmp XDG_DATA_HOME=data "
                                    "timeout -k 5 60 ./runner " +
                                    arguments + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        out_ = ReadFile(folder_ / "out.txt");
        err_ = ReadFile(folder_ / "err.txt");
        log_ = ReadFile(folder_ / "log.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
    std::string out_, err_, log_;
};
