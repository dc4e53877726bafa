// The debugger link's keep-alive thread: while the main thread sits in a
// modal dialog (and so serves nothing), this thread polls the link's server
// every 16 ms so the tool keeps its answers. The main thread does not touch
// the link until the thread has been stopped and joined.

#include "Files/Code/VM_Debug.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Profiler.h"
#include "Platform/Thread.h"

namespace {

constexpr int32_t kKeepAliveSleepMs = 16;

WorkerThread* s_thread = nullptr;

bool StopRequested(WorkerThread* thread) {
    const MutexHold hold(thread->m_termMutex);
    return thread->StopRequested();
}

uint32_t KeepAlive(WorkerThread* thread) {
    while (!StopRequested(thread)) {
        // The breakpoints the tool changes meanwhile are written as the run loop's service does.
        VM_DisarmBreakpoints();
        DebugLink_PollServer();
        VM_ArmBreakpoints();
        Thread_Sleep(kKeepAliveSleepMs);
    }
    return 0;
}

}  // namespace

void Debug_StartModalThread() {
    Profiler::Pause(true);
    // A dialog opened by code the link itself runs (inside a request) would have the thread poll within that poll.
    if (s_thread != nullptr || DebugLink_Server() == nullptr || DebugLink_Polling()) return;
    s_thread = new WorkerThread();
    if (!s_thread->Start(KeepAlive, nullptr)) {
        delete s_thread;
        s_thread = nullptr;
    }
}

void Debug_StopModalThread() {
    Profiler::Pause(false);
    if (s_thread == nullptr) return;
    s_thread->RequestStop();
    s_thread->Join();
    delete s_thread;  // and its mutex
    s_thread = nullptr;
}

bool DebugLink_ModalThreadRunning() { return s_thread != nullptr; }
