// The test game's objects, rooms and timeline, read from its container as the
// writer made it, and its rooms entered.

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Services.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Readers.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Script/Script_Main.h"
#include "Linux/GameLinkM.h"
#include "RoomRecords.h"
#include "TestGame.h"
#include "TestGameChunks.h"

namespace {

// Loads the complete test game and checks its objects, timelines, room order, asset names and
// rooms against the generated constants and the stored records. SetUp loads the chunks from a
// private copy of the container, and Enter then makes a room from a template, makes it current and
// builds its layers. Objects, rooms, layers and lookup functions are global, so tests that build
// layers or install lookups have steps that undo them.
class TestGameRooms : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Game_FillLinkRecord(&game_);
        g_pGameLinkRecord = &game_;
        // The readers rewrite fields in place: a writable copy, as the runner makes.
        bytes_.assign(game_.container, game_.container + game_.containerSize);
        TestGame_LoadChunks(bytes_, [](const ByteView&, const ChunkInfo&) {});
        // A fatal assertion inside a helper ends only that helper, so the result is checked again
        // here before a test runs on a half-loaded game.
        ASSERT_FALSE(HasFatalFailure());
    }

    CRoom* Enter(int32_t n) {
        CRoom* room = NewRoom();
        room->CopyFrom(Room_Get(n), true);
        g_pRunRoom = room;
        // Layers come last, when the room's instances and tiles exist and the room is already the
        // current one.
        Layers_BuildForRoom(room);
        return room;
    }

    GameLinkRecord game_{};
    std::vector<uint8_t> bytes_;
};

TEST_F(TestGameRooms, ObjectsTimelinesAndTheRoomOrderLoad) {
    namespace O = TestGame::Object;
    EXPECT_EQ(Object_NextIndex(), O::kCount);
    EXPECT_EQ(Object_Find("ObjBrick"), O::ObjBrick);
    EXPECT_EQ(ObjectHash_Find(O::ObjBrick)->m_ParentIndex, O::ObjBlock);
    EXPECT_EQ(ObjectHash_Find(O::ObjBall)->m_Depth, -10);
    EXPECT_TRUE(ObjectHash_Find(O::ObjController)->m_Flags & kObjectFlagPersistent);
    // The ball's handler for blocks applies to bricks through the collision fallback.
    int32_t found = -1;
    // The ball has no handler for bricks themselves. The search falls back to the brick's parent,
    // ObjBlock, and found receives the object that owns the handler: the ball. Starting found at
    // -1 shows that the call wrote it.
    const CEvent* e = Event_Find(O::ObjBall, EVENT_COLLISION, O::ObjBrick, &found);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(found, O::ObjBall);
    EXPECT_EQ(e->m_pCode->m_Index, TestGame::Code::pfl_Object_ObjBall_Collision_2);
    EXPECT_TRUE(Object_Prepare());

    ASSERT_EQ(TimeLine_Count(), TestGame::Timeline::kCount);
    const CTimeLine* blink = TimeLine_Get(TestGame::Timeline::TlBlink);
    ASSERT_EQ(blink->GetMomentCount(), 2);
    // Moments are indexed from 0, so this is the second of the two, at time 30.
    EXPECT_EQ(blink->GetMomentTime(1), 30);

    EXPECT_EQ(RoomOrder_First(), TestGame::Room::RoomFirst);
    EXPECT_EQ(RoomOrder_Next(TestGame::Room::RoomFirst), TestGame::Room::RoomSecond);
    EXPECT_STREQ(Room_GetName(TestGame::Room::RoomSecond), "RoomSecond");
}

