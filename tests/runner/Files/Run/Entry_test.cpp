// The entry and start-up: the module initialisers in order, the logged
// start-up sequence over a real (embedded) container, preparing the modules,
// the entry loop with its frames, restarts and the end of a headless run; the
// built-in families; unflattening; the headless crash handlers.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "../Runner/ContainerBuilder.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Statics.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_With.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Option/Option.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_LinkRecord.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Linux/CommandLineM.h"
#include "Linux/CommonServicesM.h"
#include "Linux/Graphics_DisplayM.h"
#include "Linux/PlayforgeM.h"
#include "Platform/MemoryManager.h"
#include "RunFixture.h"

namespace {

// --- a small game container --------------------------------------------------------------

using TextList = std::vector<std::pair<std::string, std::string>>;

// Header, options with the given constants (name, value texts), the strings
// and the one room the room order names.
std::vector<uint8_t> GameContainer(const TextList& constants) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{.roomOrder = {0}});
    OptionFields options;
    TextList strings = {{"config", "Default"}, {"project", "Tessarin_demo"}, {"display", "Tessarin"}};
    // Constant i gets the labels ci and ci_value, and the options refer to those labels, not to
    // the texts. For {"1bad", "3"} the string table gains c0 = "1bad" and c0_value = "3".
    for (size_t i = 0; i < constants.size(); ++i) {
        const std::string name = "c" + std::to_string(i);
        options.constants.push_back({name, name + "_value"});
        strings.push_back({name, constants[i].first});
        strings.push_back({name + "_value", constants[i].second});
    }
    AddOptions(b, options);
    // The chunk is a count, one reference per string, then the strings. Each reference aims at the
    // length word through the len_ label, while the plain label marks the characters themselves,
    // so both positions can be referred to.
    b.Begin("STRG").U32(static_cast<uint32_t>(strings.size()));
    for (const auto& entry : strings) b.Ref("len_" + entry.first);
    for (const auto& [label, text] : strings) {
        b.Label("len_" + label).U32(static_cast<uint32_t>(text.size()));
        b.Text(label, text);
    }
    b.End();
    b.Begin("ROOM").U32(1).Ref("room");
    b.Label("room").U32(0).U32(0).I32(64).I32(48).I32(30).U32(0).I32(0).U32(0);  // name .. show colour
    b.I32(-1).U32(0).U32(0).U32(0).U32(0).U32(0).Zeros(32);  // no code, no lists, no physics
    b.End();
    return b.Finish();
}

// The clock moves one microsecond per read, so spins end without a pump of ours.
int64_t TickingRead() { return FakeClock::Now()++; }

int32_t FunctionId(const char* name) {
    // The lookup's result is ignored: a name it does not fill in stays -1, which breaks the rising
    // order FamiliesRegisterInTheirFixedOrder expects.
    int32_t id = -1;
    Code_Function_FindId(name, &id);
    return id;
}

