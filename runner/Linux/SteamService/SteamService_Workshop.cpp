// Workshop items: creation, updates and their statuses, subscriptions and
// installs, item details and queries.
//
// Sections: the item file; items and updates; subscriptions; details and queries.

#include "SteamService_Workshop.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "SteamService_Main.h"
#include "SteamService_Store.h"

namespace {

// Item ids start above 32 bits: a caller that keeps them in 32 bits loses them.
constexpr PublishedFileId_t kFirstItemId = (1ull << 33) + 1;
// Without the long description a query gives this much of it.
constexpr size_t kShortDescriptionBytes = 255;

std::string ItemsFile() { return g_service->store + "workshop.txt"; }

std::string TagsText(const SteamParamStringArray_t* tags) {
    std::string text;
    if (tags == nullptr || tags->strings == nullptr) return text;
    for (int32_t i = 0; i < tags->count; ++i) {
        const char* tag = tags->strings[i];
        if (tag == nullptr || tag[0] == '\0' || std::strchr(tag, ',') != nullptr) continue;  // a comma would split it
        if (!text.empty()) text += ',';
        text += tag;
    }
    return text;
}

std::vector<std::string> TagList(const std::string& text) {
    std::vector<std::string> tags;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) tags.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return tags;
}

bool HasTag(const std::string& tags, const std::string& tag) {
    for (const std::string& t : TagList(tags))
        if (strcasecmp(t.c_str(), tag.c_str()) == 0) return true;
    return false;
}

bool ContainsText(const std::string& text, const std::string& part) {
    if (part.empty()) return true;
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return found != text.end();
}

// The file types a matching type takes.
bool TypeMatches(int32_t matching, int32_t fileType) {
    switch (matching) {
        case kUGCMatchItems:
        case kUGCMatchItemsReadyToUse: return fileType == kFileTypeCommunity || fileType == kFileTypeMicrotransaction;
        case kUGCMatchItemsMtx: return fileType == kFileTypeMicrotransaction;
        case kUGCMatchCollections: return fileType == kFileTypeCollection;
        case kUGCMatchArtwork: return fileType == kFileTypeArt;
        case kUGCMatchVideos: return fileType == kFileTypeVideo;
        case kUGCMatchScreenshots: return fileType == kFileTypeScreenshot;
        case kUGCMatchAllGuides: return fileType == kFileTypeWebGuide || fileType == kFileTypeIntegratedGuide;
        case kUGCMatchWebGuides: return fileType == kFileTypeWebGuide;
        case kUGCMatchIntegratedGuides: return fileType == kFileTypeIntegratedGuide;
        case kUGCMatchUsableInGame:
            return fileType == kFileTypeCommunity || fileType == kFileTypeMicrotransaction ||
                   fileType == kFileTypeIntegratedGuide;
        case kUGCMatchControllerBindings: return fileType == kFileTypeControllerBinding;
        default: return false;
    }
}

