// The main window's bookkeeping without a display: the window procedure's
// size, focus and key messages, the size and full-screen requests that reach
// the device through the pending size and the display-reset countdown, the
// cursor table and the window colour.

#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Run/Run_Main.h"
#include "Platform/Switches.h"

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        GR_D3D_ResetState();
        GR_Window_ResetState();
        g_PendingDisplayReset = 0;
        g_GRDisplay.clientWidth = 640;
        g_GRDisplay.clientHeight = 480;
        g_RoomChangeCode = kRoomChangeNone;
    }
    void TearDown() override {
        g_PendingDisplayReset = 0;
        g_GameReturnPending = false;
        g_RoomChangeCode = kRoomChangeNone;
        g_QuitPosted = false;
    }
};

TEST_F(WindowTest, SetSizeNeedsBothSidesAndResetsOnlyForANewSize) {
    GR_Window_SetSize(0, 100);
    EXPECT_EQ(g_GRDisplay.pendingWidth, kNoPendingSize);
    GR_Window_SetSize(640, 480);  // the size it has: only recorded
    EXPECT_EQ(g_GRDisplay.pendingWidth, 640);
    EXPECT_EQ(g_PendingDisplayReset, 0);
    GR_Window_SetSize(800, 600);
    EXPECT_EQ(g_GRDisplay.pendingHeight, 600);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetWindowed);
    g_PendingDisplayReset = kDisplayResetNow;  // a reset already due next frame stays due
    GR_Window_SetSize(700, 500);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetNow);
    g_PendingDisplayReset = 0;
    g_GRDisplay.fullscreen = true;
    GR_Window_SetSize(300, 200);
    EXPECT_EQ(g_PendingDisplayReset, 0);
}

TEST_F(WindowTest, SizeMessagesDuringADragAreIgnoredUntilItEnds) {
    // The first after creation is ignored when it repeats the window's size.
    GR_Window_Proc({kWindowSize, 0, g_GRDisplay.backBufferWidth, g_GRDisplay.backBufferHeight});
    EXPECT_EQ(g_PendingDisplayReset, 0);
    GR_Window_Proc({kWindowSizing, 0, 0, 0});
    GR_Window_Proc({kWindowSize, 0, 510, 410});
    EXPECT_EQ(g_GRDisplay.pendingWidth, kNoPendingSize);
    GR_Window_Proc({kWindowExitSizeMove, 0, 0, -5});
    EXPECT_EQ(g_GRDisplay.pendingWidth, 1);  // never below 1 x 1
    EXPECT_EQ(g_GRDisplay.pendingHeight, 1);
    EXPECT_TRUE(g_GRDisplay.userSized);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetWindowed);
    g_PendingDisplayReset = 0;
    GR_Window_Proc({kWindowExitSizeMove, 0, 300, 300});  // no drag in progress: nothing
    EXPECT_EQ(g_PendingDisplayReset, 0);
    GR_Window_Proc({kWindowSize, 2, 1000, 700});  // maximised
    EXPECT_EQ(g_GRDisplay.pendingWidth, 1000);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetWindowed);
}

// SDL sends no size message of its own when the window opens: the first one
// that brings a new size is the user's and is carried out.
TEST_F(WindowTest, TheFirstSizeMessageWithANewSizeIsTheUsers) {
    GR_Window_Proc({kWindowSize, 0, 500, 400});
    EXPECT_EQ(g_GRDisplay.pendingWidth, 500);
    EXPECT_EQ(g_GRDisplay.pendingHeight, 400);
    EXPECT_TRUE(g_GRDisplay.userSized);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetWindowed);
}

TEST_F(WindowTest, FullScreenSavesTheWindowedSizeAndResetsNextFrame) {
    g_GRDisplay.backBufferWidth = 800;
    g_GRDisplay.backBufferHeight = 600;
    GR_Window_SetFullscreen(false);  // unchanged
    EXPECT_EQ(g_PendingDisplayReset, 0);
    GR_Window_SetFullscreen(true);
    EXPECT_TRUE(GR_Window_GetFullscreen());
    EXPECT_EQ(g_GRDisplay.savedWidth, 800);
    EXPECT_EQ(g_PendingDisplayReset, kDisplayResetNow);
    g_PendingDisplayReset = 0;
    GR_Window_Proc({kWindowSize, 0, 1280, 1024});  // full screen: size messages ignored
    GR_Window_Proc({kWindowSize, 0, 1280, 1024});
    EXPECT_EQ(g_PendingDisplayReset, 0);
    g_GRWindow.allowAltEnter = true;
    GR_Window_Proc({kWindowAltEnter, 0, 0, 0});
    EXPECT_FALSE(GR_Window_GetFullscreen());
}

