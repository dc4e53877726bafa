// The platform family's registration, its constants, and the platform
// handlers the Interaction and Misc families register under their names.

#include <gtest/gtest.h>

#include <cstring>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Extension/Vexa_Functions.h"
#include "Files/Extension/Vexa_Input.h"
#include "Files/Extension/Vexa_Window.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_Misc.h"

namespace {

// Checks that built-in functions land in the global function table in a fixed order, under every
// expected alias and with the right handler, and that the platform constants join the built-in
// ones. Id, Entry and Occurrences look names up in that table, where an id is simply the index of
// an entry. Since ids depend on what was registered earlier, the fixture empties the table around
// each test and the test then registers families in the order it wants to examine. The constants
// live in a separate table, which their test clears itself. Id starts from -1, which no entry can
// have.
int32_t Id(const char* name) {
    int32_t id = -1;
    Code_Function_FindId(name, &id);
    return id;
}

// Gives a pointer into the table itself, not a copy, or null when the id is outside the range of
// registered entries.
BuiltinFunctionEntry* Entry(const char* name) {
    const int32_t id = Id(name);
    return id >= 0 && id < g_BuiltinFunctionCount ? &g_pBuiltinFunctions[id] : nullptr;
}

// Walks the whole table, because a lookup by name yields a single id and cannot reveal a second
// entry. Each comparison adds 0 or 1, and case matters.
int32_t Occurrences(const char* name) {
    int32_t n = 0;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) n += std::strcmp(g_pBuiltinFunctions[i].name, name) == 0;
    return n;
}

class PlatformRegistryTest : public ::testing::Test {
protected:
    // Emptying the table before the test as well as after it makes the first id 0, whatever ran
    // earlier in the same process.
    void SetUp() override { Code_Function_Free(); }
    void TearDown() override { Code_Function_Free(); }
};

TEST_F(PlatformRegistryTest, TablesRegisterInTheirFixedOrderWithTheirAliases) {
    PlatformFunctions_Register();
    Win8Functions_Register();
    InitPushFunctions();
    // The order fixes the ids: the first table's first alias is entry 0.
    EXPECT_EQ(Id("Vexa_AddVirtualKey"), 0);
    EXPECT_EQ(Id("virtual_key_add"), 4);
    // A smaller id means an earlier registration, so each pair fixes the order of two neighbouring
    // groups. Moving a group shifts the ids of everything registered behind it.
    EXPECT_LT(Id("cloud_synchronise"), Id("Vexa_OpenURL"));
    EXPECT_LT(Id("url_get_domain"), Id("Vexa_EnableAds"));
    EXPECT_LT(Id("shop_leave_rating"), Id("Vexa_GetTimer"));
    EXPECT_LT(Id("device_mouse_y_to_gui"), Id("Vexa_SelectPicture"));
    EXPECT_LT(Id("openfeint_send_result"), Id("Vexa_MouseCheckButton"));
    EXPECT_LT(Id("device_is_keypad_open"), Id("facebook_init"));
    EXPECT_LT(Id("analytics_event_ext"), Id("winphone_tile_title"));
    EXPECT_LT(Id("extension_stubfunc_string"), Id("ps4_share_screenshot_enable"));
    EXPECT_LT(Id("psn_np_status"), Id("win8_livetile_tile_notification"));
    // The last index is the count minus one, so the push functions must be registered last, with
    // nothing after them.
    EXPECT_EQ(Id("push_cancel_local_notification"), g_BuiltinFunctionCount - 1);

    for (const char* name : {"device_mouse_x_to_gui", "device_mouse_y_to_gui"}) {
        EXPECT_EQ(Occurrences(name), 1) << name;
        EXPECT_EQ(Entry(name)->argumentCount, 1) << name;
    }
    // An alias is an entry of its own: the two spellings have different ids but share one handler.
    EXPECT_NE(Id("winphone_tile_background_color"), Id("winphone_tile_background_colour"));
    EXPECT_EQ(Entry("winphone_tile_background_color")->handler, Entry("winphone_tile_background_colour")->handler);
    EXPECT_NE(Id("Vexa_GetConfig"), Id("os_get_config"));
    EXPECT_EQ(Entry("Vexa_GetConfig")->handler, Entry("os_get_config")->handler);
    EXPECT_EQ(Entry("Vexa_OpenURL_full")->argumentCount, 3);
    EXPECT_EQ(Entry("Vexa_DisableAds")->argumentCount, 0);
    // This built-in takes a varying number of name and value pairs, so its entry carries -1
    // instead of a fixed count.
    EXPECT_EQ(Entry("analytics_event_ext")->argumentCount, -1);
    EXPECT_EQ(Entry("Vexa_MouseX")->handler, Entry("device_mouse_x")->handler);
}

