/*
 * Stores a two-dimensional array of script values and carries out the bulk work on it: resizing,
 * arithmetic, totals, searches, sorting and shuffling. Rectangle and disk methods pass a small
 * visitor to ForRegion or ForDisk, which clip the shape to the grid and stop as soon as the
 * visitor returns false. Queries gather their answer in Sum, Extreme or Search and store it in the
 * result afterwards. m_cells, m_width and m_height have to change together, since every index is
 * worked out from the width.
 */
#include "Files/Support/Support_DsGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Operators.h"
#include "Files/Support/Support_DsValues.h"
#include "Platform/Console.h"
#include "Platform/Random.h"

namespace {

// Widened before multiplying: 70000 x 70000 is 4900000000, which does not fit in 32 bits. A side
// that is zero or negative gives 0, matching a null m_cells.
int64_t CellCount(int32_t width, int32_t height) {
    return width > 0 && height > 0 ? static_cast<int64_t>(width) * height : 0;
}

// A real bound clamped into [lo, hi] before it becomes an integer.
int32_t ClampToInt(double d, int32_t lo, int32_t hi) {
    // Both tests come before the cast because converting a double outside the int32_t range is
    // undefined. NaN would fail both tests, so ForDisk turns NaN arguments away first.
    if (d <= lo) return lo;
    if (d >= hi) return hi;
    return static_cast<int32_t>(d);
}

// Stands in for a missing text, so that strcmp and the joining code never get a null pointer.
const char* CellTextOrEmpty(const ScriptValue* v) {
    const char* text = ScriptValue_GetText(v);
    return text != nullptr ? text : "";
}

// Running state of GetMax / GetMin.
struct Extreme {
    // Points at a cell of the grid rather than holding a copy, so the grid must not change until
    // Into has stored it.
    const ScriptValue* candidate = nullptr;
    int32_t sign;  // 1 greatest, -1 least

    void Offer(const ScriptValue* cell) {
        if (candidate == nullptr) {
            candidate = cell;
            return;
        }
        // The first cell visited fixes the kind: for "a", 5, "b" the greatest is "b" and the 5 is
        // passed over.
        if (cell->kind != candidate->kind) return;
        int c = 0;
        if (cell->kind == VALUE_REAL) {
            c = cell->real > candidate->real ? 1 : (cell->real < candidate->real ? -1 : 0);
        } else if (cell->kind == VALUE_STRING) {
            const int s = std::strcmp(CellTextOrEmpty(cell), CellTextOrEmpty(candidate));
            c = s > 0 ? 1 : (s < 0 ? -1 : 0);
        }
        // A tie gives c = 0, which never equals sign, so the cell visited first is kept. Kinds
        // other than real and text always tie, and their first cell wins.
        if (c == sign) candidate = cell;
    }
    void Into(ScriptValue* result) const {
        if (candidate != nullptr) DsValue_Store(result, candidate);
    }
};

// Running state of GetSum / GetMean.
struct Sum {
    double total = 0.0;
    int32_t count = 0;
    void Offer(const ScriptValue* cell) {
        // Skipped cells do not count either: 2, "x", 4 gives a total of 6 and a count of 2, so the
        // mean is 3.
        if (cell->kind != VALUE_REAL) return;
        total += cell->real;
        ++count;
    }
};

}  // namespace

// ---------------------------------------------------------------- visiting

template <typename Visit>
void CDS_Grid::ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) const {
    // Orders the corners, then clips them. On a grid 5 wide, x1 = 7 and x2 = -2 give columns 0 to
    // 4, while 6 to 9 give xa = 6 and xb = 4, an empty loop. An empty grid ends at -1, so GetCell
    // is never reached without cells.
    const int32_t xa = std::max(0, std::min(x1, x2));
    const int32_t xb = std::min(m_width - 1, std::max(x1, x2));
    const int32_t ya = std::max(0, std::min(y1, y2));
    const int32_t yb = std::min(m_height - 1, std::max(y1, y2));
    for (int32_t x = xa; x <= xb; ++x)
        for (int32_t y = ya; y <= yb; ++y)
            if (!visit(x, y, GetCell(x, y))) return;
}

