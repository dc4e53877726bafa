// The bytecode interpreter beside Lua 5.4 on the same seven programs: a
// 10,000,000-step loop of integer and real arithmetic with a comparison,
// fib(27) by a recursive script, filling and summing a 100,000-element array
// 100 times, 1,000,000 calls of a two-argument script, building 200,000
// short texts from a word and a number, an insertion sort of 4,000 numbers,
// and a ds_map of 200,000 sparse integer keys set and found again (a Lua
// table on Lua's side). Our side is assembled the way a compiler emits it
// (locals as values, numbers as int32 and double items, a compare and a
// conditional branch per round), made into a container by the writer and
// loaded by the runner's own loader. Lua's programs are the files of
// lua_interpreter/ beside this one.
//
// Two baselines: the Lua library in this process (BM_Lua_*), and the
// `lua5.4` program run as a process on the same file (BM_VsLuaProcess_*),
// which Debian builds without position-independent code and so runs faster
// than the shared library. Each iteration of a BM_VsLuaProcess_ benchmark is
// one pair, in turn: our program in this process (its thread's CPU time),
// then `lua5.4 <file> print` as a child (its CPU time less that of a
// `lua5.4 -e ""` run beside it, the start-up). Its time is ours; its
// counters are the medians of both sides and of the pairs' ratios (ours /
// Lua). A side whose result differs from the expected one fails its benchmark.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BytecodeFib.h"
#include "BytecodeGame.h"
#include "ChildProcess.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Data_Structures.h"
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

.entry bench_sort locals=6
.local a 0
.local x 1
.local i 2
.local j 3
.local v 4
.local s 5
    push.e 1
    pop.v.i $x$
    push.e 0
    pop.v.i $i$
    b made
make:
    push.l.v $x$
    push.e 75
    mul.i.v
    push.e 74
    add.i.v
    push.i 65537
    mod.i.v
    pop.v.v $x$
    push.l.v $x$
    push.l.v $i$
    conv.v.i
    pop.v.v $a$ index
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$
made:
    push.l.v $i$
    push.i 4000
    set.i.v kind=1
    bt make
    push.e 1
    pop.v.i $i$
    b sorted
insert:
    push.l.v $i$
    conv.v.i
    push.v $a$ index
    pop.v.v $v$
    push.l.v $i$
    push.e 1
    sub.i.v
    pop.v.v $j$
    b shifted
shift:
    push.l.v $j$
    conv.v.i
    push.v $a$ index
    push.l.v $j$
    push.e 1
    add.i.v
    conv.v.i
    pop.v.v $a$ index
    push.l.v $j$
    push.e 1
    sub.i.v
    pop.v.v $j$
shifted:
    push.l.v $j$
    push.e 0
    set.i.v kind=5
    bf placed
    push.l.v $j$
    conv.v.i
    push.v $a$ index
    push.l.v $v$
    set.v.v kind=6
    bt shift
placed:
    push.l.v $v$
    push.l.v $j$
    push.e 1
    add.i.v
    conv.v.i
    pop.v.v $a$ index
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$
sorted:
    push.l.v $i$
    push.i 4000
    set.i.v kind=1
    bt insert
    push.e 0
    pop.v.i $s$
    push.e 0
    pop.v.i $i$
    b summed_order
sum_order:
    push.l.v $s$
    push.e 31
    mul.i.v
    push.l.v $i$
    conv.v.i
    push.v $a$ index
    add.v.v
    push.i 1000003
    mod.i.v
    pop.v.v $s$
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$
summed_order:
    push.l.v $i$
    push.i 4000
    set.i.v kind=1
    bt sum_order
    push.l.v $s$
    ret.v

.entry bench_map locals=3
.local m 0
.local i 1
.local s 2
    call.i ds_map_create argc=0
    pop.v.v $m$
    push.e 0
    pop.v.i $i$
    b set_test
set_body:
    push.l.v $i$
    push.l.v $i$
    push.i 7919
    mul.i.v
    push.i 1000003
    mod.i.v
    push.l.v $m$
    call.i ds_map_set argc=3
    popz.v
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$
set_test:
    push.l.v $i$
    push.i 200000
    set.i.v kind=1
    bt set_body
    push.e 0
    pop.v.i $s$
    push.e 0
    pop.v.i $i$
    b find_test
find_body:
    push.l.v $s$
    push.l.v $i$
    push.i 7919
    mul.i.v
    push.i 1000003
    mod.i.v
    push.l.v $m$
    call.i ds_map_find_value argc=2
    add.v.v
    pop.v.v $s$
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$
find_test:
    push.l.v $i$
    push.i 200000
    set.i.v kind=1
    bt find_body
    push.l.v $m$
    call.i ds_map_destroy argc=1
    popz.v
    push.l.v $s$
    ret.v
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
double ExpectedSort() {
    std::vector<int64_t> a;
    int64_t x = 1;
    for (int i = 0; i < 4000; ++i) a.push_back(x = (x * 75 + 74) % 65537);
    std::sort(a.begin(), a.end());
    int64_t s = 0;
    for (const int64_t v : a) s = (s * 31 + v) % 1000003;
    return static_cast<double>(s);
}
constexpr double kExpectedMap = 199999.0 * 200000.0 / 2.0;

struct Program {
    const char* name;  // Lua's file (lua_interpreter/<name>.lua)
    const char* entry;  // ours
    double (*expected)();  // worked out when a benchmark of the program runs
};

