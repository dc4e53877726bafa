#pragma once
// The Steam service's interface, shared by the runner's Steam module and the
// service library it loads at run time (steam_api.so, built by this project;
// runner/Linux/SteamService/).
//
// Contents:
//   - handles, ids and result codes
//   - the entry points with C linkage, and the library's own marker
//   - CCallbackBase, through which the library runs handlers
//   - the result records of callbacks and call results, each with its id
//   - the client and the interfaces the module calls, in the client's order
//
// Both sides are built by the same compiler from this one header, and the
// runner calls a library only when its marker answers kSteamServiceRevision,
// so a foreign library of the same name is never called through these
// declarations.
//
// Texts are UTF-8. Ids, handles and calls are 64-bit; 0 is never a valid one.

#include <cstdint>
#include <cstdlib>
#include <string>

// --- handles, ids and result codes ---

using HSteamUser = int32_t;
using HSteamPipe = int32_t;
using AppId_t = uint32_t;
using SteamId_t = uint64_t;                  // the individual-account form
using SteamAPICall_t = uint64_t;             // an asynchronous call: its result comes back under this handle
using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;  // a downloaded list of entries
using UGCHandle_t = uint64_t;                // shared content (a shared cloud file, an item's file)
using PublishedFileId_t = uint64_t;          // a workshop item
using UGCUpdateHandle_t = uint64_t;
using UGCQueryHandle_t = uint64_t;
using ScreenshotHandle = uint32_t;

constexpr SteamAPICall_t kSteamCallInvalid = 0;

// Result codes as callbacks and call results carry them.
enum SteamResult : int32_t {
    kSteamResultOK = 1,
    kSteamResultFail = 2,
    kSteamResultInvalidParam = 8,  // a store of statistics: some failed to validate
    kSteamResultFileNotFound = 9,
    kSteamResultAccessDenied = 15,
    kSteamResultNotLoggedOn = 21,
    kSteamResultLimitExceeded = 25,
};

// Leaderboards: sort methods, display types, upload methods and download kinds.
enum SteamLeaderboardSort : int32_t { kLeaderboardSortNone = 0, kLeaderboardSortAscending = 1, kLeaderboardSortDescending = 2 };
enum SteamLeaderboardDisplay : int32_t { kLeaderboardDisplayNone = 0, kLeaderboardDisplayNumeric = 1 };
enum SteamLeaderboardUpload : int32_t { kLeaderboardUploadKeepBest = 1, kLeaderboardUploadForceUpdate = 2 };
enum SteamLeaderboardRequest : int32_t {
    kLeaderboardRequestGlobal = 0,      // ranks first..last, 1-based
    kLeaderboardRequestAroundUser = 1,  // offsets first..last around the user's rank
    kLeaderboardRequestFriends = 2,     // the user and the user's friends
};
constexpr int32_t kLeaderboardDetailsMax = 64;

// Workshop items: state bits, update statuses, and the script constants'
// numbering of visibility, list types, matching types, sort orders and query types.
enum SteamItemState : uint32_t {
    kItemStateSubscribed = 1,
    kItemStateLegacy = 2,  // published as one cloud file rather than a content folder
    kItemStateInstalled = 4,
    kItemStateNeedsUpdate = 8,
    kItemStateDownloading = 16,
};
enum SteamItemUpdateStatus : int32_t {
    kItemUpdateInvalid = 0,
    kItemUpdatePreparingConfig = 1,
    kItemUpdatePreparingContent = 2,
    kItemUpdateUploadingContent = 3,
    kItemUpdateUploadingPreview = 4,
    kItemUpdateCommittingChanges = 5,
};
enum SteamItemVisibility : int32_t { kItemVisibilityPublic = 0, kItemVisibilityFriendsOnly = 1, kItemVisibilityPrivate = 2 };
// File types of items, as workshop queries match them.
enum SteamWorkshopFileType : int32_t {
    kFileTypeCommunity = 0,
    kFileTypeMicrotransaction = 1,
    kFileTypeCollection = 2,
    kFileTypeArt = 3,
    kFileTypeVideo = 4,
    kFileTypeScreenshot = 5,
    kFileTypeWebGuide = 9,
    kFileTypeIntegratedGuide = 10,
    kFileTypeControllerBinding = 12,
};
enum SteamUserUGCList : int32_t {
    kUGCListPublished = 0, kUGCListVotedOn, kUGCListVotedUp, kUGCListVotedDown, kUGCListWillVoteLater,
    kUGCListFavorited, kUGCListSubscribed, kUGCListUsedOrPlayed, kUGCListFollowed,
};
enum SteamUGCMatching : int32_t {
    kUGCMatchItems = 0, kUGCMatchItemsMtx, kUGCMatchItemsReadyToUse, kUGCMatchCollections, kUGCMatchArtwork,
    kUGCMatchVideos, kUGCMatchScreenshots, kUGCMatchAllGuides, kUGCMatchWebGuides, kUGCMatchIntegratedGuides,
    kUGCMatchUsableInGame, kUGCMatchControllerBindings,
};
enum SteamUserUGCSort : int32_t {
    kUGCSortCreationOrderDesc = 0, kUGCSortCreationOrderAsc, kUGCSortTitleAsc, kUGCSortLastUpdatedDesc,
    kUGCSortSubscriptionDateDesc, kUGCSortVoteScoreDesc, kUGCSortForModeration,
};
enum SteamUGCQueryType : int32_t {
    kUGCQueryRankedByVote = 0, kUGCQueryRankedByPublicationDate, kUGCQueryAcceptedForGame, kUGCQueryRankedByTrend,
    kUGCQueryFavoritedByFriends, kUGCQueryCreatedByFriends, kUGCQueryRankedByNumTimesReported,
    kUGCQueryCreatedByFollowedUsers, kUGCQueryNotYetRated, kUGCQueryRankedByTotalVotesAsc, kUGCQueryRankedByVotesUp,
    kUGCQueryRankedByTextSearch,
};
constexpr uint32_t kUGCResultsPerPage = 50;

