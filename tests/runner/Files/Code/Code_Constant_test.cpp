/*
 * Checks the script constant table through its public calls: filling it with built-ins, adding
 * game constants from text, looking names up and emptying it again. The table, the asset hooks and
 * the platform registrar are process-wide state, so the fixture resets them around each test and
 * compares memory block counts to catch leaks. Entries are appended in order and lookups favour
 * the newest, which is why the tests check positions and totals as well as values. Resolving a
 * name goes through the asset hooks first and falls back to the table, writing a real -1 when
 * neither knows it.
 */
#include "Files/Code/Code_Constant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

// Every test starts and ends with an empty table, no hooks and a headless run
// (the invalid-name box goes to standard error).
class ConstantTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is emptied before the block count is taken below, so entries left by earlier
        // code cannot distort the leak check.
        Code_Constant_Free();
        savedHeadless = g_isHeadless;
        savedSecure = g_SecureMode;
        g_isHeadless = true;
        g_SecureMode = false;
        blocksAtStart = MemoryManager_BlocksInUse();
    }
    void TearDown() override {
        // Freeing has to come before the block comparison at the end, otherwise the table's own
        // entries would count as a leak.
        Code_Constant_Free();
        // Hooks outlive a test because they are global; passing null for each kind stops a
        // recorder installed by one test from answering in the next.
        for (int k = 0; k < CONSTANT_ASSET_KIND_COUNT; ++k)
            Code_Constant_SetAssetFind(static_cast<ConstantAssetKind>(k), nullptr);
        Code_Constant_SetPlatformRegistrar(nullptr);
        g_SecureMode = savedSecure;
        g_isHeadless = savedHeadless;
        // This runs even when an ASSERT ended the test body early, so a test that stops before
        // releasing a string it holds also fails here.
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocksAtStart) << "the table left blocks behind";
    }

    // Compares case-sensitively and scans from the newest entry down, so a name defined twice
    // yields its later index. A missing name gives -1.
    static int32_t IndexOf(const char* name) {
        for (int32_t i = Code_Constant_Count() - 1; i >= 0; --i)
            if (std::string(Code_Constant_GetName(i)) == name) return i;
        return -1;
    }

    int32_t blocksAtStart = 0;
    bool savedHeadless = false;
    bool savedSecure = false;
};

// Pairs a text with a number. The built-in test uses the text as a constant's name, while the
// number parsing test uses it as the value to parse.
struct Expected {
    const char* name;
    double value;
};

