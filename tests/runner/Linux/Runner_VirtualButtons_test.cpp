// Virtual buttons through the runner's real start-up, under a display
// (Xvfb with Mesa's software renderer in CI), in this process: a game of two
// rooms whose "options.ini" holds a key button and a mouse button. A click
// inside a button presses what it names; with the room letterboxed and the
// GUI layer twice the letterbox's size, a shown button is drawn white where
// a click hits it; a room change deletes every button.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../Files/Function/BuiltinByName.h"
#include "../Files/Graphics_API/XWindowSize.h"
#include "InProcessRunner.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Variable/Variable_RunState.h"

namespace {

constexpr double kVkSpace = 32;
constexpr double kMbRight = 2;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Button 0 is the space key, button 1 the right mouse button (handles 1 and 2).
constexpr const char* kOptionsIni =
    "[IO_VIRTUAL_BUTTONS]\n"
    "NUM_BUTTONS=2\n"
    "[IO_BUTTON_0]\n"
    "X=200\nY=100\nW=200\nH=100\nKEY=VK_SPACE\n"
    "[IO_BUTTON_1]\n"
    "X=0\nY=300\nW=100\nH=100\nBUTTON=MB_RIGHT\n";

void Frame() { InProcessRunner_Frame(); }

// A left click held for one frame at window pixels (x, y), then let go.
void ClickFrame(int32_t x, int32_t y) {
    IO_QueueMouseMove(x, y);
    IO_QueueMouseDown(kIOMouseLeft, x, y);
    Frame();
}

void ReleaseFrame(int32_t x, int32_t y) {
    IO_QueueMouseUp(kIOMouseLeft, x, y);
    Frame();
}

class RunnerVirtualButtons : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Platform_HasDisplay()) return;
        s_started = InProcessRunner_Start("tessarin_vbuttons", InProcessRunner_BlackRooms(2), kOptionsIni, &s_folder);
    }
    static void TearDownTestSuite() {
        if (Platform_HasDisplay()) InProcessRunner_Stop(s_folder);
    }
    void SetUp() override {
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(s_started) << "the game did not start";
    }

    static inline std::string s_folder;
    static inline bool s_started = false;
};

TEST_F(RunnerVirtualButtons, AnOptionsIniButtonPressesWhatItNames) {
    ASSERT_NE(g_pVirtualButtons, nullptr);
    EXPECT_EQ(g_pVirtualButtons[0].keyCode, kVkSpace);
    EXPECT_EQ(g_pVirtualButtons[1].mouseButton, kMbRight);

    // The GUI layer is the back buffer: GUI coordinates are window pixels.
    ClickFrame(250, 150);
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kVkSpace}), 1.0);
    EXPECT_EQ(RealByName("keyboard_check", {kVkSpace}), 0.0) << "down from the next step on";
    Frame();
    EXPECT_EQ(RealByName("keyboard_check", {kVkSpace}), 1.0);
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kVkSpace}), 0.0);
    ReleaseFrame(250, 150);
    EXPECT_EQ(RealByName("keyboard_check_released", {kVkSpace}), 1.0);

    ClickFrame(50, 350);
    EXPECT_EQ(RealByName("mouse_check_button_pressed", {kMbRight}), 1.0);
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kVkSpace}), 0.0);
    ReleaseFrame(50, 350);
}

// A square application surface, a GUI layer of 960 x 960 and the space
// button (GUI 200, 100 to 400, 200) shown.
void ShowButtonOverASquareSurface() {
    CallByName("surface_resize", {g_RunState.applicationSurface, 480, 480});
    CallByName("display_set_gui_size", {960, 960});
    CallByName("virtual_key_show", {1});
    Frame();
    Frame();
}

TEST_F(RunnerVirtualButtons, AShownButtonIsDrawnWhiteWhereAClickHitsItInTheLetterbox) {
    // The square surface in the 640 x 480 window: 480 x 480 from x = 80; the
    // GUI layer twice the letterbox's size: the button lands on (180, 50, 280, 100).
    ShowButtonOverASquareSurface();
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GR_Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    ASSERT_EQ(x1, 80);
    ASSERT_EQ(y1, 0);

    struct Spot {
        int32_t x, y;
        bool white;
    };
    for (const Spot& s : {Spot{181, 51, true}, Spot{230, 75, true}, Spot{278, 98, true}, Spot{177, 75, false},
                          Spot{230, 102, false}, Spot{282, 75, false}, Spot{300, 150, false}})
        EXPECT_EQ(DisplayTest_Pixel(s.x, s.y) == kWhite, s.white) << s.x << ", " << s.y;

    ClickFrame(230, 75);
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kVkSpace}), 1.0) << "hit where it is drawn";
    ReleaseFrame(230, 75);
    // Where the button would be without the GUI transform: GUI (440, 300), outside it.
    ClickFrame(300, 150);
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kVkSpace}), 0.0);
    ReleaseFrame(300, 150);
}

// The user widens the window: the back buffer takes its size, the square
// surface sits in the middle of it, and the button moves with the letterbox
// both where it is drawn and where a click hits it.
TEST_F(RunnerVirtualButtons, AResizedWindowMovesTheButtonWithItsLetterbox) {
    ShowButtonOverASquareSurface();
    if (!DisplayTest_XResizeWindow(GR_Window_Handle(), 960, 480)) GTEST_SKIP() << "not an X11 window";
    for (int tries = 0; tries < 200 && g_GRDisplay.backBufferWidth != 960; ++tries) {
        Frame();
        if (g_GRDisplay.backBufferWidth != 960) SDL_Delay(5);
    }
    ASSERT_EQ(g_GRDisplay.backBufferWidth, 960) << "the resize reached the runner";
    Frame();
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GR_Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    ASSERT_EQ(x1, 240) << "480 x 480 in the middle of 960 x 480";
    ASSERT_EQ(y1, 0);

    // GUI (200, 100, 400, 200) of 960 x 960 now lands on (340, 50, 440, 100).
    struct Spot {
        int32_t x, y;
        bool white;
    };
    for (const Spot& s : {Spot{341, 51, true}, Spot{390, 75, true}, Spot{438, 98, true}, Spot{337, 75, false},
                          Spot{442, 75, false}, Spot{230, 75, false}})
        EXPECT_EQ(DisplayTest_Pixel(s.x, s.y) == kWhite, s.white) << s.x << ", " << s.y;

    ClickFrame(390, 75);
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kVkSpace}), 1.0) << "hit where it is drawn";
    ReleaseFrame(390, 75);
    ClickFrame(230, 75);  // where it was before the resize
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kVkSpace}), 0.0);
    ReleaseFrame(230, 75);
}

TEST_F(RunnerVirtualButtons, ARoomChangeDeletesEveryButton) {
    CallByName("room_goto_next");
    Frame();
    Frame();
    for (int32_t i = 0; i < g_VirtualButtonCount; ++i) ASSERT_EQ(g_pVirtualButtons[i].flags, 0) << i;
    ClickFrame(250, 150);
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kVkSpace}), 0.0);
    ReleaseFrame(250, 150);
}

}  // namespace
