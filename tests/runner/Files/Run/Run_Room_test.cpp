// Game start, room switching and the event order around them.

#include "Files/Run/Run_Shutdown.h"
#include "StepDriver.h"

namespace {

using RoomTest = StepTest;

// Each number in an event list or a room record is the id of a code entry, and running one only
// records that id. The numbers in Codes() therefore read as the order of events.
TEST_F(RoomTest, AStartingRoomRunsCreateAndCreationCodeThenGameStartRoomCodeAndRoomStart) {
    AddObject(-1, {{EVENT_CREATE, 0, 1},
                   {EVENT_OTHER, kOtherGameStart, 3},
                   {EVENT_OTHER, kOtherRoomStart, 4},
                   {EVENT_OTHER, kOtherRoomEnd, 7},
                   {EVENT_OTHER, kOtherGameEnd, 8}});
    LoadRooms({Room({InstanceRec{.id = 100001, .code = 2}, InstanceRec{.id = 100002, .code = 6}}, 5)});
    StartGame();
    ASSERT_NE(g_pRunRoom, nullptr);
    // Room creation handles one instance at a time, so Create (1) of 100001 is followed by its own
    // creation code 2 before 100002 gets its 1 and 6. After that the passes go over the whole
    // room: Game Start twice, the room's code 5 once, then Room Start twice.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1, 2, 1, 6, 3, 3, 5, 4, 4}));
    // Runs 0 and 2 are the two Creates, so their self ids show that the instances are created in
    // the order of the room's records.
    EXPECT_EQ(CodeRuns()[0].self->id, 100001);
    EXPECT_EQ(CodeRuns()[2].self->id, 100002);

    // Drops the nine runs of the start, so the next check sees only what ending the game runs.
    CodeRuns().clear();
    Run_EndGame();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{7, 7, 8, 8})) << "Room End before Game End";
    EXPECT_EQ(g_pRunRoom, nullptr);
}

TEST_F(RoomTest, AnInstanceDestroyedByAnEarlierCreateGetsNoCreateNorCreationCode) {
    AddObject(-1, {{EVENT_CREATE, 0, 1}});
    LoadRooms({Room({InstanceRec{.id = 100001}, InstanceRec{.id = 100002, .code = 2}})});
    OnCodeRun() = [](int32_t code, CInstance* self, CInstance*) {
        // The lookup already finds 100002 here, during the first Create: both instances are placed
        // before any Create runs. Destroying it only marks it for the rest of the pass; the memory
        // goes once the pass is over.
        if (code == 1 && self->id == 100001) Command_DestroyInstance(Instance_FindById(100002));
    };
    StartGame();
    // One single run: neither the Create (1) of 100002 nor its creation code 2 follows.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{1}));
    EXPECT_EQ(Instance_FindById(100002), nullptr) << "freed after the creation pass";
}

TEST_F(RoomTest, RoomGotoInRoomStartOfTheFirstRoomEntersThatRoomBeforeTheFirstFrame) {
    AddObject(-1, {{EVENT_OTHER, kOtherRoomStart, 4}});
    LoadRooms({Room({InstanceRec{.id = 100001}}), Room({InstanceRec{.id = 100002}})});
    OnCodeRun() = [](int32_t code, CInstance* self, CInstance*) {
        // The id check limits the request to the first room; 100002 runs code 4 as well when its
        // own room starts.
        if (code == 4 && self->id == 100001) Command_RoomGoto(1);
    };
    StartGame();
    EXPECT_EQ(g_RunState.roomIndex, 1);
    // The request has been used up by the time StartGame returns, so the first frame has no room
    // change left to carry out.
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
    // A value that no room record holds. Finding it again later proves the same instance was
    // carried over, not a new one built under the same id.
    p->x = 123.0f;
    CodeRuns().clear();

    Run_GotoRoom(1);
    // Code 2 comes from 100003. A 1 here would mean that the persistent 100001 had been created a
    // second time.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{2})) << "only the room's own instance is created";
    ASSERT_NE(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100001)->x, 123.0f);
    EXPECT_EQ(Instance_FindById(100002), nullptr);

    CodeRuns().clear();
    Run_GotoRoom(0);  // non-persistent: rebuilt; its template places 100001 again
    // Room 0 is rebuilt from its records: 100002 is new and runs code 2, while the record for
    // 100001 meets the carried instance and adds nothing.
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
    // Changed after the start, so the value survives only if the room keeps the instance itself
    // and not just its record.
    Instance_FindById(100001)->x = 77.0f;
    Run_GotoRoom(1);
    // The instance is kept with its room but cannot be looked up by id while another room is
    // current.
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    CodeRuns().clear();
    Run_GotoRoom(0);
    // No 1 in the list: the kept instance is not created again, and only its Room Start runs.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{4}));
    ASSERT_NE(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100001)->x, 77.0f);
}

