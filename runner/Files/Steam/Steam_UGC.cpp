// Workshop items. Sections: the whitelist; the callbacks; the one-shot
// handlers and their result maps; immediate operations; queries; set-up.

#include "Files/Steam/Steam_UGC.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Steam/Steam_Callbacks.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/Steam_RemoteStorage.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Connects scripts to the service's workshop: building and submitting items, subscribing,
// downloading and querying. Immediate operations answer directly, while asynchronous ones take an
// id, hand the call to a one-shot UGCResultHandler and return the id; the result later arrives as
// a Steam event whose map carries the same id. Callbacks held by s_callbacks report subscriptions
// and installs that no call here asked for. Folders of installed items are added to
// WritePathWhitelist at start-up, on installation and when a script asks for install info. The
// interface is fetched for each operation, and its absence gives 0 or a failed result.
constexpr uint32_t kFolderBytes = 1024;
constexpr uint32_t kInstallInfoFolderBytes = 512;
// Limit for the save area's prefix and the script's file name together, in SteamUGC_Download.
constexpr size_t kDestinationBytes = 2048;
// Indexed by the status code of an item update, so the order matters: status 3 reads
// "UploadingContent".
constexpr const char* kUpdateStatusNames[] = {"Invalid", "PreparingConfig", "PreparingContent", "UploadingContent",
                                              "UploadingPreviewFile", "CommittingChanges"};

ISteamUGC* UGC() {
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    return interfaces != nullptr ? interfaces->UGC() : nullptr;
}

// 0 when the utilities interface is missing.
AppId_t RunningApp() {
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    ISteamUtils* utils = interfaces != nullptr ? interfaces->Utils() : nullptr;
    return utils != nullptr ? utils->GetAppID() : 0;
}

// --- the callbacks ---

void PostItemEvent(const char* type, PublishedFileId_t item) {
    // The arguments after the count come in threes: key, number, text. A text entry passes 0.0 as
    // its number, and a numeric entry passes null as its text.
    const int32_t map = DsMap_CreateFromPairs(1, "event_type", 0.0, type);
    // Item ids are 64-bit and are added as such, since a double holds whole numbers exactly only
    // up to 2^53; beyond that, neighbouring ids could become equal.
    DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(item));
    Async_PostMapEvent(map, ASYNC_EVENT_STEAM);
}

// Turns the service's unprompted item notices into script events. Each method first drops notices
// about another app's items. The callback members are bound to this object, so it has to live as
// long as notices are wanted.
class CUGCCallbacks {
public:
    void Subscribed(RemoteStoragePublishedFileSubscribed_t* r) {
        if (r->app != RunningApp()) return;
        TraceConsole->Output("Steam UGC - an item was subscribed (%ld)\n", static_cast<long>(r->item));
        PostItemEvent("ugc_item_subscribed", r->item);
    }
    void Unsubscribed(RemoteStoragePublishedFileUnsubscribed_t* r) {
        if (r->app != RunningApp()) return;
        TraceConsole->Output("Steam UGC - an item was unsubscribed (%ld)\n", static_cast<long>(r->item));
        PostItemEvent("ugc_item_unsubscribed", r->item);
    }
    void Installed(ItemInstalled_t* r) {
        if (r->app != RunningApp()) return;
        TraceConsole->Output("SteamUGC - an item was installed (%x)\n", static_cast<unsigned>(r->item));
        // Comes before the event, so that the item's folder is already on the whitelist when a
        // script reacts to the installation.
        SteamUGC_WhitelistItem(r->item);
        PostItemEvent("ugc_item_installed", r->item);
    }

    CCallback<CUGCCallbacks, RemoteStoragePublishedFileSubscribed_t> subscribed{this, &CUGCCallbacks::Subscribed};
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileUnsubscribed_t> unsubscribed{this, &CUGCCallbacks::Unsubscribed};
    CCallback<CUGCCallbacks, ItemInstalled_t> installed{this, &CUGCCallbacks::Installed};
};
CUGCCallbacks* s_callbacks = nullptr;

// --- the one-shot handlers and their result maps ---

