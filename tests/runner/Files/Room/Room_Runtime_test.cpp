// Runtime rooms: entering a template, the instance lists, run-time room
// additions, template edits and saved games.

#include "Files/Buffer/IBuffer.h"
#include "RoomRecords.h"

namespace {

// Tests rooms at run time against small containers built in memory. A test usually loads room
// records as templates, enters one by copying it into a new room, and then checks the instances,
// tiles, ids and lists the copy made. Templates and entered rooms are separate objects, so edits
// to a template show only at the next entry. The tests share global state with the code under
// test: the current room, the instance id table, the objects' instance lists and the last used
// ids. The saved-game tests at the end write a room to a buffer and read it back into another
// room.
class RoomRuntimeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Objects 0 .. 2 at depths 0, 0 and -10.
        objects_[0] = AddObject(-1, {}, 0);
        objects_[1] = AddObject(-1, {}, 0);
        objects_[2] = AddObject(-1, {}, -10);
    }

    bool Load(const std::vector<RoomDesc>& rooms) {
        // The container goes into a member, so its bytes last as long as the test and not just for
        // this call. Tests enter rooms long after Load has returned.
        container_ = RoomContainer(rooms, 15);
        return Room_LoadChunk(container_.All(), container_.Body("ROOM"));
    }

    // Enters template n as a room start does: a new room copied with instance creation.
    CRoom* Enter(int32_t n) {
        CRoom* room = NewRoom();
        // Passing true makes the copy create instances from the template's records. The room
        // becomes the current one only after the copy is complete. A room entered earlier is not
        // deleted here; a test that leaves a room calls DeleteRoom itself.
        room->CopyFrom(Room_Get(n), true);
        g_pRunRoom = room;
        return room;
    }

    // Walks the linked list from its head, so the result also shows the list's order, which the
    // depth tests rely on.
    static std::vector<int32_t> ActiveIds(const CRoom* room) {
        std::vector<int32_t> ids;
        for (CInstance* i = room->m_Active.first; i != nullptr; i = i->m_pNext) ids.push_back(i->id);
        return ids;
    }
    // Reads the array of ids recorded at creation, which keeps the stored order whatever the
    // depths are. ActiveIds gives the depth order for the same instances.
    static std::vector<int32_t> CreatedIds(const CRoom* room) {
        return std::vector<int32_t>(room->m_pCreatedIds, room->m_pCreatedIds + room->m_CreatedIdCount);
    }

    CObject* objects_[3] = {};
    Container container_;
};

// A room with the cases that matter on entry: an instance with every field set, one left mostly at
// its defaults, one without an object, and one whose object has a lower depth. Colours hold alpha
// in the top byte and the blend colour in the low 24 bits, so 0x80FF0000 gives alpha 128/255 and
// blend 0xFF0000.
RoomDesc BoardRoom() {
    RoomDesc desc;
    desc.instances = {
        InstanceRec{.x = 32, .y = 48, .object = 0, .id = 100001, .code = 2, .xscale = 2.0f, .yscale = 0.5f,
                    .colour = 0x80FF0000u, .rotation = 90.0f},
        InstanceRec{.x = -8, .y = 0, .object = 1, .id = 100002},
        InstanceRec{.x = 1, .y = 1, .object = -1, .id = 100003},  // skipped
        InstanceRec{.x = 64, .y = 64, .object = 2, .id = 100004},
    };
    desc.tiles = {TileRec{.x = 16, .y = 32, .background = 3, .left = 8, .top = 4, .width = 10, .height = 12, .depth = 500,
                          .id = 10000001, .xscale = 1.5f, .colour = 0x40ABCDEFu},
                  TileRec{.id = 10000002}};
    return desc;
}

