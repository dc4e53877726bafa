// The user, persona names and the overlay over the real service: the local
// account as the user, persona requests that post an event only for names
// already known, an overlay that is never there but takes the dialogs of its
// six indexes, and what a refused friends interface or a user logged off leaves.

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Files/Steam/Steam_Friends.h"
#include "SteamServiceFixture.h"

namespace {

using SteamFriendsTest = SteamServiceTest;

TEST_F(SteamFriendsTest, TheUserIsTheLocalAccountAndTheOverlayTakesItsSixDialogsButIsNeverThere) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(SteamUser_IsLoggedOn(), 1.0);
    const uint64_t id = SteamUser_GetSteamId();
    EXPECT_EQ(id >> 32, 0x01100001u) << "the individual-account form";
    EXPECT_EQ(SteamUser_GetAccountId(), static_cast<double>(static_cast<uint32_t>(id)));
    EXPECT_NE(static_cast<uint32_t>(id), 0u);
    EXPECT_EQ(SteamUtils_GetAppId(), 480.0);
    EXPECT_STREQ(SteamFriends_GetPersonaName(), getpwuid(geteuid())->pw_name);
    EXPECT_STREQ(SteamApps_GetCurrentGameLanguage(), "english");
    EXPECT_STREQ(SteamApps_GetAvailableGameLanguages(), "english");

    EXPECT_EQ(SteamOverlay_IsEnabled(), 0.0);
    for (int32_t index = 0; index < 6; ++index) EXPECT_EQ(SteamOverlay_Activate(index), 1.0) << index;
    EXPECT_EQ(SteamOverlay_Activate(6), 0.0);
    EXPECT_EQ(SteamOverlay_Activate(-1), 0.0);
    EXPECT_EQ(trace_.Starting("Steam service: no overlay here: dialog").size(), 6u) << "6 and -1 open nothing";
    EXPECT_TRUE(trace_.Has("Steam service: no overlay here: dialog \"OfficialGameGroup\" not shown")) << trace_.text;
    EXPECT_EQ(SteamOverlay_ActivateWebPage("https://example.org/"), 1.0);
    EXPECT_EQ(SteamOverlay_ActivateUser("steamid", id), 1.0);
    EXPECT_EQ(SteamOverlay_ActivateStore(480), 1.0);
    EXPECT_TRUE(trace_.Has("Steam service: no overlay here: store page of app 480 (flag 0) not shown"));
    Step();
    EXPECT_EQ(SteamOverlay_IsActivated(), 0.0);
}

TEST_F(SteamFriendsTest, AKnownPersonaNameIsPostedForEachRequestAnUnknownOneGivesOnlyAnId) {
    ASSERT_TRUE(Start());
    const uint64_t me = SteamUser_GetSteamId();
    const double first = SteamFriends_RequestPersonaName(me);
    const double second = SteamFriends_RequestPersonaName(me);
    EXPECT_NE(first, second);
    const double stranger = SteamFriends_RequestPersonaName(me + 1);
    EXPECT_GT(stranger, second);
    const std::vector<SteamEvent> events = Deliver();
    ASSERT_EQ(events.size(), 2u) << "no event for a name still to be fetched";
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].event, 69);
        EXPECT_EQ(events[i]["event_type"], "user_persona_name");
        EXPECT_EQ(events[i]["id"], std::to_string(static_cast<int>(i == 0 ? first : second)));
        EXPECT_EQ(events[i]["persona_name"], SteamFriends_GetPersonaName());
        EXPECT_EQ(events[i]["steamid"], "i64:" + std::to_string(static_cast<int64_t>(me)));
    }
}

TEST_F(SteamFriendsTest, WithoutTheFriendsInterfaceThePersonaIsUnknownAndNoOverlayOpens) {
    ASSERT_TRUE(Start("refuse SteamFriends015\n"));
    EXPECT_STREQ(SteamFriends_GetPersonaName(), "Unknown");
    EXPECT_EQ(SteamOverlay_Activate(0), 0.0);
    EXPECT_EQ(SteamOverlay_IsEnabled(), 0.0) << "the utilities came after the refusal";
    EXPECT_EQ(SteamFriends_RequestPersonaName(1), 0.0);
    EXPECT_EQ(SteamUser_IsLoggedOn(), 1.0) << "the user interface came before it";
}

TEST_F(SteamFriendsTest, AUserLoggedOffIsSaid) {
    ASSERT_TRUE(Start("logged_off\n"));
    EXPECT_EQ(SteamUser_IsLoggedOn(), 0.0);
}

}  // namespace
