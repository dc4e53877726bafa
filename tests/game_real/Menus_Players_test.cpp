// The main menu adopting a name from a name-entry screen, against the
// settings file of a save area of the test's own: the old player's section
// written, the new one loaded or created, letter case not making a new
// player, the empty name being the guest's, and unusual names surviving a
// restart of the game.

#include <cstdio>

#include "MenuGame.h"

namespace {

using namespace MenuGame;
using Compiled::Local;

const std::string kIni = "tessarin.ini";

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

}  // namespace
