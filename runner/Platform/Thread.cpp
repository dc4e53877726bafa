/*
 * Runs an entry function on its own thread and ends it cooperatively: the owner raises a flag, the
 * entry polls it and returns, and the join then completes.
 */
#include "Platform/Thread.h"

#include <chrono>
#include <system_error>

#include "Platform/MemoryManager.h"

Mutex* Mutex::Init(const char* name) {
    MemoryManager_Free(m_name);
    m_name = MEM_STRDUP(name);
    return this;
}

bool Mutex::Lock() {
    m_lock.lock();
    return true;
}

void Mutex::Unlock() { m_lock.unlock(); }

void Mutex::Destroy() {
    MemoryManager_Free(m_name);
    m_name = nullptr;
}

WorkerThread::WorkerThread() : m_termMutex((new Mutex)->Init("TermMutex")) {}

WorkerThread::~WorkerThread() {
    RequestStop();
    Join();
    m_termMutex->Destroy();
    delete m_termMutex;
}

bool WorkerThread::Start(WorkerThreadEntry entry, void* data) {
    // Everything the new thread reads is set before it exists. Setting m_running afterwards could
    // overwrite the false that a quick entry has already stored.
    m_data = data;
    m_entry = entry;
    m_stopRequest = false;
    m_running = true;
    try {
        m_handle = new std::thread([this] {
            m_exitCode = m_entry(this);
            m_running = false;
        });
    } catch (const std::system_error& e) {
        m_errorCode = e.code().value();
        m_running = false;
        return false;
    }
    return true;
}

void WorkerThread::Join() {
    // No handle means never started or already joined, so the destructor's Join after an explicit
    // one returns at once.
    if (m_handle == nullptr) return;
    if (m_handle->joinable()) m_handle->join();
    delete m_handle;
    m_handle = nullptr;
}

void WorkerThread::RequestStop() {
    m_termMutex->Lock();
    m_stopRequest = true;
    m_termMutex->Unlock();
}

void Thread_Sleep(int32_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
