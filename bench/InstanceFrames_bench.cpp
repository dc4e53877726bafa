// Frames of many instances without a sprite, beside Lua 5.4 doing the same
// work over as many tables: 1,000, 10,000 and 50,000 instances of an object
// with no event, with an empty Step event, and with a Step event adding 1 to
// an instance variable, against a loop calling an empty method of each table
// and one running `self.x = self.x + 1` (lua_instances/, beside this file).
//
// Our side is a bytecode game (assembled and written by the build-time
// tools) run by the runner's own start-up, headless, with the frame wait
// off: each iteration is one whole frame as the run loop runs it (step,
// draw pass on the recording device, present). The runner's state is the
// process's, and the other benchmarks of this program build worlds of their
// own, so the game runs in a child process for each benchmark: it times
// each frame it is asked for and hands the time back (manual time). Lua runs
// in this process. `per_instance` is a frame's time over the count.

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BytecodeGame.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Commands.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Shutdown.h"
#include "Linux/CommandLineM.h"
#include "Linux/PlayforgeM.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/MemoryManager.h"

namespace {

// --- the game ---

const char* const kManifest = R"({"game": {"name": "instance_frames", "header_version": 15},
 "objects": [{"name": "objIdle"},
             {"name": "objEmptyStep", "events": [{"type": "step"}]},
             {"name": "objAddStep", "events": [{"type": "create"}, {"type": "step"}]}],
 "rooms": [{"name": "rmMain", "size": [1024, 768]}]})";

// The counted variable is the first instance slot.
const char* const kCode = R"(
.instance count 0
.entry pfl_Object_objEmptyStep_Step_0
    exit.i
.entry pfl_Object_objAddStep_Create_0
    push.e 0
    pop.v.i $count$
.entry pfl_Object_objAddStep_Step_0
    push.v $count$
    push.e 1
    add.i.v
    pop.v.v $count$
)";
constexpr int32_t kCountSlot = 0;

// The child's answers: a frame's time in seconds, or the check at the end.
struct Reply {
    double value;
};

constexpr char kAskFrame = 'f';
constexpr char kAskCheck = 'c';

