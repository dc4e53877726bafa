// A game whose header names a Steam app id, run as a program: the id is
// written beside the executable; an absent service library, or a library of
// its name without the service's marker, is reported once and the game runs
// on with the service off; app id 0 opens no library at all. With the
// service's library beside it a game uses statistics, achievements, cloud
// files, a leaderboard and a workshop item, and a second run reads back what
// the first one stored.

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// --- a game that uses the service ---

// Assembler text of the game: values pushed, built-ins called with their
// arguments (pushed last first), and labelled lines shown.
std::string Num(double d) { return "    push.d " + std::to_string(d) + "\n    conv.d.v\n"; }
std::string Text(const std::string& s) { return "    push.s \"" + s + "\"\n    conv.s.v\n"; }
std::string Var(const std::string& v) { return "    push.v $" + v + "$\n"; }
std::string Set(const std::string& v) { return "    pop.v.v $" + v + "$\n"; }
std::string Call(const std::string& name, const std::vector<std::string>& args = {}) {
    std::string code;
    for (auto it = args.rbegin(); it != args.rend(); ++it) code += *it;
    return code + "    call.i " + name + " argc=" + std::to_string(args.size()) + "\n";
}
std::string Do(const std::string& name, const std::vector<std::string>& args = {}) {
    return Call(name, args) + "    popz.v\n";
}
std::string Concat(const std::string& a, const std::string& b) { return a + b + "    add.v.v\n"; }
// "label value" as one line of the game's output.
std::string Show(const std::string& label, const std::string& value) {
    return Concat(Text(label + " "), Call("string", {value})) + kShowTop;
}
std::string Key(const std::string& key) { return Call("ds_map_find_value", {Var("async_load"), Text(key)}); }
// Goes on past the block only when the event's type is `type`.
std::string WhenType(const std::string& type, const std::string& otherwise) {
    return Var("type") + Text(type) + "    set.v.v kind=3\n    bf " + otherwise + "\n";
}
std::string Increment(const std::string& v) { return Concat(Var(v), Num(1)) + Set(v); }

// The first step (the statistics have arrived by then) shows what the service
// answers, changes a statistic and an achievement, uses a cloud file, makes a
// leaderboard, uploads a score with ten bytes of details and creates an item.
// Each Steam event takes the next step: a download of the leaderboard after
// the upload; an update with a content folder after the item's creation, a
// subscription after the update, a file written into the install folder once
// installed. The game ends when both roads have arrived.
std::string SteamGame() {
    std::string step = Var("phase") + "    push.d 0\n    set.d.v kind=3\n    bf later\n" +
                       Show("initialised", Call("steam_initialised")) + Show("ready", Call("steam_stats_ready")) +
                       Show("wins before", Call("steam_get_stat_int", {Text("wins")})) +
                       Show("won before", Call("steam_get_achievement", {Text("WON")})) +
                       Show("set won", Call("steam_set_achievement", {Text("WON")})) +
                       Show("set wins", Call("steam_set_stat_int", {Text("wins"), Num(7)})) +
                       Show("cloud write", Call("steam_file_write", {Text("notes.txt"), Text("cloud text"), Num(10)})) +
                       Show("cloud read", Call("steam_file_read", {Text("notes.txt")})) +
                       Show("cloud size", Call("steam_file_size", {Text("notes.txt")})) +
                       Show("cloud delete", Call("steam_file_delete", {Text("notes.txt")})) +
                       Show("cloud exists", Call("steam_file_exists", {Text("notes.txt")})) +
                       Show("board", Call("steam_create_leaderboard", {Text("Best"), Num(2), Num(1)})) +
                       Call("buffer_create", {Num(16), Num(0), Num(1)}) + Set("buf");
    for (int byte = 1; byte <= 10; ++byte) step += Do("buffer_write", {Var("buf"), Num(1), Num(byte)});
    step += Show("posted", Call("steam_upload_score_buffer", {Text("Best"), Num(500), Var("buf")})) +
            Do("steam_ugc_create_item", {Num(480), Num(0)}) + Num(1) + Set("phase") + "    exit.i\nlater:\n" +
            Var("done") + "    push.d 2\n    set.d.v kind=3\n    bf wait\n" + Do("game_end") + "wait:\n    exit.i\n";

    const std::string folderFile = Concat(Var("folder"), Text("/from_game.txt"));
    const std::string event =
        Key("event_type") + Set("type") +
        // the leaderboard
        WhenType("leaderboard_upload", "download") + Show("uploaded", Key("success")) +
        Do("steam_download_scores", {Text("Best"), Num(1), Num(10)}) + "    exit.i\ndownload:\n" +
        WhenType("leaderboard_download", "created") + Show("entries", Key("num_entries")) +
        Show("text", Key("entries")) + Increment("done") + "    exit.i\ncreated:\n" +
        // the workshop item
        WhenType("ugc_create_item", "updated") + Show("created", Key("result")) + Key("published_file_id") +
        Set("item") + Do("directory_create", {Text("mod")}) + Call("file_text_open_write", {Text("mod/level.txt")}) +
        Set("file") + Do("file_text_write_string", {Var("file"), Text("level one")}) +
        Do("file_text_close", {Var("file")}) + Call("steam_ugc_start_item_update", {Num(480), Var("item")}) +
        Set("update") + Do("steam_ugc_set_item_title", {Var("update"), Text("Game mod")}) +
        Show("content", Call("steam_ugc_set_item_content", {Var("update"), Text("mod")})) +
        Do("steam_ugc_submit_item_update", {Var("update"), Text("first")}) + "    exit.i\nupdated:\n" +
        WhenType("ugc_update_item", "installed") + Show("updated", Key("result")) +
        Do("steam_ugc_subscribe_item", {Var("item")}) + "    exit.i\ninstalled:\n" +
        WhenType("ugc_item_installed", "other") + Call("ds_map_create") + Set("info") +
        Show("install info", Call("steam_ugc_get_item_install_info", {Var("item"), Var("info")})) +
        Call("ds_map_find_value", {Var("info"), Text("folder")}) + Set("folder") + Show("folder", Var("folder")) +
        Call("file_text_open_write", {folderFile}) + Set("file") +
        Do("file_text_write_string", {Var("file"), Text("written by the game")}) + Do("file_text_close", {Var("file")}) +
        Show("written", Call("file_exists", {folderFile})) + Increment("done") + "other:\n    exit.i\n";

    return ".global phase 0\n.global done 1\n.global buf 2\n.global type 3\n.global item 4\n.global update 5\n"
           ".global file 6\n.global info 7\n.global folder 8\n.builtin async_load\n"
           ".entry pfl_Object_objMain_Create_0\n" + Num(0) + Set("phase") + Num(0) + Set("done") + "    exit.i\n" +
           ".entry pfl_Object_objMain_Step_0\n" + step + ".entry pfl_Object_objMain_Other_69\n" + event;
}

