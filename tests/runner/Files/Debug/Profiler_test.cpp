// The frame profiler on a clock the tests move: the call tree, the time it
// takes out for its own bookkeeping, frames and steps, pausing, the periodic
// and final dumps with their text, and the debugger's sample reply.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ConsoleLines.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/Profiler.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/MemoryManager.h"

namespace fs = std::filesystem;

namespace {

// Every read returns the time and then moves it on by `perRead` (the cost of
// a read as the profiler sees it).
struct TestClock {
    static int64_t now;
    static int64_t perRead;
    // With perRead 3 and the time at 1000, two reads in a row give 1000 and 1003 and leave the
    // clock at 1006. With perRead 0 time stands still unless a test moves it, which makes exact
    // comparisons possible.
    static int64_t Read() {
        const int64_t t = now;
        now += perRead;
        return t;
    }
};
int64_t TestClock::now = 0;
int64_t TestClock::perRead = 0;

// A file that cannot be opened gives an empty string, so a missing dump shows up as a failed
// comparison.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager_StaticInit();
        TestClock::now = 1000;
        TestClock::perRead = 0;
        // Replaced before any Init, so no measurement mixes real time with test time.
        g_Profiler.clock = TestClock::Read;
        oldTrace_ = TraceConsole;
        // Catches console output in trace_, where tests look for the dump messages.
        TraceConsole = &trace_;
        char pattern[] = "/tmp/profiler_XXXXXX";
        // mkdtemp writes the chosen name over the X's, hence a local array and not a string
        // literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        gamePath_ = g_pGameFilePath;
        // The dump's first line prints this path, so it is fixed here to keep the expected text
        // the same on every machine.
        g_pGameFilePath = "/games/demo/data.win";
    }
    void TearDown() override {
        // Free comes before the state is overwritten, so it still sees what Init set up. The fresh
        // ProfilerState also drops the test clock.
        Profiler::Free();
        g_Profiler = ProfilerState{};
        // trace_ dies with the fixture, so the global must stop pointing at it.
        TraceConsole = oldTrace_;
        g_pGameFilePath = gamePath_;
        fs::remove_all(folder_);
    }

    // Starts file mode on a file in the test's folder.
    void InitFile(int32_t interval) { Profiler::Init((folder_ / "prof.txt").c_str(), interval); }

    // One section of `length` microseconds.
    static void Section(int32_t kind, int32_t index, int64_t length) {
        Profiler::Enter(kind, index);
        // The clock moves between the two calls, so with perRead 0 the section measures exactly
        // `length`.
        TestClock::now += length;
        Profiler::Leave();
    }

    // rfind with position 0 matches at the start of a line and nowhere else, so the words in the
    // middle of another message do not count.
    int DumpCount() const {
        int count = 0;
        for (const std::string& line : trace_.Lines())
            if (line.rfind("Dumping profile data to ", 0) == 0) ++count;
        return count;
    }

    ConsoleLines trace_;
    tagIConsole* oldTrace_ = nullptr;
    fs::path folder_;
    const char* gamePath_ = nullptr;
};

// --- the call tree ---

TEST_F(ProfilerTest, TheTreeHasOneNodePerDistinctPathOfNestedEntries) {
    InitFile(0);
    Profiler::BeginFrame();
    // code 3 at top level twice, then inside a built-in; code 3 recursively.
    Section(kProfilerCode, 3, 10);
    // Same parent and same key as the call before, so node 1 is reused and no new node is made.
    Section(kProfilerCode, 3, 10);
    Profiler::Enter(kProfilerBuiltin, 4);
    Section(kProfilerCode, 3, 5);
    Profiler::Leave();
    // The outer call is at top level again and adds to node 1, giving 3 calls. The inner one has
    // node 1 as its parent, a path not seen before, and becomes node 4.
    Profiler::Enter(kProfilerCode, 3);
    Section(kProfilerCode, 3, 1);
    Profiler::Leave();

    const std::vector<ProfilerNode>& nodes = g_Profiler.nodes;
    ASSERT_EQ(nodes.size(), 5u) << "root, code 3, builtin 4, code 3 under builtin, code 3 under code 3";
    // Nodes are numbered in order of creation, with the root at 0. The links below are indices
    // into this vector.
    EXPECT_EQ(nodes[0].key, 0u);
    EXPECT_EQ(nodes[1].key, Profiler_Key(kProfilerCode, 3));
    EXPECT_EQ(nodes[1].calls, 3u) << "two top-level calls and the outer recursive one";
    EXPECT_EQ(nodes[0].firstChild, 1);
    // The later child is linked behind the earlier one, so the root's firstChild stays 1.
    EXPECT_EQ(nodes[1].nextSibling, 2);
    EXPECT_EQ(nodes[2].firstChild, 3);
    EXPECT_EQ(nodes[1].firstChild, 4) << "the recursive level is a deeper node";
    EXPECT_EQ(nodes[4].calls, 1u);
    EXPECT_EQ(g_Profiler.currentNode, 0);
    EXPECT_TRUE(g_Profiler.stack.empty());
}

