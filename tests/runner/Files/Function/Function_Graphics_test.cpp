// The colour, blend, shape, display and window built-ins of the Graphic
// family through the registry: both tables in order, the colour maths, the
// state they set, the shapes' argument rules, pixels read back from the
// recording device, and the window and display switches without a window.

#include "Files/Function/Function_Graphics.h"

#include "../Code/ErrorCapture.h"
#include "../Graphics/DrawRecording.h"
#include "BuiltinByName.h"
#include "Files/Code/Code_Array.h"
#include "Files/Graphics/Draw_Settings.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Run/Run_Main.h"
#include "Platform/Switches.h"

namespace {

// Runs the built-ins by name against the recording device of DrawRecordingTest, with the headless
// switch on. Window state and the pending display reset are globals, so SetUp clears them for each
// test. TearDown clears the pending reset and gives the switch its former value before the base
// class takes down its own part.
class GraphicsBuiltinTest : public DrawRecordingTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("draw_set_colour", Function_Graphics_Register); }
    void SetUp() override {
        DrawRecordingTest::SetUp();
        // Kept before the switch is forced on, so TearDown can restore whatever the test program
        // was started with.
        headless_ = g_isHeadless;
        g_isHeadless = true;  // no window, no display queries
        GR_Window_ResetState();
        g_PendingDisplayReset = 0;
    }
    void TearDown() override {
        g_PendingDisplayReset = 0;
        g_isHeadless = headless_;
        DrawRecordingTest::TearDown();
    }
    bool headless_ = false;
};

