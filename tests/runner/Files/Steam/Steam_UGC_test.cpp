// Workshop items over the real service: an item created, updated through its
// statuses and described; subscribed, installed into a folder the file
// functions may then write into, and unsubscribed; legacy items published
// from cloud files; queries with their filters; and the failures answered
// with their result codes.

#include <string>
#include <vector>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Steam/Steam_RemoteStorage.h"
#include "Files/Steam/Steam_UGC.h"
#include "SteamServiceFixture.h"

namespace {

// Takes workshop items through creation, update, query, subscription, installation and download
// against the service and its store. A request returns an id or works on a handle at once, and its
// answer is an event that a later Step produces and Deliver hands out, so the tests call, step,
// deliver and then read the event's entries as text. Only, NewItem, Update and Sent wrap such
// round trips, and each of them uses up a whole delivery. 64-bit ids appear in events with an i64:
// prefix, which Id strips.
class SteamUGCTest : public SteamServiceTest {
protected:
    // The one event of a type the next delivery holds.
    SteamEvent Only(const std::string& type) {
        // Events of other types in the same delivery are lost here, so a test that needs two types
        // from one step must call Deliver itself. The expectation does not stop the test; the
        // empty event keeps a failed one from indexing an empty vector.
        const std::vector<SteamEvent> events = OfType(Deliver(), type);
        EXPECT_EQ(events.size(), 1u) << type;
        return events.empty() ? SteamEvent{} : events[0];
    }
    static uint64_t Id(const std::string& i64) { return std::stoull(i64.substr(4)); }

