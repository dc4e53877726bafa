// Grid built-ins, the checked and fast cell accessors and the native cell
// entry points of compiled game code.

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Ds_Internal.h"
#include "Platform/Console.h"

// Turns script arguments and native calls into work on the grids held in g_DsGrids. A handler
// checks its argument count, looks the id up and passes the rest to a CDS_Grid method; handlers
// with the same argument layout share one helper and differ only in an operation code or a member
// pointer. Plain cell reads and writes test the bounds here with Inside before touching the grid.
// The native accessors read this flag on every call, while the script accessors depend on which
// handler is bound, so DsGrid_SelectAccessors has to change both together.
uint8_t g_DsGridChecked = 1;

namespace {

// OutOfBounds feeds both formats with id, x, y, width and height in that order, so the five %d
// must keep it. Reading (10, 2) in grid 3 of 10 by 8 gives "Grid 3, index out of bounds reading
// [10,2] - size is [10,8]".
constexpr const char* kReadingLine = "Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n";
constexpr const char* kWritingLine = "Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n";

// Gives null when the id names no grid; the callers then return at once and add no report of their
// own.
CDS_Grid* GridArg(const ScriptValue* args, int32_t n) { return Ds_Find(&g_DsGrids, DsArg_Id(args, n)); }

// x and y compared as unsigned with the size: negative coordinates are outside.
bool Inside(const CDS_Grid* grid, int32_t x, int32_t y) {
    // A grid without cells has no inside at all, whatever its size fields say. The cast turns -1
    // into 4294967295, so one comparison per axis covers both ends: with width 10, x = 9 passes
    // while 10 and -1 fail.
    return grid->m_cells != nullptr && static_cast<uint32_t>(x) < static_cast<uint32_t>(grid->m_width) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(grid->m_height);
}

void OutOfBounds(const char* line, int32_t id, const CDS_Grid* grid, int32_t x, int32_t y) {
    OutputConsole->Output(line, id, x, y, grid->m_width, grid->m_height);
}

// The slot handed out where there is no cell to give.
ScriptValue* NoCell() {
    static ScriptValue s_noCell = ScriptValue_Undefined();
    // Emptied on each call because a caller may have written through the pointer it got earlier.
    // All callers share this one slot, so a value needed later has to be copied out before the
    // next call.
    ScriptValue_SetUndefined(&s_noCell);
    return &s_noCell;
}

// --- the two accessors, checked and fast ---
// Fast mode drops the console lines only: a bad id is still reported and a
// cell outside the grid is still never touched.

void SetCell(ScriptValue* result, int32_t argc, ScriptValue* args, bool checked) {
    (void)result;
    if (!DsArgs_Enough(argc, 4)) return;
    // The id is kept beside the grid because the out-of-bounds line prints it.
    const int32_t id = DsArg_Id(args, 0);
    CDS_Grid* grid = Ds_Find(&g_DsGrids, id);
    if (grid == nullptr) return;
    const int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    if (Inside(grid, x, y))
        grid->SetCell(x, y, &args[3]);
    else if (checked)
        OutOfBounds(kWritingLine, id, grid, x, y);
}

// Writes result only when the cell exists. Too few arguments, a bad id or a cell outside the grid
// leave result as it came in, in both modes.
void GetCell(ScriptValue* result, int32_t argc, ScriptValue* args, bool checked) {
    if (!DsArgs_Enough(argc, 3)) return;
    const int32_t id = DsArg_Id(args, 0);
    CDS_Grid* grid = Ds_Find(&g_DsGrids, id);
    if (grid == nullptr) return;
    const int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    if (Inside(grid, x, y))
        Ds_CopyOut(result, grid->GetCell(x, y));
    else if (checked)
        OutOfBounds(kReadingLine, id, grid, x, y);
}

// Each handler fixes the checked argument, so the mode is chosen by which function is bound to the
// name and a script call does not test g_DsGridChecked.
DS_BUILTIN(F_DsGridSetChecked) { SetCell(result, argc, args, true); }
DS_BUILTIN(F_DsGridSetFast) { SetCell(result, argc, args, false); }
DS_BUILTIN(F_DsGridGetChecked) { GetCell(result, argc, args, true); }
DS_BUILTIN(F_DsGridGetFast) { GetCell(result, argc, args, false); }

// ds_grid_set_pre (pre) and ds_grid_set_post: a checked store whose result is
// the new value or the cell's old one.
void SetWithResult(ScriptValue* result, int32_t argc, ScriptValue* args, bool pre) {
    if (!DsArgs_Enough(argc, 4)) return;
    const int32_t id = DsArg_Id(args, 0);
    CDS_Grid* grid = Ds_Find(&g_DsGrids, id);
    if (grid == nullptr) return;
    const int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    if (Inside(grid, x, y)) {
        // The old value has to be copied out before the store below replaces it. With 5 in the
        // cell and 8 as the new value, post gives 5 and pre gives 8.
        if (!pre) Ds_CopyOut(result, grid->GetCell(x, y));
        grid->SetCell(x, y, &args[3]);
    } else {
        // Written whatever g_DsGridChecked says, since these two built-ins have no fast variant.
        OutOfBounds(kWritingLine, id, grid, x, y);
    }
    // Stands after both branches, so pre gives the new value even when the cell was outside and
    // nothing was stored. Post leaves result untouched in that case.
    if (pre) Ds_CopyOut(result, &args[3]);
}

DS_BUILTIN(F_DsGridSetPre) { SetWithResult(result, argc, args, true); }
DS_BUILTIN(F_DsGridSetPost) { SetWithResult(result, argc, args, false); }

// --- the grid as a whole ---

DS_BUILTIN(F_DsGridCreate) {
    if (argc < 2) return;
    Ds_SetReal(result, DsGrid_Create(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}

DS_BUILTIN(F_DsGridDestroy) {
    if (!DsArgs_Enough(argc, 1)) return;
    // The table is asked to destroy by id without a lookup first, so its false return is turned
    // into the family's report here.
    if (!DsTable_Destroy(&g_DsGrids, DsArg_Id(args, 0))) Ds_ReportMissing();
}

DS_BUILTIN(F_DsGridCopy) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Grid* grid = GridArg(args, 0);
    if (grid == nullptr) return;
    // The target is looked up first and a missing one has already returned, so the source is
    // looked up only when there is a grid to copy into.
    if (CDS_Grid* source = GridArg(args, 1)) grid->Copy(source);
}

DS_BUILTIN(F_DsGridResize) {
    if (!DsArgs_Enough(argc, 3)) return;
    CDS_Grid* grid = GridArg(args, 0);
    if (grid == nullptr) return;
    const int32_t width = Arg_GetInt32(args, 1), height = Arg_GetInt32(args, 2);
    // The smallest size accepted is 1 by 1. A request such as 0 by 5 raises the error and returns
    // before Resize, so the grid keeps its size and cells.
    if (width < 1 || height < 1) {
        VM_RuntimeError("%s", "Error: Can not resize a grid with a dimension of <=0\n");
        return;
    }
    grid->Resize(width, height);
}

DS_BUILTIN(F_DsGridWidth) {
    // Set before the checks, so that too few arguments or a bad id still give 0 and not an unset
    // result.
    Ds_SetReal(result, 0.0);
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Grid* grid = GridArg(args, 0)) Ds_SetReal(result, grid->m_width);
}

DS_BUILTIN(F_DsGridHeight) {
    // As for the width: 0 is the answer unless a grid is found.
    Ds_SetReal(result, 0.0);
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Grid* grid = GridArg(args, 0)) Ds_SetReal(result, grid->m_height);
}

