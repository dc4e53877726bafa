// Shaders on the OpenGL back end under a real display: the shader test
// game's container (written by the container writer from its manifest)
// carries a shader that inverts a texture's colour and scales it by a
// uniform; drawn through it, a red quad reads back inverted and tinted,
// while what was drawn before and after the shader keeps its colour.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "../Function/BuiltinByName.h"
#include "../Runner/ChunkLoad.h"
#include "DisplayTestEnvironment.h"
#include "DisplayTestSize.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/Graphics_ShaderFunctions.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Shader.h"
#include "Linux/MessageBoxM.h"

namespace {

// A 2 x 2 "RAW " page of opaque red.
std::vector<uint8_t> RedPage() {
    // Four 32-bit words, the tag, width, height and a zero, come before the pixels: 16 bytes of
    // header and 2 x 2 x 4 = 16 bytes of colour.
    const uint32_t header[4] = {kRawTag, 2, 2, 0};
    std::vector<uint8_t> data(sizeof header + 16);
    std::memcpy(data.data(), header, sizeof header);
    for (size_t i = 0; i < 4; ++i) {
        uint8_t* p = data.data() + sizeof header + i * 4;
        p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
    }
    return data;
}

class ShaderDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp here, but GoogleTest still runs TearDown, which is why open_
        // records whether there is anything to undo.
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(session_.Open(kWidth, kHeight));
        open_ = true;
        // The view is as large as the window, so one world unit is one pixel and drawing positions
        // can be read back directly.
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        Shader_Install();
        Function_Shader_Register();
        // A file that cannot be opened raises nothing and leaves container_ empty.
        std::ifstream file(SHADER_TEST_CONTAINER, std::ios::binary);
        container_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        page_ = RedPage();
    }
    void TearDown() override {
        if (!open_) return;
        // The shaders are freed while the session is still open, since their programs live on its
        // device, and before the container is forgotten, since the records point into it.
        Shader_FreeAll();
        GR_Transform_SetShaderHook(nullptr);
        ForgetChunkContainer();
        Code_Function_Free();
        session_.Close();
    }

    bool open_ = false;
    DisplayTestTextures session_;
    std::vector<uint8_t> container_;
    std::vector<uint8_t> page_;
};

