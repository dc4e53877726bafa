// Views to the window: the letterbox, view following, and window positions
// mapped into the room through the records of the last drawn frame.

#include <gtest/gtest.h>

#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"

namespace {

// Checks how views reach the window and how window positions get back into the room.
// GR_Views_FollowAndMap turns a room's enabled views into map records and scale factors, and
// GR_Window_ToRoom then looks positions up through them, so the first must run before the second.
// Other tests fill records directly or call the letterbox and follow arithmetic alone. The state
// is global (g_GRDisplay, g_GRFrame, g_pRunRoom and the records), so the fixture resets it around
// each test.
class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_GRDisplay;
        GR_Frame_ResetState();
        SetWindow(640, 480);
    }
    void TearDown() override {
        // A test may point this at a CRoom on its own stack, which is already destroyed when
        // teardown runs.
        g_pRunRoom = nullptr;
        g_GRDisplay = saved_;
        GR_Frame_ResetState();
    }
    // Window, back buffer and application surface get one size and scale 1, so window and surface
    // coordinates coincide until a test changes one of them.
    static void SetWindow(int32_t w, int32_t h) {
        g_GRDisplay.backBufferWidth = g_GRDisplay.clientWidth = w;
        g_GRDisplay.backBufferHeight = g_GRDisplay.clientHeight = h;
        g_GRFrame.appSurfaceWidth = w;
        g_GRFrame.appSurfaceHeight = h;
        g_GRFrame.sx = g_GRFrame.sy = 1.0f;
    }
    static void SetView(CRoom* room, int32_t i, float x, float y, float w, float h) {
        RoomView* v = room->m_pViews[i];
        v->visible = 1;
        v->xview = x, v->yview = y, v->wview = w, v->hview = h;
        v->xport = 0, v->yport = 0, v->wport = 640, v->hport = 480;
        v->angle = 0.0f;
        // -1 marks a view that draws to the screen; the mouse test sets a surface id to take a
        // view out of the lookup.
        v->surfaceId = -1;
    }
    GRDisplayState saved_{};
};

TEST_F(ViewsTest, LetterboxKeepsTheSurfaceAspectCentred) {
    struct Case {
        int32_t W, H, w, h, x1, y1, x2, y2;
    };
    // In 1000 x 600 the height limits the scale to 600 / 480 = 1.25, so the picture is 800 wide
    // with bars of 100. At 1001 the spare 201 pixels split into 100 on the left and 101 on the
    // right.
    for (const Case& c : {Case{800, 600, 640, 480, 0, 0, 800, 600}, Case{1000, 600, 640, 480, 100, 0, 900, 600},
                          Case{640, 800, 640, 480, 0, 160, 640, 640}, Case{1001, 600, 640, 480, 100, 0, 900, 600}}) {
        int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        GR_Letterbox(c.W, c.H, c.w, c.h, &x1, &y1, &x2, &y2);
        EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{c.x1, c.y1, c.x2, c.y2}))
            << c.W << " x " << c.H;
    }
    // Only with the aspect kept and the application surface in use.
    SetWindow(1000, 600);
    // SetWindow made the surface as wide as the window, which would need no bars, so it goes back
    // to a 4:3 size here.
    g_GRFrame.appSurfaceWidth = 640;
    g_GRFrame.appSurfaceHeight = 480;
    int32_t x1, y1, x2, y2;
    for (const bool keep : {false, true}) {
        for (const bool inUse : {false, true}) {
            g_GRDisplay.keepAspect = keep;
            g_GRFrame.appSurfaceInUse = inUse;
            GR_Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
            const bool boxed = keep && inUse;
            EXPECT_EQ(x1, boxed ? 100 : 0) << keep << inUse;
            EXPECT_EQ(x2, boxed ? 900 : 1000) << keep << inUse;
            EXPECT_EQ(y2, 600);
        }
    }
}

