#pragma once
// An independent grader of lines and boards, written from the rules'
// description of line scoring (its table of patterns and its summaries of
// the two modes), not from the scoring scripts.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace RulesTest {

// A line of five cells: 'X' holds the kind, '_' is blank, 'o' is anything else.
using Line = std::string;

// The evaluation-mode grades with a minimum grade of 32, as the rules list them.
inline const std::map<Line, double>& EvaluationTable() {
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

inline int32_t HeldMask(const Line& l) {
    int32_t m = 0;
    for (int32_t i = 0; i < 5; ++i) m |= l[i] == 'X' ? 1 << i : 0;
    return m;
}

// The grade of a line by the rules' own summaries of the two modes and the minimum grade.
inline double Grader(const Line& l, bool evaluation, double minGrade) {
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

// The cells of line k of direction d, as the rules number them; -1 off the board.
inline std::array<int32_t, 5> LineCells(int32_t d, int32_t k) {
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
inline double GraderBoard(const std::array<int32_t, 25>& board, int32_t kinds, bool evaluation, double minGrade) {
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

}  // namespace RulesTest
