// The device's life on the recording back end: the creation ladder and its
// log, frames and clears, resets, and the colour-depth check.

#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Variable/Variable_RunState.h"
#include "RecordingDeviceFixture.h"
#include "Platform/Switches.h"

namespace {

// The device the next GR_D3D_CreateDevice makes.
GRDeviceRecording* s_next = nullptr;
int s_exitCode = 0;

class DeviceLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_ = g_isHeadless;
        g_isHeadless = true;  // no display to ask, no dialog
        GR_D3D_ResetState();
        GR_Transform_ResetState();
        RenderStateCache::Reset();
        s_next = new GRDeviceRecording();
        GR_Device_SetFactory([]() -> IGraphicsDevice* { return s_next; });
        s_exitCode = 0;
        Runner_ResetProcessEnd();
        Runner_SetExitHook([](int code) { s_exitCode = code; });
    }
    void TearDown() override {
        GR_Texture_FreeAll();  // the application surface the frame made
        GR_D3D_Shutdown();
        if (g_pGRDevice == nullptr && s_next != nullptr && !created_) delete s_next;
        s_next = nullptr;
        GR_Device_SetFactory(nullptr);
        Runner_SetExitHook(nullptr);
        Runner_ResetProcessEnd();
        g_pRunRoom = nullptr;
        g_isHeadless = headless_;
    }
    bool Init(int32_t width = 640, int32_t height = 480, uint32_t flags = kHeaderFlagVSync | kHeaderFlagInterpolate) {
        const bool ok = GR_D3D_Init(width, height, flags);
        created_ = g_pGRDevice != nullptr;
        return ok;
    }
    GRDeviceRecording& Device() { return *s_next; }

    ScopedConsoleLines trace{&TraceConsole};
    ScopedConsoleLines output{&OutputConsole};
    bool headless_ = false;
    bool created_ = false;
};

TEST_F(DeviceLifeTest, CreationLogsEveryStep) {
    ASSERT_TRUE(Init());
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{
                                 "Create D3D9 interface",
                                 "Graphics device: recording",
                                 "Enumerate Adapters",
                                 "Selected Resolution: 640x480",
                                 "Prepare to create device",
                                 "Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, Hardware vertex processing",
                                 "Creating screen render target",
                                 "Get Device Caps",
                                 "Graphics initialisation end...",
                             }));
    EXPECT_EQ(Device().params.presentInterval, GRPRESENT_DEFAULT);  // vertical sync from the header
    EXPECT_TRUE(GR_GetTextureInterpolation());
    EXPECT_EQ(g_GRDisplay.supportedMultisample, 2u | 4u);
    EXPECT_NE(g_GRDisplay.whiteTexture, 0u);
    // The viewport and the camera cover the back buffer.
    EXPECT_EQ(Device().viewport.width, 640);
    EXPECT_EQ(g_GRTransform.viewRight, 640);
}

TEST_F(DeviceLifeTest, ASecondTryFallsBackToA16BitDepthBuffer) {
    Device().failCreates = 1;
    g_AlternateSyncMethod = true;  // asked for, but this platform presents the plain way: off
    ASSERT_TRUE(Init(640, 480, 0));
    g_AlternateSyncMethod = false;
    EXPECT_FALSE(g_GRDisplay.alternateSync);
    EXPECT_TRUE(trace.Has("Creating D3D device - ARGB=32bit, D16, SwapEffect=Discard, Software Vertex Processing"));
    EXPECT_EQ(Device().Lines("Create "), (std::vector<std::string>{
                                             "Create 640x480 depth 24 swap 3 interval 2 buffers 1",
                                             "Create 640x480 depth 16 swap 1 interval 2 buffers 1",
                                         }));
}

