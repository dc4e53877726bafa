// 3-D drawing on the OpenGL back end under a real display: the depth buffer
// with a perspective projection, directional lights shading faces by N.L,
// flat shading by a primitive's first vertex, culling by winding, and script
// vertex buffers drawing the same pixels frozen and unfrozen.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "DisplayTestEnvironment.h"
#include "DisplayTestSize.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Graphics_Light.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Linux/MessageBoxM.h"
#include "Platform/MemoryManager.h"

namespace {

// Gives every test an open window session, reset drawing state, a black picture and a flat
// projection in which one unit is one pixel. Tests that need depth call Perspective() on top of
// that, and TearDown switches off whatever lighting, culling, shading or 3-D mode a test left set.
class Display3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(session_.Open(kWidth, kHeight));
        // Set after the session has opened. gtest runs TearDown even when SetUp skips or fails,
        // and this flag keeps it from closing what was not opened.
        open_ = true;
        Draw_ResetColour();
        GR_3D_ResetState();
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        GR_D3D_Clear(0x000000, 1.0f, 0, kGRClearAll);
    }
    void TearDown() override {
        if (!open_) return;
        GR_SetLighting(false);
        GR_SetShading(true);
        GR_SetCulling(false);
        GR_Set3DMode(false);
        // Buffers go before formats, because a buffer can hold a pointer to its format.
        VertexBuffer_FreeAll();
        VertexFormat_Reset();
        Draw_ResetColour();
        session_.Close();
    }

    // A perspective camera 20 units before the origin, looking along +z.
    static void Perspective() {
        GR_Set3DMode(true);
        // The eye is at z = -20, looking at the origin. With a 90 degree angle the view at z = 0
        // reaches 20 units above and below the axis, since tan 45 = 1.
        GR_SetProjectionExt(0, 0, -20, 0, 0, 0, 0, -1, 0, 90, static_cast<float>(kWidth) / kHeight, 1, 100);
        // The depth is cleared to 1 as well as the colour, so a test that loops over cases does
        // not compare against depths left by the case before.
        GR_D3D_Clear(0x000000, 1.0f, 0, kGRClearAll);
    }

    static int32_t Channel(uint32_t pixel, int32_t shift) { return static_cast<int32_t>((pixel >> shift) & 0xFF); }

    DisplayTestTextures session_;
    bool open_ = false;
};

TEST_F(Display3DTest, ABlockInFrontHidesWhatLiesBehindItWhicheverIsDrawnFirst) {
    // Drawing the far block last is the case that needs the depth buffer: by painting order alone
    // it would cover the near one.
    for (bool nearFirst : {true, false}) {
        Perspective();
        const auto nearBlock = [] {
            Draw_SetColour(0x0000FF);
            GR_3D_DrawBlock(-2, -2, -2, 2, 2, 2, -1, 1, 1);
        };
        const auto farBlock = [] {
            Draw_SetColour(0x00FF00);
            GR_3D_DrawBlock(-12, -12, 6, 12, 12, 8, -1, 1, 1);
        };
        if (nearFirst) nearBlock(), farBlock();
        else farBlock(), nearBlock();
        // Script colours are 0x00BBGGRR while pixels read back as 0xAARRGGBB, so the near block's
        // 0x0000FF appears as 0xFFFF0000.
        EXPECT_EQ(DisplayTest_Pixel(kWidth / 2, kHeight / 2), 0xFFFF0000u) << "near first: " << nearFirst;
        // Six pixels from the centre is past the edge of the small near block but still on the far
        // one, which is 24 units wide.
        EXPECT_EQ(DisplayTest_Pixel(kWidth / 2 + 6, kHeight / 2), 0xFF00FF00u) << "near first: " << nearFirst;
        EXPECT_EQ(DisplayTest_Pixel(1, 1), 0xFF000000u);
    }
}

