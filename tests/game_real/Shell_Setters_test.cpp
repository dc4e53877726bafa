// The settings setters, the script utilities, room changes and the menus'
// callbacks, called through the compiled scripts of the running game.

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Services.h"
#include "Files/Variable/Variable_RunState.h"
#include "ShellGame.h"

namespace {

using namespace ShellGame;
namespace R = Tessarin::Room;
namespace SP = Tessarin::Sprite;

// Calls the settings, utility, room and menu scripts one at a time and checks what they leave in
// the game's globals, in the settings file, in the debug output or in g_RoomChangeCode. The cases
// share one running game, so the fixture starts each of them by removing the settings file,
// running MainCreate and clearing the update marks and the pending room change. Room changes are
// only asked for here: RequestedRoom reads the request and withdraws it before the game can act on
// it. Tables of rows drive the checks of ranges, pairs and rooms.
bool Registered(const char* builtin) {
    int32_t id = -1;
    return Code_Function_FindId(builtin, &id);
}

class ShellSetters : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before MainCreate, which starts the game on the settings it finds; a file
        // written by an earlier case would bring its values along.
        std::remove((SaveArea() + "tessarin.ini").c_str());
        Script(pfl_Script_MainCreate);
        // With both marks at 0, a 1 found later was set by the scripts the case itself ran.
        Global(G::CfgUpdate) = 0;
        Global(G::CfgUpdateHdr) = 0;
        g_RoomChangeCode = kRoomChangeNone;
    }
    void TearDown() override { g_RoomChangeCode = kRoomChangeNone; }  // no room change may follow a test

    // The room a script asked for (none: -1), forgotten again.
    static int32_t RequestedRoom() {
        // Because reading also clears the code, one case can check several scripts in a row: a
        // script that asks for no room yields kRoomChangeNone and not the room of the call before
        // it.
        const int32_t room = g_RoomChangeCode;
        g_RoomChangeCode = kRoomChangeNone;
        return room;
    }
};

TEST_F(ShellSetters, VolumesLevelsAndKeyboardAreHeldInTheirRanges) {
    // The rows sit at or beyond the limits. A volume below 5 is stored as 0, so 4.9 becomes 0
    // while 5 stays 5; speed has no such step and keeps 3. The keyboard setting goes down to -1,
    // quality and full screen are held to 0 or 1, and a level ends at 499.
    const struct {
        ScriptFunction setter;
        double value;
        int32_t slot;
        double stored;
    } cases[] = {
        {pfl_Script_MainSetMusic, 3, G::CfgMusic, 0},       {pfl_Script_MainSetMusic, 5, G::CfgMusic, 5},
        {pfl_Script_MainSetMusic, 150, G::CfgMusic, 100},   {pfl_Script_MainSetSound, 4.9, G::CfgSound, 0},
        {pfl_Script_MainSetSound, -8, G::CfgSound, 0},      {pfl_Script_MainSetSpeed, 3, G::CfgGameSpeed, 3},
        {pfl_Script_MainSetSpeed, 101, G::CfgGameSpeed, 100}, {pfl_Script_MainSetKeyboard, -5, G::CfgKeyboard, -1},
        {pfl_Script_MainSetKeyboard, 0, G::CfgKeyboard, 0}, {pfl_Script_MainSetQuality, 7, G::CfgGameQuality, 1},
        {pfl_Script_MainSetFullScreen, -2, G::CfgFullScreen, 0}, {pfl_Script_MainSetGameLevel, 600, G::CfgLevel, 499},
        {pfl_Script_MainSetGameLevel, -3, G::CfgLevel, 0},  {pfl_Script_MainSetGameLevel, 37, G::CfgLevel, 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " value " << c.value);
        Script(c.setter, c.value, 0);
        EXPECT_EQ(Num(Global(c.slot)), c.stored);
    }
    EXPECT_EQ(Num(Script(pfl_Script_MainSetGameLevel, 600)), 499) << "the stored level is the result";
    // The player's settings mark the section, the shared ones the header (full screen on the desktop).
    EXPECT_EQ(Num(Global(G::CfgUpdate)), 1);
    EXPECT_EQ(Num(Global(G::CfgUpdateHdr)), 1);
}