TEST_F(DeviceLifeTest, TheLastFailureEndsTheProcessWithAMessage) {
    Device().failCreates = 3;
    EXPECT_FALSE(Init());
    EXPECT_EQ(g_pGRDevice, nullptr);
    EXPECT_TRUE(Runner_ProcessEnded());
    EXPECT_EQ(s_exitCode, kDeviceFailureExitCode);
    ASSERT_EQ(output.Lines().size(), 1u);
    EXPECT_NE(output.Lines()[0].find("Failed to create Direct3D Device. Please check that your drivers are up-to-date."),
              std::string::npos);
    created_ = true;  // the layer deleted it
}

TEST_F(DeviceLifeTest, ColourDepthsOfADisplayThatStartUpAccepts) {
    for (int32_t bits : {16, 24, 32}) EXPECT_TRUE(GR_D3D_ColourDepthAccepted(bits)) << bits;
    for (int32_t bits : {-1, 8, 15}) EXPECT_FALSE(GR_D3D_ColourDepthAccepted(bits)) << bits;
}

TEST_F(DeviceLifeTest, TheRoomClearsToItsBackgroundColourInsideTheScene) {
    ASSERT_TRUE(Init());
    CRoom room;
    room.m_BackgroundColour = 0x00402000;  // blue 0x40, green 0x20, red 0
    room.m_ShowColour = 1;
    g_pRunRoom = &room;
    DrawRoom();  // outside a scene: nothing is cleared
    EXPECT_TRUE(Device().Lines("Clear").empty());
    ASSERT_TRUE(Start_Frame());
    DrawRoom();
    // The room is drawn into the application surface.
    std::vector<uint32_t> pixel;
    ASSERT_TRUE(GR_Surface_ReadPixels(GR_Texture_GetObject(Surface_GetTexture(g_RunState.applicationSurface)), 320,
                                      240, 1, 1, &pixel));
    EXPECT_EQ(pixel[0], 0xFF002040u);
    EXPECT_EQ(Device().Lines("Clear"), std::vector<std::string>{"Clear 7 FF002040 1 0"});
    room.m_ShowColour = 0;
    Device().ClearJournal();
    DrawRoom();
    EXPECT_TRUE(Device().Lines("Clear").empty());
    Device().ClearJournal();
    ASSERT_TRUE(End_Frame(true));
    EXPECT_EQ(Device().journal.back(), "Present");
    g_pRunRoom = nullptr;
}

TEST_F(DeviceLifeTest, ADisplayResetSendsEveryStateAgain) {
    ASSERT_TRUE(Init());
    GR_Display_SetAntialias(3);  // not a sample count: none, copied
    EXPECT_EQ(g_GRDisplay.multisample, 0);
    EXPECT_EQ(g_GRDisplay.swapEffect, GRSWAP_COPY);
    GR_Display_SetAntialias(4);
    EXPECT_EQ(g_GRDisplay.swapEffect, GRSWAP_DISCARD);
    Device().ClearJournal();
    ASSERT_TRUE(GR_D3D_ResetDisplay());
    EXPECT_EQ(Device().Lines("Reset ").size(), 1u);
    EXPECT_GE(Device().Lines("SetRenderState").size(), 29u);
    EXPECT_GE(Device().Lines("SetSamplerState").size(), 32u);
    EXPECT_EQ(Device().params.multisample, 4);
}

TEST_F(DeviceLifeTest, AFailedResetRetriesWithoutMultisampling) {
    ASSERT_TRUE(Init());
    GR_Display_SetAntialias(2);
    Device().failResets = 1;
    ASSERT_TRUE(GR_D3D_Reset());
    EXPECT_TRUE(trace.Has("Change SWAP+Multisample type effect, try Reset() again"));
    EXPECT_EQ(g_GRDisplay.multisample, 0);
    EXPECT_EQ(g_GRDisplay.swapEffect, GRSWAP_DISCARD);
    Device().failResets = 3;
    EXPECT_FALSE(GR_D3D_Reset());
}

