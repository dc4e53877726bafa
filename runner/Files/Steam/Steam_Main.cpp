/*
 * Finds the Steam service's library beside the executable, checks it, starts it and passes its
 * calls on to the runner. Steam_Startup publishes the app id, loads the library and then
 * initialises the service and the modules that use it; a failure at either stage releases the
 * library and is remembered. While it runs, Steam_Process delivers the callbacks, and the modules
 * reach the service through Steam_GetInterfaces and the register functions. Steam_Shutdown undoes
 * this in an order that keeps the library loaded until the last call into it. All of this shares
 * s_steam and the list of pending handlers.
 */
#include "Files/Steam/Steam_Main.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Extension/Extension_External.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Steam/Steam_Callbacks.h"
#include "Files/Steam/Steam_Friends.h"
#include "Files/Steam/Steam_RemoteStorage.h"
#include "Files/Steam/Steam_UGC.h"
#include "Files/Steam/Steam_UserStats.h"
#include "Files/Variable/Variable_Services.h"
#include "Platform/Console.h"

namespace {

// The limit counts the terminator: a path of 1023 bytes is accepted, and one of 1024 gives an
// empty string.
constexpr size_t kPathLimit = 1024;
constexpr const char* kLibraryName = "steam_api.dll";  // as the log lines name it
constexpr const char* kLoadFailure = "Error loading steam_api.dll";
constexpr const char* kFindFailure = "Failed to find steam api functions";
constexpr const char* kInitFailure = "SteamAPI_InitSafe() failed";
constexpr const char* kStoreFailure = "the service's store would share the game's save area";
// The loader's code for a name it does not find in a library.
constexpr int kProcedureNotFound = 127;

// The types are taken from the header's declarations, so a changed signature reaches these
// pointers by itself. They are null until Steam_LoadLibrary fills them and again after
// ReleaseLibrary.
struct SteamEntryPoints {
    decltype(&SteamAPI_Init) init = nullptr;
    decltype(&SteamAPI_InitSafe) initSafe = nullptr;
    decltype(&SteamClient) client = nullptr;
    decltype(&SteamAPI_RunCallbacks) runCallbacks = nullptr;
    decltype(&SteamAPI_Shutdown) shutdown = nullptr;
    decltype(&SteamAPI_GetHSteamUser) getUser = nullptr;
    decltype(&SteamAPI_GetHSteamPipe) getPipe = nullptr;
    decltype(&SteamAPI_RegisterCallback) registerCallback = nullptr;
    decltype(&SteamAPI_UnregisterCallback) unregisterCallback = nullptr;
    decltype(&SteamAPI_RegisterCallResult) registerCallResult = nullptr;
    decltype(&SteamAPI_UnregisterCallResult) unregisterCallResult = nullptr;
};

// At most one of initialised and failed is set, and either makes Steam_Startup return early. The
// failure text points at one of the constants above and is not owned.
struct SteamModule {
    bool initialised = false;
    bool failed = false;
    const char* failureText = nullptr;
    void* library = nullptr;
    SteamEntryPoints api;
    SteamInterfaces* interfaces = nullptr;
};
SteamModule s_steam;

// Writes the app id as decimal text; the trace says where, or that it could not.
void WriteAppIdFile(int32_t appId) {
    const std::string path = Steam_AppIdFilePath(VariableServices_ExePath());
    if (path.empty()) {
        TraceConsole->Output("Failed to open %s\n", "steam_appid.txt");
        return;
    }
    TraceConsole->Output("steamfile:%s\n", path.c_str());
    // Mode "w" empties an existing file, so an id left from an earlier run is replaced.
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        TraceConsole->Output("Failed to open %s\n", path.c_str());
        return;
    }
    std::fprintf(file, "%d", appId);
    std::fclose(file);
}

// Can be called at any stage, even twice, since whatever is released is also cleared. Resetting
// the entry points matters as much as dlclose: they would point into unloaded code, and the
// register functions test them for null.
void ReleaseLibrary() {
    delete s_steam.interfaces;
    s_steam.interfaces = nullptr;
    if (s_steam.library != nullptr) dlclose(s_steam.library);
    s_steam.library = nullptr;
    s_steam.api = SteamEntryPoints{};
}

