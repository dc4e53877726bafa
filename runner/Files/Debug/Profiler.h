#pragma once
// The frame profiler: where each frame's time goes.
//
// Instrumented places (code entries, built-in calls, the runner's fixed
// sections) bracket their work with Profiler::Enter / Profiler::Leave while
// `Profiler_Active` is set. The profiler keeps a call tree, one node per
// distinct path of nested entries, with call counts and accumulated times,
// and takes the time it spends in Enter out of every measurement.
//
// File mode (`-profiledump <file> <n>`) writes a flat, time-sorted report
// every n seconds and at shutdown (Profiler_Dump.cpp). Debugger mode (no file
// name) keeps a per-frame sample stream that the debugger link reads with
// Profiler::WriteSamples. Without either the profiler stays off and every
// instrumented place costs one flag test. Main thread only.
//
// Example: with the clock at 0, Enter(1, 7) at 10 and Leave() at 25 give
// node 1 (key 1 << 28 | 7) one call of 15 microseconds under the root.

#include <cstdint>
#include <string>
#include <vector>

class IBuffer;

// What a node measures: the top four bits of its key.
enum ProfilerNodeKind : int32_t {
    kProfilerBuiltin = 0,  // index: built-in registry index
    kProfilerCode = 1,     // index: code entry index
    kProfilerSection = 6,  // index: ProfilerSection
};

// The runner's fixed sections, by index; the dump shows each label in brackets.
enum ProfilerSection : int32_t {
    kSectionHandleCollision = 0,
    kSectionCollisionInstance,
    kSectionComputeBoundingBox,
    kSectionPreciseCollision,
    kSectionHandleStep,
    kSectionHandleInstanceMovement,
    kSectionPhysicsWorldUpdate,
    kSectionUpdateActiveLists,
    kSectionHandleAlarm,
    kSectionHandleMouse,
    kSectionHandleOther,
    kSectionParticleUpdateAll,
    kSectionDrawRoom,
    kSectionDrawTheRoom,
    kSectionGraphicsFlush,
    kSectionSpriteDraw,
    kSectionSpriteDrawSimple,
    kSectionSoundTick,
    kSectionProcessMessages,
    kSectionMainloopProcess,
    kSectionRoomSpeedSync,
    kSectionDoAStep,
    kSectionRoundTrip,
    kSectionProfileCode,
    kSectionTickDebugger,
    kSectionStartFrame,
    kSectionEndFrame,
    kProfilerSectionCount
};

// A section's label ("HandleCollision" ...), or null outside the table.
const char* Profiler_SectionLabel(int32_t section);
// The section of a label, or -1.
int32_t Profiler_SectionIndex(const char* label);

struct ProfilerNode {
    uint32_t key = 0;  // kind << 28 | index & 0x0FFFFFFF
    uint64_t calls = 0;
    uint64_t totalTime = 0;
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    int32_t frameTime = 0;  // this frame's time, cleared when sampled
};

struct ProfilerStackEntry {
    int32_t kind = 0;
    int32_t index = 0;
    int64_t node = 0;
    int64_t start = 0;  // corrected time
};

constexpr uint32_t Profiler_Key(int32_t kind, int32_t index) {
    return (static_cast<uint32_t>(kind) << 28) | (static_cast<uint32_t>(index) & 0x0FFFFFFFu);
}

struct ProfilerState {
    uint64_t overhead = 0;           // microseconds spent in Enter this frame
    uint64_t publishedOverhead = 0;  // the previous frame's, for the run loop's pacing
    std::vector<ProfilerStackEntry> stack;
    std::vector<ProfilerNode> nodes;  // node 0 is the root
    bool initialised = false;
    bool enabled = false;
    bool paused = false;
    bool inFrame = false;
    bool debuggerMode = false;
    bool fileMode = false;
    std::string dumpPath;
    uint64_t lastDumpTime = 0;
    std::vector<std::string> codeNames;  // by code index, built at the first dump
    bool codeNamesBuilt = false;
    int32_t dumpInterval = 0;  // seconds
    int32_t frameCount = 0;
    uint64_t frameStart = 0;
    uint64_t totalFrameTime = 0;
    uint64_t totalElapsed = 0;
    uint64_t stepStart = 0;
    uint64_t totalStepTime = 0;
    uint64_t lastStepTime = 0;
    int32_t currentNode = 0;
    std::vector<int32_t> samples;  // debugger mode only
    int32_t sampleCount = 0;
    // The clock (microseconds): Timing_Time unless a test sets its own.
    int64_t (*clock)() = nullptr;
};

extern ProfilerState g_Profiler;
extern bool Profiler_Active;

namespace Profiler {
// Resets everything; a file name selects file mode (a bare name goes into the
// save area), none debugger mode. interval: seconds between dumps (< 1: none).
void Init(const char* fileName, int32_t interval);
void BeginFrame();
void EndFrame();
void BeginStep();
void EndStep();
void Enter(int32_t kind, int32_t index);
void Leave();  // an empty call stack leaves everything as it is
void Pause(bool on);
void SetEnabled(bool on);
void Dump();   // Profiler_Dump.cpp
void WriteSamples(IBuffer* buffer);
void Reset();
void Free();
}  // namespace Profiler

// Leaves the innermost section when profiling is active: the scope-exit half
// of a section that may be left early.
void Profiler_LeaveIfActive();

// The name a flattened entry is shown under in the dump ("[HandleStep]", a
// code entry's or built-in's name, "<?>" when the index has none).
std::string Profiler_EntryName(uint32_t key);
// The platform name of an os_type code ("Win32", "Linux" ...; "?" for others).
const char* Profiler_PlatformName(int32_t osType);
// The report text Dump writes (every line ends in "\n").
std::string Profiler_DumpText();

// Installs the profiler's hooks in the run loop, the step and the instance services.
void Profiler_Install();
