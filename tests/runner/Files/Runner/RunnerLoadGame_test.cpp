// Locating the game: the embedded container, a game file with "options.ini"
// and the debug file beside it, a missing game, and the link record's names.

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "Files/Code/Code_LinkRecord.h"
#include "Files/Code/Code_Main.h"
#include "Files/Option/DebugData.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "LoaderFixture.h"
#include "WholeContainer.h"

namespace {

// Backs the container pointer in s_record, so it has static storage and stays in place while a
// test has the game loaded.
std::vector<uint8_t> s_embedded;
GameLinkRecord s_record;
std::string s_exePath;
std::vector<std::string> s_messages;
std::vector<int> s_exits;

// Copies s_record as it stands at the time of the call, so a test has to finish its changes before
// RunnerLoadGame asks for the record.
GameLinkRecord* FillRecord(GameLinkRecord* record) {
    *record = s_record;
    return record;
}

class RunnerLoadGameTest : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tessarin_load_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        s_record = GameLinkRecord{};
        s_embedded.clear();
        s_messages.clear();
        s_exits.clear();
        s_exePath = folder + "/bin/tessarin";
        GameData_SetLinkRecordProvider(FillRecord);
        g_GameDataServices.exePath = [] { return s_exePath.c_str(); };
        g_GameDataServices.showMessage = [](const char*, const char* text) { s_messages.push_back(text); };
        // Recording the code instead of exiting lets RunnerLoadGame return, so a test can check
        // both the exit code and the false result.
        g_GameDataServices.exitProcess = [](int code) { s_exits.push_back(code); };
    }
    void TearDown() override {
        // The loaded game and its paths are released before the folder they came from is deleted.
        LoaderTest::TearDown();
        Support_DeleteFolderTree(folder.c_str());
    }
    static void Write(const std::string& path, const void* data, size_t size) {
        File_MakeParentDirectory(path.c_str());
        FILE* file = fopen(path.c_str(), "wb");
        // A fatal assertion leaves only this helper; the calling test carries on and would fail
        // later on the missing file.
        ASSERT_NE(file, nullptr) << path;
        fwrite(data, 1, size, file);
        fclose(file);
    }
    static void Write(const std::string& path, const std::string& text) { Write(path, text.data(), text.size()); }
    void Embed(const std::vector<uint8_t>& bytes) {
        // The bytes are copied first and the pointer taken afterwards, since the assignment may
        // move the vector's storage.
        s_embedded = bytes;
        s_record.container = s_embedded.data();
        s_record.containerSize = static_cast<uint32_t>(s_embedded.size());
    }

    std::string folder;
};

