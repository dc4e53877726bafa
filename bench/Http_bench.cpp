// The HTTP client's poll, once per step in the asynchronous phase: with no
// request (the baseline) and with eight transfers running, held open by the
// loopback server so that every poll finds all eight workers busy. The ratio
// is what eight running transfers add to each step.

#include <benchmark/benchmark.h>

#include "Files/IO/Linux/Http_Client.h"
#include "LoopbackServer.h"

namespace {

int32_t NoEvent(HTTP_REQ_CONTEXT*, void*, int32_t* resultMap) {
    *resultMap = -1;
    return 0;
}

void BM_Http_PollIdle(benchmark::State& state) {
    for (auto _ : state) Http_PollThreads();
}
BENCHMARK(BM_Http_PollIdle);

void BM_Http_PollEightRunning(benchmark::State& state) {
    LoopbackServer server;
    server.On("/held", HeldReply(200, "late"));
    if (!server.Start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    for (int32_t i = 0; i < kHttpMaxThreads; ++i) Http_Get(server.Url("/held").c_str(), 0, NoEvent, nullptr, nullptr);
    if (!LoopbackServer::WaitFor([&server] { return server.Holding() == kHttpMaxThreads; })) {
        state.SkipWithError("the transfers never reached the server");
    } else {
        for (auto _ : state) Http_PollThreads();
        state.counters["running"] = Http_RunningCount();  // 8: every poll found all eight busy
    }
    Http_Shutdown();  // stops and joins the workers, then drops their records
    server.Stop();
}
BENCHMARK(BM_Http_PollEightRunning);

}  // namespace
