/*
 * Exercises the grid built-ins by name and the native cell functions beside them, on grids that
 * each test creates for itself. Faults travel by two routes: coordinates outside a grid give a
 * console line, while a missing grid or an impossible resize gives an error report. Tests check
 * both, because a fault on one route must not show up on the other. A process-wide switch chooses
 * between checked and fast cell access; fast access drops the console lines but keeps the bounds.
 * Expected messages name grid 0, so they rely on the first grid of a test getting that id.
 */
#include <gtest/gtest.h>

#include <string>

#include "DsBuiltinTest.h"
#include "Files/Function/Function_Data_Structures.h"

namespace {

// Script values carry ids as reals, while the native functions take an int32_t.
int32_t Id(const Val& v) { return static_cast<int32_t>(v.v.real); }

class DsGridBuiltins : public DsBuiltinTest {
protected:
    // Console text gathers here for the length of one test. Exact comparisons need it cleared
    // after each expected line.
    ConsoleCapture output{&OutputConsole};
};

TEST_F(DsGridBuiltins, CheckedAccessOutOfBounds) {
    const Val g = Call("ds_grid_create", {5, 5});
    EXPECT_TRUE(IsUndefined(Call("ds_grid_get", {g, 5, 0})));
    EXPECT_EQ(output.text, "Grid 0, index out of bounds reading [5,0] - size is [5,5]\n");
    output.text.clear();
    Call("ds_grid_set", {g, -1, 0, 1});
    EXPECT_EQ(output.text, "Grid 0, index out of bounds writing [-1,0] - size is [5,5]\n");
    // Region ends are inclusive, so this covers all 25 cells; a sum of 0 shows that the refused
    // write changed none of them.
    EXPECT_EQ(Real("ds_grid_get_sum", {g, 0, 0, 4, 4}), 0);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsGridBuiltins, SetGetPrePost) {
    const Val g = Call("ds_grid_create", {3, 2});
    EXPECT_EQ(Real("ds_grid_width", {g}), 3);
    EXPECT_EQ(Real("ds_grid_height", {g}), 2);
    EXPECT_EQ(Real("ds_grid_get", {g, 2, 1}), 0);  // new cells are the real 0
    Call("ds_grid_set", {g, 1, 1, 3});
    // The post form returns the value it replaces, 3, and the pre form below returns the value it
    // stores, 8.
    EXPECT_EQ(Real("ds_grid_set_post", {g, 1, 1, 7}), 3);
    EXPECT_EQ(Real("ds_grid_get", {g, 1, 1}), 7);
    EXPECT_EQ(Real("ds_grid_set_pre", {g, 1, 1, 8}), 8);
    EXPECT_EQ(Real("ds_grid_get", {g, 1, 1}), 8);
    Call("ds_grid_set", {g, 0, 0, "text"});
    EXPECT_EQ(Text("ds_grid_get", {g, 0, 0}), "text");
    // Adding to a text cell joins the strings instead of summing.
    Call("ds_grid_add", {g, 0, 0, "more"});
    EXPECT_EQ(Text("ds_grid_get", {g, 0, 0}), "textmore");
    Call("ds_grid_multiply", {g, 1, 1, 2});
    EXPECT_EQ(Real("ds_grid_get", {g, 1, 1}), 16);
    EXPECT_TRUE(output.text.empty());
    Call("ds_grid_set_post", {g, 3, 0, 1});
    EXPECT_EQ(output.text, "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n");
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsGridBuiltins, ResizeToNothingIsFatal) {
    const Val g = Call("ds_grid_create", {2, 2});
    Call("ds_grid_resize", {g, 0, 3});
    // A refused resize goes to the error report, not the console, and leaves the grid at its old
    // size.
    EXPECT_NE(TakeReport().find("Error: Can not resize a grid with a dimension of <=0\n"), std::string::npos);
    EXPECT_EQ(Real("ds_grid_width", {g}), 2);
    Call("ds_grid_resize", {g, 4, 1});
    EXPECT_EQ(Real("ds_grid_width", {g}), 4);
    EXPECT_EQ(Real("ds_grid_height", {g}), 1);
}

TEST_F(DsGridBuiltins, DestroyedGridWidthIsZero) {
    const Val g = Call("ds_grid_create", {2, 2});
    Call("ds_grid_destroy", {g});
    EXPECT_EQ(Real("ds_grid_width", {g}), 0);
    // Taking the report also empties it, so the height call below has to produce one of its own.
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
    EXPECT_EQ(Real("ds_grid_height", {g}), 0);
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
}

TEST_F(DsGridBuiltins, NativeCellAccess) {
    const int32_t g = DsGrid_Create(4, 3);
    const Val seven(7);
    DsGrid_SetCell(g, 0, 0, seven.p());
    DsGrid_SetCell(g, 3, 2, seven.p());
    EXPECT_EQ(DsGrid_GetCell(g, 3, 2)->real, 7);
    EXPECT_TRUE(output.text.empty());

    // A checked native read outside the grid reports and then hands back the address of cell (0,
    // 0), where the built-in returns undefined.
    const ScriptValue* cell = DsGrid_GetCell(g, -1, 0);
    EXPECT_EQ(cell, DsGrid_GetCell(g, 0, 0));  // cell (0, 0)
    EXPECT_EQ(output.text, "Grid 0, index out of bounds reading [-1,0] - size is [4,3]\n");
    output.text.clear();
    // Column 4 is one past the end of a grid 4 wide; the write is dropped after the console line.
    DsGrid_SetCell(g, 4, 0, seven.p());
    EXPECT_EQ(output.text, "Grid 0, index out of bounds writing [4,0] - size is [4,3]\n");
    EXPECT_FALSE(errors.Reported());

    // Nothing has the id g + 1. The read still returns a pointer that can be followed, to an
    // undefined value, along with the report.
    EXPECT_EQ(DsGrid_GetCell(g + 1, 0, 0)->kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
    DsGrid_SetCell(g + 1, 0, 0, seven.p());
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
}

// Release mode binds the fast accessors: the same answers inside the grid, no
// console line ever, and still nothing outside the grid is touched.
TEST_F(DsGridBuiltins, FastModeNeverLeavesTheGrid) {
    const Val g = Call("ds_grid_create", {3, 3});
    Call("ds_grid_set", {g, 2, 2, 5});
    DsGrid_SelectAccessors(false);
    EXPECT_EQ(g_DsGridChecked, 0);
    EXPECT_EQ(Real("ds_grid_get", {g, 2, 2}), 5);
    Call("ds_grid_set", {g, 1, 2, "x"});
    EXPECT_EQ(Text("ds_grid_get", {g, 1, 2}), "x");

    // Several pairs would fall on a real cell if only a flat index x + y * 3 were tested: (3, 0)
    // gives 3 and (-1, 1) gives 2. For the pair of 1 << 30 the sum is 2^32, which wraps to 0 in 32
    // bits. Each coordinate therefore has to be checked by itself.
    const int coords[][2] = {{3, 0}, {-1, 0}, {0, -1}, {0, 3}, {-3, 1}, {1 << 30, 1 << 30}, {-1, 1}};
    for (const auto& c : coords) {
        Call("ds_grid_set", {g, c[0], c[1], 9});
        EXPECT_TRUE(IsUndefined(Call("ds_grid_get", {g, c[0], c[1]}))) << c[0] << "," << c[1];
        // Fast native reads give undefined here, not the cell (0, 0) of checked mode.
        EXPECT_EQ(DsGrid_GetCell(Id(g), c[0], c[1])->kind, static_cast<uint32_t>(VALUE_UNDEFINED));
        const Val nine(9);
        DsGrid_SetCell(Id(g), c[0], c[1], nine.p());
    }
    EXPECT_TRUE(output.text.empty());
    EXPECT_EQ(Real("ds_grid_value_exists", {g, 0, 0, 2, 2, 9}), 0);  // no 9 got in
    EXPECT_FALSE(errors.Reported());

    Call("ds_grid_get", {Id(g) + 1, 0, 0});  // a bad id is still reported
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);

    // The choice outlives this grid, so checked access is put back, and the next read shows that
    // the console line returns with it.
    DsGrid_SelectAccessors(true);
    Call("ds_grid_get", {g, 3, 0});
    EXPECT_FALSE(output.text.empty());
}

// A grid made with a negative size has no cells: nothing may reach memory.
TEST_F(DsGridBuiltins, NegativeSizesTouchNothing) {
    for (bool checked : {true, false}) {
        DsGrid_SelectAccessors(checked);
        const Val g = Call("ds_grid_create", {-3, 5});
        // The negative width is kept and reported as given, so code that loops over or multiplies
        // the sizes has to cope with -3.
        EXPECT_EQ(Real("ds_grid_width", {g}), -3);
        for (int x : {-1, 0, 1, 2}) {
            Call("ds_grid_set", {g, x, 0, 1});
            EXPECT_TRUE(IsUndefined(Call("ds_grid_get", {g, x, 0})));
            EXPECT_EQ(DsGrid_GetCell(Id(g), x, 0)->kind, static_cast<uint32_t>(VALUE_UNDEFINED));
        }
        // These calls have no result to compare; they must simply return without reaching for a
        // cell.
        Call("ds_grid_set_pre", {g, 0, 0, 1});
        Call("ds_grid_add", {g, 0, 0, 1});
        Call("ds_grid_clear", {g, 4});
        Call("ds_grid_set_region", {g, -5, -5, 5, 5, 2});
        Call("ds_grid_add_disk", {g, 0, 0, 10, 2});
        Call("ds_grid_shuffle", {g});
        Call("ds_grid_sort", {g, 0, 1});
        EXPECT_EQ(Real("ds_grid_get_sum", {g, 0, 0, 3, 3}), 0);
        EXPECT_EQ(Real("ds_grid_value_disk_exists", {g, 0, 0, 5, 2}), 0);
        // The grid without cells must also survive being written as text, copied from as a source
        // and read back into another grid.
        const std::string text = Text("ds_grid_write", {g});
        const Val h = Call("ds_grid_create", {1, 1});
        Call("ds_grid_set_grid_region", {h, g, 0, 0, 3, 3, 0, 0});
        Call("ds_grid_read", {h, text.c_str()});
        Call("ds_grid_destroy", {g});
        Call("ds_grid_destroy", {h});
    }
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsGridBuiltins, RegionDiskAndSearches) {
    const Val g = Call("ds_grid_create", {4, 4});
    // Both corners are included, so this sets four cells to 3. The next call raises (2,2) to 4,
    // and the one after doubles (1,1) to 6.
    Call("ds_grid_set_region", {g, 1, 1, 2, 2, 3});
    Call("ds_grid_add_region", {g, 2, 2, 3, 3, 1});
    Call("ds_grid_multiply_region", {g, 0, 0, 1, 1, 2});
    // (1,1)=6 (1,2)=3 (2,1)=3 (2,2)=4 (2,3)=1 (3,2)=1 (3,3)=1
    const struct {
        const char* name;
        double expected;
    } region[] = {{"ds_grid_get_sum", 19}, {"ds_grid_get_max", 6}, {"ds_grid_get_min", 0},
                  {"ds_grid_get_mean", 19.0 / 16}};
    // The seven non-zero cells add up to 19. The mean divides by all 16 cells, and the untouched
    // ones supply the minimum of 0.
    for (const auto& c : region) EXPECT_DOUBLE_EQ(Real(c.name, {g, 0, 0, 3, 3}), c.expected) << c.name;
    EXPECT_EQ(Real("ds_grid_value_exists", {g, 0, 0, 3, 3, 4}), 1);
    EXPECT_EQ(Real("ds_grid_value_x", {g, 0, 0, 3, 3, 4}), 2);
    EXPECT_EQ(Real("ds_grid_value_y", {g, 0, 0, 3, 3, 4}), 2);
    EXPECT_EQ(Real("ds_grid_value_x", {g, 0, 0, 3, 3, 99}), -1);

    // Radius 1 takes the centre and its four direct neighbours, 12 in total. The diagonal (1,1) is
    // about 1.41 away, so its 6 is missing from the maximum and the search below.
    EXPECT_EQ(Real("ds_grid_get_disk_sum", {g, 2, 2, 1}), 4 + 3 + 3 + 1 + 1);
    EXPECT_EQ(Real("ds_grid_get_disk_max", {g, 2, 2, 1}), 4);
    EXPECT_EQ(Real("ds_grid_get_disk_min", {g, 2, 2, 1}), 1);
    EXPECT_EQ(Real("ds_grid_value_disk_exists", {g, 2, 2, 1, 6}), 0);
    EXPECT_EQ(Real("ds_grid_value_disk_x", {g, 1, 1, 0.5, 6}), 1);
    // A radius of 0 still covers the centre cell.
    Call("ds_grid_set_disk", {g, 0, 0, 0, 9});
    EXPECT_EQ(Real("ds_grid_get", {g, 0, 0}), 9);

    const Val h = Call("ds_grid_create", {2, 2});
    // The destination comes first, then the source with its region, then the target corner: (1,1)
    // of g lands on (0,0) of h.
    Call("ds_grid_set_grid_region", {h, g, 1, 1, 2, 2, 0, 0});
    EXPECT_EQ(Real("ds_grid_get", {h, 0, 0}), 6);
    EXPECT_EQ(Real("ds_grid_get", {h, 1, 1}), 4);
    Call("ds_grid_set_grid_region", {h, Id(g) + 5, 0, 0, 1, 1, 0, 0});
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);

    // Text round trip, sort and copy.
    const std::string text = Text("ds_grid_write", {g});
    // Starts at one cell, so equal text afterwards shows that reading replaces the size as well as
    // the contents.
    const Val k = Call("ds_grid_create", {1, 1});
    Call("ds_grid_read", {k, text.c_str()});
    EXPECT_EQ(Text("ds_grid_write", {k}), text);
    Call("ds_grid_sort", {k, 1, 0});  // column 1 descending: the 6 row first
    EXPECT_EQ(Real("ds_grid_get", {k, 1, 0}), 6);
    Call("ds_grid_copy", {h, k});
    EXPECT_EQ(Real("ds_grid_width", {h}), 4);
    EXPECT_FALSE(errors.Reported());
}

}  // namespace