TEST_F(RoomTest, RoomCommandsReportBadTargetsAsFatal) {
    AddObject();
    LoadRooms({Room({}), Room({})});
    StartGame();
    // Only rooms 0 and 1 exist. The bad target is refused at once, and the pending change becomes
    // a quit instead of a room number.
    EXPECT_FALSE(Command_RoomGoto(9));
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
    EXPECT_EQ(LastError().find("Unexisting room number: 9") != std::string::npos, true) << LastError();
    // Each message is searched for in the error text, so the text is emptied between the commands
    // to keep one failure from answering for the next.
    ClearErrors();
    Command_RoomGotoPrevious();
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
    EXPECT_NE(LastError().find("Moving to previous room before the first room."), std::string::npos);
    ClearErrors();
    Command_RoomGotoNext();
    // From room 0 the next room is 1. The valid request replaces the quit code left by the failed
    // command before it.
    EXPECT_EQ(g_RoomChangeCode, 1);
    // The pending change is a global, so it is cleared here and not left behind for whatever runs
    // next.
    g_RoomChangeCode = kRoomChangeNone;
}

// -headless through the real game start and the real frames: the process
// ends right after the creation code of a newly built room, once the room
// start has unwound; a room without creation code runs on (Room Start,
// steps, room changes) until something else ends the game.
struct HeadlessCase {
    const char* name;
    int32_t firstRoomCode;   // -1: none
    int32_t secondRoomCode;  // -1: none
    int gotoAtStep;          // the first room's step that goes to the second room; 0: its Room Start; -1: never
    std::vector<std::string> expected;
};

// GoogleTest finds this overload by argument type and prints the case name where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const HeadlessCase& c, std::ostream* out) { *out << c.name; }

// How to read a list, for LaterRoomWithCreationCode: the first room starts fully (1, 3, 4), its
// second step asks for the other room, that room's Create (1) and creation code (7) run, and the
// process ends. The missing "code 4" shows that its Room Start was skipped. Code 3 appears once in
// each list, because Game Start belongs to the game and not to the room.
const HeadlessCase kHeadlessCases[] = {
    {"FirstRoomWithCreationCode", 5, -1, -1, {"code 1", "code 3", "code 5", "game start returned", "exit 0"}},
    {"FirstRoomWithoutCreationCode", -1, -1, -1,
     {"code 1", "code 3", "code 4", "game start returned", "step 1", "step 2", "step 3", "game ended"}},
    {"LaterRoomWithCreationCode", -1, 7, 2,
     {"code 1", "code 3", "code 4", "game start returned", "step 1", "step 2", "code 1", "code 7", "exit 0"}},
    {"LaterRoomWithoutCreationCode", -1, -1, 1,
     {"code 1", "code 3", "code 4", "game start returned", "step 1", "code 1", "code 4", "step 2", "step 3",
      "game ended"}},
    {"RoomStartGoesToARoomWithCreationCode", -1, 7, 0,
     {"code 1", "code 3", "code 4", "code 1", "code 7", "game start returned", "exit 0"}},
};

