/*
 * Finds a game's container, holds it in memory and walks its chunks twice, sharing the results
 * through globals. RunnerLoadGame settles the path and fills g_pContainerData; the first pass then
 * notes where the code, string and variable tables lie, and the full pass hands the chunks to
 * their readers. Both passes set g_pContainerBase and g_pContainerEnd first, and the helpers reach
 * the bytes through CurrentContainer. A failed check returns false up the chain and ends the load.
 * Unloading only retires the block; the next RunnerLoadGame or GameData_Shutdown frees it.
 */
#include "Files/Runner/GameData_Load.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Files/Base/IniFile.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Value.h"
#include "Files/Code/Code_Variable.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Option/DebugData.h"
#include "Files/Option/Option.h"
#include "Files/Option/OptionsIni.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_LinkRecord.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/MessageBoxM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

// This pointer owns the block, while g_pContainerBase and g_pContainerEnd only mark the range a
// pass reads and are not freed through.
uint8_t* g_pContainerData = nullptr;
uint32_t g_ContainerSize = 0;
uint8_t* g_pContainerBase = nullptr;
uint8_t* g_pContainerEnd = nullptr;
IniFile* g_pOptionsIni = nullptr;
char* g_pOptionsIniPath = nullptr;
char* g_pDebugDataPath = nullptr;
char* g_pFirstGameFilePath = nullptr;
int32_t g_CodeEntryCount = 0;
bool g_ContainerHasCode = false;
uint8_t* g_pCodeOffsets = nullptr;
uint8_t* g_pStringOffsets = nullptr;
uint32_t g_StringCount = 0;
uint8_t* g_pVariBody = nullptr;
uint32_t g_VariWordCount = 0;