// The key is made of kind and index together; by index alone the three sections would fall into
// one node. The count is the root and three.
TEST_F(ProfilerTest, KindsWithTheSameIndexAreDifferentNodes) {
    InitFile(0);
    Profiler::BeginFrame();
    Section(kProfilerCode, 5, 1);
    Section(kProfilerSection, 5, 1);
    Section(kProfilerBuiltin, 5, 1);
    EXPECT_EQ(g_Profiler.nodes.size(), 4u);
}

TEST_F(ProfilerTest, TheProfilersOwnTimeIsTakenOutOfEveryMeasurement) {
    InitFile(0);
    Profiler::BeginFrame();
    TestClock::perRead = 3;  // each read of the clock costs 3 microseconds
    // From 1000 on, the clock is read at 1000 and 1003 here, at 1106 and 1109 in the second Enter,
    // and at 1162 and 1165 in the two Leaves. That gives inner 1162 - 1109 = 53, and outer 1165 -
    // 1003 = 162 less the 3 spent in the inner Enter, which is 159.
    Profiler::Enter(kProfilerCode, 1);  // reads twice: 3 of overhead
    TestClock::now += 100;
    Profiler::Enter(kProfilerCode, 2);  // 3 more
    TestClock::now += 50;
    Profiler::Leave();
    Profiler::Leave();
    // Stopped here so that nothing after the two Leaves adds cost.
    TestClock::perRead = 0;
    const ProfilerNode& outer = g_Profiler.nodes[1];
    const ProfilerNode& inner = g_Profiler.nodes[2];
    // inner: entered at w, left 3 (the read after w) + 50 later; its own read's cost is not work.
    EXPECT_EQ(inner.totalTime, 53u);
    // outer: its 100 and inner's 53 and one more read, less the inner Enter's 3.
    EXPECT_EQ(outer.totalTime, 3u + 100u + 3u + 53u + 3u - 3u);
    // Two Enters at 3 each. A Leave's read is not counted as overhead: it stays in the time of the
    // section around it.
    EXPECT_EQ(g_Profiler.overhead, 6u);
}

TEST_F(ProfilerTest, LeavingWithNothingOpenChangesNothing) {
    InitFile(0);
    Profiler::BeginFrame();
    Section(kProfilerCode, 1, 10);
    // A copy, not a reference, or the loop below would compare the nodes with themselves.
    const std::vector<ProfilerNode> before = g_Profiler.nodes;
    Profiler::Leave();
    ASSERT_EQ(g_Profiler.nodes.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(g_Profiler.nodes[i].calls, before[i].calls);
        EXPECT_EQ(g_Profiler.nodes[i].totalTime, before[i].totalTime);
    }
    EXPECT_EQ(g_Profiler.currentNode, 0);
}

TEST_F(ProfilerTest, EnteringBeforeInitialisationDoesNothing) {
    // No Init has run, so not even the root exists; Enter must not try to hang a node under it.
    Profiler::Enter(kProfilerCode, 1);
    Profiler::Leave();
    EXPECT_TRUE(g_Profiler.nodes.empty());
    EXPECT_TRUE(g_Profiler.stack.empty());
}

