// Line scoring and grades: a line's grade from its mask of own and blank
// cells, the four line directions of a board, and the board's total, which
// also records the lines that scored (StatLine, StatMask).
//
// A scoring reads the board's 25 cells once (nothing writes the grid while it
// runs) and works out once per kind which cells hold the kind and once which
// are blank; every line then builds its mask from those, in the order the
// rules give, and takes its grade from the grades of its minimum grade and
// flag, worked out once. The lines that scored are kept while it runs and
// written to StatLine and StatMask when it ends. GetGrade and the direction
// scripts are plain functions here, called without the script call's
// argument marshalling.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Rules_Common.h"

using namespace Compiled;
using namespace Rules;

namespace {

enum LineDirection : int32_t { kRows = 0, kColumns = 1, kDiagonal1 = 2, kDiagonal2 = 3 };
constexpr int32_t kDirections = 4;
constexpr int32_t kLines = 5;
constexpr int32_t kCellsPerLine = 5;
constexpr int32_t kBoardCells = 25;
constexpr int32_t kOffBoard = -1;

// Cell i of line k of a direction as (column, row).
constexpr void LineCell(int32_t direction, int32_t k, int32_t i, int32_t* x, int32_t* y) {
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

// The CellIndex of cell i of line k of each direction; kOffBoard where a
// diagonal runs off the board.
struct LineTable {
    int32_t cell[kDirections][kLines][kCellsPerLine];
};

constexpr LineTable MakeLineTable() {
    LineTable t{};
    for (int32_t d = 0; d < kDirections; ++d)
        for (int32_t k = 0; k < kLines; ++k)
            for (int32_t i = 0; i < kCellsPerLine; ++i) {
                int32_t x = 0, y = 0;
                LineCell(d, k, i, &x, &y);
                t.cell[d][k][i] = x >= 0 && x < 5 && y >= 0 && y < 5 ? x + 5 * y : kOffBoard;
            }
    return t;
}

constexpr LineTable kLineCells = MakeLineTable();

}  // namespace

void Rules_LineCell(int32_t direction, int32_t k, int32_t i, int32_t* x, int32_t* y) { LineCell(direction, k, i, x, y); }

namespace {

// A board's cells as ds_grid_get reads them from the board's grid, by
// CellIndex: numbers as they are, any other value as NaN, which equals
// nothing (neither the kind nor blank), as such a value compares.
using BoardCells = std::array<double, kBoardCells>;

double CellNumber(const ScriptValue& v) {
    const ScriptValueKind kind = v.Kind();
    const bool number = kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT32 || kind == VALUE_INT64;
    return number ? Num(v) : std::numeric_limits<double>::quiet_NaN();
}

// `direct` (when given) tells whether the cells were read straight from the
// grid, with no built-in's call (and so no report) on the way.
BoardCells ReadBoard(CInstance* self, CInstance* other, double player, bool* direct = nullptr) {
    const Local grid = TargetSlot(Int(Element(Global(G::BoardInstArr), player)), I::_Grid);
    BoardCells cells{};
    int32_t stride = 0;
    const ScriptValue* inPlace = GridCellsInPlace(grid, 5, 5, &stride);
    if (direct != nullptr) *direct = inPlace != nullptr;
    if (inPlace != nullptr) {
        for (int32_t c = 0; c < kBoardCells; ++c) cells[c] = CellNumber(inPlace[c % 5 + c / 5 * stride]);
        return cells;
    }
    for (int32_t c = 0; c < kBoardCells; ++c) {
        Local holder;
        cells[c] = CellNumber(GridCell(B::ds_grid_get, self, other, grid, c % 5, c / 5, holder));
    }
    return cells;
}

// The cells (bit c for CellIndex c) whose value equals a given one.
uint32_t CellsEqualTo(const BoardCells& cells, double value) {
    // Eq(a, b) is |a - b| <= epsilon (NaN equal to nothing), written so the loop has no branch.
    const double epsilon = g_MathEpsilon;
    uint32_t bits = 0;
    for (int32_t c = 0; c < kBoardCells; ++c) bits |= static_cast<uint32_t>(std::fabs(cells[c] - value) <= epsilon) << c;
    return bits;
}

// The cells holding each of the kinds 0 .. count - 1 (count at most
// kMostKindsAtOnce), as CellsEqualTo would give them kind by kind: with an
// epsilon under 0.25 a cell equals at most one whole number, the one
// v + 0.5 truncates to. False (nothing found) for a larger epsilon.
constexpr int32_t kMostKindsAtOnce = 32;

bool CellsByKind(const BoardCells& cells, int32_t count, std::array<uint32_t, kMostKindsAtOnce>* byKind) {
    const double epsilon = g_MathEpsilon;
    if (!(epsilon < 0.25)) return false;
    for (int32_t c = 0; c < kBoardCells; ++c) {
        const double v = cells[c];
        if (!(v > -0.5 && v < count)) continue;  // NaN included
        const int32_t nearest = static_cast<int32_t>(v + 0.5);
        if (nearest < count && std::fabs(v - nearest) <= epsilon) (*byKind)[static_cast<size_t>(nearest)] |= 1u << c;
    }
    return true;
}

// Where each cell lies on the lines: for CellIndex c, each line through it
// (numbered direction * 5 + k) and its position i on that line.
constexpr int32_t kAllLines = kDirections * kLines;
constexpr int32_t kMostLinesPerCell = 4;  // its row, its column and a diagonal of each direction

struct CellPlaces {
    int32_t count[kBoardCells];
    int32_t line[kBoardCells][kMostLinesPerCell];
    int32_t position[kBoardCells][kMostLinesPerCell];
};

constexpr CellPlaces MakeCellPlaces() {
    CellPlaces p{};
    for (int32_t d = 0; d < kDirections; ++d)
        for (int32_t k = 0; k < kLines; ++k)
            for (int32_t i = 0; i < kCellsPerLine; ++i) {
                const int32_t c = kLineCells.cell[d][k][i];
                if (c == kOffBoard) continue;
                p.line[c][p.count[c]] = d * kLines + k;
                p.position[c][p.count[c]] = i;
                ++p.count[c];
            }
    return p;
}

constexpr CellPlaces kCellPlaces = MakeCellPlaces();

// Line masks, by line (direction * 5 + k).
using LineMasks = std::array<int32_t, kAllLines>;

// Each direction's lines laid out over a board row: for row r and the row's
// cells given as 5 bits (bit x for column x), bit 5k + i for each of those
// cells that lies at position i of line k of the direction.
struct RowLayouts {
    uint32_t bits[kDirections][5][32];
};

constexpr RowLayouts MakeRowLayouts() {
    RowLayouts layouts{};
    for (int32_t r = 0; r < 5; ++r)
        for (uint32_t pattern = 0; pattern < 32; ++pattern)
            for (int32_t x = 0; x < 5; ++x) {
                if ((pattern & (1u << x)) == 0) continue;
                const int32_t c = x + 5 * r;
                for (int32_t n = 0; n < kCellPlaces.count[c]; ++n) {
                    const int32_t line = kCellPlaces.line[c][n];
                    layouts.bits[line / kLines][r][pattern] |= 1u << (line % kLines * 5 + kCellPlaces.position[c][n]);
                }
            }
    return layouts;
}

constexpr RowLayouts kRowLayouts = MakeRowLayouts();

// The bits the given cells (bit c for CellIndex c) add to the masks of their
// lines: 2^(i + shift) for a cell at position i.
LineMasks MaskBits(uint32_t cells, int32_t shift) {
    LineMasks masks{};
    for (int32_t d = 0; d < kDirections; ++d) {
        uint32_t laid = 0;
        for (int32_t r = 0; r < 5; ++r) laid |= kRowLayouts.bits[d][r][(cells >> (5 * r)) & 31];
        for (int32_t k = 0; k < kLines; ++k) masks[d * kLines + k] = static_cast<int32_t>((laid >> (5 * k)) & 31) << shift;
    }
    return masks;
}

// The masks of all lines for one kind: cell i of a line adds 2^i when it holds
// the kind, otherwise 2^(5+i) when it is blank; a diagonal position off the
// board (none) adds nothing. `blankBits` are the blank cells' bits: a blank
// cell holds no kind (-1 and the kinds lie at least 1 apart), so they serve
// every kind, unless an epsilon of 1 or more makes a cell equal to both.
LineMasks MasksFor(uint32_t holds, uint32_t blankCells, const LineMasks& blankBits) {
    LineMasks masks = MaskBits(holds, 0);
    if ((holds & blankCells) != 0) {
        const LineMasks blanks = MaskBits(blankCells & ~holds, 5);
        for (int32_t line = 0; line < kAllLines; ++line) masks[line] |= blanks[line];
    } else {
        for (int32_t line = 0; line < kAllLines; ++line) masks[line] |= blankBits[line];
    }
    return masks;
}

// GetGrade depends on its three arguments (and the math epsilon its
// comparisons use) alone, and a scoring grades every line with one minimum
// grade and flag: so the grades of all 1,024 masks for such a pair are worked
// out once, by Rules_Grade itself, and then looked up.
constexpr int32_t kMasks = 1024;

struct GradeTable {
    bool ready = false;
    double minGrade = 0, evalFlag = 0, epsilon = 0;
    std::array<double, kMasks> grade{};
    std::array<bool, kMasks> qualifies{};  // Ge(grade, minGrade)
};

const GradeTable& GradesFor(double minGrade, double evalFlag) {
    static std::array<GradeTable, 8> tables;
    static size_t next = 0;
    for (const GradeTable& t : tables)
        if (t.ready && t.minGrade == minGrade && t.evalFlag == evalFlag && t.epsilon == g_MathEpsilon) return t;
    GradeTable& t = tables[next];
    next = (next + 1) % tables.size();
    t.ready = true;
    t.minGrade = minGrade;
    t.evalFlag = evalFlag;
    t.epsilon = g_MathEpsilon;
    for (int32_t mask = 0; mask < kMasks; ++mask) {
        t.grade[mask] = Rules_Grade(mask, minGrade, evalFlag);
        t.qualifies[mask] = Ge(t.grade[mask], minGrade);
    }
    return t;
}

// The entries of StatLine and StatMask a scoring leaves, by line: kept here
// while it runs (nothing reads them meanwhile) and written when it ends.
using Records = Rules_LineRecords;
static_assert(kAllLines == kRulesLines);

// Writes the qualifying lines' entries; with `all`, every other entry as 0 too.
void WriteRecords(const Records& records, bool all) {
    const Var statLine = Global(G::StatLine), statMask = Global(G::StatMask);
    for (int32_t d = 0; d < kDirections; ++d) {
        const int32_t first = d * kLines;
        if (all) {
            SetElements(statLine, At(d, 0), &records.grade[first], kLines);
            SetElements(statMask, At(d, 0), &records.mask[first], kLines);
            continue;
        }
        for (int32_t k = 0; k < kLines; ++k) {
            if (!records.qualified[first + k]) continue;
            SetElement(statLine, At(d, k), records.grade[first + k]);
            SetElement(statMask, At(d, k), records.mask[first + k]);
        }
    }
}

// The sum of the qualifying grades of the five lines of one direction for one
// kind; each qualifying line is recorded (a later kind's replacing an earlier one's).
double DirectionScore(int32_t direction, const LineMasks& masks, const GradeTable& grades, Records* records) {
    double sum = 0;
    for (int32_t k = 0; k < kLines; ++k) {
        const int32_t line = direction * kLines + k;
        const int32_t mask = masks[line];
        const double grade = grades.grade[mask];
        if (grades.qualifies[mask]) {
            sum += grade;
            records->grade[line] = grade;
            records->mask[line] = mask;
            records->qualified[line] = true;
        }
    }
    return sum;
}

// A direction script: (player, kind, minGrade, evalFlag).
double DirectionScript(int32_t direction, CInstance* self, CInstance* other, int32_t argc, ScriptValue** args) {
    const BoardCells cells = ReadBoard(self, other, Num(ARG(0)));
    const uint32_t blankCells = CellsEqualTo(cells, kBlank);
    const LineMasks masks = MasksFor(CellsEqualTo(cells, Num(ARG(1))), blankCells, MaskBits(blankCells, 5));
    Records records;
    const double sum = DirectionScore(direction, masks, GradesFor(Num(ARG(2)), Num(ARG(3))), &records);
    WriteRecords(records, false);
    return sum;
}

}  // namespace

double Rules_Grade(double maskValue, double minGrade, double evalFlag) {
    const int64_t mask = static_cast<int64_t>(maskValue);
    const bool evaluating = Cond(evalFlag);
    const bool evalAtLeast1 = Int(evalFlag) >= 1;  // the four-in-a-row bonuses test it as a whole number
    auto h = [mask](int32_t i) { return (mask & (int64_t{1} << i)) != 0; };
    auto b = [mask](int32_t i) { return (mask & (int64_t{1} << (5 + i))) != 0; };

    // 1. to 5.
    if (mask == 0) return 0;
    if ((mask & 31) == 31) return 500;
    if (h(0) && h(1) && h(2) && h(3)) return evalAtLeast1 && b(4) ? 312.5 : 250;
    if (h(1) && h(2) && h(3) && h(4)) return evalAtLeast1 && b(0) ? 312.5 : 250;
    if (Ge(minGrade, 250)) return 0;
    // 6. to 8.: runs of three.
    if (h(0) && h(1) && h(2)) {
        double g = 100;
        if (evaluating && b(3)) g = b(4) ? 150 : 125;
        return g;
    }
    if (h(1) && h(2) && h(3)) {
        double g = 100;
        if (evaluating) {
            if (b(0)) g = 125;
            if (b(4)) g += 25;
            if (b(0) && b(4)) g += 50;
        }
        return g;
    }
    if (h(2) && h(3) && h(4)) {
        double g = 100;
        if (evaluating && b(1)) g = b(0) ? 150 : 125;
        return g;
    }
    // 9. and 10.
    if (Ge(minGrade, 100)) return 0;
    if (h(0) && h(1) && h(3) && h(4) && b(2)) return evaluating ? 250 : 0;
    // 11. Runs of two: only the first pair present is graded.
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
    // 12.
    if (s == 0) return 0;
    return evaluating ? s + 32 : 32;
}

namespace {

// Step 2 of a scoring (every active kind, each direction in turn) on the given cells.
double ScoreCells(const BoardCells& cells, double evalFlag, double minGrade, Records* records) {
    const uint32_t blankCells = CellsEqualTo(cells, kBlank);
    const LineMasks blankBits = MaskBits(blankCells, 5);
    const GradeTable& grades = GradesFor(minGrade, evalFlag);
    double total = 0;
    // Nothing writes the number of kinds while a scoring runs: read once (a real compared inline).
    const ScriptValue& kinds = ValueOf(Global(G::GAME_ACTIVE_TOKENS));
    const bool realKinds = kinds.Kind() == VALUE_REAL;
    auto more = [&](double t) { return realKinds ? Compare(t, kinds.real) == -1 : Lt(t, kinds); };
    // The kinds' cells, found in one pass over the board where that gives the same.
    std::array<uint32_t, kMostKindsAtOnce> byKind{};
    int32_t count = 0;
    while (count <= kMostKindsAtOnce && more(count)) ++count;
    const bool sorted = count <= kMostKindsAtOnce && CellsByKind(cells, count, &byKind);
    int32_t n = 0;
    for (double t = 0; more(t); t += 1, ++n) {
        const LineMasks masks = MasksFor(sorted ? byKind[n] : CellsEqualTo(cells, t), blankCells, blankBits);
        for (int32_t d = 0; d < kDirections; ++d) total += DirectionScore(d, masks, grades, records);
    }
    return total;
}

}  // namespace

double Rules_TotalScore(CInstance* self, CInstance* other, double player, double evalFlag, double minGrade) {
    // 1. Both records start cleared (they are written at the end, at once).
    Records records;
    // 2.
    const double total = ScoreCells(ReadBoard(self, other, player), evalFlag, minGrade, &records);
    WriteRecords(records, true);
    // 3.
    return total;
}

bool Rules_ReadTrialBoard(CInstance* self, CInstance* other, double player, Rules_TrialBoard* board) {
    bool direct = false;
    const BoardCells cells = ReadBoard(self, other, player, &direct);
    std::copy(cells.begin(), cells.end(), board->cells.begin());
    board->pending = false;
    return direct;
}

double Rules_TrialScore(Rules_TrialBoard* board, int32_t cell, double token, double evalFlag, double minGrade) {
    BoardCells cells;
    std::copy(board->cells.begin(), board->cells.end(), cells.begin());
    cells[static_cast<size_t>(cell)] = token;
    board->records = Records{};
    board->pending = true;
    return ScoreCells(cells, evalFlag, minGrade, &board->records);
}

void Rules_WriteTrialRecords(Rules_TrialBoard* board) {
    if (board->pending) WriteRecords(board->records, true);
    board->pending = false;
}

ScriptValue* pfl_Script_GetGrade(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetGrade");
    return Return(result, Rules_Grade(Num(ARG(0)), Num(ARG(1)), Num(ARG(2))));
}

ScriptValue* pfl_Script_GetHorizScore(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetHorizScore");
    return Return(result, DirectionScript(kRows, self, other, argc, args));
}

ScriptValue* pfl_Script_GetVertScore(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                     ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetVertScore");
    return Return(result, DirectionScript(kColumns, self, other, argc, args));
}

ScriptValue* pfl_Script_GetDiag1Score(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetDiag1Score");
    return Return(result, DirectionScript(kDiagonal1, self, other, argc, args));
}

ScriptValue* pfl_Script_GetDiag2Score(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetDiag2Score");
    return Return(result, DirectionScript(kDiagonal2, self, other, argc, args));
}

// GetTotalScore(player, evalFlag, minGrade): note the order, evalFlag before minGrade.
ScriptValue* pfl_Script_GetTotalScore(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                      ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetTotalScore");
    return Return(result, Rules_TotalScore(self, other, Num(ARG(0)), Num(ARG(1)), Num(ARG(2))));
}