namespace {

// Longer messages are cut by snprintf, so a very long path loses its tail but cannot overrun the
// buffer.
constexpr size_t kMessageSize = 1024;

// GameFilePath: the path the loader settled on (published as g_pGameFilePath).
char* s_pGameFilePath = nullptr;
// Owned here and rebuilt by each RunnerLoadGame; g_pGameLinkRecord is a second pointer to the same
// block, so both must be cleared together.
GameLinkRecord* s_pLinkRecord = nullptr;
GameLinkRecordProvider s_linkRecordProvider = nullptr;
// A container block that UnloadGameData let go of: assets may still point into it.
uint8_t* s_pRetiredContainer = nullptr;

// --- platform defaults ----------------------------------------------------------------

const char* ExePath() {
    // An installed hook is asked on each call; the cached path below serves only the default.
    if (g_GameDataServices.exePath != nullptr) return g_GameDataServices.exePath();
    static char path[PATH_MAX + 1];
    if (path[0] == '\0') {
        // readlink writes no terminator and returns -1 on failure. The extra byte in the buffer
        // leaves room for the terminator, and a failure leaves the path empty, so the next call
        // tries again.
        const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
        path[length > 0 ? length : 0] = '\0';
    }
    return path;
}

void ShowMessage(const char* text) {
    // The display name can still be null here, because RunnerLoadGame may report an error before
    // any header has been read.
    const char* caption = g_pGameDisplayName != nullptr ? g_pGameDisplayName : "";
    if (g_GameDataServices.showMessage != nullptr) g_GameDataServices.showMessage(caption, text);
    else Platform_MessageBox(caption, text);
}

void ExitProcess(int code) {
    if (g_GameDataServices.exitProcess != nullptr) g_GameDataServices.exitProcess(code);
    else std::exit(code);
}

// No game: end this one when another game waits for it, else leave the process.
void StopWithoutGame() {
    // Game_End or an exit hook may come back, so callers still return false after this.
    if (g_pExitGameFile != nullptr || g_GameReturnPending) Game_End();
    else ExitProcess(kExitNoGame);
}

// No game named, none beside the runner, and no dialog to ask with: say where
// the runner looked and how to name a game, where a person starting it from a
// terminal (or a script) sees it.
void ReportNoGame() {
    std::string looked = ExePath();
    // Swaps the executable's name for the default game file: "/opt/demo/runner" becomes
    // "/opt/demo/data.win". Without a slash only the bare file name is shown.
    const size_t cut = looked.rfind('/');
    looked = (cut != std::string::npos ? looked.substr(0, cut + 1) : std::string()) + kDefaultGameFileName;
    char message[kMessageSize];
    snprintf(message, sizeof message, "Unable to find game!!: %s", looked.c_str());
    std::fprintf(stderr, "%s\nName a game with -game <file>, or put %s beside the runner.\n", message,
                 kDefaultGameFileName);
    std::fflush(stderr);
}

// Copies the new path before freeing the old one, so the argument may point into the current path.
// Passing the current pointer itself is a no-op, and null clears both the path and its published
// alias g_pGameFilePath.
void SetGameFilePath(const char* path) {
    if (path == s_pGameFilePath) return;
    char* copy = path != nullptr ? MEM_STRDUP(path) : nullptr;
    MemoryManager_Free(s_pGameFilePath);
    s_pGameFilePath = copy;
    g_pGameFilePath = s_pGameFilePath;
}

// The game file's folder becomes the bundle; working_directory is derived from
// the first path only.
void SettleGameFolder() {
    // The null name and false flag stand in until FirstPassHeader knows the save folder and calls
    // this again with them.
    LoadSave_SetGame(nullptr, false, s_pGameFilePath);
    Variable_BuiltIn_InitWorkingDirectory();
}

// The text is a std::string of its own, so freeing the old holder first cannot destroy the source.
void ReplaceText(char** holder, const std::string& text) {
    MemoryManager_Free(*holder);
    *holder = MEM_STRDUP(text.c_str());
}

// Gives an empty string for a null path, so callers can print it or build a std::string from it
// without a check.
const char* GamePathText() { return s_pGameFilePath != nullptr ? s_pGameFilePath : ""; }

// --- beside the game file ---------------------------------------------------------------

void OpenOptionsIni() {
    delete g_pOptionsIni;  // a restart must not keep the previous game's file
    g_pOptionsIni = nullptr;
    const std::string game = GamePathText();
    // The last slash decides the folder, with a backslash tried only when there is no slash.
    // "/games/demo/data.win" gives "/games/demo/options.ini"; a bare file name has no folder here,
    // and no options are read.
    size_t cut = game.rfind('/');
    if (cut == std::string::npos) cut = game.rfind('\\');
    if (cut == std::string::npos) return;
    ReplaceText(&g_pOptionsIniPath, game.substr(0, cut) + "/options.ini");
    TraceConsole->Output("Checking if INIFile %s Exists\n", g_pOptionsIniPath);
    if (!Support_FileExists(g_pOptionsIniPath)) {
        TraceConsole->Output("!!!!No INI File %s\n", g_pOptionsIniPath);
        return;
    }
    size_t size = 0;
    uint8_t* bytes = LoadSave_ReadWholeFile(g_pOptionsIniPath, &size, kIniFileReadLimit);
    if (bytes == nullptr) return;
    // The std::string adds the terminator that OpenFromString needs, since the file's bytes come
    // with a length. Parsing sees the text only up to the first NUL byte.
    std::string text(reinterpret_cast<const char*>(bytes), size);
    MemoryManager_Free(bytes);
    g_pOptionsIni = new IniFile();
    g_pOptionsIni->OpenFromString(text.c_str());
    // The hook sees the file before OptionsIni_Read does. The IniFile stays open afterwards and is
    // deleted by the next OpenOptionsIni or by GameData_Shutdown.
    if (g_GameDataServices.readVirtualButtonsIni != nullptr) g_GameDataServices.readVirtualButtonsIni(g_pOptionsIni);
    OptionsIni_Read(g_pOptionsIni);
}

void ReadDebugFile() {
    const std::string game = GamePathText();
    // Replaces the extension: "/games/demo/data.win" gives "/games/demo/data.vxdebug". For an
    // embedded container the path is the executable's, so without any dot in it no debug file is
    // looked for.
    const size_t dot = game.rfind('.');
    if (dot == std::string::npos) return;
    ReplaceText(&g_pDebugDataPath, game.substr(0, dot) + ".vxdebug");
    if (!LoadSave_BundleFileExists(g_pDebugDataPath)) return;
    size_t size = 0;
    uint8_t* data = LoadSave_ReadBundleFile(g_pDebugDataPath, &size, UINT32_MAX);
    if (data == nullptr) return;
    DebugData_Load(data, static_cast<uint32_t>(size));
}

// --- the container ---------------------------------------------------------------------

void ReleaseContainer() {
    // Frees both the current block and the retired one, so nothing may follow a pointer into
    // either afterwards.
    MemoryManager_Free(g_pContainerData);
    g_pContainerData = nullptr;
    g_ContainerSize = 0;
    MemoryManager_Free(s_pRetiredContainer);
    s_pRetiredContainer = nullptr;
}

// The embedded container, copied into a writable block of our own.
void TakeEmbeddedContainer(const GameLinkRecord& record) {
    // A size of zero leaves g_pContainerData null, which RunnerLoadGame then reports as a missing
    // game.
    if (record.containerSize == 0) return;
    g_pContainerData = static_cast<uint8_t*>(MemoryManager_Alloc(record.containerSize, __FILE__, __LINE__, false));
    // The copy is what readers modify; the record's own bytes stay as they were, so a later load
    // can start from them again.
    memcpy(g_pContainerData, record.container, record.containerSize);
    g_ContainerSize = record.containerSize;
}

void ReadGameFile(bool fromSaveArea) {
    size_t size = 0;
    // The container's offsets are 32 bits: a larger file is refused unread (the reader says so).
    uint8_t* data = fromSaveArea ? LoadSave_ReadSaveFile(GamePathText(), &size, UINT32_MAX)
                                 : LoadSave_ReadBundleFile(GamePathText(), &size, UINT32_MAX);
    // Leaves g_pContainerData null on failure; RunnerLoadGame tests that pointer and shows the
    // message.
    if (data == nullptr) {
        TraceConsole->Output("FAILED to load File %s\n", GamePathText());
        return;
    }
    g_pContainerData = data;
    // The cast loses nothing, because the read was limited to UINT32_MAX bytes.
    g_ContainerSize = static_cast<uint32_t>(size);
    TraceConsole->Output("Loaded File %s(%d)\n", GamePathText(), static_cast<int32_t>(size));
}

// Builds the view from the pointers of the current pass. Without a base it is empty with null
// data, which CheckFraming turns into a refusal.
ByteView CurrentContainer() {
    if (g_pContainerBase == nullptr || g_pContainerEnd < g_pContainerBase) return ByteView{};
    return ByteView{g_pContainerBase, static_cast<uint64_t>(g_pContainerEnd - g_pContainerBase)};
}

// Returns false in every case, so a check can log its reason and fail in one return statement.
bool Refuse(const char* why) {
    TraceConsole->Output("Bad game data: %s\n", why);
    return false;
}

bool CheckFraming(const ByteView& container) {
    if (container.data == nullptr) return Refuse("there is no game data");
    if (GameData_FramingMatches(container)) return true;
    // The length is read again only for the log. It stays 0 when the block is too short to hold
    // the word at offset 4.
    uint32_t length = 0;
    container.ReadU32(4, &length);
    TraceConsole->Output("Bad game data: FORM length %u does not match the size %llu\n", length,
                         static_cast<unsigned long long>(container.size));
    return false;
}

// --- first pass ----------------------------------------------------------------------------

bool FirstPassHeader(const ChunkInfo& chunk) {
    // Must run before the VARI chunk is read and before anything is saved: it sets the bytecode
    // layout, names the save folder and lets the built-ins register. A header that cannot be read
    // returns before any of that happens.
    TraceConsole->Output("Get Header Information\n");
    if (!GameHeader_ReadFirstPass(chunk.body.data, static_cast<uint32_t>(chunk.body.size))) return false;
    g_GameDataVersion = 800;
    g_CodeChunk.currentFormat = g_BytecodeLayout15;  // the VARI reader behind it needs the layout
    LoadSave_SetGame(g_pGameSaveFolderName, (g_HeaderFlags & kHeaderFlagRoamingSave) != 0, s_pGameFilePath);
    LoadSave_SweepStaleTemporaries();  // the save area is known, and nothing has been written to it yet
    TraceConsole->Output("InitPFLFunctions\n");
    if (g_GameDataServices.registerBuiltins != nullptr) g_GameDataServices.registerBuiltins();
    return true;
}

bool FirstPassCode(const ChunkInfo& chunk) {
    TraceConsole->Output("Code_Load()\n");
    uint32_t count = 0;
    // The count is kept in signed 32-bit fields, so one above INT32_MAX is refused here instead of
    // turning negative.
    if (!GameData_CheckOffsetTable(CurrentContainer(), chunk.body, 1, &count) || count > INT32_MAX)
        return Refuse("CODE has an entry outside the game data");
    g_ContainerHasCode = true;
    // Replaces the count that RunnerLoadGame took from the link record.
    g_CodeEntryCount = static_cast<int32_t>(count);
    // Skips the count word, so entry i of the table lies at g_pCodeOffsets + 4 * i.
    g_pCodeOffsets = chunk.body.data + 4;
    // The code entries read their bytecode through this; the layout flag follows the header.
    g_CodeChunk.body = chunk.body.data;
    g_CodeChunk.bodyLength = static_cast<int64_t>(chunk.body.size);
    g_CodeChunk.count = static_cast<int32_t>(count);
    return true;
}

bool FirstPassStrings(const ChunkInfo& chunk) {
    TraceConsole->Output("ID_STRG\n");
    const ByteView container = CurrentContainer();
    uint32_t count = 0;
    // A record size of 4 proves that the length word of each string is inside the container; the
    // loop below then checks the text itself.
    if (!GameData_CheckOffsetTable(container, chunk.body, 4, &count))
        return Refuse("STRG has a string outside the game data");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        const char* text = nullptr;
        // The result needs no test, since GameData_CheckOffsetTable has already shown that all
        // count entries lie inside the body.
        chunk.body.ReadU32(4 + static_cast<uint64_t>(i) * 4, &offset);
        // Each entry is {u32 byte length, text, NUL}: the text must end inside the container.
        if (offset != 0 && (offset > UINT32_MAX - 4 || !GameData_ReadString(container, offset + 4, &text)))
            return Refuse("STRG has an unterminated string");
    }
    // Published only after every entry has passed, so users of the table can follow its offsets
    // without checking again.
    g_pStringOffsets = chunk.body.data + 4;
    g_StringCount = count;
    g_CodeChunk.strings = g_pStringOffsets;  // push.s operands index it
    g_CodeChunk.stringCount = count;
    return true;
}

