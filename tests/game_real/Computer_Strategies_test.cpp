// The strategies of the computer player on boards and gain tables the tests
// set cell by cell, and the move choice's switches: which strategies a move
// may use by the score gap, the level and the test switches.

#include <string>

#include "ComputerGame.h"

namespace RulesTest {
namespace {

// A value that is not a string, or a string with a null pointer, gives the text "<not a text>", so
// a wrong type shows up as a readable mismatch in an EXPECT_EQ.
std::string TextOf(const Local& v) {
    return v.m_Value.Kind() == VALUE_STRING && v.m_Value.str != nullptr ? v.m_Value.str->text : "<not a text>";
}
// GetMoveIndex leaves the label of the strategy that supplied the move in this array, under the
// mover's number; the tests read it to tell strategies apart that could name the same cell.
std::string MoveMsg(int32_t p) { return TextOf(Compiled::Element(Global(G::MoveMsg), p)); }

// A new script replaces what is left of the earlier one: the early-index loop sets one draw per
// pass, uses none, and still expects exactly one left.
void ScriptDraws(std::initializer_list<int64_t> draws) {
    const std::vector<int64_t> v(draws);
    Random_ScriptDraws(v.data(), static_cast<int32_t>(v.size()));
}

// The helpers write slots and gain tables directly, so counts, blanks and gains need not agree
// with the grid. A test has to set each number its strategy reads, and may set contradictory ones
// to isolate a condition.
class Strategies : public ComputerGame {
protected:
    // Empties the script, so a draw that a test left unused cannot decide a later test's move.
    void TearDown() override { Random_ScriptDraws(nullptr, 0); }
    // The token in hand of the mover (the calling instance).
    static void InHand(int32_t mover, double kind) { SetSlot(Token(mover, 0), I::_TokIx, kind); }
    // Works for movers 0 and 1, as the opponent is 1 - mover. The strategies' switches look at own
    // minus theirs, so a negative difference means the mover is behind.
    static void Panels(double own, double theirs, int32_t mover = 1) {
        SetSlot(Elem(G::ScoreInstArr, mover), I::_MyScore, own);
        SetSlot(Elem(G::ScoreInstArr, 1 - mover), I::_MyScore, theirs);
    }
    // The blank count belongs to the whole board, not to the kind: a second call for the same
    // board overwrites it.
    static void Counts(int32_t p, int32_t kind, double count, double blanks) {
        Compiled::SetTargetSlot(static_cast<int32_t>(Board(p)), I::_TokCountArr, Local(count), kind);
        SetSlot(Board(p), I::_BlankCount, blanks);
    }
    // The first table holds the present gain, the second the future gain, the third a further
    // rating. Kind comes before cell in the index, and cells run row by row from 0 to 24 with the
    // centre at 12.
    static void Gains(int32_t p, int32_t kind, int32_t cell, double g1, double g2, double ai) {
        SetGain(p, I::_GainArr1, kind, cell, g1);
        SetGain(p, I::_GainArr2, kind, cell, g2);
        SetGain(p, I::_GainArrAI, kind, cell, ai);
    }
};

TEST_F(Strategies, FirstIndexTakesTheOwnCentreThenTheOpponentsBeforeTurn12) {
    // Four kinds are in play: player 0 owns 0 and 1, player 1 owns 2 and 3. Player 1 is the mover
    // in most tests here.
    SetUpBoards(4, {0, 1}, {2, 3});
    InHand(1, 2);
    Panels(0, 0);
    EXPECT_EQ(Ask(pfl_Script_GetMoveIndex, {}), 12);
    EXPECT_EQ(MoveMsg(1), " First Index: ") << "no other strategy asked";
    // With the own centre taken the answer moves to the other board. Cells there are returned as
    // 100 + cell, so their centre 12 comes back as 112.
    SetGridCell(1, 12, 3);
    Global(G::GameTurn) = 11;
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 2}), 112);
    // Turn 11 still gave a centre and 12 gives none, although the opponent's centre is as blank as
    // before: the turn alone ends this strategy.
    Global(G::GameTurn) = 12;
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 2}), kNone);
    EXPECT_EQ(TextOf(Compiled::TargetSlot(static_cast<int32_t>(Token(1, 0)), I::fId)), "GetFirstIndex");
}