void CopyText(char* out, size_t capacity, const std::string& text, size_t limit = SIZE_MAX) {
    const size_t n = std::min({text.size(), capacity - 1, limit});
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

// --- the item file ---

void ServiceUGC::Load() {
    if (loaded_) return;
    loaded_ = true;
    for (const StoreRecord& r : Store_ReadRecords(ItemsFile())) {
        Item item;
        uint64_t n[12] = {};
        int32_t i[3] = {};
        if (r.size() == 20 && r[0] == "item" && Store_ParseU64(r[1], &n[0]) && Store_ParseU64(r[2], &n[1]) &&
            Store_ParseU64(r[3], &n[2]) && Store_ParseU64(r[4], &n[3]) && Store_ParseI32(r[5], &i[0]) &&
            Store_ParseI32(r[6], &i[1]) && Store_ParseU64(r[7], &n[4]) && Store_ParseU64(r[8], &n[5]) &&
            (r[9] == "0" || r[9] == "1") && Store_ParseU64(r[14], &n[6]) && Store_ParseU64(r[15], &n[7]) &&
            Store_ParseI32(r[16], &i[2]) && Store_ParseU64(r[17], &n[8]) && Store_ParseU64(r[18], &n[9]) &&
            Store_ParseU64(r[19], &n[10]) && n[0] != 0) {
            item.id = n[0];
            item.owner = n[1];
            item.creatorApp = static_cast<AppId_t>(n[2]);
            item.consumerApp = static_cast<AppId_t>(n[3]);
            item.fileType = i[0];
            item.visibility = i[1];
            item.created = static_cast<uint32_t>(n[4]);
            item.updated = static_cast<uint32_t>(n[5]);
            item.legacy = r[9] == "1";
            item.title = r[10];
            item.description = r[11];
            item.tags = r[12];
            item.fileName = r[13];
            item.file = n[6];
            item.preview = n[7];
            item.fileSize = i[2];
            item.previewSize = static_cast<int32_t>(std::min<uint64_t>(n[8], INT32_MAX));
            item.subscribedTime = static_cast<uint32_t>(n[9]);
            item.installedTime = static_cast<uint32_t>(n[10]);
            item.subscribed = item.subscribedTime != 0;
            item.installed = item.installedTime != 0 && (Store_IsFile(InstalledPath(item)) || Store_IsFolder(InstalledPath(item)));
            if (Find(item.id) == nullptr) items_.push_back(std::move(item));
        } else {
            Service_Log("a line of %s is not understood and passed over\n", ItemsFile().c_str());
        }
    }
}

bool ServiceUGC::Save() {
    std::vector<StoreRecord> records;
    for (const Item& item : items_)
        records.push_back({"item", std::to_string(item.id), std::to_string(item.owner), std::to_string(item.creatorApp),
                           std::to_string(item.consumerApp), std::to_string(item.fileType),
                           std::to_string(item.visibility), std::to_string(item.created), std::to_string(item.updated),
                           item.legacy ? "1" : "0", item.title, item.description, item.tags, item.fileName,
                           std::to_string(item.file), std::to_string(item.preview), std::to_string(item.fileSize),
                           std::to_string(item.previewSize), std::to_string(item.subscribed ? item.subscribedTime : 0),
                           std::to_string(item.installed ? item.installedTime : 0)});
    const bool saved = Store_WriteRecords(ItemsFile(), records);
    if (!saved) Service_Log("the workshop items cannot be written to %s\n", ItemsFile().c_str());
    return saved;
}

ServiceUGC::Item* ServiceUGC::Find(PublishedFileId_t id) {
    for (Item& item : items_)
        if (item.id == id) return &item;
    return nullptr;
}

std::string ServiceUGC::ContentFolder(PublishedFileId_t id) const {
    return g_service->store + "workshop/" + std::to_string(id);
}

std::string ServiceUGC::InstallFolder(PublishedFileId_t id) const {
    return g_service->store + "installed/" + std::to_string(id);
}

std::string ServiceUGC::InstalledPath(const Item& item) const {
    return item.legacy ? InstallFolder(item.id) + "/" + item.fileName : InstallFolder(item.id);
}

// --- items and updates ---

PublishedFileId_t ServiceUGC::NewItem(AppId_t consumerApp, int32_t fileType, bool legacy) {
    Load();
    PublishedFileId_t id = kFirstItemId;
    for (const Item& item : items_) id = std::max(id, item.id + 1);
    Item item;
    item.id = id;
    item.owner = g_service->user;
    item.creatorApp = g_service->appId;
    item.consumerApp = consumerApp;
    item.fileType = fileType;
    item.created = item.updated = Service_Now();
    item.legacy = legacy;
    items_.push_back(std::move(item));
    return id;
}

SteamAPICall_t ServiceUGC::CreateItem(AppId_t consumerApp, int32_t fileType) {
    CreateItemResult_t result{kSteamResultNotLoggedOn, 0, false};
    if (!g_service->controls.loggedOff) {
        result.item = NewItem(consumerApp, fileType, false);
        result.result = Save() ? kSteamResultOK : kSteamResultFail;
    }
    return g_service->results.Answer(result, "create_item");
}

PublishedFileId_t ServiceUGC::PublishLegacy(const std::string& cloudFile, const std::string& cloudPreview,
                                            AppId_t consumerApp, const char* title, const char* description,
                                            int32_t visibility, const SteamParamStringArray_t* tags, int32_t fileType) {
    const UGCHandle_t file = ServiceRemoteStorage::AddContent(ServiceRemoteStorage::CloudPath(cloudFile.c_str()), cloudFile);
    const UGCHandle_t preview =
        cloudPreview.empty()
            ? 0
            : ServiceRemoteStorage::AddContent(ServiceRemoteStorage::CloudPath(cloudPreview.c_str()), cloudPreview);
    if (file == 0 || (!cloudPreview.empty() && preview == 0)) return 0;
    const PublishedFileId_t id = NewItem(consumerApp, fileType, true);
    Item& item = *Find(id);
    item.title = title != nullptr ? title : "";
    item.description = description != nullptr ? description : "";
    item.visibility = visibility;
    item.tags = TagsText(tags);
    item.fileName = cloudFile;
    item.file = file;
    item.preview = preview;
    item.fileSize = static_cast<int32_t>(std::max<int64_t>(Store_FileSize(ServiceRemoteStorage::CloudPath(cloudFile.c_str())), 0));
    item.previewSize = cloudPreview.empty() ? 0 : g_service->remoteStorage.GetFileSize(cloudPreview.c_str());
    return Save() ? id : 0;
}

UGCUpdateHandle_t ServiceUGC::StartItemUpdate(AppId_t consumerApp, PublishedFileId_t item) {
    Load();
    const Item* found = Find(item);
    if (found == nullptr || found->owner != g_service->user || found->consumerApp != consumerApp) {
        Service_Log("no item %llu of this user for app %u to update\n", static_cast<unsigned long long>(item), consumerApp);
        return 0;
    }
    const UGCUpdateHandle_t handle = nextUpdate_++;
    updates_[handle].item = item;
    return handle;
}

// The update of a handle while it collects its changes (not once submitted).
#define UPDATE_OR_FALSE(handle)                                                                   \
    const auto found = updates_.find(handle);                                                    \
    if (found == updates_.end() || found->second.status != kItemUpdateInvalid) return false;    \
    Update& change = found->second

bool ServiceUGC::SetItemTitle(UGCUpdateHandle_t update, const char* title) {
    UPDATE_OR_FALSE(update);
    if (title == nullptr || std::strlen(title) >= kSteamTitleMax) return false;
    change.title = title;
    change.hasTitle = true;
    return true;
}

bool ServiceUGC::SetItemDescription(UGCUpdateHandle_t update, const char* description) {
    UPDATE_OR_FALSE(update);
    if (description == nullptr || std::strlen(description) >= kSteamDescriptionMax) return false;
    change.description = description;
    change.hasDescription = true;
    return true;
}

bool ServiceUGC::SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) {
    UPDATE_OR_FALSE(update);
    if (visibility < kItemVisibilityPublic || visibility > kItemVisibilityPrivate) return false;
    change.visibility = visibility;
    change.hasVisibility = true;
    return true;
}

