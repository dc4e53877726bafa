// The surface and texture built-ins through the registry, on the recording
// device (which keeps every texture's pixels): their order, the checks and
// messages of their tables, pixel reads, PNG saves and texture handles.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "../IO/SaveAreaFixture.h"
#include "BuiltinByName.h"
#include "RecordingSurfaces.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Code/Code_Array.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_AppSurface.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/GR_DeviceRecording.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Png.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_RunState.h"

namespace {

// Exercises the surface and texture built-ins by name on a recording device that keeps texture
// pixels, so reads, copies and saves can be compared exactly. Tests write device colours
// (0xAARRGGBB) straight into a surface's texture with Fill and Put, then read them back through
// scripts, where red and blue change places, or from saved PNG files, where they do not. Error
// reports gather in a capture that Took() checks and empties, so each check covers the calls since
// the one before. The save tests add a save area around the same recording session.
constexpr const char* kNoSurface = "Trying to use non-existing surface.";

// Fills the whole surface with one device colour (0xAARRGGBB).
void Fill(int32_t id, uint32_t colour) {
    // Looked up for its size as well as its texture. A failed ASSERT here leaves this helper but
    // not the calling test.
    const SurfaceEntry* e = Surface_Find(id);
    ASSERT_NE(e, nullptr);
    std::vector<uint32_t> pixels(static_cast<size_t>(e->width) * static_cast<size_t>(e->height), colour);
    ASSERT_TRUE(GR_Surface_WritePixels(pixels.data(), GR_Texture_GetObject(e->texture), 0, 0, e->width, e->height));
}

// Overwrites one pixel with a device colour (0xAARRGGBB); the argument itself serves as a 1 by 1
// pixel buffer.
void Put(int32_t id, int32_t x, int32_t y, uint32_t colour) {
    ASSERT_TRUE(GR_Surface_WritePixels(&colour, GR_Texture_GetObject(Surface_GetTexture(id)), x, y, 1, 1));
}

class SurfaceBuiltinTest : public ::testing::Test {
protected:
    void SetUp() override { session.Open(); }
    void TearDown() override { session.Close(); }

    // Whether a report saying the text (or, for "", no report) came since the last call.
    bool Took(const std::string& text) {
        // Must be read before the reset below. The reset happens whether or not the text matched,
        // so one failed check does not spill into the next.
        const bool ok = text.empty() ? !errors.Reported() : errors.Says(text);
        errors.Reset();
        return ok;
    }

