// Grid path finding on a 256 x 256 grid against a plain std::deque flood of
// the same cells: a wall every 8 columns (from column 3, so the corners stay free) with one gap that alternates between
// the top and the bottom, so the way from the top-left corner to the
// bottom-right one snakes through the whole grid. Both sides search the same
// grid from the same start to the same goal, straight moves only, and walk
// the distances back into a list of points; the grid side builds its path
// asset as mp_grid_path does. Goal: within 1.5 times the flood.

#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "Files/Motion/Motion_Grid.h"
#include "Files/Motion/Motion_GridTable.h"
#include "Files/Path/Path_Class.h"

namespace {

constexpr int32_t kCell = 4;

bool Wall(int32_t cx, int32_t cy, int32_t n) {
    if (cx % 8 != 3) return false;
    const bool gapAtBottom = (cx / 8) % 2 == 0;
    return gapAtBottom ? cy != n - 1 : cy != 0;
}

int32_t MakeGrid(int32_t n) {
    const int32_t id = MotionGrid_Create(0, 0, n, n, kCell, kCell);
    for (int32_t cx = 0; cx < n; ++cx)
        for (int32_t cy = 0; cy < n; ++cy)
            if (Wall(cx, cy, n)) MotionGrid_AddCell(id, cx, cy);
    return id;
}

void BM_MotionGrid_Search(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    const int32_t id = MakeGrid(n);
    CPath path;
    for (auto _ : state) {
        if (!MotionGrid_Path(id, &path, 1, 1, n * kCell - 2, n * kCell - 2, false)) state.SkipWithError("no path");
        benchmark::DoNotOptimize(path.GetCount());
    }
    MotionGrid_FreeAll();
    state.SetItemsProcessed(state.iterations() * n * n);
}

// The same search the plain way: a distance array per search, a std::deque
// of cell indices, and the walk back from the goal.
void BM_DequeFlood_Search(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    std::vector<int32_t> cells(static_cast<size_t>(n) * n);
    for (int32_t cx = 0; cx < n; ++cx)
        for (int32_t cy = 0; cy < n; ++cy) cells[static_cast<size_t>(cx * n + cy)] = Wall(cx, cy, n) ? -1 : 0;
    const int32_t start = 0, goal = n * n - 1;
    constexpr int32_t kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
    for (auto _ : state) {
        std::vector<int32_t> distance(cells);
        std::deque<int32_t> queue;
        distance[start] = 1;
        queue.push_back(start);
        bool found = false;
        while (!queue.empty()) {
            const int32_t cell = queue.front();
            queue.pop_front();
            if (cell == goal) {
                found = true;
                break;
            }
            const int32_t x = cell / n, y = cell % n;
            for (int32_t i = 0; i < 4; ++i) {
                const int32_t nx = x + kDx[i], ny = y + kDy[i];
                if (nx < 0 || ny < 0 || nx >= n || ny >= n || distance[static_cast<size_t>(nx * n + ny)] != 0) continue;
                distance[static_cast<size_t>(nx * n + ny)] = distance[static_cast<size_t>(cell)] + 1;
                queue.push_back(nx * n + ny);
            }
        }
        std::vector<PathPoint> points;
        for (int32_t cell = goal; found && distance[static_cast<size_t>(cell)] > 1;) {
            const int32_t x = cell / n, y = cell % n, want = distance[static_cast<size_t>(cell)] - 1;
            for (int32_t i = 0; i < 4; ++i) {
                const int32_t nx = x + kDx[i], ny = y + kDy[i];
                if (nx < 0 || ny < 0 || nx >= n || ny >= n || distance[static_cast<size_t>(nx * n + ny)] != want) continue;
                cell = nx * n + ny;
                break;
            }
            points.push_back(PathPoint{static_cast<float>(cell / n * kCell + 2), static_cast<float>(cell % n * kCell + 2), 100});
        }
        if (!found) state.SkipWithError("no path");
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(points.size());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

}  // namespace

BENCHMARK(BM_MotionGrid_Search)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DequeFlood_Search)->Arg(256)->Unit(benchmark::kMicrosecond);
