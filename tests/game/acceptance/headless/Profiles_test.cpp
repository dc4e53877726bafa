// Profiles across restarts, each case two processes sharing one save area
// (TESSARIN_TEST_DATA_HOME; TwoStarts.cmake runs them): the first start sets a
// player up through the game's own menus and the second greets the same
// player with the same settings (also when the window was closed on the
// options screen); or the first start leaves a damaged "tessarin.ini" behind
// and the second must start and play on defaults, keep a rejected file as
// "tessarin.ini.bak", write the defaults of values out of range in their
// place and change no other file.
// Without a shared save area the phases are skipped.

#include <filesystem>
#include <map>
#include <set>

#include "Files/Code/Code_Services.h"
#include "HeadlessFrames.h"
#include "Linux/ProcessMessagesM.h"
#include "SelfPlayRun.h"
#include "SettingsText.h"

namespace {

using namespace ShellGame;
using namespace HeadlessFrames;
using Compiled::Local;
namespace I = Tessarin::InstanceSlot;
namespace O = Tessarin::Object;
namespace R = Tessarin::Room;

const std::string kIni = "tessarin.ini";
constexpr int32_t kRoomFrames = 200;  // frames a room change may take

bool SharedSaveArea() {
    const char* given = std::getenv("TESSARIN_TEST_DATA_HOME");
    return given != nullptr && *given != '\0';
}

// Runs frames until the room is entered and has settled (a room that restarts itself at once is re-entered).
::testing::AssertionResult Reach(int32_t room) {
    if (!FramesUntilRoom(room, kRoomFrames)) return ::testing::AssertionFailure() << "room " << RoomIndex() << " not " << room;
    for (int32_t n = 0; n < 5; ++n) Frame();
    if (RoomIndex() != room) return ::testing::AssertionFailure() << "left room " << room << " for " << RoomIndex();
    return ::testing::AssertionSuccess();
}

// The texts of the kit's labels and menu buttons in the room.
std::set<std::string> WidgetTexts() {
    std::set<std::string> texts;
    CInstance* self = Controller();
    CInstance* other = self;
    for (int32_t object : {O::obj_lightui_label, O::obj_lightui_menu_button})
        for (CInstance* i : Compiled::With(object, self, other)) texts.insert(Text(Compiled::Slot(i, I::_t)));
    return texts;
}

// --- a player set up in one process, greeted in the next ---

// What the first start sets and the second must find.
struct Profile {
    const char* typed;  // typed into the name box, blanks and all
    const char* name;
    int32_t level, music, sound, board, tokens, opponentTokens;
};
constexpr Profile kProfile{"  Tessa Ann ", "Tessa Ann", 4, 30, 70, 3, 5, 4};

TEST(ProfileAcrossRestarts, FirstStartSetsThePlayerUpThroughTheMenus) {
    if (!SharedSaveArea()) GTEST_SKIP() << "the first of two starts in one save area";
    ASSERT_EQ(Text(Global(G::NewPlayerName)), "Player 1") << "a first start: no player yet";
    Script(pfl_Script_RoomGoto, R::RoomMainMenu);
    // The guest on a first start is sent to the name entry, typed (the keyboard setting's default).
    ASSERT_TRUE(Reach(R::RoomUsersKb));
    Script(pfl_Script_inputbox_set_text, Global(G::InputBoxNameInst), kProfile.typed);
    Key(13);  // Enter: back to the main menu, which makes the name the current player
    ASSERT_TRUE(Reach(R::RoomMainMenu));
    EXPECT_EQ(TextAt(G::CfgPlayerName, 0), kProfile.name);
    EXPECT_EQ(Text(Global(G::CfgUserSect)), "Player1") << "the guest keeps Player0";

    // The token-set grid of the main menu, then the options screen, then the levels screen.
    Script(pfl_Script_RoomOptionsTokenSpriteCallback, ("SprTok" + std::to_string(kProfile.tokens)).c_str());
    Script(pfl_Script_RoomOptionsButtonCallback, "ButtonSelect");
    ASSERT_TRUE(Reach(R::RoomOptions));
    Script(pfl_Script_RoomOptionsSliderCallback, "MusicSlider", kProfile.music);
    Script(pfl_Script_RoomOptionsSliderCallback, "SoundSlider", kProfile.sound);
    Script(pfl_Script_RoomOptionsBoardColorCallback, ("Board" + std::to_string(kProfile.board)).c_str());
    Script(pfl_Script_RoomOptionsButtonCallback, "ButtonOK");
    ASSERT_TRUE(Reach(R::RoomMainMenu));
    Script(pfl_Script_RoomOptionsButtonCallback, "ButtonLevels");
    ASSERT_TRUE(Reach(R::RoomLevels));
    Script(pfl_Script_RoomOptionsButtonCallback, kProfile.level);  // a level button's press
    ASSERT_TRUE(Reach(R::RoomMainMenu));
    // Quit from the main menu: the settings are written, and the game asks to confirm.
    Script(pfl_Script_RoomOptionsButtonCallback, "ButtonQuit");
    ASSERT_TRUE(Reach(R::RoomConfirm));
    EXPECT_EQ(Num(Global(G::CfgLevel)), kProfile.level);
    EXPECT_EQ(Num(Global(G::CfgMusic)), kProfile.music);
}

TEST(ProfileAcrossRestarts, SecondStartGreetsTheSamePlayerWithTheSameSettings) {
    if (!SharedSaveArea()) GTEST_SKIP() << "the second of two starts in one save area";
    EXPECT_EQ(Text(Global(G::NewPlayerName)), kProfile.name);
    EXPECT_EQ(TextAt(G::CfgPlayerName, 0), kProfile.name);
    EXPECT_EQ(Num(Global(G::CfgLevel)), kProfile.level);
    EXPECT_EQ(Num(Global(G::CfgMusic)), kProfile.music);
    EXPECT_EQ(Num(Global(G::CfgSound)), kProfile.sound);
    EXPECT_EQ(At(G::CfgPlayerBoardIx, 0), kProfile.board);
    EXPECT_EQ(At(G::CfgTokenSprIndex, 0), kProfile.tokens);
    EXPECT_EQ(At(G::CfgTokenSprIndex, 1), kProfile.opponentTokens);

    Script(pfl_Script_RoomGoto, R::RoomMainMenu);
    ASSERT_TRUE(Reach(R::RoomMainMenu)) << "a known player is not sent to the name entry";
    const std::set<std::string> texts = WidgetTexts();
    EXPECT_TRUE(texts.count("Welcome back ")) << "the greeting";
    EXPECT_TRUE(texts.count(std::string("  ") + kProfile.name + "  ")) << "the name beside it";
    EXPECT_TRUE(texts.count(" Level   " + std::to_string(kProfile.level + 1))) << "the level as players count it";
}

// --- options changed, then the window closed ---

// The options screen changes the volumes; the window is closed there, before
// the main menu writes anything: the game's end writes them.
TEST(OptionsAcrossAClosedWindow, FirstStartChangesThemThenItsWindowIsClosed) {
    if (!SharedSaveArea()) GTEST_SKIP() << "the first of two starts in one save area";
    Global(G::CfgFirstTimer) = 0;
    Script(pfl_Script_RoomGoto, R::RoomMainMenu);
    ASSERT_TRUE(Reach(R::RoomMainMenu));
    Script(pfl_Script_RoomOptionsButtonCallback, "ButtonSelect");
    ASSERT_TRUE(Reach(R::RoomOptions));
    Script(pfl_Script_RoomOptionsSliderCallback, "MusicSlider", 20);
    Script(pfl_Script_RoomOptionsSliderCallback, "SoundSlider", 80);
    // The window's close asks the run to end; the game then ends as the runner ends it.
    Win32_PostQuit();
    ProcessMessages();
    EXPECT_EQ(g_RunStatus, kRunStopped);
}

TEST(OptionsAcrossAClosedWindow, SecondStartHasThem) {
    if (!SharedSaveArea()) GTEST_SKIP() << "the second of two starts in one save area";
    EXPECT_EQ(Num(Global(G::CfgMusic)), 20);
    EXPECT_EQ(Num(Global(G::CfgSound)), 80);
}

// --- a damaged settings file met at the start ---

// Every file under a folder with its bytes, by path relative to the folder.
using Listing = std::map<std::string, std::string>;
Listing List(const std::string& folder) {
    Listing listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            listing[std::filesystem::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
    return listing;
}
// A listing kept as "<path>\n<size>\n<bytes>" records.
std::string Serialize(const Listing& listing) {
    std::string out;
    for (const auto& [path, bytes] : listing) out += path + "\n" + std::to_string(bytes.size()) + "\n" + bytes;
    return out;
}
Listing Deserialize(const std::string& text) {
    Listing listing;
    size_t at = 0;
    while (at < text.size()) {
        const size_t pathEnd = text.find('\n', at);
        const size_t sizeEnd = text.find('\n', pathEnd + 1);
        const size_t size = std::stoul(text.substr(pathEnd + 1, sizeEnd - pathEnd - 1));
        listing[text.substr(at, pathEnd - at)] = text.substr(sizeEnd + 1, size);
        at = sizeEnd + 1 + size;
    }
    return listing;
}
std::string BeforeListingFile() { return DataHome() + "/before.listing"; }

struct Damage {
    const char* name;
    std::string bytes;
    bool rejected;  // no header of this game: kept as .bak, replaced by the defaults
    int32_t sound;  // what the player's section gives
    const char* player = "Player 1";
    // Keys (section, key) whose values are out of range, with what the file holds after the start.
    std::map<std::pair<std::string, std::string>, std::string> repaired = {};
};

std::string Garbled() {
    std::string bytes;
    uint32_t x = 12345;
    for (int32_t i = 0; i < 600; ++i) {
        x = x * 1103515245u + 12345u;
        bytes += static_cast<char>(x >> 24);
    }
    return bytes + "\r\n[Emberva\0le]\r\nCfgGameId=\xff\xfe\"Tess";
}

// Every number of the header and of the player's section damaged alike, with
// the value each then reads as; a second player's section stays as it is.
struct NumberKey {
    const char* section;
    const char* key;
    const char* outOfRange;  // just past the key's range
    const char* fallback;
};
const NumberKey kNumberKeys[] = {
    {"Embervale", "CfgFullScreen", "2", "1"}, {"Embervale", "CfgKeyboard", "-2", "1"},
    {"Embervale", "CfgGameQuality", "-1", "1"}, {"Player0", "CfgSound", "101", "50"},
    {"Player0", "CfgMusic", "-1", "50"},       {"Player0", "CfgGameSpeed", "101", "50"},
    {"Player0", "CfgPlayerType0", "2", "0"},   {"Player0", "CfgPlayerType1", "-1", "1"},
    {"Player0", "CfgPlayerBoardIx0", "6", "0"}, {"Player0", "CfgPlayerBoardIx1", "-1", "1"},
    {"Player0", "CfgTokenSprIndex0", "-5", "0"}, {"Player0", "CfgTokenSprIndex1", "16", "1"},
    {"Player0", "CfgMode", "2", "0"},          {"Player0", "CfgLevel", "500", "0"},
    {"Player0", "CfgHighLevel", "-1", "0"},    {"Player0", "CfgS0", "-2", "-1"},
    {"Player0", "CfgTotScr", "-1", "0"}};
// kind: null for each key just out of its range, else the same text for every key.
Damage DamagedNumbers(const char* name, const char* kind) {
    std::string text = "[Embervale]\r\nCfgGameId=\"Tessarin\"\r\nCfgUserSect=\"Player0\"\r\n";
    std::string player = "[Player0]\r\nCfgPlayerName0=\"Ann\"\r\n";
    Damage d{name, "", false, 50, "Ann"};
    for (const NumberKey& k : kNumberKeys) {
        const std::string line = std::string(k.key) + "=\"" + (kind != nullptr ? kind : k.outOfRange) + "\"\r\n";
        (std::string(k.section) == "Embervale" ? text : player) += line;
        d.repaired[{k.section, k.key}] = k.fallback;
    }
    d.bytes = text + player + "[Player1]\r\nCfgPlayerName0=\"Bo\"\r\nCfgSound=\"40\"\r\nCfgLevel=\"7\"\r\n";
    return d;
}

const Damage kDamages[] = {
    // Cut inside the player's section: the header is this game's, what is left of the player is read.
    {"TruncatedInThePlayer",
     "[Embervale]\r\nCfgGameId=\"Tessarin\"\r\nCfgUserSect=\"Player0\"\r\n[Player0]\r\nCfgSound=\"40\"\r\nCfgMus",
     false, 40},
    // Cut before the game's identifier.
    {"TruncatedInTheHeader", "[Player0]\r\nCfgPlayerName0=\"Ann\"\r\nCfgSound=\"40\"\r\n[Embervale]\r\nCfgGam", true, 50},
    {"Garbled", Garbled(), true, 50},
    {"Foreign", "[Embervale]\r\nCfgGameId=\"Othergame\"\r\n[Player0]\r\nCfgPlayerName0=\"Ann\"\r\nCfgSound=\"40\"\r\n", true, 50},
    {"Empty", "", true, 50},
    DamagedNumbers("NumbersOutOfRange", nullptr),
    DamagedNumbers("NumbersNaN", "nan"),
    DamagedNumbers("NumbersEmpty", ""),
    DamagedNumbers("NumbersHuge", "1e400"),
    DamagedNumbers("NumbersNotNumbers", "twelve"),
    // No current player named: the guest's section.
    {"EmptyCurrentPlayer", "[Embervale]\r\nCfgGameId=\"Tessarin\"\r\nCfgUserSect=\"\"\r\n", false, 50},
};

class DamagedSettings : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedSettings, LeftBehindByTheFirstStart) {
    if (!SharedSaveArea()) GTEST_SKIP() << "the first of two starts in one save area";
    // This start's end would write its own changed settings into the file: it has none to keep.
    Global(G::CfgFileIO) = 0;
    WriteFile(SaveArea() + kIni, GetParam().bytes);
    std::filesystem::create_directories(SaveArea() + "replays");
    WriteFile(SaveArea() + "notes.txt", "the player's own file\n");
    WriteFile(SaveArea() + "replays/game1.txt", "12 3 4\n");
    WriteFile(BeforeListingFile(), Serialize(List(SaveArea())));
}

TEST_P(DamagedSettings, SecondStartPlaysOnDefaultsKeepsARejectedFileAndChangesNoOther) {
    if (!SharedSaveArea()) GTEST_SKIP() << "the second of two starts in one save area";
    const Damage& d = GetParam();
    const Listing before = Deserialize(ReadFile(BeforeListingFile()));
    ASSERT_EQ(before.at(kIni), d.bytes) << "the first start left the damaged file";

    EXPECT_EQ(Num(Global(G::CfgFileIO)), 1) << "the settings file is the game's own again";
    EXPECT_EQ(Output().text.find("ERROR!!!"), std::string::npos) << "no error box at the start:\n" << Output().text;
    EXPECT_EQ(TextAt(G::CfgPlayerName, 0), d.player);
    // Values out of range are read as their defaults, and those alone are written back so.
    const SettingsText::Sections started = SettingsText::Parse(ReadFile(SaveArea() + kIni));
    for (const auto& [where, value] : d.repaired)
        EXPECT_EQ(started.at(where.first).at(where.second), value) << where.first << " " << where.second;
    if (!d.repaired.empty()) {
        EXPECT_EQ(started.at("Player1"),
                  (SettingsText::Keys{{"CfgPlayerName0", "Bo"}, {"CfgSound", "40"}, {"CfgLevel", "7"}}));
    }
    EXPECT_EQ(started.count(""), 0u) << "no section without a name";
    EXPECT_EQ(Num(Global(G::CfgLevel)), 0);
    EXPECT_EQ(Num(Global(G::CfgMusic)), 50);
    EXPECT_EQ(Num(Global(G::CfgSound)), d.sound);
    EXPECT_EQ(Num(Global(G::CfgKeyboard)), 1);

    // It plays: a whole game against itself.
    const std::vector<SelfPlayRun::Game> played = SelfPlayRun::SelfPlay(0, 3, 1);
    ASSERT_EQ(played.size(), 1u);
    SelfPlayRun::ExpectSound(played);

    const Listing after = List(SaveArea());
    const std::string ini = after.count(kIni) ? after.at(kIni) : "";
    EXPECT_NE(ini.find("CfgGameId=\"Tessarin\""), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Player0]"), std::string::npos) << ini;
    if (d.rejected) {
        ASSERT_TRUE(after.count(kIni + ".bak")) << "the rejected file is kept";
        EXPECT_EQ(after.at(kIni + ".bak"), d.bytes);
    } else {
        EXPECT_FALSE(after.count(kIni + ".bak")) << "a file of this game is not backed up";
    }
    for (const auto& [path, bytes] : before) {
        if (path == kIni) continue;
        ASSERT_TRUE(after.count(path)) << path << " is gone";
        EXPECT_EQ(after.at(path), bytes) << path << " changed";
    }
    for (const auto& [path, bytes] : after)
        EXPECT_TRUE(before.count(path) || path == kIni || path == kIni + ".bak") << "a new file " << path;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSettings, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

}  // namespace