    RecordingSurfaces session;
    ErrorCapture errors;
};

TEST_F(SurfaceBuiltinTest, TablesAreRegisteredInOrderWithTheirArgumentCounts) {
    // The order matters as well as the counts, so a built-in added in the middle of a table needs
    // its entry at the same place here.
    ExpectRegisteredInOrder({{"sprite_get_texture", 2}, {"background_get_texture", 1}, {"font_get_texture", 1},
                             {"sprite_get_uvs", 2}, {"background_get_uvs", 1}, {"font_get_uvs", 1},
                             {"texture_exists", 1}, {"texture_get_width", 1}, {"texture_get_height", 1},
                             {"texture_set_interpolation", 1}, {"texture_set_interpolation_ext", 2},
                             {"texture_set_blending", 1}, {"texture_set_repeat", 1}, {"texture_set_repeat_ext", 2},
                             {"texture_preload", 1}, {"texture_set_priority", 2}, {"surface_create", 2},
                             {"surface_create_ext", 3}, {"surface_resize", 3}, {"surface_exists", 1},
                             {"surface_free", 1}, {"surface_get_width", 1}, {"surface_get_height", 1},
                             {"surface_get_texture", 1}, {"surface_set_target", 1}, {"surface_set_target_ext", 2},
                             {"surface_reset_target", 0}, {"draw_surface", 3}, {"draw_surface_ext", 8},
                             {"draw_surface_part", 7}, {"draw_surface_part_ext", 11}, {"draw_surface_general", 15},
                             {"draw_surface_stretched", 5}, {"draw_surface_stretched_ext", 7},
                             {"draw_surface_tiled", 3}, {"draw_surface_tiled_ext", 7}, {"surface_save", 2},
                             {"surface_save_part", 6}, {"surface_getpixel_ext", 3}, {"surface_getpixel", 3},
                             {"surface_copy", 4}, {"surface_copy_part", 8}});
}

TEST_F(SurfaceBuiltinTest, ResizeChecksItsSizesAndOnlyRequestsTheApplicationSurfaces) {
    const double id = RealByName("surface_create", {32, 16});
    // The first surface made gets id 0, so 0 is a valid id and not a sign of failure.
    ASSERT_EQ(id, 0.0);
    EXPECT_EQ(RealByName("surface_create_ext", {"x", 4, 4}), -1.0);
    EXPECT_TRUE(Took("surface_create_ext() not supported"));

    // Refused are a height of 0, a negative width, and either side above 8192. A refusal returns
    // undefined, unlike the 0 of a resize that was tried and failed.
    for (const auto& size : std::vector<std::pair<int, int>>{{100, 0}, {-1, 10}, {8193, 10}, {10, 8193}}) {
        EXPECT_EQ(CallByName("surface_resize", {id, size.first, size.second}).v.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
        EXPECT_TRUE(Took("Invalid surface dimensions")) << size.first << " x " << size.second;
    }
    EXPECT_EQ(RealByName("surface_resize", {id, 8, 4}), 1.0);
    EXPECT_EQ(RealByName("surface_get_width", {id}), 8.0);
    EXPECT_EQ(RealByName("surface_get_height", {id}), 4.0);
    // A width of 0 passes the check; the texture cannot be made, so the surface is gone.
    EXPECT_EQ(RealByName("surface_resize", {id, 0, 100}), 0.0);
    // This failure shows in the returned 0 alone; nothing is reported.
    EXPECT_TRUE(Took(""));
    EXPECT_EQ(RealByName("surface_exists", {id}), 0.0);
    // Id 7 was never created in this test.
    CallByName("surface_resize", {7, 8, 8});
    EXPECT_TRUE(Took("Surface does not exist"));

    // The application surface: the request waits for the next frame.
    Surface_SetApplicationSize(800, 480);
    // Naming an ordinary surface as the application surface is what switches surface_resize from
    // acting at once to leaving a request.
    g_RunState.applicationSurface = static_cast<int32_t>(RealByName("surface_create", {800, 480}));
    EXPECT_EQ(RealByName("surface_resize", {g_RunState.applicationSurface, 64, 32}), 1.0);
    // The call has returned 1, yet the size is still the old one.
    EXPECT_EQ(RealByName("surface_get_width", {g_RunState.applicationSurface}), 800.0);
    // Carries out the waiting request, as the start of a frame would.
    AppSurface_Prepare();
    EXPECT_EQ(RealByName("surface_get_width", {g_RunState.applicationSurface}), 64.0);
    EXPECT_EQ(RealByName("surface_get_height", {g_RunState.applicationSurface}), 32.0);
    // Scripts never free it, and are not told so.
    CallByName("surface_free", {g_RunState.applicationSurface});
    EXPECT_EQ(RealByName("surface_exists", {g_RunState.applicationSurface}), 1.0);
    EXPECT_TRUE(Took(""));
}

TEST_F(SurfaceBuiltinTest, AMissingSurfaceIsReportedAndNothingIsDrawn) {
    for (const char* name : {"draw_surface", "draw_surface_part", "surface_free", "surface_save", "surface_copy"}) {
        // Every argument is 3, so the surface id is 3 wherever a built-in expects it, and no
        // surface exists in this test. Names are compared as std::string because comparing the
        // char pointers would not compare the text.
        std::vector<Val> args(name == std::string("draw_surface_part") ? 7 : 4, Val(3));
        if (name == std::string("surface_save")) args = {3, "a.png"};
        if (name == std::string("surface_free")) args = {3};
        // Empties the device's record so that a DrawPrimitive line found below can come only from
        // this call.
        session.device->ClearJournal();
        CallByName(name, args);
        EXPECT_TRUE(Took(kNoSurface)) << name;
        EXPECT_TRUE(session.device->Lines("DrawPrimitive").empty()) << name;
    }
    // A pixel read reports the missing surface and also returns 0, the same number a transparent
    // black pixel gives.
    EXPECT_EQ(RealByName("surface_getpixel", {3, 0, 0}), 0.0);
    EXPECT_TRUE(Took(kNoSurface));
    EXPECT_EQ(RealByName("surface_get_width", {3}), -1.0);
    EXPECT_EQ(RealByName("surface_set_target", {3}), 0.0);
    EXPECT_EQ(RealByName("surface_reset_target"), 0.0);
    // Covers the three calls since the last check: the width query, the target set and the reset.
    EXPECT_TRUE(Took("")) << "queries, sets and resets say nothing";
}

TEST_F(SurfaceBuiltinTest, PixelsReadBackAsScriptColours) {
    const double id = RealByName("surface_create", {4, 4});
    Fill(static_cast<int32_t>(id), 0xFFFF0000u);  // opaque red
    // A distinct value in each byte shows any mix-up: 0x80123456 must read back as 0x80563412,
    // with red and blue swapped and alpha in place.
    Put(static_cast<int32_t>(id), 3, 2, 0x80123456u);
    EXPECT_EQ(RealByName("surface_getpixel_ext", {id, 0, 0}), 4278190335.0);
    // The plain form drops the alpha byte, so 0xFF0000FF becomes 0x0000FF, or 255.
    EXPECT_EQ(RealByName("surface_getpixel", {id, 0, 0}), 255.0);
    EXPECT_EQ(RealByName("surface_getpixel_ext", {id, 3, 2}), static_cast<double>(0x80563412u));
    EXPECT_EQ(RealByName("surface_getpixel", {id, 3, 2}), static_cast<double>(0x563412u));
    EXPECT_EQ(RealByName("surface_getpixel", {id, -3, -1}), 255.0) << "negative coordinates count as 0";
    // Column 4 is one past the last of a 4-wide surface; unlike negative coordinates it is not
    // pulled back to the edge.
    EXPECT_EQ(RealByName("surface_getpixel_ext", {id, 4, 0}), 0.0) << "outside";

    // Copies: the whole source, and a part of it, land where they are sent.
    const double to = RealByName("surface_create", {8, 8});
    // The 4 by 4 source covers columns 2..5 and rows 1..4 of the target, so its pixel (3, 2) lands
    // on (5, 3) and column 6 stays 0.
    CallByName("surface_copy", {to, 2, 1, id});
    EXPECT_EQ(RealByName("surface_getpixel", {to, 2, 1}), 255.0);
    EXPECT_EQ(RealByName("surface_getpixel", {to, 5, 3}), static_cast<double>(0x563412u));
    EXPECT_EQ(RealByName("surface_getpixel", {to, 6, 1}), 0.0);
    // Asks for 5 by 5 pixels from (3, 2), but the source has one column left there and row 7 is
    // the last of the target, so a single pixel is copied.
    CallByName("surface_copy_part", {to, 0, 7, id, 3, 2, 5, 5});
    EXPECT_EQ(RealByName("surface_getpixel", {to, 0, 7}), static_cast<double>(0x563412u));
    EXPECT_EQ(RealByName("surface_getpixel", {to, 1, 7}), 0.0);
    EXPECT_TRUE(Took(""));
}

TEST_F(SurfaceBuiltinTest, TextureHandlesOfSurfacesAndSprites) {
    const double id = RealByName("surface_create", {16, 8});
    const Val texture = CallByName("surface_get_texture", {id});
    ASSERT_EQ(texture.v.kind, static_cast<uint32_t>(VALUE_PTR));
    EXPECT_EQ(RealByName("texture_exists", {texture}), 1.0);
    EXPECT_EQ(RealByName("texture_get_width", {texture}), 1.0) << "a render target is its picture's size";
    // The value is a fraction of the texture and not a pixel count; -1, which stands for no
    // texture, also gives 1.
    EXPECT_EQ(RealByName("texture_get_width", {-1}), 1.0);
    EXPECT_EQ(RealByName("surface_get_texture", {9}), -1.0);

    // A frame filling a 1024-pixel-wide page from x = 0.
    const int32_t page = GR_Texture_CreateBlank(1024, 16, false);
    // Placed at (0, 0) and 1024 by 16 in size, the frame fills its page. It is offset by (2, 3)
    // inside an original picture of 2048 by 32.
    TexturePageEntry entry{0, 0, 1024, 16, 2, 3, 1024, 16, 2048, 32, static_cast<int16_t>(page)};
    const int32_t sprite = Sprite_AppendEmpty();
    CSprite* s = Sprite_Get(sprite);
    s->m_Kind = SPRITE_KIND_BITMAP;
    s->m_FrameCount = 1;
    s->m_ppEntries = static_cast<TexturePageEntry**>(MEM_ALLOC(sizeof(TexturePageEntry*)));
    // The entry is a local of this test, so the sprite's frame is valid only while the test body
    // runs.
    s->m_ppEntries[0] = &entry;
    s->m_EntryListCount = 1;
    const Val frame = CallByName("sprite_get_texture", {sprite, 0});
    ASSERT_EQ(frame.v.kind, static_cast<uint32_t>(VALUE_PTR));
    // For a bitmap sprite the handle is the address of the page entry itself, while a surface's
    // handle refers to a texture slot.
    EXPECT_EQ(frame.v.ptr, &entry);
    EXPECT_EQ(RealByName("texture_exists", {frame}), 0.0) << "a page entry is not a texture slot";
    Val uvs = CallByName("sprite_get_uvs", {sprite, 5});  // the frame taken modulo the count
    std::vector<double> got;
    for (int32_t i = 0; i < 8; ++i) {
        // A new value for each element, read one at a time from the returned array.
        Val element;
        ScriptValue_GetArrayElement(element.get(), uvs.get(), i);
        got.push_back(element.v.real);
    }
    // Left, top, right and bottom as fractions of the page, then the offset 2, 3 in pixels, then
    // the shares of the original size: 1024 / 2048 and 16 / 32.
    EXPECT_EQ(got, (std::vector<double>{0, 0, 1, 1, 2, 3, 0.5, 0.5}));

    // The sprite was appended last, so the next index does not exist.
    CallByName("sprite_get_texture", {sprite + 1, 0});
    EXPECT_TRUE(Took("Trying to get texture from non-existing sprite."));
    CallByName("font_get_uvs", {0});
    EXPECT_TRUE(Took("trying to get texture from non-existing font"));
    CallByName("background_get_texture", {0});
    EXPECT_TRUE(Took("Trying to get texture from non-existing background."));
    // Changing the kind alone makes the same existing sprite unacceptable; both built-ins then put
    // their own name in the message.
    s->m_Kind = SPRITE_KIND_VECTOR;
    EXPECT_EQ(RealByName("sprite_get_texture", {sprite, 0}), -1.0);
    EXPECT_TRUE(Took("sprite_get_texture: not supported for vector sprites"));
    CallByName("sprite_get_uvs", {sprite, 0});
    EXPECT_TRUE(Took("sprite_get_uvs: not supported for vector sprites"));
    // Puts the kind back so that it matches the bitmap entry list the sprite still holds.
    s->m_Kind = SPRITE_KIND_BITMAP;

    CallByName("surface_free", {id});
    // The handle kept from before the free still has its value, but its texture no longer exists.
    EXPECT_EQ(RealByName("texture_exists", {texture}), 0.0) << "the surface took its texture with it";
}

// --- saves ---

class SurfaceSaveTest : public SaveAreaTest {
protected:
    void SetUp() override {
        // The save area is set up first and taken down last, so it is there for as long as the
        // session is open.
        SaveAreaTest::SetUp();
        session.Open();
    }
    void TearDown() override {
        session.Close();
        SaveAreaTest::TearDown();
    }
    // The saved file's pixels (0xAARRGGBB), or nothing when there is no file.
    std::vector<uint32_t> Saved(const std::string& name, int32_t* width, int32_t* height) {
        std::ifstream file(save + "/" + name, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<uint32_t> pixels;
        // A missing file reads as no bytes. That and a file that cannot be decoded both give an
        // empty list, so callers check the contents before using them.
        if (bytes.empty() || !Image_Decode(bytes.data(), bytes.size(), &pixels, width, height)) pixels.clear();
        return pixels;
    }
    RecordingSurfaces session;
    ErrorCapture errors;
};

TEST_F(SurfaceSaveTest, TheSavedPngHoldsTheSurfacesPixelsWithTheirAlpha) {
    const double id = RealByName("surface_create", {3, 2});
    // Two rows of three. The third pixel has alpha 0 but a blue of 0xFF, which would be lost if
    // colours were multiplied by alpha on the way to the file.
    const uint32_t pixels[6] = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFFFFFFFFu, 0x40102030u, 0xFF000000u};
    ASSERT_TRUE(GR_Surface_WritePixels(pixels, GR_Texture_GetObject(Surface_GetTexture(static_cast<int32_t>(id))), 0,
                                       0, 3, 2));
    CallByName("surface_save", {id, "shots/whole.png"});
    int32_t w = 0, h = 0;
    // The name includes a folder, so the save must also work below the top of the save area. No
    // bytes change places, as both sides are 0xAARRGGBB.
    EXPECT_EQ(Saved("shots/whole.png", &w, &h), std::vector<uint32_t>(pixels, pixels + 6));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);

    // From x = -5: saved from column 0 with the width asked for, the part past the surface zero.
    CallByName("surface_save_part", {id, "part.png", -5, 1, 4, 1});
    // Row 1 of the surface is pixels 3 to 5; the fourth column lies past its width of 3 and is
    // filled with 0. A negative x does not shorten the width here, while screen_save_part does cut
    // it.
    EXPECT_EQ(Saved("part.png", &w, &h), (std::vector<uint32_t>{pixels[3], pixels[4], pixels[5], 0u}));
    EXPECT_EQ(w, 4);
    CallByName("surface_save_part", {id, "none.png", 0, 0, 0, 2});
    // A width of 0 writes no file, and the next check shows that it is not reported either.
    EXPECT_FALSE(Exists(save + "/none.png"));
    EXPECT_FALSE(errors.Reported());
}

TEST_F(SurfaceSaveTest, TheSnapshotSavesTheBackBufferAsRead) {
    Screen_SaveToPng("");
    EXPECT_TRUE(errors.Says("Trying to save screen to empty image file name."));
    GR_D3D_Clear(0x80402010u, 1.0f, 0, kGRClearTarget);  // half alpha, kept as read
    Screen_SaveToPng("snap.png");
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> pixels = Saved("snap.png", &w, &h);
    // The snapshot takes the size of the recording device's back buffer, 640 by 480.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // Stops the test before pixels[0] is read from an empty list.
    ASSERT_FALSE(pixels.empty());
    // Against the clear colour 0x80402010 the bytes 0x40 and 0x10 have changed places, while the
    // alpha stays 0x80 and is not forced to 0xFF.
    EXPECT_EQ(pixels[0], 0x80102040u);
}

}  // namespace