TEST_F(ProfilerTest, ManyNodesAndDeepNestingGrowWithoutLosingCounts) {
    InitFile(0);
    Profiler::BeginFrame();
    // Siblings make the root's child list long, and the 40 nested entries then make the stack
    // deep. Growing the vector can move the nodes, so a reference to one must not be kept across
    // an Enter.
    for (int32_t i = 0; i < 300; ++i) Section(kProfilerBuiltin, i, 1);
    for (int32_t depth = 0; depth < 40; ++depth) Profiler::Enter(kProfilerCode, depth);
    for (int32_t depth = 0; depth < 40; ++depth) Profiler::Leave();
    // The nested entries have new keys at each level, so none of them shares a node with another.
    EXPECT_EQ(g_Profiler.nodes.size(), 1u + 300u + 40u);
    for (size_t i = 1; i <= 300; ++i) EXPECT_EQ(g_Profiler.nodes[i].calls, 1u) << i;
    EXPECT_TRUE(g_Profiler.stack.empty());
}

// --- frames, steps, pausing ---

TEST_F(ProfilerTest, OnlyAnEnabledUnpausedProfilerMeasuresFrames) {
    struct Case {
        const char* name;
        bool debugger;  // init without a file: not enabled
        bool pause;
        bool disable;
        bool active;
    };
    const Case cases[] = {
        {"file mode", false, false, false, true},
        {"paused", false, true, false, false},
        {"disabled", false, false, true, false},
        {"debugger mode, never switched on", true, false, false, false},
    };
    // The rows run without a Free in between. The first counts one frame and the second expects 0,
    // so Init has to clear the counters itself.
    for (const Case& c : cases) {
        if (c.debugger) Profiler::Init(nullptr, 0);
        else InitFile(0);
        if (c.pause) Profiler::Pause(true);
        if (c.disable) Profiler::SetEnabled(false);
        Profiler::BeginFrame();
        // Whether a frame is measured is settled in BeginFrame from the enabled and paused state;
        // EndFrame then counts it or leaves the totals alone.
        EXPECT_EQ(Profiler_Active, c.active) << c.name;
        TestClock::now += 100;
        Profiler::EndFrame();
        EXPECT_EQ(g_Profiler.frameCount, c.active ? 1 : 0) << c.name;
        EXPECT_EQ(g_Profiler.totalFrameTime, c.active ? 100u : 0u) << c.name;
    }
}

TEST_F(ProfilerTest, PausingOrDisablingStopsMeasurementAtOnce) {
    // The second round starts from the paused state of the first, and its ASSERT holds because
    // Init lifts the pause.
    for (const bool pause : {true, false}) {
        InitFile(0);
        Profiler::BeginFrame();
        ASSERT_TRUE(Profiler_Active);
        if (pause) Profiler::Pause(true);
        else Profiler::SetEnabled(false);
        EXPECT_FALSE(Profiler_Active) << pause;
        Profiler::EndFrame();
        // The frame had begun, but a frame broken off in the middle is dropped and not counted
        // with a partial time.
        EXPECT_EQ(g_Profiler.frameCount, 0) << pause;
    }
}

TEST_F(ProfilerTest, FramesStepsAndElapsedTimeAddUp) {
    InitFile(0);
    for (int frame = 0; frame < 3; ++frame) {
        Profiler::BeginFrame();
        TestClock::now += 10;
        Profiler::BeginStep();
        TestClock::now += 40;
        Profiler::EndStep();
        TestClock::now += 50;
        Profiler::EndFrame();
        // Not part of the frame time (10 + 40 + 50 = 100), but part of the elapsed time from one
        // frame start to the next: 100 + 900 = 1000.
        TestClock::now += 900;  // the wait before the next frame
    }
    EXPECT_EQ(g_Profiler.frameCount, 3);
    EXPECT_EQ(g_Profiler.totalFrameTime, 3u * 100u);
    EXPECT_EQ(g_Profiler.totalStepTime, 3u * 40u);
    EXPECT_EQ(g_Profiler.lastStepTime, 40u);
    EXPECT_EQ(g_Profiler.totalElapsed, 2u * 1000u) << "intervals between three frame starts";
    // BeginStep opens a section as well as timing the step, so the root gets one child, reused in
    // all three frames.
    ASSERT_EQ(g_Profiler.nodes.size(), 2u);
    EXPECT_EQ(g_Profiler.nodes[1].key, Profiler_Key(kProfilerSection, kSectionDoAStep));
    EXPECT_EQ(g_Profiler.nodes[1].calls, 3u);
}

