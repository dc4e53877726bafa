// Leaderboards over the real service: requests wait for their leaderboard's
// find, uploads keep the best score and carry a buffer's bytes as details,
// downloads give one event with the entries text, and the failures (a
// missing leaderboard, I/O failures, no user logged on) are answered as the
// module says.

#include <climits>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Base64.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Steam/Steam_UserStats.h"
#include "SteamServiceFixture.h"

namespace {

class SteamLeaderboardTest : public SteamServiceTest {
protected:
    void TearDown() override {
        Buffer_FreeAll();
        SteamServiceTest::TearDown();
    }
    // A leaderboard that exists once the step has run.
    void Created(const char* name) {
        ASSERT_EQ(Leaderboard_Create(name, 2, 1), 1.0);
        Step();
    }
    static std::string Persona() { return Steam_GetInterfaces()->Friends()->GetPersonaName(); }
};

TEST_F(SteamLeaderboardTest, UploadsBeforeTheFindWaitForItAndAreSentNewestFirstKeepingTheBest) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(Leaderboard_Create("Level1", 2, 1), 1.0);
    const double first = Leaderboard_UploadScore("Level1", 50, -1);
    const double second = Leaderboard_UploadScore("Level1", 100, -1);
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(Deliver().empty());
    Step();
    EXPECT_EQ(trace_.Count("found leaderboard: Level1"), 1) << "one find for all three";
    EXPECT_EQ(trace_.Starting("Sending queued LB post"),
              (std::vector<std::string>{"Sending queued LB post: Level1, 100 ", "Sending queued LB post: Level1, 50 "}));
    Step();
    const std::vector<SteamEvent> uploads = OfType(Deliver(), "leaderboard_upload");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0]["post_id"], std::to_string(static_cast<int>(second)));
    EXPECT_EQ(uploads[0]["lb_name"], "Level1");
    EXPECT_EQ(uploads[0]["success"], "1");
    EXPECT_EQ(uploads[0]["updated"], "1");
    EXPECT_EQ(uploads[0]["score"], "100");
    EXPECT_EQ(uploads[1]["post_id"], std::to_string(static_cast<int>(first)));
    EXPECT_EQ(uploads[1]["updated"], "0") << "50 is not better than 100";
    EXPECT_TRUE(trace_.Has("uploaded score 50 to lb Level1 - score was not updated"));

    Leaderboard_UploadScore("Level1", 70, -1);  // a known leaderboard: sent at once
    Step();
    const std::vector<SteamEvent> later = OfType(Deliver(), "leaderboard_upload");
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0]["updated"], "0");
}

TEST_F(SteamLeaderboardTest, TenBytesOfABufferComeBackAsTheBase64OfTwelveInTheEntriesText) {
    ASSERT_TRUE(Start());
    Created("Scores");
    const int32_t buffer = Buffer_Create(16, eBuffer_Fixed, 1);
    const uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0};
    Buffer_Get(buffer)->WriteBlock(bytes, 1, 10);
    Leaderboard_UploadScore("Scores", 77, buffer);
    Step();
    const double id = Leaderboard_DownloadGlobal("Scores", 1, 10);
    Step();
    const std::vector<SteamEvent> events = Deliver();
    const std::vector<SteamEvent> downloads = OfType(events, "leaderboard_download");
    ASSERT_EQ(downloads.size(), 1u);
    char data[17];
    Base64_Encode(bytes, 12, data);
    const SteamEvent& d = downloads[0];
    EXPECT_EQ(d.event, 69);
    EXPECT_EQ(d["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(d["status"], "0") << "0 on success, though the record holds 1";
    EXPECT_EQ(d["lb_name"], "Scores");
    EXPECT_EQ(d["num_entries"], "1");
    EXPECT_EQ(d["entries"], "{\n\"entries\": [\n{ \"name\":\"" + Persona() + "\" , \"score\":77 , \"rank\":1, \"data\":\"" +
                                std::string(data) + "\" }\n]}");
    EXPECT_TRUE(trace_.Has("got scores for lb:Scores 1 entries"));
}

TEST_F(SteamLeaderboardTest, ALeaderboardWithoutEntriesGivesTheEmptyEntriesText) {
    ASSERT_TRUE(Start());
    Created("Empty");
    Leaderboard_DownloadGlobal("Empty", 1, 10);
    Step();
    const std::vector<SteamEvent> downloads = OfType(Deliver(), "leaderboard_download");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0]["num_entries"], "0");
    EXPECT_EQ(downloads[0]["entries"], "{\n\"entries\": [\n]}");
}

