// The late strategy: for a character token until the late turn bound, the
// disruptive block of the early strategy, or else the best-rated blank cell
// of the own board in a line that already holds the kind, in the board's
// preferred direction.

#include "Computer_Common.h"

using namespace Compiled;
using namespace Computer;

namespace {

constexpr double kLeastRating = 319;  // a cell is proposed only when rated above this

constexpr Centre kLateDiagonal1Centres[] = {{2, 2}, {1, 1}, {3, 3}, {1, 2}, {2, 3}, {2, 1}, {3, 2}, {1, 3}, {3, 1}};
constexpr Centre kLateDiagonal2Centres[] = {{2, 2}, {3, 1}, {1, 3}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {3, 3}, {1, 1}};

// Keeps the best-rated candidate: rating 100 x present + 10 x future + rated gain.
struct Pick {
    double best = kLeastRating;
    double cell = kNone;

    void Consider(CInstance* self, CInstance* other, int32_t board, const ScriptValue& token, double x, double y) {
        if (Ne(GridAt(self, other, board, x, y), kBlank)) return;
        const double ix = Num(CallScript(pfl_Script_GetIndexFromXY, self, other, x, y));
        const double g1 = Entry(board, I::_GainArr1, Num(token), ix);
        if (Eq(g1, kNone)) return;
        const double rating =
            100 * g1 + 10 * Entry(board, I::_GainArr2, Num(token), ix) + Entry(board, I::_GainArrAI, Num(token), ix);
        if (Gt(rating, best)) {
            best = rating;
            cell = ix;
        }
    }
};

// The rows (or, across, the columns) that hold the token: their inner blank cells are the candidates.
double LineSearch(CInstance* self, CInstance* other, const ScriptValue& player, const ScriptValue& token, bool columns) {
    const int32_t board = BoardOf(player);
    Pick pick;
    for (int32_t line = 0; line < 5; ++line) {
        bool holds = false;
        for (int32_t i = 0; i < 5 && !holds; ++i)
            holds = columns ? Eq(GridAt(self, other, board, line, i), token) : Eq(GridAt(self, other, board, i, line), token);
        if (!holds) continue;
        for (int32_t i = 1; i <= 3; ++i) {
            if (columns) pick.Consider(self, other, board, token, line, i);
            else pick.Consider(self, other, board, token, i, line);
        }
    }
    return pick.cell;
}

// The diagonal through each inner centre holding the token, with both ends
// (cx - dx, cy - dy) and (cx + dx, cy + dy) blank; the centre is kept in xx, yy.
double DiagonalSearch(CInstance* self, CInstance* other, const ScriptValue& player, const ScriptValue& token,
                      const Centre (&centres)[9], int32_t dx, int32_t dy) {
    const int32_t board = BoardOf(player);
    Pick pick;
    for (const Centre& c : centres) {
        Slot(self, I::xx) = c.x;
        Slot(self, I::yy) = c.y;
        if (!Eq(GridAt(self, other, board, c.x, c.y), token)) continue;
        if (Ne(GridAt(self, other, board, c.x - dx, c.y - dy), kBlank) ||
            Ne(GridAt(self, other, board, c.x + dx, c.y + dy), kBlank))
            continue;
        pick.Consider(self, other, board, token, c.x - dx, c.y - dy);
        pick.Consider(self, other, board, token, c.x + dx, c.y + dy);
    }
    return pick.cell;
}

}  // namespace

// GetLateIndex(player, token, maxTurns)
ScriptValue* pfl_Script_GetLateIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetLateIndex");
    static const ScriptFunction kDirections[4] = {pfl_Script_GetLateHoriz, pfl_Script_GetLateVert,
                                                  pfl_Script_GetLateD1, pfl_Script_GetLateD2};
    return Return(result,
                  LineStrategy(frame_, self, other, "GetLateIndex", I::lateIxArr, kDirections, true, argc, args));
}

ScriptValue* pfl_Script_GetLateHoriz(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetLateHoriz");
    return Return(result, LineSearch(self, other, ARG(0), ARG(1), false));
}

ScriptValue* pfl_Script_GetLateVert(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                    ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetLateVert");
    return Return(result, LineSearch(self, other, ARG(0), ARG(1), true));
}

// GetLateD1(player, token): ends (cx-1, cy-1) and (cx+1, cy+1).
ScriptValue* pfl_Script_GetLateD1(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                  ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetLateD1");
    return Return(result, DiagonalSearch(self, other, ARG(0), ARG(1), kLateDiagonal1Centres, 1, 1));
}

// GetLateD2(player, token): ends (cx-1, cy+1) and (cx+1, cy-1).
ScriptValue* pfl_Script_GetLateD2(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                  ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetLateD2");
    return Return(result, DiagonalSearch(self, other, ARG(0), ARG(1), kLateDiagonal2Centres, 1, -1));
}