// Sizes of the texts in result records (terminator included).
constexpr int32_t kSteamNameMax = 128;          // statistic, achievement and leaderboard names
constexpr int32_t kSteamFileNameMax = 260;
constexpr int32_t kSteamTitleMax = 129;
constexpr int32_t kSteamDescriptionMax = 8000;
constexpr int32_t kSteamTagListMax = 1025;
constexpr int32_t kSteamUrlMax = 256;

// --- entry points ---

class CCallbackBase;
class ISteamClient;

// What the runner resolves by name, in its order; a library lacking one is not used.
extern "C" {
bool SteamAPI_Init();
bool SteamAPI_InitSafe();  // true when the service is usable
ISteamClient* SteamClient();
void SteamAPI_RunCallbacks();  // runs every pending callback and call result, on the calling thread
void SteamAPI_Shutdown();
HSteamUser SteamAPI_GetHSteamUser();
HSteamPipe SteamAPI_GetHSteamPipe();
void SteamAPI_RegisterCallback(CCallbackBase* callback, int32_t callbackId);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
// The marker: which revision of this header the library was built from.
int32_t SteamService_Revision();
}

constexpr int32_t kSteamServiceRevision = 1;
constexpr const char* kSteamServiceMarker = "SteamService_Revision";

// The library's file beside the executable, and the environment variable in
// which the runner hands over an app id it writes no steam_appid.txt for.
constexpr const char* kSteamServiceFileName = "steam_api.so";
constexpr const char* kSteamServiceAppIdVariable = "STEAM_SERVICE_APP_ID";

// The folder that holds the service's stores (one below it per app id and
// user): "steam-service" in an absolute XDG_DATA_HOME, else in
// $HOME/.local/share; "" when neither is known. The runner refuses to start a
// service whose stores would share the game's save area.
inline std::string SteamService_StoreRoot() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return {};
        base = std::string(home) + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/steam-service";
}

// --- handlers ---

// A handler the library runs: a callback for every result of its id, or a
// call result for the one call it is bound to. The library keeps the id and
// the registered flag here; it never deletes a handler.
class CCallbackBase {
public:
    // A call result's answer: the record, whether the call failed on the way, and the call.
    virtual void RunCallResult(void* result, bool ioFailure, SteamAPICall_t call) = 0;
    // A callback's answer.
    virtual void RunCallback(void* result) = 0;
    // The size of the record the handler expects; the library passes no other.
    virtual int32_t ResultSize() = 0;

    int32_t callbackId = 0;   // set by SteamAPI_RegisterCallback
    uint8_t registered = 0;   // 1 while the library holds it as a callback

protected:
    CCallbackBase() = default;
    ~CCallbackBase() = default;
    CCallbackBase(const CCallbackBase&) = delete;
    CCallbackBase& operator=(const CCallbackBase&) = delete;
};

// --- result records ---