// A result's code: its own, or its details' for a details request.
template <class Result>
int32_t ResultCode(const Result& result) {
    return result.result;
}
// A details result keeps its code inside the details rather than at the top level. Being an
// ordinary function, this overload is preferred to the template for that type.
int32_t ResultCode(const SteamUGCRequestUGCDetailsResult_t& result) { return result.details.result; }

// Builds and posts the map of one result; "result" is 0 after an I/O failure.
template <class Result>
using ResultMapBuilder = void (*)(int32_t id, const Result& result, int32_t code, const char* fileName);

// One pending call and the function that turns its result into a map. Build is a template
// argument, so each operation gets its own handler type, named in the aliases further down. Start
// creates the object with new and OnResult deletes it, so no other code may keep a pointer to it.
template <class Result, ResultMapBuilder<Result> Build>
class UGCResultHandler final : public SteamPendingHandler {
public:
    UGCResultHandler(int32_t id, const char* fileName) : id_(id) {
        // The name is copied because the result arrives after the caller's string may be gone.
        // Without a name the array stays empty, so builders receive "" and not null.
        if (fileName != nullptr) std::snprintf(fileName_, sizeof fileName_, "%s", fileName);
    }
    // Waits for the call; a call the service did not start is answered as failed at once.
    static void Start(int32_t id, SteamAPICall_t call, const char* fileName = nullptr) {
        if (call == kSteamCallInvalid) {
            // An empty result stands in, so the map has the same basic keys as a real failure. The
            // event is posted from here, before the operation has returned its id to the script.
            Build(id, Result{}, 0, fileName != nullptr ? fileName : "");
            return;
        }
        auto* handler = new UGCResultHandler(id, fileName);
        handler->result_.Set(call, handler, &UGCResultHandler::OnResult);
    }
    void OnResult(Result* result, bool ioFailure) {
        // An I/O failure replaces the code with 0, but the map's other values are still taken from
        // the result.
        Build(id_, *result, ioFailure ? 0 : ResultCode(*result), fileName_);
        delete this;
    }

private:
    int32_t id_;
    char fileName_[kFolderBytes] = {};
    CCallResult<UGCResultHandler, Result> result_;
};

// The map's first three pairs.
int32_t ResultMap(int32_t id, const char* type, int32_t code) {
    return DsMap_CreateFromPairs(3, "id", static_cast<double>(id), nullptr,  //
                                 "event_type", 0.0, type,                    //
                                 "result", static_cast<double>(code), nullptr);
}

// Writes one item's details into a map that already exists. DetailsMap uses it on the event's own
// map, QueryMap on a separate map for each item found, so a key added here appears in both.
void SteamUGC_AddDetails(int32_t map, const SteamUGCDetails_t& d) {
    DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(d.item));
    DsMap_AddInt(map, "result", d.result);
    DsMap_AddInt(map, "file_type", d.fileType);
    // App ids, times and votes go in as reals: a double holds every unsigned 32-bit value exactly,
    // while a signed 32-bit entry would turn 3000000000 negative.
    DsMap_AddReal(map, "creator_app_id", d.creatorApp);
    DsMap_AddReal(map, "consumer_app_id", d.consumerApp);
    DsMap_AddString(map, "title", d.title);
    DsMap_AddString(map, "description", d.description);
    DsMap_AddInt64(map, "steam_id_owner", static_cast<int64_t>(d.owner));
    DsMap_AddReal(map, "time_created", d.timeCreated);
    DsMap_AddReal(map, "time_updated", d.timeUpdated);
    DsMap_AddReal(map, "time_added_to_user_list", d.timeAddedToUserList);
    DsMap_AddInt(map, "visibility", d.visibility);
    DsMap_AddInt(map, "banned", d.banned ? 1 : 0);
    DsMap_AddInt(map, "accepted_for_use", d.acceptedForUse ? 1 : 0);
    DsMap_AddInt(map, "tags_truncated", d.tagsTruncated ? 1 : 0);
    DsMap_AddString(map, "tags", d.tags);
    DsMap_AddInt64(map, "handle_file", static_cast<int64_t>(d.file));
    DsMap_AddInt64(map, "handle_preview_file", static_cast<int64_t>(d.previewFile));
    DsMap_AddString(map, "filename", d.fileName);
    DsMap_AddInt(map, "file_size", d.fileSize);
    DsMap_AddInt(map, "preview_file_size", d.previewFileSize);
    DsMap_AddString(map, "url", d.url);
    DsMap_AddReal(map, "votes_up", d.votesUp);
    DsMap_AddReal(map, "votes_down", d.votesDown);
    DsMap_AddReal(map, "score", d.score);
    DsMap_AddReal(map, "num_children", d.numChildren);
    // The account number is the low 32 bits of the owner's id, stored as a signed number: a low
    // half of 0xFFFFFFFF appears as -1. SteamUGC_CreateQueryUserEx turns such a value back into
    // the unsigned one.
    DsMap_AddInt(map, "account_id_owner", static_cast<int32_t>(static_cast<uint32_t>(d.owner)));
}