// Kind 8 is the Fire token, 9 a Block and -1 a blank cell. The test walks down the order of
// targets: an opponent's token, an own Block, any own token, nothing.
TEST_F(Strategies, FireBurnsTheTokenThatLowersTheOpponentMostOrAnOwnBlock) {
    SetUpBoards(4, {0, 1}, {2, 3});
    // Their row 0 holds 0 0 0: without the middle one the evaluated score falls furthest.
    Fill(0, FromRows({"000..", ".....", ".....", ".....", "....."}));
    // Cell 1 on the opponent's board is 101. Burning 0 or 2 would leave a pair side by side,
    // burning 1 leaves two single tokens.
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 8}), 101);
    EXPECT_EQ(Read(0), FromRows({"000..", ".....", ".....", ".....", "....."})) << "every trial put back";
    SetGridCell(1, 7, 9);
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 8}), 101) << "a target found: the own Block stays";
    Global(G::GAME_ACTIVE_TOKENS) = 3;
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 8}), 7) << "under four kinds the own Block burns anyway";
    // Back to four kinds, so that the next answer 7 comes from the lack of a target on the
    // opponent's board and not from the low number of kinds.
    Global(G::GAME_ACTIVE_TOKENS) = 4;
    Fill(0, FromRows({"B....", "..B..", ".....", ".....", "....B"}));
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 8}), 7) << "only Blocks and blanks to face";
    // The Block has to go first, since it would be burnt before the ordinary token at 20.
    SetGridCell(1, 7, -1);
    SetGridCell(1, 20, 2);
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 8}), 20) << "any own token";
    Fill(0, Blank());
    Fill(1, Blank());
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 8}), kNone) << "nothing to burn anywhere";
}

TEST_F(Strategies, BlockGoesToTheOpponentsBestRatedCellOrAnOwnLosingCell) {
    SetUpBoards(4, {0, 1}, {2, 3});
    SetSlot(Board(0), I::_BlankCount, 25);
    // The rating is 100 x present + 10 x future + the third table: 1000 + 400 + 0 = 1400 here, and
    // 1000 + 390 + 9 = 1399 for cell 24. Kinds compete with one another, as the three entries
    // belong to different ones.
    Gains(0, 1, 8, 10, 40, 0);   // 1400, reached after 13
    Gains(0, 0, 13, 10, 40, 0);  // 1400
    Gains(0, 3, 24, 10, 39, 9);  // 1399
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 9}), 113) << "ties keep the first in the search order";
    // A full board with no blanks takes the opponent's side out of the search, leaving the own
    // board, where an entry must be negative to qualify.
    Fill(0, FromRows({"00000", "00000", "00000", "00000", "00000"}));
    SetSlot(Board(0), I::_BlankCount, 0);
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 9}), kNone) << "no own entry below 0";
    // Cells 13 and 6 tie at -100 and -50 is not low enough. The later cell wins the tie here, the
    // reverse of the search on the opponent's board above.
    Gains(1, 2, 13, -100, 0, 0);
    Gains(1, 3, 6, -100, 0, 0);
    Gains(1, 2, 8, -50, 0, 0);
    EXPECT_EQ(Ask(pfl_Script_GetFirstIndex, {1, 9}), 6) << "the lowest entry, of equals the last reached";
}

