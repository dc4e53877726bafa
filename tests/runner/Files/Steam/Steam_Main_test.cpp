// The Steam module's life over the real service library: the start-up
// decision and its log lines, the service refusing to start or refusing an
// interface, results that arrive at a later step and never inside their
// call, and the paths the module uses.

#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Steam/Steam_Callbacks.h"
#include "SteamServiceFixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(SteamServiceTest, AppIdZeroStaysOffWithoutAWord) {
    g_SteamAppId = 0;
    Steam_Startup();
    Steam_Startup();
    EXPECT_EQ(trace_.text, "") << "nothing is tried, so nothing is said, also the second time";
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_EQ(Steam_GetInterfaces(), nullptr);
}

TEST_F(SteamServiceTest, ANegativeAppIdIsHandedOverAndTheServiceStartsInOrder) {
    ASSERT_TRUE(Start());
    EXPECT_STREQ(getenv(kSteamServiceAppIdVariable), "480");
    const Lines start = trace_.Only({"Steam", "g_bSteam", "LoadSteamLib"});
    EXPECT_EQ(start, (Lines{"Steam being initialised with appId 480", "Steam_Init", "Steam - SteamAPI_InitSafe",
                            "Steam - SteamClient()->SetWarningMessageHook()", "Steam - Steam_UserStats_Init()",
                            "Steam - Steam_RemoteStorage_Init()", "Steam - Steam_Screenshots_Init()",
                            "Steam - Steam_Friends_Init()", "Steam - Steam_UGC_Init()",
                            "g_bSteamInitialised being set to trueSteam_Init", "LoadSteamLib and _steamInit both ok"}))
        << trace_.text;
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    ASSERT_NE(interfaces, nullptr);
    for (int32_t i = 0; i < kSteamInterfaceCount; ++i) EXPECT_NE(interfaces->pointers[i], nullptr) << i;

    trace_.text.clear();
    Steam_Startup();
    EXPECT_EQ(trace_.Lines(), Lines{"Steam already initialised"});
    Steam_Shutdown();
    EXPECT_EQ(trace_.Count("Steam_Shutdown"), 1);
    EXPECT_FALSE(Steam_IsInitialised());
    Steam_Shutdown();
    EXPECT_EQ(trace_.Count("Steam_Shutdown"), 1) << "a second shutdown has nothing to stop";
}

TEST_F(SteamServiceTest, AServiceThatRefusesToStartLeavesTheGameWithoutSteamForGood) {
    EXPECT_FALSE(Start("init_safe_fails\n"));
    EXPECT_EQ(trace_.Only({"Steam", "SteamAPI", "SteamInit"}),
              (Lines{"Steam being initialised with appId 480", "Steam_Init", "Steam - SteamAPI_InitSafe",
                     "SteamAPI_InitSafe() failed", "Steam_Init", "SteamInit failed: SteamAPI_InitSafe() failed"}))
        << trace_.text;
    EXPECT_EQ(Steam_GetInterfaces(), nullptr);
    trace_.text.clear();
    Steam_Startup();
    EXPECT_EQ(trace_.Lines(), Lines{"Steam already initialised"}) << "no second attempt";
}

TEST_F(SteamServiceTest, AServiceWhoseStoreWouldShareTheSaveAreaIsNotStarted) {
    for (const char* project : {"steam-service", "steam-service/480/mine"}) {
        Steam_ResetForTests();
        Code_Function_Free();
        LoadSave_SetGame(project, false, (folder_ / "game" / "game.win").c_str());
        trace_.text.clear();
        EXPECT_FALSE(Start()) << project;
        EXPECT_TRUE(trace_.Has("SteamInit failed: the service's store would share the game's save area"))
            << project << trace_.text;
    }
    Steam_ResetForTests();
    Code_Function_Free();
    LoadSave_SetGame("steam-service-game", false, (folder_ / "game" / "game.win").c_str());
    EXPECT_TRUE(Start()) << "a name that only begins alike" << trace_.text;
}

TEST_F(SteamServiceTest, ARefusedInterfaceStopsTheFetchAndLeavesTheLaterOnesUnset) {
    ASSERT_TRUE(Start("refuse STEAMUSERSTATS_INTERFACE_VERSION011\n"));
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    ASSERT_NE(interfaces, nullptr);
    EXPECT_NE(interfaces->User(), nullptr);
    EXPECT_NE(interfaces->Utils(), nullptr);
    EXPECT_NE(interfaces->pointers[4], nullptr) << "the unused ones before it are answered too";
    EXPECT_EQ(interfaces->UserStats(), nullptr);
    EXPECT_EQ(interfaces->Apps(), nullptr) << "the fetch stops at the first refusal";
    EXPECT_EQ(interfaces->UGC(), nullptr);
}

