// The end of a run: services stopped and modules finalised in order, the
// frames-per-second summary, the game switch and the end of a headless run.

#include <cstring>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Linux/CommandLineM.h"
#include "Linux/Graphics_DisplayM.h"
#include "Platform/MemoryManager.h"
#include "RunFixture.h"

namespace {

// Every shutdown hook notes its name; the summary printer and a few hooks
// also note what the finalisers between them have already done.
void InstallShutdownHooks() {
    RunServices& s = g_RunServices;
    s.ioShutdown = [] { Note("io"); };
    s.soundHardwareQuit = [] { Note("soundhw"); };
    // File mode is on by default, so "dump" has its place in the full order;
    // ProfilerDumpOnlyInFileMode turns it off.
    s.profilerFileMode = [] { return true; };
    s.profilerDump = [] { Note("dump"); };
    s.achievementsWrite = [] { Note("achievements"); };
    s.socketsCloseAll = [] { Note("sockets"); };
    s.steamShutdown = [] { Note("steam"); };
    s.highscoreWrite = [] {
        Note("highscore");
        // Seen together with the same check in motionPlanningFree, this pins down when the
        // function table is freed: after the scores are written and before motion planning goes.
        // The hooks cannot see that step directly, so they look at the count it leaves.
        Note(g_BuiltinFunctionCount == 0 ? "(builtins gone)" : "(builtins kept)");
    };
    s.motionPlanningFree = [] {
        Note("motion");
        Note(g_BuiltinFunctionCount == 0 ? "(builtins gone)" : "(builtins kept)");
    };
    s.roomsFree = [] { Note("rooms"); };
    // Tells whether the current room and the step count were already cleared. The fixture sets
    // both to something else first, so the longer text cannot appear by default.
    s.carryListFree = [] { Note(g_pRunRoom == nullptr && g_StepCount == 0 ? "carry (no room)" : "carry"); };
    s.objectListsFree = [] { Note("objectlists"); };
    s.objectsFree = [] { Note("objects"); };
    s.particlesFree = [] { Note("particles"); };
    // The temp folder still exists when the sprites go and is gone at the vertex formats, so its
    // removal lies between the two hooks.
    s.spritesFree = [] { Note(Support_GetTempFolder()[0] != '\0' ? "sprites (temp kept)" : "sprites"); };
    s.vertexFormatsFree = [] { Note(Support_GetTempFolder()[0] == '\0' ? "vertexformats (temp gone)" : "vf"); };
    s.backgroundsFree = [] { Note("backgrounds"); };
    // In the same way, the built-in variables are freed between the texture slots and the fonts.
    s.textureSlotsFree = [] { Note(g_BuiltinVariableCount > 0 ? "textures (variables kept)" : "textures"); };
    s.fontsFree = [] { Note(g_BuiltinVariableCount == 0 ? "fonts (variables gone)" : "fonts"); };
    s.textShutdown = [] { Note("text"); };
    s.moduleStringsFree = [] { Note("modulestrings"); };
    s.soundsLegacyFree = [] { Note("sounds"); };
    s.profilerFree = [] { Note("profilerfree"); };
    s.deviceShutdown = [] { Note("device"); };
    s.windowDestroy = [] { Note("window"); };
    g_GameDataServices.timelineFree = [] { Note("timelines"); };
    g_RunnerServices.postQuit = [] { Note("quit"); };
    // Notes its place in the order and also writes the line that the first test looks for on the
    // trace console.
    GR_Display_SetFPSSummaryPrinter([] {
        Note("fps");
        TraceConsole->Output("minFPS, maxFPS, avgFPS\n");
    });
}

// The list joins three calls: Runner_StopServices gives "io" to "dump", Win32_PostQuit gives
// "quit", and Runner_Shutdown gives the rest. An entry in brackets reports a state seen by the
// hook named before it. A changed shutdown order has to be changed here as well.
const std::vector<std::string> kShutdownOrder = {
    "io", "soundhw", "dump", "quit", "achievements", "sockets", "steam", "highscore", "(builtins kept)", "motion",
    "(builtins gone)", "rooms", "carry (no room)", "objectlists", "objects", "particles", "sprites (temp kept)",
    "vertexformats (temp gone)", "fps", "backgrounds", "textures (variables kept)", "fonts (variables gone)", "text",
    "modulestrings", "timelines", "sounds", "profilerfree", "device", "window"};

class ShutdownTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        InstallShutdownHooks();
        // One registered function makes the count differ from zero, without which "(builtins
        // kept)" could not be told from a table that was never filled.
        Code_Function_Add("shutdown_test_builtin", NoOpBuiltin, 0, false);
        Variable_BuiltIn_Init();
        Support_InitFileModule();
        room.m_Speed = 30;
        // The room and a step count of 7 are there to be cleared; the carry list hook and the
        // first test check that both are.
        Run_SetCurrentRoom(&room);
        g_StepCount = 7;
    }
    // Undoes what the tests leave in globals, also when a test never reached the shutdown: the
    // finalisers accept a module that is already freed.
    void TearDown() override {
        GR_Display_SetFPSSummaryPrinter(nullptr);
        GameData_ResetServices();
        Code_Services_Reset();
        Code_Function_Free();
        Variable_BuiltIn_Free();
        Support_DeleteTempFolder();
        CommandLine_Free();
        MemoryManager_Free(g_pRunnerCommandLine);
        // Cleared after the free, since the pointer is a global and would otherwise refer to freed
        // memory in the next test.
        g_pRunnerCommandLine = nullptr;
        g_GameReturnPending = false;
        g_ErrorQuitting = false;
        RunTest::TearDown();
    }

    static void RecordExit(int code) { Note("exit " + std::to_string(code)); }

    // A member and not a local of SetUp, because the run keeps a pointer to it as the current
    // room.
    CRoom room;
};

