// Surfaces on the recording device: the table's ids, the render-target stack
// with its saved view state (kept level with the device's own stack), the
// triggers that drop surfaces, and the pixel transfers of texture objects with
// their clipping.

#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "Files/Graphics/Graphics_AppSurface.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Switches.h"
#include "RecordingDeviceFixture.h"

namespace {

constexpr const char* kStackFull =
    "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().";

class SurfaceTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        headless_ = g_isHeadless;
        g_isHeadless = true;  // a display reset asks no display
        hooks_ = g_GRDeviceHooks;
        capture_ = g_GRCaptureBoundTargetSize;
        sprites_ = g_SpriteServices;
        GRTexture_ResetState();
        GR_Batch_ResetState();
        Surface_ResetState();
        GR_Texture_InstallServices();
        Surface_InstallServices();
        g_GRDisplay.sceneDepth = 1;  // clears need an open scene
        SetBackBufferView();
    }
    void TearDown() override {
        g_GRDisplay.sceneDepth = 0;
        GR_Texture_FreeAll();
        Surface_ResetState();
        g_GRDeviceHooks = hooks_;
        g_GRCaptureBoundTargetSize = capture_;
        g_SpriteServices = sprites_;
        g_isHeadless = headless_;
        RecordingDeviceTest::TearDown();
    }
    static void SetBackBufferView() {
        GR_SetViewport(0, 0, 640, 480);
        GR_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    }
    static GRViewport Viewport() { return g_GRTransform.viewport; }
    static GRTexture* Object(int32_t id) { return GR_Texture_GetObject(Surface_GetTexture(id)); }
    std::vector<std::string> Copies() const { return device->Lines("CopyTexture"); }

    bool headless_ = false;
    GRDeviceHooks hooks_{};
    bool (*capture_)(int32_t*, int32_t*) = nullptr;
    SpriteServices sprites_{};
};

TEST_F(SurfaceTest, IdsComeFromACounterThatFreeingDoesNotRewind) {
    EXPECT_EQ(Surface_Create(16, 8, -1), 0);
    EXPECT_EQ(Surface_Create(16, 8, -1), 1);
    Surface_Free(0, false);
    EXPECT_FALSE(Surface_Exists(0));
    EXPECT_EQ(Surface_Create(4, 4, -1), 2);
    EXPECT_EQ(Surface_GetWidth(2), 4);
    EXPECT_EQ(Surface_GetWidth(0), -1);
    EXPECT_EQ(Surface_GetHeight(7), -1);
    EXPECT_EQ(Surface_GetTexture(7), -1);
    // A texture that cannot be made leaves no entry behind.
    EXPECT_EQ(Surface_Create(0, 8, -1), -1);
    EXPECT_FALSE(Surface_Exists(3));
    EXPECT_EQ(Surface_Create(kGRMaxTextureSize + 1, 8, -1), -1);
}

TEST_F(SurfaceTest, TheApplicationSurfaceIsOnlyFreedWhenForcedAndKeepsItsCachedSize) {
    const int32_t id = Surface_Create(32, 16, -1);
    g_RunState.applicationSurface = id;
    Surface_SetApplicationSize(32, 16);
    Surface_Free(id, false);
    EXPECT_TRUE(Surface_Exists(id));
    Surface_Free(id, true);
    EXPECT_FALSE(Surface_Exists(id));
    EXPECT_EQ(Surface_GetWidth(id), 32);
    EXPECT_EQ(Surface_GetHeight(id), 16);
    // Resizing it keeps the cached size with the new texture.
    g_RunState.applicationSurface = Surface_Create(8, 8, -1);
    EXPECT_TRUE(Surface_Resize(g_RunState.applicationSurface, 20, 10));
    EXPECT_EQ(Surface_GetWidth(g_RunState.applicationSurface), 20);
    EXPECT_EQ(Surface_GetHeight(g_RunState.applicationSurface), 10);
}