// Shared by the fixture, which saves and restores these handlers, and by the death test, which
// raises each one; a signal added here is covered in both places.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Runs the real start-up inside the test process. SetUp installs the runner's own services and
// then replaces those that need a screen, real time or a process exit; the hooks write to the
// journal, so a test can compare the order of events. The runner keeps its state in globals, so
// TearDown has to put back everything a pass may have touched.
class EntryTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // A command line with -headless installs crash handlers for the whole process, so the
        // current ones are kept here and put back in TearDown.
        for (size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], nullptr, &m_signals[i]);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = getenv(name);
            // An unset variable is stored as empty text, which TearDown takes as nothing to put
            // back.
            m_environment.push_back({name, value != nullptr ? value : ""});
            unsetenv(name);  // no dialog may open
        }
        // Must come before the assignments below, which override single entries of the installed
        // set.
        Runner_InstallServices();
        // Without a display a window cannot open (the run would end there): the
        // sequence runs without the window and the device, as on a machine without graphics.
        g_RunServices.windowCreate = nullptr;
        g_RunServices.deviceInit = nullptr;
        // The default game has no constants. A test that wants another container assigns it before
        // it calls Runner_RunPasses.
        EmbeddedContainer() = GameContainer({});
        GameData_SetLinkRecordProvider(ProvideEmbeddedContainer);
        // The hook returns instead of ending the process, so a headless run's exit shows up as a
        // journal entry and the test goes on.
        Runner_SetExitHook([](int code) { Note("exit " + std::to_string(code)); });
        FakeClock::Now() = 0;
        // Both the clock and the sleep are fake, so frame pacing costs no real time.
        g_FrameTimer.now = TickingRead;
        g_FrameTimer.sleepMilliseconds = FakeClock::Sleep;
        // Writes to the journal and to the trace, so the summary's place can be checked against
        // the hooks as well as against the logged lines.
        GR_Display_SetFPSSummaryPrinter([] {
            Note("fps summary");
            TraceConsole->Output("minFPS, maxFPS, avgFPS\n");
        });
        s_steps = 0;
        s_showErrorsDuringRun = true;
    }

    void TearDown() override {
        Statics_Shutdown();
        Statics_ResetHandlers();
        GameData_Shutdown();
        GameData_ResetServices();
        GameData_ResetChunkReaders();
        GameData_SetLinkRecordProvider(nullptr);
        // The global object may be missing when a test never started a run, hence the check. It is
        // freed before the pool is purged, and the pointer is cleared so that the next test does
        // not see a dead object.
        if (g_pGlobalObject != nullptr) VxObjectBase_Free(g_pGlobalObject);
        g_pGlobalObject = nullptr;
        VxObjectBase_PurgePool();
        ObjectTable_Free();
        Code_Function_Free();
        Code_Variable_Free();
        Code_Constant_Free();
        Code_Shutdown();
        Script_Shutdown();
        Variable_BuiltIn_Free();
        Variable_BuiltIn_FreeWorkingDirectory();
        VM_WithCollectListFree();
        LoadSave_Reset();
        Error_Reset();
        Code_Services_Reset();
        CommandLine_Free();
        // Frees the copy made by SetCommandLine. The pointer must be cleared, as the next
        // SetCommandLine frees whatever it finds there.
        MemoryManager_Free(g_pRunnerCommandLine);
        g_pRunnerCommandLine = nullptr;
        Support_DeleteTempFolder();
        InitPFLFunctions_ResetRegistrars();
        Win32_GdiplusShutdown();
        GR_Display_SetFPSSummaryPrinter(nullptr);
        Option_Free();
        // Option loading and command lines leave their marks in these globals; without the resets
        // below a test's result would depend on which tests ran before it.
        g_GameOptions = GameOptions{};
        RunState_ResetGlobals();
        g_SecureMode = g_GameReturnPending = g_DebugMode = g_TraceCode = false;
        g_ErrorsAreFatal = g_UnsetVariableOption = g_ObjectModelEnabled = false;
        g_OverlayFlags = 0;
        g_GlobalVariableCount = g_InstanceVariableCount = 0;
        for (size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &m_signals[i], nullptr);
        for (const auto& [name, value] : m_environment)
            if (!value.empty()) setenv(name.c_str(), value.c_str(), 1);
        RunTest::TearDown();
    }

    static void SetCommandLine(const char* text) {
        // The previous copy is released first, so a test may set the line more than once. The text
        // is duplicated because the global owns memory from the memory manager, and a literal
        // could not be freed.
        MemoryManager_Free(g_pRunnerCommandLine);
        g_pRunnerCommandLine = MEM_STRDUP(text);
    }

    // The trace without the line each game controller logs when it is made
    // (the four pads are made while the gamepad family registers, so their
    // lines break the family line where they fall); `pads` counts them.
    ConsoleLines TraceWithoutPads(int* pads = nullptr) const {
        static const std::regex kPadLine(R"(GAMEPAD: \d+ axis values \(last\) at 0x[0-9a-f]+\n)");
        // Counted on the full trace, since the lines are gone from the copy returned below.
        if (pads != nullptr)
            *pads = static_cast<int>(std::distance(
                std::sregex_iterator(trace.text.begin(), trace.text.end(), kPadLine), std::sregex_iterator()));
        ConsoleLines kept;
        // The match includes the newline, so taking it out joins the broken family line again:
        // "Physics..GAMEPAD: 4 axis values (last) at 0x1f", newline, "Gamepad.." becomes
        // "Physics..Gamepad..".
        kept.text = std::regex_replace(trace.text, kPadLine, "");
        return kept;
    }

    // True when the lines appear in this order (others may come between).
    ::testing::AssertionResult InOrder(const std::vector<std::string>& expected) const {
        const ConsoleLines lines = TraceWithoutPads();
        int at = 0;
        for (const std::string& line : expected) {
            const int found = lines.Find(line, at);
            if (found < 0) return ::testing::AssertionFailure() << "missing in order: \"" << line << "\"";
            // The next search starts after this match, so a line listed twice needs two
            // occurrences. The row of stars around "Entering main loop." depends on this: the
            // second one must follow the message.
            at = found + 1;
        }
        return ::testing::AssertionSuccess();
    }

    // Static because the service hooks are lambdas without captures and can reach nothing of the
    // test object. SetUp sets both again for every test.
    static inline int s_steps = 0;
    static inline bool s_showErrorsDuringRun = true;