TEST_F(ProfilerTest, TheRunLoopIsToldTheLastFramesOverhead) {
    // Fills the service tables through which the run loop, the steps and the instances reach the
    // profiler.
    Profiler_Install();
    InitFile(0);
    Profiler::BeginFrame();
    // Switched on after BeginFrame and off before EndFrame, so the two Enters are the sole source
    // of overhead.
    TestClock::perRead = 2;
    Section(kProfilerCode, 1, 10);  // 2 of overhead
    Section(kProfilerCode, 1, 10);  // 2 more
    TestClock::perRead = 0;
    Profiler::EndFrame();
    EXPECT_EQ(g_RunServices.profilerOwnTime(), 0) << "published at the next frame's start";
    Profiler::BeginFrame();
    // BeginFrame hands over the finished frame's 2 + 2 and sets the running overhead back to 0, so
    // frames do not add up.
    EXPECT_EQ(g_RunServices.profilerOwnTime(), 4);
    EXPECT_EQ(g_Profiler.overhead, 0u);
    // TearDown does not touch the service tables, so a test that installs the hooks takes them out
    // again.
    RunServices_Reset();
    StepServices_Reset();
    Instance_Services_Reset();
}

// --- the hooks ---

TEST_F(ProfilerTest, HooksMeasureOnlyWhileActiveAndPairEveryEnter) {
    Profiler_Install();
    InitFile(0);
    // Between frames before the first one: not active, nothing recorded.
    g_StepServices.profilerEnter("HandleStep");
    g_StepServices.profilerLeave();
    // The result says whether a section was opened. A caller that gets false has nothing to close
    // and must skip the matching Instance_ProfilerLeave.
    EXPECT_FALSE(Instance_ProfilerEnter(kProfilerCode, 2));
    // Just the root made by Init: the enter and leave through the hooks left no trace.
    EXPECT_EQ(g_Profiler.nodes.size(), 1u);

    g_RunServices.profilerBeginFrame();
    EXPECT_TRUE(g_RunServices.profilerRunning());
    struct Case {
        const char* label;
        uint32_t key;
    };
    // A label is turned into a section number. An unknown one is still opened, under a catch-all
    // number; if it were ignored, its leave would close the section around it.
    const Case cases[] = {
        {"HandleStep", Profiler_Key(kProfilerSection, kSectionHandleStep)},
        {"ParticleSystem_UpdateAll", Profiler_Key(kProfilerSection, kSectionParticleUpdateAll)},
        {"PhysicsWorldUpdate", Profiler_Key(kProfilerSection, kSectionPhysicsWorldUpdate)},
        {"NoSuchSection", Profiler_Key(kProfilerSection, 0x0FFFFFFF)},
    };
    for (const Case& c : cases) {
        // The same outer node is reused for all rows, so the labels become its children, with one
        // call each.
        g_StepServices.profilerEnter("HandleOther");  // an outer section stays open
        g_StepServices.profilerEnter(c.label);
        TestClock::now += 7;
        g_StepServices.profilerLeave();
        EXPECT_EQ(g_Profiler.nodes[static_cast<size_t>(g_Profiler.currentNode)].key,
                  Profiler_Key(kProfilerSection, kSectionHandleOther))
            << c.label << ": the leave closed the inner section only";
        g_StepServices.profilerLeave();
        bool found = false;
        // Looks through all nodes, since the position depends on how many rows ran before.
        for (const ProfilerNode& node : g_Profiler.nodes) found = found || (node.key == c.key && node.calls == 1);
        EXPECT_TRUE(found) << c.label;
    }
    EXPECT_EQ(Profiler_EntryName(Profiler_Key(kProfilerSection, 0x0FFFFFFF)), "<?>");
    EXPECT_TRUE(Instance_ProfilerEnter(kProfilerCode, 2));
    Instance_ProfilerLeave();
    // Sync has its own enter hook but shares the general leave, which closes whatever is
    // innermost.
    g_RunServices.profilerEnterSync();
    g_RunServices.profilerLeave();
    EXPECT_TRUE(g_Profiler.stack.empty());
    EXPECT_TRUE(g_RunServices.profilerFileMode());
    g_RunServices.profilerFree();
    // After the free both questions answer no, so the run loop stops calling into a profiler that
    // is gone.
    EXPECT_FALSE(g_RunServices.profilerFileMode());
    EXPECT_FALSE(g_RunServices.profilerRunning());
    RunServices_Reset();
    StepServices_Reset();
    Instance_Services_Reset();
}

