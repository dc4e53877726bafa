// The debugger link driving the interpreter: a tool on 127.0.0.1 sets a
// breakpoint in a loaded script, the run stops there and waits in the link's
// pause loop (which answers the tool meanwhile), and the tool's step and
// resume carry the run on. The tool runs on a thread of its own, since the
// test's thread is the game's, held in the pause loop.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleLines.h"
#include "DebugSteppedScripts.h"
#include "DebugTool.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Debug_Output.h"
#include "Files/Debug/Profiler.h"
#include "Files/Networking/Network_Debugger.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"

namespace {

using namespace debugtool;

// Where the game was held: code name, source line, call depth.
std::vector<std::string> s_stops;

// The link's pause hook with a note of where the interpreter stands.
void NotingPause(const char* errorText) {
    const VMFrame* f = g_pVMCurrentFrame;
    s_stops.push_back(std::string(f->codeName) + ":" + std::to_string(SteppedFrameLine(f)) + "@" +
                      std::to_string(f->callDepth));
    if (errorText != nullptr) Debug_SetErrorText(errorText);
    DebugLink_PauseLoop();
}

class DebugLinkCodeTest : public SteppedScriptsTest {
protected:
    void SetUp() override {
        SteppedScriptsTest::SetUp();
        DebugLink_Install();
        g_RunnerServices.debugPauseLoop = NotingPause;
        g_DebugStep = DebugStepState{};
        VM_ClearBreakpoints();
        s_stops.clear();
        ASSERT_TRUE(DebugLink_CreateServer(0));
        ASSERT_TRUE(Greet(tool_));
    }
    void TearDown() override {
        tool_.Close();
        DebugLink_Reset();
        VM_DisarmBreakpoints();
        VM_ClearBreakpoints();
        g_DebugStep = DebugStepState{};
        g_NetDebuggerHooks = NetDebuggerHooks{};
        RunServices_Reset();
        Debug_OutputFree();
        Profiler::Free();
        g_Profiler = ProfilerState{};
        Profiler_Active = false;
        g_DebuggerPause = false;
        SteppedScriptsTest::TearDown();
    }

    // The first instruction of Outer's line `line` (1 or 2).
    uint8_t* OuterLine(int line) {
        CCode outer(EntryIndex("pfl_Script_Outer"), 0);
        uint8_t* at = const_cast<uint8_t*>(outer.m_pBuffer->m_pBuffer) + outer.m_CodeOffset;
        for (int i = 1; i < line; ++i) {
            at += VM_InstructionLength(VM_ReadWord(at));  // call.i
            at += VM_InstructionLength(VM_ReadWord(at));  // popz.v
        }
        return at;
    }

    // Sets a breakpoint as the tool does and lets a frame's service take it in.
    void ToolSetsBreakpoint(uint8_t* at) {
        ASSERT_TRUE(tool_.Send(Request(9, Words({0, 1}) + U64(reinterpret_cast<uintptr_t>(at)) + Words({1}))));
        for (int i = 0; i < 1000 && BreakpointTable[0].address != at; ++i) {
            Debug_Tick();
            usleep(1000);
        }
        ASSERT_EQ(BreakpointTable[0].address, at);
        ASSERT_EQ(VM_ReadWord(at), kVMBreakpointWord) << "armed by the frame's service";
    }

    // On a thread: for each command, waits (bounded) until the link reports the
    // game held, then sends it. Should a hold never come, the tool hangs up,
    // which lets the game go.
    std::thread ToolAnswersHolds(std::vector<std::string> commands) {
        return std::thread([this, commands] {
            for (const std::string& command : commands) {
                bool held = false;
                for (int i = 0; i < 1000 && !held; ++i) {
                    if (!tool_.Send(Request(1, Words({0, 0})))) break;
                    ReplyReader status(tool_.ReadReply());
                    status.U32();
                    status.U32();
                    status.U32();
                    held = status.U32() == 1;
                }
                if (!held) {
                    ADD_FAILURE() << "the game was never held";
                    shutdown(tool_.Fd(), SHUT_RDWR);
                    return;
                }
                if (!tool_.Send(command)) return;
                holds_ += 1;
            }
        });
    }

    // Runs Outer as Run does, without its memory balance: a tool that hangs up
    // has its connection freed while the run is held.
    std::string RunOuterUncounted() {
        CCode code(EntryIndex("pfl_Script_Outer"), 0);
        VxObjectBase* locals = VM_CreateObject(2);
        ScriptValue result = ScriptValue_Undefined();
        VM_ExecuteCode_Run(&code, nullptr, nullptr, &result, locals, 0, nullptr, 0, nullptr);
        const std::string text = Describe(result);
        ScriptValue_SetUndefined(&result);
        VxObjectBase_Free(locals);
        return text;
    }

    Tool tool_;
    std::atomic<int> holds_{0};
};

TEST_F(DebugLinkCodeTest, ABreakpointHoldsTheRunUntilTheToolResumes) {
    uint8_t* const at = OuterLine(2);
    const uint32_t original = VM_ReadWord(at);
    ToolSetsBreakpoint(at);
    std::thread tool = ToolAnswersHolds({Request(4)});
    const Outcome outcome = Run("pfl_Script_Outer");
    tool.join();
    EXPECT_EQ(outcome.result, "int32 3") << outcome.report;
    EXPECT_EQ(s_stops, (std::vector<std::string>{"pfl_Script_Outer:2@0"}));
    EXPECT_EQ(holds_, 1);
    EXPECT_FALSE(DebugLink_IsPaused());
    EXPECT_EQ(VM_ReadWord(at), kVMBreakpointWord) << "armed again once the instruction ran";
    VM_DisarmBreakpoints();
    EXPECT_EQ(VM_ReadWord(at), original);
}

TEST_F(DebugLinkCodeTest, AStepIntoStopsAgainInTheCalledScript) {
    ToolSetsBreakpoint(OuterLine(1));
    std::thread tool = ToolAnswersHolds({Request(6, Words({0})), Request(4)});
    const Outcome outcome = Run("pfl_Script_Outer");
    tool.join();
    EXPECT_EQ(outcome.result, "int32 3") << outcome.report;
    EXPECT_EQ(s_stops, (std::vector<std::string>{"pfl_Script_Outer:1@0", "pfl_Script_Inner:1@1"}));
    EXPECT_EQ(holds_, 2);
}

TEST_F(DebugLinkCodeTest, ADisconnectWhileHeldLetsTheRunFinishWithoutBreakpoints) {
    uint8_t* const at = OuterLine(2);
    const uint32_t original = VM_ReadWord(at);
    ToolSetsBreakpoint(at);
    std::thread hangUp([this] {
        // Waits for the hold as the tool would, then hangs up.
        for (int i = 0; i < 1000; ++i) {
            if (!tool_.Send(Request(1, Words({0, 0})))) return;
            ReplyReader status(tool_.ReadReply());
            for (int k = 0; k < 3; ++k) status.U32();
            if (status.U32() == 1) break;
        }
        shutdown(tool_.Fd(), SHUT_RDWR);
    });
    const std::string result = RunOuterUncounted();
    hangUp.join();
    EXPECT_EQ(result, "int32 3");
    EXPECT_FALSE(DebugLink_IsConnected());
    EXPECT_EQ(BreakpointTable[0].address, nullptr) << "a disconnect clears the breakpoints";
    EXPECT_EQ(VM_ReadWord(at), original) << "and the code keeps its own word";
}

}  // namespace
