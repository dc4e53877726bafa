#pragma once
// Worker threads and the named mutex that guards what they share with the
// main thread (stream channels, loaded audio groups, request records).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// A named lock. Re-entrant: the thread that holds it may lock it again.
class Mutex {
public:
    Mutex* Init(const char* name);
    bool Lock();
    void Unlock();
    void Destroy();
    const char* Name() const { return m_name; }

private:
    std::recursive_mutex m_lock;
    char* m_name = nullptr;
};

// Holds a Mutex for the life of the object.
class MutexHold {
public:
    explicit MutexHold(Mutex* lock) : m_lock(lock) { m_lock->Lock(); }
    ~MutexHold() { m_lock->Unlock(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    Mutex* m_lock;
};

struct WorkerThread;
using WorkerThreadEntry = uint32_t (*)(WorkerThread* thread);

struct WorkerThread {
    WorkerThread();
    // Asks the thread to stop, then waits for it: an entry that loops must
    // watch StopRequested() (a thread left to its owner's flag alone would
    // keep the destructor, and the process's exit, waiting for ever).
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs entry(this) on a new thread; false (with m_errorCode set) when it cannot start.
    bool Start(WorkerThreadEntry entry, void* data);
    // Waits without limit until the thread has ended.
    void Join();
    // Sets m_stopRequest under the termination mutex; the entry sees it through StopRequested().
    void RequestStop();
    bool StopRequested() const { return m_stopRequest.load(); }

    std::thread* m_handle = nullptr;
    int32_t m_errorCode = 0;
    std::atomic<bool> m_stopRequest{false};  // set by the owner, under the termination mutex
    std::atomic<bool> m_running{false};
    void* m_data = nullptr;
    WorkerThreadEntry m_entry = nullptr;
    Mutex* m_termMutex = nullptr;
    std::atomic<uint32_t> m_exitCode{0};
};

void Thread_Sleep(int32_t milliseconds);
