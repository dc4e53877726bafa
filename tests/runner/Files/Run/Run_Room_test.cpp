// Game start, room switching and the event order around them.

#include "Files/Run/Run_Shutdown.h"
#include "StepDriver.h"

namespace {

using RoomTest = StepTest;

TEST_F(RoomTest, AStartingRoomRunsCreateAndCreationCodeThenGameStartRoomCodeAndRoomStart) {
    AddObject(-1, {{EVENT_CREATE, 0, 1},
                   {EVENT_OTHER, kOtherGameStart, 3},
                   {EVENT_OTHER, kOtherRoomStart, 4},
                   {EVENT_OTHER, kOtherRoomEnd, 7},
                   {EVENT_OTHER, kOtherGameEnd, 8}});
    LoadRooms({Room({InstanceRec{.id = 100001, .code = 2}, InstanceRec{.id = 100002, .code = 6}}, 5)});
    StartGame();
    ASSERT_NE(g_pRunRoom, nullptr);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 2, 1, 6, 3, 3, 5, 4, 4}));
    EXPECT_EQ(CodeRuns()[0].self->id, 100001);
    EXPECT_EQ(CodeRuns()[2].self->id, 100002);

    CodeRuns().clear();
    Run_EndGame();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{7, 7, 8, 8})) << "Room End before Game End";
    EXPECT_EQ(g_pRunRoom, nullptr);
}

TEST_F(RoomTest, AnInstanceDestroyedByAnEarlierCreateGetsNoCreateNorCreationCode) {
    AddObject(-1, {{EVENT_CREATE, 0, 1}});
    LoadRooms({Room({InstanceRec{.id = 100001}, InstanceRec{.id = 100002, .code = 2}})});
    OnCodeRun() = [](int32_t code, CInstance* self, CInstance*) {
        if (code == 1 && self->id == 100001) Command_DestroyInstance(Instance_FindById(100002));
    };
    StartGame();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1}));
    EXPECT_EQ(Instance_FindById(100002), nullptr) << "freed after the creation pass";
}

TEST_F(RoomTest, RoomGotoInRoomStartOfTheFirstRoomEntersThatRoomBeforeTheFirstFrame) {
    AddObject(-1, {{EVENT_OTHER, kOtherRoomStart, 4}});
    LoadRooms({Room({InstanceRec{.id = 100001}}), Room({InstanceRec{.id = 100002}})});
    OnCodeRun() = [](int32_t code, CInstance* self, CInstance*) {
        if (code == 4 && self->id == 100001) Command_RoomGoto(1);
    };
    StartGame();
    EXPECT_EQ(g_RunState.roomIndex, 1);
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeNone);
    EXPECT_NE(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
}

TEST_F(RoomTest, PersistentInstancesTravelWithoutASecondCreateAndMergeWithTheirTemplateInstance) {
    CObject* player = AddObject(-1, {{EVENT_CREATE, 0, 1}});
    player->m_Flags |= kObjectFlagPersistent;
    AddObject(-1, {{EVENT_CREATE, 0, 2}});
    LoadRooms({Room({InstanceRec{.object = 0, .id = 100001}, InstanceRec{.object = 1, .id = 100002}}),
               Room({InstanceRec{.object = 1, .id = 100003}})});
    StartGame();
    CInstance* p = Instance_FindById(100001);
    ASSERT_NE(p, nullptr);
    p->x = 123.0f;
    CodeRuns().clear();

    Run_GotoRoom(1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{2})) << "only the room's own instance is created";
    ASSERT_NE(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100001)->x, 123.0f);
    EXPECT_EQ(Instance_FindById(100002), nullptr);

    CodeRuns().clear();
    Run_GotoRoom(0);  // non-persistent: rebuilt; its template places 100001 again
    EXPECT_EQ(Codes(), (std::vector<int32_t>{2})) << "the carried instance gets no Create";
    EXPECT_EQ(Command_InstanceNumber(0), 1) << "no second instance with the carried id";
    EXPECT_EQ(Instance_FindById(100001)->x, 123.0f);
}

