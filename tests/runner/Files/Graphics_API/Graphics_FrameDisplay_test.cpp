// The frame render on the OpenGL back end under a real display: a room with
// its background colour, a view at twice the scale and two sprites at known
// depths reads back the expected colours at a few points.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "../Object/WorldFixture.h"
#include "DisplayTestEnvironment.h"
#include "DisplayTestSize.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/IO/IO_Main.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Linux/MessageBoxM.h"
#include "Platform/Switches.h"
#include "XWindowSize.h"

namespace {

// A 4 x 4 "RAW " page of one opaque colour (bytes R, G, B).
std::vector<uint8_t> SolidPage(uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t header[4] = {kRawTag, 4, 4, 0};
    std::vector<uint8_t> data(sizeof header + 64);
    std::memcpy(data.data(), header, sizeof header);
    for (size_t i = 0; i < 16; ++i) {
        uint8_t* p = data.data() + sizeof header + i * 4;
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
    return data;
}

class FrameDisplayTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        shown_ = true;
        GR_Frame_ResetState();
        ASSERT_TRUE(session_.Open(kWidth, kHeight));
    }
    void TearDown() override {
        if (shown_) {
            Sprite_Reset();  // before the slots its frames name go
            session_.Close();
            GR_Frame_ResetState();
        }
        WorldTest::TearDown();
    }
    // A one-frame 4 x 4 sprite of a solid colour, origin at its top-left corner.
    int32_t SolidSprite(uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> page = SolidPage(r, g, b);
        const int32_t index = Sprite_AppendEmpty();
        CSprite* s = Sprite_Get(index);
        s->m_Kind = SPRITE_KIND_BITMAP;
        s->m_FrameCount = 1;
        s->m_Width = s->m_Height = 4;
        s->m_BoundingRadius = 6;
        s->m_pTextures = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t)));
        s->m_pTextures[0] = GR_Texture_CreateFromData(page.data(), page.size(), false);
        s->m_TextureCount = 1;
        return index;
    }
    CInstance* Place(CRoom* room, int32_t sprite, float x, float y, int32_t depth) {
        CObject* o = AddObject(-1, {}, depth);
        CInstance* i = room->AddInstance(x, y, o->m_Index);
        i->visible = true;
        i->sprite_index = sprite;
        i->image_index = 0;
        i->image_xscale = i->image_yscale = 1.0f;
        i->image_angle = 0.0f;
        i->image_blend = 0xFFFFFF;
        i->image_alpha = 1.0f;
        return i;
    }
    static uint32_t Pixel(int32_t x, int32_t y) { return DisplayTest_Pixel(x, y); }

    bool shown_ = false;
    DisplayTestTextures session_;
};

TEST_F(FrameDisplayTest, ARoomThroughAViewShowsItsColourAndSpritesInDepthOrder) {
    CRoom* room = NewRoom();
    room->m_Width = 64;
    room->m_Height = 48;
    room->m_BackgroundColour = 0x402000;  // 0x00BBGGRR
    room->m_ShowColour = 1;
    room->m_ViewsEnabled = 1;
    RoomView* v = room->m_pViews[0];
    v->visible = 1;
    v->xview = 0, v->yview = 0, v->wview = 32, v->hview = 24;  // twice the scale in the window
    v->xport = 0, v->yport = 0, v->wport = kWidth, v->hport = kHeight;
    v->angle = 0.0f;
    v->object = -1;
    v->surfaceId = -1;
    // Red under green: green is nearer (the lower depth) and overlaps red's lower right.
    Place(room, SolidSprite(255, 0, 0), 4, 4, 0);
    Place(room, SolidSprite(0, 255, 0), 6, 6, -1);
    g_pRunRoom = room;

    DrawRoom();
    EXPECT_EQ(Pixel(2, 2), 0xFF002040u) << "room colour";
    EXPECT_EQ(Pixel(9, 9), 0xFFFF0000u) << "red alone, room (4.5, 4.5)";
    EXPECT_EQ(Pixel(14, 14), 0xFF00FF00u) << "green over red, room (7, 7)";
    EXPECT_EQ(Pixel(18, 18), 0xFF00FF00u) << "green alone, room (9, 9)";
    EXPECT_EQ(Pixel(24, 24), 0xFF002040u) << "past both, room (12, 12)";
    EXPECT_EQ(Pixel(60, 40), 0xFF002040u);

    // The cursor sprite at the mouse's window position, unscaled by the view.
    g_RunState.cursorSprite = SolidSprite(0, 0, 255);
    g_InputFrame.deviceMouseX[0] = 40;
    g_InputFrame.deviceMouseY[0] = 30;
    DrawRoom();
    g_RunState.cursorSprite = -1;
    g_InputFrame.deviceMouseX[0] = g_InputFrame.deviceMouseY[0] = 0;
    EXPECT_EQ(Pixel(42, 32), 0xFF0000FFu) << "cursor";
    EXPECT_EQ(Pixel(45, 35), 0xFF002040u) << "past the cursor";
    EXPECT_EQ(Pixel(14, 14), 0xFF00FF00u) << "the room under it as before";
}