TEST_F(Strategies, AnyIndexTakesTheOpponentsCentreOrTheOwnCellsFrom24Inwards) {
    SetUpBoards(2, {0}, {1});
    Fill(1, FromRows({"11111", "11111", "11111", "11111", "11111"}));
    // The draw is there to prove that it is not used: with the own board full there is nothing to
    // choose between.
    ScriptDraws({50});
    EXPECT_EQ(Ask(pfl_Script_GetAnyIndex, {1}), 112);
    EXPECT_EQ(Random_ScriptedDrawsLeft(), 1) << "no draw with one board to choose";
    EXPECT_EQ(Num(Compiled::TargetSlot(static_cast<int32_t>(Token(1, 0)), I::j)), 25);
    Fill(0, FromRows({"00000", "00000", "00000", "00000", "00000"}));
    // Two blanks at opposite ends of the search: the answer shows which order was used, 24 when it
    // starts at the last cell, 3 for the other order.
    SetGridCell(1, 24, -1);
    SetGridCell(1, 3, -1);
    struct Case {
        int32_t level;
        int64_t draw;
        double cell;
    } cases[] = {{5, 49, 24}, {5, 50, 3}, {39, 99, 3}, {40, 99, 24}};
    for (const Case& c : cases) {
        Global(G::CfgLevel) = c.level;
        ScriptDraws({c.draw});
        EXPECT_EQ(Ask(pfl_Script_GetAnyIndex, {1}), c.cell) << "level " << c.level << " draw " << c.draw;
        // The draw is taken at level 40 too, where it no longer changes the answer; skipping it
        // would shift the random numbers that follow.
        EXPECT_EQ(Random_ScriptedDrawsLeft(), 0);
    }
    // Blocks fill the last two gaps, so neither board has a blank.
    SetGridCell(1, 24, 9);
    SetGridCell(1, 3, 9);
    EXPECT_EQ(Ask(pfl_Script_GetAnyIndex, {1}), kNone) << "no blank cell anywhere";
}

// The arguments are the player, the kind in hand and the last turn on which the strategy may
// answer.
TEST_F(Strategies, EarlyIndexStartsALineInThePreferredDirectionOrBlocksAtTheEarlyCount) {
    SetUpBoards(4, {0, 1}, {2, 3});
    Global(G::MOVE_EARLY_COUNT) = 4;
    // One turn before the early count of 4, so that the block on the opponent's board stays out of
    // the way of the line search.
    Global(G::GameTurn) = 3;
    const double expected[5] = {2, 10, 12, 12, 2};  // _Strategy 0-3, and 7: no preferred direction
    const double strategies[5] = {0, 1, 2, 3, 7};
    for (int32_t i = 0; i < 5; ++i) {
        SetSlot(Board(1), I::_Strategy, strategies[i]);
        ScriptDraws({0});
        EXPECT_EQ(Ask(pfl_Script_GetEarlyIndex, {1, 2, 4}), expected[i]) << "_Strategy " << strategies[i];
        EXPECT_EQ(Random_ScriptedDrawsLeft(), 1) << "no block before the early count";
    }
    EXPECT_EQ(Ask(pfl_Script_GetEarlyIndex, {1, 9, 4}), kNone) << "a Block token";
    // The limit is inclusive: turn 4 with a maximum of 4 gives cells further down, turn 5 gives
    // none.
    Global(G::GameTurn) = 5;
    EXPECT_EQ(Ask(pfl_Script_GetEarlyIndex, {1, 2, 4}), kNone) << "past maxTurns";
    // At the early count, level 150: the opponent's blank centre rated below a scoring gain.
    Global(G::GameTurn) = 4;
    Global(G::CfgLevel) = 150;
    // A present gain of 50 leaves their centre open to a block, 100 does not. Even the high draw
    // 99 lets the block through at level 150.
    SetGain(0, I::_GainArr1, 2, 12, 50);
    ScriptDraws({99});
    EXPECT_EQ(Ask(pfl_Script_GetEarlyIndex, {1, 2, 4}), 112);
    SetGain(0, I::_GainArr1, 2, 12, 100);
    SetGain(0, I::_GainArr1, 2, 13, 0);
    ScriptDraws({99});
    EXPECT_EQ(Ask(pfl_Script_GetEarlyIndex, {1, 2, 4}), 113) << "the centre would score: the next inner cell";
    // The preferred direction finds nothing: the first that did.
    Global(G::GameTurn) = 3;
    // No blank triple in a row nor on the second diagonal; the first diagonal finds 7, the columns 10.
    Fill(1, FromRows({"..1..", ".1.1.", ".11..", ".111.", "..1.."}));
    // Direction 3 has no blank triple on this board, so the search falls back. Column 0 is blank
    // from top to bottom, and its 10 is preferred to the diagonal's 7.
    SetSlot(Board(1), I::_Strategy, 3);
    EXPECT_EQ(Ask(pfl_Script_GetEarlyIndex, {1, 2, 4}), 10);
}