TEST_F(ViewsTest, FollowingMovesTheViewWithinBordersRoomAndSpeed) {
    struct Case {
        const char* what;
        float ix, iy;
        int32_t border, speed;
        float x, y;  // view position after
    };
    // A 200 x 150 view at (100, 100) in a 1000 x 800 room.
    for (const Case& c : {
             // Past the right border, the view's edge is at 100 + 200 = 300 and must stay 32
             // beyond x = 300, so the view moves to 132. When centring, x is 500 - 100 = 400 and y
             // is 400 - 75 = 325, as the border of 100 exceeds half the height. The room limits
             // the position to 1000 - 200 = 800 and 800 - 150 = 650. A speed of -1 sets no limit.
             Case{"inside the borders", 200, 170, 32, -1, 100, 100},
             Case{"past the right border", 300, 170, 32, -1, 132, 100},
             Case{"past the left and top borders", 120, 110, 32, -1, 88, 78},
             Case{"border at half the width centres", 500, 400, 100, -1, 400, 325},
             Case{"clamped to the room", 990, 790, 100, -1, 800, 650},
             Case{"clamped at the origin", 5, 5, 100, -1, 0, 0},
             Case{"speed 0 keeps it still", 500, 400, 100, 0, 100, 100},
             Case{"speed 5 moves by exactly 5", 500, 400, 100, 5, 105, 105},
             Case{"speed 5 towards the origin", 5, 5, 100, 5, 95, 95},
         }) {
        RoomView v{};
        v.xview = 100, v.yview = 100, v.wview = 200, v.hview = 150;
        v.hborder = v.vborder = c.border;
        v.hspeed = v.vspeed = c.speed;
        GR_View_Follow(&v, c.ix, c.iy, 1000, 800);
        EXPECT_FLOAT_EQ(v.xview, c.x) << c.what;
        EXPECT_FLOAT_EQ(v.yview, c.y) << c.what;
    }
}

TEST_F(ViewsTest, WindowToRoomThroughARecord) {
    int32_t rx = -7, ry = -7;
    GR_ViewMap_WindowToRoom(0, 64, 48, &rx, &ry);
    EXPECT_EQ(rx, -7) << "an inactive record leaves the outputs";
    // The arguments are the record, the port rectangle, the view rectangle and the angle. Window x
    // 64 maps to 100 + 64 * 320 / 640 = 132, and y 48 to 50 + 48 * 240 / 480 = 74.
    GR_ViewMap_Set(0, 0, 0, 640, 480, 100, 50, 320, 240, 0.0f);
    GR_ViewMap_WindowToRoom(0, 64, 48, &rx, &ry);
    EXPECT_EQ(rx, 132);
    EXPECT_EQ(ry, 74);
    // A port in the right half of the window at half the scale.
    GR_ViewMap_Set(1, 320, 0, 320, 240, 0, 0, 640, 480, 0.0f);
    // The port's origin comes off first: (330 - 320) * 640 / 320 = 20.
    GR_ViewMap_WindowToRoom(1, 330, 10, &rx, &ry);
    EXPECT_EQ(rx, 20);
    EXPECT_EQ(ry, 20);
    // Rotation: below 0.01 degrees none; a large view shows 0.02 degrees at its corner.
    for (const auto& [angle, wx, wy] : {std::tuple{0.005f, 100, 50}, std::tuple{0.02f, 101, 49}}) {
        // The corner lies 2000 units from the view's centre on both axes. 0.02 degrees is about
        // 0.00035 radians, which shifts it by about 0.7, enough to round to the next unit.
        GR_ViewMap_Set(2, 0, 0, 640, 480, 100, 50, 4000, 4000, angle);
        GR_ViewMap_WindowToRoom(2, 0, 0, &rx, &ry);
        EXPECT_EQ(rx, wx) << angle;
        EXPECT_EQ(ry, wy) << angle;
    }
    EXPECT_EQ(GR_ViewMap_ActiveCount(), 3);
    GR_ViewMap_Clear(2);
    // Clearing an inactive record must not lower the active count a second time.
    GR_ViewMap_Clear(2);
    EXPECT_EQ(GR_ViewMap_ActiveCount(), 2);
}