TEST_F(RoomRuntimeTest, EnteringARoomPlacesEveryInstanceAndTileWhereTheRecordsSay) {
    ASSERT_TRUE(Load({BoardRoom()}));
    CRoom* room = Enter(0);

    EXPECT_EQ(CreatedIds(room), (std::vector<int32_t>{100001, 100002, 100004})) << "stored order, stored ids";
    // 100004 is of object 2 at depth -10 and so comes first although it was created last. The
    // other two share depth 0 and keep their creation order.
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{100004, 100001, 100002})) << "by depth, ties in creation order";

    CInstance* first = Instance_FindById(100001);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 32.0f);
    EXPECT_EQ(first->y, 48.0f);
    EXPECT_EQ(first->object_index, 0);
    EXPECT_EQ(first->image_xscale, 2.0f);
    EXPECT_EQ(first->image_yscale, 0.5f);
    EXPECT_EQ(first->image_blend, 0xFF0000);
    EXPECT_FLOAT_EQ(first->image_alpha, 128.0f / 255.0f);
    EXPECT_EQ(first->image_angle, 90.0f);
    ASSERT_NE(first->m_pCreationCode, nullptr);
    EXPECT_EQ(first->m_pCreationCode->m_Index, 2);
    // This record sets no code, and the instance then has a null creation code pointer instead of
    // an entry.
    EXPECT_EQ(Instance_FindById(100002)->m_pCreationCode, nullptr);
    EXPECT_EQ(Instance_FindById(100002)->x, -8.0f);
    EXPECT_EQ(Instance_FindById(100003), nullptr);
    EXPECT_EQ(first->m_LayerId, -1);
    EXPECT_EQ(objects_[0]->m_Instances.count, 1) << "instances join their object's lists";

    // An assertion that stops the test, because the lines below index tiles 0 and 1.
    ASSERT_EQ(room->m_TileCount, 2);
    const RoomTile& t = room->m_pTiles[0];
    EXPECT_EQ(t.x, 16.0f);
    EXPECT_EQ(t.y, 32.0f);
    EXPECT_EQ(t.background, 3);
    EXPECT_EQ(t.left, 8);
    EXPECT_EQ(t.top, 4);
    EXPECT_EQ(t.width, 10);
    EXPECT_EQ(t.height, 12);
    EXPECT_EQ(t.depth, 500.0f);
    EXPECT_EQ(t.id, 10000001);
    EXPECT_EQ(t.xscale, 1.5f);
    EXPECT_EQ(t.blend, 0xABCDEF);
    EXPECT_FLOAT_EQ(t.alpha, 64.0f / 255.0f);
    EXPECT_EQ(t.visible, 1);
    EXPECT_EQ(room->m_pTiles[1].id, 10000002);

    EXPECT_EQ(Room_Get(0)->m_Active.count, 0) << "the template itself never holds instances";
    EXPECT_EQ(Room_Get(0)->m_TileCount, 0);

    // Leaving and entering again makes them again, with the same ids.
    DeleteRoom(room);
    // Deleting the room must also take its instances out of the id table and the object's list.
    // Otherwise the second entry, which uses the same ids, would meet stale entries.
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(objects_[0]->m_Instances.count, 0);
    CRoom* again = Enter(0);
    EXPECT_EQ(CreatedIds(again), (std::vector<int32_t>{100001, 100002, 100004}));
    EXPECT_NE(Instance_FindById(100001), nullptr);
}

TEST_F(RoomRuntimeTest, RunTimeInstancesTakeIdsAboveTheStoredOnes) {
    ASSERT_TRUE(Load({RoomDesc{}}));
    // The counter holds the last id used, not the next free one, so 100060 makes the first
    // run-time instance 100061.
    Room_SetLastInstanceId(100060);
    CRoom* room = Enter(0);
    CInstance* a = room->AddInstance(5.5f, 6.0f, 1);
    CInstance* b = room->AddInstance(0.0f, 0.0f, 2);
    EXPECT_EQ(a->id, 100061);
    EXPECT_EQ(b->id, 100062);
    EXPECT_EQ(Instance_FindById(100061), a);
    EXPECT_EQ(a->x, 5.5f);
    // The second instance leads because its object has depth -10, against 0 for the first.
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{100062, 100061}));
}