private:
    struct sigaction m_signals[std::size(kCrashSignals)] = {};
    std::vector<std::pair<std::string, std::string>> m_environment;
};

// Trailing blanks and the tab belong to the logged text. The family line is one entry written as
// two adjacent literals; a comma between them would make it two entries.
const std::vector<std::string> kStartUpLines = {
    "***************************************",
    "*     Vexa Games Runner v1.0(999)[r32908]    *",
    "***************************************\t ",
    "Get Resolution",
    "InitPFLFunctions",
    "HighScore..Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound..Physics.."
    "Gamepad..Buffers..Networking..Shaders..InitPushFunctions...",
    "Vexa..Fini",
    "Create Window",
    "Init Graphics",
    "GR_D3D_Init()",
    "Background_InitTextures()",
    "Sprite_InitTextures()",
    "Font_InitTextures()",
    "IO Init",
    "Process Messages",
    "Splash!",
    "Start Frame",
    "Part Create Textures",
    "Debug Init Remote Interface",
    "VM Init",
    "Create Score Form",
    "Create Load Form",
    "Create Error Form",
    "Do The Work",
    "LoadGameData()",
    "PrepareGame()",
    "Extension_Prepare() ",
    "Code_Constant_Prepare() ",
    "Script_Prepare() ",
    "TimeLine_Prepare() ",
    "Object_Prepare() ",
    "Room_Prepare() ",
    "Sound_Prepare() ",
    "InitGraphics() ",
    "Finished PrepareGame() ",
    "Run_Start",
    "**********************************.",
    "Entering main loop.",
    "**********************************.",
};

TEST_F(EntryTest, StartUpThenFramesThenShutdown) {
    g_isHeadless = false;
    SetCommandLine("tessarin -noerrors");
    g_RunServices.startGame = [] { Note("startgame"); };
    g_RunServices.doAStep = [] {
        Note("step");
        // Sampled inside a frame, because the question is what the flag holds while the game runs,
        // after the options have been loaded.
        s_showErrorsDuringRun = g_ShowErrorDialogs;
        // The third step asks for the end, and the frame loop stops there: the journal shows three
        // steps and then endgame.
        if (++s_steps == 3) Game_End();
    };
    g_RunServices.endGame = [] { Note("endgame"); };
    g_RunServices.roomsFree = [] { Note("rooms freed"); };

    EXPECT_EQ(Runner_RunPasses(), 0);

    std::vector<std::string> lines = kStartUpLines;
    lines.push_back("minFPS, maxFPS, avgFPS");  // the summary at exit
    EXPECT_TRUE(InOrder(lines));
    EXPECT_EQ(trace.Count("Entering main loop."), 1);
    // The journal fixes the shutdown order too: the game end runs while the rooms still exist,
    // then the rooms are freed, and the summary comes last.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"startgame", "step", "step", "step", "endgame", "rooms freed",
                                                   "fps summary"}));
    EXPECT_FALSE(s_showErrorsDuringRun);  // -noerrors outlived the option defaults of the full pass
    // Both flags are down after the run, so no further pass is pending.
    EXPECT_FALSE(g_RunnerFirstRun);
    EXPECT_FALSE(g_RunnerRestart);
    // Shutdown has dropped the temporary folder, which leaves its name empty.
    EXPECT_EQ(Support_GetTempFolder()[0], '\0');
}

TEST_F(EntryTest, WithoutNoErrorsTheDialogsStayOn) {
    g_isHeadless = false;
    SetCommandLine("tessarin");
    // Counterpart of the -noerrors check above: the flag is read in the first step, which also
    // ends the game.
    g_RunServices.doAStep = [] {
        s_showErrorsDuringRun = g_ShowErrorDialogs;
        Game_End();
    };
    Runner_RunPasses();
    EXPECT_TRUE(s_showErrorsDuringRun);
}

// A headless run ends with exit code 0 right after a room's creation code,
// in the game start or in a frame's room change, without Game End; without
// one it runs its frames until the game ends.
struct HeadlessEntryCase {
    const char* name;
    // Called after the test has set its default hooks, so a case replaces just the hooks it cares
    // about and the others keep writing their usual entries.
    void (*install)();
    std::vector<std::string> journal;
    bool mainLoop;  // the main loop was entered
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const HeadlessEntryCase& c, std::ostream* out) { *out << c.name; }

