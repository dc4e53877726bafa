// external_call of a function of two reals in the test extension, as a
// script makes it (the built-in by index: the definition looked up, the
// arguments converted, the typed call, the result stored), beside the same
// function called straight through the pointer dlsym gives.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>

#include "Files/Code/Code_Function.h"
#include "Files/Extension/Extension_External.h"
#include "Files/Function/Function_Misc.h"
#include "Files/IO/Linux/LoadSave.h"

namespace {

void BM_ExternalCall(benchmark::State& state) {
    // The library lies beside the bench's stand-in game file.
    LoadSave_SetGame("ExternalBench", false, TESTEXT_DIR "/game.win");
    const bool argIsText[2] = {false, false};
    const int32_t definition = Extension_DefineExternal("testext.dll", "testext_add", 0, 2, argIsText, false);
    Function_Misc_Register();
    int32_t builtin = -1;
    if (definition < 0 || !Code_Function_FindId("external_call", &builtin)) {
        state.SkipWithError("the test extension or external_call is missing");
        return;
    }
    ScriptValue values[3] = {ScriptValue_Real(definition), ScriptValue_Real(1.5), ScriptValue_Real(2.0)};
    ScriptValue* args[3] = {&values[0], &values[1], &values[2]};
    ScriptValue result = ScriptValue_Undefined();
    for (auto _ : state) {
        VM_CallBuiltin(nullptr, nullptr, &result, 3, builtin, args);
        benchmark::DoNotOptimize(result);
    }
    if (result.real != 3.5) state.SkipWithError("external_call gave a wrong sum");
    state.SetItemsProcessed(state.iterations());
    Extension_FreeDll("testext.dll");
    ExternalDefinitions_Resize(0);
    Code_Function_Free();
    LoadSave_Reset();
}

void BM_DlsymCall(benchmark::State& state) {
    void* library = dlopen(TESTEXT_DIR "/testext.so", RTLD_NOW | RTLD_LOCAL);
    auto* add = library != nullptr ? reinterpret_cast<double (*)(double, double)>(dlsym(library, "testext_add"))
                                   : nullptr;
    if (add == nullptr) {
        state.SkipWithError("the test extension is missing");
        if (library != nullptr) dlclose(library);
        return;
    }
    double a = 1.5, b = 2.0, sum = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        sum = add(a, b);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
    dlclose(library);
}

}  // namespace

BENCHMARK(BM_ExternalCall);
BENCHMARK(BM_DlsymCall);