TEST_F(WindowTest, AltF4EndsOnlyAGameStartedByAnother) {
    GR_Window_Proc({kWindowAltF4, 0, 0, 0});
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeNone);
    g_GameReturnPending = true;
    GR_Window_Proc({kWindowAltF4, 0, 0, 0});
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeEndGame);
}

TEST_F(WindowTest, ClosingAsksTheRunToEndAndFocusFollowsTheMessages) {
    GR_Window_Proc({kWindowClose, 0, 0, 0});
    EXPECT_TRUE(g_QuitPosted);
    GR_Window_Proc({kWindowKillFocus, 0, 0, 0});
    EXPECT_FALSE(g_GRWindow.focus);
    GR_Window_Proc({kWindowActivateApp, 1, 0, 0});
    EXPECT_TRUE(g_GRWindow.focus);
    GR_Window_Proc({kWindowMouseMove, 0, 0xFFFF, 12});
    EXPECT_EQ(g_GRWindow.mouseX, -1);  // signed 16-bit
    EXPECT_EQ(g_GRWindow.mouseY, 12);
}

TEST_F(WindowTest, CursorCodesSelectTheirTableEntry) {
    struct Case {
        int32_t code, entry;
    };
    for (const Case& c : {Case{0, 0}, Case{-2, 0}, Case{-1, 1}, Case{-5, 1}, Case{-3, 2}, Case{-4, 3}, Case{-6, 4},
                          Case{-9, 7}, Case{-10, 8}, Case{-11, 9}, Case{-12, 10}, Case{-21, 10}, Case{-13, 11},
                          Case{-18, 11}, Case{-19, 12}, Case{-20, 13}, Case{-22, 14}, Case{-23, -1}, Case{5, -1}})
        EXPECT_EQ(GR_Window_CursorEntry(c.code), c.entry) << c.code;
    GR_Window_SetCursor(-3);
    EXPECT_EQ(g_GRWindow.cursorEntry, 2);
    GR_Window_SetCursor(5);  // stored, the shown cursor stays
    EXPECT_EQ(GR_Window_GetCursor(), 5);
    EXPECT_EQ(g_GRWindow.cursorEntry, 2);
}

TEST_F(WindowTest, VisibleRectsClipToEachWorkArea) {
    double entry[8];
    GR_Window_ClipToWorkArea(-10, 20, 300, 500, 0, 0, 1280, 400, entry);
    EXPECT_EQ(std::vector<double>(entry, entry + 8), (std::vector<double>{0, 20, 300, 400, 0, 0, 1280, 400}));
    GR_Window_ClipToWorkArea(1280, 0, 1400, 100, 0, 0, 1280, 400, entry);  // touching is not overlapping
    EXPECT_EQ(std::vector<double>(entry, entry + 4), (std::vector<double>{0, 0, 0, 0}));
    const bool headless = g_isHeadless;
    g_isHeadless = true;  // no display
    double* rects = reinterpret_cast<double*>(1);
    EXPECT_EQ(GR_Window_GetVisibleRects(0, 0, 10, 10, &rects), 0);
    EXPECT_EQ(rects, nullptr);
    g_isHeadless = headless;
}

TEST_F(WindowTest, TheColourIsStoredOpaque) {
    GR_Window_SetColour(0x00112233u);
    EXPECT_EQ(g_GRWindow.colour, 0xFF112233u);
    EXPECT_EQ(GR_Window_GetColour(), 0x112233u);
    GR_Window_SetCaption(nullptr);
    EXPECT_STREQ(GR_Window_GetCaption(), "");
    GR_Window_SetCaption("Tessarin");
    EXPECT_STREQ(GR_Window_GetCaption(), "Tessarin");
    GR_Window_Destroy();
    EXPECT_EQ(GR_Window_GetCaption(), nullptr);
    EXPECT_TRUE(g_GRDisplay.firstShowPending);
}

}  // namespace
