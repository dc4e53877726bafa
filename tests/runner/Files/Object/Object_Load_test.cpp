// The OBJT reader and the object table.

#include "WorldFixture.h"

namespace {

// Writes synthetic OBJT chunks from object descriptions, has Object_LoadChunk read them, and
// checks the object table through lookups and object fields. Load is the usual path: it builds the
// records, keeps the bytes in container_, sets g_HeaderVersion and passes both the whole container
// and the chunk body to the reader. Tests that load several times call Object_Init before each
// further load. The refusal test builds or patches its bytes by hand, and the iteration test fills
// the table with Object_Add alone. The base fixture frees the table afterwards and compares the
// memory block count.
class ObjectLoadTest : public WorldTest {
protected:
    // Loads the objects as the container of `version` stores them.
    bool Load(const std::vector<ObjectDesc>& objects, const std::vector<bool>& present, int version) {
        ChunkBuilder b;
        WriteObjects(b, objects, present, version);
        container_ = FinishContainer(b, {"OBJT"});
        // The version has to match the one given to WriteObjects and be set before the read:
        // records gain the physics block at 6 and three more words at 9, so a mismatch would shift
        // every later field.
        g_HeaderVersion = version;
        return Object_LoadChunk(container_.All(), container_.Body("OBJT"));
    }
    Container container_;
};

TEST_F(ObjectLoadTest, RecordsFillTheTableAndEmptyOffsetsLeaveHoles) {
    ObjectDesc wall{.name = "objWall", .visible = false, .solid = true, .depth = -20, .persistent = true, .parent = 2,
                    .mask = 4};
    ObjectDesc player{.name = "objPlayer", .sprite = 0x80000005u, .depth = 7};
    ObjectDesc base{.name = "objBase"};
    // The false at position 1 makes WriteObjects store offset 0 there, so objBase lands at index 2
    // and objPlayer at 3. The wall's parent 2 is therefore an object read after the wall itself.
    ASSERT_TRUE(Load({wall, ObjectDesc{}, base, player}, {true, false, true, true}, 15));

    EXPECT_EQ(Object_NextIndex(), 4);
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    Object_InstallServices();
    EXPECT_STREQ(Object_GetName(3), "objPlayer");
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    EXPECT_EQ(Object_Find("objBase"), 2);
    EXPECT_EQ(Object_Find("objbase"), -1);

    const CObject* w = ObjectHash_Find(0);
    ASSERT_NE(w, nullptr);
    // The whole flag word is compared, so this also proves that the visible bit stays clear for a
    // record stored as not visible.
    EXPECT_EQ(w->m_Flags, kObjectFlagSolid | kObjectFlagPersistent);
    EXPECT_EQ(w->m_Depth, -20);
    EXPECT_EQ(w->m_ParentIndex, 2);
    EXPECT_EQ(w->m_pParent, ObjectHash_Find(2)) << "parents are linked after loading";
    EXPECT_EQ(w->m_MaskIndex, 4);
    EXPECT_EQ(w->m_SpriteIndex, -1) << "-1 stays -1";

    const CObject* p = ObjectHash_Find(3);
    EXPECT_EQ(p->m_SpriteIndex, 5) << "bit 31 is a marker when bits 28..30 are clear";
    EXPECT_EQ(p->m_Flags, kObjectFlagVisible);
    EXPECT_EQ(ObjectHash_Find(2)->m_ParentIndex, -100) << "the stored 'no parent' is kept";
    EXPECT_EQ(ObjectHash_Find(2)->m_pParent, nullptr);
    EXPECT_NE(g_ObjectSpriteMarker, 0u);
}

TEST_F(ObjectLoadTest, SpriteWordMinusOneLeavesTheMarkerAlone) {
    // 0xFFFFFFFF and 0x90000001 both have bit 31 set, but also at least one of bits 28..30, so
    // neither counts as a marked index. The empty presence list means that both records are
    // written.
    ASSERT_TRUE(Load({ObjectDesc{.sprite = 0xFFFFFFFFu}, ObjectDesc{.sprite = 0x90000001u}}, {}, 15));
    EXPECT_EQ(g_ObjectSpriteMarker, 0u);
    EXPECT_EQ(ObjectHash_Find(1)->m_SpriteIndex, static_cast<int32_t>(0x90000001u)) << "kept as it is";
}

TEST_F(ObjectLoadTest, PhysicsFieldsFollowTheContainerVersion) {
    // Each value differs from what an older container must yield (0.9 against 0.2, false against
    // true, true against false), so a field that is wrongly read or wrongly skipped shows up.
    ObjectDesc o{.physics = true, .shape = 2, .density = 0.25f, .friction = 0.9f, .awake = false, .kinematic = true,
                 .points = {{1, 2}, {3, 4}, {5, 6}}};
    o.events = {{EVENT_STEP, 0, 3}};
    struct Case {
        int version;
        bool physics;
        float friction;
        bool awake;
        bool kinematic;
    };
    // Version 9 stores everything, version 8 has the physics block and points but not friction,
    // awake and kinematic, and version 5 has no physics block at all. Fields not stored must come
    // out as 0.2, true and false.
    for (const Case c : {Case{9, true, 0.9f, false, true}, Case{8, true, 0.2f, true, false}, Case{5, false, 0.2f, true, false}}) {
        Object_Init();
        ASSERT_TRUE(Load({o}, {}, c.version)) << c.version;
        CObject* obj = ObjectHash_Find(0);
        EXPECT_EQ(obj->m_UsesPhysics, c.physics) << c.version;
        EXPECT_EQ(obj->m_Friction, c.friction) << c.version;
        EXPECT_EQ(obj->m_Awake, c.awake) << c.version;
        EXPECT_EQ(obj->m_Kinematic, c.kinematic) << c.version;
        if (c.physics) {
            ASSERT_EQ(obj->m_ShapePointCount, 3) << c.version;
            EXPECT_EQ(obj->m_pShapePoints[2].x, 5.0f);
            EXPECT_EQ(obj->m_pShapePoints[2].y, 6.0f);
            EXPECT_EQ(obj->m_PhysicsShape, 2);
            EXPECT_EQ(obj->m_Density, 0.25f);
        } else {
            EXPECT_EQ(obj->m_ShapePointCount, 0);
        }
        EXPECT_NE(obj->FindEvent(EVENT_STEP, 0), nullptr) << "the event block follows the points, version " << c.version;
    }
}

TEST_F(ObjectLoadTest, EventListsGrowToTheHighestSubNumberWithHoles) {
    ObjectDesc o;
    // Sub-number 56 comes first and sizes the collision list to 57 slots; 53 then fills a lower
    // slot, and its second entry replaces code 2 with 5.
    o.events = {{EVENT_COLLISION, 56, 1}, {EVENT_COLLISION, 53, 2}, {EVENT_KEYBOARD, 200, 4}, {EVENT_COLLISION, 53, 5}};
    ASSERT_TRUE(Load({o}, {}, 15));
    CObject* obj = ObjectHash_Find(0);
    EXPECT_EQ(obj->m_Events[EVENT_COLLISION].count, 57);
    // 54 is an empty slot inside the 57, while 60 lies beyond the list; both must answer null.
    EXPECT_EQ(obj->FindEvent(EVENT_COLLISION, 54), nullptr);
    EXPECT_EQ(obj->FindEvent(EVENT_COLLISION, 60), nullptr);
    EXPECT_FALSE(g_ErrorOccurred) << "a sub-number past the list is no error";
    ASSERT_NE(obj->FindEvent(EVENT_COLLISION, 53), nullptr);
    EXPECT_EQ(obj->FindEvent(EVENT_COLLISION, 53)->m_pCode->m_Index, 5) << "a second entry loads into the same event";
    EXPECT_NE(obj->FindEvent(EVENT_KEYBOARD, 200), nullptr);
    EXPECT_TRUE(Object_Prepare());
}

TEST_F(ObjectLoadTest, RecordsReachingOutsideTheContainerAreRefused) {
    // A record offset whose record runs past the end.
    ChunkBuilder b;
    b.Begin("OBJT").U32(1).U32(0).End();
    Container c = FinishContainer(b, {"OBJT"});
    // The container is 24 bytes long, so this offset is 16 and leaves room for two words, far less
    // than a record's fixed fields need.
    const uint32_t nearEnd = static_cast<uint32_t>(c.bytes.size() - 8);
    // The chunk body starts with the count, so the first record offset lies 4 bytes in.
    std::memcpy(&c.bytes[c.chunks["OBJT"] + 4], &nearEnd, 4);
    EXPECT_FALSE(Object_LoadChunk(c.All(), c.Body("OBJT")));

    // The same record loads with a whole action, and is refused with a negative
    // sub-number or an action whose code index word lies past the end.
    g_HeaderVersion = 5;  // the record below has no physics fields
    enum Case { kWhole, kNegative, kShortAction };
    for (const Case c : {kWhole, kNegative, kShortAction}) {
        Object_Init();
        ChunkBuilder e;
        e.Begin("OBJT").U32(1).Ref("o");
        e.Label("o").Ref("n").U32(0xFFFFFFFFu).U32(1).U32(0).I32(0).U32(0).I32(-1).I32(-1);
        e.U32(12);
        // The other eleven types get offset 0 rather than an empty list as WriteObjectRecord
        // writes, so the whole case also shows that a missing list is accepted.
        for (int t = 0; t < 12; ++t) e.Ref(t == EVENT_STEP ? "list" : "");
        e.Label("list").List({"entry"});
        e.Label("entry").I32(c == kNegative ? -1 : 0).U32(1).Ref("action");
        e.Text("n", "objBroken").End();
        // The code index word sits 32 bytes into an action. With 4 bytes written the container
        // ends before it. The action is placed after End(), so the whole case also shows that
        // references may leave the chunk as long as they stay in the container.
        e.Label("action").Zeros(c == kShortAction ? 4 : 32);
        if (c != kShortAction) e.I32(3);
        Container ce = FinishContainer(e, {"OBJT"});
        EXPECT_EQ(Object_LoadChunk(ce.All(), ce.Body("OBJT")), c == kWhole) << c;
        // A refused record must not leave a half-read object in the table.
        EXPECT_EQ(Object_Exists(0), c == kWhole) << c;
    }
}

// --- the table ---

TEST_F(ObjectLoadTest, AddFindAndDelete) {
    // 54 default records take indices 0 to 53, so the next free index is 54.
    ASSERT_TRUE(Load(std::vector<ObjectDesc>(54), {}, 15));
    EXPECT_EQ(Object_Add(), 54);
    EXPECT_STREQ(ObjectHash_Find(54)->m_pName, "__newobject54");
    EXPECT_EQ(Object_Add(), 55);
    EXPECT_EQ(Object_Find("__newobject55"), 55);

    EXPECT_TRUE(Object_Delete(1000)) << "an index never used";
    EXPECT_EQ(Object_NextIndex(), 56);
    EXPECT_TRUE(Object_Delete(54));
    EXPECT_FALSE(Object_Exists(54));
    EXPECT_EQ(Object_Add(), 56) << "indices are not reused";
}

TEST_F(ObjectLoadTest, TableIteratesInIndexOrder) {
    for (int i = 0; i < 5; ++i) Object_Add();
    // Leaves a gap in the middle, which the iterator must step over without ending early.
    ASSERT_TRUE(Object_Delete(2));
    std::vector<int32_t> seen;
    PointerHashIterator<CObject> it = ObjectHash_Begin();
    for (CObject* o = ObjectHashIterator_Next(&it); o != nullptr; o = ObjectHashIterator_Next(&it)) seen.push_back(o->m_Index);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 3, 4}));
}

}  // namespace