void DownloadMap(int32_t id, const RemoteStorageDownloadUGCResult_t& r, int32_t code, const char* fileName) {
    const int32_t map = ResultMap(id, "ugc_download", code);
    DsMap_AddString(map, "original_filename", r.fileName);
    // This is the name the script passed, not the full path the service wrote to.
    DsMap_AddString(map, "dest_filename", fileName);
    DsMap_AddInt64(map, "ugc_handle", static_cast<int64_t>(r.content));
    Async_PostMapEvent(map, ASYNC_EVENT_STEAM);
}

void CreateItemMap(int32_t id, const CreateItemResult_t& r, int32_t code, const char*) {
    const int32_t map = ResultMap(id, "ugc_create_item", code);
    DsMap_AddInt(map, "legal_agreement_required", r.legalAgreementRequired ? 1 : 0);
    DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(r.item));
    Async_PostMapEvent(map, ASYNC_EVENT_STEAM);
}

void SubmitMap(int32_t id, const SubmitItemUpdateResult_t& r, int32_t code, const char*) {
    const int32_t map = ResultMap(id, "ugc_update_item", code);
    DsMap_AddInt(map, "legal_agreement_required", r.legalAgreementRequired ? 1 : 0);
    Async_PostMapEvent(map, ASYNC_EVENT_STEAM);
}

// Shared by subscribing and unsubscribing, whose result types differ but both have an `item`. The
// two small functions below supply the event name, since a handler's builder must have the fixed
// signature of ResultMapBuilder.
template <class Result>
void SubscriptionMap(int32_t id, const Result& r, int32_t code, const char* type) {
    const int32_t map = ResultMap(id, type, code);
    DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(r.item));
    Async_PostMapEvent(map, ASYNC_EVENT_STEAM);
}
void SubscribeMap(int32_t id, const RemoteStorageSubscribePublishedFileResult_t& r, int32_t code, const char*) {
    SubscriptionMap(id, r, code, "ugc_subscribe_item");
}
void UnsubscribeMap(int32_t id, const RemoteStorageUnsubscribePublishedFileResult_t& r, int32_t code, const char*) {
    SubscriptionMap(id, r, code, "ugc_unsubscribe_item");
}

void DetailsMap(int32_t id, const SteamUGCRequestUGCDetailsResult_t& r, int32_t code, const char*) {
    const int32_t map = ResultMap(id, "ugc_item_details", code);
    DsMap_AddInt(map, "cached_data", r.cachedData ? 1 : 0);
    // The details also write "result". That cannot change the value, because `code` was itself
    // taken from the details and both are the OK code here.
    if (code == kSteamResultOK) SteamUGC_AddDetails(map, r.details);
    Async_PostMapEvent(map, ASYNC_EVENT_STEAM);
}

