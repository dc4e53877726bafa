// Runtime layers built from a room's template layers, their pools and the tile arena.

#include "RoomRecords.h"

namespace {

// Loads described rooms through the real reader, then enters one so that its template layers
// become live ones. The static helpers read the live lists in link order, which lets a test
// compare both content and order.
class LayersTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        object_ = AddObject()->m_Index;
    }
    bool Load(const std::vector<RoomDesc>& rooms) {
        // The container is kept in a member because loaded templates point into its bytes; a local
        // one would leave them dangling once Load returns.
        container_ = RoomContainer(rooms, 15);
        return Room_LoadChunk(container_.All(), container_.Body("ROOM"));
    }
    CRoom* Enter(int32_t n) {
        CRoom* room = NewRoom();
        // The copy creates the stored instances, and it has to come before the layers are built,
        // since building attaches those instances to their layers.
        room->CopyFrom(Room_Get(n), true);
        g_pRunRoom = room;
        Layers_BuildForRoom(room);
        return room;
    }
    static std::vector<std::pair<int32_t, int32_t>> LiveLayers() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (CLayer* l = Layers_First(); l != nullptr; l = l->m_pNext) out.emplace_back(l->m_Id, l->m_Depth);
        return out;
    }
    static std::vector<int32_t> InstancesOn(const CLayer* layer) {
        std::vector<int32_t> ids;
        for (CLayerElement* e = layer->m_pFirst; e != nullptr; e = e->next)
            if (e->kind == kRoomLayerInstances) ids.push_back(e->instance->id);
        return ids;
    }
    int32_t object_ = 0;
    Container container_;
};