bool FirstPassVariables(const ChunkInfo& chunk) {
    TraceConsole->Output("VARI_Load()\n");
    // The body is published only once the reader has accepted it.
    if (!GameData_ReadFirstPassVari(chunk)) return false;
    g_pVariBody = chunk.body.data;
    // Whole words only: a body of 50 bytes counts as 12 words.
    g_VariWordCount = static_cast<uint32_t>(chunk.body.size / 4);
    return true;
}

// --- full pass -----------------------------------------------------------------------------

void ResetAssetTables() {
    TraceConsole->Output("initialise everything!\n");
    // Runs in the order of the GameDataReset enum, whatever order the hooks were installed in;
    // tables without a hook are skipped.
    for (int32_t i = 0; i < GAMEDATA_RESET_COUNT; ++i)
        if (g_GameDataServices.resets[i] != nullptr) g_GameDataServices.resets[i]();
    // Defaults go in before any chunk is read, so what a chunk sets later is not overwritten.
    Option_SetDefaults();
    GameData_ForgetKeptChunks();
    TexturePage_Reset();
}

// UnknownChunk still lets the rest of the full pass run but makes it return false at the end;
// Refused ends it at once.
enum class FullPass { Read, UnknownChunk, Refused };

// Every chunk to its reader: an unknown tag fails the load and the walk goes
// on; a chunk its reader refuses ends the walk.
FullPass ReadEveryChunk(const ByteView& container) {
    FullPass result = FullPass::Read;
    // Chunks start after the 4-byte "FORM" tag and the 4-byte length.
    uint64_t position = 8;
    ChunkInfo chunk{};
    for (;;) {
        const ChunkWalk step = GameData_NextChunk(container, &position, &chunk, "game data");
        if (step == ChunkWalk::End) return result;
        if (step == ChunkWalk::Malformed) return FullPass::Refused;
        const ChunkTagText tag = GameData_TagText(chunk.tag);
        TraceConsole->Output("Process Chunk: %s   %d\n", tag.text, static_cast<int32_t>(chunk.body.size));
        // Empty chunks never reach a reader, so an unknown tag with no body does not fail the
        // load.
        if (chunk.body.size == 0) continue;
        // Called before the dispatch, so that what the reader does is counted under this chunk's
        // tag.
        GameData_BudgetChunk(chunk.tag);
        switch (GameData_DispatchChunk(chunk)) {
            case ChunkDispatch::Read:
            case ChunkDispatch::Ignored:
                break;
            case ChunkDispatch::Unknown:
                TraceConsole->Output("unknown Chunk %s:%d\n", tag.text, static_cast<int32_t>(chunk.tag));
                // Remembered rather than returned, so one walk logs every unknown tag it meets.
                result = FullPass::UnknownChunk;
                break;
            case ChunkDispatch::Malformed:
                return FullPass::Refused;
        }
    }
}