TEST_F(ConstantTest, BuiltInsHaveTheirValues) {
    Code_Constant_RegisterBuiltIns();
    // Colours keep red in the lowest byte: c_blue is 255 * 65536 = 16711680, and c_orange is 255 +
    // 160 * 256 + 64 * 65536 = 4235519. Several names share a number, such as ev_keyrelease and
    // ev_user0 at 10, so a value does not identify its constant.
    const Expected table[] = {
        {"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7},
        {"true", 1}, {"false", 0},
        {"pr_pointlist", 1}, {"pr_trianglefan", 6},
        {"c_aqua", 16776960}, {"c_black", 0}, {"c_blue", 16711680}, {"c_dkgray", 4210752},
        {"c_fuchsia", 16711935}, {"c_gray", 8421504}, {"c_green", 32768}, {"c_lime", 65280},
        {"c_ltgray", 12632256}, {"c_maroon", 128}, {"c_navy", 8388608}, {"c_olive", 32896},
        {"c_purple", 8388736}, {"c_red", 255}, {"c_silver", 12632256}, {"c_teal", 8421376},
        {"c_white", 16777215}, {"c_yellow", 65535}, {"c_orange", 4235519},
        {"bm_inv_dest_colour", 10}, {"bm_src_alpha_sat", 11}, {"se_equalizer", 64},
        {"mb_any", -1}, {"mb_none", 0}, {"mb_middle", 3},
        {"vk_escape", 27}, {"vk_f1", 112}, {"vk_f12", 123}, {"vk_numpad0", 96}, {"vk_numpad9", 105},
        {"vk_ralt", 165}, {"gp_face1", 32769}, {"gp_axisrv", 32788},
        {"ev_create", 0}, {"ev_destroy", 1}, {"ev_alarm", 2}, {"ev_step", 3}, {"ev_collision", 4},
        {"ev_keyboard", 5}, {"ev_mouse", 6}, {"ev_other", 7}, {"ev_draw", 8}, {"ev_keypress", 9},
        {"ev_keyrelease", 10}, {"ev_joystick1_button1", 21}, {"ev_joystick1_button8", 28},
        {"ev_joystick2_button8", 43}, {"ev_mouse_wheel_down", 61}, {"ev_user0", 10}, {"ev_user15", 25},
        {"ev_close_button", 30}, {"ev_step_begin", 1}, {"ev_step_end", 2}, {"ev_gui", 64},
        {"dll_stdcall", 1}, {"fa_archive", 32}, {"cr_none", -1}, {"cr_size_all", -22},
        {"pt_shape_snow", 13}, {"ps_change_motion", 2}, {"ef_snow", 11}, {"display_portrait_flipped", 3},
        {"phy_joint_angle", 8}, {"phy_joint_motor_speed", 7}, {"phy_debug_render_collision_pairs", 64},
        {"audio_3d", 2}, {"ov_achievements", 5}, {"lb_disp_time_ms", 3}, {"ugc_result_success", 1},
        {"ugc_query_RankedByTextSearch", 11}, {"ugc_sortorder_ForModeration", 6},
        {"ugc_list_Followed", 8}, {"ugc_match_ControllerBindings", 11}, {"timezone_utc", 1},
    };
    for (const Expected& e : table) {
        ScriptValue* v = Code_Constant_FindNoCase(e.name);
        ASSERT_NE(v, nullptr) << e.name;
        EXPECT_EQ(v->Kind(), VALUE_REAL) << e.name;
        EXPECT_EQ(v->real, e.value) << e.name;
    }
    // The stored value is pi rounded to float, about 3.14159274, and the comparison is exact.
    // Storing the full double would fail here and change script results.
    EXPECT_EQ(Code_Constant_FindNoCase("pi")->real, static_cast<double>(static_cast<float>(M_PI)));
    EXPECT_EQ(Code_Constant_FindNoCase("bm_inv_dest_color"), nullptr);  // only the "colour" spelling
}

TEST_F(ConstantTest, BuiltInsKeepTheirOrder) {
    Code_Constant_RegisterBuiltIns();
    // Fatal on a mismatch, since the fixed indexes below mean nothing with another count. The last
    // entry is 413, and asking for 414 must give null.
    ASSERT_EQ(Code_Constant_Count(), 414);
    EXPECT_STREQ(Code_Constant_GetName(0), "self");
    EXPECT_STREQ(Code_Constant_GetName(8), "pi");
    EXPECT_STREQ(Code_Constant_GetName(413), "timezone_utc");
    EXPECT_EQ(Code_Constant_GetName(414), nullptr);
    // Family by family, each one after the one before.
    const char* landmarks[] = {"pi", "pr_pointlist", "c_orange", "bm_normal", "se_none", "fa_left",
                               "mb_any", "vk_nokey", "gp_face1", "ev_create", "ev_left_button",
                               "ev_outside", "ev_step_normal", "ty_real", "dll_cdecl", "fa_readonly",
                               "cr_default", "pt_shape_pixel", "ps_distr_linear", "ef_explosion",
                               "display_landscape", "phy_joint_anchor_1_x", "audio_falloff_none",
                               "ov_friends", "lb_sort_none", "ugc_result_success", "timezone_local"};
    // Comparing neighbours is enough to prove the whole chain. A landmark missing from the table
    // has index -1 and fails as the right-hand side.
    for (size_t i = 1; i < std::size(landmarks); ++i)
        EXPECT_LT(IndexOf(landmarks[i - 1]), IndexOf(landmarks[i])) << landmarks[i];
    for (int32_t i = 0; i < Code_Constant_Count(); ++i)
        EXPECT_EQ(Code_Constant_GetValue(i)->Kind(), VALUE_REAL) << Code_Constant_GetName(i);
}

TEST_F(ConstantTest, SecureModeLeavesOutTheCallingConventions) {
    g_SecureMode = true;
    Code_Constant_RegisterBuiltIns();
    // The two dll_ names are the whole difference: 414 - 2 = 412.
    EXPECT_EQ(Code_Constant_Count(), 412);
    EXPECT_EQ(Code_Constant_FindNoCase("dll_cdecl"), nullptr);
    EXPECT_EQ(Code_Constant_FindNoCase("dll_stdcall"), nullptr);
    // The entries on either side of the omitted pair become neighbours, so skipping leaves no
    // placeholder in the table.
    EXPECT_EQ(IndexOf("fa_readonly"), IndexOf("ty_string") + 1);
}

// Starts at -1 so that a registrar that was never called differs from one that saw an empty table.
int g_registrarCountSeen = -1;
// The hook takes no arguments, so what it sees is passed back through the global. Its own entry is
// added after the count is read.
void ProbeRegistrar() {
    g_registrarCountSeen = Code_Constant_Count();
    Code_Constant_AddReal("os_linux", 6);
}

TEST_F(ConstantTest, PlatformConstantsComeLast) {
    Code_Constant_SetPlatformRegistrar(&ProbeRegistrar);
    Code_Constant_RegisterBuiltIns();
    EXPECT_EQ(g_registrarCountSeen, 414);
    EXPECT_EQ(Code_Constant_Count(), 415);
    EXPECT_STREQ(Code_Constant_GetName(414), "os_linux");
}

TEST_F(ConstantTest, LaterDefinitionHidesEarlier) {
    Code_Constant_RegisterBuiltIns();
    // Must be read before the second c_red is added, because IndexOf would then return the new
    // entry.
    int32_t first = IndexOf("c_red");
    Code_Constant_AddReal("c_red", 5);
    EXPECT_EQ(Code_Constant_Count(), 415);
    EXPECT_EQ(Code_Constant_FindNoCase("c_red")->real, 5);
    EXPECT_EQ(Code_Constant_GetValue(first)->real, 255);  // still in the table
    // Resolve is a separate, case-sensitive lookup, so it has to be shown to prefer the newest
    // entry as well.
    ScriptValue out = ScriptValue_Real(0);
    EXPECT_TRUE(Code_Constant_Resolve("c_red", &out));
    EXPECT_EQ(out.real, 5);
}

TEST_F(ConstantTest, FindNoCaseIgnoresAsciiCaseOnly) {
    Code_Constant_RegisterBuiltIns();
    EXPECT_EQ(Code_Constant_FindNoCase("VK_ESCAPE")->real, 27);
    EXPECT_EQ(Code_Constant_FindNoCase("Vk_enter")->real, 13);
    EXPECT_EQ(Code_Constant_FindNoCase("vk_escap"), nullptr);   // no prefix matches
    EXPECT_EQ(Code_Constant_FindNoCase("vk_escapes"), nullptr);
    EXPECT_EQ(Code_Constant_FindNoCase("no_such_constant"), nullptr);
    EXPECT_EQ(Code_Constant_FindNoCase(nullptr), nullptr);
    // The spelling differs from the built-in's, so both entries remain and only a case-insensitive
    // search sees them as rivals.
    Code_Constant_AddReal("VK_ESCAPE", 99);  // case-insensitive lookups see the newest too
    EXPECT_EQ(Code_Constant_FindNoCase("vk_escape")->real, 99);
}

TEST_F(ConstantTest, DefineTrimsAndChecksTheName) {
    // Spaces and tabs around the name are removed before it is checked and stored. A null value
    // text is accepted and gives a real 0.
    EXPECT_TRUE(Code_Constant_Define(" \t spaced\t ", nullptr));
    EXPECT_STREQ(Code_Constant_GetName(0), "spaced");
    EXPECT_TRUE(Code_Constant_Define("_a1", nullptr));
    ScriptValue* v = Code_Constant_FindNoCase("_a1");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Kind(), VALUE_REAL);
    EXPECT_EQ(v->real, 0);
    EXPECT_EQ(Code_Constant_Count(), 2);
}