// Both side files are found from the game's path alone: "options.ini" in the same folder, and the
// debug file by changing the extension of demo.win to .vxdebug.
TEST_F(RunnerLoadGameTest, GameFileWithOptionsIniAndDebugFileBesideIt) {
    const std::vector<uint8_t> bytes = WholeContainer();
    const std::string game = folder + "/games/demo.win";
    Write(game, bytes.data(), bytes.size());
    Write(folder + "/games/options.ini", "[DEFAULT]\nDebug=1\nTrace=1\n");
    ContainerBuilder debug;
    // The smallest useful debug file: one entry whose record has a count of 0 words. It is enough
    // to raise g_DebugInfo.count to 1.
    debug.Begin("DBGI").U32(1).Ref("r").Label("r").U32(0).End();
    const std::vector<uint8_t> debugBytes = debug.Finish();
    Write(folder + "/games/demo.vxdebug", debugBytes.data(), debugBytes.size());
    // Must be a copy from the memory manager, because the fixture's reset frees this pointer with
    // MemoryManager_Free.
    g_pRequestedGameFile = MEM_STRDUP(game.c_str());

    ASSERT_TRUE(RunnerLoadGame());
    // The filter also lets through the "!!!!No INI" and "FAILED" lines. As neither is in the
    // expected list, the comparison proves that they were not traced.
    EXPECT_EQ(trace.Only({"RunnerLoadGame", "Checking if INIFile", "!!!!No INI", "Reading File", "Loaded File",
                          "FAILED", "IFF wad found"}),
              (std::vector<std::string>{"RunnerLoadGame: " + game, "RunnerLoadGame() - " + game,
                                        "Checking if INIFile " + folder + "/games/options.ini Exists",
                                        "Reading File " + game,
                                        "Loaded File " + game + "(" + std::to_string(bytes.size()) + ")",
                                        "IFF wad found"}));
    EXPECT_STREQ(GameData_GetGameFilePath(), game.c_str());
    EXPECT_STREQ(g_pFirstGameFilePath, game.c_str());
    EXPECT_STREQ(g_pDebugDataPath, (folder + "/games/demo.vxdebug").c_str());
    ASSERT_NE(g_pOptionsIni, nullptr);
    EXPECT_TRUE(g_DebugMode);
    EXPECT_TRUE(g_TraceCode);
    EXPECT_EQ(g_DebugInfo.count, 1u);
    EXPECT_EQ(std::string(LoadSave_GetBundleFolder()), folder + "/games/");
    ASSERT_EQ(g_ContainerSize, bytes.size());
    EXPECT_EQ(memcmp(g_pContainerData, bytes.data(), bytes.size()), 0);

    // RunnerLoadGame finds and reads the game but does not process its chunks, so the header scan
    // and the full load follow as separate steps, in this order.
    ASSERT_TRUE(GameData_ScanHeaderChunks(g_pContainerData, g_ContainerSize));
    EXPECT_TRUE(LoadGameData());
    EXPECT_FALSE(trace.Has("Failed to load the game"));
}

TEST_F(RunnerLoadGameTest, TheEmbeddedContainerWinsOverAGameFile) {
    ContainerBuilder b;
    // The id marks this container, so the last check can tell which of the two games was loaded.
    AddHeader(b, HeaderFields{.gameId = 4242});
    AddStrings(b, HeaderStrings());
    Embed(b.Finish());
    const std::vector<uint8_t> other = WholeContainer();
    Write(folder + "/other.win", other.data(), other.size());
    g_pRequestedGameFile = MEM_STRDUP((folder + "/other.win").c_str());
    // With an embedded game the executable's path serves as the game path, so "options.ini" is
    // looked for beside the executable and not beside other.win.
    Write(folder + "/bin/options.ini", "[DEFAULT]\nTrace=1\n");

    ASSERT_TRUE(RunnerLoadGame());
    EXPECT_STREQ(GameData_GetGameFilePath(), s_exePath.c_str());
    EXPECT_TRUE(trace.Has("Checking if INIFile " + folder + "/bin/options.ini Exists"));
    EXPECT_TRUE(g_TraceCode);
    EXPECT_FALSE(trace.Has("RunnerLoadGame() - " + folder + "/other.win"));
    // A private, writable copy of the embedded block.
    ASSERT_EQ(g_ContainerSize, s_embedded.size());
    EXPECT_NE(g_pContainerData, s_embedded.data());
    ASSERT_TRUE(GameData_ScanHeaderChunks(g_pContainerData, g_ContainerSize));
    EXPECT_EQ(g_GameId, 4242);
}

TEST_F(RunnerLoadGameTest, WindowsStylePathDerivesBothSidePaths) {
    // No such file is needed, as only the text of the path matters. The folder is cut at the last
    // backslash and "/options.ini" added, while the debug path keeps its backslashes and changes
    // only the extension.
    g_pRequestedGameFile = MEM_STRDUP("C:\\games\\demo.win");
    EXPECT_FALSE(RunnerLoadGame());
    EXPECT_TRUE(trace.Has("Checking if INIFile C:\\games/options.ini Exists"));
    EXPECT_TRUE(trace.Has("!!!!No INI File C:\\games/options.ini"));
    EXPECT_STREQ(g_pDebugDataPath, "C:\\games\\demo.vxdebug");
    EXPECT_TRUE(trace.Has("FAILED to load File C:\\games\\demo.win"));
    EXPECT_EQ(s_messages, (std::vector<std::string>{"Unable to find game!!: C:\\games\\demo.win"}));
    EXPECT_EQ(s_exits, (std::vector<int>{1}));
}

