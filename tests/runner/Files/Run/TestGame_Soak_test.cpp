// The test game from its embedded container, played headless for 10,000
// steps: balls move, bounce off the room's edges and off the blocks, and the
// game switches between its two rooms (the first rebuilt on every visit, the
// second persistent) while a persistent controller travels along. The same
// seed gives the same game.

#include <cstring>
#include <map>

#include "Files/Code/Code_Function.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Linux/GameLinkM.h"
#include "Platform/Random.h"
#include "StepDriver.h"
#include "TestGame.h"
#include "TestGameChunks.h"

namespace {

namespace O = TestGame::Object;
namespace C = TestGame::Code;

constexpr int32_t kSoakSteps = 10'000;
// In the first room: the controller, the placed ball, the block, the brick and the added balls.
constexpr int32_t kFirstRoomInstances = 4 + TestGame::kExtraBalls;
// In the second: its ball and the controller carried along.
constexpr int32_t kSecondRoomInstances = 2;
constexpr int32_t kSecondRoomBall = 100100;

// What a soak saw.
struct SoakStats {
    uint64_t hash = 1469598103934665603ull;  // every instance's object and position after every step
    int32_t switches = 0;                    // room changes acted on
    int32_t firstRoomEntries = 1;            // the start counts
    int32_t secondRoomEntries = 0;
    int32_t wrongCounts = 0;                 // entries whose instance count was not the room's
    int32_t ballSteps = 0;                   // (ball, step) pairs
    int32_t ballMoves = 0;                   // ... where the ball's position changed
    int32_t outsideRoom = 0;                 // (ball, step) pairs with the ball's centre outside the room
    int32_t persistentBallMoved = 0;         // re-entries of the second room that found its ball elsewhere
    int32_t controllerIdChanged = 0;
    int32_t finalRoom = -1;
    int32_t overlaps = 0;           // (ball, block or brick) pairs overlapping as the collision phase begins
    int32_t multipleOverlaps = 0;   // balls overlapping more than one of them at once
};

// Counts, just before the collision phase, the overlaps the ball's collision
// handler (written for the block, inherited by the brick) must answer: each
// once. While no ball touches two of them at once, no push-back out of one
// can hide another, so the handler's run count must equal this count exactly.
SoakStats* s_counting = nullptr;
void CountOverlaps() {
    if (s_counting == nullptr || g_pRunRoom == nullptr) return;
    for (CInstance* ball = g_pRunRoom->m_Active.first; ball != nullptr; ball = ball->m_pNext) {
        if (ball->object_index != O::ObjBall || ball->m_Marked || ball->m_Deactivated) continue;
        int32_t touching = 0;
        for (CInstance* other = g_pRunRoom->m_Active.first; other != nullptr; other = other->m_pNext) {
            const bool wall = other->object_index == O::ObjBlock || other->object_index == O::ObjBrick;
            if (wall && !other->m_Marked && !other->m_Deactivated && Collision_Instance(ball, other, true)) ++touching;
        }
        s_counting->overlaps += touching;
        s_counting->multipleOverlaps += touching > 1;
    }
}

void Mix(uint64_t* hash, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) *hash = (*hash ^ p[i]) * 1099511628211ull;
}

