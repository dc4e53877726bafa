#pragma once
// Test controls: each failure the runner's Steam module handles, made on
// demand. The file that STEAM_SERVICE_CONTROL names is read once, when the
// service starts (SteamAPI_InitSafe); one control a line, "#" starts a
// comment, unknown lines are reported and passed over:
//
//   init_safe_fails                 SteamAPI_InitSafe answers false
//   refuse <version text>           the client refuses that interface
//   logged_off                      the user is not logged on
//   stats_request_fails             the statistics arrive with a failure code
//   store_stats_fails <n>           the next n StoreStats calls answer false
//   io_failure <kind> [<n>]         the next n (1) call results of a kind carry
//                                   the I/O failure flag; kinds: find_leaderboard,
//                                   upload_score, download_scores, file_share,
//                                   ugc_download, publish, create_item,
//                                   submit_update, subscribe, unsubscribe,
//                                   item_details, query
//   missing_leaderboard <name>      finding (or creating) that leaderboard fails
//   leaderboard_rivals <n>          every leaderboard also holds n entries of
//                                   other users, whose persona names hold quotes
//                                   and backslashes (never stored)
//   share_fails                     file shares answer with a failure code
//   screenshot_request              the first SteamAPI_RunCallbacks raises
//                                   ScreenshotRequested_t (when hooked)

#include <cstdint>
#include <map>
#include <set>
#include <string>

constexpr const char* kControlFileVariable = "STEAM_SERVICE_CONTROL";

struct ServiceControls {
    bool initSafeFails = false;
    std::set<std::string> refused;
    bool loggedOff = false;
    bool statsRequestFails = false;
    int32_t storeStatsFailures = 0;
    std::map<std::string, int32_t> ioFailures;
    std::set<std::string> missingLeaderboards;
    int32_t leaderboardRivals = 0;
    bool shareFails = false;
    bool screenshotRequest = false;

    // True (once per failure asked for) when the next result of the kind is to fail on the way.
    bool TakeIoFailure(const char* kind);
};

// The controls of the file the variable names (none when it is unset); each
// line it cannot use is handed to `report`.
ServiceControls Controls_Read(void (*report)(const char* line));

// At most this many rivals a leaderboard, whatever the file asks.
constexpr int32_t kControlRivalsMax = 1000;