TEST_F(ShutdownTest, ServicesStopThenModulesFinaliseInOrder) {
    Runner_StopServices();
    Win32_PostQuit();
    Runner_Shutdown();
    EXPECT_EQ(Journal(), kShutdownOrder);
    EXPECT_EQ(g_pRunRoom, nullptr);
    EXPECT_EQ(g_StepCount, 0);
    EXPECT_EQ(Script_Count(), 0);
    // The summary is on the trace console at exit.
    EXPECT_EQ(trace.Count("minFPS, maxFPS, avgFPS"), 1);

    // Every finaliser tolerates a module already finalised (or never set up).
    Journal().clear();
    // With the hooks and the printer removed, the second shutdown runs the finalisers over modules
    // the first one has already emptied. The test is that it returns and notes nothing.
    RunServices_Reset();
    GameData_ResetServices();
    GR_Display_SetFPSSummaryPrinter(nullptr);
    Runner_Shutdown();
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ShutdownTest, ProfilerDumpOnlyInFileMode) {
    g_RunServices.profilerFileMode = [] { return false; };
    Runner_StopServices();
    // The list ends before "quit", so stopping the services neither posts the quit nor finalises a
    // module.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"io", "soundhw"}));
}

TEST_F(ShutdownTest, HeadlessRunEndsAfterTheFirstRoomsCreationCode) {
    Runner_SetExitHook(RecordExit);
    g_isHeadless = false;
    Run_AfterRoomCreationCode();  // a windowed run goes on
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(Runner_ProcessEnded());

    g_isHeadless = true;
    // This runs in the middle of a room start, whose callers still use the room and its instances.
    // It therefore only sets the request, and the shutdown waits until Runner_EndProcess is called
    // outside.
    Run_AfterRoomCreationCode();
    // Inside the room start only a request: nothing is stopped or freed there.
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(Runner_ProcessEndRequested());
    EXPECT_FALSE(Runner_ProcessEnded());
    EXPECT_NE(g_pRunRoom, nullptr);

    // Does the complete sequence in one call, from stopping the services to the finalisers, and
    // calls the exit hook last.
    Runner_EndProcess(Runner_ProcessExitCode());
    std::vector<std::string> expected = kShutdownOrder;
    expected.push_back("exit 0");
    EXPECT_EQ(Journal(), expected);
    EXPECT_TRUE(Runner_ProcessEnded());
    EXPECT_FALSE(Runner_ProcessEndRequested());
    EXPECT_EQ(Runner_ProcessExitCode(), 0);
    EXPECT_EQ(g_RunStatus, kRunStopped);

    Journal().clear();
    // The process counts as ended now, so neither a new request nor a second end has an effect.
    Run_AfterRoomCreationCode();  // once only
    Runner_EndProcess(0);
    EXPECT_FALSE(Runner_ProcessEndRequested());
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ShutdownTest, HeadlessRunStopsRightAfterTheCreationCodeNotAtTheMainLoop) {
    Runner_SetExitHook(RecordExit);
    // The room module's start of the first room: creation code, the hook, Room Start.
    g_RunServices.startGame = [] {
        Note("creation code");
        Run_AfterRoomCreationCode();
        // Stands in for a room start that checks the request and leaves out its remaining events
        // but still returns normally.
        if (!Runner_ProcessEndRequested()) Note("room start");
        Note("start returned");
    };
    Run_Start();
    EXPECT_EQ(Journal().front(), "creation code");
    EXPECT_EQ(Journal().back(), "exit 0");
    // -1 means that the entry is not in the journal.
    EXPECT_EQ(JournalAt("room start"), -1);
    // Both entries must be there for this to say anything: "start returned" is always noted, and a
    // missing "io" would give -1 and fail.
    EXPECT_LT(JournalAt("start returned"), JournalAt("io")) << "the shutdown runs once the start has unwound";
    EXPECT_EQ(trace.Find("Entering main loop."), -1);
}

