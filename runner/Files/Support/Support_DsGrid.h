#pragma once
// CDS_Grid: a width x height array of script values; cell (x, y) is
// m_cells[x + y * width]. A new grid's cells are the real 0.
//
// Rectangles and disks are clipped to the grid, never refused. A rectangle
// (x1, y1)-(x2, y2), corners in either order, covers the cells between them;
// a disk of centre (xm, ym) and radius r covers the cells of its bounding box
// with r^2 >= (x - xm)^2 + (y - ym)^2. Both are visited column by column:
// x ascending outside, y ascending inside.

#include <cstdint>

#include "Files/Code/Code_Value.h"

// Cell operations of CellOp and the region forms.
enum DsGridOp : int32_t { DS_GRID_SET = 1, DS_GRID_ADD = 2, DS_GRID_MULTIPLY = 3 };

class CDS_Grid {
public:
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    // Releases every cell; positive sizes give a fresh array of real 0 cells.
    void SetSize(int32_t width, int32_t height);
    // Keeps the cells inside both the old and the new size; new cells are the real 0.
    // Both sizes must be at least 1 (smaller ones change nothing).
    void Resize(int32_t width, int32_t height);
    void Copy(const CDS_Grid* source);
    // Every cell takes a copy of the value.
    void Clear(const ScriptValue* value);

    // No bounds check: callers check.
    void SetCell(int32_t x, int32_t y, const ScriptValue* value);
    ScriptValue* GetCell(int32_t x, int32_t y) const { return &m_cells[x + y * m_width]; }
    bool InBounds(int32_t x, int32_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }

    // Set: copy. Add: reals add, texts join, any other pair copies the value.
    // Multiply: reals multiply, anything else is left alone.
    static void CellOp(int32_t op, ScriptValue* cell, const ScriptValue* value);
    // CellOp on an in-bounds cell; out of bounds writes the grid's
    // out-of-bounds line to the output console and changes nothing.
    void CheckedCellOp(int32_t gridId, int32_t op, int32_t x, int32_t y, const ScriptValue* value);

    void RegionOp(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value);
    void DiskOp(int32_t op, double xm, double ym, double r, const ScriptValue* value);
    // The source's rectangle applied onto this grid with its top-left cell at
    // (xpos, ypos); within one grid it reads every cell before overwriting it.
    void GridRegionOp(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t xpos, int32_t ypos);

    // Sum and mean of the real cells (others are ignored); the result starts as the real 0.
    void GetSum(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMean(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskSum(ScriptValue* result, double xm, double ym, double r) const;
    void GetDiskMean(ScriptValue* result, double xm, double ym, double r) const;
    // The greatest (least) cell of the first visited cell's kind; untouched when no cell.
    void GetMax(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(ScriptValue* result, double xm, double ym, double r) const;
    void GetDiskMin(ScriptValue* result, double xm, double ym, double r) const;
    // Searches compare with ScriptValue_Compare at g_DsPrecision. Exists gives
    // the real 0 or 1; X and Y the coordinate of the first match or -1.
    void ValueExists(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value) const;
    void ValueX(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value) const;
    void ValueY(ScriptValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value) const;
    void ValueDiskExists(ScriptValue* result, double xm, double ym, double r, const ScriptValue* value) const;
    void ValueDiskX(ScriptValue* result, double xm, double ym, double r, const ScriptValue* value) const;
    void ValueDiskY(ScriptValue* result, double xm, double ym, double r, const ScriptValue* value) const;

    // Orders the rows by their cell in the column (nothing for a column outside
    // the grid): non-real cells before reals in ascending order, after them in
    // descending order. Rows that compare equal keep their order.
    void Sort(int32_t column, bool ascending);
    // 8 x width x height swaps of two cells drawn with Random_Int.
    void Shuffle();

    void Write(char** outText) const;
    bool Read(const char* text, bool legacy);

    ScriptValue* m_cells = nullptr;  // null when width or height is not positive
    int32_t m_width = 0;
    int32_t m_height = 0;

private:
    template <typename Visit>
    void ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) const;
    template <typename Visit>
    void ForDisk(double xm, double ym, double r, Visit visit) const;
};

// The ascending row order of CDS_Grid::Sort as a strict weak order: true when
// a's row goes before b's.
bool DsGrid_SortLess(const ScriptValue* a, const ScriptValue* b);

// The comparison CDS_Grid::Sort orders rows by (-1, 0, +1; negated for
// descending, rows comparing equal keep their order): two reals (NaN aside)
// compare with ScriptValue_Compare at g_DsPrecision; every other pair follows
// DsGrid_SortLess.
int32_t DsGrid_SortCompare(const ScriptValue* a, const ScriptValue* b);
