/*
 * Builds a call tree of timed sections and code calls, all kept in the shared g_Profiler. Enter
 * descends to a child of the current node and pushes a stack entry; Leave pops it, charges the
 * elapsed time to its node and climbs back. BeginFrame and EndFrame bracket a frame, adding its
 * totals and, in debugger mode, a record of the tree to a sample list. WriteSamples sends what has
 * gathered and starts over, while file mode dumps at intervals instead. Init has to come first,
 * since without a root node Enter does nothing.
 */
#include "Files/Debug/Profiler.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

ProfilerState g_Profiler;
bool Profiler_Active = false;

namespace {

constexpr size_t kStackStart = 10;
constexpr size_t kStackGrowth = 10;
// Must stay above zero: FindOrAddChild grows the node list by doubling its capacity.
constexpr size_t kNodesStart = 128;
constexpr size_t kSamplesStart = 32768;

// A label's position is its section number, so the order must follow the section constants. A
// label too few would leave a null entry, which the strcmp in Profiler_SectionIndex would read.
constexpr const char* kSectionLabels[kProfilerSectionCount] = {
    "HandleCollision",
    "Collision_Instance",
    "Compute_BoundingBox",
    "PreciseCollision",
    "HandleStep",
    "HandleInstanceMovement",
    "PhysicsWorldUpdate",
    "UpdateActiveLists",
    "HandleAlarm",
    "HandleMouse",
    "HandleOther",
    "ParticleSystem_UpdateAll",
    "DrawRoom",
    "DrawTheRoom",
    "GraphicsFlush",
    "SpriteDraw",
    "SpriteDrawSimple",
    "SoundTick",
    "ProcessMessages",
    "Mainloop_Process",
    "RoomSpeedSync",
    "DoAStep",
    "RoundTrip",
    "ProfileCode",
    "TickDebugger",
    "Start_Frame",
    "End_Frame",
};

// A clock set in g_Profiler replaces the platform timer, so timings can be driven from outside.
uint64_t Now() {
    const int64_t t = g_Profiler.clock != nullptr ? g_Profiler.clock() : Timing_Time();
    return static_cast<uint64_t>(t);
}

// A duration of the 32-bit counters; a clock that went back counts as 0.
int32_t Duration32(uint64_t later, uint64_t earlier) {
    // The subtraction wraps in 32 bits and is then read as signed: 100 less 150 gives -50,
    // returned as 0. A gap of 2^31 units up to the 32-bit limit also turns negative and counts as
    // 0.
    const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(later - earlier));
    return d > 0 ? d : 0;
}

// The root sits at index 0, which is why currentNode 0 means "outside every section". Clearing
// keeps the capacity, so a Reset normally allocates nothing.
void MakeRoot() {
    g_Profiler.nodes.clear();
    if (g_Profiler.nodes.capacity() < kNodesStart) g_Profiler.nodes.reserve(kNodesStart);
    g_Profiler.nodes.push_back(ProfilerNode{});
    g_Profiler.currentNode = 0;
    g_Profiler.stack.clear();
    if (g_Profiler.stack.capacity() < kStackStart) g_Profiler.stack.reserve(kStackStart);
}

// The child of the current node with the key, appended when there is none.
int32_t FindOrAddChild(uint32_t key) {
    std::vector<ProfilerNode>& nodes = g_Profiler.nodes;
    const int32_t parent = g_Profiler.currentNode;
    int32_t last = -1;
    for (int32_t child = nodes[static_cast<size_t>(parent)].firstChild; child >= 0;
         child = nodes[static_cast<size_t>(child)].nextSibling) {
        // Only children of the current node are searched, so one key reached by two paths gets two
        // nodes, each with its own times.
        if (nodes[static_cast<size_t>(child)].key == key) return child;
        last = child;
    }
    // Growing may move the nodes, so links are kept as indices, not pointers.
    if (nodes.size() + 1 >= nodes.capacity()) nodes.reserve(nodes.capacity() * 2);
    const int32_t added = static_cast<int32_t>(nodes.size());
    ProfilerNode node;
    node.key = key;
    nodes.push_back(node);
    // A new node goes to the end of the sibling chain, keeping children in the order they were
    // first entered.
    if (last < 0) nodes[static_cast<size_t>(parent)].firstChild = added;
    else nodes[static_cast<size_t>(last)].nextSibling = added;
    return added;
}

