// Textures on the OpenGL back end under a real display: a texture page drawn
// through the batcher reads back texel for texel with alpha blending on, and
// a render target drawn into is sampled right side up.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DisplayTestEnvironment.h"
#include "DisplayTestSize.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Runner/GameHeader.h"
#include "Linux/MessageBoxM.h"
#include "Platform/Switches.h"

namespace {

// A 2 x 2 "RAW " page, bytes R, G, B, A: opaque red, opaque green, opaque
// blue, and white at half alpha.
std::vector<uint8_t> RawPage() {
    const uint32_t header[4] = {kRawTag, 2, 2, 0};
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    std::vector<uint8_t> data(sizeof header + sizeof pixels);
    std::memcpy(data.data(), header, sizeof header);
    std::memcpy(data.data() + sizeof header, pixels, sizeof pixels);
    return data;
}

class TextureDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(session_.Open(kWidth, kHeight));
        RenderStateCache::SetRenderState(kRS_AlphaBlendEnable, 1);
        RenderStateCache::SetRenderState(kRS_SrcBlend, 5);   // source alpha
        RenderStateCache::SetRenderState(kRS_DestBlend, 6);  // one minus source alpha
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        page_ = RawPage();
    }
    void TearDown() override {
        if (!Platform_HasDisplay()) return;
        session_.Close();
    }
    static uint32_t Pixel(int32_t x, int32_t y) { return DisplayTest_Pixel(x, y); }

    std::vector<uint8_t> page_;
    DisplayTestTextures session_;
};

TEST_F(TextureDisplayTest, APageDrawnScaledReadsBackTexelForTexelWithBlending) {
    const int32_t slot = GR_Texture_CreateFromData(page_.data(), page_.size(), false);
    ASSERT_NE(GR_Texture_GetObject(slot), nullptr);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);  // opaque black
    // Each texel 8 x 8 pixels from (8, 8).
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 8, 8, 8, 8, 0, 0xFFFFFF, 1.0f));
    EXPECT_EQ(Pixel(12, 12), 0xFFFF0000u);  // red, top-left
    EXPECT_EQ(Pixel(20, 12), 0xFF00FF00u);  // green, top-right
    EXPECT_EQ(Pixel(12, 20), 0xFF0000FFu);  // blue, bottom-left
    const uint32_t half = Pixel(20, 20);    // half-transparent white over black
    for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((half >> shift) & 0xFF), 128, 1) << shift;
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);    // outside the quad
    EXPECT_EQ(Pixel(24, 24), 0xFF000000u);
    // Turned a quarter counter-clockwise about its top-left corner at (24, 40):
    // the picture's top edge now points up and its left edge to the right.
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 24, 40, 8, 8, 1.5707964f, 0xFFFFFF, 1.0f));
    EXPECT_EQ(Pixel(28, 36), 0xFFFF0000u);  // red: just above the anchor, to the right
    EXPECT_EQ(Pixel(28, 28), 0xFF00FF00u);  // green: further up
    EXPECT_EQ(Pixel(36, 36), 0xFF0000FFu);  // blue: to the right
}

TEST_F(TextureDisplayTest, TheBuiltInProgramModulatesOrSelectsTestsAlphaAndFogs) {
    const int32_t slot = GR_Texture_CreateFromData(page_.data(), page_.size(), false);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
    // Drawn in yellow: red texels times yellow stay red, blue ones go black.
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 8, 8, 8, 8, 0, 0x00FFFF, 1.0f));
    EXPECT_EQ(Pixel(12, 12), 0xFFFF0000u);
    EXPECT_EQ(Pixel(12, 20), 0xFF000000u);
    // Texture alone: the colour is not applied.
    GR_SetTextureBlending(false);
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 8, 8, 8, 8, 0, 0x00FFFF, 1.0f));
    EXPECT_EQ(Pixel(12, 20), 0xFF0000FFu);
    GR_SetTextureBlending(true);
    // Alpha test: texels at or below the reference are not drawn at all.
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
    GR_SetAlphaTest(true);
    GR_SetAlphaTestRef(200);
    RenderStateCache::SetRenderState(kRS_AlphaFunc, 5);  // greater
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 8, 8, 8, 8, 0, 0xFFFFFF, 1.0f));
    EXPECT_EQ(Pixel(20, 20), 0xFF000000u);  // the half-transparent texel
    EXPECT_EQ(Pixel(20, 12), 0xFF00FF00u);
    GR_SetAlphaTest(false);
    // Fog ending before everything drawn turns it all the fog colour; fog
    // starting beyond it leaves the texels as they are.
    GR_SetFog(true, 0x00FFFF, -1000, -999);  // yellow
    GR_UpdateFogRange();
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 8, 8, 8, 8, 0, 0xFFFFFF, 1.0f));
    EXPECT_EQ(Pixel(12, 12), 0xFFFFFF00u);
    GR_SetFog(true, 0x00FFFF, 30000, 31000);
    GR_UpdateFogRange();
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 8, 8, 8, 8, 0, 0xFFFFFF, 1.0f));
    EXPECT_EQ(Pixel(12, 12), 0xFFFF0000u);
    GR_SetFog(false, 0, 0, 0);
}

TEST_F(TextureDisplayTest, ARenderTargetDrawnIntoIsSampledRightSideUp) {
    const int32_t page = GR_Texture_CreateFromData(page_.data(), page_.size(), false);
    const int32_t surface = GR_Texture_CreateBlank(32, 32, true);
    ASSERT_NE(GR_Texture_GetObject(surface), nullptr);
    ASSERT_TRUE(GR_RenderTarget_Push());
    ASSERT_TRUE(GR_RenderTarget_Set(0, GR_Texture_GetObject(surface)));
    GR_SetViewport(0, 0, 32, 32);
    GR_SetViewProjection(0.0f, 0.0f, 32.0f, 32.0f, 0.0f);
    GR_D3D_Clear(0xFFFF0000u, 1.0f, 0, kGRClearAll);  // blue (0x00BBGGRR)
    // Red only in the top-left 8 x 8 of the surface: the page's top-left texel, scaled.
    ASSERT_TRUE(GR_Texture_DrawPartExt(page, 0, 0, 1, 1, 0, 0, 8, 8, 0, 0xFFFFFF, 1.0f));
    EXPECT_EQ(Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(20, 20), 0xFF0000FFu);
    ASSERT_TRUE(GR_RenderTarget_Pop());
    EXPECT_EQ(GR_RenderTarget_Current(0), nullptr);

    GR_SetViewport(0, 0, kWidth, kHeight);
    GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
    ASSERT_TRUE(GR_Texture_Draw(surface, 16, 8));
    EXPECT_EQ(Pixel(18, 10), 0xFFFF0000u);  // the red corner is still top-left
    EXPECT_EQ(Pixel(44, 36), 0xFF0000FFu);
    EXPECT_EQ(Pixel(18, 36), 0xFF0000FFu);  // not the bottom-left: not upside down
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
}

}  // namespace