// Every entry of the room order must name a room of the table: the game would
// otherwise start, or go on, into a room it does not have.
bool RoomOrderNamesRooms() {
    if (g_GameDataServices.roomExists == nullptr) return true;
    // Runs after the walk because the room order and the room table come from separate data and
    // both must be complete.
    for (int32_t i = 0; i < g_RoomOrderCount; ++i) {
        if (g_GameDataServices.roomExists(g_pRoomOrder[i])) continue;
        TraceConsole->Output("Bad game data: the room order names room %d, which the game does not have\n",
                             g_pRoomOrder[i]);
        return false;
    }
    return true;
}

void CreateGlobalObject() {
    // An existing global object is kept, so a second full pass does not replace it.
    if (g_pGlobalObject != nullptr) return;
    if (s_pLinkRecord != nullptr) {
        // Counts from the link record win only when positive; zero keeps the value already set.
        if (s_pLinkRecord->globalVariableCount > 0) g_GlobalVariableCount = s_pLinkRecord->globalVariableCount;
        if (s_pLinkRecord->instanceVariableCount > 0) g_InstanceVariableCount = s_pLinkRecord->instanceVariableCount;
    }
    // Sized for the larger of the two counts: 120 instance variables and 300 global ones ask for
    // 300 slots.
    g_pGlobalObject = VxObjectBase_Alloc(std::max(g_InstanceVariableCount, g_GlobalVariableCount), VALUE_UNSET);
}

}  // namespace

