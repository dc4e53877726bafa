// The ROOM reader, the room table and the room order.

#include "Files/Code/Code_Statics.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_Readers.h"
#include "Files/Runner/GameData_Services.h"
#include "ConsoleLines.h"
#include "RoomRecords.h"

// The room code reaches physics worlds through pointers and service calls, so a type that records
// the numbers passed in is enough for these tests. It stands outside the unnamed namespace because
// the services' signatures name the global type.
struct PhysicsWorld {
    float pixelsToMetres;
    int32_t speed;
    float gravityX, gravityY;
};

namespace {

// Gives the ROOM reader its surroundings before a test loads anything: physics services that
// record what they are told, and a background lookup. Both are called while rooms are read, so
// they must be in place before Load.
class RoomLoadTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        g_RoomServices.physicsWorldCreate = [](float scale, int32_t speed) {
            // The starting gravity of 10 differs from what the tests store, so a reader that
            // forgets to set gravity is noticed.
            return new PhysicsWorld{scale, speed, 0.0f, 10.0f};
        };
        g_RoomServices.physicsWorldSetGravity = [](PhysicsWorld* w, float x, float y) {
            w->gravityX = x;
            w->gravityY = y;
        };
        g_RoomServices.physicsWorldCopy = [](PhysicsWorld* s) { return new PhysicsWorld(*s); };
        g_RoomServices.physicsWorldFree = [](PhysicsWorld* w) { delete w; };
        g_VariableServices.backgroundSize = [](int32_t index, int32_t* w, int32_t* h) {
            // Background 2 is the one that exists, at 512 by 256. Another index reports failure
            // and leaves the sizes unwritten, which is how the stretch of a missing background is
            // tried.
            if (index != 2) return false;
            *w = 512;
            *h = 256;
            return true;
        };
    }

    bool Load(const std::vector<RoomDesc>& rooms, int version = 15, const std::vector<bool>& present = {}) {
        container_ = RoomContainer(rooms, version, present);
        // The version decides which fields the reader expects, so it has to match the one the
        // container was written with, and it must be set before the chunk is read.
        g_HeaderVersion = version;
        return Room_LoadChunk(container_.All(), container_.Body("ROOM"));
    }
    // Room templates point at records inside these bytes, so the container has to live as long as
    // the loaded rooms.
    Container container_;
};