bool ServiceUGC::SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) {
    UPDATE_OR_FALSE(update);
    const std::string text = TagsText(tags);
    if (text.size() >= kSteamTagListMax) return false;
    change.tags = text;
    change.hasTags = true;
    return true;
}

bool ServiceUGC::SetItemContent(UGCUpdateHandle_t update, const char* folder) {
    UPDATE_OR_FALSE(update);
    if (folder == nullptr || !Store_IsFolder(folder)) return false;
    change.content = folder;
    return true;
}

bool ServiceUGC::SetItemPreview(UGCUpdateHandle_t update, const char* file) {
    UPDATE_OR_FALSE(update);
    if (file == nullptr || !Store_IsFile(file)) return false;
    change.preview = file;
    return true;
}

#undef UPDATE_OR_FALSE

SteamAPICall_t ServiceUGC::SubmitItemUpdate(UGCUpdateHandle_t update, const char*) {
    const auto found = updates_.find(update);
    if (found == updates_.end() || found->second.status != kItemUpdateInvalid) return kSteamCallInvalid;
    Update& change = found->second;
    change.status = kItemUpdatePreparingConfig;
    change.total = (change.content.empty() ? 0 : Store_TreeSize(change.content)) +
                   (change.preview.empty() ? 0 : Store_TreeSize(change.preview));
    change.call = g_service->results.NewCall();
    return change.call;
}

