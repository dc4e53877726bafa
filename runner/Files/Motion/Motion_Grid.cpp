/*
 * Answers path requests by flooding outwards from the start cell and then walking the numbers back
 * from the goal. The cell table is both map and scratch space: FindPath writes distances into free
 * cells, BuildPath reads them, and FindPath then sets them back to free, so these steps have to
 * stay in that order. Cells waiting to be expanded sit in one ring buffer shared by the grids,
 * which a search empties before use.
 */
#include "Files/Motion/Motion_Grid.h"

#include <algorithm>
#include <vector>

#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Path/Path_Class.h"

namespace {

// Has to be a power of two, since indices wrap with a bit mask of size - 1 and doubling keeps that
// property: with 4096 slots, 4095 + 1 masks to 0.
constexpr int32_t kQueueFirstCapacity = 4096;
constexpr float kPointSpeed = 100.0f;
constexpr int32_t kOutside = -2;

// One ring buffer of cell indices for every grid's flood: full when the slot
// after the tail is the head; it doubles then, the waiting entries moved to
// the start of the new buffer oldest first.
struct SearchQueue {
    std::vector<int32_t> items;
    int32_t head = 0, tail = 0, count = 0;

    // Keeps a buffer that an earlier search has grown and resets just the indices. It has to run
    // before the first Push, as an empty vector has no slot to write.
    void Empty() {
        if (items.empty()) items.assign(kQueueFirstCapacity, 0);
        head = tail = count = 0;
    }
    int32_t Mask() const { return static_cast<int32_t>(items.size()) - 1; }
    void Push(int32_t cell) {
        // One slot stays unused, so that head == tail can stand for empty alone. Starting from
        // head 0, the 4096th push finds the tail at 4095, doubles the buffer to 8192 and then
        // writes slot 4095.
        if (((tail + 1) & Mask()) == head) Grow();
        items[static_cast<size_t>(tail)] = cell;
        tail = (tail + 1) & Mask();
        ++count;
    }
    int32_t Pop() {
        const int32_t cell = items[static_cast<size_t>(head)];
        head = (head + 1) & Mask();
        --count;
        return cell;
    }
    void Grow() {
        std::vector<int32_t> bigger(items.size() * 2);
        // Mask() still refers to the old size here, which the wrapped reads need; the swap has to
        // come after the loop.
        for (int32_t i = 0; i < count; ++i) bigger[static_cast<size_t>(i)] = items[static_cast<size_t>((head + i) & Mask())];
        items.swap(bigger);
        head = 0;
        tail = count;
    }
};

SearchQueue s_Queue;

// The neighbours of a cell in the order the flood and the walk back take them.
struct Offset {
    int32_t dx, dy;
};
constexpr Offset kStraight[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // left, right, up, down
// The flood's diagonals, each with the straight neighbours beside it (indices into kStraight).
struct Diagonal {
    Offset d;
    int32_t sideA, sideB;
};
// The side indices depend on the order of kStraight: for the step {-1, 1} they are 3 (down) and 0
// (left). Reordering kStraight alone would test the wrong cells.
constexpr Diagonal kFloodDiagonals[4] = {{{-1, 1}, 3, 0}, {{-1, -1}, 2, 0}, {{1, 1}, 3, 1}, {{1, -1}, 2, 1}};
constexpr Offset kWalkDiagonals[4] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

}  // namespace

int32_t MotionGrid_QueueCapacity() { return static_cast<int32_t>(s_Queue.items.size()); }

void MotionGrid_QueueFree() { s_Queue = SearchQueue{}; }

// Needs m_CellCount declared before m_Cells, because members are initialised in declaration order.
// The trailing () zeroes the table, which equals kGridCellFree; the 32-bit product relies on the
// caller's size limit.
CGrid::CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight)
    : m_Left(left),
      m_Top(top),
      m_CellWidth(cellWidth),
      m_CellHeight(cellHeight),
      m_Columns(columns),
      m_Rows(rows),
      m_CellCount(columns * rows),
      m_Cells(new int32_t[static_cast<size_t>(m_CellCount)]()) {}

CGrid::~CGrid() { delete[] m_Cells; }

void CGrid::ClearAll() { std::fill(m_Cells, m_Cells + m_CellCount, kGridCellFree); }

void CGrid::ClearCell(int32_t cx, int32_t cy) {
    if (At(cx, cy) != kOutside) m_Cells[Index(cx, cy)] = kGridCellFree;
}

void CGrid::AddCell(int32_t cx, int32_t cy) {
    if (At(cx, cy) != kOutside) m_Cells[Index(cx, cy)] = kGridCellForbidden;
}