DS_BUILTIN(F_DsGridClear) {
    if (!DsArgs_Enough(argc, 2)) return;
    if (CDS_Grid* grid = GridArg(args, 0)) grid->Clear(&args[1]);
}

// --- cell, region, disk and grid-region operations ---

void CellOp(int32_t argc, const ScriptValue* args, int32_t op) {
    // Bounds are not tested with Inside here: CheckedCellOp gets the coordinates as given, and the
    // id along with them. The op codes passed in are DS_GRID_ADD and DS_GRID_MULTIPLY; a plain
    // store goes through SetCell instead.
    if (!DsArgs_Enough(argc, 4)) return;
    const int32_t id = DsArg_Id(args, 0);
    if (CDS_Grid* grid = Ds_Find(&g_DsGrids, id))
        grid->CheckedCellOp(id, op, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]);
}

// Arguments 1 to 4 are the two corners and 5 is the value, hence the minimum of six. The corners
// are passed on in the order the script gave them, neither sorted nor clipped at this level.
void RegionOp(int32_t argc, const ScriptValue* args, int32_t op) {
    if (!DsArgs_Enough(argc, 6)) return;
    if (CDS_Grid* grid = GridArg(args, 0))
        grid->RegionOp(op, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                       &args[5]);
}

void DiskOp(int32_t argc, const ScriptValue* args, int32_t op) {
    if (!DsArgs_Enough(argc, 5)) return;
    if (CDS_Grid* grid = GridArg(args, 0))
        grid->DiskOp(op, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3), &args[4]);
}

