/*
 * Binds script function names to their C++ handlers and holds the entry points the runner calls to
 * start, step and stop these services. Each table row gives a name, a handler and an argument
 * count, and AddAll passes the rows to the function registry. Many names share a handler, and
 * names without a working service here point at handlers that give a fixed answer, so scripts
 * using them still find a function. PlatformFunctions_Register has to run before the tick, async
 * and shutdown calls, since it sets up the callback queue and achievement cache they use.
 */
#include "Files/Extension/Vexa_Functions.h"

#include "Files/Code/Code_Function.h"
#include "Files/Extension/Vexa_Achievements.h"
#include "Files/Extension/Vexa_Callbacks.h"
#include "Files/Extension/Vexa_Digest.h"
#include "Files/Extension/Vexa_Gui.h"
#include "Files/Extension/Vexa_Input.h"
#include "Files/Extension/Vexa_OsQueries.h"
#include "Files/Extension/Vexa_Unsupported.h"
#include "Files/Extension/Vexa_Url.h"
#include "Files/Extension/Vexa_Window.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/javascript/JS_Internals.h"
#include "Linux/PlatformServicesM.h"
#include "Platform/Console.h"

namespace {

// The one piece of mutable state kept here: a hook that Platform_SetAsyncProducerPoll stores and
// Platform_HandleAsync calls. It holds a single function, so a second set replaces the first, and
// null means there is nothing to poll.
void (*s_asyncProducerPoll)() = nullptr;

// --- phone tiles: each checks its one argument and writes its line ---
VEXA_BUILTIN(F_WinphoneTileTitle) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_title( title )\n"); }
// The flag is false for the two tile built-ins that take a number, this one and the background
// colour. Those that take a title, content or file name pass true.
VEXA_BUILTIN(F_WinphoneTileCount) { Winphone_Tile(result, argc, args, false, "incorrect arguments to winphone_tile_count( count )\n"); }
// The message repeats the name the script uses, not the C++ name, because Winphone_Tile is shared
// and is not otherwise told which built-in called it. Renaming a row in kServices therefore means
// changing the text here as well.
VEXA_BUILTIN(F_WinphoneTileBackTitle) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_back_title( title )\n"); }
VEXA_BUILTIN(F_WinphoneTileBackContent) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_back_content( content )\n"); }
VEXA_BUILTIN(F_WinphoneTileBackContentWide) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_back_content_wide( content )\n"); }
// The front image built-ins differ from each other only in the message they pass. The plain, small
// and wide forms are still separate handlers, so that a script with a wrong argument is told the
// exact function it called.
VEXA_BUILTIN(F_WinphoneTileFrontImage) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_front_image( filename )\n"); }
VEXA_BUILTIN(F_WinphoneTileFrontImageSmall) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_front_image_small( filename )\n"); }
VEXA_BUILTIN(F_WinphoneTileFrontImageWide) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_front_image_wide( filename )\n"); }
VEXA_BUILTIN(F_WinphoneTileBackImage) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_back_image( filename )\n"); }
VEXA_BUILTIN(F_WinphoneTileBackImageWide) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_back_image_wide( filename )\n"); }
// Two rows of kServices lead here, one spelled color and one spelled colour. A script that used
// the second spelling sees the first one in the message.
VEXA_BUILTIN(F_WinphoneTileBackgroundColor) { Winphone_Tile(result, argc, args, false, "incorrect arguments to winphone_tile_background_color( color )\n"); }
VEXA_BUILTIN(F_WinphoneTileIconImage) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_icon_image( filename )\n"); }
// The size word stands before the image kind here, while the front image form puts it last. The
// message has to follow the spelling of the table row, winphone_tile_small_icon_image.
VEXA_BUILTIN(F_WinphoneTileSmallIconImage) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_small_icon_image( filename )\n"); }
// The second handler on this line, F_WinphoneWideContent, serves winphone_tile_wide_content. It
// does not go through Winphone_Tile because its row declares two arguments, and it looks at
// neither of them: any call gets the same trace line and the same result.
VEXA_BUILTIN(F_WinphoneTileSmallBackgroundImage) { Winphone_Tile(result, argc, args, true, "incorrect arguments to winphone_tile_small_background_image( filename )\n"); }VEXA_BUILTIN(F_WinphoneWideContent) {
    TraceConsole->Output("Windows Phone functionality not supported on this platform\n");
    // The result is set to a real 0 explicitly, so a script that reads the return value gets a
    // defined number and not whatever the result slot held before.
    ScriptValue_SetReal(result, 0.0);
}

// --- table 1: virtual keys ---
const VexaNamedBuiltin kVirtualKeys[] = {
    {"Vexa_AddVirtualKey", F_VirtualKeyAdd, 5},
    {"Vexa_DeleteVirtualKey", F_VirtualKeyDelete, 1},
    {"Vexa_ShowVirtualKey", F_VirtualKeyShow, 1},
    {"Vexa_HideVirtualKey", F_VirtualKeyHide, 1},
    {"virtual_key_add", F_VirtualKeyAdd, 5},                // (x, y, w, h, key) -> handle
    {"virtual_key_delete", F_VirtualKeyDelete, 1},          // (handle)
    {"virtual_key_show", F_VirtualKeyShow, 1},              // (handle)
    {"virtual_key_hide", F_VirtualKeyHide, 1},              // (handle)
};

// --- table 2: achievements and cloud ---
const VexaNamedBuiltin kAchievements[] = {
    {"Vexa_LoginAchievements", F_AchievementLogin, 0},
    {"Vexa_LogoutAchievements", F_AchievementLogout, 0},
    {"Vexa_PostAchievement", F_AchievementPost, 2},
    {"Vexa_PostScore", F_AchievementPostScore, 2},
    {"Vexa_AchievementsAvailable", F_AchievementAvailable, 0},
    {"achievement_available", F_AchievementAvailable, 0},               // () -> 1 when the service is up
    {"achievement_post_score", F_AchievementPostScore, 2},             // (leaderboard, score)
    {"achievement_post", F_AchievementPost, 2},                        // (name, value)
    {"achievement_increment", F_AchievementIncrement, 2},              // (name, value)
    {"achievement_event", F_AchievementEvent, 1},                      // (event name)
    {"achievement_login", F_AchievementLogin, 0},                      // ()
    {"achievement_logout", F_AchievementLogout, 0},                    // ()
    {"achievement_reset", F_Unsupported<"", ANSWER_ZERO>, 0},                // ()
    {"achievement_show_achievements", F_Unsupported<"", ANSWER_ZERO>, 0},    // ()
    {"achievement_show", F_Unsupported<"is", ANSWER_ZERO>, 2},                        // (kind, name)
    {"achievement_show_leaderboards", F_Unsupported<"", ANSWER_ZERO>, 0},    // ()
    {"achievement_load_friends", F_Unsupported<"", ANSWER_ZERO>, 0},         // ()
    {"achievement_load_leaderboard", F_Unsupported<"siii", ANSWER_ZERO>, 4}, // (name, first, last, filter)
    {"achievement_get_pic", F_Unsupported<"s", ANSWER_ZERO>, 1},                   // (name)
    {"achievement_get_info", F_Unsupported<"s", ANSWER_ZERO>, 1},                 // (name)
    {"achievement_load_progress", F_Unsupported<"", ANSWER_ZERO>, 0},        // ()
    {"achievement_send_challenge", F_Unsupported<"ssiis", ANSWER_ZERO>, 5},     // (to, id, kind, score, message)
    {"achievement_get_challenges", F_Unsupported<"", ANSWER_ZERO>, 0},       // ()
    {"achievement_show_challenge_notifications", F_Unsupported<"rrr", ANSWER_ZERO>, 3},  // (a, b, c)
    {"cloud_file_save", F_CloudFileSave, 2},                           // (file, description) -> request id
    {"cloud_string_save", F_CloudStringSave, 2},                       // (data, description) -> request id
    {"cloud_synchronise", F_CloudSynchronise, 0},                      // () -> request id
};

// --- table 3: URLs ---
const VexaNamedBuiltin kUrls[] = {
    {"Vexa_OpenURL", F_UrlOpen, 1},
    {"Vexa_OpenURL_ext", F_UrlOpen, 2},
    {"Vexa_OpenURL_full", F_UrlOpen, 3},
    {"url_open", F_UrlOpen, 1},              // (url) -> 0 launched, 1 not
    {"url_open_ext", F_UrlOpen, 2},          // (url, target): target unused
    {"url_open_full", F_UrlOpen, 3},         // (url, target, options): unused
    {"url_get_domain", F_UrlGetDomain, 1},   // -> "localhost"
};

// --- table 4: advertising, ratings, clickables ---
const VexaNamedBuiltin kAds[] = {
    {"Vexa_EnableAds", F_VexaEnableAds, 5},
    {"Vexa_DisableAds", F_AdsSlotChecked, 0},
    {"Vexa_LeaveRating", F_Unsupported<"ssss", ANSWER_NONE>, 4},
    {"ads_enable", F_Unsupported<"iii", ANSWER_NONE>, 3},
    {"ads_disable", F_AdsSlotChecked, 1},
    {"ads_event", F_Unsupported<"s", ANSWER_NONE>, 1},
    {"ads_event_preload", F_Unsupported<"s", ANSWER_NONE>, 1},
    {"ads_get_display_width", F_AdsDisplaySize, 1},
    {"ads_get_display_height", F_AdsDisplaySize, 1},
    {"ads_move", F_AdsMove, 3},
    {"ads_interstitial_available", F_Unsupported<"", ANSWER_ZERO>, 0},
    {"ads_interstitial_display", F_Unsupported<"", ANSWER_ZERO>, 0},
    {"ads_engagement_available", F_Unsupported<"", ANSWER_ZERO>, 1},
    {"ads_engagement_launch", F_Unsupported<"", ANSWER_NONE>, 1},
    {"ads_engagement_active", F_Unsupported<"", ANSWER_ZERO>, 1},
    {"ads_setup", F_Unsupported<"s", ANSWER_NONE>, 2},
    {"ads_set_reward_callback", F_Unsupported<"i", ANSWER_NONE>, 1},
    {"playhaven_add_notification_badge", F_Unsupported<"iiiis", ANSWER_ZERO>, 5},
    {"playhaven_hide_notification_badge", F_Unsupported<"", ANSWER_ZERO>, 0},
    {"playhaven_update_notification_badge", F_Unsupported<"", ANSWER_ZERO>, 0},
    {"playhaven_position_notification_badge", F_Unsupported<"iiii", ANSWER_ZERO>, 4},
    {"pocketchange_display_reward", F_Unsupported<"", ANSWER_NONE>, 0},
    {"pocketchange_display_shop", F_Unsupported<"", ANSWER_NONE>, 0},
    {"clickable_add", F_Unsupported<"", ANSWER_ZERO>, 6},
    {"clickable_add_ext", F_Unsupported<"", ANSWER_ZERO>, 8},
    {"clickable_change", F_Unsupported<"", ANSWER_ZERO>, 4},
    {"clickable_change_ext", F_Unsupported<"", ANSWER_ZERO>, 5},
    {"clickable_delete", F_Unsupported<"", ANSWER_ZERO>, 1},
    {"clickable_exists", F_Unsupported<"", ANSWER_ZERO>, 1},
    {"clickable_set_style", F_Unsupported<"", ANSWER_ZERO>, 2},
    {"shop_leave_rating", F_Unsupported<"ssss", ANSWER_NONE>, 4},
};

// --- table 5: platform and display queries ---
const VexaNamedBuiltin kQueries[] = {
    {"Vexa_GetTimer", F_GetTimer, 0},
    {"Vexa_GetPlatform", F_VexaGetPlatform, 0},
    {"Vexa_GetDevice", F_VexaGetDevice, 0},
    {"Vexa_GetCPUDetails", F_VexaGetCPUDetails, 0},
    {"Vexa_GetConfig", F_OsGetConfig, 0},
    {"get_timer", F_GetTimer, 0},                       // microseconds
    {"os_get_config", F_OsGetConfig, 0},                // build configuration name
    {"os_get_info", F_OsGetInfo, 0},                    // -> map of the video adapters
    {"os_get_language", F_OsGetLanguage, 0},            // "en", "--" ...
    {"os_get_region", F_OsGetRegion, 0},                // "GB" ...
    {"code_is_compiled", F_CodeIsCompiled, 0},          // 1
    {"display_get_dpi_x", F_DisplayGetDpiX, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0},
    {"display_set_gui_size", F_DisplaySetGuiSize, 2},   // (w, h)
    {"display_get_gui_width", F_DisplayGetGuiWidth, 0},
    {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
    {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2},  // (xscale, yscale)
    {"device_mouse_x_to_gui", F_DeviceMouseXToGui, 1},  // (device)
    {"device_mouse_y_to_gui", F_DeviceMouseYToGui, 1},  // (device)
};

// --- table 6: picture picking and the older achievement calls ---
const VexaNamedBuiltin kPictures[] = {
    {"Vexa_SelectPicture", F_Unsupported<"", ANSWER_MINUS_ONE>, 0},
    {"Vexa_GetPictureSprite", F_Unsupported<"", ANSWER_MINUS_ONE>, 0},
    {"device_ios_get_imagename", F_Unsupported<"", ANSWER_MINUS_ONE>, 0},
    {"device_ios_get_image", F_Unsupported<"", ANSWER_MINUS_ONE>, 0},
    {"Vexa_OF_StartDashboard", F_Unsupported<"", ANSWER_NONE>, 0},
    {"Vexa_OF_AddAchievement", F_Unsupported<"ss", ANSWER_NONE>, 2},
    {"Vexa_OF_AddLeaderboard", F_Unsupported<"ssi", ANSWER_NONE>, 3},
    {"Vexa_OF_SendChallenge", F_Unsupported<"sss", ANSWER_NONE>, 3},
    {"Vexa_OF_SendInvite", F_Unsupported<"s", ANSWER_NONE>, 1},
    {"Vexa_OF_SendSocial", F_Unsupported<"sss", ANSWER_NONE>, 3},
    {"Vexa_OF_SetURL", F_Unsupported<"s", ANSWER_NONE>, 1},
    {"Vexa_OF_AcceptChallenge", F_Unsupported<"", ANSWER_EMPTY>, 0},
    {"Vexa_OF_IsOnline", F_Unsupported<"", ANSWER_ZERO>, 0},
    {"Vexa_OF_SendChallengeResult", F_Unsupported<"is", ANSWER_NONE>, 2},
    {"openfeint_start", F_Unsupported<"", ANSWER_NONE>, 0},
    {"achievement_map_achievement", F_Unsupported<"ss", ANSWER_NONE>, 2},
    {"achievement_map_leaderboard", F_Unsupported<"ssi", ANSWER_NONE>, 3},
    {"openfeint_send_challenge", F_Unsupported<"sss", ANSWER_NONE>, 3},
    {"openfeint_send_invite", F_Unsupported<"s", ANSWER_NONE>, 1},
    {"openfeint_send_social", F_Unsupported<"sss", ANSWER_NONE>, 3},
    {"openfeint_set_url", F_Unsupported<"s", ANSWER_NONE>, 1},
    {"openfeint_accept_challenge", F_Unsupported<"", ANSWER_EMPTY>, 0},
    {"achievement_login_status", F_Unsupported<"", ANSWER_ZERO>, 0},
    {"openfeint_send_result", F_Unsupported<"is", ANSWER_NONE>, 2},
};

// --- table 7: device input ---
const VexaNamedBuiltin kDeviceInput[] = {
    {"Vexa_MouseCheckButton", F_DeviceMouseCheckButton, 2},
    {"Vexa_MouseCheckButtonPressed", F_DeviceMouseCheckButtonPressed, 2},
    {"Vexa_MouseCheckButtonReleased", F_DeviceMouseCheckButtonReleased, 2},
    {"Vexa_MouseX", F_DeviceMouseX, 1},
    {"Vexa_MouseY", F_DeviceMouseY, 1},
    {"Vexa_MouseXRaw", F_DeviceMouseRawX, 1},
    {"Vexa_MouseYRaw", F_DeviceMouseRawY, 1},
    {"Vexa_GetTiltX", F_DeviceGetTiltX, 0},
    {"Vexa_GetTiltY", F_DeviceGetTiltY, 0},
    {"Vexa_GetTiltZ", F_DeviceGetTiltZ, 0},
    {"Vexa_IsKeypadOpen", F_DeviceIsKeypadOpen, 0},
    {"device_mouse_check_button", F_DeviceMouseCheckButton, 2},                  // (device, button)
    {"device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2},   // (device, button)
    {"device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2}, // (device, button)
    {"device_mouse_x", F_DeviceMouseX, 1},          // (device) room x
    {"device_mouse_y", F_DeviceMouseY, 1},          // (device) room y
    {"device_mouse_raw_x", F_DeviceMouseRawX, 1},   // (device) window x
    {"device_mouse_raw_y", F_DeviceMouseRawY, 1},   // (device) window y
    {"device_get_tilt_x", F_DeviceGetTiltX, 0},
    {"device_get_tilt_y", F_DeviceGetTiltY, 0},
    {"device_get_tilt_z", F_DeviceGetTiltZ, 0},
    {"device_is_keypad_open", F_DeviceIsKeypadOpen, 0},
};

// --- table 8: social network, system state, digests, analytics ---
const VexaNamedBuiltin kSystem[] = {
    {"facebook_init", F_Unsupported<"", ANSWER_ZERO>, 0},
    {"facebook_login", F_Unsupported<"ii", ANSWER_ZERO>, 2},
    {"facebook_status", F_Unsupported<"", ANSWER_IDLE>, 0},
    {"facebook_graph_request", F_Unsupported<"ssii", ANSWER_ZERO>, 4},
    {"facebook_dialog", F_Unsupported<"sii", ANSWER_ZERO>, 3},
    {"facebook_logout", F_Unsupported<"", ANSWER_ZERO>, 0},
    {"facebook_user_id", F_Unsupported<"", ANSWER_EMPTY>, 0},
    {"facebook_accesstoken", F_Unsupported<"", ANSWER_EMPTY>, 0},
    {"facebook_launch_offerwall", F_Unsupported<"", ANSWER_ZERO>, 1},
    {"facebook_post_message", F_Unsupported<"sssssss", ANSWER_ZERO>, 7},
    {"facebook_send_invite", F_Unsupported<"ssssi", ANSWER_ZERO>, 5},
    {"facebook_check_permission", F_Unsupported<"", ANSWER_ZERO>, 1},
    {"facebook_request_read_permissions", F_Unsupported<"", ANSWER_ZERO>, 1},
    {"facebook_request_publish_permissions", F_Unsupported<"", ANSWER_ZERO>, 1},
    {"Vexa_OSPauseEvent", F_OsIsPaused, 0},
    {"os_is_paused", F_OsIsPaused, 0},                  // 1 in the step after a pause event
    {"window_has_focus", F_WindowHasFocus, 0},
    {"base64_encode", F_Base64Encode, 1},
    {"base64_decode", F_Base64Decode, 1},
    {"md5_string_unicode", F_Md5StringUnicode, 1},
    {"md5_string_utf8", F_Md5StringUtf8, 1},
    {"md5_file", F_Md5File, 1},
    {"sha1_string_unicode", F_Sha1StringUnicode, 1},
    {"sha1_string_utf8", F_Sha1StringUtf8, 1},
    {"sha1_file", F_Sha1File, 1},
    {"os_is_network_connected", F_OsIsNetworkConnected, 0},
    {"os_powersave_enable", F_OsPowersaveEnable, 1},
    {"os_lock_orientation", F_OsLockOrientation, 1},
    {"analytics_event", F_Unsupported<"s", ANSWER_NONE>, 1},
    {"analytics_event_ext", F_AnalyticsEventExt, -1},
};

// --- table 9: phone tiles, other services, application surface, player, stubs, consoles ---
const VexaNamedBuiltin kServices[] = {
    {"winphone_tile_title", F_WinphoneTileTitle, 1},
    {"winphone_tile_count", F_WinphoneTileCount, 1},
    {"winphone_tile_back_title", F_WinphoneTileBackTitle, 1},
    {"winphone_tile_back_content", F_WinphoneTileBackContent, 1},
    {"winphone_tile_back_content_wide", F_WinphoneTileBackContentWide, 1},
    {"winphone_tile_front_image", F_WinphoneTileFrontImage, 1},
    {"winphone_tile_front_image_small", F_WinphoneTileFrontImageSmall, 1},
    {"winphone_tile_front_image_wide", F_WinphoneTileFrontImageWide, 1},
    {"winphone_tile_back_image", F_WinphoneTileBackImage, 1},
    {"winphone_tile_back_image_wide", F_WinphoneTileBackImageWide, 1},
    {"winphone_tile_background_color", F_WinphoneTileBackgroundColor, 1},
    {"winphone_tile_background_colour", F_WinphoneTileBackgroundColor, 1},
    {"winphone_tile_icon_image", F_WinphoneTileIconImage, 1},
    {"winphone_tile_small_icon_image", F_WinphoneTileSmallIconImage, 1},
    {"winphone_tile_wide_content", F_WinphoneWideContent, 2},
    {"winphone_tile_cycle_images", F_WinphoneTileCycleImages, -1},
    {"winphone_tile_small_background_image", F_WinphoneTileSmallBackgroundImage, 1},
    {"tombsmithLogin", F_Unsupported<"", ANSWER_EMPTY>, 2},
    {"tombsmithSave", F_Unsupported<"", ANSWER_EMPTY>, 2},
    {"tombsmithLoad", F_Unsupported<"", ANSWER_EMPTY>, 1},
    {"tombsmithIsLoggedIn", F_Unsupported<"", ANSWER_EMPTY>, 0},
    {"tombsmithIsLoaded", F_Unsupported<"", ANSWER_EMPTY>, 0},
    {"immersion_play_effect", F_Unsupported<"i", ANSWER_NONE>, 1},
    {"immersion_stop", F_Unsupported<"", ANSWER_NONE>, 0},
    {"pfl_release_mode", F_PflReleaseMode, 1},                           // (flag) checked handlers below 0.5
    {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1},
    {"application_get_position", F_ApplicationGetPosition, 0},           // -> [left, top, right, bottom]
    {"application_surface_enable", F_ApplicationSurfaceEnable, 1},
    {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0},
    {"vxg_player_run", F_PlayerRun, 4},                                  // (game, save folder, _, _)
    {"vxg_player_restarted", F_PlayerRestarted, 0},
    {"vxg_player_launch_args", F_PlayerLaunchArgs, 0},
    {"extension_stubfunc_real", F_Unsupported<"", ANSWER_ZERO>, 0},
    {"extension_stubfunc_string", F_Unsupported<"", ANSWER_EMPTY>, 0},
    {"ps4_share_screenshot_enable", Console_NotSupported, 1},
    {"ps4_share_video_enable", Console_NotSupported, 1},
    {"xboxone_get_user_count", Console_NotSupported, 0},
    {"xboxone_get_user", Console_NotSupported, 1},
    {"xboxone_get_activating_user", Console_NotSupported, 1},
    {"xboxone_user_is_active", Console_NotSupported, 1},
    {"xboxone_user_is_guest", Console_NotSupported, 1},
    {"xboxone_user_is_signed_in", Console_NotSupported, 1},
    {"xboxone_user_is_remote", Console_NotSupported, 1},
    {"xboxone_gamedisplayname_for_user", Console_NotSupported, 1},
    {"xboxone_appdisplayname_for_user", Console_NotSupported, 1},
    {"xboxone_user_id_for_user", Console_NotSupported, 1},
    {"xboxone_agegroup_for_user", Console_NotSupported, 1},
    {"xboxone_gamerscore_for_user", Console_NotSupported, 1},
    {"xboxone_reputation_for_user", Console_NotSupported, 1},
    {"xboxone_user_for_pad", Console_NotSupported, 1},
    {"xboxone_pad_count_for_user", Console_NotSupported, 1},
    {"xboxone_pad_for_user", Console_NotSupported, 2},
    {"xboxone_sponsor_for_user", Console_NotSupported, 2},
    {"xboxone_show_account_picker", Console_NotSupported, 2},
    {"xboxone_sprite_add_from_gamerpicture", Console_NotSupported, 4},
    {"xboxone_show_profile_card_for_user", Console_NotSupported, 2},
    {"xboxone_set_savedata_user", Console_NotSupported, 1},
    {"xboxone_get_savedata_user", Console_NotSupported, 0},
    {"xboxone_get_file_error", Console_NotSupported, 0},
    {"xboxone_was_terminated", Console_NotSupported, 0},
    {"xboxone_is_suspending", Console_NotSupported, 0},
    {"xboxone_is_constrained", Console_NotSupported, 0},
    {"xboxone_suspend", Console_NotSupported, 0},
    {"xboxone_show_help", Console_NotSupported, 1},
    {"xboxone_check_privilege", Console_NotSupported, 3},
    {"xboxone_fire_event", Console_NotSupported, -1},
    {"xboxone_get_stats_for_user", Console_NotSupported, -1},
    {"xboxone_stats_setup", Console_NotSupported, 2},
    {"xboxone_set_rich_presence", Console_NotSupported, 3},
    {"xboxone_matchmaking_create", Console_NotSupported, 4},
    {"xboxone_matchmaking_find", Console_NotSupported, 3},
    {"xboxone_matchmaking_start", Console_NotSupported, 1},
    {"xboxone_matchmaking_stop", Console_NotSupported, 1},
    {"xboxone_matchmaking_session_get_users", Console_NotSupported, 1},
    {"xboxone_matchmaking_session_leave", Console_NotSupported, 1},
    {"xboxone_matchmaking_send_invites", Console_NotSupported, 3},
    {"xboxone_matchmaking_set_joinable_session", Console_NotSupported, 2},
    {"xboxone_matchmaking_join_invite", Console_NotSupported, 4},
    {"xboxone_chat_add_user_to_channel", Console_NotSupported, 2},
    {"xboxone_chat_remove_user_from_channel", Console_NotSupported, 2},
    {"xboxone_chat_set_muted", Console_NotSupported, 1},
    {"xboxone_set_service_configuration_id", Console_NotSupported, 1},
    {"xboxlive_get_user_count", Console_NotSupported, 0},
    {"xboxlive_get_user", Console_NotSupported, 1},
    {"xboxlive_get_activating_user", Console_NotSupported, 1},
    {"xboxlive_user_is_active", Console_NotSupported, 1},
    {"xboxlive_user_is_guest", Console_NotSupported, 1},
    {"xboxlive_user_is_signed_in", Console_NotSupported, 1},
    {"xboxlive_user_is_remote", Console_NotSupported, 1},
    {"xboxlive_gamedisplayname_for_user", Console_NotSupported, 1},
    {"xboxlive_appdisplayname_for_user", Console_NotSupported, 1},
    {"xboxlive_user_id_for_user", Console_NotSupported, 1},
    {"xboxlive_agegroup_for_user", Console_NotSupported, 1},
    {"xboxlive_gamerscore_for_user", Console_NotSupported, 1},
    {"xboxlive_reputation_for_user", Console_NotSupported, 1},
    {"xboxlive_user_for_pad", Console_NotSupported, 1},
    {"xboxlive_pad_count_for_user", Console_NotSupported, 1},
    {"xboxlive_pad_for_user", Console_NotSupported, 2},
    {"xboxlive_sponsor_for_user", Console_NotSupported, 2},
    {"xboxlive_show_account_picker", Console_NotSupported, 2},
    {"xboxlive_sprite_add_from_gamerpicture", Console_NotSupported, 4},
    {"xboxlive_show_profile_card_for_user", Console_NotSupported, 2},
    {"xboxlive_generate_player_session_id", Console_NotSupported, 0},
    {"xboxlive_set_savedata_user", Console_NotSupported, 1},
    {"xboxlive_get_savedata_user", Console_NotSupported, 0},
    {"xboxlive_get_file_error", Console_NotSupported, 0},
    {"uwp_was_terminated", Console_NotSupported, 0},
    {"uwp_is_suspending", Console_NotSupported, 0},
    {"uwp_is_constrained", Console_NotSupported, 0},
    {"uwp_suspend", Console_NotSupported, 0},
    {"uwp_show_help", Console_NotSupported, 1},
    {"uwp_check_privilege", Console_NotSupported, 3},
    {"xboxlive_fire_event", Console_NotSupported, -1},
    {"xboxlive_get_stats_for_user", Console_NotSupported, -1},
    {"xboxlive_stats_setup", Console_NotSupported, 2},
    {"xboxlive_set_rich_presence", Console_NotSupported, 3},
    {"xboxlive_matchmaking_create", Console_NotSupported, 4},
    {"xboxlive_matchmaking_find", Console_NotSupported, 3},
    {"xboxlive_matchmaking_start", Console_NotSupported, 1},
    {"xboxlive_matchmaking_stop", Console_NotSupported, 1},
    {"xboxlive_matchmaking_session_get_users", Console_NotSupported, 1},
    {"xboxlive_matchmaking_session_leave", Console_NotSupported, 1},
    {"xboxlive_matchmaking_send_invites", Console_NotSupported, 3},
    {"xboxlive_matchmaking_set_joinable_session", Console_NotSupported, 2},
    {"xboxlive_matchmaking_join_invite", Console_NotSupported, 4},
    {"xboxlive_chat_add_user_to_channel", Console_NotSupported, 2},
    {"xboxlive_chat_remove_user_from_channel", Console_NotSupported, 2},
    {"xboxlive_chat_set_muted", Console_NotSupported, 2},
    {"xboxlive_set_service_configuration_id", Console_NotSupported, 1},
    {"psn_get_leaderboard_score_range", Console_NotSupported, 4},
    {"psn_default_user_name", Console_NotSupported, 0},
    {"psn_name_for_pad", Console_NotSupported, 1},
    {"psn_unlock_trophy", Console_NotSupported, 2},
    {"psn_init_np_libs", Console_NotSupported, 3},
    {"psn_exit_np_libs", Console_NotSupported, 0},
    {"psn_get_leaderboard_score", Console_NotSupported, 2},
    {"psn_post_leaderboard_score", Console_NotSupported, 3},
    {"psn_check_np_availability", Console_NotSupported, 2},
    {"psn_tick_error_dialog", Console_NotSupported, 0},
    {"psn_get_friends_scores", Console_NotSupported, 4},
    {"psn_name_for_user", Console_NotSupported, 1},
    {"psn_default_user", Console_NotSupported, 0},
    {"psn_user_for_pad", Console_NotSupported, 1},
    {"matchmaking_reset_create_params", Console_NotSupported, 0},
    {"matchmaking_add_create_param", Console_NotSupported, 2},
    {"matchmaking_session_create", Console_NotSupported, 2},
    {"matchmaking_session_get_users", Console_NotSupported, 1},
    {"matchmaking_session_get_owner", Console_NotSupported, 1},
    {"matchmaking_session_set_closed", Console_NotSupported, 1},
    {"matchmaking_session_set_open", Console_NotSupported, 1},
    {"matchmaking_reset_find_params", Console_NotSupported, 0},
    {"matchmaking_add_find_param", Console_NotSupported, 3},
    {"matchmaking_session_find", Console_NotSupported, 0},
    {"matchmaking_session_join", Console_NotSupported, 1},
    {"matchmaking_session_leave", Console_NotSupported, 1},
    {"matchmaking_session_update", Console_NotSupported, 1},
    {"matchmaking_start", Console_NotSupported, 2},
    {"matchmaking_stop", Console_NotSupported, 0},
    {"matchmaking_send_invites", Console_NotSupported, 3},
    {"matchmaking_tick_invites", Console_NotSupported, 0},
    {"matchmaking_join_invite", Console_NotSupported, 1},
    {"psn_set_content_restriction", Console_NotSupported, 1},
    {"psn_load_modules", Console_NotSupported, 0},
    {"psn_content_restriction_add", Console_NotSupported, 2},
    {"psn_net_check", Console_NotSupported, 1},
    {"psn_setup_trophies", Console_NotSupported, 0},
    {"psn_tick", Console_NotSupported, 0},
    {"psn_init_trophy", Console_NotSupported, 1},
    {"psn_np_status", Console_NotSupported, 1},
};

// --- table 10: the Windows 8 shell ---
const VexaNamedBuiltin kWin8[] = {
    {"win8_livetile_tile_notification", Win8_NotSupported, 4},
    {"win8_livetile_tile_clear", Win8_NotSupported, 0},
    {"win8_livetile_badge_notification", Win8_NotSupported, 1},
    {"win8_livetile_badge_clear", Win8_NotSupported, 0},
    {"win8_livetile_queue_enable", Win8_NotSupported, 1},
    {"win8_appbar_enable", Win8_NotSupported, 1},
    {"win8_appbar_add_element", Win8_NotSupported, 6},
    {"win8_appbar_remove_element", Win8_NotSupported, 1},
    {"win8_share_image", Win8_NotSupported, 3},
    {"win8_share_screenshot", Win8_NotSupported, 2},
    {"win8_share_file", Win8_NotSupported, 3},
    {"win8_share_url", Win8_NotSupported, 3},
    {"win8_share_text", Win8_NotSupported, 3},
    {"win8_settingscharm_add_entry", Win8_NotSupported, 2},
    {"win8_settingscharm_add_html_entry", Win8_NotSupported, 3},
    {"win8_settingscharm_add_xaml_entry", Win8_NotSupported, 4},
    {"win8_settingscharm_set_xaml_property", Win8_NotSupported, 4},
    {"win8_settingscharm_get_xaml_property", Win8_NotSupported, 3},
    {"win8_settingscharm_remove_entry", Win8_NotSupported, 1},
    {"win8_search_enable", Win8_NotSupported, 1},
    {"win8_search_disable", Win8_NotSupported, 0},
    {"win8_search_add_suggestions", Win8_NotSupported, 1},
    {"win8_device_touchscreen_available", Win8_NotSupported, 0},
    {"win8_secondarytile_pin", Win8_NotSupported, 8},
    {"win8_secondarytile_delete", Win8_NotSupported, 1},
    {"win8_secondarytile_badge_notification", Win8_NotSupported, 2},
    {"win8_livetile_notification_begin", Win8_NotSupported, 1},
    {"win8_livetile_notification_secondary_begin", Win8_NotSupported, 2},
    {"win8_livetile_notification_expiry", Win8_NotSupported, 1},
    {"win8_livetile_notification_tag", Win8_NotSupported, 1},
    {"win8_livetile_notification_text_add", Win8_NotSupported, 1},
    {"win8_livetile_notification_image_add", Win8_NotSupported, 1},
    {"win8_livetile_notification_end", Win8_NotSupported, 0},
};

// --- table 11: local push notifications ---
const VexaNamedBuiltin kPush[] = {
    {"push_local_notification", F_PushLocalNotification, 4},
    {"push_get_first_local_notification", F_Unsupported<"", ANSWER_MINUS_ONE>, 1},
    {"push_get_next_local_notification", F_Unsupported<"", ANSWER_MINUS_ONE>, 1},
    {"push_cancel_local_notification", F_Unsupported<"", ANSWER_MINUS_ONE>, 1},
};

// Taking the table by reference to an array lets the compiler work out N, so the row count cannot
// drift from the table: kPush gives 4, kUrls gives 7. A plain pointer would not compile here,
// which rules out passing a table whose length has been lost. A new row needs no other change, but
// a new table also needs its own AddAll call in one of the register functions.
template <size_t N>
void AddAll(const VexaNamedBuiltin (&table)[N]) {
    // Rows are added in table order, one registry entry per name. The row for url_open_ext becomes
    // Code_Function_Add with that name, F_UrlOpen, 2 and false. The count is passed on untouched,
    // including the -1 that rows such as analytics_event_ext carry. The names are string literals
    // and the tables have static storage, so the pointers stay valid for the whole run, whether or
    // not the registry keeps them.
    for (const VexaNamedBuiltin& b : table) Code_Function_Add(b.name, b.handler, b.argumentCount, false);
}

}  // namespace

// Start-up for the whole group: shared services first, then the tables, then the object runtime's
// own functions. It has no guard against a second call, which would start the services again and
// add every name again. The Windows 8 and push tables are not added here; Win8Functions_Register
// and InitPushFunctions do that when called.
void PlatformFunctions_Register() {
    // The queue is created before anything else here and torn down after everything else in
    // PlatformFunctions_Shutdown, so it exists for as long as the achievement cache does.
    // Platform_HandleAsync drains it, so that call has to wait until this line has run.
    ScriptCallbackQueue_Init();
    AchievementCache_Init();  // posts queued in an earlier run are back before the first step
    // This has to follow AchievementCache_Init, so that the flag set here is the one that stands,
    // whatever Init leaves behind. The service counts as unavailable from the start until some
    // other code reports it as up.
    AchievementCache_SetAvailable(false);
    // From here on names become known to the registry, with the queue and the cache already in
    // place. Each virtual key handler is added twice, under its Vexa_ name and its plain name,
    // with the same argument count, so both spellings behave alike.
    AddAll(kVirtualKeys);
    // This table mixes working handlers with fixed answers. Login, logout, posting, increments,
    // events and the cloud calls have handlers of their own, while the rows built on
    // F_Unsupported, such as achievement_reset and achievement_get_pic, answer zero. To bring one
    // of those to life, replace the handler in its row and keep the name and count, so that
    // existing scripts still match.
    AddAll(kAchievements);
    // Three names with 1, 2 and 3 arguments all lead to F_UrlOpen, since the target and options
    // are not used. The Vexa_ spellings repeat the same three counts. Programs started for these
    // URLs are collected later, in PlatformFunctions_Tick.
    AddAll(kUrls);
    // Most rows here give a fixed answer, and the choice of answer matters to scripts: questions
    // such as ads_interstitial_available answer zero, so a game takes the path without an advert,
    // while plain commands such as ads_event answer nothing. The width and height queries point at
    // one handler, so a change to it changes both.
    AddAll(kAds);
    // Vexa_GetTimer and Vexa_GetConfig are second names for get_timer and os_get_config. The
    // platform, device and CPU queries exist in this table only under their Vexa_ names, so
    // removing those rows as if they were duplicates would take the functions away.
    AddAll(kQueries);
    // Every row here is a fixed answer. Picture calls give minus one, the two accept-challenge
    // names give an empty string, the online and login status questions give zero, and the
    // commands give nothing. The row for achievement_login_status sits in this table and not with
    // the other achievement names, so look here when changing it.
    AddAll(kPictures);
    // Each of the 11 handlers in this table appears twice, once with a Vexa_ name and once with a
    // device_ name. The word order can differ between the two: Vexa_MouseXRaw and
    // device_mouse_raw_x are the same function. Keep the counts of a pair equal when changing
    // either row.
    AddAll(kDeviceInput);
    // The Base64, MD5 and SHA-1 built-ins enter the registry through this table, with one argument
    // each. So does os_is_paused, whose answer goes with the PauseEvent_Update call in
    // PlatformFunctions_Tick. The facebook_ rows are all fixed answers: facebook_status has an
    // idle answer of its own, the user id and access token are empty strings, and the others
    // answer zero.
    AddAll(kSystem);
    // The phone tile handlers defined at the top of the namespace are added here, together with
    // the application surface and player functions. The console rows all share
    // Console_NotSupported, so only their names and argument counts differ. Those counts still
    // matter, as they are what the registry is told about each call.
    AddAll(kServices);
    // The object runtime's internal built-ins come last, in every game.
    JS_RegisterInternals();
}

// PlatformFunctions_Register does not add this table, so the win8_ names need this call of their
// own. All rows lead to Win8_NotSupported, which makes the name and the argument count the only
// things that vary. Nothing is set up besides the registry entries.
void Win8Functions_Register() { AddAll(kWin8); }

// Adds the push names on their own, apart from PlatformFunctions_Register. A script that uses them
// needs this call to have been made as well.
void InitPushFunctions() {
    // TraceConsole is used through a pointer with no null check, so the console has to exist
    // before this function is called.
    TraceConsole->Output("InitPushFunctions...\n");
    // Only push_local_notification has a working handler among these four rows. The get-first,
    // get-next and cancel calls answer minus one, so a script that walks the list of notifications
    // gets the same answer from its first query as from any later one.
    AddAll(kPush);
}

// Regular upkeep for the services that PlatformFunctions_Register started, so it belongs between
// that call and PlatformFunctions_Shutdown. It is meant to run once per step: os_is_paused is
// described in its table as 1 in the step after a pause event, which ties the pause update to the
// step. Callbacks are not delivered here; Platform_HandleAsync does that.
void PlatformFunctions_Tick() {
    // On Linux a child process that has ended keeps its entry in the process table until its
    // parent waits for it. Without this call a game that opens many URLs would gather such entries
    // for as long as it runs.
    Platform_ReapChildren();  // the platform poll: programs started for URLs that have ended
    // Works on the same cache that AchievementCache_Init filled at start-up, including posts
    // carried over from an earlier run. After AchievementCache_Shutdown there is no cache left to
    // tick.
    AchievementCache_Tick();
    PauseEvent_Update();
}

// Ends what PlatformFunctions_Register began, with the queue, created first, going last. The
// function names stay in the registry, as nothing here removes them, so no script should run after
// this call. Neither PlatformFunctions_Tick nor Platform_HandleAsync may follow it.
void PlatformFunctions_Shutdown() {
    // Saving has to come before the shutdown on the next line, while the cache still holds its
    // entries. This is the other half of AchievementCache_Init, which brings queued posts back at
    // the next start; with the two lines swapped, posts still waiting could be lost.
    AchievementCache_Save();
    AchievementCache_Shutdown();
    // Joystick support is closed here although PlatformFunctions_Register has no matching start
    // for it, so whoever moves the joystick start elsewhere should keep this end of it in mind.
    Joystick_Shutdown();
    // Last, so that the queue is still there while the cache and the joysticks close. A callback
    // queued after this point has nowhere to go.
    ScriptCallbackQueue_Shutdown();
}

// Has no work to do, yet Platform_HandleAsync calls it on each pass, between draining the queue
// and polling the producer. Code added here would run at that point, and callbacks it queued would
// wait for the next drain.
void PushNotifications_Poll() {}

// Passing null switches the hook off again, because Platform_HandleAsync tests the pointer before
// each call. The pointer is a plain variable with no lock, so set it from the thread that runs
// Platform_HandleAsync.
void Platform_SetAsyncProducerPoll(void (*poll)()) { s_asyncProducerPoll = poll; }

// One pass of asynchronous work: deliver what is waiting, poll for more, then process the
// requests. The order decides when a script sees a result, so moving a line here shifts callbacks
// by a whole pass.
void Platform_HandleAsync() {
    // Draining first means this pass delivers callbacks queued since the last one. Anything put on
    // the queue by the steps below stays there until the next call, which keeps a callback from
    // being delivered in the same pass that produced it.
    ScriptCallbackQueue_Drain();
    PushNotifications_Poll();
    // The test covers the time before a hook is set and the time after it is cleared with null.
    // The hook runs on the caller's thread, so a slow one holds up the whole pass.
    if (s_asyncProducerPoll != nullptr) s_asyncProducerPoll();
    // Comes after the producer's hook, so a request which that hook adds can be picked up in this
    // same pass and need not wait for the next.
    Async_ProcessRequests();
}
