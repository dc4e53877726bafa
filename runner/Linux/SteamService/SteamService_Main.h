#pragma once
// The running service: what SteamAPI_InitSafe sets up and SteamAPI_Shutdown
// ends, shared by the parts of the library.
//
// The app id comes from STEAM_SERVICE_APP_ID (kSteamServiceAppIdVariable: the
// runner hands it over that way when it writes no file), else from
// "steam_appid.txt" beside the executable. The store folder is "<store root>/<app id>/<user id>/".

#include <cstdint>
#include <string>

#include "SteamService_Cloud.h"
#include "SteamService_Controls.h"
#include "SteamService_Results.h"
#include "SteamService_Stats.h"
#include "SteamService_User.h"
#include "SteamService_Workshop.h"

struct Service {
    AppId_t appId = 0;
    SteamId_t user = 0;
    std::string persona;
    std::string store;  // with its trailing '/'
    ServiceControls controls;
    SteamWarningHook hook = nullptr;
    bool ranCallbacks = false;  // SteamAPI_RunCallbacks has run once

    ResultQueue results;
    ServiceUser userInterface;
    ServiceFriends friends;
    ServiceUtils utils;
    ServiceUserStats userStats;
    ServiceApps apps;
    ServiceRemoteStorage remoteStorage;
    ServiceScreenshots screenshots;
    ServiceUGC ugc;
};

// Null before SteamAPI_InitSafe succeeds and after SteamAPI_Shutdown.
extern Service* g_service;

// A line of the service's own ("Steam service: " and the text) through the
// client's warning hook, or to standard error before one is set.
void Service_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A time stamp for the store: seconds since 1970.
uint32_t Service_Now();

// Cuts a name to the 128 bytes names have (null gives "").
std::string Service_Name(const char* name);
