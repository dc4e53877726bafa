#pragma once
// The grid table: grids by id, a growable array of CGrid pointers. Creation
// takes the first empty slot or grows the table by one. Every operation
// ignores an id that names no grid; getters then answer -1, the path false.
// Main thread only.

#include <cstdint>

class CGrid;
class CInstance;
class CPath;

// The most cells one grid may have (16M: 64 MiB of cells, twice that of queue
// at worst); a larger grid is refused with a report.
constexpr int64_t kMotionGridMaxCells = int64_t{1} << 24;

// A new grid with every cell free; its id. A cell size below 1, a negative
// count or more than kMotionGridMaxCells cells are refused with a run-time
// error report: -1.
int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                          int32_t cellHeight);
void MotionGrid_Destroy(int32_t id);
// Deletes every grid, frees the table and the search queue (shutdown).
void MotionGrid_FreeAll();
// Null for an id that names no grid.
CGrid* MotionGrid_Get(int32_t id);
int32_t MotionGrid_TableLength();

void MotionGrid_ClearAll(int32_t id);
void MotionGrid_ClearCell(int32_t id, int32_t cx, int32_t cy);
void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_AddCell(int32_t id, int32_t cx, int32_t cy);
int32_t MotionGrid_GetCell(int32_t id, int32_t cx, int32_t cy);
void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_AddInstance(int32_t id, CInstance* instance, bool precise);
bool MotionGrid_Path(int32_t id, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);
void MotionGrid_Draw(int32_t id);
// Copies the cells (0 or -1 as reals) into the ds grid of the same size;
// "Invalid source or destination grid" or "Error, grid sizes do not match
// (mp_grid_to_ds_grid) " as non-fatal errors otherwise.
void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid);

// Installs the table's release at shutdown.
void Motion_InstallServices();
