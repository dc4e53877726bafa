#pragma once
// Shared by the start-up benchmarks (bench_first_frame, bench_start): a
// program started as a child and what it cost, and the median of a series.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// Starts the command (its words; the first is looked up on PATH) as a child;
// `prepare` runs in the child before the program replaces it. The child's id.
template <typename Prepare>
pid_t ChildProcess_Start(const std::vector<std::string>& command, Prepare prepare) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        prepare();
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for the child; its CPU time (user and system, every thread's) in
// milliseconds, and its wait status.
inline double ChildProcess_Wait(pid_t pid, int* status) {
    rusage usage{};
    wait4(pid, status, 0, &usage);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

inline double Bench_Median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t.size() % 2 == 1 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
}

inline double Bench_Lowest(const std::vector<double>& t) { return *std::min_element(t.begin(), t.end()); }