TEST_F(SurfaceTest, SetAndResetRestoreTargetsAndViewsInTurn) {
    const int32_t a = Surface_Create(32, 16, -1), b = Surface_Create(8, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    EXPECT_EQ(Viewport().width, 32);
    EXPECT_EQ(g_GRTransform.lastView[2], 32.0f);
    EXPECT_EQ(GR_RenderTarget_Current(0), Object(a));
    ASSERT_TRUE(Surface_SetTarget(0, b));
    EXPECT_EQ(Surface_CurrentTarget(0), b);
    EXPECT_EQ(Viewport().height, 4);

    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_CurrentTarget(0), a);
    EXPECT_EQ(GR_RenderTarget_Current(0), Object(a));
    EXPECT_EQ(Viewport().width, 32);
    EXPECT_EQ(Viewport().height, 16);
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(GR_RenderTarget_Current(0), nullptr) << "the back buffer again";
    EXPECT_EQ(Viewport().width, 640);
    EXPECT_EQ(g_GRTransform.lastView[3], 480.0f);
    EXPECT_FALSE(Surface_ResetTarget());
    EXPECT_EQ(Surface_CurrentTarget(0), -1);

    EXPECT_FALSE(Surface_SetTarget(4, a));
    EXPECT_FALSE(Surface_SetTarget(-1, a));
    EXPECT_FALSE(Surface_SetTarget(0, 99));
    EXPECT_FALSE(Surface_SetTarget(1, a)) << "the recording device has one target";
    EXPECT_EQ(Surface_CurrentTarget(1), -1);
    EXPECT_EQ(Surface_StackDepth(), 0);
}

// A set refused because the device's stack is full takes its view-state
// record off again: every later reset restores the view of its own set.
TEST_F(SurfaceTest, ARefusedSetLeavesTheTwoStacksLevel) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i <= kRenderTargetStackSize; ++i) ids.push_back(Surface_Create(10 + i, 5, -1));
    for (int32_t i = 0; i < kRenderTargetStackSize; ++i) ASSERT_TRUE(Surface_SetTarget(0, ids[i]));
    ErrorCapture errors;
    EXPECT_FALSE(Surface_SetTarget(0, ids.back()));
    EXPECT_TRUE(errors.Says(kStackFull)) << errors.Report();
    EXPECT_EQ(Surface_StackDepth(), kRenderTargetStackSize);
    for (int32_t i = kRenderTargetStackSize - 1; i >= 0; --i) {
        ASSERT_TRUE(Surface_ResetTarget()) << i;
        EXPECT_EQ(Viewport().width, i > 0 ? 10 + i - 1 : 640) << "after the reset of set " << i;
        EXPECT_EQ(Surface_CurrentTarget(0), i > 0 ? ids[i - 1] : -1);
    }
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_FALSE(Surface_ResetTarget());
}

TEST_F(SurfaceTest, ATargetTheDeviceRefusesPushesNothing) {
    const int32_t a = Surface_Create(16, 16, -1);
    device->failTargets = 1;
    EXPECT_FALSE(Surface_SetTarget(0, a));
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(GR_RenderTarget_Depth(), 0);
    EXPECT_EQ(Surface_CurrentTarget(0), -1);
    EXPECT_EQ(Viewport().width, 640);
}

TEST_F(SurfaceTest, FreeingABoundSurfacePopsItsLevelFirst) {
    const int32_t a = Surface_Create(16, 16, -1), b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, b));
    Surface_Free(b, false);
    EXPECT_EQ(Surface_StackDepth(), 1);
    EXPECT_EQ(Surface_CurrentTarget(0), a);
    EXPECT_EQ(GR_RenderTarget_Current(0), Object(a));
    EXPECT_EQ(Viewport().width, 16);
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Viewport().width, 640);
    // Freed while covered by a later set: the reset back to it finds the back buffer.
    const int32_t c = Surface_Create(4, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, c));
    ASSERT_TRUE(Surface_SetTarget(0, c));
    Surface_Free(a, false);
    EXPECT_EQ(Surface_StackDepth(), 3) << "a was not bound";
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_CurrentTarget(0), -1);
    EXPECT_EQ(GR_RenderTarget_Current(0), nullptr);
    EXPECT_TRUE(Surface_ResetTarget());
}