// Resolves one entry point; a missing one is logged.
template <typename Function>
bool Resolve(const char* name, Function* out) {
    *out = reinterpret_cast<Function>(dlsym(s_steam.library, name));
    if (*out == nullptr) TraceConsole->Output("ERROR: Failed to find function %s error %d\n", name, kProcedureNotFound);
    return *out != nullptr;
}

// The service's marker at this runner's revision: anything else is another
// library of that name, never to be called through our declarations.
bool HasMarker() {
    decltype(&SteamService_Revision) revision = nullptr;
    // A library without the marker is refused before anything in it is called.
    if (!Resolve(kSteamServiceMarker, &revision)) return false;
    const int32_t answered = revision();
    if (answered == kSteamServiceRevision) return true;
    TraceConsole->Output("ERROR: %s is revision %d of the service, this runner needs %d\n", kLibraryName, answered,
                         kSteamServiceRevision);
    return false;
}

// Whether the service's stores and the game's save area would hold each other.
bool StoreSharesSaveArea() {
    const std::string store = LoadSave_NormalisePath(SteamService_StoreRoot().c_str(), "/");
    const std::string save = LoadSave_NormalisePath(LoadSave_GetSavePrePend(), "/");
    // An empty path would make the prefix test below meaningless, so it counts as not shared.
    if (store.empty() || save.empty()) return false;
    // The slash is part of the comparison, so that /data/game holds /data/game/steam but not
    // /data/game2.
    const auto holds = [](const std::string& outer, const std::string& inner) {
        return inner == outer || inner.compare(0, outer.size() + 1, outer + "/") == 0;
    };
    // Tested both ways, since either folder may lie inside the other.
    return holds(store, save) || holds(save, store);
}

}  // namespace

// --- paths ---

std::string Steam_AppIdFilePath(const char* executablePath) {
    // For example /opt/game/runner gives /opt/game/steam_appid.txt, while a null path or one
    // without a slash gives ./steam_appid.txt in the working directory.
    std::string folder = executablePath != nullptr ? executablePath : "";
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    std::string path = folder + "/steam_appid.txt";
    return path.size() < kPathLimit ? path : std::string();
}

std::string Steam_LibraryPath(const char* executablePath) {
    // Only an absolute path is accepted, so the result has a slash in it and dlopen opens exactly
    // that file instead of searching the system's library folders. For example /opt/game/runner
    // gives a path in /opt/game.
    if (executablePath == nullptr || executablePath[0] != '/') return {};
    const std::string exe = executablePath;
    const std::string path = exe.substr(0, exe.rfind('/')) + "/" + kSteamServiceFileName;
    return path.size() < kPathLimit ? path : std::string();
}

// --- start-up ---

bool Steam_LoadLibrary() {
    // Checked before the library is opened, so that none of its code runs when the folders
    // overlap.
    if (StoreSharesSaveArea()) {
        TraceConsole->Output("ERROR: the Steam service's store %s and the save area %s share a folder\n",
                             SteamService_StoreRoot().c_str(), LoadSave_GetSavePrePend());
        s_steam.failureText = kStoreFailure;
        return false;
    }
    const std::string path = Steam_LibraryPath(VariableServices_ExePath());
    // The file must exist and must lie outside the save area, where the game itself could have
    // written it.
    const bool present = !path.empty() && LoadSave_FileExists(path.c_str()) && !Extension_InSaveArea(path);
    // RTLD_NOW makes an unresolved symbol fail here and not at some later call; RTLD_LOCAL keeps
    // the library's names from serving libraries loaded afterwards.
    s_steam.library = present ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (s_steam.library == nullptr) {
        TraceConsole->Output("ERROR: Failed to load %s error %d\n", kLibraryName,
                             present ? kLoadErrorBadFormat : kLoadErrorNotFound);
        s_steam.failureText = kLoadFailure;
        return false;
    }
    SteamEntryPoints& api = s_steam.api;
    // Every name is looked up, so that the trace lists all that are missing.
    bool found = Resolve("SteamAPI_Init", &api.init);
    found &= Resolve("SteamAPI_InitSafe", &api.initSafe);
    found &= Resolve("SteamClient", &api.client);
    found &= Resolve("SteamAPI_RunCallbacks", &api.runCallbacks);
    found &= Resolve("SteamAPI_Shutdown", &api.shutdown);
    found &= Resolve("SteamAPI_GetHSteamUser", &api.getUser);
    found &= Resolve("SteamAPI_GetHSteamPipe", &api.getPipe);
    found &= Resolve("SteamAPI_RegisterCallback", &api.registerCallback);
    found &= Resolve("SteamAPI_UnregisterCallback", &api.unregisterCallback);
    found &= Resolve("SteamAPI_RegisterCallResult", &api.registerCallResult);
    found &= Resolve("SteamAPI_UnregisterCallResult", &api.unregisterCallResult);
    // The marker is asked only when all the names are there. The library stays open on this path,
    // and Steam_Startup closes it through ReleaseLibrary.
    if (!found || !HasMarker()) {
        s_steam.api = SteamEntryPoints{};  // nothing of it is called
        s_steam.failureText = kFindFailure;
        return false;
    }
    return true;
}