// Names with their argument counts, in registration order. Where a name exists in both spellings,
// the two are separate neighbouring entries with the same count, so a change to one needs the same
// change to the other.
const std::vector<std::pair<const char*, int32_t>> kColourTable = {
    {"draw_set_colour", 1}, {"draw_set_color", 1}, {"draw_set_alpha", 1}, {"draw_get_colour", 0},
    {"draw_get_color", 0}, {"draw_get_alpha", 0}, {"make_colour_rgb", 3}, {"make_color_rgb", 3},
    {"make_colour", 3}, {"make_color", 3}, {"make_colour_hsv", 3}, {"make_color_hsv", 3},
    {"colour_get_red", 1}, {"color_get_red", 1}, {"colour_get_green", 1}, {"color_get_green", 1},
    {"colour_get_blue", 1}, {"color_get_blue", 1}, {"colour_get_hue", 1}, {"color_get_hue", 1},
    {"colour_get_saturation", 1}, {"color_get_saturation", 1}, {"colour_get_value", 1}, {"color_get_value", 1},
    {"merge_colour", 3}, {"merge_color", 3}, {"draw_set_blend_mode", 1}, {"draw_set_blend_mode_ext", 2},
    {"draw_set_colour_write_enable", 4}, {"draw_set_color_write_enable", 4}, {"draw_set_alpha_test", 1},
    {"draw_set_alpha_test_ref_value", 1}, {"draw_get_alpha_test", 0}, {"draw_get_alpha_test_ref_value", 0},
    {"draw_set_circle_precision", 1}, {"draw_enable_drawevent", 1}, {"draw_enable_swf_aa", 1},
    {"draw_set_swf_aa_level", 1}, {"draw_get_swf_aa_level", 0}, {"shader_enable_corner_id", 1},
    {"draw_clear", 1}, {"draw_clear_alpha", 2}, {"draw_getpixel_ext", 2}, {"draw_getpixel", 2},
    {"draw_point", 2}, {"draw_point_colour", 3}, {"draw_point_color", 3}, {"draw_line", 4},
    {"draw_line_colour", 6}, {"draw_line_color", 6}, {"draw_line_width", 5}, {"draw_line_width_colour", 7},
    {"draw_line_width_color", 7}, {"draw_rectangle", 5}, {"draw_rectangle_colour", 9},
    {"draw_rectangle_color", 9}, {"draw_roundrect", 5}, {"draw_roundrect_ext", 7}, {"draw_roundrect_colour", 7},
    {"draw_roundrect_color", 7}, {"draw_roundrect_colour_ext", 9}, {"draw_roundrect_color_ext", 9},
    {"draw_triangle", 7}, {"draw_triangle_colour", 10}, {"draw_triangle_color", 10}, {"draw_circle", 4},
    {"draw_circle_colour", 6}, {"draw_circle_color", 6}, {"draw_ellipse", 5}, {"draw_ellipse_colour", 7},
    {"draw_ellipse_color", 7}, {"draw_arrow", 5}, {"draw_button", 5}, {"draw_healthbar", 11}, {"draw_path", 4},
    {"draw_primitive_begin", 1}, {"draw_primitive_begin_texture", 2}, {"draw_primitive_end", 0},
    {"draw_vertex", 2}, {"draw_vertex_colour", 4}, {"draw_vertex_color", 4}, {"draw_vertex_texture", 4},
    {"draw_vertex_texture_colour", 6}, {"draw_vertex_texture_color", 6},
    // the display, window and screen table follows at once
    {"display_get_width", 0}, {"display_get_height", 0}, {"display_get_colordepth", 0},
    {"display_get_frequency", 0}, {"display_get_orientation", 0}, {"display_set_size", 2},
    {"display_set_colordepth", 1}, {"display_set_frequency", 1}, {"display_set_all", 4}, {"display_test_all", 4},
    {"display_reset", 2}, {"display_mouse_get_x", 0}, {"display_mouse_get_y", 0}, {"display_mouse_set", 2},
    {"display_get_windows_vertex_buffer_method", 0}, {"display_set_windows_vertex_buffer_method", 1},
    {"display_get_windows_alternate_sync", 0}, {"display_set_windows_alternate_sync", 1},
    {"window_set_caption", 1}, {"window_get_caption", 0}, {"window_set_cursor", 1}, {"window_get_cursor", 0},
    {"window_set_colour", 1}, {"window_set_color", 1}, {"window_get_colour", 0}, {"window_get_color", 0},
    {"window_set_fullscreen", 1}, {"window_get_fullscreen", 0}, {"window_get_visible", 0},
    {"window_set_position", 2}, {"window_set_size", 2}, {"window_set_rectangle", 4}, {"window_center", 0},
    {"window_get_x", 0}, {"window_get_y", 0}, {"window_get_width", 0}, {"window_get_height", 0},
    {"window_set_min_width", 1}, {"window_set_max_width", 1}, {"window_set_min_height", 1},
    {"window_set_max_height", 1}, {"window_get_visible_rects", 4}, {"window_mouse_get_x", 0},
    {"window_mouse_get_y", 0}, {"window_mouse_set", 2}, {"window_view_mouse_get_x", 1},
    {"window_view_mouse_get_y", 1}, {"window_views_mouse_get_x", 0}, {"window_views_mouse_get_y", 0},
    {"window_set_visible", 1}, {"window_set_showborder", 1}, {"window_set_showicons", 1},
    {"window_set_stayontop", 1}, {"window_set_sizeable", 1}, {"window_get_showborder", 0},
    {"window_get_showicons", 0}, {"window_get_stayontop", 0}, {"window_get_sizeable", 0}, {"window_default", 0},
    {"window_view_mouse_set", 3}, {"window_views_mouse_set", 2}, {"screen_save", 1}, {"screen_save_part", 5},
};

TEST_F(GraphicsBuiltinTest, TheColourAndDisplayTablesOpenTheFamilyInOrder) {
    ExpectRegisteredInOrder(kColourTable);
}

