// The board evaluation against a recount by the independent grader: every
// gain table entry, the kind and blank counts, the rows a run rates, and the
// grids left as they were; the single gain and weight scripts' cases.

#include <algorithm>
#include <string>

#include "ComputerGame.h"

namespace RulesTest {
namespace {

// --- the recount, from the rules' description of the evaluation ---

struct Recount {
    int32_t kinds;
    bool later;  // GameTurn 6 or more: future and rated gains

    double Score(const Cells& b, bool evaluation, double minGrade) const {
        return GraderBoard(b, kinds, evaluation, minGrade);
    }
    // Takes the board by value, so the caller's board keeps its blank cell and several trial
    // placements can start from the same position.
    static Cells With(Cells b, int32_t cell, int32_t kind) {
        b[cell] = kind;
        return b;
    }
    // The divisor is half the number of kinds by integer division, never below 1, and both
    // truncations drop the fraction: with 4 kinds a gain of 125 becomes 125 / 2 = 62.
    double Weight(double gain) const { return std::trunc(std::trunc(gain) / std::max(1, kinds / 2)); }
    // The gain is a difference of two whole-board totals, so it also reflects any line the new
    // token breaks or changes. The cell is expected to be blank; the caller checks that first.
    double Present(const Cells& b, int32_t kind, int32_t cell) const {
        return Score(With(b, cell, kind), false, 100) - Score(b, false, 100);
    }
    // Here 32 replaces 100 as the minimum grade in both totals, but the evaluation flag is set for
    // the board with the token placed and not for the base.
    double Rated(const Cells& b, int32_t kind, int32_t cell) const {
        return Score(With(b, cell, kind), true, 32) - Score(b, false, 32);
    }
    // Tries a second token of the same kind on each blank cell in line with the first and keeps
    // the best sum. The second total is measured from the original base, so it contains the first
    // token's gain again, weighted: with 4 kinds, a present gain of 150 and a second total 250
    // above the base give 150 + 125 = 275.
    double Future(const Cells& b, int32_t kind, int32_t cell) const {
        const double present = Present(b, kind, cell), base = Score(b, false, 100);
        const Cells first = With(b, cell, kind);
        const int32_t x = cell % 5, y = cell / 5;
        double best = 0;
        bool found = false;
        for (int32_t c = 0; c < 25; ++c) {
            const int32_t i = c % 5, j = c / 5;
            // In line means the same row, column or diagonal at any distance. The first cell drops
            // out by itself because it now holds the kind.
            if (first[c] != -1 || !(i == x || j == y || std::abs(i - x) == std::abs(j - y))) continue;
            found = true;
            best = std::max(best, present + Weight(Score(With(first, c, kind), false, 100) - base));
        }
        // With a blank cell in line the result is at least 0, since best starts there; without one
        // the present gain is returned unchanged, even if negative.
        return found ? best : present;
    }
};

struct EvaluationCase {
    const char* name;
    int32_t kinds;
    std::vector<int32_t> kinds0, kinds1;  // the players' own kinds
    int32_t player, token, turn;
    uint32_t seed;
};

class Evaluation : public ComputerGame, public ::testing::WithParamInterface<EvaluationCase> {};

TEST_P(Evaluation, EveryTableEntryAndCountIsTheRecountsAndTheGridsStayAsTheyWere) {
    const EvaluationCase& c = GetParam();
    // SetUpBoards takes initializer lists, which can't be made from the case's vectors, so it gets
    // empty ones and the loop below appends the kinds before the evaluation runs.
    SetUpBoards(c.kinds, {}, {});
    for (int32_t p = 0; p < 2; ++p) {
        const Local list = Compiled::Element(Global(G::TokenList), p);
        for (int32_t k : p == 0 ? c.kinds0 : c.kinds1) CallByName("ds_list_add", {Num(list), double(k)});
    }
    // Must follow SetUpBoards, which sets the turn to 8.
    Global(G::GameTurn) = c.turn;
    // Mid-game boards: about half the cells hold kinds, a few Blocks, a Fire and a no-token mark.
    Random_SetSeed(static_cast<int32_t>(c.seed));
    Cells boards[2];
    for (Cells& b : boards)
        for (int32_t& cell : b) {
            // Of the 20 values, 0 to 9 leave the cell blank, 10 to 16 draw a kind in play, 17
            // gives a Block, 18 a Fire and 19 the -2 mark. The second draw happens just for kinds,
            // so changing these ranges shifts the boards that follow from a seed.
            const uint32_t r = Random_Int(20);
            cell = r < 10 ? -1 : r < 17 ? static_cast<int32_t>(Random_Int(c.kinds)) : r == 17 ? 9 : r == 18 ? 8 : -2;
        }
    Fill(0, boards[0]);
    Fill(1, boards[1]);
    Evaluate(c.player, c.token);
    EXPECT_EQ(Read(0), boards[0]) << "trial placements undone";
    EXPECT_EQ(Read(1), boards[1]);

    const std::vector<int32_t>& mine = c.player == 0 ? c.kinds0 : c.kinds1;
    auto isMine = [&](int32_t k) { return std::find(mine.begin(), mine.end(), k) != mine.end(); };
    int32_t inHand = c.token;
    // A Fire or Block in hand is no kind in play, so the lowest of the player's own kinds stands
    // in for it: player 1 with kinds 2 and 3 and token 9 is rated as kind 2.
    if (inHand < 0 || inHand >= c.kinds)
        for (int32_t k = 0; k < c.kinds; ++k)
            if (isMine(k)) {
                inHand = k;
                break;
            }
    const Recount count{c.kinds, c.turn >= 6};
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t p = side == 0 ? c.player : 1 - c.player;
        const Cells& b = boards[p];
        SCOPED_TRACE(side == 0 ? "own board" : "opponent's board");
        EXPECT_EQ(Slot(Board(p), I::_BlankCount), std::count(b.begin(), b.end(), -1));
        for (int32_t k = 0; k < c.kinds; ++k) {
            EXPECT_EQ(SlotAt(Board(p), I::_TokCountArr, k), std::count(b.begin(), b.end(), k)) << "kind " << k;
            // On the own board just the kind in hand is rated. On the opponent's board the kinds
            // the player doesn't own are rated too: for player 0 with kinds 0, 1 and 3 and a 3 in
            // hand, these are 2 and 3.
            const bool rated = side == 0 ? k == inHand : (k == inHand || !isMine(k));
            for (int32_t cell = 0; cell < 25; ++cell) {
                const double g1 = Gain(p, I::_GainArr1, k, cell), g2 = Gain(p, I::_GainArr2, k, cell),
                             ai = Gain(p, I::_GainArrAI, k, cell);
                SCOPED_TRACE("kind " + std::to_string(k) + " cell " + std::to_string(cell));
                // Cells marked -2 count as occupied here, as they do in the blank count above.
                if (!rated || b[cell] != -1) {
                    EXPECT_EQ(g1, kNone);
                    EXPECT_EQ(g2, kNone);
                    EXPECT_EQ(ai, kNone);
                    continue;
                }
                EXPECT_EQ(g1, count.Present(b, k, cell));
                // Before turn 6 the second table repeats the present gain and the third holds 0,
                // not kNone, for a rated blank cell.
                EXPECT_EQ(g2, count.later ? count.Future(b, k, cell) : g1);
                EXPECT_EQ(ai, count.later ? count.Rated(b, k, cell) : 0);
            }
        }
    }
}

// The turns lie on both sides of the threshold, with turn 6 itself in the last case, where the two
// players also share kind 3.
INSTANTIATE_TEST_SUITE_P(
    Boards, Evaluation,
    ::testing::Values(EvaluationCase{"TwoKindsEarly", 2, {0}, {1}, 1, 1, 3, 11},
                      EvaluationCase{"TwoKindsLater", 2, {0}, {1}, 0, 0, 9, 12},
                      EvaluationCase{"FourKindsBlockInHand", 4, {0, 1}, {2, 3}, 1, 9, 7, 13},
                      EvaluationCase{"FourKindsOwnKind", 4, {0, 1}, {2, 3}, 1, 3, 12, 14},
                      EvaluationCase{"SixKindsFire", 6, {0, 1, 2}, {3, 4, 5}, 0, 8, 20, 15},
                      EvaluationCase{"SharedKinds", 4, {0, 1, 3}, {2, 3}, 0, 3, 6, 16}),
    [](const ::testing::TestParamInfo<EvaluationCase>& info) { return std::string(info.param.name); });

TEST_F(ComputerGame, RatingStartsFromClearedTablesAndCellsPast24ChangeNothing) {
    SetUpBoards(4, {0, 1}, {2, 3});
    Fill(1, FromRows({"0....", ".....", "..2..", ".....", "....."}));
    Evaluate(1, 2);
    // Cell 13 is column 3 of row 2, the blank just right of the 2 at cell 12, so it has a real
    // gain that a stray write or clearing would change.
    const double rated = Gain(1, I::_GainArr1, 2, 13), blanks = Slot(Board(1), I::_BlankCount);
    EXPECT_NE(rated, kNone);
    Script(pfl_Script_BoardStats, {25, 1, 2}, Self());
    Script(pfl_Script_BoardStats, {40, 1, 2}, Self());
    EXPECT_EQ(Gain(1, I::_GainArr1, 2, 13), rated);
    EXPECT_EQ(Slot(Board(1), I::_BlankCount), blanks);
    // Cell -1 resets both players' counts and tables, whichever player is passed; that is why
    // Evaluate begins with it.
    Script(pfl_Script_BoardStats, {-1, 1, 2}, Self());
    for (int32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(Slot(Board(p), I::_BlankCount), 0);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(SlotAt(Board(p), I::_TokCountArr, k), 0);
            for (int32_t table : {I::_GainArr1, I::_GainArr2, I::_GainArrAI})
                for (int32_t cell : {0, 12, 24}) EXPECT_EQ(Gain(p, table, k, cell), kNone);
        }
    }
}

