#pragma once
// Test support for the run loop and the entry: a fake clock that only moves
// when the frame sleeps, the pump spins or a hook moves it; captured trace
// and output lines; a call journal for hooks; and a reset of all the
// run-wide state the tests touch.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

using LineConsole = ConsoleLines;

// The fake clock: microseconds that move only when told to.
struct FakeClock {
    static int64_t& Now() {
        static int64_t now = 0;
        return now;
    }
    static std::vector<int64_t>& KernelSleeps() {
        static std::vector<int64_t> sleeps;
        return sleeps;
    }
    static int64_t& Pumps() {
        static int64_t pumps = 0;
        return pumps;
    }
    static int64_t Read() { return Now(); }
    static void Sleep(int64_t milliseconds) {
        KernelSleeps().push_back(milliseconds);
        Now() += milliseconds * 1000;
    }
    // Every turn of the spin pumps messages once: one microsecond passes.
    static void Pump() {
        ++Pumps();
        ++Now();
    }
    static void Install(int64_t start = 0) {
        Now() = start;
        KernelSleeps().clear();
        Pumps() = 0;
        g_FrameTimer.now = Read;
        g_FrameTimer.sleepMilliseconds = Sleep;
        ProcessMessages_SetHandler(Pump);
    }
};

// The order hooks were called in.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> calls;
    return calls;
}
inline void Note(const std::string& call) { Journal().push_back(call); }
// Position of a call in the journal, or -1.
inline int JournalAt(const std::string& call) {
    for (size_t i = 0; i < Journal().size(); ++i)
        if (Journal()[i] == call) return static_cast<int>(i);
    return -1;
}

// A built-in that does nothing: the tests only need it registered.
inline void NoOpBuiltin(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

// Run-wide state back to the start of a process.
inline void ResetRunState() {
    RunServices_Reset();
    g_FrameTimer = FrameTimer{};
    ProcessMessages_SetHandler(nullptr);
    g_RunStatus = kRunStopped;
    g_DebuggerPause = false;
    g_RoomChangeCode = kRoomChangeNone;
    g_pRunRoom = nullptr;
    g_StepCount = 0;
    g_DrawEnabled = true;
    g_PendingDisplayReset = 0;
    g_SleepEnabled = true;
    g_FramePacing = FramePacing{};
    g_SleepMargin = kDefaultSleepMargin;
    g_SleepMarginFromCommandLine = false;
    g_RunState.fps = 0;
    Runner_CancelGameSwitch();
    Runner_ResetProcessEnd();
    Runner_SetExitHook(nullptr);
    g_RunnerRestart = false;
    g_RunnerFirstRun = true;
    Journal().clear();
}

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_trace = TraceConsole;
        m_output = OutputConsole;
        m_headless = g_isHeadless;
        TraceConsole = &trace;
        OutputConsole = &output;
        g_isHeadless = true;
        ResetRunState();
    }
    void TearDown() override {
        ResetRunState();
        TraceConsole = m_trace;
        OutputConsole = m_output;
        g_isHeadless = m_headless;
    }

    LineConsole trace;
    LineConsole output;

private:
    tagIConsole* m_trace = nullptr;
    tagIConsole* m_output = nullptr;
    bool m_headless = false;
};