// No creation code asked for the end: a headless game runs like any other.
TEST_F(ShutdownTest, HeadlessRunWhoseStartRanNoCreationCodeEntersTheMainLoop) {
    Runner_SetExitHook(RecordExit);
    g_RunServices.startGame = [] { Note("room without creation code"); };
    Run_Start();
    // An exact match: no shutdown hook and no exit has run, although the start is over.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"room without creation code"}));
    EXPECT_FALSE(Runner_ProcessEnded());
    EXPECT_EQ(g_RunStatus, kRunRunning);
    EXPECT_EQ(trace.Count("Entering main loop."), 1);
}

TEST_F(ShutdownTest, GameSwitchBuildsTheNextCommandLine) {
    struct Case {
        const char* game;
        const char* returnGame;
        const char* exitGame;  // -exit of the running game
        const char* commandLine;
        bool returnPending;
    };
    const Case cases[] = {
        {"/games/b.win", "/games/a.win", nullptr, "-game \"/games/b.win\" -exit \"/games/a.win\"", true},
        {"/games/b.win", nullptr, nullptr, "-game \"/games/b.win\"", false},
        // A game that has a game to return to switches on: the running game becomes the one to return to.
        {"/games/c.win", "/games/b.win", "/games/a.win", "-game \"/games/c.win\" -exit \"/games/b.win\"", true},
        // No switch: back to the game that started this one.
        {nullptr, nullptr, "/games/a b.win", "-game \"/games/a b.win\"", false},
        // A quote cannot be carried by the command line.
        {"/games/q\"uote.win", nullptr, nullptr, "-game \"/games/quote.win\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        g_RunnerRestart = false;
        // Set to the opposite of the expected value, so the check passes only if the call writes
        // the flag itself.
        g_GameReturnPending = !c.returnPending;
        g_ErrorQuitting = true;
        // The previous case may have left a string here. The global owns its text, so it is freed
        // before the next one is copied in.
        MemoryManager_Free(g_pExitGameFile);
        g_pExitGameFile = c.exitGame != nullptr ? MEM_STRDUP(c.exitGame) : nullptr;
        // Without a game there is no request, and Runner_PrepareGameSwitch falls back to the exit
        // game. The save folder given here does not show up in any expected command line.
        if (c.game != nullptr) Runner_RequestGameSwitch(c.game, "/saves/elsewhere", c.returnGame);
        Runner_PrepareGameSwitch();
        ASSERT_NE(g_pRunnerCommandLine, nullptr);
        EXPECT_STREQ(g_pRunnerCommandLine, c.commandLine);
        EXPECT_TRUE(g_RunnerRestart);
        EXPECT_EQ(g_GameReturnPending, c.returnPending);
        // The request is used up by the call, so the next pass does not switch again.
        EXPECT_FALSE(Runner_GameSwitchPending());
        // Going back uses up the exit game: the game started this way has none to return to, and
        // its own end is final.
        if (c.game == nullptr) {
            EXPECT_FALSE(g_ErrorQuitting);  // the returning game may show errors again
            EXPECT_EQ(g_pExitGameFile, nullptr);
        }
    }

    // The next pass reads back what was written.
    Runner_RequestGameSwitch("/games/b b.win", "", "/games/a.win");
    Runner_PrepareGameSwitch();
    CommandLine_Parse(g_pRunnerCommandLine);
    EXPECT_STREQ(g_pRequestedGameFile, "/games/b b.win");
    EXPECT_STREQ(g_pExitGameFile, "/games/a.win");
}

TEST_F(ShutdownTest, NoSwitchAndNoGameToReturnToEndsAfterOnePass) {
    MemoryManager_Free(g_pExitGameFile);
    g_pExitGameFile = nullptr;
    Runner_PrepareGameSwitch();
    // With no request and no exit game nothing is built, and the restart flag stays down, which
    // ends the program after this pass.
    EXPECT_FALSE(g_RunnerRestart);
    EXPECT_EQ(g_pRunnerCommandLine, nullptr);
    Runner_RequestGameSwitch("", "", "/games/a.win");  // no game named: no switch
    EXPECT_FALSE(Runner_GameSwitchPending());
}

TEST_F(ShutdownTest, LongSwitchCommandLineIsCut) {
    const std::string longPath = "/" + std::string(5000, 'p');
    Runner_RequestGameSwitch(longPath.c_str(), "", nullptr);
    Runner_PrepareGameSwitch();
    // The path alone exceeds the buffer, so the text fills it except for the one byte of the
    // terminating zero.
    EXPECT_EQ(std::strlen(g_pRunnerCommandLine), kSwitchCommandLineSize - 1);
}

TEST_F(ShutdownTest, ResetGlobalsClearsWhatOutlivesARun) {
    g_RunServices.applicationSurfaceReset = [] { Note("surface"); };
    // Allocated through the memory manager, as the reset releases the string and clears the
    // pointer.
    g_pRequestedGameFile = MEM_STRDUP("/games/a.win");
    g_GameId = 77;
    g_HeaderReserved104 = 5;
    g_HeaderOptions = 6;
    g_RunState.gameId = 77;
    g_RunState.captionScore = ScriptString_New("Score: ");
    // An object from the pool: the pool count of 0 below shows that the reset gave it back and did
    // not just drop the pointer.
    g_pGlobalObject = VxObjectBase_Alloc(4, VALUE_UNSET);
    Run_ResetGlobals();
    EXPECT_EQ(g_pRequestedGameFile, nullptr);
    EXPECT_EQ(g_GameId, 0);
    EXPECT_EQ(g_HeaderReserved104, 0u);
    EXPECT_EQ(g_HeaderOptions, 0u);
    EXPECT_EQ(g_RunState.gameId, 0);
    EXPECT_EQ(g_RunState.captionScore, nullptr);
    EXPECT_EQ(g_pGlobalObject, nullptr);
    EXPECT_EQ(VxObjectBase_PoolCount(), 0);
    // Index 0 means that the hook ran and that nothing was noted before it.
    EXPECT_EQ(JournalAt("surface"), 0);
    ObjectTable_Free();
}

}  // namespace
