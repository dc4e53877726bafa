// The tile built-ins of the Graphic family over the current room: their
// table, adding and reading back, the error texts and what they leave
// unchanged, the tile layers, and a tile whose background names nothing.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "BuiltinByName.h"
#include "Files/Code/Code_Array.h"
#include "Files/Background/Background_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/MemoryManager.h"

namespace {

// Gives each test one empty background and a new room that is made the current one, so the
// built-ins called by name act on known state. TearDown takes both away and compares the memory
// block count with the one noted at the start, so a tile array left behind fails the test that
// made it.
class TileBuiltinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterOnce("draw_set_colour", Function_Graphics_Register); }
    void SetUp() override {
        // Taken before the background and the room are made, so the comparison in TearDown covers
        // both of them and the tiles added later.
        blocks_ = MemoryManager_BlocksInUse();
        Background_Reset();
        background_ = Background_AppendEmpty();
        room_ = new CRoom;
        g_pRunRoom = room_;
        // A fixed start makes the ids predictable: each new tile takes the counter plus one, so
        // the first tile of a test is 10000001.
        g_LastRoomTileId = 10000000;
    }
    void TearDown() override {
        // The global pointer goes first, so that it does not point at a deleted room while the
        // rest is torn down.
        g_pRunRoom = nullptr;
        delete room_;
        Background_Reset();
        // Has to come last: the room, its tiles and the backgrounds must be gone before the counts
        // can match.
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_);
    }
    // tile_add (background, left, top, width, height, x, y, depth)
    double Add(double x, double y, double depth, double width = 16, double height = 16) {
        // The region starts at (0, 0) of the background in each call; the result is the new tile's
        // id.
        return RealByName("tile_add", {background_, 0, 0, width, height, x, y, depth});
    }
    // Turns a script array into a plain vector that can be compared whole. A value that is not an
    // array also gives an empty vector, so tests that must tell undefined from an empty array look
    // at the kind themselves.
    std::vector<double> Ids(Val array) {
        std::vector<double> ids;
        if (array.v.kind != VALUE_ARRAY) return ids;
        for (int32_t i = 0;; ++i) {
            Val element;
            // The array's length is not asked for: the first index without an element ends the
            // loop.
            if (!ScriptValue_GetArrayElement(element.get(), array.get(), i)) break;
            ids.push_back(element.v.real);
        }
        return ids;
    }

    int32_t blocks_ = 0;
    int32_t background_ = -1;
    CRoom* room_ = nullptr;
};

TEST_F(TileBuiltinTest, TheTileTableFollowsTheSurfaceTable) {
    // The numbers are argument counts. The list opens with surface_copy_part to pin the place of
    // the tile table: tile_add must come directly after it.
    ExpectRegisteredInOrder({
        {"surface_copy_part", 8}, {"tile_add", 8}, {"tile_delete", 1}, {"tile_exists", 1}, {"tile_get_x", 1},
        {"tile_get_y", 1}, {"tile_get_left", 1}, {"tile_get_top", 1}, {"tile_get_width", 1}, {"tile_get_height", 1},
        {"tile_get_depth", 1}, {"tile_get_visible", 1}, {"tile_get_xscale", 1}, {"tile_get_yscale", 1},
        {"tile_get_blend", 1}, {"tile_get_alpha", 1}, {"tile_get_background", 1}, {"tile_set_position", 3},
        {"tile_set_visible", 2}, {"tile_set_background", 2}, {"tile_set_region", 5}, {"tile_set_depth", 2},
        {"tile_set_scale", 3}, {"tile_set_blend", 2}, {"tile_set_alpha", 2}, {"tile_get_count", 0},
        {"tile_get_id", 1}, {"tile_get_ids", 0}, {"tile_get_ids_at_depth", 1}, {"tile_layer_hide", 1},
        {"tile_layer_show", 1}, {"tile_layer_delete", 1}, {"tile_layer_shift", 3}, {"tile_layer_depth", 2},
        {"tile_layer_delete_at", 3}, {"tile_layer_find", 3},
    });
}

