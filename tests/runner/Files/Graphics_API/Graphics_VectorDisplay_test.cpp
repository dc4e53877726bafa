// Vector sprites on the OpenGL back end under a real display: solid,
// gradient and bitmap fills read back pixel by pixel, and clip placements
// that show their placements inside the clip and the background outside.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "DisplayTestEnvironment.h"
#include "DisplayTestSize.h"
#include "Files/Graphics/Draw_Settings.h"
#include "Files/Graphics/Graphics_SpriteDraw.h"
#include "Files/Graphics/Graphics_SpriteTextures.h"
#include "Files/Graphics/Graphics_VectorDraw.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "Linux/MessageBoxM.h"
#include "Platform/Switches.h"
#include "VectorFixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

class VectorDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        saved_ = g_SpriteServices;
        Sprite_InstallBitmapServices();
        GR_Texture_InstallSpriteServices();
        SpriteVector_Install();
        ASSERT_TRUE(session_.Open(kWidth, kHeight));
        RenderStateCache::SetRenderState(kRS_AlphaBlendEnable, 1);
        RenderStateCache::SetRenderState(kRS_SrcBlend, 5);   // source alpha
        RenderStateCache::SetRenderState(kRS_DestBlend, 6);  // one minus source alpha
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        g_DrawVectorSpriteAA.on = false;
    }
    void TearDown() override {
        if (!Platform_HasDisplay()) return;
        sprite_.Clear();  // its textures go before the device
        session_.Close();
        g_SpriteServices = saved_;
    }
    void Load(const VxFile& file) {
        const std::vector<uint8_t> bytes = file.Bytes();
        ASSERT_TRUE(SpriteVector_Load(&sprite_, bytes.data(), bytes.size(), 0, 0));
    }
    void DrawFrame(int32_t frame) {
        GR_D3D_Clear(kBlack, 1.0f, 0, kGRClearAll);
        SpriteDraw(&sprite_, frame, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
    }
    static uint32_t Pixel(int32_t x, int32_t y) { return DisplayTest_Pixel(x, y); }
    static int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
    // The pixel's red, green and blue within a few steps of the colour's
    // (full colours draw at 254 / 255, blended by their alpha of 254).
    static ::testing::AssertionResult Near(uint32_t pixel, uint32_t colour) {
        for (int shift : {0, 8, 16})
            if (std::abs(Channel(pixel, shift) - Channel(colour, shift)) > 4)
                return ::testing::AssertionFailure() << std::hex << pixel << " is not " << colour;
        return ::testing::AssertionSuccess();
    }

    CSprite sprite_;
    SpriteServices saved_{};
    DisplayTestTextures session_;
};

constexpr uint32_t kGreen = 0xFF00FF00u;

TEST_F(VectorDisplayTest, AClippedFrameShowsItsColourInsideTheClipAndTheBackgroundOutside) {
    Load(VectorFixture_Standard());
    DrawFrame(0);
    struct Case {
        int32_t x, y;
        uint32_t pixel;
    };
    const Case cases[] = {{16, 16, kGreen}, {9, 9, kGreen}, {23, 23, kGreen},
                          {4, 4, kBlack},        {28, 16, kBlack},   {16, 28, kBlack},
                          {40, 40, kBlack}};
    for (const Case& c : cases) EXPECT_TRUE(Near(Pixel(c.x, c.y), c.pixel)) << c.x << ", " << c.y;
    // The clip's stencil is taken off again: an unclipped draw covers the whole square.
    DrawFrame(1);
    EXPECT_FALSE(Near(Pixel(4, 4), kBlack));
}