// --- the dump ---

TEST_F(ProfilerTest, TheDumpIsFlatSortedByTimeAndNamesEveryKind) {
    // A hand-made code entry put at the head of the global list, so that looking up index 3 finds
    // a name. Codes 100 and 101 get no entry and print as "<?>".
    CCode move(-1, 0);
    move.m_Index = 3;
    move.m_pName = "gml_Script_scrMove";
    move.m_pNext = g_pFirstCode;
    g_pFirstCode = &move;
    // The result is one more than the function's index, which is why the section below uses
    // builtin - 1. The function is never called, so it needs no body.
    const int32_t builtin = Code_Function_Add("profiler_test_builtin", nullptr, 0, false);

    InitFile(0);
    Profiler::BeginFrame();
    // The script from two events: one line with the summed calls and times.
    Profiler::Enter(kProfilerCode, 100);
    Section(kProfilerCode, 3, 2000);
    Profiler::Leave();
    Profiler::Enter(kProfilerCode, 101);
    Section(kProfilerCode, 3, 4000);
    Profiler::Leave();
    Section(kProfilerSection, kSectionHandleStep, 1000);
    Section(kProfilerBuiltin, builtin - 1, 500);
    // Time outside any section: it counts for the frame, which is 8000 microseconds long, but
    // belongs to no line of the table.
    TestClock::now += 500;
    Profiler::EndFrame();
    Profiler::BeginFrame();
    TestClock::now += 2000;
    Profiler::EndFrame();

    // The script's 6000 microseconds in 2 calls over 2 frames give 3.000 ms per frame, 3.000 per
    // call and 1.000 call per frame. Times include what is called inside, so code 101 shows the
    // 4000 spent in the script. The frames add up to 8000 + 2000, or 10 ms. No step was begun,
    // hence 0.00.
    const std::string expected =
        "/games/demo/data.win (Win32)\n"
        "\n"
        "Frame Count:                   2\n"
        "Frame total ms:                10\n"
        "Average frame time(ms):        5.00\n"
        "Average step time(ms):         0.00\n"
        "\n"
        "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME\n"
        "gml_Script_scrMove                                 3.000        3.000        1.000\n"
        "<?>                                                2.000        4.000        0.500\n"
        "<?>                                                1.000        2.000        0.500\n"
        "[HandleStep]                                       0.500        1.000        0.500\n"
        "profiler_test_builtin                              0.250        0.500        0.500\n";
    // scrMove (6000) before its callers 101 (4000) and 100 (2000, both unnamed), the
    // section and the built-in; no root line.
    EXPECT_EQ(Profiler_DumpText(), expected);
    // The list must not keep pointing at a local variable. Its link, index and name are cleared
    // before it is destroyed. The check above is an EXPECT, so this runs even when the text
    // differs.
    g_pFirstCode = move.m_pNext;
    move.m_pNext = nullptr;
    move.m_Index = -1;
    move.m_pName = nullptr;
}

TEST_F(ProfilerTest, ADumpWithoutFramesOrCallsPrintsZeroNotNan) {
    InitFile(0);
    Profiler::BeginFrame();
    Profiler::Enter(kProfilerCode, 1);  // still open: no call counted
    // Taken while the frame and the section are open, so frame count and call count are both 0 and
    // every average would divide by zero.
    const std::string text = Profiler_DumpText();
    Profiler::Leave();
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_NE(text.find("Average frame time(ms):        0.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Average step time(ms):         0.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<?>                                                0.000        0.000        0.000\n"),
              std::string::npos)
        << text;
}

TEST_F(ProfilerTest, PlatformNamesByCode) {
    struct Case {
        int32_t code;
        const char* name;
    };
    // 20 and -1 lie just outside the codes listed on either side and must give "?".
    const Case cases[] = {{0, "Win32"}, {6, "Linux"}, {18, "Windows UWP"}, {19, "Amazon"}, {20, "?"}, {-1, "?"}};
    for (const Case& c : cases) EXPECT_STREQ(Profiler_PlatformName(c.code), c.name) << c.code;
}

