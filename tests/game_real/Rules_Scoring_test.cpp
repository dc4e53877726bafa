// Line grades and board scores against the independent grader (RulesGrader.h),
// and the cell scripts' edge cases.

#include <array>
#include <map>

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
