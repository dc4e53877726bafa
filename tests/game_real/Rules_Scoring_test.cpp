// Line grades and board scores against the independent grader (RulesGrader.h),
// and the cell scripts' edge cases.

#include <array>
#include <cmath>
#include <map>
#include <string>

#include "RulesGame.h"
#include "RulesGrader.h"

namespace RulesTest {
namespace {

Line LineOf(int32_t n) {
    Line l(5, '_');
    for (int32_t i = 0; i < 5; ++i, n /= 3) l[i] = "X_o"[n % 3];
    return l;
}

double MaskOf(const Line& l) {
    double m = 0;
    for (int32_t i = 0; i < 5; ++i) m += l[i] == 'X' ? (1 << i) : l[i] == '_' ? (1 << (5 + i)) : 0;
    return m;
}

class Scoring : public RulesGame {};

TEST_F(Scoring, EveryLinePatternGradesAsTheRulesSay) {
    int32_t checked = 0;
    for (int32_t n = 0; n < 243; ++n) {
        const Line l = LineOf(n);
        for (double evalFlag : {0.0, 1.0})
            for (double minGrade : {0.0, 32.0, 100.0, 250.0}) {
                const double got = Num(Script(pfl_Script_GetGrade, {MaskOf(l), minGrade, evalFlag}));
                EXPECT_EQ(got, Grader(l, evalFlag > 0.5, minGrade))
                    << l << " eval " << evalFlag << " minGrade " << minGrade;
                ++checked;
            }
    }
    EXPECT_EQ(checked, 243 * 8);
}

TEST_F(Scoring, WholeBoardsTotalAsTheGraderRecounts) {
    EnterPlayRoom(3, 11);
    Global(G::GAME_ACTIVE_TOKENS) = 2;
    std::array<int32_t, 25> board{};
    for (int32_t c = 0; c < 25; ++c) SetGridCell(0, c, board[c] = 0);
    EXPECT_EQ(Num(Script(pfl_Script_GetTotalScore, {0, 0, 100})), 7400) << "a board full of kind 0";

    Random_SetSeed(5);
    const int32_t codes[6] = {-1, 0, 1, 2, 8, 9};
    for (int32_t round = 0; round < 60; ++round) {
        const int32_t kinds = 2 + 2 * (round % 3);
        Global(G::GAME_ACTIVE_TOKENS) = kinds;
        for (int32_t c = 0; c < 25; ++c) SetGridCell(1, c, board[c] = codes[Random_Int(6)]);
        for (double evalFlag : {0.0, 1.0})
            for (double minGrade : {32.0, 100.0, 250.0})
                ASSERT_EQ(Num(Script(pfl_Script_GetTotalScore, {1, evalFlag, minGrade})),
                          GraderBoard(board, kinds, evalFlag > 0.5, minGrade))
                    << "round " << round << " eval " << evalFlag << " min " << minGrade;
    }
}

TEST_F(Scoring, TheLastScoringRecordsItsLinesAndAnEmptyBoardNone) {
    EnterPlayRoom(3, 12);
    Global(G::GAME_ACTIVE_TOKENS) = 2;
    for (int32_t c = 0; c < 25; ++c) SetGridCell(0, c, -1);
    EXPECT_EQ(Num(Script(pfl_Script_GetTotalScore, {0, 0, 100})), 0);
    for (int32_t d = 0; d < 4; ++d)
        for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(Elem2(G::StatLine, d, k), 0);
    // Row 2 holds 0 0 _ 1 1: each kind grades it 40 in evaluation mode; kind 1's entry stays.
    for (int32_t c : {10, 11}) SetGridCell(0, c, 0);
    for (int32_t c : {13, 14}) SetGridCell(0, c, 1);
    EXPECT_EQ(Num(Script(pfl_Script_GetTotalScore, {0, 1, 32})), 80);
    EXPECT_EQ(Elem2(G::StatLine, 0, 2), 40);
    EXPECT_EQ(Elem2(G::StatMask, 0, 2), 8 + 16 + 128) << "kind 1's mask: held 3 and 4, blank 2";
    // The 3-cell diagonal of cells 10, 16, 22 scores 100 in both modes.
    for (int32_t c = 0; c < 25; ++c) SetGridCell(0, c, 9);
    for (int32_t c : {10, 16, 22}) SetGridCell(0, c, 0);
    EXPECT_EQ(Num(Script(pfl_Script_GetTotalScore, {0, 0, 100})), 100);
    EXPECT_EQ(Elem2(G::StatLine, 2, 0), 100);
    EXPECT_EQ(Elem2(G::StatMask, 2, 0), 7);
}

// --- the records of a scoring, recounted line by line ---

// Cell i of line k of a direction, from the rules' table of lines; false off the board.
bool LineCell(int32_t d, int32_t k, int32_t i, int32_t* x, int32_t* y) {
    static const int32_t diag1[5][2] = {{0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}};  // (x, y) of cell 0; both grow
    static const int32_t diag2[5][2] = {{2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}};  // x falls as y grows
    switch (d) {
        case 0: *x = i, *y = k; break;
        case 1: *x = k, *y = i; break;
        case 2: *x = diag1[k][0] + i, *y = diag1[k][1] + i; break;
        default: *x = diag2[k][0] - i, *y = diag2[k][1] + i; break;
    }
    return *x >= 0 && *x < 5 && *y >= 0 && *y < 5;
}

// The GetGrade script itself (checked against the grader above).
double GetGrade(double mask, double minGrade, double evalFlag) {
    Local m(mask), g(minGrade), e(evalFlag), result(0.0);
    ScriptValue* args[] = {m.Ptr(), g.Ptr(), e.Ptr()};
    pfl_Script_GetGrade(nullptr, nullptr, result.Ptr(), 3, args);
    return Num(result);
}

struct Recounted {
    double total = 0;
    double statLine[4][5] = {}, statMask[4][5] = {};
};

// The scoring as the rules describe it: every kind, direction and line in
// turn (kinds below GAME_ACTIVE_TOKENS by more than `epsilon`), cells
// compared with the kind and with -1 within `epsilon`, each line's
// grade from GetGrade, a line qualifying when its grade is not below the
// minimum grade (within epsilon), the last qualifying kind's entry kept.
Recounted Recount(const std::array<double, 25>& board, int32_t kinds, double evalFlag, double minGrade, double epsilon) {
    Recounted r;
    auto equal = [epsilon](double a, double b) { return std::fabs(a - b) <= epsilon; };
    for (int32_t t = 0; t - kinds < -epsilon; ++t)  // the kinds' loop compares with the tolerance too
        for (int32_t d = 0; d < 4; ++d)
            for (int32_t k = 0; k < 5; ++k) {
                double mask = 0;
                for (int32_t i = 0; i < 5; ++i) {
                    int32_t x = 0, y = 0;
                    if (!LineCell(d, k, i, &x, &y)) continue;
                    const double v = board[x + 5 * y];
                    if (equal(v, t)) mask += 1 << i;
                    else if (equal(v, -1)) mask += 1 << (5 + i);
                }
                const double grade = GetGrade(mask, minGrade, evalFlag);
                if (grade - minGrade >= -epsilon) {
                    r.total += grade;
                    r.statLine[d][k] = grade;
                    r.statMask[d][k] = mask;
                }
            }
    return r;
}

struct RecordCase {
    double epsilon;
    double minGrade;
};

class ScoringRecords : public Scoring, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(ScoringRecords, TotalsAndRecordsAreALineByLineRecounts) {
    const RecordCase c = GetParam();
    EnterPlayRoom(3, 14);
    const double epsilonBefore = g_MathEpsilon;
    g_MathEpsilon = c.epsilon;
    Random_SetSeed(9);
    // Blanks, kinds, a Block and a Fire, and codes just off a kind (equal to it within the wider tolerances).
    const double codes[] = {-1, -1, 0, 1, 2, 3, 8, 9, 1.05, 0.95, 3.92, -0.05};
    std::array<double, 25> board{};
    for (int32_t round = 0; round < 12; ++round) {
        const int32_t kinds = 2 + 2 * (round % 3);
        Global(G::GAME_ACTIVE_TOKENS) = kinds;
        for (int32_t cell = 0; cell < 25; ++cell) SetGridCell(1, cell, board[cell] = codes[Random_Int(std::size(codes))]);
        for (double evalFlag : {0.0, 1.0}) {
            const Recounted expected = Recount(board, kinds, evalFlag, c.minGrade, c.epsilon);
            SCOPED_TRACE("round " + std::to_string(round) + " eval " + std::to_string(evalFlag));
            EXPECT_EQ(Num(Script(pfl_Script_GetTotalScore, {1, evalFlag, c.minGrade})), expected.total);
            for (int32_t d = 0; d < 4; ++d)
                for (int32_t k = 0; k < 5; ++k) {
                    EXPECT_EQ(Elem2(G::StatLine, d, k), expected.statLine[d][k]) << "line " << d << "," << k;
                    EXPECT_EQ(Elem2(G::StatMask, d, k), expected.statMask[d][k]) << "line " << d << "," << k;
                }
            // The four direction scripts of every kind add up to the total.
            double sum = 0;
            for (double t = 0; t - kinds < -c.epsilon; ++t)
                for (ScriptFunction f : {pfl_Script_GetHorizScore, pfl_Script_GetVertScore, pfl_Script_GetDiag1Score,
                                         pfl_Script_GetDiag2Score})
                    sum += Num(Script(f, {1, t, c.minGrade, evalFlag}));
            EXPECT_EQ(sum, expected.total);
        }
    }
    g_MathEpsilon = epsilonBefore;
}

std::string RecordCaseName(const ::testing::TestParamInfo<RecordCase>& info) {
    const double epsilon = info.param.epsilon;
    return std::string(epsilon == 1e-10 ? "Default" : epsilon == 0.1 ? "Tenth" : "One") + "Min" +
           std::to_string(static_cast<int>(info.param.minGrade * 100));
}

// The game's tolerance and wider ones: with 1 a blank cell also equals kind 0,
// and a minimum grade just under 100 counts as 100 once the tolerance covers it.
INSTANTIATE_TEST_SUITE_P(Tolerances, ScoringRecords,
                         ::testing::Values(RecordCase{1e-10, 0}, RecordCase{1e-10, 32}, RecordCase{1e-10, 99.95},
                                           RecordCase{1e-10, 100}, RecordCase{1e-10, 250}, RecordCase{0.1, 99.95},
                                           RecordCase{1.0, 32}, RecordCase{1.0, 100}),
                         RecordCaseName);

TEST_F(Scoring, CellScriptsAtTheirEdges) {
    EnterPlayRoom(3, 13);
    auto n = [](ScriptFunction f, std::vector<Local> a) { return Num(Script(f, std::move(a))); };
    EXPECT_EQ(n(pfl_Script_GetIndexFromXY, {4, 4}), 24);
    EXPECT_EQ(n(pfl_Script_GetIndexFromXY, {2, 2}), 12);
    for (auto [x, y] : {std::pair{5, 0}, {0, 5}, {-1, 0}, {0, -1}}) EXPECT_EQ(n(pfl_Script_GetIndexFromXY, {x, y}), kNone);
    EXPECT_EQ(n(pfl_Script_GetXFromIndex, {13}), 3);
    EXPECT_EQ(n(pfl_Script_GetYFromIndex, {13}), 2);
    EXPECT_EQ(n(pfl_Script_EncodeIndex, {7}), 107);
    EXPECT_EQ(n(pfl_Script_GetValidIndex, {205}), 105);
    EXPECT_EQ(n(pfl_Script_EncodeIndex, {kNone}), kNone);
    EXPECT_EQ(n(pfl_Script_GetValidIndex, {kNone}), kNone);
    Global(G::GAME_ACTIVE_TOKENS) = 2;
    auto text = [](ScriptValue* (*f)(CInstance*, CInstance*, ScriptValue*, int32_t, ScriptValue**), double v) {
        const Local r = Script(f, {v});
        return std::string(r.m_Value.Kind() == VALUE_STRING ? r.m_Value.str->text : "<not text>");
    };
    EXPECT_EQ(text(pfl_Script_GetValidIndexStr, 112), "12");
    EXPECT_EQ(text(pfl_Script_TokenToStr, -1), "");
    EXPECT_EQ(text(pfl_Script_TokenToStr, 1), "1");
    EXPECT_EQ(text(pfl_Script_TokenToStr, 5), "?5?");
    EXPECT_EQ(text(pfl_Script_TokenToStr, 8), "FIR");
    EXPECT_EQ(text(pfl_Script_TokenToStr, -2), "BRN");
    EXPECT_EQ(n(pfl_Script_IsRealToken, {9}), 1);
    EXPECT_EQ(n(pfl_Script_IsRealToken, {10}), 0);
    EXPECT_EQ(n(pfl_Script_IsActiveToken, {8}), 0);
    EXPECT_EQ(n(pfl_Script_GetOtherPlayer, {0}), 1);
    EXPECT_EQ(n(pfl_Script_GetOtherPlayer, {1}), 0);
    EXPECT_EQ(n(pfl_Script_GetValidGrid, {0, -1, 3}), kNone);
    EXPECT_EQ(n(pfl_Script_GetValidGrid, {0, 3, 5}), kNone);
    // Player 1's deck at level 3 holds kind 1 only: kind 0 is active but not its own.
    EXPECT_EQ(n(pfl_Script_IsMyToken, {0, 1}), 0);
    EXPECT_EQ(n(pfl_Script_IsMyToken, {1, 1}), 1);
    // The edges belong to the board: cell 0's corner of player 0's board is at (18, 46).
    EXPECT_EQ(n(pfl_Script_IsInBoard, {0, 18, 46}), 1);
    EXPECT_EQ(n(pfl_Script_IsInBoard, {0, 18, 45}), 0);
    EXPECT_EQ(n(pfl_Script_IsInBoard, {0, 478, 496}), 1);
    EXPECT_EQ(n(pfl_Script_IsInBoard, {0, 479, 496}), 0);
}

}  // namespace
}  // namespace RulesTest