template <typename Visit>
void CDS_Grid::ForDisk(double xm, double ym, double r, Visit visit) const {
    if (std::isnan(xm) || std::isnan(ym) || std::isnan(r) || m_cells == nullptr) return;
    // The clamp to -1..m_width keeps one step outside on each side, so a disk wholly off the grid
    // still gives an empty range: xb is -1 on the left, and xa is m_width on the right.
    const int32_t xa = std::max(0, ClampToInt(std::floor(xm - r), -1, m_width));
    const int32_t xb = std::min(m_width - 1, ClampToInt(std::ceil(xm + r), -1, m_width));
    const int32_t ya = std::max(0, ClampToInt(std::floor(ym - r), -1, m_height));
    const int32_t yb = std::min(m_height - 1, ClampToInt(std::ceil(ym + r), -1, m_height));
    const double r2 = r * r;
    for (int32_t x = xa; x <= xb; ++x)
        for (int32_t y = ya; y <= yb; ++y) {
            const double dx = x - xm, dy = y - ym;
            // The edge belongs to the disk: with centre (2, 2) and r = 1, cell (2, 3) has a
            // squared distance of 1 and is visited, while (3, 3) has 2 and is not.
            if (r2 >= dx * dx + dy * dy && !visit(x, y, GetCell(x, y))) return;
        }
}

// ---------------------------------------------------------------- size

CDS_Grid::CDS_Grid(int32_t width, int32_t height) { SetSize(width, height); }

// Setting an empty size releases the cells and frees the array.
CDS_Grid::~CDS_Grid() { SetSize(0, 0); }

void CDS_Grid::SetSize(int32_t width, int32_t height) {
    const int64_t old = CellCount(m_width, m_height);
    // The cells are released while the old array still exists and the old size is still known;
    // freeing the memory first would lose what they refer to.
    DsValues_Release(m_cells, 0, static_cast<int32_t>(old));
    MemoryManager_Free(m_cells);
    m_cells = nullptr;
    const int64_t cells = CellCount(width, height);
    // Nothing here fills the new cells, so their starting value of real 0 has to come from the
    // memory MEM_ALLOC hands out.
    if (cells > 0) m_cells = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(cells)));
    // The size is stored as given, even when it is not positive; InBounds is then false for each
    // cell and the visiting loops do not run.
    m_width = width;
    m_height = height;
}

// Builds the new array beside the old one and copies the shared corner before the old one is
// released.
void CDS_Grid::Resize(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return;
    auto* cells = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(CellCount(width, height))));
    const int32_t keepW = std::min(width, std::max(m_width, 0));
    const int32_t keepH = std::min(height, std::max(m_height, 0));
    // A kept cell changes its index when the width changes: (1, 2) moves from 1 + 2 * 3 = 7 to 1 +
    // 2 * 5 = 11 when a width of 3 becomes 5.
    for (int32_t y = 0; y < keepH; ++y)
        for (int32_t x = 0; x < keepW; ++x) DsValue_Store(&cells[x + y * width], GetCell(x, y));
    // Only after the copying, as this releases the old cells. It also zeroes the size fields, so
    // they are set after it.
    SetSize(0, 0);
    m_cells = cells;
    m_width = width;
    m_height = height;
}

void CDS_Grid::Copy(const CDS_Grid* source) {
    // Copying a grid onto itself has to stop here, because SetSize would release the very cells to
    // be copied.
    if (source == this || source == nullptr) return;
    SetSize(source->m_width, source->m_height);
    const int64_t cells = CellCount(m_width, m_height);
    for (int64_t i = 0; i < cells; ++i) DsValue_Store(&m_cells[i], &source->m_cells[i]);
}

void CDS_Grid::Clear(const ScriptValue* value) {
    const int64_t cells = CellCount(m_width, m_height);
    for (int64_t i = 0; i < cells; ++i) DsValue_Store(&m_cells[i], value);
}

// ---------------------------------------------------------------- cells

void CDS_Grid::SetCell(int32_t x, int32_t y, const ScriptValue* value) { DsValue_Store(GetCell(x, y), value); }

