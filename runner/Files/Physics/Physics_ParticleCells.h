#pragma once
// Particles sorted into square cells, for finding the pairs closer than a
// reach no longer than a cell: a particle's key is its cell (column, then
// row), so the three cells of one column that border a cell follow each
// other in key order and a 3 x 3 block is three runs of keys.
//
// The bonds of new and joined groups and the contacts between rigid groups
// are found through it; the step's own neighbour search keeps its grid
// between steps instead.

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct PhysicsParticleCell {
    int64_t key;
    int32_t index;
};

struct PhysicsParticleCells {
    std::vector<PhysicsParticleCell> cells;  // sorted by key, then index
    float inverseSize = 1.0f;
};

inline int64_t PhysicsParticleCells_Coordinate(const PhysicsParticleCells& c, float v) {
    return static_cast<int64_t>(std::clamp(std::floor(v * c.inverseSize), -1.0e9f, 1.0e9f));
}

inline int64_t PhysicsParticleCells_Key(int64_t column, int64_t row) { return column * 4294967296LL + row; }

// Empties the cells (their storage is kept) for cells of the given size.
inline void PhysicsParticleCells_Reset(PhysicsParticleCells* c, float size) {
    c->cells.clear();
    c->inverseSize = 1.0f / size;
}

inline void PhysicsParticleCells_Add(PhysicsParticleCells* c, int32_t index, const b2Vec2& p) {
    c->cells.push_back(PhysicsParticleCell{
        PhysicsParticleCells_Key(PhysicsParticleCells_Coordinate(*c, p.x), PhysicsParticleCells_Coordinate(*c, p.y)),
        index});
}

inline void PhysicsParticleCells_Sort(PhysicsParticleCells* c) {
    std::sort(c->cells.begin(), c->cells.end(), [](const PhysicsParticleCell& a, const PhysicsParticleCell& b) {
        return a.key < b.key || (a.key == b.key && a.index < b.index);
    });
}

// Calls visit(j) for each particle j of the cells closer to p than reach
// (at most the cells' size), column by column, each in index order; stops
// when visit returns false.
template <typename Visit>
void PhysicsParticleCells_ForEachNear(const PhysicsParticleCells& c, const std::vector<b2Vec2>& position,
                                      const b2Vec2& p, float reach, Visit visit) {
    const int64_t cx = PhysicsParticleCells_Coordinate(c, p.x), cy = PhysicsParticleCells_Coordinate(c, p.y);
    const float reach2 = reach * reach;
    for (int64_t dx = -1; dx <= 1; ++dx) {
        const int64_t lo = PhysicsParticleCells_Key(cx + dx, cy - 1), hi = PhysicsParticleCells_Key(cx + dx, cy + 1);
        auto it = std::lower_bound(c.cells.begin(), c.cells.end(), lo,
                                   [](const PhysicsParticleCell& cell, int64_t k) { return cell.key < k; });
        for (; it != c.cells.end() && it->key <= hi; ++it) {
            const b2Vec2 d = position[it->index] - p;
            if (!(b2Dot(d, d) < reach2)) continue;
            if (!visit(it->index)) return;
        }
    }
}
