// The interpreter's checks for a connected debugger: step stops, pause
// requests and the breakpoint stop.

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_Dump.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Stack.h"
#include "Platform/Timing.h"

DebugStepState g_DebugStep;

namespace {

constexpr int32_t kStepInto = 0;
constexpr int32_t kStepOut = 2;
constexpr int32_t kCountReset = 20000;
constexpr int64_t kServiceInterval = 500'000;  // microseconds between the link's services from code

const char* SourceOf(const VMFrame* f) { return f->code != nullptr ? f->code->m_pInterpreterSource : nullptr; }

int32_t LineAt(const VMFrame* f, int32_t pc) {
    const char* const source = SourceOf(f);
    if (source == nullptr) return -1;
    return VM_GetSourceLine(VM_FindLineEntry(f->code->m_pLineTable, pc), source, nullptr);
}

bool StepStops(const VMFrame* f, int32_t pc) {
    const DebugStepState& s = g_DebugStep;
    const char* const source = SourceOf(f);
    if (source == nullptr) return false;
    const int32_t line = LineAt(f, pc);
    if (source == s.source && line == s.line) return false;
    if (s.mode == kStepInto) return true;
    if (s.mode == kStepOut) return f->callDepth <= s.depth && source != s.source;
    return f->callDepth <= s.depth;
}

}  // namespace

void VM_DebugBeginStep(const VMFrame* f, int32_t mode) {
    g_DebugStep.mode = mode;
    g_DebugStep.source = f != nullptr ? SourceOf(f) : nullptr;
    g_DebugStep.line = f != nullptr ? LineAt(f, f->currentOffset) : -1;
    g_DebugStep.depth = f != nullptr ? f->callDepth : 0;
}

uint32_t VM_DebugCheck(VMFrame* f, int32_t pc, uint32_t word) {
    // A pause, and an error's, shows the code the frame runs now (calls and returns change only `code`).
    if (f != nullptr) VM_FrameSyncCode(f);
    if (g_DebugStep.rearm) {
        g_DebugStep.rearm = false;
        VM_ArmBreakpoints();
    }
    // A long run of code still lets the link answer the tool now and then.
    if (++g_DebugStep.instructionCount > kCountReset) {
        g_DebugStep.instructionCount = 0;
        if (g_RunnerServices.debugTick != nullptr && Timing_Time() - g_DebugStep.serviceTime > kServiceInterval)
            g_RunnerServices.debugTick();
    }
    if (g_DebugStep.mode >= 0 && StepStops(f, pc)) g_DebugStep.pauseRequest = 1;
    if (g_DebugStep.pauseRequest == 0) return word;
    g_DebugStep.pauseRequest = 0;
    g_DebugStep.mode = -1;
    return kVMPauseWord;
}

bool VM_DebugBreak(VMFrame* f) {
    if (!Debug_IsConnected() || g_RunnerServices.debugPauseLoop == nullptr) return false;
    VM_DisarmBreakpoints();
    VM_FrameSyncCode(f);
    Debug_PauseLoop(nullptr);
    f->pc = f->currentOffset;  // the real instruction, now back in place
    g_DebugStep.rearm = true;
    return true;
}