// Changes one cell in place; every region, disk and grid-to-grid operation ends here. An op
// outside the three known ones leaves the cell as it is.
void CDS_Grid::CellOp(int32_t op, ScriptValue* cell, const ScriptValue* value) {
    switch (op) {
        case DS_GRID_SET:
            DsValue_Store(cell, value);
            break;
        case DS_GRID_ADD:
            if (cell->kind == VALUE_REAL && value->kind == VALUE_REAL) {
                cell->real += value->real;
            } else if (cell->kind == VALUE_STRING && value->kind == VALUE_STRING) {
                // The joined text is kept whole, however long.
                char* joined = VM_ConcatText(CellTextOrEmpty(cell), CellTextOrEmpty(value));
                // The joined text is complete before the cell is overwritten, so value may be the
                // same cell.
                ScriptValue_SetString(cell, joined);
                MemoryManager_Free(joined);
            } else {
                // Mixed kinds replace instead of adding: 5 plus "a" leaves "a".
                DsValue_Store(cell, value);
            }
            break;
        case DS_GRID_MULTIPLY:
            if (cell->kind == VALUE_REAL && value->kind == VALUE_REAL) cell->real *= value->real;
            break;
        default:
            break;
    }
}

void CDS_Grid::CheckedCellOp(int32_t gridId, int32_t op, int32_t x, int32_t y, const ScriptValue* value) {
    // gridId serves only the message; the bounds are those of this grid.
    if (!InBounds(x, y)) {
        OutputConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridId, x, y,
                              m_width, m_height);
        return;
    }
    CellOp(op, GetCell(x, y), value);
}

void CDS_Grid::RegionOp(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value) {
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, ScriptValue* cell) {
        CellOp(op, cell, value);
        return true;
    });
}

void CDS_Grid::DiskOp(int32_t op, double xm, double ym, double r, const ScriptValue* value) {
    ForDisk(xm, ym, r, [&](int32_t, int32_t, ScriptValue* cell) {
        CellOp(op, cell, value);
        return true;
    });
}

void CDS_Grid::GridRegionOp(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t xpos, int32_t ypos) {
    if (source == nullptr || source->m_cells == nullptr || m_cells == nullptr) return;
    // 64-bit, so that subtracting a far negative xpos or ypos below cannot overflow.
    int64_t sx0 = std::max(0, std::min(x1, x2));
    int64_t sx1 = std::min(source->m_width - 1, std::max(x1, x2));
    int64_t sy0 = std::max(0, std::min(y1, y2));
    int64_t sy1 = std::min(source->m_height - 1, std::max(y1, y2));
    int64_t dx0 = xpos, dy0 = ypos;
    // Source columns and rows that would land left of or above the grid are dropped.
    if (dx0 < 0) {
        // With source columns 0 to 4 and xpos = -2, sx0 becomes 2 and dx0 becomes 0, so columns 2
        // to 4 land on 0 to 2.
        sx0 -= dx0;
        dx0 = 0;
    }
    if (dy0 < 0) {
        sy0 -= dy0;
        dy0 = 0;
    }
    // ... and those that would land past its right or bottom edge.
    sx1 = std::min(sx1, sx0 + (m_width - 1 - dx0));
    // Uses sy0 and dy0 as already shifted above, so the order of these steps matters. With a
    // height of 4, dy0 = 2 and sy0 = 0, the last source row is at most 0 + (4 - 1 - 2) = 1.
    sy1 = std::min(sy1, sy0 + (m_height - 1 - dy0));
    if (sx0 > sx1 || sy0 > sy1) return;
    // Copy away from the destination, as a memory move does.
    const bool xDown = sx0 < dx0;
    // Each axis has its own direction. When columns 0 to 2 move to 1 within one grid, they are
    // visited as 2, 1, 0, so column 1 is read before column 0 is written over it.
    const bool yDown = sy0 < dy0;
    for (int64_t i = 0; i <= sx1 - sx0; ++i) {
        const int64_t x = xDown ? sx1 - i : sx0 + i;
        for (int64_t j = 0; j <= sy1 - sy0; ++j) {
            const int64_t y = yDown ? sy1 - j : sy0 + j;
            const int64_t dx = dx0 + x - sx0, dy = dy0 + y - sy0;
            // GetCell checks nothing, so both positions are tested before it is called.
            if (x < 0 || x >= source->m_width || y < 0 || y >= source->m_height) continue;
            if (dx < 0 || dx >= m_width || dy < 0 || dy >= m_height) continue;
            CellOp(op, GetCell(static_cast<int32_t>(dx), static_cast<int32_t>(dy)),
                   source->GetCell(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        }
    }
}

// ---------------------------------------------------------------- queries

void CDS_Grid::GetSum(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Sum sum;
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, const ScriptValue* cell) { sum.Offer(cell); return true; });
    ScriptValue_SetReal(result, sum.total);
}

