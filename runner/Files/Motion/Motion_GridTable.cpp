/*
 * Hands out integer ids for grids and forwards operations on an id to the CGrid behind it. An id
 * is an index into one shared vector, which owns the grids; destroying a grid leaves a null slot
 * that a later creation fills again. The forwarding functions look the id up through
 * MotionGrid_Get, so a bad or destroyed id goes no further. Motion_InstallServices hooks the
 * release of the whole table into the run services.
 */
#include "Files/Motion/Motion_GridTable.h"

#include <vector>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Value.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Run/Run_Services.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsTables.h"

namespace {

std::vector<CGrid*> s_Grids;

}  // namespace

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                          int32_t cellHeight) {
    if (cellWidth < 1 || cellHeight < 1) {
        Error_Report("mp_grid_create: the cell size must be at least 1", false);
        return -1;
    }
    // Widening one factor first keeps the product from overflowing before it is compared: 65536 x
    // 65536 does not fit in 32 bits. The limit also keeps the 32-bit product in CGrid's
    // constructor in range.
    if (columns < 0 || rows < 0 || static_cast<int64_t>(columns) * rows > kMotionGridMaxCells) {
        Error_Report("mp_grid_create: too many cells (or a negative count)", false);
        return -1;
    }
    auto* grid = new CGrid(left, top, columns, rows, cellWidth, cellHeight);
    // Takes the lowest empty slot, so an id kept after its grid was destroyed can come to name a
    // newer grid: with grids 0, 1 and 2, destroying 1 makes the next creation return 1.
    for (size_t i = 0; i < s_Grids.size(); ++i) {
        if (s_Grids[i] != nullptr) continue;
        s_Grids[i] = grid;
        return static_cast<int32_t>(i);
    }
    s_Grids.push_back(grid);
    return static_cast<int32_t>(s_Grids.size() - 1);
}

CGrid* MotionGrid_Get(int32_t id) {
    return id >= 0 && static_cast<size_t>(id) < s_Grids.size() ? s_Grids[static_cast<size_t>(id)] : nullptr;
}

int32_t MotionGrid_TableLength() { return static_cast<int32_t>(s_Grids.size()); }

void MotionGrid_Destroy(int32_t id) {
    CGrid* grid = MotionGrid_Get(id);
    if (grid == nullptr) return;
    delete grid;
    // The slot is emptied, not erased, so that higher ids keep naming their grids; the null also
    // stops a second delete.
    s_Grids[static_cast<size_t>(id)] = nullptr;
}

void MotionGrid_FreeAll() {
    // Slots emptied by MotionGrid_Destroy are null, which delete ignores.
    for (CGrid* grid : s_Grids) delete grid;
    s_Grids = {};
    MotionGrid_QueueFree();
}

void MotionGrid_ClearAll(int32_t id) {
    if (CGrid* g = MotionGrid_Get(id)) g->ClearAll();
}
void MotionGrid_ClearCell(int32_t id, int32_t cx, int32_t cy) {
    if (CGrid* g = MotionGrid_Get(id)) g->ClearCell(cx, cy);
}
void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* g = MotionGrid_Get(id)) g->ClearRectangle(x1, y1, x2, y2);
}
void MotionGrid_AddCell(int32_t id, int32_t cx, int32_t cy) {
    if (CGrid* g = MotionGrid_Get(id)) g->AddCell(cx, cy);
}
int32_t MotionGrid_GetCell(int32_t id, int32_t cx, int32_t cy) {
    const CGrid* g = MotionGrid_Get(id);
    return g == nullptr ? kGridCellForbidden : g->GetCell(cx, cy);
}
void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* g = MotionGrid_Get(id)) g->AddRectangle(x1, y1, x2, y2);
}
void MotionGrid_AddInstance(int32_t id, CInstance* instance, bool precise) {
    if (CGrid* g = MotionGrid_Get(id)) g->AddInstance(instance, precise);
}
bool MotionGrid_Path(int32_t id, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
    CGrid* g = MotionGrid_Get(id);
    return g != nullptr && g->FindPath(path, xs, ys, xg, yg, diagonal);
}
void MotionGrid_Draw(int32_t id) {
    if (const CGrid* g = MotionGrid_Get(id)) g->Draw();
}

void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid) {
    const CGrid* g = MotionGrid_Get(id);
    CDS_Grid* target = DsGrid_Get(dsGrid);
    if (g == nullptr || target == nullptr) {
        Error_Report("Invalid source or destination grid", false);
        return;
    }
    // Checked before the first write, so a mismatch leaves the target as it was.
    if (target->m_width != g->m_Columns || target->m_height != g->m_Rows) {
        Error_Report("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    for (int32_t cy = 0; cy < g->m_Rows; ++cy) {
        for (int32_t cx = 0; cx < g->m_Columns; ++cx) {
            const ScriptValue v = ScriptValue_Real(g->GetCell(cx, cy));
            target->SetCell(cx, cy, &v);
        }
    }
}

void Motion_InstallServices() { g_RunServices.motionPlanningFree = MotionGrid_FreeAll; }
