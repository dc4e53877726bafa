#include "Linux/QuitRequestM.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr int kDisplayLostExitCode = 1;
constexpr int kSignalExitBase = 128;
constexpr int kMaxDialogChildren = 8;
// How long the orderly shutdown may take after the first quit signal before
// the process ends at once: long native work (a huge sort, a physics step, a
// blocking read) reaches the message pump only when it is done.
constexpr unsigned kQuitBoundSeconds = 3;

// Shared with the children a message box forks (a MAP_SHARED page): a child
// records its pid here for the signal handler to kill, and ends itself when a
// quit signal came before its pid could be seen.
struct DialogChildren {
    std::atomic<int> quit;
    std::atomic<int> count;
    std::atomic<int> pids[kMaxDialogChildren];
};
static_assert(std::atomic<int>::is_always_lock_free, "shared between processes and read in a signal handler");

DialogChildren* s_dialog = nullptr;
bool s_installed = false;

std::atomic<int> s_exitCode{0};  // the first way out's status; 0: none
std::atomic<int> s_signal{0};    // the quit signal that came, when it was the first way out
std::atomic<bool> s_displayLost{false};
bool s_reasonTold = false;  // main thread
bool s_shuttingDown = false;  // main thread

// Read by a freshly forked child in its own copy of memory.
volatile sig_atomic_t s_inDialog = 0;
volatile pid_t s_dialogParent = 0;

char s_reason[128];

void ClearDialogChildren() {
    if (s_dialog == nullptr) return;
    s_dialog->count.store(0);
    for (std::atomic<int>& pid : s_dialog->pids) pid.store(0);
}

// Async-signal-safe: atomics and kill(2) only.
void KillDialogChildren() {
    if (s_dialog == nullptr) return;
    int count = s_dialog->count.load();
    if (count > kMaxDialogChildren) count = kMaxDialogChildren;
    for (int i = 0; i < count; ++i) {
        const int pid = s_dialog->pids[i].exchange(0);
        if (pid > 0) kill(pid, SIGKILL);
    }
}

void RecordDialogChild(int pid) {
    const int slot = s_dialog->count.fetch_add(1);
    if (slot < kMaxDialogChildren) s_dialog->pids[slot].store(pid);
}

void OnQuitSignal(int signal) {
    const int saved = errno;
    int none = 0;
    if (!s_exitCode.compare_exchange_strong(none, kSignalExitBase + signal)) {
        // A second signal while the first is still being acted on: the user
        // insists, and the shutdown may be stuck. End at once.
        if (s_signal.load() != 0) _exit(kSignalExitBase + signal);
    } else {
        s_signal.store(signal);
        alarm(kQuitBoundSeconds);  // OnQuitBound
    }
    if (s_dialog != nullptr) {
        s_dialog->quit.store(1);
        KillDialogChildren();
    }
    errno = saved;
}

// The orderly shutdown did not end the process in time: end it now with the
// first quit signal's status. Files the engine writes are replaced whole
// (a temporary file, then a rename), so this loses only what was not yet
// written, never half a file.
void OnQuitBound(int) {
    static const char kLine[] = "The game did not end in time after the quit signal: it ends at once\n";
    ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    (void)ignored;
    const int signal = s_signal.load();
    _exit(signal != 0 ? kSignalExitBase + signal : kSignalExitBase + SIGTERM);
}

// Runs in the child of every fork; only a message box's child is changed.
// Async-signal-safe calls only (the parent has other threads).
void InForkedChild() {
    if (s_inDialog == 0 || s_dialog == nullptr) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != s_dialogParent) _exit(1);  // the game ended before the hook could take effect
    struct sigaction plain{};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGTERM, &plain, nullptr);
    sigaction(SIGINT, &plain, nullptr);
    RecordDialogChild(static_cast<int>(getpid()));
    if (s_dialog->quit.load() != 0) _exit(1);
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        default: return "signal";
    }
}

}  // namespace

void QuitRequest_Install() {
    if (s_installed) return;
    s_installed = true;
    void* page = mmap(nullptr, sizeof(DialogChildren), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) s_dialog = new (page) DialogChildren{};
    // SDL's own handlers only post a quit event, which nobody reads while a
    // message box waits: ours are installed first and SDL is told to keep out.
    // Through the environment, which SDL reads its hints from: the library
    // is opened on first use (SdlLibrary.cpp), and a headless run never opens it.
    setenv(SDL_HINT_NO_SIGNAL_HANDLERS, "1", 1);
    struct sigaction action{};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    struct sigaction bound{};
    bound.sa_handler = OnQuitBound;
    sigemptyset(&bound.sa_mask);
    sigaction(SIGALRM, &bound, nullptr);
    pthread_atfork(nullptr, nullptr, InForkedChild);
}

void QuitRequest_DisplayLost() {
    s_displayLost.store(true);
    int none = 0;
    s_exitCode.compare_exchange_strong(none, kDisplayLostExitCode);
}

bool QuitRequest_IsDisplayLost() { return s_displayLost.load(); }

bool QuitRequest_Pending() { return s_exitCode.load() != 0; }

bool QuitRequest_EndsRuns() { return !s_shuttingDown && QuitRequest_Pending(); }

void QuitRequest_SetShuttingDown(bool shuttingDown) { s_shuttingDown = shuttingDown; }

int QuitRequest_ExitCode() { return s_exitCode.load(); }

const char* QuitRequest_TakeReason() {
    const int code = s_exitCode.load();
    if (code == 0 || s_reasonTold) return nullptr;
    s_reasonTold = true;
    const int signal = s_signal.load();
    if (signal != 0)
        std::snprintf(s_reason, sizeof s_reason, "Quit signal %d (%s) received: the game ends", signal,
                      SignalName(signal));
    else
        std::snprintf(s_reason, sizeof s_reason, "The connection to the display was lost: the game ends");
    return s_reason;
}

void QuitRequest_BeginDialog() {
    ClearDialogChildren();
    s_dialogParent = getpid();
    s_inDialog = 1;
}

void QuitRequest_AddDialogChild(int pid) {
    if (s_dialog == nullptr || pid <= 0) return;
    RecordDialogChild(pid);
    if (s_dialog->quit.load() != 0) KillDialogChildren();
}

void QuitRequest_EndDialog() {
    s_inDialog = 0;
    ClearDialogChildren();
}

void QuitRequest_Reset() {
    alarm(0);
    s_exitCode.store(0);
    s_signal.store(0);
    s_displayLost.store(false);
    s_reasonTold = false;
    s_shuttingDown = false;
    s_inDialog = 0;
    if (s_dialog != nullptr) s_dialog->quit.store(0);
    ClearDialogChildren();
}
