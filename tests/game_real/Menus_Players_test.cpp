// The main menu adopting a name from a name-entry screen, against the
// settings file of a save area of the test's own: the old player's section
// written, the new one loaded or created, letter case not making a new
// player, the empty name being the guest's, unusual names surviving a
// restart of the game, and a new name asking first when every place is taken.

#include <cstdio>
#include <initializer_list>
#include <utility>
#include <optional>
#include <set>

#include "MenuGame.h"
#include "SettingsText.h"

namespace {

using namespace MenuGame;
using Compiled::Local;

class MenuPlayers : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        std::remove((SaveArea() + kIni).c_str());
        Script(pfl_Script_MainCreate);
        Global(G::CfgFirstTimer) = 0;
    }
    static std::string Ini() { return ReadFile(SaveArea() + kIni); }
    static std::string Name() { return TextAt(G::CfgPlayerName, 0); }
    static std::string Section() { return Text(Global(G::CfgUserSect)); }
    static std::string Stored(const std::string& section, const std::string& key) {
        Builtin(B::ini_open, kIni.c_str());
        const std::string value = Text(Builtin(B::ini_read_string, section.c_str(), key.c_str(), "<none>"));
        Builtin(B::ini_close);
        return value;
    }
    // A name handed back by a name-entry screen, and the main menu entered.
    static int32_t Adopt(const std::string& name) {
        Compiled::Local text(name.c_str());
        Global(G::NewPlayerName) = text;
        Enter(R::RoomMainMenu);
        return TakeRoomChange();
    }
};

TEST_F(MenuPlayers, ANewNameWritesTheOldSectionAndLoadsOrCreatesTheNewOne) {
    ASSERT_EQ(Name(), "Player 1");
    ASSERT_EQ(Section(), "Player0");
    Global(G::CfgMusic) = 30;  // the guest's setting, not yet written
    EXPECT_EQ(Adopt("Ann"), R::RoomMainMenu) << "the menu is rebuilt for the new player";
    EXPECT_EQ(Name(), "Ann");
    EXPECT_EQ(Section(), "Player1");
    EXPECT_EQ(Stored("Player0", "CfgMusic"), "30") << "the old player's section was written";
    EXPECT_EQ(Stored("Player1", "CfgPlayerName0"), "Ann");
    EXPECT_EQ(Stored("Embervale", "CfgUserSect"), "Player1");
    EXPECT_EQ(Num(Global(G::CfgUpdate)), 0);
    EXPECT_EQ(Num(Global(G::CfgUpdateHdr)), 0);

    // Back to the guest (an empty name is the guest's): the stored section is loaded.
    EXPECT_EQ(Adopt(""), R::RoomMainMenu);
    EXPECT_EQ(Name(), "Player 1");
    EXPECT_EQ(Section(), "Player0");
    EXPECT_EQ(Num(Global(G::CfgMusic)), 30);
    EXPECT_EQ(Text(Global(G::NewPlayerName)), "Player 1");
    // And Ann again, found by her name.
    EXPECT_EQ(Adopt("Ann"), R::RoomMainMenu);
    EXPECT_EQ(Section(), "Player1");
}

TEST_F(MenuPlayers, ANameDifferingOnlyInCaseDoesNotSwitch) {
    ASSERT_EQ(Adopt("Ann"), R::RoomMainMenu);
    const std::string before = Ini();
    EXPECT_EQ(Adopt("aNN"), kRoomChangeNone);
    EXPECT_EQ(Name(), "Ann");
    EXPECT_EQ(Section(), "Player1");
    EXPECT_EQ(Adopt("Ann"), kRoomChangeNone);
}

TEST_F(MenuPlayers, UnusualNamesComeBackUnchangedAfterARestart) {
    const char* names[] = {"Ann \"Bee\"", "O'Neil", "#1 fan", "semi;colon", "Zoë Ærøskøbing", "Ünal Şahin"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Adopt(name), R::RoomMainMenu);
        EXPECT_EQ(Name(), name);
        Script(pfl_Script_MainCreate);  // the next start of the game
        EXPECT_EQ(Name(), name);
    }
}

// Twenty places taken: the guest (the current player) in Player0, Zed last.
std::string TwentyPlayers() {
    SettingsText::Sections players;
    for (int n = 0; n < 20; ++n)
        players["Player" + std::to_string(n)] = {{"CfgPlayerName0", n == 0 ? "Player 1" : n == 19 ? "Zed" : "P" + std::to_string(n)}};
    players["Player19"]["CfgLevel"] = "12";
    players["Player19"]["CfgTotScr"] = "3400";
    players["Player19"]["CfgHighLevel"] = "14";
    players["Player19"]["CfgMusic"] = "10";
    players["Player19"]["CfgS0"] = "1000";
    players["Player19"]["CfgS1"] = "2400";
    return SettingsText::Write("Player0", players);
}

