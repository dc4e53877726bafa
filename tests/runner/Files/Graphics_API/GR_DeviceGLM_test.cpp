// The OpenGL back end under a real display (Xvfb with Mesa's software
// renderer in CI): what is cleared and drawn reads back where and in the
// colour the runner's conventions say, on the window and on a render target.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Linux/GR_DeviceGLM.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/Graphics_DisplayM.h"
#include "Linux/MessageBoxM.h"
#include "DisplayTestEnvironment.h"
#include "DisplayTestSize.h"
#include "XWindowSize.h"
#include "Platform/Switches.h"

namespace {

constexpr uint32_t kRoomColour = 0x00402000u;  // 0x00BBGGRR
constexpr uint32_t kRoomPixel = 0xFF002040u;   // as read back, 0xAARRGGBB

struct ColouredVertex {
    float x, y, z;
    uint32_t colour;  // 0xAARRGGBB
};

class OpenGLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        DisplayTest_UseSoftpipe();
        headless_ = g_isHeadless;
        g_isHeadless = false;
        flags_ = g_HeaderFlags;
        g_HeaderFlags = 0;
        GR_D3D_ResetState();
        GR_Window_ResetState();
        GR_Transform_ResetState();
        GR_Window_InstallDeviceHooks();
        ASSERT_TRUE(GR_Window_Create(kWidth, kHeight));
        ASSERT_TRUE(GR_D3D_Init(kWidth, kHeight, 0));
        ASSERT_NE(g_pGRDevice, nullptr);
        ASSERT_TRUE(Start_Frame());
    }
    void TearDown() override {
        if (!Platform_HasDisplay()) return;
        End_Frame(false);
        if (buffer_ != 0) g_pGRDevice->ReleaseVertexBuffer(buffer_);
        if (declaration_ != 0) g_pGRDevice->ReleaseVertexDeclaration(declaration_);
        GR_D3D_Shutdown();
        GR_Window_Destroy();
        // The video subsystem stays up until the process ends: closing it unloads
        // Mesa's driver, and the leak check could then no longer name the driver's
        // own allocations to suppress them.
        g_HeaderFlags = flags_;
        g_isHeadless = headless_;
    }

    uint32_t Pixel(int32_t x, int32_t y) {
        uint32_t pixel = 0;
        EXPECT_TRUE(g_pGRDevice->ReadPixels(x, y, 1, 1, &pixel)) << x << ", " << y;
        return pixel;
    }

    // A triangle over the top-left corner of a view of the target, in room coordinates.
    void DrawCornerTriangle(float size, uint32_t colour) {
        const ColouredVertex vertices[3] = {{0, 0, 0, colour}, {size, 0, 0, colour}, {0, size, 0, colour}};
        if (buffer_ == 0) buffer_ = g_pGRDevice->CreateVertexBuffer(sizeof vertices);
        ASSERT_TRUE(g_pGRDevice->UpdateVertexBuffer(buffer_, 0, vertices, sizeof vertices));
        if (declaration_ == 0) {
            const GRVertexElement elements[] = {{0, 0, GRDECLTYPE_FLOAT3, 0, GRDECLUSAGE_POSITION, 0},
                                                {0, 12, GRDECLTYPE_D3DCOLOR, 0, GRDECLUSAGE_COLOR, 0},
                                                kGRDeclEnd};
            declaration_ = g_pGRDevice->CreateVertexDeclaration(elements);
        }
        GraphicsFlush();
        g_pGRDevice->SetVertexDeclaration(declaration_);
        g_pGRDevice->SetStreamSource(buffer_, 0, sizeof(ColouredVertex));
        g_pGRDevice->DrawPrimitive(GRPT_TRIANGLELIST, 0, 1);
    }

    // Blend factors (as the render states number them) and the colour read
    // back when the corner triangle in `colour` (0xAARRGGBB) is drawn with
    // them over red 0, green 255, blue 64.
    struct BlendCase {
        uint32_t source, destination;
        uint32_t expected;  // 0x00RRGGBB
        const char* what;
    };
    void ExpectBlend(const BlendCase& c, uint32_t colour, GRHandle program) {
        GR_D3D_Clear(0xFF40FF00u, 1.0f, 0, kGRClearAll);  // 0xAABBGGRR
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        RenderStateCache::SetRenderState(kRS_SrcBlend, static_cast<int32_t>(c.source));
        RenderStateCache::SetRenderState(kRS_DestBlend, static_cast<int32_t>(c.destination));
        g_pGRDevice->SetProgram(program);
        DrawCornerTriangle(40.0f, colour);
        const uint32_t got = Pixel(4, 4);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 2)
                << c.what << ", channel at bit " << shift << std::hex << ", read 0x" << got;
        g_pGRDevice->SetProgram(0);
        RenderStateCache::SetRenderState(kRS_SrcBlend, 5);
        RenderStateCache::SetRenderState(kRS_DestBlend, 6);
    }

    bool headless_ = false;
    uint32_t flags_ = 0;
    GRHandle buffer_ = 0;
    GRHandle declaration_ = 0;
};