// Stops at the first interface that the client refuses, so those after it stay unset too. Needs
// the library loaded and the service started.
bool SteamInterfaces::Fetch() {
    ISteamClient* client = s_steam.api.client();
    if (client == nullptr) return false;
    const HSteamUser user = s_steam.api.getUser();
    const HSteamPipe pipe = s_steam.api.getPipe();
    for (int32_t i = 0; i < kSteamInterfaceCount; ++i) {
        pointers[i] = client->GetInterface(user, pipe, kSteamInterfaceVersions[i]);
        if (pointers[i] == nullptr) return false;
    }
    return true;
}

void Steam_WarningHook(int32_t, const char* text) {
    // The text goes through "%s" because a percent sign in it would otherwise be read as a format.
    if (text != nullptr) TraceConsole->Output("%s", text);
}

// Needs a successful Steam_LoadLibrary, as it calls the entry points without testing them.
bool Steam_Init() {
    TraceConsole->Output("Steam - SteamAPI_InitSafe\n");
    if (!s_steam.api.initSafe()) {
        TraceConsole->Output("SteamAPI_InitSafe() failed\n");
        s_steam.failureText = kInitFailure;
        return false;
    }
    // Made before the modules are set up, because Steam_GetInterfaces returns null until then.
    s_steam.interfaces = new SteamInterfaces();
    s_steam.interfaces->Fetch();  // what a refusal leaves unset answers as without the service
    TraceConsole->Output("Steam - SteamClient()->SetWarningMessageHook()\n");
    if (ISteamClient* client = s_steam.api.client()) client->SetWarningMessageHook(Steam_WarningHook);
    TraceConsole->Output("Steam - Steam_UserStats_Init()\n");
    SteamStats_Init();
    TraceConsole->Output("Steam - Steam_RemoteStorage_Init()\n");
    SteamWorkshop_Init();
    TraceConsole->Output("Steam - Steam_Screenshots_Init()\n");
    SteamScreenshots_Init();
    TraceConsole->Output("Steam - Steam_Friends_Init()\n");
    SteamFriends_Init();
    TraceConsole->Output("Steam - Steam_UGC_Init()\n");
    SteamUGC_Init();
    // Set once the modules are ready; until then Steam_Process and Steam_Shutdown do nothing.
    s_steam.initialised = true;
    TraceConsole->Output("g_bSteamInitialised being set to true");
    return true;
}