// Asset names resolve (as asset_get_index asks) for every kind whose table
// exists, once the loaders are installed the way the runner installs them.
TEST_F(TestGameRooms, AssetNamesResolveForEveryKindWithATable) {
    GameData_InstallReaders();
    Script_InstallLookup();
    const ByteView all{bytes_.data(), bytes_.size()};
    uint64_t at = 8;
    ChunkInfo chunk{};
    // Each call moves at on to the following chunk, and the loop ends at the first result that is
    // not a chunk.
    while (GameData_NextChunk(all, &at, &chunk, "game data") == ChunkWalk::Chunk) {
        if (chunk.tag == GameData_Tag("SCPT")) {
            // The script loader gets the whole container as well as the chunk's own body.
            ASSERT_TRUE(SCPT_Load(chunk.body.data, static_cast<int64_t>(chunk.body.size), all.data,
                                  static_cast<int64_t>(all.size)));
        }
    }

    const struct {
        const char* name;
        int32_t index;
    } cases[] = {
        {"ObjController", TestGame::Object::ObjController}, {"ObjBrick", TestGame::Object::ObjBrick},
        {"RoomFirst", TestGame::Room::RoomFirst},           {"RoomSecond", TestGame::Room::RoomSecond},
        {"TlBlink", TestGame::Timeline::TlBlink},           {"ScrAddScore", TestGame::Script::ScrAddScore},
        {"ScrReset", TestGame::Script::ScrReset},
    };
    for (const auto& c : cases) {
        ScriptValue out = ScriptValue_Undefined();
        EXPECT_TRUE(Code_Constant_Resolve(c.name, &out)) << c.name;
        EXPECT_EQ(out.Kind(), VALUE_REAL) << c.name;
        EXPECT_EQ(out.real, c.index) << c.name;
    }
    // A fresh value, so that nothing from the last successful lookup can pass for the result of
    // the failed one, which reads -1.
    ScriptValue out = ScriptValue_Undefined();
    EXPECT_FALSE(Code_Constant_Resolve("objbrick", &out));  // names compare exactly
    EXPECT_EQ(out.real, -1);

    // The finders, readers and services are global. They are removed one group after another so
    // that later tests do not start with them installed.
    for (int32_t k = 0; k < CONSTANT_ASSET_KIND_COUNT; ++k)
        Code_Constant_SetAssetFind(static_cast<ConstantAssetKind>(k), nullptr);
    GameData_ResetChunkReaders();
    GameData_ResetServices();
    Code_Services_Reset();
}

TEST_F(TestGameRooms, EnteringEachRoomPlacesEveryStoredInstanceAndTile) {
    for (int32_t n = 0; n < Room_Count(); ++n) {
        const CRoom* t = Room_Get(n);
        ASSERT_NE(t, nullptr) << n;
        CRoom* room = Enter(n);
        const RoomRecordList& stored = t->m_pTemplate->instances;
        // Equal counts hold only while every stored instance names an object; a record with object
        // -1 is skipped on entry and would make the created count smaller.
        ASSERT_EQ(room->m_CreatedIdCount, stored.count) << Room_GetName(n);
        for (int32_t i = 0; i < stored.count; ++i) {
            const RoomInstanceRecord r = RoomInstanceRecord_Read(stored.records[i]);
            EXPECT_GE(r.id, 100000) << Room_GetName(n);
            EXPECT_EQ(room->m_pCreatedIds[i], r.id);
            const CInstance* inst = Instance_FindById(r.id);
            ASSERT_NE(inst, nullptr) << r.id;
            // Records store whole-number positions while instances hold floats, hence the casts
            // here and for the tiles below.
            EXPECT_EQ(inst->x, static_cast<float>(r.x)) << r.id;
            EXPECT_EQ(inst->y, static_cast<float>(r.y)) << r.id;
            EXPECT_EQ(inst->object_index, r.object) << r.id;
            EXPECT_EQ(inst->image_xscale, r.xscale) << r.id;
            // Only the low 24 bits are the blend colour; the top byte is the alpha and has to be
            // masked off before comparing.
            EXPECT_EQ(inst->image_blend, static_cast<int32_t>(r.colour & 0xFFFFFF)) << r.id;
            EXPECT_EQ(inst->m_pCreationCode, Code_GetEntry(r.code)) << r.id;
        }
        const RoomRecordList& tiles = t->m_pTemplate->tiles;
        ASSERT_EQ(room->m_TileCount, tiles.count) << Room_GetName(n);
        for (int32_t i = 0; i < tiles.count; ++i) {
            const RoomTileRecord r = RoomTileRecord_Read(tiles.records[i]);
            EXPECT_EQ(room->m_pTiles[i].x, static_cast<float>(r.x));
            EXPECT_EQ(room->m_pTiles[i].y, static_cast<float>(r.y));
            EXPECT_EQ(room->m_pTiles[i].depth, static_cast<float>(r.depth));
            EXPECT_EQ(room->m_pTiles[i].id, r.id);
        }
        // Layers are kept globally and not in the room, so they are cleared while the room they
        // were built for still exists, before the next pass builds new ones.
        Layers_Clear();
        DeleteRoom(room);
    }
}

