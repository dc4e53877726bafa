// A game whose header names a Steam app id, run as a program: the id is
// written beside the executable; an absent service library, or a library of
// its name without the service's marker, is reported once and the game runs
// on with the service off; app id 0 opens no library at all.

#include <string>

#include "BytecodeGame.h"
#include "RunnerExecutable.h"

namespace {

// The Create event shows what steam_initialised answers; the room's creation
// code (the game's third code) ends the headless run.
const std::string kShowsSteamInitialised = EmptyRoomCreationCode("rmMain", 2) + R"(
.entry pfl_Script_Add
    push.d 0
    conv.d.v
    ret.v
.entry pfl_Object_objMain_Create_0
    call.i steam_initialised argc=0
    call.i show_debug_message argc=1
    popz.v
)";

std::string SteamManifest(uint32_t appId) {
    std::string manifest = BytecodeManifest(15, ", \"builtins\": [\"show_debug_message\", \"steam_initialised\"]",
                                            ", \"creation_code\": true");
    const std::string version = "\"header_version\": 15";
    manifest.replace(manifest.find(version), version.size(),
                     version + ", \"steam_app_id\": " + std::to_string(appId));
    return manifest;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class RunnerSteam : public RunnerExecutable {
protected:
    void WriteGame(uint32_t appId) {
        WriterOutput out;
        std::string error;
        ASSERT_TRUE(BuildBytecodeGame(SteamManifest(appId), kShowsSteamInitialised, &out, &error)) << error;
        Write("game.win", out.container);
    }
};

TEST_F(RunnerSteam, AppId480WritesItsFileReportsTheMissingLibraryOnceAndRunsOn) {
    WriteGame(480);
    EXPECT_EQ(Run("-headless -output game_out.txt -debugoutput log.txt -game game.win"), 0) << err_ << log_;
    EXPECT_EQ(ReadFile(folder_ / "steam_appid.txt"), "480");
    const std::string lines[] = {
        "steamfile:" + (folder_ / "steam_appid.txt").string() + "\n",
        "Steam_Init\n",
        "ERROR: Failed to load steam_api.dll error 126\n",
        "Failed LoadSteamLib() call: Error loading steam_api.dll\n",
        "SteamInit failed: Error loading steam_api.dll\n",
    };
    size_t after = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(Occurrences(log_, line), 1u) << line << log_;
        const size_t at = log_.find(line, after);
        EXPECT_NE(at, std::string::npos) << "in order: " << line << log_;
        if (at != std::string::npos) after = at;
    }
    EXPECT_EQ(ReadFile(folder_ / "game_out.txt"), "0\n") << "steam_initialised answers 0";
}

// The library beside it leaves a file when it is loaded and another when any
// of its functions is called.
TEST_F(RunnerSteam, AppIdZeroWritesNothingSaysNothingAndOpensNoLibrary) {
    fs::copy_file(STEAM_UNMARKED_LIBRARY, folder_ / "steam_api.so");
    WriteGame(0);
    EXPECT_EQ(Run("-headless -output game_out.txt -debugoutput log.txt -game game.win"), 0) << err_ << log_;
    EXPECT_FALSE(fs::exists(folder_ / "steam_appid.txt"));
    EXPECT_FALSE(fs::exists(folder_ / "steam_api_loaded")) << "the library was opened";
    EXPECT_EQ(log_.find("Steam"), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(folder_ / "game_out.txt"), "0\n");
}

TEST_F(RunnerSteam, ALibraryWithoutTheServicesMarkerIsRefusedBeforeAnythingInItIsCalled) {
    fs::copy_file(STEAM_UNMARKED_LIBRARY, folder_ / "steam_api.so");
    WriteGame(480);
    EXPECT_EQ(Run("-headless -output game_out.txt -debugoutput log.txt -game game.win"), 0) << err_ << log_;
    EXPECT_TRUE(fs::exists(folder_ / "steam_api_loaded")) << "it is the library beside the runner that was looked at";
    EXPECT_FALSE(fs::exists(folder_ / "steam_api_called"));
    const std::string lines[] = {
        "ERROR: Failed to find function SteamService_Revision error 127\n",
        "Failed LoadSteamLib() call: Failed to find steam api functions\n",
        "SteamInit failed: Failed to find steam api functions\n",
    };
    size_t after = 0;
    for (const std::string& line : lines) {
        const size_t at = log_.find(line, after);
        EXPECT_NE(at, std::string::npos) << "in order: " << line << log_;
        if (at != std::string::npos) after = at;
    }
    EXPECT_EQ(ReadFile(folder_ / "game_out.txt"), "0\n") << "steam_initialised answers 0";
}

}  // namespace
