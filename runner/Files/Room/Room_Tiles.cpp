// The runtime tiles of a room: a plain array that grows 10 records at a time
// and is freed when it empties. A tile "layer" is the set of tiles of one
// depth; depths compare as float32 values for exact equality.

#include <cfloat>
#include <cstring>

#include "Files/Room/Room_Class.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kTileGrowth = 10;

// The right and bottom edges are excluded, so two tiles side by side never both cover their shared
// edge. A tile at x 0, width 16 and xscale 2 covers 0 up to but not including 32. A zero or
// negative scale covers nothing.
bool Covers(const RoomTile& t, float px, float py) {
    const double right = static_cast<double>(t.x) + static_cast<double>(t.width) * static_cast<double>(t.xscale);
    const double bottom = static_cast<double>(t.y) + static_cast<double>(t.height) * static_cast<double>(t.yscale);
    return t.x <= px && static_cast<double>(px) < right && t.y <= py && static_cast<double>(py) < bottom;
}

}  // namespace

// Returns the new tile's index, not its id, and replaces any id the argument carried. Growth can
// move the array, so the argument must come from outside it and older tile pointers must not be
// kept.
int32_t CRoom::AppendTile(const RoomTile& tile) {
    if (m_TileCount == m_TileCapacity) {
        m_TileCapacity += kTileGrowth;
        MemoryManager_ReallocHolder(&m_pTiles, sizeof(RoomTile) * static_cast<size_t>(m_TileCapacity), __FILE__,
                                    __LINE__);
    }
    RoomTile& added = m_pTiles[m_TileCount];
    added = tile;
    added.id = ++g_LastRoomTileId;
    // A lookup of the new id straight after this finds it without a scan.
    m_LastTileIndex = m_TileCount;
    return m_TileCount++;
}

// Later tiles move down by one, which keeps their order but changes their indexes. An index out of
// range is ignored.
void CRoom::DeleteTileAt(int32_t index) {
    if (index < 0 || index >= m_TileCount) return;
    std::memmove(m_pTiles + index, m_pTiles + index + 1, sizeof(RoomTile) * static_cast<size_t>(m_TileCount - index - 1));
    if (--m_TileCount == 0) {
        MemoryManager_Free(m_pTiles);
        m_pTiles = nullptr;
        m_TileCapacity = 0;
    }
}

// The remembered index is only a hint: it counts when it is in range and still holds the id, so
// deleting or sorting tiles need not reset it.
int32_t CRoom::FindTileIndex(int32_t id) {
    if (m_LastTileIndex >= 0 && m_LastTileIndex < m_TileCount && m_pTiles[m_LastTileIndex].id == id)
        return m_LastTileIndex;
    for (int32_t i = 0; i < m_TileCount; ++i) {
        if (m_pTiles[i].id == id) {
            m_LastTileIndex = i;
            return i;
        }
    }
    return -1;
}

void CRoom::SortTilesByDepth() {
    bool sorted = true;
    // One pass spots an array already in order, which then costs no record copies.
    for (int32_t i = 1; i < m_TileCount && sorted; ++i) sorted = m_pTiles[i].depth <= m_pTiles[i - 1].depth;
    if (sorted) return;
    // Insertion sort: deepest first, equal depths keep their order.
    for (int32_t i = 1; i < m_TileCount; ++i) {
        const RoomTile moving = m_pTiles[i];
        int32_t j = i;
        // The strict comparison stops at an equal depth, which keeps the sort stable. Depths 5,
        // 10, 5 become 10, 5, 5 with the first 5 still ahead of the last.
        for (; j > 0 && moving.depth > m_pTiles[j - 1].depth; --j) m_pTiles[j] = m_pTiles[j - 1];
        m_pTiles[j] = moving;
    }
}

void CRoom::HideTileLayer(float depth) {
    for (int32_t i = 0; i < m_TileCount; ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].visible = 0;
}

void CRoom::ShowTileLayer(float depth) {
    for (int32_t i = 0; i < m_TileCount; ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].visible = 1;
}

void CRoom::ShiftTileLayer(float depth, float dx, float dy) {
    for (int32_t i = 0; i < m_TileCount; ++i) {
        if (m_pTiles[i].depth != depth) continue;
        m_pTiles[i].x += dx;
        m_pTiles[i].y += dy;
    }
}

// Tiles already at newDepth merge with the moved ones and can't be told apart by depth afterwards.
// The array is not sorted again here.
void CRoom::SetTileLayerDepth(float depth, float newDepth) {
    for (int32_t i = 0; i < m_TileCount; ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].depth = newDepth;
}

// Of the tiles covering the point, picks the one whose centre is nearest by squared distance. A 32
// by 32 tile at 0,0 has its centre at 16,16, so the point 10,10 scores 36 + 36 = 72. On a tie the
// earlier tile wins.
int32_t CRoom::FindTileAt(float depth, float x, float y) const {
    float best = FLT_MAX;
    int32_t found = -1;
    for (int32_t i = 0; i < m_TileCount; ++i) {
        const RoomTile& t = m_pTiles[i];
        if (t.depth != depth || !Covers(t, x, y)) continue;
        const double w = static_cast<double>(t.width) * static_cast<double>(t.xscale);
        const double h = static_cast<double>(t.height) * static_cast<double>(t.yscale);
        const auto dx = static_cast<float>(static_cast<double>(t.x) + w / 2.0 - static_cast<double>(x));
        const auto dy = static_cast<float>(static_cast<double>(t.y) + h / 2.0 - static_cast<double>(y));
        const float q = dx * dx + dy * dy;
        if (q < best) {
            best = q;
            found = i;
        }
    }
    return found;
}

namespace {

// Keeps the tiles the predicate refuses, in order; frees the storage when none is left.
template <typename Drop>
void Compact(RoomTile** tiles, int32_t* count, int32_t* capacity, Drop drop) {
    // kept never passes i, so writing in place can't overwrite a tile not yet examined. While a
    // tile survives, the capacity stays as it was.
    int32_t kept = 0;
    for (int32_t i = 0; i < *count; ++i)
        if (!drop((*tiles)[i])) (*tiles)[kept++] = (*tiles)[i];
    *count = kept;
    if (kept == 0) {
        MemoryManager_Free(*tiles);
        *tiles = nullptr;
        *capacity = 0;
    }
}

}  // namespace

void CRoom::DeleteTileLayer(float depth) {
    Compact(&m_pTiles, &m_TileCount, &m_TileCapacity, [depth](const RoomTile& t) { return t.depth == depth; });
}

// Removes every covering tile of that depth, not just the one FindTileAt would choose.
void CRoom::DeleteTileLayerAt(float depth, float x, float y) {
    Compact(&m_pTiles, &m_TileCount, &m_TileCapacity,
            [depth, x, y](const RoomTile& t) { return t.depth == depth && Covers(t, x, y); });
}