// Posts the outcome of a query, collects its items while the handle is still valid, and then
// releases the handle. It serves real results and those made up by QueryFailed.
void QueryMap(int32_t id, const SteamUGCQueryCompleted_t& r, int32_t code, const char*) {
    const int32_t map = DsMap_CreateFromPairs(5, "id", static_cast<double>(id), nullptr,  //
                                              "event_type", 0.0, "ugc_query",             //
                                              "result", static_cast<double>(code), nullptr,
                                              "num_results", static_cast<double>(r.resultCount), nullptr,
                                              "total_matching", static_cast<double>(r.totalMatching), nullptr);
    DsMap_AddInt64(map, "ugc_query_handle", static_cast<int64_t>(r.query));
    DsMap_AddInt(map, "cached_data", r.cachedData ? 1 : 0);
    ISteamUGC* ugc = UGC();
    // With a failure or no items the map has no "results_list" key at all, so a script has to
    // check for it before using it.
    if (code == kSteamResultOK && r.resultCount > 0 && ugc != nullptr) {
        const int32_t list = DsList_Create();
        // The list is attached to the map first and filled afterwards. The map is posted at the
        // end, so the event sees the complete list.
        DsMap_AddList(map, "results_list", list);
        for (uint32_t i = 0; i < r.resultCount; ++i) {
            SteamUGCDetails_t details{};
            // The list can therefore be shorter than "num_results": if one of 3 results is
            // refused, the list holds 2 while the map still says 3.
            if (!ugc->GetQueryUGCResult(r.query, i, &details)) continue;  // one it refuses is passed over
            const int32_t item = DsMap_Create();
            SteamUGC_AddDetails(item, details);
            DsList_AddMap(list, item);
        }
    }
    // Has to follow the loop, which reads the items through this handle. It also runs for a failed
    // query, so a handle serves for one sending and a script must create a new query for the next.
    if (ugc != nullptr && r.query != 0) ugc->ReleaseQueryUGCRequest(r.query);
    Async_PostMapEvent(map, ASYNC_EVENT_STEAM);
}

// A query handle answered as failed keeps the handle the script sent.
void QueryFailed(int32_t id, uint64_t query) {
    SteamUGCQueryCompleted_t failed{};
    // With the handle filled in, QueryMap both reports it and releases it.
    failed.query = query;
    QueryMap(id, failed, 0, nullptr);
}

using CUGCDownloadResultHandler = UGCResultHandler<RemoteStorageDownloadUGCResult_t, DownloadMap>;
using CCreateItemResultHandler = UGCResultHandler<CreateItemResult_t, CreateItemMap>;
using CSubmitItemUpdateResultHandler = UGCResultHandler<SubmitItemUpdateResult_t, SubmitMap>;
using CSubscribeItemResultHandler = UGCResultHandler<RemoteStorageSubscribePublishedFileResult_t, SubscribeMap>;
using CUnsubscribeItemResultHandler = UGCResultHandler<RemoteStorageUnsubscribePublishedFileResult_t, UnsubscribeMap>;
using CRequestUGCDetailsResultHandler = UGCResultHandler<SteamUGCRequestUGCDetailsResult_t, DetailsMap>;
using CQueryUGCResultHandler = UGCResultHandler<SteamUGCQueryCompleted_t, QueryMap>;

// A file name that stays in the save area: relative, without ".." or "\".
bool StaysInSaveArea(const char* name) {
    // Null, empty and absolute names are refused here, which also means the name below can be used
    // without a null test.
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || std::strchr(name, '\\') != nullptr) return false;
    // The added slashes let one search find ".." as a whole path part wherever it stands: "a/../b"
    // becomes "/a/../b/" and is refused, ".." becomes "/../" and is refused, while "a..b" passes.
    const std::string text = std::string("/") + name + "/";
    return text.find("/../") == std::string::npos;
}

}  // namespace

// --- the whitelist ---

void SteamUGC_WhitelistFolder(const char* folder, uint32_t itemState) {
    if (folder == nullptr || folder[0] == '\0') return;
    // For a legacy item the service gives the path of a file, so its directory is used; otherwise
    // the folder itself is copied. Either way `directory` is a block of its own, freed at the end.
    char* directory = (itemState & kItemStateLegacy) != 0 ? Support_FileDirectory(folder) : MEM_STRDUP(folder);
    // A folder already covered by an entry is not added again, so this may run repeatedly for the
    // same item, as it does when a script asks for install info more than once.
    if (directory[0] != '\0' && !PathList_MatchesPrefixEntry(WritePathWhitelist, directory)) {
        TraceConsole->Output("Adding Workshop Item to whitelist: %s\n", directory);
        PathList_AddEngineFolder(&WritePathWhitelist, directory);
    }
    MemoryManager_Free(directory);
}