TEST_F(ViewsTest, RoomToPortInvertsTheMapping) {
    GR_ViewMap_Set(0, 0, 0, 640, 480, 100, 50, 320, 240, 0.0f);
    int32_t x, y;
    GR_ViewMap_RoomToWindow(0, 132, 74, &x, &y);
    EXPECT_EQ(x, 64);
    EXPECT_EQ(y, 48);
    GR_ViewMap_RoomToWindow(5, 10.5f, 11.5f, &x, &y);
    EXPECT_EQ(x, 10) << "inactive: the input rounded, ties to even";
    EXPECT_EQ(y, 12);
}

TEST_F(ViewsTest, MouseMapsByTheRoomRatioWithoutViewsAndByTheTopViewWithThem) {
    CRoom room;
    room.m_Width = 1280;
    room.m_Height = 960;
    g_pRunRoom = &room;
    int32_t rx = 0, ry = 0;
    GR_Views_FollowAndMap(&room);  // views disabled: records cleared
    GR_Window_ToRoom(10, 20, &rx, &ry);
    // The room is twice the window in both directions (1280 / 640 and 960 / 480), so the position
    // doubles.
    EXPECT_EQ(rx, 20);
    EXPECT_EQ(ry, 40);
    // No client area (headless, minimised): the position is left as it is.
    const int32_t clientWidth = g_GRDisplay.clientWidth;
    g_GRDisplay.clientWidth = 0;
    GR_Window_ToRoom(10, 20, &rx, &ry);
    EXPECT_EQ(rx, 10);
    EXPECT_EQ(ry, 20);
    g_GRDisplay.clientWidth = clientWidth;

    room.m_ViewsEnabled = 1;
    SetView(&room, 0, 0, 0, 640, 480);
    SetView(&room, 1, 1000, 500, 200, 150);
    // View 1's port covers the top right quarter of the window and overlaps view 0's full-window
    // port, which creates the contest tested below.
    room.m_pViews[1]->xport = 320, room.m_pViews[1]->yport = 0;
    room.m_pViews[1]->wport = 320, room.m_pViews[1]->hport = 240;
    GR_Views_FollowAndMap(&room);
    EXPECT_FLOAT_EQ(g_GRFrame.sx, 1.0f);
    // Both ports hold (400, 100): the higher view wins.
    GR_Window_ToRoom(400, 100, &rx, &ry);
    // x is 1000 + (400 - 320) * 200 / 320 = 1050; y is 500 + 100 * 150 / 240 = 562.5, which comes
    // out as 562.
    EXPECT_EQ(rx, 1050);
    EXPECT_EQ(ry, 562);
    // Only view 0's port holds (100, 300).
    GR_Window_ToRoom(100, 300, &rx, &ry);
    EXPECT_EQ(rx, 100);
    EXPECT_EQ(ry, 300);
    // A view drawing into a surface is not a screen view.
    room.m_pViews[1]->surfaceId = 3;
    // The records are not rebuilt after the surface id changes, so the lookup has to consult the
    // room's view itself. It falls through to view 0, which maps one to one.
    GR_Window_ToRoom(400, 100, &rx, &ry);
    EXPECT_EQ(rx, 400);
    // Views off again clears every record.
    room.m_ViewsEnabled = 0;
    GR_Views_FollowAndMap(&room);
    EXPECT_EQ(GR_ViewMap_ActiveCount(), 0);
}

TEST_F(ViewsTest, ScaleFactorsSpanTheVisiblePorts) {
    CRoom room;
    room.m_ViewsEnabled = 1;
    SetView(&room, 0, 0, 0, 320, 240);
    room.m_pViews[0]->wport = 320, room.m_pViews[0]->hport = 240;
    SetView(&room, 2, 0, 0, 320, 240);
    room.m_pViews[2]->xport = 320, room.m_pViews[2]->wport = 320, room.m_pViews[2]->hport = 120;
    GR_Views_FollowAndMap(&room);
    // Ports span 640 x 240 of a 640 x 480 surface.
    EXPECT_FLOAT_EQ(g_GRFrame.sx, 1.0f);
    // The second port is only 120 high, so the taller one sets the span: 480 / 240 = 2.
    EXPECT_FLOAT_EQ(g_GRFrame.sy, 2.0f);
}

}  // namespace