TEST_F(Strategies, BestIndexTakesTheHighestVirtualGainAndOnTiesTheHigherRatedGain) {
    SetUpBoards(4, {0, 1}, {2, 3});
    // At 20 blanks the virtual gain is 10 x present + future, so 100 and 40 make 1040. Without a
    // future gain it is 20 x present.
    Counts(1, 2, 2, 20);
    Gains(1, 2, 13, 100, 40, 5);
    Gains(1, 2, 24, 100, 40, 7);
    // 10 x 90 + 140 also makes 1040 and the rating 99 would win the tie, but a present gain of 90
    // fails the minimum of 100 first.
    Gains(1, 2, 11, 90, 140, 99);      // 1040 too, but below min1 100
    Gains(1, 2, 7, 99, kNone, 0);      // 1980 without a future gain, below min1
    EXPECT_EQ(Ask(pfl_Script_GetBestIndex, {1, 2, 100, 100}), 24);
    EXPECT_EQ(Num(Global(G::BestGain)), 100) << "the present gain, not the virtual one";
    // With the ratings level at 7, cell 13 keeps its place: a later cell must be strictly better
    // to replace it.
    Gains(1, 2, 13, 100, 40, 7);
    EXPECT_EQ(Ask(pfl_Script_GetBestIndex, {1, 2, 100, 100}), 13) << "equal: the first reached";
    EXPECT_EQ(Ask(pfl_Script_GetBestIndex, {1, 2, 0, 100}), 7) << "20 x 99 with min1 0";
    Counts(1, 2, 1, 20);
    EXPECT_EQ(Ask(pfl_Script_GetBestIndex, {1, 2, 0, 100}), kNone) << "one token of the kind on the board";
    Counts(1, 2, 2, 20);
    // Fire and Block tokens form no lines, so both searches decline them. The gain globals must
    // read kNone as well, or the caller could compare a gain from an earlier call.
    for (double special : {8.0, 9.0}) {
        EXPECT_EQ(Ask(pfl_Script_GetBestIndex, {1, special, 0, 100}), kNone);
        EXPECT_EQ(Num(Global(G::BestGain)), kNone);
        EXPECT_EQ(Ask(pfl_Script_GetBlockIndex, {0, special, 0}), kNone);
        EXPECT_EQ(Num(Global(G::BlockGain)), kNone);
    }
}

TEST_F(Strategies, BlockIndexSpoilsTheOpponentsKindsOnly) {
    SetUpBoards(4, {0, 1}, {2, 3});
    Counts(0, 0, 0, 20);
    Gains(0, 2, 13, 0, 0, 0);       // the token in hand gives the opponent nothing there
    Gains(0, 0, 13, 100, 40, 0);    // kind 0 would gain 1040
    // At 10 x 500 + 500 = 5500 this entry would beat everything else on the board if it were
    // rated.
    Gains(0, 3, 13, 500, 500, 50);  // the mover's own kind: never rated
    Gains(0, 1, 13, 0, 0, 0);
    Gains(0, 2, 17, 0, 0, 0);
    Gains(0, 0, 17, 0, 0, 0);
    Gains(0, 1, 17, 99, 90, 0);     // kind 1 would gain 1080, reached after 13
    // Kind 1 makes 10 x 99 + 90 = 1080 against 1040 at cell 13. Its present gain 99 lies under the
    // third argument 100 and still wins, so that argument is no floor on the table entry.
    EXPECT_EQ(Ask(pfl_Script_GetBlockIndex, {0, 2, 100}), 117);
    // BlockGain is not the raw table entry: 99 is reported as 49.
    EXPECT_EQ(Num(Global(G::BlockGain)), 49) << "the weighted present gain of the kind";
    Gains(0, 1, 17, 0, 0, 0);
    EXPECT_EQ(Ask(pfl_Script_GetBlockIndex, {0, 2, 100}), 113);
    // Every kind the mover's own: nothing to spoil.
    const Local list = Compiled::Element(Global(G::TokenList), 1);
    for (double k : {0.0, 1.0}) CallByName("ds_list_add", {Num(list), k});
    EXPECT_EQ(Ask(pfl_Script_GetBlockIndex, {0, 2, 0}), kNone);
}