TEST_F(RoomLoadTest, RecordFieldsBecomeTheTemplate) {
    RoomDesc desc;
    desc.name = "rmBoard";
    desc.width = 1024;
    desc.height = 512;
    desc.speed = 60;
    desc.persistent = true;
    // All three flag bits are set. The result is views enabled and the window cleared before them,
    // while bit 2 works the other way round and turns the clearing of the display buffer off.
    desc.flags = 1 | 2 | 4;
    desc.backgrounds = {BackgroundRec{.index = 2, .x = 5, .y = -6, .hspeed = 3, .stretch = true},
                        BackgroundRec{.visible = false, .foreground = true, .index = 9, .stretch = true}};
    desc.views = {ViewRec{.xview = 10, .wview = 320, .xport = 4, .object = 7}};
    desc.physics = true;
    desc.gravityX = 0.0f;
    desc.gravityY = 9.8f;
    desc.pixelsToMetres = 0.05f;
    desc.word88 = 0xFFFFFF00u;  // layer format 0: never read
    ASSERT_TRUE(Load({desc}));

    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(Room_GetName(0), "rmBoard");
    EXPECT_STREQ(room->m_pCaption, "caption");
    EXPECT_EQ(room->m_Width, 1024);
    EXPECT_EQ(room->m_Height, 512);
    EXPECT_EQ(room->m_Speed, 60);
    EXPECT_EQ(room->m_Persistent, 1);
    EXPECT_EQ(room->m_BackgroundColour, 0x00112233);
    EXPECT_EQ(room->m_ViewsEnabled, 1);
    EXPECT_EQ(room->m_ClearWindowBeforeViews, 1);
    EXPECT_EQ(room->m_ClearDisplayBuffer, 0) << "bit 2 says do not clear";
    EXPECT_EQ(room->m_pCode, nullptr);
    // A room without creation code still gets a text, an empty string rather than null.
    ASSERT_NE(room->m_pCreationCodeText, nullptr);
    EXPECT_STREQ(room->m_pCreationCodeText, "");

    const RoomBackground* b0 = room->m_pBackgrounds[0];
    EXPECT_EQ(b0->index, 2);
    EXPECT_EQ(b0->x, 5.0f);
    EXPECT_EQ(b0->y, -6.0f);
    EXPECT_EQ(b0->hspeed, 3.0f);
    EXPECT_EQ(b0->vtiled, 0);
    EXPECT_EQ(b0->xscale, 2.0f) << "stretched: 1024 / 512";
    EXPECT_EQ(b0->yscale, 2.0f) << "stretched: 512 / 256";
    EXPECT_EQ(b0->blend, 0xFFFFFF);
    EXPECT_EQ(room->m_pBackgrounds[1]->xscale, 1.0f) << "stretch over a missing background does nothing";
    EXPECT_EQ(room->m_pBackgrounds[1]->foreground, 1);
    EXPECT_EQ(room->m_pBackgrounds[2]->index, -1) << "slots past the list keep their defaults";

    const RoomView* v0 = room->m_pViews[0];
    EXPECT_EQ(v0->xview, 10.0f);
    EXPECT_EQ(v0->wview, 320.0f);
    EXPECT_EQ(v0->xport, 4);
    EXPECT_EQ(v0->object, 7);
    EXPECT_EQ(v0->surfaceId, -1);

    EXPECT_EQ(room->m_GravityX, 0);
    EXPECT_EQ(room->m_GravityY, 9) << "gravity is truncated to whole numbers";
    ASSERT_NE(room->m_pPhysicsWorld, nullptr);
    // The world receives the truncated gravity as well: the stored 9.8 arrives as 9, not just in
    // the room's own field.
    EXPECT_EQ(room->m_pPhysicsWorld->gravityY, 9.0f);
    EXPECT_EQ(room->m_pPhysicsWorld->pixelsToMetres, 0.05f);
    EXPECT_EQ(room->m_pPhysicsWorld->speed, 60);
    // Layer format 0 leaves the stored word alone, although as a reference it would point far
    // outside the container.
    EXPECT_EQ(room->m_TemplateLayers.count, 0);
}

TEST_F(RoomLoadTest, StoredInstancesTakeCreationCodeEntriesInRoomThenInstanceOrder) {
    RoomDesc a;
    a.code = 3;
    a.instances = {InstanceRec{.x = 10, .y = 20, .object = 1, .id = 100001, .code = 4},
                   InstanceRec{.object = 2, .id = 100002, .code = -1}};
    RoomDesc empty;  // an instance list of count 0
    RoomDesc b;
    b.instances = {InstanceRec{.object = 0, .id = 100003, .code = 5}};
    // Entries may exist from before, so the checks count from here instead of from 0.
    const int32_t before = Code_EntryCount();
    ASSERT_TRUE(Load({a, empty, b}));

    // The room's own creation code, index 3, adds no entry to this count; the three come from the
    // stored instances.
    EXPECT_EQ(Code_EntryCount(), before + 3) << "one entry per stored instance, an empty one for -1";
    const RoomTemplate* ta = Room_Get(0)->m_pTemplate;
    ASSERT_EQ(ta->instances.count, 2);
    const RoomInstanceRecord r0 = RoomInstanceRecord_Read(ta->instances.records[0]);
    const RoomInstanceRecord r1 = RoomInstanceRecord_Read(ta->instances.records[1]);
    const RoomInstanceRecord r2 = RoomInstanceRecord_Read(Room_Get(2)->m_pTemplate->instances.records[0]);
    // Entries are handed out as the records are read: room a takes the first two, the empty room
    // none, and room b the third. The record then holds the entry number in place of the code
    // index 4 that was stored.
    EXPECT_EQ(r0.code, before);
    EXPECT_EQ(r1.code, before + 1);
    EXPECT_EQ(r2.code, before + 2);
    ASSERT_NE(Code_GetEntry(r0.code), nullptr);
    EXPECT_EQ(Code_GetEntry(r0.code)->m_Index, 4);
    // An instance stored with -1 still has an entry number, but looking that entry up gives null.
    EXPECT_EQ(Code_GetEntry(r1.code), nullptr);
    // The records live in the container: the field was rewritten there.
    ASSERT_GE(ta->instances.records[0], container_.bytes.data());
    ASSERT_LT(ta->instances.records[0], container_.bytes.data() + container_.bytes.size());
    // The creation-code field lies 16 bytes into the record, after x, y, object and id.
    EXPECT_EQ(container_.I32At(static_cast<uint32_t>(ta->instances.records[0] - container_.bytes.data()) + 16), before);

    ASSERT_NE(Room_Get(0)->m_pCode, nullptr);
    EXPECT_EQ(Room_Get(0)->m_pCode->m_Index, 3);

    const RoomTemplate* te = Room_Get(1)->m_pTemplate;
    EXPECT_FALSE(te->hasInstanceList) << "a list of count 0 counts as none";
    // The chunk body starts with the room count, followed by one reference per room, so the second
    // room's is at + 8.
    const uint32_t record1 = container_.I32At(container_.chunks.at("ROOM") + 8);
    // Byte 48 of a room record holds the reference to its instance list; the reader has set it to
    // 0.
    EXPECT_EQ(container_.I32At(record1 + 48), 0) << "and is unlinked in the container";
    // The tile list has count 0 too, yet it still counts as present; the rule above is for
    // instance lists alone.
    EXPECT_TRUE(te->hasTileList);
}

