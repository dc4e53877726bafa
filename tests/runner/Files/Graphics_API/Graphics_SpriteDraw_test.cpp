// Sprite drawing: which frame is drawn for an index, where, and which draws
// the visible area culls.

#include <algorithm>

#include "Files/Graphics/Graphics_SpriteDraw.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Sprite/Sprite_Class.h"
#include "ConsoleLines.h"
#include "TextureFixture.h"

namespace {

class SpriteDrawTest : public TextureRecordingTest {
protected:
    void SetUp() override {
        TextureRecordingTest::SetUp();
        GR_TextureDraw_SetAlpha(1.0f);
        // Frames told apart by their widths: 10, 20, 30 pixels.
        for (int32_t i = 0; i < 3; ++i) slots_[i] = GR_Texture_CreateBlank(10 * (i + 1), 8, false);
        sprite_.m_Kind = SPRITE_KIND_BITMAP;
        sprite_.m_FrameCount = 3;
        sprite_.m_TextureCount = 3;
        sprite_.m_pTextures = slots_;
        sprite_.m_Width = 30;
        sprite_.m_Height = 8;
        sprite_.m_OriginX = 4;
        sprite_.m_OriginY = 2;
        sprite_.m_BoundingRadius = 64;
        sprite_.m_pName = "spr_test";
        // The visible area is the room rectangle (0, 0) to (640, 480).
        GR_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        GR_InvalidateVisibleArea();
    }
    void TearDown() override {
        sprite_.m_pTextures = nullptr;  // the fixture's array
        sprite_.m_TextureCount = 0;
        TextureRecordingTest::TearDown();
    }
    struct Quad {
        float first;   // width; -1 when nothing was drawn
        float second;  // left edge
        float maxU;
    };
    // The one quad drawn since the last call.
    Quad DrawnQuad() {
        GraphicsFlush();
        const size_t calls = DrawCalls();
        Quad out{-1.0f, 0.0f, 0.0f};
        if (calls == 1) {
            const std::vector<BatchVertex24> v = Drawn(0);
            float lo = v[0].x, hi = v[0].x;
            for (const BatchVertex24& p : v) lo = std::min(lo, p.x), hi = std::max(hi, p.x), out.maxU = std::max(out.maxU, p.u);
            out.first = hi - lo;
            out.second = lo;
        }
        EXPECT_LE(calls, 1u);
        device->drawnVertices.clear();
        device->ClearJournal();
        return out;
    }

    int32_t slots_[3] = {};
    CSprite sprite_;
};

TEST_F(SpriteDrawTest, FrameIndicesWrapIntoTheFrameCount) {
    struct Case {
        int32_t frame;
        float width;  // of the frame drawn
    };
    for (const Case& c : {Case{0, 10}, Case{2, 30}, Case{-1, 30}, Case{7, 20}, Case{-4, 30}, Case{3, 10}}) {
        SpriteDrawSimple(&sprite_, c.frame, 100, 100);
        EXPECT_FLOAT_EQ(DrawnQuad().first, c.width) << "simple, frame " << c.frame;
        SpriteDraw(&sprite_, c.frame, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
        EXPECT_FLOAT_EQ(DrawnQuad().first, c.width) << "scaled, frame " << c.frame;
    }
    // Stretched, every frame is 60 wide; the frame shows in the texture coordinates:
    // frame 2 (-4 wrapped) covers 30 of its texture's 32 columns, frame 0 10 of 16.
    Sprite_DrawStretched(&sprite_, -4, 0, 0, 60, 16, 0xFFFFFF, 1);
    const Quad q = DrawnQuad();
    EXPECT_FLOAT_EQ(q.first, 60.0f);
    EXPECT_FLOAT_EQ(q.maxU, 30.0f / 32.0f);
}

TEST_F(SpriteDrawTest, SimpleDrawPutsTheOriginAtThePosition) {
    SpriteDrawSimple(&sprite_, 0, 100, 50);
    EXPECT_FLOAT_EQ(DrawnQuad().second, 96.0f);
    SpriteDraw(&sprite_, 0, 100, 50, 2, 1, 0, 0xFFFFFF, 1);
    EXPECT_FLOAT_EQ(DrawnQuad().second, 92.0f);  // the origin scales with the frame
}

TEST_F(SpriteDrawTest, CullingUsesTheScaledRadiusOnlyForTheScaledDraw) {
    // 100 pixels left of the visible area: r = 128 reaches it, r = 64 does not.
    SpriteDraw(&sprite_, 0, -100, 100, 2, 1, 0, 0xFFFFFF, 1);
    EXPECT_GT(DrawnQuad().first, 0.0f) << "scaled draw, radius 64 x 2";
    SpriteDrawSimple(&sprite_, 0, -100, 100);
    EXPECT_LT(DrawnQuad().first, 0.0f) << "simple draw, radius 64";
    // Below the area and to the right.
    SpriteDraw(&sprite_, 0, 320, 480 + 65, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_LT(DrawnQuad().first, 0.0f);
    SpriteDraw(&sprite_, 0, 640 + 64, 240, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_GT(DrawnQuad().first, 0.0f);
    // 3-D mode and a script orthographic projection switch the scaled draw's culling off.
    g_GRTransform.scriptOrthographic = true;
    SpriteDraw(&sprite_, 0, -1000, 100, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_GT(DrawnQuad().first, 0.0f);
    SpriteDrawSimple(&sprite_, 0, -1000, 100);
    EXPECT_GT(DrawnQuad().first, 0.0f);
    g_GRTransform.scriptOrthographic = false;
}

TEST_F(SpriteDrawTest, DrawsThatDrawNothing) {
    Sprite_DrawStretched(&sprite_, 0, 0, 0, 60, 0, 0xFFFFFF, 1);
    EXPECT_LT(DrawnQuad().first, 0.0f) << "stretched to height 0";
    Sprite_DrawPos(&sprite_, 0, 0, 0, 10, 0, 10, 10, 0, 10, 0xFFFFFF, 1);
    EXPECT_LT(DrawnQuad().first, 0.0f) << "corner draw of a sprite without entries";
    sprite_.m_FrameCount = 0;
    SpriteDraw(&sprite_, 0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    SpriteDrawSimple(&sprite_, 0, 100, 100);
    EXPECT_LT(DrawnQuad().first, 0.0f) << "no frames";
}

TEST_F(SpriteDrawTest, AFrameWithoutTextureIsReportedAndSkipped) {
    ScopedConsoleLines trace(&TraceConsole);
    slots_[1] = -1;
    SpriteDrawSimple(&sprite_, 1, 100, 100);
    SpriteDraw(&sprite_, 4, 100, 100, 2, 2, 0, 0xFFFFFF, 1);
    EXPECT_LT(DrawnQuad().first, 0.0f);
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"Error attempting to draw sprite spr_test",
                                                       "Error attempting to draw sprite spr_test"}));
    SpriteDrawSimple(&sprite_, 2, 100, 100);
    EXPECT_FLOAT_EQ(DrawnQuad().first, 30.0f) << "the next frame draws";
}

}  // namespace