// The device empties its target stack at the start and end of every scene;
// the view-state records go with it, so a set left without its reset costs
// one frame, not every frame after it.
TEST_F(SurfaceTest, TheSceneBoundaryDropsLeftoverSets) {
    const int32_t a = Surface_Create(16, 16, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(GR_D3D_EndScene());
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(GR_RenderTarget_Depth(), 0);
    EXPECT_EQ(Surface_CurrentTarget(0), -1);
    ASSERT_TRUE(GR_D3D_BeginScene());
    EXPECT_FALSE(Surface_ResetTarget());
    ASSERT_TRUE(Surface_SetTarget(0, a));
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_StackDepth(), 0);
}

TEST_F(SurfaceTest, ADisplayResetAndTheTextureShutdownDropEverySurface) {
    const int32_t a = Surface_Create(16, 16, -1), b = Surface_Create(8, 8, -1);
    g_RunState.applicationSurface = b;
    ASSERT_TRUE(Surface_SetTarget(0, a));
    GR_D3D_ResetDisplay();
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(g_RunState.applicationSurface, kApplicationSurfaceNone);
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(GR_Texture_GetObject(0), nullptr);
    EXPECT_EQ(GR_Texture_GetObject(1), nullptr);
    // Ids are not reused after a reset.
    const int32_t c = Surface_Create(4, 4, -1);
    EXPECT_EQ(c, 2);
    GR_Texture_FreeAll();
    EXPECT_FALSE(Surface_Exists(c));
}

TEST_F(SurfaceTest, TheScreenReadTakesTheBoundSurfaceSize) {
    const int32_t a = Surface_Create(20, 10, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kGRClearTarget);  // opaque red
    int32_t w = 640, h = 480;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(GR_Screen_ReadPixels(640, 480, 0, 0, &w, &h, &pixels));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_TRUE(Surface_ResetTarget());
    w = 640, h = 480;
    ASSERT_TRUE(GR_Screen_ReadPixels(640, 480, 0, 0, &w, &h, &pixels));
    EXPECT_EQ(w, 640);
}

// --- the frame ---

class SurfaceFrameTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        AppSurface_ResetState();
        room_.m_Width = 64;
        room_.m_Height = 32;
        room_.m_BackgroundColour = 0x00402000;
        room_.m_ShowColour = 1;
        g_pRunRoom = &room_;
    }
    void TearDown() override {
        g_pRunRoom = nullptr;
        AppSurface_ResetState();
        SurfaceTest::TearDown();
    }
    static uint32_t PixelOf(int32_t id, int32_t x, int32_t y) {
        std::vector<uint32_t> pixel;
        return Surface_CopyPixels(id, x, y, 1, 1, &pixel) ? pixel[0] : 0xDEADu;
    }
    CRoom room_;
};

TEST_F(SurfaceFrameTest, ASetLeftOpenInTheFrameIsReportedAndTheNextFrameIsClean) {
    const int32_t a = Surface_Create(8, 8, -1);
    ErrorCapture errors;
    DrawRoom();
    EXPECT_FALSE(errors.Reported());
    ASSERT_TRUE(Surface_SetTarget(0, a));  // and never reset
    DrawRoom();
    EXPECT_TRUE(errors.Says("Unbalanced surface stack. You MUST use surface_reset_target() for each set."));
    errors.Reset();
    ASSERT_TRUE(GR_D3D_EndScene());
    ASSERT_TRUE(GR_D3D_BeginScene());
    DrawRoom();
    EXPECT_FALSE(errors.Reported());
}

