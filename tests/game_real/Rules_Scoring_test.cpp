// Line grades and board scores against a grader written from the rules'
// description (a table of patterns and the held-cell rules), not from the
// scoring scripts; and the cell scripts' edge cases.

#include <array>
#include <map>

#include "RulesGame.h"

namespace RulesTest {
namespace {

// A line of five cells: 'X' holds the kind, '_' is blank, 'o' is anything else.
using Line = std::string;

// The evaluation-mode grades with a minimum grade of 32, as the rules list them.
const std::map<Line, double>& EvaluationTable() {
    static const std::map<Line, double> table = [] {
        const std::vector<std::pair<double, std::vector<Line>>> rows = {
            {500, {"XXXXX"}},
            {312.5, {"XXXX_", "_XXXX"}},
            {250, {"XXXXo", "oXXXX", "XX_XX"}},
            {200, {"_XXX_"}},
            {150, {"XXX__", "__XXX"}},
            {125, {"XXX_X", "XXX_o", "X_XXX", "_XXXo", "oXXX_", "o_XXX"}},
            {100, {"XXXoX", "XXXo_", "XXXoo", "XoXXX", "_oXXX", "oXXXo", "ooXXX"}},
            {96, {"_XX__", "__XX_"}},
            {56, {"XX___", "X_XX_", "_XX_X", "_XX_o", "___XX", "o_XX_"}},
            {48, {"XX__X", "XX__o", "X__XX", "__XXo", "oXX__", "o__XX"}},
            {40, {"XX_X_", "XX_Xo", "XX_oX", "XX_o_", "XX_oo", "X_XXo", "XoXX_", "Xo_XX", "_XXoX", "_XXo_",
                  "_XXoo", "_X_XX", "_oXX_", "_o_XX", "oXX_X", "oXX_o", "oX_XX", "o_XXo", "ooXX_", "oo_XX"}}};
        std::map<Line, double> t;
        for (const auto& [grade, lines] : rows)
            for (const Line& l : lines) t[l] = grade;
        return t;
    }();
    return table;
}

int32_t HeldMask(const Line& l) {
    int32_t m = 0;
    for (int32_t i = 0; i < 5; ++i) m |= l[i] == 'X' ? 1 << i : 0;
    return m;
}

// The grade of a line by the rules' own summaries of the two modes and the minimum grade.
double Grader(const Line& l, bool evaluation, double minGrade) {
    const int32_t held = HeldMask(l);
    const bool fourRun = held == 15 || held == 30;  // exactly 0-3 or 1-4 held (31 is five)
    if (minGrade >= 250) {  // only four and five in a row
        if (held == 31) return 500;
        if ((held & 15) == 15) return evaluation && l[4] == '_' ? 312.5 : 250;
        if ((held & 30) == 30) return evaluation && l[0] == '_' ? 312.5 : 250;
        return 0;
    }
    if (!evaluation) {
        if (held == 31) return 500;
        if (fourRun) return 250;
        for (int32_t m : {7, 14, 28, 23, 29})
            if (held == m) return 100;
        if (minGrade >= 100) return 0;
        const auto it = EvaluationTable().find(l);
        if (it == EvaluationTable().end()) return 0;
        return it->second <= 96 ? 32 : 0;  // the 40-96 patterns grade 32; the split four 0
    }
    const auto it = EvaluationTable().find(l);
    const double g = it == EvaluationTable().end() ? 0 : it->second;
    if (minGrade >= 100 && (g < 100 || l == "XX_XX")) return 0;  // no pairs, no split four
    return g;
}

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

// The cells of line k of direction d, as the rules number them; -1 off the board.
std::array<int32_t, 5> LineCells(int32_t d, int32_t k) {
    std::array<int32_t, 5> cells{};
    for (int32_t i = 0; i < 5; ++i) {
        int32_t x = 0, y = 0;
        if (d == 0) { x = i; y = k; }
        if (d == 1) { x = k; y = i; }
        if (d == 2) { const int32_t dx[5] = {0, 0, 0, 1, 2}, dy[5] = {2, 1, 0, 0, 0}; x = i + dx[k]; y = i + dy[k]; }
        if (d == 3) { const int32_t x0[5] = {2, 3, 4, 4, 4}, dy[5] = {0, 0, 0, 1, 2}; x = x0[k] - i; y = i + dy[k]; }
        cells[i] = x >= 0 && x < 5 && y >= 0 && y < 5 ? x + 5 * y : -1;
    }
    return cells;
}

// A board's total by the grader: every kind, every line, grades at or above the minimum.
double GraderBoard(const std::array<int32_t, 25>& board, int32_t kinds, bool evaluation, double minGrade) {
    double total = 0;
    for (int32_t t = 0; t < kinds; ++t)
        for (int32_t d = 0; d < 4; ++d)
            for (int32_t k = 0; k < 5; ++k) {
                Line l(5, 'o');
                const auto cells = LineCells(d, k);
                for (int32_t i = 0; i < 5; ++i)
                    if (cells[i] >= 0) l[i] = board[cells[i]] == t ? 'X' : board[cells[i]] == -1 ? '_' : 'o';
                const double g = Grader(l, evaluation, minGrade);
                if (g >= minGrade) total += g;
            }
    return total;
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
