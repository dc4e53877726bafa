// Grid path finding: the grid table, cells and rectangles, the flood and the
// walk back (no corner of a forbidden cell is ever cut), the shared queue,
// copies into ds grids, and grids refused at creation.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "Files/Code/Code_Value.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Motion/Motion_GridTable.h"
#include "Files/Path/Path_Class.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsTables.h"
#include "MotionWorld.h"

namespace {

using Cell = std::pair<int32_t, int32_t>;
using Points = std::vector<std::pair<float, float>>;

// Covers grids that need no instances. The grid table is global, so TearDown frees it and each
// test starts with an empty table, which the checks on ids and table length rely on. Tests search
// through Search rather than MotionGrid_Path where they can, so the state of the cells is checked
// after the search as well.
class GridTest : public ::testing::Test {
protected:
    void TearDown() override { MotionGrid_FreeAll(); }

    // A grid of columns x rows cells of `size` pixels at (left, top) with the given cells forbidden.
    static int32_t Make(int32_t columns, int32_t rows, int32_t size, std::vector<Cell> forbidden = {},
                        int32_t left = 0, int32_t top = 0) {
        const int32_t id = MotionGrid_Create(left, top, columns, rows, size, size);
        for (const Cell& c : forbidden) MotionGrid_AddCell(id, c.first, c.second);
        return id;
    }
    // Lists the cells column by column, rows ascending within a column. Expected lists are
    // compared as vectors and must keep that order: (1, 0), (1, 1), (1, 2), then (2, 0).
    static std::vector<Cell> Forbidden(int32_t id) {
        std::vector<Cell> out;
        const CGrid* g = MotionGrid_Get(id);
        for (int32_t cx = 0; cx < g->m_Columns; ++cx)
            for (int32_t cy = 0; cy < g->m_Rows; ++cy)
                if (MotionGrid_GetCell(id, cx, cy) == kGridCellForbidden) out.emplace_back(cx, cy);
        return out;
    }
    // Between searches every cell is free or forbidden, nothing else.
    static void ExpectOnlyFreeOrForbidden(int32_t id) {
        // Reads m_Cells directly so that a mark left behind by a search is seen in whatever cell
        // it lies. The check sits in its own void function because ASSERT_TRUE can't be used in
        // one that returns a value; a failure leaves only this helper, and the calling test runs
        // on.
        const CGrid* g = MotionGrid_Get(id);
        for (int32_t i = 0; i < g->m_CellCount; ++i)
            ASSERT_TRUE(g->m_Cells[i] == kGridCellFree || g->m_Cells[i] == kGridCellForbidden) << "cell " << i;
    }
    static Points PointsOf(const CPath& path) {
        Points out;
        for (int32_t i = 0; i < path.GetCount(); ++i) out.emplace_back(path.GetPoint(i).x, path.GetPoint(i).y);
        return out;
    }
    // A search that must leave only free and forbidden cells behind.
    static bool Search(int32_t id, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
        // The result is kept until the cells are checked, so failed searches have to clean up just
        // like successful ones.
        const bool found = MotionGrid_Path(id, path, xs, ys, xg, yg, diagonal);
        ExpectOnlyFreeOrForbidden(id);
        return found;
    }
};

// A search on a grid of cells of 10 pixels at (0, 0) and the path it gives (none: no path).
struct SearchCase {
    const char* name;
    int32_t columns, rows;
    std::vector<Cell> forbidden;
    // Start and goal are pixels, not cells: (12, 13) lies in cell (1, 1).
    int32_t xs, ys, xg, yg;
    bool diagonal;
    // The ends are the exact start and goal; points between them are cell centres, so cell (1, 2)
    // appears as (15, 25).
    Points path;
};

TEST_F(GridTest, PathsRunFromTheStartThroughCellCentresToTheGoal) {
    // The order in which the walk back tries neighbours decides between equally short paths, and
    // these lists pin it. In the second case the goal is in cell (1, 1): its left neighbour (0, 1)
    // is taken before the upper one (1, 0), which gives the point (5, 15). In the sixth, the goal
    // cell (0, 1) can't be reached diagonally from (1, 0) because (0, 0) is forbidden, so the path
    // goes down to (1, 1) first.
    const SearchCase cases[] = {
        {"same cell: start and goal only", 3, 3, {}, 12, 13, 17, 18, false, {{12, 13}, {17, 18}}},
        {"left before up on the walk back", 2, 2, {}, 2, 3, 14, 16, false, {{2, 3}, {5, 15}, {14, 16}}},
        {"a straight run", 4, 1, {}, 1, 1, 38, 8, true, {{1, 1}, {15, 5}, {25, 5}, {38, 8}}},
        {"a diagonal through free sides", 3, 3, {}, 5, 5, 25, 25, true, {{5, 5}, {15, 15}, {25, 25}}},
        {"around a wall", 3, 3, {{1, 0}, {1, 1}}, 5, 5, 25, 5, false,
         {{5, 5}, {5, 15}, {5, 25}, {15, 25}, {25, 25}, {25, 15}, {25, 5}}},
        {"the walk back takes no diagonal past a forbidden cell", 4, 3, {{0, 0}, {0, 2}, {2, 1}}, 35, 15, 5, 15, true,
         {{35, 15}, {35, 5}, {25, 5}, {15, 5}, {15, 15}, {5, 15}}},
        {"nor here, where the first diagonal in the walk's order would pass (1, 4)", 6, 6,
         {{0, 0}, {0, 4}, {1, 4}, {1, 5}, {3, 3}, {4, 0}, {4, 1}, {4, 3}, {4, 5}, {5, 5}}, 58, 37, 8, 39, true,
         {{58, 37}, {55, 25}, {45, 25}, {35, 25}, {25, 25}, {15, 35}, {8, 39}}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = Make(c.columns, c.rows, 10, c.forbidden);
        CPath path;
        // Starts out smooth and closed so that the checks below prove the search sets both
        // properties itself.
        path.SetKind(kPathKindSmooth);
        path.SetClosed(true);
        ASSERT_TRUE(Search(id, &path, c.xs, c.ys, c.xg, c.yg, c.diagonal));
        EXPECT_EQ(PointsOf(path), c.path);
        EXPECT_EQ(path.GetKind(), kPathKindStraight);
        EXPECT_FALSE(path.GetClosed());
        EXPECT_FLOAT_EQ(path.GetPoint(0).speed, 100.0f);
        MotionGrid_Destroy(id);
    }
}

TEST_F(GridTest, NoPathLeavesThePathAsItWas) {
    // A 3 x 3 grid of 10-pixel cells covers 0 to 29, so 30 is the first coordinate outside. The
    // start at -1 matters because integer division cuts -1 / 10 to 0: without a range check before
    // the division it would pass for column 0.
    const SearchCase cases[] = {
        {"start left of the grid", 3, 3, {}, -1, 5, 25, 25, true, {}},
        {"goal below the grid", 3, 3, {}, 5, 5, 25, 30, true, {}},
        {"goal right of the grid", 3, 3, {}, 5, 5, 30, 5, true, {}},
        {"start on a forbidden cell", 3, 3, {{0, 0}}, 5, 5, 25, 25, true, {}},
        {"goal on a forbidden cell", 3, 3, {{2, 2}}, 5, 5, 25, 25, true, {}},
        {"a 3 x 1 grid with its middle forbidden", 3, 1, {{1, 0}}, 5, 5, 25, 5, true, {}},
        {"only a diagonal whose sides are forbidden", 2, 2, {{1, 0}, {0, 1}}, 5, 5, 15, 15, true, {}},
        {"an empty grid", 0, 0, {}, 0, 0, 0, 0, true, {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = Make(c.columns, c.rows, 10, c.forbidden);
        CPath path;
        // Gives the path one known point, so a search that clears the path before finding out that
        // it fails is caught.
        path.AddPoint(1, 2, 3);
        EXPECT_FALSE(Search(id, &path, c.xs, c.ys, c.xg, c.yg, c.diagonal));
        EXPECT_EQ(PointsOf(path), (Points{{1, 2}}));
        MotionGrid_Destroy(id);
    }
}

// Random walls on small grids: every path found steps from cell to
// neighbouring cell, and a diagonal step never has a forbidden cell beside it.
TEST_F(GridTest, FoundPathsStepBetweenNeighboursAndNeverCutACorner) {
    // The seed is fixed and the standard defines the output of mt19937, so each run sees the same
    // grids. Adding or reordering a call to random() changes the rounds that follow.
    std::mt19937 random(2024);
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        // Columns run from 4 to 8 and rows from 3 to 6. As 5 and 4 share no factor, each run of 20
        // rounds meets all 20 sizes.
        const int32_t columns = 4 + round % 5, rows = 3 + round % 4;
        std::vector<Cell> forbidden;
        for (int32_t cx = 0; cx < columns; ++cx)
            for (int32_t cy = 0; cy < rows; ++cy)
                if (random() % 10 < 3) forbidden.emplace_back(cx, cy);
        const int32_t id = Make(columns, rows, 10, forbidden);
        const auto free = [&](int32_t cx, int32_t cy) { return MotionGrid_GetCell(id, cx, cy) == kGridCellFree; };
        const int32_t xs = static_cast<int32_t>(random() % (columns * 10)), ys = static_cast<int32_t>(random() % (rows * 10));
        const int32_t xg = static_cast<int32_t>(random() % (columns * 10)), yg = static_cast<int32_t>(random() % (rows * 10));
        CPath path;
        // With about three cells in ten forbidden many searches fail, often because the start or
        // goal is itself on a forbidden cell. Those rounds only test the clean-up done after a
        // failure.
        if (!Search(id, &path, xs, ys, xg, yg, true)) {
            MotionGrid_Destroy(id);
            continue;
        }
        {
            ++found;
            const Points points = PointsOf(path);
            ASSERT_EQ(points.front(), (std::pair<float, float>(xs, ys)));
            ASSERT_EQ(points.back(), (std::pair<float, float>(xg, yg)));
            for (size_t i = 1; i < points.size(); ++i) {
                // Dividing by the cell size turns a point back into its cell. This works for
                // centres and for the exact ends alike, since no coordinate is negative: 25 and 28
                // both give 2.
                const int32_t ax = static_cast<int32_t>(points[i - 1].first) / 10, ay = static_cast<int32_t>(points[i - 1].second) / 10;
                const int32_t bx = static_cast<int32_t>(points[i].first) / 10, by = static_cast<int32_t>(points[i].second) / 10;
                ASSERT_TRUE(free(bx, by)) << "round " << round;
                ASSERT_LE(std::abs(ax - bx), 1) << "round " << round;
                ASSERT_LE(std::abs(ay - by), 1) << "round " << round;
                // A diagonal step from (1, 1) to (2, 2) passes the cells (2, 1) and (1, 2), and
                // both must be free. When start and goal share a cell neither difference is set
                // and the step passes as no move at all.
                const bool diagonal = ax != bx && ay != by;
                ASSERT_TRUE(!diagonal || (free(bx, ay) && free(ax, by))) << "corner cut in round " << round;
            }
        }
        MotionGrid_Destroy(id);
    }
    // Without this bound the test would also pass if the search never found a path.
    EXPECT_GT(found, 1000) << "enough searches succeed to mean something";
}

TEST_F(GridTest, RectanglesCoverTheCellsTheyTouchWhicheverCornerComesFirst) {
    struct Case {
        const char* name;
        int32_t left;
        int32_t x1, y1, x2, y2;
        std::vector<Cell> cells;
    } cases[] = {
        {"in order", 0, 12, 5, 35, 22, {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}}},
        {"corners swapped", 0, 35, 22, 12, 5, {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}}},
        {"partly left of the grid starts at column 0", 20, 0, 0, 35, 0, {{0, 0}, {1, 0}}},
        {"past the right edge stops at the last column", 0, 38, 48, 500, 70, {{3, 4}, {4, 4}}},
        {"one pixel", 0, 10, 10, 10, 10, {{1, 1}}},
    };
    // In the first case pixels 12 to 35 touch columns 1 to 3 and pixels 5 to 22 touch rows 0 to 2,
    // nine cells in all. With the left edge at 20, pixel 0 would be column -2 and is held at 0,
    // while pixel 35 is in column 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = Make(5, 5, 10, {}, c.left);
        MotionGrid_AddRectangle(id, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Forbidden(id), c.cells);
        // Passes the corners the other way round from the call above, so clearing is tried with
        // both orders too.
        MotionGrid_ClearRectangle(id, c.x2, c.y2, c.x1, c.y1);
        EXPECT_TRUE(Forbidden(id).empty()) << "clearing the same rectangle";
        MotionGrid_Destroy(id);
    }
}

