#include "Files/Steam/Function_Steam.h"

#include <iterator>

#include "Files/Code/Code_Function.h"
#include "Files/Extension/Vexa_Common.h"
#include "Files/Steam/Steam_Main.h"

namespace {

// What a built-in answers while the service is not initialised.
enum SteamOffAnswer : int32_t {
    STEAM_OFF_MINUS_ONE,        // real -1
    STEAM_OFF_ZERO,             // real 0
    STEAM_OFF_EMPTY_TEXT,       // a string without text
    STEAM_OFF_INT64_MINUS_ONE,  // 64-bit integer -1
    STEAM_OFF_UNDEFINED,        // nothing set
};

// A built-in of the service: without it (always, on this platform) the
// fixed answer, with nothing read and nothing called.
template <SteamOffAnswer Answer>
VEXA_BUILTIN(F_SteamOff) {
    switch (Answer) {
        case STEAM_OFF_MINUS_ONE: ScriptValue_SetReal(result, -1.0); break;
        case STEAM_OFF_ZERO: ScriptValue_SetReal(result, 0.0); break;
        case STEAM_OFF_EMPTY_TEXT: ScriptValue_SetString(result, nullptr); break;
        case STEAM_OFF_INT64_MINUS_ONE: *result = ScriptValue_Int64(-1); break;
        case STEAM_OFF_UNDEFINED: break;
    }
}

VEXA_BUILTIN(F_SteamInitialised) { ScriptValue_SetReal(result, Steam_IsInitialised() ? 1.0 : 0.0); }

constexpr auto kMinusOne = F_SteamOff<STEAM_OFF_MINUS_ONE>;
constexpr auto kZero = F_SteamOff<STEAM_OFF_ZERO>;
constexpr auto kEmptyText = F_SteamOff<STEAM_OFF_EMPTY_TEXT>;
constexpr auto kInt64MinusOne = F_SteamOff<STEAM_OFF_INT64_MINUS_ONE>;
constexpr auto kUndefined = F_SteamOff<STEAM_OFF_UNDEFINED>;

const VexaNamedBuiltin kSteamBuiltins[] = {
    {"steam_activate_overlay", kMinusOne, 1},                     // (index)
    {"steam_is_overlay_enabled", kMinusOne, 0},                   // ()
    {"steam_is_overlay_activated", kMinusOne, 0},                 // ()
    {"steam_get_persona_name", kEmptyText, 0},                    // () -> text
    {"steam_initialised", F_SteamInitialised, 0},                 // () -> 1 or 0
    {"steam_is_cloud_enabled_for_app", kMinusOne, 0},             // ()
    {"steam_is_cloud_enabled_for_account", kMinusOne, 0},         // ()
    {"steam_file_persisted", kMinusOne, 1},                       // (name)
    {"steam_get_quota_total", kMinusOne, 0},                      // ()
    {"steam_get_quota_free", kMinusOne, 0},                       // ()
    {"steam_file_write", kMinusOne, 3},                           // (name, data, length)
    {"steam_file_write_file", kMinusOne, 2},                      // (cloud name, local file)
    {"steam_file_read", kEmptyText, 1},                           // (name) -> text
    {"steam_file_delete", kMinusOne, 1},                          // (name)
    {"steam_file_exists", kMinusOne, 1},                          // (name)
    {"steam_file_size", kMinusOne, 1},                            // (name)
    {"steam_file_share", kMinusOne, 1},                           // (name)
    {"steam_publish_workshop_file", kMinusOne, 4},                // (file, preview file, title, description)
    {"steam_is_screenshot_requested", kMinusOne, 0},              // ()
    {"steam_send_screenshot", kMinusOne, 3},                      // (file, width, height)
    {"steam_is_user_logged_on", kMinusOne, 0},                    // ()
    {"steam_get_user_steam_id", kInt64MinusOne, 0},               // () -> int64
    {"steam_current_game_language", kEmptyText, 1},               // (ignored) -> text
    {"steam_available_languages", kEmptyText, 1},                 // (ignored) -> text
    {"steam_activate_overlay_browser", kZero, 1},                 // (url)
    {"steam_activate_overlay_user", kZero, 2},                    // (dialog name, steam id)
    {"steam_activate_overlay_store", kZero, 1},                   // (application id)
    {"steam_get_user_persona_name", kZero, 1},                    // (steam id)
    {"steam_set_achievement", kMinusOne, 1},                      // (name)
    {"steam_get_achievement", kMinusOne, 1},                      // (name)
    {"steam_clear_achievement", kMinusOne, 1},                    // (name)
    {"steam_set_stat_int", kMinusOne, 2},                         // (name, value)
    {"steam_set_stat_float", kMinusOne, 2},                       // (name, value)
    {"steam_set_stat_avg_rate", kMinusOne, 3},                    // (name, count, play length)
    {"steam_get_stat_int", kMinusOne, 1},                         // (name)
    {"steam_get_stat_float", kMinusOne, 1},                       // (name)
    {"steam_get_stat_avg_rate", kMinusOne, 1},                    // (name)
    {"steam_reset_all_stats", kUndefined, 0},                     // ()
    {"steam_reset_all_stats_achievements", kUndefined, 0},        // ()
    {"steam_stats_ready", kMinusOne, 0},                          // ()
    {"steam_create_leaderboard", kMinusOne, 3},                   // (name, sort method, display type)
    {"steam_upload_score", kMinusOne, 2},                         // (name, score) -> post id
    {"steam_download_scores_around_user", kMinusOne, 3},          // (name, first offset, last offset) -> request id
    {"steam_download_scores", kMinusOne, 3},                      // (name, first rank, last rank) -> request id
    {"steam_download_friends_scores", kMinusOne, 1},              // (name) -> request id
    {"steam_upload_score_buffer", kMinusOne, 3},                  // (name, score, buffer) -> post id
    {"steam_get_app_id", kMinusOne, 0},                           // ()
    {"steam_get_user_account_id", kMinusOne, 0},                  // ()
    {"steam_ugc_download", kMinusOne, 2},                         // (content handle, file name)
    {"steam_ugc_create_item", kMinusOne, 2},                      // (consumer app id, file type)
    {"steam_ugc_start_item_update", kUndefined, 2},               // (consumer app id, published file id) -> int64
    {"steam_ugc_set_item_title", kMinusOne, 2},                   // (update handle, title)
    {"steam_ugc_set_item_description", kMinusOne, 2},             // (update handle, description)
    {"steam_ugc_set_item_visibility", kMinusOne, 2},              // (update handle, visibility)
    {"steam_ugc_set_item_tags", kMinusOne, 2},                    // (update handle, array of texts)
    {"steam_ugc_set_item_content", kMinusOne, 2},                 // (update handle, folder)
    {"steam_ugc_set_item_preview", kMinusOne, 2},                 // (update handle, file)
    {"steam_ugc_submit_item_update", kMinusOne, 2},               // (update handle, change note)
    {"steam_ugc_get_item_update_progress", kMinusOne, 2},         // (update handle, map id)
    {"steam_ugc_subscribe_item", kMinusOne, 1},                   // (published file id)
    {"steam_ugc_unsubscribe_item", kMinusOne, 1},                 // (published file id)
    {"steam_ugc_num_subscribed_items", kMinusOne, 0},             // ()
    {"steam_ugc_get_subscribed_items", kMinusOne, 1},             // (list id)
    {"steam_ugc_get_item_install_info", kMinusOne, 2},            // (published file id, map id)
    {"steam_ugc_get_item_update_info", kMinusOne, 2},             // (published file id, map id)
    {"steam_ugc_request_item_details", kMinusOne, 2},             // (published file id, maximum age)
    {"steam_ugc_create_query_user", kInt64MinusOne, 4},           // (list type, matching, sort order, page)
    {"steam_ugc_create_query_user_ex", kInt64MinusOne, 7},        // (.., account, creator app, consumer app)
    {"steam_ugc_create_query_all", kInt64MinusOne, 3},            // (query type, matching type, page) -> int64
    {"steam_ugc_create_query_all_ex", kInt64MinusOne, 5},         // (.., creator app, consumer app)
    {"steam_ugc_query_set_cloud_filename_filter", kMinusOne, 2},  // (query handle, text)
    {"steam_ugc_query_set_match_any_tag", kMinusOne, 2},          // (query handle, flag)
    {"steam_ugc_query_set_search_text", kMinusOne, 2},            // (query handle, text)
    {"steam_ugc_query_set_ranked_by_trend_days", kMinusOne, 2},   // (query handle, days)
    {"steam_ugc_query_add_required_tag", kMinusOne, 2},           // (query handle, tag)
    {"steam_ugc_query_add_excluded_tag", kMinusOne, 2},           // (query handle, tag)
    {"steam_ugc_query_set_return_long_description", kMinusOne, 2},  // (query handle, flag)
    {"steam_ugc_query_set_return_total_only", kMinusOne, 2},      // (query handle, flag)
    {"steam_ugc_query_set_allow_cached_response", kMinusOne, 2},  // (query handle, maximum age)
    {"steam_ugc_send_query", kMinusOne, 1},                       // (query handle)
};

}  // namespace

void Function_Steam_Register() {
    Steam_Startup();
    for (const VexaNamedBuiltin& b : kSteamBuiltins) Code_Function_Add(b.name, b.handler, b.argumentCount, false);
}

int32_t Function_Steam_Count() { return static_cast<int32_t>(std::size(kSteamBuiltins)); }