TEST_F(LayersTest, TemplateLayersBecomeLiveLayersByDepth) {
    RoomDesc desc;
    desc.width = 1024;
    desc.instances = {InstanceRec{.object = 0, .id = 100001}, InstanceRec{.object = 0, .id = 100002},
                      InstanceRec{.object = 0, .id = 100003}};
    desc.layers = {
        LayerRec{.id = 7, .kind = kRoomLayerInstances, .depth = 1, .ids = {100002}},                    // depth 200
        LayerRec{.id = 8, .kind = kRoomLayerBackground, .depth = 0, .background = {.index = 4, .x = 3},
                 .colour = 0x80102030u},                                                               // depth 100
        LayerRec{.id = 9, .kind = kRoomLayerTiles, .depth = 1, .tiles = {TileRec{.x = 5, .id = 10000009}}},  // 200
        LayerRec{.id = 10, .kind = kRoomLayerInstances, .depth = 3, .ids = {}},     // no elements: no live layer
        LayerRec{.id = 11, .kind = kRoomLayerTiles, .depth = 4, .tiles = {}},       // an empty tile list: none either
        LayerRec{.id = 12, .kind = 6, .depth = 5},                                  // a kind that carries nothing
    };
    ASSERT_TRUE(Load({desc}));
    const CRoom* t = Room_Get(0);
    EXPECT_EQ(t->m_TemplateLayers.count, 6);
    EXPECT_EQ(t->FindLayerOfInstance(100002), 7);
    EXPECT_EQ(t->FindLayerOfInstance(100001), -1);
    // Template layers keep the order of the file, not of depth, so the second one is layer 8.
    const RoomTemplateLayer* bgLayer = t->m_TemplateLayers.first->next;
    ASSERT_EQ(bgLayer->count, 1);
    EXPECT_EQ(bgLayer->depth, 100);
    // The stored colour 0x80102030 is split: the low 24 bits become the blend and the top byte the
    // alpha, 0x80 = 128 of 255.
    EXPECT_EQ(bgLayer->first->background->blend, 0x102030);
    EXPECT_FLOAT_EQ(bgLayer->first->background->alpha, 128.0f / 255.0f);
    EXPECT_EQ(bgLayer->first->background->x, 3.0f);

    CRoom* room = Enter(0);
    // Live layers run from the smallest depth up. Layers 7 and 9 share depth 200 and stay in file
    // order. The three layers without elements are among the six templates but don't appear here.
    EXPECT_EQ(LiveLayers(), (std::vector<std::pair<int32_t, int32_t>>{{8, 100}, {7, 200}, {9, 200}}));
    // 100002 is listed on layer 7; the others have layer id -1 and join the layer of smallest depth.
    EXPECT_EQ(Instance_FindById(100002)->m_LayerId, 7);
    EXPECT_EQ(Instance_FindById(100001)->m_LayerId, 8);
    EXPECT_TRUE(Instance_FindById(100001)->m_OnLayer);
    EXPECT_EQ(InstancesOn(Layer_Find(7)), (std::vector<int32_t>{100002}));
    const CLayer* tiles = Layer_Find(9);
    ASSERT_EQ(tiles->m_ElementCount, 1);
    EXPECT_EQ(LayerElement_Tiles(tiles->m_pFirst)[0].id, 10000009);
    EXPECT_EQ(LayerElement_Tiles(tiles->m_pFirst)[0].x, 5.0f);

    // A new instance with a layer id naming no layer stays unattached; -1 joins the first.
    CInstance* lost = new CInstance(0, 0, 5, object_, false);
    lost->m_LayerId = 99;
    Layer_AddInstance(lost);
    EXPECT_FALSE(lost->m_OnLayer);
    delete lost;
    // The layers are live by now, so adding to the room attaches at once; with no layer given, the
    // instance lands on layer 8, which has the smallest depth.
    CInstance* added = room->AddInstance(0, 0, object_);
    EXPECT_EQ(added->m_LayerId, 8);

    // Deleting an attached instance detaches it; removing it from the room as well.
    room->RemoveInstance(Instance_FindById(100002));
    EXPECT_TRUE(InstancesOn(Layer_Find(7)).empty());
    CInstance* third = Instance_FindById(100003);
    // The instance must leave the active list before it is deleted, or the room would keep a
    // pointer to freed memory.
    InstanceList_Remove(&room->m_Active, third);
    delete third;  // deleted without the room's help: it still leaves its layer
    EXPECT_EQ(InstancesOn(Layer_Find(8)), (std::vector<int32_t>{100001, added->id}));

    Layers_Clear();
    EXPECT_EQ(Layers_Count(), 0);
    EXPECT_FALSE(Instance_FindById(100001)->m_OnLayer);
    EXPECT_EQ(Instance_FindById(100001)->m_LayerId, 8) << "the layer id stays";
    EXPECT_EQ(LayerArena_Used(), 0);
}

TEST_F(LayersTest, WithoutLayersInstancesStayUnattached) {
    RoomDesc desc;
    desc.instances = {InstanceRec{.object = 0, .id = 100001}};
    ASSERT_TRUE(Load({desc}));
    Enter(0);
    EXPECT_EQ(Layers_Count(), 0);
    EXPECT_EQ(Instance_FindById(100001)->m_LayerId, -1);
    EXPECT_FALSE(Instance_FindById(100001)->m_OnLayer);
}

TEST_F(LayersTest, EqualDepthsKeepTheirOrderOfInsertion) {
    // No room is loaded here, so the layer system is started by hand.
    Layers_Init();
    const int32_t depths[3] = {200, 100, 200};
    CLayer* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = new CLayer;
        made[i]->m_Id = i;
        made[i]->m_Depth = depths[i];
        Layer_Insert(made[i]);
    }
    // Layer 1 goes ahead of layer 0 by its depth of 100. Layer 2 ties with layer 0 at 200 and goes
    // behind it.
    EXPECT_EQ(LiveLayers(), (std::vector<std::pair<int32_t, int32_t>>{{1, 100}, {0, 200}, {2, 200}}));
    Layers_Clear();  // gives them to the pool, which frees them at shutdown
    // The pool starts with 32 layers. The three made with new were not taken from it but are
    // handed to it by the clear, giving 35.
    EXPECT_EQ(LayerPool_Count(kLayerPoolLayers), 32 + 3);
}

