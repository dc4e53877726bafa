// Surfaces on the OpenGL back end under a real display: what is drawn into a
// surface reads back right side up through surface_getpixel, draws onto the
// back buffer the same way, saves to a PNG with the same pixels; and a room
// drawn through the application surface lands in its letterbox.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "../Function/BuiltinByName.h"
#include "../IO/SaveAreaFixture.h"
#include "../Object/WorldFixture.h"
#include "DisplayTestEnvironment.h"
#include "DisplayTestSize.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Extension/Vexa_Gui.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_AppSurface.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/Graphics_Png.h"
#include "Files/Option/Option.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Linux/MessageBoxM.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/Switches.h"
#include "XWindowSize.h"

#include <SDL.h>

namespace {

// A 2 x 2 "RAW " page of one opaque colour (bytes R, G, B).
int32_t SolidSlot(uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t header[4] = {kRawTag, 2, 2, 0};
    std::vector<uint8_t> data(sizeof header + 16);
    std::memcpy(data.data(), header, sizeof header);
    for (size_t i = 0; i < 4; ++i) {
        uint8_t* p = data.data() + sizeof header + i * 4;
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
    return GR_Texture_CreateFromData(data.data(), data.size(), false);
}

class SurfaceDisplayTest : public SaveAreaTest {
protected:
    void SetUp() override {
        SaveAreaTest::SetUp();
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        shown_ = true;
        RegisterOnce("surface_create", Function_Graphics_Register);
        Surface_ResetState();
        ASSERT_TRUE(session_.Open(kWidth, kHeight));
        Surface_InstallServices();
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
    }
    void TearDown() override {
        if (shown_) {
            session_.Close();
            Surface_ResetState();
        }
        SaveAreaTest::TearDown();
    }
    std::vector<uint32_t> Saved(const std::string& name, int32_t* width, int32_t* height) {
        std::ifstream file(save + "/" + name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<uint32_t> pixels;
        if (bytes.empty() || !Image_Decode(bytes.data(), bytes.size(), &pixels, width, height)) pixels.clear();
        return pixels;
    }

    bool shown_ = false;
    DisplayTestTextures session_;
};

TEST_F(SurfaceDisplayTest, WhatIsDrawnIntoASurfaceReadsBackDrawsAndSavesRightSideUp) {
    const double id = RealByName("surface_create", {16, 16});
    ASSERT_EQ(RealByName("surface_set_target", {id}), 1.0);
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kGRClearAll);  // opaque red
    // Green, 4 x 4 from (4, 2): near the top, so a flipped surface would show it near the bottom.
    ASSERT_TRUE(GR_Texture_DrawExt(SolidSlot(0, 255, 0), 0, 0, 4, 2, 2, 2, 0, 0xFFFFFF, 1.0f));
    ASSERT_EQ(RealByName("surface_reset_target"), 1.0);

    EXPECT_EQ(RealByName("surface_getpixel", {id, 1, 1}), 255.0) << "red";
    EXPECT_EQ(RealByName("surface_getpixel", {id, 5, 3}), 65280.0) << "green";
    EXPECT_EQ(RealByName("surface_getpixel", {id, 5, 12}), 255.0) << "red below the green";
    EXPECT_EQ(RealByName("surface_getpixel_ext", {id, 5, 3}), 4278255360.0) << "opaque green";

    // Drawn onto the back buffer at (20, 10), unscaled.
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
    CallByName("draw_surface", {id, 20, 10});
    EXPECT_EQ(DisplayTest_Pixel(21, 11), 0xFFFF0000u);
    EXPECT_EQ(DisplayTest_Pixel(25, 13), 0xFF00FF00u);
    EXPECT_EQ(DisplayTest_Pixel(25, 22), 0xFFFF0000u);
    EXPECT_EQ(DisplayTest_Pixel(19, 13), 0xFF000000u);

    CallByName("surface_save", {id, "surface.png"});
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> saved = Saved("surface.png", &w, &h);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 16);
    std::vector<uint32_t> read;
    ASSERT_TRUE(Surface_CopyPixels(static_cast<int32_t>(id), 0, 0, 16, 16, &read));
    EXPECT_EQ(saved, read);
    EXPECT_EQ(saved[3 * 16 + 5], 0xFF00FF00u);
    EXPECT_EQ(saved[12 * 16 + 5], 0xFFFF0000u);

    // A copy within one surface goes through memory; one between two through the device.
    const double other = RealByName("surface_create", {8, 8});
    CallByName("surface_copy_part", {other, 1, 1, id, 4, 2, 4, 4});
    EXPECT_EQ(RealByName("surface_getpixel", {other, 1, 1}), 65280.0);
    EXPECT_EQ(RealByName("surface_getpixel", {other, 0, 0}), 0.0);
    CallByName("surface_copy_part", {id, 10, 10, id, 4, 2, 4, 4});
    EXPECT_EQ(RealByName("surface_getpixel", {id, 13, 13}), 65280.0);
    EXPECT_EQ(RealByName("surface_getpixel", {id, 5, 3}), 65280.0);
}

// A surface drawn into itself reads what it held before the draw (a render
// target's texture is a copy of what was drawn into it), never the pixels the
// same draw is writing. Columns of a ramp, the surface drawn onto itself one
// column to the right: every column then holds its left neighbour's old value.
TEST_F(SurfaceDisplayTest, ASurfaceDrawnIntoItselfReadsWhatItHeldBefore) {
    constexpr int32_t kSide = 32;
    const double id = RealByName("surface_create", {kSide, kSide});
    std::vector<uint32_t> ramp(kSide * kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) ramp[static_cast<size_t>(y * kSide + x)] = 0xFF000000u | (x * 8) << 8;
    ASSERT_TRUE(GR_Surface_WritePixels(ramp.data(), GR_Texture_GetObject(Surface_GetTexture(static_cast<int32_t>(id))),
                                       0, 0, kSide, kSide));
    ASSERT_EQ(RealByName("surface_set_target", {id}), 1.0);
    CallByName("draw_surface", {id, 1, 0});
    ASSERT_EQ(RealByName("surface_reset_target"), 1.0);
    std::vector<uint32_t> read;
    ASSERT_TRUE(Surface_CopyPixels(static_cast<int32_t>(id), 0, 0, kSide, kSide, &read));
    for (int32_t y = 0; y < kSide; y += 7)
        for (int32_t x = 1; x < kSide; ++x)
            EXPECT_EQ(read[static_cast<size_t>(y * kSide + x)], ramp[static_cast<size_t>(y * kSide + x - 1)])
                << x << ", " << y;
}

// --- the application surface ---

class AppSurfaceDisplayTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        shown_ = true;
        GR_Frame_ResetState();
        Surface_ResetState();
        AppSurface_ResetState();
        ASSERT_TRUE(session_.Open(kWidth, kHeight));
        Surface_InstallServices();
        g_GRAppSurfaceSwitches = &switches_;
        appWidth_ = g_ApplicationSurfaceWidth;
        appHeight_ = g_ApplicationSurfaceHeight;
        windowColour_ = g_GameOptions.windowColour;
    }
    void TearDown() override {
        if (shown_) {
            g_pRunRoom = nullptr;
            Sprite_Reset();
            session_.Close();
            Surface_ResetState();
            AppSurface_ResetState();
            GR_Frame_ResetState();
            g_GRAppSurfaceSwitches = nullptr;
            g_ApplicationSurfaceWidth = appWidth_;
            g_ApplicationSurfaceHeight = appHeight_;
            g_GameOptions.windowColour = windowColour_;
        }
        WorldTest::TearDown();
    }
    // A one-frame 4 x 4 sprite of blue, origin at its top-left corner, at (0, 0).
    void PlaceBlueSquare(CRoom* room) {
        const int32_t index = Sprite_AppendEmpty();
        CSprite* s = Sprite_Get(index);
        s->m_Kind = SPRITE_KIND_BITMAP;
        s->m_FrameCount = 1;
        s->m_Width = s->m_Height = 2;
        s->m_BoundingRadius = 3;
        s->m_pTextures = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t)));
        s->m_pTextures[0] = SolidSlot(0, 0, 255);
        s->m_TextureCount = 1;
        CObject* o = AddObject(-1, {}, 0);
        CInstance* i = room->AddInstance(0, 0, o->m_Index);
        i->visible = true;
        i->sprite_index = index;
        i->image_xscale = i->image_yscale = 2.0f;
        i->image_angle = 0.0f;
        i->image_blend = 0xFFFFFF;
        i->image_alpha = 1.0f;
    }

    // A square 32 x 32 room of green with the blue square at its top-left, as
    // the current room, through a 32 x 32 application surface that keeps its
    // aspect in the window, with red bars beside it.
    void ShowSquareRoom() {
        g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 32;
        g_GRDisplay.keepAspect = true;
        g_GameOptions.windowColour = 0x0000FF;
        CRoom* room = NewRoom();
        room->m_Width = room->m_Height = 32;
        room->m_BackgroundColour = 0x00FF00;
        room->m_ShowColour = 1;
        room->m_ClearDisplayBuffer = 1;
        PlaceBlueSquare(room);  // room (0, 0) to (4, 4)
        g_pRunRoom = room;
    }

    bool shown_ = false;
    DisplayTestTextures session_;
    AppSurfaceSwitches switches_;
    int32_t appWidth_ = 0, appHeight_ = 0;
    uint32_t windowColour_ = 0;
};

