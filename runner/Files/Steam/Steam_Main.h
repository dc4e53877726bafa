#pragma once
// The Steam module's life: whether to use Steam at all (the game header's
// Steam app id), loading the service's library and initialising it and the
// handler modules, running its callbacks and storing changed statistics once
// a step, and shutting it all down.
//
// The library is this project's Steam service, "steam_api.so" (the
// "steam_api.dll" of the log lines under the runner's rule for library
// names). It is loaded only from the executable's own folder, never from the
// save area or the current folder, and only when it carries the service's
// marker at the revision this runner was built with; a library of that name
// without it is refused before anything in it is called.
//
// App id 0 leaves the service off without a word. An app id above 0 is
// written into "steam_appid.txt" beside the executable, where the service
// reads it; a negative one is logged and handed over in the environment
// instead. Failures are logged and leave the game running without Steam.
// One start-up per process: a second one only says "Steam already
// initialised". Main thread only.

#include <string>

#include "Files/Steam/SteamService.h"

// The interfaces, in the client's order (kSteamInterfaceVersions); each is
// null until fetched, and those after a refusal stay null.
enum SteamInterfaceIndex : int32_t {
    STEAM_USER = 0,
    STEAM_FRIENDS = 1,
    STEAM_UTILS = 2,
    STEAM_USER_STATS = 5,
    STEAM_APPS = 6,
    STEAM_REMOTE_STORAGE = 8,
    STEAM_SCREENSHOTS = 9,
    STEAM_UGC = 13,
};

class SteamInterfaces {
public:
    // Asks the client for every interface in order with the user and pipe
    // handles; false at the first refusal.
    bool Fetch();

    ISteamUser* User() const { return static_cast<ISteamUser*>(pointers[STEAM_USER]); }
    ISteamFriends* Friends() const { return static_cast<ISteamFriends*>(pointers[STEAM_FRIENDS]); }
    ISteamUtils* Utils() const { return static_cast<ISteamUtils*>(pointers[STEAM_UTILS]); }
    ISteamUserStats* UserStats() const { return static_cast<ISteamUserStats*>(pointers[STEAM_USER_STATS]); }
    ISteamApps* Apps() const { return static_cast<ISteamApps*>(pointers[STEAM_APPS]); }
    ISteamRemoteStorage* RemoteStorage() const {
        return static_cast<ISteamRemoteStorage*>(pointers[STEAM_REMOTE_STORAGE]);
    }
    ISteamScreenshots* Screenshots() const { return static_cast<ISteamScreenshots*>(pointers[STEAM_SCREENSHOTS]); }
    ISteamUGC* UGC() const { return static_cast<ISteamUGC*>(pointers[STEAM_UGC]); }

    void* pointers[kSteamInterfaceCount] = {};
};

// Called once by the steam built-ins' registrar, before they register.
void Steam_Startup();
bool Steam_LoadLibrary();
bool Steam_Init();
// The client's warning hook: the service's messages go to the trace console.
void Steam_WarningHook(int32_t severity, const char* text);
// Once a step, in the polling phase: the service's callbacks, then a pending
// store of changed statistics (tried again next step when refused).
void Steam_Process();
// Nothing to stop unless the service is initialised.
void Steam_Shutdown();
bool Steam_IsInitialised();

// 1 or 0, as the back ends answer a yes or no.
inline double Steam_Answer(bool yes) { return yes ? 1.0 : 0.0; }

// The fetched interfaces (null before the service is initialised), and
// whether the current user is logged on (false without a user interface).
const SteamInterfaces* Steam_GetInterfaces();
bool Steam_LoggedOn();

// Where the app id file goes: the executable's folder (without its trailing
// '/') and "/steam_appid.txt"; "" when that path would pass 1,024 bytes.
std::string Steam_AppIdFilePath(const char* executablePath);
// Where the library is loaded from: the folder of an absolute executable
// path and "/steam_api.so"; "" for a relative or unknown path, or one past
// 1,024 bytes.
std::string Steam_LibraryPath(const char* executablePath);

// Shuts down and forgets the start-up, so that the next one runs afresh (tests).
void Steam_ResetForTests();
