#pragma once
// The user and the application: the local account as the one Steam user
// (always logged on unless the controls say otherwise), its friends (none:
// the user counts as its own only friend), the utilities and applications
// queries, the overlay (there is none: the activations are accepted and
// logged) and the screenshot library in the store.

#include <string>

#include "Files/Steam/SteamService.h"

// The local account as a Steam user: the individual-account form of a
// 32-bit account number derived from the account's name and uid (the same
// on every run), and its name.
SteamId_t User_LocalId();
std::string User_LocalName();

// The made-up users of the leaderboard_rivals control, by their index from 0:
// their ids, and their names with quotes and backslashes in them.
SteamId_t User_RivalId(int32_t index);
bool User_IsRival(SteamId_t user, int32_t* index);
std::string User_RivalName(int32_t index);

class ServiceUser final : public ISteamUser {
public:
    bool BLoggedOn() override;
    SteamId_t GetSteamID() override;
};

class ServiceFriends final : public ISteamFriends {
public:
    const char* GetPersonaName() override;
    bool RequestUserInformation(SteamId_t user, bool namesOnly) override;
    const char* GetFriendPersonaName(SteamId_t user) override;
    void ActivateGameOverlay(const char* dialog) override;
    void ActivateGameOverlayToUser(const char* dialog, SteamId_t user) override;
    void ActivateGameOverlayToWebPage(const char* url) override;
    void ActivateGameOverlayToStore(AppId_t app, int32_t flag) override;

private:
    std::string friendName_;  // the last name GetFriendPersonaName handed out
};

class ServiceUtils final : public ISteamUtils {
public:
    AppId_t GetAppID() override;
    bool IsOverlayEnabled() override { return false; }
};

class ServiceApps final : public ISteamApps {
public:
    const char* GetCurrentGameLanguage() override { return "english"; }
    const char* GetAvailableGameLanguages() override { return "english"; }
};

// Screenshots are copied into the store's "screenshots" folder, named by
// their handle; "screenshots.txt" lists them with their sizes.
class ServiceScreenshots final : public ISteamScreenshots {
public:
    void HookScreenshots(bool hook) override { hooked_ = hook; }
    ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                            int32_t height) override;
    bool Hooked() const { return hooked_; }

private:
    bool hooked_ = false;
};
