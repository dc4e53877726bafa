// Games with extension packages, run as programs: the test game calls the
// test extension from its compiled code; bytecode games link their code's
// calls of package functions and run them, stop at a missing initialisation function,
// and are refused for a damaged EXTN chunk.

#include <filesystem>

#include "BytecodeGame.h"
#include "RunnerExecutable.h"

namespace {

// A package whose one library file is the test extension, with the given
// initialisation and finalisation names.
std::string ExtensionManifest(const std::string& init, const std::string& final) {
    return BytecodeManifest(
        15, ", \"builtins\": [\"show_debug_message\"], \"extensions\": [{\"name\": \"Tools\", \"files\": [{\"file\": "
            "\"testext.dll\", \"kind\": 1, \"init\": \"" +
                init + "\", \"final\": \"" + final +
                "\", \"functions\": ["
                "{\"name\": \"ext_add\", \"external\": \"testext_add\", \"id\": 0, \"arguments\": [0, 0]},"
                "{\"name\": \"ext_init\", \"external\": \"testext_init\", \"id\": 1},"
                "{\"name\": \"ext_final\", \"external\": \"testext_final\", \"id\": 2}]}]}]",
        ", \"creation_code\": true");
}

// The Create event shows what ext_add(2, 3) answers; the room's creation
// code (the game's third code) ends the headless run.
const std::string kCallsTheExtension = EmptyRoomCreationCode("rmMain", 2) + R"(
.entry pfl_Script_Add
    push.d 0
    conv.d.v
    ret.v
.entry pfl_Object_objMain_Create_0
    push.d 3
    conv.d.v
    push.d 2
    conv.d.v
    call.i ext_add argc=2
    call.i show_debug_message argc=1
    popz.v
)";

class RunnerExtension : public RunnerExecutable {
protected:
    void SetUp() override {
        RunnerExecutable::SetUp();
        fs::copy_file(TESTEXT_LIBRARY, folder_ / "testext.so");
    }
    void WriteGame(const std::string& manifest) {
        WriterOutput out;
        std::string error;
        ASSERT_TRUE(BuildBytecodeGame(manifest, kCallsTheExtension, &out, &error)) << error;
        container_ = out.container;
        Write("game.win", container_);
    }
    std::vector<uint8_t> container_;
};

TEST_F(RunnerExtension, TheCodesCallOfAPackageFunctionRunsAndTheStartFunctionsRun) {
    WriteGame(ExtensionManifest("ext_init", "ext_final"));
    EXPECT_EQ(Run("-headless -output game_out.txt -debugoutput log.txt -game game.win"), 0) << err_ << log_;
    const std::string output = ReadFile(folder_ / "game_out.txt") + log_;
    EXPECT_NE(ReadFile(folder_ / "game_out.txt").find("5\n"), std::string::npos)
        << "the interpreted Create event shows ext_add(2, 3)\n" << output;
    EXPECT_EQ(output.find("Unable to find function ext_add"), std::string::npos) << output;
    EXPECT_EQ(output.find("Could not locate"), std::string::npos) << output;
    EXPECT_EQ(output.find("LoadLibraryA failed"), std::string::npos) << output;
}

TEST_F(RunnerExtension, AMissingInitialisationFunctionEndsTheStartWithItsError) {
    WriteGame(ExtensionManifest("ext_gone", ""));
    const int status = Run("-headless -output game_out.txt -debugoutput log.txt -game game.win");
    EXPECT_NE(status, 0) << log_;
    EXPECT_LT(status, 128) << "an orderly exit, not a signal";
    const std::string output = ReadFile(folder_ / "game_out.txt") + log_;
    EXPECT_NE(output.find("Could not locate initialization function ext_gone"), std::string::npos) << output;
}

TEST_F(RunnerExtension, ADamagedChunkIsRefusedAndAMissingLibraryOnlyUnbinds) {
    struct Case {
        const char* what;
        uint32_t wordOffset;  // in the EXTN body; UINT32_MAX: no change
        uint32_t value;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"a package count past the chunk", 0, 0x10000, 1, "Bad game data: EXTN"},
        {"a package offset past the container", 4, 0x7FFFFFF0, 1, "Bad game data: EXTN"},
        {"the library gone", UINT32_MAX, 0, 0, "LoadLibraryA failed with error code 126"},
    };
    for (const Case& c : cases) {
        WriteGame(ExtensionManifest("", ""));
        const ChunkSpan extn = FindChunk(container_, "EXTN");
        ASSERT_GT(extn.length, 8u);
        if (c.wordOffset != UINT32_MAX) ContainerPutU32(container_, extn.offset + c.wordOffset, c.value);
        Write("game.win", container_);
        if (c.wordOffset == UINT32_MAX) fs::remove(folder_ / "testext.so");
        EXPECT_EQ(Run("-headless -output game_out.txt -debugoutput log.txt -game game.win"), c.status)
            << c.what << err_;
        const std::string output = ReadFile(folder_ / "game_out.txt") + log_;
        EXPECT_NE(output.find(c.line), std::string::npos) << c.what << "\n" << output;
        fs::remove(folder_ / "log.txt");
        fs::remove(folder_ / "game_out.txt");
    }
}

// The test game's own runner, beside the test extension: compiled code calls
// the package's functions by id; the script named like the second file's
// initialisation function runs in its place.
TEST_F(RunnerExtension, TheTestGameCallsThePackageByIdFromCompiledCodeAndTheScriptOfTheSameNameWins) {
    const std::string command = "cd '" + folder_.string() + "' && env -u DISPLAY XDG_DATA_HOME=data timeout -k 5 60 '" +
                                TESTGAME_RUNNER + "' -headless -debugoutput log.txt >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    const std::string log = ReadFile(folder_ / "log.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << log;
    for (const char* line : {"testext add 5\n", "testext greet Hello, Tess\n", "testext inits 1\n",
                             "testext init script runs 1\n", "testext far 42\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

}  // namespace
