// mp_grid_draw on the OpenGL back end under a real display: forbidden cells
// read back red, free ones green (0x008000), and nothing outside the grid.

#include <gtest/gtest.h>

#include "../Function/BuiltinByName.h"
#include "../Graphics_API/DisplayTestEnvironment.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Motion/Motion_GridTable.h"
#include "Linux/MessageBoxM.h"

namespace {

// Calls the drawing functions by their script names and judges the result only by pixels read
// back. The suite registers the two function groups once; each test then opens a 64 by 48 session,
// sets a view in which one unit is one pixel, draws, and samples cells and the area around them.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF008000u, kBlack = 0xFF000000u;  // as read back

class GridDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterOnce("mp_grid_draw", Function_Game_Register);
        RegisterOnce("draw_clear", Function_Graphics_Register);
    }
    void SetUp() override {
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(session_.Open(kWidth, kHeight));
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        Draw_ResetColour();
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, where no session was opened, so the display
        // check is repeated here.
        if (!Platform_HasDisplay()) return;
        session_.Close();
        MotionGrid_FreeAll();
    }
    DisplayTestTextures session_;
};

TEST_F(GridDisplayTest, ForbiddenCellsDrawRedAndFreeCellsGreen) {
    CallByName("draw_clear", {0x000000});
    const double id = RealByName("mp_grid_create", {2, 4, 4, 3, 10, 10});  // 2..42 x 4..34
    CallByName("mp_grid_add_cell", {id, 1, 0});
    CallByName("mp_grid_add_cell", {id, 3, 2});
    CallByName("mp_grid_draw", {id});
    for (int32_t cx = 0; cx < 4; ++cx) {
        for (int32_t cy = 0; cy < 3; ++cy) {
            const bool forbidden = (cx == 1 && cy == 0) || (cx == 3 && cy == 2);
            // Cell (3, 2) is sampled at (37, 29) and (32, 24): centre and first pixel, so a fill
            // that starts one pixel late shows up.
            EXPECT_EQ(DisplayTest_Pixel(2 + cx * 10 + 5, 4 + cy * 10 + 5), forbidden ? kRed : kGreen) << cx << "," << cy;
            EXPECT_EQ(DisplayTest_Pixel(2 + cx * 10, 4 + cy * 10), forbidden ? kRed : kGreen) << "top-left pixel";
        }
    }
    // The first two samples lie one pixel outside the edges at x = 2 and y = 4.
    EXPECT_EQ(DisplayTest_Pixel(1, 10), kBlack) << "left of the grid";
    EXPECT_EQ(DisplayTest_Pixel(20, 3), kBlack) << "above the grid";
    EXPECT_EQ(DisplayTest_Pixel(50, 40), kBlack) << "beyond its last cell";
}

}  // namespace