TEST_F(AppSurfaceDisplayTest, TheRoomIsDrawnThroughTheApplicationSurfaceIntoItsLetterbox) {
    // A square 32 x 32 surface in a 64 x 48 window keeping its aspect: 48 x 48 from x = 8.
    ShowSquareRoom();

    DrawRoom();
    ASSERT_TRUE(g_GRFrame.appSurfaceInUse);
    EXPECT_GE(g_RunState.applicationSurface, 0);
    EXPECT_EQ(Surface_GetWidth(g_RunState.applicationSurface), 32);
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(DisplayTest_Pixel(4, 24), 0xFFFF0000u) << "left bar";
    EXPECT_EQ(DisplayTest_Pixel(60, 24), 0xFFFF0000u) << "right bar";
    EXPECT_EQ(DisplayTest_Pixel(9, 1), 0xFF0000FFu) << "the room's top-left corner at the letterbox's";
    EXPECT_EQ(DisplayTest_Pixel(20, 3), 0xFF00FF00u);
    EXPECT_EQ(DisplayTest_Pixel(9, 40), 0xFF00FF00u);
    EXPECT_EQ(DisplayTest_Pixel(54, 46), 0xFF00FF00u);

    // Turned off: freed, and the room fills the back buffer directly.
    switches_.previousWidth = switches_.width;  // what application_surface_enable(false) keeps
    switches_.previousHeight = switches_.height;
    switches_.enabled = false;
    const int32_t first = g_RunState.applicationSurface;
    DrawRoom();
    EXPECT_FALSE(Surface_Exists(first));
    EXPECT_EQ(g_RunState.applicationSurface, kApplicationSurfaceNone);
    EXPECT_EQ(DisplayTest_Pixel(4, 24), 0xFF00FF00u) << "no letterbox";
    EXPECT_EQ(DisplayTest_Pixel(1, 1), 0xFF0000FFu);
    // On again: made anew at the size it had.
    switches_.enabled = true;
    DrawRoom();
    EXPECT_TRUE(Surface_Exists(g_RunState.applicationSurface));
    EXPECT_NE(g_RunState.applicationSurface, first);
    EXPECT_EQ(Surface_GetWidth(g_RunState.applicationSurface), 32);
    EXPECT_EQ(DisplayTest_Pixel(4, 24), 0xFFFF0000u);
}

