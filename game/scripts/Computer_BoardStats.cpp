// The computer player's view of the two boards: during the selection pause
// BoardStats rates one cell index per step on both boards for the token in
// hand (present, future and rated gain of a kind on each blank cell) and
// counts blank cells and kinds. Also the search order the strategies share.

#include <algorithm>
#include <cmath>

#include "Computer_Common.h"

using namespace Compiled;
using namespace Computer;

namespace {

constexpr int32_t kFutureFromTurn = 6;  // future and rated gains only from this turn on
constexpr double kRatingMinGrade = 32;

// The scripts the evaluation calls many times per step, as plain functions
// (their code entries below take the same arguments as numbers).

// GetFutureWeight(gain).
double FutureWeight(double gain) {
    // 1.
    if (Eq(gain, kNone)) return 1;
    // 2. clamp(GAME_ACTIVE_TOKENS div 2, 1, 999999)
    const double divisor = std::clamp(Div(Global(G::GAME_ACTIVE_TOKENS), 2.0), 1.0, 999999.0);
    return Div(gain, divisor);
}

// Whether cell (i, j) of a board's grid holds exactly the real kBlank, as
// writing the blank stores it (false when the cell cannot be read in place).
bool IsExactBlank(const ScriptValue& grid, int32_t i, int32_t j) {
    int32_t stride = 0;
    const ScriptValue* cells = GridCellsInPlace(grid, 5, 5, &stride);
    if (cells == nullptr) return false;
    const ScriptValue& cell = cells[i + stride * j];
    const ScriptValue blank = ScriptValue_Real(kBlank);
    return cell.kind == blank.kind && cell.flags == blank.flags && cell.v64 == blank.v64;
}

// GetPresentGain(player, token, base, x, y, mode).
double PresentGain(CInstance* self, CInstance* other, double player, double token, double base, double x, double y,
                   double mode) {
    const Local grid = TargetSlot(BoardOf(player), I::_Grid);
    // 1.
    if (Ne(GridNumber(B::ds_grid_get, self, other, grid, x, y), kBlank)) return kNone;
    // 2.
    GridSetNumber(B::ds_grid_set, self, other, grid, x, y, token);
    // 3.
    const double total = Cond(mode) ? Rules_TotalScore(self, other, player, mode, kRatingMinGrade)
                                    : Rules_TotalScore(self, other, player, 0, Num(Global(G::GAME_WIN_SCORE)));
    // 4.
    GridSetNumber(B::ds_grid_set, self, other, grid, x, y, kBlank);
    // 5.
    return total - base;
}

// GetFutureGain(player, token, base, x, y, mode).
double FutureGain(CInstance* self, CInstance* other, double player, double token, double base, double x, double y,
                  double mode) {
    // 1.
    const double present = PresentGain(self, other, player, token, base, x, y, 0);
    if (Eq(present, kNone)) return kNone;
    // 2.
    const Local grid = TargetSlot(BoardOf(player), I::_Grid);
    GridSetNumber(B::ds_grid_set, self, other, grid, x, y, token);
    // 3. A cell holding exactly the blank real is tried on the board as read
    // once (trying it leaves it as it was), with the records of the last
    // scoring written at the end; any other cell the general way.
    Rules_TrialBoard trial;
    const bool trialRead = Rules_ReadTrialBoard(self, other, player, &trial);
    const bool rated = Cond(mode);
    const double evalFlag = rated ? mode : 0, minGrade = rated ? kRatingMinGrade : Num(Global(G::GAME_WIN_SCORE));
    double best = 0;
    bool found = false;
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t i = 0; i < 5; ++i) {
            const bool inLine = Eq(i, x) || Eq(j, y) || Eq(std::abs(i - x), std::abs(j - y));
            if (!inLine || Ne(GridNumber(B::ds_grid_get, self, other, grid, i, j), kBlank)) continue;
            found = true;
            double gain = 0;
            if (trialRead && IsExactBlank(grid, i, j)) {
                gain = Rules_TrialScore(&trial, i + 5 * j, token, evalFlag, minGrade) - base;
            } else {
                trial.pending = false;  // the general scoring writes later records
                gain = PresentGain(self, other, player, token, base, i, j, mode);
            }
            const double sum = present + FutureWeight(gain);
            if (Gt(sum, best)) best = sum;
        }
    Rules_WriteTrialRecords(&trial);
    // 4.
    GridSetNumber(B::ds_grid_set, self, other, grid, x, y, kBlank);
    // 5.
    if (!found) {
        Trace(self, other, "Warning: Using present Gain instead of future Gain.");
        return present;
    }
    return best;
}

// Sub-steps 2 to 6 of the rating of one blank cell of a player's board for a
// kind. The entries are written from this call's values rather than read back
// from the tables, so a row the reset does not clear (a kind code outside the
// active ones) gets neither a stale nor a missing entry.
void RateCell(CInstance* self, CInstance* other, int32_t board, double player, double kind, double cell, double x,
              double y) {
    const bool later = Ge(Global(G::GameTurn), kFutureFromTurn);
    double rated = kNone, future = kNone;
    double base = Rules_TotalScore(self, other, player, 0, kRatingMinGrade);
    if (later) rated = PresentGain(self, other, player, kind, base, x, y, 1);
    base = Rules_TotalScore(self, other, player, 0, Num(Global(G::GAME_WIN_SCORE)));
    const double present = PresentGain(self, other, player, kind, base, x, y, 0);
    if (later) future = FutureGain(self, other, player, kind, base, x, y, 0);
    SetEntry(board, I::_GainArr1, kind, cell, present);
    SetEntry(board, I::_GainArr2, kind, cell, Eq(future, kNone) ? present : future);
    SetEntry(board, I::_GainArrAI, kind, cell, Eq(rated, kNone) ? 0 : rated);
}