TEST_F(Strategies, LateIndexProposesOnlyCellsRatedAbove319) {
    SetUpBoards(4, {0, 1}, {2, 3});
    Global(G::MOVE_EARLY_COUNT) = 4;
    Global(G::GameTurn) = 2;
    // The strategy extends from a token of the kind already on the board; kind 3, absent from the
    // grid, finds nothing further down.
    SetGridCell(1, 12, 2);
    SetSlot(Board(1), I::_Strategy, 0);
    // 100 x 3 + 10 x 1 + 9 = 319, one short; the next entry raises the last term to 10 and
    // qualifies.
    Gains(1, 2, 11, 3, 1, 9);  // 319
    EXPECT_EQ(Ask(pfl_Script_GetLateIndex, {1, 2, 9999}), kNone);
    Gains(1, 2, 11, 3, 1, 10);  // 320
    EXPECT_EQ(Ask(pfl_Script_GetLateIndex, {1, 2, 9999}), 11);
    Gains(1, 2, 6, 5, 0, 0);  // the first diagonal's end, 500
    // Cell 11 still rates 320 and would qualify, but with direction 2 the diagonal cell 6 is
    // chosen.
    SetSlot(Board(1), I::_Strategy, 2);
    EXPECT_EQ(Ask(pfl_Script_GetLateIndex, {1, 2, 9999}), 6);
    EXPECT_EQ(Ask(pfl_Script_GetLateIndex, {1, 3, 9999}), kNone) << "the kind stands nowhere";
    EXPECT_EQ(Ask(pfl_Script_GetLateIndex, {1, 2, 1}), kNone) << "past maxTurns";
}

TEST_F(Strategies, RandomIndexDrawsAmongTheBestOwnCellsOrTakesTheOpponentsLowest) {
    SetUpBoards(4, {0, 1}, {2, 3});
    Counts(0, 2, 0, 20);
    // On the opponent's board the lowest present gain below crit wins: 20 beats 60, and of the two
    // cells with 20 the first reached, 12, is the sole candidate.
    Gains(0, 2, 12, 20, 0, 0);
    Gains(0, 2, 13, 20, 0, 0);
    Gains(0, 2, 11, 60, 0, 0);
    for (int64_t draw : {0, 5}) {
        ScriptDraws({draw});
        EXPECT_EQ(Ask(pfl_Script_GetRandomIndex, {0, 2, 0, 100}), 112) << "one candidate whatever the draw";
        EXPECT_EQ(Random_ScriptedDrawsLeft(), 0) << "irandom(0) is still drawn";
    }
    Gains(0, 2, 12, 100, 0, 0);
    Gains(0, 2, 13, 100, 0, 0);
    Gains(0, 2, 11, 100, 0, 0);
    EXPECT_EQ(Ask(pfl_Script_GetRandomIndex, {0, 2, 0, 100}), kNone) << "an entry equal to crit does not qualify";
    Counts(1, 2, 0, 20);
    // On the own board the third table decides. 35 is above crit 32 but below the best value 40,
    // so the draw picks between 12 and 24 alone.
    Gains(1, 2, 12, 0, 0, 40);
    Gains(1, 2, 13, 0, 0, 35);
    Gains(1, 2, 24, 0, 0, 40);
    for (auto [draw, cell] : {std::pair<int64_t, double>{0, 12}, {1, 24}}) {
        ScriptDraws({draw});
        EXPECT_EQ(Ask(pfl_Script_GetRandomIndex, {1, 2, 1, 32}), cell);
    }
    // 31 falls just under crit and 32 meets it. On the opponent's board, by contrast, a value
    // equal to crit was refused.
    Gains(1, 2, 12, 0, 0, 31);
    Gains(1, 2, 24, 0, 0, 32);
    Gains(1, 2, 13, 0, 0, 0);
    ScriptDraws({7});
    EXPECT_EQ(Ask(pfl_Script_GetRandomIndex, {1, 2, 1, 32}), 24) << "equal to crit qualifies";
    ScriptDraws({7});
    EXPECT_EQ(Ask(pfl_Script_GetRandomIndex, {1, 9, 1, 32}), kNone);
    EXPECT_EQ(Random_ScriptedDrawsLeft(), 1) << "a Block token: no draw";
}