TEST_F(RoomLoadTest, TableQueriesAndEmptySlots) {
    // The middle room is described but not stored, so index 1 is an empty slot within the range.
    ASSERT_TRUE(Load({RoomDesc{.name = "rmA"}, RoomDesc{}, RoomDesc{.name = "rmC"}}, 15, {true, false, true}));
    EXPECT_EQ(Room_Count(), 3);
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    // An index past the end is answered like an empty slot, with a name that can be printed rather
    // than null.
    EXPECT_STREQ(Room_GetName(3), "<undefined>");
    EXPECT_EQ(Room_Get(-1), nullptr);
    EXPECT_EQ(Room_Find("rmC"), 2);
    // Names are compared with case.
    EXPECT_EQ(Room_Find("rmc"), -1);
    // Installing puts the room table behind the variable services, so the two calls below must
    // give the same answers as Room_Exists.
    Room_InstallServices();
    EXPECT_TRUE(VariableServices_RoomExists(2));
    EXPECT_FALSE(VariableServices_RoomExists(1));
}

TEST_F(RoomLoadTest, RecordsOutsideTheContainerAreRefused) {
    RoomDesc desc;
    desc.instances = {InstanceRec{}};
    // The container is built here and not through Load, because its bytes have to be changed
    // before the reader sees them.
    Container c = RoomContainer({desc}, 15);
    // The instance list's count claims more records than the container holds.
    const uint32_t record = c.I32At(c.chunks.at("ROOM") + 4);
    const uint32_t list = c.I32At(record + 48);
    const uint32_t huge = 0x00FFFFFFu;
    // The count is the first word of the list, so this replaces 1 with about 16.7 million while
    // the one reference behind it stays as it was.
    std::memcpy(&c.bytes[list], &huge, 4);
    g_HeaderVersion = 15;
    EXPECT_FALSE(Room_LoadChunk(c.All(), c.Body("ROOM")));
    // A refused room must not be left in the table half read.
    EXPECT_FALSE(Room_Exists(0));

    // A layer format of 2 with a layer list word pointing past the end.
    Container d = RoomContainer({RoomDesc{}}, 15);
    const uint32_t r = d.I32At(d.chunks.at("ROOM") + 4);
    const uint32_t flags = 2u << 16, past = static_cast<uint32_t>(d.bytes.size() + 100);
    // Both patches are needed: byte 36 holds the flags with the layer format in their upper half,
    // and the word at byte 88 is not read unless that format is set.
    std::memcpy(&d.bytes[r + 36], &flags, 4);
    std::memcpy(&d.bytes[r + 88], &past, 4);
    EXPECT_FALSE(Room_LoadChunk(d.All(), d.Body("ROOM")));
}

