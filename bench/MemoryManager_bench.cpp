// The tracked allocator against plain calloc/free (the allocator clears, as
// nearly every caller asks) on the small blocks that strings, values and hash
// nodes use, and on one large block. The sizes come from the benchmark
// arguments, so nothing is known at compile time.
//
// Small blocks: the tracker keeps released blocks of up to 256 bytes in a
// per-thread cache bounded to 256 KiB per size class, so from the second
// round on a batch of 1,024 is served from it (at 256 bytes about 930 fit,
// the rest go to the heap); calloc goes through glibc's bins each time.
//
// Large blocks: a 1 MiB block lies above glibc's mmap threshold, so each
// allocation maps and each release unmaps (and the heap top is trimmed when
// it grows past the trim threshold); both sides pay that equally, and the
// ratio there says little about the tracker.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Platform/MemoryManager.h"

namespace {

constexpr int kBatch = 1024;

// Blocks live at once: 1024 small ones, 16 large ones.
int BatchFor(size_t size) { return size >= 65536 ? 16 : kBatch; }

void BM_Tracked_AllocFree(benchmark::State& state) {
    size_t size = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(static_cast<size_t>(BatchFor(size)));
    for (auto _ : state) {
        for (void*& p : blocks) {
            p = MemoryManager_Alloc(size, __FILE__, __LINE__, true);
            benchmark::DoNotOptimize(p);
        }
        for (void* p : blocks) MemoryManager_Free(p);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BatchFor(size));
}

void BM_Malloc_AllocFree(benchmark::State& state) {
    size_t size = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(static_cast<size_t>(BatchFor(size)));
    for (auto _ : state) {
        for (void*& p : blocks) {
            p = std::calloc(1, size);
            benchmark::DoNotOptimize(p);
        }
        for (void* p : blocks) std::free(p);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BatchFor(size));
}

}  // namespace

BENCHMARK(BM_Tracked_AllocFree)->Arg(16)->Arg(64)->Arg(256)->Arg(1 << 20);
BENCHMARK(BM_Malloc_AllocFree)->Arg(16)->Arg(64)->Arg(256)->Arg(1 << 20);