// User statistics.
struct UserStatsReceived_t {
    static constexpr int32_t kCallbackId = 1101;
    uint64_t gameId;  // the application the statistics belong to
    int32_t result;
    SteamId_t user;
};
struct UserStatsStored_t {
    static constexpr int32_t kCallbackId = 1102;
    uint64_t gameId;
    int32_t result;
};
struct UserAchievementStored_t {
    static constexpr int32_t kCallbackId = 1103;
    uint64_t gameId;
    char name[kSteamNameMax];
};
struct LeaderboardFindResult_t {
    static constexpr int32_t kCallbackId = 1104;
    SteamLeaderboard_t leaderboard;  // 0 when not found
    uint8_t found;
};
struct LeaderboardScoreUploaded_t {
    static constexpr int32_t kCallbackId = 1106;
    uint8_t success;
    SteamLeaderboard_t leaderboard;
    int32_t score;    // the score the call uploaded
    uint8_t changed;  // the stored score was replaced
    int32_t globalRankNew;
    int32_t globalRankPrevious;  // 0 when the user had no entry
};
struct LeaderboardScoresDownloaded_t {
    static constexpr int32_t kCallbackId = 1105;
    SteamLeaderboard_t leaderboard;
    SteamLeaderboardEntries_t entries;  // read with GetDownloadedLeaderboardEntry
    int32_t entryCount;
};
struct LeaderboardEntry_t {
    SteamId_t user;
    int32_t globalRank;  // 1-based
    int32_t score;
    int32_t detailCount;
    UGCHandle_t content;
};

// Overlay and screenshots.
struct GameOverlayActivated_t {
    static constexpr int32_t kCallbackId = 331;
    uint8_t active;
};
struct ScreenshotRequested_t {
    static constexpr int32_t kCallbackId = 2302;
    uint8_t unused;
};

// Remote storage.
struct RemoteStorageFileShareResult_t {
    static constexpr int32_t kCallbackId = 1307;
    int32_t result;
    UGCHandle_t content;
    char fileName[kSteamFileNameMax];
};
struct RemoteStoragePublishFileResult_t {
    static constexpr int32_t kCallbackId = 1309;
    int32_t result;
    PublishedFileId_t item;
    bool legalAgreementRequired;
};
struct RemoteStorageDownloadUGCResult_t {
    static constexpr int32_t kCallbackId = 1317;
    int32_t result;
    UGCHandle_t content;
    AppId_t app;
    int32_t size;
    char fileName[kSteamFileNameMax];  // the name the content was shared under
    SteamId_t owner;
};

// Workshop items.
struct SteamUGCDetails_t {
    PublishedFileId_t item;
    int32_t result;
    int32_t fileType;
    AppId_t creatorApp;
    AppId_t consumerApp;
    char title[kSteamTitleMax];
    char description[kSteamDescriptionMax];
    SteamId_t owner;
    uint32_t timeCreated;
    uint32_t timeUpdated;
    uint32_t timeAddedToUserList;
    int32_t visibility;
    bool banned;
    bool acceptedForUse;
    bool tagsTruncated;
    char tags[kSteamTagListMax];  // comma-separated
    UGCHandle_t file;
    UGCHandle_t previewFile;
    char fileName[kSteamFileNameMax];
    int32_t fileSize;
    int32_t previewFileSize;
    char url[kSteamUrlMax];
    uint32_t votesUp;
    uint32_t votesDown;
    float score;
    uint32_t numChildren;
};
struct CreateItemResult_t {
    static constexpr int32_t kCallbackId = 3403;
    int32_t result;
    PublishedFileId_t item;
    bool legalAgreementRequired;
};
struct SubmitItemUpdateResult_t {
    static constexpr int32_t kCallbackId = 3404;
    int32_t result;
    bool legalAgreementRequired;
    PublishedFileId_t item;
};
struct RemoteStorageSubscribePublishedFileResult_t {
    static constexpr int32_t kCallbackId = 1313;
    int32_t result;
    PublishedFileId_t item;
};
struct RemoteStorageUnsubscribePublishedFileResult_t {
    static constexpr int32_t kCallbackId = 1315;
    int32_t result;
    PublishedFileId_t item;
};
struct SteamUGCRequestUGCDetailsResult_t {
    static constexpr int32_t kCallbackId = 3402;
    SteamUGCDetails_t details;
    bool cachedData;
};
struct SteamUGCQueryCompleted_t {
    static constexpr int32_t kCallbackId = 3401;
    UGCQueryHandle_t query;
    int32_t result;
    uint32_t resultCount;    // results of this page
    uint32_t totalMatching;  // over all pages
    bool cachedData;
};
struct RemoteStoragePublishedFileSubscribed_t {
    static constexpr int32_t kCallbackId = 1321;
    PublishedFileId_t item;
    AppId_t app;
};
struct RemoteStoragePublishedFileUnsubscribed_t {
    static constexpr int32_t kCallbackId = 1322;
    PublishedFileId_t item;
    AppId_t app;
};
struct ItemInstalled_t {
    static constexpr int32_t kCallbackId = 3405;
    AppId_t app;
    PublishedFileId_t item;
};

