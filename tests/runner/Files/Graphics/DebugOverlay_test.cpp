// The debug overlay on the recording device: markers and the bars they
// become, the marker limit, text through the overlay font (spaces, tabs,
// codes outside the font, the character limit), the information panel's
// backdrop, the frame statistics, and the mouse gestures and labels that
// open, close and toggle the panel.

#include "Files/Graphics/DebugOverlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../Graphics_API/RecordingDeviceFixture.h"
#include "Files/Graphics/DebugOverlay_Font.h"
#include "Files/Graphics/DebugOverlay_Fps.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Run/Run_Step.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Switches.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

class DebugOverlayTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        GR_Batch_ResetState();
        GRTexture_ResetState();
        g_GRDisplay.backBufferWidth = g_GRDisplay.windowedWidth = kWidth;
        g_GRDisplay.backBufferHeight = g_GRDisplay.windowedHeight = kHeight;
        g_GRDisplay.presentMicroseconds = 0;
        DebugOverlay_Init();
        g_OverlayFlags = 0;
        g_DebugOverlayFps = DebugOverlayFpsStats{};
        room_ = g_pRunRoom;
        g_pRunRoom = nullptr;
        std::memset(&g_InputFrame, 0, sizeof g_InputFrame);
    }
    void TearDown() override {
        GraphicsFlush();
        DebugOverlay_Shutdown();
        GR_VertexBuffer_FreeAll();
        g_OverlayFlags = 0;
        g_pRunRoom = room_;
        std::memset(&g_InputFrame, 0, sizeof g_InputFrame);
        RecordingDeviceTest::TearDown();
    }

    template <typename V>
    static std::vector<V> Vertices(const std::vector<uint8_t>& bytes) {
        std::vector<V> out(bytes.size() / sizeof(V));
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(V));
        return out;
    }
    // A left-button release at window pixel (x, y), seen by the overlay.
    static void Release(int32_t x, int32_t y) {
        g_InputFrame.deviceMouseX[0] = x;
        g_InputFrame.deviceMouseY[0] = y;
        g_InputFrame.mouseReleased[0] = 1;
        DebugOverlay_HandleInput();
        g_InputFrame.mouseReleased[0] = 0;
    }

    CRoom* room_ = nullptr;
};

TEST_F(DebugOverlayTest, EachMarkerIsABarAcrossTheWindowInItsColour) {
    g_OverlayFlags = kOverlayFps;
    DebugOverlay_StartFrame();
    DebugOverlay_BeginMarker(0xFF0000FFu, "step");  // 0xAABBGGRR: red
    DebugOverlay_EndMarker();
    DebugOverlayState& o = g_DebugOverlay;
    ASSERT_EQ(o.markerCount, 2);
    EXPECT_STREQ(o.markers[0].label, "Total");
    EXPECT_EQ(o.markers[0].colour, kOverlayTotalColour);
    // Half the bar scale from a quarter of it: from a quarter of the width to three quarters.
    o.markers[1].start = o.frameStart + 16666;
    o.markers[1].end = o.frameStart + 50000;
    DebugOverlay_EndFrame();
    EXPECT_FALSE(o.frameOpen);
    ASSERT_FALSE(device->drawnVertices.empty());
    const std::vector<BatchVertex24> bars = Vertices<BatchVertex24>(device->drawnVertices[0]);
    ASSERT_EQ(bars.size(), 12u);
    float left = 1e9f, right = -1e9f;
    for (size_t i = 6; i < 12; ++i) {
        const BatchVertex24& v = bars[i];
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        EXPECT_TRUE(v.y == 10.0f || v.y == 20.0f) << v.y;
        EXPECT_EQ(v.z, 0.5f);
        EXPECT_EQ(v.colour, 0xFFFF0000u);  // red and blue swapped into the vertex colour
    }
    EXPECT_NEAR(left, 16666 / kOverlayBarMicroseconds * kWidth, 0.01);
    EXPECT_NEAR(right, 50000 / kOverlayBarMicroseconds * kWidth, 0.01);
    EXPECT_EQ(g_DebugOverlayFps.frames, 1);
}