// --- link record --------------------------------------------------------------------------

void GameData_SetLinkRecordProvider(GameLinkRecordProvider provider) { s_linkRecordProvider = provider; }

// Null before the first RunnerLoadGame and again after UnloadGameData, which frees the record; do
// not keep the pointer across either call.
GameLinkRecord* GameData_GetLinkRecord() { return s_pLinkRecord; }

// Shows the block given to the latest pass. It still answers after UnloadGameData, because the
// retired block stays allocated, and is empty after GameData_Shutdown.
ByteView GameData_Container() { return CurrentContainer(); }

// --- locating the game ----------------------------------------------------------------------

bool RunnerLoadGame() {
    // Tries the sources in order: embedded container, requested file, chosen file. What belongs to
    // the previous game is released first, then the path is settled, since the options, the debug
    // file and the container are all found through it.
    SetGameFilePath(g_pRequestedGameFile);
    TraceConsole->Output("RunnerLoadGame: %s\n", GamePathText());
    ReleaseContainer();
    DebugData_Free();
    MemoryManager_Free(s_pLinkRecord);
    s_pLinkRecord = static_cast<GameLinkRecord*>(MEM_ALLOC(sizeof(GameLinkRecord)));
    // The provider must be set before this call, as the record is filled only here.
    if (s_linkRecordProvider != nullptr) s_linkRecordProvider(s_pLinkRecord);
    g_pGameLinkRecord = s_pLinkRecord;  // the code entries take their functions from its table
    g_CodeEntryCount = s_pLinkRecord->codeEntryCount;

    const bool embedded = s_pLinkRecord->container != nullptr;
    bool fromSaveArea = false;
    if (embedded) {
        SetGameFilePath(ExePath());
    } else if (s_pGameFilePath != nullptr && s_pGameFilePath[0] != '\0') {
        // The bundle folder has to be set from the requested path before the lookups below; it is
        // settled again further down once the path is resolved.
        SettleGameFolder();
        const std::string requested = s_pGameFilePath;
        // Room for the bundle folder, the name and PATH_MAX more. The buffer is cut to the real
        // text length after the resolver has written into it.
        std::string resolved(requested.size() + strlen(LoadSave_GetBundleFolder()) + PATH_MAX, '\0');
        if (LoadSave_BundleFileExists(requested.c_str())) {
            LoadSave_ResolveBundlePath(resolved.data(), resolved.size(), requested.c_str());
        } else {
            LoadSave_ResolveSavePath(resolved.data(), resolved.size(), requested.c_str());
            // Remembers which area the path was resolved in, so that ReadGameFile uses the
            // matching reader.
            fromSaveArea = true;
        }
        resolved.resize(strlen(resolved.c_str()));
        TraceConsole->Output("RunnerLoadGame() - %s\n", resolved.c_str());
        if (!resolved.empty()) SetGameFilePath(resolved.c_str());
    } else if (g_GameDataServices.chooseGameFile == nullptr) {
        ReportNoGame();
        StopWithoutGame();
        return false;
    } else {
        char* chosen = g_GameDataServices.chooseGameFile();
        if (chosen == nullptr) {  // the user cancelled
            StopWithoutGame();
            return false;
        }
        TraceConsole->Output("RunnerLoadGame() - %s\n", chosen);
        SetGameFilePath(chosen);
        // The chosen text belongs to this function; SetGameFilePath has made its own copy by now.
        MemoryManager_Free(chosen);
    }
    SettleGameFolder();

    OpenOptionsIni();
    ReadDebugFile();

    TraceConsole->Output("Reading File %s\n", GamePathText());
    if (embedded) TakeEmbeddedContainer(*s_pLinkRecord);
    else ReadGameFile(fromSaveArea);

    // Affects only the log; framing is checked when a pass starts. The size test keeps memcmp
    // inside a very short file.
    if (g_pContainerData != nullptr && g_ContainerSize >= 4 &&
        (memcmp(g_pContainerData, "FORM", 4) == 0 || memcmp(g_pContainerData, "MROF", 4) == 0))
        TraceConsole->Output("IFF wad found\n");

    if (g_pContainerData == nullptr) {
        char message[kMessageSize];
        snprintf(message, sizeof message, "Unable to find game!!: %s", GamePathText());
        ShowMessage(message);
        StopWithoutGame();
        return false;
    }
    // Set once and kept across later loads, until GameData_Shutdown clears it.
    if (g_pFirstGameFilePath == nullptr) g_pFirstGameFilePath = MEM_STRDUP(GamePathText());
    return true;
}