TEST_F(TileBuiltinTest, AnAddedTileReadsBackItsFieldsAndTheDefaults) {
    // The values after the background all differ, so two arguments stored in each other's place
    // would show in the getters below.
    const double id = RealByName("tile_add", {background_, 2, 3, 20, 10, 5.5, 6.25, 100});
    EXPECT_EQ(id, 10000001.0) << "the room-wide counter plus one";
    EXPECT_EQ(Add(0, 0, 0), 10000002.0);
    struct Field {
        const char* getter;
        double value;
    };
    // Visible, the two scales, blend and alpha are not arguments of tile_add, so these rows check
    // the defaults: 16777215 is 0xFFFFFF, white. The fractions used here and below are exact in
    // binary, so they can be compared with EXPECT_EQ even after a trip through a float.
    for (const Field& f : {Field{"tile_get_x", 5.5}, Field{"tile_get_y", 6.25}, Field{"tile_get_left", 2},
                           Field{"tile_get_top", 3}, Field{"tile_get_width", 20}, Field{"tile_get_height", 10},
                           Field{"tile_get_depth", 100}, Field{"tile_get_visible", 1}, Field{"tile_get_xscale", 1},
                           Field{"tile_get_yscale", 1}, Field{"tile_get_blend", 16777215}, Field{"tile_get_alpha", 1},
                           Field{"tile_get_background", double(background_)}, Field{"tile_exists", 1}})
        EXPECT_EQ(RealByName(f.getter, {id}), f.value) << f.getter;

    // Each setter gives a value different from the one just read, so a setter that did nothing
    // would fail in the second round of getters.
    CallByName("tile_set_position", {id, -1, 2});
    CallByName("tile_set_region", {id, 7, 8, 9, 11});
    CallByName("tile_set_scale", {id, 2, 0.5});
    CallByName("tile_set_blend", {id, 0x123456});
    CallByName("tile_set_alpha", {id, 0.25});
    CallByName("tile_set_visible", {id, 0});
    CallByName("tile_set_depth", {id, -50});
    for (const Field& f : {Field{"tile_get_x", -1}, Field{"tile_get_y", 2}, Field{"tile_get_left", 7},
                           Field{"tile_get_top", 8}, Field{"tile_get_width", 9}, Field{"tile_get_height", 11},
                           Field{"tile_get_xscale", 2}, Field{"tile_get_yscale", 0.5}, Field{"tile_get_blend", 0x123456},
                           Field{"tile_get_alpha", 0.25}, Field{"tile_get_visible", 0}, Field{"tile_get_depth", -50}})
        EXPECT_EQ(RealByName(f.getter, {id}), f.value) << f.getter;
    EXPECT_EQ(room_->m_pTiles[0].id, id) << "a new depth leaves the room's tile order as it was";
}