void SteamUGC_WhitelistItem(uint64_t item) {
    ISteamUGC* ugc = UGC();
    if (ugc == nullptr) return;
    const uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[kFolderBytes] = {};
    // An item that is subscribed but not installed gives no install info and is left alone; the
    // Installed callback brings it here again later.
    if (ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &stamp)) SteamUGC_WhitelistFolder(folder, state);
}

// --- immediate operations ---

uint64_t SteamUGC_StartItemUpdate(int32_t consumerApp, uint64_t item) {
    ISteamUGC* ugc = UGC();
    // Without the interface the update handle is 0.
    return ugc != nullptr ? ugc->StartItemUpdate(static_cast<AppId_t>(consumerApp), item) : 0;
}

double SteamUGC_SetItemTitle(uint64_t update, const char* title) {
    ISteamUGC* ugc = UGC();
    return Steam_Answer(ugc != nullptr && title != nullptr && ugc->SetItemTitle(update, title));
}

double SteamUGC_SetItemDescription(uint64_t update, const char* description) {
    ISteamUGC* ugc = UGC();
    return Steam_Answer(ugc != nullptr && description != nullptr && ugc->SetItemDescription(update, description));
}

double SteamUGC_SetItemVisibility(uint64_t update, int32_t visibility) {
    ISteamUGC* ugc = UGC();
    return Steam_Answer(ugc != nullptr && ugc->SetItemVisibility(update, visibility));
}

double SteamUGC_SetItemTags(uint64_t update, const char* const* tags, int32_t count) {
    ISteamUGC* ugc = UGC();
    const SteamParamStringArray_t list{const_cast<const char**>(tags), count};
    return Steam_Answer(ugc != nullptr && ugc->SetItemTags(update, &list));
}

double SteamUGC_SetItemContent(uint64_t update, const char* folder) {
    ISteamUGC* ugc = UGC();
    char path[kFolderBytes];
    if (ugc == nullptr || folder == nullptr) return 0.0;
    // Looks in the save area first and then in the game's folder. Both attempts write to the same
    // buffer, so after the checks `path` holds the directory that was found. A path that resolves
    // but is not an existing directory counts as not found.
    if (!LoadSave_ResolveSavePath(path, sizeof path, folder) || !Support_DirectoryExists(path)) {
        if (!LoadSave_ResolveBundlePath(path, sizeof path, folder) || !Support_DirectoryExists(path)) {
            TraceConsole->Output("ERROR:failed to find content directory %s\n", folder);
            return 0.0;
        }
    }
    TraceConsole->Output("Found content directory: %s\n", path);
    const bool set = ugc->SetItemContent(update, path);
    TraceConsole->Output("SetItemContent result=%d\n", set ? 1 : 0);
    return Steam_Answer(set);
}

double SteamUGC_SetItemPreview(uint64_t update, const char* file) {
    ISteamUGC* ugc = UGC();
    char path[kSteamLocalPathBytes];
    if (ugc == nullptr) return 0.0;
    if (!Steam_ResolveLocalFile(file, path, sizeof path)) {
        TraceConsole->Output("ERROR:failed to find preview file %s\n", file != nullptr ? file : "");
        return 0.0;
    }
    TraceConsole->Output("found preview file: %s\n", path);
    const bool set = ugc->SetItemPreview(update, path);
    TraceConsole->Output("SetItemPreview result=%d\n", set ? 1 : 0);
    return Steam_Answer(set);
}

double SteamUGC_GetItemUpdateProgress(uint64_t update, int32_t mapId) {
    ISteamUGC* ugc = UGC();
    uint64_t processed = 0, total = 0;
    // Without the interface the status is the invalid one and both byte counts stay 0, but the map
    // is still filled.
    const int32_t status = ugc != nullptr ? ugc->GetItemUpdateProgress(update, &processed, &total) : kItemUpdateInvalid;
    if (mapId >= 0) {
        DsMap_Clear(mapId);
        DsMap_AddInt(mapId, "status_code", status);
        // The range check guards the table lookup: a negative status, or one past the last name,
        // reads "unknown".
        DsMap_AddString(mapId, "status_string",
                        status >= 0 && status < static_cast<int32_t>(std::size(kUpdateStatusNames))
                            ? kUpdateStatusNames[status]
                            : "unknown");
        DsMap_AddReal(mapId, "bytes_processed", static_cast<double>(processed));
        DsMap_AddReal(mapId, "bytes_total", static_cast<double>(total));
    }
    return 1.0;
}

