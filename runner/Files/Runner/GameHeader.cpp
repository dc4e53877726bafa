/*
 * Reads the game header chunk into the globals that describe the game to the rest of the runner.
 * Both readers follow one pattern: the helpers OpenHeader, OpenRoomOrder, ReadWindowSize and
 * ReadName check everything into local values, and the first global changes only after they have
 * passed. The first pass takes names, flags and options and merely validates the room order; the
 * full pass reads the ids and window again and stores the room order. Both passes and the reset
 * finish with PublishIdentity, which has to come after the globals it hands to g_RunState are
 * settled.
 */
#include "Files/Runner/GameHeader.h"

#include <cstring>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

int32_t g_GameDataVersion = 800;

uint8_t* g_pGameHeader = nullptr;
int32_t g_HeaderVersion = 0;
uint8_t g_HeaderDebugByte = 0;
int32_t g_GameId = 0;
uint32_t g_HeaderKept[4] = {0, 0, 0, 0};
int32_t g_WindowWidth = kDefaultWindowWidth;
int32_t g_WindowHeight = kDefaultWindowHeight;
uint32_t g_HeaderFlags = kDefaultHeaderFlags;
int32_t g_ApplicationSurfaceWidth = kDefaultWindowWidth;
int32_t g_ApplicationSurfaceHeight = kDefaultWindowHeight;
char* g_pGameConfigName = nullptr;
char* g_pGameProjectName = nullptr;
char* g_pGameDisplayName = nullptr;
char* g_pGameSaveFolderName = nullptr;
uint64_t g_HeaderReserved104 = 0;
uint64_t g_HeaderOptions = 0;
uint32_t g_SteamAppId = 0;
uint32_t g_HeaderReserved124 = 0;
bool g_BytecodeLayout15 = false;
int32_t g_LastRoomInstanceId = 0;
int32_t g_LastRoomTileId = 0;
int32_t* g_pRoomOrder = nullptr;
int32_t g_RoomOrderCount = 0;

namespace {
uint32_t s_headerFirstWord = 0;  // +0 as one word: debug_mode tests its bit 0
}  // namespace

