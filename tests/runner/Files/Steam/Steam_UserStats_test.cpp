// Statistics and achievements over the real service: nothing answers before
// they arrive, changes are stored at the next step (again after a refusal),
// a second run reads them back, and names keep their kinds.

#include <string>

#include "Files/Steam/Steam_UserStats.h"
#include "SteamServiceFixture.h"

namespace {

using SteamStatsTest = SteamServiceTest;

// Follows statistics and achievements from their arrival to the store and back. They arrive at the
// first step after a start, and until then setters are refused; an accepted change is marked
// pending, sent by the next step and confirmed at a later one. A store the service refuses stays
// pending, while a refused change marks nothing. The values outlast a restart, but must arrive
// again before they can be read.
TEST_F(SteamStatsTest, NothingAnswersBeforeTheStatisticsArriveAndChangesAreStoredAndReadBackNextRun) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(SteamStats_Ready(), 0.0);
    EXPECT_EQ(SteamStats_SetAchievement("WON"), 0.0) << "before the statistics arrived";
    EXPECT_EQ(SteamStats_SetStatInt("wins", 3), 0.0);
    Step();
    EXPECT_TRUE(trace_.Has("Received stats and achievements from Steam")) << trace_.text;
    EXPECT_EQ(trace_.Count("StoreStats called"), 0) << "the refused changes marked nothing";
    ASSERT_EQ(SteamStats_Ready(), 1.0);

    EXPECT_EQ(SteamStats_GetStatInt("wins"), 0.0) << "a name never set reads as a failed query";
    EXPECT_EQ(SteamStats_GetAchievement("WON"), 0.0);
    EXPECT_EQ(SteamStats_SetStatInt("wins", 3.9), 1.0);
    EXPECT_EQ(SteamStats_SetStatFloat("ratio", 2.5), 1.0);
    EXPECT_EQ(SteamStats_SetAchievement("WON"), 1.0);
    EXPECT_EQ(SteamStats_GetStatInt("wins"), 3.0) << "truncated";
    EXPECT_EQ(SteamStats_GetStatFloat("ratio"), 2.5);
    EXPECT_EQ(SteamStats_GetAchievement("WON"), 1.0);
    Step();
    // Three changes were made since the last step, and one call stores them all.
    EXPECT_EQ(trace_.Count("StoreStats called"), 1);
    EXPECT_FALSE(trace_.Has("StoreStats - success")) << "the stored callback comes at a later step";
    Step(2);
    EXPECT_EQ(trace_.Count("StoreStats called"), 1) << "stored once: nothing is pending any more";
    EXPECT_EQ(trace_.Count("StoreStats - success"), 1);
    EXPECT_EQ(trace_.Count("achievement store SUCCESS"), 1);

    ASSERT_TRUE(Restart());
    // The new run has to receive its statistics first; without this step the getters would have
    // nothing to answer from.
    Step();
    EXPECT_EQ(SteamStats_GetStatInt("wins"), 3.0);
    EXPECT_EQ(SteamStats_GetStatFloat("ratio"), 2.5);
    EXPECT_EQ(SteamStats_GetAchievement("WON"), 1.0);
}

TEST_F(SteamStatsTest, AStoreTheServiceRefusesIsTriedAgainAtTheNextStep) {
    // The 1 limits the refusal to the first store, so the second attempt goes through.
    ASSERT_TRUE(Start("store_stats_fails 1\n"));
    Step();
    ASSERT_EQ(SteamStats_SetStatInt("wins", 1), 1.0);
    Step();
    EXPECT_EQ(trace_.Count("StoreStats called"), 1);
    Step();
    EXPECT_EQ(trace_.Count("StoreStats called"), 2) << "still pending after the refusal";
    // Further steps bring the confirmation and show that the accepted store is not sent again.
    Step(2);
    EXPECT_EQ(trace_.Count("StoreStats called"), 2);
    EXPECT_EQ(trace_.Count("StoreStats - success"), 1);
}

TEST_F(SteamStatsTest, StatisticsThatArriveWithAFailureStayNotReadyForTheRun) {
    ASSERT_TRUE(Start("stats_request_fails\n"));
    Step(3);
    EXPECT_TRUE(trace_.Has("RequestStats - failed: 2")) << trace_.text;
    EXPECT_EQ(SteamStats_Ready(), 0.0);
    EXPECT_EQ(SteamStats_SetAchievement("WON"), 0.0);
    EXPECT_EQ(SteamStats_ResetAll(), 0.0);
    // Steps once more after the refused calls, as a pending change would be stored only now.
    Step();
    EXPECT_EQ(trace_.Count("StoreStats called"), 0);
}

TEST_F(SteamStatsTest, NamesKeepTheirKindsAverageRatesSumAndResetsClearWhatTheySay) {
    ASSERT_TRUE(Start());
    Step();
    EXPECT_EQ(SteamStats_SetStatFloat("ratio", 0.25), 1.0);
    // The first set fixes a name's kind; the other kind can then neither write nor read it.
    EXPECT_EQ(SteamStats_SetStatInt("ratio", 7), 0.0) << "a float statistic is no integer one";
    EXPECT_EQ(SteamStats_GetStatInt("ratio"), 0.0);
    EXPECT_EQ(SteamStats_UpdateAvgRateStat("rate", 10, 4), 1.0);
    EXPECT_EQ(SteamStats_UpdateAvgRateStat("rate", 20, 6), 1.0);
    // Amounts and lengths are summed before dividing: (10 + 20) / (4 + 6) = 3. Averaging the two
    // rates, 2.5 and 3.33, would give about 2.92.
    EXPECT_EQ(SteamStats_GetStatAvgRate("rate"), 3.0) << "30 over 10 seconds";
    EXPECT_EQ(SteamStats_UpdateAvgRateStat("rate", 5, 0), 0.0) << "no play length";

    const std::string longName(200, 'n');
    EXPECT_EQ(SteamStats_SetStatInt(longName.c_str(), 9), 1.0);
    // Both names begin with the same 128 bytes and differ only after them, so they reach the same
    // statistic.
    EXPECT_EQ(SteamStats_GetStatInt((std::string(128, 'n') + "other").c_str()), 9.0) << "names are cut to 128 bytes";

    ASSERT_EQ(SteamStats_SetAchievement("WON"), 1.0);
    EXPECT_EQ(SteamStats_ResetAll(), 1.0);
    EXPECT_EQ(SteamStats_GetStatFloat("ratio"), 0.0);
    EXPECT_EQ(SteamStats_GetAchievement("WON"), 1.0) << "the plain reset keeps the achievements";
    EXPECT_EQ(SteamStats_ResetAllAndAchievements(), 1.0);
    EXPECT_EQ(SteamStats_GetAchievement("WON"), 0.0);
    // Clearing an achievement that is not set still succeeds.
    EXPECT_EQ(SteamStats_ClearAchievement("WON"), 1.0);
}

}  // namespace