TEST_F(OpenGLDeviceTest, AClearReadsBackInItsColourWithRowsCountedFromTheTop) {
    GR_D3D_Clear(kRoomColour | 0xFF000000u, 1.0f, 0, kGRClearAll);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), kRoomPixel);
    // A viewport over the top rows: only they are cleared.
    GR_SetViewport(0, 0, kWidth, 8);
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kGRClearTarget);  // red
    EXPECT_EQ(Pixel(3, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(3, 20), kRoomPixel);
    uint32_t rows[2 * kHeight];
    ASSERT_TRUE(g_pGRDevice->ReadPixels(0, 0, 2, kHeight, rows));
    EXPECT_EQ(rows[0], 0xFFFF0000u);                   // first row read is the top
    EXPECT_EQ(rows[2 * (kHeight - 1)], kRoomPixel);
}

TEST_F(OpenGLDeviceTest, TheFixedFunctionProgramDrawsWithTheRunnersMatrices) {
    GR_D3D_Clear(kRoomColour | 0xFF000000u, 1.0f, 0, kGRClearAll);
    GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
    DrawCornerTriangle(40.0f, 0xFF00C000u);
    EXPECT_EQ(Pixel(4, 4), 0xFF00C000u);            // the top-left corner
    EXPECT_EQ(Pixel(kWidth - 4, kHeight - 4), kRoomPixel);
    // Half transparent over the background: blended as the cache's defaults say.
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
    DrawCornerTriangle(40.0f, 0x80FFFFFFu);
    const uint32_t blended = Pixel(4, 4);
    EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 0x80, 2);
}

// The blend factors past 11: each as its OpenGL counterpart. Background
// red 0, green 255, blue 64; source 0x4080FF00 (alpha 64 of 255) drawn over
// it; each colour channel is source x s + background x d.
TEST_F(OpenGLDeviceTest, BlendFactorsPastElevenBlendAsTheirCounterparts) {
    const BlendCase cases[] = {
        // Both source alpha: source alpha and its inverse, whatever the destination says.
        {12, 2, 0x20FF30u, "both source alpha"},
        // Both inverse source alpha: the other way round.
        {13, 2, 0x60FF10u, "both inverse source alpha"},
        // The blend factor is white, as Direct3D's default: its inverse is nothing.
        {14, 15, 0x80FF00u, "blend factor over its inverse"},
        {2, 15, 0x80FF00u, "inverse blend factor"},
    };
    for (const BlendCase& c : cases) ExpectBlend(c, 0x4080FF00u, 0);
}

// Factors 16 and 17 read the second colour a program writes (dual-source
// blending): the fragment stage writes white as its colour and a factor of
// (0.25, 0.5, 0.75) as its second output, over the background red 0, green
// 255, blue 64. Each channel is white x s + background x d.
TEST_F(OpenGLDeviceTest, DualSourceBlendFactorsReadTheProgramsSecondColour) {
    GLint dualSourceBuffers = 0;
    glGetIntegerv(GL_MAX_DUAL_SOURCE_DRAW_BUFFERS, &dualSourceBuffers);
    if (dualSourceBuffers < 1) GTEST_SKIP() << "the driver draws no second colour output (no dual-source blending)";
    const char* const attributes[] = {"in_Position", "in_Colour"};
    const char* vertex = "#version 330 core\nin vec3 in_Position;\nin vec4 in_Colour;\n"
                         "void main() { gl_Position = vec4(in_Position.x / 32.0 - 1.0, 1.0 - in_Position.y / 24.0, "
                         "0.0, 1.0); }\n";
    const char* fragment = "#version 330 core\n"
                           "layout(location = 0, index = 0) out vec4 colour;\n"
                           "layout(location = 0, index = 1) out vec4 factor;\n"
                           "void main() { colour = vec4(1.0); factor = vec4(0.25, 0.5, 0.75, 1.0); }\n";
    std::string error;
    int32_t stage = -1;
    const GRHandle program = g_pGRDevice->CreateShaderProgram(vertex, fragment, attributes, 2, &error, &stage);
    ASSERT_NE(program, 0u) << error;
    const BlendCase cases[] = {
        {16, 1, 0x4080BFu, "second colour over nothing"},
        {1, 17, 0x008010u, "nothing over the inverse second colour"},
        {16, 17, 0x40FFCFu, "second colour over its inverse"},
    };
    for (const BlendCase& c : cases) ExpectBlend(c, 0xFFFFFFFFu, program);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    g_pGRDevice->ReleaseProgram(program);
}

