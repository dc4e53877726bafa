// The `runner` executable with bytecode games made by the assembler and the
// container writer: it loads them (current and old format) and runs them until
// ended, and stops with the load error's text or a refusal line and status 1
// when it cannot.

#include <sys/resource.h>

#include <cstdlib>

#include "BytecodeGame.h"
#include "RunnerExecutable.h"

namespace RunnerBytecodeTest {

const char* const kGame = R"(
.global score 0
.global lives 1
.instance hp 0
.entry pfl_Script_Add args=2
.source return argument0 + argument1;
.line 1
    push.v $hp$
    ret.v
.entry pfl_Object_objMain_Create_0
    push.e 5
    pop.v.i $hp$
    push.d 3
    pop.v.d $score$
    push.v $score$
    pop.v.v $lives$
    call.i Add argc=0
    popz.v
)";

class RunnerBytecode : public RunnerExecutable {
protected:
    // Writes the game (and its debug file) as game.win; false when the writer refused it.
    void WriteGame(const std::string& assembly, int version = 15) {
        WriterOutput out;
        std::string error;
        ASSERT_TRUE(BuildBytecodeGame(BytecodeManifest(version), assembly, &out, &error)) << error;
        Write("game.win", out.container);
        if (!out.debugFile.empty()) Write("game.vxdebug", out.debugFile);
    }
};

TEST_F(RunnerBytecode, CurrentAndOldFormatGamesLoad) {
    struct Case {
        int version;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {15, {"VARI_Load()\n", "got 2 global variables\n", "got 1 instance variables\n", "got 0 local variables\n",
              "Process Chunk: DBGI", "Process Chunk: CODE"}},
        {14, {"VARI_Load()\n", "Process Chunk: CODE"}},
    };
    for (const Case& c : cases) {
        WriteGame(kGame, c.version);
        // Its room has no creation code: the game runs on until it is ended.
        EXPECT_EQ(RunUntilLogged("-headless -debugoutput log.txt -game game.win", kMainLoopLine), kSigtermStatus)
            << c.version << err_ << log_;
        for (const std::string& line : c.lines) EXPECT_NE(log_.find(line), std::string::npos) << line << "\n" << log_;
        EXPECT_EQ(log_.find("Failed to load the game"), std::string::npos) << log_;
        if (c.version < 15) {
            EXPECT_EQ(log_.find("got "), std::string::npos) << "the old VARI has no counts";
        }
        fs::remove(folder_ / "log.txt");
        fs::remove(folder_ / "game.vxdebug");
    }
}

// A room with creation code ends a headless run right after that code: status
// 0, before the game start is done and before any frame. Headless, nothing
// reaches standard output (not even the lines logged while the game beside
// the program is looked for, before the command line is read).
TEST_F(RunnerBytecode, AHeadlessRunEndsWithZeroRightAfterItsFirstRoomsCreationCode) {
    std::string manifest = BytecodeManifest();
    const std::string room = "\"name\": \"rmMain\", ";
    manifest.replace(manifest.find(room), room.size(), room + "\"creation_code\": true, ");
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(BuildBytecodeGame(manifest, std::string(kGame) + ".entry pfl_RoomCC_rmMain_2_Create\n", &out, &error))
        << error;
    // Named, and as the game beside the program (found before the command line is read).
    for (const char* arguments : {"-headless -debugoutput log.txt -game game.win", "-headless -debugoutput log.txt"}) {
        Write("game.win", out.container);
        Write("data.win", out.container);
        EXPECT_EQ(Run(arguments), 0) << arguments << err_ << log_;
        EXPECT_NE(log_.find("StartGame()\n"), std::string::npos) << log_;
        EXPECT_EQ(log_.find("StartGame() - DONE"), std::string::npos) << log_;
        EXPECT_EQ(log_.find(kMainLoopLine), std::string::npos) << log_;
        EXPECT_EQ(out_, "") << arguments;
        fs::remove(folder_ / "log.txt");
    }
}

// The libraries only some games use (HTTP and its TLS, MP3, windows and
// controllers with the sound servers and desktop libraries behind them) are
// opened on first use: none of them is loaded when the program starts.
TEST_F(RunnerBytecode, NoLibraryOnlySomeGamesUseIsLoadedAtStart) {
    const std::string listed = (folder_ / "libraries.txt").string();
    ASSERT_EQ(std::system(("LD_TRACE_LOADED_OBJECTS=1 '" + (folder_ / "runner").string() + "' >'" + listed + "'").c_str()),
              0);
    const std::string loaded = ReadFile(listed);
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << loaded;
    for (const char* library : {"libcurl", "libgnutls", "libmpg123", "libSDL2", "libpulse"})
        EXPECT_EQ(loaded.find(library), std::string::npos) << library << " is loaded at start:\n" << loaded;
}

// One quit signal ends a game stuck in a long built-in within a bound, with
// the signal's status: the orderly shutdown waits for the next message pump,
// which this call (a naive search of a long needle that almost matches
// everywhere, minutes of work on little memory) would put off for minutes.
TEST_F(RunnerBytecode, AQuitSignalEndsAGameStuckInALongBuiltInWithinItsBound) {
    WriteGame(R"(
.entry pfl_Script_Add
    push.d 0
    conv.d.v
    ret.v
.entry pfl_Object_objMain_Create_0
    push.s "stuck"
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.d 200000
    conv.d.v
    push.s "a"
    conv.s.v
    call.i string_repeat argc=2
    push.d 100000
    conv.d.v
    push.s "a"
    conv.s.v
    call.i string_repeat argc=2
    push.s "b"
    conv.s.v
    add.v.v
    call.i string_count argc=2
    popz.v
)");
    EXPECT_EQ(RunUntilLogged("-headless -output game_out.txt -game game.win", "stuck", "game_out.txt"),
              kSigtermStatus)
        << err_;
    EXPECT_GE(secondsAfterSigterm_, 0.0);
    EXPECT_LT(secondsAfterSigterm_, 5.0);
    EXPECT_NE(err_.find("did not end in time after the quit signal"), std::string::npos) << err_;
}