// Arguments 2 to 5 are the rectangle and 6 and 7 the single position that follows it, all as
// integers. Both grids must exist: a missing target returns before the source is looked up, and a
// missing source returns before anything is changed.
void GridRegionOp(int32_t argc, const ScriptValue* args, int32_t op) {
    if (!DsArgs_Enough(argc, 8)) return;
    CDS_Grid* grid = GridArg(args, 0);
    if (grid == nullptr) return;
    CDS_Grid* source = GridArg(args, 1);
    if (source == nullptr) return;
    grid->GridRegionOp(op, source, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                       Arg_GetInt32(args, 5), Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

DS_BUILTIN(F_DsGridAdd) { CellOp(argc, args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiply) { CellOp(argc, args, DS_GRID_MULTIPLY); }
DS_BUILTIN(F_DsGridSetRegion) { RegionOp(argc, args, DS_GRID_SET); }
DS_BUILTIN(F_DsGridAddRegion) { RegionOp(argc, args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiplyRegion) { RegionOp(argc, args, DS_GRID_MULTIPLY); }
DS_BUILTIN(F_DsGridSetDisk) { DiskOp(argc, args, DS_GRID_SET); }
DS_BUILTIN(F_DsGridAddDisk) { DiskOp(argc, args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiplyDisk) { DiskOp(argc, args, DS_GRID_MULTIPLY); }
DS_BUILTIN(F_DsGridSetGridRegion) { GridRegionOp(argc, args, DS_GRID_SET); }
DS_BUILTIN(F_DsGridAddGridRegion) { GridRegionOp(argc, args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiplyGridRegion) { GridRegionOp(argc, args, DS_GRID_MULTIPLY); }

// --- statistics and searches ---

using RegionQuery = void (CDS_Grid::*)(ScriptValue*, int32_t, int32_t, int32_t, int32_t) const;
using DiskQuery = void (CDS_Grid::*)(ScriptValue*, double, double, double) const;
using RegionSearch = void (CDS_Grid::*)(ScriptValue*, int32_t, int32_t, int32_t, int32_t, const ScriptValue*) const;
using DiskSearch = void (CDS_Grid::*)(ScriptValue*, double, double, double, const ScriptValue*) const;

// The member pointer picks the statistic, and its type lets only methods with this exact parameter
// list through. The brackets in (grid->*query)(...) are required, because a call binds tighter
// than ->*.
void Region(ScriptValue* result, int32_t argc, const ScriptValue* args, RegionQuery query) {
    if (!DsArgs_Enough(argc, 5)) return;
    if (CDS_Grid* grid = GridArg(args, 0))
        (grid->*query)(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                       Arg_GetInt32(args, 4));
}

// The disk counterpart of Region: three reals replace the four integer corners, so four arguments
// are enough.
void Disk(ScriptValue* result, int32_t argc, const ScriptValue* args, DiskQuery query) {
    if (!DsArgs_Enough(argc, 4)) return;
    if (CDS_Grid* grid = GridArg(args, 0))
        (grid->*query)(result, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

// Region's layout with the value to look for added as argument 5. It is handed over by address as
// a whole ScriptValue, so its kind reaches the search along with its content.
void Search(ScriptValue* result, int32_t argc, const ScriptValue* args, RegionSearch search) {
    if (!DsArgs_Enough(argc, 6)) return;
    if (CDS_Grid* grid = GridArg(args, 0))
        (grid->*search)(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                        Arg_GetInt32(args, 4), &args[5]);
}

// As Search, but over a disk, which moves the value to argument 4.
void DiskFind(ScriptValue* result, int32_t argc, const ScriptValue* args, DiskSearch search) {
    if (!DsArgs_Enough(argc, 5)) return;
    if (CDS_Grid* grid = GridArg(args, 0))
        (grid->*search)(result, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3), &args[4]);
}

DS_BUILTIN(F_DsGridGetSum) { Region(result, argc, args, &CDS_Grid::GetSum); }
DS_BUILTIN(F_DsGridGetMax) { Region(result, argc, args, &CDS_Grid::GetMax); }
DS_BUILTIN(F_DsGridGetMin) { Region(result, argc, args, &CDS_Grid::GetMin); }
DS_BUILTIN(F_DsGridGetMean) { Region(result, argc, args, &CDS_Grid::GetMean); }
DS_BUILTIN(F_DsGridGetDiskSum) { Disk(result, argc, args, &CDS_Grid::GetDiskSum); }
DS_BUILTIN(F_DsGridGetDiskMin) { Disk(result, argc, args, &CDS_Grid::GetDiskMin); }
DS_BUILTIN(F_DsGridGetDiskMax) { Disk(result, argc, args, &CDS_Grid::GetDiskMax); }
DS_BUILTIN(F_DsGridGetDiskMean) { Disk(result, argc, args, &CDS_Grid::GetDiskMean); }
DS_BUILTIN(F_DsGridValueExists) { Search(result, argc, args, &CDS_Grid::ValueExists); }
// X and Y are separate built-ins, so a script that wants both coordinates makes two calls, each
// running its own search.
DS_BUILTIN(F_DsGridValueX) { Search(result, argc, args, &CDS_Grid::ValueX); }
DS_BUILTIN(F_DsGridValueY) { Search(result, argc, args, &CDS_Grid::ValueY); }
DS_BUILTIN(F_DsGridValueDiskExists) { DiskFind(result, argc, args, &CDS_Grid::ValueDiskExists); }
DS_BUILTIN(F_DsGridValueDiskX) { DiskFind(result, argc, args, &CDS_Grid::ValueDiskX); }
DS_BUILTIN(F_DsGridValueDiskY) { DiskFind(result, argc, args, &CDS_Grid::ValueDiskY); }

// --- reordering and text ---

DS_BUILTIN(F_DsGridShuffle) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Grid* grid = GridArg(args, 0)) grid->Shuffle();
}

DS_BUILTIN(F_DsGridWrite) {
    if (!DsArgs_Enough(argc, 1)) return;
    CDS_Grid* grid = GridArg(args, 0);
    if (grid == nullptr) return;
    // Starts as null and is filled in by Write through its address. Ds_SetText then frees it, so
    // text is not to be used after that call.
    char* text = nullptr;
    grid->Write(&text);
    Ds_SetText(result, text);
}

DS_BUILTIN(F_DsGridRead) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Grid* grid = GridArg(args, 0);
    if (grid == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // A null text leaves the grid as it was. The legacy flag is optional: (id, text) and (id,
    // text, 0) read as not legacy, (id, text, 1) as legacy.
    if (text != nullptr) grid->Read(text, DsArg_Legacy(argc, args));
}

DS_BUILTIN(F_DsGridSort) {
    if (!DsArgs_Enough(argc, 3)) return;
    if (CDS_Grid* grid = GridArg(args, 0)) grid->Sort(Arg_GetInt32(args, 1), Arg_GetBool(args, 2));
}

}  // namespace

// The flag steers the native accessors and the two handlers steer the scripts; changing one
// without the other would let compiled code and scripts behave differently outside the grid. The
// names must be spelled as in Function_DsGrid_Register. The pre and post stores are not affected.
void DsGrid_SelectAccessors(bool checked) {
    g_DsGridChecked = checked ? 1 : 0;
    Code_Function_ReplaceHandler("ds_grid_set", checked ? F_DsGridSetChecked : F_DsGridSetFast);
    Code_Function_ReplaceHandler("ds_grid_get", checked ? F_DsGridGetChecked : F_DsGridGetFast);
}

// Shared by compiled code and ds_grid_create, so both get their ids from the same table and can
// use each other's grids.
int32_t DsGrid_Create(int32_t width, int32_t height) { return DsTable_New(&g_DsGrids, width, height); }

// Always returns a slot, so callers need no null test. Reading (10, 2) in a 10 by 8 grid gives
// cell (0, 0) after a console line in checked mode, and the shared undefined slot without a line
// in fast mode.
ScriptValue* DsGrid_GetCell(int32_t id, int32_t x, int32_t y) {
    CDS_Grid* grid = Ds_Find(&g_DsGrids, id);
    if (grid == nullptr) return NoCell();
    if (Inside(grid, x, y)) return grid->GetCell(x, y);
    if (g_DsGridChecked == 0) return NoCell();
    OutOfBounds(kReadingLine, id, grid, x, y);
    // Cell (0, 0) is tested too, since a grid without cells has not even that one.
    return Inside(grid, 0, 0) ? grid->GetCell(0, 0) : NoCell();
}

// Follows the same steps as the script's SetCell, but takes the mode from the flag at the time of
// the call, so a switch takes effect with the next store.
void DsGrid_SetCell(int32_t id, int32_t x, int32_t y, const ScriptValue* value) {
    CDS_Grid* grid = Ds_Find(&g_DsGrids, id);
    if (grid == nullptr) return;
    if (Inside(grid, x, y))
        grid->SetCell(x, y, value);
    else if (g_DsGridChecked != 0)
        OutOfBounds(kWritingLine, id, grid, x, y);
}

// The number after each handler matches the minimum that handler tests for itself, except for
// ds_grid_read; change the two together.
void Function_DsGrid_Register() {
    Code_Function_Add("ds_grid_create", F_DsGridCreate, 2, false);      // (w, h) -> id
    Code_Function_Add("ds_grid_destroy", F_DsGridDestroy, 1, false);    // (id)
    Code_Function_Add("ds_grid_copy", F_DsGridCopy, 2, false);          // (id, source)
    Code_Function_Add("ds_grid_resize", F_DsGridResize, 3, false);      // (id, w, h)
    Code_Function_Add("ds_grid_width", F_DsGridWidth, 1, false);        // (id) -> w
    Code_Function_Add("ds_grid_height", F_DsGridHeight, 1, false);      // (id) -> h
    Code_Function_Add("ds_grid_clear", F_DsGridClear, 2, false);        // (id, value)
    // Set and get start out bound to the checked handlers, which agrees with the flag's starting
    // value of 1. Registering binds these again, so a switch to the fast ones belongs after it.
    Code_Function_Add("ds_grid_set", F_DsGridSetChecked, 4, false);     // (id, x, y, value)
    Code_Function_Add("ds_grid_get", F_DsGridGetChecked, 3, false);     // (id, x, y) -> value
    Code_Function_Add("ds_grid_set_pre", F_DsGridSetPre, 4, false);     // (id, x, y, value) -> value
    Code_Function_Add("ds_grid_set_post", F_DsGridSetPost, 4, false);   // (id, x, y, value) -> old
    Code_Function_Add("ds_grid_add", F_DsGridAdd, 4, false);            // (id, x, y, value)
    Code_Function_Add("ds_grid_multiply", F_DsGridMultiply, 4, false);  // (id, x, y, value)
    // (id, x1, y1, x2, y2, value)
    Code_Function_Add("ds_grid_set_region", F_DsGridSetRegion, 6, false);
    Code_Function_Add("ds_grid_add_region", F_DsGridAddRegion, 6, false);
    Code_Function_Add("ds_grid_multiply_region", F_DsGridMultiplyRegion, 6, false);
    // (id, x centre, y centre, radius, value)
    Code_Function_Add("ds_grid_set_disk", F_DsGridSetDisk, 5, false);
    Code_Function_Add("ds_grid_add_disk", F_DsGridAddDisk, 5, false);
    Code_Function_Add("ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5, false);
    // (id, source, x1, y1, x2, y2, x, y)
    Code_Function_Add("ds_grid_set_grid_region", F_DsGridSetGridRegion, 8, false);
    Code_Function_Add("ds_grid_add_grid_region", F_DsGridAddGridRegion, 8, false);
    Code_Function_Add("ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8, false);
    // (id, x1, y1, x2, y2) -> real
    Code_Function_Add("ds_grid_get_sum", F_DsGridGetSum, 5, false);
    Code_Function_Add("ds_grid_get_max", F_DsGridGetMax, 5, false);
    Code_Function_Add("ds_grid_get_min", F_DsGridGetMin, 5, false);
    Code_Function_Add("ds_grid_get_mean", F_DsGridGetMean, 5, false);
    // (id, x centre, y centre, radius) -> real
    Code_Function_Add("ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4, false);
    Code_Function_Add("ds_grid_get_disk_min", F_DsGridGetDiskMin, 4, false);
    Code_Function_Add("ds_grid_get_disk_max", F_DsGridGetDiskMax, 4, false);
    Code_Function_Add("ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4, false);
    // (id, x1, y1, x2, y2, value) -> 1 or 0, or a coordinate or -1
    Code_Function_Add("ds_grid_value_exists", F_DsGridValueExists, 6, false);
    Code_Function_Add("ds_grid_value_x", F_DsGridValueX, 6, false);
    Code_Function_Add("ds_grid_value_y", F_DsGridValueY, 6, false);
    // (id, x centre, y centre, radius, value) -> the same
    Code_Function_Add("ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5, false);
    Code_Function_Add("ds_grid_value_disk_x", F_DsGridValueDiskX, 5, false);
    Code_Function_Add("ds_grid_value_disk_y", F_DsGridValueDiskY, 5, false);
    Code_Function_Add("ds_grid_shuffle", F_DsGridShuffle, 1, false);  // (id)
    Code_Function_Add("ds_grid_write", F_DsGridWrite, 1, false);      // (id) -> text
    // Registered with -1 in place of a count because the third argument may be left out; the
    // handler itself insists on the first two.
    Code_Function_Add("ds_grid_read", F_DsGridRead, -1, false);       // (id, text [, legacy])
    Code_Function_Add("ds_grid_sort", F_DsGridSort, 3, false);        // (id, column, ascending)
}
