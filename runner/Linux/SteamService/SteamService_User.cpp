#include "SteamService_User.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "SteamService_Main.h"
#include "SteamService_Store.h"

namespace {

// The individual-account form: universe 1, account type 1, instance 1.
constexpr uint64_t kIndividualAccount = (1ull << 56) | (1ull << 52) | (1ull << 32);
// Made-up rivals take account numbers from here (local accounts hash below it).
constexpr uint32_t kRivalAccountBase = 0x7F000000u;

uint32_t Fnv1a(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (const unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace

std::string User_LocalName() {
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name != nullptr && entry->pw_name[0] != '\0')
        return entry->pw_name;
    const char* user = getenv("USER");
    return user != nullptr && user[0] != '\0' ? user : "player";
}

SteamId_t User_LocalId() {
    const uint32_t account = Fnv1a(User_LocalName() + ":" + std::to_string(geteuid())) % (kRivalAccountBase - 1) + 1;
    return kIndividualAccount | account;
}

SteamId_t User_RivalId(int32_t index) { return kIndividualAccount | (kRivalAccountBase + static_cast<uint32_t>(index)); }

bool User_IsRival(SteamId_t user, int32_t* index) {
    const uint32_t account = static_cast<uint32_t>(user);
    if ((user & ~0xFFFFFFFFull) != kIndividualAccount || account < kRivalAccountBase ||
        account - kRivalAccountBase >= static_cast<uint32_t>(kControlRivalsMax))
        return false;
    *index = static_cast<int32_t>(account - kRivalAccountBase);
    return true;
}

std::string User_RivalName(int32_t index) {
    const std::string n = std::to_string(index + 1);
    return "Rival \"" + n + "\" \\ " + n;
}

// --- user and friends ---

bool ServiceUser::BLoggedOn() { return !g_service->controls.loggedOff; }

SteamId_t ServiceUser::GetSteamID() { return g_service->user; }

const char* ServiceFriends::GetPersonaName() { return g_service->persona.c_str(); }

bool ServiceFriends::RequestUserInformation(SteamId_t user, bool) {
    int32_t rival = 0;
    return !(user == g_service->user || User_IsRival(user, &rival));  // known names need no fetch
}

const char* ServiceFriends::GetFriendPersonaName(SteamId_t user) {
    int32_t rival = 0;
    if (user == g_service->user) return g_service->persona.c_str();
    friendName_ = User_IsRival(user, &rival) ? User_RivalName(rival) : std::string("[unknown]");
    return friendName_.c_str();
}

void ServiceFriends::ActivateGameOverlay(const char* dialog) {
    Service_Log("no overlay here: dialog \"%s\" not shown\n", dialog != nullptr ? dialog : "");
}

void ServiceFriends::ActivateGameOverlayToUser(const char* dialog, SteamId_t user) {
    Service_Log("no overlay here: dialog \"%s\" for user %llu not shown\n", dialog != nullptr ? dialog : "",
                static_cast<unsigned long long>(user));
}

void ServiceFriends::ActivateGameOverlayToWebPage(const char* url) {
    Service_Log("no overlay here: web page %s not shown\n", url != nullptr ? url : "");
}

void ServiceFriends::ActivateGameOverlayToStore(AppId_t app, int32_t flag) {
    Service_Log("no overlay here: store page of app %u (flag %d) not shown\n", app, flag);
}

AppId_t ServiceUtils::GetAppID() { return g_service->appId; }

// --- screenshots ---

ScreenshotHandle ServiceScreenshots::AddScreenshotToLibrary(const char* file, const char*, int32_t width,
                                                            int32_t height) {
    if (file == nullptr || !Store_IsFile(file)) {
        Service_Log("screenshot %s is no file\n", file != nullptr ? file : "(none)");
        return 0;
    }
    const std::string index = g_service->store + "screenshots.txt";
    std::vector<StoreRecord> records = Store_ReadRecords(index);
    ScreenshotHandle handle = 1;
    for (const StoreRecord& r : records) {
        uint64_t seen = 0;
        if (r.size() >= 2 && Store_ParseU64(r[1], &seen) && seen >= handle && seen < UINT32_MAX)
            handle = static_cast<ScreenshotHandle>(seen + 1);
    }
    const std::string name = std::string(file);
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    const std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? name.substr(dot) : "";
    const std::string copy = g_service->store + "screenshots/" + std::to_string(handle) + extension;
    records.push_back({"screenshot", std::to_string(handle), std::to_string(width), std::to_string(height), copy});
    if (!Store_CopyFile(file, copy) || !Store_WriteRecords(index, records)) {
        Service_Log("screenshot %s cannot be kept in %s\n", file, copy.c_str());
        return 0;
    }
    return handle;
}
