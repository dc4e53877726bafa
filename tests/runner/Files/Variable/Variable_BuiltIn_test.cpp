// The built-in variable table: every name at its fixed id, which entries are
// read-only, and which names count as global.

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "VariableFixture.h"

namespace {

// The registration order: ids 0 to 82 (instance registration), then 83 to 205.
const char* const kExpectedNames[] = {
    "x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction", "speed", "friction",
    "gravity", "gravity_direction", "object_index", "id", "alarm", "solid", "visible", "persistent", "depth",
    "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "sprite_index", "image_index", "image_single",
    "image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "image_xscale",
    "image_yscale", "image_angle", "image_alpha", "image_blend", "image_speed", "mask_index", "path_index",
    "path_position", "path_positionprevious", "path_speed", "path_scale", "path_orientation", "path_endaction",
    "timeline_index", "timeline_position", "timeline_speed", "timeline_running", "timeline_loop", "async_load",
    "phy_rotation", "phy_position_x", "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x",
    "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y", "phy_angular_damping", "phy_linear_damping",
    "phy_bullet", "phy_fixed_rotation", "phy_active", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y",
    "phy_speed", "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious",
    "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y",
    "display_aa", "delta_time", "webgl_enabled", "argument_relative", "argument", "argument0", "argument1",
    "argument2", "argument3", "argument4", "argument5", "argument6", "argument7", "argument8", "argument9",
    "argument10", "argument11", "argument12", "argument13", "argument14", "argument15", "argument_count",
    "debug_mode", "pointer_invalid", "pointer_null", "undefined", "null", "room", "room_first", "room_last",
    "transition_kind", "transition_steps", "score", "lives", "health", "game_id", "game_guid", "game_display_name",
    "game_project_name", "game_save_id", "working_directory", "temp_directory", "program_directory",
    "instance_count", "instance_id", "room_width", "room_height", "room_caption", "room_speed", "room_persistent",
    "background_color", "background_showcolor", "background_colour", "background_showcolour", "background_visible",
    "background_foreground", "background_index", "background_x", "background_y", "background_width",
    "background_height", "background_htiled", "background_vtiled", "background_xscale", "background_yscale",
    "background_hspeed", "background_vspeed", "background_blend", "background_alpha", "view_enabled",
    "view_current", "view_visible", "view_xview", "view_yview", "view_wview", "view_hview", "view_xport",
    "view_yport", "view_wport", "view_hport", "view_angle", "view_hborder", "view_vborder", "view_hspeed",
    "view_vspeed", "view_object", "view_surface_id", "mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton",
    "keyboard_key", "keyboard_lastkey", "keyboard_lastchar", "keyboard_string", "cursor_sprite", "show_score",
    "show_lives", "show_health", "caption_score", "caption_lives", "caption_health", "fps", "fps_real",
    "current_time", "current_year", "current_month", "current_day", "current_weekday", "current_hour",
    "current_minute", "current_second", "event_type", "event_number", "event_object", "event_action", "secure_mode",
    "error_occurred", "error_last", "application_surface", "os_type", "os_device", "os_version", "os_browser",
    "browser_width", "browser_height",
};

// The entries without a setter.
const char* const kReadOnlyNames[] = {
    "object_index", "id", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "image_number", "sprite_width",
    "sprite_height", "sprite_xoffset", "sprite_yoffset", "path_index", "async_load", "phy_mass", "phy_inertia",
    "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious",
    "phy_position_yprevious", "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x",
    "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled", "argument_relative", "argument_count",
    "debug_mode", "pointer_invalid", "pointer_null", "undefined", "null", "room_first", "room_last", "game_id",
    "game_guid", "game_display_name", "game_project_name", "game_save_id", "working_directory", "temp_directory",
    "program_directory", "instance_count", "instance_id", "background_width", "background_height", "view_current",
    "mouse_x", "mouse_y", "fps", "fps_real", "current_time", "current_year", "current_month", "current_day",
    "current_weekday", "current_hour", "current_minute", "current_second", "event_type", "event_number",
    "event_object", "event_action", "secure_mode", "application_surface", "os_type", "os_device", "os_version",
    "os_browser", "browser_width", "browser_height",
};

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class BuiltInTableTest : public VariableTest {};

// An id is nothing but the place in the registration order, so inserting or removing an entry
// shifts all ids after it and this test fails from that point on.
TEST_F(BuiltInTableTest, EveryNameHasItsFixedId) {
    constexpr int32_t kCount = static_cast<int32_t>(sizeof kExpectedNames / sizeof kExpectedNames[0]);
    // Checked when compiling, so a name lost from the expected list is noticed before any test
    // runs.
    static_assert(kCount == 206);
    // An assertion rather than an expectation: the loop below indexes the table up to kCount and
    // must not run past a shorter one.
    ASSERT_EQ(g_BuiltinVariableCount, kCount);
    for (int32_t id = 0; id < kCount; ++id) {
        const char* name = kExpectedNames[id];
        EXPECT_STREQ(g_BuiltinVariables[id].name, name) << "id " << id;
        EXPECT_EQ(Variable_BuiltIn_Find(name), id) << name;
        // Looking the name up as a script variable has to give the built-in id and not add a new
        // variable under the same name.
        EXPECT_EQ(Code_Variable_FindOrAdd(name), id) << name;
        EXPECT_STREQ(Variable_BuiltIn_GetName(id), name);
        EXPECT_NE(g_BuiltinVariables[id].getter, nullptr) << name;
    }
    // These fixed points sit at the ends of the two registrations: 0 to 82 for the first, 83 to
    // 205 for the second.
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("webgl_enabled"), 82);
    EXPECT_EQ(Variable_BuiltIn_Find("argument_relative"), 83);
    EXPECT_EQ(Variable_BuiltIn_Find("browser_height"), 205);
    EXPECT_EQ(Variable_BuiltIn_Find("X"), -1) << "names are case-sensitive";
    // 206 is one past the last id. The answer is a placeholder text, not null, so it can go
    // straight into a message.
    EXPECT_STREQ(Variable_BuiltIn_GetName(206), "<unknown built-in variable>");
}