TEST_F(Display3DTest, ADirectionalLightShadesEachFaceByItsNormalAndTheAmbient) {
    struct Case {
        const char* what;
        uint32_t ambient;  // script colour
        float nx, nz;      // the normal of the second quad (the first faces the light)
        int32_t left, right;  // the first and the second quad's channels
    };
    // A face gets 255 times the cosine between its normal and the direction back to the light,
    // plus the ambient. The normal (0.6, 0, -0.8) gives 0.8 * 255 = 204, and with ambient 0x20 it
    // gives 204 + 32 = 236. A face turned away has a negative cosine, which counts as 0 and leaves
    // the ambient, 0x30 = 48. The sum stops at 255, so the facing quad stays there with ambient
    // added.
    const Case cases[] = {
        {"facing and at 0.8", 0x000000, 0.6f, -0.8f, 255, 204},
        {"turned away", 0x000000, 0.0f, 1.0f, 255, 0},
        {"ambient added", 0x202020, 0.6f, -0.8f, 255, 204 + 32},
        {"ambient alone", 0x303030, 0.0f, 1.0f, 255, 48},
    };
    for (const Case& c : cases) {
        Perspective();
        GR_SetLighting(true);
        Light_SetAmbient(c.ambient);
        Light_DefineDirection(0, 0, 0, 1, 0xFFFFFFFFu);  // white, shining away from the camera
        Light_Enable(0, true);
        Draw_SetColour(0xFFFFFF);
        // Side 0 keeps the normal (0, 0, -1) facing the light in all the cases and acts as the
        // reference. Side 1 takes its normal from the case.
        for (int32_t side = 0; side < 2; ++side) {
            const float x0 = side == 0 ? -12.0f : 1.0f, x1 = side == 0 ? -1.0f : 12.0f;
            const float nx = side == 0 ? 0.0f : c.nx, nz = side == 0 ? -1.0f : c.nz;
            GR_3D_PrimitiveBegin(GRPT_TRIANGLESTRIP, -1);
            GR_3D_VertexNormal(x0, -6, 0, nx, 0, nz);
            GR_3D_VertexNormal(x1, -6, 0, nx, 0, nz);
            GR_3D_VertexNormal(x0, 6, 0, nx, 0, nz);
            GR_3D_VertexNormal(x1, 6, 0, nx, 0, nz);
            GR_3D_PrimitiveEnd();
        }
        // Looking along +z with up (0, -1, 0), the world's -x lies on the screen's right.
        const uint32_t left = DisplayTest_Pixel(kWidth / 2 + 12, kHeight / 2);
        const uint32_t right = DisplayTest_Pixel(kWidth / 2 - 12, kHeight / 2);
        // Light, ambient and surface are all white or grey, so the three channels share one
        // expected value. The tolerance of 2 allows for rounding.
        for (int32_t shift : {0, 8, 16}) {
            EXPECT_NEAR(Channel(left, shift), c.left, 2) << c.what << std::hex << " " << left;
            EXPECT_NEAR(Channel(right, shift), c.right, 2) << c.what << std::hex << " " << right;
        }
        GR_SetLighting(false);
    }
}

TEST_F(Display3DTest, FlatShadingColoursATriangleWithItsFirstVertex) {
    struct Case {
        bool smooth;
        bool uniform;
    };
    // The same triangle is drawn flat and then smooth. SetUp's projection is still in force, so
    // the vertex positions are window pixels.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        GR_D3D_Clear(0x000000, 1.0f, 0, kGRClearAll);
        GR_SetShading(c.smooth);
        GR_3D_PrimitiveBegin(GRPT_TRIANGLELIST, -1);
        GR_3D_VertexColour(2, 2, 0, 0x0000FF, 1);   // red first
        GR_3D_VertexColour(62, 2, 0, 0x00FF00, 1);
        GR_3D_VertexColour(2, 46, 0, 0xFF0000, 1);
        GR_3D_PrimitiveEnd();
        // Smooth shading at (20, 14) mixes about 43% red, 30% green (18 / 60) and 27% blue (12 /
        // 44), far from pure red. Flat shading must give the first vertex's red at both points.
        const uint32_t corner = DisplayTest_Pixel(4, 4), middle = DisplayTest_Pixel(20, 14);
        if (c.uniform) {
            EXPECT_EQ(corner, 0xFFFF0000u);
            EXPECT_EQ(middle, 0xFFFF0000u);
        } else {
            EXPECT_NE(middle, 0xFFFF0000u) << "smooth shading blends the vertices' colours";
        }
    }
}