// Full screen: the back buffer and the room's mapping take the size the
// window really has (not the one SDL reports, which may not have been carried
// out), or the picture is drawn for the screen and shown cut, an enlarged
// corner of it. On a bare X server (no window manager) the runner moves the
// window over the display itself.
TEST_F(FrameDisplayTest, AFullScreenRequestDrawsTheRoomIntoTheSizeTheWindowReallyHas) {
    GraphicsFlush();
    End_Frame(false);
    GR_Window_SetFullscreen(true);
    ASSERT_TRUE(GR_D3D_Reset());
    int width = 0, height = 0;
    if (!DisplayTest_XWindowSize(GR_Window_Handle(), &width, &height)) GTEST_SKIP() << "not an X11 window";
    EXPECT_EQ(g_GRDisplay.backBufferWidth, width);
    EXPECT_EQ(g_GRDisplay.backBufferHeight, height);
    if (!DisplayTest_XHasWindowManager(GR_Window_Handle())) {
        // Nothing else carries the request out, so the runner covers the display itself.
        SDL_Rect bounds;
        ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
        EXPECT_EQ(width, bounds.w);
        EXPECT_EQ(height, bounds.h);
    }

    // The room fills the window: its colour in the far corner, a sprite at its
    // top-left quarter's centre scaled with it.
    CRoom* room = NewRoom();
    room->m_Width = kWidth;
    room->m_Height = kHeight;
    room->m_BackgroundColour = 0x402000;
    room->m_ShowColour = 1;
    CInstance* red = Place(room, SolidSprite(255, 0, 0), 14, 10, 0);
    red->image_xscale = 4.0f;  // 16 x 16 room pixels from (14, 10)
    red->image_yscale = 4.0f;
    g_pRunRoom = room;
    ASSERT_TRUE(Start_Frame());
    DrawRoom();
    const auto at = [&](double roomX, double roomY) {
        return Pixel(static_cast<int32_t>(roomX * width / kWidth), static_cast<int32_t>(roomY * height / kHeight));
    };
    EXPECT_EQ(at(22, 18), 0xFFFF0000u) << "the sprite, room (22, 18)";
    EXPECT_EQ(at(60, 44), 0xFF002040u) << "the room's colour near its far corner";
    EXPECT_EQ(at(4, 40), 0xFF002040u) << "the room's colour below the sprite";
    GR_Window_SetFullscreen(false);
    ASSERT_TRUE(GR_D3D_Reset());
    ASSERT_TRUE(DisplayTest_XWindowSize(GR_Window_Handle(), &width, &height));
    EXPECT_EQ(g_GRDisplay.backBufferWidth, width) << "back in a window";
    EXPECT_EQ(g_GRDisplay.backBufferHeight, height);
}

}  // namespace
