// Data structures against the standard containers holding the same values:
// ds_map insert and find (real and text keys, and 200,000 sparse keys set and
// found in a shuffled order) beside std::unordered_map,
// ds_list add and get beside std::vector, ds_list sort (reals reversed and
// shuffled, texts shuffled) beside std::stable_sort; and the id tables' create/destroy
// cost with a large map alive (it must not grow with what else is alive).
// The ds_* side goes through the id tables on every operation, as the
// built-ins reach a structure from the id a script holds; the keys are made
// at run time, and every result goes through DoNotOptimize.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"

namespace {

std::vector<ScriptValue> RealKeys(int64_t n) {
    std::vector<ScriptValue> keys;
    for (int64_t i = 0; i < n; ++i) keys.push_back(ScriptValue_Real(static_cast<double>(i) * 1.5));
    return keys;
}

// Text keys "key0", "key1" ...; released by the caller.
std::vector<ScriptValue> TextKeys(int64_t n) {
    std::vector<ScriptValue> keys(static_cast<size_t>(n), ScriptValue_Undefined());
    for (int64_t i = 0; i < n; ++i) ScriptValue_SetString(&keys[static_cast<size_t>(i)], ("key" + std::to_string(i)).c_str());
    return keys;
}

void ReleaseAll(std::vector<ScriptValue>* values) {
    for (ScriptValue& v : *values) ScriptValue_Free(&v);
}

// ---------------------------------------------------------------- maps

void BM_DsMap_InsertReal(benchmark::State& state) {
    const std::vector<ScriptValue> keys = RealKeys(state.range(0));
    for (auto _ : state) {
        const int32_t id = DsTable_New(&g_DsMaps);
        for (const ScriptValue& key : keys) benchmark::DoNotOptimize(DsMap_Get(id)->Add(&key, &key));
        benchmark::DoNotOptimize(DsMap_Get(id)->GetCount());
        DsTable_Destroy(&g_DsMaps, id);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMap_InsertReal(benchmark::State& state) {
    const std::vector<ScriptValue> keys = RealKeys(state.range(0));
    for (auto _ : state) {
        std::unordered_map<double, double> map;
        for (const ScriptValue& key : keys) map.emplace(key.real, key.real);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DsMap_FindReal(benchmark::State& state) {
    const std::vector<ScriptValue> keys = RealKeys(state.range(0));
    const int32_t id = DsTable_New(&g_DsMaps);
    for (const ScriptValue& key : keys) DsMap_Get(id)->Add(&key, &key);
    for (auto _ : state) {
        double sum = 0;
        for (const ScriptValue& key : keys) sum += DsMap_Get(id)->Find(&key)->value.real;
        benchmark::DoNotOptimize(sum);
    }
    DsTable_Destroy(&g_DsMaps, id);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMap_FindReal(benchmark::State& state) {
    const std::vector<ScriptValue> keys = RealKeys(state.range(0));
    std::unordered_map<double, double> map;
    for (const ScriptValue& key : keys) map.emplace(key.real, key.real);
    for (auto _ : state) {
        double sum = 0;
        for (const ScriptValue& key : keys) sum += map.find(key.real)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// range(0) sparse integer keys (as script numbers: reals), set into a new map
// and then found again in a shuffled order fixed by a seed, as a script that
// keys a map by ids does: past the caches, each lookup's misses show.
struct SparseKeys {
    std::vector<ScriptValue> set, found;
    explicit SparseKeys(int64_t n) {
        for (int64_t i = 0; i < n; ++i) set.push_back(ScriptValue_Real(static_cast<double>(i * 7919 + 13)));
        found = set;
        std::shuffle(found.begin(), found.end(), std::mt19937(2024));
    }
};

void BM_DsMap_SetFindSparse(benchmark::State& state) {
    const SparseKeys keys(state.range(0));
    for (auto _ : state) {
        const int32_t id = DsTable_New(&g_DsMaps);
        for (const ScriptValue& key : keys.set) DsMap_Get(id)->Set(&key, &key, nullptr);
        double sum = 0;
        for (const ScriptValue& key : keys.found) sum += DsMap_Get(id)->Find(&key)->value.real;
        benchmark::DoNotOptimize(sum);
        DsTable_Destroy(&g_DsMaps, id);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMap_SetFindSparse(benchmark::State& state) {
    const SparseKeys keys(state.range(0));
    for (auto _ : state) {
        std::unordered_map<double, double> map;
        for (const ScriptValue& key : keys.set) map[key.real] = key.real;
        double sum = 0;
        for (const ScriptValue& key : keys.found) sum += map.find(key.real)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DsMap_InsertText(benchmark::State& state) {
    std::vector<ScriptValue> keys = TextKeys(state.range(0));
    for (auto _ : state) {
        const int32_t id = DsTable_New(&g_DsMaps);
        for (const ScriptValue& key : keys) benchmark::DoNotOptimize(DsMap_Get(id)->Add(&key, &key));
        benchmark::DoNotOptimize(DsMap_Get(id)->GetCount());
        DsTable_Destroy(&g_DsMaps, id);
    }
    ReleaseAll(&keys);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMap_InsertText(benchmark::State& state) {
    std::vector<ScriptValue> keys = TextKeys(state.range(0));
    for (auto _ : state) {
        std::unordered_map<std::string, std::string> map;
        for (const ScriptValue& key : keys) map.emplace(ScriptValue_GetText(&key), ScriptValue_GetText(&key));
        benchmark::DoNotOptimize(map.size());
    }
    ReleaseAll(&keys);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DsMap_FindText(benchmark::State& state) {
    std::vector<ScriptValue> keys = TextKeys(state.range(0));
    const int32_t id = DsTable_New(&g_DsMaps);
    for (const ScriptValue& key : keys) DsMap_Get(id)->Add(&key, &key);
    for (auto _ : state) {
        size_t found = 0;
        for (const ScriptValue& key : keys) found += DsMap_Get(id)->Find(&key) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    DsTable_Destroy(&g_DsMaps, id);
    ReleaseAll(&keys);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMap_FindText(benchmark::State& state) {
    std::vector<ScriptValue> keys = TextKeys(state.range(0));
    std::unordered_map<std::string, std::string> map;
    for (const ScriptValue& key : keys) map.emplace(ScriptValue_GetText(&key), ScriptValue_GetText(&key));
    // The lookup keys are strings made beforehand: the timing is the table's, not a string copy's.
    std::vector<std::string> texts;
    for (const ScriptValue& key : keys) texts.emplace_back(ScriptValue_GetText(&key));
    for (auto _ : state) {
        size_t found = 0;
        for (const std::string& text : texts) found += map.find(text) != map.end();
        benchmark::DoNotOptimize(found);
    }
    ReleaseAll(&keys);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---------------------------------------------------------------- lists

void BM_DsList_Add(benchmark::State& state) {
    const std::vector<ScriptValue> values = RealKeys(state.range(0));
    for (auto _ : state) {
        const int32_t id = DsTable_New(&g_DsLists);
        for (const ScriptValue& v : values) DsList_Get(id)->Add(&v);
        benchmark::DoNotOptimize(DsList_Get(id)->GetCount());
        DsTable_Destroy(&g_DsLists, id);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVector_Add(benchmark::State& state) {
    const std::vector<ScriptValue> values = RealKeys(state.range(0));
    for (auto _ : state) {
        std::vector<double> list;
        for (const ScriptValue& v : values) list.push_back(v.real);
        benchmark::DoNotOptimize(list.data());
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DsList_Get(benchmark::State& state) {
    const std::vector<ScriptValue> values = RealKeys(state.range(0));
    const int32_t id = DsTable_New(&g_DsLists);
    for (const ScriptValue& v : values) DsList_Get(id)->Add(&v);
    const auto n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int32_t i = 0; i < n; ++i) sum += DsList_Get(id)->GetItem(i)->real;
        benchmark::DoNotOptimize(sum);
    }
    DsTable_Destroy(&g_DsLists, id);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVector_Get(benchmark::State& state) {
    const std::vector<ScriptValue> values = RealKeys(state.range(0));
    std::vector<double> list;
    for (const ScriptValue& v : values) list.push_back(v.real);
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 0; i < list.size(); ++i) sum += list.at(i);  // checked, as GetItem is
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Sorting a list in reverse order (the worst case of an adjacent-swap sort)
// beside std::stable_sort of the same doubles.
void BM_DsList_SortReversed(benchmark::State& state) {
    const std::vector<ScriptValue> values = RealKeys(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CDS_List list;
        for (auto it = values.rbegin(); it != values.rend(); ++it) list.Add(&*it);
        state.ResumeTiming();
        list.Sort(true);
        benchmark::DoNotOptimize(list.GetItem(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVector_SortReversed(benchmark::State& state) {
    const std::vector<ScriptValue> values = RealKeys(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();  // filled outside the timing, as the list is
        std::vector<double> list;
        for (auto it = values.rbegin(); it != values.rend(); ++it) list.push_back(it->real);
        state.ResumeTiming();
        std::stable_sort(list.begin(), list.end());
        benchmark::DoNotOptimize(list.front());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Sorting reals and texts in a shuffled order (a fixed seed) beside
// std::stable_sort of the same doubles and of the same texts as std::string.
std::vector<int64_t> Shuffled(int64_t n) {
    std::vector<int64_t> order(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    std::mt19937_64 random(1234);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

void BM_DsList_SortReals(benchmark::State& state) {
    const std::vector<ScriptValue> values = RealKeys(state.range(0));
    const std::vector<int64_t> order = Shuffled(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CDS_List list;
        for (int64_t i : order) list.Add(&values[static_cast<size_t>(i)]);
        state.ResumeTiming();
        list.Sort(true);
        benchmark::DoNotOptimize(list.GetItem(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVector_SortReals(benchmark::State& state) {
    const std::vector<ScriptValue> values = RealKeys(state.range(0));
    const std::vector<int64_t> order = Shuffled(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> list;
        for (int64_t i : order) list.push_back(values[static_cast<size_t>(i)].real);
        state.ResumeTiming();
        std::stable_sort(list.begin(), list.end());
        benchmark::DoNotOptimize(list.front());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DsList_SortTexts(benchmark::State& state) {
    std::vector<ScriptValue> values = TextKeys(state.range(0));
    const std::vector<int64_t> order = Shuffled(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* list = new CDS_List;
        for (int64_t i : order) list->Add(&values[static_cast<size_t>(i)]);
        state.ResumeTiming();
        list->Sort(true);
        benchmark::DoNotOptimize(list->GetItem(0));
        state.PauseTiming();
        delete list;  // releasing the texts is not the sort's time
        state.ResumeTiming();
    }
    ReleaseAll(&values);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVector_SortTexts(benchmark::State& state) {
    std::vector<ScriptValue> values = TextKeys(state.range(0));
    const std::vector<int64_t> order = Shuffled(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> list;
        for (int64_t i : order) list.emplace_back(ScriptValue_GetText(&values[static_cast<size_t>(i)]));
        state.ResumeTiming();
        std::stable_sort(list.begin(), list.end());
        benchmark::DoNotOptimize(list.front().data());
        state.PauseTiming();
        list = {};
        state.ResumeTiming();
    }
    ReleaseAll(&values);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---------------------------------------------------------------- id tables

// 10,000 create/destroy pairs of maps and of lists while a map of range(0)
// entries and a list holding its id as a nested mark stay alive: each pair
// reuses a destroyed slot, so any per-create work over live structures shows.
void BM_DsTable_CreateDestroyBesideBigMap(benchmark::State& state) {
    const int32_t big = DsTable_New(&g_DsMaps);
    for (const ScriptValue& key : RealKeys(state.range(0))) DsMap_Get(big)->Add(&key, &key);
    const int32_t owner = DsTable_New(&g_DsLists);
    ScriptValue marked = ScriptValue_Real(big);
    DsNest_Mark(&marked, kDsNestMap);
    DsList_Get(owner)->Add(&marked);
    constexpr int32_t kPairs = 10000;
    for (auto _ : state) {
        for (int32_t i = 0; i < kPairs; ++i) {
            DsTable_Destroy(&g_DsMaps, DsTable_New(&g_DsMaps));
            DsTable_Destroy(&g_DsLists, DsTable_New(&g_DsLists));
        }
    }
    DsTable_Destroy(&g_DsLists, owner);  // destroys the big map through its mark
    state.SetItemsProcessed(state.iterations() * kPairs);
}

}  // namespace

BENCHMARK(BM_DsTable_CreateDestroyBesideBigMap)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsMap_InsertReal)->Arg(100)->Arg(4096)->Arg(50000);
BENCHMARK(BM_StdMap_InsertReal)->Arg(100)->Arg(4096)->Arg(50000);
BENCHMARK(BM_DsMap_FindReal)->Arg(100)->Arg(4096)->Arg(50000);
BENCHMARK(BM_StdMap_FindReal)->Arg(100)->Arg(4096)->Arg(50000);
BENCHMARK(BM_DsMap_SetFindSparse)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMap_SetFindSparse)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsMap_InsertText)->Arg(100)->Arg(4096)->Arg(50000);
BENCHMARK(BM_StdMap_InsertText)->Arg(100)->Arg(4096)->Arg(50000);
BENCHMARK(BM_DsMap_FindText)->Arg(100)->Arg(4096)->Arg(50000);
BENCHMARK(BM_StdMap_FindText)->Arg(100)->Arg(4096)->Arg(50000);
BENCHMARK(BM_DsList_Add)->Arg(100)->Arg(10000);
BENCHMARK(BM_StdVector_Add)->Arg(100)->Arg(10000);
BENCHMARK(BM_DsList_Get)->Arg(100)->Arg(10000);
BENCHMARK(BM_DsList_SortReversed)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVector_SortReversed)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DsList_SortReals)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVector_SortReals)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DsList_SortTexts)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVector_SortTexts)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVector_Get)->Arg(100)->Arg(10000);