TEST_F(TestGameRooms, TheFirstRoomAsTheManifestDescribesIt) {
    namespace O = TestGame::Object;
    const CRoom* t = Room_Get(TestGame::Room::RoomFirst);
    EXPECT_EQ(t->m_Width, 640);
    EXPECT_EQ(t->m_Speed, 60);
    EXPECT_EQ(t->m_ViewsEnabled, 1);
    EXPECT_EQ(t->m_pViews[0]->object, O::ObjBall);
    ASSERT_NE(t->m_pCode, nullptr);
    CRoom* room = Enter(TestGame::Room::RoomFirst);
    ASSERT_EQ(room->m_Active.count, 4);
    EXPECT_EQ(room->m_Active.first->object_index, O::ObjBall) << "the ball is in front (depth -10)";
    // The recursive list also counts instances of child objects. ObjBrick is a child of ObjBlock,
    // so one block and one brick make 2.
    EXPECT_EQ(ObjectHash_Find(O::ObjBlock)->m_InstancesRecursive.count, 2) << "the block and the brick";
    // The plain list holds only the object's own instances, so its first entry is the brick
    // itself.
    const CInstance* brick = ObjectHash_Find(O::ObjBrick)->m_Instances.first->value;
    EXPECT_EQ(brick->x, 224.0f);
    EXPECT_EQ(brick->image_xscale, 2.0f);
    EXPECT_FLOAT_EQ(brick->image_alpha, 128.0f / 255.0f);
    EXPECT_EQ(brick->image_angle, 90.0f);
    const CInstance* ball = ObjectHash_Find(O::ObjBall)->m_Instances.first->value;
    EXPECT_NE(ball->m_pCreationCode, nullptr);
    ASSERT_EQ(room->m_TileCount, 1);
    EXPECT_EQ(room->m_pTiles[0].y, 448.0f);
    EXPECT_EQ(room->m_pTiles[0].depth, 1000.0f);
    EXPECT_EQ(room->m_pTiles[0].width, 32);
}

TEST_F(TestGameRooms, TheSecondRoomsLayers) {
    CRoom* room = Enter(TestGame::Room::RoomSecond);
    const CInstance* ball = Instance_FindById(100100);
    ASSERT_NE(ball, nullptr);
    // The ball takes its place from layer 1, at depth 100, although its object has depth -10.
    EXPECT_EQ(ball->m_LayerId, 1);
    EXPECT_TRUE(ball->m_OnLayer);
    const CLayer* tiles = Layer_Find(2);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->m_Depth, 1000);
    // Stops the test unless the layer has exactly one element, since the next line reads that
    // element's tiles.
    ASSERT_EQ(tiles->m_ElementCount, 1);
    EXPECT_EQ(LayerElement_Tiles(tiles->m_pFirst)[0].x, 32.0f);
    // Layers are ordered by rising depth, the same direction as the instance lists.
    EXPECT_EQ(Layers_First()->m_Id, 1) << "depth 100 before depth 1000";
    EXPECT_EQ(room->m_Persistent, 1);
    Layers_Clear();
}

}  // namespace