// A clip at depth 1 with clip depth 3 masks the placements at depths 2 and 3
// and is taken off before the one at depth 4.
TEST_F(VectorDisplayTest, AClipMasksThePlacementsUpToItsClipDepth) {
    VxFile file = VectorFixture_Standard();
    VxFill red, blue;
    red.colour = 0xFFFF0000u;
    blue.colour = 0xFF0000FFu;
    file.items.push_back(VectorFixture_SquareShape(red));                // 5: the whole square
    file.items.push_back(VectorFixture_SquareShape(blue, 0, 0, 80));     // 6: the top-left 4 x 4
    VxFill green;
    green.colour = 0xFF00FF00u;
    VxItem left = VectorFixture_SquareShape(green);
    left.batches[0].vertices = {0, 0, 320, 0, 320, 640, 0, 640};         // the left half
    file.items.push_back(left);                                            // 7
    const float identity[6] = {1, 0, 0, 0, 1, 0};
    VxFrame frame;
    for (const auto& [item, depth, clip] : {std::tuple{4, 1, 3}, {5, 2, 0}, {7, 3, 0}, {6, 4, 0}}) {
        VxPlacement p{item, depth, clip, 1, {}};
        std::copy(identity, identity + 6, p.matrix);
        frame.placements.push_back(p);
    }
    file.frames = {frame};
    Load(file);
    DrawFrame(0);
    const uint32_t redDrawn = 0xFFFF0000u, blueDrawn = 0xFF0000FFu;
    struct Case {
        int32_t x, y;
        uint32_t pixel;
    };
    const Case cases[] = {{12, 16, kGreen}, {20, 16, redDrawn}, {28, 16, kBlack}, {16, 28, kBlack},
                          {2, 2, blueDrawn},     {6, 6, kBlack}};
    for (const Case& c : cases) EXPECT_TRUE(Near(Pixel(c.x, c.y), c.pixel)) << c.x << ", " << c.y;
}

TEST_F(VectorDisplayTest, GradientAndBitmapFills) {
    Load(VectorFixture_Standard());
    DrawFrame(1);
    // Red at the left edge to blue at the right; the middle pixel half of each.
    const uint32_t middle = Pixel(16, 16);
    EXPECT_NEAR(Channel(middle, 16), 127, 6);
    EXPECT_NEAR(Channel(middle, 0), 127, 6);
    EXPECT_EQ(Channel(middle, 8), 0);
    EXPECT_GT(Channel(Pixel(1, 16), 16), 240);
    EXPECT_GT(Channel(Pixel(30, 16), 0), 240);

    // Frame -1 of three is the bitmap frame: texels 16 x 16 pixels.
    DrawFrame(-1);
    struct Case {
        int32_t x, y;
        uint32_t pixel;
    };
    const Case cases[] = {{8, 8, 0xFFFF0000u}, {24, 8, 0xFF00FF00u}, {8, 24, 0xFF0000FFu}, {24, 24, 0xFFFFFFFFu},
                          {40, 8, kBlack}};
    for (const Case& c : cases) EXPECT_TRUE(Near(Pixel(c.x, c.y), c.pixel)) << c.x << ", " << c.y;
}

// Colour transforms of any 32-bit multiplier or offset clamp each channel to
// 0..255: they never wrap round to another colour.
TEST_F(VectorDisplayTest, ExtremeColourTransformsClampEachChannel) {
    VxFile file = VectorFixture_Standard();
    VxFill yellow;
    yellow.colour = 0xFFFFFF00u;
    file.items.push_back(VectorFixture_SquareShape(yellow));  // 5
    constexpr int32_t kMost = INT32_MAX, kLeast = INT32_MIN;
    VxPlacement brighter{5, 1, 0, 1, {1, 0, 0, 0, 1, 0}, {kMost, kMost, kMost, 256}, {0, 0, 0, 0}};
    VxPlacement redOffBlueOn{5, 1, 0, 1, {1, 0, 0, 0, 1, 0}, {kLeast, 256, 256, 256}, {0, 0, kMost, 0}};
    VxPlacement bitmap{3, 1, 0, 1, {1, 0, 0, 0, 1, 0}, {kMost, kMost, kMost, 256}, {0, 0, 0, 0}};
    file.frames = {VxFrame{{brighter}}, VxFrame{{redOffBlueOn}}, VxFrame{{bitmap}}};
    Load(file);
    DrawFrame(0);
    EXPECT_TRUE(Near(Pixel(16, 16), 0xFFFFFF00u));
    DrawFrame(1);
    EXPECT_TRUE(Near(Pixel(16, 16), 0xFF00FFFFu));
    // A textured fill takes the transformed draw colour: white, so the texels show as they are.
    DrawFrame(2);
    EXPECT_TRUE(Near(Pixel(8, 8), 0xFFFF0000u));
    EXPECT_TRUE(Near(Pixel(24, 24), 0xFFFFFFFFu));
}

