// Script values: copy and release (reals, shared strings, fresh strings) and
// the hot operators of compiled code (real addition, comparison, equality).

#include <benchmark/benchmark.h>

#include <vector>

#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Value.h"

namespace {

// Each timed iteration runs one kind of value operation kBatch times over slots or operands
// prepared before the loop. The item count is iterations times kBatch, so the reported rate is per
// value and not per batch. ClobberMemory after writes, and DoNotOptimize on a running sum, keep
// the compiler from dropping work whose result is otherwise unused. Source strings are made before
// the loop and freed after it, outside the measured time.
constexpr int kBatch = 1024;

void BM_Value_CopyReal(benchmark::State& state) {
    const ScriptValue source = ScriptValue_Real(3.25);
    std::vector<ScriptValue> slots(kBatch, ScriptValue_Undefined());
    for (auto _ : state) {
        // Only the first pass overwrites undefined slots; later passes copy a real over a real.
        for (ScriptValue& slot : slots) slot.Assign(source);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Copy-assignment of a string gains a reference; releasing drops it again.
void BM_Value_CopyReleaseSharedString(benchmark::State& state) {
    ScriptValue source = ScriptValue_Undefined();
    ScriptValue_SetString(&source, "a shared caption text");
    std::vector<ScriptValue> slots(kBatch, ScriptValue_Undefined());
    for (auto _ : state) {
        for (ScriptValue& slot : slots) slot.Assign(source);
        // The release is inside the timed loop, so the figure covers a copy and a release
        // together. The source keeps its own reference, so emptying the slots does not free the
        // shared text.
        for (ScriptValue& slot : slots) ScriptValue_SetUndefined(&slot);
        benchmark::ClobberMemory();
    }
    ScriptValue_Free(&source);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// A new text: record and text block made, then freed.
void BM_Value_MakeReleaseString(benchmark::State& state) {
    std::vector<ScriptValue> slots(kBatch, ScriptValue_Undefined());
    for (auto _ : state) {
        for (ScriptValue& slot : slots) ScriptValue_SetString(&slot, "fresh text");
        // Emptying the slots here makes each SetString of the next pass start from an undefined
        // slot, and leaves no text behind when the loop ends.
        for (ScriptValue& slot : slots) ScriptValue_SetUndefined(&slot);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Operator_AddReals(benchmark::State& state) {
    std::vector<ScriptValue> left(kBatch), results(kBatch);
    for (int i = 0; i < kBatch; ++i) left[i] = ScriptValue_Real(i * 0.5);
    const ScriptValue right = ScriptValue_Real(1.25);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) ScriptValue_Add(&results[i], &left[i], &right);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Operator_CompareReals(benchmark::State& state) {
    std::vector<ScriptValue> values(kBatch + 1);
    // The extra element gives the last pair a right-hand neighbour. The values run 0, 0.919,
    // 0.838, 0.757 and so on: each neighbour is 0.081 lower or 0.919 higher, so no pair is equal
    // and both orders occur.
    for (int i = 0; i <= kBatch; ++i) values[i] = ScriptValue_Real((i * 7919 % 1000) * 0.001);
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < kBatch; ++i) sum += ScriptValue_Compare(&values[i], &values[i + 1], g_MathEpsilon);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Operator_CompareStrings(benchmark::State& state) {
    ScriptValue a = ScriptValue_Undefined(), b = ScriptValue_Undefined();
    // The texts share the 13 characters of "player_score_" and differ at the next one, so a
    // comparison from the front has to pass that prefix first.
    ScriptValue_SetString(&a, "player_score_left");
    ScriptValue_SetString(&b, "player_score_right");
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < kBatch; ++i) sum += ScriptValue_Compare(&a, &b, g_DsPrecision);
        benchmark::DoNotOptimize(sum);
    }
    ScriptValue_Free(&a);
    ScriptValue_Free(&b);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Operator_EqualReals(benchmark::State& state) {
    // In doubles 0.1 + 0.2 is not bitwise equal to 0.3; they differ by about 5.6e-17, so the pair
    // exercises nearly equal operands.
    const ScriptValue a = ScriptValue_Real(0.1 + 0.2), b = ScriptValue_Real(0.3);
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kBatch; ++i) sum += ScriptValue_Equal(&a, &b);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(BM_Value_CopyReal);
BENCHMARK(BM_Value_CopyReleaseSharedString);
BENCHMARK(BM_Value_MakeReleaseString);
BENCHMARK(BM_Operator_AddReals);
BENCHMARK(BM_Operator_CompareReals);
BENCHMARK(BM_Operator_CompareStrings);
BENCHMARK(BM_Operator_EqualReals);