TEST_F(RoomRuntimeTest, ActivationKeepsDepthOrderAndTheObjectLists) {
    CRoom* room = NewRoom();
    g_pRunRoom = room;
    CInstance* a = room->AddInstance(0, 0, 0);
    CInstance* b = room->AddInstance(0, 0, 1);
    CInstance* front = room->AddInstance(0, 0, 2);
    a->m_Deactivated = true;
    front->m_Deactivated = true;
    // Setting the flag alone moves nothing; the instances change lists in this call. The active
    // list was front, a, b, so front is the first to reach the deactivated list and a follows it.
    room->UpdateActivation();
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{b->id}));
    EXPECT_EQ(room->m_Deactive.count, 2);
    EXPECT_EQ(room->m_Deactive.first, front) << "appended in list order";
    EXPECT_EQ(objects_[0]->m_Instances.count, 0) << "a deactivated instance leaves its object's lists";

    a->m_Deactivated = false;
    room->UpdateActivation();
    // a was created before b, yet returns behind it: reactivation appends within the same depth
    // and does not restore the creation order.
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{b->id, a->id})) << "after the active ones of its depth";
    EXPECT_EQ(objects_[0]->m_Instances.count, 1);
    EXPECT_EQ(room->m_Deactive.count, 1);

    // Removing an instance whose flag changed since the lists were updated.
    front->m_Deactivated = false;
    // The flag now says active while the instance still sits in the deactivated list, as
    // UpdateActivation has not run. Removal has to work on the list that really holds it: the
    // deactivated count falls from 1 to 0 and the active count stays 2.
    room->RemoveInstance(front);
    EXPECT_EQ(room->m_Deactive.count, 0);
    EXPECT_EQ(room->m_Active.count, 2);
}

TEST_F(RoomRuntimeTest, DestroyedInstancesAreFreedAndForgotten) {
    CRoom* room = NewRoom();
    g_pRunRoom = room;
    CInstance* a = room->AddInstance(0, 0, 0);
    CInstance* b = room->AddInstance(0, 0, 1);
    // The id is read beforehand because the instance is freed below and a must not be read after
    // that.
    const int32_t aid = a->id;
    a->m_Marked = true;
    // The queue holds a bare pointer, so freeing the instance without removing it here would leave
    // the queue pointing at freed memory.
    PointerList_AddUnique(&g_DepthResortQueue, a);
    room->RemoveDestroyedInstances();
    EXPECT_EQ(Instance_FindById(aid), nullptr);
    EXPECT_EQ(g_DepthResortQueue.count, 0);
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{b->id}));
    EXPECT_EQ(objects_[0]->m_Instances.count, 0);
}

TEST_F(RoomRuntimeTest, DuplicatesOwnTheirTemplateAndAssignmentFreesTheReplacedRoom) {
    RoomDesc desc = BoardRoom();
    desc.name = "rmSource";
    ASSERT_TRUE(Load({desc, RoomDesc{.name = "rmOther"}}));
    // Rooms 0 and 1 are loaded, so the duplicate takes index 2, and its generated name ends in
    // that index.
    const int32_t dup = Room_Duplicate(0);
    EXPECT_EQ(dup, 2);
    EXPECT_STREQ(Room_GetName(dup), "__newroom2");
    CRoom* d = Room_Get(dup);
    EXPECT_EQ(d->m_Active.count, 0) << "no runtime instances of its own";
    EXPECT_EQ(d->m_TileCount, 0) << "nor runtime tiles";
    EXPECT_TRUE(d->m_OwnsTemplate);
    // The duplicate has its own copy of the template but shares the code pointer. The template
    // copy is what lets it outlive changes to slot 0 below.
    EXPECT_NE(d->m_pTemplate, Room_Get(0)->m_pTemplate);
    EXPECT_EQ(d->m_pCode, Room_Get(0)->m_pCode);
    EXPECT_EQ(d->m_Width, Room_Get(0)->m_Width);

    // room_assign over the source: the copies made from it stay whole.
    CRoom* entered = Enter(0);
    ASSERT_TRUE(Room_Assign(0, 1));
    EXPECT_STREQ(Room_GetName(0), "rmSource") << "the slot keeps its name";
    EXPECT_EQ(Room_Get(0)->m_pTemplate, Room_Get(1)->m_pTemplate) << "an assigned room shares the source's template";
    // The two references are slots 0 and 1. The duplicate holds none, as it has a template of its
    // own.
    EXPECT_EQ(Room_Get(0)->m_pTemplate->refCount, 2);
    DeleteRoom(entered);
    // Slot 0 no longer holds the source room by now, so these instances, tiles and creation code
    // can come only from the duplicate's own template.
    CRoom* fromDuplicate = Enter(dup);
    EXPECT_EQ(CreatedIds(fromDuplicate), (std::vector<int32_t>{100001, 100002, 100004}));
    EXPECT_EQ(fromDuplicate->m_TileCount, 2);
    EXPECT_EQ(fromDuplicate->m_pTiles[0].blend, 0xABCDEF);
    EXPECT_EQ(Instance_FindById(100001)->m_pCreationCode->m_Index, 2);

    // A room assigned onto itself stays usable.
    ASSERT_TRUE(Room_Assign(1, 1));
    EXPECT_NE(Room_Get(1), nullptr);
}

