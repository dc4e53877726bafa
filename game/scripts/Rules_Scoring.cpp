// Line scoring and grades: a line's grade from its mask of own and blank
// cells, the four line directions of a board, and the board's total, which
// also records the lines that scored (StatLine, StatMask).

#include <cstdint>

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

enum LineDirection : int32_t { kRows = 0, kColumns = 1, kDiagonal1 = 2, kDiagonal2 = 3 };

}  // namespace

void Rules_LineCell(int32_t direction, int32_t k, int32_t i, int32_t* x, int32_t* y) {
    switch (direction) {
        case kRows: *x = i; *y = k; return;
        case kColumns: *x = k; *y = i; return;
        case kDiagonal1:  // x grows with y: (i, i+2), (i, i+1), (i, i), (i+1, i), (i+2, i)
            *x = i + (k > 2 ? k - 2 : 0);
            *y = i + (k < 2 ? 2 - k : 0);
            return;
        default:  // x falls as y grows: (2-i, i), (3-i, i), (4-i, i), (4-i, i+1), (4-i, i+2)
            *x = (k < 2 ? k + 2 : 4) - i;
            *y = i + (k > 2 ? k - 2 : 0);
            return;
    }
}

namespace {

// The sum of the qualifying grades of the five lines of one direction for one kind.
Local DirectionScore(int32_t direction, CInstance* self, CInstance* other, int32_t argc, ScriptValue** args) {
    const ScriptValue& player = ARG(0);
    const ScriptValue& kind = ARG(1);
    const ScriptValue& minGrade = ARG(2);
    const ScriptValue& evalFlag = ARG(3);
    const Local grid = TargetSlot(Int(Element(Global(G::BoardInstArr), player)), I::_Grid);
    Local sum(0.0);
    for (int32_t k = 0; k < 5; ++k) {
        double mask = 0;
        for (int32_t i = 0; i < 5; ++i) {
            int32_t x = 0, y = 0;
            Rules_LineCell(direction, k, i, &x, &y);
            Local value;
            if (direction == kRows || direction == kColumns) {
                value = Call(B::ds_grid_get, self, other, grid, x, y);
            } else {
                value = CallScript(pfl_Script_GetValidGrid, self, other, player, x, y);
                if (Eq(value, kNone)) continue;
            }
            if (Eq(value, kind)) mask += 1 << i;
            else if (Eq(value, kBlank)) mask += 1 << (5 + i);
        }
        const Local grade = CallScript(pfl_Script_GetGrade, self, other, mask, minGrade, evalFlag);
        if (Ge(grade, minGrade)) {
            sum += grade;
            SetElement(Global(G::StatLine), At(direction, k), grade);
            SetElement(Global(G::StatMask), At(direction, k), mask);
        }
    }
    return sum;
}

}  // namespace

ScriptValue* pfl_Script_GetGrade(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetGrade");
    const int64_t mask = static_cast<int64_t>(Num(ARG(0)));
    const double minGrade = Num(ARG(1));
    const bool evaluating = Cond(ARG(2));
    const bool evalAtLeast1 = Int(ARG(2)) >= 1;  // the four-in-a-row bonuses test it as a whole number
    auto h = [mask](int32_t i) { return (mask & (int64_t{1} << i)) != 0; };
    auto b = [mask](int32_t i) { return (mask & (int64_t{1} << (5 + i))) != 0; };

    LINE(1); if (mask == 0) return Return(result, 0);
    LINE(2); if ((mask & 31) == 31) return Return(result, 500);
    LINE(3); if (h(0) && h(1) && h(2) && h(3)) return Return(result, evalAtLeast1 && b(4) ? 312.5 : 250);
    LINE(4); if (h(1) && h(2) && h(3) && h(4)) return Return(result, evalAtLeast1 && b(0) ? 312.5 : 250);
    LINE(5); if (Ge(minGrade, 250)) return Return(result, 0);
    LINE(6);
    if (h(0) && h(1) && h(2)) {
        double g = 100;
        if (evaluating && b(3)) g = b(4) ? 150 : 125;
        return Return(result, g);
    }
    LINE(7);
    if (h(1) && h(2) && h(3)) {
        double g = 100;
        if (evaluating) {
            if (b(0)) g = 125;
            if (b(4)) g += 25;
            if (b(0) && b(4)) g += 50;
        }
        return Return(result, g);
    }
    LINE(8);
    if (h(2) && h(3) && h(4)) {
        double g = 100;
        if (evaluating && b(1)) g = b(0) ? 150 : 125;
        return Return(result, g);
    }
    LINE(9); if (Ge(minGrade, 100)) return Return(result, 0);
    LINE(10); if (h(0) && h(1) && h(3) && h(4) && b(2)) return Return(result, evaluating ? 250 : 0);
    LINE(11);
    double s = 0;
    if (h(1) && h(2)) {
        if (b(0) && b(3) && b(4)) s = 64;
        else s = (b(0) ? 8 : 0) + (b(0) && b(3) ? 8 : 0) + (b(3) ? 8 : 0) + (b(3) && b(4) ? 8 : 0);
    } else if (h(2) && h(3)) {
        if (b(0) && b(1) && b(4)) s = 64;
        else s = (b(4) ? 8 : 0) + (b(1) ? 8 : 0) + (b(1) && b(0) ? 8 : 0) + (b(1) && b(4) ? 8 : 0);
    } else if (h(0) && h(1)) {
        if (b(2)) s = b(3) ? (b(4) ? 24 : 16) : 8;
    } else if (h(3) && h(4)) {
        if (b(2)) s = b(1) ? (b(0) ? 24 : 16) : 8;
    }
    LINE(12);
    if (s == 0) return Return(result, 0);
    return Return(result, evaluating ? s + 32 : 32);
}

ScriptValue* pfl_Script_GetHorizScore(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetHorizScore");
    return Return(result, DirectionScore(kRows, self, other, argc, args));
}

ScriptValue* pfl_Script_GetVertScore(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetVertScore");
    return Return(result, DirectionScore(kColumns, self, other, argc, args));
}

ScriptValue* pfl_Script_GetDiag1Score(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetDiag1Score");
    return Return(result, DirectionScore(kDiagonal1, self, other, argc, args));
}

ScriptValue* pfl_Script_GetDiag2Score(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetDiag2Score");
    return Return(result, DirectionScore(kDiagonal2, self, other, argc, args));
}

// GetTotalScore(player, evalFlag, minGrade): note the order, evalFlag before minGrade.
ScriptValue* pfl_Script_GetTotalScore(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetTotalScore");
    LINE(1);
    for (int32_t d = 0; d < 4; ++d)
        for (int32_t k = 0; k < 5; ++k) {
            SetElement(Global(G::StatLine), At(d, k), 0);
            SetElement(Global(G::StatMask), At(d, k), 0);
        }
    LINE(2);
    Local total(0.0);
    const ScriptValue& player = ARG(0);
    const ScriptValue& evalFlag = ARG(1);
    const ScriptValue& minGrade = ARG(2);
    for (Local t(0.0); Lt(t, Global(G::GAME_ACTIVE_TOKENS)); t += 1) {
        total += CallScript(pfl_Script_GetHorizScore, self, other, player, t, minGrade, evalFlag);
        total += CallScript(pfl_Script_GetVertScore, self, other, player, t, minGrade, evalFlag);
        total += CallScript(pfl_Script_GetDiag1Score, self, other, player, t, minGrade, evalFlag);
        total += CallScript(pfl_Script_GetDiag2Score, self, other, player, t, minGrade, evalFlag);
    }
    LINE(3);
    return Return(result, total);
}