double SteamUGC_NumSubscribedItems() {
    ISteamUGC* ugc = UGC();
    return ugc != nullptr ? ugc->GetNumSubscribedItems() : 0.0;
}

double SteamUGC_GetSubscribedItems(int32_t listId) {
    ISteamUGC* ugc = UGC();
    // These cases return before the clear, so the script's list keeps its old contents.
    if (listId < 0 || ugc == nullptr) return 0.0;
    DsList_Clear(listId);
    std::vector<PublishedFileId_t> items(ugc->GetNumSubscribedItems());
    if (items.empty()) return 0.0;
    // The number actually delivered decides the list and the answer, as it may be lower than the
    // count asked for first: with room for 5 and 4 delivered, the list gets 4 ids and the answer
    // is 4.
    items.resize(ugc->GetSubscribedItems(items.data(), static_cast<uint32_t>(items.size())));
    for (const PublishedFileId_t item : items) DsList_AddInt64(listId, static_cast<int64_t>(item));
    return static_cast<double>(items.size());
}

double SteamUGC_GetItemInstallInfo(uint64_t item, int32_t mapId) {
    ISteamUGC* ugc = UGC();
    if (ugc == nullptr) return 0.0;
    const uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[kInstallInfoFolderBytes] = {};
    const bool installed = ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &stamp);
    if (mapId >= 0) {
        // The map is cleared even when the item is not installed, so an empty map goes with the
        // answer 0 and old values cannot be taken for new ones.
        DsMap_Clear(mapId);
        if (installed) {
            DsMap_AddReal(mapId, "size_on_disk", static_cast<double>(size));
            DsMap_AddInt(mapId, "legacy_item", (state & kItemStateLegacy) != 0 ? 1 : 0);
            DsMap_AddString(mapId, "folder", folder);
        }
    }
    // Runs whether or not a map was given, so asking for the info is enough to put the folder on
    // the whitelist.
    if (installed) SteamUGC_WhitelistFolder(folder, state);
    return Steam_Answer(installed);
}

double SteamUGC_GetItemUpdateInfo(uint64_t item, int32_t mapId) {
    ISteamUGC* ugc = UGC();
    if (ugc == nullptr) return 0.0;
    uint64_t downloaded = 0, total = 0;
    const bool available = ugc->GetItemDownloadInfo(item, &downloaded, &total);
    const uint32_t state = ugc->GetItemState(item);
    if (mapId >= 0) {
        DsMap_Clear(mapId);
        // As with install info, the map is left empty when the service has no download info for
        // the item.
        if (available) {
            DsMap_AddInt(mapId, "needs_update", (state & kItemStateNeedsUpdate) != 0 ? 1 : 0);
            DsMap_AddInt(mapId, "is_downloading", (state & kItemStateDownloading) != 0 ? 1 : 0);
            DsMap_AddReal(mapId, "bytes_downloaded", static_cast<double>(downloaded));
            DsMap_AddReal(mapId, "bytes_total", static_cast<double>(total));
        }
    }
    return Steam_Answer(available);
}

// --- queries ---

uint64_t SteamUGC_CreateQueryUserEx(int32_t listType, int32_t matching, int32_t sortOrder, int32_t page,
                                    int32_t account, int32_t creatorApp, int32_t consumerApp) {
    // The argument order differs from the script's: the interface takes the account first and the
    // page last. The account arrives signed and is cast back, so -1 becomes 4294967295.
    ISteamUGC* ugc = UGC();
    return ugc != nullptr ? ugc->CreateQueryUserUGCRequest(static_cast<uint32_t>(account), listType, matching, sortOrder,
                                                           static_cast<AppId_t>(creatorApp),
                                                           static_cast<AppId_t>(consumerApp), static_cast<uint32_t>(page))
                          : 0;
}