TEST_F(RoomRuntimeTest, TemplateAdditionsReachTheNextEntry) {
    RoomDesc bare;
    bare.hasInstanceList = false;
    bare.hasTileList = false;
    ASSERT_TRUE(Load({bare, BoardRoom()}));
    // Both counters are set above every stored id after loading, which makes the next ids
    // predictable: 100061 for the instance, then 10000005 and 10000006 for the tiles.
    g_LastRoomInstanceId = 100060;
    g_LastRoomTileId = 10000004;
    CRoom* t = Room_Get(0);
    // Positions are cut to whole numbers towards zero: 10.7 becomes 10 and -3.2 becomes -3, where
    // rounding down would give -4.
    EXPECT_EQ(t->AddTemplateInstance(10.7f, -3.2f, 1), 100061);
    EXPECT_EQ(t->AddTile(3, 1, 2, 8, 9, 40, 50, 77, 1.0f, 1.0f, 0xFFFFFFFFu), 10000005);
    // The top byte of the colour is 0x7F, so the entered tile has alpha 127/255.
    EXPECT_EQ(t->AddTile(3, 0, 0, 4, 4, 0, 0, 78, 2.0f, 3.0f, 0x7FFFFFFFu), 10000006);

    CRoom* room = Enter(0);
    EXPECT_EQ(CreatedIds(room), (std::vector<int32_t>{100061})) << "a stored room without instances gets them too";
    CInstance* added = Instance_FindById(100061);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->x, 10.0f);
    EXPECT_EQ(added->y, -3.0f);
    EXPECT_EQ(added->m_pCreationCode, nullptr);
    EXPECT_EQ(added->image_alpha, 1.0f);
    ASSERT_EQ(room->m_TileCount, 2);
    EXPECT_EQ(room->m_pTiles[1].yscale, 3.0f);
    EXPECT_FLOAT_EQ(room->m_pTiles[1].alpha, 127.0f / 255.0f);
    DeleteRoom(room);

    // Clearing acts on the template, so the next entry finds neither tiles nor instances,
    // including those added above.
    t->ClearTemplateTiles();
    t->ClearTemplateInstances();
    room = Enter(0);
    EXPECT_EQ(room->m_TileCount, 0);
    EXPECT_EQ(room->m_Active.count, 0);

    // room_add: a private template that starts empty.
    const int32_t added_room = Room_Add();
    Room_Get(added_room)->AddTemplateInstance(1.0f, 2.0f, 0);
    CRoom* fresh = Enter(added_room);
    EXPECT_EQ(fresh->m_Active.count, 1);
}

TEST_F(RoomRuntimeTest, ACopyWithoutCreationTakesTheRuntimeTilesAndInstances) {
    CRoom* source = NewRoom();
    CInstance* a = source->AddInstance(3, 4, 0);
    CInstance* off = source->AddInstance(5, 6, 1);
    off->m_Deactivated = true;
    source->UpdateActivation();
    RoomTile tile{};
    tile.depth = 9;
    source->AppendTile(tile);

    CRoom* copy = NewRoom();
    // With false the copy takes the source's present state instead of creating from records: new
    // instance objects with the same ids, each in the list matching its activation, and no created
    // ids.
    copy->CopyFrom(source, false);
    ASSERT_EQ(copy->m_Active.count, 1);
    ASSERT_EQ(copy->m_Deactive.count, 1);
    EXPECT_NE(copy->m_Active.first, a);
    EXPECT_EQ(copy->m_Active.first->id, a->id);
    EXPECT_EQ(copy->m_Active.first->x, 3.0f);
    EXPECT_EQ(copy->m_Deactive.first->id, off->id);
    EXPECT_EQ(copy->m_TileCount, 1);
    EXPECT_EQ(copy->m_pTiles[0].depth, 9.0f);
    EXPECT_EQ(copy->m_CreatedIdCount, 0);

    CRoom* owning = NewRoom();
    owning->m_OwnsTemplate = true;
    owning->CopyFrom(source, false);
    EXPECT_EQ(owning->m_TileCount, 0) << "a room owning its template makes its tiles from it";
    DeleteRoom(copy);
    DeleteRoom(owning);
    // The deleted copy held an instance with this same id. Deleting it must leave the table entry
    // alone, since that entry belongs to the source's instance.
    EXPECT_EQ(Instance_FindById(a->id), a);
}

