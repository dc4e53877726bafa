// The Resource family through the registry: the whole registration table,
// the asset-name queries' precedence, and the object, timeline and sprite
// entries over their tables.

#include "Files/Function/Function_Resource.h"

#include <cstring>

#include "../Code/ErrorCapture.h"
#include "BuiltinByName.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/timeline/TimeLine_Main.h"

namespace {

// Base fixture of the suites here. It keeps no state of its own, so tests that derive straight
// from it build the tables they need and clear them again before they end.
class ResourceTest : public ::testing::Test {
protected:
    // gtest runs this once for each suite, and the derived fixtures inherit it, so one process
    // asks for the same registration several times. The name handed over is the last entry of the
    // family's table, and HandlerOf and the ByName calls depend on the registration having been
    // done.
    static void SetUpTestSuite() { RegisterOnce("asset_get_type", Function_Resource_Register); }
};

// The family in registration order with the argument counts of the 800 generation.
const std::vector<std::pair<const char*, int32_t>> kResourceTable = {
    {"sprite_exists", 1}, {"sprite_get_name", 1}, {"sprite_name", 1}, {"sprite_get_number", 1},
    {"sprite_get_width", 1}, {"sprite_get_height", 1}, {"sprite_get_xoffset", 1}, {"sprite_get_yoffset", 1},
    {"sprite_get_bbox_mode", 1}, {"sprite_get_bbox_left", 1}, {"sprite_get_bbox_right", 1},
    {"sprite_get_bbox_top", 1}, {"sprite_get_bbox_bottom", 1}, {"sprite_get_transparent", 1},
    {"sprite_get_smooth", 1}, {"sprite_get_preload", 1}, {"sprite_get_precise", 1}, {"sprite_set_offset", 3},
    {"sprite_set_bbox_mode", 2}, {"sprite_set_bbox", 5}, {"sprite_set_precise", 2}, {"sprite_collision_mask", 9},
    {"sprite_set_alpha_from_sprite", 2}, {"sprite_delete", 1}, {"sprite_duplicate", 1}, {"sprite_assign", 2},
    {"sprite_merge", 2}, {"sprite_save", 3}, {"sprite_save_strip", 2}, {"sprite_add", 6}, {"sprite_replace", 7},
    {"sprite_create_from_screen", 8}, {"sprite_add_from_screen", 7}, {"sprite_create_from_surface", 9},
    {"sprite_add_from_surface", 8}, {"sprite_prefetch", 1}, {"sprite_prefetch_multi", 1},
    {"sprite_set_cache_size", 2}, {"sprite_set_cache_size_ext", 3}, {"sprite_get_tpe", 2},
    {"sprite_add_sprite", -1}, {"sprite_replace_sprite", -1},
    {"background_exists", 1}, {"background_get_name", 1}, {"background_name", 1}, {"background_get_width", 1},
    {"background_get_height", 1}, {"background_get_transparent", 1}, {"background_get_smooth", 1},
    {"background_get_preload", 1}, {"background_create_color", 3}, {"background_create_colour", 3},
    {"background_create_gradient", 5}, {"background_create_from_screen", 6}, {"background_create_from_surface", 7},
    {"background_add", 3}, {"background_replace", 4}, {"background_set_alpha_from_background", 2},
    {"background_delete", 1}, {"background_duplicate", 1}, {"background_assign", 2}, {"background_save", 2},
    {"background_prefetch", 1}, {"background_prefetch_multi", 1}, {"background_add_background", -1},
    {"background_replace_background", -1},
    {"sound_exists", 1}, {"sound_get_name", 1}, {"sound_name", 1}, {"sound_get_kind", 1}, {"sound_get_preload", 1},
    {"sound_discard", 1}, {"sound_restore", 1}, {"sound_add", 3}, {"sound_replace", 4}, {"sound_delete", 1},
    {"font_exists", 1}, {"font_get_name", 1}, {"font_name", 1}, {"font_get_fontname", 1}, {"font_get_size", 1},
    {"font_get_bold", 1}, {"font_get_italic", 1}, {"font_get_first", 1}, {"font_get_last", 1}, {"font_add", 6},
    {"font_add_sprite", 4}, {"font_add_sprite_ext", 4}, {"font_replace", 7}, {"font_replace_sprite", 5},
    {"font_replace_sprite_ext", 5}, {"font_delete", 1}, {"font_set_cache_size", 2},
    {"script_exists", 1}, {"script_get_name", 1}, {"script_name", 1}, {"script_get_text", 1}, {"script_execute", -1},
    {"path_exists", 1}, {"path_get_name", 1}, {"path_name", 1}, {"path_get_length", 1}, {"path_get_time", 2},
    {"path_get_kind", 1}, {"path_get_closed", 1}, {"path_get_precision", 1}, {"path_get_number", 1},
    {"path_get_point_x", 2}, {"path_get_point_y", 2}, {"path_get_point_speed", 2}, {"path_get_x", 2},
    {"path_get_y", 2}, {"path_get_speed", 2}, {"path_set_kind", 2}, {"path_set_closed", 2},
    {"path_set_precision", 2}, {"path_add", 0}, {"path_duplicate", 1}, {"path_assign", 2}, {"path_append", 2},
    {"path_delete", 1}, {"path_add_point", 4}, {"path_insert_point", 5}, {"path_change_point", 5},
    {"path_delete_point", 2}, {"path_clear_points", 1}, {"path_reverse", 1}, {"path_mirror", 1}, {"path_flip", 1},
    {"path_rotate", 2}, {"path_rescale", 3}, {"path_shift", 3},
    {"timeline_exists", 1}, {"timeline_get_name", 1}, {"timeline_name", 1}, {"timeline_add", 0},
    {"timeline_delete", 1}, {"timeline_moment_clear", 2}, {"timeline_clear", 1}, {"timeline_moment_add", 3},
    {"timeline_moment_add_script", 3}, {"timeline_size", 1}, {"timeline_max_moment", 1},
    {"object_exists", 1}, {"object_get_name", 1}, {"object_name", 1}, {"object_get_sprite", 1},
    {"object_get_depth", 1}, {"object_get_mask", 1}, {"object_get_parent", 1}, {"object_get_solid", 1},
    {"object_get_visible", 1}, {"object_get_persistent", 1}, {"object_get_physics", 1}, {"object_is_ancestor", 2},
    {"object_set_sprite", 2}, {"object_set_depth", 2}, {"object_set_mask", 2}, {"object_set_solid", 2},
    {"object_set_visible", 2}, {"object_set_persistent", 2}, {"object_set_parent", 2}, {"object_add", 0},
    {"object_delete", 1}, {"object_event_clear", 3}, {"object_event_add", 4},
    {"room_exists", 1}, {"room_get_name", 1}, {"room_name", 1}, {"room_set_width", 2}, {"room_set_height", 2},
    {"room_set_caption", 2}, {"room_set_persistent", 2}, {"room_set_code", 2}, {"room_set_background_color", 3},
    {"room_set_background_colour", 3}, {"room_set_background", 12}, {"room_set_view", 16},
    {"room_set_view_enabled", 2}, {"room_add", 0}, {"room_duplicate", 1}, {"room_assign", 2},
    {"room_instance_add", 4}, {"room_instance_clear", 1}, {"room_tile_add", 9}, {"room_tile_add_ext", 12},
    {"room_tile_clear", 1},
    {"asset_get_index", 1}, {"asset_get_type", 1},
};

// Resolves the name to its index and asks the function table for the handler alone, passing null
// for the outputs that are not wanted. The handler starts as null, so the result is defined even
// if the call writes nothing.
BuiltinFunctionHandler HandlerOf(const char* name) {
    BuiltinFunctionHandler handler = nullptr;
    Code_Function_Get(IndexOf(name), nullptr, &handler, nullptr, nullptr);
    return handler;
}

// Pins names, order and argument counts together, so an entry that is added, dropped or moved in
// the registration has to be matched in kResourceTable.
TEST_F(ResourceTest, TheWholeTableInOrderWithItsCounts) {
    // An assertion rather than an expectation: with a wrong table size the order check and the
    // distance check below would only produce follow-on failures.
    ASSERT_EQ(kResourceTable.size(), 189u);
    ExpectRegisteredInOrder(kResourceTable);
    // The family is one block: nothing of it before its first entry or after its last.
    const int32_t first = IndexOf("sprite_exists");
    // 189 entries without a gap put the last one 188 places after the first. A foreign entry
    // registered in between would make the distance larger.
    EXPECT_EQ(IndexOf("asset_get_type"), first + 188);
    // Names that share one handler.
    const char* const pairs[][2] = {
        {"sprite_name", "sprite_get_name"},   {"background_name", "background_get_name"},
        {"sound_name", "sound_get_name"},     {"font_name", "font_get_name"},
        {"script_name", "script_get_name"},   {"path_name", "path_get_name"},
        {"timeline_name", "timeline_get_name"}, {"object_name", "object_get_name"},
        {"room_name", "room_get_name"},       {"background_create_color", "background_create_colour"},
        {"room_set_background_color", "room_set_background_colour"},
    };
    // Compares handler addresses, so two separate handlers that merely behave alike would fail
    // here. The first name of the pair is printed to tell which one differs.
    for (const auto& pair : pairs) EXPECT_EQ(HandlerOf(pair[0]), HandlerOf(pair[1])) << pair[0];
    // Left out of this generation.
    EXPECT_EQ(IndexOf("sprite_add_alpha"), -1);
    // IndexOf answers -1 for a name that was never registered.
    EXPECT_EQ(IndexOf("background_add_alpha"), -1);
}

// Fake tables: each kind finds the names listed for it.
struct FakeAsset {
    // Selects which of the FakeFind instances can see this row.
    ConstantAssetKind kind;
    const char* name;
    // No two rows share an index, so an answer identifies the exact row it came from.
    int32_t index;
};
// Some names stand under two kinds on purpose: "hero" is object 3 and sprite 7, so the number
// returned shows which table was asked first. "sky" has index 0, which proves that zero counts as
// a hit and only a negative answer as a miss.
constexpr FakeAsset kFakeAssets[] = {
    {CONSTANT_ASSET_OBJECT, "hero", 3},    {CONSTANT_ASSET_SPRITE, "hero", 7},
    {CONSTANT_ASSET_SPRITE, "spr_only", 2}, {CONSTANT_ASSET_ROOM, "level", 4},
    {CONSTANT_ASSET_AUDIO, "beep", 9},     {CONSTANT_ASSET_SCRIPT, "clock", 5},
    {CONSTANT_ASSET_TIMELINE, "clock", 6}, {CONSTANT_ASSET_FONT, "mixed", 1},
    {CONSTANT_ASSET_TIMELINE, "mixed", 8}, {CONSTANT_ASSET_BACKGROUND, "sky", 0},
};

// The find functions receive nothing but a name, so the kind has to be fixed at compile time. Each
// instantiation is a separate plain function that can be installed for one kind.
template <ConstantAssetKind Kind>
int32_t FakeFind(const char* name) {
    // The comparison is byte for byte, so "Hero" does not find "hero". Within one kind the first
    // row listed would win.
    for (const FakeAsset& a : kFakeAssets)
        if (a.kind == Kind && std::strcmp(a.name, name) == 0) return a.index;
    // The miss value, which lets a query go on to the next table.
    return -1;
}

// Puts the fake tables behind the asset-name queries. The finders are installed through free
// functions and outlive the fixture object, so TearDown has to take them out again.
class AssetQueryTest : public ResourceTest {
protected:
    void SetUp() override {
        // Every kind used in kFakeAssets gets its own finder; a kind left out here would make its
        // rows invisible to the queries.
        Code_Constant_SetAssetFind(CONSTANT_ASSET_OBJECT, FakeFind<CONSTANT_ASSET_OBJECT>);
        Code_Constant_SetAssetFind(CONSTANT_ASSET_SPRITE, FakeFind<CONSTANT_ASSET_SPRITE>);
        Code_Constant_SetAssetFind(CONSTANT_ASSET_AUDIO, FakeFind<CONSTANT_ASSET_AUDIO>);
        Code_Constant_SetAssetFind(CONSTANT_ASSET_BACKGROUND, FakeFind<CONSTANT_ASSET_BACKGROUND>);
        Code_Constant_SetAssetFind(CONSTANT_ASSET_FONT, FakeFind<CONSTANT_ASSET_FONT>);
        Code_Constant_SetAssetFind(CONSTANT_ASSET_TIMELINE, FakeFind<CONSTANT_ASSET_TIMELINE>);
        Code_Constant_SetAssetFind(CONSTANT_ASSET_SCRIPT, FakeFind<CONSTANT_ASSET_SCRIPT>);
        Code_Constant_SetAssetFind(CONSTANT_ASSET_ROOM, FakeFind<CONSTANT_ASSET_ROOM>);
        // A named constant that is not an asset, used to show that the two queries treat constants
        // differently.
        Code_Constant_AddReal("answer_constant", 42);
    }
    void TearDown() override {
        // Runs over the whole kind range instead of repeating the list in SetUp, so a finder
        // installed for another kind later is cleared as well.
        for (int32_t k = 0; k < CONSTANT_ASSET_KIND_COUNT; ++k)
            Code_Constant_SetAssetFind(static_cast<ConstantAssetKind>(k), nullptr);
        // Drops "answer_constant", so that it cannot answer a name lookup in a later test.
        Code_Constant_Free();
    }
};

// Each name is asked for both its index and its kind, and both answers must come from the same
// table. "clock" is script 5 and timeline 6, so the expected pair is 6 and 8, the timeline's index
// with the timeline's kind number.
TEST_F(AssetQueryTest, FirstMatchingTableWinsForIndexAndKind) {
    struct Case {
        const char* name;
        // Expected from asset_get_index; -1 when neither a table nor a constant knows the name.
        double index;
        // Expected from asset_get_type; -1 when the name belongs to no asset, even if it is a
        // known constant.
        double type;
    };
    const Case cases[] = {
        {"hero", 3, 0},       // an object and a sprite: the object
        {"spr_only", 2, 1},
        {"level", 4, 3},      // a room
        {"beep", 9, 2},       // an audio asset is a sound
        {"sky", 0, 4},
        {"clock", 6, 8},      // timelines before scripts
        {"mixed", 1, 7},      // fonts before timelines
        {"nothing", -1, -1},
        {"answer_constant", 42, -1},  // a constant has an index but no kind
        {"Hero", -1, -1},     // exact bytes only
    };
    for (const Case& c : cases) {
        // Compared exactly, which is sound because the expected values are small whole numbers
        // that a double holds without rounding.
        EXPECT_EQ(RealByName("asset_get_index", {c.name}), c.index) << c.name;
        EXPECT_EQ(RealByName("asset_get_type", {c.name}), c.type) << c.name;
    }
}

// --- objects over a small table: 0 parentless, 1 child of 0, 2 child of 1,
// 3 with the container's stored "no parent" value.
class ObjectEntriesTest : public ResourceTest {
protected:
    // Builds the chain 2 -> 1 -> 0 by writing the parent fields directly, so the tests do not
    // depend on object_set_parent for their starting state.
    void SetUp() override {
        Object_Init();
        // The objects are handed to the hash and the fixture keeps no pointers to them; the tests
        // reach them by index only.
        for (int32_t i = 0; i < 4; ++i) ObjectHash_Insert(i, new CObject(i));
        ObjectHash_Find(1)->m_ParentIndex = 0;
        ObjectHash_Find(2)->m_ParentIndex = 1;
        // A second way of storing "no parent", different from the -1 that object_get_parent
        // answers. The ancestry test needs both forms.
        ObjectHash_Find(3)->m_ParentIndex = -100;
    }
    void TearDown() override { Object_Free(); }
};

// An ancestor is found by following parents: for {2, 0} the walk goes from 2 to 1 to 0 and answers
// 1. An object is not its own ancestor, and an object that does not exist has none, as {1, 1} and
// {9, 0} show.
TEST_F(ObjectEntriesTest, AncestryAnswersOnlyForRealAncestors) {
    struct Case {
        int object, ancestor;
        double answer;
    };
    // {3, -100} is the sharp case: the number asked for equals the value stored in the parent
    // field, yet the answer must be 0 because it names no object.
    const Case cases[] = {
        {0, -1, 0}, {0, -100, 0}, {3, -100, 0}, {3, -1, 0},  // no parent is not an ancestor
        {1, 0, 1},  {2, 0, 1},    {2, 1, 1},    {0, 1, 0}, {1, 1, 0}, {9, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealByName("object_is_ancestor", {c.object, c.ancestor}), c.answer)
            << c.object << " of " << c.ancestor;
}

// Covers each outcome of a parent change: refused with a report, ignored in silence, and accepted
// as removal of the parent.
TEST_F(ObjectEntriesTest, ParentChangesRefuseCyclesAndMissingParents) {
    ErrorCapture errors;
    // 0 is already the root of 2 -> 1 -> 0, so giving it parent 2 would close a ring and a walk up
    // the parents would never end.
    CallByName("object_set_parent", {0, 2});
    EXPECT_TRUE(errors.Says("Creating a cycle in the parent relation.")) << errors.Report();
    // The refusal must come before the write, so object 0 still has no parent.
    EXPECT_EQ(RealByName("object_get_parent", {0}), -1);
    // Clears the earlier message; otherwise the next check could be satisfied by the report of the
    // previous call.
    errors.Reset();
    CallByName("object_set_parent", {0, 50});
    EXPECT_TRUE(errors.Says("Setting a non-existing parent.")) << errors.Report();
    errors.Reset();
    // Naming an object as its own parent is neither a reported cycle nor a change: nothing is
    // reported and the parent stays 1.
    CallByName("object_set_parent", {2, 2});
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(RealByName("object_get_parent", {2}), 1);
    // A negative parent means "none" and skips the report for a non-existing parent that 50
    // caused. Whatever negative number was passed, the getter answers -1.
    CallByName("object_set_parent", {2, -5});
    EXPECT_EQ(RealByName("object_get_parent", {2}), -1);
    // With the link from 2 to 1 cut, object 0 can no longer be reached from 2.
    EXPECT_EQ(RealByName("object_is_ancestor", {2, 0}), 0);
}

// Sets some fields of object 1 and reads them back, then asks the same family about object 8,
// which SetUp did not create.
TEST_F(ObjectEntriesTest, FlagsAndFieldsWithMissingObjects) {
    CallByName("object_set_solid", {1, 1});
    CallByName("object_set_visible", {1, 0.4});  // read as a bool: below 0.5 is false
    CallByName("object_set_depth", {1, -30});
    EXPECT_EQ(RealByName("object_get_solid", {1}), 1);
    EXPECT_EQ(RealByName("object_get_visible", {1}), 0);
    // Persistent was not set above, so this reads the value a new object starts with and shows
    // that setting its neighbours did not touch it.
    EXPECT_EQ(RealByName("object_get_persistent", {1}), 0);
    EXPECT_EQ(RealByName("object_get_depth", {1}), -30);
    // The fallback depends on what is asked: a flag reads as 0, a sprite reference as -1, and a
    // name as the text "<undefined>".
    EXPECT_EQ(RealByName("object_get_solid", {8}), 0);
    EXPECT_EQ(RealByName("object_get_sprite", {8}), -1);
    EXPECT_EQ(TextByName("object_get_name", {8}), "<undefined>");
    ErrorCapture errors;
    // Deleting a missing object both reports and answers 0.
    EXPECT_EQ(RealByName("object_delete", {8}), 0);
    EXPECT_TRUE(errors.Says("Trying to delete non-existing object.")) << errors.Report();
}

// Builds one timeline through the script entries, then calls two deprecated entries, which are
// expected to trace a message and do nothing else to the result.
TEST_F(ResourceTest, TimelinesAndDeprecatedEntries) {
    TimeLine_Init();
    const double index = RealByName("timeline_add");
    // An empty timeline answers 0 for size and for last moment alike, so a last moment of 0 does
    // not by itself show that a moment exists.
    EXPECT_EQ(RealByName("timeline_size", {index}), 0);
    EXPECT_EQ(RealByName("timeline_max_moment", {index}), 0);
    // The moments are added out of order, 30 before 10, so the last moment must be the largest
    // step and not the one added most recently.
    CallByName("timeline_moment_add_script", {index, 30, 4});
    CallByName("timeline_moment_add_script", {index, 10, 4});
    CallByName("timeline_moment_add_script", {index, 30, 5});  // replaces, adds nothing
    EXPECT_EQ(RealByName("timeline_size", {index}), 2);
    EXPECT_EQ(RealByName("timeline_max_moment", {index}), 30);
    // Removing moment 30 leaves only moment 10, so the maximum has to fall back to it.
    CallByName("timeline_moment_clear", {index, 30});
    EXPECT_EQ(RealByName("timeline_max_moment", {index}), 10);
    // A missing timeline answers -1, which keeps it apart from an existing empty one with size 0.
    EXPECT_EQ(RealByName("timeline_size", {index + 5}), -1);
    ErrorCapture errors;
    EXPECT_EQ(RealByName("timeline_delete", {index + 5}), 0);
    EXPECT_TRUE(errors.Says("Trying to delete non-existing timeline.")) << errors.Report();
    ConsoleCapture trace(&TraceConsole);
    // The result is kept to show that the handler leaves it alone: it is still undefined after the
    // call.
    Val untouched = CallByName("timeline_moment_add", {index, 1, "x = 1"});
    CallByName("object_event_add", {0, 0, 0, "x = 1"});
    EXPECT_TRUE(trace.Has("timeline_moment_add :: deprecated function"));
    EXPECT_TRUE(trace.Has("object_event_add :: deprecated function"));
    EXPECT_EQ(untouched.v.kind, VALUE_UNDEFINED);
    TimeLine_Free();
}

// Two kinds of entry that do no work. The cache-size calls answer 0, while the sprite and
// background calls here answer -1 and trace that they are unsupported.
TEST_F(ResourceTest, IgnoredAndUnsupportedEntries) {
    ConsoleCapture trace(&TraceConsole);
    EXPECT_EQ(RealByName("sprite_set_cache_size", {0, 10}), 0);
    EXPECT_EQ(RealByName("font_set_cache_size", {0, 10}), 0);
    EXPECT_EQ(RealByName("sprite_add_sprite", {"a.json"}), -1);
    EXPECT_EQ(RealByName("background_replace_background", {0, "a.png"}), -1);
    // Exactly two, one for each of the -1 calls, so the cache-size entries must not trace this
    // text.
    EXPECT_EQ(trace.Count("unsupported function"), 2);
}

// A deleted sprite's index must behave as one that was never valid, so every query after the
// delete gives the missing answer.
TEST_F(ResourceTest, DeletedSpriteReadsAsMissing) {
    const int32_t index = Sprite_AppendEmpty();
    EXPECT_EQ(RealByName("sprite_exists", {index}), 1);
    EXPECT_EQ(RealByName("sprite_delete", {index}), 1);
    EXPECT_EQ(RealByName("sprite_exists", {index}), 0);
    EXPECT_EQ(RealByName("sprite_get_width", {index}), -1);
    EXPECT_EQ(RealByName("sprite_get_precise", {index}), -1);
    // The second delete answers -1, unlike object_delete and timeline_delete, which answer 0 for a
    // missing index.
    EXPECT_EQ(RealByName("sprite_delete", {index}), -1);
    EXPECT_EQ(TextByName("sprite_get_name", {index}), "<undefined>");
    // Leaves the sprite table empty for the tests that follow.
    Sprite_DeleteAll();
}

// Changes a room through the script entries and checks the fields of the CRoom directly, since
// many of them have no getter in this family. The second half covers tiles and their packed
// colour.
TEST_F(ResourceTest, RoomTemplateChanges) {
    Room_Init();
    const double r = RealByName("room_add");
    CRoom* room = Room_Get(static_cast<int32_t>(r));
    // Stops the test here, because the lines below dereference the room without a further check.
    ASSERT_NE(room, nullptr);
    CallByName("room_set_width", {r, 999});
    CallByName("room_set_caption", {r, "Level"});
    CallByName("room_set_caption", {r, "Level two"});  // the first copy is freed
    // The last argument is the show flag and not part of the colour: 0x123456 is stored unchanged
    // and m_ShowColour becomes 0.
    CallByName("room_set_background_colour", {r, 0x123456, 0});
    CallByName("room_set_view_enabled", {r, 1});
    EXPECT_EQ(room->m_Width, 999);
    EXPECT_STREQ(room->m_pCaption, "Level two");
    EXPECT_EQ(room->m_BackgroundColour, 0x123456);
    EXPECT_EQ(room->m_ShowColour, 0);
    EXPECT_EQ(room->m_ViewsEnabled, 1);
    // Spoils the scale beforehand, so that the 1 expected below proves the call resets it instead
    // of finding it at 1 already.
    room->m_pBackgrounds[2]->xscale = 5;
    // After the room and slot 2 come visible, foreground, the background index, x, y, the two
    // tiling flags, the two speeds and alpha. The values differ where neighbours could be swapped,
    // such as 10 and 20 for the position.
    CallByName("room_set_background", {r, 2, 1, 0, 7, 10, 20, 1, 0, 1.5, -2, 0.25});
    const RoomBackground& b = *room->m_pBackgrounds[2];
    EXPECT_EQ(b.visible, 1);
    EXPECT_EQ(b.foreground, 0);
    EXPECT_EQ(b.index, 7);
    EXPECT_EQ(b.y, 20);
    EXPECT_EQ(b.htiled, 1);
    EXPECT_EQ(b.vtiled, 0);
    EXPECT_EQ(b.vspeed, -2);
    // The f suffix matches the float the field holds; 0.25 is exact in binary, so plain equality
    // works.
    EXPECT_EQ(b.alpha, 0.25f);
    EXPECT_EQ(b.xscale, 1);
    // Sixteen arguments, the room and view index first. The fields checked below are the 4th
    // (xview), 10th (wport), 13th (vborder), 14th (hspeed) and 16th (object), which is enough to
    // catch a shift by one position.
    CallByName("room_set_view", {r, 1, 1, 1.5, 2, 300, 200, 4, 5, 600, 400, 32, 33, -1, 3, 6});
    const RoomView& v = *room->m_pViews[1];
    EXPECT_EQ(v.xview, 1.5f);
    EXPECT_EQ(v.wport, 600);
    EXPECT_EQ(v.vborder, 33);
    EXPECT_EQ(v.hspeed, -1);
    EXPECT_EQ(v.object, 6);
    // A copy by value, not a reference, so it keeps the state from before the next call.
    const RoomView before = *room->m_pViews[7];
    // Views are numbered from 0 to 7, so 8 is the first index out of range. The call must neither
    // write past the end nor fall back to the last view.
    CallByName("room_set_view", {r, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});  // no view 8
    EXPECT_EQ(room->m_pViews[7]->wview, before.wview);
    EXPECT_EQ(RealByName("room_duplicate", {r + 5}), -1);
    EXPECT_EQ(RealByName("room_instance_add", {r + 5, 0, 0, 0}), -1);
    EXPECT_EQ(RealByName("room_exists", {r}), 1);

    ErrorCapture errors;
    // No background 3 exists, so the tile is refused with a report and -1 instead of an id.
    EXPECT_EQ(RealByName("room_tile_add", {r, 3, 0, 0, 16, 16, 0, 0, 100}), -1);
    EXPECT_TRUE(errors.Says("Background does not exist.")) << errors.Report();
    // An empty background is enough for the checks below: a tile needs the background to exist,
    // not to have a bitmap.
    const int32_t back = Background_AppendEmpty();
    struct TileCase {
        double alpha;
        uint32_t colour;
    };
    // Alpha is limited to 0..1, scaled to 255 and put in the top byte over white. 0.5 gives 127.5,
    // cut to 127 or 0x7F; 2 is limited to 1 and gives 0xFF; -1 is limited to 0 and gives 0x00 with
    // the white still in place.
    for (const TileCase& c : {TileCase{0.5, 0x7FFFFFFFu}, TileCase{2, 0xFFFFFFFFu}, TileCase{-1, 0x00FFFFFFu}}) {
        const double id = RealByName("room_tile_add_ext", {r, back, 0, 0, 16, 16, 5, 6, 100, 2, 3, c.alpha});
        // Guards the read below, which takes the last record and would look at the wrong tile, or
        // at none, if nothing had been added.
        ASSERT_GE(id, 0);
        const RoomRecordList& tiles = room->m_pTemplate->tiles;
        RoomTileRecord tile{};
        // New tiles go to the end of the list, so the last record is the one just made. It is
        // copied out bytewise into a local of the right type, so the test does not read the list's
        // storage directly.
        std::memcpy(&tile, tiles.records[tiles.count - 1], sizeof tile);
        EXPECT_EQ(tile.id, id);
        EXPECT_EQ(tile.colour, c.colour) << c.alpha;
        EXPECT_EQ(tile.xscale, 2);
        EXPECT_EQ(tile.depth, 100);
    }
    // The background exists this time, so the -1 comes from the missing room alone.
    EXPECT_EQ(RealByName("room_tile_add", {r + 5, back, 0, 0, 16, 16, 0, 0, 100}), -1);
    Background_Reset();
    // The room pointer and the tile list taken from it must not be used after this.
    Room_Free();
}

// Bitmaps as the drawing layer would make them: the size and first pixel of
// the last one made are kept.
struct FakeBitmap {
    int32_t width, height;
    // Only one pixel is kept, which is enough for the single-colour backgrounds made in the tests.
    uint32_t first;
};
// The result is a FakeBitmap in disguise: code that gets it may pass the pointer around but must
// not treat it as a real CBitmap32. At least one pixel has to be supplied, as the first is read
// without a check.
CBitmap32* FakeBitmapCreate(int32_t width, int32_t height, const uint32_t* pixels) {
    return reinterpret_cast<CBitmap32*>(new FakeBitmap{width, height, pixels[0]});
}
// Allocates a new object, so a duplicated background has its own bitmap at a different address and
// each copy is freed once.
CBitmap32* FakeBitmapCopy(const CBitmap32* bitmap) {
    return reinterpret_cast<CBitmap32*>(new FakeBitmap(*reinterpret_cast<const FakeBitmap*>(bitmap)));
}
// Casts back to the type that was allocated, as delete needs the true type. It must only be given
// pointers made by the two functions above.
void FakeBitmapFree(CBitmap32* bitmap) { delete reinterpret_cast<FakeBitmap*>(bitmap); }
// For backgrounds that exist and have a bitmap made by the fakes; neither step is checked for
// null. The reference is valid only until that background is deleted or its bitmap replaced.
const FakeBitmap& BitmapOf(double id) {
    return *reinterpret_cast<const FakeBitmap*>(Background_Get(static_cast<int32_t>(id))->GetBitmap());
}

// Swaps the bitmap functions in the global service table for the fakes, so backgrounds can be
// created without a drawing layer.
class BackgroundEntriesTest : public ResourceTest {
protected:
    void SetUp() override {
        // Saves the whole table before the first change, so that TearDown can restore it in one
        // assignment.
        saved_ = g_SpriteServices;
        g_SpriteServices.bitmapCreate = FakeBitmapCreate;
        g_SpriteServices.bitmapCopy = FakeBitmapCopy;
        g_SpriteServices.bitmapFree = FakeBitmapFree;
    }
    void TearDown() override {
        // Must come before the services are restored: the backgrounds still hold fake bitmaps, and
        // these have to be released by FakeBitmapFree and not by the previous function.
        Background_Reset();
        g_SpriteServices = saved_;
    }
    SpriteServices saved_{};
};

// Follows backgrounds from creation through copy, delete and reuse of the slot, checking that the
// size reported by the getters agrees with the bitmap behind it.
TEST_F(BackgroundEntriesTest, ColourBackgroundsKeepSizeAndBitmapTogether) {
    const double empty = RealByName("background_create_colour", {0, 0, 0x0000FF});
    EXPECT_EQ(RealByName("background_get_width", {empty}), 1);  // as wide as its 1 x 1 bitmap
    EXPECT_EQ(RealByName("background_get_height", {empty}), 1);
    EXPECT_EQ(BitmapOf(empty).width, 1);
    EXPECT_EQ(BitmapOf(empty).height, 1);
    // The script colour has red in its lowest byte, while the bitmap's pixel has it in the third
    // byte below a full alpha: 0x0000FF becomes 0xFFFF0000.
    EXPECT_EQ(BitmapOf(empty).first, 0xFFFF0000u);  // red, opaque
    const double wide = RealByName("background_create_color", {40, 30, 0x00FF00});
    // New backgrounds take consecutive slots.
    EXPECT_EQ(wide, empty + 1);
    EXPECT_EQ(RealByName("background_get_width", {wide}), 40);
    EXPECT_EQ(BitmapOf(wide).height, 30);
    EXPECT_EQ(RealByName("background_get_preload", {wide}), 1);
    EXPECT_EQ(RealByName("background_get_transparent", {wide}), 0);
    // The generated name ends in the slot number. This one is the second background made, in slot
    // 1, so the check also relies on the table being empty when the test begins.
    EXPECT_EQ(TextByName("background_get_name", {wide}), "__newbackground1");
    const double copy = RealByName("background_duplicate", {wide});
    EXPECT_EQ(BitmapOf(copy).width, 40);
    // The copy must own a separate bitmap; a shared one would vanish with the original, which is
    // deleted next.
    EXPECT_NE(&BitmapOf(copy), &BitmapOf(wide));
    // The slot is emptied but not removed, so the index of the copy stays valid and is used as the
    // source below.
    EXPECT_EQ(RealByName("background_delete", {wide}), 1);
    EXPECT_EQ(RealByName("background_get_width", {wide}), -1);
    EXPECT_EQ(RealByName("background_exists", {wide}), 0);
    CallByName("background_assign", {wide, copy});  // an empty slot gets a background again
    EXPECT_EQ(RealByName("background_get_width", {wide}), 40);
}

// Separates two channels: a missing background or a failed assignment is an error report, while a
// background without a bitmap only gives a line on the trace console.
TEST_F(BackgroundEntriesTest, MissingBackgroundsAndUrlsReport) {
    struct Case {
        const char* name;
        std::vector<Val> args;
        double answer;
        const char* report;
    };
    // Index 5 is missing in each case, but the answers differ: duplicate says -1, because 0 would
    // be a valid new index, while replace and delete say 0 for failure.
    const std::vector<Case> cases = {
        {"background_replace", {5, "a.png", 0, 0}, 0, "Trying to replace non-existing background."},
        {"background_delete", {5}, 0, "Trying to delete non-existing background."},
        {"background_duplicate", {5}, -1, "Trying to duplicate non-existing background."},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so a message from the case before cannot satisfy this
        // one.
        ErrorCapture errors;
        EXPECT_EQ(RealByName(c.name, c.args), c.answer) << c.name;
        EXPECT_TRUE(errors.Says(c.report)) << c.name << ": " << errors.Report();
    }
    ErrorCapture errors;
    CallByName("background_assign", {0, 5});
    EXPECT_TRUE(errors.Says("Error assigning a background.")) << errors.Report();
    errors.Reset();
    CallByName("background_save", {5, "out.png"});
    EXPECT_TRUE(errors.Says("Trying to save non-existing background bitmap.")) << errors.Report();
    errors.Reset();
    CallByName("background_add", {"HTTP://example.org/a.png", 0, 0});  // a file name, not a web address
    EXPECT_FALSE(errors.Reported());

    // The calls below address this background as 0, so the table has to be empty up to this point.
    Background_AppendEmpty();  // no bitmap, as a container background
    const double plain = RealByName("background_create_colour", {2, 2, 0});
    ConsoleCapture trace(&TraceConsole);
    CallByName("background_save", {0, "out.png"});
    // The destination has a bitmap and the source has none, so the call must stop with a trace
    // message.
    CallByName("background_set_alpha_from_background", {plain, 0});
    // A prefetch of a missing background answers 0 and leaves only a trace line.
    EXPECT_EQ(RealByName("background_prefetch", {9}), 0);
    EXPECT_TRUE(trace.Has("background_save() failed - no bitmap data available"));
    EXPECT_TRUE(trace.Has("Both bitmaps need to be duplicated first"));
    EXPECT_TRUE(trace.Has("background_prefetch: Background id 9 not found"));
}

// Checks the plain setters first, then turns the same sprite into a vector sprite to see which
// entries refuse it. The last part covers prefetching, for single ids and for arrays.
TEST_F(ResourceTest, SpriteBoundsAndVectorRefusals) {
    const int32_t index = Sprite_AppendEmpty();
    CallByName("sprite_set_offset", {index, 7, -3});
    EXPECT_EQ(RealByName("sprite_get_xoffset", {index}), 7);
    EXPECT_EQ(RealByName("sprite_get_yoffset", {index}), -3);
    CallByName("sprite_set_bbox_mode", {index, 2});
    // The arguments run left, top, right, bottom. All four values differ, so an exchange of top
    // and right would show.
    CallByName("sprite_set_bbox", {index, 1, 2, 30, 40});
    EXPECT_EQ(RealByName("sprite_get_bbox_mode", {index}), 2);
    EXPECT_EQ(RealByName("sprite_get_bbox_left", {index}), 1);
    EXPECT_EQ(RealByName("sprite_get_bbox_top", {index}), 2);
    EXPECT_EQ(RealByName("sprite_get_bbox_right", {index}), 30);
    EXPECT_EQ(RealByName("sprite_get_bbox_bottom", {index}), 40);

    CSprite* sprite = Sprite_Get(index);
    // Only the kind is overwritten, with no vector data behind it. The pointer is used again at
    // the end of the test after further sprites were appended, so it relies on appending not
    // moving existing sprites.
    sprite->m_Kind = SPRITE_KIND_VECTOR;
    // Starts from false, so that the 0 read after each refused call shows that the flag was not
    // switched on.
    sprite->m_Precise = false;
    ErrorCapture errors;
    CallByName("sprite_set_precise", {index, 1});
    EXPECT_TRUE(errors.Says("sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated"))
        << errors.Report();
    EXPECT_EQ(RealByName("sprite_get_precise", {index}), 0);
    errors.Reset();
    CallByName("sprite_collision_mask", {index, 0, 0, 0, 0, 1, 1, 0, 0});
    EXPECT_TRUE(errors.Says("sprite_collision_mask: not supported for vector sprites")) << errors.Report();
    EXPECT_EQ(RealByName("sprite_get_precise", {index}), 0);

    // Copying refuses in a fixed order of tests.
    const int32_t plain = Sprite_AppendEmpty();
    struct AssignCase {
        int32_t destination, source;
        const char* report;
    };
    // Each pair trips one test: 99 does not exist, then the vector sprite stands as destination,
    // then as source.
    const AssignCase assigns[] = {
        {plain, 99, "Cannot assign to or from non-existing sprite"},
        {index, plain, "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {plain, index, "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
    };
    for (const AssignCase& c : assigns) {
        errors.Reset();
        CallByName("sprite_assign", {c.destination, c.source});
        EXPECT_TRUE(errors.Says(c.report)) << c.report << ": " << errors.Report();
    }
    errors.Reset();
    // The refusal for a vector sprite leaves the result undefined, whereas a missing sprite
    // answers -1 on a line below.
    Val none = CallByName("sprite_duplicate", {index});
    EXPECT_TRUE(errors.Says("sprite_duplicate: not supported for vector sprites")) << errors.Report();
    EXPECT_EQ(none.v.kind, VALUE_UNDEFINED);
    EXPECT_EQ(RealByName("sprite_duplicate", {99}), -1);
    EXPECT_EQ(RealByName("sprite_duplicate", {plain}), plain + 1);

    ConsoleCapture trace(&TraceConsole);
    // Here the missing sprite is the mild case, answering 0 with a trace line, and the vector
    // sprite answers -1.
    EXPECT_EQ(RealByName("sprite_prefetch", {99}), 0);
    EXPECT_EQ(RealByName("sprite_prefetch", {index}), -1);
    EXPECT_EQ(RealByName("sprite_prefetch", {plain}), 0);
    EXPECT_TRUE(trace.Has("sprite_prefetch: Sprite id 99 not found"));
    EXPECT_TRUE(trace.Has("sprite_prefetch: not supported for vector sprites (sprite id " + std::to_string(index) + ")"));

    // The array form: elements in order, a missing id skipped, a vector sprite ends the call.
    auto array = [](std::vector<Val> elements, int32_t rows = 1) {
        Val a;
        // Rows are addressed through one flat index with a stride of 32000: element 1 of row 2 is
        // 2 * 32000 + 1 = 64001. More than one row makes the array two-dimensional, which the
        // prefetch calls reject.
        for (int32_t r = 0; r < rows; ++r)
            for (size_t i = 0; i < elements.size(); ++i)
                ScriptValue_ArrayElementForWrite(a.get(), r * 32000 + static_cast<int32_t>(i))->Assign(elements[i].v);
        return a;
    };
    // A new capture, so the exact list compared below starts empty and has no lines from the
    // single-id calls.
    ConsoleCapture multi(&TraceConsole);
    EXPECT_EQ(RealByName("sprite_prefetch_multi", {array({99, plain, "x"})}), 0);
    // Comparing the full list also proves that the valid sprite in the middle adds no line. The
    // wrong type is reported by its position, 2, counted from 0.
    EXPECT_EQ(multi.Lines(), (std::vector<std::string>{"sprite_prefetch_multi: Sprite id 99 not found",
                                                        "sprite_prefetch_multi: array entry 2 has wrong type"}));
    EXPECT_EQ(RealByName("sprite_prefetch_multi", {array({plain, index, 99})}), -1);
    EXPECT_TRUE(multi.Has("sprite_prefetch_multi: not supported for vector sprites (sprite id " + std::to_string(index) + ")"));
    // The 1 is left over from the first array call. In the second array 99 stands after the vector
    // sprite, so a count of 2 would mean that the loop had gone on.
    EXPECT_EQ(multi.Count("sprite_prefetch_multi: Sprite id 99 not found"), 1) << "the call ended at the vector sprite";
    EXPECT_EQ(RealByName("sprite_prefetch_multi", {array({plain}, 2)}), -1);
    EXPECT_TRUE(multi.Has("sprite_prefetch_multi: array parameter invalid"));
    // A bare index is refused even though the sprite exists; only the array form is accepted.
    EXPECT_EQ(RealByName("sprite_prefetch_multi", {plain}), -1);
    EXPECT_TRUE(multi.Has("sprite_prefetch_multi: parameter should be array of sprite indices"));
    EXPECT_EQ(RealByName("background_prefetch_multi", {array({7})}), 0);
    EXPECT_TRUE(multi.Has("background_prefetch_multi: Background id 7 not found"));
    EXPECT_EQ(RealByName("background_prefetch_multi", {array({7}, 3)}), -1);
    EXPECT_TRUE(multi.Has("background_prefetch_multi: array parameter invalid"));
    // Undoes the kind written by hand, so the sprite is deleted as the kind it was created with.
    sprite->m_Kind = SPRITE_KIND_BITMAP;
    Sprite_DeleteAll();
}

// script_execute takes any number of arguments, the script index first. With no script 42 the
// others are not used, the error is reported and the result stays undefined.
TEST_F(ResourceTest, ExecutingAMissingScriptReportsAndLeavesTheResult) {
    ErrorCapture errors;
    Val untouched = CallByName("script_execute", {42, 1, "two"});
    EXPECT_TRUE(errors.Says("Trying to execute non-existing script.")) << errors.Report();
    EXPECT_EQ(untouched.v.kind, VALUE_UNDEFINED);
    EXPECT_EQ(RealByName("script_exists", {42}), 0);
    EXPECT_EQ(TextByName("script_get_name", {42}), "<undefined>");
}

// Uses two points that form a 3-4-5 triangle, so the length and the midpoint come out as whole
// numbers that can be compared exactly.
TEST_F(ResourceTest, PathEntriesBuildAndQueryPaths) {
    const double p = RealByName("path_add");
    // Open, so the way back from the last point to the first is not part of the length.
    CallByName("path_set_closed", {p, 0});
    CallByName("path_add_point", {p, 0, 0, 100});
    CallByName("path_add_point", {p, 300, 400, 50});
    // From (0, 0) to (300, 400) the distance is the root of 90000 + 160000, which is 500. Half way
    // along lies (150, 200), and the speed there is the mean of 100 and 50.
    EXPECT_EQ(RealByName("path_get_length", {p}), 500);
    EXPECT_EQ(RealByName("path_get_x", {p, 0.5}), 150);
    EXPECT_EQ(RealByName("path_get_y", {p, 0.5}), 200);
    EXPECT_EQ(RealByName("path_get_speed", {p, 0.5}), 75);
    // Half of the length is 250, and the speed of 75 there counts as the factor 0.75, giving about
    // 333.33. The division is not exact in binary, hence the tolerance.
    EXPECT_NEAR(RealByName("path_get_time", {p, 0.5}), 0.5 * 500 / 0.75, 1e-3);
    // A point past the end answers defaults instead of an error: 0 for a coordinate but 1 for the
    // speed.
    EXPECT_EQ(RealByName("path_get_point_x", {p, 99}), 0);
    EXPECT_EQ(RealByName("path_get_point_speed", {p, 99}), 1);
    EXPECT_EQ(RealByName("path_get_point_speed", {p, 1}), 50);
    // Precision is limited to 0..8, so 12 is stored as 8 and -1 as 0.
    CallByName("path_set_precision", {p, 12});
    EXPECT_EQ(RealByName("path_get_precision", {p}), 8);
    CallByName("path_set_precision", {p, -1});
    EXPECT_EQ(RealByName("path_get_precision", {p}), 0);
    CallByName("path_insert_point", {p, 2, 0, 400, 100});   // the count appends
    CallByName("path_insert_point", {p, 4, 9, 9, 100});     // past it: nothing
    // Two points plus the one inserted at index 2; the insert at 4 lies beyond the count of 3 and
    // adds none.
    EXPECT_EQ(RealByName("path_get_number", {p}), 3);
    EXPECT_EQ(RealByName("path_get_point_y", {p, 2}), 400);
    // For a missing path the length is -1, which no real path can have, but the closed flag reads
    // as a plain 0.
    EXPECT_EQ(RealByName("path_get_length", {p + 1}), -1);
    EXPECT_EQ(RealByName("path_get_closed", {p + 1}), 0);
    EXPECT_EQ(TextByName("path_get_name", {p}), "__newpath0");

    ErrorCapture errors;
    EXPECT_EQ(RealByName("path_duplicate", {p + 1}), 0);  // 0, not -1
    EXPECT_TRUE(errors.Says("Trying to duplicate non-existing path.")) << errors.Report();
    errors.Reset();
    CallByName("path_append", {p, p + 1});
    EXPECT_TRUE(errors.Says("Appending a non-existing path.")) << errors.Report();
    // The failed append must leave the destination's points as they were.
    EXPECT_EQ(RealByName("path_get_number", {p}), 3);
    errors.Reset();
    CallByName("path_append", {p + 1, p});
    EXPECT_TRUE(errors.Says("Appending to non-existing path.")) << errors.Report();
    errors.Reset();
    // The path exists, so it is the assignment to itself that is refused and reported.
    CallByName("path_assign", {p, p});
    EXPECT_TRUE(errors.Says("Error assigning a path.")) << errors.Report();
    errors.Reset();
    EXPECT_EQ(RealByName("path_delete", {p + 1}), 0);
    EXPECT_TRUE(errors.Says("Trying to delete non-existing path.")) << errors.Report();
    EXPECT_EQ(RealByName("path_delete", {p}), 1);
    EXPECT_EQ(RealByName("path_exists", {p}), 0);
    Path_Init();
}

}  // namespace
