// The bytecode interpreter beside Lua 5.4, both in this process, on the same
// five programs: a 10,000,000-step loop of integer and real arithmetic with a
// comparison, fib(27) by a recursive script, filling and summing a
// 100,000-element array 100 times, 1,000,000 calls of a two-argument script,
// and building 200,000 short texts from a word and a number. Our side is assembled the way a compiler
// emits it (locals as values, numbers as int32 and double items, a compare
// and a conditional branch per round), made into a container by the writer
// and loaded by the runner's own loader. Each iteration runs a whole program;
// a side whose result differs from the expected one fails its benchmark.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BytecodeFib.h"
#include "BytecodeGame.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_String.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_Readers.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/Switches.h"

namespace {

// --- the programs ---

const char* const kManifest = R"({"game": {"name": "vm_bench", "header_version": 15}, "scripts": ["fib", "mix"],
 "rooms": [{"name": "rmMain"}]})";

// i, a and r as a compiler keeps them: value locals, set from int32 items.
const std::string kAssembly = std::string(kBytecodeFibScript) + R"(
.builtin argument1
.entry pfl_Script_mix args=2
    push.v $argument0$
    push.v $argument1$
    add.v.v
    push.i 1000003
    mod.i.v
    ret.v

.entry bench_calls locals=2
.local i 0
.local s 1
    push.e 0
    pop.v.i $i$
    push.e 0
    pop.v.i $s$
    b calls_test
calls_body:
    push.l.v $i$
    push.l.v $s$
    call.i mix argc=2
    pop.v.v $s$
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$
calls_test:
    push.l.v $i$
    push.i 1000000
    set.i.v kind=1
    bt calls_body
    push.l.v $s$
    ret.v

.entry bench_strings locals=3
.local i 0
.local n 1
.local t 2
    push.e 0
    pop.v.i $i$
    push.e 0
    pop.v.i $n$
    b strings_test
strings_body:
    push.s "item"
    conv.s.v
    push.l.v $i$
    call.i string argc=1
    add.v.v
    pop.v.v $t$
    push.l.v $t$
    call.i string_length argc=1
    push.l.v $n$
    add.v.v
    pop.v.v $n$
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$
strings_test:
    push.l.v $i$
    push.i 200000
    set.i.v kind=1
    bt strings_body
    push.l.v $n$
    ret.v
.entry bench_fib
    push.e 27
    conv.i.v
    call.i fib argc=1
    ret.v

.entry bench_loop locals=3
.local i 0
.local a 1
.local r 2
    push.e 0
    pop.v.i $i$
    push.e 0
    pop.v.i $a$
    push.e 0
    pop.v.i $r$
    b test
body:
    push.l.v $a$
    push.l.v $i$
    push.e 3
    mul.i.v
    add.v.v
    push.i 1000003
    mod.i.v
    pop.v.v $a$
    push.l.v $r$
    push.l.v $i$
    push.d 0.5
    mul.d.v
    add.v.v
    pop.v.v $r$
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$
test:
    push.l.v $i$
    push.i 10000000
    set.i.v kind=1
    bt body
    push.l.v $a$
    push.l.v $r$
    add.v.v
    ret.v

.entry bench_array locals=4
.local arr 0
.local k 1
.local j 2
.local s 3
    push.e 0
    pop.v.i $s$
    push.e 0
    pop.v.i $k$
    b rounds
round:
    push.e 0
    pop.v.i $j$
    b filled
fill:
    push.l.v $j$
    push.l.v $k$
    add.v.v
    push.l.v $j$
    conv.v.i
    pop.v.v $arr$ index
    push.l.v $j$
    push.e 1
    add.i.v
    pop.v.v $j$
filled:
    push.l.v $j$
    push.i 100000
    set.i.v kind=1
    bt fill
    push.e 0
    pop.v.i $j$
    b summed
sum:
    push.l.v $s$
    push.l.v $j$
    conv.v.i
    push.v $arr$ index
    add.v.v
    pop.v.v $s$
    push.l.v $j$
    push.e 1
    add.i.v
    pop.v.v $j$
summed:
    push.l.v $j$
    push.i 100000
    set.i.v kind=1
    bt sum
    push.l.v $k$
    push.e 1
    add.i.v
    pop.v.v $k$
rounds:
    push.l.v $k$
    push.e 100
    set.i.v kind=1
    bt round
    push.l.v $s$
    ret.v
)";

const char* const kLua = R"(
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local function bench_fib() return fib(27) end
local function bench_loop()
  local i, a, r = 0, 0, 0.0
  while i < 10000000 do
    a = (a + i * 3) % 1000003
    r = r + i * 0.5
    i = i + 1
  end
  return a + r
end
local function bench_array()
  local arr, s, k = {}, 0, 0
  while k < 100 do
    local j = 0
    while j < 100000 do arr[j + 1] = j + k; j = j + 1 end
    j = 0
    while j < 100000 do s = s + arr[j + 1]; j = j + 1 end
    k = k + 1
  end
  return s
end
local function mix(a, b) return (a + b) % 1000003 end
local function bench_calls()
  local s, i = 0, 0
  while i < 1000000 do s = mix(s, i); i = i + 1 end
  return s
end
local function bench_strings()
  local n, i = 0, 0
  while i < 200000 do
    local t = "item" .. tostring(i)
    n = n + #t
    i = i + 1
  end
  return n
