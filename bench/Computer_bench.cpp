// The computer player's costs on a mid-game board of the real game at level
// 499 with six kinds in play (about half the cells taken, turn 12, so future
// and rated gains are worked out): one evaluation step (BoardStats of one
// cell on both boards), a whole evaluation (the reset and the 25 cells), and
// one move choice. The goal is a move well under one frame (16 ms): the pause
// spreads the evaluation one cell per step, the choice takes one step.

#include <benchmark/benchmark.h>

#include "ComputerGame.h"

namespace {

using RulesTest::ComputerGame;
namespace G = Tessarin::GlobalSlot;
namespace I = Tessarin::InstanceSlot;

class Bench : public ComputerGame {
public:
    static void Prepare() {
        static bool ready = false;
        if (ready) return;
        ready = true;
        RulesTest::StartRunnerOnce();
        SetShellGlobals();
        for (int32_t p = 0; p < 2; ++p) Compiled::SetElement(Compiled::Global(G::CfgPlayerType), p, 1);
        SetUpBoards(6, {0, 1, 2}, {3, 4, 5});
        Compiled::Global(G::CfgLevel) = 499;
        Compiled::Global(G::GameTurn) = 12;
        Random_SetSeed(499);
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t c = 0; c < 25; ++c)
                SetGridCell(p, c, Random_Int(2) == 0 ? -1 : static_cast<double>(Random_Int(6)));
        RulesTest::SetSlot(Token(1, 0), I::_TokIx, 4);
    }
    static CInstance* Mover() { return Self(1); }
    static void StatsOf(double cell) { Script(pfl_Script_BoardStats, {cell, 1, 4}, Mover()); }
    static void WholeEvaluation() { Evaluate(1, 4); }
    static double MoveIndex() { return RulesTest::Num(Script(pfl_Script_GetMoveIndex, {}, Mover())); }
};

void BM_BoardStatsOneCell(benchmark::State& state) {
    Bench::Prepare();
    Bench::StatsOf(-1);
    int32_t cell = 0;
    for (auto _ : state) {
        Bench::StatsOf(cell);
        cell = (cell + 1) % 25;
    }
}
BENCHMARK(BM_BoardStatsOneCell)->Unit(benchmark::kMicrosecond);

void BM_WholeEvaluation(benchmark::State& state) {
    Bench::Prepare();
    for (auto _ : state) Bench::WholeEvaluation();
}
BENCHMARK(BM_WholeEvaluation)->Unit(benchmark::kMillisecond);

void BM_GetMoveIndex(benchmark::State& state) {
    Bench::Prepare();
    Bench::WholeEvaluation();
    for (auto _ : state) benchmark::DoNotOptimize(Bench::MoveIndex());
}
BENCHMARK(BM_GetMoveIndex)->Unit(benchmark::kMicrosecond);

}  // namespace