TEST_F(SteamLeaderboardTest, AMissingLeaderboardGivesOneFailedDownloadAndDropsItsRequests) {
    ASSERT_TRUE(Start("missing_leaderboard Gone\n"));
    const double id = Leaderboard_DownloadAroundUser("Gone", -2, 2);
    Leaderboard_UploadScore("Gone", 5, -1);
    Step(2);
    EXPECT_TRUE(trace_.Has("Failed to find leaderboard \"Gone\"")) << trace_.text;
    const std::vector<SteamEvent> events = Deliver();
    ASSERT_EQ(events.size(), 1u) << "the dropped upload posts nothing";
    EXPECT_EQ(events[0]["event_type"], "leaderboard_download");
    EXPECT_EQ(events[0]["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(events[0]["status"], "-1");
    EXPECT_EQ(events[0]["num_entries"], "0");
    EXPECT_EQ(events[0]["lb_name"], "0");
    EXPECT_EQ(events[0]["entries"], "0");
    EXPECT_EQ(trace_.Count("Sending queued LB get: Gone, 0, 1, -2, 2 "), 0);
}

TEST_F(SteamLeaderboardTest, AHundredOfAHundredAndFiftyEntriesComeWithQuotesAndBackslashesEscaped) {
    ASSERT_TRUE(Start("leaderboard_rivals 150\n"));
    Created("Crowd");
    Leaderboard_DownloadGlobal("Crowd", 1, 1000);
    Step();
    const std::vector<SteamEvent> downloads = OfType(Deliver(), "leaderboard_download");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0]["num_entries"], "100");
    const std::string entries = downloads[0]["entries"];
    size_t ranks = 0;
    for (size_t at = entries.find("\"rank\":"); at != std::string::npos; at = entries.find("\"rank\":", at + 1)) ++ranks;
    EXPECT_EQ(ranks, 100u);
    // The best rival holds 150 x 7 and the name Rival "150" \ 150.
    EXPECT_EQ(entries.rfind("{\n\"entries\": [\n{ \"name\":\"Rival \\\"150\\\" \\\\ 150\" , \"score\":1050 , \"rank\":1, ", 0),
              0u)
        << entries.substr(0, 200);
}

// Rivals 1..10 hold 7..70; the user's 36 ranks 6th of 11.
TEST_F(SteamLeaderboardTest, RangesOfEveryKindAreClampedToTheLeaderboard) {
    ASSERT_TRUE(Start("leaderboard_rivals 10\n"));
    Created("Ranks");
    Leaderboard_UploadScore("Ranks", 36, -1);
    Step();
    Deliver();
    const struct {
        int kind, first, last;
        const char* entries;
    } cases[] = {
        {0, 1, 3, "3"},          {0, -5, 3, "3"},         {0, 10, INT_MAX, "2"}, {0, INT_MAX, INT_MAX, "0"},
        {0, 5, 1, "0"},          {1, -2, 2, "5"},         {1, -100, 100, "11"},  {1, 3, -3, "0"},
        {1, INT_MIN, INT_MAX, "11"}, {2, 0, 0, "1"},
    };
    for (const auto& c : cases) {
        if (c.kind == 0) Leaderboard_DownloadGlobal("Ranks", c.first, c.last);
        else if (c.kind == 1) Leaderboard_DownloadAroundUser("Ranks", c.first, c.last);
        else Leaderboard_DownloadFriends("Ranks");
        Step();
        const std::vector<SteamEvent> downloads = OfType(Deliver(), "leaderboard_download");
        ASSERT_EQ(downloads.size(), 1u);
        EXPECT_EQ(downloads[0]["num_entries"], c.entries) << c.kind << " " << c.first << ".." << c.last;
        if (c.kind == 2) EXPECT_NE(downloads[0]["entries"].find("\"score\":36 , \"rank\":6 }"), std::string::npos);
    }
}