int32_t CGrid::GetCell(int32_t cx, int32_t cy) const {
    const int32_t v = At(cx, cy);
    return v == kOutside ? kGridCellForbidden : v;
}

int32_t CGrid::At(int32_t cx, int32_t cy) const {
    if (cx < 0 || cy < 0 || cx >= m_Columns || cy >= m_Rows) return kOutside;
    return m_Cells[Index(cx, cy)];
}

// The right and bottom edges are outside: with m_Left 0 and 10 columns of 32 pixels, x = 319 is
// inside and 320 is not. Without rows nothing is inside, so FindPath returns before it divides by
// m_Rows.
bool CGrid::Inside(int64_t x, int64_t y) const {
    return x >= m_Left && x < m_Left + static_cast<int64_t>(m_CellWidth) * m_Columns && y >= m_Top &&
           y < m_Top + static_cast<int64_t>(m_CellHeight) * m_Rows;
}

namespace {

// The cells a span of pixels touches along one axis: first and last index,
// quotients truncated toward zero, the last at most count - 1, the first at least 0.
void SpanToCells(int64_t a, int64_t b, int32_t origin, int32_t size, int32_t count, int64_t* first, int64_t* last) {
    *first = std::max<int64_t>((std::min(a, b) - origin) / size, 0);
    *last = std::min<int64_t>((std::max(a, b) - origin) / size, count - 1);
}

}  // namespace

// A span beyond the grid's right or bottom edge, or a count of 0, gives a first index above the
// last, so nothing is written. With origin 0, size 32 and 10 columns, pixels 40 to 100 become
// columns 1 to 3.
void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    int64_t c0, c1, r0, r1;
    SpanToCells(x1, x2, m_Left, m_CellWidth, m_Columns, &c0, &c1);
    SpanToCells(y1, y2, m_Top, m_CellHeight, m_Rows, &r0, &r1);
    for (int64_t cx = c0; cx <= c1; ++cx)
        for (int64_t cy = r0; cy <= r1; ++cy) m_Cells[Index(static_cast<int32_t>(cx), static_cast<int32_t>(cy))] = value;
}

void CGrid::ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    SetRectangle(x1, y1, x2, y2, kGridCellFree);
}

void CGrid::AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    SetRectangle(x1, y1, x2, y2, kGridCellForbidden);
}

void CGrid::AddInstance(CInstance* instance, bool precise) {
    if (instance == nullptr) return;
    Instance_UpdateBoundingBox(instance);
    if (!precise) {
        SetRectangle(instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom,
                     kGridCellForbidden);
        return;
    }
    int64_t c0, c1, r0, r1;
    SpanToCells(instance->bbox_left, instance->bbox_right, m_Left, m_CellWidth, m_Columns, &c0, &c1);
    SpanToCells(instance->bbox_top, instance->bbox_bottom, m_Top, m_CellHeight, m_Rows, &r0, &r1);
    for (int64_t cx = c0; cx <= c1; ++cx) {
        for (int64_t cy = r0; cy <= r1; ++cy) {
            int32_t& cell = m_Cells[Index(static_cast<int32_t>(cx), static_cast<int32_t>(cy))];
            if (cell == kGridCellForbidden) continue;
            const double x1 = static_cast<double>(m_Left + cx * m_CellWidth);
            const double y1 = static_cast<double>(m_Top + cy * m_CellHeight);
            // The far corner is inclusive, hence the -1: a 32 pixel cell at 64 is tested from 64
            // to 95.
            if (instance->CollisionRectangle(x1, y1, x1 + m_CellWidth - 1, y1 + m_CellHeight - 1, true))
                cell = kGridCellForbidden;
        }
    }
}