class HeadlessStartTest : public StepTest, public ::testing::WithParamInterface<HeadlessCase> {
protected:
    // Puts back the globals that this fixture changes before the base class takes down its own
    // state.
    void TearDown() override {
        Runner_SetExitHook(nullptr);
        Runner_ResetProcessEnd();
        RunServices_Reset();
        g_RunStatus = kRunStopped;
        g_SleepEnabled = true;
        StepTest::TearDown();
    }
    // The callbacks below capture nothing, so the journal and the two counters they use are
    // static. They outlive a single case and have to be reset at the start of each one.
    static std::vector<std::string>& Events() {
        static std::vector<std::string> events;
        return events;
    }
    static inline int s_steps = 0;
    static inline int s_gotoAtStep = -1;
};

TEST_P(HeadlessStartTest, EndsRightAfterANewRoomsCreationCodeAndOnlyThere) {
    const HeadlessCase& c = GetParam();
    constexpr int kEndingStep = 3;  // the step that calls game_end
    AddObject(-1, {{EVENT_CREATE, 0, 1},
                   {EVENT_OTHER, kOtherGameStart, 3},
                   {EVENT_OTHER, kOtherRoomStart, 4},
                   {EVENT_STEP, kStepNormal, 6}});
    LoadRooms({Room({InstanceRec{.id = 100001}}, c.firstRoomCode),
               Room({InstanceRec{.id = 100002}}, c.secondRoomCode)});
    Events().clear();
    s_steps = 0;
    s_gotoAtStep = c.gotoAtStep;
    OnCodeRun() = [](int32_t code, CInstance*, CInstance*) {
        // Step runs are left out here because they are noted below with their running count.
        if (code != 6) Events().push_back("code " + std::to_string(code));
        if (code == 4 && s_gotoAtStep == 0 && g_RunState.roomIndex == 0) Command_RoomGoto(1);
        if (code != 6) return;
        // The count goes on across a room change: with gotoAtStep 1, step 1 belongs to the first
        // room and steps 2 and 3 to the second. It starts at 1, so a gotoAtStep of 0 or -1 never
        // matches on the next line.
        Events().push_back("step " + std::to_string(++s_steps));
        if (s_steps == s_gotoAtStep) Command_RoomGoto(1);
        if (s_steps == kEndingStep) Command_GameEnd();
    };
    Run_InstallRoomAndStep();
    // Noting the return separates what ran inside the game start from what followed it. In
    // RoomStartGoesToARoomWithCreationCode both rooms are entered before this entry, and the exit
    // comes after it.
    g_RunServices.startGame = [] {
        StartGame();
        Events().push_back("game start returned");
    };
    Runner_SetExitHook([](int code) {
        // The expected text is exactly "exit 0", so a room that is still current at the exit makes
        // the comparison fail.
        Events().push_back("exit " + std::to_string(code) + (g_pRunRoom == nullptr ? "" : " (room still current)"));
    });
    g_isHeadless = true;
    g_SleepEnabled = false;

    Run_Start();
    // The entry loop's frames, with a bound in case the run never stops.
    for (int frame = 0; frame < 2 * kEndingStep && g_RunStatus == kRunRunning && !Runner_ProcessEnded(); ++frame)
        Run_Frame();
    // Both ways of ending leave the status at stopped; only an end through game_end gets this
    // entry, and a process end has its "exit 0" already.
    if (g_RunStatus == kRunStopped && !Runner_ProcessEnded()) Events().push_back("game ended");

    EXPECT_EQ(Events(), c.expected);
    const bool exited = c.expected.back() == "exit 0";
    EXPECT_EQ(Runner_ProcessEnded(), exited);
    // Holds for both outcomes: either no end was requested, or the request has been carried out
    // and cleared.
    EXPECT_FALSE(Runner_ProcessEndRequested());
    EXPECT_EQ(g_RunStatus, kRunStopped);
    if (exited) {
        EXPECT_EQ(RoomStateArray_Length(), 0) << "the rooms went with the shutdown";
        EXPECT_EQ(Instance_FindById(100001), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Room, HeadlessStartTest, ::testing::ValuesIn(kHeadlessCases),
                         [](const ::testing::TestParamInfo<HeadlessCase>& info) {
                             // Gives each case its name in place of an index. GoogleTest accepts
                             // only letters, digits and underscores here, and each name must be
                             // unique.
                             return std::string(info.param.name);
                         });

}  // namespace