TEST_F(GraphicsBuiltinTest, ColourMathsFollowTheScriptRules) {
    // Script colours keep red in the lowest byte, then green, then blue, so make_color(1, 2, 3) is
    // 0x030201.
    struct Case {
        const char* name;
        std::vector<Val> args;
        double want;
    };
    // The first case shows that parts are simply added up: 255 + 0 * 256 + 256 * 65536 is
    // 0x10000FF, one bit above the 24 of a colour. The getters go the other way: blue is bits 16
    // to 23, so 0x12345678 gives 0x34 and its top byte plays no part. Hue, saturation and value
    // run to 255, not to 360 or 100. Value is the largest part: 0x80 of 0x204080.
    const Case cases[] = {
        {"make_colour_rgb", {255, 0, 256}, 0x10000FF},  // neither clamped nor masked
        {"make_color", {1, 2, 3}, 0x030201},
        {"make_colour_hsv", {0, 0, 255}, 0xFFFFFF},
        {"make_colour_hsv", {0, 255, 255}, 0x0000FF},
        {"make_color_hsv", {256, 255, 255}, 0x0000FF},  // hue 256 is hue 0
        {"make_colour_hsv", {85, 255, 255}, 0x00FF00},  // a third of the turn: green
        {"make_colour_hsv", {0, 511, 127}, 0x00007F},   // saturation 511 is 255
        {"colour_get_red", {-1}, -1},                   // the remainder keeps the dividend's sign
        {"color_get_green", {0x123456}, 0x34},
        {"colour_get_blue", {0x12345678}, 0x34},
        {"colour_get_hue", {0x00FF00}, 85},
        {"colour_get_saturation", {0x808080}, 0},
        {"color_get_value", {0x204080}, 0x80},
        {"merge_colour", {0x000000, 0xFFFFFF, 0.5}, 0x808080},  // 127.5 rounds to 128
        {"merge_color", {0x000010, 0x000020, 2}, 0x000030},     // amount not clamped
        {"merge_colour", {0x000000, 0x0000FF, 2}, 0x0000FE},    // 510 keeps its low 8 bits
        {"merge_colour", {0x000000, 0x0000FF, 1e30}, 0},        // beyond any integer: no bits
    };
    for (const Case& c : cases) EXPECT_EQ(RealByName(c.name, c.args), c.want) << c.name;
    // The direct C++ entry gives the same unclamped result as the built-in.
    EXPECT_EQ(Graphics_MakeColourRGB(255, 0, 256), 0x10000FF);
}

TEST_F(GraphicsBuiltinTest, DrawingStateReadsBackAsSet) {
    // Alpha is kept as a byte: 0.3 * 255 is 76.5, stored as 76, so it reads back as 76 / 255 and
    // not as 0.3. It is set before the colour to show that a new colour leaves the alpha in place.
    CallByName("draw_set_alpha", {0.3});
    CallByName("draw_set_colour", {0x123456});
    EXPECT_EQ(RealByName("draw_get_colour"), 0x123456);
    EXPECT_DOUBLE_EQ(RealByName("draw_get_alpha"), 76 / 255.0);
    // Above 1 the alpha is held at 1, so it reads back exactly.
    CallByName("draw_set_alpha", {1.5});
    EXPECT_EQ(RealByName("draw_get_alpha"), 1);

    CallByName("draw_set_alpha_test", {1});
    CallByName("draw_set_alpha_test_ref_value", {40});
    EXPECT_EQ(RealByName("draw_get_alpha_test"), 1);
    EXPECT_EQ(RealByName("draw_get_alpha_test_ref_value"), 40);
    CallByName("draw_set_blend_mode", {1});  // add: source alpha, one
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_SrcBlend), 5);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_DestBlend), 2);
    // The extended form hands its two factors to the render state as given, while the plain mode
    // above is translated into a pair.
    CallByName("draw_set_blend_mode_ext", {3, 9});
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_SrcBlend), 3);
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_DestBlend), 9);
    // The four flags become one mask with red as 1, green as 2, blue as 4 and alpha as 8; red and
    // blue give 5.
    CallByName("draw_set_color_write_enable", {1, 0, 1, 0});
    EXPECT_EQ(RenderStateCache::GetRenderState(kRS_ColourWriteEnable), 5);

    // Not stored as given: 30 comes back as 28, the next lower multiple of four.
    CallByName("draw_set_circle_precision", {30});
    EXPECT_EQ(Draw_GetCirclePrecision(), 28);
    // The level is held between 0 and 1, checked here from both sides.
    CallByName("draw_set_swf_aa_level", {1.5});
    EXPECT_EQ(RealByName("draw_get_swf_aa_level"), 1);
    CallByName("draw_set_swf_aa_level", {-0.5});
    EXPECT_EQ(RealByName("draw_get_swf_aa_level"), 0);
    // Puts the global settings that the level calls changed back to their defaults.
    g_DrawVectorSpriteAA = DrawVectorSpriteAA{};
    CallByName("draw_enable_drawevent", {0});
    EXPECT_FALSE(g_DrawEnabled);
    // Also leaves drawing switched on for the tests that follow.
    CallByName("draw_enable_drawevent", {1});
    EXPECT_TRUE(g_DrawEnabled);
}