// Every failure says so and leaves the room as it was.
TEST_F(TileBuiltinTest, FailuresReportTheirTextAndChangeNothing) {
    // The only tile of the room. Its id plus one belongs to no tile, which makes it the missing id
    // in the cases below.
    const double id = Add(1, 2, 3);
    struct Case {
        const char* name;
        std::vector<Val> args;
        const char* report;
        double result;  // NaN: left undefined
    };
    // NaN serves as the mark for "no result" because it equals nothing, itself included; the loop
    // therefore asks isnan instead of comparing.
    const double undefined = std::nan("");
    // A failed getter still answers 0 and a failed tile_add answers -1, while the setters,
    // tile_delete and a wrong argument count give no result at all.
    const std::vector<Case> cases = {
        {"tile_add", {background_ + 1, 0, 0, 8, 8, 0, 0, 0}, "Background does not exist.", -1},
        {"tile_get_x", {id + 1}, "Tile does not exist.", 0},
        {"tile_get_alpha", {id + 1}, "Tile does not exist.", 0},
        {"tile_get_visible", {-1}, "Tile does not exist.", 0},
        {"tile_set_position", {id + 1, 50, 50}, "Tile does not exist.", undefined},
        {"tile_set_alpha", {id + 1, 0}, "Tile does not exist.", undefined},
        {"tile_delete", {id + 1}, "Tile does not exist.", undefined},
        {"tile_get_ids", {1}, "Incorrect argument count", undefined},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a text reported by an earlier case cannot satisfy a
        // later one.
        ErrorCapture errors;
        const double got = RealByName(c.name, c.args);
        EXPECT_TRUE(errors.Says(c.report)) << c.name << ": " << errors.Report();
        if (std::isnan(c.result)) {
            EXPECT_TRUE(std::isnan(got)) << c.name;
        } else {
            EXPECT_EQ(got, c.result) << c.name;
        }
        // An ASSERT, since the next two lines read the first tile and need it to be there.
        ASSERT_EQ(room_->m_TileCount, 1) << c.name;
        EXPECT_EQ(room_->m_pTiles[0].x, 1.0f) << c.name;
        EXPECT_EQ(room_->m_pTiles[0].alpha, 1.0f) << c.name;
    }
    // These lookups treat a missing tile as an ordinary answer and report nothing. With one tile
    // in the room, index 0 is the only valid one, so -1 and 1 lie just outside on either side.
    ErrorCapture quiet;
    EXPECT_EQ(RealByName("tile_exists", {id + 1}), 0.0);
    EXPECT_EQ(RealByName("tile_get_id", {-1}), -1.0);
    EXPECT_EQ(RealByName("tile_get_id", {1}), -1.0);
    EXPECT_EQ(RealByName("tile_get_id", {0}), id);
    EXPECT_FALSE(quiet.Reported()) << quiet.Report();
}

TEST_F(TileBuiltinTest, DeletingTheLastLayerLeavesNoTilesAndNoIdArray) {
    // The tile at depth 7 sits between the two at depth 5, so the lists below show that ids come
    // in array order and that the depth filter skips over it.
    const double a = Add(0, 0, 5), b = Add(0, 0, 7), c = Add(0, 0, 5);
    EXPECT_EQ(Ids(CallByName("tile_get_ids")), (std::vector<double>{a, b, c}));
    EXPECT_EQ(Ids(CallByName("tile_get_ids_at_depth", {5})), (std::vector<double>{a, c}));
    const Val none = CallByName("tile_get_ids_at_depth", {6});
    EXPECT_EQ(none.v.kind, VALUE_ARRAY) << "an empty array while the room has tiles";
    EXPECT_TRUE(Ids(none).empty());

    // Leaves only the two tiles of depth 5, so that deleting that layer empties the room.
    CallByName("tile_delete", {b});
    EXPECT_EQ(RealByName("tile_get_count"), 2.0);
    CallByName("tile_layer_delete", {5});
    EXPECT_EQ(RealByName("tile_get_count"), 0.0);
    EXPECT_EQ(room_->m_pTiles, nullptr) << "the array is freed with its last tile";
    EXPECT_EQ(CallByName("tile_get_ids").v.kind, VALUE_UNDEFINED);
    EXPECT_EQ(CallByName("tile_get_ids_at_depth", {5}).v.kind, VALUE_UNDEFINED);
    ErrorCapture errors;
    // The same call with one tile in the room reports an argument count error. The check for tiles
    // comes first, so an empty room answers undefined before the arguments are looked at.
    EXPECT_EQ(CallByName("tile_get_ids", {1}).v.kind, VALUE_UNDEFINED);
    EXPECT_FALSE(errors.Reported()) << "no tiles: no argument check";
}