// The device counts the GL objects it holds: each kind of object adds what
// it is made of while it lives, using it leaves no temporary behind (reads
// and copies go through framebuffers of their own), and releasing it gives
// every one back.
TEST_F(OpenGLDeviceTest, LiveObjectCountsFollowWhatIsMadeUsedAndReleased) {
    IGraphicsDevice* device = g_pGRDevice;
    struct Made {
        GRHandle handle = 0;
        GRHandle other = 0;  // a second object some uses need
    };
    struct Case {
        const char* what;
        GRDeviceCounts alive;  // added while it lives (textures, framebuffers, renderbuffers, buffers, programs)
        Made (*make)(IGraphicsDevice*);
        bool (*use)(IGraphicsDevice*, const Made&);  // null: nothing to use it for here
        void (*release)(IGraphicsDevice*, const Made&);
    };
    static const char* const kAttributes[] = {"in_Position"};
    const Case cases[] = {
        {"a picture, read back", {1, 0, 0, 0, 0, 0},
         [](IGraphicsDevice* d) { return Made{d->CreateTexture(8, 8, false), 0}; },
         [](IGraphicsDevice* d, const Made& m) {
             uint32_t pixels[4];
             return d->ReadTexture(m.handle, 0, 0, 2, 2, pixels, 2);
         },
         [](IGraphicsDevice* d, const Made& m) { d->ReleaseTexture(m.handle); }},
        {"a render target with a picture copied in", {2, 1, 1, 0, 0, 0},
         [](IGraphicsDevice* d) { return Made{d->CreateTexture(16, 16, true), d->CreateTexture(8, 8, false)}; },
         [](IGraphicsDevice* d, const Made& m) { return d->CopyTexture(m.handle, 2, 2, m.other, 0, 0, 8, 8); },
         [](IGraphicsDevice* d, const Made& m) {
             d->ReleaseTexture(m.handle);
             d->ReleaseTexture(m.other);
         }},
        {"a vertex buffer, streamed", {0, 0, 0, 1, 0, 0},
         [](IGraphicsDevice* d) { return Made{d->CreateVertexBuffer(64), 0}; },
         [](IGraphicsDevice* d, const Made& m) {
             const uint8_t bytes[16] = {};
             return d->StreamVertexBuffer(m.handle, 0, bytes, sizeof bytes);
         },
         [](IGraphicsDevice* d, const Made& m) { d->ReleaseVertexBuffer(m.handle); }},
        {"a shader program", {0, 0, 0, 0, 1, 0},
         [](IGraphicsDevice* d) {
             return Made{d->CreateShaderProgram("#version 330 core\nin vec3 in_Position;\n"
                                                "void main() { gl_Position = vec4(in_Position, 1.0); }\n",
                                                "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
                                                kAttributes, 1, nullptr, nullptr),
                         0};
         },
         nullptr,
         [](IGraphicsDevice* d, const Made& m) { d->ReleaseProgram(m.handle); }},
    };
    const auto differ = [](const GRDeviceCounts& a, const GRDeviceCounts& b, const GRDeviceCounts& added) {
        return a.textures + added.textures != b.textures || a.framebuffers + added.framebuffers != b.framebuffers ||
               a.renderbuffers + added.renderbuffers != b.renderbuffers || a.buffers + added.buffers != b.buffers ||
               a.programs + added.programs != b.programs;
    };
    const auto text = [](const GRDeviceCounts& c) {
        return std::to_string(c.textures) + " textures, " + std::to_string(c.framebuffers) + " framebuffers, " +
               std::to_string(c.renderbuffers) + " renderbuffers, " + std::to_string(c.buffers) + " buffers, " +
               std::to_string(c.programs) + " programs";
    };
    const GRDeviceCounts none;
    for (const Case& c : cases) {
        const GRDeviceCounts before = device->Counts();
        const Made made = c.make(device);
        ASSERT_NE(made.handle, 0u) << c.what;
        const GRDeviceCounts living = device->Counts();
        EXPECT_FALSE(differ(before, living, c.alive)) << c.what << ": " << text(before) << " became " << text(living);
        if (c.use != nullptr) {
            EXPECT_TRUE(c.use(device, made)) << c.what;
        }
        const GRDeviceCounts used = device->Counts();
        EXPECT_FALSE(differ(living, used, none)) << c.what << " used: " << text(living) << " became " << text(used);
        c.release(device, made);
        const GRDeviceCounts after = device->Counts();
        EXPECT_FALSE(differ(before, after, none)) << c.what << " released: " << text(before) << " became " << text(after);
    }
    EXPECT_GT(device->Counts().programs, 0) << "the built-in program is counted";
}

