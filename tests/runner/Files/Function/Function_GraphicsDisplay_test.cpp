// Drawing built-ins on the OpenGL back end under a real display: shapes land
// on the pixels their coordinates name, draw_getpixel reads them back, and
// screen_save and screen_save_part write PNG files that decode to them.

#include <vector>

#include "../Graphics_API/DisplayTestEnvironment.h"
#include "../IO/SaveAreaFixture.h"
#include "BuiltinByName.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics_API/Graphics_Png.h"
#include "Files/Run/Run_Main.h"
#include "Linux/MessageBoxM.h"

namespace {

// Draws through the script built-ins, called by name, on a real 64 by 48 OpenGL display, then
// checks the result with draw_getpixel or by decoding the PNG files written to the save area. The
// fixture opens the display session before it sets the projection and draw colour, and skips the
// tests where there is no display. Script colours keep red in the low byte (0xBBGGRR) while
// decoded files are 0xAARRGGBB, so expected values swap red and blue between the two. Blend, mask
// and pending-reset state outlasts a call, so the tests put it back as they go.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

class GraphicsDisplayBuiltinTest : public SaveAreaTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("draw_set_colour", Function_Graphics_Register); }
    void SetUp() override {
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        SaveAreaTest::SetUp();
        ASSERT_TRUE(session_.Open(kWidth, kHeight));
        // One unit per pixel from (0, 0) lets the tests use script coordinates directly as pixel
        // indices.
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        Draw_ResetColour();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp skipped, and in that case neither the save area
        // nor the session was set up.
        if (!Platform_HasDisplay()) return;
        session_.Close();
        Draw_ResetColour();
        SaveAreaTest::TearDown();
    }
    double Pixel(int32_t x, int32_t y) { return RealByName("draw_getpixel", {x, y}); }

    // The decoded pixels of a PNG in the save area (0xAARRGGBB), with its size.
    std::vector<uint32_t> Decoded(const std::string& name, int32_t* width, int32_t* height) {
        const std::string bytes = ReadText(save + "/" + name);
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(Image_Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pixels, width, height))
            << name;
        return pixels;
    }

    DisplayTestTextures session_;
};

TEST_F(GraphicsDisplayBuiltinTest, ShapesCoverThePixelsTheyNameAndReadBack) {
    CallByName("draw_clear", {0x000000});
    CallByName("draw_set_colour", {0x0000FF});
    CallByName("draw_rectangle", {10, 10, 19, 14, 0});  // pixels 10..19 x 10..14
    // Both corners count as inside, so 10..19 is ten columns; the pixels just past the right,
    // bottom and left edges must stay black.
    EXPECT_EQ(Pixel(10, 10), 0x0000FF);
    EXPECT_EQ(Pixel(19, 14), 0x0000FF);
    EXPECT_EQ(Pixel(20, 10), 0);
    EXPECT_EQ(Pixel(10, 15), 0);
    EXPECT_EQ(Pixel(9, 12), 0);
    EXPECT_EQ(RealByName("draw_getpixel_ext", {12, 12}), 4278190335.0);  // 0xFF0000FF

    CallByName("draw_set_colour", {0x00FF00});
    CallByName("draw_rectangle", {30, 20, 40, 30, 1});  // an outline keeps its corner pixels
    for (auto [x, y] : {std::pair{30, 20}, {40, 20}, {40, 30}, {30, 30}, {35, 20}, {30, 25}})
        EXPECT_EQ(Pixel(x, y), 0x00FF00) << x << ", " << y;
    // The centre stays black, which tells the outline from a filled rectangle.
    EXPECT_EQ(Pixel(35, 25), 0);

    CallByName("draw_set_colour", {0xFF0000});
    CallByName("draw_point", {50, 5});
    EXPECT_EQ(Pixel(50, 5), 0xFF0000);
    EXPECT_EQ(Pixel(51, 5), 0);
    CallByName("draw_line", {5, 40, 15, 40});
    EXPECT_EQ(Pixel(5, 40), 0xFF0000);
    EXPECT_EQ(Pixel(10, 40), 0xFF0000);
    // The rows directly above and below stay black, so the line is one pixel thick.
    EXPECT_EQ(Pixel(10, 39), 0);
    EXPECT_EQ(Pixel(10, 41), 0);
}

