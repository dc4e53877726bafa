/*
 * Answers a script's questions about the machine and the running program, and passes on its
 * request to switch to another game. A built-in that has an answer writes it into result, taking
 * it from a platform call, a runner global or a constant. Facts owned by other layers come through
 * hooks in g_OsQueryServices, which are tested for null before each call. The pause state is
 * shared: PauseEvent_Request leaves a mark, and the per-step PauseEvent_Update turns that mark
 * into the flag scripts read.
 */
#include "Files/Extension/Vexa_OsQueries.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Arguments.h"
#include "Files/Extension/Vexa_Window.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Linux/PlatformServicesM.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"
#include "Platform/Timing.h"

// Starts with null hooks, so the built-ins can be called before another layer has filled any in.
OsQueryServices g_OsQueryServices = {};

void OsQueryServices_Reset() { g_OsQueryServices = OsQueryServices{}; }

namespace {

constexpr int32_t kPathSize = 1024;

struct LanguageEntry {
    int32_t id;
    const char* code;
};

// Primary language identifiers and their codes, sorted by identifier.
constexpr LanguageEntry kLanguages[] = {
    {0x01, "ar"}, {0x02, "bg"}, {0x03, "ca"}, {0x04, "zh"}, {0x05, "cs"}, {0x06, "da"}, {0x07, "de"},
    {0x08, "el"}, {0x09, "en"}, {0x0A, "es"}, {0x0B, "fi"}, {0x0C, "fr"}, {0x0D, "he"}, {0x0E, "hu"},
    {0x0F, "is"}, {0x10, "it"}, {0x11, "ja"}, {0x12, "ko"}, {0x13, "nl"}, {0x14, "no"}, {0x15, "pl"},
    {0x16, "pt"}, {0x17, "rm"}, {0x18, "ro"}, {0x19, "ru"}, {0x1A, "hr"}, {0x1B, "sk"}, {0x1C, "sq"},
    {0x1D, "sv"}, {0x1E, "th"}, {0x1F, "tr"}, {0x20, "ur"}, {0x21, "id"}, {0x22, "uk"}, {0x23, "be"},
    {0x24, "sl"}, {0x25, "et"}, {0x26, "lv"}, {0x27, "lt"}, {0x28, "tg"}, {0x2A, "vi"}, {0x2B, "hy"},
    {0x2C, "az"}, {0x2D, "eu"}, {0x2E, "dsb"}, {0x2F, "mk"}, {0x32, "tn"}, {0x34, "xh"}, {0x35, "zu"},
    {0x36, "af"}, {0x37, "ka"}, {0x38, "fo"}, {0x39, "hi"}, {0x3A, "mt"}, {0x3B, "smn"}, {0x3C, "ga"},
    {0x3E, "ms"}, {0x3F, "kk"}, {0x40, "ky"}, {0x41, "sw"}, {0x42, "tk"}, {0x43, "uz"}, {0x44, "tt"},
    {0x45, "bn"}, {0x46, "pa"}, {0x47, "gu"}, {0x48, "or"}, {0x49, "ta"}, {0x4A, "te"}, {0x4B, "kn"},
    {0x4C, "ml"}, {0x4D, "as"}, {0x4E, "mr"}, {0x4F, "sa"}, {0x50, "mn"}, {0x51, "bo"}, {0x52, "cy"},
    {0x53, "kh"}, {0x54, "lo"}, {0x56, "gl"}, {0x57, "kok"}, {0x5A, "syr"}, {0x5B, "si"}, {0x5C, "chr"},
    {0x5D, "iu"}, {0x5E, "am"}, {0x5F, "tzm"}, {0x61, "ne"}, {0x62, "fy"}, {0x63, "ps"}, {0x64, "fil"},
    {0x65, "dv"}, {0x67, "ff"}, {0x68, "ha"}, {0x6A, "yo"}, {0x6B, "quz"}, {0x6C, "nso"}, {0x6D, "ba"},
    {0x6E, "lb"}, {0x6F, "kl"}, {0x70, "ig"}, {0x73, "ti"}, {0x75, "haw"}, {0x78, "ii"}, {0x7A, "arn"},
    {0x7C, "moh"}, {0x7E, "br"}, {0x80, "ug"}, {0x81, "mi"}, {0x82, "oc"}, {0x83, "co"}, {0x84, "gsw"},
    {0x85, "sah"}, {0x86, "qut"}, {0x87, "rw"}, {0x88, "wo"}, {0x8C, "prs"}, {0x92, "ku"},
};
// Guards against a pair being lost or doubled in an edit; adding a language means changing this
// number too.
static_assert(sizeof kLanguages / sizeof kLanguages[0] == 118, "the language table has 118 pairs");

// Answer of both lookups when nothing matches, so their callers never receive null.
constexpr const char* kNoLanguage = "--";

// The request waits here until the next update. It is kept apart from s_paused so that a script
// sees the same answer throughout a step, whenever the request arrives.
bool s_pauseRequested = false;
bool s_paused = false;

// Some interface other than the loopback is up and running.
bool AnyInterfaceUp() {
    // A failed query counts as no network. The list belongs to this function and is released from
    // its head, so every path after a successful call must reach freeifaddrs.
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (struct ifaddrs* a = list; a != nullptr && !up; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        // Up alone is not enough: an interface that is enabled but has no link lacks IFF_RUNNING
        // and does not count. Entries may come without an address, hence the null test. The
        // address family is not looked at.
        up = a->ifa_addr != nullptr && (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 &&
             (flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(list);
    return up;
}

}  // namespace

// A fixed constant, not something detected from the running system.
int32_t Os_GetType() { return kOsTypeCode; }

char* Os_GetMachineIdText() { return Os_GetMachineId(); }

// Scans from the start and does not rely on the table's order. 0x09 gives "en"; 0x29 falls in a
// gap between 0x28 and 0x2A and gives "--".
const char* Os_LanguageCodeForId(int32_t primaryLanguage) {
    for (const LanguageEntry& e : kLanguages)
        if (e.id == primaryLanguage) return e.code;
    return kNoLanguage;
}

// The match is exact and case-sensitive: "en" is found, while "EN" and "en_US" give "--". The
// pointer returned is the table's own text, not the caller's, so it stays valid after the caller's
// buffer is gone.
const char* Os_LanguageCode(const char* isoCode) {
    if (isoCode == nullptr) return kNoLanguage;
    for (const LanguageEntry& e : kLanguages)
        if (std::strcmp(e.code, isoCode) == 0) return e.code;
    return kNoLanguage;
}

// --- the pause event ----------------------------------------------------------------------------

void PauseEvent_Request() { s_pauseRequested = true; }

// A request made before update N makes s_paused true in update N, and update N+1 clears it unless
// a new request has come in between. Several requests between two updates count as one. The
// request has to be tested first, or a fresh one arriving during a paused step would be answered
// by clearing the flag.
void PauseEvent_Update() {
    if (s_pauseRequested) {
        TraceConsole->Output("Pause event has been registered for this frame\n");
        s_paused = true;
        s_pauseRequested = false;
    } else if (s_paused) {
        TraceConsole->Output("Pause event has been unregistered\n");
        s_paused = false;
    }
}

bool PauseEvent_IsPaused() { return s_paused; }

// Drops a waiting request as well as the current pause, without the trace line that
// PauseEvent_Update writes.
void PauseEvent_Reset() { s_pauseRequested = s_paused = false; }

// --- built-ins ----------------------------------------------------------------------------------

VEXA_BUILTIN(F_OsGetInfo) {
    // The map's number is the answer, so the script receives a map even when no adapter is listed.
    // Nothing here destroys it.
    const int32_t map = DsMap_CreateFromPairs(0);
    CDS_Map* info = DsMap_Get(map);
    const char* description = nullptr;
    const char* deviceName = nullptr;
    // Adapters are asked for by rising index until the hook answers false. A missing map or hook
    // skips the loop.
    for (int32_t i = 0; info != nullptr && g_OsQueryServices.videoAdapter != nullptr &&
                        g_OsQueryServices.videoAdapter(i, &description, &deviceName);
         ++i) {
        // The longest key, the driver_version_high one, needs 14 + 10 + 20 characters and the
        // terminator for the largest index, 45 bytes in all.
        char key[64];
        std::snprintf(key, sizeof key, "video_adapter_%d_name", i);
        info->AddStringKey(key, 0.0, description != nullptr ? description : "");
        std::snprintf(key, sizeof key, "video_adapter_%d_device_name", i);
        info->AddStringKey(key, 0.0, deviceName != nullptr ? deviceName : "");
        // The driver version and device identifier are not known to an OpenGL
        // driver in this form: the fields are there, with zero values.
        std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_high", i);
        info->AddStringKey(key, 0.0, nullptr);
        std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_low", i);
        info->AddStringKey(key, 0.0, nullptr);
        std::snprintf(key, sizeof key, "video_adapter_%d_device_identifier", i);
        info->AddStringKey(key, 0.0, "{00000000-0000-0000-0000-000000000000}");
    }
    ScriptValue_SetReal(result, map);
}

VEXA_BUILTIN(F_OsGetLanguage) {
    char language[8], country[8];
    // Os_GetLocale fills both buffers, though only the language is used here. It then goes through
    // the table, so a language the table lacks is reported as "--".
    Os_GetLocale(language, country);
    ScriptValue_SetString(result, Os_LanguageCode(language));
}

VEXA_BUILTIN(F_OsGetRegion) {
    char language[8], country[8];
    Os_GetLocale(language, country);
    // Unlike the language, the country is passed on as the locale gives it, with no table behind
    // it.
    ScriptValue_SetString(result, country);
}

VEXA_BUILTIN(F_OsGetConfig) { ScriptValue_SetString(result, g_pGameConfigName); }

VEXA_BUILTIN(F_GetTimer) { ScriptValue_SetReal(result, static_cast<double>(Timing_Time())); }

// A hook, when set, decides alone; the interfaces are scanned only without one.
VEXA_BUILTIN(F_OsIsNetworkConnected) {
    const bool connected =
        g_OsQueryServices.networkConnected != nullptr ? g_OsQueryServices.networkConnected() : AnyInterfaceUp();
    ScriptValue_SetReal(result, connected ? 1.0 : 0.0);
}

VEXA_BUILTIN(F_OsIsPaused) { ScriptValue_SetReal(result, s_paused ? 1.0 : 0.0); }
VEXA_BUILTIN(F_WindowHasFocus) { ScriptValue_SetReal(result, Window_HasFocus() ? 1.0 : 0.0); }
VEXA_BUILTIN(F_CodeIsCompiled) { ScriptValue_SetReal(result, 1.0); }
// Written as its own literal rather than taken from kOsTypeCode, so a change to one does not reach
// the other.
VEXA_BUILTIN(F_VexaGetPlatform) { ScriptValue_SetReal(result, 0.0); }
VEXA_BUILTIN(F_VexaGetDevice) { ScriptValue_SetReal(result, -1.0); }
VEXA_BUILTIN(F_VexaGetCPUDetails) { ScriptValue_SetReal(result, 0.0); }
// No tilt sensor and no on-screen keypad on this platform.
VEXA_BUILTIN(F_DeviceGetTiltX) { ScriptValue_SetReal(result, 0.0); }
VEXA_BUILTIN(F_DeviceGetTiltY) { ScriptValue_SetReal(result, 0.0); }
VEXA_BUILTIN(F_DeviceGetTiltZ) { ScriptValue_SetReal(result, 0.0); }
VEXA_BUILTIN(F_DeviceIsKeypadOpen) { ScriptValue_SetReal(result, 0.0); }

VEXA_BUILTIN(F_PflReleaseMode) {
    if (argc < 1) return;
    // The sense is inverted: release mode 1 turns checking off and 0 turns it on. The limit is
    // 0.5, so 0.4 still means checked and 0.5 does not.
    const bool checked = Arg_GetReal(args, 0) < 0.5;
    if (g_OsQueryServices.setCheckedMode != nullptr) g_OsQueryServices.setCheckedMode(checked);
}

VEXA_BUILTIN(F_PlayerLaunchArgs) {
    ScriptValue_SetString(result, g_pLaunchArguments != nullptr ? g_pLaunchArguments : "");
}

// g_RunnerFirstRun is true until a restart, so the answer is its opposite.
VEXA_BUILTIN(F_PlayerRestarted) { ScriptValue_SetReal(result, g_RunnerFirstRun ? 0.0 : 1.0); }

// Needs the game and the save folder; with fewer arguments, or a null text for either, no switch
// is requested. Further arguments are ignored.
VEXA_BUILTIN(F_PlayerRun) {
    if (argc < 2) return;
    const char* game = Arg_GetString(args, 0);
    const char* saveFolder = Arg_GetString(args, 1);
    if (game == nullptr || saveFolder == nullptr) return;
    char gamePath[kPathSize] = {};
    char savePath[kPathSize] = {};
    // A game file in the save area wins over one of the same name in the bundle. The bundle path
    // is used only when the bundle alone has the file; a name found in neither place is resolved
    // against the save area.
    if (!LoadSave_SaveFileExists(game) && LoadSave_BundleFileExists(game))
        LoadSave_ResolveBundlePath(gamePath, sizeof gamePath, game);
    else
        LoadSave_ResolveSavePath(gamePath, sizeof gamePath, game);
    LoadSave_ResolveSavePath(savePath, sizeof savePath, saveFolder);
    Runner_RequestGameSwitch(gamePath, savePath, g_pFirstGameFilePath);
}