TEST_F(GridTest, CellsOutsideTheGridAndBadIdsChangeNothing) {
    const int32_t id = Make(3, 2, 10);
    // (3, 0) and (0, 2) are each one past the end. If only a combined index were checked, one of
    // them would land on a real cell whichever way the cells are laid out, and the check after the
    // loop would find it forbidden.
    for (const Cell& c : std::vector<Cell>{{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        MotionGrid_AddCell(id, c.first, c.second);
        EXPECT_EQ(MotionGrid_GetCell(id, c.first, c.second), -1) << "outside reads as forbidden";
    }
    EXPECT_TRUE(Forbidden(id).empty());
    MotionGrid_AddCell(id, 2, 1);
    EXPECT_EQ(Forbidden(id), (std::vector<Cell>{{2, 1}}));
    MotionGrid_ClearCell(id, 2, 1);
    MotionGrid_AddCell(id, 0, 0);
    MotionGrid_ClearAll(id);
    EXPECT_TRUE(Forbidden(id).empty());

    CPath path;
    // The only grid has id 0, so 1 is just past the table, 99 far past it and -1 before it.
    for (const int32_t bad : {-1, 1, 99}) {
        MotionGrid_AddCell(bad, 0, 0);
        MotionGrid_AddRectangle(bad, 0, 0, 9, 9);
        MotionGrid_Draw(bad);
        EXPECT_EQ(MotionGrid_GetCell(bad, 0, 0), -1);
        EXPECT_FALSE(MotionGrid_Path(bad, &path, 0, 0, 5, 5, true));
    }
    MotionGrid_Destroy(id);
    EXPECT_EQ(MotionGrid_GetCell(id, 0, 0), -1) << "destroyed";
    EXPECT_EQ(Make(1, 1, 10), id) << "the first empty slot is taken again";
    // The new grid took the freed slot, so the table did not grow.
    EXPECT_EQ(MotionGrid_TableLength(), 1);
}

TEST_F(GridTest, GridsThatWouldDivideByZeroOrOverflowAreRefusedWithAReport) {
    struct Case {
        int32_t columns, rows, width, height;
        const char* report;
    } cases[] = {
        {4, 4, 0, 10, "cell size"},
        {4, 4, 10, -3, "cell size"},
        {100000, 100000, 1, 1, "too many cells"},
        {65536, 65536, 1, 1, "too many cells"},  // the product wraps to 0 in 32 bits
        {-2, 4, 10, 10, "too many cells"},
    };
    // The product 100000 x 100000 wraps to 1410065408 in 32 bits, a positive number that looks
    // like a valid count, so testing the wrapped product for zero or less would not be enough. A
    // negative count gets the same report as one that is too large.
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an earlier report from satisfying a later check.
        ErrorCapture errors;
        EXPECT_EQ(MotionGrid_Create(0, 0, c.columns, c.rows, c.width, c.height), -1);
        EXPECT_TRUE(errors.Says(c.report)) << errors.Report();
    }
    // A refused grid must not use up a slot.
    EXPECT_EQ(MotionGrid_TableLength(), 0);
}

TEST_F(GridTest, HugeCoordinatesStayInsideTheirArithmetic) {
    const int32_t big = 2000000000;
    const int32_t id = MotionGrid_Create(big, -big, 3, 3, big, big);  // its right edge lies beyond 32 bits
    ASSERT_GE(id, 0);
    MotionGrid_AddRectangle(id, -big, -big, big, big);
    // The rectangle ends at x = 2000000000, the grid's left edge, so it touches column 0 only.
    // Downward it spans 4000000000 pixels, more than 32 bits hold, and that divided by the cell
    // size gives row 2.
    EXPECT_EQ(Forbidden(id), (std::vector<Cell>{{0, 0}, {0, 1}, {0, 2}}));
    MotionGrid_ClearAll(id);
    CPath path;
    EXPECT_TRUE(Search(id, &path, big, 0, 2147483647, 0, true));
    // Both ends fall in cell (0, 1), as the goal is only 147483647 pixels into a column 2000000000
    // wide, so the path is just start and goal.
    EXPECT_EQ(path.GetCount(), 2);
}

// The queue is one ring for every grid: 4096 entries on first use, doubled
// when a flood's frontier outgrows it, and kept for the next search.
TEST_F(GridTest, TheSharedQueueGrowsByDoublingAndIsKept) {
    const int32_t small = Make(4, 4, 10);
    CPath path;
    // The small search has to come before the wide one, because a queue that has grown stays
    // grown.
    ASSERT_TRUE(Search(small, &path, 0, 0, 35, 35, true));
    EXPECT_EQ(MotionGrid_QueueCapacity(), 4096);

    // The start is the middle cell. With diagonals, the ring of cells d steps out holds 8 x d
    // cells, so near the goal, 550 steps away, the frontier has about 4400 and no longer fits in
    // 4096 entries. A much smaller grid would not make the queue grow.
    const int32_t wide = Make(1101, 1101, 1);
    ASSERT_TRUE(Search(wide, &path, 550, 550, 0, 0, true));
    const int32_t grown = MotionGrid_QueueCapacity();
    EXPECT_GT(grown, 4096);
    EXPECT_EQ(grown & (grown - 1), 0) << "a power of two";
    EXPECT_EQ(path.GetCount(), 2 + 549) << "the diagonal, every cell on it but start and goal";
    ASSERT_TRUE(Search(small, &path, 0, 0, 35, 35, true));
    EXPECT_EQ(MotionGrid_QueueCapacity(), grown);
}

TEST_F(GridTest, CopiesIntoADsGridOfTheSameSizeOnly) {
    const int32_t id = Make(3, 2, 10, {{0, 1}, {2, 0}});
    // Both ds grids hold six cells, so a check that compared only the cell counts would accept the
    // 2 x 3 one.
    const int32_t same = DsTable_New(&g_DsGrids, 3, 2), other = DsTable_New(&g_DsGrids, 2, 3);
    const auto cell = [](int32_t ds, int32_t x, int32_t y) { return DsGrid_Get(ds)->GetCell(x, y)->real; };
    {
        ErrorCapture errors;
        MotionGrid_ToDsGrid(id, same);
        EXPECT_FALSE(errors.Reported());
        for (int32_t x = 0; x < 3; ++x)
            for (int32_t y = 0; y < 2; ++y) EXPECT_EQ(cell(same, x, y), MotionGrid_GetCell(id, x, y)) << x << "," << y;
        EXPECT_EQ(cell(same, 2, 0), -1.0);
    }
    struct Case {
        int32_t grid, ds;
        const char* report;
    } cases[] = {{id, other, "Error, grid sizes do not match (mp_grid_to_ds_grid) "},
                 {7, same, "Invalid source or destination grid"},
                 {id, 55, "Invalid source or destination grid"}};
    // Ids 7 and 55 were never created; a bad source and a bad destination share one report.
    for (const Case& c : cases) {
        ErrorCapture errors;
        MotionGrid_ToDsGrid(c.grid, c.ds);
        EXPECT_TRUE(errors.Says(c.report)) << errors.Report();
    }
    for (int32_t x = 0; x < 2; ++x)
        for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(cell(other, x, y), 0.0) << "nothing copied";
    // These live in the global ds grid table, which the fixture does not free.
    DsTable_Destroy(&g_DsGrids, same);
    DsTable_Destroy(&g_DsGrids, other);
}

// --- instances on grids ---

using GridInstances = MotionWorldTest;

TEST_F(GridInstances, AnInstanceForbidsTheCellsUnderItsBoxOrOnlyThoseItReallyMeets) {
    struct Case {
        bool precise;
        size_t forbidden;
    } cases[] = {{false, 9}, {true, 9}};
    // Both forms expect nine cells because the sprite is a full box. The last column and row are
    // met by a single pixel: the box ends at 30, the first pixel of cell 3, and the precise form
    // must count that too.
    for (const Case& c : cases) {
        CInstance* m = Build(15, 15);  // box 15..30 on cells of 10: columns and rows 1..3
        const int32_t id = MotionGrid_Create(0, 0, 6, 6, 10, 10);
        MotionGrid_AddInstance(id, m, c.precise);
        size_t n = 0;
        for (int32_t cx = 0; cx < 6; ++cx)
            for (int32_t cy = 0; cy < 6; ++cy) {
                const bool under = cx >= 1 && cx <= 3 && cy >= 1 && cy <= 3;
                EXPECT_EQ(MotionGrid_GetCell(id, cx, cy), under ? -1 : 0) << cx << "," << cy;
                n += MotionGrid_GetCell(id, cx, cy) == -1;
            }
        EXPECT_EQ(n, c.forbidden);
        m->SetPosition(100, 100);
        MotionGrid_ClearAll(id);
        MotionGrid_AddInstance(id, m, c.precise);
        EXPECT_EQ(MotionGrid_GetCell(id, 5, 5), 0) << "the box is brought up to date first: nothing on the grid";
        // Each case needs a new world, since Build adds its objects anew and expects them to get
        // the indices 0 to 2. Ending on SetUp leaves a world for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

}  // namespace