TEST_F(TileBuiltinTest, LayersActOnTheTilesOfTheirDepthOnly) {
    const double a = Add(0, 0, 5, 20, 20);    // centre (10, 10)
    const double b = Add(4, 4, 5, 10, 10);    // centre (9, 9): nearer to (8, 8)
    const double tie = Add(4, 4, 5, 10, 10);  // the same centre, later in the array
    const double other = Add(0, 0, 6, 40, 40);
    // Squared distances from (8, 8): 8 to the centre (10, 10), 2 to the centre (9, 9).
    EXPECT_EQ(RealByName("tile_layer_find", {5, 8, 8}), b) << "the nearer centre; the earlier on a tie";
    // The point (1, 1) lies in the first tile only, as the other two of this layer start at (4,
    // 4).
    EXPECT_EQ(RealByName("tile_layer_find", {5, 1, 1}), a);
    EXPECT_EQ(RealByName("tile_layer_find", {5, 20, 20}), -1.0) << "far edges are outside";
    EXPECT_EQ(RealByName("tile_layer_find", {7, 1, 1}), -1.0);

    CallByName("tile_layer_hide", {5});
    EXPECT_EQ(RealByName("tile_get_visible", {a}), 0.0);
    EXPECT_EQ(RealByName("tile_get_visible", {other}), 1.0);
    CallByName("tile_layer_show", {5});
    EXPECT_EQ(RealByName("tile_get_visible", {tie}), 1.0);
    // The offsets are added to the position: (4, 4) becomes (7, 2).
    CallByName("tile_layer_shift", {5, 3, -2});
    EXPECT_EQ(RealByName("tile_get_x", {b}), 7.0);
    EXPECT_EQ(RealByName("tile_get_y", {b}), 2.0);
    EXPECT_EQ(RealByName("tile_get_x", {other}), 0.0);
    // The point lies in all three tiles of the layer, and all three go, not just the nearest as in
    // tile_layer_find.
    CallByName("tile_layer_delete_at", {5, 8, 3});  // inside a (3..23, -2..18) and b and tie (7..17, 2..12)
    EXPECT_EQ(Ids(CallByName("tile_get_ids")), (std::vector<double>{other}));
    CallByName("tile_layer_depth", {6, 5.5});
    EXPECT_EQ(RealByName("tile_get_depth", {other}), 5.5);
}

// A background index set without a check: the room's drawing skips the tile.
TEST_F(TileBuiltinTest, ATileWhoseBackgroundNamesNothingIsNotDrawn) {
    // Static, because the hook is a plain function pointer: a lambda that captured a local counter
    // could not be converted to it.
    static int s_drawn = 0;
    // The hooks are global, so the whole set is copied here and put back at the end of the test.
    const GRRoomDrawHooks saved = g_GRRoomDrawHooks;
    g_GRRoomDrawHooks.backgroundExists = Background_Exists;
    g_GRRoomDrawHooks.backgroundDrawPart = [](int32_t, float, float, float, float, float, float, float, float,
                                              uint32_t, float) { ++s_drawn; };
    // Far wider than the 16 by 16 tile at (0, 0), so the tile's position cannot be the reason it
    // is not drawn.
    g_GRTransform.visible = VisibleArea{-1000, -1000, 1000, 1000, false};
    const double id = Add(0, 0, 0);
    // One index that exists, one past the end of the list and one negative, with the number of
    // draws expected for each.
    for (const auto& [background, draws] : {std::pair{background_, 1}, std::pair{background_ + 5, 0},
                                            std::pair{-1, 0}}) {
        s_drawn = 0;
        CallByName("tile_set_background", {id, background});
        // The setter accepts each index; whether it names a background is asked only when the tile
        // is drawn.
        EXPECT_EQ(RealByName("tile_get_background", {id}), background) << "stored as given";
        GR_DrawTile(&room_->m_pTiles[0]);
        EXPECT_EQ(s_drawn, draws) << "background " << background;
    }
    g_GRRoomDrawHooks = saved;
}

}  // namespace
