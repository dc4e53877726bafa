// The end of a game and the level's progress: results for player 0, the level
// moves, the best score and total, the status box, the music and the saved
// settings; and the accessors of the level settings.

#include "RulesGame.h"

namespace RulesTest {
namespace {

// The tests stage a finished game, run the end check once and read globals, the status box and the
// recorded calls. This helper turns a script value into text for them; a value that is no string,
// or has none behind it, gives a marker that fails the comparison readably instead of being
// dereferenced.
std::string Text(const Local& v) {
    return v.m_Value.Kind() == VALUE_STRING && v.m_Value.str != nullptr ? v.m_Value.str->text : "<not text>";
}

class GameEnd : public RulesGame {
protected:
    // A game at the level whose boards are full, with the panels' scores, ended by a token of player 0.
    void EndGameAt(int32_t level, double s0, double s1, bool fillBoards = true, double turn = 40) {
        // Entering the room comes first: the cells, panel scores and turn set below belong to the
        // game it starts.
        EnterPlayRoom(level, 3);
        if (fillBoards)
            for (int32_t p = 0; p < 2; ++p)
                for (int32_t c = 0; c < 25; ++c) SetGridCell(p, c, 9);
        // The scores are written straight into the panels, so a test picks the result without
        // building runs on the boards.
        SetSlot(Elem(G::ScoreInstArr, 0), I::_MyScore, s0);
        SetSlot(Elem(G::ScoreInstArr, 1), I::_MyScore, s1);
        Global(G::GameTurn) = turn;
        // The end check runs directly with a token of player 0 as self, with no step in between,
        // so its effects can be read at once.
        Script(pfl_Script_TokenCheckGameEnd, {}, InstanceOf(Token(0, 3)));
    }
    static double BoxSlot(int32_t slot) { return Num(Compiled::TargetSlot(O::ObjDisplayStatus, slot)); }
    static std::string BoxText() { return Text(Compiled::TargetSlot(O::ObjDisplayStatus, I::_text)); }
};

TEST_F(GameEnd, VictoryRecordsTheBestScoreAndAdvances) {
    // A best score of -1 lies below any result used here, so the victory must replace it.
    Compiled::SetElement(Global(G::CfgS), 5, -1);
    EndGameAt(5, 600, 0);
    EXPECT_EQ(Num(Global(G::GState)), 6);
    EXPECT_DOUBLE_EQ(Elem(G::CfgS, 5), 600.3) << "a margin of 500 or more adds 0.3";
    // Levels count from 0 and are shown one higher: the stored 6 appears as 7 in the box.
    EXPECT_EQ(Num(Global(G::CfgLevel)), 6);
    EXPECT_EQ(Command_InstanceNumber(O::ObjDisplayStatus), 1);
    EXPECT_EQ(BoxSlot(I::_bColor), 49152);
    EXPECT_EQ(BoxText(), "Victorious! Advancing To Level  7#NEW Total Score  ");
    // The step is the total divided by the number of game steps in three seconds.
    EXPECT_EQ(BoxSlot(I::_scoreStep), Num(Global(G::CfgTotScr)) / (RoomSpeed() * 3)) << "the new total counts up in three seconds";
    EXPECT_EQ(BoxSlot(I::_timeout), RoomSpeed() * 10);
    EXPECT_DOUBLE_EQ(BoxSlot(I::_alpha1), 0.8);
    EXPECT_EQ(Seen().music, (std::vector<int32_t>{Tessarin::Sound::MusWin_Volatile_Reaction}));
    EXPECT_EQ(Num(Global(G::GameTurn)), 0);
    EXPECT_EQ(Num(Global(G::DebugGamesWon)), 1);
    EXPECT_EQ(Num(Global(G::LastScoreDelta)), 0) << "two humans: no computer deficit";
    EXPECT_EQ(Seen().settingsWrites, 0) << "settings-file writing is off";
}

TEST_F(GameEnd, VictoryAtTheLastLevelStaysAndAnOldBestRecordsNothing) {
    // The old best of 900 beats the 300 scored here, so it stays, the box text has no NEW and the
    // count-up step is 0.
    Compiled::SetElement(Global(G::CfgS), 499, 900);
    Global(G::CfgFileIO) = 1;
    // With player 1 a computer the deficit is recorded: its 100 less the human's 300 is -200.
    Compiled::SetElement(Global(G::CfgPlayerType), 1, 1);
    EndGameAt(499, 300, 100);
    EXPECT_EQ(Num(Global(G::CfgLevel)), 499);
    EXPECT_EQ(Elem(G::CfgS, 499), 900);
    EXPECT_EQ(BoxText(), "Victorious! Staying At Level  500#Total Score  ");
    EXPECT_EQ(BoxSlot(I::_scoreStep), 0);
    EXPECT_EQ(Num(Global(G::LastScoreDelta)), -200) << "the computer's deficit";
    EXPECT_EQ(Seen().settingsWrites, 1);
}

TEST_F(GameEnd, TheThirdDefeatInARowMovesBack) {
    // One defeat is already counted, so the next game makes two and the one after it three, which
    // lowers the level and clears the counter.
    Global(G::ConsecutiveLoses) = 1;
    EndGameAt(10, 0, 300);
    EXPECT_EQ(BoxText(), "Defeated! Staying At Level  11#Total Score  ") << "the second defeat";
    EXPECT_EQ(Num(Global(G::ConsecutiveLoses)), 2);
    EndGameAt(10, 0, 300);
    EXPECT_EQ(Num(Global(G::CfgLevel)), 9);
    EXPECT_EQ(Num(Global(G::ConsecutiveLoses)), 0);
    EXPECT_EQ(BoxText(), "Defeated! Moving Back To Level  10#Total Score  ");
    EXPECT_EQ(BoxSlot(I::_bColor), 255);
    EXPECT_EQ(Seen().music.back(), Tessarin::Sound::MusLoss_Hall_of_the_Mountain_King);
    EXPECT_EQ(Num(Global(G::DebugGamesLost)), 2);
    // Set by hand so that this defeat is again the third, now at level 0, where the level cannot
    // drop but the counter is cleared all the same.
    Global(G::ConsecutiveLoses) = 2;
    EndGameAt(0, 0, 300);
    EXPECT_EQ(Num(Global(G::CfgLevel)), 0);
    EXPECT_EQ(BoxText(), "Defeated! Staying At Level  1#Total Score  ") << "no level below the first";
    EXPECT_EQ(Num(Global(G::ConsecutiveLoses)), 0);
}

TEST_F(GameEnd, ATieKeepsTheLevelAndResetsTheDefeats) {
    // Two defeats are pending, so a tie that left the counter alone would show up here.
    Global(G::ConsecutiveLoses) = 2;
    EndGameAt(0, 200, 200);
    EXPECT_EQ(BoxText(), "The Game Is a Tie At Level 1#Total Score  ");
    EXPECT_EQ(BoxSlot(I::_bColor), 4210752);
    EXPECT_EQ(Num(Global(G::ConsecutiveLoses)), 0);
    EXPECT_EQ(Num(Global(G::CfgLevel)), 0);
    EXPECT_EQ(Num(Global(G::DebugGamesDrawn)), 1);
    EXPECT_EQ(Seen().music, (std::vector<int32_t>{Tessarin::Sound::MusDraw_Crusade}));
}

TEST_F(GameEnd, ABlankCellOrAnEarlyTurnKeepsTheGameGoing) {
    EndGameAt(5, 600, 0, false);
    EXPECT_EQ(Num(Global(G::GState)), 0) << "blank cells left";
    // The boards are full this time, so the turn number alone holds the end back.
    EndGameAt(5, 600, 0, true, 1);
    EXPECT_EQ(Num(Global(G::GState)), 0) << "turn 1";
    EXPECT_EQ(Command_InstanceNumber(O::ObjDisplayStatus), 0);
    // A board with every cell but one taken, the other full: one blank.
    EnterPlayRoom(5, 4);
    // Cell 7 of board 1 is the single blank, and the count covers both boards together.
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t c = 0; c < 25; ++c) SetGridCell(p, c, c == 7 && p == 1 ? -1 : 0);
    EXPECT_EQ(Num(Script(pfl_Script_GetBlankCount)), 1);
}

TEST_F(GameEnd, SelfPlayMovesOnByOneWithoutSavingAndRestartsBetweenComputers) {
    Global(G::Test) = 1;
    // Saving is switched on, so the zero writes below come from self-play and not from this
    // setting.
    Global(G::CfgFileIO) = 1;
    // Player 0 loses 0 to 500 and the level still moves on, wrapping from 499 to 0.
    EndGameAt(499, 0, 500);
    EXPECT_EQ(Num(Global(G::CfgLevel)), 0) << "after the last level the first";
    EXPECT_EQ(Seen().settingsWrites, 0);
    EXPECT_EQ(InstanceOf(Token(0, 3))->alarm[5], -1) << "humans play: no restart";
    for (int32_t p = 0; p < 2; ++p) Compiled::SetElement(Global(G::CfgPlayerType), p, 1);
    EndGameAt(7, 300, 0);
    EXPECT_EQ(Num(Global(G::CfgLevel)), 8);
    EXPECT_EQ(InstanceOf(Token(0, 3))->alarm[5], RoomSpeed() * 5) << "five seconds";
    // The alarm drops by one each step, so it fires within exactly these five seconds and asks for
    // the room once.
    Step(static_cast<int32_t>(RoomSpeed()) * 5);
    EXPECT_EQ(Seen().roomGotos, (std::vector<int32_t>{Tessarin::Room::RoomGame})) << "the play room again";
}

TEST_F(GameEnd, LevelAccessors) {
    auto text = [](ScriptFunction f) { return Text(Script(f)); };
    // The zone is the level divided by ten without the remainder: 499 gives 49, and 139 below
    // gives 13.
    Global(G::CfgLevel) = 499;
    EXPECT_EQ(Num(Script(pfl_Script_GetGameZone)), 49);
    EXPECT_EQ(text(pfl_Script_LevelToStr), "500");
    Global(G::CfgLevel) = 0;
    EXPECT_EQ(text(pfl_Script_LevelToStr), "1");
    Global(G::CfgLevel) = 139;
    EXPECT_EQ(Num(Script(pfl_Script_GetGameZone)), 13);
    Global(G::CfgTotScr) = 1234;
    EXPECT_EQ(text(pfl_Script_HighScoreToStr), "1234");
}

}  // namespace
}  // namespace RulesTest
