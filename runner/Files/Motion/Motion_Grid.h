#pragma once
// CGrid: a rectangle of equal cells laid over the room. Scripts forbid cells
// (by cell, by rectangle or by the instances standing on them) and ask for the
// shortest path between two points through free cells: a breadth-first flood
// with an optional diagonal rule, the path running through the centres of the
// cells between the exact start and goal points.
//
// Cell (cx, cy) is cells[cx * rows + cy] (column by column). Cells hold 0
// (free) or -1 (forbidden) between searches; during one a reached cell holds
// its distance from the start plus 1. The flood's queue is one ring buffer
// of cell indices shared by every grid and kept between searches.
// Pixel arithmetic is done in 64 bits, so no grid position or size overflows.
// Main thread only.

#include <cstdint>

class CInstance;
class CPath;

constexpr int32_t kGridCellFree = 0;
constexpr int32_t kGridCellForbidden = -1;
// Script colours (0xBBGGRR) of the drawn cells.
constexpr uint32_t kGridDrawForbidden = 0x0000FF;
constexpr uint32_t kGridDrawFree = 0x008000;

class CGrid {
public:
    // The caller checks the sizes (MotionGrid_Create): cell sizes at least 1,
    // counts at least 0 and a cell count that the table accepts.
    CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    void ClearAll();
    // Outside the grid nothing happens.
    void ClearCell(int32_t cx, int32_t cy);
    void AddCell(int32_t cx, int32_t cy);
    // The cell's value; -1 outside the grid.
    int32_t GetCell(int32_t cx, int32_t cy) const;
    // Every cell the rectangle (room pixels, corners in either order) touches.
    void ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Forbids the cells under the instance's bounding box; with precise only
    // those whose rectangle the instance really collides with.
    void AddInstance(CInstance* instance, bool precise);
    // The shortest path from the start point to the goal point into `path`
    // (straight, open, speed 100): the start, the centres of the cells between,
    // the goal. False (path untouched) when either point is outside the grid or
    // on a forbidden cell, or no way leads there. A diagonal step is taken only
    // where neither cell beside it is forbidden.
    bool FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);
    // A filled rectangle per cell: red for forbidden, green for free.
    void Draw() const;

    int32_t m_Left, m_Top;
    int32_t m_CellWidth, m_CellHeight;
    int32_t m_Columns, m_Rows;
    int32_t m_CellCount;
    int32_t* m_Cells;

private:
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    bool Inside(int64_t x, int64_t y) const;
    int32_t Index(int32_t cx, int32_t cy) const { return cx * m_Rows + cy; }
    // The cell's value for a neighbour test: -2 outside the grid.
    int32_t At(int32_t cx, int32_t cy) const;
    void BuildPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, int32_t goal, bool diagonal) const;
};

// --- the shared search queue ---

// Its capacity (a power of two; 0 before the first search).
int32_t MotionGrid_QueueCapacity();
// Frees the queue (shutdown).
void MotionGrid_QueueFree();