void CountKind(int32_t board, double code) {
    const int32_t c = Int(code);
    SetTargetSlot(board, I::_TokCountArr, TargetSlot(board, I::_TokCountArr, c) + 1, c);
}

void CountBlank(int32_t board) { SetTargetSlot(board, I::_BlankCount, TargetSlot(board, I::_BlankCount) + 1); }

}  // namespace

SearchCell Computer::SearchOrder(CInstance* self, CInstance* other, int32_t i) {
    const Local x = Element(Global(G::SpiralX), i);
    const Local y = Element(Global(G::SpiralY), i);
    return {Num(x), Num(y), Num(CallScript(pfl_Script_GetIndexFromXY, self, other, x, y))};
}

// BoardStats(cell, player, token): -1 starts a run, 0-24 rates that cell on both boards.
ScriptValue* pfl_Script_BoardStats(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                   ScriptValue** args) {
    CODE_FRAME("pfl_Script_BoardStats");
    const Local cell(ARG(0));
    const Local player(ARG(1));
    Local token(ARG(2));
    LINE(1);
    if (Ge(cell, kCells)) return Return(result, 0);
    LINE(2);
    const int32_t board = BoardOf(player);
    const Local otherPlayer = CallScript(pfl_Script_GetOtherPlayer, self, other, player);
    const int32_t their = BoardOf(otherPlayer);
    LINE(3);
    if (Eq(cell, -1)) {
        CallScript(pfl_Script_ResetBoardStats, self, other, player);
        return Return(result, 0);
    }
    LINE(4);
    const double x = Num(CallScript(pfl_Script_GetXFromIndex, self, other, cell));
    const double y = Num(CallScript(pfl_Script_GetYFromIndex, self, other, cell));
    LINE(5);
    if (!Cond(CallScript(pfl_Script_IsActiveToken, self, other, token)))
        for (Local k(0.0); Lt(k, Global(G::GAME_ACTIVE_TOKENS)); k += 1)
            if (Cond(CallScript(pfl_Script_IsMyToken, self, other, k, player))) {
                token = k;
                break;
            }
    LINE(6);
    double c = GridAt(self, other, board, x, y);
    if (Eq(c, kBlank)) {
        CountBlank(board);
        RateCell(self, other, board, Num(player), Num(token), Num(cell), x, y);
    } else if (Cond(CallScript(pfl_Script_IsActiveToken, self, other, c))) {
        CountKind(board, c);
    }
    LINE(7);
    c = GridAt(self, other, their, x, y);
    if (Eq(c, kBlank)) {
        CountBlank(their);
        for (Local k(0.0); Lt(k, Global(G::GAME_ACTIVE_TOKENS)); k += 1) {
            if (Ne(k, token) && Cond(CallScript(pfl_Script_IsMyToken, self, other, k, player))) continue;
            RateCell(self, other, their, Num(otherPlayer), Num(k), Num(cell), x, y);
        }
    } else if (Cond(CallScript(pfl_Script_IsActiveToken, self, other, c))) {
        CountKind(their, c);
    }
    LINE(8);
    if (Debugging() && Eq(cell, 24)) CallScript(pfl_Script_BoardStatsShow, self, other);
    return Return(result, 0);
}

// ResetBoardStats(player): both boards' tables and counts for the active kinds.
ScriptValue* pfl_Script_ResetBoardStats(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                        ScriptValue** args) {
    CODE_FRAME("pfl_Script_ResetBoardStats");
    const int32_t board = BoardOf(ARG(0));
    const int32_t their = BoardOf(CallScript(pfl_Script_GetOtherPlayer, self, other, ARG(0)));
    for (int32_t i = 0; i < kCells; ++i)
        for (Local k(0.0); Lt(k, Global(G::GAME_ACTIVE_TOKENS)); k += 1) {
            LINE(1);
            if (i == 0)
                for (int32_t b : {board, their}) {
                    SetTargetSlot(b, I::_TokCountArr, Local(0), Int(k));
                    SetTargetSlot(b, I::_BlankCount, Local(0));
                }
            LINE(2);
            for (int32_t b : {board, their})
                for (int32_t table : {I::_GainArr1, I::_GainArr2, I::_GainArrAI}) SetEntry(b, table, Num(k), i, kNone);
        }
    return Return(result, 0);
}

// GetPresentGain(player, token, base, x, y, mode): the owner's score with the
// token tried on the cell, less base; the cell is blank again afterwards.
ScriptValue* pfl_Script_GetPresentGain(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                       ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetPresentGain");
    return Return(result, PresentGain(self, other, Num(ARG(0)), Num(ARG(1)), Num(ARG(2)), Num(ARG(3)), Num(ARG(4)),
                                      Num(ARG(5))));
}

// GetFutureGain(player, token, base, x, y, mode): the best of the present
// gain plus the weighted gain of a second token of the kind on a blank cell
// in line with the first (same row, column or diagonal).
ScriptValue* pfl_Script_GetFutureGain(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetFutureGain");
    return Return(result, FutureGain(self, other, Num(ARG(0)), Num(ARG(1)), Num(ARG(2)), Num(ARG(3)), Num(ARG(4)),
                                     Num(ARG(5))));
}

// GetFutureWeight(gain): a later gain divided by half the number of kinds in play.
ScriptValue* pfl_Script_GetFutureWeight(CInstance*, CInstance*, ScriptValue* result, int32_t argc,
                                        ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetFutureWeight");
    return Return(result, FutureWeight(Num(ARG(0))));
}

// BoardStatsShow(): looks the two boards up and shows nothing.
ScriptValue* pfl_Script_BoardStatsShow(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_BoardStatsShow");
    return Return(result, 0);
}
