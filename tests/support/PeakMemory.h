#pragma once
// Memory probes for tests that show a file is held once: a sparse file of a
// given size, and the process's peak resident size with its reset.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

// A file of `size` zero bytes that takes no room on disk.
inline void WriteSparseFile(const std::string& path, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

// The process's peak resident size in KiB, and its reset to the present size.
inline long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