TEST_F(ConstantTest, InvalidNamesShowTheMessageAndFail) {
    struct Case {
        const char* name;
        const char* shown;  // the trimmed name in the message
    };
    // A null name is treated like an empty one. Trimming comes before the check, so inner spaces
    // still make a name invalid while outer ones do not.
    const Case cases[] = {
        {"9lives", "9lives"}, {"", ""}, {"   ", ""}, {nullptr, ""}, {"a-b", "a-b"},
        {"  two words\t", "two words"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // a non-ASCII letter at an end is not cut away
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        // The value is a valid number, so only the name can make the call fail. The message
        // reaches standard error because SetUp turned headless on.
        bool defined = Code_Constant_Define(c.name, "1");
        std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(defined) << (c.name ? c.name : "(null)");
        // Only the end of the output is compared, leaving the text before the colon open. The two
        // spaces after the name are part of the expected message.
        EXPECT_THAT(shown, ::testing::EndsWith(": Constant name " + std::string(c.shown) + "  is not valid.\n"));
    }
    EXPECT_EQ(Code_Constant_Count(), 0);
}

TEST_F(ConstantTest, PrepareStopsAtTheFirstInvalidName) {
    const char* names[] = {"Alpha", "Beta", "3rd", "Delta"};
    const char* values[] = {"1", nullptr, "3", "4"};
    ::testing::internal::CaptureStderr();
    // Entries before the bad name stay in the table: Alpha and Beta are added, 3rd fails, and
    // Delta is never reached. A caller that sees false therefore has a partly filled table.
    EXPECT_FALSE(Code_Constant_Prepare(4, names, values));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("Constant name 3rd  is not valid."));
    EXPECT_EQ(Code_Constant_Count(), 2);
    EXPECT_EQ(Code_Constant_FindNoCase("Alpha")->real, 1);
    EXPECT_EQ(Code_Constant_FindNoCase("Delta"), nullptr);

    // Prepare appends without clearing, so Alpha and Beta are now in twice and the count goes from
    // 2 to 4. A count of zero succeeds with null arrays.
    EXPECT_TRUE(Code_Constant_Prepare(2, names, values));
    EXPECT_TRUE(Code_Constant_Prepare(0, nullptr, nullptr));
    EXPECT_EQ(Code_Constant_Count(), 4);
}

