#pragma once
// The user-statistics side of the Steam module: the current user's
// achievements and statistics, and leaderboards (Steam_Leaderboards.cpp).
//
// Until the statistics have arrived with success, every statistics
// operation answers 0 and changes nothing. Each successful change marks a
// store pending, which the per-step service sends (Steam_Process). Upload
// results and downloaded scores reach scripts as "Steam" events (69).
// Called only while the service is initialised; main thread only.

#include <cstdint>

// Statistics and achievements: reals, 0 while the statistics are not ready.
double SteamStats_SetAchievement(const char* name);
double SteamStats_ClearAchievement(const char* name);
double SteamStats_GetAchievement(const char* name);
double SteamStats_SetStatInt(const char* name, double value);     // truncated to int32
double SteamStats_SetStatFloat(const char* name, double value);   // in single precision
double SteamStats_UpdateAvgRateStat(const char* name, double count, double playLength);
double SteamStats_GetStatInt(const char* name);
double SteamStats_GetStatFloat(const char* name);
double SteamStats_GetStatAvgRate(const char* name);
double SteamStats_ResetAll();
double SteamStats_ResetAllAndAchievements();
double SteamStats_Ready();
// The per-step store: with the statistics ready and a change pending,
// "StoreStats called" and a store; the change stays pending when refused.
void SteamStats_StorePending();

// Leaderboards: the post id of an upload, the request id of a download, or
// -1 (0 for a creation) when the user is not logged on. A buffer id of -1
// uploads no details.
double Leaderboard_Create(const char* name, int32_t sortMethod, int32_t displayType);
double Leaderboard_UploadScore(const char* name, int32_t score, int32_t bufferId);
double Leaderboard_DownloadGlobal(const char* name, int32_t firstRank, int32_t lastRank);
double Leaderboard_DownloadAroundUser(const char* name, int32_t firstOffset, int32_t lastOffset);
double Leaderboard_DownloadFriends(const char* name);

// Set-up and shutdown (the Steam start-up and shutdown call them).
void SteamStats_Init();
void SteamStats_Free();
// The leaderboard half of the set-up and shutdown: the slot table, the queue
// of requests waiting for their leaderboard, the downloads under way.
void Leaderboard_Init();
void Leaderboard_Free();
