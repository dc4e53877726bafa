// A room's runtime tiles.

#include "RoomRecords.h"

namespace {

// Checks the tile array a room keeps at run time: appending, sorting, finding by point or by id,
// and editing whole depth layers. Each test gets a fresh room from SetUp, fills it through Add,
// which returns the new tile's index, and then reads the room's public fields directly. Indexes
// shift when tiles are deleted or sorted while ids stay with their tiles, so the tests use ids to
// follow a tile and indexes to state its place.
class RoomTilesTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        room_ = NewRoom();
    }
    int32_t Add(float x, float y, float depth, int32_t w = 16, int32_t h = 16, float xscale = 1.0f) {
        RoomTile t{};
        t.x = x;
        t.y = y;
        t.depth = depth;
        t.width = w;
        t.height = h;
        t.xscale = xscale;
        t.yscale = 1.0f;
        t.visible = 1;
        return room_->AppendTile(t);
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < room_->m_TileCount; ++i) ids.push_back(room_->m_pTiles[i].id);
        return ids;
    }
    CRoom* room_ = nullptr;
};

TEST_F(RoomTilesTest, AppendedTilesTakeTheNextTileIds) {
    // The counter holds the last id given out, so 10000004 makes the first tile 10000005.
    g_LastRoomTileId = 10000004;
    EXPECT_EQ(Add(0, 0, 5), 0);
    EXPECT_EQ(Add(0, 0, 5), 1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{10000005, 10000006}));
    EXPECT_EQ(room_->m_LastTileIndex, 1);
    EXPECT_EQ(room_->m_TileCapacity, 10);
}

TEST_F(RoomTilesTest, SortingIsDeepestFirstAndStable) {
    // The two tiles of depth 10 differ in x, so x tells whether the sort kept their order.
    Add(1, 0, 10);
    Add(2, 0, 1000000);
    Add(3, 0, 10);
    room_->SortTilesByDepth();
    EXPECT_EQ(room_->m_pTiles[0].depth, 1000000.0f);
    EXPECT_EQ(room_->m_pTiles[1].x, 1.0f);
    EXPECT_EQ(room_->m_pTiles[2].x, 3.0f);
    // Already sorted: nothing moves.
    const std::vector<int32_t> before = Ids();
    room_->SortTilesByDepth();
    EXPECT_EQ(Ids(), before);
}

TEST_F(RoomTilesTest, FindTileAtPicksTheNearestCentreAndTheEarlierOnATie) {
    Add(0, 0, 7, 20, 20);   // centre (10, 10)
    Add(0, 0, 7, 20, 20);   // same centre: a tie
    Add(4, 4, 7, 10, 10);   // centre (9, 9)
    Add(0, 0, 8, 40, 40);   // another depth
    EXPECT_EQ(room_->FindTileAt(7, 10, 10), 0);
    EXPECT_EQ(room_->FindTileAt(7, 9, 9), 2);
    EXPECT_EQ(room_->FindTileAt(7, 30, 30), -1);
    EXPECT_EQ(room_->FindTileAt(7, 20, 5), -1) << "the right edge is outside";
    EXPECT_EQ(room_->FindTileAt(8, 30, 30), 3);
    room_->HideTileLayer(7);
    EXPECT_EQ(room_->FindTileAt(7, 10, 10), 0) << "visibility does not matter";
    EXPECT_EQ(room_->m_pTiles[2].visible, 0);
    EXPECT_EQ(room_->m_pTiles[3].visible, 1);
    room_->ShowTileLayer(7);
    EXPECT_EQ(room_->m_pTiles[2].visible, 1);
    // Scaled width counts: 10 * 2.5 covers x = 24.
    Add(0, 100, 9, 10, 10, 2.5f);
    EXPECT_EQ(room_->FindTileAt(9, 24, 105), 4);
}

TEST_F(RoomTilesTest, DepthsMatchExactly) {
    Add(0, 0, 1000000);
    // A float holds 1000000.5 exactly, so this depth really differs from 1000000 and a match would
    // mean a tolerance or rounding.
    EXPECT_EQ(room_->FindTileAt(1000000.5f, 1, 1), -1);
    room_->DeleteTileLayer(1000000.5f);
    EXPECT_EQ(room_->m_TileCount, 1);
    room_->ShiftTileLayer(1000000, 3, -4);
    EXPECT_EQ(room_->m_pTiles[0].x, 3.0f);
    EXPECT_EQ(room_->m_pTiles[0].y, -4.0f);
    room_->SetTileLayerDepth(1000000, 12);
    EXPECT_EQ(room_->m_pTiles[0].depth, 12.0f);
}

TEST_F(RoomTilesTest, DeletingEveryTileFreesTheArray) {
    Add(0, 0, 1);
    // Indexes outside the array, past the end or negative, are ignored and the tile stays.
    room_->DeleteTileAt(5);
    room_->DeleteTileAt(-1);
    EXPECT_EQ(room_->m_TileCount, 1);
    room_->DeleteTileAt(0);
    EXPECT_EQ(room_->m_pTiles, nullptr);
    EXPECT_EQ(room_->m_TileCapacity, 0);
    EXPECT_EQ(Add(0, 0, 1), 0);
    EXPECT_EQ(room_->m_TileCapacity, 10);

    Add(50, 50, 1);
    Add(0, 0, 2);
    // Two tiles cover (5, 5), one at depth 1 and one at depth 2; the one at (50, 50) shares the
    // depth but misses the point.
    room_->DeleteTileLayerAt(1, 5, 5);
    EXPECT_EQ(room_->m_TileCount, 2) << "only the tile of that depth covering the point";
    room_->DeleteTileLayer(1);
    room_->DeleteTileLayer(2);
    EXPECT_EQ(room_->m_pTiles, nullptr);
}

TEST_F(RoomTilesTest, FindTileIndexRescansAfterTheCachedTileMoved) {
    Add(0, 0, 1);
    const int32_t second = room_->m_pTiles[Add(0, 0, 1)].id;
    const int32_t third = room_->m_pTiles[Add(0, 0, 1)].id;
    EXPECT_EQ(room_->FindTileIndex(second), 1);
    // The third tile slides from index 2 to 1, the index cached for the second, so the lookup has
    // to compare ids before using the cache.
    room_->DeleteTileAt(1);
    EXPECT_EQ(room_->FindTileIndex(second), -1);
    EXPECT_EQ(room_->FindTileIndex(third), 1) << "its new index";
    EXPECT_EQ(room_->m_LastTileIndex, 1);
    EXPECT_EQ(room_->FindTileIndex(12345), -1);
}

}  // namespace