// Compares each entry with the list of read-only names in both directions: a setter that was added
// and one that was lost both fail.
TEST_F(BuiltInTableTest, SettableExactlyWhenThereIsASetter) {
    std::set<std::string> readOnly(std::begin(kReadOnlyNames), std::end(kReadOnlyNames));
    // A set drops repeats, so 77 also shows that no name is listed twice. That leaves 206 - 77 =
    // 129 variables with a setter.
    ASSERT_EQ(readOnly.size(), 77u);
    for (int32_t id = 0; id < g_BuiltinVariableCount; ++id) {
        const BuiltinVariableEntry& e = g_BuiltinVariables[id];
        bool expectReadOnly = readOnly.count(e.name) != 0;
        EXPECT_EQ(e.setter == nullptr, expectReadOnly) << e.name;
        // The settable flag and the setter pointer are stored separately and must agree for every
        // entry.
        EXPECT_EQ(e.settable != 0, e.setter != nullptr) << e.name;
    }
    // A write to a read-only variable is refused and changes nothing.
    CInstance* inst = Spawn(3.0f, 4.0f);
    // The box is computed first, so the value remembered below is a real edge and not just what
    // construction left there.
    Compute_BoundingBox(inst);
    int32_t left = inst->bbox_left;
    // A refusal is reported by the return value alone; the field is then read directly, not
    // through a getter, to show that it kept its value.
    EXPECT_FALSE(Write(inst, "bbox_left", 99.0));
    EXPECT_EQ(inst->bbox_left, left);
    EXPECT_FALSE(Write(inst, "id", 7.0));
    // 100001 is the first number the fixture hands out, and this is the only instance in the test.
    EXPECT_EQ(inst->id, 100001);
}