// A render target released and made again at the same size before the frame
// is shown is counted (a surface rebuilt for nothing); another size, a
// picture texture, or a new frame in between is not.
TEST_F(OpenGLDeviceTest, ATargetMadeAgainAtItsSizeWithinAFrameIsCounted) {
    struct Case {
        const char* what;
        bool firstIsTarget;
        int32_t width, height;  // of the second, made after the first (16 x 16) is released
        bool presentBetween;
        int64_t counted;
    } cases[] = {
        {"same size, same frame", true, 16, 16, false, 1},
        {"another size", true, 16, 8, false, 0},
        {"same size after a present", true, 16, 16, true, 0},
        {"a picture released first", false, 16, 16, false, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(g_pGRDevice->Present());  // a fresh frame
        const int64_t before = g_pGRDevice->Counts().sameSizeTargetRebuilds;
        g_pGRDevice->ReleaseTexture(g_pGRDevice->CreateTexture(16, 16, c.firstIsTarget));
        if (c.presentBetween) {
            ASSERT_TRUE(g_pGRDevice->Present());
        }
        const GRHandle second = g_pGRDevice->CreateTexture(c.width, c.height, true);
        ASSERT_NE(second, 0u) << c.what;
        EXPECT_EQ(g_pGRDevice->Counts().sameSizeTargetRebuilds - before, c.counted) << c.what;
        g_pGRDevice->ReleaseTexture(second);
    }
}

// After a present the back buffer still holds the frame presented (a copying
// swap): what is next drawn without a clear lands over it, and a read before
// any drawing reads it. A driver whose swap is a copy in memory presents by a
// copy that keeps the back buffer (GLX's MESA_copy_sub_buffer, as Mesa's
// software rasterisers here): the frame reaches the window and nothing is kept
// aside. Otherwise OpenGL leaves the back buffer undefined after the swap:
// green scribbled over it, behind the device, stands for that.
TEST_F(OpenGLDeviceTest, TheBackBufferHoldsThePresentedFrameAfterTheSwap) {
    const bool byCopy = GR_DeviceGL_SwapsByCopying(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) &&
                        GR_DeviceGL_CanPresentByCopy(GR_Window_Handle());
    const GRDeviceCounts before = g_pGRDevice->Counts();
    const auto presentRed = [byCopy] {
        GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kGRClearAll);  // red
        ASSERT_TRUE(End_Frame(true));
        if (!byCopy) {
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        ASSERT_TRUE(Start_Frame());
    };
    presentRed();
    if (byCopy) {
        unsigned long shown = 0;
        ASSERT_TRUE(DisplayTest_XWindowPixel(GR_Window_Handle(), kWidth - 4, kHeight - 4, &shown));
        EXPECT_EQ(shown, 0xFF0000ul) << "the copy reaches the window";
        const GRDeviceCounts after = g_pGRDevice->Counts();
        EXPECT_EQ(after.textures, before.textures) << "no frame kept aside";
        EXPECT_EQ(after.framebuffers, before.framebuffers) << "no frame kept aside";
    }
    EXPECT_EQ(Pixel(kWidth - 4, kHeight - 4), 0xFFFF0000u) << "read before any drawing";
    presentRed();
    GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
    DrawCornerTriangle(16.0f, 0xFF0000FFu);  // blue over the top-left corner only
    EXPECT_EQ(Pixel(2, 2), 0xFF0000FFu);
    EXPECT_EQ(Pixel(kWidth - 4, kHeight - 4), 0xFFFF0000u) << "drawn over without a clear";
    // A clear of the whole window needs nothing of the last frame.
    presentRed();
    GR_D3D_Clear(0xFF00FFFFu, 1.0f, 0, kGRClearAll);  // yellow
    EXPECT_EQ(Pixel(kWidth - 4, kHeight - 4), 0xFFFFFF00u);
}

// The presented frame is read back only where that is a copy in memory:
// Mesa's software rasterisers, not a GPU's driver (where a read waits for
// the frame to be drawn).
TEST(OpenGLDriverKind, OnlyMesasSoftwareRasterisersDrawInMemory) {
    const struct {
        const char* renderer;
        bool inMemory;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"SWR (LLVM 11.0.1, 256 bits)", true},
        {"Mesa X11 Software Rasterizer", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GR_DeviceGL_DrawsInMemory(c.renderer), c.inMemory) << (c.renderer != nullptr ? c.renderer : "null");
        // Zink presents through Vulkan: its swap is not Mesa's copy in memory.
        const bool zink = c.renderer != nullptr && std::string(c.renderer).rfind("zink", 0) == 0;
        EXPECT_EQ(GR_DeviceGL_SwapsByCopying(c.renderer), c.inMemory && !zink)
            << (c.renderer != nullptr ? c.renderer : "null");
    }
}

