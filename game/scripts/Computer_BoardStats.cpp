// The computer player's view of the two boards: during the selection pause
// BoardStats rates one cell index per step on both boards for the token in
// hand (present, future and rated gain of a kind on each blank cell) and
// counts blank cells and kinds. Also the search order the strategies share.

#include "Computer_Common.h"

using namespace Compiled;
using namespace Computer;

namespace {

constexpr int32_t kFutureFromTurn = 6;  // future and rated gains only from this turn on
constexpr double kRatingMinGrade = 32;

// Sub-steps 2 to 6 of the rating of one blank cell of a player's board for a
// kind. The entries are written from this call's values rather than read back
// from the tables, so a row the reset does not clear (a kind code outside the
// active ones) gets neither a stale nor a missing entry.
void RateCell(CInstance* self, CInstance* other, int32_t board, double player, double kind, double cell, double x,
              double y) {
    const bool later = Ge(Global(G::GameTurn), kFutureFromTurn);
    double rated = kNone, future = kNone;
    Local base = CallScript(pfl_Script_GetTotalScore, self, other, player, 0, kRatingMinGrade);
    if (later) rated = Num(CallScript(pfl_Script_GetPresentGain, self, other, player, kind, base, x, y, 1));
    base = CallScript(pfl_Script_GetTotalScore, self, other, player, 0, Global(G::GAME_WIN_SCORE));
    const double present = Num(CallScript(pfl_Script_GetPresentGain, self, other, player, kind, base, x, y, 0));
    if (later) future = Num(CallScript(pfl_Script_GetFutureGain, self, other, player, kind, base, x, y, 0));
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
    const int32_t board = BoardOf(ARG(0));
    const double x = Num(ARG(3)), y = Num(ARG(4));
    LINE(1);
    if (Ne(GridAt(self, other, board, x, y), kBlank)) return Return(result, kNone);
    LINE(2);
    SetGrid(self, other, board, x, y, Num(ARG(1)));
    LINE(3);
    const Local total = Cond(ARG(5)) ? CallScript(pfl_Script_GetTotalScore, self, other, ARG(0), ARG(5), kRatingMinGrade)
                                     : CallScript(pfl_Script_GetTotalScore, self, other, ARG(0), 0,
                                                  Global(G::GAME_WIN_SCORE));
    LINE(4);
    SetGrid(self, other, board, x, y, kBlank);
    LINE(5);
    return Return(result, total - ARG(2));
}

// GetFutureGain(player, token, base, x, y, mode): the best of the present
// gain plus the weighted gain of a second token of the kind on a blank cell
// in line with the first (same row, column or diagonal).
ScriptValue* pfl_Script_GetFutureGain(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetFutureGain");
    const ScriptValue& player = ARG(0);
    const ScriptValue& token = ARG(1);
    const ScriptValue& base = ARG(2);
    const double x = Num(ARG(3)), y = Num(ARG(4));
    LINE(1);
    const Local present = CallScript(pfl_Script_GetPresentGain, self, other, player, token, base, x, y, 0);
    if (Eq(present, kNone)) return Return(result, kNone);
    LINE(2);
    const int32_t board = BoardOf(player);
    SetGrid(self, other, board, x, y, Num(token));
    LINE(3);
    double best = 0;
    bool found = false;
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t i = 0; i < 5; ++i) {
            const bool inLine = Eq(i, x) || Eq(j, y) || Eq(std::abs(i - x), std::abs(j - y));
            if (!inLine || Ne(GridAt(self, other, board, i, j), kBlank)) continue;
            found = true;
            const Local gain = CallScript(pfl_Script_GetPresentGain, self, other, player, token, base, i, j, ARG(5));
            const double sum = Num(present + CallScript(pfl_Script_GetFutureWeight, self, other, gain));
            if (Gt(sum, best)) best = sum;
        }
    LINE(4);
    SetGrid(self, other, board, x, y, kBlank);
    LINE(5);
    if (!found) {
        Trace(self, other, "Warning: Using present Gain instead of future Gain.");
        return Return(result, present);
    }
    return Return(result, best);
}

// GetFutureWeight(gain): a later gain divided by half the number of kinds in play.
ScriptValue* pfl_Script_GetFutureWeight(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                        ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetFutureWeight");
    LINE(1);
    if (Eq(ARG(0), kNone)) return Return(result, 1);
    LINE(2);
    const Local divisor = Call(B::clamp, self, other, Div(Global(G::GAME_ACTIVE_TOKENS), 2.0), 1, 999999);
    return Return(result, Div(ARG(0), divisor));
}

// BoardStatsShow(): looks the two boards up and shows nothing.
ScriptValue* pfl_Script_BoardStatsShow(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_BoardStatsShow");
    return Return(result, 0);
}