TEST_F(ShellSetters, MusicVolumeWithoutAVoiceStartsNothing) {
    // -4 means that no music voice is held. The volume is still stored, but there is no voice to
    // give it to and no track is started in its place.
    Global(G::LastMusicInst) = -4;
    Script(pfl_Script_MainSetMusic, 60, 1);
    EXPECT_EQ(Num(Global(G::CfgMusic)), 60);
    EXPECT_EQ(Num(Global(G::LastMusicInst)), -4);
}

TEST_F(ShellSetters, TokenSetsPairUpAndOnlyValidSetsAreApplied) {
    // Token sets go in pairs of an even number and the odd one after it, and side 1 gets the other
    // half: 7 gives 6, 10 gives 11. Both sides therefore never show the same set.
    EXPECT_EQ(Num(Script(pfl_Script_MainSetTokenSprite, 1, 7)), 1);
    EXPECT_EQ(At(G::CfgTokenSprIndex, 0), 7);
    EXPECT_EQ(At(G::CfgTokenSprIndex, 1), 6);
    EXPECT_EQ(Num(Script(pfl_Script_MainSetTokenSprite, 1, 10)), 1);
    EXPECT_EQ(At(G::CfgTokenSprIndex, 1), 11);
    // 16 is one past the last set, 15. It is refused with 0 and stores nothing, which is why side
    // 0 still has 10 two lines further down.
    EXPECT_EQ(Num(Script(pfl_Script_MainSetTokenSprite, 1, 16)), 0);
    EXPECT_EQ(Num(Script(pfl_Script_MainSetTokenSprite, 0, 4)), 0) << "apply 0 stores nothing";
    EXPECT_EQ(At(G::CfgTokenSprIndex, 0), 10);
    // The opponent is renamed for its set: set 6 (the jungle) at zone 0 is "Cliff".
    Script(pfl_Script_MainSetTokenSprite, 1, 7);
    // The name expected next belongs to zone 0, so where the board rules are linked the level is
    // put back to 0 first.
    if (BoardRulesLinked()) Script(pfl_Script_MainSetGameLevel, 0);
    EXPECT_EQ(TextAt(G::CfgPlayerName, 1), "Cliff");
}

