// Every way out ends the game through its shutdown, within a bound, with a
// line in its log: its X server killed, SIGTERM, SIGINT, each also while the
// error dialog is up; and the dialog's process never outlives the game, not
// even when the game is killed with SIGKILL. Each case starts a virtual
// display of its own (with a font, so the dialog really opens) and the probe
// on it: the test game's runner, streaming its music on a worker thread.

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../Files/Graphics_API/DisplayTestEnvironment.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPollMilliseconds = 50;
constexpr int kPolls = 1200;  // a bound on every wait (a minute), never a timing check

enum class Way { KillServer, Signal };

struct Case {
    const char* name;
    bool dialog;   // the error dialog is up when the way out comes
    Way way;
    int signal;    // Way::Signal
    int status;    // the exit status; -SIGKILL: killed
    const char* line;  // the probe's log line that tells why (null: none)
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const char* const kLost = "The connection to the display was lost: the game ends";
const char* const kTerm = "Quit signal 15 (SIGTERM) received: the game ends";
const char* const kInt = "Quit signal 2 (SIGINT) received: the game ends";

const Case kCases[] = {
    {"ServerKilled", false, Way::KillServer, 0, 1, kLost},
    {"Sigterm", false, Way::Signal, SIGTERM, 128 + SIGTERM, kTerm},
    {"Sigint", false, Way::Signal, SIGINT, 128 + SIGINT, kInt},
    {"ServerKilledUnderTheDialog", true, Way::KillServer, 0, 1, kLost},
    {"SigtermUnderTheDialog", true, Way::Signal, SIGTERM, 128 + SIGTERM, kTerm},
    {"SigintUnderTheDialog", true, Way::Signal, SIGINT, 128 + SIGINT, kInt},
    {"SigkillUnderTheDialog", true, Way::Signal, SIGKILL, -SIGKILL, nullptr},
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return children;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        const std::string stat = ReadFile(fs::path("/proc") / entry->d_name / "stat");
        // pid (name) state ppid ...: the name may hold blanks, so read after its last ')'.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && state != "Z") children.push_back(pid);
    }
    closedir(proc);
    return children;
}

// Waits, within the bound, for the child to end: its status as Case::status
// has it, or -1000 when it did not end (it is then killed).
int WaitForEnd(pid_t pid) {
    for (int i = 0; i < kPolls; ++i) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        if (ended < 0 && errno == ECHILD) return kill(pid, 0) == 0 ? -1000 : 0;  // reaped by its own parent
        usleep(kPollMilliseconds * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1000;
}

template <typename Ready>
bool WaitUntil(Ready ready) {
    for (int i = 0; i < kPolls; ++i) {
        if (ready()) return true;
        usleep(kPollMilliseconds * 1000);
    }
    return false;
}

class ProcessEnd : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // Orphans (a dialog that outlives the game) come back to this process.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        char pattern[] = "/tmp/tessarin_end_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        for (const char* sub : {"fonts", "data", "tmp"}) fs::create_directory(folder_ / sub);
        // One scalable face in the core font path: the dialog's font.
        fs::create_symlink(DIALOG_FONT, folder_ / "fonts" / "face.ttf");
        std::ofstream(folder_ / "fonts" / "fonts.dir")
            << "2\nface.ttf -misc-face-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
               "face.ttf -misc-face-medium-r-normal--0-0-0-0-p-0-iso10646-1\n";
        StartServer();
    }

    void TearDown() override {
        if (probe_ > 0 && WaitForEnd(probe_) == -1000) ADD_FAILURE() << "the probe had to be killed";
        if (server_ > 0) {
            kill(server_, SIGTERM);
            WaitForEnd(server_);
        }
        fs::remove_all(folder_);
    }

    void StartServer() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::string fontPath = (folder_ / "fonts").string() + ",built-ins";
        server_ = fork();
        if (server_ == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   "-fp", fontPath.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        std::string number;
        char c = 0;
        while (poll(&ready, 1, kPolls * kPollMilliseconds) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "the virtual display did not start";
        display_ = ":" + number;
    }

    void StartProbe(bool dialog) {
        const std::string log = (folder_ / "log.txt").string();
        const std::string out = (folder_ / "out.txt").string();
        probe_ = fork();
        if (probe_ == 0) {
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            setenv("DISPLAY", display_.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            setenv("ALSOFT_DRIVERS", "null", 1);
            setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
            setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
            // Memory errors still stop the probe; its leaks are not these tests' concern
            // (the runner's own are checked by the other tests, Mesa's are not ours).
            setenv("ASAN_OPTIONS", "detect_leaks=0:halt_on_error=1", 1);
            if (dialog) setenv("PROBE_DIALOG", "1", 1);
            DisplayTest_UseSoftpipe();
            execl(PROBE_EXECUTABLE, PROBE_EXECUTABLE, "-debugoutput", log.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    bool LogHas(const char* line) const {
        return ReadFile(folder_ / "log.txt").find(std::string(line) + "\n") != std::string::npos;
    }
    std::string Output() const { return ReadFile(folder_ / "log.txt") + ReadFile(folder_ / "out.txt"); }

    fs::path folder_;
    std::string display_;
    pid_t server_ = -1;
    pid_t probe_ = -1;
};

TEST_P(ProcessEnd, TheGameEndsAndLeavesNoChildBehind) {
    const Case& c = GetParam();
    StartProbe(c.dialog);
    ASSERT_TRUE(WaitUntil([&] { return LogHas("Probe: streaming") && (!c.dialog || LogHas("Probe: error dialog")); }))
        << Output();
    pid_t box = -1;
    if (c.dialog) {
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<pid_t> children = ChildrenOf(probe_);
            if (children.empty()) return false;
            box = children.front();
            return true;
        })) << "no dialog came up\n"
            << Output();
    }

    if (c.way == Way::KillServer) {
        kill(server_, SIGKILL);
        WaitForEnd(server_);
        server_ = -1;
    } else {
        kill(probe_, c.signal);
    }
    const int status = WaitForEnd(probe_);
    probe_ = -1;
    EXPECT_EQ(status, c.status) << Output();
    if (c.line != nullptr) {
        EXPECT_TRUE(LogHas(c.line)) << Output();
    }
    if (box > 0) {
        EXPECT_NE(WaitForEnd(box), -1000) << "the dialog outlived the game";
    }
    EXPECT_EQ(ChildrenOf(getpid()), server_ > 0 ? std::vector<pid_t>{server_} : std::vector<pid_t>{});
    // Only a killed game cannot remove its temporary folder.
    if (c.status != -SIGKILL) {
        EXPECT_TRUE(fs::is_empty(folder_ / "tmp")) << "the temporary folder was left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ProcessEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