// Moves all `size` bytes through a pipe's end with `io` (read or write); false when it closed.
template <typename Io, typename Byte>
bool Whole(Io io, int fd, Byte* p, size_t size) {
    while (size > 0) {
        const ssize_t done = io(fd, p, size);
        if (done <= 0) return false;
        p += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}
bool ReadAll(int fd, void* data, size_t size) { return Whole(read, fd, static_cast<char*>(data), size); }
bool WriteAll(int fd, const void* data, size_t size) { return Whole(write, fd, static_cast<const char*>(data), size); }

// One frame as the run loop runs it.
void Frame() {
    RunServices_Call(g_RunServices.copyPendingPointers);
    Run_Frame();
    ProcessMessages();
}

// The sum of the counted variable over the room's instances.
double CountSum() {
    double sum = 0;
    for (CInstance* inst = g_pRunRoom != nullptr ? g_pRunRoom->m_Active.first : nullptr; inst != nullptr;
         inst = inst->m_pNext) {
        ScriptValue v = ScriptValue_Undefined();
        if (Variable_GetValue(inst, 100000 + kCountSlot, kArrayNoIndex, &v)) sum += ScriptValue_NumberOrZero(&v);
        ScriptValue_Free(&v);
    }
    return sum;
}

// The child: starts the game in `folder`, fills the room with `count`
// instances of `object`, then answers the parent until it hangs up.
[[noreturn]] void ChildMain(const std::string& folder, const char* object, int32_t count, int ask, int answer) {
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    g_CodeMode = CodeMode::Bytecode;  // as the runner without a compiled game
    MemoryManager_StaticInit();
    Runner_InstallServices();
    const std::string file = folder + "/game.win";
    const char* argv[] = {"runner", "-headless", "-game", file.c_str()};
    g_pRunnerCommandLine = CommandLine_FromArguments(4, argv);
    Runner_ParseCommandLine(g_pRunnerCommandLine);
    Runner_InitModules();
    Runner_StartUp();
    const int32_t index = Object_Find(object);
    if (g_RunStatus != kRunRunning || g_pRunRoom == nullptr || index < 0) _exit(2);
    g_SleepEnabled = false;  // frames back to back
    Frame();  // input before the first step is dropped
    const float w = static_cast<float>(g_pRunRoom->m_Width), h = static_cast<float>(g_pRunRoom->m_Height);
    for (int32_t i = 0; i < count; ++i)
        Command_CreateInstance(index, static_cast<float>(i % 1000) * w / 1000.0f,
                               static_cast<float>(i / 1000) * h / 50.0f);
    char asked = 0;
    while (ReadAll(ask, &asked, 1)) {
        Reply reply{0.0};
        if (asked == kAskFrame) {
            const auto start = std::chrono::steady_clock::now();
            Frame();
            reply.value = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } else {
            reply.value = CountSum();
        }
        if (!WriteAll(answer, &reply, sizeof reply)) break;
    }
    _exit(0);
}

// The game written once into a folder of its own (also the save area).
struct GameFolder {
    std::string path, error;
    GameFolder() {
        char pattern[] = "/tmp/tessarin_bench_frames_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            error = "no temporary folder";
            return;
        }
        WriterOutput out;
        if (!BuildBytecodeGame(kManifest, kCode, &out, &error)) return;
        const auto* bytes = reinterpret_cast<const char*>(out.container.data());
        std::ofstream(std::string(pattern) + "/game.win", std::ios::binary)
            .write(bytes, static_cast<std::streamsize>(out.container.size()));
        path = pattern;
    }
    ~GameFolder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

const GameFolder& Game() {
    static GameFolder folder;
    return folder;
}

void SetPerInstance(benchmark::State& state, int64_t count) {
    if (count == 0) return;  // the frame's own cost
    state.counters["per_instance"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

// range(0) instances of `object`, one frame an iteration; `perFrame` is what
// each frame adds to the counted variable's sum (0: not checked).
void RunnerFrames(benchmark::State& state, const char* object, double perFrame) {
    const GameFolder& game = Game();
    if (game.path.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    const auto count = static_cast<int32_t>(state.range(0));
    int ask[2], answer[2];
    if (pipe(ask) != 0 || pipe(answer) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ask[1]);
        close(answer[0]);
        ChildMain(game.path, object, count, ask[0], answer[1]);
    }
    close(ask[0]);
    close(answer[1]);
    bool ok = pid > 0;
    int64_t frames = 0;
    auto exchange = [&](char what, Reply* reply) {
        return WriteAll(ask[1], &what, 1) && ReadAll(answer[0], reply, sizeof *reply);
    };
    Reply reply{0.0};
    for (int i = 0; ok && i < 2; ++i, ++frames) ok = exchange(kAskFrame, &reply);  // warm up
    for (auto _ : state) {
        if (!ok || !exchange(kAskFrame, &reply)) {
            ok = false;
            break;
        }
        ++frames;
        state.SetIterationTime(reply.value);
    }
    if (ok && perFrame > 0 && (!exchange(kAskCheck, &reply) || reply.value != perFrame * count * frames)) {
        std::fprintf(stderr, "%s: the counted sum is %.17g, not %.17g\n", object, reply.value,
                     perFrame * count * frames);
        ok = false;
    }
    close(ask[1]);
    close(answer[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (!ok) {
        state.SkipWithError("the game did not start or run its frames");
        return;
    }
    SetPerInstance(state, count);
}

// --- Lua's side ---

// The program in lua_instances/ made with range(0) tables; its frame runs once an iteration.
void LuaFrames(benchmark::State& state, const char* program, bool check) {
    const auto count = static_cast<int32_t>(state.range(0));
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const std::string path = std::string(INSTANCE_LUA_DIR) + "/" + program;
    bool ok = luaL_loadfile(L, path.c_str()) == LUA_OK;
    if (ok) {
        lua_pushinteger(L, count);
        ok = lua_pcall(L, 1, 2, 0) == LUA_OK && lua_isfunction(L, -2);
    }
    if (!ok) {
        state.SkipWithError(lua_isstring(L, -1) ? lua_tostring(L, -1) : "the Lua program did not load");
        lua_close(L);
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        lua_pushvalue(L, -2);
        lua_call(L, 0, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++frames;
    }
    if (check) {
        lua_call(L, 0, 1);
        if (lua_tonumber(L, -1) != static_cast<double>(count) * static_cast<double>(frames)) {
            state.SkipWithError("the Lua frames did not reach every table");
            lua_close(L);
            return;
        }
    }
    lua_close(L);
    SetPerInstance(state, count);
}

void BM_Frame_NoEvent(benchmark::State& state) { RunnerFrames(state, "objIdle", 0); }
void BM_Frame_EmptyStep(benchmark::State& state) { RunnerFrames(state, "objEmptyStep", 0); }
void BM_Lua_EmptyMethod(benchmark::State& state) { LuaFrames(state, "step_empty.lua", false); }
void BM_Frame_StepAddOne(benchmark::State& state) { RunnerFrames(state, "objAddStep", 1); }
void BM_Lua_AddOne(benchmark::State& state) { LuaFrames(state, "step_add.lua", true); }

#define INSTANCE_COUNTS ->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Frame_NoEvent)->Arg(0) INSTANCE_COUNTS;
BENCHMARK(BM_Frame_EmptyStep) INSTANCE_COUNTS;
BENCHMARK(BM_Lua_EmptyMethod) INSTANCE_COUNTS;
BENCHMARK(BM_Frame_StepAddOne) INSTANCE_COUNTS;
BENCHMARK(BM_Lua_AddOne) INSTANCE_COUNTS;
#undef INSTANCE_COUNTS

}  // namespace