const char* const kSteamGameManifest =
    R"({"game": {"name": "steam_game", "header_version": 15, "steam_app_id": 480}, )"
    R"("objects": [{"name": "objMain", "events": [{"type": "create"}, {"type": "step"}, )"
    R"({"type": "other", "number": 69}]}], )"
    R"("rooms": [{"name": "rmMain", "instances": [{"object": "objMain"}]}]})";

TEST_F(RunnerSteam, AGameUsesTheServiceBesideTheRunnerAndASecondRunReadsBackWhatItStored) {
    fs::copy_file(STEAM_LIBRARY, folder_ / "steam_api.so");
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(BuildBytecodeGame(kSteamGameManifest, SteamGame(), &out, &error)) << error;
    Write("game.win", out.container);

    ASSERT_EQ(Run("-headless -output game_out.txt -debugoutput log.txt -game game.win"), 0) << err_ << log_;
    const std::string first = ReadFile(folder_ / "game_out.txt");
    const std::string user = getpwuid(geteuid())->pw_name;
    // The ten bytes and two zero bytes of the details, in base64.
    const std::string entry = "{ \"name\":\"" + user + "\" , \"score\":500 , \"rank\":1, \"data\":\"AQIDBAUGBwgJCgAA\" }";
    for (const std::string& line :
         {"initialised 1\n", "ready 1\n", "wins before 0\n", "won before 0\n", "set won 1\n", "set wins 1\n",
          "cloud write 1\n", "cloud read cloud text\n", "cloud size 10\n", "cloud delete 1\n", "cloud exists 0\n",
          "board 1\n", "uploaded 1\n", "entries 1\n", "created 1\n", "content 1\n", "updated 1\n", "install info 1\n",
          "written 1\n"})
        EXPECT_NE(first.find(line), std::string::npos) << line << first << log_;
    EXPECT_NE(first.find("text {\n\"entries\": [\n" + entry + "\n]}\n"), std::string::npos) << first;
    EXPECT_EQ(Occurrences(first, "entries 1\n"), 1u) << "one download event";
    EXPECT_EQ(ReadFile(folder_ / "steam_appid.txt"), "480");

    // The install folder lies in the service's store, and the game's file is in it.
    const size_t at = first.find("folder ");
    ASSERT_NE(at, std::string::npos) << first;
    const fs::path folder = first.substr(at + 7, first.find('\n', at) - at - 7);
    const fs::path store = folder_ / "data" / "steam-service" / "480";
    EXPECT_EQ(folder.string().rfind(store.string() + "/", 0), 0u) << folder;
    EXPECT_EQ(ReadFile(folder / "from_game.txt"), "written by the game");
    EXPECT_EQ(ReadFile(folder / "level.txt"), "level one");
    EXPECT_FALSE(fs::exists(folder_ / "data" / "steam_game" / "from_game.txt"));

    ASSERT_EQ(Run("-headless -output game_out.txt -debugoutput log.txt -game game.win"), 0) << err_ << log_;
    const std::string second = ReadFile(folder_ / "game_out.txt");
    EXPECT_NE(second.find("wins before 7\n"), std::string::npos) << second;
    EXPECT_NE(second.find("won before 1\n"), std::string::npos) << second;
}

}  // namespace