TEST_F(DeviceLifeTest, APendingSizeBecomesTheBackBufferAndTheScreenSize) {
    ASSERT_TRUE(Init());
    g_GRDisplay.pendingWidth = 320;
    g_GRDisplay.pendingHeight = 200;
    ASSERT_TRUE(GR_D3D_ResetDisplay());
    EXPECT_EQ(g_GRDisplay.backBufferWidth, 320);
    EXPECT_EQ(g_GRDisplay.windowedHeight, 200);
    EXPECT_EQ(g_GRDisplay.pendingWidth, kNoPendingSize);
    EXPECT_EQ(Device().params.width, 320);
    EXPECT_EQ(g_GRTransform.screenWidth, 320);
}

// A back buffer no device could make (a size from a damaged header, or from a
// script) is not modelled: nothing is allocated (the allocation would throw
// and end the process), clears and reads find no pixels, and the next size
// that fits is modelled again.
TEST_F(DeviceLifeTest, ABackBufferNoDeviceCouldMakeHoldsNoPixels) {
    ASSERT_TRUE(Init());
    uint32_t pixel = 0;
    for (const auto& [width, height] : {std::pair{0x7FFFFFFF, 0x7FFFFFFF}, std::pair{100000, 0x7FFFFFFF}}) {
        g_GRDisplay.pendingWidth = width;
        g_GRDisplay.pendingHeight = height;
        ASSERT_TRUE(GR_D3D_Reset()) << width << " x " << height;
        EXPECT_EQ(Device().params.width, width);
        ASSERT_TRUE(Start_Frame());
        GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kGRClearTarget);
        EXPECT_FALSE(Device().ReadPixels(0, 0, 1, 1, &pixel)) << width << " x " << height;
        End_Frame(false);
    }
    g_GRDisplay.pendingWidth = 320;
    g_GRDisplay.pendingHeight = 200;
    ASSERT_TRUE(GR_D3D_Reset());
    ASSERT_TRUE(Start_Frame());
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kGRClearTarget);
    EXPECT_TRUE(Device().ReadPixels(319, 199, 1, 1, &pixel));
    End_Frame(false);
}

// A new back buffer is black until drawn on, also after a reset to a size of
// as many pixels as the one before.
TEST_F(DeviceLifeTest, ANewBackBufferReadsBlack) {
    ASSERT_TRUE(Init());
    uint32_t pixel = 1;
    EXPECT_TRUE(Device().ReadPixels(0, 0, 1, 1, &pixel));
    EXPECT_EQ(pixel, 0u);
    for (const auto& [width, height] : {std::pair{64, 32}, std::pair{32, 64}}) {
        g_GRDisplay.pendingWidth = width;
        g_GRDisplay.pendingHeight = height;
        ASSERT_TRUE(GR_D3D_Reset());
        pixel = 1;
        EXPECT_TRUE(Device().ReadPixels(width - 1, height - 1, 1, 1, &pixel)) << width << " x " << height;
        EXPECT_EQ(pixel, 0u) << width << " x " << height;
        ASSERT_TRUE(Start_Frame());
        GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kGRClearTarget);
        EXPECT_TRUE(Device().ReadPixels(width - 1, height - 1, 1, 1, &pixel));
        EXPECT_NE(pixel, 0u);
        End_Frame(false);
    }
}

// A reset during a frame (a change to full screen) clears all of the new,
// larger back buffer, and the frames' viewport is set again after it.
TEST_F(DeviceLifeTest, AResetInAFrameClearsAllOfTheNewBackBuffer) {
    ASSERT_TRUE(Init(320, 200));
    ASSERT_TRUE(Start_Frame());
    g_GRDisplay.pendingWidth = 800;
    g_GRDisplay.pendingHeight = 600;
    ASSERT_TRUE(GR_D3D_Reset());
    const std::vector<std::string> calls = Device().Lines("");
    size_t clear = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind("Reset ", 0) == 0) clear = calls.size();
        else if (calls[i].rfind("Clear ", 0) == 0 && clear == calls.size()) clear = i;
    ASSERT_LT(clear, calls.size()) << "no clear after the reset";
    std::string viewportAtClear, viewportAfter;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind("SetViewport ", 0) == 0) (i < clear ? viewportAtClear : viewportAfter) = calls[i];
    EXPECT_EQ(viewportAtClear, "SetViewport 0 0 800 600");
    const GRViewport frame = g_GRTransform.viewport;
    EXPECT_EQ(viewportAfter, "SetViewport " + std::to_string(frame.x) + " " + std::to_string(frame.y) + " " +
                                 std::to_string(frame.width) + " " + std::to_string(frame.height));
    End_Frame(false);
}

