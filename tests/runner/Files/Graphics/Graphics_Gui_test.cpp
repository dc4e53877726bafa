// The GUI layer's camera: the layout's size or maximise settings turned into
// the view scale and translation, the visible rectangle they give, and the
// drawing flag the GUI built-ins see while the Draw GUI events run.

#include <cmath>

#include "../Graphics_API/RecordingDeviceFixture.h"
#include "Files/Graphics/Graphics_Gui.h"

namespace {

GRGuiLayout s_layout;
bool s_drawing = false;

class GuiTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        g_GRDisplay.backBufferWidth = 640;
        g_GRDisplay.backBufferHeight = 480;
        s_layout = GRGuiLayout{};
        s_drawing = false;
        g_GRGuiHooks.layout = [](GRGuiLayout* out) { *out = s_layout; };
        g_GRGuiHooks.drawing = [](bool on) { s_drawing = on; };
    }
    void TearDown() override {
        g_GRGuiHooks = GRGuiHooks{};
        RecordingDeviceTest::TearDown();
    }
};

TEST_F(GuiTest, LayoutsGiveTheirScaleAndTranslation) {
    struct Case {
        GRGuiLayout layout;
        float sx, sy, tx, ty;
        const char* what;
    };
    GRGuiLayout size;
    size.width = 320;
    size.height = 120;
    GRGuiLayout maximise;
    maximise.maximise = true;
    maximise.xScale = 2;
    maximise.yScale = 3;
    GRGuiLayout offsets = maximise;
    offsets.hasXOffset = true;
    offsets.xOffset = 10;
    const Case cases[] = {
        {GRGuiLayout{}, 1, 1, -320, -240, "no size: 1:1 over the drawn rectangle"},
        {size, 2, 4, -320, -240, "a size scales onto the drawn rectangle"},
        {maximise, 2, 3, -350, -240, "maximise: its scales, centred on the back buffer"},
        {offsets, 2, 3, -340, -240, "maximise with an x offset only"},
    };
    for (const Case& c : cases) {
        float sx, sy, tx, ty;
        // The letterbox is narrower than the back buffer: size mode centres on it, maximise on the buffer.
        GR_GUI_ComputeTransform(c.layout, 700, 480, 640, 480, &sx, &sy, &tx, &ty);
        EXPECT_EQ(sx, c.sx) << c.what;
        EXPECT_EQ(sy, c.sy) << c.what;
        EXPECT_EQ(tx, c.tx) << c.what;
        EXPECT_EQ(ty, c.ty) << c.what;
    }
}

TEST_F(GuiTest, TheTransformSetsTheViewAndTheVisibleRectangle) {
    s_layout.width = 320;
    s_layout.height = 240;
    GR_GUI_Begin();
    EXPECT_TRUE(s_drawing);
    GRMatrix view;
    GR_Matrix_Get(kMatrixView, &view);
    EXPECT_EQ(view.m[0][0], 2.0f);
    EXPECT_EQ(view.m[3][0], -320.0f);
    const GRTransformState& t = g_GRTransform;
    EXPECT_EQ(t.viewLeft, 0);
    EXPECT_EQ(t.viewRight, 320);
    EXPECT_EQ(t.viewTop, 0);
    EXPECT_EQ(t.viewBottom, 240);
    // The inverse takes a window pixel back to GUI coordinates: (640, 480) is (320, 240).
    const GRMatrix& inverse = GR_GUI_InverseView();
    EXPECT_FLOAT_EQ(640 * inverse.m[0][0] + inverse.m[3][0], 320.0f);
    EXPECT_FLOAT_EQ(480 * inverse.m[1][1] + inverse.m[3][1], 240.0f);
    GR_GUI_End();
    EXPECT_FALSE(s_drawing);

    // A scale of 0 keeps the rectangle inside the integers.
    s_layout = GRGuiLayout{};
    s_layout.maximise = true;
    s_layout.xScale = 0;
    GR_GUI_ApplyTransform();
    EXPECT_EQ(g_GRTransform.viewLeft, INT32_MIN);
    EXPECT_EQ(g_GRTransform.viewRight, INT32_MAX);
}

}  // namespace