uint64_t SteamUGC_CreateQueryUser(int32_t listType, int32_t matching, int32_t sortOrder, int32_t page) {
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    ISteamUser* user = interfaces != nullptr ? interfaces->User() : nullptr;
    // Keeps the low 32 bits of the user's 64-bit id, which are the account number. Passing it as a
    // signed value loses no bits, since the extended form casts it back. Without a user interface
    // the account is 0.
    const auto account = static_cast<int32_t>(static_cast<uint32_t>(user != nullptr ? user->GetSteamID() : 0));
    return SteamUGC_CreateQueryUserEx(listType, matching, sortOrder, page, account, 0,
                                      static_cast<int32_t>(RunningApp()));
}

uint64_t SteamUGC_CreateQueryAllEx(int32_t queryType, int32_t matching, int32_t page, int32_t creatorApp,
                                   int32_t consumerApp) {
    ISteamUGC* ugc = UGC();
    return ugc != nullptr ? ugc->CreateQueryAllUGCRequest(queryType, matching, static_cast<AppId_t>(creatorApp),
                                                          static_cast<AppId_t>(consumerApp), static_cast<uint32_t>(page))
                          : 0;
}

uint64_t SteamUGC_CreateQueryAll(int32_t queryType, int32_t matching, int32_t page) {
    // The short form leaves the creator app at 0 and uses the running app as the consumer.
    return SteamUGC_CreateQueryAllEx(queryType, matching, page, 0, static_cast<int32_t>(RunningApp()));
}

// A setting of a query: 1 when the interface takes it.
#define UGC_QUERY_SETTING(call)                         \
    ISteamUGC* ugc = UGC();                             \
    return Steam_Answer(ugc != nullptr && ugc->call)

// The macro declares a variable and returns, so it must be the whole body of its function. The
// interface is tested before the call, and a null text is sent as "".
double SteamUGC_SetCloudFileNameFilter(uint64_t query, const char* name) {
    UGC_QUERY_SETTING(SetCloudFileNameFilter(query, name != nullptr ? name : ""));
}
double SteamUGC_SetMatchAnyTag(uint64_t query, bool on) { UGC_QUERY_SETTING(SetMatchAnyTag(query, on)); }
double SteamUGC_SetSearchText(uint64_t query, const char* text) {
    UGC_QUERY_SETTING(SetSearchText(query, text != nullptr ? text : ""));
}
double SteamUGC_SetRankedByTrendDays(uint64_t query, int32_t days) {
    UGC_QUERY_SETTING(SetRankedByTrendDays(query, static_cast<uint32_t>(days)));
}
double SteamUGC_AddRequiredTag(uint64_t query, const char* tag) {
    UGC_QUERY_SETTING(AddRequiredTag(query, tag != nullptr ? tag : ""));
}
double SteamUGC_AddExcludedTag(uint64_t query, const char* tag) {
    UGC_QUERY_SETTING(AddExcludedTag(query, tag != nullptr ? tag : ""));
}
double SteamUGC_SetReturnLongDescription(uint64_t query, bool on) {
    UGC_QUERY_SETTING(SetReturnLongDescription(query, on));
}
double SteamUGC_SetReturnTotalOnly(uint64_t query, bool on) { UGC_QUERY_SETTING(SetReturnTotalOnly(query, on)); }
double SteamUGC_SetAllowCachedResponse(uint64_t query, int32_t maxAgeSeconds) {
    UGC_QUERY_SETTING(SetAllowCachedResponse(query, static_cast<uint32_t>(maxAgeSeconds)));
}

#undef UGC_QUERY_SETTING

// --- asynchronous operations ---

double SteamUGC_Download(uint64_t content, const char* fileName) {
    const char* prefix = LoadSave_GetSavePrePend();
    // Built before the checks so that its length can be tested with them; a null name is replaced
    // here because std::string must not be given one.
    const std::string destination = std::string(prefix) + (fileName != nullptr ? fileName : "");
    // An empty prefix is refused because the name would then be a path relative to the current
    // folder instead of the save area.
    if (!StaysInSaveArea(fileName) || prefix[0] == '\0' || destination.size() >= kDestinationBytes) {
        TraceConsole->Output("steam_ugc_download: refused file name %s (it must name a file in the save area)\n",
                             fileName != nullptr ? fileName : "");
        return -1.0;
    }
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    ISteamRemoteStorage* cloud = interfaces != nullptr ? interfaces->RemoteStorage() : nullptr;
    // Taken only after the name is accepted: a refused name answers -1 and posts no event, while a
    // call the service does not start still gets an id and a failed event.
    const int32_t id = Async_TakeId();
    CUGCDownloadResultHandler::Start(
        id, cloud != nullptr ? cloud->UGCDownloadToLocation(content, destination.c_str(), 0) : kSteamCallInvalid,
        fileName);
    return id;
}