// Room and port sizes feed the window's size and sums of positions and sizes:
// sizes no room has (a flipped bit, a field of ones) are refused at load.
TEST_F(RoomLoadTest, SizesOutsideTheRoomBoundsAreRefused) {
    struct Case {
        const char* name;
        RoomDesc desc;
        const char* line;  // null: loaded
    };
    // Wraps a single view in a room of default size, so the port is the one thing that can be
    // refused.
    const auto withPort = [](ViewRec view) {
        RoomDesc d;
        d.views = {view};
        return d;
    };
    const char* const room = "Bad game data: room size";
    const char* const port = "Bad game data: view 0 port";
    // The limit is 1 << 20 = 1048576 and is itself allowed; one more is refused. A size of 0
    // loads, and so does a port at -64, since a port may begin left of the window. The values near
    // the 32-bit limit would overflow once a position and a size are added.
    for (const Case& c : {Case{"negative width", RoomDesc{.width = -1}, room},
                          Case{"huge height", RoomDesc{.height = 0x7FFFFFFF}, room},
                          Case{"past a million pixels", RoomDesc{.width = (1 << 20) + 1}, room},
                          Case{"huge port width", withPort(ViewRec{.wport = 0x7FFFFFFF}), port},
                          Case{"huge port position", withPort(ViewRec{.xport = 0x7FFFFFFF}), port},
                          Case{"far negative port", withPort(ViewRec{.yport = -0x7FFFFFFF}), port},
                          Case{"empty room", RoomDesc{.width = 0, .height = 0}, nullptr},
                          Case{"a million pixels", RoomDesc{.width = 1 << 20, .height = 1 << 20}, nullptr},
                          Case{"port left of the window", withPort(ViewRec{.xport = -64}), nullptr}}) {
        // A new trace per case keeps the count of lines below from including an earlier refusal.
        ScopedConsoleLines trace(&TraceConsole);
        EXPECT_EQ(Load({c.desc}), c.line == nullptr) << c.name;
        if (c.line != nullptr) {
            // Exactly one line is expected, so a bad record is reported once and reading stops
            // without further complaints.
            EXPECT_EQ(trace.Starting(c.line).size(), 1u) << c.name << "\n" << trace.text;
        } else {
            EXPECT_TRUE(Room_Exists(0)) << c.name;
        }
    }
}

// Reading an instance record rewrites its creation-code field, so a record
// named twice would have its creation-code entry read as a code index.
TEST_F(RoomLoadTest, AnInstanceRecordNamedTwiceIsRefused) {
    RoomDesc desc;
    desc.instances = {InstanceRec{.id = 100001}, InstanceRec{.id = 100002}};
    // Finds a room's instance list: the room's reference lies behind the count at 4 + 4 * room,
    // and the list reference at byte 48 of that record.
    const auto listOf = [](const Container& c, int room) {
        return static_cast<uint32_t>(c.I32At(static_cast<uint32_t>(c.I32At(c.chunks.at("ROOM") + 4 + 4 * room)) + 48));
    };
    // Twice in one list: the second entry names the first record.
    Container one = RoomContainer({desc}, 15);
    const uint32_t list = listOf(one, 0);
    // The list is a count followed by its references, so + 4 is the first entry and + 8 the
    // second. After the copy both name the record of instance 100001.
    std::memcpy(&one.bytes[list + 8], &one.bytes[list + 4], 4);
    // Two rooms: the second room's list names the first room's records.
    Container two = RoomContainer({desc, desc}, 15);
    // One shared record is enough. It comes up again in a different room's list, so the check has
    // to span the whole chunk and not a single list.
    std::memcpy(&two.bytes[listOf(two, 1) + 4], &two.bytes[listOf(two, 0) + 4], 4);
    g_HeaderVersion = 15;
    for (Container* c : {&one, &two}) {
        ScopedConsoleLines trace(&TraceConsole);
        EXPECT_FALSE(Room_LoadChunk(c->All(), c->Body("ROOM")));
        EXPECT_TRUE(trace.Has("Bad game data: ROOM names one instance record twice")) << trace.text;
    }
    // The same rooms with records of their own load, and so does the chunk read again after a refusal.
    Container fine = RoomContainer({desc, desc}, 15);
    EXPECT_TRUE(Room_LoadChunk(fine.All(), fine.Body("ROOM")));
    EXPECT_EQ(Room_Get(1)->m_pTemplate->instances.count, 2);
}