    // A new item of this user and app, its id.
    uint64_t NewItem() {
        // Takes one step and one delivery, so call it only when no other answer is still awaited.
        SteamUGC_CreateItem(480, 0);
        Step();
        return Id(Only("ugc_create_item")["published_file_id"]);
    }
    // Sets a title and tags on an item and waits for the update's answer.
    void Update(uint64_t item, const char* title, std::vector<const char*> tags, int32_t visibility = 0) {
        const uint64_t update = SteamUGC_StartItemUpdate(480, item);
        // A fatal assertion leaves only this helper, which is why it returns void; the calling
        // test goes on.
        ASSERT_NE(update, 0u);
        EXPECT_EQ(SteamUGC_SetItemTitle(update, title), 1.0);
        EXPECT_EQ(SteamUGC_SetItemTags(update, tags.data(), static_cast<int32_t>(tags.size())), 1.0);
        EXPECT_EQ(SteamUGC_SetItemVisibility(update, visibility), 1.0);
        SteamUGC_SubmitItemUpdate(update, "note");
        // An update walks five statuses, one a step, and answers at the sixth.
        Step(6);
        EXPECT_EQ(Only("ugc_update_item")["result"], "1");
    }
    // The map entries the call leaves in a fresh map.
    template <typename Call>
    static std::map<std::string, std::string> Filled(Call call) {
        // A fresh map for each call keeps entries of an earlier answer from passing as new ones.
        // It is destroyed once its entries are copied, so callers have nothing to free.
        const int32_t map = DsMap_Create();
        call(map);
        std::map<std::string, std::string> entries;
        SteamSnapshot(DsMap_Get(map), "", &entries);
        DsMap_Destroy(map);
        return entries;
    }
    // The event of a query once it is sent.
    SteamEvent Sent(uint64_t query) {
        SteamUGC_SendQuery(query);
        Step();
        return Only("ugc_query");
    }
};

TEST_F(SteamUGCTest, AnItemIsCreatedUpdatedStatusByStatusAndDescribed) {
    ASSERT_TRUE(Start());
    const double createId = SteamUGC_CreateItem(480, 0);
    Step();
    const SteamEvent created = Only("ugc_create_item");
    // The id returned by the call is what ties an event to its request. It is a double, so it is
    // cast before being compared as text.
    EXPECT_EQ(created["id"], std::to_string(static_cast<int>(createId)));
    EXPECT_EQ(created["result"], "1");
    EXPECT_EQ(created["legal_agreement_required"], "0");
    const uint64_t item = Id(created["published_file_id"]);
    EXPECT_GT(item, 0xFFFFFFFFull) << "ids pass 32 bits";

    ASSERT_TRUE(LoadSave_WriteFile("mod/level.txt", "level 1", 7));
    ASSERT_TRUE(LoadSave_WriteFile("mod/deep/more.txt", "more", 4));
    ASSERT_TRUE(LoadSave_WriteFile("preview.png", "png", 3));
    const uint64_t update = SteamUGC_StartItemUpdate(480, item);
    ASSERT_NE(update, 0u);
    // 0 stands for no update. The id used here was never given out by the service.
    EXPECT_EQ(SteamUGC_StartItemUpdate(480, item + 99), 0u) << "no such item";
    EXPECT_EQ(SteamUGC_SetItemTitle(update, "My mod"), 1.0);
    EXPECT_EQ(SteamUGC_SetItemDescription(update, "A mod"), 1.0);
    const char* tags[] = {"maps", "hard"};
    EXPECT_EQ(SteamUGC_SetItemTags(update, tags, 2), 1.0);
    // A refused folder or preview does not spoil the update: the same handle takes a good one
    // afterwards and is submitted.
    EXPECT_EQ(SteamUGC_SetItemContent(update, "nope"), 0.0);
    EXPECT_TRUE(trace_.Has("ERROR:failed to find content directory nope"));
    EXPECT_EQ(SteamUGC_SetItemContent(update, "mod"), 1.0);
    EXPECT_TRUE(trace_.Has("SetItemContent result=1"));
    EXPECT_EQ(SteamUGC_SetItemPreview(update, "missing.png"), 0.0);
    EXPECT_TRUE(trace_.Has("ERROR:failed to find preview file missing.png"));
    EXPECT_EQ(SteamUGC_SetItemPreview(update, "preview.png"), 1.0);

    const double submitId = SteamUGC_SubmitItemUpdate(update, "first");
    std::vector<std::string> statuses;
    // Each round reads the status before it steps, so the first entry is the state right after the
    // submission. Five rounds see five statuses and no answer, and the sixth step below brings it.
    for (int i = 0; i < 5; ++i) {
        const auto progress = Filled([&](int32_t map) { EXPECT_EQ(SteamUGC_GetItemUpdateProgress(update, map), 1.0); });
        statuses.push_back(progress.at("status_code") + " " + progress.at("status_string"));
        Step();
        EXPECT_TRUE(OfType(Deliver(), "ugc_update_item").empty()) << "not before the update has walked its statuses";
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"1 PreparingConfig", "2 PreparingContent", "3 UploadingContent",
                                                  "4 UploadingPreviewFile", "5 CommittingChanges"}));
    Step();
    const SteamEvent updated = Only("ugc_update_item");
    EXPECT_EQ(updated["id"], std::to_string(static_cast<int>(submitId)));
    EXPECT_EQ(updated["result"], "1");
    EXPECT_EQ(Filled([&](int32_t map) { SteamUGC_GetItemUpdateProgress(update, map); }).at("status_string"), "Invalid")
        << "the handle ended with its submission";
    // The handle has already ended and -1 names no map, yet the call returns 1.0. The return value
    // therefore does not tell whether an update is still running; the status does.
    EXPECT_EQ(SteamUGC_GetItemUpdateProgress(update, -1), 1.0);

    SteamUGC_RequestItemDetails(item, 0);
    Step();
    const SteamEvent details = Only("ugc_item_details");
    EXPECT_EQ(details["result"], "1");
    EXPECT_EQ(details["cached_data"], "0");
    EXPECT_EQ(details["published_file_id"], created["published_file_id"]);
    EXPECT_EQ(details["title"], "My mod");
    EXPECT_EQ(details["description"], "A mod");
    EXPECT_EQ(details["tags"], "maps,hard");
    EXPECT_EQ(details["consumer_app_id"], "480");
    // The 7 bytes of level.txt plus the 4 of deep/more.txt, so files in subfolders are counted;
    // the preview has a size of its own.
    EXPECT_EQ(details["file_size"], "11");
    EXPECT_EQ(details["preview_file_size"], "3");
    EXPECT_EQ(details["steam_id_owner"], "i64:" + std::to_string(Steam_GetInterfaces()->User()->GetSteamID()));
    // The account id is the low 32 bits of the user's 64-bit id, which is what the cast keeps.
    EXPECT_EQ(details["account_id_owner"],
              std::to_string(static_cast<uint32_t>(Steam_GetInterfaces()->User()->GetSteamID())));
}

