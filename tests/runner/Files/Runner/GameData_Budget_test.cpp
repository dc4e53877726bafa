// The load budget: its arithmetic, and small containers whose records share
// their parts so that reading them record by record would build gigabytes.
// Each goes through both passes with the real readers and must be refused
// with a "Bad game data" line, having built no more than the budget.

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Readers.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "LoaderFixture.h"

namespace {

TEST(LoadBudget, GrowsWithTheContainerUpToTheHardCap) {
    EXPECT_EQ(LoadBudget_ForContainer(0).limit, kLoadBudgetFloor);
    EXPECT_EQ(LoadBudget_ForContainer(1000).limit, kLoadBudgetFloor + 1000 * kLoadBudgetPerByte);
    const uint64_t lastBelowCap = (kLoadBudgetHardCap - kLoadBudgetFloor) / kLoadBudgetPerByte - 1;
    EXPECT_LT(LoadBudget_ForContainer(lastBelowCap).limit, kLoadBudgetHardCap);
    EXPECT_EQ(LoadBudget_ForContainer(lastBelowCap + 1).limit, kLoadBudgetHardCap);
    EXPECT_EQ(LoadBudget_ForContainer(UINT32_MAX).limit, kLoadBudgetHardCap);
}

TEST(LoadBudget, ARefusedChargeChargesNothing) {
    LoadBudget budget{1000, 0};
    EXPECT_TRUE(LoadBudget_Charge(&budget, 10, 60));
    EXPECT_EQ(budget.spent, 600u);
    EXPECT_FALSE(LoadBudget_Charge(&budget, 5, 81));  // 405 > 400 left
    EXPECT_EQ(budget.spent, 600u);
    EXPECT_TRUE(LoadBudget_Charge(&budget, 4, 100));  // exactly what is left
    EXPECT_EQ(budget.spent, 1000u);
    EXPECT_TRUE(LoadBudget_Charge(&budget, 0, 1u << 30));
    EXPECT_TRUE(LoadBudget_Charge(&budget, 1u << 30, 0));
    EXPECT_FALSE(LoadBudget_Charge(&budget, 1, 1));
    // count * size does not fit 64 bits: refused, not wrapped round to a small charge.
    LoadBudget wide{UINT64_MAX, 0};
    EXPECT_FALSE(LoadBudget_Charge(&wide, 1ull << 33, (1ull << 31) + 1));
    EXPECT_EQ(wide.spent, 0u);
}

// --- containers that share their parts --------------------------------------------------

// `count` references to one record, then the record (its label first).
ContainerBuilder& SharedTable(ContainerBuilder& b, const char* tag, uint32_t count, const char* record) {
    b.Begin(tag).U32(count);
    for (uint32_t i = 0; i < count; ++i) b.Ref(record);
    return b.Label(record);
}

ContainerBuilder Start() {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    AddStrings(b, HeaderStrings());
    return b;
}

// Objects naming one record whose every event type names one list, holding
// one event of sub-number 65535: each object and type grows a 65,536-slot list.
std::vector<uint8_t> SharedEventListObjects(uint32_t objects) {
    ContainerBuilder b = Start();
    SharedTable(b, "OBJT", objects, "object");
    b.U32(0).I32(-1).U32(1).U32(0).I32(0).U32(0).I32(-1).I32(-1);  // name .. mask (+0 .. +31)
    b.Zeros(32).I32(0).Zeros(12);  // physics fields, no shape points, friction .. kinematic (+32 .. +79)
    b.U32(kObjectEventTypeCount);
    for (int32_t type = 0; type < kObjectEventTypeCount; ++type) b.Ref("events");
    b.Label("events").U32(1).Ref("entry");
    b.Label("entry").I32(0xFFFF).U32(0);  // sub-number 65535, an event without actions
    b.End();
    return b.Finish();
}

// Sprites naming one record: one frame with a 256 x 1024 mask, 32 KB packed
// in the container, 256 KB for each sprite that unpacks it.
std::vector<uint8_t> SharedMaskSprites(uint32_t sprites) {
    ContainerBuilder b = Start();
    SharedTable(b, "SPRT", sprites, "sprite");
    b.U32(0).I32(256).I32(1024).I32(0).I32(255).I32(1023).I32(0);  // name, size, bounding box
    b.U32(1).U32(0).U32(1).I32(0).U32(1).I32(0).I32(0);  // transparent .. origin
    b.I32(1).U32(0);  // one frame, on no texture page
    b.U32(1).Zeros(1024 * 256 / 8);  // one mask
    b.End();
    return b.Finish();
}

// Rooms naming one record whose tile list names one tile record `tiles` times.
std::vector<uint8_t> SharedTileListRooms(uint32_t rooms, uint32_t tiles) {
    ContainerBuilder b = Start();
    SharedTable(b, "ROOM", rooms, "room");
    b.U32(0).U32(0).I32(640).I32(480).I32(60).U32(0).I32(0).U32(0);  // name .. show colour
    b.I32(-1).U32(0).U32(0).U32(0).U32(0).Ref("tiles");  // no code, flags, lists (+32 .. +55)
    b.Zeros(32);  // no physics world (+56 .. +87)
    b.Label("tiles").U32(tiles);
    for (uint32_t i = 0; i < tiles; ++i) b.Ref("tile");
    b.Label("tile").Zeros(48);
    b.End();
    return b.Finish();
}

// Timelines naming one record of `moments` moments.
std::vector<uint8_t> SharedMomentTimelines(uint32_t timelines, uint32_t moments) {
    ContainerBuilder b = Start();
    SharedTable(b, "TMLN", timelines, "timeline");
    b.U32(0).U32(moments);
    for (uint32_t i = 0; i < moments; ++i) b.I32(static_cast<int32_t>(i)).Ref("event");
    b.Label("event").U32(0);
    b.End();
    return b.Finish();
}

// Scripts naming one record whose name is one long text.
std::vector<uint8_t> SharedNameScripts(uint32_t scripts) {
    ContainerBuilder b = Start();
    SharedTable(b, "SCPT", scripts, "script").Ref("name").U32(0).End();
    b.Begin("DAFL").Text("name", std::string(16 * 1024, 's')).End();
    return b.Finish();
}

// Options whose constants all name one long text, as name and as value.
std::vector<uint8_t> SharedTextConstants(uint32_t constants) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    OptionFields options;
    options.constants.assign(constants, {"text", "text"});
    AddOptions(b, options);
    AddStrings(b, HeaderStrings());
    b.Begin("DAFL").Text("text", std::string(16 * 1024, 'x')).End();
    return b.Finish();
}