int32_t ServiceUGC::GetItemUpdateProgress(UGCUpdateHandle_t update, uint64_t* bytesProcessed, uint64_t* bytesTotal) {
    const auto found = updates_.find(update);
    const bool walking = found != updates_.end() && found->second.status != kItemUpdateInvalid;
    if (bytesProcessed != nullptr) *bytesProcessed = walking ? found->second.processed : 0;
    if (bytesTotal != nullptr) *bytesTotal = walking ? found->second.total : 0;
    return walking ? found->second.status : kItemUpdateInvalid;
}

// The update's changes go in; an installed copy is brought up to date.
void ServiceUGC::Commit(Update* update) {
    SubmitItemUpdateResult_t result{kSteamResultFileNotFound, false, update->item};
    Item* item = Find(update->item);
    if (item != nullptr) {
        bool copied = update->content.empty() || Store_CopyTree(update->content, ContentFolder(item->id));
        if (copied && !update->preview.empty()) {
            const UGCHandle_t preview = ServiceRemoteStorage::AddContent(update->preview, update->preview.substr(update->preview.rfind('/') + 1));
            copied = preview != 0;
            item->preview = preview;
            item->previewSize = static_cast<int32_t>(std::min<uint64_t>(Store_TreeSize(update->preview), INT32_MAX));
        }
        if (update->hasTitle) item->title = update->title;
        if (update->hasDescription) item->description = update->description;
        if (update->hasVisibility) item->visibility = update->visibility;
        if (update->hasTags) item->tags = update->tags;
        if (!update->content.empty() && copied) {
            item->legacy = false;
            item->fileSize = static_cast<int32_t>(std::min<uint64_t>(Store_TreeSize(ContentFolder(item->id)), INT32_MAX));
        }
        item->updated = Service_Now();
        if (copied && item->installed) copied = Install(item);
        result.result = copied && Save() ? kSteamResultOK : kSteamResultFail;
        if (!copied) Service_Log("item %llu: its update cannot be copied into the store\n", static_cast<unsigned long long>(item->id));
    }
    g_service->results.PostCallResult(update->call, result, "submit_update");
}

void ServiceUGC::Tick() {
    for (auto it = updates_.begin(); it != updates_.end();) {
        Update& update = it->second;
        if (update.status == kItemUpdateInvalid) {
            ++it;
            continue;
        }
        if (update.status == kItemUpdateCommittingChanges) {
            Commit(&update);
            it = updates_.erase(it);  // the handle ends with its submission
            continue;
        }
        ++update.status;
        if (update.status >= kItemUpdateUploadingContent) update.processed = update.total;
        ++it;
    }
    std::vector<PublishedFileId_t> installing;
    installing.swap(installing_);
    for (const PublishedFileId_t id : installing) {
        Item* item = Find(id);
        if (item == nullptr || !item->subscribed || item->installed) continue;
        if (Install(item) && Save()) g_service->results.PostCallback(ItemInstalled_t{item->consumerApp, item->id});
    }
}

// --- subscriptions ---

bool ServiceUGC::Install(Item* item) {
    bool copied = false;
    if (item->legacy) {
        std::string path, name;
        copied = ServiceRemoteStorage::FindContent(item->file, &path, &name) && Store_RemoveTree(InstallFolder(item->id)) &&
                 Store_CopyFile(path, InstalledPath(*item));
    } else {
        Store_MakeFolders(ContentFolder(item->id));  // an item never updated installs as an empty folder
        copied = Store_CopyTree(ContentFolder(item->id), InstallFolder(item->id));
    }
    if (!copied) {
        Service_Log("item %llu cannot be installed into %s\n", static_cast<unsigned long long>(item->id),
                    InstallFolder(item->id).c_str());
        return false;
    }
    item->installed = true;
    item->installedTime = Service_Now();
    return true;
}