// At namespace scope because the lambdas in the table below stand outside EntryTest and cannot use
// its protected counter. The test sets it to 0 before each case.
int s_headlessSteps = 0;

class HeadlessEntryTest : public EntryTest, public ::testing::WithParamInterface<HeadlessEntryCase> {};

const HeadlessEntryCase kHeadlessEntryCases[] = {
    {"CreationCodeInTheFirstRoom",
     [] {
         // The creation code runs within the game start, so the run is over before any frame: no
         // step, no main loop, and no endgame entry.
         g_RunServices.startGame = [] {
             Note("creation code");
             Run_AfterRoomCreationCode();
         };
     },
     {"creation code", "fps summary", "exit 0"}, false},
    {"NoCreationCode",
     [] {
         // Nothing here reports creation code, so the run lasts until Game_End in the third step.
         // It finishes the normal way, with endgame and without a call to the exit hook.
         g_RunServices.doAStep = [] {
             Note("step");
             if (++s_headlessSteps == 3) Game_End();
         };
     },
     {"startgame", "step", "step", "step", "endgame", "fps summary"}, true},
    {"CreationCodeInARoomEnteredLater",
     [] {
         g_RunServices.doAStep = [] {
             Note("step");
             // The second step requests room 1. The frame then carries out the change through
             // gotoRoom, where the creation code ends the run, so no third step follows.
             if (++s_headlessSteps == 2) g_RoomChangeCode = 1;
         };
         g_RunServices.gotoRoom = [](int32_t n) {
             Note("goto " + std::to_string(n));
             Run_AfterRoomCreationCode();
         };
     },
     {"startgame", "step", "step", "goto 1", "fps summary", "exit 0"}, true},
};

TEST_P(HeadlessEntryTest, EndsAtARoomsCreationCodeAndOnlyThere) {
    const HeadlessEntryCase& c = GetParam();
    s_headlessSteps = 0;
    SetCommandLine("tessarin -headless");
    g_RunServices.startGame = [] { Note("startgame"); };
    g_RunServices.doAStep = [] { Note("step"); };
    g_RunServices.endGame = [] { Note("endgame"); };
    // Has to follow the default hooks above, or they would overwrite those of the case.
    c.install();
    // The result is 0 for each case, whether the run ended through the exit hook or through
    // Game_End.
    EXPECT_EQ(Runner_RunPasses(), 0);
    EXPECT_TRUE(g_isHeadless);
    EXPECT_EQ(trace.Count("Entering main loop."), c.mainLoop ? 1 : 0);
    EXPECT_EQ(Journal(), c.journal);
}

INSTANTIATE_TEST_SUITE_P(Entry, HeadlessEntryTest, ::testing::ValuesIn(kHeadlessEntryCases),
                         [](const ::testing::TestParamInfo<HeadlessEntryCase>& info) {
                             // GoogleTest allows letters, digits and underscores in these
                             // suffixes, so the case names must stay free of blanks and
                             // punctuation.
                             return std::string(info.param.name);
                         });

TEST_F(EntryTest, GameSwitchRestartsTheWholeSequenceAndReturns) {
    g_isHeadless = false;
    SetCommandLine("tessarin");
    // Static so that the capture-free hooks can reach it, and therefore cleared by hand in case
    // the test is repeated in one process.
    static std::vector<std::string> s_games;
    s_games.clear();
    g_RunServices.startGame = [] {
        s_games.push_back(g_pRequestedGameFile != nullptr ? g_pRequestedGameFile : "-");
        // The flag is read at each game's start: it is set for B, which has a game to go back to,
        // and clear again once A is back.
        s_games.back() += g_GameReturnPending ? " (returns)" : "";
    };
    g_RunServices.doAStep = [] {
        // startGame adds one entry per game, so the size tells which game is running. At 1 the
        // switch is requested; at 2 Game_End leaves B and brings A back; at 3 Game_End finds no
        // return pending and the run ends.
        if (s_games.size() == 1) Runner_RequestGameSwitch("/x/b.win", "", "/x/a.win");  // game A starts B
        else Game_End();
    };
    // The first game is "data.win" beside the executable when there is one.
    const std::string dataWin = std::string(Win32_GetExeFolder()) + "data.win";
    const std::string first = access(dataWin.c_str(), R_OK) == 0 ? dataWin : "-";
    EXPECT_EQ(Runner_RunPasses(), 0);
    // A runs, B runs knowing it returns to A, then A runs again.
    EXPECT_EQ(s_games, (std::vector<std::string>{first, "/x/b.win (returns)", "/x/a.win"}));
    // Three games mean three full passes, so a line from the start of the sequence and one from
    // its end both appear three times.
    EXPECT_EQ(trace.Count("Entering main loop."), 3);
    EXPECT_EQ(trace.Count("Get Resolution"), 3);
    EXPECT_EQ(g_pExitGameFile, nullptr);
    EXPECT_FALSE(g_RunnerRestart);
}