// --- the move choice's switches ---

struct SwitchCase {
    // Becomes the suffix of the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* name;
    // The mover's deficit must exceed a limit. With delta 75 and a last score delta of -50, a gap
    // of -75 is not enough and -76 is. A last score delta of -100 brings the limit down to between
    // 37 and 38.
    double delta, lastScoreDelta, gap;
    // The strategies come on at 99; 98 still leaves the defaults.
    int32_t level;
    double ignoreHand, test;
    // With the test switch at 1, player 0 gets every strategy and player 1 keeps the defaults.
    int32_t mover;
    bool allOn;
};

class MoveSwitches : public Strategies, public ::testing::WithParamInterface<SwitchCase> {};

// Only the best strategy can find a cell (13): with every strategy on the
// move is " Best Index: ", with the level's defaults " Any Index: ".
TEST_P(MoveSwitches, TheGapTheLevelAndTheTestSwitchesTurnEveryStrategyOn) {
    const SwitchCase& c = GetParam();
    SetUpBoards(2, {0}, {1});
    // Player n owns kind n in this setup, so one number serves as both.
    const int32_t mover = c.mover, kind = c.mover;
    // The temporary string lives until the end of the full expression, which keeps the c_str
    // pointer valid while the rows are read.
    Fill(mover, FromRows({".....", ".....", std::string("..").append(1, char('0' + kind)).append("..").c_str(),
                          ".....", "....."}));
    // Both centres have to be occupied: on turn 10 the first-index strategy would otherwise take a
    // blank one before the others are tried.
    Fill(1 - mover, FromRows({".....", ".....", "..9..", ".....", "....."}));
    Global(G::GameTurn) = 10;
    Global(G::MOVE_EARLY_COUNT) = 4;
    Global(G::MOVE_DELTA) = c.delta;
    Global(G::LastScoreDelta) = c.lastScoreDelta;
    Global(G::CfgLevel) = c.level;
    Global(G::TestIgnoreHand) = c.ignoreHand;
    Global(G::Test) = c.test;
    Counts(mover, kind, 2, 24);
    Gains(mover, kind, 13, 100, 40, 0);
    Panels(c.gap, 0, mover);
    InHand(mover, kind);
    const int32_t switches[11] = {G::MOVE_ENABLE, G::MOVE_EARLY, G::MOVE_LATE, G::MOVE_BEST1, G::MOVE_BEST2,
                                  G::MOVE_BLOCK1, G::MOVE_BLOCK2, G::MOVE_RANDOM, G::MOVE_EARLY_COUNT,
                                  G::MOVE_LATE_COUNT, G::MOVE_DELTA};
    double before[11];
    // GetMoveIndex may turn switches on for a single move. The copy shows that the globals hold
    // their old values again afterwards.
    for (int32_t i = 0; i < 11; ++i) before[i] = Num(Global(switches[i]));
    ScriptDraws({0, 0});
    // The calling instance decides whose move it is, so the script runs as a token of this case's
    // mover.
    const double cell = Num(Script(pfl_Script_GetMoveIndex, {}, InstanceOf(Token(mover, 0))));
    EXPECT_EQ(MoveMsg(mover), c.allOn ? " Best Index: " : " Any Index: ");
    if (c.allOn) {
        EXPECT_EQ(cell, 13);
    }
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(Num(Global(switches[i])), before[i]) << "switch " << i << " unchanged";
    // Reached even after a failed EXPECT, which does not leave the test, so the switches do not
    // stay on.
    Global(G::Test) = 0;
    Global(G::TestIgnoreHand) = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveSwitches,
    ::testing::Values(SwitchCase{"Delta75Last100Gap38", 75, -100, -38, 5, 0, 0, 1, true},
                      SwitchCase{"Delta75Last100Gap37", 75, -100, -37, 5, 0, 0, 1, false},
                      SwitchCase{"Delta75Last50Gap75", 75, -50, -75, 5, 0, 0, 1, false},
                      SwitchCase{"Delta75Last50Gap76", 75, -50, -76, 5, 0, 0, 1, true},
                      SwitchCase{"Delta0AnyDeficit", 0, 0, -1, 5, 0, 0, 1, true},
                      SwitchCase{"Delta0NoDeficit", 0, 0, 0, 5, 0, 0, 1, false},
                      SwitchCase{"Level98", 0, 0, 0, 98, 0, 0, 1, false},
                      SwitchCase{"Level99", 0, 0, 0, 99, 0, 0, 1, true},
                      SwitchCase{"IgnoreHand", 0, 0, 0, 5, 1, 0, 1, true},
                      SwitchCase{"TestPlayer0", 0, 0, 0, 5, 0, 1, 0, true},
                      SwitchCase{"TestPlayer1", 0, 0, 0, 5, 0, 1, 1, false}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(Strategies, EqualFirstPassGainsGoToTheBestCellAHigherBlockGainToTheBlock) {
    SetUpBoards(2, {0}, {1});
    Fill(1, FromRows({".....", ".....", "..1..", ".....", "....."}));
    Fill(0, FromRows({".....", ".....", "..0..", ".....", "....."}));
    Global(G::GameTurn) = 10;
    Global(G::MOVE_EARLY_COUNT) = 4;
    // Turns the strategies on without needing a score gap or a high level.
    Global(G::TestIgnoreHand) = 1;
    InHand(1, 1);
    Panels(0, 0);
    Counts(1, 1, 2, 24);
    Gains(1, 1, 13, 100, 40, 0);
    Counts(0, 0, 1, 24);
    // The token in hand gives the opponent nothing at 13, which makes that cell worth blocking.
    Gains(0, 1, 13, 0, 0, 0);
    Gains(0, 0, 13, 100, 40, 0);
    EXPECT_EQ(Ask(pfl_Script_GetMoveIndex, {}), 13);
    EXPECT_EQ(MoveMsg(1), " Best Index: ");
    // 120 against the mover's own 100 tips the choice to the block; at 100 each the own gain had
    // priority.
    Gains(0, 0, 13, 120, 40, 0);
    EXPECT_EQ(Ask(pfl_Script_GetMoveIndex, {}), 113);
    EXPECT_EQ(MoveMsg(1), "Brd 1 Block Index: ");
    Global(G::TestIgnoreHand) = 0;
}

TEST_F(Strategies, OpeningPatternsFromTheCentreThenTheCorners) {
    SetUpBoards(2, {0}, {1});
    SetSlot(Board(1), I::_BlankCount, 25);
    EXPECT_EQ(Ask(pfl_Script_GetOpeningIndex, {1, 1}), 13) << "an empty board: an open line from the centre";
    SetGridCell(1, 12, 1);
    EXPECT_EQ(Ask(pfl_Script_GetOpeningIndex, {1, 1}), 13) << "beside the token at the centre";
    // The grid still has blank cells, but the strategy goes by the count and gives up at 0.
    SetSlot(Board(1), I::_BlankCount, 0);
    EXPECT_EQ(Ask(pfl_Script_GetOpeningIndex, {1, 1}), kNone);
    EXPECT_EQ(TextOf(Compiled::TargetSlot(static_cast<int32_t>(Token(1, 0)), I::fId)), "GetOpeningIndex");
}

}  // namespace
}  // namespace RulesTest
