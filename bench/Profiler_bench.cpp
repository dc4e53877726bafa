// The cost of one profiled section: a Profiler::Enter / Profiler::Leave pair
// under a parent whose children are already in the tree (the steady state of
// a frame), against the one flag test an instrumented place costs when the
// profiler is off. Nanoseconds per pair.

#include <benchmark/benchmark.h>

#include "Files/Debug/Profiler.h"
#include "Platform/Timing.h"

namespace {

// range(0) sibling sections under the step, the last of which is entered.
void BM_Profiler_EnterLeave(benchmark::State& state) {
    Timing_Init();
    Profiler::Init("/tmp/bench_profiler.txt", 0);
    Profiler::BeginFrame();
    const int32_t siblings = static_cast<int32_t>(state.range(0));
    Profiler::Enter(kProfilerSection, kSectionDoAStep);
    for (int32_t i = 0; i < siblings; ++i) {
        Profiler::Enter(kProfilerCode, i);
        Profiler::Leave();
    }
    for (auto _ : state) {
        Profiler::Enter(kProfilerCode, siblings - 1);
        Profiler::Leave();
    }
    Profiler::Leave();
    Profiler::EndFrame();
    Profiler::Free();
}
BENCHMARK(BM_Profiler_EnterLeave)->Arg(1)->Arg(16);

void BM_Profiler_Inactive(benchmark::State& state) {
    Profiler_Active = false;
    for (auto _ : state) {
        if (Profiler_Active) Profiler::Enter(kProfilerCode, 1);
        benchmark::ClobberMemory();
        if (Profiler_Active) Profiler::Leave();
    }
}
BENCHMARK(BM_Profiler_Inactive);

}  // namespace