end
return {loop = bench_loop, fib = bench_fib, array = bench_array, calls = bench_calls, strings = bench_strings}
)";

// What every program must give, worked out apart from both sides.
double ExpectedLoop() {
    int64_t a = 0;
    double r = 0;
    for (int64_t i = 0; i < 10000000; ++i) {
        a = (a + i * 3) % 1000003;
        r += static_cast<double>(i) * 0.5;
    }
    return static_cast<double>(a) + r;
}
constexpr double kExpectedFib = 196418;
double ExpectedCalls() {
    int64_t s = 0;
    for (int64_t i = 0; i < 1000000; ++i) s = (s + i) % 1000003;
    return static_cast<double>(s);
}
double ExpectedStrings() {
    double n = 0;
    for (int64_t i = 0; i < 200000; ++i) n += 4 + static_cast<double>(std::to_string(i).size());
    return n;
}
constexpr double kExpectedArray = 100.0 * 4999950000.0 + 100000.0 * 4950.0;

// --- our side ---

// The container, loaded once for the whole process.
struct Interpreter {
    std::vector<uint8_t> block;
    bool ready = false;
    std::string error;

    Interpreter() {
        WriterOutput out;
        if (!BuildBytecodeGame(kManifest, kAssembly, &out, &error)) return;
        g_isHeadless = true;
        GameData_InstallReaders();
        g_CodeMode = CodeMode::Bytecode;
        Variable_BuiltIn_Init();
        Function_String_Register();  // string and string_length
        VM_Install();
        g_VMStepLimit = 0;
        block = out.container;
        const uint32_t size = static_cast<uint32_t>(block.size());
        ready = GameData_ScanHeaderChunks(block.data(), size) && GameData_ProcessChunks(block.data(), size) &&
                Script_Prepare();
        if (!ready) error = "the runner refused the container";
    }

    int32_t Entry(const char* name) const {
        for (int32_t i = 0; i < g_CodeChunk.count; ++i) {
            CCode code(i, 0);
            if (code.m_pName != nullptr && std::strcmp(code.m_pName, name) == 0) return i;
        }
        return -1;
    }
};

Interpreter& Ours() {
    static Interpreter interpreter;
    return interpreter;
}

void RunOurs(benchmark::State& state, const char* entry, double expected) {
    Interpreter& vm = Ours();
    const int32_t index = vm.ready ? vm.Entry(entry) : -1;
    if (index < 0) {
        state.SkipWithError(vm.ready ? "no such entry" : vm.error.c_str());
        return;
    }
    CCode code(index, 0);
    double got = 0;
    for (auto _ : state) {
        ScriptValue result = ScriptValue_Undefined();
        VM_ExecuteCode_Run(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        got = ScriptValue_NumberOrZero(&result);
        ScriptValue_Free(&result);
    }
    if (got != expected) {
        std::fprintf(stderr, "%s gave %.17g, not %.17g\n", entry, got, expected);
        state.SkipWithError("wrong result");
    }
}

// --- Lua's side ---

struct Lua {
    lua_State* state = luaL_newstate();
    bool ready = false;

    Lua() {
        luaL_openlibs(state);
        ready = luaL_loadstring(state, kLua) == LUA_OK && lua_pcall(state, 0, 1, 0) == LUA_OK;
        if (!ready) std::fprintf(stderr, "lua: %s\n", lua_tostring(state, -1));
    }
    ~Lua() { lua_close(state); }
};

void RunLua(benchmark::State& state, const char* name, double expected) {
    static Lua lua;
    if (!lua.ready) {
        state.SkipWithError("the Lua programs did not load");
        return;
    }
    lua_State* L = lua.state;
    double got = 0;
    for (auto _ : state) {
        lua_getfield(L, -1, name);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            return;
        }
        got = lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    if (got != expected) {
        std::fprintf(stderr, "lua %s gave %.17g, not %.17g\n", name, got, expected);
        state.SkipWithError("wrong result");
    }
}

void BM_Interpreter_Loop(benchmark::State& state) { RunOurs(state, "bench_loop", ExpectedLoop()); }
void BM_Lua_Loop(benchmark::State& state) { RunLua(state, "loop", ExpectedLoop()); }
void BM_Interpreter_Fib(benchmark::State& state) { RunOurs(state, "bench_fib", kExpectedFib); }
void BM_Lua_Fib(benchmark::State& state) { RunLua(state, "fib", kExpectedFib); }
void BM_Interpreter_Array(benchmark::State& state) { RunOurs(state, "bench_array", kExpectedArray); }
void BM_Lua_Array(benchmark::State& state) { RunLua(state, "array", kExpectedArray); }

void BM_Interpreter_Calls(benchmark::State& state) { RunOurs(state, "bench_calls", ExpectedCalls()); }
void BM_Lua_Calls(benchmark::State& state) { RunLua(state, "calls", ExpectedCalls()); }
void BM_Interpreter_Strings(benchmark::State& state) { RunOurs(state, "bench_strings", ExpectedStrings()); }
void BM_Lua_Strings(benchmark::State& state) { RunLua(state, "strings", ExpectedStrings()); }

BENCHMARK(BM_Interpreter_Loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Interpreter_Fib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Fib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Interpreter_Array)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Array)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Interpreter_Calls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Calls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Interpreter_Strings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Strings)->Unit(benchmark::kMillisecond);

}  // namespace