// --- first pass ----------------------------------------------------------------------------

namespace {

// Clears what an earlier scan left, then walks the chunks and picks out the header, CODE, STRG and
// VARI. Other chunks are passed over here and wait for the full pass. Framing and layout are
// checked before the reset, so a container refused there leaves the previous results in place.
bool ScanHeaderChunks(uint8_t* data, uint32_t size) {
    g_pContainerBase = data;
    g_pContainerEnd = data != nullptr ? data + size : nullptr;
    const ByteView container = CurrentContainer();
    if (!CheckFraming(container) || !GameData_CheckChunkLayout(container)) return false;
    GameHeader_Reset();
    g_ContainerHasCode = false;
    g_pCodeOffsets = g_pStringOffsets = g_pVariBody = nullptr;
    g_StringCount = g_VariWordCount = 0;
    // Drops the old table pointers before the new container's range goes in; the chunk handlers
    // fill in the rest.
    g_CodeChunk = CodeChunk{};
    g_CodeChunk.container = container.data;
    g_CodeChunk.containerSize = static_cast<int64_t>(container.size);

    uint64_t position = 8;
    ChunkInfo chunk{};
    for (;;) {
        const ChunkWalk step = GameData_NextChunk(container, &position, &chunk, "game data");
        if (step == ChunkWalk::End) {
            // Set again at the end so that the layout is in place even if no header chunk was met.
            g_CodeChunk.currentFormat = g_BytecodeLayout15;
            return true;
        }
        if (step == ChunkWalk::Malformed) return false;
        if (chunk.body.size == 0) continue;
        bool ok = true;
        if (GameData_IsHeaderTag(chunk.tag)) {
            ok = FirstPassHeader(chunk);
        } else if (chunk.tag == GameData_Tag("CODE")) {
            ok = FirstPassCode(chunk);
        } else if (chunk.tag == GameData_Tag("STRG")) {
            ok = FirstPassStrings(chunk);
        } else if (chunk.tag == GameData_Tag("VARI")) {
            ok = FirstPassVariables(chunk);
        }
        if (!ok) return false;
    }
}

}  // namespace