TEST_F(GraphicsBuiltinTest, OutlineFlagsReadAsRealsOrAsBoolsAsEachShapeSays) {
    struct Case {
        const char* name;
        std::vector<Val> args;
        // An outline comes out as a line strip and a filled shape as triangles, so the kind alone
        // tells how the flag was read.
        int32_t kind;  // of the first draw call
    };
    // As a bool, 0.3 counts as false and 0.6 as true; as a real, 0.3 is already an outline. The
    // value 0.3 is therefore the one that separates the two readings, and draw_roundrect and its
    // extended form differ on it.
    const Case cases[] = {
        {"draw_rectangle", {0, 0, 5, 5, 0.3}, GRPT_TRIANGLELIST},          // bool: 0.3 is false
        {"draw_triangle", {0, 0, 5, 0, 0, 5, 0.3}, GRPT_LINESTRIP},         // real: 0.3 is an outline
        {"draw_roundrect_ext", {0, 0, 20, 20, 4, 4, 0.3}, GRPT_LINESTRIP},  // real
        {"draw_roundrect", {0, 0, 20, 20, 0.3}, GRPT_TRIANGLEFAN},          // bool
        {"draw_circle", {5, 5, 3, 0.6}, GRPT_LINESTRIP},
        {"draw_ellipse_color", {0, 0, 9, 9, 0, 0, 0.3}, GRPT_TRIANGLELIST},
    };
    for (const Case& c : cases) {
        CallByName(c.name, c.args);
        // Reading the list also empties it, so each round sees only its own shape and the check
        // after the loop starts from nothing.
        const std::vector<DrawCall> draws = Draws();
        // Stops here on an empty list, as the next line reads its first element.
        ASSERT_FALSE(draws.empty()) << c.name;
        EXPECT_EQ(draws[0].kind, c.kind) << c.name;
    }
    // Too few arguments draw nothing.
    CallByName("draw_rectangle", {0, 0, 5, 5});
    // draw_rectangle needs five arguments and got four: without the outline flag it is skipped,
    // not drawn with a default.
    EXPECT_TRUE(Draws().empty());
}

TEST_F(GraphicsBuiltinTest, HealthBarsTakeTheMidColourHalfWayBetweenMinAndMax) {
    // The amount 50 falls on the middle colour, the mix of red (0x0000FF) and green (0x00FF00):
    // 127.5 rounds up to 0x80 in both parts. The zeros at the end leave out the background and the
    // border, so exactly one draw is expected.
    CallByName("draw_healthbar", {0, 0, 99, 9, 50, 0, 0x0000FF, 0x00FF00, 0, 0, 0});
    EXPECT_EQ(OneDraw().v[0].colour, 0xFF808000u);  // 0x008080 as a vertex colour
}

