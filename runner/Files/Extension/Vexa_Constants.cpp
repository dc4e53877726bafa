// The platform constants: the values the platform queries, the achievement
// results and several engine functions are compared against. All reals.

#include "Files/Code/Code_Constant.h"
#include "Files/Extension/Vexa_Functions.h"

namespace {

// One row of the table below. It stays a plain aggregate so that the table can be written as brace
// lists, name first and value second.
struct PlatformConstant {
    // Points at a string literal, which lives as long as the program, so nothing here owns or
    // frees it.
    const char* name;
    // Every value in the table is a whole number small enough for a double to hold exactly, so
    // comparing with == is reliable.
    double value;
};

// A double, so the sums in the table already have the type of the value field: os_llvm_linux is
// 65536 + 6 = 65542, where os_linux is 6.
constexpr double kNativeBase = 65536;  // native-compiled builds: 65536 + the plain value

// Names differ but values need not: os_win32 and os_windows are both 0, and device_ios_ipad and
// device_tablet are both 2. Groups also overlap, so a value has meaning only within its own group
// and can't be turned back into one name.
const PlatformConstant kConstants[] = {
    // operating systems (os_type)
    {"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1}, {"os_psp", 2}, {"os_ios", 3},
    {"os_android", 4}, {"os_symbian", 5}, {"os_linux", 6}, {"os_winphone", 7}, {"os_tizen", 8},
    {"os_win8native", 9}, {"os_wiiu", 10}, {"os_3ds", 11}, {"os_psvita", 12}, {"os_bb10", 13}, {"os_ps4", 14},
    {"os_xboxone", 15}, {"os_ps3", 16}, {"os_xbox360", 17}, {"os_uwp", 18}, {"os_amazon", 19},
    {"os_llvm_win32", kNativeBase + 0}, {"os_llvm_macosx", kNativeBase + 1}, {"os_llvm_psp", kNativeBase + 2},
    {"os_llvm_ios", kNativeBase + 3}, {"os_llvm_android", kNativeBase + 4}, {"os_llvm_symbian", kNativeBase + 5},
    {"os_llvm_linux", kNativeBase + 6}, {"os_llvm_winphone", kNativeBase + 7},
    // devices (os_device)
    {"device_ios_unknown", -1}, {"device_ios_iphone", 0}, {"device_ios_iphone_retina", 1}, {"device_ios_ipad", 2},
    {"device_ios_ipad_retina", 3}, {"device_ios_iphone5", 4}, {"device_emulator", 256}, {"device_tablet", 2},
    // browsers (os_browser)
    {"browser_not_a_browser", -1}, {"browser_unknown", 0}, {"browser_ie", 1}, {"browser_firefox", 2},
    {"browser_chrome", 3}, {"browser_safari", 4}, {"browser_safari_mobile", 5}, {"browser_opera", 6},
    {"browser_android_default", 7}, {"browser_windows_store", 8}, {"browser_tizen", 9}, {"browser_ie_mobile", 10},
    // challenges and leaderboards
    {"of_challenge_win", 0}, {"of_challenge_lose", 1}, {"of_challenge_tie", 2},
    {"leaderboard_type_number", 0}, {"leaderboard_type_time_mins_secs", 1},
    // achievement result kinds
    {"achievement_our_info", 1002}, {"achievement_friends_info", 1003}, {"achievement_leaderboard_info", 1004},
    {"achievement_achievement_info", 1005}, {"achievement_pic_loaded", 1006},
    {"achievement_challenge_completed", 1007}, {"achievement_challenge_completed_by_remote", 1008},
    {"achievement_challenge_received", 1009}, {"achievement_challenge_list_received", 1010},
    {"achievement_challenge_launched", 1011},
    {"achievement_filter_all_players", 0}, {"achievement_filter_friends_only", 1},
    {"achievement_filter_favorites_only", 2},
    {"achievement_type_achievement_challenge", 0}, {"achievement_type_achievement_score", 1},
    // asset kinds
    {"asset_unknown", -1}, {"asset_object", 0}, {"asset_sprite", 1}, {"asset_sound", 2}, {"asset_room", 3},
    {"asset_background", 4}, {"asset_path", 5}, {"asset_script", 6}, {"asset_font", 7}, {"asset_timeline", 8},
    // data-structure kinds (no 0)
    {"ds_type_map", 1}, {"ds_type_list", 2}, {"ds_type_stack", 3}, {"ds_type_queue", 4}, {"ds_type_grid", 5},
    {"ds_type_priority", 6},
    // social-network login modes
    {"fb_login_default", 0}, {"fb_login_fallback_to_webview", 1}, {"fb_login_no_fallback_to_webview", 2},
    {"fb_login_forcing_webview", 3}, {"fb_login_use_system_account", 4}, {"fb_login_forcing_safari", 5},
};
// Adding or removing a row stops the build until this number is changed too. Only the row count is
// checked; a wrong value or a repeated name still compiles.
static_assert(sizeof kConstants / sizeof kConstants[0] == 92, "the platform defines 92 constants");

}  // namespace

// Taken from the array's size, so it follows the table and gives the same answer before and after
// registration.
int32_t PlatformConstants_Count() { return static_cast<int32_t>(sizeof kConstants / sizeof kConstants[0]); }

// Hands over the rows in table order. No record is kept of having run, so a second call passes
// every row to Code_Constant_AddReal again.
void PlatformConstants_Register() {
    // The platform's own constants hook comes first; this platform has none.
    for (const PlatformConstant& c : kConstants) Code_Constant_AddReal(c.name, c.value);
}
