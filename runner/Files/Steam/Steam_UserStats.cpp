// Statistics and achievements of the current user, and the three callbacks
// that follow their arrival and storing.

#include "Files/Steam/Steam_UserStats.h"

#include <cmath>

#include "Files/Steam/Steam_Callbacks.h"
#include "Files/Steam/Steam_Main.h"
#include "Platform/Console.h"

namespace {

// Declared ahead because the inline methods of UserStatCallbacks call these three, while their
// bodies further down use s_stats, whose type in turn holds a pointer to that class.
void OnStatsReceived(UserStatsReceived_t* result);
void OnStatsStored(UserStatsStored_t* result);
void OnAchievementStored(UserAchievementStored_t* result);

// The three callbacks, registered for the module's life.
class UserStatCallbacks {
public:
    void Stored(UserStatsStored_t* r) { OnStatsStored(r); }
    void AchievementStored(UserAchievementStored_t* r) { OnAchievementStored(r); }
    void Received(UserStatsReceived_t* r) { OnStatsReceived(r); }

    // Each CCallback registers itself when constructed and unregisters when destroyed, and it
    // keeps the `this` pointer it is given. The object must therefore stay at one address while
    // registered, which is why it lives on the heap until SteamStats_Free.
    CCallback<UserStatCallbacks, UserStatsStored_t> stored{this, &UserStatCallbacks::Stored};
    CCallback<UserStatCallbacks, UserAchievementStored_t> achievementStored{this, &UserStatCallbacks::AchievementStored};
    CCallback<UserStatCallbacks, UserStatsReceived_t> received{this, &UserStatCallbacks::Received};
};

struct UserStatsModule {
    bool ready = false;
    // Set by accepted changes and by resets; cleared when StoreStats accepts the request, and at
    // set-up and shutdown.
    bool changePending = false;
    UserStatCallbacks* callbacks = nullptr;
};
UserStatsModule s_stats;

// The interface, while the statistics can be used.
ISteamUserStats* ReadyStats() {
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    // The interfaces are fetched afresh on each call, so no pointer is kept past a shutdown.
    // Callers must test for null.
    return s_stats.ready && interfaces != nullptr ? interfaces->UserStats() : nullptr;
}

// Results of other applications are not ours.
bool OurGame(uint64_t gameId) {
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    ISteamUtils* utils = interfaces != nullptr ? interfaces->Utils() : nullptr;
    // Without a utils interface nothing matches, so the result is ignored.
    return utils != nullptr && gameId == utils->GetAppID();
}

void OnStatsReceived(UserStatsReceived_t* result) {
    if (!OurGame(result->gameId)) return;
    if (result->result == kSteamResultOK) {
        // The one place where ready becomes true. A failed result leaves the flag as it was, so
        // statistics that arrived earlier stay usable.
        s_stats.ready = true;
        TraceConsole->Output("Received stats and achievements from Steam\n");
    } else {
        TraceConsole->Output("RequestStats - failed: %d\n", result->result);
    }
}

void OnStatsStored(UserStatsStored_t* result) {
    if (!OurGame(result->gameId)) return;
    // The outcome is only logged: SteamStats_StorePending cleared the pending mark when the
    // request was accepted, and no branch here sets it again.
    if (result->result == kSteamResultOK) TraceConsole->Output("StoreStats - success\n");
    else if (result->result == kSteamResultInvalidParam) TraceConsole->Output("StoreStats - some failed to validate\n");
    else TraceConsole->Output("Error storing stats\n");
}

void OnAchievementStored(UserAchievementStored_t* result) {
    if (OurGame(result->gameId)) TraceConsole->Output("achievement store SUCCESS\n");
}

// A change the interface took marks a store pending.
double Changed(bool accepted) {
    // A refused change leaves the mark alone, so an earlier change still waiting for its store is
    // not lost.
    if (accepted) s_stats.changePending = true;
    return accepted ? 1.0 : 0.0;
}

// Reals that do not fit an int32 keep to its range (NaN is 0).
int32_t TruncatedInt32(double value) {
    // Converting a NaN or out-of-range double to an integer is undefined in C++, so those cases
    // are settled before the cast. The cast drops the fraction: -3.9 gives -3, while 3e9 gives
    // 2147483647.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Every statistic (and the achievements too) back to nothing; a store follows.
double ResetStats(bool achievementsToo) {
    ISteamUserStats* stats = ReadyStats();
    if (stats == nullptr) return 0.0;
    stats->ResetAllStats(achievementsToo);
    s_stats.changePending = true;
    return 1.0;
}

}  // namespace

double SteamStats_SetAchievement(const char* name) {
    ISteamUserStats* stats = ReadyStats();
    return stats != nullptr && name != nullptr ? Changed(stats->SetAchievement(name)) : 0.0;
}

double SteamStats_ClearAchievement(const char* name) {
    ISteamUserStats* stats = ReadyStats();
    return stats != nullptr && name != nullptr ? Changed(stats->ClearAchievement(name)) : 0.0;
}

double SteamStats_GetAchievement(const char* name) {
    ISteamUserStats* stats = ReadyStats();
    bool achieved = false;
    // A 0 can mean locked, refused by the interface, a null name or statistics not ready;
    // SteamStats_Ready tells the last case apart.
    return stats != nullptr && name != nullptr && stats->GetAchievement(name, &achieved) && achieved ? 1.0 : 0.0;
}

double SteamStats_SetStatInt(const char* name, double value) {
    ISteamUserStats* stats = ReadyStats();
    return stats != nullptr && name != nullptr ? Changed(stats->SetStatInt(name, TruncatedInt32(value))) : 0.0;
}

double SteamStats_SetStatFloat(const char* name, double value) {
    ISteamUserStats* stats = ReadyStats();
    // Narrowing to float loses digits: 0.1 becomes about 0.100000001.
    return stats != nullptr && name != nullptr ? Changed(stats->SetStatFloat(name, static_cast<float>(value))) : 0.0;
}

double SteamStats_UpdateAvgRateStat(const char* name, double count, double playLength) {
    ISteamUserStats* stats = ReadyStats();
    return stats != nullptr && name != nullptr
               ? Changed(stats->UpdateAvgRateStat(name, static_cast<float>(count), playLength))
               : 0.0;
}

double SteamStats_GetStatInt(const char* name) {
    ISteamUserStats* stats = ReadyStats();
    int32_t value = 0;
    return stats != nullptr && name != nullptr && stats->GetStatInt(name, &value) ? value : 0.0;
}

double SteamStats_GetStatFloat(const char* name) {
    ISteamUserStats* stats = ReadyStats();
    float value = 0;
    return stats != nullptr && name != nullptr && stats->GetStatFloat(name, &value) ? value : 0.0;
}

// An average is read as a plain float statistic under the same name; nothing is computed here.
double SteamStats_GetStatAvgRate(const char* name) { return SteamStats_GetStatFloat(name); }

double SteamStats_ResetAll() { return ResetStats(false); }

double SteamStats_ResetAllAndAchievements() { return ResetStats(true); }

double SteamStats_Ready() { return s_stats.ready ? 1.0 : 0.0; }

void SteamStats_StorePending() {
    ISteamUserStats* stats = ReadyStats();
    if (stats == nullptr || !s_stats.changePending) return;
    TraceConsole->Output("StoreStats called\n");
    // StoreStats only starts the store, and its result comes later to OnStatsStored. After a
    // refusal the mark stays, so the next call tries again.
    if (stats->StoreStats()) s_stats.changePending = false;
}

void SteamStats_Init() {
    // The callbacks must be registered before RequestCurrentStats below, or its answer would find
    // no receiver.
    s_stats.callbacks = new UserStatCallbacks();
    Leaderboard_Init();
    // Cleared before the request goes out, so only an answer received after this point can make
    // the statistics ready.
    s_stats.ready = false;
    s_stats.changePending = false;
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    if (ISteamUserStats* stats = interfaces != nullptr ? interfaces->UserStats() : nullptr) stats->RequestCurrentStats();
}

void SteamStats_Free() {
    // Deleted before the flags are cleared, so no late result can set ready again.
    delete s_stats.callbacks;  // unregisters them
    s_stats.callbacks = nullptr;
    Leaderboard_Free();
    s_stats.ready = false;
    s_stats.changePending = false;
}
