// The display queries, the graphics layer's message boxes and the
// frames-per-second summary forward, as a headless run sees them.

#include "Linux/Graphics_DisplayM.h"
#include "RunFixture.h"

namespace {

class DisplayTest : public RunTest {
protected:
    void TearDown() override {
        GR_Display_SetCaptionSource(nullptr);
        GR_Display_SetFPSSummaryPrinter(nullptr);
        GR_Display_Shutdown();
        Code_Services_Reset();
        g_RunState.displayName = kDefaultDisplayName;
        RunTest::TearDown();
    }
};

TEST_F(DisplayTest, HeadlessScreenReadsTheFallbacks) {
    EXPECT_EQ(GR_Display_GetScreenWidth(), kFallbackScreenWidth);
    EXPECT_EQ(GR_Display_GetScreenHeight(), kFallbackScreenHeight);
    EXPECT_EQ(GR_Display_GetFrequency(), -1);
    EXPECT_EQ(GR_Display_GetColourDepth(), -1);
    EXPECT_EQ(GR_Display_GetMouseX(), 0);
    EXPECT_EQ(GR_Display_GetMouseY(), 0);
    GR_Display_SetMouse(10, 10);  // no window has the focus: nothing moves
    EXPECT_EQ(GR_Display_GetMouseX(), 0);
}

TEST_F(DisplayTest, MessageBoxesAreTitledWithTheCaptionAndLoggedWhenHeadless) {
    static int s_leftFullscreen = 0;
    s_leftFullscreen = 0;
    g_RunnerServices.leaveFullscreen = [] { ++s_leftFullscreen; };
    g_RunState.displayName = "Tessarin";
    GR_Display_ShowMessage("Failed to define the constants.");
    EXPECT_EQ(s_leftFullscreen, 1);
    GR_Display_ShowError("Texture page missing");
    EXPECT_EQ(s_leftFullscreen, 1);  // only the message box leaves full screen
    GR_Display_SetCaptionSource([] { return "Window caption"; });
    GR_Display_ShowMessage(nullptr);
    EXPECT_EQ(output.Lines(), (std::vector<std::string>{"Tessarin: Failed to define the constants.",
                                                        "Tessarin: Texture page missing", "Window caption: "}));
}

TEST_F(DisplayTest, FpsSummaryIsForwardedToTheOverlay) {
    GR_Display_PrintFPS();  // no overlay: nothing counted, nothing printed
    EXPECT_TRUE(trace.text.empty());
    GR_Display_SetFPSSummaryPrinter([] { TraceConsole->Output("minFPS, maxFPS, avgFPS\n"); });
    GR_Display_PrintFPS();
    EXPECT_EQ(trace.text, "minFPS, maxFPS, avgFPS\n");
}

}  // namespace
