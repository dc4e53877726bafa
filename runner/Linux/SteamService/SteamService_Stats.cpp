// Statistics and achievements: loaded when asked for, changed in memory,
// written by StoreStats.

#include "SteamService_Stats.h"

#include <cstdio>
#include <cstdlib>

#include "SteamService_Main.h"
#include "SteamService_Store.h"

namespace {

std::string StatsFile() { return g_service->store + "stats.txt"; }

std::string FloatText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool ParseDouble(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

}  // namespace

void ServiceUserStats::LoadStats() {
    stats_.clear();
    achievements_.clear();
    for (const StoreRecord& r : Store_ReadRecords(StatsFile())) {
        double a = 0, b = 0;
        int32_t i = 0;
        uint64_t time = 0;
        if (r.size() == 3 && r[0] == "int" && Store_ParseI32(r[2], &i)) {
            stats_[r[1]] = Stat{STAT_INT, i, 0, 0, 0};
        } else if (r.size() == 3 && r[0] == "float" && ParseDouble(r[2], &a)) {
            stats_[r[1]] = Stat{STAT_FLOAT, 0, static_cast<float>(a), 0, 0};
        } else if (r.size() == 4 && r[0] == "avgrate" && ParseDouble(r[2], &a) && ParseDouble(r[3], &b)) {
            stats_[r[1]] = Stat{STAT_AVG_RATE, 0, b > 0 ? static_cast<float>(a / b) : 0.0f, a, b};
        } else if (r.size() == 4 && r[0] == "achievement" && (r[2] == "0" || r[2] == "1") && Store_ParseU64(r[3], &time)) {
            achievements_[r[1]] = Achievement{r[2] == "1", r[2] == "1", time};
        } else {
            Service_Log("a line of %s is not understood and passed over\n", StatsFile().c_str());
        }
    }
}

bool ServiceUserStats::SaveStats() {
    std::vector<StoreRecord> records;
    for (const auto& [name, stat] : stats_) {
        if (stat.kind == STAT_INT) records.push_back({"int", name, std::to_string(stat.intValue)});
        else if (stat.kind == STAT_FLOAT) records.push_back({"float", name, FloatText(stat.floatValue)});
        else records.push_back({"avgrate", name, FloatText(stat.countSum), FloatText(stat.lengthSum)});
    }
    for (const auto& [name, achievement] : achievements_)
        records.push_back({"achievement", name, achievement.achieved ? "1" : "0", std::to_string(achievement.unlockTime)});
    return Store_WriteRecords(StatsFile(), records);
}

bool ServiceUserStats::RequestCurrentStats() {
    if (g_service->controls.loggedOff) return false;
    const bool fails = g_service->controls.statsRequestFails;
    if (!fails) {
        LoadStats();
        loaded_ = true;
    }
    g_service->results.PostCallback(
        UserStatsReceived_t{g_service->appId, fails ? kSteamResultFail : kSteamResultOK, g_service->user});
    return true;
}

ServiceUserStats::Stat* ServiceUserStats::FindStat(const char* name, StatKind kind, bool create) {
    if (!loaded_ || name == nullptr) return nullptr;
    const std::string key = Service_Name(name);
    const auto it = stats_.find(key);
    if (it != stats_.end()) return it->second.kind == kind ? &it->second : nullptr;
    if (!create || key.empty()) return nullptr;
    Stat& stat = stats_[key];
    stat.kind = kind;
    return &stat;
}

bool ServiceUserStats::GetStatInt(const char* name, int32_t* value) {
    const Stat* stat = FindStat(name, STAT_INT, false);
    if (stat == nullptr || value == nullptr) return false;
    *value = stat->intValue;
    return true;
}

bool ServiceUserStats::GetStatFloat(const char* name, float* value) {
    const Stat* stat = FindStat(name, STAT_FLOAT, false);
    if (stat == nullptr) stat = FindStat(name, STAT_AVG_RATE, false);
    if (stat == nullptr || value == nullptr) return false;
    *value = stat->floatValue;
    return true;
}

bool ServiceUserStats::SetStatInt(const char* name, int32_t value) {
    Stat* stat = FindStat(name, STAT_INT, true);
    if (stat == nullptr) return false;
    stat->intValue = value;
    return true;
}

bool ServiceUserStats::SetStatFloat(const char* name, float value) {
    Stat* stat = FindStat(name, STAT_FLOAT, true);
    if (stat == nullptr) return false;
    stat->floatValue = value;
    return true;
}

bool ServiceUserStats::UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) {
    if (!(sessionLength > 0) || countThisSession != countThisSession) return false;  // no length, or NaN
    Stat* stat = FindStat(name, STAT_AVG_RATE, true);
    if (stat == nullptr) return false;
    stat->countSum += countThisSession;
    stat->lengthSum += sessionLength;
    stat->floatValue = static_cast<float>(stat->countSum / stat->lengthSum);
    return true;
}

bool ServiceUserStats::GetAchievement(const char* name, bool* achieved) {
    if (!loaded_ || name == nullptr || achieved == nullptr) return false;
    const auto it = achievements_.find(Service_Name(name));
    if (it == achievements_.end()) return false;
    *achieved = it->second.achieved;
    return true;
}

bool ServiceUserStats::SetAchievement(const char* name) {
    const std::string key = Service_Name(name);
    if (!loaded_ || key.empty()) return false;
    Achievement& achievement = achievements_[key];
    if (!achievement.achieved) achievement.unlockTime = Service_Now();
    achievement.achieved = true;
    return true;
}

bool ServiceUserStats::ClearAchievement(const char* name) {
    const std::string key = Service_Name(name);
    if (!loaded_ || key.empty()) return false;
    Achievement& achievement = achievements_[key];
    achievement.achieved = false;
    achievement.unlockTime = 0;
    return true;
}

bool ServiceUserStats::ResetAllStats(bool achievementsToo) {
    if (!loaded_) return false;
    stats_.clear();
    if (achievementsToo)
        for (auto& entry : achievements_) entry.second = Achievement{false, entry.second.stored, 0};
    return true;
}

bool ServiceUserStats::StoreStats() {
    if (!loaded_ || g_service->controls.loggedOff) return false;
    if (g_service->controls.storeStatsFailures > 0) {
        --g_service->controls.storeStatsFailures;
        Service_Log("StoreStats refused, as the controls ask\n");
        return false;
    }
    const bool saved = SaveStats();
    if (!saved) Service_Log("the statistics cannot be written to %s\n", StatsFile().c_str());
    g_service->results.PostCallback(UserStatsStored_t{g_service->appId, saved ? kSteamResultOK : kSteamResultFail});
    if (!saved) return true;
    for (auto& [name, achievement] : achievements_) {
        if (achievement.achieved && !achievement.stored) {
            UserAchievementStored_t stored{g_service->appId, {}};
            name.copy(stored.name, sizeof stored.name - 1);
            g_service->results.PostCallback(stored);
        }
        achievement.stored = achievement.achieved;
    }
    return true;
}
