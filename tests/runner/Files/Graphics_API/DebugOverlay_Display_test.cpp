// The debug overlay on the OpenGL back end under a real display: the
// information panel's backdrop darkens the frame under it and its labels are
// written in the overlay's own font, white on that backdrop.

#include <gtest/gtest.h>

#include "DisplayTestEnvironment.h"
#include "Files/Graphics/DebugOverlay.h"
#include "Files/Graphics/DebugOverlay_Font.h"
#include "Linux/MessageBoxM.h"
#include "Platform/Switches.h"

namespace {

constexpr int32_t kOverlayWindowWidth = 320;
constexpr int32_t kOverlayWindowHeight = 240;

TEST(DebugOverlayDisplay, ThePanelDarkensTheFrameAndWritesItsLabelsInTheOverlayFont) {
    if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
    DisplayTestTextures session;
    ASSERT_TRUE(session.Open(kOverlayWindowWidth, kOverlayWindowHeight));
    g_GRDisplay.windowedWidth = kOverlayWindowWidth;
    g_GRDisplay.windowedHeight = kOverlayWindowHeight;
    DebugOverlay_Init();
    GR_D3D_Clear(0xFFFF0000u, 1.0f, 0, kGRClearAll);  // 0x00BBGGRR: opaque blue
    g_OverlayFlags = kOverlayInfoPanel;
    DebugOverlay_StartFrame();
    DebugOverlay_EndFrame();
    g_OverlayFlags = 0;
    // Three quarters black over blue.
    const uint32_t under = DisplayTest_Pixel(4, 96);
    EXPECT_EQ(under & 0xFFFFFF00u, 0xFF000000u) << std::hex << under;
    EXPECT_NEAR(static_cast<int>(under & 0xFF), 64, 2) << std::hex << under;
    // "CLOSE" at (width - 80, 80): the C's first column has ink in rows 1 to 5, none in row 0.
    EXPECT_EQ(DisplayTest_Pixel(kOverlayWindowWidth - 80, 83), 0xFFFFFFFFu);
    EXPECT_EQ(DisplayTest_Pixel(kOverlayWindowWidth - 80, 80) & 0xFFFFFF00u, 0xFF000000u);
    EXPECT_EQ(DisplayTest_Pixel(4, 120), 0xFF0000FFu) << "below the panel";
    DebugOverlay_Shutdown();
    session.Close();
}

}  // namespace