class TestGameSoak : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        // The game's own code table, objects, rooms, room order, timeline and sprites.
        Game_FillLinkRecord(&game_);
        g_pGameLinkRecord = &game_;
        bytes_.assign(game_.container, game_.container + game_.containerSize);
        g_pContainerBase = bytes_.data();  // the sprite reader checks its records against the current container
        g_pContainerEnd = bytes_.data() + bytes_.size();
        TestGame_LoadChunks(bytes_, [this](const ByteView&, const ChunkInfo& chunk) {
            if (chunk.tag != GameData_Tag("SPRT")) return;
            ASSERT_TRUE(Sprite_Load(chunk.body.data, static_cast<uint32_t>(chunk.body.size), bytes_.data()));
        });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Sprite_Count(), TestGame::Sprite::kCount);
        Sprite_InstallInstanceServices();  // real boxes and masks for the collisions
        ASSERT_TRUE(Object_Prepare());
        TestGame_ResetCalls();
    }
    void TearDown() override {
        EndRun();
        Sprite_DeleteAll();
        g_pContainerBase = g_pContainerEnd = nullptr;
        TestGame_ResetCalls();
        // The game's Room Start plays a sound through a family this fixture does
        // not register: the call is logged once, and that note goes with the table.
        Code_Function_Free();
        StepTest::TearDown();
    }

    static void EndRun() {
        Run_EndGame();
        Run_FreeCarryList();
        RoomStateArray_SetLength(0);
    }

    static int32_t Count(CRoom* room) {
        int32_t n = 0;
        for (CInstance* i = room->m_Active.first; i != nullptr; i = i->m_pNext) ++n;
        return n;
    }
    static CInstance* Controller() {
        CObject* o = ObjectHash_Find(O::ObjController);
        return o->m_Instances.first != nullptr ? o->m_Instances.first->value : nullptr;
    }

    // Starts the game with the seed and plays n steps as the run loop does
    // (a step, then the pending room change), without the frame wait.
    SoakStats Soak(int32_t seed, int32_t steps) {
        SoakStats s;
        s_counting = &s;
        g_StepServices.asyncDeliver = CountOverlaps;  // the phase right before the collisions
        Random_SetSeed(seed);
        StartGame();
        if (g_pRunRoom == nullptr) return s;
        const int32_t controllerId = Controller() != nullptr ? Controller()->id : -1;
        float keptX = 0.0f, keptY = 0.0f;
        std::map<int32_t, std::pair<float, float>> before;
        for (int32_t step = 0; step < steps; ++step) {
            before.clear();
            for (CInstance* i = g_pRunRoom->m_Active.first; i != nullptr; i = i->m_pNext)
                if (i->object_index == O::ObjBall) before[i->id] = {i->x, i->y};

            DoAStep();

            for (CInstance* i = g_pRunRoom->m_Active.first; i != nullptr; i = i->m_pNext) {
                // Not the id: ids go on counting from one game to the next.
                Mix(&s.hash, &i->object_index, sizeof i->object_index);
                Mix(&s.hash, &i->x, sizeof i->x);
                Mix(&s.hash, &i->y, sizeof i->y);
                if (i->object_index != O::ObjBall) continue;
                const auto was = before.find(i->id);
                if (was == before.end()) continue;
                ++s.ballSteps;
                s.ballMoves += was->second != std::make_pair(i->x, i->y);
                s.outsideRoom += i->x < 0.0f || i->y < 0.0f || i->x > static_cast<float>(g_pRunRoom->m_Width) ||
                                 i->y > static_cast<float>(g_pRunRoom->m_Height);
            }
            if (g_RoomChangeCode == kRoomChangeNone) continue;
            if (g_RoomChangeCode < 0) break;  // the game does not end itself: a failure shows in the counts

            const int32_t target = g_RoomChangeCode;
            if (g_RunState.roomIndex == TestGame::Room::RoomSecond) {
                const CInstance* ball = Instance_FindById(kSecondRoomBall);
                keptX = ball != nullptr ? ball->x : -1.0f;
                keptY = ball != nullptr ? ball->y : -1.0f;
            }
            Run_GotoRoom(target);
            ++s.switches;
            if (g_pRunRoom == nullptr || g_RunState.roomIndex != target) break;
            const bool first = target == TestGame::Room::RoomFirst;
            (first ? s.firstRoomEntries : s.secondRoomEntries)++;
            s.wrongCounts += Count(g_pRunRoom) != (first ? kFirstRoomInstances : kSecondRoomInstances);
            s.controllerIdChanged += Controller() == nullptr || Controller()->id != controllerId;
            if (!first && s.secondRoomEntries > 1) {
                const CInstance* ball = Instance_FindById(kSecondRoomBall);
                s.persistentBallMoved += ball == nullptr || ball->x != keptX || ball->y != keptY;
            }
        }
        s.finalRoom = g_pRunRoom != nullptr ? g_RunState.roomIndex : -1;
        s_counting = nullptr;
        g_StepServices.asyncDeliver = nullptr;
        return s;
    }

    GameLinkRecord game_{};
    std::vector<uint8_t> bytes_;
};