TEST_F(DebugOverlayTest, TheMarkerPastTheLimitIsIgnoredAndItsEndClosesTheEnclosingMarker) {
    DebugOverlay_StartFrame();  // "Total" is marker 0
    for (int i = 1; i < kOverlayMaxMarkers; ++i) {
        DebugOverlay_BeginMarker(0xFFFFFFFFu, "inner");
        DebugOverlay_EndMarker();
    }
    DebugOverlayState& o = g_DebugOverlay;
    ASSERT_EQ(o.markerCount, kOverlayMaxMarkers);
    ASSERT_EQ(o.depth, 1);
    o.markers[0].end = -1;
    DebugOverlay_BeginMarker(0xFFFFFFFFu, "one too many");
    EXPECT_EQ(o.markerCount, kOverlayMaxMarkers);
    DebugOverlay_EndMarker();
    EXPECT_EQ(o.depth, 0);
    EXPECT_GE(o.markers[0].end, o.markers[0].start) << "the end closed Total";
    DebugOverlay_EndMarker();  // nothing open: nothing happens
    EXPECT_EQ(o.depth, 0);
    DebugOverlay_EndFrame();
    EXPECT_TRUE(device->drawnVertices.empty());  // nothing shown, nothing drawn
}

TEST_F(DebugOverlayTest, TextAdvancesByGlyphsSkipsSpacesTabsAndUnknownCodesWithoutDrawingThem) {
    DebugOverlay_BeginDraw();
    // From x 10 (truncated): A to 16, space to 22, b to 28, tab to 64, C to 70; code 1 and 200 draw nothing.
    EXPECT_EQ(DebugOverlay_DrawText(10.7f, 20.2f, 1.0f, 1.0f, 0xFF0000FFu, "A b\tC\x01\xC8", -1), 60.0f);
    EXPECT_EQ(DebugOverlay_DrawText(0, 40, 2.0f, 1.0f, 0xFFFFFFFFu, "ABC", 2), 24.0f);  // two characters, twice as wide
    DebugOverlay_EndDraw();
    ASSERT_EQ(device->drawnVertices.size(), 1u);  // one batch: the same texture and kind
    const std::vector<BatchVertex24> v = Vertices<BatchVertex24>(device->drawnVertices[0]);
    ASSERT_EQ(v.size(), 5u * 6u);  // A, b, C, then A, B
    const OverlayGlyph* a = DebugOverlay_Glyph('A');
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[0].y, 20.0f);
    EXPECT_EQ(v[0].z, 0.7f);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(v[0].u, a->u / 256.0f);
    EXPECT_FLOAT_EQ(v[0].v, a->v / 128.0f);
    EXPECT_FLOAT_EQ(v[4].u, (a->u + a->width) / 256.0f);
    EXPECT_FLOAT_EQ(v[4].v, (a->v + a->height) / 128.0f);
    EXPECT_EQ(v[6].x, 22.0f);  // b after the space
    EXPECT_EQ(v[12].x, 64.0f);  // C at the tab stop
    EXPECT_EQ(v[24 + 1].x, 24.0f);  // the second A's right edge, scaled
    EXPECT_EQ(DebugOverlay_TextWidth("A b", -1), 18.0f);
    EXPECT_EQ(DebugOverlay_LineHeight(), DebugOverlay_Glyph('@')->height + 2);
}