// Games ask every step for the size the application surface already has: no
// frame may then destroy and rebuild it (texture, framebuffer, depth buffer).
// A resize to another size still makes a new one; a script surface resized to
// its own size keeps its pixels.
TEST_F(SurfaceFrameTest, AResizeToTheCurrentSizeRebuildsNothing) {
    DrawRoom();
    const int32_t app = g_RunState.applicationSurface;
    ASSERT_TRUE(Surface_Exists(app));
    const int32_t width = Surface_GetWidth(app), height = Surface_GetHeight(app);
    device->ClearJournal();
    for (int frame = 0; frame < 4; ++frame) {
        AppSurface_RequestResize(width, height);
        DrawRoom();
        device->Present();
    }
    EXPECT_EQ(device->sameSizeTargetRebuilds, 0);
    EXPECT_TRUE(device->Lines("CreateTexture").empty());
    EXPECT_TRUE(device->Lines("ReleaseTexture").empty());
    EXPECT_EQ(g_RunState.applicationSurface, app);

    AppSurface_RequestResize(width * 2, height);
    DrawRoom();
    EXPECT_EQ(Surface_GetWidth(g_RunState.applicationSurface), width * 2);
    EXPECT_EQ(device->Lines("CreateTexture").size(), 1u);

    const int32_t own = Surface_Create(8, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(0, own));
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kGRClearTarget);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_TRUE(Surface_Resize(own, 8, 4));
    EXPECT_EQ(PixelOf(own, 3, 2), 0xFFFF0000u) << "the surface kept its pixels";
    EXPECT_TRUE(Surface_Resize(own, 4, 4));
    EXPECT_EQ(PixelOf(own, 3, 2), 0u) << "a new size starts transparent";
    EXPECT_EQ(device->sameSizeTargetRebuilds, 0);
}

TEST_F(SurfaceFrameTest, AViewWithASurfaceOfItsOwnDrawsIntoAllOfIt) {
    const int32_t own = Surface_Create(16, 8, -1);
    room_.m_ViewsEnabled = 1;
    RoomView* v = room_.m_pViews[0];
    v->visible = 1;
    v->xview = 0, v->yview = 0, v->wview = 64, v->hview = 32;
    v->xport = 0, v->yport = 0, v->wport = 64, v->hport = 32;
    v->surfaceId = own;
    DrawRoom();
    EXPECT_EQ(PixelOf(own, 15, 7), 0xFF002040u) << "the room's clear fills the whole surface";
    const int32_t app = g_RunState.applicationSurface;
    ASSERT_TRUE(Surface_Exists(app));
    EXPECT_EQ(PixelOf(app, 1, 1), 0u) << "the application surface got nothing of the view";
    EXPECT_EQ(Surface_StackDepth(), 0);
    // A view whose surface is gone draws into its port of the application surface.
    Surface_Free(own, false);
    DrawRoom();
    EXPECT_EQ(PixelOf(app, 1, 1), 0xFF002040u);
}

// --- pixel transfers ---