// Frames without a window event ask the display server nothing about the
// window's size (each question is a round trip that the frame waits for); an
// event that may change the size has it asked again, once.
TEST_F(OpenGLDeviceTest, FramesWithoutWindowEventsAskTheServerNothingAboutTheSize) {
    const auto frame = [this] {
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
        GR_SetViewport(0, 0, kWidth / 2, kHeight / 2);
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        DrawCornerTriangle(8.0f, 0xFFFFFFFFu);
        GR_SetViewport(0, 0, kWidth, kHeight);
        Pixel(1, 1);
        ASSERT_TRUE(End_Frame(true));
        ASSERT_TRUE(Start_Frame());
        (void)GR_Window_GetWidth();
    };
    frame();  // the first may ask
    const int64_t asked = GR_DeviceGL_DrawableSizeQueries();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(GR_DeviceGL_DrawableSizeQueries(), asked);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = kWidth;
    resized.window.data2 = kHeight;
    GR_Window_HandleSdlEvent(resized);
    frame();
    EXPECT_EQ(GR_DeviceGL_DrawableSizeQueries(), asked + 1);
    frame();
    EXPECT_EQ(GR_DeviceGL_DrawableSizeQueries(), asked + 1);
}

TEST_F(OpenGLDeviceTest, RenderTargetsHoldTheirRowsTopDown) {
    const GRHandle target = g_pGRDevice->CreateTexture(32, 32, true);
    ASSERT_NE(target, 0u);
    ASSERT_TRUE(g_pGRDevice->SetRenderTarget(0, target));
    GR_SetViewport(0, 0, 32, 32);
    GR_D3D_Clear(0xFF800000u, 1.0f, 0, kGRClearAll);  // blue
    GR_SetViewProjection(0.0f, 0.0f, 32.0f, 32.0f, 0.0f);
    DrawCornerTriangle(16.0f, 0xFFFFFF00u);
    EXPECT_EQ(Pixel(2, 2), 0xFFFFFF00u);
    EXPECT_EQ(Pixel(28, 28), 0xFF000080u);
    GR_SetViewport(0, 24, 32, 8);
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kGRClearTarget);
    EXPECT_EQ(Pixel(28, 30), 0xFFFF0000u);
    ASSERT_TRUE(g_pGRDevice->SetRenderTarget(0, 0));
    g_pGRDevice->ReleaseTexture(target);
}