TEST_F(EntryTest, ModuleInitialisersRunInTheirOrder) {
    // Each hook writes its name together with a piece of state it can see, so the journal also
    // places the steps that have no hook of their own, such as making the constants or resetting
    // the run state.
    RunServices& s = g_RunServices;
    s.builtinPicturesRegister = [] { Note("pictures"); };
    s.pendingPointersClear = [] { Note("pointers"); };
    s.setCirclePrecision = [](int32_t precision) {
        Note("circle " + std::to_string(precision));
        // At this point the temporary folder must exist and the constants must not; the next hook
        // sees constants, so they are made between the two.
        Note(Support_GetTempFolder()[0] != '\0' && Code_Constant_Count() == 0 ? "(temp made, no constants)" : "?");
    };
    s.viewMappingsReset = [] { Note(Code_Constant_Count() > 0 ? "views (constants made)" : "views"); };
    s.particlesInit = [] { Note(g_RoomChangeCode == 9 ? "particles (run state not reset)" : "particles"); };
    s.soundLegacyInit = [] { Note(g_RoomChangeCode == -1 ? "sound (run state reset)" : "sound"); };
    s.pathTableClear = [] { Note(g_BuiltinVariableCount > 0 ? "paths (variables made)" : "paths"); };
    s.highscoreDefaults = [] { Note("highscore"); };
    // A marker the run-state reset replaces with -1. The particle hook still reads 9 and the sound
    // hook reads -1, so the reset lies between them.
    g_RoomChangeCode = 9;
    EXPECT_TRUE(Runner_InitModules());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"pictures", "pointers", "circle 24", "(temp made, no constants)",
                                                   "views (constants made)", "particles (run state not reset)",
                                                   "sound (run state reset)", "paths (variables made)",
                                                   "highscore"}));
    // The modules were started directly, without Runner_RunPasses and the shutdown it performs, so
    // the test has to shut them down itself.
    Runner_Shutdown();
}