namespace {

// Counted in bytes without the terminator, so the largest name allocates 256.
constexpr size_t kFolderNameMax = 255;

// The last byte offset (exclusive) that a header of this version reads.
uint32_t FieldsEnd(int32_t version) {
    // Each limit is the end of the last fixed field the readers take: version 12 ends with the
    // 64-bit options at 112, hence 120. Once OpenHeader has checked this limit, reads below it
    // cannot fail, which is why the readers ignore their results. A new versioned field needs its
    // end raised here too.
    if (version >= 14) return 132;  // +128 room-order count
    if (version >= 13) return 124;
    if (version >= 12) return 120;
    if (version >= 11) return 112;
    if (version >= 10) return 104;
    if (version >= 8) return 100;
    return 44;  // +40 project name
}

// The old text is freed before the new one is copied, so text must not point into *holder. Null
// text leaves the holder null.
void Replace(char** holder, const char* text) {
    MemoryManager_Free(*holder);
    *holder = text != nullptr ? MEM_STRDUP(text) : nullptr;
}

// The built-in variables read the game's identity from the run state.
void PublishIdentity() {
    // Missing names are replaced here, by an empty project name and the default caption, so
    // readers of the run state get a text either way.
    g_RunState.gameId = g_GameId;
    g_RunState.projectName = g_pGameProjectName != nullptr ? g_pGameProjectName : "";
    g_RunState.displayName = g_pGameDisplayName != nullptr ? g_pGameDisplayName : kDefaultDisplayName;
    g_RunState.headerFlags = s_headerFirstWord;
}

// Returns false in every case, so a check can log and fail in one return statement.
bool BadHeader(const char* why) {
    TraceConsole->Output("Bad game data: header %s\n", why);
    return false;
}

// The body with its version, checked to hold every field the version names.
bool OpenHeader(uint8_t* body, uint32_t length, ByteView* out, int32_t* version) {
    // The version is the single byte at +1, so it must be read before the size it demands is
    // known. The outputs are written only on success.
    ByteView view{body, length};
    uint8_t v = 0;
    if (body == nullptr || !view.ReadU8(1, &v)) return BadHeader("is too short");
    if (!view.Contains(0, FieldsEnd(v))) return BadHeader("is too short for its version");
    *out = view;
    *version = v;
    return true;
}

// The header's window size (v >= 8), refused when it is out of bounds.
bool ReadWindowSize(const ByteView& header, int32_t* width, int32_t* height) {
    // A read that failed would leave 0, which the range test below refuses.
    int32_t w = 0, h = 0;
    header.ReadI32(60, &w);
    header.ReadI32(64, &h);
    if (w < 1 || w > kHeaderMaxWindowSide || h < 1 || h > kHeaderMaxWindowSide) {
        TraceConsole->Output("Bad game data: header window size %d x %d is outside 1 to %d\n", w, h,
                             kHeaderMaxWindowSide);
        return false;
    }
    // The budget is a local one made from the container's size, so checking in both passes does
    // not add the window up twice. A 1920 x 1080 window is charged 2,073,600 pixels at 8 bytes,
    // 16,588,800 in all. The sides are widened before multiplying because 16384 x 16384 x 8 no
    // longer fits in 32 signed bits.
    const uint64_t containerSize = GameData_Container().size;
    LoadBudget budget = LoadBudget_ForContainer(containerSize);
    if (!LoadBudget_Charge(&budget, static_cast<uint64_t>(w) * static_cast<uint64_t>(h), kHeaderWindowBytesPerPixel)) {
        TraceConsole->Output(
            "Bad game data: header window size %d x %d would take more memory than a container of %llu bytes may\n",
            w, h, static_cast<unsigned long long>(containerSize));
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

// Where the room order lies in a header body.
struct RoomOrderPlace {
    // Both offsets and counts here are relative to the header body, not to the container.
    uint32_t count = 0;
    uint32_t listAt = 0;
};

// The room order must fit the body and name at least one room: without one
// the game would run no room at all, for ever.
bool OpenRoomOrder(const ByteView& header, int32_t version, RoomOrderPlace* order) {
    uint32_t countAt = 0;
    GameHeader_RoomOrderPosition(version, &countAt, &order->listAt);
    // The count is read first because the list's size depends on it. At version 14 the list starts
    // at 132, so three rooms need a body of 144 bytes. The product is taken in 64 bits: in 32 bits
    // a count of 0x40000001 would wrap to 4 bytes and pass.
    if (!header.ReadU32(countAt, &order->count) ||
        !header.Contains(order->listAt, static_cast<uint64_t>(order->count) * 4))
        return BadHeader("room order runs past the chunk");
    if (order->count == 0) return BadHeader("room order is empty");
    return true;
}

// A name field: a reference to a text inside the container.
bool ReadName(const ByteView& header, uint32_t at, const char** out) {
    // Callers pass only positions that FieldsEnd covers for the version. An offset of 0 succeeds
    // with a null name; otherwise *out points into the container and has to be copied to be kept.
    uint32_t offset = 0;
    header.ReadU32(at, &offset);
    if (!GameData_ReadString(GameData_Container(), offset, out)) return BadHeader("names a text outside the game data");
    return true;
}

}  // namespace

// For versions 8 to 13 the count sits exactly where FieldsEnd stops, so OpenHeader has not checked
// it and OpenRoomOrder must. The list follows the count directly.
void GameHeader_RoomOrderPosition(int32_t version, uint32_t* countAt, uint32_t* listAt) {
    uint32_t at;
    if (version < 8) at = 36;
    else if (version < 10) at = 100;
    else if (version == 10) at = 104;
    else if (version == 11) at = 112;
    else if (version == 12) at = 120;
    else if (version == 13) at = 124;
    else at = 128;
    *countAt = at;
    *listAt = at + 4;
}

// The caller owns the result and frees it with MemoryManager_Free. Null means that no folder can
// be named.
char* GameHeader_SaveFolderName(const char* projectName) {
    if (projectName == nullptr) return nullptr;
    size_t length = strlen(projectName);
    // With 254 ASCII bytes and then a two-byte character, the cut at 255 would land on the
    // continuation byte, so the length drops to 254 and the whole character goes.
    if (length > kFolderNameMax) {
        length = kFolderNameMax;
        // Never cut inside a UTF-8 sequence: back up over continuation bytes.
        while (length > 0 && (static_cast<uint8_t>(projectName[length]) & 0xC0) == 0x80) --length;
    }
    char* name = static_cast<char*>(MEM_ALLOC(length + 1));
    bool onlyDots = true;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = static_cast<uint8_t>(projectName[i]);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole. "../a" becomes
        // ".._a", a single folder name.
        const bool unsafe = c == '/' || c == '\\' || c < 0x20 || c == 0x7F;
        name[i] = unsafe ? '_' : static_cast<char>(c);
        if (name[i] != '.') onlyDots = false;
    }
    name[length] = '\0';
    // "." and ".." name existing directories rather than a new folder, so names made only of dots
    // are given up.
    if (length == 0 || onlyDots) {
        MemoryManager_Free(name);
        return nullptr;
    }
    return name;
}

void GameHeader_Reset() {
    // Points into the container and is not owned, so it is dropped without being freed, unlike the
    // names and the room order.
    g_pGameHeader = nullptr;
    g_HeaderVersion = 0;
    g_HeaderDebugByte = 0;
    g_GameId = 0;
    memset(g_HeaderKept, 0, sizeof g_HeaderKept);
    g_WindowWidth = g_ApplicationSurfaceWidth = kDefaultWindowWidth;
    g_WindowHeight = g_ApplicationSurfaceHeight = kDefaultWindowHeight;
    g_HeaderFlags = kDefaultHeaderFlags;
    Replace(&g_pGameConfigName, nullptr);
    Replace(&g_pGameProjectName, nullptr);
    Replace(&g_pGameDisplayName, nullptr);
    Replace(&g_pGameSaveFolderName, nullptr);
    g_HeaderReserved104 = 0;
    g_HeaderOptions = 0;
    g_SteamAppId = 0;
    g_HeaderReserved124 = 0;
    g_BytecodeLayout15 = false;
    g_LastRoomInstanceId = 0;
    g_LastRoomTileId = 0;
    MemoryManager_Free(g_pRoomOrder);
    g_pRoomOrder = nullptr;
    g_RoomOrderCount = 0;
    s_headerFirstWord = 0;
    PublishIdentity();
}

// Everything that can fail happens before g_pGameHeader is set, so a refused header leaves the
// globals as they were.
bool GameHeader_ReadFirstPass(uint8_t* body, uint32_t length) {
    ByteView header;
    int32_t v = 0;
    if (!OpenHeader(body, length, &header, &v)) return false;
    const char* configName = nullptr;
    const char* projectName = nullptr;
    const char* displayName = nullptr;
    uint32_t displayOffset = 0;
    if (!ReadName(header, 8, &configName) || !ReadName(header, 40, &projectName)) return false;
    if (v >= 10) {
        // The raw offset is kept beside the text so that the code below can tell "no display name"
        // from a name that was given.
        header.ReadU32(100, &displayOffset);
        if (!ReadName(header, 100, &displayName)) return false;
    }
    // Only validated here; GEN8_Load works the place out again and copies the list.
    RoomOrderPlace order;
    if (!OpenRoomOrder(header, v, &order)) return false;
    int32_t windowWidth = kDefaultWindowWidth, windowHeight = kDefaultWindowHeight;
    if (v >= 8 && !ReadWindowSize(header, &windowWidth, &windowHeight)) return false;

    g_pGameHeader = body;
    g_HeaderVersion = v;
    header.ReadU8(0, &g_HeaderDebugByte);
    Replace(&g_pGameConfigName, configName);
    Replace(&g_pGameProjectName, projectName);
    // Replace is not used because GameHeader_SaveFolderName already returns a fresh allocation,
    // which a second copy would leak.
    MemoryManager_Free(g_pGameSaveFolderName);
    g_pGameSaveFolderName = GameHeader_SaveFolderName(projectName);
    if (projectName != nullptr && g_pGameSaveFolderName == nullptr)
        TraceConsole->Output("Project name \"%s\" cannot name a save folder: saving is off\n", projectName);
    header.ReadI32(20, &g_GameId);

    // Below version 8 there is no flags field, so the tests run on the defaults, which do not
    // include the external-library bit.
    uint32_t flags = kDefaultHeaderFlags;
    if (v >= 8) header.ReadU32(68, &flags);
    if ((flags & kHeaderFlagNoExternalLibraries) != 0 || g_GameReturnPending || g_pExitGameFile != nullptr)
        g_SecureMode = true;  // never cleared again in this process
    if (v >= 10 && displayOffset != 0) Replace(&g_pGameDisplayName, displayName);

    if (v >= 11) header.ReadU64(104, &g_HeaderReserved104);
    // Older headers have no options word, and all bits set means that every option test succeeds,
    // the game controller bit included.
    if (v >= 12) header.ReadU64(112, &g_HeaderOptions);
    else g_HeaderOptions = ~static_cast<uint64_t>(0);
    if (v >= 13) header.ReadU32(120, &g_SteamAppId);
    if (v >= 14) header.ReadU32(124, &g_HeaderReserved124);
    if (v >= 8) {
        g_WindowWidth = windowWidth;
        g_WindowHeight = windowHeight;
        g_HeaderFlags = flags;
        g_ApplicationSurfaceWidth = g_WindowWidth;
        g_ApplicationSurfaceHeight = g_WindowHeight;
    }
    g_BytecodeLayout15 = v >= 15;
    // The value layer needs the object-model switch before the built-ins register.
    g_ObjectModelEnabled = (g_HeaderFlags & kHeaderFlagObjectModel) != 0;
    // The word is little-endian, so its bit 0 is also bit 0 of g_HeaderDebugByte.
    header.ReadU32(0, &s_headerFirstWord);
    PublishIdentity();
    return true;
}

bool GEN8_Load(uint8_t* body, uint32_t length) {
    ByteView header;
    int32_t v = 0;
    RoomOrderPlace order;
    if (!OpenHeader(body, length, &header, &v) || !OpenRoomOrder(header, v, &order)) return false;
    // Starts from the current size, so a header below version 8 leaves the window as it is.
    int32_t windowWidth = g_WindowWidth, windowHeight = g_WindowHeight;
    if (v >= 8 && !ReadWindowSize(header, &windowWidth, &windowHeight)) return false;
    const uint32_t count = order.count;
    const uint32_t listAt = order.listAt;

    g_pGameHeader = body;
    g_HeaderVersion = v;
    header.ReadI32(20, &g_GameId);
    for (int i = 0; i < 4; ++i) header.ReadU32(24 + 4 * static_cast<uint64_t>(i), &g_HeaderKept[i]);
    header.ReadI32(12, &g_LastRoomInstanceId);
    header.ReadI32(16, &g_LastRoomTileId);
    // The application surface size is left alone here; the first pass set it.
    if (v >= 8) {
        g_WindowWidth = windowWidth;
        g_WindowHeight = windowHeight;
        header.ReadU32(68, &g_HeaderFlags);
    }

    // The old list is freed only now, after all checks. The list was shown to fit a body with a
    // 32-bit length, so count is below 2^30 and fits int32_t, and the reads below cannot fail.
    MemoryManager_Free(g_pRoomOrder);
    g_pRoomOrder = count > 0 ? static_cast<int32_t*>(MEM_ALLOC(static_cast<size_t>(count) * sizeof(int32_t))) : nullptr;
    g_RoomOrderCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) header.ReadI32(listAt + 4 * static_cast<uint64_t>(i), &g_pRoomOrder[i]);

    // The object-model switch and the identity are set before the service hook runs, and the hook
    // is optional.
    g_ObjectModelEnabled = (g_HeaderFlags & kHeaderFlagObjectModel) != 0;
    header.ReadU32(0, &s_headerFirstWord);
    PublishIdentity();
    if (g_ObjectModelEnabled && g_GameDataServices.initStandardObjects != nullptr)
        g_GameDataServices.initStandardObjects();
    return true;
}