TEST_F(TestGameSoak, TenThousandStepsMoveCollideAndSwitchRooms) {
    ASSERT_NE(Room_Get(TestGame::Room::RoomFirst)->m_pCode, nullptr);
    ASSERT_EQ(Room_Get(TestGame::Room::RoomFirst)->m_pCode->m_Index, C::pfl_RoomCC_RoomFirst_13_Create)
        << "the room's creation code adds the balls";

    Random_SetSeed(77);
    StartGame();
    ASSERT_NE(g_pRunRoom, nullptr);
    EXPECT_EQ(g_RunState.roomIndex, TestGame::Room::RoomFirst);
    EXPECT_EQ(Count(g_pRunRoom), kFirstRoomInstances);
    EXPECT_EQ(Command_InstanceNumber(O::ObjBall), 1 + TestGame::kExtraBalls);
    EXPECT_EQ(TestGame_CallCount(C::pfl_Object_ObjBall_Create_0), 1 + TestGame::kExtraBalls);
    EXPECT_EQ(TestGame_CallCount(C::pfl_RoomCC_RoomFirst_13_Create), 1);
    EXPECT_EQ(TestGame_CallCount(C::pfl_RoomCC_RoomFirst_14_Create), 1);
    for (SLinkedListNode<CInstance>* n = ObjectHash_Find(O::ObjBall)->m_Instances.first; n != nullptr; n = n->next) {
        EXPECT_GE(n->value->hspeed, 2.0f) << "every ball sets off towards the blocks";
        EXPECT_EQ(n->value->alarm[0], TestGame::kRoomStay);
    }
    EndRun();
    TestGame_ResetCalls();

    const SoakStats s = Soak(77, kSoakSteps);

    // A ball's alarm takes the game to the other room after every kRoomStay steps there.
    EXPECT_EQ(s.switches, kSoakSteps / TestGame::kRoomStay);
    EXPECT_EQ(s.firstRoomEntries + s.secondRoomEntries, 1 + s.switches);
    EXPECT_GE(s.firstRoomEntries, 50) << "the game came back to the first room";
    EXPECT_EQ(s.finalRoom, (s.switches % 2 == 0) ? TestGame::Room::RoomFirst : TestGame::Room::RoomSecond);
    EXPECT_EQ(s.wrongCounts, 0) << "every entry holds the room's instances, no more, no fewer";
    EXPECT_EQ(s.controllerIdChanged, 0) << "the persistent controller travels, never made again";
    EXPECT_EQ(s.persistentBallMoved, 0) << "the persistent room keeps its ball where it was left";

    // Create events: each visit to the first room makes its balls again; the
    // second room's ball is made once; the carried controller once.
    EXPECT_EQ(TestGame_CallCount(C::pfl_Object_ObjBall_Create_0),
              s.firstRoomEntries * (1 + TestGame::kExtraBalls) + 1);
    EXPECT_EQ(TestGame_CallCount(C::pfl_Object_ObjController_Create_0), 1);
    EXPECT_EQ(TestGame_CallCount(C::pfl_RoomCC_RoomFirst_13_Create), s.firstRoomEntries);
    // The step that sets off a room change ends after the alarms: no normal step then.
    EXPECT_EQ(TestGame_CallCount(C::pfl_Object_ObjController_Step_0), kSoakSteps - s.switches);
    // The first room's balls ring together, but once the first has asked for
    // the other room the events of the rest are filtered out.
    EXPECT_EQ(TestGame_CallCount(C::pfl_Object_ObjBall_Alarm_0), s.switches);

    // Motion and collisions.
    EXPECT_GT(s.ballSteps, kSoakSteps);
    EXPECT_GE(s.ballMoves, s.ballSteps * 9 / 10) << s.ballMoves << " of " << s.ballSteps;
    EXPECT_EQ(s.outsideRoom, 0) << "balls turn back at the edges";
    EXPECT_GE(s.overlaps, s.firstRoomEntries) << "every visit to the first room sees its balls hit the blocks";
    EXPECT_EQ(s.multipleOverlaps, 0);
    EXPECT_EQ(TestGame_CallCount(C::pfl_Object_ObjBall_Collision_2), s.overlaps)
        << "each overlap of a ball with a block or the brick runs the ball's handler once";
}

TEST_F(TestGameSoak, TheSameSeedPlaysTheSameGame) {
    const SoakStats a = Soak(1234, kSoakSteps);
    EndRun();
    const SoakStats b = Soak(1234, kSoakSteps);
    EndRun();
    const SoakStats c = Soak(4321, kSoakSteps);
    EXPECT_EQ(a.switches, kSoakSteps / TestGame::kRoomStay);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.ballMoves, b.ballMoves);
    EXPECT_NE(a.hash, c.hash) << "the seed decides the balls' speeds";
}

}  // namespace