// A file where the stores' folder would be: nothing can be kept, and each write says so.
TEST_F(SteamServiceTest, AStoreThatCannotBeWrittenFailsEachWriteAndTheGameRunsOn) {
    fs::create_directories(folder_ / "data");
    std::ofstream(folder_ / "data" / "steam-service") << "in the way";
    ASSERT_TRUE(Start());
    Step();
    ISteamUserStats* stats = Steam_GetInterfaces()->UserStats();
    ISteamRemoteStorage* cloud = Steam_GetInterfaces()->RemoteStorage();
    EXPECT_TRUE(stats->SetStatInt("wins", 1));
    EXPECT_TRUE(stats->StoreStats()) << "the store is asked for; its callback says how it went";
    Step();
    EXPECT_TRUE(trace_.Has("Error storing stats")) << trace_.text;
    EXPECT_FALSE(cloud->FileWrite("a.txt", "x", 1));
    EXPECT_FALSE(trace_.Starting("Steam service: cloud file").empty());
    std::ofstream(folder_ / "shot.png") << "png";
    EXPECT_EQ(Steam_GetInterfaces()->Screenshots()->AddScreenshotToLibrary((folder_ / "shot.png").c_str(), nullptr, 1, 1),
              0u)
        << "no handle for a picture the store could not take";
    EXPECT_EQ(ReadText(folder_ / "data" / "steam-service"), "in the way");
}

// A handler of find results that counts them and, asked, starts another find from inside its run.
struct FindWatcher {
    CCallResult<FindWatcher, LeaderboardFindResult_t> result;
    int32_t runs = 0;
    SteamLeaderboard_t found = 0;
    bool again = false;
    void Find(const char* name) {
        result.Set(Steam_GetInterfaces()->UserStats()->FindOrCreateLeaderboard(name, 2, 1), this, &FindWatcher::OnFound);
    }
    void OnFound(LeaderboardFindResult_t* r, bool ioFailure) {
        ++runs;
        found = ioFailure || r->found == 0 ? 0 : r->leaderboard;
        if (again) {
            again = false;
            Find("second");
        }
    }
};

TEST_F(SteamServiceTest, ACallResultArrivesAtALaterStepNeverInsideItsCall) {
    ASSERT_TRUE(Start());
    FindWatcher watcher;
    watcher.again = true;
    watcher.Find("first");
    EXPECT_EQ(watcher.runs, 0) << "not inside the call";
    EXPECT_TRUE(watcher.result.IsActive());
    Step();
    EXPECT_EQ(watcher.runs, 1);
    EXPECT_EQ(watcher.found, 1u);
    EXPECT_TRUE(watcher.result.IsActive()) << "the find started inside the handler waits";
    Step();
    EXPECT_EQ(watcher.runs, 2) << "a call made inside a handler is answered at the next step, not the same one";
    EXPECT_EQ(watcher.found, 2u);
    Step();
    EXPECT_EQ(watcher.runs, 2) << "each result runs once";

    // Rebinding drops the call it waited for: only the newer result runs it.
    watcher.Find("first");
    watcher.Find("second");
    Step();
    EXPECT_EQ(watcher.runs, 3);
    EXPECT_EQ(watcher.found, 2u);
}

// A one-shot handler whose result never comes is deleted by the shutdown.
struct Abandoned : SteamPendingHandler {
    explicit Abandoned(bool* gone) : gone_(gone) {}
    ~Abandoned() override { *gone_ = true; }
    bool* gone_;
};

TEST_F(SteamServiceTest, TheShutdownDeletesHandlersStillWaiting) {
    ASSERT_TRUE(Start());
    bool first = false, second = false;
    new Abandoned(&first);
    delete new Abandoned(&second);  // one that ended on its own leaves the list
    second = false;
    Steam_Shutdown();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST(SteamPaths, TheAppIdFileAndTheLibraryLieInTheExecutablesFolder) {
    const std::string longFolder = "/" + std::string(1010, 'f');
    const struct {
        const char* exe;
        std::string appIdFile, library;
    } cases[] = {
        {"/opt/game/bin/runner", "/opt/game/bin/steam_appid.txt", "/opt/game/bin/steam_api.so"},
        {"/runner", "/steam_appid.txt", "/steam_api.so"},
        {"runner", "./steam_appid.txt", ""},  // a relative path: never the current folder's library
        {"", "./steam_appid.txt", ""},
        {nullptr, "./steam_appid.txt", ""},
    };
    for (const auto& c : cases) {
        const char* shown = c.exe != nullptr ? c.exe : "null";
        EXPECT_EQ(Steam_AppIdFilePath(c.exe), c.appIdFile) << shown;
        EXPECT_EQ(Steam_LibraryPath(c.exe), c.library) << shown;
    }
    EXPECT_EQ(Steam_AppIdFilePath((longFolder + "/runner").c_str()), "") << "past 1,024 bytes: no path, not a cut one";
    EXPECT_EQ(Steam_LibraryPath((longFolder + "/runner").c_str()), "");
}

}  // namespace