class GameDataBudget : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        GameData_InstallReaders();
        g_GameDataServices.roomExists = nullptr;  // these containers hold no rooms: leave the room order unchecked
    }
    void TearDown() override {
        Object_Free();
        Room_Free();
        TimeLine_Free();
        Sprite_Reset();
        Script_Shutdown();
        LoaderTest::TearDown();
    }

    // Both passes; true when the container loaded. The memory the load left
    // built (what it built before a refusal stays in the tables) goes to *built.
    bool Load(std::vector<uint8_t>& bytes, int64_t* built) {
        const int64_t before = MemoryManager_BytesInUse();
        const bool loaded = RunPasses(bytes);
        *built = MemoryManager_BytesInUse() - before;
        return loaded;
    }
};

TEST_F(GameDataBudget, ContainersWhoseRecordsShareTheirPartsAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* tag;
    };
    // Read record by record, each would build a gigabyte or more.
    for (Case c : {Case{"constants", SharedTextConstants(4000), "OPTN"},
                   Case{"scripts", SharedNameScripts(4000), "SCPT"},
                   Case{"objects", SharedEventListObjects(200), "OBJT"},
                   Case{"sprites", SharedMaskSprites(4000), "SPRT"},
                   Case{"rooms", SharedTileListRooms(12000, 12000), "ROOM"},
                   Case{"timelines", SharedMomentTimelines(4000, 4000), "TMLN"}}) {
        trace.text.clear();
        int64_t built = 0;
        EXPECT_FALSE(Load(c.bytes, &built)) << c.name;
        const std::string line = std::string("Bad game data: chunk ") + c.tag +
                                 " would take more memory than a container of " + std::to_string(c.bytes.size()) +
                                 " bytes may";
        EXPECT_EQ(trace.Count(line), 1) << c.name << "\n" << trace.text.substr(0, 2000);
        EXPECT_LE(built, static_cast<int64_t>(LoadBudget_ForContainer(c.bytes.size()).limit)) << c.name;
    }
}

TEST_F(GameDataBudget, OneRecordOfEachStillLoads) {
    // The same parts named once (or a few times) are well within any container's budget.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    for (Case c : {Case{"constants", SharedTextConstants(8)}, Case{"scripts", SharedNameScripts(8)},
                   Case{"sprites", SharedMaskSprites(8)},
                   Case{"rooms", SharedTileListRooms(4, 100)}, Case{"timelines", SharedMomentTimelines(4, 100)},
                   Case{"objects", SharedEventListObjects(2)}}) {
        trace.text.clear();
        EXPECT_TRUE(RunPasses(c.bytes)) << c.name << "\n" << trace.text;
    }
    // The last container's objects are in the table, each with its 65,536-slot lists.
    EXPECT_EQ(Object_NextIndex(), 2);
    ASSERT_NE(ObjectHash_Find(1), nullptr);
    EXPECT_EQ(ObjectHash_Find(1)->m_Events[kObjectEventTypeCount - 1].count, 0x10000);
}

}  // namespace
