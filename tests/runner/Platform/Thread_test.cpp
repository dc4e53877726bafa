/*
 * Runs real threads through WorkerThread and Mutex: start, join, exit code, stop requests and
 * mutual exclusion. Start hands the entry its WorkerThread, which carries the caller's pointer in
 * m_data, so the data must outlive the thread. Results are read only after Join or the destructor
 * has waited for the worker.
 */
#include "Platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(WorkerThread, RunsEntryAndClearsRunning) {
    WorkerThread thread;
    EXPECT_STREQ(thread.m_termMutex->Name(), "TermMutex");
    int data = 41;
    ASSERT_TRUE(thread.Start(
        [](WorkerThread* self) -> uint32_t {
            ++*static_cast<int*>(self->m_data);
            return 7;
        },
        &data));
    thread.Join();
    EXPECT_EQ(data, 42);
    EXPECT_FALSE(thread.m_running);
    EXPECT_EQ(thread.m_exitCode, 7u);
}

TEST(WorkerThread, StopRequestUnderTheTerminationMutex) {
    WorkerThread thread;
    ASSERT_TRUE(thread.Start(
        [](WorkerThread* self) -> uint32_t {
            uint32_t loops = 0;
            for (;;) {
                // The flag is read under the mutex the owner holds to set it. The lock is dropped
                // before the sleep, so the owner can get in.
                self->m_termMutex->Lock();
                bool stop = self->m_stopRequest;
                self->m_termMutex->Unlock();
                if (stop) return loops;
                ++loops;
                Thread_Sleep(1);
            }
        },
        nullptr));
    Thread_Sleep(5);
    thread.m_termMutex->Lock();
    thread.m_stopRequest = true;
    thread.m_termMutex->Unlock();
    thread.Join();
    EXPECT_FALSE(thread.m_running);
}

// A worker that runs until it is told to stop, whose owner goes without
// stopping it (a static at the process's exit): the destructor tells it, then
// waits. Left untold it would run to its safety bound here, for ever in the
// runner.
TEST(WorkerThread, TheDestructorTellsTheThreadToStopBeforeWaitingForIt) {
    struct Seen {
        std::atomic<bool> running{false};
        // A plain bool is enough: the worker writes it before returning, and the test reads it
        // after the destructor's wait. The flag above is polled while the worker runs, so it is
        // atomic.
        bool toldToStop = false;
    } seen;
    {
        WorkerThread thread;
        ASSERT_TRUE(thread.Start(
            [](WorkerThread* self) -> uint32_t {
                auto* s = static_cast<Seen*>(self->m_data);
                s->running = true;
                // The bound is at least 20 seconds of sleeps; reaching it untold leaves toldToStop
                // false and fails the test.
                for (int i = 0; i < 20000 && !self->StopRequested(); ++i) Thread_Sleep(1);
                s->toldToStop = self->StopRequested();
                return 0;
            },
            &seen));
        while (!seen.running) Thread_Sleep(1);
    }
    EXPECT_TRUE(seen.toldToStop);
}

TEST(Mutex, IsReentrantAndSerialises) {
    Mutex mutex;
    mutex.Init("StreamChannels");
    EXPECT_STREQ(mutex.Name(), "StreamChannels");
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Lock());  // the holder may lock again
    // Each Lock needs its own Unlock, or the workers below would block on the mutex for ever.
    mutex.Unlock();
    mutex.Unlock();

    int counter = 0;
    WorkerThread a, b;
    auto entry = [](WorkerThread* self) -> uint32_t {
        auto* pair = static_cast<std::pair<Mutex*, int*>*>(self->m_data);
        for (int i = 0; i < 10000; ++i) {
            pair->first->Lock();
            // The increment is a read, an add and a write; unlocked, two workers could lose counts
            // and miss 2 x 10000.
            ++*pair->second;
            pair->first->Unlock();
        }
        return 0;
    };
    std::pair<Mutex*, int*> shared{&mutex, &counter};
    ASSERT_TRUE(a.Start(entry, &shared));
    ASSERT_TRUE(b.Start(entry, &shared));
    a.Join();
    b.Join();
    EXPECT_EQ(counter, 20000);
    mutex.Destroy();
}

}  // namespace