TEST_F(ProfilerTest, PeriodicDumpsComeMoreThanTheIntervalApart) {
    struct Case {
        int32_t interval;
        int64_t frameLength;
        int frames;
        int dumps;
    };
    // The interval is in seconds and the clock in microseconds. With n frames, n - 1 frame lengths
    // lie between the first end and the last, which is why 6 frames of one second reach exactly 5
    // seconds.
    const Case cases[] = {
        // The clock starts at the first frame's end.
        {5, 1'000'000, 6, 0},   // 5,000,000 later: not more than 5 s
        {5, 1'000'000, 7, 1},   // 6 s later: one
        {5, 1'000'000, 13, 2},  // again 6 s after that dump
        {5, 250'000, 21, 0},    // exactly 5,000,000
        {5, 250'001, 21, 1},    // 5,000,020
        {0, 1'000'000, 13, 0},  // no periodic dumps
    };
    for (const Case& c : cases) {
        trace_.text.clear();
        // The clock runs on from row to row, so Init must forget when the last dump was made;
        // otherwise the row of 21 frames at 250,000 would dump early.
        InitFile(c.interval);
        for (int i = 0; i < c.frames; ++i) {
            Profiler::BeginFrame();
            TestClock::now += c.frameLength;
            Profiler::EndFrame();
        }
        EXPECT_EQ(DumpCount(), c.dumps) << c.interval << " " << c.frames;
        EXPECT_EQ(fs::exists(folder_ / "prof.txt"), c.dumps > 0) << c.interval << " " << c.frames;
        // Removed so that the existence check of the next row speaks for that row alone.
        fs::remove(folder_ / "prof.txt");
    }
}

TEST_F(ProfilerTest, TheDumpFileHoldsTheReportAndABareNameGoesToTheSaveArea) {
    InitFile(0);
    Profiler::BeginFrame();
    Section(kProfilerSection, kSectionDrawRoom, 3000);
    Profiler::EndFrame();
    Profiler::Dump();
    // Building the text again after the dump gives the same report, so dumping does not reset the
    // counts.
    EXPECT_EQ(ReadFile(folder_ / "prof.txt"), Profiler_DumpText());
    EXPECT_EQ(trace_.Find("Dumping profile data to " + (folder_ / "prof.txt").string()), 0) << trace_.text;
    Profiler::Free();

    const char* oldData = std::getenv("XDG_DATA_HOME");
    // Copied, because the pointer from getenv need not stay valid once setenv changes the
    // variable.
    const std::string kept = oldData != nullptr ? oldData : "";
    // Moves the save area into the test's folder, where TearDown deletes it and the user's own
    // data is not touched.
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    LoadSave_SetGame("ProfGame", false, (folder_ / "game.win").c_str());
    Profiler::Init("bare_prof.txt", 0);
    const fs::path inSaveArea = folder_ / "ProfGame" / "bare_prof.txt";
    // The bare name is turned into a full path in Init already, not when the dump is written.
    EXPECT_EQ(g_Profiler.dumpPath, inSaveArea.string());
    Profiler::BeginFrame();
    Profiler::EndFrame();
    Profiler::Dump();  // the save folder does not exist yet
    EXPECT_EQ(ReadFile(inSaveArea), Profiler_DumpText());
    LoadSave_Reset();
    // oldData is compared with null but not read again; it tells a variable that was unset from
    // one that was empty.
    if (oldData != nullptr) setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

TEST_F(ProfilerTest, AFileThatCannotBeWrittenIsReportedAndProfilingGoesOn) {
    // A path with a folder is used as given. Its folder is not created, unlike the save folder in
    // the test before.
    Profiler::Init((folder_ / "missing" / "prof.txt").c_str(), 0);
    Profiler::BeginFrame();
    Section(kProfilerCode, 1, 10);
    Profiler::EndFrame();
    Profiler::Dump();
    EXPECT_GE(trace_.Find("...FAILED to open file"), 0) << trace_.text;
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    Profiler::BeginFrame();
    EXPECT_TRUE(Profiler_Active);
    Section(kProfilerCode, 1, 10);
    Profiler::EndFrame();
    // Both frames are counted, so the failed dump neither switched the profiler off nor cleared
    // its totals.
    EXPECT_EQ(g_Profiler.frameCount, 2);
}

// --- the debugger's samples ---

TEST_F(ProfilerTest, WriteSamplesRepliesZeroInsideAFrameOrBeforeOne) {
    // The two cases are a frame still open and no frame at all. Neither has a finished frame to
    // send, so the reply is a single 4-byte zero.
    for (const bool inFrame : {true, false}) {
        InitFile(0);
        if (inFrame) Profiler::BeginFrame();
        IBuffer buffer(64, eBuffer_Grow, 1);
        Profiler::WriteSamples(&buffer);
        EXPECT_EQ(buffer.m_Position, 4) << inFrame;
        ScriptValue v{};
        buffer.Peek(0, eBuffer_S32, &v);
        EXPECT_EQ(v.real, 0.0);
    }
}

TEST_F(ProfilerTest, WriteSamplesSendsTotalsNodesAndTheStreamThenResets) {
    Profiler::Init(nullptr, 0);
    // Init without a file leaves the profiler off; the debugger's mode has to be switched on.
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    Section(kProfilerCode, 7, 300);
    Profiler::EndFrame();
    const int32_t streamed = g_Profiler.sampleCount;
    // EndFrame appends 9 entries: 0 to 2 are the frame's own, 3 to 5 the root's and 6 to 8 those
    // of code 7, starting with its id and its time.
    EXPECT_EQ(streamed, 3 + 3 * 2) << "frame time, step time, node count, then three per node";
    EXPECT_EQ(g_Profiler.samples[3], 0) << "root: kind 0, index 0";
    EXPECT_EQ(g_Profiler.samples[6], 100000 + 7);
    EXPECT_EQ(g_Profiler.samples[7], 300);
    EXPECT_EQ(g_Profiler.nodes[1].frameTime, 0) << "cleared when sampled";

    IBuffer buffer(16, eBuffer_Grow, 1);
    Profiler::WriteSamples(&buffer);
    // Five 4-byte fields in front and five per node. The reply is 20 + 2 * 20 + 4 + 4 * 9 = 100
    // bytes, so node 1 starts at 40 and the stream at 60.
    const int32_t header = 4 * 5;
    const int32_t perNode = 4 * 5;
    EXPECT_EQ(buffer.m_Position, header + 2 * perNode + 4 + 4 * streamed);
    ScriptValue v{};
    buffer.Peek(0, eBuffer_S32, &v);
    EXPECT_EQ(v.real, 1.0);
    buffer.Peek(4, eBuffer_F32, &v);
    // The 300 microseconds are sent as milliseconds.
    EXPECT_FLOAT_EQ(static_cast<float>(v.real), 0.3f);
    buffer.Peek(header + perNode, eBuffer_U32, &v);
    EXPECT_EQ(v.real, 100007.0);
    buffer.Peek(header + perNode + 4, eBuffer_U32, &v);
    EXPECT_EQ(v.real, 1.0) << "calls";
    buffer.Peek(header + 2 * perNode, eBuffer_U32, &v);
    EXPECT_EQ(v.real, 1.0) << "the stream follows";
    // Sending clears the counters, the stream and the tree down to its root, so the next reply
    // covers just the frames after this one.
    EXPECT_EQ(g_Profiler.frameCount, 0);
    EXPECT_EQ(g_Profiler.sampleCount, 0);
    EXPECT_EQ(g_Profiler.nodes.size(), 1u);
}

TEST_F(ProfilerTest, TheSampleStreamGrowsForManyFrames) {
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    const int frames = 3000;  // 3 + 3 * 5 entries each: more than the first 32768
    for (int i = 0; i < frames; ++i) {
        Profiler::BeginFrame();
        // Four built-ins and the root make 5 nodes, so a frame adds 18 entries and 3000 frames add
        // 54000.
        for (int32_t k = 0; k < 4; ++k) Section(kProfilerBuiltin, k, 1);
        Profiler::EndFrame();
    }
    EXPECT_EQ(g_Profiler.sampleCount, frames * (3 + 3 * 5));
    // sampleCount is the filled part and the vector's size the room there is, so the size may be
    // larger but must not fall behind.
    EXPECT_GE(g_Profiler.samples.size(), static_cast<size_t>(g_Profiler.sampleCount));
}

}  // namespace