SteamAPICall_t ServiceUGC::SubscribeItem(PublishedFileId_t id) {
    Load();
    RemoteStorageSubscribePublishedFileResult_t result{kSteamResultFileNotFound, id};
    if (Item* item = Find(id)) {
        const bool fresh = !item->subscribed;
        item->subscribed = true;
        if (fresh) item->subscribedTime = Service_Now();
        result.result = Save() ? kSteamResultOK : kSteamResultFail;
        if (result.result == kSteamResultOK && fresh) {
            g_service->results.PostCallback(RemoteStoragePublishedFileSubscribed_t{id, item->consumerApp});
            installing_.push_back(id);
        }
    }
    return g_service->results.Answer(result, "subscribe");
}

SteamAPICall_t ServiceUGC::UnsubscribeItem(PublishedFileId_t id) {
    Load();
    RemoteStorageUnsubscribePublishedFileResult_t result{kSteamResultFileNotFound, id};
    Item* item = Find(id);
    if (item != nullptr && item->subscribed) {
        item->subscribed = false;
        item->installed = false;
        Store_RemoveTree(InstallFolder(id));
        result.result = Save() ? kSteamResultOK : kSteamResultFail;
        g_service->results.PostCallback(RemoteStoragePublishedFileUnsubscribed_t{id, item->consumerApp});
    }
    return g_service->results.Answer(result, "unsubscribe");
}

uint32_t ServiceUGC::GetNumSubscribedItems() { return GetSubscribedItems(nullptr, 0); }

uint32_t ServiceUGC::GetSubscribedItems(PublishedFileId_t* items, uint32_t maxItems) {
    Load();
    std::vector<const Item*> subscribed;
    for (const Item& item : items_)
        if (item.subscribed) subscribed.push_back(&item);
    std::stable_sort(subscribed.begin(), subscribed.end(),
                     [](const Item* a, const Item* b) { return a->subscribedTime < b->subscribedTime; });
    if (items == nullptr) return static_cast<uint32_t>(subscribed.size());
    const uint32_t count = std::min<uint32_t>(maxItems, static_cast<uint32_t>(subscribed.size()));
    for (uint32_t i = 0; i < count; ++i) items[i] = subscribed[i]->id;
    return count;
}

uint32_t ServiceUGC::GetItemState(PublishedFileId_t id) {
    Load();
    const Item* item = Find(id);
    if (item == nullptr) return 0;
    uint32_t state = item->legacy ? static_cast<uint32_t>(kItemStateLegacy) : 0u;
    if (item->subscribed) state |= kItemStateSubscribed | (item->installed ? kItemStateInstalled : kItemStateDownloading);
    return state;
}

bool ServiceUGC::GetItemInstallInfo(PublishedFileId_t id, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                    uint32_t* timeStamp) {
    Load();
    const Item* item = Find(id);
    if (item == nullptr || !item->subscribed || !item->installed) return false;
    const std::string path = InstalledPath(*item);
    if (sizeOnDisk != nullptr) *sizeOnDisk = Store_TreeSize(path);
    if (folder != nullptr && folderSize > 0) CopyText(folder, folderSize, path);
    if (timeStamp != nullptr) *timeStamp = item->installedTime;
    return true;
}

bool ServiceUGC::GetItemDownloadInfo(PublishedFileId_t id, uint64_t* bytesDownloaded, uint64_t* bytesTotal) {
    Load();
    const Item* item = Find(id);
    if (item == nullptr || !item->subscribed) return false;
    const uint64_t total = item->legacy ? static_cast<uint64_t>(std::max(item->fileSize, 0))
                                        : Store_TreeSize(ContentFolder(item->id));
    if (bytesDownloaded != nullptr) *bytesDownloaded = item->installed ? total : 0;
    if (bytesTotal != nullptr) *bytesTotal = total;
    return true;
}

// --- details and queries ---

void ServiceUGC::Details(const Item& item, bool longDescription, SteamUGCDetails_t* out) const {
    std::memset(out, 0, sizeof *out);
    out->item = item.id;
    out->result = kSteamResultOK;
    out->fileType = item.fileType;
    out->creatorApp = item.creatorApp;
    out->consumerApp = item.consumerApp;
    CopyText(out->title, sizeof out->title, item.title);
    CopyText(out->description, sizeof out->description, item.description,
             longDescription ? SIZE_MAX : kShortDescriptionBytes);
    out->owner = item.owner;
    out->timeCreated = item.created;
    out->timeUpdated = item.updated;
    out->timeAddedToUserList = item.subscribed ? item.subscribedTime : 0;
    out->visibility = item.visibility;
    out->tagsTruncated = item.tags.size() >= sizeof out->tags;
    CopyText(out->tags, sizeof out->tags, item.tags);
    out->file = item.file;
    out->previewFile = item.preview;
    CopyText(out->fileName, sizeof out->fileName, item.fileName);
    out->fileSize = item.fileSize;
    out->previewFileSize = item.previewSize;
}

