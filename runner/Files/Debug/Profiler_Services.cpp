// The profiler's hooks in the run loop, the step's sections and the
// instrumented code calls.

#include "Files/Debug/Profiler.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"

namespace {

bool Running() { return Profiler_Active; }
int64_t OwnTime() { return static_cast<int64_t>(g_Profiler.publishedOverhead); }
void EnterSync() { Profiler::Enter(kProfilerSection, kSectionRoomSpeedSync); }
void LeaveSection() { Profiler_LeaveIfActive(); }
bool FileMode() { return g_Profiler.initialised && g_Profiler.fileMode && !g_Profiler.dumpPath.empty(); }

// The step names its sections by label; one not in the table is still a
// section of its own (shown as "<?>"), so every enter has its leave.
void EnterNamedSection(const char* label) {
    if (!Profiler_Active) return;
    const int32_t section = Profiler_SectionIndex(label);
    Profiler::Enter(kProfilerSection, section >= 0 ? section : 0x0FFFFFFF);
}

void EnterIfActive(int32_t kind, int32_t index) {
    if (Profiler_Active) Profiler::Enter(kind, index);
}

}  // namespace

void Profiler_Install() {
    g_RunServices.profilerRunning = Running;
    g_RunServices.profilerOwnTime = OwnTime;
    g_RunServices.profilerBeginFrame = Profiler::BeginFrame;
    g_RunServices.profilerEndFrame = Profiler::EndFrame;
    g_RunServices.profilerBeginStep = Profiler::BeginStep;
    g_RunServices.profilerEndStep = Profiler::EndStep;
    g_RunServices.profilerEnterSync = EnterSync;
    g_RunServices.profilerLeave = LeaveSection;
    g_RunServices.profilerInit = Profiler::Init;
    g_RunServices.profilerFileMode = FileMode;
    g_RunServices.profilerDump = Profiler::Dump;
    g_RunServices.profilerFree = Profiler::Free;
    g_StepServices.profilerEnter = EnterNamedSection;
    g_StepServices.profilerLeave = LeaveSection;
    g_InstanceServices.profilerActive = Running;
    g_InstanceServices.profilerEnter = EnterIfActive;
    g_InstanceServices.profilerLeave = LeaveSection;
}