// The back buffer's clears wait until a read needs them: read back, they
// give what clearing at once would have, in their order, also past the
// number of clears kept waiting, and a clear of all of it hides those before.
TEST(RecordingDeviceClears, AReadSeesEveryClearInItsOrder) {
    constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;
    const GRViewport all{0, 0, 8, 4}, left{0, 0, 3, 4}, overhang{6, 2, 10, 10};
    struct Clear {
        GRViewport area;
        uint32_t colour;
    };
    struct Case {
        const char* what;
        std::vector<Clear> clears;
        std::vector<uint32_t> row0, row3;  // the top and bottom rows read back
    };
    const uint32_t r = kRed, b = kBlue, g = kGreen, k = 0;
    auto open = [](GRDeviceRecording* device) {
        GRPresentParams params;
        params.width = 8;
        params.height = 4;
        return device->Create(params);
    };
    const Case cases[] = {
        {"nothing: black", {}, {k, k, k, k, k, k, k, k}, {k, k, k, k, k, k, k, k}},
        {"a part over all", {{all, r}, {left, b}}, {b, b, b, r, r, r, r, r}, {b, b, b, r, r, r, r, r}},
        {"all over a part", {{left, b}, {all, r}}, {r, r, r, r, r, r, r, r}, {r, r, r, r, r, r, r, r}},
        {"cut at the edge", {{overhang, g}}, {k, k, k, k, k, k, k, k}, {k, k, k, k, k, k, g, g}},
        {"black over a part", {{left, b}, {left, k}}, {k, k, k, k, k, k, k, k}, {k, k, k, k, k, k, k, k}},
    };
    for (const Case& c : cases) {
        GRDeviceRecording device;
        ASSERT_TRUE(open(&device));
        for (const Clear& clear : c.clears) {
            device.SetViewport(clear.area);
            device.Clear(kGRClearTarget, clear.colour, 1.0f, 0);
        }
        std::vector<uint32_t> row(8);
        ASSERT_TRUE(device.ReadPixels(0, 0, 8, 1, row.data())) << c.what;
        EXPECT_EQ(row, c.row0) << c.what;
        ASSERT_TRUE(device.ReadPixels(0, 3, 8, 1, row.data())) << c.what;
        EXPECT_EQ(row, c.row3) << c.what;
    }
    // Many clears of parts, more than wait at once: the last of each pixel shows.
    GRDeviceRecording device;
    ASSERT_TRUE(open(&device));
    for (int32_t i = 0; i < 1000; ++i) {
        device.SetViewport(GRViewport{i % 8, 0, 1, 4});
        device.Clear(kGRClearTarget, 0xFF000000u | static_cast<uint32_t>(i), 1.0f, 0);
    }
    std::vector<uint32_t> row(8);
    ASSERT_TRUE(device.ReadPixels(0, 2, 8, 1, row.data()));
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(row[x], 0xFF000000u | static_cast<uint32_t>(992 + x)) << x;
}

TEST_F(DeviceLifeTest, ClearsOutsideTheSceneAndWithoutFlagsDoNothing) {
    ASSERT_TRUE(Init());
    Device().ClearJournal();
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kGRClearTarget);
    ASSERT_TRUE(Start_Frame());
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 0);
    GR_D3D_Clear(0x800000FFu, 0.5f, 3, kGRClearTarget);
    EXPECT_EQ(Device().Lines("Clear"), std::vector<std::string>{"Clear 1 80FF0000 1 0"});
    End_Frame(false);
    EXPECT_TRUE(Device().Lines("Present").empty());
}

}  // namespace
