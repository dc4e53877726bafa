#pragma once
// Workshop items, kept in the store: "workshop.txt" lists the items and the
// user's subscriptions; "workshop/<id>/" holds an item's content folder as
// its last update submitted it; "installed/<id>/" is a subscribed item's
// install folder (a copy of its content, or of its one file for an item
// published from a cloud file: a legacy item).
//
// An update collects its title, description, visibility, tags, content
// folder and preview; submitted, it walks the update statuses one
// SteamAPI_RunCallbacks a status, then copies them in and answers. A
// subscription's answer and subscribed callback come at the next
// SteamAPI_RunCallbacks, which then installs the item; the installed
// callback comes at the one after.
// Queries read the store: pages of 50, the list types, matching types, sort
// orders and query types of the script constants, and the tag, text and
// file-name filters.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Files/Steam/SteamService.h"

class ServiceUGC final : public ISteamUGC {
public:
    UGCQueryHandle_t CreateQueryUserUGCRequest(uint32_t account, int32_t listType, int32_t matching, int32_t sortOrder,
                                               AppId_t creatorApp, AppId_t consumerApp, uint32_t page) override;
    UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matching, AppId_t creatorApp,
                                              AppId_t consumerApp, uint32_t page) override;
    SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) override;
    bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) override;
    bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) override;
    bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) override;
    bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) override;
    bool SetReturnLongDescription(UGCQueryHandle_t query, bool on) override;
    bool SetReturnTotalOnly(UGCQueryHandle_t query, bool on) override;
    bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t maxAgeSeconds) override;
    bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* fileName) override;
    bool SetMatchAnyTag(UGCQueryHandle_t query, bool on) override;
    bool SetSearchText(UGCQueryHandle_t query, const char* text) override;
    bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) override;
    SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAgeSeconds) override;

    SteamAPICall_t CreateItem(AppId_t consumerApp, int32_t fileType) override;
    UGCUpdateHandle_t StartItemUpdate(AppId_t consumerApp, PublishedFileId_t item) override;
    bool SetItemTitle(UGCUpdateHandle_t update, const char* title) override;
    bool SetItemDescription(UGCUpdateHandle_t update, const char* description) override;
    bool SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) override;
    bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) override;
    bool SetItemContent(UGCUpdateHandle_t update, const char* folder) override;
    bool SetItemPreview(UGCUpdateHandle_t update, const char* file) override;
    SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) override;
    int32_t GetItemUpdateProgress(UGCUpdateHandle_t update, uint64_t* bytesProcessed, uint64_t* bytesTotal) override;

    SteamAPICall_t SubscribeItem(PublishedFileId_t item) override;
    SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) override;
    uint32_t GetNumSubscribedItems() override;
    uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxItems) override;
    uint32_t GetItemState(PublishedFileId_t item) override;
    bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                            uint32_t* timeStamp) override;
    bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* bytesDownloaded, uint64_t* bytesTotal) override;

    // An item published from a cloud file (and preview): its id, 0 when the
    // store cannot take it.
    PublishedFileId_t PublishLegacy(const std::string& cloudFile, const std::string& cloudPreview, AppId_t consumerApp,
                                    const char* title, const char* description, int32_t visibility,
                                    const SteamParamStringArray_t* tags, int32_t fileType);
    // Once every SteamAPI_RunCallbacks, before its results: submitted updates
    // take their next status, subscribed items are installed.
    void Tick();

private:
    struct Item {
        PublishedFileId_t id = 0;
        SteamId_t owner = 0;
        AppId_t creatorApp = 0, consumerApp = 0;
        int32_t fileType = 0;
        int32_t visibility = kItemVisibilityPrivate;
        uint32_t created = 0, updated = 0;
        bool legacy = false;
        std::string title, description, tags;  // tags comma-separated
        std::string fileName;                   // legacy: the cloud file's name
        UGCHandle_t file = 0, preview = 0;      // shared content
        int32_t fileSize = 0, previewSize = 0;
        bool subscribed = false, installed = false;
        uint32_t subscribedTime = 0, installedTime = 0;
    };
    struct Update {
        PublishedFileId_t item = 0;
        bool hasTitle = false, hasDescription = false, hasVisibility = false, hasTags = false;
        std::string title, description, tags, content, preview;
        int32_t visibility = 0;
        int32_t status = kItemUpdateInvalid;  // walks from PreparingConfig once submitted
        uint64_t processed = 0, total = 0;
        SteamAPICall_t call = 0;
    };
    struct Query {
        bool user = false;
        uint32_t account = 0;
        int32_t list = 0, matching = 0, order = 0;
        AppId_t creatorApp = 0, consumerApp = 0;
        uint32_t page = 1;
        std::vector<std::string> required, excluded;
        std::string searchText, fileName;
        bool matchAnyTag = false, longDescription = false, totalOnly = false;
        bool sent = false;
        std::vector<SteamUGCDetails_t> results;
    };

    void Load();
    bool Save();
    Item* Find(PublishedFileId_t id);
    PublishedFileId_t NewItem(AppId_t consumerApp, int32_t fileType, bool legacy);
    std::string ContentFolder(PublishedFileId_t id) const;
    std::string InstallFolder(PublishedFileId_t id) const;
    std::string InstalledPath(const Item& item) const;
    bool Install(Item* item);
    void Commit(Update* update);
    void Details(const Item& item, bool longDescription, SteamUGCDetails_t* out) const;
    bool Matches(const Query& query, const Item& item) const;
    UGCQueryHandle_t AddQuery(Query query);
    Query* QueryOf(UGCQueryHandle_t handle);

    bool loaded_ = false;
    std::vector<Item> items_;
    std::map<UGCUpdateHandle_t, Update> updates_;
    UGCUpdateHandle_t nextUpdate_ = 1;
    std::map<UGCQueryHandle_t, Query> queries_;
    UGCQueryHandle_t nextQuery_ = 1;
    std::vector<PublishedFileId_t> installing_;  // subscribed, installed at the next tick
};
