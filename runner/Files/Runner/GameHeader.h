#pragma once
// The game header chunk (GEN8; GEN7 and GENL read the same way): the game's
// names and ids, the window size and flags, the room order and a few values
// for platform services. The first pass takes what must be known before the
// built-ins register and the window opens; GEN8_Load, in the full pass, the rest.

#include <cstdint>

// Header flags (+68, versions 8 and up).
constexpr uint32_t kHeaderFlagFullScreen = 0x1;
constexpr uint32_t kHeaderFlagVSync = 0x2;
constexpr uint32_t kHeaderFlagSoftwareVertices = 0x4;
constexpr uint32_t kHeaderFlagInterpolate = 0x8;
constexpr uint32_t kHeaderFlagKeepAspect = 0x10;
constexpr uint32_t kHeaderFlagShowCursor = 0x20;
constexpr uint32_t kHeaderFlagResizable = 0x40;
constexpr uint32_t kHeaderFlagNoExternalLibraries = 0x1000;
constexpr uint32_t kHeaderFlagRoamingSave = 0x2000;
constexpr uint32_t kHeaderFlagBorderless = 0x4000;
constexpr uint32_t kHeaderFlagObjectModel = 0x8000;

// Before a header says otherwise (and for versions below 8).
constexpr int32_t kDefaultWindowWidth = 800;
constexpr int32_t kDefaultWindowHeight = 480;
constexpr uint32_t kDefaultHeaderFlags = kHeaderFlagVSync;
// The window a header may ask for: each side from 1 to kHeaderMaxWindowSide
// (larger than any display), and its back buffer and application surface,
// 4 bytes a pixel each, within the memory the container may make the runner
// allocate (GameData_Budget.h). A one-bit flip in a size field must not make
// a headless run allocate gigabytes.
constexpr int32_t kHeaderMaxWindowSide = 16384;
constexpr uint64_t kHeaderWindowBytesPerPixel = 8;

// 800 for every container whose built-ins register; the full pass records 700
// for a GEN7 or GENL header afterwards.
extern int32_t g_GameDataVersion;

extern uint8_t* g_pGameHeader;     // the header chunk's body inside the container, or null
extern int32_t g_HeaderVersion;    // byte +1
extern uint8_t g_HeaderDebugByte;  // byte +0: debug_mode reads 1 when bit 0 is clear
extern int32_t g_GameId;           // +20
extern uint32_t g_HeaderKept[4];   // +24 .. +36, read by nothing
extern int32_t g_WindowWidth;
extern int32_t g_WindowHeight;
extern uint32_t g_HeaderFlags;
extern int32_t g_ApplicationSurfaceWidth;   // the window size until the surface is resized
extern int32_t g_ApplicationSurfaceHeight;
extern char* g_pGameConfigName;    // owned copies, or null
extern char* g_pGameProjectName;   // as the header spells it (game_project_name)
extern char* g_pGameDisplayName;   // null: the window keeps its default caption
extern char* g_pGameSaveFolderName;  // the project name made safe as one folder name, or null
extern uint64_t g_HeaderReserved104;
extern uint64_t g_HeaderOptions;   // +112; every bit set below version 12. Bit 2: poll game controllers
extern uint32_t g_SteamAppId;
extern uint32_t g_HeaderReserved124;
extern bool g_BytecodeLayout15;    // header version 15 or later: the newer bytecode layout
extern int32_t g_LastRoomInstanceId;  // run-time instances get ids above this
extern int32_t g_LastRoomTileId;      // run-time tiles get ids above this
extern int32_t* g_pRoomOrder;      // room indices in playing order (owned), or null
extern int32_t g_RoomOrderCount;

constexpr uint64_t kHeaderOptionGameControllers = 0x4;

// The first-pass read. False (and nothing half-set that outlives the call)
// when a field the version names lies outside the body or a name reference
// is not a text inside the container.
bool GameHeader_ReadFirstPass(uint8_t* body, uint32_t length);

// The full-pass read: ids, window size, the room order, the object model.
// False when the body is malformed.
bool GEN8_Load(uint8_t* body, uint32_t length);

// Where the room order's count and list lie for a header version.
void GameHeader_RoomOrderPosition(int32_t version, uint32_t* countAt, uint32_t* listAt);

// A project name made usable as one folder name: '/', '\' and control
// characters become '_', at most 255 bytes (cut at a character boundary);
// names that are empty or only dots give null. New memory-manager text.
char* GameHeader_SaveFolderName(const char* projectName);

// Back to the state before any header: defaults, names and room order freed.
void GameHeader_Reset();