TEST_F(SteamUGCTest, ASubscribedItemIsInstalledIntoAFolderTheFileFunctionsMayWriteAndLeavesItOnUnsubscribing) {
    ASSERT_TRUE(Start());
    const uint64_t item = NewItem();
    ASSERT_TRUE(LoadSave_WriteFile("mod/level.txt", "level 1", 7));
    const uint64_t update = SteamUGC_StartItemUpdate(480, item);
    // The item needs content before anyone subscribes, since its 7 bytes are what is installed and
    // measured below.
    SteamUGC_SetItemContent(update, "mod");
    SteamUGC_SubmitItemUpdate(update, "");
    Step(6);
    // Throws away the update's answer so that the next delivery holds only what the subscription
    // caused.
    Deliver();

    const int32_t list = DsList_Create();
    // The 5 is there to be lost: without an entry, a list left alone and a list emptied would look
    // the same.
    DsList_AddInt64(list, 5);
    EXPECT_EQ(SteamUGC_GetSubscribedItems(-1), 0.0);
    EXPECT_EQ(DsList_Get(list)->GetCount(), 1) << "-1 leaves every list alone";
    EXPECT_EQ(SteamUGC_GetSubscribedItems(list), 0.0);
    EXPECT_EQ(DsList_Get(list)->GetCount(), 0) << "no subscriptions: emptied";

    const double subscribeId = SteamUGC_SubscribeItem(item);
    Step();
    // One step brings both the answer to this call, which carries its id, and the general notice
    // that an item was subscribed. Only would drop one of the two, so the delivery is kept whole.
    std::vector<SteamEvent> events = Deliver();
    ASSERT_EQ(OfType(events, "ugc_subscribe_item").size(), 1u);
    EXPECT_EQ(OfType(events, "ugc_subscribe_item")[0]["id"], std::to_string(static_cast<int>(subscribeId)));
    EXPECT_EQ(OfType(events, "ugc_subscribe_item")[0]["result"], "1");
    ASSERT_EQ(OfType(events, "ugc_item_subscribed").size(), 1u);
    EXPECT_EQ(Id(OfType(events, "ugc_item_subscribed")[0]["published_file_id"]), item);
    EXPECT_TRUE(trace_.Has("Steam UGC - an item was subscribed (" + std::to_string(item) + ")"));
    // The installation follows one step after the subscription.
    Step();
    EXPECT_EQ(Id(Only("ugc_item_installed")["published_file_id"]), item);

    const std::string folder = (Store() / "installed" / std::to_string(item)).string();
    // The folder is already on the whitelist when the item has been installed, before its install
    // info is asked for, and asking does not add it again.
    EXPECT_EQ(trace_.Count("Adding Workshop Item to whitelist: " + folder), 1) << trace_.text;
    const auto info = Filled([&](int32_t map) { EXPECT_EQ(SteamUGC_GetItemInstallInfo(item, map), 1.0); });
    EXPECT_EQ(info.at("folder"), folder);
    EXPECT_EQ(info.at("legacy_item"), "0");
    EXPECT_EQ(info.at("size_on_disk"), "7");
    EXPECT_EQ(trace_.Count("Adding Workshop Item to whitelist: " + folder), 1) << "once, however often it is asked";
    EXPECT_EQ(ReadText(folder + "/level.txt"), "level 1");
    const auto download = Filled([&](int32_t map) { EXPECT_EQ(SteamUGC_GetItemUpdateInfo(item, map), 1.0); });
    EXPECT_EQ(download.at("is_downloading"), "0");
    EXPECT_EQ(download.at("needs_update"), "0");
    EXPECT_EQ(download.at("bytes_downloaded"), download.at("bytes_total"));

    // The whitelist entry is what opens this folder, which lies outside the save area. It covers
    // the item's own folder and not the store around it, as the refused write below shows.
    EXPECT_TRUE(LoadSave_WriteFile((folder + "/written.txt").c_str(), "mine", 4)) << "inside the install folder";
    EXPECT_EQ(ReadText(folder + "/written.txt"), "mine");
    EXPECT_FALSE(LoadSave_WriteFile((Store() / "elsewhere.txt").c_str(), "no", 2)) << "the rest of the store stays shut";

    EXPECT_EQ(SteamUGC_NumSubscribedItems(), 1.0);
    EXPECT_EQ(SteamUGC_GetSubscribedItems(list), 1.0);
    // The list receives the ids as 64-bit integers; they pass 32 bits and would not fit a smaller
    // type.
    EXPECT_EQ(SteamValueText(*DsList_Get(list)->GetItem(0)), "i64:" + std::to_string(item));

    SteamUGC_UnsubscribeItem(item);
    Step();
    events = Deliver();
    EXPECT_EQ(OfType(events, "ugc_unsubscribe_item").size(), 1u);
    EXPECT_EQ(OfType(events, "ugc_item_unsubscribed").size(), 1u);
    // The whole folder goes, including written.txt, which the item never contained. Nothing the
    // game writes there outlasts the subscription.
    EXPECT_FALSE(fs::exists(folder));
    // Only the return value matters here, so no map is given.
    EXPECT_EQ(SteamUGC_GetItemInstallInfo(item, -1), 0.0);
    // The list lives in the global table, so the test that made it must also remove it.
    DsTable_Destroy(&g_DsLists, list);
}