TEST_F(ComputerGame, PresentGainFutureWeightAndBlankCount) {
    SetUpBoards(4, {0, 1}, {2, 3});
    Fill(0, FromRows({"000..", ".....", ".....", ".....", "....."}));
    const double base = Num(Script(pfl_Script_GetTotalScore, {0, 0, 100}));
    EXPECT_EQ(base, 100);
    EXPECT_EQ(Ask(pfl_Script_GetPresentGain, {0, 0, base, 3, 0, 0}), 150) << "XXX__ becomes XXXX_";
    EXPECT_EQ(GridCell(0, 3), -1) << "the cell is blank again";
    EXPECT_EQ(Ask(pfl_Script_GetPresentGain, {0, 0, base, 0, 0, 0}), kNone) << "an occupied cell";
    EXPECT_EQ(GridCell(0, 0), 0);
    // Odd and small numbers of kinds show the integer halving: 3 kinds divide by 1, 6 by 3 (250
    // becomes 83), and 1 kind would divide by 0 without the lower bound. A gain of kNone weighs 1.
    struct Weight {
        double kinds, gain, weighted;
    } weights[] = {{4, 125, 62}, {4, 250, 125}, {2, 250, 250}, {3, 250, 250}, {6, 250, 83}, {1, 77, 77},
                   {4, kNone, 1}, {2, kNone, 1}};
    for (const Weight& w : weights) {
        Global(G::GAME_ACTIVE_TOKENS) = w.kinds;
        EXPECT_EQ(Ask(pfl_Script_GetFutureWeight, {w.gain}), w.weighted) << w.kinds << " kinds, gain " << w.gain;
    }
    // The loop leaves 2 kinds behind, from its last row.
    Global(G::GAME_ACTIVE_TOKENS) = 4;
    // A blank cell with no other blank cell in line: the present gain.
    Fill(1, FromRows({"22.22", "22222", "22222", "22222", "22222"}));
    const double b1 = Num(Script(pfl_Script_GetTotalScore, {1, 0, 100}));
    EXPECT_EQ(Ask(pfl_Script_GetFutureGain, {1, 2, b1, 2, 0, 0}), Ask(pfl_Script_GetPresentGain, {1, 2, b1, 2, 0, 0}));
    // Both boards are counted together: 25 - 3 blanks on board 0 and the single one on board 1.
    EXPECT_EQ(Num(Script(pfl_Script_GetBlankCount)), 22 + 1);
    Fill(0, Blank());
    Fill(1, Blank());
    EXPECT_EQ(Num(Script(pfl_Script_GetBlankCount)), 50);
}

