// One step of the test game's first room with 1,000 or 10,000 moving balls and a grid
// of solid blocks: the begin step of every ball, motion, the collision pass
// (ball against block and brick) with its bounce events, and the end of the
// step. Microseconds per step; the balls stay in the room (their room-switch
// alarm is switched off). The same steps again with the profiler measuring
// them, for the cost of profiling.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Debug/Profiler.h"
#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Commands.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Linux/GameLinkM.h"
#include "Platform/Random.h"
#include "Platform/Switches.h"
#include "TestGame.h"

namespace {

constexpr int32_t kBlockColumns = 8, kBlockRows = 4;

// The test game loaded from its embedded container, started, and filled.
class Game {
public:
    explicit Game(int32_t balls) {
        g_isHeadless = false;  // a headless start ends after the first room's creation code
        g_CodeMode = CodeMode::Native;
        Game_FillLinkRecord(&link_);
        g_pGameLinkRecord = &link_;
        bytes_.assign(link_.container, link_.container + link_.containerSize);
        g_pContainerBase = bytes_.data();
        g_pContainerEnd = bytes_.data() + bytes_.size();
        Object_Init();
        const ByteView all{bytes_.data(), bytes_.size()};
        uint64_t at = 8;
        ChunkInfo chunk{};
        bool ok = GameData_FramingMatches(all);
        while (ok && GameData_NextChunk(all, &at, &chunk, "game data") == ChunkWalk::Chunk) {
            if (chunk.tag == GameData_Tag("GEN8")) {
                uint8_t version = 0;
                chunk.body.ReadU8(1, &version);
                g_HeaderVersion = version;
                ok = RoomOrder_Load(chunk.body.data, static_cast<uint32_t>(chunk.body.size));
            } else if (chunk.tag == GameData_Tag("OBJT")) {
                ok = Object_LoadChunk(all, chunk.body);
            } else if (chunk.tag == GameData_Tag("ROOM")) {
                ok = Room_LoadChunk(all, chunk.body);
            } else if (chunk.tag == GameData_Tag("TMLN")) {
                ok = TimeLine_LoadChunk(all, chunk.body);
            } else if (chunk.tag == GameData_Tag("SPRT")) {
                ok = Sprite_Load(bytes_.data() + (chunk.body.data - all.data), static_cast<uint32_t>(chunk.body.size),
                                 bytes_.data());
            }
        }
        Sprite_InstallInstanceServices();
        ok_ = ok && Object_Prepare();
        if (!ok_) return;

        Random_SetSeed(1);
        StartGame();
        ok_ = g_pRunRoom != nullptr;
        if (!ok_) return;
        const float w = static_cast<float>(g_pRunRoom->m_Width), h = static_cast<float>(g_pRunRoom->m_Height);
        for (int32_t r = 0; r < kBlockRows; ++r)
            for (int32_t c = 0; c < kBlockColumns; ++c)
                Command_CreateInstance(TestGame::Object::ObjBlock, (c + 0.5f) * w / kBlockColumns,
                                       (r + 0.5f) * h / kBlockRows);
        const int32_t placed = Command_InstanceNumber(TestGame::Object::ObjBall);
        for (int32_t i = placed; i < balls; ++i)
            Command_CreateInstance(TestGame::Object::ObjBall, static_cast<float>(8.0 + Random_Real(w - 16.0)),
                                   static_cast<float>(8.0 + Random_Real(h - 16.0)));
        // The balls stay: no alarm takes the game to the other room.
        for (SLinkedListNode<CInstance>* n = ObjectHash_Find(TestGame::Object::ObjBall)->m_Instances.first; n != nullptr;
             n = n->next)
            n->value->SetAlarm(0, -1);
        UpdateActiveLists();
        TestGame_ResetCalls();
    }
    ~Game() {
        Run_EndGame();
        Run_FreeCarryList();
        RoomStateArray_SetLength(0);
        Sprite_DeleteAll();
        g_pContainerBase = g_pContainerEnd = nullptr;
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool Ok() const { return ok_; }

private:
    GameLinkRecord link_{};
    std::vector<uint8_t> bytes_;
    bool ok_ = false;
};

// range(0) balls; collisions/step is the average over the timed steps. The
// profiler's hooks are installed as in the runner; with `profiled` it measures
// every step as a frame of -profiledump (no dump is written).
void StepBalls(benchmark::State& state, bool profiled) {
    Game game(static_cast<int32_t>(state.range(0)));
    if (!game.Ok()) {
        state.SkipWithError("the test game did not load or start");
        return;
    }
    Profiler_Install();
    if (profiled) Profiler::Init("/tmp/bench_step_profile.txt", 0);
    const int32_t balls = Command_InstanceNumber(TestGame::Object::ObjBall);
    for (auto _ : state) {
        Profiler::BeginFrame();
        if (Profiler_Active) Profiler::BeginStep();
        DoAStep();
        if (Profiler_Active) Profiler::EndStep();
        Profiler::EndFrame();
        if (g_RoomChangeCode >= 0) {
            state.SkipWithError("the room changed");
            break;
        }
    }
    Profiler::Free();
    state.counters["balls"] = balls;
    state.counters["collisions/step"] = benchmark::Counter(
        TestGame_CallCount(TestGame::Code::pfl_Object_ObjBall_Collision_2), benchmark::Counter::kAvgIterations);
}

void BM_StepBalls(benchmark::State& state) { StepBalls(state, false); }
void BM_StepBallsProfiled(benchmark::State& state) { StepBalls(state, true); }
// A fixed number of steps: balls that stick to blocks make the collision count
// grow as a run goes on, so every run times the same 200 steps of the same scene
// (and reports the same collisions/step) instead of however many the library picks.
BENCHMARK(BM_StepBalls)->Arg(1000)->Arg(10000)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepBallsProfiled)->Arg(1000)->Arg(10000)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