TEST_F(SteamUGCTest, ALegacyItemPublishedFromACloudFileAddsItsFilesFolderToTheWhitelistOnce) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(SteamCloud_FileWrite("level.dat", "legacy", 6), 1.0);
    ASSERT_EQ(SteamWorkshop_Publish("level.dat", "", "Old", "From the cloud"), 1.0);
    // One step for the share of the file, one for the publication that follows it.
    Step(2);
    ASSERT_TRUE(trace_.Has("workshop publish success")) << trace_.text;
    // SteamWorkshop_Publish returns only success, not the new item's id, so the id is looked up
    // among the user's published items.
    const SteamEvent found = Sent(SteamUGC_CreateQueryUser(kUGCListPublished, kUGCMatchItems, 0, 1));
    ASSERT_EQ(found["num_results"], "1");
    const uint64_t item = Id(found["results_list[0].published_file_id"]);
    EXPECT_EQ(found["results_list[0].filename"], "level.dat");
    SteamUGC_SubscribeItem(item);
    // The first step subscribes and the second installs; the events themselves are not needed.
    Step(2);
    Deliver();
    const std::string folder = (Store() / "installed" / std::to_string(item)).string();
    const auto info = Filled([&](int32_t map) { EXPECT_EQ(SteamUGC_GetItemInstallInfo(item, map), 1.0); });
    EXPECT_EQ(info.at("legacy_item"), "1");
    EXPECT_EQ(info.at("folder"), folder + "/level.dat") << "a legacy item's folder names its file";
    EXPECT_EQ(ReadText(folder + "/level.dat"), "legacy");
    // Counts every whitelist line, whatever its path, so the installation and the later question
    // for the info together added one entry.
    EXPECT_EQ(trace_.Starting("Adding Workshop Item to whitelist").size(), 1u);
    EXPECT_TRUE(trace_.Has("Adding Workshop Item to whitelist: " + folder)) << "the file's folder, not the file";
}