TEST_F(RunnerLoadGameTest, NoGameWithAGameToReturnToStopsStartUpCleanly) {
    g_pRequestedGameFile = MEM_STRDUP((folder + "/missing.win").c_str());
    // A game to return to changes the outcome: the message is still shown, but instead of exiting
    // with code 1 the runner sets the end-game room change.
    g_pExitGameFile = MEM_STRDUP((folder + "/caller.win").c_str());
    EXPECT_FALSE(RunnerLoadGame());
    EXPECT_TRUE(s_exits.empty());
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeEndGame);
    EXPECT_EQ(s_messages.size(), 1u);
    // What start-up does next must not read anything.
    EXPECT_FALSE(GameData_ScanHeaderChunks(g_pContainerData, g_ContainerSize));
    EXPECT_FALSE(LoadGameData());
    EXPECT_EQ(trace.Lines().back(), "Failed to load the game");
}

TEST_F(RunnerLoadGameTest, NoPathAskTheUserAndCancellingExits) {
    EXPECT_FALSE(RunnerLoadGame());  // no dialog on this platform: cancelled
    EXPECT_EQ(s_exits, (std::vector<int>{1}));
    // Cancelling is the user's own choice, so it exits without the "Unable to find game" message
    // that a wrong path produces.
    EXPECT_TRUE(s_messages.empty());

    s_exits.clear();
    // Static so that the hook can use it without a capture. It is assigned on its own line because
    // a static initialiser would run just once, and the folder changes with each test.
    static std::string s_chosen;
    s_chosen = folder + "/chosen.win";
    const std::vector<uint8_t> bytes = WholeContainer();
    Write(s_chosen, bytes.data(), bytes.size());
    g_GameDataServices.chooseGameFile = [] { return MEM_STRDUP(s_chosen.c_str()); };
    // Runs in the same test without a reset, so it also shows that a cancelled attempt leaves
    // nothing behind that blocks the next one.
    EXPECT_TRUE(RunnerLoadGame());
    EXPECT_TRUE(trace.Has("RunnerLoadGame() - " + s_chosen));
    EXPECT_STREQ(GameData_GetGameFilePath(), s_chosen.c_str());
    EXPECT_TRUE(s_exits.empty());
}

// --- link record ------------------------------------------------------------------------------