TEST_F(GraphicsBuiltinTest, PixelsReadBackFromTheTargetAsScriptColours) {
    // The sizes are filled in by hand because no window exists to supply them. They also set the
    // limits checked at the end: valid columns are 0 to 639.
    g_GRDisplay.sceneDepth = 1;
    g_GRDisplay.backBufferWidth = 640;
    g_GRDisplay.backBufferHeight = 480;
    g_GRTransform.screenWidth = 640;
    g_GRTransform.screenHeight = 480;
    GR_SetViewport(0, 0, 640, 480);
    CallByName("draw_clear", {0xFFFFFF});
    EXPECT_EQ(RealByName("draw_getpixel", {3, 3}), 0xFFFFFF);
    // The extended form keeps alpha in the top byte. Opaque white is 0xFFFFFFFF, and the result
    // must be the positive 4294967295 and not -1.
    EXPECT_EQ(RealByName("draw_getpixel_ext", {3, 3}), 4294967295.0);
    CallByName("draw_clear_alpha", {0x123456, 0.5});
    EXPECT_EQ(RealByName("draw_getpixel", {3, 3}), 0x123456);
    // Alpha 0.5 becomes 127.5 and is cut to 127, hence 0x7F in the top byte; the plain form above
    // leaves that byte out.
    EXPECT_EQ(RealByName("draw_getpixel_ext", {3, 3}), 0x7F123456);
    EXPECT_EQ(RealByName("draw_getpixel", {-1, 3}), 0);  // outside: nothing, not the edge pixel
    EXPECT_EQ(RealByName("draw_getpixel", {640, 3}), 0);
}

TEST_F(GraphicsBuiltinTest, PathsAndPrimitivesThroughTheirBuiltins) {
    {
        // In a block of its own, so this capture has ended before the one at the end of the test
        // begins.
        ErrorCapture errors;
        CallByName("draw_path", {12345, 0, 0, 1});
        EXPECT_TRUE(errors.Says("Trying to drawn non-existing path.")) << errors.Report();
    }
    // Starts from an empty path list; the second call further down drops the path again.
    Path_Init();
    const int32_t id = Path_Add();
    // Left open, the path has the single segment from (10, 10) to (30, 10), which is drawn as the
    // six vertices checked below.
    Path_Get(id)->SetClosed(false);
    Path_Get(id)->AddPoint(10, 10, 100);
    Path_Get(id)->AddPoint(30, 10, 100);
    CallByName("draw_path", {id, 100, 200, 0});  // relative: starts at (100, 200)
    DrawCall call = OneDraw();
    ASSERT_EQ(call.v.size(), 6u);
    EXPECT_EQ(call.v[0].x, 100.0f);
    EXPECT_EQ(call.v[0].y, 200.0f);
    // In absolute mode the position (100, 200) is passed but has no effect.
    CallByName("draw_path", {id, 100, 200, 1});  // absolute: its own coordinates
    call = OneDraw();
    EXPECT_EQ(call.v[0].x, 10.0f);
    EXPECT_EQ(call.v[5].x, 30.0f);
    Path_Init();

    // A primitive is built between begin and end, and nothing is drawn until the end. The three
    // vertices use three forms: the first takes the current colour, here opaque black, while the
    // others bring their own colour and alpha.
    CallByName("draw_primitive_begin", {GRPT_LINESTRIP});
    CallByName("draw_vertex", {1, 2});
    CallByName("draw_vertex_colour", {3, 4, 0x0000FF, 1});
    CallByName("draw_vertex_texture_color", {5, 6, 0.5, 0.5, 0x00FF00, 0});
    CallByName("draw_primitive_end");
    call = OneDraw();
    ExpectPositions(call, GRPT_LINESTRIP, {{1, 2}, {3, 4}, {5, 6}}, "strip");
    // Vertex colours hold alpha, red, green, blue from the top, so the script's red 0x0000FF
    // becomes 0xFFFF0000, and the green with alpha 0 becomes 0x0000FF00.
    EXPECT_EQ(Colours(call), (std::vector<uint32_t>{0xFF000000u, 0xFFFF0000u, 0x0000FF00u}));
    ErrorCapture errors;
    // The texture is checked when the primitive begins, so the error comes before a vertex is
    // given.
    CallByName("draw_primitive_begin_texture", {GRPT_TRIANGLELIST, 100});
    EXPECT_TRUE(errors.Says("Illegal texture supplied."));
}