// A square matrix uniform set from row-major values: the program reads the
// first four (mat2) or nine (mat3) values as its first column, and shows them.
TEST_F(OpenGLDeviceTest, SquareMatrixUniformsOfEverySizeReachTheProgram) {
    struct Case {
        const char* type;
        const char* expression;  // the colour the fragment stage shows
        int32_t size;
        std::vector<float> values;
        uint32_t pixel;
    };
    const Case cases[] = {
        {"mat2", "vec4(u_m * vec2(1.0, 0.0), 0.0, 1.0)", 2, {1, 0, 9, 9}, 0xFFFF0000u},
        {"mat3", "vec4(u_m * vec3(1.0, 0.0, 0.0), 1.0)", 3, {0, 1, 0, 9, 9, 9, 9, 9, 9}, 0xFF00FF00u},
        {"mat4", "u_m * vec4(1.0, 0.0, 0.0, 0.0)", 4, {0, 0, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 0xFF0000FFu},
    };
    const char* const attributes[] = {"in_Position", "in_Colour"};
    const std::string vertex = "#version 330 core\nin vec3 in_Position;\nin vec4 in_Colour;\n"
                               "void main() { gl_Position = vec4(in_Position.x / 32.0 - 1.0, 1.0 - in_Position.y / "
                               "24.0, 0.0, 1.0); }\n";
    for (const Case& c : cases) {
        const std::string fragment = std::string("#version 330 core\nuniform ") + c.type +
                                     " u_m;\nout vec4 colour;\nvoid main() { colour = " + c.expression + "; }\n";
        std::string error;
        int32_t stage = -1;
        const GRHandle program =
            g_pGRDevice->CreateShaderProgram(vertex.c_str(), fragment.c_str(), attributes, 2, &error, &stage);
        ASSERT_NE(program, 0u) << c.type << ": " << error;
        int32_t location = -1;
        for (const GRProgramUniform& u : g_pGRDevice->ProgramUniforms(program))
            if (u.name == "u_m") location = u.location;
        ASSERT_GE(location, 0) << c.type;
        g_pGRDevice->SetProgram(program);
        g_pGRDevice->SetProgramUniformMatrix(location, c.size, 1, c.values.data());
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
        DrawCornerTriangle(40.0f, 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(4, 4), c.pixel) << c.type;
        g_pGRDevice->SetProgram(0);
        g_pGRDevice->ReleaseProgram(program);
    }
}

// The sample counts the device offers are those the driver's renderbuffers
// take, and display_aa says the same; a reset with one of them draws edges
// with coverage between the two colours, and without it edges stay hard.
TEST_F(OpenGLDeviceTest, AResetWithSamplesDrawsSmoothEdgesWhereTheDriverOffersThem) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    int32_t expected = 0;
    for (int32_t n = 2; n <= 16; n *= 2)
        if (n <= most) expected |= n;
    EXPECT_EQ(static_cast<int32_t>(g_GRDisplay.supportedMultisample), expected);
    EXPECT_EQ(g_RunState.displayAA, expected);

    // A slanted edge through the view: pixels along it are partly covered.
    const auto edgePixels = [this] {
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGRClearAll);
        GR_SetViewProjection(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        DrawCornerTriangle(37.0f, 0xFFFFFFFFu);
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        EXPECT_TRUE(g_pGRDevice->ReadPixels(0, 0, kWidth, kHeight, pixels.data()));
        int32_t between = 0;
        for (const uint32_t pixel : pixels) {
            const uint32_t red = (pixel >> 16) & 0xFF;
            if (red != 0 && red != 0xFF) ++between;
        }
        return between;
    };
    EXPECT_EQ(edgePixels(), 0);
    const int32_t samples = (expected & 4) != 0 ? 4 : (expected & 2) != 0 ? 2 : 0;
    End_Frame(false);
    GR_Display_SetAntialias(samples);
    ASSERT_TRUE(GR_D3D_ResetDisplay());
    ASSERT_TRUE(Start_Frame());
    EXPECT_EQ(g_GRDisplay.multisample, samples);
    if (samples != 0) {
        EXPECT_GT(edgePixels(), 0) << samples << " samples";
    } else {
        EXPECT_EQ(edgePixels(), 0);
    }
    // What was drawn reaches the window when the frame is shown.
    GraphicsFlush();
    EXPECT_TRUE(g_pGRDevice->Present());
}

}  // namespace
