// CRC-32 throughput in MB/s, ours beside zlib's on the same buffer (the MB/s
// counter prints with SI prefixes: 1.8k/s is 1800 MB/s). zlib
// computes the inverted variant; the benchmark checks once that the two
// agree (ours is the complement of zlib's) before timing.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "Files/Buffer/Buffer_CRC32.h"

namespace {

const std::vector<unsigned char>& Data(size_t size) {
    static std::vector<unsigned char> data;
    if (data.size() < size) {
        data.resize(size);
        uint32_t x = 0x12345678u;
        for (auto& b : data) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<unsigned char>(x);
        }
    }
    return data;
}

void SetThroughput(benchmark::State& state, int64_t size) {
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(size);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_Crc32_Runner(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    const unsigned char* p = Data(static_cast<size_t>(size)).data();
    if (CRC32_Bytes(p, size) != ~static_cast<uint32_t>(crc32(0L, p, static_cast<uInt>(size)))) {
        state.SkipWithError("runner CRC-32 disagrees with zlib");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(CRC32_Bytes(p, size));
    SetThroughput(state, size);
}

void BM_Crc32_Zlib(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    const unsigned char* p = Data(static_cast<size_t>(size)).data();
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, p, static_cast<uInt>(size)));
    SetThroughput(state, size);
}

// Map keys and variable names: short texts through the string form.
void BM_Crc32_RunnerShortText(benchmark::State& state) {
    const char* keys[] = {"x", "score", "player_name", "inventory_slot_12", "a_rather_longer_key_for_a_map_entry"};
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const char* k : keys) benchmark::DoNotOptimize(CRC32_String(k));
        bytes += 1 + 5 + 11 + 17 + 35;
    }
    state.SetBytesProcessed(bytes);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Crc32_Runner)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_Crc32_Zlib)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_Crc32_RunnerShortText);