bool GameData_ScanHeaderChunks(uint8_t* data, uint32_t size) {
    if (ScanHeaderChunks(data, size)) return true;
    TraceConsole->Output("Failed to load the game\n");
    return false;
}

// --- full pass -----------------------------------------------------------------------------

bool LoadGameData() {
    TraceConsole->Output("LoadGameData()\n");
    // The null test comes first, so without a container the full pass does not run and no asset
    // table is reset.
    const bool loaded = g_pContainerData != nullptr && GameData_ProcessChunks(g_pContainerData, g_ContainerSize);
    if (!loaded) TraceConsole->Output("Failed to load the game\n");
    return loaded;
}

bool GameData_ProcessChunks(uint8_t* data, uint32_t size) {
    // Tables are emptied and the global object exists before the container is checked, so a
    // refusal leaves empty tables, not the previous game's assets.
    ResetAssetTables();
    CreateGlobalObject();
    g_pContainerBase = data;
    g_pContainerEnd = data != nullptr ? data + size : nullptr;
    const ByteView container = CurrentContainer();
    if (!CheckFraming(container) || !GameData_CheckChunkLayout(container)) return false;

    GameData_OpenBudget(container.size);
    const FullPass walk = ReadEveryChunk(container);
    // Closed before the walk's result is looked at, so a refused container does not leave the
    // budget open.
    GameData_CloseBudget();
    if (walk == FullPass::Refused || !RoomOrderNamesRooms()) return false;
    // Bytecode is linked and checked once every chunk it names has been read.
    if (g_GameDataServices.linkCode != nullptr && !g_GameDataServices.linkCode()) return false;

    if (g_ObjectModelEnabled && g_GameDataServices.createResourceObject != nullptr)
        g_GameDataServices.createResourceObject();
    // Runs for an unknown chunk too, as only a refusal has returned by now.
    if (s_pLinkRecord != nullptr) GameData_ResolveLinkNames(s_pLinkRecord);
    return walk == FullPass::Read;
}

// --- shutdown ------------------------------------------------------------------------------

void UnloadGameData() {
    // The asset tables go first, while the container and the link record are still there.
    if (g_GameDataServices.pathFreeAll != nullptr) g_GameDataServices.pathFreeAll();
    if (g_GameDataServices.timelineFree != nullptr) g_GameDataServices.timelineFree();
    if (g_GameDataServices.extensionsFree != nullptr) g_GameDataServices.extensionsFree();
    // Only one block is kept in retirement, so an older one is freed here. A second call in a row
    // finds no current container and leaves the retired block alone.
    if (g_pContainerData != nullptr) {
        MemoryManager_Free(s_pRetiredContainer);
        s_pRetiredContainer = g_pContainerData;
    }
    g_pContainerData = nullptr;
    g_ContainerSize = 0;
    MemoryManager_Free(s_pLinkRecord);
    s_pLinkRecord = nullptr;
    g_pGameLinkRecord = nullptr;
    DebugData_Free();
}

const char* GameData_GetGameFilePath() { return s_pGameFilePath; }

void GameData_Shutdown() {
    // Unloading must come first: it moves the container into retirement, and ReleaseContainer then
    // frees it.
    UnloadGameData();
    SetGameFilePath(nullptr);
    ReleaseContainer();
    g_pContainerBase = g_pContainerEnd = nullptr;
    delete g_pOptionsIni;
    g_pOptionsIni = nullptr;
    // Loops over the addresses of the globals, so each is set to null as well as freed and a
    // second shutdown does no harm.
    for (char** text : {&g_pOptionsIniPath, &g_pDebugDataPath, &g_pFirstGameFilePath}) {
        MemoryManager_Free(*text);
        *text = nullptr;
    }
    GameHeader_Reset();
    Option_Free();
    TexturePage_Reset();
    GameData_ForgetKeptChunks();
    g_CodeEntryCount = 0;
    g_ContainerHasCode = false;
    // These pointed into the block freed above, so they must not outlive it.
    g_pCodeOffsets = g_pStringOffsets = g_pVariBody = nullptr;
    g_StringCount = g_VariWordCount = 0;
    g_CodeChunk = CodeChunk{};
}