TEST_F(ConstantTest, GameConstantsTakeNumberValues) {
    // Leading zeros do not mean octal, and a sign may precede a hex prefix: -$10 is -(1 * 16) =
    // -16.
    const Expected numbers[] = {
        {"42", 42}, {"-3.5", -3.5}, {"+2", 2}, {"1e3", 1000}, {"2.5E-1", 0.25}, {".5", 0.5},
        {"5.", 5}, {"  7\t", 7}, {"$FF", 255}, {"$ff", 255}, {"0x10", 16}, {"0X1f", 31},
        {"-$10", -16}, {"007", 7}, {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    // Text that is not wholly a number defines the constant as 0 instead of failing. Hex is
    // limited to 64 bits, so the 17 digits after the $ are one too many, and 1e999 is beyond the
    // range of a double.
    const char* fallbacks[] = {"", "  ", "c_red", "1+2", "2b", "inf", "nan", "0x", "$", "1e", "e5", ".",
                               "- 1", "$12345678901234567", "0x1p3", "1e999", "\"unterminated"};
    // Shared by both loops so that names never repeat: the 15 numbers take num0 to num14 and the
    // fallbacks continue from num15.
    int32_t n = 0;
    for (const Expected& e : numbers) {
        std::string name = "num" + std::to_string(n++);
        ASSERT_TRUE(Code_Constant_Define(name.c_str(), e.name));
        ScriptValue* v = Code_Constant_FindNoCase(name.c_str());
        EXPECT_EQ(v->Kind(), VALUE_REAL) << e.name;
        EXPECT_EQ(v->real, e.value) << e.name;
    }
    for (const char* text : fallbacks) {
        std::string name = "num" + std::to_string(n++);
        ASSERT_TRUE(Code_Constant_Define(name.c_str(), text));
        ScriptValue* v = Code_Constant_FindNoCase(name.c_str());
        EXPECT_EQ(v->Kind(), VALUE_REAL) << text;
        EXPECT_EQ(v->real, 0) << text;
    }
}

TEST_F(ConstantTest, GameConstantsTakeStringValues) {
    // Either quote character may enclose a string, and the other kind is kept as ordinary text
    // inside it. Spaces outside the quotes are dropped.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"\"hello world\"", "hello world"}, {"'single'", "single"}, {"\"\"", ""},
                 {"  \"padded\"  ", "padded"}, {"\"it's\"", "it's"}, {"\"caf\xC3\xA9\"", "caf\xC3\xA9"}};
    for (const auto& c : cases) {
        // The same name is defined each round; the lookup returns the newest entry, so earlier
        // rounds do not interfere.
        ASSERT_TRUE(Code_Constant_Define("text", c.text));
        ScriptValue* v = Code_Constant_FindNoCase("text");
        ASSERT_EQ(v->Kind(), VALUE_STRING) << c.text;
        EXPECT_STREQ(ScriptValue_GetText(v), c.expected);
        EXPECT_EQ(v->str->refCount, 1) << "the table holds the only reference";
    }
    // Resolve shares the record; overwriting the out value drops its old string.
    ScriptValue out = ScriptValue_Undefined();
    ASSERT_TRUE(Code_Constant_Resolve("text", &out));
    EXPECT_EQ(out.str, Code_Constant_FindNoCase("text")->str);
    EXPECT_EQ(out.str->refCount, 2);
    // A failed lookup still writes to the out value. That replaces the shared string with a real,
    // taking the count from 2 back to 1, so nothing is left to free at the end.
    EXPECT_FALSE(Code_Constant_Resolve("nothing", &out));
    EXPECT_EQ(out.Kind(), VALUE_REAL);
    EXPECT_EQ(Code_Constant_FindNoCase("text")->str->refCount, 1);
}

// Asset lookups that record the order they are asked in.
std::vector<int> g_asked;
// A hook receives only the name, so the kind is built into the function as a template argument,
// giving each kind its own function to install.
template <int Kind>
int32_t RecordingFind(const char* name) {
    g_asked.push_back(Kind);
    if (std::string(name) == "shared") return 3;               // every kind knows "shared"
    if (Kind == CONSTANT_ASSET_SHADER && std::string(name) == "shader_only") return 0;
    return -1;
}
// The fold expression makes one SetAssetFind call per number in the sequence, which relies on the
// kinds running from 0 without gaps.
template <int... Kinds>
void InstallRecorders(std::integer_sequence<int, Kinds...>) {
    (Code_Constant_SetAssetFind(static_cast<ConstantAssetKind>(Kinds), &RecordingFind<Kinds>), ...);
}

int32_t ObjectFind(const char* name) { return std::string(name) == "noone" ? 12 : -1; }

TEST_F(ConstantTest, ResolveAsksAssetsInOrderThenConstants) {
    Code_Constant_RegisterBuiltIns();
    ScriptValue out = ScriptValue_Real(0);

    // Defaults find nothing: constants answer, case-sensitively.
    EXPECT_TRUE(Code_Constant_Resolve("noone", &out));
    EXPECT_EQ(out.real, -4);
    EXPECT_FALSE(Code_Constant_Resolve("NOONE", &out));
    EXPECT_EQ(out.Kind(), VALUE_REAL);
    EXPECT_EQ(out.real, -1);
    EXPECT_FALSE(Code_Constant_Resolve(nullptr, &out));

    InstallRecorders(std::make_integer_sequence<int, CONSTANT_ASSET_KIND_COUNT>());
    g_asked.clear();
    // A name nobody knows forces the search through the whole list, so the record shows each kind
    // asked once, in enum order.
    EXPECT_FALSE(Code_Constant_Resolve("missing", &out));
    std::vector<int> allKinds;
    for (int k = 0; k < CONSTANT_ASSET_KIND_COUNT; ++k) allKinds.push_back(k);
    EXPECT_EQ(g_asked, allKinds);
    EXPECT_EQ(out.real, -1);

    g_asked.clear();
    EXPECT_TRUE(Code_Constant_Resolve("shared", &out));
    EXPECT_EQ(out.real, 3);
    EXPECT_EQ(g_asked, std::vector<int>{CONSTANT_ASSET_OBJECT});  // the first kind that knows it wins

    // The kinds asked before shaders return -1, which means not found, so the search goes on until
    // the shader hook answers 0.
    EXPECT_TRUE(Code_Constant_Resolve("shader_only", &out));
    EXPECT_EQ(out.real, 0);  // index 0 is an asset too

    // Replaces the recorder for objects only. The same name resolved to -4 earlier in this test,
    // when no hook knew it.
    Code_Constant_SetAssetFind(CONSTANT_ASSET_OBJECT, &ObjectFind);
    EXPECT_TRUE(Code_Constant_Resolve("noone", &out));
    EXPECT_EQ(out.real, 12);  // an asset beats a constant of the same name
}

TEST_F(ConstantTest, FreeEmptiesTheTableAndItFillsAgain) {
    Code_Constant_RegisterBuiltIns();
    ASSERT_TRUE(Code_Constant_Define("greeting", "\"hello\""));
    ScriptValue held = ScriptValue_Undefined();
    ASSERT_TRUE(Code_Constant_Resolve("greeting", &held));  // a holder outside keeps its reference

    // Drops only the table's reference. The held string stays readable and its count falls to 1.
    Code_Constant_Free();
    EXPECT_EQ(Code_Constant_Count(), 0);
    EXPECT_EQ(Code_Constant_FindNoCase("self"), nullptr);
    EXPECT_EQ(Code_Constant_GetValue(0), nullptr);
    EXPECT_STREQ(ScriptValue_GetText(&held), "hello");
    EXPECT_EQ(held.str->refCount, 1);
    // Needed before the block comparison, since the test now owns the last reference to the
    // string.
    ScriptValue_Free(&held);
    EXPECT_EQ(MemoryManager_BlocksInUse(), blocksAtStart);

    Code_Constant_RegisterBuiltIns();  // the runner starting over for another game
    EXPECT_EQ(Code_Constant_Count(), 414);
    EXPECT_EQ(Code_Constant_FindNoCase("greeting"), nullptr);
}

}  // namespace