TEST_F(RoomTest, APersistentRoomKeepsItsInstancesAndRunsOnlyRoomStartOnReentry) {
    AddObject(-1, {{EVENT_CREATE, 0, 1}, {EVENT_OTHER, kOtherRoomStart, 4}});
    RoomDesc kept = Room({InstanceRec{.id = 100001}});
    kept.persistent = true;
    LoadRooms({kept, Room({})});
    StartGame();
    Instance_FindById(100001)->x = 77.0f;
    Run_GotoRoom(1);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    CodeRuns().clear();
    Run_GotoRoom(0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{4}));
    ASSERT_NE(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100001)->x, 77.0f);
}

TEST_F(RoomTest, RoomCommandsReportBadTargetsAsFatal) {
    AddObject();
    LoadRooms({Room({}), Room({})});
    StartGame();
    EXPECT_FALSE(Command_RoomGoto(9));
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
    EXPECT_EQ(LastError().find("Unexisting room number: 9") != std::string::npos, true) << LastError();
    ClearErrors();
    Command_RoomGotoPrevious();
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
    EXPECT_NE(LastError().find("Moving to previous room before the first room."), std::string::npos);
    ClearErrors();
    Command_RoomGotoNext();
    EXPECT_EQ(g_RoomChangeCode, 1);
    g_RoomChangeCode = kRoomChangeNone;
}

// -headless through the real game start: the process ends where the first
// room's creation code runs, whether or not the room has one, and only once
// the game start has unwound.
class HeadlessStartTest : public StepTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        Runner_SetExitHook(nullptr);
        Runner_ResetProcessEnd();
        RunServices_Reset();
        g_RunStatus = kRunStopped;
        StepTest::TearDown();
    }
    static std::vector<std::string>& Events() {
        static std::vector<std::string> events;
        return events;
    }
};

TEST_P(HeadlessStartTest, TheProcessEndsAtTheCreationCodesPlaceAfterTheStartUnwound) {
    const bool withCode = GetParam();
    AddObject(-1, {{EVENT_CREATE, 0, 1},
                   {EVENT_OTHER, kOtherGameStart, 3},
                   {EVENT_OTHER, kOtherRoomStart, 4},
                   {EVENT_STEP, kStepNormal, 6}});
    LoadRooms({Room({InstanceRec{.id = 100001}}, withCode ? 5 : -1), Room({InstanceRec{.id = 100002}})});
    OnCodeRun() = [](int32_t code, CInstance*, CInstance*) {
        Events().push_back("code " + std::to_string(code));
        if (code == 3) Command_RoomGoto(1);  // a room change asked for before the end changes nothing
    };
    Events().clear();
    Run_InstallRoomAndStep();
    g_RunServices.startGame = [] {
        StartGame();
        Events().push_back("game start returned");
    };
    Runner_SetExitHook([](int code) {
        Events().push_back("exit " + std::to_string(code) + (g_pRunRoom == nullptr ? "" : " (room still current)"));
    });
    g_isHeadless = true;
    Run_Start();

    std::vector<std::string> expected = {"code 1", "code 3"};
    if (withCode) expected.push_back("code 5");
    expected.insert(expected.end(), {"game start returned", "exit 0"});
    EXPECT_EQ(Events(), expected) << "no Room Start, no second room, no step";
    EXPECT_TRUE(Runner_ProcessEnded());
    EXPECT_EQ(Runner_ProcessExitCode(), 0);
    EXPECT_EQ(g_RunStatus, kRunStopped);
    EXPECT_EQ(RoomStateArray_Length(), 0) << "the rooms went with the shutdown";
    EXPECT_EQ(Instance_FindById(100001), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Room, HeadlessStartTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithCreationCode") : std::string("WithoutCreationCode");
                         });

}  // namespace