const Program kLoop{"loop", "bench_loop", ExpectedLoop};
const Program kFib{"fib", "bench_fib", [] { return kExpectedFib; }};
const Program kArray{"array", "bench_array", [] { return kExpectedArray; }};
const Program kCalls{"calls", "bench_calls", ExpectedCalls};
const Program kStrings{"strings", "bench_strings", ExpectedStrings};
const Program kSort{"sort", "bench_sort", ExpectedSort};
const Program kMap{"map", "bench_map", [] { return kExpectedMap; }};

std::string LuaFile(const Program& program) { return std::string(LUA_PROGRAMS_DIR) + "/" + program.name + ".lua"; }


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
        Function_DS_Register();      // the ds_map built-ins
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

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The code entry of a program, or false after skipping the benchmark.
bool OurEntry(benchmark::State& state, const Program& program, int32_t* index) {
    Interpreter& vm = Ours();
    *index = vm.ready ? vm.Entry(program.entry) : -1;
    if (*index < 0) state.SkipWithError(vm.ready ? "no such entry" : vm.error.c_str());
    return *index >= 0;
}

double RunOnce(CCode* code) {
    ScriptValue result = ScriptValue_Undefined();
    VM_ExecuteCode_Run(code, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
    const double got = ScriptValue_NumberOrZero(&result);
    ScriptValue_Free(&result);
    return got;
}

bool Check(benchmark::State& state, const char* side, const Program& program, double expected, double got) {
    if (got == expected) return true;
    std::fprintf(stderr, "%s %s gave %.17g, not %.17g\n", side, program.name, got, expected);
    state.SkipWithError("wrong result");
    return false;
}

void RunOurs(benchmark::State& state, const Program& program) {
    int32_t index;
    if (!OurEntry(state, program, &index)) return;
    CCode code(index, 0);
    double got = 0;
    for (auto _ : state) got = RunOnce(&code);
    Check(state, "ours", program, program.expected(), got);
}

// --- Lua's side, in this process ---

struct Lua {
    lua_State* state = luaL_newstate();

    Lua() { luaL_openlibs(state); }
    ~Lua() { lua_close(state); }
};

void RunLua(benchmark::State& state, const Program& program) {
    static Lua lua;
    lua_State* L = lua.state;
    // The file's chunk gives the program as a function.
    if (luaL_loadfile(L, LuaFile(program).c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK ||
        !lua_isfunction(L, -1)) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        state.SkipWithError("the Lua program did not load");
        return;
    }
    double got = 0;
    for (auto _ : state) {
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 2);
            return;
        }
        got = lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    Check(state, "lua", program, program.expected(), got);
}

// --- Lua's side, as a process ---

struct ProcessRun {
    double cpuMs = 0;
    std::string output;
    bool ok = false;
};

// Runs the command with its standard output read back, its error thrown away.
// The child is spawned without a copy of this process's pages: after a fork
// every page our next run writes to would fault once, and count as ours.
ProcessRun RunProcess(const std::vector<std::string>& command) {
    ProcessRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return run;
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char chunk[256];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) run.output.append(chunk, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    run.cpuMs = pid > 0 ? ChildProcess_Wait(pid, &status) : 0;
    run.ok = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void RunVsLuaProcess(benchmark::State& state, const Program& program) {
    int32_t index;
    if (!OurEntry(state, program, &index)) return;
    CCode code(index, 0);
    const std::vector<std::string> luaProgram = {"lua5.4", LuaFile(program), "print"};
    const std::vector<std::string> luaStart = {"lua5.4", "-e", ""};
    const double expected = program.expected();
    std::vector<double> ours, lua, ratios;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        const double got = RunOnce(&code);
        const double oursMs = (ThreadCpuSeconds() - start) * 1000.0;
        state.SetIterationTime(oursMs / 1000.0);
        if (!Check(state, "ours", program, expected, got)) return;
        const ProcessRun run = RunProcess(luaProgram);
        const ProcessRun empty = RunProcess(luaStart);
        if (!run.ok || !empty.ok) {
            state.SkipWithError("lua5.4 did not run");
            return;
        }
        if (!Check(state, "lua5.4", program, expected, std::strtod(run.output.c_str(), nullptr))) return;
        const double luaMs = std::max(run.cpuMs - empty.cpuMs, 0.001);
        ours.push_back(oursMs);
        lua.push_back(luaMs);
        ratios.push_back(oursMs / luaMs);
    }
    state.counters["ours_ms"] = Bench_Median(ours);
    state.counters["lua_ms"] = Bench_Median(lua);
    state.counters["ratio"] = Bench_Median(ratios);
}

#define VM_BENCH_PROGRAM(Name, program)                                                                  \
    void BM_Interpreter_##Name(benchmark::State& state) { RunOurs(state, program); }                   \
    void BM_Lua_##Name(benchmark::State& state) { RunLua(state, program); }                            \
    void BM_VsLuaProcess_##Name(benchmark::State& state) { RunVsLuaProcess(state, program); }          \
    BENCHMARK(BM_Interpreter_##Name)->Unit(benchmark::kMillisecond);                                   \
    BENCHMARK(BM_Lua_##Name)->Unit(benchmark::kMillisecond);                                           \
    BENCHMARK(BM_VsLuaProcess_##Name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)

VM_BENCH_PROGRAM(Loop, kLoop);
VM_BENCH_PROGRAM(Fib, kFib);
VM_BENCH_PROGRAM(Array, kArray);
VM_BENCH_PROGRAM(Calls, kCalls);
VM_BENCH_PROGRAM(Strings, kStrings);
VM_BENCH_PROGRAM(Sort, kSort);
VM_BENCH_PROGRAM(Map, kMap);

#undef VM_BENCH_PROGRAM

}  // namespace