TEST_F(GraphicsDisplayBuiltinTest, BlendModesAlphaTestAndColourMaskReachThePixels) {
    auto channel = [this](int32_t x, int32_t y, int32_t shift) {
        // The built-in returns a real, so it is made an integer before shifting: shift 0 gives
        // red, 8 green and 16 blue.
        return (static_cast<uint32_t>(Pixel(x, y)) >> shift) & 0xFF;
    };
    CallByName("draw_clear", {0x404040});
    CallByName("draw_set_colour", {0x202020});
    CallByName("draw_set_blend_mode", {1});  // add
    CallByName("draw_rectangle", {0, 0, 9, 9, 0});
    // Per channel 0x40 + 0x20 = 0x60.
    EXPECT_EQ(Pixel(5, 5), 0x606060);
    CallByName("draw_set_blend_mode", {3});  // subtract: destination x (1 - source)
    CallByName("draw_rectangle", {10, 0, 19, 9, 0});
    EXPECT_NEAR(channel(15, 5, 0), 56, 1);  // 64 x 223 / 255
    // Back to mode 0, or the alpha checks below would still subtract.
    CallByName("draw_set_blend_mode", {0});

    // Alpha test against 128 (passing when greater): alpha 0.4 (102) is discarded, 0.8 (204) drawn.
    CallByName("draw_clear", {0x000000});
    CallByName("draw_set_colour", {0xFFFFFF});
    CallByName("draw_set_alpha_test", {1});
    CallByName("draw_set_alpha_test_ref_value", {128});
    CallByName("draw_set_alpha", {0.4});
    CallByName("draw_rectangle", {0, 0, 9, 9, 0});
    EXPECT_EQ(Pixel(5, 5), 0);
    CallByName("draw_set_alpha", {0.8});
    CallByName("draw_rectangle", {10, 0, 19, 9, 0});
    // White at alpha 0.8 over black gives 255 x 0.8 = 204 in each channel; the tolerance of 1
    // allows for rounding.
    EXPECT_NEAR(channel(15, 5, 8), 204, 1);
    CallByName("draw_set_alpha_test", {0});
    // Full alpha again, or the red written below would come out near 204 instead of 255.
    CallByName("draw_set_alpha", {1});

    // Only red is written.
    CallByName("draw_set_colour_write_enable", {1, 0, 0, 1});
    CallByName("draw_rectangle", {20, 0, 29, 9, 0});
    EXPECT_EQ(Pixel(25, 5), 0x0000FF);
    CallByName("draw_set_colour_write_enable", {1, 1, 1, 1});
}

TEST_F(GraphicsDisplayBuiltinTest, DisplayModesAreTestedAndTakenForFullScreen) {
    // The flag is a global, so it is cleared before each step whose effect on it is checked.
    g_PendingDisplayReset = 0;
    const int32_t width = static_cast<int32_t>(RealByName("display_get_width"));
    const int32_t height = static_cast<int32_t>(RealByName("display_get_height"));
    const int32_t depth = static_cast<int32_t>(RealByName("display_get_colordepth"));
    EXPECT_EQ(RealByName("display_test_all", {width, height, 0, depth}), 1);
    // A depth of 0 is accepted as well as the display's own depth.
    EXPECT_EQ(RealByName("display_test_all", {width, height, 0, 0}), 1);
    // One pixel wider than the current mode and 77 high stands for a size no display offers.
    EXPECT_EQ(RealByName("display_test_all", {width + 1, 77, 0, 0}), 0);
    EXPECT_EQ(g_PendingDisplayReset, 0);  // a test changes nothing
    EXPECT_EQ(RealByName("display_set_size", {width, height}), 1);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetNow);
    // Without this, the value left by display_set_size would satisfy the check after the refused
    // display_set_all.
    g_PendingDisplayReset = 0;
    EXPECT_EQ(RealByName("display_set_all", {width + 1, 77, 0, 0}), 0);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetNow);  // reset either way
    g_PendingDisplayReset = 0;
}

TEST_F(GraphicsDisplayBuiltinTest, ScreenSavesDecodeToTheDrawnPixels) {
    CallByName("draw_clear_alpha", {0x102030, 0});  // transparent: the file is opaque all the same
    CallByName("draw_set_colour", {0x0000FF});
    CallByName("draw_rectangle", {10, 10, 19, 14, 0});
    CallByName("screen_save", {"shot.png"});
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> shot = Decoded("shot.png", &width, &height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    // Fatal checks, since the loop below indexes the vector by these sizes.
    ASSERT_EQ(shot.size(), static_cast<size_t>(kWidth * kHeight));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 14;
            // Rows run from the top, kWidth pixels each. Script 0x102030 is blue 0x10, green 0x20,
            // red 0x30, hence 0xFF302010 in the file.
            ASSERT_EQ(shot[y * kWidth + x], inside ? 0xFFFF0000u : 0xFF302010u) << x << ", " << y;
        }

    // x = -10 with width 40: the 30 columns from 0; the bottom edge cuts the height.
    CallByName("screen_save_part", {"part.png", -10, 10, 40, 100});
    const std::vector<uint32_t> part = Decoded("part.png", &width, &height);
    ASSERT_EQ(width, 30);
    // Rows 10..47 remain of the 100 asked for, so 38.
    ASSERT_EQ(height, kHeight - 10);
    EXPECT_EQ(part[0 * 30 + 10], 0xFFFF0000u);  // screen (10, 10)
    EXPECT_EQ(part[4 * 30 + 19], 0xFFFF0000u);  // screen (19, 14)
    // Row 5 of the part is screen row 15, the first one below the rectangle.
    EXPECT_EQ(part[5 * 30 + 19], 0xFF302010u);

    // Nothing left: no file.
    CallByName("screen_save_part", {"none.png", -50, 0, 40, 10});
    // Columns -50..-11 lie wholly left of the screen.
    EXPECT_EQ(ReadText(save + "/none.png"), "<missing>");
}

}  // namespace
