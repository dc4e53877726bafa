/*
 * Exposes the Steam wrappers (overlay, cloud files, statistics, leaderboards, workshop) to scripts
 * as named built-ins. Function_Steam_Register starts the service and then adds every row of
 * kSteamBuiltins to the function list. A script call reaches a small handler, which asks SteamOff
 * whether the service is up, reads its arguments by position, calls one wrapper and stores the
 * answer in result. Most handlers are generated by the STEAM_ macros, one per kind of answer; the
 * few written by hand need to free memory, walk an array or answer nothing. No state is kept here:
 * initialisation is checked afresh on each call.
 */
#include "Files/Steam/Function_Steam.h"

#include <iterator>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Function.h"
#include "Files/Extension/Vexa_Common.h"
#include "Files/Steam/Steam_Friends.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/Steam_RemoteStorage.h"
#include "Files/Steam/Steam_UGC.h"
#include "Files/Steam/Steam_UserStats.h"
#include "Platform/MemoryManager.h"

namespace {

// What a built-in answers while the service is not initialised.
enum SteamOffAnswer : int32_t {
    // The enumerators only select a branch in SteamOff. A handler should pick the one whose kind
    // matches its normal answer, so that a script gets the same kind of value whether or not the
    // service is up.
    STEAM_OFF_MINUS_ONE,        // real -1
    STEAM_OFF_ZERO,             // real 0
    STEAM_OFF_EMPTY_TEXT,       // a string without text
    STEAM_OFF_INT64_MINUS_ONE,  // 64-bit integer -1
    // The result keeps whatever the caller of the handler had put there, because SteamOff does not
    // write to it in this case.
    STEAM_OFF_UNDEFINED,        // nothing set
};

// True (with the answer set) when the service is not initialised: nothing is read or called.
bool SteamOff(ScriptValue* result, SteamOffAnswer answer) {
    // When the service is up, result is left untouched and false is returned, so the handler
    // itself must set the answer.
    if (Steam_IsInitialised()) return false;
    switch (answer) {
        case STEAM_OFF_MINUS_ONE: ScriptValue_SetReal(result, -1.0); break;
        case STEAM_OFF_ZERO: ScriptValue_SetReal(result, 0.0); break;
        // The null pointer yields a string value that has no text, so the kind is still a string
        // and not a number.
        case STEAM_OFF_EMPTY_TEXT: ScriptValue_SetString(result, nullptr); break;
        // Assigned as a whole value because the answer has to carry the 64-bit integer kind;
        // ScriptValue_SetReal would make it a real like the -1 of the first case.
        case STEAM_OFF_INT64_MINUS_ONE: *result = ScriptValue_Int64(-1); break;
        case STEAM_OFF_UNDEFINED: break;
    }
    // True tells the handler to stop: the answer is already decided, and neither the arguments nor
    // the wrappers may be touched.
    return true;
}

// The argument readers: texts, 64-bit ids and handles, reals, and everything else as int32 (flags: non-zero).
#define TEXT(n) Arg_GetString(args, n)
// Script integers are signed, so ids travel as int64 and are reinterpreted here with their bits
// kept: -2 becomes 0xFFFFFFFFFFFFFFFE. STEAM_INT64 makes the opposite cast on the way out, so a
// handle with its top bit set survives the round trip. Like the other readers, this expands to the
// bare name args and so works only inside a VEXA_BUILTIN body.
#define ID(n) static_cast<uint64_t>(Arg_GetInt64(args, n))
// Used for fractional statistics; the id reader above must not be replaced by this one, since a
// double holds whole numbers exactly only up to 2^53 and larger 64-bit ids would be rounded.
#define REAL(n) Arg_GetReal(args, n)
#define INT(n) Arg_GetInt32(args, n)
// Any non-zero int32 counts as true, so 1, 2 and -1 all switch an option on and only 0 switches it
// off.
#define FLAG(n) (Arg_GetInt32(args, n) != 0)

// Built-ins by the kind of their answer: a real, a text (a string without
// text for null), or a 64-bit integer.
#define STEAM_REAL(handler, off, answer)                 \
    VEXA_BUILTIN(handler) {                              \
        if (!SteamOff(result, off)) ScriptValue_SetReal(result, (answer)); \
    }
// The answer argument is an expression pasted into the guarded branch, not a value computed
// beforehand. It is therefore evaluated once, and only when the service is up. Passing the same
// expression to an ordinary function would run the wrapper call before the check.
#define STEAM_TEXT(handler, answer)                                              \
    VEXA_BUILTIN(handler) {                                                      \
        if (!SteamOff(result, STEAM_OFF_EMPTY_TEXT)) ScriptValue_SetString(result, (answer)); \
    }
// Works like the other two macros, but stores a 64-bit integer so that ids and handles keep all
// their bits. The cast accepts the unsigned handles: 0xFFFFFFFFFFFFFFFF reaches the script as -1,
// and ID turns it back into the same handle when the script passes it on.
#define STEAM_INT64(handler, off, answer)                                                    \
    VEXA_BUILTIN(handler) {                                                                  \
        if (!SteamOff(result, off)) *result = ScriptValue_Int64(static_cast<int64_t>(answer)); \
    }

// Short names that keep each generated handler on one line. This is the usual off answer for
// handlers that answer a real.
constexpr SteamOffAnswer kM1 = STEAM_OFF_MINUS_ONE;
// Used by four handlers: the overlay calls for a web page, a user and the store, and the persona
// name request. Scripts see 0 from these while the service is off, where the neighbouring overlay
// built-ins give -1, so swapping the constants changes what scripts observe.
constexpr SteamOffAnswer kZero = STEAM_OFF_ZERO;
// Used for the user's id and the four query creators. steam_ugc_start_item_update also answers an
// int64 but passes STEAM_OFF_UNDEFINED, so while the service is off its result is left as it was
// rather than set to -1.
constexpr SteamOffAnswer kI64M1 = STEAM_OFF_INT64_MINUS_ONE;

// --- overlay, user, cloud and screenshots ---
STEAM_REAL(F_SteamActivateOverlay, kM1, SteamOverlay_Activate(INT(0)))
STEAM_REAL(F_SteamIsOverlayEnabled, kM1, SteamOverlay_IsEnabled())
STEAM_REAL(F_SteamIsOverlayActivated, kM1, SteamOverlay_IsActivated())
STEAM_TEXT(F_SteamGetPersonaName, SteamFriends_GetPersonaName())
VEXA_BUILTIN(F_SteamInitialised) { ScriptValue_SetReal(result, Steam_IsInitialised() ? 1.0 : 0.0); }
// Each line from here on defines a complete handler. The numbers given to TEXT, INT, ID and REAL
// are zero-based positions in the script call, so steam_file_write("a", "hello", 5) reads TEXT(0)
// = "a", TEXT(1) = "hello" and INT(2) = 5. The argument count in the table has to cover the
// highest position used.
STEAM_REAL(F_SteamIsCloudEnabledForApp, kM1, SteamCloud_IsEnabledForApp())
STEAM_REAL(F_SteamIsCloudEnabledForAccount, kM1, SteamCloud_IsEnabledForAccount())
STEAM_REAL(F_SteamFilePersisted, kM1, SteamCloud_FilePersisted(TEXT(0)))
STEAM_REAL(F_SteamGetQuotaTotal, kM1, SteamCloud_GetQuotaTotal())
STEAM_REAL(F_SteamGetQuotaFree, kM1, SteamCloud_GetQuotaFree())
STEAM_REAL(F_SteamFileWrite, kM1, SteamCloud_FileWrite(TEXT(0), TEXT(1), INT(2)))
STEAM_REAL(F_SteamFileWriteFile, kM1, SteamCloud_FileWriteFile(TEXT(0), TEXT(1)))
VEXA_BUILTIN(F_SteamFileRead) {
    // Written out because STEAM_TEXT would pass the pointer straight on and leave nothing to free;
    // the off answer is the same as that macro's.
    if (SteamOff(result, STEAM_OFF_EMPTY_TEXT)) return;
    char* text = SteamCloud_FileRead(TEXT(0));
    // Must come before the free below, as it reads the text from the buffer that is about to be
    // released.
    ScriptValue_SetString(result, text);
    // The buffer returned by SteamCloud_FileRead belongs to this handler, which releases it
    // through the memory manager on every path that obtained it.
    MemoryManager_Free(text);
}
// Further down this group, steam_get_user_persona_name answers a real that identifies a request,
// not the name itself, whereas steam_get_persona_name returns its text directly.
STEAM_REAL(F_SteamFileDelete, kM1, SteamCloud_FileDelete(TEXT(0)))
STEAM_REAL(F_SteamFileExists, kM1, SteamCloud_FileExists(TEXT(0)))
STEAM_REAL(F_SteamFileSize, kM1, SteamCloud_FileSize(TEXT(0)))
STEAM_REAL(F_SteamFileShare, kM1, SteamCloud_FileShare(TEXT(0)))
STEAM_REAL(F_SteamPublishWorkshopFile, kM1, SteamWorkshop_Publish(TEXT(0), TEXT(1), TEXT(2), TEXT(3)))
STEAM_REAL(F_SteamIsScreenshotRequested, kM1, SteamScreenshots_IsRequested())
STEAM_REAL(F_SteamSendScreenshot, kM1, SteamScreenshots_Send(TEXT(0), INT(1), INT(2)))
STEAM_REAL(F_SteamIsUserLoggedOn, kM1, SteamUser_IsLoggedOn())
STEAM_INT64(F_SteamGetUserSteamId, kI64M1, SteamUser_GetSteamId())
STEAM_TEXT(F_SteamCurrentGameLanguage, SteamApps_GetCurrentGameLanguage())
STEAM_TEXT(F_SteamAvailableLanguages, SteamApps_GetAvailableGameLanguages())
STEAM_REAL(F_SteamActivateOverlayBrowser, kZero, SteamOverlay_ActivateWebPage(TEXT(0)))
STEAM_REAL(F_SteamActivateOverlayUser, kZero, SteamOverlay_ActivateUser(TEXT(0), ID(1)))
STEAM_REAL(F_SteamActivateOverlayStore, kZero, SteamOverlay_ActivateStore(INT(0)))
STEAM_REAL(F_SteamGetUserPersonaName, kZero, SteamFriends_RequestPersonaName(ID(0)))

// --- statistics, achievements and leaderboards ---
STEAM_REAL(F_SteamSetAchievement, kM1, SteamStats_SetAchievement(TEXT(0)))
STEAM_REAL(F_SteamGetAchievement, kM1, SteamStats_GetAchievement(TEXT(0)))
STEAM_REAL(F_SteamClearAchievement, kM1, SteamStats_ClearAchievement(TEXT(0)))
STEAM_REAL(F_SteamSetStatInt, kM1, SteamStats_SetStatInt(TEXT(0), INT(1)))
STEAM_REAL(F_SteamSetStatFloat, kM1, SteamStats_SetStatFloat(TEXT(0), REAL(1)))
STEAM_REAL(F_SteamSetStatAvgRate, kM1, SteamStats_UpdateAvgRateStat(TEXT(0), REAL(1), REAL(2)))
STEAM_REAL(F_SteamGetStatInt, kM1, SteamStats_GetStatInt(TEXT(0)))
STEAM_REAL(F_SteamGetStatFloat, kM1, SteamStats_GetStatFloat(TEXT(0)))
STEAM_REAL(F_SteamGetStatAvgRate, kM1, SteamStats_GetStatAvgRate(TEXT(0)))
// The resets answer nothing, initialised or not.
VEXA_BUILTIN(F_SteamResetAllStats) {
    // SteamOff is used only as a guard here: with the undefined answer it writes nothing, and the
    // result of the reset is not passed on either.
    if (!SteamOff(result, STEAM_OFF_UNDEFINED)) SteamStats_ResetAll();
}
VEXA_BUILTIN(F_SteamResetAllStatsAchievements) {
    // Differs from the handler above only in the wrapper it calls, which takes the achievements
    // along with the statistics.
    if (!SteamOff(result, STEAM_OFF_UNDEFINED)) SteamStats_ResetAllAndAchievements();
}
// Of the leaderboard handlers below, steam_upload_score and steam_upload_score_buffer share
// Leaderboard_UploadScore. The first passes a fixed -1 as the third argument, where the second
// passes the buffer given by the script. A change to that wrapper's handling of -1 therefore
// affects the plain upload.
STEAM_REAL(F_SteamStatsReady, kM1, SteamStats_Ready())
STEAM_REAL(F_SteamCreateLeaderboard, kM1, Leaderboard_Create(TEXT(0), INT(1), INT(2)))
STEAM_REAL(F_SteamUploadScore, kM1, Leaderboard_UploadScore(TEXT(0), INT(1), -1))
STEAM_REAL(F_SteamDownloadScoresAroundUser, kM1, Leaderboard_DownloadAroundUser(TEXT(0), INT(1), INT(2)))
STEAM_REAL(F_SteamDownloadScores, kM1, Leaderboard_DownloadGlobal(TEXT(0), INT(1), INT(2)))
STEAM_REAL(F_SteamDownloadFriendsScores, kM1, Leaderboard_DownloadFriends(TEXT(0)))
STEAM_REAL(F_SteamUploadScoreBuffer, kM1, Leaderboard_UploadScore(TEXT(0), INT(1), INT(2)))
STEAM_REAL(F_SteamGetAppId, kM1, SteamUtils_GetAppId())
STEAM_REAL(F_SteamGetUserAccountId, kM1, SteamUser_GetAccountId())

// --- workshop items ---
STEAM_REAL(F_SteamUGCDownload, kM1, SteamUGC_Download(ID(0), TEXT(1)))
STEAM_REAL(F_SteamUGCCreateItem, kM1, SteamUGC_CreateItem(INT(0), INT(1)))
STEAM_INT64(F_SteamUGCStartItemUpdate, STEAM_OFF_UNDEFINED, SteamUGC_StartItemUpdate(INT(0), ID(1)))
STEAM_REAL(F_SteamUGCSetItemTitle, kM1, SteamUGC_SetItemTitle(ID(0), TEXT(1)))
STEAM_REAL(F_SteamUGCSetItemDescription, kM1, SteamUGC_SetItemDescription(ID(0), TEXT(1)))
STEAM_REAL(F_SteamUGCSetItemVisibility, kM1, SteamUGC_SetItemVisibility(ID(0), INT(1)))
// The texts of the array's first row, in order (other elements are passed over); 0 without any.
VEXA_BUILTIN(F_SteamUGCSetItemTags) {
    // Checked before any argument is read. This -1 stays distinct from the 0 given further down
    // when the service is up but no text was found.
    if (SteamOff(result, STEAM_OFF_MINUS_ONE)) return;
    const uint64_t update = ID(0);
    // Taken directly from args, since the readers above yield only texts and numbers and this
    // argument is a whole array.
    const ScriptValue& array = args[1];
    // The tests run from left to right and each one protects the next: the kind before arr is
    // used, arr before its fields, and a positive row count before rows[0]. If one fails, row is
    // null and the call is treated as having no tags; it raises no error.
    const ScriptArrayRow* row = array.Kind() == VALUE_ARRAY && array.arr != nullptr && array.arr->rowCount > 0 &&
                                        array.arr->rows != nullptr
                                    ? &array.arr->rows[0]
                                    : nullptr;
    // A missing row or a row without items counts as length 0, so the loop never dereferences
    // either pointer.
    const int32_t length = row != nullptr && row->items != nullptr ? row->length : 0;
    // Sized for the case that every element is a text. At least one slot is requested, so an empty
    // row does not lead to a zero-byte allocation.
    auto* tags = static_cast<const char**>(MEM_ALLOC(sizeof(const char*) * static_cast<size_t>(length > 0 ? length : 1)));
    int32_t count = 0;
    // The index i walks the row while count marks the next free slot, so the accepted texts are
    // packed without gaps. For the row "map", 7, "coop" the length is 3, the 7 is skipped, and
    // tags holds "map" and "coop" with count 2. Only pointers are stored; the characters still
    // belong to the array's values.
    for (int32_t i = 0; i < length; ++i)
        if (row->items[i].Kind() == VALUE_STRING && ScriptValue_GetText(&row->items[i]) != nullptr)
            tags[count++] = ScriptValue_GetText(&row->items[i]);
    // The wrapper gets count, not length, because slots past count were never filled. With no
    // texts it is not called at all, so this call cannot be used to send an empty tag list.
    ScriptValue_SetReal(result, count > 0 ? SteamUGC_SetItemTags(update, tags, count) : 0.0);
    // Releases the pointer list alone, after the wrapper has used it. The texts belong to the
    // script array and must not be freed here.
    MemoryManager_Free(tags);
}
// The update setters take the handle answered by steam_ugc_start_item_update, and the submit call
// comes last. Queries follow the same pattern: a create call answers a handle, the setters adjust
// it, and steam_ugc_send_query sends it, so options must be set before sending. Note that the
// cached response setter reads a number, a maximum age, and not a flag like the setters just
// before it.
STEAM_REAL(F_SteamUGCSetItemContent, kM1, SteamUGC_SetItemContent(ID(0), TEXT(1)))
STEAM_REAL(F_SteamUGCSetItemPreview, kM1, SteamUGC_SetItemPreview(ID(0), TEXT(1)))
STEAM_REAL(F_SteamUGCSubmitItemUpdate, kM1, SteamUGC_SubmitItemUpdate(ID(0), TEXT(1)))
STEAM_REAL(F_SteamUGCGetItemUpdateProgress, kM1, SteamUGC_GetItemUpdateProgress(ID(0), INT(1)))
STEAM_REAL(F_SteamUGCSubscribeItem, kM1, SteamUGC_SubscribeItem(ID(0)))
STEAM_REAL(F_SteamUGCUnsubscribeItem, kM1, SteamUGC_UnsubscribeItem(ID(0)))
STEAM_REAL(F_SteamUGCNumSubscribedItems, kM1, SteamUGC_NumSubscribedItems())
STEAM_REAL(F_SteamUGCGetSubscribedItems, kM1, SteamUGC_GetSubscribedItems(INT(0)))
STEAM_REAL(F_SteamUGCGetItemInstallInfo, kM1, SteamUGC_GetItemInstallInfo(ID(0), INT(1)))
STEAM_REAL(F_SteamUGCGetItemUpdateInfo, kM1, SteamUGC_GetItemUpdateInfo(ID(0), INT(1)))
STEAM_REAL(F_SteamUGCRequestItemDetails, kM1, SteamUGC_RequestItemDetails(ID(0), INT(1)))
STEAM_INT64(F_SteamUGCCreateQueryUser, kI64M1, SteamUGC_CreateQueryUser(INT(0), INT(1), INT(2), INT(3)))
STEAM_INT64(F_SteamUGCCreateQueryUserEx, kI64M1,
            SteamUGC_CreateQueryUserEx(INT(0), INT(1), INT(2), INT(3), INT(4), INT(5), INT(6)))
STEAM_INT64(F_SteamUGCCreateQueryAll, kI64M1, SteamUGC_CreateQueryAll(INT(0), INT(1), INT(2)))
STEAM_INT64(F_SteamUGCCreateQueryAllEx, kI64M1, SteamUGC_CreateQueryAllEx(INT(0), INT(1), INT(2), INT(3), INT(4)))
STEAM_REAL(F_SteamUGCQuerySetCloudFilenameFilter, kM1, SteamUGC_SetCloudFileNameFilter(ID(0), TEXT(1)))
STEAM_REAL(F_SteamUGCQuerySetMatchAnyTag, kM1, SteamUGC_SetMatchAnyTag(ID(0), FLAG(1)))
STEAM_REAL(F_SteamUGCQuerySetSearchText, kM1, SteamUGC_SetSearchText(ID(0), TEXT(1)))
STEAM_REAL(F_SteamUGCQuerySetRankedByTrendDays, kM1, SteamUGC_SetRankedByTrendDays(ID(0), INT(1)))
STEAM_REAL(F_SteamUGCQueryAddRequiredTag, kM1, SteamUGC_AddRequiredTag(ID(0), TEXT(1)))
STEAM_REAL(F_SteamUGCQueryAddExcludedTag, kM1, SteamUGC_AddExcludedTag(ID(0), TEXT(1)))
STEAM_REAL(F_SteamUGCQuerySetReturnLongDescription, kM1, SteamUGC_SetReturnLongDescription(ID(0), FLAG(1)))
STEAM_REAL(F_SteamUGCQuerySetReturnTotalOnly, kM1, SteamUGC_SetReturnTotalOnly(ID(0), FLAG(1)))
STEAM_REAL(F_SteamUGCQuerySetAllowCachedResponse, kM1, SteamUGC_SetAllowCachedResponse(ID(0), INT(1)))
STEAM_REAL(F_SteamUGCSendQuery, kM1, SteamUGC_SendQuery(ID(0)))

#undef STEAM_INT64
#undef STEAM_TEXT
#undef STEAM_REAL
#undef FLAG
#undef INT
#undef REAL
#undef ID
#undef TEXT

const VexaNamedBuiltin kSteamBuiltins[] = {
    {"steam_activate_overlay", F_SteamActivateOverlay, 1},                      // (index)
    {"steam_is_overlay_enabled", F_SteamIsOverlayEnabled, 0},                   // ()
    {"steam_is_overlay_activated", F_SteamIsOverlayActivated, 0},               // ()
    {"steam_get_persona_name", F_SteamGetPersonaName, 0},                       // () -> text
    {"steam_initialised", F_SteamInitialised, 0},                               // () -> 1 or 0
    {"steam_is_cloud_enabled_for_app", F_SteamIsCloudEnabledForApp, 0},         // ()
    {"steam_is_cloud_enabled_for_account", F_SteamIsCloudEnabledForAccount, 0}, // ()
    {"steam_file_persisted", F_SteamFilePersisted, 1},                          // (name)
    {"steam_get_quota_total", F_SteamGetQuotaTotal, 0},                         // ()
    {"steam_get_quota_free", F_SteamGetQuotaFree, 0},                           // ()
    {"steam_file_write", F_SteamFileWrite, 3},                                  // (name, data, length)
    {"steam_file_write_file", F_SteamFileWriteFile, 2},                         // (cloud name, local file)
    {"steam_file_read", F_SteamFileRead, 1},                                    // (name) -> text
    {"steam_file_delete", F_SteamFileDelete, 1},                                // (name)
    {"steam_file_exists", F_SteamFileExists, 1},                                // (name)
    {"steam_file_size", F_SteamFileSize, 1},                                    // (name)
    {"steam_file_share", F_SteamFileShare, 1},                                  // (name)
    {"steam_publish_workshop_file", F_SteamPublishWorkshopFile, 4},             // (file, preview file, title, description)
    {"steam_is_screenshot_requested", F_SteamIsScreenshotRequested, 0},         // ()
    {"steam_send_screenshot", F_SteamSendScreenshot, 3},                        // (file, width, height)
    {"steam_is_user_logged_on", F_SteamIsUserLoggedOn, 0},                      // ()
    {"steam_get_user_steam_id", F_SteamGetUserSteamId, 0},                      // () -> int64
    {"steam_current_game_language", F_SteamCurrentGameLanguage, 1},             // (ignored) -> text
    {"steam_available_languages", F_SteamAvailableLanguages, 1},                // (ignored) -> text
    {"steam_activate_overlay_browser", F_SteamActivateOverlayBrowser, 1},       // (url)
    {"steam_activate_overlay_user", F_SteamActivateOverlayUser, 2},             // (dialog name, steam id)
    {"steam_activate_overlay_store", F_SteamActivateOverlayStore, 1},           // (application id)
    {"steam_get_user_persona_name", F_SteamGetUserPersonaName, 1},              // (steam id) -> request id
    {"steam_set_achievement", F_SteamSetAchievement, 1},                        // (name)
    {"steam_get_achievement", F_SteamGetAchievement, 1},                        // (name)
    {"steam_clear_achievement", F_SteamClearAchievement, 1},                    // (name)
    {"steam_set_stat_int", F_SteamSetStatInt, 2},                               // (name, value)
    {"steam_set_stat_float", F_SteamSetStatFloat, 2},                           // (name, value)
    {"steam_set_stat_avg_rate", F_SteamSetStatAvgRate, 3},                      // (name, count, play length)
    {"steam_get_stat_int", F_SteamGetStatInt, 1},                               // (name)
    {"steam_get_stat_float", F_SteamGetStatFloat, 1},                           // (name)
    {"steam_get_stat_avg_rate", F_SteamGetStatAvgRate, 1},                      // (name)
    {"steam_reset_all_stats", F_SteamResetAllStats, 0},                         // () -> nothing
    {"steam_reset_all_stats_achievements", F_SteamResetAllStatsAchievements, 0},  // () -> nothing
    {"steam_stats_ready", F_SteamStatsReady, 0},                                // ()
    {"steam_create_leaderboard", F_SteamCreateLeaderboard, 3},                  // (name, sort method, display type)
    {"steam_upload_score", F_SteamUploadScore, 2},                              // (name, score) -> post id
    {"steam_download_scores_around_user", F_SteamDownloadScoresAroundUser, 3},  // (name, first, last offset) -> id
    {"steam_download_scores", F_SteamDownloadScores, 3},                        // (name, first, last rank) -> id
    {"steam_download_friends_scores", F_SteamDownloadFriendsScores, 1},         // (name) -> request id
    {"steam_upload_score_buffer", F_SteamUploadScoreBuffer, 3},                 // (name, score, buffer) -> post id
    {"steam_get_app_id", F_SteamGetAppId, 0},                                   // ()
    {"steam_get_user_account_id", F_SteamGetUserAccountId, 0},                  // ()
    {"steam_ugc_download", F_SteamUGCDownload, 2},                              // (content handle, file name) -> id
    {"steam_ugc_create_item", F_SteamUGCCreateItem, 2},                         // (consumer app id, file type) -> id
    {"steam_ugc_start_item_update", F_SteamUGCStartItemUpdate, 2},              // (consumer app id, item) -> int64
    {"steam_ugc_set_item_title", F_SteamUGCSetItemTitle, 2},                    // (update handle, title)
    {"steam_ugc_set_item_description", F_SteamUGCSetItemDescription, 2},        // (update handle, description)
    {"steam_ugc_set_item_visibility", F_SteamUGCSetItemVisibility, 2},          // (update handle, visibility)
    {"steam_ugc_set_item_tags", F_SteamUGCSetItemTags, 2},                      // (update handle, array of texts)
    {"steam_ugc_set_item_content", F_SteamUGCSetItemContent, 2},                // (update handle, folder)
    {"steam_ugc_set_item_preview", F_SteamUGCSetItemPreview, 2},                // (update handle, file)
    {"steam_ugc_submit_item_update", F_SteamUGCSubmitItemUpdate, 2},            // (update handle, change note) -> id
    {"steam_ugc_get_item_update_progress", F_SteamUGCGetItemUpdateProgress, 2}, // (update handle, map id)
    {"steam_ugc_subscribe_item", F_SteamUGCSubscribeItem, 1},                   // (item) -> id
    {"steam_ugc_unsubscribe_item", F_SteamUGCUnsubscribeItem, 1},               // (item) -> id
    {"steam_ugc_num_subscribed_items", F_SteamUGCNumSubscribedItems, 0},        // ()
    {"steam_ugc_get_subscribed_items", F_SteamUGCGetSubscribedItems, 1},        // (list id)
    {"steam_ugc_get_item_install_info", F_SteamUGCGetItemInstallInfo, 2},       // (item, map id)
    {"steam_ugc_get_item_update_info", F_SteamUGCGetItemUpdateInfo, 2},         // (item, map id)
    {"steam_ugc_request_item_details", F_SteamUGCRequestItemDetails, 2},        // (item, maximum age) -> id
    {"steam_ugc_create_query_user", F_SteamUGCCreateQueryUser, 4},              // (list type, matching, sort order, page)
    {"steam_ugc_create_query_user_ex", F_SteamUGCCreateQueryUserEx, 7},         // (.., account, creator app, consumer app)
    {"steam_ugc_create_query_all", F_SteamUGCCreateQueryAll, 3},                // (query type, matching type, page)
    {"steam_ugc_create_query_all_ex", F_SteamUGCCreateQueryAllEx, 5},           // (.., creator app, consumer app)
    {"steam_ugc_query_set_cloud_filename_filter", F_SteamUGCQuerySetCloudFilenameFilter, 2},  // (query, text)
    {"steam_ugc_query_set_match_any_tag", F_SteamUGCQuerySetMatchAnyTag, 2},    // (query, flag)
    {"steam_ugc_query_set_search_text", F_SteamUGCQuerySetSearchText, 2},       // (query, text)
    {"steam_ugc_query_set_ranked_by_trend_days", F_SteamUGCQuerySetRankedByTrendDays, 2},  // (query, days)
    {"steam_ugc_query_add_required_tag", F_SteamUGCQueryAddRequiredTag, 2},     // (query, tag)
    {"steam_ugc_query_add_excluded_tag", F_SteamUGCQueryAddExcludedTag, 2},     // (query, tag)
    {"steam_ugc_query_set_return_long_description", F_SteamUGCQuerySetReturnLongDescription, 2},  // (query, flag)
    {"steam_ugc_query_set_return_total_only", F_SteamUGCQuerySetReturnTotalOnly, 2},  // (query, flag)
    {"steam_ugc_query_set_allow_cached_response", F_SteamUGCQuerySetAllowCachedResponse, 2},  // (query, max age)
    {"steam_ugc_send_query", F_SteamUGCSendQuery, 1},                           // (query) -> id
};

}  // namespace

// Starts the service first, then adds the names whatever the outcome of the start, which is not
// examined here. Scripts can thus call every built-in even without the service and receive its off
// answer. Because handlers check on each call, nothing has to be registered again if the state
// changes later.
void Function_Steam_Register() {
    Steam_Startup();
    // Each row supplies the script name, the handler and the argument count, so a new built-in
    // needs both a handler and a row. Handlers that use the macros must stand above the #undef
    // lines.
    for (const VexaNamedBuiltin& b : kSteamBuiltins) Code_Function_Add(b.name, b.handler, b.argumentCount, false);
}

// The size comes from the array itself, so it follows the table when rows are added or removed. It
// counts table rows and does not depend on whether registration has run.
int32_t Function_Steam_Count() { return static_cast<int32_t>(std::size(kSteamBuiltins)); }