// The sign of the app id chooses how the service learns it: 1234 is written to steam_appid.txt,
// -1234 puts 1234 in the environment variable, and 0 leaves Steam off. A failed start is not tried
// again, as the failed flag stays set until Steam_ResetForTests.
void Steam_Startup() {
    if (s_steam.initialised || s_steam.failed) {
        TraceConsole->Output("Steam already initialised\n");
        return;
    }
    const auto appId = static_cast<int32_t>(g_SteamAppId);
    if (appId == 0) return;  // Steam stays off
    if (appId > 0) {
        unsetenv(kSteamServiceAppIdVariable);  // the file names the id, not a variable left from elsewhere
        WriteAppIdFile(appId);
    } else {
        // Widened before the sign is changed, because the lowest int32, -2147483648, has no
        // positive int32.
        const long long magnitude = -static_cast<long long>(appId);
        TraceConsole->Output("Steam being initialised with appId %lld\n", magnitude);
        setenv(kSteamServiceAppIdVariable, std::to_string(magnitude).c_str(), 1);
    }
    TraceConsole->Output("Steam_Init\n");
    if (!Steam_LoadLibrary()) {
        TraceConsole->Output("Failed LoadSteamLib() call: %s\n", s_steam.failureText);
    } else {
        const bool ok = Steam_Init();
        TraceConsole->Output("Steam_Init\n");
        if (ok) {
            TraceConsole->Output("LoadSteamLib and _steamInit both ok\n");
            return;
        }
    }
    // Both failures end here, the library that did not load and the service that did not start, so
    // the clean-up is done in one place.
    s_steam.failed = true;
    if (s_steam.failureText != nullptr) TraceConsole->Output("SteamInit failed: %s\n", s_steam.failureText);
    else TraceConsole->Output("SteamInit failed with no msg\n");
    ReleaseLibrary();
}

// --- the run ---

bool Steam_IsInitialised() { return s_steam.initialised; }

// Null before a successful start and after shutdown, so callers have to test it. The object is
// deleted at shutdown and must not be kept.
const SteamInterfaces* Steam_GetInterfaces() { return s_steam.interfaces; }

bool Steam_LoggedOn() {
    ISteamUser* user = s_steam.interfaces != nullptr ? s_steam.interfaces->User() : nullptr;
    return user != nullptr && user->BLoggedOn();
}

void Steam_Process() {
    if (!s_steam.initialised) return;
    s_steam.api.runCallbacks();  // every handler of the modules runs inside it
    SteamStats_StorePending();
}

// The order matters. The modules and the pending handlers go first, while the entry points for
// unregistering are still set; then the service is shut down; the library is closed last, because
// shutdown is code inside it.
void Steam_Shutdown() {
    if (!s_steam.initialised) return;
    TraceConsole->Output("Steam_Shutdown\n");
    SteamStats_Free();
    SteamWorkshop_Free();
    SteamScreenshots_Free();
    SteamFriends_Free();
    SteamUGC_Free();
    SteamPendingHandler::DeleteAll();
    s_steam.api.shutdown();
    s_steam.initialised = false;
    ReleaseLibrary();
}

void Steam_ResetForTests() {
    Steam_Shutdown();
    // Steam_Shutdown returns early if the service was not initialised, so what a partial start
    // left behind is released here.
    ReleaseLibrary();
    s_steam = SteamModule{};
}

// --- handlers ---

void Steam_RegisterCallback(CCallbackBase* callback, int32_t callbackId) {
    // Without a loaded library this does nothing, as do the three functions below, so handlers may
    // be made and destroyed while Steam is off.
    if (s_steam.api.registerCallback != nullptr) s_steam.api.registerCallback(callback, callbackId);
}

void Steam_UnregisterCallback(CCallbackBase* callback) {
    if (s_steam.api.unregisterCallback != nullptr) s_steam.api.unregisterCallback(callback);
}

void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    if (s_steam.api.registerCallResult != nullptr) s_steam.api.registerCallResult(callback, call);
}

void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    if (s_steam.api.unregisterCallResult != nullptr) s_steam.api.unregisterCallResult(callback, call);
}

namespace {
// The head of a doubly linked list of the live handlers, newest first. It is how shutdown reaches
// handlers whose answers have not come.
SteamPendingHandler* s_pendingHandlers = nullptr;
}

// Puts the new handler at the head. A handler without a previous one is the head, which the
// destructor relies on.
SteamPendingHandler::SteamPendingHandler() : next_(s_pendingHandlers) {
    if (next_ != nullptr) next_->previous_ = this;
    s_pendingHandlers = this;
}

// Unlinks the handler from any place in the list, so one that deletes itself after its answer is
// not deleted again by DeleteAll.
SteamPendingHandler::~SteamPendingHandler() {
    if (previous_ != nullptr) previous_->next_ = next_;
    else s_pendingHandlers = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
}

// The loop advances because each destructor moves the head on. Every handler must have been made
// with new.
void SteamPendingHandler::DeleteAll() {
    while (s_pendingHandlers != nullptr) delete s_pendingHandlers;
}