double SteamUGC_CreateItem(int32_t consumerApp, int32_t fileType) {
    ISteamUGC* ugc = UGC();
    // The id is taken whether or not the interface exists, so the script always gets one to match
    // with the "id" of the event. The other operations below follow the same pattern.
    const int32_t id = Async_TakeId();
    CCreateItemResultHandler::Start(id, ugc != nullptr ? ugc->CreateItem(static_cast<AppId_t>(consumerApp), fileType)
                                                       : kSteamCallInvalid);
    return id;
}

double SteamUGC_SubmitItemUpdate(uint64_t update, const char* changeNote) {
    ISteamUGC* ugc = UGC();
    const int32_t id = Async_TakeId();
    CSubmitItemUpdateResultHandler::Start(
        id, ugc != nullptr ? ugc->SubmitItemUpdate(update, changeNote != nullptr ? changeNote : "") : kSteamCallInvalid);
    return id;
}

double SteamUGC_SubscribeItem(uint64_t item) {
    ISteamUGC* ugc = UGC();
    const int32_t id = Async_TakeId();
    CSubscribeItemResultHandler::Start(id, ugc != nullptr ? ugc->SubscribeItem(item) : kSteamCallInvalid);
    return id;
}

double SteamUGC_UnsubscribeItem(uint64_t item) {
    ISteamUGC* ugc = UGC();
    const int32_t id = Async_TakeId();
    CUnsubscribeItemResultHandler::Start(id, ugc != nullptr ? ugc->UnsubscribeItem(item) : kSteamCallInvalid);
    return id;
}

double SteamUGC_RequestItemDetails(uint64_t item, int32_t maxAgeSeconds) {
    ISteamUGC* ugc = UGC();
    const int32_t id = Async_TakeId();
    CRequestUGCDetailsResultHandler::Start(
        id, ugc != nullptr ? ugc->RequestUGCDetails(item, static_cast<uint32_t>(maxAgeSeconds)) : kSteamCallInvalid);
    return id;
}

double SteamUGC_SendQuery(uint64_t query) {
    ISteamUGC* ugc = UGC();
    const int32_t id = Async_TakeId();
    const SteamAPICall_t call = ugc != nullptr ? ugc->SendQueryUGCRequest(query) : kSteamCallInvalid;
    if (call == kSteamCallInvalid) QueryFailed(id, query);
    else CQueryUGCResultHandler::Start(id, call);
    return id;
}

// --- set-up ---

void SteamUGC_Init() {
    // Created before the checks below, so the callback object exists even when the set-up stops
    // early for want of the interface; SteamUGC_Free removes it in either case.
    s_callbacks = new CUGCCallbacks();
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    ISteamUser* user = interfaces != nullptr ? interfaces->User() : nullptr;
    if (user != nullptr && user->BLoggedOn())
        TraceConsole->Output("Logged in steam user id %ld\n", static_cast<long>(user->GetSteamID()));
    ISteamUGC* ugc = UGC();
    if (ugc == nullptr) {
        TraceConsole->Output("SteamUGC is NULL, stopping init\n");
        return;
    }
    std::vector<PublishedFileId_t> items(ugc->GetNumSubscribedItems());
    TraceConsole->Output("Found %d subscribed items\n", static_cast<int32_t>(items.size()));
    // Trims the vector to the ids actually delivered, and skips the request when there are none,
    // so no empty buffer is passed.
    items.resize(items.empty() ? 0 : ugc->GetSubscribedItems(items.data(), static_cast<uint32_t>(items.size())));
    // Covers items installed before this start; those installed while the game runs come through
    // the Installed callback.
    for (const PublishedFileId_t item : items) SteamUGC_WhitelistItem(item);
}

void SteamUGC_Free() {
    // Deleting null does nothing, so this may run without a preceding set-up or twice.
    delete s_callbacks;
    s_callbacks = nullptr;
}