TEST_F(GraphicsBuiltinTest, WindowAndDisplaySwitchesWithoutAWindow) {
    CallByName("window_set_colour", {0x123456});
    EXPECT_EQ(RealByName("window_get_color"), 0x123456);
    CallByName("window_set_caption", {"Tessarin"});
    EXPECT_EQ(TextByName("window_get_caption"), "Tessarin");
    // A null caption is taken as an empty one.
    Graphics_WindowSetCaption(nullptr);
    EXPECT_EQ(TextByName("window_get_caption"), "");

    // One zero side is enough to drop the whole call: the valid height is not used, no size is
    // left pending and no reset is asked for.
    CallByName("window_set_size", {0, 480});  // ignored
    EXPECT_EQ(g_GRDisplay.pendingWidth, kNoPendingSize);
    EXPECT_EQ(g_PendingDisplayReset, 0);

    // A multisample count of 3 is replaced by 0, while 8 further down is kept. The second argument
    // is vertical sync, and the device is marked for a reset.
    CallByName("display_reset", {3, 0});
    EXPECT_EQ(g_GRDisplay.multisample, 0);
    EXPECT_FALSE(g_GRDisplay.vsync);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetNow);
    CallByName("display_reset", {8, 1});
    EXPECT_EQ(g_GRDisplay.multisample, 8);
    EXPECT_TRUE(g_GRDisplay.vsync);

    // Each switch is turned on first, so the zeros read below come from the missing window and not
    // from switches nobody set.
    for (const char* name : {"window_set_visible", "window_set_showborder", "window_set_showicons",
                             "window_set_stayontop", "window_set_sizeable"})
        CallByName(name, {1});
    for (const char* name : {"window_get_showborder", "window_get_showicons", "window_get_stayontop",
                             "window_get_sizeable", "window_get_visible", "display_get_orientation"})
        EXPECT_EQ(RealByName(name), 0) << name;

    // The setter's result is 0 even when the value is taken; only the getter shows what was
    // stored.
    EXPECT_EQ(RealByName("display_set_windows_vertex_buffer_method", {2}), 0);
    EXPECT_EQ(RealByName("display_get_windows_vertex_buffer_method"), 2);
    CallByName("display_set_windows_vertex_buffer_method", {5});  // changes nothing
    EXPECT_EQ(RealByName("display_get_windows_vertex_buffer_method"), 2);
    // The method is global, so it goes back to 0 for later tests.
    CallByName("display_set_windows_vertex_buffer_method", {0});

    // Cleared because display_reset has already set it; otherwise the check below would pass
    // without the call doing anything.
    g_PendingDisplayReset = 0;
    CallByName("display_set_windows_alternate_sync", {1});
    EXPECT_EQ(RealByName("display_get_windows_alternate_sync"), 1);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetNow);
    // Set directly and not through the built-in, which would mark the device for a reset again.
    g_GRDisplay.alternateSync = false;

    // No window: a display change is refused, and the device is still marked for reset.
    g_PendingDisplayReset = 0;
    EXPECT_EQ(RealByName("display_set_size", {800, 600}), 0);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetNow);

    // No display: an empty array.
    Val rects = CallByName("window_get_visible_rects", {0, 0, 10, 10});
    ASSERT_EQ(rects.v.kind, VALUE_ARRAY);
    Val element;
    // Failing at index 0 means the array has no elements, while the kind above shows that it is
    // still an array and not undefined.
    EXPECT_FALSE(ScriptValue_GetArrayElement(element.get(), rects.get(), 0));
}

}  // namespace