SteamAPICall_t ServiceUGC::RequestUGCDetails(PublishedFileId_t id, uint32_t) {
    Load();
    SteamUGCRequestUGCDetailsResult_t result{};
    result.details.item = id;
    result.details.result = kSteamResultFileNotFound;
    if (const Item* item = Find(id)) Details(*item, true, &result.details);
    return g_service->results.Answer(result, "item_details");
}

UGCQueryHandle_t ServiceUGC::AddQuery(Query query) {
    if (query.page < 1) return 0;
    const UGCQueryHandle_t handle = nextQuery_++;
    queries_[handle] = std::move(query);
    return handle;
}

ServiceUGC::Query* ServiceUGC::QueryOf(UGCQueryHandle_t handle) {
    const auto found = queries_.find(handle);
    return found == queries_.end() || found->second.sent ? nullptr : &found->second;
}

UGCQueryHandle_t ServiceUGC::CreateQueryUserUGCRequest(uint32_t account, int32_t listType, int32_t matching,
                                                       int32_t sortOrder, AppId_t creatorApp, AppId_t consumerApp,
                                                       uint32_t page) {
    Query query;
    query.user = true;
    query.account = account;
    query.list = listType;
    query.matching = matching;
    query.order = sortOrder;
    query.creatorApp = creatorApp;
    query.consumerApp = consumerApp;
    query.page = page;
    return AddQuery(std::move(query));
}

UGCQueryHandle_t ServiceUGC::CreateQueryAllUGCRequest(int32_t queryType, int32_t matching, AppId_t creatorApp,
                                                      AppId_t consumerApp, uint32_t page) {
    Query query;
    query.list = queryType;
    query.matching = matching;
    query.creatorApp = creatorApp;
    query.consumerApp = consumerApp;
    query.page = page;
    return AddQuery(std::move(query));
}

// A setting of a query not yet sent.
#define QUERY_SETTING(handle, statement)      \
    Query* query = QueryOf(handle);           \
    if (query == nullptr) return false;       \
    statement;                                \
    return true

bool ServiceUGC::AddRequiredTag(UGCQueryHandle_t q, const char* tag) {
    if (tag == nullptr || tag[0] == '\0') return false;
    QUERY_SETTING(q, query->required.push_back(tag));
}
bool ServiceUGC::AddExcludedTag(UGCQueryHandle_t q, const char* tag) {
    if (tag == nullptr || tag[0] == '\0') return false;
    QUERY_SETTING(q, query->excluded.push_back(tag));
}
bool ServiceUGC::SetReturnLongDescription(UGCQueryHandle_t q, bool on) { QUERY_SETTING(q, query->longDescription = on); }
bool ServiceUGC::SetReturnTotalOnly(UGCQueryHandle_t q, bool on) { QUERY_SETTING(q, query->totalOnly = on); }
bool ServiceUGC::SetAllowCachedResponse(UGCQueryHandle_t q, uint32_t) { QUERY_SETTING(q, (void)0); }  // nothing is cached
bool ServiceUGC::SetCloudFileNameFilter(UGCQueryHandle_t q, const char* name) {
    QUERY_SETTING(q, query->fileName = name != nullptr ? name : "");
}
bool ServiceUGC::SetMatchAnyTag(UGCQueryHandle_t q, bool on) { QUERY_SETTING(q, query->matchAnyTag = on); }
bool ServiceUGC::SetSearchText(UGCQueryHandle_t q, const char* text) {
    QUERY_SETTING(q, query->searchText = text != nullptr ? text : "");
}
bool ServiceUGC::SetRankedByTrendDays(UGCQueryHandle_t q, uint32_t) { QUERY_SETTING(q, (void)0); }  // no trends here