TEST_F(EntryTest, PreparingAModuleThatFailsShowsItsTextAndStopsTheRun) {
    struct Case {
        void (*install)();
        const char* lastStep;
        const char* text;
    };
    const Case cases[] = {
        {[] { g_RunServices.extensionPrepare = [] { return false; }; }, "Extension_Prepare() ",
         "Failed to prepare extension packages."},
        {[] { g_RunServices.timelinePrepare = [] { return false; }; }, "TimeLine_Prepare() ",
         "Failed to compile the actions in the time lines."},
        {[] { g_RunServices.objectPrepare = [] { return false; }; }, "Object_Prepare() ",
         "Failed to compile the actions in the objects."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Removes the failing hook of the previous case, which would otherwise stop the sequence
        // at its own step again.
        RunServices_Reset();
        // Cleared per case so that the last trace line and the message count below belong to this
        // case alone.
        trace.text.clear();
        output.text.clear();
        c.install();
        EXPECT_FALSE(Runner_PrepareModules());
        // The name of the failing step is the last line logged, so no later module was started.
        EXPECT_EQ(trace.Lines().back(), c.lastStep);
        // No game has been loaded here, so the box carries the default title and not a game's
        // name.
        EXPECT_EQ(output.Count(std::string("Made with Playforge: ") + c.text), 1);
    }
    // With the hooks back at their defaults no step refuses, and the same call runs through to its
    // last line.
    RunServices_Reset();
    trace.text.clear();
    EXPECT_TRUE(Runner_PrepareModules());
    EXPECT_TRUE(InOrder({"Room_Prepare() ", "Sound_Prepare() ", "InitGraphics() ", "Finished PrepareGame() "}));
}

TEST_F(EntryTest, InvalidConstantEndsStartUpBeforeTheRun) {
    // A constant name may not begin with a digit, so "1bad" passes the loading of the container
    // and fails when the constants are prepared.
    EmbeddedContainer() = GameContainer({{"1bad", "3"}});
    SetCommandLine("tessarin");
    g_isHeadless = false;
    g_RunServices.startGame = [] { Note("startgame"); };
    g_RunServices.endGame = [] { Note("endgame"); };
    EXPECT_EQ(Runner_RunPasses(), kExitNoGame);
    EXPECT_TRUE(InOrder({"PrepareGame()", "Code_Constant_Prepare() "}));
    // Find gives -1 for a line that is absent: the modules after the constants were not prepared,
    // and the run did not start.
    EXPECT_EQ(trace.Find("Script_Prepare() "), -1);
    EXPECT_EQ(trace.Find("Run_Start"), -1);
    // The title is the display name from the container, so the options had been read by the time
    // of the failure.
    EXPECT_EQ(output.Count("Tessarin: Failed to define the constants."), 1);
    // The run never started; the game is still ended and everything shut down.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"endgame", "fps summary"}));
}

TEST_F(EntryTest, FamiliesRegisterInTheirFixedOrder) {
    InitPFLFunctions_SetRegistrar(FAMILY_HIGHSCORE, 0, [] { Code_Function_Add("highscore_test", NoOpBuiltin, 0, 0); });
    // Part 1 is set before part 0 on purpose: the ids checked below must follow the part number,
    // not the order of these calls.
    InitPFLFunctions_SetRegistrar(FAMILY_VEXA, 1, [] { Code_Function_Add("vexa_stub_test", NoOpBuiltin, 0, 0); });
    InitPFLFunctions_SetRegistrar(FAMILY_VEXA, 0, [] { Code_Function_Add("vexa_platform_test", NoOpBuiltin, 0, 0); });
    // The part number equals the count and so is one past the last slot. The registrar must be
    // dropped; if it ran, ADD_FAILURE would fail the test.
    InitPFLFunctions_SetRegistrar(FAMILY_VEXA, kFamilyRegistrarParts, [] { ADD_FAILURE(); });  // no such part
    InitPFLFunctions();
    EXPECT_EQ(FunctionId("highscore_test"), 0);
    // One function from each of several families, listed in the order the families register. Ids
    // are handed out in sequence, so they must rise along the list.
    const std::vector<int32_t> ids = {FunctionId("highscore_test"), FunctionId("is_real"),
                                      FunctionId("file_bin_open"), FunctionId("ds_stack_create"),
                                      FunctionId("buffer_create"), FunctionId("vexa_platform_test"),
                                      FunctionId("vexa_stub_test")};
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]) << i;
    // The last part of the last family holds the highest id, so nothing registers after it.
    EXPECT_EQ(ids.back(), g_BuiltinFunctionCount - 1);
    int pads = 0;
    const std::vector<std::string> lines = TraceWithoutPads(&pads).Lines();
    EXPECT_EQ(pads, 4) << "the four game controllers are made as their family registers";
    // An assertion that stops the test, as the index size() - 2 below would wrap round with fewer
    // than two lines.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2],
              "HighScore..Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound.."
              "Physics..Gamepad..Buffers..Networking..Shaders..InitPushFunctions...");
    EXPECT_EQ(lines.back(), "Vexa..Fini");
}

TEST_F(EntryTest, GameFilePathIsMadeAbsolute) {
    char* cwd = Support_GetCurrentFolder();
    const std::string folder = cwd;
    // The folder comes back as allocated memory that the caller frees; the text was copied into a
    // string first.
    MemoryManager_Free(cwd);
    // The quotes keep the blank inside one argument. "dir/.." cancels out, and the current folder
    // goes in front of what is left, "rel/my game.win".
    Runner_ParseCommandLine("tessarin -game \"rel/dir/../my game.win\"");
    EXPECT_EQ(std::string(g_pRequestedGameFile), folder + "/rel/my game.win");
    // A path that is already absolute gets no prefix, but "./" and "x/.." are still removed from
    // it.
    Runner_ParseCommandLine("tessarin -game /abs/./x/../g.win");
    EXPECT_STREQ(g_pRequestedGameFile, "/abs/g.win");
}

// --- unflattening ----------------------------------------------------------------------------

class UnflattenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/unflatten_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { Support_DeleteFolderTree(folder.c_str()); }

    void Make(const std::string& name, const std::string& text = "x") const {
        // The stream creates the file but no folders, so a name with a slash needs its folder made
        // beforehand.
        std::ofstream(folder + "/" + name) << text;
    }
    // access follows symbolic links, so a link counts as present while its target exists.
    // FilesThatMustStayAreLeftAlone makes "target" for that reason.
    bool Exists(const std::string& name) const { return access((folder + "/" + name).c_str(), F_OK) == 0; }
    bool IsFolder(const std::string& name) const { return Support_DirectoryExists((folder + "/" + name).c_str()); }
    std::string Read(const std::string& name) const {
        std::ifstream in(folder + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder;
};

TEST_F(UnflattenTest, NamesWithAtSignsBecomePaths) {
    // Two at signs give two levels: the folders a and a/b have to be made before the file can move
    // to a/b/c.
    Make("a@b@c", "deep");
    Make("maps@level1", "level");
    Make("plain");
    Win32_UnflattenFiles(folder.c_str());
    EXPECT_TRUE(IsFolder("a"));
    EXPECT_TRUE(IsFolder("a/b"));
    EXPECT_EQ(Read("a/b/c"), "deep");
    EXPECT_EQ(Read("maps/level1"), "level");
    EXPECT_FALSE(Exists("a@b@c"));
    EXPECT_FALSE(Exists("maps@level1"));
    EXPECT_TRUE(Exists("plain"));
}

TEST_F(UnflattenTest, FilesThatMustStayAreLeftAlone) {
    // Four kinds of entry that must keep their names although they contain an at sign: a read-only
    // file, a hidden file, a folder and a symbolic link.
    Make("ro@x");
    chmod((folder + "/ro@x").c_str(), 0444);
    Make(".hidden@x");
    mkdir((folder + "/dir@x").c_str(), 0755);
    Make("target");
    ASSERT_EQ(symlink("target", (folder + "/link@x").c_str()), 0);
    // Names whose parts would leave the folder or name no folder.
    const std::vector<std::string> refused = {"@abs", "trail@", "a@@b", "x@..@y", "..@y", "x@.@y", ".@z"};
    for (const std::string& name : refused) Make(name);
    Win32_UnflattenFiles(folder.c_str());
    for (const std::string& name : refused) EXPECT_TRUE(Exists(name)) << name;
    for (const char* name : {"ro@x", ".hidden@x", "link@x"}) EXPECT_TRUE(Exists(name)) << name;
    EXPECT_TRUE(IsFolder("dir@x"));
    // No leading part may have been made as a folder either. For "x@..@y" this means that the
    // whole name is checked before the folder x is created.
    for (const char* made : {"ro", "dir", "link", "x", "a", "trail"}) EXPECT_FALSE(Exists(made)) << made;
}

TEST_F(UnflattenTest, NeverReplacesAFileNorFollowsALinkOutOfTheFolder) {
    mkdir((folder + "/t").c_str(), 0755);
    // "t@f" maps to t/f, which is already taken. Both files must survive with their own text.
    Make("t/f", "old");
    Make("t@f", "new");
    char outside[] = "/tmp/unflatten_out_XXXXXX";
    ASSERT_NE(mkdtemp(outside), nullptr);
    // "out" looks like a folder but leads outside, so moving "out@escaped" to out/escaped would
    // place the file beyond the folder being unflattened.
    ASSERT_EQ(symlink(outside, (folder + "/out").c_str()), 0);
    Make("out@escaped");
    Win32_UnflattenFiles(folder.c_str());
    EXPECT_EQ(Read("t/f"), "old");
    EXPECT_EQ(Read("t@f"), "new");
    EXPECT_TRUE(Exists("out@escaped"));
    EXPECT_NE(access((std::string(outside) + "/escaped").c_str(), F_OK), 0);
    // TearDown removes just the fixture's own folder, so this second one is deleted here.
    Support_DeleteFolderTree(outside);
}

// --- crash handlers of a headless run -----------------------------------------------------------

std::string CrashOutputPath() { return "/tmp/entry_crash_" + std::to_string(getpid()) + ".txt"; }

std::string ReadAndRemove(const std::string& path) {
    // A file that could not be opened reads as empty text, which then fails the caller's
    // comparison.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

TEST(HeadlessCrashDeathTest, EveryCrashSignalPrintsTheLineAndExitsWithOne) {
    for (int signal : kCrashSignals) {
        SCOPED_TRACE(signal);
        const std::string path = CrashOutputPath();
        // EXPECT_EXIT runs the block in a child process and matches its pattern against stderr, so
        // stdout goes to a file that is read afterwards. The exit codes tell the outcomes apart: 3
        // means the redirection failed, 2 that the process outlived the signal, and 1 that the
        // handler ended it.
        EXPECT_EXIT(
            {
                if (std::freopen(path.c_str(), "w", stdout) == nullptr) std::_Exit(3);
                Win32_InstallHeadlessHandlers();
                raise(signal);
                std::_Exit(2);
            },
            ::testing::ExitedWithCode(1), "");
        EXPECT_EQ(ReadAndRemove(path), "Exception detected during the unit tests!\n");
    }
}

TEST(HeadlessCrashDeathTest, HandlersComeOnlyWithAHeadlessToken) {
    // Any token counts, also one that is another option's argument.
    EXPECT_EXIT(
        {
            Runner_ParseCommandLine("tessarin -output \"-headless\"");
            raise(SIGILL);
        },
        ::testing::ExitedWithCode(1), "");
    // Neither "not-headless" nor "-headlessly" equals the token, so no handler is installed and
    // SIGILL keeps its default action, which kills the child.
    EXPECT_EXIT(
        {
            Runner_ParseCommandLine("tessarin -output \"not-headless\" -headlessly");
            raise(SIGILL);
        },
        ::testing::KilledBySignal(SIGILL), "");
}

TEST(HeadlessCrashDeathTest, RuntimeLibraryErrorPrintsItsReport) {
    const std::string path = CrashOutputPath();
    // Nothing follows the handler call in the block, so the handler itself must end the process
    // with code 1.
    EXPECT_EXIT(
        {
            if (std::freopen(path.c_str(), "w", stdout) == nullptr) std::_Exit(3);
            Win32_HeadlessErrorHandler(2, "vector.cpp", 41, "index out of range");
        },
        ::testing::ExitedWithCode(1), "");
    // The whole output is compared: type, file, line and text in the order of the arguments, with
    // no newline at the end.
    EXPECT_EQ(ReadAndRemove(path), "Error type 2 at vector.cpp line 41 in index out of range");
}

// --- small routines ---------------------------------------------------------------------------------

TEST(Splash, PictureKeepsItsAspectInsideTheWindow) {
    // Window size, then picture size, then the expected edges as fractions of the window, from 0
    // to 1.
    struct Case {
        int32_t width, height, w, h;
        float left, top, right, bottom;
    };
    // In the first case a 200 by 200 picture in an 800 by 400 window can grow by 2 before it fills
    // the height. It is then 400 wide, which leaves 200 on each side, and 200 / 800 = 0.25.
    const Case cases[] = {
        {800, 400, 200, 200, 0.25f, 0.0f, 0.75f, 1.0f},  // wider window: spans the height
        {400, 800, 200, 200, 0.0f, 0.25f, 1.0f, 0.75f},  // taller window: spans the width
        {640, 480, 320, 240, 0.0f, 0.0f, 1.0f, 1.0f},    // same aspect: fills it
    };
    for (const Case& c : cases) {
        float left, top, right, bottom;
        Splash_FitRect(c.width, c.height, c.w, c.h, &left, &top, &right, &bottom);
        EXPECT_FLOAT_EQ(left, c.left);
        EXPECT_FLOAT_EQ(top, c.top);
        EXPECT_FLOAT_EQ(right, c.right);
        EXPECT_FLOAT_EQ(bottom, c.bottom);
    }
}

TEST(SmallRoutines, FloatModAndCheckedMode) {
    EXPECT_FLOAT_EQ(Math_FloatMod(7.5f, 2.0f), 1.5f);
    // The result takes the sign of the dividend, as with fmod: -7.5 is -3 times 2 with -1.5 left
    // over.
    EXPECT_FLOAT_EQ(Math_FloatMod(-7.5f, 2.0f), -1.5f);
    // Starts as true so that the first call, with false, has to reach the hook to change it.
    static bool s_vertexChecked = true;
    g_RunServices.selectVertexBuiltins = [](bool checked) { s_vertexChecked = checked; };
    Runner_SetCheckedMode(false);
    EXPECT_FALSE(g_RangeChecking);
    EXPECT_FALSE(s_vertexChecked);
    Runner_SetCheckedMode(true);
    EXPECT_TRUE(g_RangeChecking);
    EXPECT_TRUE(s_vertexChecked);
    // This test has no fixture to clean up after it, so it removes its hook itself.
    RunServices_Reset();
}

TEST(ExePath, IsTheRunningExecutable) {
    const std::string path = Win32_GetExePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(path.find("test_run"), std::string::npos);
    // rfind with position 0 can match at the very start alone, so this tests that the folder is a
    // prefix of the path.
    EXPECT_EQ(path.rfind(Win32_GetExeFolder(), 0), 0u);
}

}  // namespace