TEST_F(SteamUGCTest, QueriesFilterSortAndPageTheStoresItems) {
    ASSERT_TRUE(Start());
    // Alpha must be created first: the order of creation is what the newest-first check relies on.
    const uint64_t alpha = NewItem();
    Update(alpha, "Alpha", {"red"});
    const uint64_t beta = NewItem();
    Update(beta, "Beta", {"red", "blue"}, 2);
    // Builds a new query for each use, so that a filter set in one case cannot carry over to the
    // next.
    const auto user = [] { return SteamUGC_CreateQueryUser(kUGCListPublished, kUGCMatchItems, kUGCSortCreationOrderDesc, 1); };

    SteamEvent all = Sent(user());
    EXPECT_EQ(all["num_results"], "2");
    EXPECT_EQ(all["total_matching"], "2");
    EXPECT_EQ(Id(all["results_list[0].published_file_id"]), beta) << "newest first";
    EXPECT_EQ(all["results_list[1].title"], "Alpha");
    // The snapshot shows the list itself by its length and its entries under indexed names such as
    // results_list[1].title.
    EXPECT_EQ(all["results_list"], "list:2");

    // Results and total are separate columns because they can differ: a total-only query returns
    // no entries but still counts 2. The blue tag is on Beta alone, so requiring it and excluding
    // it leave one item each. ALP finds Alpha, so the search ignores case, and the trend days drop
    // nothing.
    const struct {
        const char* what;
        double (*set)(uint64_t);
        const char* results;
        const char* total;
    } cases[] = {
        {"required blue", [](uint64_t q) { return SteamUGC_AddRequiredTag(q, "blue"); }, "1", "1"},
        {"excluded blue", [](uint64_t q) { return SteamUGC_AddExcludedTag(q, "blue"); }, "1", "1"},
        {"search", [](uint64_t q) { return SteamUGC_SetSearchText(q, "ALP"); }, "1", "1"},
        {"file name", [](uint64_t q) { return SteamUGC_SetCloudFileNameFilter(q, "x.dat"); }, "0", "0"},
        {"total only", [](uint64_t q) { return SteamUGC_SetReturnTotalOnly(q, true); }, "0", "2"},
        {"trend days", [](uint64_t q) { return SteamUGC_SetRankedByTrendDays(q, 7); }, "2", "2"},
    };
    for (const auto& c : cases) {
        const uint64_t query = user();
        EXPECT_EQ(c.set(query), 1.0) << c.what;
        const SteamEvent e = Sent(query);
        EXPECT_EQ(e["result"], "1") << c.what;
        EXPECT_EQ(e["num_results"], c.results) << c.what;
        EXPECT_EQ(e["total_matching"], c.total) << c.what;
        EXPECT_EQ(e["ugc_query_handle"], "i64:" + std::to_string(query)) << c.what;
        // The entry is left out entirely when there are no results, so num_results must be looked
        // at before the list is used.
        if (std::string(c.results) == "0") EXPECT_EQ(e["results_list"], "<none>") << "no list for no results";
    }
    // Pages count from 1 and the first one held both items. A page past the end is an empty
    // result.
    const SteamEvent second = Sent(SteamUGC_CreateQueryUser(kUGCListPublished, kUGCMatchItems, 0, 2));
    EXPECT_EQ(second["num_results"], "0") << "page 2 of 2 items";
    EXPECT_EQ(second["results_list"], "<none>");
    const SteamEvent everyone = Sent(SteamUGC_CreateQueryAll(kUGCQueryRankedByVote, kUGCMatchItems, 1));
    EXPECT_EQ(everyone["num_results"], "2") << "the user's own private item is among all";
    // Creating an item does not subscribe its owner to it.
    const SteamEvent subscribed = Sent(SteamUGC_CreateQueryUser(kUGCListSubscribed, kUGCMatchItems, 0, 1));
    EXPECT_EQ(subscribed["num_results"], "0");
    const SteamEvent art = Sent(SteamUGC_CreateQueryAllEx(kUGCQueryRankedByVote, kUGCMatchArtwork, 1, 0, 480));
    EXPECT_EQ(art["num_results"], "0");
}

TEST_F(SteamUGCTest, FailuresStillDeliverTheirMapsWithTheirCodes) {
    // Only the creation is failed by the control; the other calls fail because their ids and
    // handles are unknown. All are made before a single step, so one delivery carries every
    // answer.
    ASSERT_TRUE(Start("io_failure create_item\n"));
    SteamUGC_CreateItem(480, 0);
    SteamUGC_SubmitItemUpdate(12345, "no such update");
    SteamUGC_SubscribeItem(777);
    SteamUGC_SendQuery(999);
    // A destination outside the save area is refused before a request is made, with -1.0 in place
    // of an id.
    EXPECT_EQ(SteamUGC_Download(42, "../outside.txt"), -1.0);
    EXPECT_EQ(SteamUGC_Download(42, "/tmp/outside.txt"), -1.0);
    EXPECT_TRUE(trace_.Has("steam_ugc_download: refused file name ../outside.txt (it must name a file in the save area)"));
    SteamUGC_Download(42, "unknown.bin");
    Step();
    const std::vector<SteamEvent> events = Deliver();
    ASSERT_EQ(OfType(events, "ugc_create_item").size(), 1u);
    EXPECT_EQ(OfType(events, "ugc_create_item")[0]["result"], "0") << "an I/O failure";
    ASSERT_EQ(OfType(events, "ugc_update_item").size(), 1u);
    // Code 0 marks a request that got no result from the service, while 9 below is a result the
    // service gave. The event arrives in both cases, so a waiting game is not left without an
    // answer.
    EXPECT_EQ(OfType(events, "ugc_update_item")[0]["result"], "0") << "no call was started for it";
    ASSERT_EQ(OfType(events, "ugc_subscribe_item").size(), 1u);
    EXPECT_EQ(OfType(events, "ugc_subscribe_item")[0]["result"], "9") << "no such item";
    ASSERT_EQ(OfType(events, "ugc_query").size(), 1u);
    EXPECT_EQ(OfType(events, "ugc_query")[0]["result"], "0");
    EXPECT_EQ(OfType(events, "ugc_query")[0]["ugc_query_handle"], "i64:999");
    // Three downloads were asked for but the two refused names deliver nothing, which leaves one
    // event.
    ASSERT_EQ(OfType(events, "ugc_download").size(), 1u);
    EXPECT_EQ(OfType(events, "ugc_download")[0]["result"], "9");
}