TEST_F(ShellSetters, BoardSetsPairUpAndOutOfRangeSetsTakeTheBlackAndGreenPair) {
    // Within the range an even set pairs with the one above (0 with 1, 4 with 5) and an odd set
    // with the one below (3 with 2). The sets beyond it, 9 and 12, take the one below whatever
    // their parity: 12 gives 11, not 13. Their numbers are stored as given; only the sprites fall
    // back to black and green.
    const struct {
        double set;
        double mine, theirs;
        int32_t mySprite, theirSprite;
    } cases[] = {{3, 3, 2, SP::SprBoardPurple, SP::SprBoardRed}, {0, 0, 1, SP::SprBoardBlue, SP::SprBoardBrown},
                 {9, 9, 8, SP::SprBoardBlack, SP::SprBoardGreen}, {4, 4, 5, SP::SprBoardGreen, SP::SprBoardBlack},
                 {12, 12, 11, SP::SprBoardBlack, SP::SprBoardGreen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(Num(Script(pfl_Script_MainSetBoardColor, 1, c.set)), 1);
        EXPECT_EQ(At(G::CfgPlayerBoardIx, 0), c.mine);
        EXPECT_EQ(At(G::CfgPlayerBoardIx, 1), c.theirs);
        EXPECT_EQ(At(G::PlayerDkBoardSpr, 0), c.mySprite);
        EXPECT_EQ(At(G::PlayerDkBoardSpr, 1), c.theirSprite);
    }
    // Apply 0 changes nothing; the result tells whether side 0 already has the set.
    EXPECT_EQ(Num(Script(pfl_Script_MainSetBoardColor, 0, 2)), 0);
    // The last row of the table left side 0 on set 12, so asking about 12 gives 1 and asking about
    // 2 gives 0.
    EXPECT_EQ(Num(Script(pfl_Script_MainSetBoardColor, 0, 12)), 1);
    EXPECT_EQ(At(G::PlayerDkBoardSpr, 0), SP::SprBoardBlack);
}

TEST_F(ShellSetters, BoardColoursAreTheSetsColours) {
    if (!Registered("make_colour_rgb")) GTEST_SKIP() << "waits for make_colour_rgb (the colour built-ins)";
    Script(pfl_Script_MainSetBoardColor, 1, 3);
    // A colour holds blue in its high byte and red in its low one, so 128, 32, 32 reads 0x202080
    // and not 0x802020. Purple has equal red and blue and would not show a swap; the red set does.
    EXPECT_EQ(At(G::PlayerDkBoardC, 0), 0x800080);  // purple: 128, 0, 128
    EXPECT_EQ(At(G::PlayerLtBoardC, 0), 0xFF80FF);  // 255, 128, 255
    EXPECT_EQ(At(G::PlayerDkBoardC, 1), 0x202080);  // red: 128, 32, 32
    EXPECT_EQ(At(G::PlayerLtBoardC, 1), 0x8080FF);  // 255, 128, 128
    // The help pages' scoring lines: silver darkened and brightened by a fifth.
    EXPECT_EQ(Num(Script(pfl_Script_DrawSetColorExt, 0xC0C0C0, -20)), 0x999999);  // 192 * 0.8 = 153.6
    // Each channel is multiplied by 1 + percent / 100 and held at 255: 128 * 2.5 = 320 becomes
    // 0xFF.
    EXPECT_EQ(Num(Script(pfl_Script_DrawSetColorExt, 0x808080, 150)), 0xFFFFFF);
    EXPECT_EQ(Num(Script(pfl_Script_DrawSetColorExt, 0x302010, 100)), 0x604020);
    // 3 * 1.5 = 4.5 is stored as 4. The fraction is dropped, not rounded, as with 153.6 above,
    // which gives 0x99 = 153.
    EXPECT_EQ(Num(Script(pfl_Script_DrawSetColorExt, 0x000003, 50)), 0x000004);
    EXPECT_EQ(Num(Script(pfl_Script_DrawSetColorExt, 0x123456, -100)), 0);
}

// A won game's score at the current level (level 4 once the board rules report it).
TEST_F(ShellSetters, WonScoreGetsItsMarginsGradeAndEndsTheListAfterANewBestLevel) {
    Global(G::CfgLevel) = 4;
    const int32_t level = GameLevel();
    for (int32_t l = 0; l < level; ++l) Compiled::SetElement(Global(G::CfgS), l, 100);
    Compiled::SetElement(Global(G::CfgS), level, 900);
    // An old score after the current level, there to be cut off: the win below is a new best level
    // and must replace it with -1.
    Compiled::SetElement(Global(G::CfgS), level + 1, 50);
    // One below the current level, so that winning this level raises the highest level reached.
    Global(G::CfgHighLevel) = level - 1;
    Script(pfl_Script_MainSetGameScore, 1000, 300);
    EXPECT_DOUBLE_EQ(At(G::CfgS, level), 1000.2);
    EXPECT_EQ(At(G::CfgS, level + 1), -1) << "the list ends after a new best level";
    EXPECT_EQ(Num(Global(G::CfgHighLevel)), level);
    // The total adds whole scores only. At level 4 it is 4 * 100 + 1000 = 1400: neither the .2 of
    // the grade nor the -1 that ends the list is counted.
    EXPECT_EQ(Num(Global(G::CfgTotScr)), 100 * level + 1000);
    EXPECT_EQ(Num(Global(G::CfgUpdate)), 1);
    Script(pfl_Script_MainCfgWrite, "Ann", 0);
    // The score is written with six decimals, so the grade in its first decimal is kept in the
    // file.
    EXPECT_NE(ReadFile(SaveArea() + "tessarin.ini").find("CfgS" + std::to_string(level) + "=\"1000.200000\""),
              std::string::npos);

    // Winning an earlier level again keeps the later best scores listed.
    Compiled::SetElement(Global(G::CfgS), level + 1, 640);
    // The highest level is now above the one being won, so this win is no new best and no -1 may
    // be written over the 640.
    Global(G::CfgHighLevel) = level + 1;
    Script(pfl_Script_MainSetGameScore, 1500, 0);
    EXPECT_EQ(At(G::CfgS, level), 1500);
    EXPECT_EQ(At(G::CfgS, level + 1), 640);
    // The later score counts again: at level 4 the total is 400 + 1500 + 640 = 2540. A margin of 0
    // adds no grade to the 1500.
    EXPECT_EQ(Num(Global(G::CfgTotScr)), 100 * level + 1500 + 640);
}

TEST_F(ShellSetters, MarginGradesAndScoresNotAboveTheBest) {
    const int32_t level = GameLevel();
    const struct {
        double margin, stored;
    } grades[] = {{500, 1000.3}, {499, 1000.2}, {251, 1000.2}, {250, 1000.1}, {101, 1000.1}, {100, 1000}};
    for (const auto& g : grades) {
        SCOPED_TRACE(g.margin);
        // Put back before each row. With 1000.3 left from the first row, the next 1000 would not
        // be above the best and its grade would not be stored.
        Compiled::SetElement(Global(G::CfgS), level, 900);
        Script(pfl_Script_MainSetGameScore, 1000, g.margin);
        EXPECT_DOUBLE_EQ(At(G::CfgS, level), g.stored);
    }
    Compiled::SetElement(Global(G::CfgS), level, 900);
    Script(pfl_Script_MainSetGameScore, 900, 600);
    EXPECT_EQ(At(G::CfgS, level), 900) << "no grade for a score that is not above the best";
}

TEST_F(ShellSetters, ScriptUtilities) {
    // Rounds down, not towards zero: -3.2 gives -4.
    EXPECT_EQ(Text(Script(pfl_Script_NumToStr, -3.2)), "-4");
    EXPECT_EQ(Text(Script(pfl_Script_NumToStr, 3.7)), "3");
    // Only here does 0.9 count as false; Iff below already takes 0.6 as true, so the two scripts
    // cannot stand in for each other. " True" starts with a space and is as long as "False".
    EXPECT_EQ(Text(Script(pfl_Script_BoolToStr, 0.9)), "False");
    EXPECT_EQ(Text(Script(pfl_Script_BoolToStr, 1)), " True");
    // A point is one number, x * 10000 + y, so 123456 is x 12 and y 3456. The division goes
    // towards zero and the rest keeps its sign: -5 gives x 0 and y -5. IsEven and IsOdd drop the
    // fraction first (2.7 counts as 2) and take negative numbers too.
    const struct {
        ScriptFunction script;
        double argument, expected;
    } numbers[] = {{pfl_Script_GetPointX, -5, 0},       {pfl_Script_GetPointY, -5, -5},
                   {pfl_Script_GetPointX, 123456, 12},  {pfl_Script_GetPointY, 123456, 3456},
                   {pfl_Script_IsEven, 2.7, 1},         {pfl_Script_IsEven, -4, 1},
                   {pfl_Script_IsEven, 3, 0},           {pfl_Script_IsOdd, -3, 1},
                   {pfl_Script_IsOdd, 2.9, 0}};
    for (const auto& n : numbers) EXPECT_EQ(Num(Script(n.script, n.argument)), n.expected) << n.argument;
    EXPECT_EQ(Num(Script(pfl_Script_SetPointXY, 12, 3456)), 123456);
    EXPECT_EQ(Num(Script(pfl_Script_GetIndexFromString, "ButtonRadioPType1")), 1);
    EXPECT_EQ(Num(Script(pfl_Script_GetIndexFromString, "Board12")), 12);
    EXPECT_EQ(Text(Script(pfl_Script_Iff, 0.6, "a", 2)), "a");
    // The condition holds only above one half, so exactly 0.5 picks the second value.
    EXPECT_EQ(Num(Script(pfl_Script_Iff, 0.5, "a", 2)), 2);

    EXPECT_EQ(Text(Script(pfl_Script_GetTrimText, "  a b  ")), "a b");
    EXPECT_EQ(Text(Script(pfl_Script_GetTrimText, "\t")), "");
    EXPECT_EQ(Text(Script(pfl_Script_GetTrimText, "")), "");
    EXPECT_EQ(Text(Script(pfl_Script_GetTrimText, "\r\nab\x0b")), "ab");
    // The limit includes the ending: 5 leaves two letters before the three dots.
    EXPECT_EQ(Text(Script(pfl_Script_StrLimit, "abcdefghij", 5, "...")), "ab...");
    EXPECT_EQ(Text(Script(pfl_Script_StrLimit, "abc", 5, "...")), "abc");
    // A limit shorter than the ending still gives the whole ending, so the result can be longer
    // than the limit.
    EXPECT_EQ(Text(Script(pfl_Script_StrLimit, "abcdef", 2, "...")), "...");
    // User names are cut to 20 characters, 17 of the name and the three dots.
    EXPECT_EQ(Text(Script(pfl_Script_GetFormatUserName, "A very long player name indeed")), "A very long playe...");
}

TEST_F(ShellSetters, RoomGotoTakesThePortraitTwinWhileUpright) {
    // The change goes one way: with IsLandscape 0 a room that has a twin becomes its twin, but a
    // twin asked for with IsLandscape 1 is entered as it is. RoomConfirm and RoomStart stay
    // themselves either way.
    const struct {
        double landscape;
        int32_t asked, entered;
    } cases[] = {{0, R::RoomGame, R::RoomGameP},       {0, R::RoomConfirm, R::RoomConfirm},
                 {1, R::RoomConfirm, R::RoomConfirm},  {1, R::RoomGameP, R::RoomGameP},
                 {0, R::RoomTitle, R::RoomTitleP},     {0, R::RoomUsersVkb, R::RoomUsersVkbP},
                 {0, R::RoomStart, R::RoomStart},      {1, R::RoomMainMenu, R::RoomMainMenu}};
    for (const auto& c : cases) {
        Global(G::IsLandscape) = c.landscape;
        Script(pfl_Script_RoomGoto, c.asked);
        EXPECT_EQ(RequestedRoom(), c.entered) << c.asked << " with IsLandscape " << c.landscape;
    }
}

TEST_F(ShellSetters, MenuCallbacksAskForTheirRooms) {
    // Ids are compared with their case, so "buttonok" asks for nothing, and an id means something
    // only to the callback that knows it: "ButtonPlay" starts a game from the options but does
    // nothing in the confirm room. The rooms listed are the landscape ones, so IsLandscape must
    // not be 0 while the table runs.
    const struct {
        ScriptFunction callback;
        const char* id;
        int32_t room;
    } cases[] = {
        {pfl_Script_RoomOptionsButtonCallback, "ButtonLevel", R::RoomLevels},
        {pfl_Script_RoomOptionsButtonCallback, "ButtonSelect", R::RoomOptions},
        {pfl_Script_RoomOptionsButtonCallback, "ButtonPlay", R::RoomGame},
        {pfl_Script_RoomOptionsButtonCallback, "ButtonHelp", R::RoomHelp},
        {pfl_Script_RoomOptionsButtonCallback, "ButtonScores", R::RoomScores},
        {pfl_Script_RoomOptionsButtonCallback, "ButtonLevels", R::RoomLevels},
        {pfl_Script_RoomOptionsButtonCallback, "ButtonOK", R::RoomMainMenu},
        {pfl_Script_RoomOptionsButtonCallback, "buttonok", kRoomChangeNone},
        {pfl_Script_RoomConfirmButtonCallback, "ButtonOK", R::RoomMainMenu},
        {pfl_Script_RoomConfirmButtonCallback, "ButtonPlay", kRoomChangeNone},
        {pfl_Script_RoomGameMenuButtonCallback, "ButtonAbandon", R::RoomMainMenu},
        {pfl_Script_RoomGameMenuButtonCallback, "ButtonRestart", R::RoomGame},
        {pfl_Script_RoomGameMenuButtonCallback, "ButtonContinue", kRoomChangeNone},
    };
    for (const auto& c : cases) {
        Script(c.callback, c.id);
        EXPECT_EQ(RequestedRoom(), c.room) << c.id;
    }
    // A level button passes its level; the main menu opens.
    Script(pfl_Script_RoomOptionsButtonCallback, 37);
    EXPECT_EQ(Num(Global(G::CfgLevel)), 37);
    EXPECT_EQ(RequestedRoom(), R::RoomMainMenu);
    // Choosing a mode starts a game; upright, the twin.
    Global(G::IsLandscape) = 0;
    // The mode arrives as text and is stored as a number.
    Script(pfl_Script_RoomOptionsModeRadioButtonCallback, "ButtonRadioMode1", "2");
    EXPECT_EQ(Num(Global(G::CfgMode)), 2);
    EXPECT_EQ(RequestedRoom(), R::RoomGameP);
}

TEST_F(ShellSetters, NameEntryRoomFollowsTheKeyboardAndIsOfferedOnceOnAFirstRun) {
    // -1 and 1 both lead to RoomUsersKb, 0 to RoomUsersVkb.
    Global(G::CfgKeyboard) = -1;
    Script(pfl_Script_RoomOptionsButtonCallback, "ButtonNameChange");
    EXPECT_EQ(RequestedRoom(), R::RoomUsersKb);
    Global(G::CfgKeyboard) = 0;
    Script(pfl_Script_MainMenuGotoUsers, 1);
    EXPECT_EQ(RequestedRoom(), R::RoomUsersVkb);

    Global(G::CfgFirstTimer) = 1;
    Global(G::CfgKeyboard) = 1;
    Script(pfl_Script_MainMenuGotoUsers, 0);
    EXPECT_EQ(RequestedRoom(), R::RoomUsersKb) << "the guest's first run";
    // The first call with 0 used up the offer, so the same call now asks for no room, although the
    // keyboard setting has not changed.
    Script(pfl_Script_MainMenuGotoUsers, 0);
    EXPECT_EQ(RequestedRoom(), kRoomChangeNone);
}

TEST_F(ShellSetters, QuitWritesThePlayerWhenTheFileWasValidThenConfirms) {
    const std::string ini = SaveArea() + "tessarin.ini";
    Global(G::Debug) = 0;
    // 33 serves as a marker: it is in the file only if quitting wrote the player.
    Global(G::CfgMusic) = 33;
    // The half without a valid file has to run first, since once 33 is written its absence can no
    // longer be checked. The confirm room is asked for in both halves.
    Global(G::CfgFileIO) = 0;
    Script(pfl_Script_RoomOptionsButtonCallback, "ButtonQuit");
    EXPECT_EQ(ReadFile(ini).find("CfgMusic=\"33\""), std::string::npos) << "nothing written without a valid file";
    EXPECT_EQ(RequestedRoom(), R::RoomConfirm);
    Global(G::CfgFileIO) = 1;
    Script(pfl_Script_RoomOptionsButtonCallback, "ButtonQuit");
    EXPECT_NE(ReadFile(ini).find("CfgMusic=\"33\""), std::string::npos);
    EXPECT_EQ(RequestedRoom(), R::RoomConfirm);
}

TEST_F(ShellSetters, OptionCallbacksReachTheirSetters) {
    // The callbacks pass the raw value on and the setters bring it into range: 7 becomes 1, -1
    // becomes 0, and a music volume of 3 becomes 0.
    Script(pfl_Script_RoomOptionsToggleCallback, "FullScreenToggle", 7);
    EXPECT_EQ(Num(Global(G::CfgFullScreen)), 1);
    Script(pfl_Script_RoomOptionsToggleCallback, "GameQualityToggle", -1);
    EXPECT_EQ(Num(Global(G::CfgGameQuality)), 0);
    // A slider's value may come as text or as a number; both end up as a number.
    Script(pfl_Script_RoomOptionsSliderCallback, "SpeedSlider", "70");
    EXPECT_EQ(Num(Global(G::CfgGameSpeed)), 70);
    Script(pfl_Script_RoomOptionsSliderCallback, "MusicSlider", 3);
    EXPECT_EQ(Num(Global(G::CfgMusic)), 0);
    Script(pfl_Script_RoomOptionsBoardColorCallback, "Board12");
    EXPECT_EQ(At(G::CfgPlayerBoardIx, 0), 12);
    Script(pfl_Script_RoomOptionsBoardColorCallback, "Tile3");
    EXPECT_EQ(At(G::CfgPlayerBoardIx, 0), 12) << "an id without \"Board\" changes nothing";
    // The set number is read from the end of the id, and the setter's pairing applies as usual: 9
    // for side 0, 8 for side 1.
    Script(pfl_Script_RoomOptionsTokenSpriteCallback, "SprTok9");
    EXPECT_EQ(At(G::CfgTokenSprIndex, 0), 9);
    EXPECT_EQ(At(G::CfgTokenSprIndex, 1), 8);
    // The 1 at the end of the id names the side, the second argument its new type.
    Script(pfl_Script_RoomOptionsPTypeRadioButtonCallback, "ButtonRadioPType1", "0");
    EXPECT_EQ(At(G::CfgPlayerType, 1), 0);
    Script(pfl_Script_RoomUsersButtonCallback, "Ann");
    EXPECT_EQ(Text(Global(G::NewPlayerName)), "Ann");
    Script(pfl_Script_FlashDebugMessage, "hello");
    EXPECT_EQ(Text(Global(G::DebugMsg)), "hello");
    EXPECT_EQ(Num(Compiled::BuiltinGet(Controller(), Tessarin::Variable::alarm, 0)), 150) << "three seconds at 50";
}

TEST_F(ShellSetters, TextsAreSetAndAnotherLanguageFallsBackToEnglishAfterItsError) {
    EXPECT_EQ(Text(Global(G::TextGameVersionLabel)), "Tessarin  Version  1");
    EXPECT_EQ(Text(Global(G::TextMenuGameSelection)), "Tessarin Main Menu");
    // The array is flat, with 32000 places for each set: set * 32000 + zone. An empty name is a
    // proper entry, so the loop below does not ask for a text in each place.
    EXPECT_EQ(TextAt(G::TextEnmArr, 6 * 32000 + 1), "") << "the jungle's opponent of zones ending in 1";
    for (int32_t set = 0; set < 16; ++set)
        for (int32_t zone = 0; zone < 10; ++zone) {
            const std::string name = TextAt(G::TextEnmArr, set * 32000 + zone);
            EXPECT_NE(name, "?");
            EXPECT_LE(name.size(), 14u) << name;
        }
    EXPECT_EQ(At(G::TextHelpArr, 0), 1) << "the help pages start with a colour";

    const size_t before = Output().text.size();
    // Overwritten with a number, so that finding "Tessarin" there again shows that the texts were
    // really set after the error.
    Global(G::TextGameLabel) = 0;
    // Even "en" is a language without a script of its own: the error is logged first, then the
    // English texts are set.
    Global(G::CfgGameLanguage) = "en";
    Script(pfl_Script_MainCreateText);
    EXPECT_NE(Output().text.find("Tessarin Error: Language Script not assigned", before), std::string::npos)
        << Output().text.substr(before);
    EXPECT_EQ(Text(Global(G::TextGameLabel)), "Tessarin");
}

}  // namespace
