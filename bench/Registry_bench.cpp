// Built-in calls through the registry by index, as compiled code makes them:
// calls per second for 0, 2 and 8 arguments, in a table of the real size.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Files/Code/Code_Function.h"

namespace {

constexpr int kTableSize = 2200;  // about the number of built-ins a runner registers

void SumArguments(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double sum = 0.0;
    for (int32_t i = 0; i < argc; ++i) sum += args[i].real;
    result->real = sum;
    result->kind = VALUE_REAL;
}

void BM_CallBuiltin(benchmark::State& state) {
    char name[32];
    for (int i = 0; i < kTableSize; ++i) {
        std::snprintf(name, sizeof name, "builtin_%d", i);
        Code_Function_Add(name, SumArguments, -1, false);
    }
    const int32_t argc = static_cast<int32_t>(state.range(0));
    std::vector<ScriptValue> values(static_cast<size_t>(argc));
    std::vector<ScriptValue*> pointers(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i) {
        values[static_cast<size_t>(i)] = ScriptValue_Real(i);
        pointers[static_cast<size_t>(i)] = &values[static_cast<size_t>(i)];
    }
    ScriptValue result = ScriptValue_Undefined();
    const int32_t index = kTableSize / 2;
    for (auto _ : state) {
        VM_CallBuiltin(nullptr, nullptr, &result, argc, index, pointers.data());
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    Code_Function_Free();
}

}  // namespace

BENCHMARK(BM_CallBuiltin)->Arg(0)->Arg(2)->Arg(8);