// Both spellings have their own id and entry but point to the same functions, so a change made for
// one spelling reaches the other.
TEST_F(BuiltInTableTest, AlternativeSpellingsShareTheirAccessors) {
    const BuiltinVariableEntry& color = g_BuiltinVariables[Id("background_color")];
    const BuiltinVariableEntry& colour = g_BuiltinVariables[Id("background_colour")];
    EXPECT_EQ(color.getter, colour.getter);
    EXPECT_EQ(color.setter, colour.setter);
    const BuiltinVariableEntry& show = g_BuiltinVariables[Id("background_showcolor")];
    const BuiltinVariableEntry& showUk = g_BuiltinVariables[Id("background_showcolour")];
    EXPECT_EQ(show.getter, showUk.getter);
    EXPECT_EQ(show.setter, showUk.setter);
}

// Whether a name is global does not follow from its id alone: a few names from each registration
// are treated the other way.
TEST_F(BuiltInTableTest, GlobalNamesAreTheGlobalRegistrationPlusFourInstanceEntries) {
    EXPECT_TRUE(Variable_BuiltIn_IsGlobal("room_speed"));
    EXPECT_TRUE(Variable_BuiltIn_IsGlobal("async_load"));
    // Covers an instance variable, three names from the second registration that are not global, a
    // name with the wrong case and an unknown one. The answer must be false, and null has to be
    // accepted as well.
    for (const char* name : {"x", "null", "game_guid", "working_directory", "Room_speed", "", "zzz"})
        EXPECT_FALSE(Variable_BuiltIn_IsGlobal(name)) << name;
    EXPECT_FALSE(Variable_BuiltIn_IsGlobal(nullptr));

    // Built from the ids and not from the function under test: 83 to 205 gives 123 names, less
    // three, plus four from the first registration, which makes 124.
    std::set<std::string> expected;
    for (int32_t id = 83; id < 206; ++id) expected.insert(kExpectedNames[id]);
    for (const char* name : {"null", "game_guid", "working_directory"}) expected.erase(name);
    for (const char* name : {"async_load", "display_aa", "delta_time", "webgl_enabled"}) expected.insert(name);

    int32_t count = 0;
    const char* const* names = Variable_BuiltIn_GlobalNames(&count);
    // Must hold before the names are read, because count is the bound of the array.
    ASSERT_EQ(count, 124);
    // Building a set hides repeats, but the count of 124 equals the number of distinct expected
    // names, so a repeated name would leave one missing.
    std::set<std::string> listed(names, names + count);
    EXPECT_EQ(listed, expected);
    // The comparison is strict, so equal neighbours fail too. Sorting by byte value puts capitals
    // before small letters and the underscore between them.
    for (int32_t i = 1; i < count; ++i) EXPECT_LT(std::strcmp(names[i - 1], names[i]), 0) << "sorted by byte value";
    // The list and the yes-or-no function are separate ways to ask, and both must give the same
    // answer.
    for (const std::string& name : expected) EXPECT_TRUE(Variable_BuiltIn_IsGlobal(name.c_str())) << name;
    int32_t perInstance = 0;
    for (int32_t id = 0; id < g_BuiltinVariableCount; ++id)
        if (!Variable_BuiltIn_IsGlobal(g_BuiltinVariables[id].name)) ++perInstance;
    // The remainder is 206 - 124 = 82: the 83 names of the first registration, less the four
    // global ones, plus the three exceptions from the second.
    EXPECT_EQ(perInstance, 82);
    // The instance code asks through this pointer. The fixture does not set it directly, so
    // finding it here shows that the start-up calls in SetUp installed it.
    EXPECT_EQ(g_InstanceServices.builtinVariableIsGlobal, &Variable_BuiltIn_IsGlobal);
}

TEST_F(BuiltInTableTest, ASecondStartUpRegistersTheSameTableAgain) {
    // SetUp has already registered everything once. A second call that appended would leave 412
    // entries; one that starts over keeps 206 and the same ids. TearDown's block count also
    // catches memory-manager blocks left over from the first table.
    Variable_BuiltIn_Init();
    ASSERT_EQ(g_BuiltinVariableCount, 206);
    // The last and the first name are enough here, since the full order is checked by the test of
    // the fixed ids.
    EXPECT_EQ(Variable_BuiltIn_Find("browser_height"), 205);
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
}

}  // namespace