TEST_F(RoomLoadTest, OldContainersReadNoPhysics) {
    RoomDesc desc;
    desc.physics = true;
    // At version 5 the writer ends the record after the tile list reference, so the physics flag
    // set above isn't stored. A reader that looked for it would take the bytes that follow for
    // physics fields.
    ASSERT_TRUE(Load({desc}, 5));
    EXPECT_EQ(Room_Get(0)->m_PhysicsWorldFlag, 0);
    EXPECT_EQ(Room_Get(0)->m_pPhysicsWorld, nullptr);
}

// --- the room order and run-time additions ---

TEST_F(RoomLoadTest, RoomOrderAndAddedRooms) {
    ASSERT_TRUE(Load(std::vector<RoomDesc>(20)));
    // A header body of version 15 whose order lists the rooms backwards.
    uint32_t countAt = 0, listAt = 0;
    // The positions depend on the version, so they are asked for rather than written out here.
    GameHeader_RoomOrderPosition(15, &countAt, &listAt);
    // The list comes last in this body: 20 room numbers of 4 bytes each end exactly at its size.
    std::vector<uint8_t> header(listAt + 4 * 20, 0);
    // The second byte of the header body carries the version.
    header[1] = 15;
    const uint32_t n = 20;
    std::memcpy(&header[countAt], &n, 4);
    for (int32_t i = 0; i < 20; ++i) {
        // Position 0 gets room 19 and position 19 gets room 0, so an order that was ignored in
        // favour of plain indices would fail the checks below.
        const int32_t room = 19 - i;
        std::memcpy(&header[listAt + 4 * i], &room, 4);
    }
    ASSERT_TRUE(RoomOrder_Load(header.data(), static_cast<uint32_t>(header.size())));
    // The count still says 20 but the body ends where the list would begin. The refusal also
    // leaves the order loaded before in place, as the next checks show.
    EXPECT_FALSE(RoomOrder_Load(header.data(), listAt)) << "a list past the body is refused";

    EXPECT_EQ(RoomOrder_First(), 19);
    EXPECT_EQ(RoomOrder_Last(), 0);
    EXPECT_EQ(RoomOrder_Next(0), -1) << "the last room";
    EXPECT_EQ(RoomOrder_Previous(19), -1) << "the first room";
    // Next and Previous take a room number and not a position: room 19 stands first, and room 18
    // follows it.
    EXPECT_EQ(RoomOrder_Next(19), 18);
    EXPECT_EQ(RoomOrder_Previous(0), 1);

    // Added rooms go behind the 20 loaded ones, and their names are made from the index they get.
    EXPECT_EQ(Room_Add(), 20);
    EXPECT_EQ(Room_Add(), 21);
    EXPECT_STREQ(Room_GetName(21), "__newroom21");
    EXPECT_EQ(Room_Find("__newroom20"), 20);
    EXPECT_EQ(RoomOrder_Next(20), -1) << "added rooms are not in the order";
    EXPECT_EQ(RoomOrder_Previous(21), -1);
    // A room made at run time has an instance list from the start, although it is empty; a stored
    // list of count 0 would be dropped.
    EXPECT_TRUE(Room_Get(20)->m_pTemplate->hasInstanceList);

    EXPECT_EQ(Room_Duplicate(40), -1);
    // Index 40 is outside the table, and assigning must fail whether it is given as the target or
    // the source.
    EXPECT_FALSE(Room_Assign(40, 0));
    EXPECT_FALSE(Room_Assign(0, 40));
}