// The Interaction and Misc families register the platform handlers under their
// own names: one entry, one handler per name, even with the platform family
// registered after them as at start-up.
TEST_F(PlatformRegistryTest, TheInteractionAndMiscFamiliesRegisterThePlatformHandlersOnce) {
    Function_Interaction_Register();
    Function_Misc_Register();
    PlatformFunctions_Register();
    Win8Functions_Register();
    InitPushFunctions();
    // Pairs each script name with the handler that must answer it. The comparison is by function
    // address, so a different handler with the same behaviour would still fail.
    const struct {
        const char* name;
        BuiltinFunctionHandler handler;
    } cases[] = {{"keyboard_get_numlock", &F_KeyboardGetNumlock},
                 {"keyboard_check_direct", &F_KeyboardCheckDirect},
                 {"mouse_check_button", &F_MouseCheckButton},
                 {"mouse_check_button_pressed", &F_MouseCheckButtonPressed},
                 {"mouse_check_button_released", &F_MouseCheckButtonReleased},
                 {"joystick_exists", &F_JoystickExists},
                 {"joystick_pov", &F_JoystickPov},
                 {"mouse_wait", &F_MouseWait},
                 {"window_handle", &F_WindowHandle},
                 {"set_program_priority", &F_SetProgramPriority},
                 {"set_application_title", &F_SetApplicationTitle},
                 {"clipboard_has_text", &F_ClipboardHasText},
                 {"clipboard_set_text", &F_ClipboardSetText},
                 {"clipboard_get_text", &F_ClipboardGetText}};
    for (const auto& c : cases) {
        EXPECT_EQ(Occurrences(c.name), 1) << c.name;
        // Stops the test here if the name is absent, because Entry then returns null and the next
        // line would dereference it.
        ASSERT_NE(Entry(c.name), nullptr) << c.name;
        EXPECT_EQ(Entry(c.name)->handler, c.handler) << c.name;
    }
}

TEST(PlatformConstants, RegisteredAmongTheBuiltInConstantsWithTheirValues) {
    Code_Constant_Free();
    // The registrar must be in place before RegisterBuiltIns, which is the call that brings the
    // platform constants in.
    Code_Constant_SetPlatformRegistrar(PlatformConstants_Register);
    Code_Constant_RegisterBuiltIns();
    // Names may share a value: os_win32 and os_windows are both 0. The value of os_llvm_linux,
    // 65542, is 65536 plus the 6 of os_linux.
    const struct {
        const char* name;
        double value;
    } cases[] = {{"os_win32", 0},           {"os_windows", 0},           {"os_unknown", -1},
                 {"os_linux", 6},           {"os_llvm_linux", 65542},    {"os_amazon", 19},
                 {"device_tablet", 2},      {"device_ios_ipad", 2},      {"device_emulator", 256},
                 {"browser_not_a_browser", -1}, {"browser_ie_mobile", 10}, {"ds_type_map", 1},
                 {"ds_type_priority", 6},   {"achievement_our_info", 1002}, {"achievement_challenge_launched", 1011},
                 {"asset_timeline", 8},     {"fb_login_forcing_safari", 5}, {"leaderboard_type_time_mins_secs", 1}};
    for (const auto& c : cases) {
        ScriptValue* v = Code_Constant_FindNoCase(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->real, c.value) << c.name;
    }
    // An exact count, so adding or removing a platform constant means changing this number too.
    EXPECT_EQ(PlatformConstants_Count(), 92);
    // The platform constants follow the general ones, so the final index, count minus one, holds
    // the last platform name. A new constant appended after it changes this line as well.
    EXPECT_STREQ(Code_Constant_GetName(Code_Constant_Count() - 1), "fb_login_forcing_safari") << "registered last";
    // Takes the registrar out again, so a later registration of the built-in constants does not
    // pull in the platform ones.
    Code_Constant_SetPlatformRegistrar(nullptr);
    Code_Constant_Free();
}

}  // namespace
