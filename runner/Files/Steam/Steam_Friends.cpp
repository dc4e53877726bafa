/*
 * Answers the user, application, language, persona and overlay queries by forwarding each to one
 * interface of the loaded service, with a fixed fallback when that interface is null. The
 * overlay's state is not asked for but remembered: a callback object, alive between
 * SteamFriends_Init and SteamFriends_Free, records each activation change. A persona request is
 * answered with an async id, and its name arrives in a posted Steam event.
 */
#include "Files/Steam/Steam_Friends.h"

#include "Files/Networking/Async_Requests.h"
#include "Files/Steam/Steam_Callbacks.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Platform/Console.h"

namespace {

constexpr const char* kOverlayDialogs[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup",
                                           "Achievements"};

// Follows the overlay's activation.
class CSteamFriendsCallbacks {
public:
    void OverlayActivated(GameOverlayActivated_t* result) {
        overlayActive = result->active != 0;
        TraceConsole->Output(overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }

    bool overlayActive = false;
    // Registers on construction with this object's address and unregisters on destruction, so the
    // object must stay where it was created.
    CCallback<CSteamFriendsCallbacks, GameOverlayActivated_t> activated{this, &CSteamFriendsCallbacks::OverlayActivated};
};
CSteamFriendsCallbacks* s_friendsCallbacks = nullptr;

// An empty set stands in when there are no interfaces, so callers test only the one pointer they
// need.
const SteamInterfaces& Interfaces() {
    static const SteamInterfaces kNone;
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    return interfaces != nullptr ? *interfaces : kNone;
}

}  // namespace

// --- user and application ---

double SteamUser_IsLoggedOn() { return Steam_LoggedOn() ? 1.0 : 0.0; }

uint64_t SteamUser_GetSteamId() {
    ISteamUser* user = Interfaces().User();
    return user != nullptr ? user->GetSteamID() : 0;
}

// Keeps the low 32 bits, the account number: 76561197960265729 (0x0110000100000001) gives 1, and a
// missing user gives 0.
double SteamUser_GetAccountId() { return static_cast<uint32_t>(SteamUser_GetSteamId()); }

double SteamUtils_GetAppId() {
    ISteamUtils* utils = Interfaces().Utils();
    return utils != nullptr ? utils->GetAppID() : 0.0;
}

const char* SteamApps_GetCurrentGameLanguage() {
    ISteamApps* apps = Interfaces().Apps();
    return apps != nullptr ? apps->GetCurrentGameLanguage() : nullptr;
}

const char* SteamApps_GetAvailableGameLanguages() {
    ISteamApps* apps = Interfaces().Apps();
    return apps != nullptr ? apps->GetAvailableGameLanguages() : nullptr;
}

const char* SteamFriends_GetPersonaName() {
    ISteamFriends* friends = Interfaces().Friends();
    return friends != nullptr ? friends->GetPersonaName() : "Unknown";
}

double SteamFriends_RequestPersonaName(uint64_t steamId) {
    ISteamFriends* friends = Interfaces().Friends();
    if (friends == nullptr) return 0.0;
    if (friends->RequestUserInformation(steamId, true)) return Async_TakeId();  // to be fetched: no event follows
    const char* name = friends->GetFriendPersonaName(steamId);
    const int32_t id = Async_TakeId();
    // The 3 counts key, number, text groups: id passes its number with a null text, the others 0.0
    // with a text.
    const int32_t map = DsMap_CreateFromPairs(3, "id", static_cast<double>(id), nullptr,  //
                                              "event_type", 0.0, "user_persona_name",   //
                                              "persona_name", 0.0, name != nullptr ? name : "");
    // Added as a 64-bit integer because ids of this size exceed 2^53, beyond which a double would
    // round them.
    DsMap_AddInt64(map, "steamid", static_cast<int64_t>(steamId));
    Async_PostMapEvent(map, ASYNC_EVENT_STEAM);
    return id;
}

// --- the overlay ---

double SteamOverlay_Activate(int32_t index) {
    ISteamFriends* friends = Interfaces().Friends();
    // With six dialogs, indices 0 to 5 pass; -1 or 6 answers 0 before the table is read.
    if (friends == nullptr || index < 0 || index >= static_cast<int32_t>(std::size(kOverlayDialogs))) return 0.0;
    friends->ActivateGameOverlay(kOverlayDialogs[index]);
    return 1.0;
}

double SteamOverlay_IsEnabled() {
    ISteamUtils* utils = Interfaces().Utils();
    return utils != nullptr && utils->IsOverlayEnabled() ? 1.0 : 0.0;
}

double SteamOverlay_IsActivated() {
    return s_friendsCallbacks != nullptr && s_friendsCallbacks->overlayActive ? 1.0 : 0.0;
}

double SteamOverlay_ActivateWebPage(const char* url) {
    if (ISteamFriends* friends = Interfaces().Friends()) friends->ActivateGameOverlayToWebPage(url != nullptr ? url : "");
    // Answers 1 even when no interface took the request.
    return 1.0;
}

double SteamOverlay_ActivateUser(const char* dialog, uint64_t steamId) {
    if (ISteamFriends* friends = Interfaces().Friends())
        friends->ActivateGameOverlayToUser(dialog != nullptr ? dialog : "", steamId);
    return 1.0;
}

double SteamOverlay_ActivateStore(int32_t appId) {
    if (ISteamFriends* friends = Interfaces().Friends())
        friends->ActivateGameOverlayToStore(static_cast<AppId_t>(appId), 0);  // no store flag
    return 1.0;
}

// --- set-up ---

void SteamFriends_Init() { s_friendsCallbacks = new CSteamFriendsCallbacks(); }

void SteamFriends_Free() {
    // Deleting unregisters the callback through the library, so this has to run while the library
    // is still loaded.
    delete s_friendsCallbacks;
    // Makes SteamOverlay_IsActivated answer 0 from here on.
    s_friendsCallbacks = nullptr;
}