// GetFutureGain leaves the records (StatLine, StatMask) of its last scoring:
// the token on its cell and on the last blank cell in line, cell 24 here,
// whichever way each cell is tried (a blank that is -1 exactly, or one only
// equal to it within the tolerance).
TEST_F(ComputerGame, FutureGainLeavesTheRecordsOfItsLastScoring) {
    const struct {
        const char* name;
        std::vector<int32_t> nearBlankCells;
    } cases[] = {
        {"every blank exactly -1", {}},
        {"the last cell tried only near -1", {24}},
        {"an earlier cell tried only near -1", {12}},
    };
    const double token = 0;
    // Flattens both arrays, 4 by 5 entries each, into 40 numbers so that one comparison covers
    // them.
    auto records = [] {
        std::vector<double> r;
        for (int32_t slot : {G::StatLine, G::StatMask})
            for (int32_t d = 0; d < 4; ++d)
                for (int32_t k = 0; k < 5; ++k) r.push_back(Elem2(slot, d, k));
        return r;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpBoards(4, {0, 1}, {2, 3});
        const double win = Num(Global(G::GAME_WIN_SCORE));
        // Rebuilds the starting board. It runs again after the expected records are taken, to
        // remove the two tokens placed by hand.
        auto fill = [&] {
            Fill(1, FromRows({".001.", "1.0..", ".2.3.", "..0..", "..00."}));
            // FromRows writes exact -1 values, so the near-blank cells have to be set after Fill.
            for (int32_t cell : c.nearBlankCells) SetGridCell(1, cell, -1 + 1e-12);
        };
        fill();
        const double base = Num(Script(pfl_Script_GetTotalScore, {1, 0, win}));
        // Cells 0 and 24 are the two ends of one diagonal. Scoring the board with both filled
        // gives the records the last trial should leave; the base has to be taken before this.
        SetGridCell(1, 0, token);
        SetGridCell(1, 24, token);
        Script(pfl_Script_GetTotalScore, {1, 0, win});
        const std::vector<double> expected = records();
        fill();
        // Overwrites the records with 777, as the expected scoring has just left the right values
        // there and the comparison would otherwise pass even if GetFutureGain wrote nothing.
        for (int32_t slot : {G::StatLine, G::StatMask})
            for (int32_t d = 0; d < 4; ++d)
                for (int32_t k = 0; k < 5; ++k) Compiled::SetElement(Global(slot), d * 32000 + k, 777);
        Ask(pfl_Script_GetFutureGain, {1, token, base, 0, 0, 0});
        EXPECT_EQ(records(), expected);
    }
}

}  // namespace
}  // namespace RulesTest