// Does no bounds check: EndFrame makes room for the whole frame before the first call.
void AppendSample(int32_t value) {
    std::vector<int32_t>& samples = g_Profiler.samples;
    samples[static_cast<size_t>(g_Profiler.sampleCount++)] = value;
}

void WriteTyped(IBuffer* buffer, int32_t type, double value) {
    ScriptValue v{};
    ScriptValue_SetReal(&v, value);
    buffer->Write(type, &v);
}

}  // namespace

const char* Profiler_SectionLabel(int32_t section) {
    if (section < 0 || section >= kProfilerSectionCount) return nullptr;
    return kSectionLabels[section];
}

int32_t Profiler_SectionIndex(const char* label) {
    if (label == nullptr) return -1;
    for (int32_t i = 0; i < kProfilerSectionCount; ++i)
        if (std::strcmp(kSectionLabels[i], label) == 0) return i;
    return -1;
}

namespace Profiler {

void Init(const char* fileName, int32_t interval) {
    // The clock is the one setting that survives a new Init.
    const auto clock = g_Profiler.clock;
    g_Profiler = ProfilerState{};
    g_Profiler.clock = clock;
    Profiler_Active = false;
    MakeRoot();
    g_Profiler.dumpInterval = interval;
    if (fileName == nullptr) {
        g_Profiler.debuggerMode = true;
        g_Profiler.samples.assign(kSamplesStart, 0);
    } else {
        g_Profiler.fileMode = true;
        g_Profiler.enabled = true;
        char* directory = Support_FileDirectory(fileName);
        // A name without a directory is resolved to a save path; one with a directory is used as
        // given. If resolving fails, dumpPath stays empty.
        const bool bare = directory == nullptr || directory[0] == '\0';
        MemoryManager_Free(directory);
        if (bare) {
            char resolved[kLoadSavePathCapacity];
            if (LoadSave_ResolveSavePath(resolved, sizeof resolved, fileName)) g_Profiler.dumpPath = resolved;
        } else {
            g_Profiler.dumpPath = fileName;
        }
    }
    g_Profiler.initialised = true;
}

void Enter(int32_t kind, int32_t index) {
    if (g_Profiler.nodes.empty()) return;  // not initialised
    const uint64_t u = Now();
    const int32_t node = FindOrAddChild(Profiler_Key(kind, index));
    g_Profiler.currentNode = node;
    std::vector<ProfilerStackEntry>& stack = g_Profiler.stack;
    if (stack.size() == stack.capacity()) stack.reserve(stack.capacity() + kStackGrowth);
    stack.push_back(ProfilerStackEntry{kind, index, node, 0});
    const uint64_t w = Now();
    // The profiler's own cost is added up here and subtracted from later readings. With overhead
    // 0, a parent entered from 100 to 103 starts at 100; a child entered from 110 to 112 raises
    // overhead to 5 and starts at 107. Leaving the child at 120 gives 120 - 5 - 107 = 8, and the
    // parent at 130 gives 130 - 5 - 100 = 25.
    g_Profiler.overhead += w - u;
    stack.back().start = static_cast<int64_t>(w - g_Profiler.overhead);
}

void Leave() {
    if (g_Profiler.stack.empty()) return;
    const uint64_t t = Now();
    const ProfilerStackEntry entry = g_Profiler.stack.back();
    g_Profiler.stack.pop_back();
    const int32_t elapsed = Duration32(t - g_Profiler.overhead, static_cast<uint64_t>(entry.start));
    // A node's time includes that of its children, since the parent's entry stays open while they
    // run.
    ProfilerNode& node = g_Profiler.nodes[static_cast<size_t>(entry.node)];
    node.calls += 1;
    node.totalTime += static_cast<uint64_t>(elapsed);
    node.frameTime += elapsed;
    g_Profiler.currentNode =
        g_Profiler.stack.empty() ? 0 : static_cast<int32_t>(g_Profiler.stack.back().node);
}

void BeginFrame() {
    if (!g_Profiler.enabled || g_Profiler.paused) {
        Profiler_Active = false;
        // Zero means no previous frame, so the time spent paused or disabled is not added to
        // totalElapsed.
        g_Profiler.frameStart = 0;
        return;
    }
    Profiler_Active = true;
    g_Profiler.inFrame = true;
    g_Profiler.publishedOverhead = g_Profiler.overhead;
    g_Profiler.overhead = 0;
    // Entries still open hold start times based on the old overhead, so they are dropped when it
    // returns to 0.
    g_Profiler.stack.clear();
    g_Profiler.currentNode = 0;
    const uint64_t t = Now();
    // Measured from one frame start to the next, so it also covers the time between EndFrame and
    // BeginFrame.
    if (g_Profiler.frameStart != 0) g_Profiler.totalElapsed += t - g_Profiler.frameStart;
    g_Profiler.frameStart = t;
}

void EndFrame() {
    // Cleared even when profiling stopped during the frame; otherwise WriteSamples would keep
    // answering 0.
    g_Profiler.inFrame = false;
    if (!Profiler_Active) return;
    g_Profiler.frameCount += 1;
    const int32_t g = Duration32(Now() - g_Profiler.overhead, g_Profiler.frameStart);
    g_Profiler.totalFrameTime += static_cast<uint64_t>(g);

    if (g_Profiler.debuggerMode) {
        const size_t nodeCount = g_Profiler.nodes.size();
        // Three words for the frame and three per node: 4 nodes need 15.
        const size_t needed = 3 * nodeCount + 3;
        std::vector<int32_t>& samples = g_Profiler.samples;
        while (samples.size() - static_cast<size_t>(g_Profiler.sampleCount) < needed)
            samples.resize(samples.empty() ? kSamplesStart : samples.size() * 2);
        AppendSample(g);
        // Holds this frame's step only if EndStep ran before EndFrame.
        AppendSample(static_cast<int32_t>(g_Profiler.lastStepTime));
        AppendSample(static_cast<int32_t>(nodeCount));
        if (nodeCount > 1) {
            for (ProfilerNode& node : g_Profiler.nodes) {
                const int32_t kind = static_cast<int32_t>(node.key >> 28);
                const int32_t index = static_cast<int32_t>(node.key & 0x0FFFFFFFu);
                // Kind and index become one decimal number: key 0x20000005 is stored as 200005.
                AppendSample(kind * 100000 + index);
                AppendSample(node.frameTime);
                node.frameTime = 0;
                // Both links share a word, sibling in the high half: sibling 5 and child 2 give
                // 0x00050002, and a link of -1 becomes 0xFFFF.
                AppendSample(static_cast<int32_t>((static_cast<uint32_t>(node.nextSibling) << 16) |
                                                  (static_cast<uint32_t>(node.firstChild) & 0xFFFFu)));
            }
        }
    }

    if (g_Profiler.fileMode && g_Profiler.dumpInterval >= 1) {
        const uint64_t now = Now();
        // The first frame only starts the timer, so the first dump waits a full interval too.
        if (g_Profiler.lastDumpTime == 0) g_Profiler.lastDumpTime = now;
        if (now - g_Profiler.lastDumpTime > static_cast<uint64_t>(g_Profiler.dumpInterval) * 1'000'000u) {
            Dump();
            g_Profiler.lastDumpTime = now;
        }
    }
}

void BeginStep() {
    g_Profiler.stepStart = Now() - g_Profiler.overhead;
    g_Profiler.lastStepTime = 0;
    Enter(kProfilerSection, kSectionDoAStep);
}

void EndStep() {
    Leave();
    const uint64_t now = Now() - g_Profiler.overhead;
    // Enter's cost is already in the overhead, so it does not lengthen the step; a clock that went
    // back gives 0.
    const uint64_t s = now > g_Profiler.stepStart ? now - g_Profiler.stepStart : 0;
    g_Profiler.totalStepTime += s;
    g_Profiler.lastStepTime = s;
}

// Pausing takes effect at once, but resuming waits for the next BeginFrame, so a frame is not
// picked up halfway.
void Pause(bool on) {
    g_Profiler.paused = on;
    if (on) Profiler_Active = false;
}

void SetEnabled(bool on) {
    g_Profiler.enabled = on;
    if (!on) Profiler_Active = false;
}

void WriteSamples(IBuffer* buffer) {
    if (buffer == nullptr) return;
    // During a frame, or before one has been counted, the answer is a lone 0 and nothing gathered
    // is discarded.
    if (g_Profiler.inFrame || g_Profiler.frameCount == 0) {
        WriteTyped(buffer, eBuffer_S32, 0);
        return;
    }
    WriteTyped(buffer, eBuffer_S32, g_Profiler.frameCount);
    WriteTyped(buffer, eBuffer_F32, static_cast<double>(g_Profiler.totalFrameTime) / 1000.0);
    WriteTyped(buffer, eBuffer_F32, static_cast<double>(g_Profiler.totalStepTime) / 1000.0);
    WriteTyped(buffer, eBuffer_F32, static_cast<double>(g_Profiler.totalElapsed) / 1000.0);
    WriteTyped(buffer, eBuffer_S32, static_cast<double>(g_Profiler.nodes.size()));
    if (g_Profiler.nodes.size() > 1) {
        for (const ProfilerNode& node : g_Profiler.nodes) {
            const uint32_t kind = node.key >> 28;
            const uint32_t index = node.key & 0x0FFFFFFFu;
            WriteTyped(buffer, eBuffer_U32, kind * 100000u + index);
            WriteTyped(buffer, eBuffer_U32, static_cast<uint32_t>(node.calls));
            WriteTyped(buffer, eBuffer_U32, static_cast<uint32_t>(node.totalTime));
            WriteTyped(buffer, eBuffer_S32, node.firstChild);
            WriteTyped(buffer, eBuffer_S32, node.nextSibling);
        }
    }
    if (g_Profiler.debuggerMode) {
        WriteTyped(buffer, eBuffer_U32, 1);
        // The block carries no length of its own; the third word of each frame gives its node
        // count, and node words follow only when that is above 1.
        if (g_Profiler.sampleCount > 0)
            buffer->WriteBlock(g_Profiler.samples.data(), 4, g_Profiler.sampleCount);
        g_Profiler.sampleCount = 0;
    } else {
        WriteTyped(buffer, eBuffer_U32, 0);
    }
    // Each answer covers only the frames since the last one. The tree is rebuilt too, so node
    // indices do not carry over between answers.
    Reset();
}

void Reset() {
    g_Profiler.frameCount = 0;
    g_Profiler.totalFrameTime = 0;
    g_Profiler.totalElapsed = 0;
    g_Profiler.totalStepTime = 0;
    MakeRoot();
}

void Free() {
    if (!g_Profiler.initialised) return;
    g_Profiler.initialised = false;
    g_Profiler.enabled = false;
    Profiler_Active = false;
    // Swapping with an empty vector releases the memory, which clear would keep. With nodes and
    // stack empty, later Enter and Leave calls return at once.
    std::vector<ProfilerStackEntry>().swap(g_Profiler.stack);
    std::vector<ProfilerNode>().swap(g_Profiler.nodes);
    std::vector<int32_t>().swap(g_Profiler.samples);
    std::vector<std::string>().swap(g_Profiler.codeNames);
    g_Profiler.codeNamesBuilt = false;
    g_Profiler.sampleCount = 0;
    g_Profiler.currentNode = 0;
    std::string().swap(g_Profiler.dumpPath);
}

}  // namespace Profiler

// If profiling stopped after the matching Enter, the entry stays on the stack until the next
// active BeginFrame or a Reset clears it.
void Profiler_LeaveIfActive() {
    if (Profiler_Active) Profiler::Leave();
}
