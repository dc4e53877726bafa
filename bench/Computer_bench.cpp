// The computer player's cost per move in real games: the game started
// in-process, the computer on both sides, the play room entered at a level
// whose own set-up deals the boards and decks, and every step run as the run
// loop runs it until the game ends. The game's evaluation step (BoardStats)
// and move choice (GetMoveIndex) are wrapped in the code table and timed: a
// move is the reset, every evaluation step of the pause and the choice.
// Reported per level, over every move of the games played: the median and
// worst move, the worst single evaluation step and the worst choice (ms).
//
//   level 499, token set 0: the last level (2 kinds, every strategy)
//   level 150, token set 0: 4 kinds, every strategy (level 99 and up)
//   level 80, token set 8: 6 kinds (a sharable token set at levels 60-94)
//
// The clock is the monotonic one: a thread CPU clock read costs a system
// call (microseconds under a hypervisor), more than the steps it would time.
// So that time taken by other processes does not count, each game is played
// three times from its seed (the same moves each time) and every move and
// step counts with the least of its three times.
//
// The goal is a move well under a millisecond and no step near a frame's
// share: the pause spreads the evaluation one cell per step, the choice
// takes one step.

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "ComputerGame.h"
#include "Files/Code/Code_Error.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Run/Run_Services.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Sound/Audio_Group.h"
#include "Platform/Switches.h"

namespace {

using RulesTest::ComputerGame;
using Compiled::Global;
using Compiled::Num;
namespace G = Tessarin::GlobalSlot;
namespace C = Tessarin::Code;

constexpr int32_t kStepLimit = 20000;  // one game's watchdog

constexpr int32_t kPlays = 3;        // plays of each game, the least time of each move counting

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// What the wrappers measured in one play of a game.
struct Timings {
    double moveSoFar = 0;  // the evaluation steps of the move in progress
    std::vector<double> steps, choices, moves;
};
Timings& Seen() {
    static Timings t;
    return t;
}

ScriptFunction g_boardStats = nullptr;
ScriptFunction g_moveIndex = nullptr;

ScriptValue* TimedBoardStats(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc, ScriptValue** args) {
    const double start = NowMs();
    g_boardStats(self, other, result, argc, args);
    const double spent = NowMs() - start;
    Seen().moveSoFar += spent;
    Seen().steps.push_back(spent);
    return result;
}

ScriptValue* TimedMoveIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc, ScriptValue** args) {
    const double start = NowMs();
    g_moveIndex(self, other, result, argc, args);
    const double spent = NowMs() - start;
    Seen().choices.push_back(spent);
    Seen().moves.push_back(Seen().moveSoFar + spent);
    Seen().moveSoFar = 0;
    return result;
}

class Bench : public ComputerGame {
public:
    static void Prepare() {
        static bool ready = false;
        if (ready) return;
        ready = true;
        RulesTest::StartRunnerOnce();
        LoadWhatTheRoomsUse();
        Wrap(C::pfl_Script_BoardStats, TimedBoardStats, &g_boardStats);
        Wrap(C::pfl_Script_GetMoveIndex, TimedMoveIndex, &g_moveIndex);
    }
    // One whole game at the level, both sides the computer; false when it
    // does not set up the expected kinds or does not end.
    static bool PlayGame(int32_t level, int32_t tokenSet, int32_t kinds, int32_t seed) {
        SetShellGlobals();
        for (int32_t p = 0; p < 2; ++p) Compiled::SetElement(Global(G::CfgPlayerType), p, 1);
        Compiled::SetElement(Global(G::CfgTokenSprIndex), 0, tokenSet);
        EnterPlayRoom(level, seed);
        if (Num(Global(G::GAME_ACTIVE_TOKENS)) != kinds) return false;
        Seen() = Timings{};
        for (int32_t s = 0; s < kStepLimit && Num(Global(G::GState)) != 6 && !g_ErrorQuitting; ++s) {
            Step();
            RulesTest::Seen().draws.clear();  // the draw recorders' record is of no use here
        }
        return Num(Global(G::GState)) == 6;
    }