bool ReadNothing(CInstance*, int32_t, ScriptValue*) { return true; }
// Both stubs exist to be registered under a name; the test checks the ids given to names, not the
// calls.
void DoNothing(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

TEST_F(RunnerLoadGameTest, LinkRecordNamesResolveAfterTheFullPass) {
    // Ids follow the order of registration within each table: x gets 0 and image_alpha 1, and
    // likewise draw_text 0 and ds_grid_clear 1.
    Variable_BuiltIn_Add("x", ReadNothing, nullptr);
    Variable_BuiltIn_Add("image_alpha", ReadNothing, nullptr);
    Code_Function_Add("draw_text", DoNothing, 3, false);
    Code_Function_Add("ds_grid_clear", DoNothing, 2, false);

    NameRef vx{"x", 0}, valpha{"image_alpha", 0}, vmine{"BoardInstArr", 0}, vmine2{"_Player", 0};
    // The list carries no count and ends at the null pointer. Built-in names and the game's own
    // names are mixed on purpose, to show that each is resolved by name and not by position.
    NameRef* variables[] = {&vx, &vmine, &valpha, &vmine2, nullptr};
    NameRef bgrid{"ds_grid_clear", 0}, bmissing{"no_such_builtin", 0};
    NameRef* builtins[] = {&bgrid, &bmissing, nullptr};
    CodeTableEntry code[] = {{"pfl_Script_MainCreate", nullptr}, {"pfl_Object_ObjMain_Create_0", nullptr}};
    Embed(WholeContainer());
    s_record.globalVariableCount = 199;
    s_record.instanceVariableCount = 289;
    s_record.codeEntryCount = 2;
    s_record.variableRefs = variables;
    s_record.builtinRefs = builtins;
    s_record.codeTable = code;

    ASSERT_TRUE(RunnerLoadGame());
    EXPECT_EQ(g_CodeEntryCount, 2);
    EXPECT_EQ(g_pGameLinkRecord, GameData_GetLinkRecord());
    EXPECT_EQ(GameLink_CodeEntryCount(), 2);
    ASSERT_TRUE(GameData_ScanHeaderChunks(g_pContainerData, g_ContainerSize));
    EXPECT_EQ(vx.id, 0);  // nothing resolved before the full pass
    EXPECT_EQ(vmine.id, 0);
    ConsoleLines output;
    tagIConsole* const previousOutput = OutputConsole;
    OutputConsole = &output;
    const bool loaded = LoadGameData();
    // Restored before the assertion, because a failed ASSERT returns at once and would leave the
    // global pointing at a destroyed local.
    OutputConsole = previousOutput;
    ASSERT_TRUE(loaded);
    // A built-in left at -1 would index outside the built-in table: it is named in the log.
    EXPECT_EQ(output.Lines(), std::vector<std::string>{"Unknown built-in function no_such_builtin"});

    EXPECT_EQ(vx.id, 0);
    EXPECT_EQ(valpha.id, 1);
    // The game's own variables get distinct ids from kVariableIdSlotBase upwards, while built-ins
    // stay below kVariableBuiltinLimit, so an id's range tells the two kinds apart.
    EXPECT_GE(vmine.id, kVariableIdSlotBase);
    EXPECT_GE(vmine2.id, kVariableIdSlotBase);
    EXPECT_NE(vmine.id, vmine2.id);
    EXPECT_LT(valpha.id, kVariableBuiltinLimit);
    EXPECT_EQ(bgrid.id, 1);
    // An unknown built-in is marked with -1 and logged, but it does not make the load fail.
    EXPECT_EQ(bmissing.id, -1);
    // The global object holds the larger slot count.
    ASSERT_NE(g_pGlobalObject, nullptr);
    EXPECT_EQ(g_pGlobalObject->m_SlotCount, 289);
    EXPECT_EQ(g_GlobalVariableCount, 199);
    EXPECT_EQ(g_InstanceVariableCount, 289);
    // Wrapping one side in std::string compares the characters; two char pointers would be
    // compared by address.
    EXPECT_EQ(GameData_GetLinkRecord()->codeTable[1].name, std::string("pfl_Object_ObjMain_Create_0"));

    // Unloading must also drop the link record, which points at arrays local to this test. The
    // fixture's reset then runs on a game that is already unloaded.
    UnloadGameData();
    EXPECT_EQ(GameData_GetLinkRecord(), nullptr);
    EXPECT_EQ(g_pGameLinkRecord, nullptr);
    EXPECT_EQ(g_pContainerData, nullptr);
}

TEST_F(RunnerLoadGameTest, EmptyAndAbsentReferenceListsResolveNothing) {
    // A list that starts with its terminator and a null list both mean "no references", and
    // neither may stop the load.
    NameRef* none[] = {nullptr};
    Embed(WholeContainer());
    s_record.variableRefs = none;
    s_record.builtinRefs = nullptr;
    ASSERT_TRUE(RunnerLoadGame());
    ASSERT_TRUE(GameData_ScanHeaderChunks(g_pContainerData, g_ContainerSize));
    EXPECT_TRUE(LoadGameData());
    // The record's variable counts are left at 0, so the global object is still created but has no
    // slots.
    EXPECT_EQ(g_pGlobalObject->m_SlotCount, 0);
}

}  // namespace