TEST_F(SteamUGCTest, AContentFolderGoneBeforeTheCommitFailsTheUpdate) {
    ASSERT_TRUE(Start());
    const uint64_t item = NewItem();
    ASSERT_TRUE(LoadSave_WriteFile("mod/level.txt", "level 1", 7));
    const uint64_t update = SteamUGC_StartItemUpdate(480, item);
    ASSERT_EQ(SteamUGC_SetItemContent(update, "mod"), 1.0);
    SteamUGC_SubmitItemUpdate(update, "");
    // The folder existed when it was set, so that check passed. It is removed after the submission
    // but before any step, because its files are copied only when the update is committed.
    fs::remove_all(folder_ / "data" / "steam_game" / "mod");
    // A failing update takes as many steps to answer as a good one.
    Step(6);
    EXPECT_EQ(Only("ugc_update_item")["result"], "2");
    EXPECT_TRUE(trace_.Has("Steam service: item " + std::to_string(item) + ": its update cannot be copied into the store"))
        << trace_.text;
}

TEST_F(SteamUGCTest, SharedContentDownloadsIntoTheSaveArea) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(SteamCloud_FileWrite("ghost.rec", "replay", 6), 1.0);
    ASSERT_EQ(SteamWorkshop_Publish("ghost.rec", "", "Ghost", ""), 1.0);
    Step(2);
    const SteamEvent found = Sent(SteamUGC_CreateQueryUser(kUGCListPublished, kUGCMatchItems, 0, 1));
    const std::string handle = found["results_list[0].handle_file"];
    ASSERT_NE(handle, "<none>");
    // The download takes the handle of the shared file, not the id of the item. The test makes no
    // downloads folder, so the call has to create it below the save area.
    const double id = SteamUGC_Download(Id(handle), "downloads/ghost.rec");
    Step();
    const SteamEvent downloaded = Only("ugc_download");
    EXPECT_EQ(downloaded["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(downloaded["result"], "1");
    // The original name is the one the file had in the cloud, and the destination is the path as
    // it was passed in.
    EXPECT_EQ(downloaded["original_filename"], "ghost.rec");
    EXPECT_EQ(downloaded["dest_filename"], "downloads/ghost.rec");
    EXPECT_EQ(downloaded["ugc_handle"], handle);
    EXPECT_EQ(ReadText(folder_ / "data" / "steam_game" / "downloads" / "ghost.rec"), "replay");
}

TEST_F(SteamUGCTest, WithoutTheUGCInterfaceItsSetUpStops) {
    // Start still succeeds: a refused interface stops only the workshop's own set-up.
    ASSERT_TRUE(Start("refuse STEAMUGC_INTERFACE_VERSION007\n"));
    EXPECT_TRUE(trace_.Has("SteamUGC is NULL, stopping init")) << trace_.text;
    // This line would come from counting the subscriptions, a part of the set-up that is no longer
    // reached.
    EXPECT_FALSE(trace_.Has("Found 0 subscribed items"));
    // The functions can still be called without the interface and answer with 0, the value for no
    // handle and no items.
    EXPECT_EQ(SteamUGC_StartItemUpdate(480, 1), 0u);
    EXPECT_EQ(SteamUGC_NumSubscribedItems(), 0.0);
}

}  // namespace