TEST_F(DebugOverlayTest, ThePanelShowsItsBackdropAndTheFrameIsCounted) {
    g_OverlayFlags = kOverlayInfoPanel;
    g_GRDisplay.presentMicroseconds = 20000;
    DebugOverlay_StartFrame();
    DebugOverlay_EndFrame();
    EXPECT_EQ(g_DebugOverlayFps.frames, 1);
    EXPECT_LE(g_DebugOverlayFps.last, 50.0f);  // the present time alone gives 50 frames a second
    EXPECT_GT(g_DebugOverlayFps.last, 0.0f);
    EXPECT_EQ(g_RunState.fpsReal, g_DebugOverlayFps.last);
    bool backdrop = false;
    for (const std::vector<uint8_t>& call : device->drawnVertices) {
        const std::vector<Vertex16> v = Vertices<Vertex16>(call);
        if (call.size() != 4 * sizeof(Vertex16) || v[0].colour != 0xC0000000u) continue;
        backdrop = v[0].x == 0 && v[0].y == 100 && v[1].y == 0 && v[2].x == kWidth && v[3].y == 0;
    }
    EXPECT_TRUE(backdrop);
}

TEST_F(DebugOverlayTest, TheDeviceSceneBracketsTheOverlayFrame) {
    DebugOverlay_InstallServices();
    ASSERT_TRUE(GR_D3D_BeginScene());
    EXPECT_TRUE(g_DebugOverlay.frameOpen);
    EXPECT_EQ(g_DebugOverlay.markerCount, 1);  // "Total"
    // The step's markers are the overlay's: a step without a room times its input.
    DoAStep();
    ASSERT_EQ(g_DebugOverlay.markerCount, 2);
    EXPECT_STREQ(g_DebugOverlay.markers[1].label, "IO&Vexa");
    EXPECT_EQ(g_DebugOverlay.markers[1].colour, 0xFF00FF00u);
    EXPECT_EQ(g_DebugOverlay.depth, 1) << "closed again: only the frame's total is open";
    EXPECT_TRUE(GR_D3D_EndScene());
    EXPECT_FALSE(g_DebugOverlay.frameOpen);
    EXPECT_EQ(g_DebugOverlayFps.frames, 1);
    g_GRDeviceHooks.overlayInit = g_GRDeviceHooks.overlayStartFrame = g_GRDeviceHooks.overlayEndFrame = nullptr;
    g_StepServices.markerBegin = nullptr;
    g_StepServices.markerEnd = nullptr;
    VirtualButtonServices_Reset();
}

TEST_F(DebugOverlayTest, GesturesOpenThePanelAndShowItsTogglesItsLabelsCloseAndToggle) {
    // Cells are 32 x 24 pixels. Three corners, a click outside the grid (ignored), the fourth, ...
    Release(5, 5);
    Release(315, 5);
    Release(315, 235);
    Release(-3, 100);
    Release(320, 100);
    EXPECT_EQ(g_DebugOverlay.gestureStep, 3);
    Release(5, 235);
    Release(5, 5);
    Release(150, 115);
    EXPECT_EQ(g_OverlayFlags, 0);
    Release(130, 100);  // the centre within one cell
    EXPECT_EQ(g_OverlayFlags, kOverlayInfoPanel);
    EXPECT_EQ(g_DebugOverlay.gestureStep, 0);

    // A wrong cell starts the toggles' gesture over.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {5, 5}, {315, 5}, {150, 115}})
        Release(x, y);
    EXPECT_EQ(g_DebugOverlay.gestureStep, 0);
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {5, 5}, {5, 5}, {315, 5}, {315, 5}, {315, 235}, {315, 235}, {5, 235}, {5, 235}})
        Release(x, y);
    EXPECT_EQ(g_OverlayFlags, kOverlayInfoPanel | kOverlayToggles);
    Release(40, 18);  // "FPS : ..."
    EXPECT_EQ(g_OverlayFlags, kOverlayInfoPanel | kOverlayToggles | kOverlayFps);
    Release(40, 38);  // "AUDIO : ..."
    EXPECT_EQ(g_OverlayFlags, kOverlayInfoPanel | kOverlayToggles | kOverlayFps | kOverlayAudio);
    Release(40, 18);
    EXPECT_EQ(g_OverlayFlags, kOverlayInfoPanel | kOverlayToggles | kOverlayAudio);
    Release(kWidth - 50, 88);  // CLOSE
    EXPECT_EQ(g_OverlayFlags, kOverlayAudio);
}

}  // namespace