TEST_F(Display3DTest, CullingDropsTrianglesOfOneWinding) {
    struct Case {
        const char* what;
        bool culling;
        bool clockwise;  // as seen on the screen, y downward
        bool drawn;
    };
    const Case cases[] = {
        {"no culling, clockwise", false, true, true},
        {"no culling, counter-clockwise", false, false, true},
        {"culling, clockwise", true, true, false},
        {"culling, counter-clockwise", true, false, true},
    };
    for (const Case& c : cases) {
        GR_D3D_Clear(0x000000, 1.0f, 0, kGRClearAll);
        GR_SetCulling(c.culling);
        Draw_SetColour(0xFFFFFF);
        GR_3D_PrimitiveBegin(GRPT_TRIANGLELIST, -1);
        GR_3D_Vertex(2, 2, 0);
        // The same three corners in either order. Going right to (62, 2) and then to (2, 46) is
        // clockwise with y downward, and swapping the last two turns it round without moving the
        // triangle.
        if (c.clockwise) GR_3D_Vertex(62, 2, 0), GR_3D_Vertex(2, 46, 0);
        else GR_3D_Vertex(2, 46, 0), GR_3D_Vertex(62, 2, 0);
        GR_3D_PrimitiveEnd();
        EXPECT_EQ(DisplayTest_Pixel(10, 10), c.drawn ? 0xFFFFFFFEu : 0xFF000000u) << c.what;
    }
}

TEST_F(Display3DTest, FrozenAndUnfrozenBuffersDrawTheSamePixels) {
    auto* format = static_cast<VertexFormat*>(MemoryManager_Alloc(sizeof(VertexFormat), __FILE__, __LINE__, true));
    // The elements must follow the layout of Vertex below: 12 bytes of position, then 4 bytes of
    // colour, 16 bytes a vertex.
    VertexFormat_AddElement(format, kVertexFloat3, kUsagePosition, 1);
    VertexFormat_AddElement(format, kVertexColour, kUsageColour, 2);
    VertexFormat_Register(format);
    VertexFormat_BuildDeclaration(format);
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    // A fan of coloured triangles over the window, as a triangle list.
    std::vector<Vertex> vertices;
    // The 12 triangles share the corner (32, 24), and i * 6 moves their other side from x = 0 to
    // 66. The largest i * 20 is 220, so neither colour term spills out of its byte.
    for (int32_t i = 0; i < 12; ++i) {
        const uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(i * 20) << 16) | (static_cast<uint32_t>(255 - i * 20));
        vertices.push_back({32, 24, 0, colour});
        vertices.push_back({static_cast<float>(i * 6), 0, 0, colour});
        vertices.push_back({static_cast<float>(i * 6), 48, 0, 0xFF00FF00u});
    }
    const int32_t id = VertexBuffer_Create(static_cast<uint32_t>(vertices.size() * sizeof(Vertex)));
    VertexBuffer* buffer = VertexBuffer_Get(id);
    ASSERT_NE(buffer, nullptr);
    // The vertices are copied in directly, so the format, the count and the write offset have to
    // be set by hand to agree with them: 36 vertices and 36 * 16 = 576 bytes.
    std::memcpy(buffer->data, vertices.data(), vertices.size() * sizeof(Vertex));
    buffer->format = format;
    buffer->vertexCount = static_cast<int32_t>(vertices.size());
    buffer->writeOffset = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));

    std::vector<std::vector<uint32_t>> frames;
    // The unfrozen buffer is drawn first because it is the same buffer that is frozen for the
    // second pass.
    for (bool frozen : {false, true}) {
        GR_D3D_Clear(0x000000, 1.0f, 0, kGRClearAll);
        if (frozen) {
            ASSERT_TRUE(VertexBuffer_Freeze(buffer));
        }
        VertexBuffer_Submit(GRPT_TRIANGLELIST, -1, buffer);
        // ReadPixels goes straight to the device, so anything still waiting to be drawn has to be
        // flushed first.
        GraphicsFlush();
        std::vector<uint32_t> pixels(kWidth * kHeight);
        ASSERT_TRUE(g_pGRDevice->ReadPixels(0, 0, kWidth, kHeight, pixels.data()));
        frames.push_back(pixels);
    }
    EXPECT_EQ(frames[0], frames[1]);
    // Two empty frames would also be equal. Requiring more than half of the window to be non-black
    // shows that the comparison was made on a real picture.
    int32_t lit = 0;
    for (uint32_t p : frames[0]) lit += p != 0xFF000000u;
    EXPECT_GT(lit, kWidth * kHeight / 2) << "the buffer drew";
}

}  // namespace