// A list of texts handed to the service (tags).
struct SteamParamStringArray_t {
    const char** strings;
    int32_t count;
};

// --- the client and its interfaces ---

// The version texts the client answers, in the order the runner asks for them.
constexpr int32_t kSteamInterfaceCount = 20;
inline constexpr const char* kSteamInterfaceVersions[kSteamInterfaceCount] = {
    "SteamUser018",
    "SteamFriends015",
    "SteamUtils007",
    "SteamMatchMaking009",
    "SteamMatchMakingServers002",
    "STEAMUSERSTATS_INTERFACE_VERSION011",
    "STEAMAPPS_INTERFACE_VERSION007",
    "SteamNetworking005",
    "STEAMREMOTESTORAGE_INTERFACE_VERSION013",
    "STEAMSCREENSHOTS_INTERFACE_VERSION002",
    "STEAMHTTP_INTERFACE_VERSION002",
    "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001",
    "SteamController003",
    "STEAMUGC_INTERFACE_VERSION007",
    "STEAMAPPLIST_INTERFACE_VERSION001",
    "STEAMMUSIC_INTERFACE_VERSION001",
    "STEAMMUSICREMOTE_INTERFACE_VERSION001",
    "STEAMHTMLSURFACE_INTERFACE_VERSION_003",
    "STEAMINVENTORY_INTERFACE_V001",
    "STEAMVIDEO_INTERFACE_V001",
};

// The client's warning hook: severity 0 for a message, 1 for a warning.
using SteamWarningHook = void (*)(int32_t severity, const char* text);

class ISteamClient {
public:
    // The interface of a version text for the user on the pipe; null when refused.
    virtual void* GetInterface(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    // Where the service's messages go (its own log lines among them).
    virtual void SetWarningMessageHook(SteamWarningHook hook) = 0;

protected:
    ~ISteamClient() = default;
};

class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;
    virtual SteamId_t GetSteamID() = 0;

protected:
    ~ISteamUser() = default;
};

class ISteamFriends {
public:
    virtual const char* GetPersonaName() = 0;
    // True when the user's name still has to be fetched (a PersonaStateChange
    // would follow); false when it is known already.
    virtual bool RequestUserInformation(SteamId_t user, bool namesOnly) = 0;
    virtual const char* GetFriendPersonaName(SteamId_t user) = 0;
    virtual void ActivateGameOverlay(const char* dialog) = 0;
    virtual void ActivateGameOverlayToUser(const char* dialog, SteamId_t user) = 0;
    virtual void ActivateGameOverlayToWebPage(const char* url) = 0;
    virtual void ActivateGameOverlayToStore(AppId_t app, int32_t flag) = 0;

protected:
    ~ISteamFriends() = default;
};

class ISteamUtils {
public:
    virtual AppId_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamUserStats {
public:
    // Asks for the user's statistics and achievements: UserStatsReceived_t follows.
    virtual bool RequestCurrentStats() = 0;
    // The queries are false for a name that was never set (or is of the other kind).
    virtual bool GetStatInt(const char* name, int32_t* value) = 0;
    virtual bool GetStatFloat(const char* name, float* value) = 0;
    virtual bool SetStatInt(const char* name, int32_t value) = 0;
    virtual bool SetStatFloat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    // Writes the changes: UserStatsStored_t follows (and UserAchievementStored_t per unlocked achievement).
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;

    // Leaderboards; each call answers with LeaderboardFindResult_t.
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) = 0;
    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    virtual const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) = 0;
    // LeaderboardScoreUploaded_t follows; at most kLeaderboardDetailsMax details.
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                                  const int32_t* details, int32_t detailCount) = 0;
    // LeaderboardScoresDownloaded_t follows.
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t request, int32_t first,
                                                      int32_t last) = 0;
    // Entry `index` of a download with up to `detailsMax` of its details.
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index, LeaderboardEntry_t* entry,
                                               int32_t* details, int32_t detailsMax) = 0;