// A window the user resizes (here behind SDL's back, as xdotool does) gets a
// back buffer of its new size after the display reset, the room is scaled
// into it with the letterbox of the full screen, and the mouse maps through
// that letterbox to the room. The very first resize after the window opened
// counts as well.
TEST_F(AppSurfaceDisplayTest, AResizedWindowScalesTheRoomIntoItAndMapsTheMouseThroughTheLetterbox) {
    ShowSquareRoom();
    DrawRoom();
    GraphicsFlush();
    End_Frame(true);

    g_PendingDisplayReset = 0;  // nothing due from before
    if (!DisplayTest_XResizeWindow(GR_Window_Handle(), 128, 64)) GTEST_SKIP() << "not an X11 window";
    // The window's events, as the run loop's pump hands them over, until the resize is seen.
    for (int tries = 0; tries < 200 && g_PendingDisplayReset == 0; ++tries) {
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PollEvent(&event) != 0) GR_Window_HandleSdlEvent(event);
        if (g_PendingDisplayReset == 0) SDL_Delay(5);
    }
    ASSERT_GT(g_PendingDisplayReset, 0) << "the resize reached the runner";
    // The run loop's countdown: the pending size each frame, then the reset.
    while (g_PendingDisplayReset > 1) {
        GR_Window_ApplyPendingSize();
        --g_PendingDisplayReset;
    }
    g_PendingDisplayReset = 0;
    ASSERT_TRUE(GR_D3D_ResetDisplay());
    EXPECT_EQ(g_GRDisplay.backBufferWidth, 128);
    EXPECT_EQ(g_GRDisplay.backBufferHeight, 64);

    ASSERT_TRUE(Start_Frame());
    DrawRoom();
    // The square room in a 128 x 64 window: 64 x 64 from x = 32, bars either side.
    EXPECT_EQ(DisplayTest_Pixel(16, 32), 0xFFFF0000u) << "left bar";
    EXPECT_EQ(DisplayTest_Pixel(112, 32), 0xFFFF0000u) << "right bar";
    EXPECT_EQ(DisplayTest_Pixel(34, 2), 0xFF0000FFu) << "the room's top-left square, scaled by 2";
    EXPECT_EQ(DisplayTest_Pixel(44, 12), 0xFF00FF00u) << "beside the square (room 6, 6)";
    EXPECT_EQ(DisplayTest_Pixel(94, 62), 0xFF00FF00u) << "the room's far corner";
    struct Click {
        int32_t windowX, windowY, roomX, roomY;
    } clicks[] = {{32, 0, 0, 0}, {72, 40, 20, 20}, {95, 63, 31, 31}, {40, 10, 4, 5}};
    for (const Click& c : clicks) {
        int32_t x = -1, y = -1;
        GR_Window_ToRoom(c.windowX, c.windowY, &x, &y);
        EXPECT_EQ(x, c.roomX) << "window " << c.windowX << ", " << c.windowY;
        EXPECT_EQ(y, c.roomY) << "window " << c.windowX << ", " << c.windowY;
    }
}

// A window the user may resize cannot be made smaller than half the game's
// window size: below that the room's buttons would be too small to hit.
TEST_F(AppSurfaceDisplayTest, AResizableWindowHasAMinimumSize) {
    session_.Close();
    const uint32_t flags = g_HeaderFlags;
    const bool headless = g_isHeadless;
    g_isHeadless = false;
    g_HeaderFlags = kHeaderFlagResizable;
    ASSERT_TRUE(GR_Window_Create(200, 120));
    int width = 0, height = 0;
    SDL_GetWindowMinimumSize(GR_Window_Handle(), &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 60);
    GR_Window_Destroy();
    g_HeaderFlags = 0;
    ASSERT_TRUE(GR_Window_Create(200, 120));
    SDL_GetWindowMinimumSize(GR_Window_Handle(), &width, &height);
    EXPECT_LE(width, 1) << "a fixed window has no minimum of its own";
    GR_Window_Destroy();
    g_HeaderFlags = flags;
    g_isHeadless = headless;
    ASSERT_TRUE(session_.Open(kWidth, kHeight));
}

}  // namespace