TEST_F(SteamLeaderboardTest, IoFailuresRetryTheFindFailTheUploadAndFailTheDownload) {
    ASSERT_TRUE(Start("io_failure find_leaderboard\nio_failure upload_score\nio_failure download_scores\n"));
    Leaderboard_Create("Shaky", 1, 1);
    Leaderboard_UploadScore("Shaky", 9, -1);
    Step();
    EXPECT_TRUE(trace_.Has("IO Error finding leaderboard \"Shaky\" - retrying")) << trace_.text;
    EXPECT_FALSE(trace_.Has("Sending queued LB post: Shaky, 9 "));
    Step();
    EXPECT_TRUE(trace_.Has("Sending queued LB post: Shaky, 9 "));
    Leaderboard_DownloadGlobal("Shaky", 1, 5);
    Step();
    EXPECT_TRUE(trace_.Has("IO Error uploading score 9 to \"Shaky\""));
    EXPECT_TRUE(trace_.Has("Download leaderboard scores: IO Failure"));
    const std::vector<SteamEvent> events = Deliver();
    const std::vector<SteamEvent> uploads = OfType(events, "leaderboard_upload");
    const std::vector<SteamEvent> downloads = OfType(events, "leaderboard_download");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["success"], "0");
    EXPECT_EQ(uploads[0]["updated"], "0");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0]["status"], "-1");
}

TEST_F(SteamLeaderboardTest, WithNoUserLoggedOnNothingStarts) {
    ASSERT_TRUE(Start("logged_off\n"));
    EXPECT_EQ(Leaderboard_Create("Off", 2, 1), 0.0);
    EXPECT_EQ(Leaderboard_UploadScore("Off", 1, -1), -1.0);
    EXPECT_EQ(Leaderboard_DownloadGlobal("Off", 1, 2), -1.0);
    EXPECT_EQ(Leaderboard_DownloadFriends("Off"), -1.0);
    EXPECT_EQ(trace_.Starting("Create leaderboard failed"),
              std::vector<std::string>{"Create leaderboard failed: must be logged on"});
    EXPECT_EQ(trace_.Count("Upload score failed: must be logged on"), 1);
    EXPECT_EQ(trace_.Count("Download scores failed: must be logged on"), 2);
    Step(2);
    EXPECT_EQ(Async_GetHead(), nullptr) << "no record was made";
}

TEST_F(SteamLeaderboardTest, AMissingBufferUploadsNoDetailsAndALongNameIsCut) {
    ASSERT_TRUE(Start());
    const std::string name(200, 'L');
    Created(name.c_str());
    Leaderboard_UploadScore((std::string(128, 'L') + "tail").c_str(), 3, 77);
    EXPECT_TRUE(trace_.Has("buffer index 77 does not exist - no data will be uploaded"));
    Step();
    Leaderboard_DownloadFriends(name.c_str());
    Step();
    const std::vector<SteamEvent> events = Deliver();
    const std::vector<SteamEvent> uploads = OfType(events, "leaderboard_upload");
    const std::vector<SteamEvent> downloads = OfType(events, "leaderboard_download");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["lb_name"], std::string(128, 'L')) << "one leaderboard by its first 128 bytes";
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0]["entries"].find("\"data\""), std::string::npos);
}

}  // namespace