protected:
    ~ISteamUserStats() = default;
};

class ISteamApps {
public:
    virtual const char* GetCurrentGameLanguage() = 0;
    virtual const char* GetAvailableGameLanguages() = 0;

protected:
    ~ISteamApps() = default;
};

class ISteamRemoteStorage {
public:
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    // Reads up to `size` bytes; the count read.
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    // RemoteStorageFileShareResult_t follows.
    virtual SteamAPICall_t FileShare(const char* name) = 0;
    virtual bool SetSyncPlatforms(const char* name, int32_t platforms) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool GetQuota(int32_t* totalBytes, int32_t* availableBytes) = 0;
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    // Copies shared content to a file: RemoteStorageDownloadUGCResult_t follows.
    virtual SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) = 0;
    // Publishes a cloud file (and a cloud preview, or "") as a workshop item:
    // RemoteStoragePublishFileResult_t follows.
    virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerApp,
                                               const char* title, const char* description, int32_t visibility,
                                               const SteamParamStringArray_t* tags, int32_t fileType) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};

class ISteamScreenshots {
public:
    // Whether the game takes its screenshots itself (the key then raises ScreenshotRequested_t).
    virtual void HookScreenshots(bool hook) = 0;
    // Copies the picture into the library: its handle, 0 when it could not.
    virtual ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                                    int32_t height) = 0;

protected:
    ~ISteamScreenshots() = default;
};

class ISteamUGC {
public:
    // Queries (0: refused); SteamUGCQueryCompleted_t follows their sending.
    virtual UGCQueryHandle_t CreateQueryUserUGCRequest(uint32_t account, int32_t listType, int32_t matching,
                                                       int32_t sortOrder, AppId_t creatorApp, AppId_t consumerApp,
                                                       uint32_t page) = 0;
    virtual UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matching, AppId_t creatorApp,
                                                      AppId_t consumerApp, uint32_t page) = 0;
    virtual SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) = 0;
    virtual bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool SetReturnLongDescription(UGCQueryHandle_t query, bool on) = 0;
    virtual bool SetReturnTotalOnly(UGCQueryHandle_t query, bool on) = 0;
    virtual bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t maxAgeSeconds) = 0;
    virtual bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* fileName) = 0;
    virtual bool SetMatchAnyTag(UGCQueryHandle_t query, bool on) = 0;
    virtual bool SetSearchText(UGCQueryHandle_t query, const char* text) = 0;
    virtual bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) = 0;
    // SteamUGCRequestUGCDetailsResult_t follows.
    virtual SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAgeSeconds) = 0;

    // Items: CreateItemResult_t follows the creation.
    virtual SteamAPICall_t CreateItem(AppId_t consumerApp, int32_t fileType) = 0;
    virtual UGCUpdateHandle_t StartItemUpdate(AppId_t consumerApp, PublishedFileId_t item) = 0;
    virtual bool SetItemTitle(UGCUpdateHandle_t update, const char* title) = 0;
    virtual bool SetItemDescription(UGCUpdateHandle_t update, const char* description) = 0;
    virtual bool SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) = 0;
    virtual bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) = 0;
    virtual bool SetItemContent(UGCUpdateHandle_t update, const char* folder) = 0;
    virtual bool SetItemPreview(UGCUpdateHandle_t update, const char* file) = 0;
    // SubmitItemUpdateResult_t follows once the update has walked its statuses.
    virtual SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) = 0;
    virtual int32_t GetItemUpdateProgress(UGCUpdateHandle_t update, uint64_t* bytesProcessed, uint64_t* bytesTotal) = 0;

    // Subscriptions: the call result, then RemoteStoragePublishedFileSubscribed_t
    // and, once installed, ItemInstalled_t (unsubscribing: ...Unsubscribed_t).
    virtual SteamAPICall_t SubscribeItem(PublishedFileId_t item) = 0;
    virtual SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) = 0;
    virtual uint32_t GetNumSubscribedItems() = 0;
    virtual uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxItems) = 0;
    virtual uint32_t GetItemState(PublishedFileId_t item) = 0;
    // False unless installed; the folder (a legacy item: its file) cut to folderSize.
    virtual bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                    uint32_t* timeStamp) = 0;
    virtual bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* bytesDownloaded, uint64_t* bytesTotal) = 0;

protected:
    ~ISteamUGC() = default;
};
