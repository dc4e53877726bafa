// The tracked allocator against plain malloc/free on the small blocks that
// strings, values and hash nodes use.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Platform/MemoryManager.h"

namespace {

constexpr int kBatch = 1024;

void BM_Tracked_AllocFree(benchmark::State& state) {
    size_t size = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& p : blocks) p = MemoryManager_Alloc(size, __FILE__, __LINE__, true);
        for (void* p : blocks) MemoryManager_Free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Malloc_AllocFree(benchmark::State& state) {
    size_t size = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& p : blocks) {
            p = std::calloc(1, size);
            benchmark::DoNotOptimize(p);
        }
        for (void* p : blocks) std::free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(BM_Tracked_AllocFree)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_Malloc_AllocFree)->Arg(16)->Arg(64)->Arg(256);