// A new name typed on the name screen with every place taken: the screen
// stays and asks, naming the player whose place it would take; nothing is
// written while it asks. No enters the screen again with the typed name and
// keeps every player; Yes leaves, and the main menu hands Zed's place to the
// new name.
struct Answer {
    const char* id;
    int32_t room;
};
class MenuPlayersAllPlacesTaken : public MenuPlayers, public ::testing::WithParamInterface<Answer> {};

TEST_P(MenuPlayersAllPlacesTaken, ANewNameAsksWhoseDataWouldGoAndNoKeepsEveryPlayer) {
    const Answer& c = GetParam();
    WriteFile(SaveArea() + kIni, TwentyPlayers());
    Script(pfl_Script_MainCreate);
    Global(G::CfgFirstTimer) = 0;
    const std::string before = Ini();
    EnterNameEntry(R::RoomUsersKb);
    Script(pfl_Script_inputbox_set_text, Global(G::InputBoxNameInst), "Newcomer");
    Key(13);  // Enter, as the OK icon
    ASSERT_EQ(TakeRoomChange(), kRoomChangeNone) << "the screen stays to ask";
    std::string question;
    for (const WidgetRow& row : Widgets())
        if (row.object == O::obj_lightui_label) question += GetText(Local(row.instance), I::_t) + "|";
    EXPECT_NE(question.find("Zed (Level 13, Score 3400)#would be replaced by Newcomer"), std::string::npos)
        << question;
    EXPECT_EQ(WindowHidesWhatItHolds(), "") << "the question and its answers are drawn over their window";
    EXPECT_EQ(Ini(), before) << "nothing is written while the screen asks";
    Key(13);  // asking again changes nothing
    EXPECT_EQ(TakeRoomChange(), kRoomChangeNone);

    const std::optional<WidgetRow> answer = WidgetById(c.id);
    ASSERT_TRUE(answer.has_value());
    // Yes shows the check mark of the OK buttons (7), No the arrow back (1); never the quit question's red cross (0).
    EXPECT_EQ(Get(Local(answer->instance), I::_index), c.id == std::string("ButtonKeep") ? 1 : 7);
    Hover(static_cast<int32_t>(answer->absX) + 40, static_cast<int32_t>(answer->absY) + 40);
    Click(static_cast<int32_t>(answer->absX) + 40, static_cast<int32_t>(answer->absY) + 40);
    ASSERT_EQ(TakeRoomChange(), c.room);
    Enter(c.room);
    TakeRoomChange();
    const std::set<std::string> players = SettingsText::Players(Ini());
    const bool replaced = c.room == R::RoomMainMenu;
    EXPECT_EQ(players.count("Zed"), replaced ? 0u : 1u) << Ini();
    EXPECT_EQ(players.count("Newcomer"), replaced ? 1u : 0u) << Ini();
    EXPECT_EQ(players.size(), 20u);
    EXPECT_EQ(Name(), replaced ? "Newcomer" : "Player 1");
    if (!replaced) {
        EXPECT_EQ(GetText(Global(G::InputBoxNameInst), I::InputBoxText), "Newcomer") << "the typed name stays to be changed";
        return;
    }
    // The new name starts as a new player: nothing of Zed's is left in his place.
    const SettingsText::Keys fresh = SettingsText::Parse(Ini())["Player19"];
    EXPECT_EQ(fresh.at("CfgPlayerName0"), "Newcomer");
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CfgLevel", "0"}, {"CfgHighLevel", "0"}, {"CfgTotScr", "0"}, {"CfgMusic", "50"}, {"CfgS0", "0"}})
        EXPECT_EQ(fresh.count(key) ? fresh.at(key) : "<none>", value) << key << "\n" << Ini();
    EXPECT_EQ(fresh.count("CfgS1"), 0u) << Ini();
    Script(pfl_Script_MainCreate);  // and so the next start finds the new player
    EXPECT_EQ(Name(), "Newcomer");
    EXPECT_EQ(Num(Global(G::CfgTotScr)), 0);
    EXPECT_EQ(Num(Global(G::CfgLevel)), 0);
    EXPECT_EQ(Num(Global(G::CfgMusic)), 50);
}

INSTANTIATE_TEST_SUITE_P(Answers, MenuPlayersAllPlacesTaken,
                         ::testing::Values(Answer{"ButtonKeep", R::RoomUsersKb}, Answer{"ButtonReplace", R::RoomMainMenu}),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.id); });

// A name that finds its place (stored already, or a free place) does not ask.
TEST_F(MenuPlayers, ANameWithAPlaceDoesNotAsk) {
    WriteFile(SaveArea() + kIni, TwentyPlayers());
    Script(pfl_Script_MainCreate);
    Global(G::CfgFirstTimer) = 0;
    for (const char* name : {"P7", "player 1", ""}) {
        SCOPED_TRACE(name);
        EnterNameEntry(R::RoomUsersKb);
        Script(pfl_Script_inputbox_set_text, Global(G::InputBoxNameInst), name);
        Key(13);
        EXPECT_EQ(TakeRoomChange(), R::RoomMainMenu);
        EXPECT_FALSE(WidgetById("ButtonReplace").has_value());
    }
}

}  // namespace
