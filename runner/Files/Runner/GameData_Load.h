#pragma once
// The game container loader.
//
// All of a game's assets and settings come as one container: "FORM", a u32
// length of what follows, then chunks {4-byte tag, u32 length, body} back to
// back. Inside a body a reference is a u32 offset from the container's first
// byte (0 = none). The container is the compiled game's embedded one (through
// its link record) or a game file; it stays in writable memory for the run,
// since readers rewrite fields in place and assets keep pointers into it.
//
// Start-up calls RunnerLoadGame (find the container, read "options.ini" and
// the debug file), then GameData_ScanHeaderChunks (the first pass: header,
// code, strings, variables; the built-ins register as soon as the header is
// met), and later LoadGameData (the full pass: every chunk to its reader).
// Shutdown calls UnloadGameData. Every check of the container's framing,
// offsets, counts and lengths refuses the whole container with a log line.

#include <cstdint>

class IniFile;

// The game file the runner looks for beside its executable when none is named.
constexpr char kDefaultGameFileName[] = "data.win";
// The process's exit status when no game could be found or loaded.
constexpr int kExitNoGame = 1;

// --- loader state -----------------------------------------------------------------
extern uint8_t* g_pContainerData;  // the container RunnerLoadGame obtained (owned), or null
extern uint32_t g_ContainerSize;
extern uint8_t* g_pContainerBase;  // the container the current pass reads
extern uint8_t* g_pContainerEnd;
extern IniFile* g_pOptionsIni;     // "options.ini" beside the game, or null; kept for the run
extern char* g_pOptionsIniPath;
extern char* g_pDebugDataPath;
extern char* g_pFirstGameFilePath;  // the first game file loaded in this process
extern int32_t g_CodeEntryCount;    // from the link record, or from a CODE chunk
extern bool g_ContainerHasCode;     // a CODE chunk was met: the game is bytecode
extern uint8_t* g_pCodeOffsets;     // the CODE offset table (u32 each), or null
extern uint8_t* g_pStringOffsets;   // the STRG offset table (u32 each), or null
extern uint32_t g_StringCount;
extern uint8_t* g_pVariBody;        // the VARI body, or null
extern uint32_t g_VariWordCount;    // its length / 4

// Finds the container: the link record's embedded one, else the game file
// start-up asked for (g_pRequestedGameFile, resolved in the bundle or the save
// area), else a file the user chooses. The path it settles on is the game file
// path (g_pGameFilePath, owned here), whose folder is the bundle. Opens
// "options.ini" and reads the debug file beside it.
// Without a container: "Unable to find game!!: <path>" in a message box, then
// the game ends (room-change code -100) when a game to return to is set, else
// the process exits with kExitNoGame. With no game named and no dialog to ask
// with, the message names the default game file it looked for and goes to
// standard error with a line on how to name a game. True when a container
// was obtained.
bool RunnerLoadGame();

// The first pass. False, after the line "Failed to load the game", when the
// container was refused: without a container, with a length word that does
// not match the size, or with chunks laid out wrongly (GameData_CheckChunkLayout)
// nothing is read and no built-in registers; a header or table that cannot be
// read stops the pass there.
bool GameData_ScanHeaderChunks(uint8_t* data, uint32_t size);

// Logs "LoadGameData()" and runs the full pass on the obtained container. On
// failure (no container, a refused container, an unknown chunk) it logs
// "Failed to load the game" itself and returns false: start-up stops.
bool LoadGameData();

// The full pass: resets the asset tables and options, creates the global
// object, hands every chunk to its reader under the container's load budget
// (GameData_Budget.h), then resolves the link record's names. False for an
// unknown chunk (the walk goes on) and for a refused container (chunks laid
// out wrongly: nothing is read; a chunk its reader refuses: the walk stops there).
bool GameData_ProcessChunks(uint8_t* data, uint32_t size);

// Shutdown: paths and timelines freed, the link record and the debug data
// freed. The container block itself outlives it (assets may still point into
// it); GameData_Shutdown or the next RunnerLoadGame releases it.
void UnloadGameData();

// The game file path the loader settled on (the executable's own path for an
// embedded container), or null.
const char* GameData_GetGameFilePath();

// Releases everything the loader still holds (process end, tests): the
// container, "options.ini", the paths, the header's names, the options'
// constants and the texture index.
void GameData_Shutdown();