// A user shader that multiplies its base texture by the vertex colour: a
// solid fill drawn through it shows its colour, since it samples the white
// texture (untextured, it would sample no texture at all: black).
constexpr char kBaseTimesColourVertex[] = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 pf_Matrices[5];
out vec4 v_colour;
out vec2 v_uv;
void main() { v_colour = in_Colour; v_uv = in_TextureCoord; gl_Position = pf_Matrices[4] * vec4(in_Position, 1.0); }
)";
constexpr char kBaseTimesColourFragment[] = R"(#version 330 core
uniform sampler2D pf_BaseTexture;
in vec4 v_colour;
in vec2 v_uv;
out vec4 colour;
void main() { colour = texture(pf_BaseTexture, v_uv) * v_colour; }
)";

TEST_F(VectorDisplayTest, SolidFillsThroughAUserShaderSampleTheWhiteTexture) {
    Shader_Install();
    const char* sources[kShaderSources] = {};
    sources[kShaderSourceVertex] = kBaseTimesColourVertex;
    sources[kShaderSourceFragment] = kBaseTimesColourFragment;
    const char* const attributes[] = {"in_Position", "in_Colour", "in_TextureCoord"};
    ShaderRecord* shader = Shader_Add("sh_base_times_colour", 1, sources, nullptr, nullptr, 3, attributes);
    ASSERT_TRUE(ShaderM_Compile(shader)) << (shader->error != nullptr ? shader->error : "");
    VxFile file = VectorFixture_Standard();
    file.frames = {VxFrame{{VxPlacement{1, 1, 0, 1, {1, 0, 0, 0, 1, 0}}}}};  // the green square alone
    Load(file);
    Shader_Select(shader);
    Shader_Apply();
    DrawFrame(0);
    Shader_Select(nullptr);
    Shader_Apply();
    EXPECT_TRUE(Near(Pixel(16, 16), kGreen));
    EXPECT_TRUE(Near(Pixel(40, 16), kBlack));
    Shader_FreeAll();
    GR_Transform_SetShaderHook(nullptr);
}

TEST_F(VectorDisplayTest, PlacementsAndDrawsTransformAndTile) {
    Load(VectorFixture_Standard());
    // Scaled by a half and moved to (32, 8): the clip shows at (36..44, 12..20).
    GR_D3D_Clear(kBlack, 1.0f, 0, kGRClearAll);
    SpriteDraw(&sprite_, 0, 32, 8, 0.5f, 0.5f, 0, 0xFFFFFF, 1.0f);
    EXPECT_TRUE(Near(Pixel(40, 16), kGreen));
    EXPECT_TRUE(Near(Pixel(16, 16), kBlack));
    EXPECT_TRUE(Near(Pixel(46, 16), kBlack));

    // Tiled over the window from (4, 0): columns start at 4 - 32 + 32k.
    GR_D3D_Clear(kBlack, 1.0f, 0, kGRClearAll);
    Sprite_DrawTiled(&sprite_, 0, 4, 0, 1, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1.0f);
    EXPECT_TRUE(Near(Pixel(20, 16), kGreen));
    EXPECT_TRUE(Near(Pixel(52, 16), kGreen));
    EXPECT_TRUE(Near(Pixel(20, 36), kBlack));  // the second row starts at 32: its clip covers 40..56
    EXPECT_TRUE(Near(Pixel(20, 44), kGreen));
    // A scale of 0 tiles nothing.
    GR_D3D_Clear(kBlack, 1.0f, 0, kGRClearAll);
    Sprite_DrawTiled(&sprite_, 0, 4, 0, 0, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1.0f);
    EXPECT_TRUE(Near(Pixel(20, 16), kBlack));
}

}  // namespace