// 0x01YYXX00-style pixels that name their own position.
std::vector<uint32_t> Ramp(int32_t width, int32_t height) {
    std::vector<uint32_t> p(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            p[static_cast<size_t>(y * width + x)] = 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
    return p;
}

TEST_F(SurfaceTest, ReadsAndWritesAreCutToTheObjectAndZeroOutside) {
    GRTexture* t = Object(Surface_Create(8, 8, -1));
    const std::vector<uint32_t> ramp = Ramp(8, 8);
    ASSERT_TRUE(GR_Surface_WritePixels(ramp.data(), t, 0, 0, 8, 8));
    std::vector<uint32_t> got;
    // From (6, -2): y counts as 0; two columns lie inside, two stay 0.
    ASSERT_TRUE(GR_Surface_ReadPixels(t, 6, -2, 4, 3, &got));
    ASSERT_EQ(got.size(), 12u);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t col = 0; col < 4; ++col)
            EXPECT_EQ(got[static_cast<size_t>(row * 4 + col)], col < 2 ? ramp[static_cast<size_t>(row * 8 + 6 + col)] : 0u)
                << row << ", " << col;
    EXPECT_FALSE(GR_Surface_ReadPixels(t, 8, 0, 2, 2, &got)) << "nothing inside";
    EXPECT_FALSE(GR_Surface_ReadPixels(t, 0, 0, 0, 2, &got));
    EXPECT_TRUE(got.empty());

    // A 3 x 2 block written at (6, -1): y counts as 0, two columns fit.
    const uint32_t block[6] = {0xA, 0xB, 0xC, 0xD, 0xE, 0xF};
    ASSERT_TRUE(GR_Surface_WritePixels(block, t, 6, -1, 3, 2));
    ASSERT_TRUE(GR_Surface_ReadPixels(t, 5, 0, 3, 2, &got));
    EXPECT_EQ(got, (std::vector<uint32_t>{ramp[5], 0xA, 0xB, ramp[13], 0xD, 0xE}));
    EXPECT_FALSE(GR_Surface_WritePixels(block, t, 8, 0, 3, 2));
}

struct CopyCase {
    int32_t dx, dy, sx, sy, w, h;
    const char* line;  // the device's copy, or "" for none
};

TEST_F(SurfaceTest, CopiesAreMovedInAndCutToBothObjects) {
    // Destination 16 x 16 (slot 0), source 8 x 8 (slot 1).
    GRTexture* to = Object(Surface_Create(16, 16, -1));
    GRTexture* from = Object(Surface_Create(8, 8, -1));
    const std::string d = std::to_string(to->device), s = std::to_string(from->device);
    const CopyCase cases[] = {
        {2, 3, 0, 0, 8, 8, "2 3 S 0 0 8 8"},
        {2, 3, -4, 0, 8, 8, "6 3 S 0 0 4 8"},     // left of the source: the destination moves right
        {0, 0, 0, -3, 8, 8, "0 3 S 0 0 8 5"},     // above the source
        {-3, -2, 0, 0, 8, 8, "0 0 S 3 2 5 6"},    // left of and above the destination
        {-3, 0, -2, 0, 10, 8, "0 0 S 1 0 7 8"},   // both: the source first
        {12, 14, 0, 0, 8, 8, "12 14 S 0 0 4 2"},  // cut to the destination
        {0, 0, 5, 6, 8, 8, "0 0 S 5 6 3 2"},      // cut to the source
        {16, 0, 0, 0, 8, 8, ""},                  // past the destination
        {0, 0, -8, 0, 8, 8, ""},                  // nothing of the source left
        {0, 0, 0, 0, 0, 8, ""},
    };
    for (const CopyCase& c : cases) {
        device->ClearJournal();
        const bool copied = GR_Surface_CopyRect(to, c.dx, c.dy, from, c.sx, c.sy, c.w, c.h);
        std::string expected = c.line;
        if (!expected.empty()) expected = "CopyTexture " + d + " " + expected.replace(expected.find('S'), 1, s);
        EXPECT_EQ(copied, !expected.empty()) << expected;
        EXPECT_EQ(Copies(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
            << c.dx << " " << c.dy << " " << c.sx << " " << c.sy << " " << c.w << " " << c.h;
    }
    // The pixels follow: the source's (0, 0) lands at (6, 3) in the second case.
    const std::vector<uint32_t> ramp = Ramp(8, 8);
    ASSERT_TRUE(GR_Surface_WritePixels(ramp.data(), from, 0, 0, 8, 8));
    ASSERT_TRUE(GR_Surface_CopyRect(to, 2, 3, from, -4, 0, 8, 8));
    std::vector<uint32_t> got;
    ASSERT_TRUE(GR_Surface_ReadPixels(to, 6, 3, 1, 2, &got));
    EXPECT_EQ(got, (std::vector<uint32_t>{ramp[0], ramp[8]}));
}

}  // namespace