TEST_F(LayersTest, TheArenaGrowsWithoutMovingEarlierElementsOffTheirRecords) {
    Layers_Init();
    EXPECT_EQ(LayerArena_Capacity(), 1024);
    // Holds the tile bytes that the elements point into. When the outer vector grows it moves the
    // inner ones, whose buffers stay where they are, so pointers taken for the first list stay
    // valid after the second is made.
    std::vector<std::vector<uint8_t>> storage;
    auto tileList = [&storage](int32_t n, int32_t firstId) {
        RoomTemplateElement e;
        e.kind = kRoomLayerTiles;
        storage.emplace_back(static_cast<size_t>(n) * sizeof(RoomTileRecord));
        e.tiles.count = n;
        // The pointer array comes from the memory manager, so it goes back through
        // MemoryManager_Free at the end of the test.
        e.tiles.records = static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * static_cast<size_t>(n)));
        for (int32_t i = 0; i < n; ++i) {
            RoomTileRecord r{};
            r.id = firstId + i;
            // A top byte of 0xFF is what makes the alpha come out as 1.0 below.
            r.colour = 0xFF000000u;
            std::memcpy(storage.back().data() + i * sizeof r, &r, sizeof r);
            e.tiles.records[i] = storage.back().data() + i * sizeof r;
        }
        return e;
    };
    RoomTemplateElement small = tileList(10, 1);
    RoomTemplateElement big = tileList(1500, 5000);
    auto* layer = new CLayer;
    layer->m_Id = 1;
    Layer_AddTiles(layer, &small);
    Layer_Insert(layer);
    // The first ten tiles already sit in the arena when this call makes it grow: 10 + 1500 = 1510
    // is past 1024, so the capacity doubles to 2048. Both elements must still reach their own
    // tiles afterwards.
    Layer_AddTiles(layer, &big);
    EXPECT_EQ(LayerArena_Capacity(), 2048);
    EXPECT_EQ(LayerArena_Used(), 1510);
    const CLayerElement* first = layer->m_pFirst;
    EXPECT_EQ(LayerElement_Tiles(first)[9].id, 10);
    EXPECT_EQ(LayerElement_Tiles(first->next)[0].id, 5000);
    EXPECT_EQ(LayerElement_Tiles(first->next)[1499].id, 6499);
    EXPECT_EQ(LayerElement_Tiles(first->next)[0].alpha, 1.0f);
    // The live layer goes first, then the template's pointer arrays are freed and their pointers
    // cleared, as the elements stay in scope after that.
    Layers_Clear();
    MemoryManager_Free(small.tiles.records);
    MemoryManager_Free(big.tiles.records);
    small.tiles.records = big.tiles.records = nullptr;
}

TEST_F(LayersTest, AnEmptyPoolRefillsAndDoublesItsRefillSize) {
    Layers_Init();
    auto* layer = new CLayer;
    layer->m_Id = 3;
    Layer_Insert(layer);
    EXPECT_EQ(LayerPool_Count(kLayerPoolInstances), 256);
    EXPECT_EQ(LayerPool_RefillSize(kLayerPoolInstances), 256);
    std::vector<CInstance*> made;
    // One instance more than the pool holds. The first 256 empty it, and the last one forces a
    // refill of 256, of which it takes one, leaving 255. The size for the next refill doubles to
    // 512.
    for (int i = 0; i < 257; ++i) {
        auto* inst = new CInstance(0, 0, 200000 + i, object_, false);
        inst->m_LayerId = 3;
        Layer_AddInstance(inst);
        made.push_back(inst);
    }
    EXPECT_EQ(LayerPool_RefillSize(kLayerPoolInstances), 512);
    EXPECT_EQ(LayerPool_Count(kLayerPoolInstances), 255);
    EXPECT_EQ(layer->m_ElementCount, 257);
    for (CInstance* inst : made) delete inst;  // each leaves its layer
    EXPECT_EQ(layer->m_ElementCount, 0);
    // The 257 elements come back to the 255 left over, which makes 512: nothing is lost between
    // the layer and the pool.
    EXPECT_EQ(LayerPool_Count(kLayerPoolInstances), 512);
    Layers_Clear();
}

}  // namespace