void CDS_Grid::GetMean(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Sum sum;
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, const ScriptValue* cell) { sum.Offer(cell); return true; });
    // Without a real cell the mean is 0, not the NaN that 0.0 / 0 would give.
    ScriptValue_SetReal(result, sum.count > 0 ? sum.total / sum.count : 0.0);
}

void CDS_Grid::GetDiskSum(ScriptValue* result, double xm, double ym, double r) const {
    Sum sum;
    ForDisk(xm, ym, r, [&](int32_t, int32_t, const ScriptValue* cell) { sum.Offer(cell); return true; });
    ScriptValue_SetReal(result, sum.total);
}

void CDS_Grid::GetDiskMean(ScriptValue* result, double xm, double ym, double r) const {
    Sum sum;
    ForDisk(xm, ym, r, [&](int32_t, int32_t, const ScriptValue* cell) { sum.Offer(cell); return true; });
    ScriptValue_SetReal(result, sum.count > 0 ? sum.total / sum.count : 0.0);
}

void CDS_Grid::GetMax(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Extreme e{nullptr, 1};
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, const ScriptValue* cell) { e.Offer(cell); return true; });
    e.Into(result);
}

void CDS_Grid::GetMin(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Extreme e{nullptr, -1};
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, const ScriptValue* cell) { e.Offer(cell); return true; });
    e.Into(result);
}

void CDS_Grid::GetDiskMax(ScriptValue* result, double xm, double ym, double r) const {
    Extreme e{nullptr, 1};
    ForDisk(xm, ym, r, [&](int32_t, int32_t, const ScriptValue* cell) { e.Offer(cell); return true; });
    e.Into(result);
}

void CDS_Grid::GetDiskMin(ScriptValue* result, double xm, double ym, double r) const {
    Extreme e{nullptr, -1};
    ForDisk(xm, ym, r, [&](int32_t, int32_t, const ScriptValue* cell) { e.Offer(cell); return true; });
    e.Into(result);
}

namespace {

// 0: exists, 1: x, 2: y.
enum SearchAnswer { kAnswerExists, kAnswerX, kAnswerY };

// Looks for the first matching cell and keeps one fact about it. X and Y searches with the same
// arguments on an unchanged grid describe the same cell, as both take the first match in visiting
// order: with matches at (0, 3) and (1, 0) they give 0 and 3.
struct Search {
    const ScriptValue* value;
    SearchAnswer answer;
    double found;

    // found starts as the answer for no match: 0 for existence, -1 for a coordinate, since 0 is a
    // valid coordinate.
    explicit Search(const ScriptValue* v, SearchAnswer a) : value(v), answer(a), found(a == kAnswerExists ? 0.0 : -1.0) {}
    bool Visit(int32_t x, int32_t y, const ScriptValue* cell) {
        if (ScriptValue_Compare(cell, value, g_DsPrecision) != 0) return true;
        found = answer == kAnswerExists ? 1.0 : (answer == kAnswerX ? x : y);
        // False ends the visit, so a later match cannot replace this one.
        return false;
    }
};

}  // namespace

// Defines one search method over a rectangle; the three uses differ only in the fact they ask
// Search for.
#define DS_GRID_REGION_SEARCH(Name, Answer)                                                                       \
    void CDS_Grid::Name(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,                      \
                        const ScriptValue* value) const {                                                        \
        Search s(value, Answer);                                                                                  \
        ForRegion(x1, y1, x2, y2, [&](int32_t x, int32_t y, const ScriptValue* cell) { return s.Visit(x, y, cell); }); \
        ScriptValue_SetReal(result, s.found);                                                                     \
    }
// The same for a disk, with ForDisk doing the visiting.
#define DS_GRID_DISK_SEARCH(Name, Answer)                                                                          \
    void CDS_Grid::Name(ScriptValue* result, double xm, double ym, double r, const ScriptValue* value) const {      \
        Search s(value, Answer);                                                                                   \
        ForDisk(xm, ym, r, [&](int32_t x, int32_t y, const ScriptValue* cell) { return s.Visit(x, y, cell); });    \
        ScriptValue_SetReal(result, s.found);                                                                      \
    }