#undef QUERY_SETTING

// Whether an item is in a query's results: its list (user queries) or query
// type (all items), then the filters. No votes, favourites, follows or
// reports are kept here, so the lists of those are empty; the user's friends
// are the user alone.
bool ServiceUGC::Matches(const Query& query, const Item& item) const {
    const bool mine = static_cast<uint32_t>(item.owner) == static_cast<uint32_t>(g_service->user);
    bool listed = false;
    if (query.user) {
        const bool ofAccount = static_cast<uint32_t>(item.owner) == query.account;
        listed = (query.list == kUGCListPublished && ofAccount) ||
                 ((query.list == kUGCListSubscribed || query.list == kUGCListUsedOrPlayed) && item.subscribed &&
                  query.account == static_cast<uint32_t>(g_service->user));
    } else {
        listed = query.list == kUGCQueryCreatedByFriends ? mine
                 : query.list == kUGCQueryFavoritedByFriends || query.list == kUGCQueryCreatedByFollowedUsers
                     ? false
                     : query.list >= kUGCQueryRankedByVote && query.list <= kUGCQueryRankedByTextSearch;
        listed = listed && (item.visibility == kItemVisibilityPublic || mine);
    }
    if (!listed || !TypeMatches(query.matching, item.fileType)) return false;
    if (query.creatorApp != 0 && item.creatorApp != query.creatorApp) return false;
    if (query.consumerApp != 0 && item.consumerApp != query.consumerApp) return false;
    if (!query.fileName.empty() && item.fileName != query.fileName) return false;
    if (!ContainsText(item.title, query.searchText) && !ContainsText(item.description, query.searchText)) return false;
    for (const std::string& tag : query.excluded)
        if (HasTag(item.tags, tag)) return false;
    if (query.required.empty()) return true;
    const auto has = [&](const std::string& tag) { return HasTag(item.tags, tag); };
    return query.matchAnyTag ? std::any_of(query.required.begin(), query.required.end(), has)
                             : std::all_of(query.required.begin(), query.required.end(), has);
}

SteamAPICall_t ServiceUGC::SendQueryUGCRequest(UGCQueryHandle_t handle) {
    Load();
    Query* query = QueryOf(handle);
    if (query == nullptr) return kSteamCallInvalid;
    query->sent = true;
    std::vector<const Item*> found;
    for (const Item& item : items_)
        if (Matches(*query, item)) found.push_back(&item);
    // The order: by creation, title, update or subscription; vote orders (no votes here) by creation, newest first.
    const int32_t order = query->user ? query->order : query->list == kUGCQueryRankedByTextSearch ? kUGCSortTitleAsc
                                                                                                   : kUGCSortCreationOrderDesc;
    std::stable_sort(found.begin(), found.end(), [order](const Item* a, const Item* b) {
        switch (order) {
            case kUGCSortCreationOrderAsc: return a->id < b->id;
            case kUGCSortTitleAsc: return a->title < b->title;
            case kUGCSortLastUpdatedDesc: return a->updated > b->updated;
            case kUGCSortSubscriptionDateDesc: return a->subscribedTime > b->subscribedTime;
            default: return a->id > b->id;
        }
    });
    const uint64_t first = static_cast<uint64_t>(query->page - 1) * kUGCResultsPerPage;
    for (uint64_t i = first; !query->totalOnly && i < found.size() && i < first + kUGCResultsPerPage; ++i) {
        query->results.emplace_back();
        Details(*found[i], query->longDescription, &query->results.back());
    }
    const SteamUGCQueryCompleted_t result{handle, kSteamResultOK, static_cast<uint32_t>(query->results.size()),
                                          static_cast<uint32_t>(found.size()), false};
    return g_service->results.Answer(result, "query");
}

bool ServiceUGC::GetQueryUGCResult(UGCQueryHandle_t handle, uint32_t index, SteamUGCDetails_t* details) {
    const auto found = queries_.find(handle);
    if (found == queries_.end() || details == nullptr || index >= found->second.results.size()) return false;
    *details = found->second.results[index];
    return true;
}

bool ServiceUGC::ReleaseQueryUGCRequest(UGCQueryHandle_t handle) { return queries_.erase(handle) > 0; }