    // About half the cells of the player's board hold kinds, a few Blocks.
    static void MidGameBoard(int32_t player) {
        Random_SetSeed(80);
        for (int32_t c = 0; c < 25; ++c) {
            const uint32_t r = Random_Int(20);
            SetGridCell(player, c, r < 10 ? -1 : r < 18 ? static_cast<double>(Random_Int(6)) : 9);
        }
    }
    static double TotalScore(int32_t player, double evalFlag, double minGrade) {
        Compiled::Local p(player), e(evalFlag), m(minGrade), result(0.0);
        ScriptValue* args[] = {p.Ptr(), e.Ptr(), m.Ptr()};
        pfl_Script_GetTotalScore(nullptr, nullptr, result.Ptr(), 3, args);
        return Num(result);
    }

private:
    // The game is started without a window or device (the rules need
    // neither): the play room's sprites would have no textures and its music
    // no audio group, and each step would log so. A headless device (nothing
    // is drawn), the textures, and every audio group loaded.
    static void LoadWhatTheRoomsUse() {
        g_isHeadless = true;
        if (!GR_D3D_Init(g_WindowWidth, g_WindowHeight, g_HeaderFlags)) return;
        RunServices_Call(g_RunServices.backgroundInitTextures);
        RunServices_Call(g_RunServices.spriteInitTextures);
        RunServices_Call(g_RunServices.fontCreateAllTextures);
        std::vector<int32_t> loading;
        constexpr int32_t kGroupsTried = 64;  // more than any game of ours has
        for (int32_t group = 1; group < kGroupsTried; ++group)
            if (AudioGroup_LoadFile(group)) loading.push_back(group);
        constexpr int32_t kWaitPolls = 10000;  // a bound on the wait (10 s), never a timing
        for (int32_t poll = 0; poll < kWaitPolls; ++poll) {
            AudioGroup_FramePass();
            if (std::all_of(loading.begin(), loading.end(),
                            [](int32_t g) { return AudioGroup_IsLoaded(g) || AudioGroup_Failed(g); }))
                break;
            usleep(1000);
        }
    }
    static void Wrap(int32_t code, ScriptFunction timed, ScriptFunction* saved) {
        CodeTableEntry* entry = &g_pGameLinkRecord->codeTable[code];
        *saved = CodeTable_ScriptFunction(entry);
        entry->function = reinterpret_cast<void (*)()>(timed);
    }
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The least of each time over the plays of one game; false when the plays
// did not make the same moves.
bool LeastTimes(const std::vector<Timings>& plays, Timings* least) {
    *least = plays[0];
    for (const Timings& play : plays) {
        if (play.steps.size() != least->steps.size() || play.moves.size() != least->moves.size()) return false;
        for (size_t i = 0; i < play.steps.size(); ++i) least->steps[i] = std::min(least->steps[i], play.steps[i]);
        for (size_t i = 0; i < play.moves.size(); ++i) {
            least->moves[i] = std::min(least->moves[i], play.moves[i]);
            least->choices[i] = std::min(least->choices[i], play.choices[i]);
        }
    }
    return true;
}

// Each iteration plays the game of its own seed kPlays times; the counters cover every move of every game.
void BM_ComputerMove(benchmark::State& state, int32_t level, int32_t tokenSet, int32_t kinds) {
    Bench::Prepare();
    std::vector<double> moves, steps, choices;
    int32_t seed = 1;
    for (auto _ : state) {
        std::vector<Timings> plays;
        for (int32_t play = 0; play < kPlays; ++play) {
            if (!Bench::PlayGame(level, tokenSet, kinds, seed)) {
                state.SkipWithError("the game did not set up the expected kinds, or did not end");
                return;
            }
            plays.push_back(Seen());
        }
        Timings least;
        if (!LeastTimes(plays, &least)) {
            state.SkipWithError("one seed played different games");
            return;
        }
        moves.insert(moves.end(), least.moves.begin(), least.moves.end());
        steps.insert(steps.end(), least.steps.begin(), least.steps.end());
        choices.insert(choices.end(), least.choices.begin(), least.choices.end());
        ++seed;
    }
    state.counters["moves"] = static_cast<double>(moves.size());
    state.counters["move_median_ms"] = Median(moves);
    state.counters["move_worst_ms"] = moves.empty() ? 0 : *std::max_element(moves.begin(), moves.end());
    state.counters["step_worst_ms"] = steps.empty() ? 0 : *std::max_element(steps.begin(), steps.end());
    state.counters["choice_worst_ms"] = choices.empty() ? 0 : *std::max_element(choices.begin(), choices.end());
}

// One board scoring (GetTotalScore) of a mid-game board with six kinds in
// play, as the evaluation runs a thousand or more of them per move: the
// rating grades (1, 32) and the real score's (0, 100).
void BM_BoardScoring(benchmark::State& state) {
    Bench::Prepare();
    if (!Bench::PlayGame(80, 8, 6, 1)) {
        state.SkipWithError("the game did not set up six kinds");
        return;
    }
    Bench::MidGameBoard(1);
    const double evalFlag = static_cast<double>(state.range(0)), minGrade = evalFlag > 0 ? 32 : 100;
    for (auto _ : state) benchmark::DoNotOptimize(Bench::TotalScore(1, evalFlag, minGrade));
}
BENCHMARK(BM_BoardScoring)->Arg(0)->Arg(1);

BENCHMARK_CAPTURE(BM_ComputerMove, Level499_2Kinds, 499, 0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputerMove, Level150_4Kinds, 150, 0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputerMove, Level80_6Kinds, 80, 8, 6)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