DS_GRID_REGION_SEARCH(ValueExists, kAnswerExists)
DS_GRID_REGION_SEARCH(ValueX, kAnswerX)
DS_GRID_REGION_SEARCH(ValueY, kAnswerY)
DS_GRID_DISK_SEARCH(ValueDiskExists, kAnswerExists)
DS_GRID_DISK_SEARCH(ValueDiskX, kAnswerX)
DS_GRID_DISK_SEARCH(ValueDiskY, kAnswerY)

#undef DS_GRID_REGION_SEARCH
#undef DS_GRID_DISK_SEARCH

// ---------------------------------------------------------------- reordering

namespace {

// Ascending rank: texts (a missing text first), other non-real kinds, reals (NaN last).
int32_t SortRank(const ScriptValue* v) {
    // A missing text has a rank of its own, so two values of rank 1 both have a text that strcmp
    // can read.
    if (v->kind == VALUE_STRING) return ScriptValue_GetText(v) == nullptr ? 0 : 1;
    if (v->kind != VALUE_REAL) return 2;
    // NaN compares false with every number, so among the reals it would seem equal to all of them
    // and upset the order; a separate rank puts it after them.
    return std::isnan(v->real) ? 4 : 3;
}

}  // namespace

bool DsGrid_SortLess(const ScriptValue* a, const ScriptValue* b) {
    const int32_t ra = SortRank(a), rb = SortRank(b);
    // Different ranks decide at once, so the cases below compare two values of the same rank.
    if (ra != rb) return ra < rb;
    switch (ra) {
        case 1: return std::strcmp(ScriptValue_GetText(a), ScriptValue_GetText(b)) < 0;
        case 2: return a->kind < b->kind;
        case 3: return a->real < b->real;
        // Ranks 0 and 4: two missing texts, or two NaNs, are equal.
        default: return false;
    }
}

int32_t DsGrid_SortCompare(const ScriptValue* a, const ScriptValue* b) {
    // Comparing with a tolerance can make a equal to b and b equal to c without a being equal to
    // c, so this function must not be given to std::sort as its order; DsGrid_SortLess compares
    // reals exactly.
    if (SortRank(a) == 3 && SortRank(b) == 3) return ScriptValue_Compare(a, b, g_DsPrecision);
    if (DsGrid_SortLess(a, b)) return -1;
    // The second call, with the arguments swapped, tells greater from equal.
    return DsGrid_SortLess(b, a) ? 1 : 0;
}

void CDS_Grid::Sort(int32_t column, bool ascending) {
    // A valid column and at least two rows also mean that m_cells is not null.
    if (column < 0 || column >= m_width || m_height < 2) return;
    const int32_t sign = ascending ? 1 : -1;
    // Works out the order as row numbers before a cell moves: column values 3, 1, 2 ascending give
    // rows 1, 2, 0. Descending negates the comparison rather than reversing the list, which would
    // turn equal rows around.
    const std::vector<int32_t> rows = DsValues_StableOrder(m_height, [&](int32_t ya, int32_t yb) {
        return sign * DsGrid_SortCompare(GetCell(column, ya), GetCell(column, yb));
    });
    // Rows move as they are: the cells' bytes change places, no references change.
    std::vector<ScriptValue> old(m_cells, m_cells + CellCount(m_width, m_height));
    // Row y takes the whole old row rows[y], so the other columns follow the sorted one. It reads
    // from the copy because that row of m_cells may already be overwritten.
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(static_cast<void*>(&m_cells[y * m_width]), &old[static_cast<size_t>(rows[static_cast<size_t>(y)]) * m_width],
                    sizeof(ScriptValue) * static_cast<size_t>(m_width));
}

void CDS_Grid::Shuffle() {
    // A 3 x 2 grid gets 48 swaps. An empty grid gets 0, so Random_Int is never asked for a number
    // from an empty range.
    const int64_t swaps = 8 * CellCount(m_width, m_height);
    for (int64_t i = 1; i <= swaps; ++i) {
        // The four draws are separate statements to fix their order; changing it would give
        // another shuffle from the same random sequence.
        const int32_t x1 = static_cast<int32_t>(Random_Int(m_width));
        const int32_t x2 = static_cast<int32_t>(Random_Int(m_width));
        const int32_t y1 = static_cast<int32_t>(Random_Int(m_height));
        const int32_t y2 = static_cast<int32_t>(Random_Int(m_height));
        // Drawing the same cell twice does nothing but still counts as one of the swaps.
        if (x1 != x2 || y1 != y2) std::swap(*GetCell(x1, y1), *GetCell(x2, y2));
    }
}