TEST_F(ShaderDisplayTest, AQuadDrawnThroughTheContainersShaderReadsBackInvertedAndTinted) {
    ASSERT_FALSE(container_.empty()) << SHADER_TEST_CONTAINER;
    ASSERT_TRUE(LoadChunk(container_, "SHDR", Shader_LoadChunk));
    ASSERT_EQ(Shader_Count(), 2);
    ASSERT_EQ(Shader_Get(0)->error, nullptr) << Shader_Get(0)->error;
    EXPECT_STREQ(Shader_Get(1)->error, "Invalid shader");  // GLSL ES sources only
    EXPECT_EQ(RealByName("shader_is_compiled", {1}), 0.0);

    const int32_t slot = GR_Texture_CreateFromData(page_.data(), page_.size(), false);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
    // The page is 2 x 2 and the scale 8, so each quad covers 16 x 16 pixels: 4 + 16 = 20.
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 4, 4, 8, 8, 0, 0xFFFFFF, 1.0f));  // (4, 4) to (20, 20), plain

    RealByName("shader_set", {0});
    const double tint = RealByName("shader_get_uniform", {0, "u_tint"});
    // A failed look-up gives -1, and a setter ignores that handle, so the mistake would otherwise
    // only show up as a wrong colour.
    ASSERT_GE(tint, 0.0);
    // Inverted red is (0, 1, 1); times the tint (1, 0.5, 1) it is (0, 0.5, 1), or 0xFF0080FF.
    RealByName("shader_set_uniform_f", {tint, 1.0, 0.5, 1.0, 1.0});
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 24, 4, 8, 8, 0, 0xFFFFFF, 1.0f));  // (24, 4) to (40, 20)
    RealByName("shader_reset");
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 44, 24, 8, 8, 0, 0xFFFFFF, 1.0f));  // (44, 24) to (60, 40)

    // Half of 255 is 127.5, which may come out as 0x7F or 0x80, so each of the four channels may
    // differ by one.
    const auto near = [](uint32_t pixel, uint32_t expected) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    // The pixels are read only after all three quads are drawn, so a quad that was drawn with its
    // neighbour's program would show here.
    EXPECT_EQ(DisplayTest_Pixel(12, 12), 0xFFFF0000u) << "before the shader: red";
    const uint32_t shaded = DisplayTest_Pixel(32, 12);
    EXPECT_TRUE(near(shaded, 0xFF0080FFu)) << std::hex << shaded << ": red inverted is cyan, its green halved";
    // The shaded quad covers exactly the pixels the plain one would: (24, 4) to (39, 19).
    EXPECT_TRUE(near(DisplayTest_Pixel(24, 4), 0xFF0080FFu));
    EXPECT_TRUE(near(DisplayTest_Pixel(39, 19), 0xFF0080FFu));
    // These four probes sit one pixel outside the left, right, top and bottom edges, where a
    // shaded quad that is shifted or too large would spill.
    EXPECT_EQ(DisplayTest_Pixel(23, 12), 0xFF000000u);
    EXPECT_EQ(DisplayTest_Pixel(40, 12), 0xFF000000u);
    EXPECT_EQ(DisplayTest_Pixel(32, 3), 0xFF000000u);
    EXPECT_EQ(DisplayTest_Pixel(32, 20), 0xFF000000u);
    EXPECT_EQ(DisplayTest_Pixel(52, 32), 0xFFFF0000u) << "after the reset: red again";
    EXPECT_EQ(DisplayTest_Pixel(2, 2), 0xFF000000u);
}

TEST_F(ShaderDisplayTest, AQuadShadedIntoARenderTargetLandsRightSideUp) {
    ASSERT_TRUE(LoadChunk(container_, "SHDR", Shader_LoadChunk));
    const int32_t slot = GR_Texture_CreateFromData(page_.data(), page_.size(), false);
    // OpenGL counts framebuffer rows from the bottom, so a quad drawn into a texture can easily
    // end up mirrored; an off-centre quad on a 32 x 32 surface makes that visible.
    const int32_t surface = GR_Texture_CreateBlank(32, 32, true);
    ASSERT_TRUE(GR_RenderTarget_Push());
    ASSERT_TRUE(GR_RenderTarget_Set(0, GR_Texture_GetObject(surface)));
    // The view now follows the surface instead of the window, so that one unit is again one pixel.
    GR_SetViewport(0, 0, 32, 32);
    GR_SetViewProjection(0.0f, 0.0f, 32.0f, 32.0f, 0.0f);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
    RealByName("shader_set", {0});
    // A tint of all ones leaves the inverted colour as it is. No channel needs rounding, so the
    // pixels can be compared exactly.
    RealByName("shader_set_uniform_f", {RealByName("shader_get_uniform", {0, "u_tint"}), 1.0, 1.0, 1.0, 1.0});
    ASSERT_TRUE(GR_Texture_DrawExt(slot, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1.0f));  // the top-left 8 x 8
    EXPECT_EQ(DisplayTest_Pixel(2, 2), 0xFF00FFFFu) << "cyan at the top left";
    // A mirrored quad would fill rows 24 to 31, and row 28 lies in the middle of them.
    EXPECT_EQ(DisplayTest_Pixel(2, 28), 0xFF000000u) << "not at the bottom left";
    EXPECT_EQ(DisplayTest_Pixel(8, 2), 0xFF000000u);
    RealByName("shader_reset");
    // The pop comes after the readings, because the pixels are read from the target that is set at
    // the time.
    ASSERT_TRUE(GR_RenderTarget_Pop());
}

}  // namespace