bool CGrid::FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
    if (path == nullptr) return false;
    s_Queue.Empty();
    if (!Inside(xs, ys) || !Inside(xg, yg)) return false;
    const auto cellOf = [this](int32_t x, int32_t y) {
        return Index(static_cast<int32_t>((static_cast<int64_t>(x) - m_Left) / m_CellWidth),
                     static_cast<int32_t>((static_cast<int64_t>(y) - m_Top) / m_CellHeight));
    };
    const int32_t start = cellOf(xs, ys), goal = cellOf(xg, yg);
    if (m_Cells[start] == kGridCellForbidden || m_Cells[goal] == kGridCellForbidden) return false;

    // The start gets 1, not 0, since 0 means free and the flood would enter it again.
    m_Cells[start] = 1;
    s_Queue.Push(start);
    bool found = false;
    while (s_Queue.count > 0) {
        const int32_t cell = s_Queue.Pop();
        if (cell == goal) {
            found = true;
            break;
        }
        const int32_t x = cell / m_Rows, y = cell % m_Rows, w = m_Cells[cell] + 1;
        bool noted[4];
        // This snapshot is taken before any neighbour is numbered, because the straight loop below
        // overwrites these cells and the diagonal test still needs their earlier state. A side
        // cell that is forbidden, outside or already numbered counts as not free.
        for (int32_t i = 0; i < 4; ++i) noted[i] = At(x + kStraight[i].dx, y + kStraight[i].dy) == kGridCellFree;
        bool notedDiagonal[4] = {};
        if (diagonal)
            for (int32_t i = 0; i < 4; ++i)
                notedDiagonal[i] = At(x + kFloodDiagonals[i].d.dx, y + kFloodDiagonals[i].d.dy) == kGridCellFree;
        for (int32_t i = 0; i < 4; ++i) {
            if (!noted[i]) continue;
            const int32_t next = Index(x + kStraight[i].dx, y + kStraight[i].dy);
            // Numbering a cell when it is pushed, not when it is popped, keeps it from being
            // queued twice.
            m_Cells[next] = w;
            s_Queue.Push(next);
        }
        for (int32_t i = 0; i < 4; ++i) {
            const Diagonal& d = kFloodDiagonals[i];
            if (!notedDiagonal[i] || !noted[d.sideA] || !noted[d.sideB]) continue;
            const int32_t next = Index(x + d.d.dx, y + d.d.dy);
            m_Cells[next] = w;
            s_Queue.Push(next);
        }
    }
    if (found) BuildPath(path, xs, ys, xg, yg, goal, diagonal);
    // Runs whether or not the goal was found, and over the whole table, because cells still
    // waiting in the queue carry numbers too. Forbidden cells are negative and stay.
    for (int32_t i = 0; i < m_CellCount; ++i)
        if (m_Cells[i] > 0) m_Cells[i] = kGridCellFree;
    return found;
}

// Collects the points from goal to start and reverses them at the end. A goal numbered 4 gives the
// goal point, the centres of the cells numbered 3 and 2, and the start point; when both points
// share a cell, just the two exact points remain.
void CGrid::BuildPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, int32_t goal,
                      bool diagonal) const {
    std::vector<PathPoint> points;
    points.push_back(PathPoint{static_cast<float>(xg), static_cast<float>(yg), kPointSpeed});
    int32_t x = goal / m_Rows, y = goal % m_Rows;
    // Every move lowers the value by one, so the walk ends at the start (value 1).
    while (m_Cells[Index(x, y)] > 1) {
        const int32_t want = m_Cells[Index(x, y)] - 1;
        bool moved = false;
        for (const Offset& o : kStraight) {
            if (At(x + o.dx, y + o.dy) != want) continue;
            x += o.dx;
            y += o.dy;
            moved = true;
            break;
        }
        for (int32_t i = 0; diagonal && !moved && i < 4; ++i) {
            const Offset& o = kWalkDiagonals[i];
            // A corner is never cut: both cells beside the diagonal must be passable.
            if (At(x + o.dx, y + o.dy) != want || At(x + o.dx, y) < 0 || At(x, y + o.dy) < 0) continue;
            x += o.dx;
            y += o.dy;
            moved = true;
        }
        if (!moved) break;  // cannot happen: the cell was reached from a neighbour of value `want`
        // The start cell (value 1) adds no centre, as the exact start point follows. With m_Left
        // 100 and cells 32 wide, column 2 has its centre at 100 + 64 + 16 = 180.
        if (m_Cells[Index(x, y)] > 1)
            points.push_back(PathPoint{static_cast<float>(m_Left + static_cast<int64_t>(x) * m_CellWidth + m_CellWidth / 2),
                                       static_cast<float>(m_Top + static_cast<int64_t>(y) * m_CellHeight + m_CellHeight / 2),
                                       kPointSpeed});
    }
    points.push_back(PathPoint{static_cast<float>(xs), static_cast<float>(ys), kPointSpeed});
    std::reverse(points.begin(), points.end());
    path->SetKind(kPathKindStraight);
    path->SetClosed(false);
    path->AssignPoints(points);
}

void CGrid::Draw() const {
    for (int32_t cx = 0; cx < m_Columns; ++cx) {
        for (int32_t cy = 0; cy < m_Rows; ++cy) {
            const uint32_t c = m_Cells[Index(cx, cy)] == kGridCellForbidden ? kGridDrawForbidden : kGridDrawFree;
            const auto x1 = static_cast<float>(m_Left + static_cast<int64_t>(cx) * m_CellWidth);
            const auto y1 = static_cast<float>(m_Top + static_cast<int64_t>(cy) * m_CellHeight);
            Draw_RectangleColour(x1, y1, x1 + static_cast<float>(m_CellWidth), y1 + static_cast<float>(m_CellHeight), c,
                                 c, c, c, false);
        }
    }
}
