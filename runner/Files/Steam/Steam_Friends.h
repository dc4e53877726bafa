#pragma once
// The current user and application, persona names and the in-game overlay.
// Each answers what the service answers (reals unless stated), and what a
// missing interface gives: 0, or "Unknown" for the persona name. Called only
// while the service is initialised; main thread only.

#include <cstdint>

double SteamUser_IsLoggedOn();
uint64_t SteamUser_GetSteamId();
double SteamUser_GetAccountId();  // the low 32 bits of the Steam id, unsigned
double SteamUtils_GetAppId();
// Texts owned by the service (null without the interface).
const char* SteamApps_GetCurrentGameLanguage();
const char* SteamApps_GetAvailableGameLanguages();
const char* SteamFriends_GetPersonaName();
// A request id. A name already known is posted at once as a "Steam" event
// ("user_persona_name"); one still to be fetched gives no event.
double SteamFriends_RequestPersonaName(uint64_t steamId);

// The overlay: dialog `index` 0 to 5 (Friends, Community, Players,
// Settings, OfficialGameGroup, Achievements) gives 1, another 0.
double SteamOverlay_Activate(int32_t index);
double SteamOverlay_IsEnabled();
double SteamOverlay_IsActivated();  // as the overlay callback last said
double SteamOverlay_ActivateWebPage(const char* url);
double SteamOverlay_ActivateUser(const char* dialog, uint64_t steamId);
double SteamOverlay_ActivateStore(int32_t appId);

// The overlay callback's life (the Steam start-up and shutdown call them).
void SteamFriends_Init();
void SteamFriends_Free();
