// The Steam start-up: app id 0 keeps the service off in silence; any other
// id tries the absent library once, says why it failed, and runs on; a second
// start-up only says that one already ran.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Steam/Steam_Main.h"

namespace {

class SteamStartupTest : public ::testing::Test {
protected:
    void SetUp() override { Steam_ResetForTests(); }
    void TearDown() override {
        Steam_ResetForTests();
        g_SteamAppId = 0;
    }
};

TEST_F(SteamStartupTest, AppIdZeroStaysOffWithoutAWord) {
    ScopedConsoleLines trace(&TraceConsole);
    g_SteamAppId = 0;
    Steam_Startup();
    Steam_Startup();
    EXPECT_EQ(trace.text, "") << "nothing is tried, so nothing is said, also the second time";
    EXPECT_FALSE(Steam_IsInitialised());
}

TEST_F(SteamStartupTest, ANegativeAppIdIsLoggedAndTheLoadFailsOnce) {
    ScopedConsoleLines trace(&TraceConsole);
    g_SteamAppId = static_cast<uint32_t>(-480);
    Steam_Startup();
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"Steam being initialised with appId 480", "Steam_Init",
                                                       "ERROR: Failed to load steam_api.dll error 126",
                                                       "Failed LoadSteamLib() call: Error loading steam_api.dll",
                                                       "SteamInit failed: Error loading steam_api.dll"}));
    EXPECT_FALSE(Steam_IsInitialised());

    trace.text.clear();
    Steam_Startup();
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"Steam already initialised"})) << "no second attempt";
    Steam_Shutdown();
    EXPECT_EQ(trace.Count("Steam_Shutdown"), 0) << "nothing was started, nothing stops";
}

TEST(SteamAppIdFile, LiesInTheExecutablesFolder) {
    const std::string longFolder = "/" + std::string(1010, 'f');
    const struct {
        const char* exe;
        std::string path;
    } cases[] = {
        {"/opt/game/bin/runner", "/opt/game/bin/steam_appid.txt"},
        {"/runner", "/steam_appid.txt"},
        {"runner", "./steam_appid.txt"},
        {"", "./steam_appid.txt"},
        {nullptr, "./steam_appid.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(Steam_AppIdFilePath(c.exe), c.path) << (c.exe != nullptr ? c.exe : "null");
    EXPECT_EQ(Steam_AppIdFilePath((longFolder + "/runner").c_str()), "") << "past 1,024 bytes: no path, not a cut one";
}

}  // namespace