// One quit signal during an endless loop in a script ends the run at its next
// message pump, and the game shuts down as a closed window does: its Game End
// event (which saves) runs whole, the quit's status holds, and the bound that
// ends a game stuck in native work is never reached.
TEST_F(RunnerBytecode, AQuitSignalEndsAnEndlessScriptLoopThroughTheShutdown) {
    const std::string manifest =
        R"({"game": {"name": "vm_quit", "header_version": 15}, "objects": [{"name": "objMain", "events": [)"
        R"({"type": "step"}, {"type": "other", "number": 3}]}], "rooms": [{"name": "rmMain", "instances": [{"object": "objMain"}]}]})";
    // The Game End event writes its file with a loop of its own: the pending
    // quit must not end it at its first message pump.
    const std::string code = R"(
.entry pfl_Object_objMain_Step_0
    push.s "looping"
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
forever:
    b forever
.entry pfl_Object_objMain_Other_3 locals=2
.local file 0
.local i 1
    push.s "saved.txt"
    conv.s.v
    call.i file_text_open_write argc=1
    pop.v.v $file$
    push.d 0
    pop.v.d $i$
lines:
    push.s "saved line"
    conv.s.v
    push.l.v $file$
    call.i file_text_write_string argc=2
    popz.v
    push.l.v $i$
    push.d 1
    add.d.v
    pop.v.v $i$
    push.l.v $i$
    push.d 10000
    set.d.v kind=1
    bt lines
    push.l.v $file$
    call.i file_text_close argc=1
    popz.v
)";
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(BuildBytecodeGame(manifest, code, &out, &error)) << error;
    Write("game.win", out.container);
    EXPECT_EQ(RunUntilLogged("-headless -output game_out.txt -game game.win", "looping", "game_out.txt"),
              kSigtermStatus)
        << err_;
    EXPECT_GE(secondsAfterSigterm_, 0.0);
    EXPECT_EQ(err_.find("did not end in time"), std::string::npos) << err_;
    const std::string saved = ReadFile(folder_ / "data" / "vm_quit" / "saved.txt");
    EXPECT_EQ(saved.size(), 10000 * std::string("saved line").size());
    EXPECT_EQ(saved.find_first_not_of("saved line"), std::string::npos);
}

// This process's address space in bytes (a sanitizer build reserves terabytes
// of shadow memory at start, the runner as much as this test program).
uint64_t OwnAddressSpace() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Out of memory under a real address-space limit: a 2 GB text cannot be
// had within 1 GiB more than this program holds, and the -debugoutput log
// says why the game ended with 255.
TEST_F(RunnerBytecode, OutOfMemoryUnderAnAddressSpaceLimitIsSaidInTheLog) {
    WriteGame(R"(
.entry pfl_Script_Add
    push.d 0
    conv.d.v
    ret.v
.entry pfl_Object_objMain_Create_0
    push.d 2000000000
    conv.d.v
    push.s "a"
    conv.s.v
    call.i string_repeat argc=2
    popz.v
)");
    const uint64_t limit = OwnAddressSpace() + (uint64_t{1} << 30);
    ASSERT_GT(limit, uint64_t{1} << 30);
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit bound{limit, limit};
        if (setrlimit(RLIMIT_AS, &bound) != 0 || chdir(folder_.c_str()) != 0) _exit(126);
        const std::string data = "XDG_DATA_HOME=" + (folder_ / "data").string();
        // Without the limit's refusal passed on, the sanitizer would end the process itself.
        const char* env[] = {data.c_str(), "TMPDIR=tmp", "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1",
                             nullptr};
        execle("./runner", "runner", "-headless", "-debugoutput", "log.txt", "-game", "game.win",
               static_cast<char*>(nullptr), env);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_NE(ReadFile(folder_ / "log.txt").find("Out of Memory allocating 2000000001 bytes\n"), std::string::npos)
        << ReadFile(folder_ / "log.txt");
}

TEST_F(RunnerBytecode, AnUnknownFunctionStopsTheLoadWithStatusOne) {
    WriteGame(".entry pfl_Script_Add\n call.i no_such_function argc=0\n.entry pfl_Object_objMain_Create_0\n");
    EXPECT_EQ(Run("-headless -output game_out.txt -debugoutput log.txt -game game.win"), 1) << err_;
    EXPECT_NE(ReadFile(folder_ / "game_out.txt").find("Error on load\nUnable to find function no_such_function\n"),
              std::string::npos)
        << ReadFile(folder_ / "game_out.txt");
    EXPECT_NE(log_.find("Failed to load the game"), std::string::npos) << log_;
}

TEST_F(RunnerBytecode, ARefusedContainerStopsWithItsLineAndStatusOne) {
    WriteGame(".entry pfl_Script_Add\n break 0\n.entry pfl_Object_objMain_Create_0\n");
    EXPECT_EQ(Run("-headless -debugoutput log.txt -game game.win"), 1) << err_;
    EXPECT_NE(log_.find("Bad game data: CODE entry 0 (pfl_Script_Add) has a breakpoint word,"), std::string::npos)
        << log_;
    EXPECT_NE(log_.find("Failed to load the game"), std::string::npos) << log_;
}

}  // namespace RunnerBytecodeTest