TEST_F(RoomLoadTest, SingleRoomOrders) {
    // The order is set up by hand, without a header. It comes from the memory manager so that it
    // can be given back the same way.
    g_pRoomOrder = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t)));
    g_pRoomOrder[0] = 4;
    g_RoomOrderCount = 1;
    EXPECT_EQ(RoomOrder_First(), 4);
    EXPECT_EQ(RoomOrder_Last(), 4);
    EXPECT_EQ(RoomOrder_Next(4), -1);
    EXPECT_EQ(RoomOrder_Previous(4), -1);
    // Pointer and count are cleared together: a count left at 1 would make the next query read
    // through a null pointer.
    MemoryManager_Free(g_pRoomOrder);
    g_pRoomOrder = nullptr;
    g_RoomOrderCount = 0;
    EXPECT_EQ(RoomOrder_First(), -1) << "an empty order";
}

// The readers the loader installs take over the three chunks from their keepers.
TEST_F(RoomLoadTest, InstalledReadersLoadObjectsRoomsAndTimelines) {
    GameData_InstallReaders();
    ChunkBuilder b;
    ObjectDesc ball{.name = "objBall", .depth = -5};
    ball.events = {{EVENT_CREATE, 0, 1}};
    WriteObjects(b, {ball}, {}, 15);
    RoomDesc desc;
    desc.name = "rmOnly";
    desc.instances = {InstanceRec{.x = 7, .y = 9, .object = 0, .id = 100005}};
    // The room chunk is written by hand here because the three chunks share one builder, while
    // RoomContainer would make a container of its own.
    b.Begin("ROOM").U32(1).Ref("room0");
    WriteRoomRecord(b, "room0", desc, 15);
    b.End();
    // One timeline with a name and no moments, the smallest record that still gives the reader
    // something to find.
    b.Begin("TMLN").U32(1).Ref("tl0").Label("tl0").Ref("tl0.name").U32(0).Text("tl0.name", "tlNone").End();
    Container c = FinishContainer(b, {"OBJT", "ROOM", "TMLN"});
    // The readers get at the container through these globals, so they must be set before a chunk
    // is dispatched.
    g_pContainerBase = c.bytes.data();
    g_pContainerEnd = c.bytes.data() + c.bytes.size();
    for (const char* tag : {"OBJT", "ROOM", "TMLN"}) {
        // The chunk map holds the start of the body, and the 8 bytes before it are the chunk's
        // header, its tag and size.
        ChunkInfo chunk{GameData_Tag(tag), c.chunks.at(tag) - 8, c.Body(tag)};
        EXPECT_EQ(GameData_DispatchChunk(chunk), ChunkDispatch::Read) << tag;
        EXPECT_FALSE(GameData_GetKeptChunk(GameData_Tag(tag), nullptr, nullptr)) << tag << " is read, not kept";
    }
    // The container is a local of this test, so the globals must not go on pointing at it.
    g_pContainerBase = g_pContainerEnd = nullptr;

    EXPECT_STREQ(Object_GetName(0), "objBall");
    EXPECT_STREQ(TimeLine_GetName(0), "tlNone");
    EXPECT_EQ(Room_Find("rmOnly"), 0);
    // Installing the readers, or reading with them, has also registered the handler that resets
    // the rooms.
    EXPECT_NE(g_GameDataServices.resets[GAMEDATA_RESET_ROOMS], nullptr);
    CRoom* room = NewRoom();
    room->CopyFrom(Room_Get(0), true);
    CInstance* placed = Instance_FindById(100005);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->x, 7.0f);
    EXPECT_EQ(placed->depth, -5.0f) << "the instance took its object's depth";
    // The placed instance is counted on its object too, not just found by its id.
    EXPECT_EQ(ObjectHash_Find(0)->m_Instances.count, 1);

    // Readers, services and handlers are global, so they are put back here; otherwise tests that
    // run later would meet what this one installed.
    GameData_ResetChunkReaders();
    GameData_ResetServices();
    Statics_ResetHandlers();
}

}  // namespace