TEST_F(RoomRuntimeTest, BackgroundsScrollByTheirSpeeds) {
    CRoom* room = NewRoom();
    room->m_pBackgrounds[3]->hspeed = 1.5f;
    room->m_pBackgrounds[3]->vspeed = -2.0f;
    // Each call adds the speed once, so two calls move x by 2 * 1.5 = 3 and y by 2 * -2 = -4.
    // Background 0 has no speed set and stays at 0.
    room->ScrollBackgrounds();
    room->ScrollBackgrounds();
    EXPECT_EQ(room->m_pBackgrounds[3]->x, 3.0f);
    EXPECT_EQ(room->m_pBackgrounds[3]->y, -4.0f);
    EXPECT_EQ(room->m_pBackgrounds[0]->x, 0.0f);
}

// --- saved games ---

TEST_F(RoomRuntimeTest, ARoomWithPhysicsRefusesToBeSaved) {
    CRoom* room = NewRoom();
    room->m_PhysicsWorldFlag = 1;
    IBuffer buffer(64, eBuffer_Grow, 1);
    // The refusal shows in three ways: a false result, a recorded error and a room change code
    // that asks the game to quit.
    EXPECT_FALSE(room->Serialise(&buffer));
    EXPECT_NE(LastError().find("ERROR: game_save unavailable for rooms using physics"), std::string::npos);
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
}

TEST_F(RoomRuntimeTest, SavedRoomsComeBackWithTheirTilesAndInstances) {
    ASSERT_TRUE(Load({BoardRoom()}));
    CRoom* room = Enter(0);
    room->m_pViews[2]->xview = 10.5f;
    room->m_pBackgrounds[1]->alpha = 0.25f;
    room->m_pTiles[1].visible = 0;
    // Puts one instance in the deactivated list, so that the save covers both lists.
    Instance_FindById(100002)->m_Deactivated = true;
    room->UpdateActivation();

    IBuffer buffer(256, eBuffer_Grow, 1);
    ASSERT_TRUE(room->Serialise(&buffer));
    const int32_t lastTile = g_LastRoomTileId;
    // The saved room goes before loading, so the ids found afterwards can belong only to the
    // loaded instances.
    DeleteRoom(room);

    // Writing left the position at the end of the record; reading has to start at 0.
    buffer.Seek(eBuffer_SeekStart, 0);
    CRoom* loaded = NewRoom();
    ASSERT_TRUE(loaded->Deserialise(&buffer, true));
    g_pRunRoom = loaded;
    EXPECT_STREQ(loaded->m_pCaption, "caption");
    EXPECT_EQ(loaded->m_Width, 1024);
    EXPECT_EQ(loaded->m_pViews[2]->xview, 10.0f) << "views are saved as whole numbers";
    EXPECT_EQ(loaded->m_pBackgrounds[1]->alpha, 0.25f);
    ASSERT_EQ(loaded->m_TileCount, 2);
    EXPECT_EQ(loaded->m_pTiles[0].id, 10000001);
    EXPECT_EQ(loaded->m_pTiles[1].visible, 0);
    EXPECT_EQ(loaded->m_pTiles[0].blend, 0xABCDEF);
    EXPECT_EQ(g_LastRoomTileId, lastTile) << "loading takes no tile ids";
    EXPECT_EQ(ActiveIds(loaded), (std::vector<int32_t>{100004, 100001}));
    EXPECT_EQ(loaded->m_Deactive.count, 1);
    EXPECT_NE(Instance_FindById(100001), nullptr) << "the current room's instances are entered in the id table";

    // A truncated record is refused.
    IBuffer shortBuffer(8, eBuffer_Grow, 1);
    shortBuffer.WriteString("x");
    shortBuffer.Seek(eBuffer_SeekStart, 0);
    CRoom* broken = NewRoom();
    // The buffer holds a single short string and nothing for the remaining fields, so Deserialise
    // has to report failure.
    EXPECT_FALSE(broken->Deserialise(&shortBuffer, false));
}

}  // namespace
