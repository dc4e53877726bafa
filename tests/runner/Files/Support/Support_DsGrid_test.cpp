/*
 * Checks CDS_Grid through small grids whose whole content can be written out as text. A test fills
 * a grid, often with SetRow, runs one operation and compares Rows or a single result with literal
 * strings, so a stray write to a neighbouring cell shows up too. Many tests run step upon step on
 * the same grid, and their order matters: a later expectation builds on what earlier calls left.
 * The fixture resets the precision around each test, so a test may change it freely.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "DsTestSupport.h"
#include "Platform/Random.h"

namespace {

using GridTest = DsTest;
using Strings = std::vector<std::string>;

// Rows of the grid, cells joined by spaces.
Strings Rows(const CDS_Grid& grid) {
    // Outer index is y, so the text reads as the grid is laid out, although the grid itself visits
    // cells column by column.
    Strings rows;
    for (int32_t y = 0; y < grid.m_height; ++y) {
        std::string row;
        for (int32_t x = 0; x < grid.m_width; ++x) row += (x ? " " : "") + Show(grid.GetCell(x, y));
        rows.push_back(row);
    }
    return rows;
}

// Writes from column 0, one cell per value; columns past the end of the list keep what they held.
void SetRow(CDS_Grid* grid, int32_t y, const std::vector<Val>& cells) {
    for (size_t x = 0; x < cells.size(); ++x) grid->SetCell(static_cast<int32_t>(x), y, cells[x].p());
}

TEST_F(GridTest, RegionIsClippedAndVisitedColumnByColumn) {
    CDS_Grid grid(4, 3);
    // Corners may come in either order and lie outside: x 5..2 becomes columns 2 to 3, y -2..1
    // becomes rows 0 to 1.
    grid.RegionOp(DS_GRID_SET, 5, -2, 2, 1, Val(1).p());
    EXPECT_EQ(Rows(grid), (Strings{"0 0 1 1", "0 0 1 1", "0 0 0 0"}));
    // The first cell found in visiting order: (2,0), then (2,1), then (3,0).
    Val r;
    Val one(1);
    grid.ValueX(r.get(), 5, -2, 2, 1, one.p());
    EXPECT_EQ(Show(r.p()), "2");
    // With (2,0) cleared, a search by columns finds (2,1) next and gives y 1; a search by rows
    // would find (3,0) and give 0.
    grid.SetCell(2, 0, Val(0).p());
    grid.ValueY(r.get(), 5, -2, 2, 1, one.p());
    EXPECT_EQ(Show(r.p()), "1");
    grid.SetCell(2, 1, Val(0).p());
    grid.ValueX(r.get(), 5, -2, 2, 1, one.p());
    EXPECT_EQ(Show(r.p()), "3");
    // Columns 0 and 1 were never set, so a miss reads 0 from ValueExists but -1 from ValueX, where
    // 0 would be a real column.
    grid.ValueExists(r.get(), 0, 0, 1, 2, one.p());
    EXPECT_EQ(Show(r.p()), "0");
    grid.ValueX(r.get(), 0, 0, 1, 2, one.p());
    EXPECT_EQ(Show(r.p()), "-1");
}

TEST_F(GridTest, DiskCoversTheCellsWithinTheRadius) {
    CDS_Grid grid(3, 3);
    // The corners lie sqrt(2), about 1.41, from the centre and stay out; cells at exactly the
    // radius count, which makes five.
    grid.DiskOp(DS_GRID_SET, 1, 1, 1, Val(1).p());
    EXPECT_EQ(Rows(grid), (Strings{"0 1 0", "1 1 1", "0 1 0"}));
    Val r;
    grid.GetDiskSum(r.get(), 1, 1, 1);
    EXPECT_EQ(Show(r.p()), "5");
    // Column by column, the first match in the disk is (0,1), hence x 0 and y 1.
    grid.ValueDiskX(r.get(), 1, 1, 1, Val(1).p());
    EXPECT_EQ(Show(r.p()), "0");
    grid.ValueDiskY(r.get(), 1, 1, 1, Val(1).p());
    EXPECT_EQ(Show(r.p()), "1");
    // Far outside, huge or NaN: nothing, and no trouble.
    grid.DiskOp(DS_GRID_SET, 1e300, -1e300, 5, Val(7).p());
    grid.DiskOp(DS_GRID_SET, std::numeric_limits<double>::quiet_NaN(), 1, 1, Val(7).p());
    grid.GetDiskMax(r.get(), 1, 1, 1e12);
    EXPECT_EQ(Show(r.p()), "1");
    EXPECT_EQ(Rows(grid), (Strings{"0 1 0", "1 1 1", "0 1 0"}));
}

TEST_F(GridTest, CellArithmetic) {
    struct Case {
        Val cell;
        int32_t op;
        Val value;
        std::string expected;
    };
    // Adding a number to a text replaces it, while multiplying a text leaves it. The unknown
    // operation 9 changes nothing. A marked 2 plus 3 gives 3, not 5: it counts as no plain number,
    // and the mark is gone afterwards.
    const std::vector<Case> cases = {
        {"a", DS_GRID_ADD, "b", "ab"},         {"a", DS_GRID_ADD, 2, "2"},
        {"a", DS_GRID_MULTIPLY, 3, "a"},       {2, DS_GRID_MULTIPLY, 3, "6"},
        {2, DS_GRID_ADD, 3, "5"},              {2, DS_GRID_SET, "s", "s"},
        {2, 9, 3, "2"},                        {Val::Marked(2, kDsNestMap), DS_GRID_ADD, 3, "3"},
    };
    for (const Case& c : cases) {
        Val cell = c.cell;
        CDS_Grid::CellOp(c.op, cell.get(), c.value.p());
        EXPECT_EQ(Show(cell.p()), c.expected) << Show(c.cell.p()) << " op " << c.op;
    }
    Val longText(std::string(1500, 'x').c_str());
    Val joined("y");
    CDS_Grid::CellOp(DS_GRID_ADD, joined.get(), longText.p());
    EXPECT_EQ(Show(joined.p()).size(), 1501u);  // kept whole
}

TEST_F(GridTest, MaxMinMeanSum) {
    CDS_Grid grid(3, 1);
    // The kind of the first cell decides here: after "b" the 5 is passed over, and in the next row
    // "z" is passed over after 5.
    SetRow(&grid, 0, {"b", 5, "c"});
    Val r;
    grid.GetMax(r.get(), 0, 0, 2, 0);
    EXPECT_EQ(Show(r.p()), "c");
    grid.GetMin(r.get(), 0, 0, 2, 0);
    EXPECT_EQ(Show(r.p()), "b");
    SetRow(&grid, 0, {5, "z", 7});
    grid.GetMax(r.get(), 0, 0, 2, 0);
    EXPECT_EQ(Show(r.p()), "7");
    grid.GetMin(r.get(), 0, 0, 2, 0);
    EXPECT_EQ(Show(r.p()), "5");
    // The text counts neither in the sum nor in the divisor: (1 + 3) / 2 = 2.
    SetRow(&grid, 0, {1, "x", 3});
    grid.GetMean(r.get(), 0, 0, 2, 0);
    EXPECT_EQ(Show(r.p()), "2");
    grid.GetSum(r.get(), 0, 0, 2, 0);
    EXPECT_EQ(Show(r.p()), "4");
    // Without a single real the mean is 0 rather than a division by zero.
    SetRow(&grid, 0, {"p", "q", "r"});
    grid.GetMean(r.get(), 0, 0, 2, 0);
    EXPECT_EQ(Show(r.p()), "0");
    Val untouched("keep");
    grid.GetMax(untouched.get(), 5, 5, 9, 9);  // no cell: left alone
    EXPECT_EQ(Show(untouched.p()), "keep");
}

TEST_F(GridTest, SortRowsByAColumn) {
    CDS_Grid grid(2, 3);
    SetRow(&grid, 0, {3, "row3"});
    SetRow(&grid, 1, {"a", "rowa"});
    SetRow(&grid, 2, {1, "row1"});
    grid.Sort(0, true);
    EXPECT_EQ(Rows(grid), (Strings{"a rowa", "1 row1", "3 row3"}));
    grid.Sort(0, false);
    EXPECT_EQ(Rows(grid), (Strings{"3 row3", "1 row1", "a rowa"}));
    grid.Sort(2, true);  // no such column
    EXPECT_EQ(Rows(grid)[0], "3 row3");
}

// Reals closer than the precision compare equal: their rows keep their order
// both ways; texts still come before reals ascending.
TEST_F(GridTest, SortComparesRealsWithThePrecision) {
    Ds_SetPrecision(0.5);
    CDS_Grid grid(2, 4);
    SetRow(&grid, 0, {1.2, "a"});
    SetRow(&grid, 1, {1.0, "b"});
    SetRow(&grid, 2, {"t", "c"});
    SetRow(&grid, 3, {0.0, "d"});
    grid.Sort(0, true);
    EXPECT_EQ(Rows(grid), (Strings{"t c", "0 d", "1.2 a", "1 b"}));
    // Simply reversing the ascending result would put "1 b" before "1.2 a"; equal rows must keep
    // their order instead.
    grid.Sort(0, false);
    EXPECT_EQ(Rows(grid), (Strings{"1.2 a", "1 b", "0 d", "t c"}));
    Ds_SetPrecision(1e-8);
    grid.Sort(0, true);
    EXPECT_EQ(Rows(grid), (Strings{"t c", "0 d", "1 b", "1.2 a"}));
}

TEST_F(GridTest, SortOrderIsAStrictWeakOrder) {
    // The reals lie at least 1 apart, since values chained within the precision would break the
    // transitivity checked below.
    std::vector<Val> values = {0.0, 1.0, -1.0, std::numeric_limits<double>::quiet_NaN(), "a", "b", "", Val(),
                               Val(ScriptValue_Int64(3)), Val::Marked(1, kDsNestList)};
    Val missing;
    missing.v.kind = VALUE_STRING;
    missing.v.str = ScriptString_New(nullptr);  // a text record without text
    values.push_back(missing);
    const size_t n = values.size();
    auto less = [&](size_t a, size_t b) { return DsGrid_SortLess(values[a].p(), values[b].p()); };
    for (size_t a = 0; a < n; ++a) {
        EXPECT_FALSE(less(a, a));
        for (size_t b = 0; b < n; ++b)
            for (size_t c = 0; c < n; ++c) {
                if (less(a, b) && less(b, c)) { EXPECT_TRUE(less(a, c)); }
                // Equivalence, meaning neither is less, must be transitive as well; standard sorts
                // have undefined behaviour without it.
                const bool ab = !less(a, b) && !less(b, a), bc = !less(b, c) && !less(c, b);
                if (ab && bc) { EXPECT_TRUE(!less(a, c) && !less(c, a)); }
            }
    }
}

TEST_F(GridTest, GridRegionOntoItselfMovesLikeMemmove) {
    CDS_Grid grid(4, 1);
    SetRow(&grid, 0, {1, 2, 3, 4});
    // Source and target overlap: copying left to right in place would smear the 1 and give "1 1 1
    // 1".
    grid.GridRegionOp(DS_GRID_SET, &grid, 0, 0, 2, 0, 1, 0);
    EXPECT_EQ(Rows(grid), (Strings{"1 1 2 3"}));
    SetRow(&grid, 0, {1, 2, 3, 4});
    // The opposite shift, where copying right to left would give "4 4 4 4".
    grid.GridRegionOp(DS_GRID_SET, &grid, 1, 0, 3, 0, 0, 0);
    EXPECT_EQ(Rows(grid), (Strings{"2 3 4 4"}));
    SetRow(&grid, 0, {1, 2, 3, 4});
    grid.GridRegionOp(DS_GRID_SET, &grid, 0, 0, 3, 0, -2, 0);  // columns landing left are dropped
    EXPECT_EQ(Rows(grid), (Strings{"3 4 3 4"}));
    SetRow(&grid, 0, {1, 2, 3, 4});
    // Only columns 0 and 1 land inside, on 2 and 3: 3 + 1 = 4 and 4 + 2 = 6.
    grid.GridRegionOp(DS_GRID_ADD, &grid, 0, 0, 3, 0, 2, 0);  // columns landing past the edge too
    EXPECT_EQ(Rows(grid), (Strings{"1 2 4 6"}));
    // Every target column is far below zero, so nothing is written; the offset arithmetic must
    // cope with the smallest int32_t.
    grid.GridRegionOp(DS_GRID_SET, &grid, 0, 0, 3, 0, std::numeric_limits<int32_t>::min(), 0);
    EXPECT_EQ(Rows(grid), (Strings{"1 2 4 6"}));

    CDS_Grid other(2, 2);
    other.GridRegionOp(DS_GRID_SET, &grid, 2, 0, 3, 0, 0, 1);
    EXPECT_EQ(Rows(other), (Strings{"0 0", "4 6"}));
}

TEST_F(GridTest, ResizeCopyClearAndShuffle) {
    CDS_Grid grid(3, 3);
    // Each cell holds x * 10 + y as text, so its origin stays readable after the resize: column 2
    // is dropped and the new row 3 is filled with 0.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) grid.SetCell(x, y, Val(std::to_string(x * 10 + y).c_str()).p());
    grid.Resize(2, 4);
    EXPECT_EQ(Rows(grid), (Strings{"0 10", "1 11", "2 12", "0 0"}));

    CDS_Grid copy(1, 1);
    // The copy takes over the size too, from 1x1 to 2x4.
    copy.Copy(&grid);
    EXPECT_EQ(Rows(copy), Rows(grid));
    copy.Clear(Val("c").p());
    EXPECT_EQ(Rows(copy), (Strings{"c c", "c c", "c c", "c c"}));

    Random_SetSeed(3);
    grid.Shuffle();
    Strings cells;
    for (int32_t i = 0; i < 8; ++i) cells.push_back(Show(&grid.m_cells[i]));
    // Sorted as texts, so "10" comes before "2"; the check holds for whatever order the shuffle
    // produced.
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (Strings{"0", "0", "0", "1", "10", "11", "12", "2"}));

    CDS_Grid empty(0, 5);
    EXPECT_EQ(empty.m_cells, nullptr);
    empty.Shuffle();
    Val r;
    // A sum over no cells still writes 0, whereas GetMax leaves its result alone.
    empty.GetSum(r.get(), 0, 0, 9, 9);
    EXPECT_EQ(Show(r.p()), "0");
}

TEST_F(GridTest, CheckedCellOpReportsOutOfBounds) {
    CDS_Grid grid(5, 5);
    ConsoleCapture output(&OutputConsole);
    grid.CheckedCellOp(3, DS_GRID_ADD, -1, 0, Val(1).p());
    EXPECT_EQ(output.text, "Grid 3, index out of bounds writing [-1,0] - size is [5,5]\n");
    // (4,4) is the last valid cell: 0 + 2 = 2, then 2 * 3 = 6.
    grid.CheckedCellOp(3, DS_GRID_ADD, 4, 4, Val(2).p());
    grid.CheckedCellOp(3, DS_GRID_MULTIPLY, 4, 4, Val(3).p());
    EXPECT_EQ(Show(grid.GetCell(4, 4)), "6");
    Val r;
    // A total of 6 shows that the rejected write at [-1,0] reached no other cell.
    grid.GetSum(r.get(), 0, 0, 4, 4);
    EXPECT_EQ(Show(r.p()), "6");
}

}  // namespace
