/*
 * Exercises start-up and shutdown of the runner's global tables: what Statics_Init sets up, what
 * Statics_Shutdown releases, and in which order the exit handlers of the rows run. The fixture
 * counts memory-manager blocks before and after a test, so a table or instance left behind fails
 * in TearDown. The handlers are captureless lambdas and report through file-level variables, which
 * a test resets before it starts the tables.
 */
#include <gtest/gtest.h>

#include "Files/Code/Code_Statics.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

namespace {

class StaticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocks_ = MemoryManager_BlocksInUse();
        // Handlers are global state, so they are cleared at both ends and no test runs those
        // another one installed.
        Statics_ResetHandlers();
    }
    void TearDown() override {
        // For tests that have already shut down this is a repeated call, which must do nothing.
        // The pools are purged before the comparison so that memory they still hold does not count
        // as a leak.
        Statics_Shutdown();
        Statics_ResetHandlers();
        Instance_Services_Reset();
        VxObjectBase_PurgePool();
        VariableListEntry_PurgePool();
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_) << "memory-manager blocks leaked";
    }
    int32_t blocks_ = 0;
};

TEST_F(StaticsTest, StartPutsEveryCoreTableInPlaceAndShutdownTakesItAway) {
    // Any seed but 0 will do: the match with seed 0 further down then shows that Statics_Init
    // reseeded the generator.
    Random_SetSeed(777);
    Statics_Init();
    EXPECT_EQ(g_ObjectTable.capacity, kObjectTableInitialCapacity);
    EXPECT_NE(g_ObjectTable.items, nullptr);
    for (PointerList<CInstance>* queue : {&g_ObjectChangeQueue, &g_DepthResortQueue, &g_ActivationQueue}) {
        EXPECT_EQ(queue->capacity, 32);
        EXPECT_EQ(queue->count, 0);
    }

    // The random sequence before any seeding by the game is seed 0's.
    const uint32_t first = Random_Next();
    const uint32_t second = Random_Next();
    Random_SetSeed(0);
    EXPECT_EQ(Random_Next(), first);
    EXPECT_EQ(Random_Next(), second);

    // The first id lookup finds nothing and allocates nothing: the buckets exist.
    const int32_t before = MemoryManager_BlocksInUse();
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(MemoryManager_BlocksInUse(), before);

    Statics_Init();  // a second start changes nothing
    EXPECT_EQ(MemoryManager_BlocksInUse(), before);

    Statics_Shutdown();
    EXPECT_EQ(g_ObjectTable.items, nullptr);
    EXPECT_EQ(g_ObjectChangeQueue.items, nullptr);
    EXPECT_EQ(g_ActivationQueue.items, nullptr);
    Statics_Shutdown();  // nothing freed twice
}

// -1 means the handler never ran, which keeps that case apart from the expected count of 0.
int32_t s_instancesAtFirstExit = -1;
int s_exitOrder[3];
int s_exitCount = 0;

TEST_F(StaticsTest, ShutdownDeletesLiveInstancesBeforeAnyTableIsFreed) {
    s_instancesAtFirstExit = -1;
    Statics_SetHandlers(STATICS_PHYSICS_JOINTS, nullptr, [] { s_instancesAtFirstExit = Instance_IdHash()->count; });
    Statics_Init();

    g_pObjectHash = PointerHash_Create<CObject>(512);
    CObject parent, child;
    parent.m_Index = 0;
    child.m_Index = 1;
    child.m_ParentIndex = 0;
    PointerHash_Insert(g_pObjectHash, 0, &parent);
    PointerHash_Insert(g_pObjectHash, 1, &child);
    CRoom room;
    g_pRunRoom = &room;

    int32_t id = 100001;
    auto spawn = [&](int32_t object) {
        auto* inst = new CInstance(0, 0, id++, object, true);
        // The test never deletes these instances itself; shutdown has to, or the block count in
        // TearDown is off.
        InstanceList_InsertByDepth(&room.m_Active, inst);
        Instance_AddToIdHash(inst);
        return inst;
    };
    spawn(0);
    spawn(1)->ChangeObject(0);  // queued for the object change and the depth re-sort
    CInstance* off = spawn(1);
    // Moved by hand to the deactivated list and the activation queue, so shutdown must clear both
    // room lists, not just the active one.
    InstanceList_Remove(&room.m_Active, off);
    InstanceList_InsertByDepth(&room.m_Deactive, off);
    off->m_Deactivated = true;
    PointerList_AddUnique(&g_ActivationQueue, off);

    Statics_Shutdown();
    EXPECT_EQ(s_instancesAtFirstExit, 0) << "instances go before the first table";
    EXPECT_EQ(room.m_Active.first, nullptr);
    EXPECT_EQ(room.m_Deactive.count, 0);
    EXPECT_EQ(parent.m_InstancesRecursive.count, 0) << "each instance left its object's lists";
    EXPECT_EQ(g_ObjectChangeQueue.items, nullptr);

    // Keep, because parent and child live on the stack and the hash must not delete them.
    PointerHash_Destroy(g_pObjectHash, DisposeMode::Keep);
    g_pObjectHash = nullptr;
}

TEST_F(StaticsTest, ExitHandlersRunLastRowFirst) {
    s_exitCount = 0;
    Statics_SetHandlers(STATICS_SURFACES, nullptr, [] { s_exitOrder[s_exitCount++] = STATICS_SURFACES; });
    Statics_SetHandlers(STATICS_ROOMS, nullptr, [] { s_exitOrder[s_exitCount++] = STATICS_ROOMS; });
    Statics_SetHandlers(STATICS_LAYER_POOLS, nullptr, [] { s_exitOrder[s_exitCount++] = STATICS_LAYER_POOLS; });
    // Valid rows run from 1 to kStaticsRowCount. The numbers just outside must be ignored, or
    // their handlers would report a failure during shutdown.
    Statics_SetHandlers(0, nullptr, [] { ADD_FAILURE() << "row 0 does not exist"; });
    Statics_SetHandlers(kStaticsRowCount + 1, nullptr, [] { ADD_FAILURE() << "no row past the last"; });
    Statics_Init();
    Statics_Shutdown();
    ASSERT_EQ(s_exitCount, 3);
    EXPECT_EQ(s_exitOrder[0], STATICS_LAYER_POOLS);
    EXPECT_EQ(s_exitOrder[1], STATICS_ROOMS);
    EXPECT_EQ(s_exitOrder[2], STATICS_SURFACES);
}

}  // namespace
