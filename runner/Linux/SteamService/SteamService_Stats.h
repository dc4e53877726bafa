#pragma once
// User statistics, achievements and leaderboards, kept in the store:
// "stats.txt" (statistics and achievements, written by StoreStats) and
// "leaderboards.txt" (every leaderboard with its sort method, display type and
// entries, written at each creation and upload).
//
// Statistics are integers, floats or average rates (a float: the counts over
// the session lengths summed so far); a name keeps the kind it was first set
// with, and a name that was never set reads as a failed query. Names are cut
// to 128 bytes. Nothing answers until RequestCurrentStats has been answered.
//
// A leaderboard's handle is its place in the file, from 1. Uploads keep the
// best score for the sort method (ascending: the lowest; descending or none:
// the highest) with up to 64 details; downloads rank entries 1-based in sorted
// order, ties by the earlier upload. The user's friends are the user alone.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Files/Steam/SteamService.h"

class ServiceUserStats final : public ISteamUserStats {
public:
    bool RequestCurrentStats() override;
    bool GetStatInt(const char* name, int32_t* value) override;
    bool GetStatFloat(const char* name, float* value) override;
    bool SetStatInt(const char* name, int32_t value) override;
    bool SetStatFloat(const char* name, float value) override;
    bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) override;
    bool GetAchievement(const char* name, bool* achieved) override;
    bool SetAchievement(const char* name) override;
    bool ClearAchievement(const char* name) override;
    bool StoreStats() override;
    bool ResetAllStats(bool achievementsToo) override;

    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) override;
    SteamAPICall_t FindLeaderboard(const char* name) override;
    const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) override;
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                          const int32_t* details, int32_t detailCount) override;
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t request, int32_t first,
                                              int32_t last) override;
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index, LeaderboardEntry_t* entry,
                                       int32_t* details, int32_t detailsMax) override;

private:
    enum StatKind { STAT_INT, STAT_FLOAT, STAT_AVG_RATE };
    struct Stat {
        StatKind kind = STAT_INT;
        int32_t intValue = 0;
        float floatValue = 0;
        double countSum = 0, lengthSum = 0;  // average rates
    };
    struct Achievement {
        bool achieved = false;
        bool stored = false;  // as the file last had it
        uint64_t unlockTime = 0;
    };
    struct Entry {
        SteamId_t user = 0;
        int32_t score = 0;
        uint64_t order = 0;  // upload order: earlier wins a tie
        std::vector<int32_t> details;
        bool rival = false;  // made up by the controls, never stored
    };
    struct Board {
        std::string name;
        int32_t sort = kLeaderboardSortDescending;
        int32_t display = kLeaderboardDisplayNumeric;
        std::vector<Entry> entries;
    };
    struct Download {
        SteamLeaderboardEntries_t handle = 0;
        std::vector<Entry> entries;
        std::vector<int32_t> ranks;
    };

    // --- statistics ---
    Stat* FindStat(const char* name, StatKind kind, bool create);
    void LoadStats();
    bool SaveStats();
    // --- leaderboards ---
    void LoadBoards();
    bool SaveBoards();
    Board* BoardOf(SteamLeaderboard_t leaderboard);
    SteamAPICall_t AnswerFind(const std::string& name, bool create, int32_t sort, int32_t display);
    void AddRivals(Board* board);
    std::vector<const Entry*> Ranked(const Board& board) const;

    bool loaded_ = false;
    std::map<std::string, Stat> stats_;
    std::map<std::string, Achievement> achievements_;
    bool boardsLoaded_ = false;
    std::vector<Board> boards_;
    uint64_t nextOrder_ = 1;
    std::deque<Download> downloads_;  // the latest few, for GetDownloadedLeaderboardEntry
    SteamLeaderboardEntries_t nextDownload_ = 1;
};
