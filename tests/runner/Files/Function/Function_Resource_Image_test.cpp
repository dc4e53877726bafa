// Sprites and backgrounds from image files, the screen and surfaces through
// the Resource built-ins: strips of frames, background-colour removal, the
// save area before the game's folder, PNG saves read back pixel for pixel,
// merging, alpha from another sprite's grey levels, gradients, copies of
// sprites and backgrounds on texture pages, and bad files that change nothing.

#include <png.h>

#include "../Code/ErrorCapture.h"
#include "../IO/SaveAreaFixture.h"
#include "BuiltinByName.h"
#include "Files/Animation/Skeleton_Services.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Graphics_SpriteTextures.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/GR_DeviceRecording.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Graphics_Png.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"
#include "ImageFixtures.h"
#include "RecordingSurfaces.h"
#include "SkeletonFixture.h"
#include "VectorFixture.h"
#include "Files/Sprite/Sprite_Vector.h"

namespace {

// Opaque magenta as 0xAARRGGBB, the colour at the bottom-left of the keyed test picture and so the
// one that background removal clears.
constexpr uint32_t kMagenta = 0xFFFF00FFu;

// Base fixture for the image tests: source files go into the game folder, results are read from
// the save area, and sprites work with real bitmaps through the installed services.
class ImageImportTest : public SaveAreaTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("asset_get_type", Function_Resource_Register); }
    void SetUp() override {
        SaveAreaTest::SetUp();
        // Sprite_InstallBitmapServices changes this global table, so a copy is taken first and put
        // back in TearDown for the tests of other suites.
        saved_ = g_SpriteServices;
        Sprite_InstallBitmapServices();
    }
    void TearDown() override {
        // Sprites are deleted while the bitmap services are still installed. The old table comes
        // back only afterwards, so bitmaps are released under the services they were made with.
        Sprite_DeleteAll();
        Background_Reset();
        g_SpriteServices = saved_;
        SaveAreaTest::TearDown();
    }

    // The text is built from an iterator range, not from a C string, so zero bytes in image data
    // do not end it early.
    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        WriteText(path, std::string(bytes.begin(), bytes.end()));
    }
    void WritePng(const std::string& path, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height) {
        WriteFile(path, WritePngArgb(pixels, width, height));
    }

    // A PNG the save area holds, decoded; empty when it is not there.
    std::vector<uint32_t> ReadSavedPng(const std::string& name, int32_t* width, int32_t* height) {
        const std::string bytes = ReadText(save + "/" + name);
        std::vector<uint32_t> pixels;
        // ReadText marks an absent file with this text. The early return leaves width and height
        // as the caller had them.
        if (bytes == "<missing>") return pixels;
        Image_Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pixels, width, height);
        return pixels;
    }

    // The frame bitmap's pixels of a sprite.
    static std::vector<uint32_t> FramePixels(int32_t sprite, int32_t frame) {
        // Returns a copy, which stays valid after the sprite is replaced or merged. An empty
        // result also means that the sprite has no bitmap of its own, which is how tests recognise
        // one that still draws from a texture page.
        const CSprite* s = Sprite_Get(sprite);
        int32_t w = 0, h = 0;
        const uint32_t* pixels = nullptr;
        if (s == nullptr || frame >= s->m_BitmapCount || !SpriteBitmap_Pixels(s->m_ppBitmaps[frame], &w, &h, &pixels))
            return {};
        return std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(w) * h);
    }

    // The services as they were before SetUp, restored by TearDown.
    SpriteServices saved_{};
};

// width x height pixels, each distinct, with alpha stepping down.
std::vector<uint32_t> Distinct(int32_t width, int32_t height) {
    // Pixel i has alpha 0xFF - i and colour 0x102030 + i * 0x010203: pixel 0 is 0xFF102030, pixel
    // 1 is 0xFE112233. The largest picture used has 36 pixels, so alpha stays at 0xDC or above and
    // no channel overflows into the next.
    std::vector<uint32_t> pixels;
    for (int32_t i = 0; i < width * height; ++i)
        pixels.push_back(static_cast<uint32_t>(0xFF - i) << 24 | static_cast<uint32_t>(i * 0x010203 + 0x102030));
    return pixels;
}

// Columns [x, x + w) of a width-wide picture.
std::vector<uint32_t> Columns(const std::vector<uint32_t>& pixels, int32_t width, int32_t x, int32_t w) {
    // The row count follows from the pixel count, so the height is not passed. Frame n of a strip
    // is the part at x = n * frame width.
    std::vector<uint32_t> part;
    for (size_t row = 0; row < pixels.size() / width; ++row)
        for (int32_t c = x; c < x + w; ++c) part.push_back(pixels[row * width + c]);
    return part;
}

TEST_F(ImageImportTest, AStripBecomesFramesThatSaveBackPixelForPixel) {
    const std::vector<uint32_t> strip = Distinct(12, 3);
    WritePng(game + "/strip.png", strip, 12, 3);
    // The arguments are file, frame count, background removal, smoothing and origin. Three frames
    // from 12 columns make each 4 wide, with origin (1, 2).
    const double index = RealByName("sprite_add", {"strip.png", 3, 0, 1, 1, 2});
    ASSERT_GE(index, 0) << trace.text;
    EXPECT_EQ(RealByName("sprite_get_number", {index}), 3);
    EXPECT_EQ(RealByName("sprite_get_width", {index}), 4);
    EXPECT_EQ(RealByName("sprite_get_height", {index}), 3);
    EXPECT_EQ(RealByName("sprite_get_xoffset", {index}), 1);
    EXPECT_EQ(RealByName("sprite_get_yoffset", {index}), 2);
    EXPECT_EQ(RealByName("sprite_get_transparent", {index}), 0);
    EXPECT_EQ(RealByName("sprite_get_smooth", {index}), 1);
    EXPECT_EQ(RealByName("sprite_get_precise", {index}), 0);
    // A sprite made at run time gets a name built from its index.
    EXPECT_EQ(TextByName("sprite_get_name", {index}), "__newsprite" + std::to_string(static_cast<int>(index)));
    EXPECT_EQ(FramePixels(index, 1), Columns(strip, 12, 4, 4));  // alpha kept without background removal

    int32_t w = 0, h = 0;
    // Frame 2 is columns 8 to 11 of the strip. The test does not create the "out" folder in the
    // save area itself.
    CallByName("sprite_save", {index, 2, "out/frame2.png"});
    EXPECT_EQ(ReadSavedPng("out/frame2.png", &w, &h), Columns(strip, 12, 8, 4));
    EXPECT_EQ(w, 4);
    CallByName("sprite_save_strip", {index, "whole.png"});
    // Saving a strip lays the frames side by side again, and since 12 divides evenly by 3 the
    // result equals the source file.
    EXPECT_EQ(ReadSavedPng("whole.png", &w, &h), strip);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 3);

    CallByName("sprite_save", {index, 3, "none.png"});  // no frame 3: nothing written
    // A frame that does not exist is noted in the trace, and no file is created.
    EXPECT_TRUE(trace.Has("sprite_save() failed - no bitmap data available"));
    EXPECT_FALSE(Exists(save + "/none.png"));
}

TEST_F(ImageImportTest, FrameWidthsDropTheRemainderAndCountsBelowOneMeanOne) {
    // Thirteen columns do not divide by three, so the division's remainder shows.
    const std::vector<uint32_t> strip = Distinct(13, 2);
    WritePng(game + "/s.png", strip, 13, 2);
    // frames is the number asked for; count and width are what the sprite ends up with.
    struct Case {
        int32_t frames, count, width;
    };
    // 13 / 3 gives width 4 and drops column 12. Counts 0 and -2 give one frame of the full 13, and
    // 13 frames are one column each.
    for (const Case c : {Case{3, 3, 4}, Case{0, 1, 13}, Case{-2, 1, 13}, Case{13, 13, 1}}) {
        const double index = RealByName("sprite_add", {"s.png", c.frames, 0, 0, 0, 0});
        ASSERT_GE(index, 0) << c.frames;
        EXPECT_EQ(RealByName("sprite_get_number", {index}), c.count) << c.frames;
        EXPECT_EQ(RealByName("sprite_get_width", {index}), c.width) << c.frames;
        // The last frame is checked because a wrong frame width would shift it furthest: with
        // three frames it starts at column 8.
        EXPECT_EQ(FramePixels(index, c.count - 1), Columns(strip, 13, (c.count - 1) * c.width, c.width));
    }
    // Narrower than its frame count: no frames can be cut, nothing is added.
    const int32_t count = Sprite_Count();
    // 13 / 14 is zero columns per frame, so the load fails before a sprite is kept.
    EXPECT_EQ(RealByName("sprite_add", {"s.png", 14, 0, 0, 0, 0}), -1);
    EXPECT_EQ(Sprite_Count(), count);
    EXPECT_TRUE(trace.Has("CSprite::LoadStrip :: Unable to load sprite data"));
}

TEST_F(ImageImportTest, RemovingTheBackgroundKeysTheBottomLeftColourAndDropsTheFilesAlpha) {
    // Red is half transparent in the file, so the test can tell a dropped alpha from one that was
    // kept.
    const uint32_t red = 0x80FF0000u, blue = 0xFF0000FFu;
    // Rows run from the top, so the bottom-left pixel is index 3, magenta. That colour is taken as
    // the background.
    const std::vector<uint32_t> picture = {red,      kMagenta, blue,
                                           kMagenta, red,      kMagenta};
    WritePng(game + "/keyed.png", picture, 3, 2);
    const double keyed = RealByName("sprite_add", {"keyed.png", 1, 1, 0, 0, 0});
    ASSERT_GE(keyed, 0);
    EXPECT_EQ(RealByName("sprite_get_transparent", {keyed}), 1);
    // Opaque everywhere first (red's 0x80 goes), then magenta cleared with a neighbour's colour bled in.
    EXPECT_EQ(FramePixels(keyed, 0), (std::vector<uint32_t>{0xFFFF0000u, 0x00FF0000u, blue,
                                                            0x00FF0000u, 0xFFFF0000u, 0x00FF0000u}));
    // Kept as the file has it without removal.
    const double plain = RealByName("sprite_add", {"keyed.png", 1, 0, 0, 0, 0});
    EXPECT_EQ(FramePixels(plain, 0), picture);
    // The opaque box of the keyed sprite leaves the cleared corners out.
    EXPECT_EQ(RealByName("sprite_get_bbox_left", {keyed}), 0);
    // The opaque pixels are (0, 0), (2, 0) and (1, 1), so the box still spans columns 0 to 2.
    EXPECT_EQ(RealByName("sprite_get_bbox_right", {keyed}), 2);
}

TEST_F(ImageImportTest, JpegAndGifFilesAndTheSaveAreaFirst) {
    std::vector<uint8_t> grey(8 * 8, 0x80);
    WriteFile(game + "/photo.jpg", WriteJpeg(grey, 8, 8, 1));
    GifImagePart part;
    part.width = 2;
    part.height = 1;
    part.indices = {0, 1};
    // Palette entry 0 is the transparent one, so the first of the two pixels is see-through.
    part.transparent = 0;
    WriteFile(game + "/anim.gif", WriteGif(2, 1, {{1, 2, 3}, {40, 50, 60}}, part));
    const double photo = RealByName("sprite_add", {"photo.jpg", 1, 0, 0, 0, 0});
    ASSERT_GE(photo, 0) << trace.text;
    // Index 27 is row 3, column 3 of the 8 x 8 picture, away from its edges.
    const uint32_t middle = FramePixels(photo, 0)[27];
    // JPEG is lossy, so the grey is compared within 3 levels. The format has no alpha, so the
    // pixel must come out opaque.
    EXPECT_NEAR(static_cast<int>(middle & 0xFF), 0x80, 3);
    EXPECT_EQ(middle >> 24, 0xFFu);
    const double gif = RealByName("background_add", {"anim.gif", 0, 0});
    ASSERT_GE(gif, 0);
    EXPECT_EQ(RealByName("background_get_width", {gif}), 2);

    // The same name in the save area wins over the game's folder.
    WritePng(game + "/pick.png", Distinct(2, 1), 2, 1);
    // The save folder has to exist before a file can be written into it.
    mkdir(save.c_str(), 0777);
    // The two files differ in width, 2 against 5, so the width alone tells which one was read.
    WritePng(save + "/pick.png", Distinct(5, 1), 5, 1);
    EXPECT_EQ(RealByName("sprite_get_width", {RealByName("sprite_add", {"pick.png", 1, 0, 0, 0, 0})}), 5);
    EXPECT_EQ(RealByName("background_get_width", {RealByName("background_add", {"pick.png", 0, 0})}), 5);
}

TEST_F(ImageImportTest, MissingAndBadFilesChangeNothing) {
    WriteText(game + "/bad.png", "not an image at all");
    WritePng(game + "/good.png", Distinct(6, 2), 6, 2);
    const double index = RealByName("sprite_add", {"good.png", 2, 0, 0, 0, 0});
    // The counts are taken after the good sprite was added. Equal counts later prove that a failed
    // load leaves no empty entry behind.
    const int32_t sprites = Sprite_Count();
    const int32_t backgrounds = Background_Count();
    // Bad files are expected to leave trace lines without raising an error, which the check on
    // this capture confirms after the replacements.
    ErrorCapture errors;
    EXPECT_EQ(RealByName("sprite_add", {"missing.png", 1, 0, 0, 0, 0}), -1);
    EXPECT_EQ(RealByName("sprite_add", {"bad.png", 1, 0, 0, 0, 0}), -1);
    // good.png exists but good.vxs does not: the extension is not swapped for another in the
    // search.
    EXPECT_EQ(RealByName("sprite_add", {"good.vxs", 1, 0, 0, 0, 0}), -1);
    EXPECT_EQ(RealByName("background_add", {"missing.png", 0, 0}), -1);
    EXPECT_EQ(RealByName("background_add", {"bad.png", 0, 0}), -1);
    EXPECT_EQ(Sprite_Count(), sprites);
    EXPECT_EQ(Background_Count(), backgrounds);
    EXPECT_TRUE(trace.Has("Failed to decode sprite data in bad.png")) << trace.text;
    EXPECT_TRUE(trace.Has("Failed to decode background data in bad.png"));
    EXPECT_TRUE(trace.Has("Not a PNG"));

    // A replace that fails leaves the sprite as it was; one that works replaces it.
    const std::vector<uint32_t> before = FramePixels(index, 1);
    // Replacing an existing sprite returns 0 when the file cannot be loaded, whether it is bad or
    // missing.
    EXPECT_EQ(RealByName("sprite_replace", {index, "bad.png", 1, 0, 0, 0, 0}), 0);
    EXPECT_EQ(RealByName("sprite_replace", {index, "missing.png", 1, 0, 0, 0, 0}), 0);
    EXPECT_EQ(RealByName("sprite_get_number", {index}), 2);
    EXPECT_EQ(FramePixels(index, 1), before);
    // An index without a sprite gives -1 instead of 0, even though the file itself is good.
    EXPECT_EQ(RealByName("sprite_replace", {index + 40, "good.png", 1, 0, 0, 0, 0}), -1);
    // Six columns in three frames make each 2 wide, and the origin becomes (5, 6). The sprite
    // keeps its index and with it its generated name.
    EXPECT_EQ(RealByName("sprite_replace", {index, "good.png", 3, 0, 0, 5, 6}), 1);
    EXPECT_EQ(RealByName("sprite_get_number", {index}), 3);
    EXPECT_EQ(RealByName("sprite_get_width", {index}), 2);
    EXPECT_EQ(RealByName("sprite_get_xoffset", {index}), 5);
    // A replaced sprite comes out precise, unlike one from sprite_add, which answers 0 in the
    // strip test.
    EXPECT_EQ(RealByName("sprite_get_precise", {index}), 1);
    EXPECT_EQ(TextByName("sprite_get_name", {index}), "__newsprite" + std::to_string(static_cast<int>(index)));
    EXPECT_FALSE(errors.Reported()) << errors.Report();

    // A 3 x 3 background of one colour. Width 3 afterwards means the failed replace left it alone,
    // and 6 means good.png was taken.
    const double back = RealByName("background_create_colour", {3, 3, 0x00FF00});
    EXPECT_EQ(RealByName("background_replace", {back, "bad.png", 0, 0}), 0);
    EXPECT_EQ(RealByName("background_get_width", {back}), 3);
    EXPECT_EQ(RealByName("background_replace", {back, "good.png", 0, 0}), 1);
    EXPECT_EQ(RealByName("background_get_width", {back}), 6);
}

// A sprite whose one frame is on a texture page of the container.
int32_t ContainerSprite() {
    // Static, so the entry outlives the function and the sprites that point to it. All sprites
    // made here share it, and it stays zeroed because the callers only need the sprite to count as
    // being on a page.
    static TexturePageEntry entry{};
    const int32_t index = Sprite_AppendEmpty();
    CSprite* sprite = Sprite_Get(index);
    sprite->m_FrameCount = 1;
    // Only the array of pointers is allocated for the sprite; the entry it points to is not.
    sprite->m_ppEntries = static_cast<TexturePageEntry**>(MEM_ALLOC(sizeof(TexturePageEntry*)));
    sprite->m_ppEntries[0] = &entry;
    sprite->m_EntryListCount = 1;
    return index;
}

TEST_F(ImageImportTest, MergingAppendsResizedFramesAndRefusesPageFramesAndVectors) {
    WritePng(game + "/a.png", Distinct(4, 2), 4, 2);    // two 2 x 2 frames
    WritePng(game + "/b.png", Distinct(4, 4), 4, 4);    // one 4 x 4 frame
    const double a = RealByName("sprite_add", {"a.png", 2, 0, 0, 0, 0});
    const double b = RealByName("sprite_add", {"b.png", 1, 0, 0, 0, 0});
    CallByName("sprite_merge", {a, b});
    EXPECT_EQ(RealByName("sprite_get_number", {a}), 3);
    EXPECT_EQ(RealByName("sprite_get_width", {a}), 2);
    const std::vector<uint32_t> big = Distinct(4, 4);
    // Halving 4 x 4 to 2 x 2 takes columns 0 and 2 of rows 0 and 2, which are pixels 0, 2, 8 and
    // 10. No colours are averaged.
    EXPECT_EQ(FramePixels(a, 2), (std::vector<uint32_t>{big[0], big[2], big[8], big[10]}));  // nearest pixels
    EXPECT_EQ(RealByName("sprite_get_number", {b}), 1);  // the source stays as it was

    // Source and destination are the same sprite, so the number of frames to copy must be settled
    // before the list grows. Frames 3 to 5 repeat 0 to 2.
    CallByName("sprite_merge", {a, a});  // into itself: its own three frames once more
    EXPECT_EQ(RealByName("sprite_get_number", {a}), 6);
    EXPECT_EQ(FramePixels(a, 5), FramePixels(a, 2));

    const double empty = Sprite_AppendEmpty();  // no frames: takes the source's size
    CallByName("sprite_merge", {empty, b});
    EXPECT_EQ(RealByName("sprite_get_width", {empty}), 4);
    EXPECT_EQ(FramePixels(empty, 0), big);

    const double page = ContainerSprite();
    const int32_t vector = Sprite_AppendEmpty();
    // Setting the kind is enough to trigger the refusals; the sprite holds no vector data.
    Sprite_Get(vector)->m_Kind = SPRITE_KIND_VECTOR;
    // One refused merge: both sprite indices and the message it must report.
    struct Case {
        double destination, source;
        const char* report;
    };
    const Case cases[] = {
        {a, 99, "Cannot merge to or from non-existing sprite"},
        {static_cast<double>(vector), a, "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite"},
        {a, static_cast<double>(vector), "sprite_merge: not supported for vector sprites - source sprite is a vector sprite"},
        {page, a, "sprite_merge() requires the destination sprite to have been duplicated"},
        {a, page, "sprite_merge() requires the source sprite to have been duplicated"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message from one case cannot satisfy the next.
        ErrorCapture errors;
        CallByName("sprite_merge", {c.destination, c.source});
        EXPECT_TRUE(errors.Says(c.report)) << c.report << ": " << errors.Report();
        // Sprite a is source or destination in each case, so its count shows that a refusal adds
        // no frames.
        EXPECT_EQ(RealByName("sprite_get_number", {a}), 6);
        EXPECT_EQ(RealByName("sprite_get_number", {page}), 1);
    }
    // The sprite is turned back into a bitmap one before TearDown deletes it, because it has no
    // vector data behind its kind.
    Sprite_Get(vector)->m_Kind = SPRITE_KIND_BITMAP;
}

TEST_F(ImageImportTest, AlphaFromAnotherSpritesGreyLevelsFrameByFrame) {
    WritePng(game + "/solid.png", std::vector<uint32_t>(3, 0xFF112233u), 3, 1);  // three 1 x 1 frames
    // Equal channels make the grey level plain to read, and the second pixel's zero alpha shows
    // that the mask's own alpha plays no part.
    const std::vector<uint32_t> greys = {0xFF303030u, 0x00909090u};             // grey 0x30, 0x90 (alpha ignored)
    WritePng(game + "/mask.png", greys, 2, 1);
    const double sprite = RealByName("sprite_add", {"solid.png", 3, 0, 0, 0, 0});
    const double mask = RealByName("sprite_add", {"mask.png", 2, 0, 0, 0, 0});
    // The mask's frames repeat when it has fewer than the sprite: frame 2 uses 2 % 2 = 0. Grey
    // 0x30 becomes alpha, and the colour 0x112233 stays.
    CallByName("sprite_set_alpha_from_sprite", {sprite, mask});
    // Frame 2 takes mask frame 0 again.
    EXPECT_EQ(FramePixels(sprite, 0), std::vector<uint32_t>{0x30112233u});
    EXPECT_EQ(FramePixels(sprite, 1), std::vector<uint32_t>{0x90112233u});
    EXPECT_EQ(FramePixels(sprite, 2), std::vector<uint32_t>{0x30112233u});
    CallByName("sprite_set_alpha_from_sprite", {sprite, 99});  // a missing source: nothing
    EXPECT_EQ(FramePixels(sprite, 1), std::vector<uint32_t>{0x90112233u});

    const int32_t page = ContainerSprite();
    const int32_t vector = Sprite_AppendEmpty();
    Sprite_Get(vector)->m_Kind = SPRITE_KIND_VECTOR;
    // Destination first, then source. Each pair belongs to the message at the same position in
    // reports, so both lists must keep one order.
    const std::pair<int32_t, int32_t> pairs[] = {{page, static_cast<int32_t>(mask)}, {static_cast<int32_t>(sprite), page},
                                                 {vector, static_cast<int32_t>(mask)}, {static_cast<int32_t>(sprite), vector}};
    const char* const reports[] = {
        "sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated",
        "sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated",
        "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite",
        "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a vector sprite",
    };
    for (size_t i = 0; i < 4; ++i) {
        ErrorCapture errors;
        CallByName("sprite_set_alpha_from_sprite", {pairs[i].first, pairs[i].second});
        EXPECT_TRUE(errors.Says(reports[i])) << reports[i] << ": " << errors.Report();
    }
    // Saving a vector sprite raises an error, while saving a page sprite below only leaves a trace
    // line; neither writes a file.
    ErrorCapture errors;
    CallByName("sprite_save", {vector, 0, "vector.png"});
    EXPECT_TRUE(errors.Says("sprite_save: not supported for vector sprites")) << errors.Report();
    errors.Reset();
    CallByName("sprite_save_strip", {vector, "vector.png"});
    EXPECT_TRUE(errors.Says("sprite_save_strip: not supported for vector sprites")) << errors.Report();
    EXPECT_FALSE(Exists(save + "/vector.png"));
    // Back to the bitmap kind, so the teardown deletes it as the plain sprite it is.
    Sprite_Get(vector)->m_Kind = SPRITE_KIND_BITMAP;
    CallByName("sprite_save_strip", {page, "page.png"});
    EXPECT_TRUE(trace.Has("sprite_save_strip() failed - Missing bitmap data"));
    EXPECT_FALSE(Exists(save + "/page.png"));
}

TEST_F(ImageImportTest, BackgroundsFromFilesGradientsAndGreyAlphaSaveBack) {
    const std::vector<uint32_t> picture = Distinct(3, 2);
    WritePng(game + "/back.png", picture, 3, 2);
    // The flags are background removal and then smoothing. Backgrounds from files are also marked
    // as preloaded.
    const double back = RealByName("background_add", {"back.png", 0, 1});
    ASSERT_GE(back, 0);
    EXPECT_EQ(RealByName("background_get_width", {back}), 3);
    EXPECT_EQ(RealByName("background_get_height", {back}), 2);
    EXPECT_EQ(RealByName("background_get_smooth", {back}), 1);
    EXPECT_EQ(RealByName("background_get_preload", {back}), 1);
    int32_t w = 0, h = 0;
    // Backgrounds have no counterpart to FramePixels here, so their pixels are checked by saving
    // them and reading the file back.
    CallByName("background_save", {back, "back_out.png"});
    EXPECT_EQ(ReadSavedPng("back_out.png", &w, &h), picture);

    const double keyed = RealByName("background_add", {"back.png", 1, 0});  // opaque, bottom-left colour cleared
    CallByName("background_save", {keyed, "keyed.png"});
    const std::vector<uint32_t> saved = ReadSavedPng("keyed.png", &w, &h);
    ASSERT_EQ(saved.size(), 6u);
    // Index 3 is the first pixel of the second row, the bottom-left one whose colour was taken as
    // the background.
    EXPECT_EQ(saved[3] >> 24, 0u);
    EXPECT_EQ(saved[0], picture[0] | 0xFF000000u);

    // A left-to-right gradient. Column i holds i / 4 of the way to white: 0, 63.75, 127.5 and
    // 191.25, rounded to 0x00, 0x40, 0x80 and 0xBF. The end colour itself is not reached.
    const double first = RealByName("background_create_gradient", {4, 1, 0x000000, 0xFFFFFF, 0});
    EXPECT_EQ(RealByName("background_create_gradient", {4, 1, 0x000000, 0xFFFFFF, 0}), first + 1);
    CallByName("background_save", {first, "gradient.png"});
    EXPECT_EQ(ReadSavedPng("gradient.png", &w, &h),
              (std::vector<uint32_t>{0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFBFBFBFu}));

    // The gradient is 4 x 1 and the background 3 x 2, so only the overlap changes: three pixels of
    // the top row take the greys as alpha, and the second row keeps its own.
    CallByName("background_set_alpha_from_background", {back, first});
    CallByName("background_save", {back, "alpha.png"});
    const std::vector<uint32_t> alpha = ReadSavedPng("alpha.png", &w, &h);
    ASSERT_EQ(alpha.size(), 6u);
    EXPECT_EQ(alpha[0] >> 24, 0u);     // under black
    EXPECT_EQ(alpha[1] >> 24, 0x40u);  // under 0x40 grey
    EXPECT_EQ(alpha[2] & 0xFFFFFFu, picture[2] & 0xFFFFFFu);
    EXPECT_EQ(alpha[3], picture[3]);  // outside the gradient's one row
}

// A 640 x 480 recording device whose back buffer holds `base` with a 2 x 2
// square of `square` at (10, 10).
class ScreenImportTest : public ImageImportTest {
protected:
    void SetUp() override {
        ImageImportTest::SetUp();
        // Device and transform state are global, so they are reset before the new device is set
        // up.
        GR_D3D_ResetState();
        GR_Transform_ResetState();
        device_ = new GRDeviceRecording();
        device_->Create(GRPresentParams{});
        // The global and device_ point to one object. TearDown deletes it through the global.
        g_pGRDevice = device_;
        GR_ComputeViewBounds(0, 0, 640, 480, 0);
        device_->SetViewport(GRViewport{0, 0, 640, 480});
        device_->Clear(kGRClearTarget, base, 1.0f, 0);
        // Clear fills just the current viewport, so shrinking it to 2 x 2 at (10, 10) paints the
        // square without drawing anything.
        device_->SetViewport(GRViewport{10, 10, 2, 2});
        device_->Clear(kGRClearTarget, square, 1.0f, 0);
    }
    void TearDown() override {
        // Here the device goes before the sprites, which the base class deletes afterwards.
        // SurfaceImportTest, which installs the texture hooks, has to use the opposite order.
        delete g_pGRDevice;
        g_pGRDevice = nullptr;
        GR_Transform_ResetState();
        ImageImportTest::TearDown();
    }
    // Two opaque colours that differ in each channel, so a swapped channel or a misplaced pixel
    // shows.
    static constexpr uint32_t base = 0xFF336699u, square = 0xFFCC0000u;
    GRDeviceRecording* device_ = nullptr;
};

TEST_F(ScreenImportTest, SpritesAndBackgroundsFromTheBackBuffer) {
    // The arguments are x, y, width, height, background removal, smoothing and the origin.
    // Starting at (9, 9) leaves a one-pixel border around the square.
    const double sprite = RealByName("sprite_create_from_screen", {9, 9, 4, 4, 0, 0, 1, 2});
    ASSERT_GE(sprite, 0);
    EXPECT_EQ(RealByName("sprite_get_width", {sprite}), 4);
    EXPECT_EQ(RealByName("sprite_get_xoffset", {sprite}), 1);
    EXPECT_EQ(RealByName("sprite_get_yoffset", {sprite}), 2);
    EXPECT_EQ(RealByName("sprite_get_precise", {sprite}), 1);
    const uint32_t B = base, S = square;
    // The square begins at 10 - 9 = 1, so it covers columns and rows 1 and 2, which are indices 5,
    // 6, 9 and 10.
    EXPECT_EQ(FramePixels(sprite, 0), (std::vector<uint32_t>{B, B, B, B, B, S, S, B, B, S, S, B, B, B, B, B}));

    // Keyed: the base colour (bottom-left) goes; the opaque box is the square.
    const double keyed = RealByName("sprite_create_from_screen", {9, 9, 4, 4, 1, 0, 0, 0});
    EXPECT_EQ(FramePixels(keyed, 0)[0] >> 24, 0u);
    // Index 5 is row 1, column 1, the square's first pixel. It survives because its colour is not
    // the one keyed out.
    EXPECT_EQ(FramePixels(keyed, 0)[5], S);
    EXPECT_EQ(RealByName("sprite_get_bbox_left", {keyed}), 1);
    EXPECT_EQ(RealByName("sprite_get_bbox_bottom", {keyed}), 2);

    // Outside the screen: an empty sprite all the same.
    const double outside = RealByName("sprite_create_from_screen", {700, 0, 8, 8, 0, 0, 0, 0});
    // The index is used up although nothing could be copied, so a script still gets a sprite it
    // can add frames to.
    EXPECT_EQ(outside, keyed + 1);
    EXPECT_EQ(RealByName("sprite_get_number", {outside}), 0);
    // Cut at the edge: x below 0 becomes 0, the width ends at the screen's.
    const double edge = RealByName("sprite_create_from_screen", {636, -5, 10, 3, 0, 0, 0, 0});
    // Columns 636 to 639 are all that is left of the ten asked for: 640 - 636 = 4.
    EXPECT_EQ(RealByName("sprite_get_width", {edge}), 4);

    // A frame added from the screen is resized to the sprite's size; an empty sprite takes the grab's.
    CallByName("sprite_add_from_screen", {sprite, 8, 8, 8, 8, 0, 0});
    EXPECT_EQ(RealByName("sprite_get_number", {sprite}), 2);
    // Going from 8 x 8 to 4 x 4 reads every second pixel. The square sits at (2, 2) to (3, 3) in
    // the grab, so only (2, 2) is sampled, and it lands at index 5.
    EXPECT_EQ(FramePixels(sprite, 1), (std::vector<uint32_t>{B, B, B, B, B, S, B, B, B, B, B, B, B, B, B, B}));
    // This is the sprite made outside the screen. It has no size yet, so it takes 2 x 1 from its
    // first frame.
    CallByName("sprite_add_from_screen", {outside, 10, 10, 2, 1, 0, 0});
    EXPECT_EQ(RealByName("sprite_get_width", {outside}), 2);
    EXPECT_EQ(FramePixels(outside, 0), (std::vector<uint32_t>{S, S}));

    const int32_t vector = Sprite_AppendEmpty();
    Sprite_Get(vector)->m_Kind = SPRITE_KIND_VECTOR;
    ErrorCapture errors;
    CallByName("sprite_add_from_screen", {vector, 0, 0, 2, 2, 0, 0});
    EXPECT_TRUE(errors.Says("sprite_add_from_screen: not supported with vector sprites")) << errors.Report();
    Sprite_Get(vector)->m_Kind = SPRITE_KIND_BITMAP;
    errors.Reset();
    // Its frame is on a texture page, so there is no bitmap list to add to; the call is refused
    // and the frame count stays 1.
    const int32_t page = ContainerSprite();
    CallByName("sprite_add_from_screen", {page, 0, 0, 2, 2, 0, 0});
    EXPECT_TRUE(errors.Says("sprite_add_from_screen() requires the destination sprite to have been duplicated"))
        << errors.Report();
    EXPECT_EQ(RealByName("sprite_get_number", {page}), 1);

    const double back = RealByName("background_create_from_screen", {10, 10, 3, 2, 0, 0});
    EXPECT_EQ(RealByName("background_get_width", {back}), 3);
    // Backgrounds taken from the screen are not preloaded, unlike those from files and surfaces.
    EXPECT_EQ(RealByName("background_get_preload", {back}), 0);
    int32_t w = 0, h = 0;
    CallByName("background_save", {back, "screen.png"});
    EXPECT_EQ(ReadSavedPng("screen.png", &w, &h), (std::vector<uint32_t>{S, S, B, S, S, B}));
    // Row 600 is below the 480-row screen: the background still gets an index, but has no width.
    const double none = RealByName("background_create_from_screen", {0, 600, 3, 2, 0, 0});
    EXPECT_EQ(none, back + 1);
    EXPECT_EQ(RealByName("background_get_width", {none}), 0);
}


// Surfaces and texture pages on the recording device, which keeps every
// texture's pixels, with the sprites' texture hooks installed.
class SurfaceImportTest : public ImageImportTest {
protected:
    void SetUp() override {
        ImageImportTest::SetUp();
        // The recording device has to be open before the texture hooks are installed and before
        // any surface or slot is created.
        session_.Open();
        GR_Texture_InstallSpriteServices();
    }
    void TearDown() override {
        // Sprites and backgrounds may own textures on the device, so they go while it is still
        // open. The base class repeats the deletion later on lists that are already empty.
        Sprite_DeleteAll();
        Background_Reset();
        session_.Close();
        ImageImportTest::TearDown();
    }
    // A texture slot of width x height holding the pixels (0xAARRGGBB).
    static int32_t Page(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
        // The slot number is what a TexturePageEntry stores as its texture, so the result can be
        // put straight into an entry.
        const int32_t slot = GR_Texture_CreateBlank(width, height, false);
        EXPECT_TRUE(GR_Surface_WritePixels(pixels.data(), GR_Texture_GetObject(slot), 0, 0, width, height));
        return slot;
    }
    // What a texture slot holds.
    static std::vector<uint32_t> SlotPixels(int32_t slot, int32_t width, int32_t height) {
        std::vector<uint32_t> pixels;
        // Reads the texture itself rather than a sprite's bitmap, so a test can check that both
        // hold the same pixels.
        GR_Surface_ReadPixels(GR_Texture_GetObject(slot), 0, 0, width, height, &pixels);
        return pixels;
    }
    RecordingSurfaces session_;
};

TEST_F(SurfaceImportTest, SpritesAndBackgroundsFromASurfacesRectangle) {
    const std::vector<uint32_t> picture = Distinct(4, 3);
    const int32_t surface = Surface_Create(4, 3, -1);
    ASSERT_GE(surface, 0);
    // The pixels are written straight into the surface's texture, so the test does not rely on
    // drawing.
    ASSERT_TRUE(GR_Surface_WritePixels(picture.data(), GR_Texture_GetObject(Surface_GetTexture(surface)), 0, 0, 4, 3));

    // Columns 1 to 3 of rows 1 and 2, alpha kept, with its origin; precise, not preloaded.
    const double sprite = RealByName("sprite_create_from_surface", {surface, 1, 1, 3, 2, 0, 1, 2, 1});
    ASSERT_GE(sprite, 0);
    EXPECT_EQ(RealByName("sprite_get_number", {sprite}), 1);
    EXPECT_EQ(RealByName("sprite_get_width", {sprite}), 3);
    EXPECT_EQ(RealByName("sprite_get_height", {sprite}), 2);
    EXPECT_EQ(RealByName("sprite_get_xoffset", {sprite}), 2);
    EXPECT_EQ(RealByName("sprite_get_yoffset", {sprite}), 1);
    EXPECT_EQ(RealByName("sprite_get_precise", {sprite}), 1);
    EXPECT_EQ(RealByName("sprite_get_preload", {sprite}), 0);
    EXPECT_EQ(RealByName("sprite_get_smooth", {sprite}), 1);
    // Index is row * 4 + column: columns 1 to 3 give 5, 6, 7 in row 1 and 9, 10, 11 in row 2.
    const std::vector<uint32_t> part = {picture[5], picture[6], picture[7], picture[9], picture[10], picture[11]};
    EXPECT_EQ(FramePixels(sprite, 0), part);
    const CSprite* made = Sprite_Get(static_cast<int32_t>(sprite));
    // With the texture hooks installed, the sprite holds a texture in addition to its bitmap.
    ASSERT_EQ(made->m_TextureCount, 1);
    EXPECT_EQ(SlotPixels(made->m_pTextures[0], 3, 2), part) << "the frame's texture holds its pixels";

    // Keyed: the bottom-left colour goes, the rest turns opaque.
    const double keyed = RealByName("sprite_create_from_surface", {surface, 0, 0, 2, 3, 1, 0, 0, 0});
    const std::vector<uint32_t> keyedPixels = FramePixels(keyed, 0);
    ASSERT_EQ(keyedPixels.size(), 6u);
    // In a copy 2 wide and 3 high the bottom-left pixel is 2 * 2 = index 4.
    EXPECT_EQ(keyedPixels[4] >> 24, 0u);
    EXPECT_EQ(keyedPixels[0], picture[0] | 0xFF000000u);

    // A rectangle reaching past the surface keeps its size, zero beyond; an
    // unknown surface or an empty rectangle leaves an empty sprite at the index.
    const double past = RealByName("sprite_create_from_surface", {surface, 3, 2, 2, 1, 0, 0, 0, 0});
    // Column 3 of row 2 is picture[11], the surface's last pixel. The second column lies outside
    // and reads as transparent zero.
    EXPECT_EQ(FramePixels(past, 0), (std::vector<uint32_t>{picture[11], 0u}));
    const double unknown = RealByName("sprite_create_from_surface", {surface + 7, 0, 0, 2, 2, 0, 0, 0, 0});
    EXPECT_EQ(unknown, past + 1);
    EXPECT_EQ(RealByName("sprite_get_number", {unknown}), 0);
    // A width of zero is treated like an unknown surface: a sprite without frames.
    EXPECT_EQ(RealByName("sprite_get_number", {RealByName("sprite_create_from_surface", {surface, 0, 0, 0, 2, 0, 0, 0, 0})}), 0);

    // An added frame is resized to the sprite's size; an empty sprite takes the copy's.
    CallByName("sprite_add_from_surface", {sprite, surface, 0, 0, 4, 3, 0, 0});
    EXPECT_EQ(RealByName("sprite_get_number", {sprite}), 2);
    // Scaling 4 x 3 to 3 x 2 rounds down: columns 0, 4/3 and 8/3 become 0, 1 and 2, and rows 0 and
    // 3/2 become 0 and 1.
    EXPECT_EQ(FramePixels(sprite, 1), (std::vector<uint32_t>{picture[0], picture[1], picture[2], picture[4], picture[5],
                                                             picture[6]}));
    // The sprite left empty by the unknown surface now takes its size, 2 x 1, from the copied
    // rectangle.
    CallByName("sprite_add_from_surface", {unknown, surface, 2, 0, 2, 1, 0, 0});
    EXPECT_EQ(RealByName("sprite_get_width", {unknown}), 2);
    EXPECT_EQ(FramePixels(unknown, 0), (std::vector<uint32_t>{picture[2], picture[3]}));
    CallByName("sprite_add_from_surface", {sprite, surface + 7, 0, 0, 2, 2, 0, 0});  // nothing to copy: nothing added
    EXPECT_EQ(RealByName("sprite_get_number", {sprite}), 2);

    const int32_t vector = Sprite_AppendEmpty();
    Sprite_Get(vector)->m_Kind = SPRITE_KIND_VECTOR;
    ErrorCapture errors;
    CallByName("sprite_add_from_surface", {vector, surface, 0, 0, 2, 2, 0, 0});
    EXPECT_TRUE(errors.Says("sprite_add_from_surface: not supported with vector sprites")) << errors.Report();
    Sprite_Get(vector)->m_Kind = SPRITE_KIND_BITMAP;
    // The earlier refusal is cleared, so the next check cannot pass on an old message.
    errors.Reset();
    const int32_t page = ContainerSprite();
    CallByName("sprite_add_from_surface", {page, surface, 0, 0, 2, 2, 0, 0});
    EXPECT_TRUE(errors.Says("sprite_add_from_surface() requires the destination sprite to have been duplicated"))
        << errors.Report();
    EXPECT_EQ(RealByName("sprite_get_number", {page}), 1);
    errors.Reset();

    // Backgrounds: preloaded, the flags read as booleans (0.75 is true).
    const double back = RealByName("background_create_from_surface", {surface, 1, 0, 2, 2, 0, 0.75});
    EXPECT_EQ(RealByName("background_get_width", {back}), 2);
    EXPECT_EQ(RealByName("background_get_preload", {back}), 1);
    EXPECT_EQ(RealByName("background_get_smooth", {back}), 1);
    int32_t w = 0, h = 0;
    CallByName("background_save", {back, "surface.png"});
    // Columns 1 and 2 of rows 0 and 1 are pixels 1, 2, 5 and 6.
    EXPECT_EQ(ReadSavedPng("surface.png", &w, &h), (std::vector<uint32_t>{picture[1], picture[2], picture[5], picture[6]}));
    const double none = RealByName("background_create_from_surface", {surface + 7, 0, 0, 2, 2, 0, 0});
    EXPECT_EQ(none, back + 1);
    EXPECT_EQ(RealByName("background_get_width", {none}), 0);
    EXPECT_FALSE(errors.Reported()) << errors.Report();
}

// A frame added to a sprite on the container's pages reads the page's
// frames back first; the sprite then holds bitmaps of its own.
TEST_F(SurfaceImportTest, FramesAddedToAPageSpriteReadItsFramesBackFirst) {
    const std::vector<uint32_t> sheet = Distinct(4, 3);
    const int32_t slot = Page(sheet, 4, 3);
    // A trimmed frame: 2 x 2 pixels at (2, 1) on the page, placed at (1, 0) in an image of 4 x 3.
    TexturePageEntry entry{2, 1, 2, 2, 1, 0, 2, 2, 4, 3, static_cast<int16_t>(slot)};
    // On the page the frame is pixels 6, 7, 10 and 11. In the image they move to indices 1, 2, 5
    // and 6, and the trimmed border is restored as transparent zero.
    const std::vector<uint32_t> image = {0, sheet[6], sheet[7], 0, 0, sheet[10], sheet[11], 0, 0, 0, 0, 0};
    const int32_t sprite = Sprite_AppendEmpty();
    CSprite* s = Sprite_Get(sprite);
    s->m_FrameCount = 1;
    s->m_Width = 4;
    s->m_Height = 3;
    s->m_ppEntries = static_cast<TexturePageEntry**>(MEM_ALLOC(sizeof(TexturePageEntry*)));
    s->m_ppEntries[0] = &entry;
    s->m_EntryListCount = 1;
    // The surface supplies the second frame, whose content is not checked; the test is about what
    // happens to the first.
    const double surface = RealByName("surface_create", {4, 3});
    ErrorCapture errors;
    CallByName("sprite_add_from_surface", {sprite, surface, 0, 0, 4, 3, 0, 0});
    EXPECT_FALSE(errors.Reported()) << errors.Report();
    EXPECT_EQ(RealByName("sprite_get_number", {sprite}), 2);
    EXPECT_EQ(FramePixels(sprite, 0), image) << "the page's frame, read back";
    // Once the frames are bitmaps the sprite must let go of its page entries, or it would have two
    // sources for one frame. It also no longer refers to the local entry when the test ends.
    EXPECT_FALSE(Sprite_Get(sprite)->UsesContainerEntries());
    CallByName("surface_free", {surface});
}

TEST_F(SurfaceImportTest, CopiesOfPageSpritesAndBackgroundsHoldThePagesPixels) {
    // A 4 x 3 page; the trimmed 2 x 2 frame at (2, 1) sits at (1, 0) of a 4 x 3 image.
    const std::vector<uint32_t> sheet = Distinct(4, 3);
    const int32_t slot = Page(sheet, 4, 3);
    TexturePageEntry entry{2, 1, 2, 2, 1, 0, 2, 2, 4, 3, static_cast<int16_t>(slot)};
    const std::vector<uint32_t> image = {0, sheet[6], sheet[7], 0, 0, sheet[10], sheet[11], 0, 0, 0, 0, 0};

    const int32_t sprite = Sprite_AppendEmpty();
    CSprite* original = Sprite_Get(sprite);
    original->m_FrameCount = 1;
    original->m_Width = 4;
    original->m_Height = 3;
    original->m_ppEntries = static_cast<TexturePageEntry**>(MEM_ALLOC(sizeof(TexturePageEntry*)));
    original->m_ppEntries[0] = &entry;
    original->m_EntryListCount = 1;
    // Duplicating reads the page back into a bitmap the copy owns. The refusal messages of merge
    // and add ask for this step.
    const double copy = RealByName("sprite_duplicate", {sprite});
    ASSERT_GE(copy, 0);
    EXPECT_EQ(FramePixels(copy, 0), image);
    const CSprite* duplicated = Sprite_Get(static_cast<int32_t>(copy));
    ASSERT_EQ(duplicated->m_TextureCount, 1);
    // The copy's texture has the untrimmed 4 x 3 size, so drawing it no longer needs the page's
    // offsets.
    EXPECT_EQ(SlotPixels(duplicated->m_pTextures[0], 4, 3), image) << "the copy draws from a texture of its own";
    int32_t w = 0, h = 0;
    CallByName("sprite_save", {copy, 0, "sprite.png"});
    EXPECT_EQ(ReadSavedPng("sprite.png", &w, &h), image);
    // Duplicating must not convert the original: it has no bitmap, so FramePixels finds nothing.
    EXPECT_EQ(FramePixels(sprite, 0), std::vector<uint32_t>{}) << "the original still draws from the page";

    const int32_t back = Background_AppendEmpty();
    Background_Get(back)->LoadFromRecord(false, false, true, &entry);
    const double backCopy = RealByName("background_duplicate", {back});
    const CBackground* copied = Background_Get(static_cast<int32_t>(backCopy));
    ASSERT_NE(copied, nullptr);
    // With no page entry the copied background depends on its own texture, which is checked next.
    EXPECT_EQ(copied->GetPageEntry(), nullptr);
    EXPECT_EQ(RealByName("background_get_width", {backCopy}), 4);
    EXPECT_EQ(SlotPixels(copied->GetTextureId(), 4, 3), image);
    CallByName("background_save", {backCopy, "back.png"});
    EXPECT_EQ(ReadSavedPng("back.png", &w, &h), image);
    // The copy of the copy copies its bitmap; the original keeps its entry and has no bitmap to save.
    const double again = RealByName("background_duplicate", {backCopy});
    CallByName("background_save", {again, "again.png"});
    EXPECT_EQ(ReadSavedPng("again.png", &w, &h), image);
    // The same entry pointer as before, so neither copy has touched the original.
    EXPECT_EQ(Background_Get(back)->GetPageEntry(), &entry);
    CallByName("background_save", {back, "original.png"});
    EXPECT_TRUE(trace.Has("background_save() failed - no bitmap data available"));
    EXPECT_FALSE(Exists(save + "/original.png"));
}

}  // namespace

// --- skeleton files ---

namespace {

// Adds the skeleton services and a set of "hero" skeleton files in the game folder to the image
// fixture.
class SkeletonImportTest : public ImageImportTest {
protected:
    void SetUp() override {
        ImageImportTest::SetUp();
        // Saved before Skeleton_Install and restored at the end, as the base class does with the
        // sprite services.
        savedInstance_ = g_InstanceServices;
        Skeleton_Install();
        SkeletonFixture_WriteFiles(game, "hero");
    }
    void TearDown() override {
        // The base teardown runs first, so skeleton sprites are deleted while the instance
        // services are still the ones from this fixture.
        ImageImportTest::TearDown();
        g_InstanceServices = savedInstance_;
    }
    InstanceServices savedInstance_{};
};

// A ".json" name in any case is tried as a skeleton first, then as an image.
TEST_F(SkeletonImportTest, AJsonFileIsASkeletonElseAnImage) {
    // A real PNG under a skeleton name: the skeleton attempt fails for lack of pic.atlas, and the
    // image attempt then succeeds.
    WritePng(game + "/pic.JSON", Distinct(6, 2), 6, 2);
    WriteText(game + "/junk.json", "neither");
    struct Case {
        const char* file;
        int32_t kind;  // -1: refused
        const char* line;
    };
    const Case cases[] = {
        {"hero.JSON", SPRITE_KIND_SKELETON, "Default skin name: default"},
        {"pic.JSON", SPRITE_KIND_BITMAP, "Error: cannot read pic.atlas"},
        {"junk.json", -1, "Error: cannot read junk.atlas"},
    };
    for (const Case& c : cases) {
        // The trace grows over the test, so it is emptied to make sure that the line found belongs
        // to this case.
        trace.text.clear();
        const int32_t count = Sprite_Count();
        const double index = RealByName("sprite_add", {c.file, 1, 0, 0, 0, 0});
        EXPECT_NE(trace.text.find(c.line), std::string::npos) << c.file << ": " << trace.text;
        if (c.kind < 0) {
            EXPECT_EQ(index, -1) << c.file;
            EXPECT_EQ(Sprite_Count(), count) << c.file;
            // A refused file has no sprite to inspect, so the checks on kind and frames are
            // skipped.
            continue;
        }
        ASSERT_GE(index, 0) << c.file;
        const CSprite* s = Sprite_Get(static_cast<int32_t>(index));
        EXPECT_EQ(s->m_Kind, c.kind) << c.file;
        EXPECT_EQ(s->m_pSkeleton != nullptr, c.kind == SPRITE_KIND_SKELETON) << c.file;
        // A skeleton has a fixed frame count of its own; the count of 1 passed to sprite_add
        // applies just to the image.
        EXPECT_EQ(s->m_FrameCount, c.kind == SPRITE_KIND_SKELETON ? kSkeletonFrameCount : 1) << c.file;
    }
}

// A sprite replaced by a skeleton keeps nothing of its frames.
TEST_F(SkeletonImportTest, ReplacingWithASkeletonDropsTheFrames) {
    WritePng(game + "/strip.png", Distinct(12, 3), 12, 3);
    const double index = RealByName("sprite_add", {"strip.png", 3, 0, 0, 0, 0});
    ASSERT_GE(index, 0);
    // Makes sure there are three bitmaps to lose, since otherwise the zero counts below would
    // prove nothing.
    ASSERT_EQ(Sprite_Get(static_cast<int32_t>(index))->m_BitmapCount, 3);
    CallByName("sprite_replace", {index, "hero.json", 1, 0, 0, 0, 0});
    const CSprite* s = Sprite_Get(static_cast<int32_t>(index));
    EXPECT_EQ(s->m_Kind, SPRITE_KIND_SKELETON);
    // Bitmaps, textures, page entries and masks are separate stores in a sprite, so each is
    // checked for leftovers.
    EXPECT_EQ(s->m_BitmapCount, 0);
    EXPECT_EQ(s->m_TextureCount, 0);
    EXPECT_FALSE(s->HasEntries());
    EXPECT_FALSE(s->HasMasks());
}

}  // namespace

// --- vector files ---

namespace {

class VectorImportTest : public ImageImportTest {
protected:
    void SetUp() override {
        ImageImportTest::SetUp();
        // Comes after the base SetUp has copied g_SpriteServices, so whatever it changes in that
        // table is undone by the base TearDown.
        SpriteVector_Install();
    }
};

// A ".vxs" name in any case is read as vector data; data that fails its
// checks adds nothing.
TEST_F(VectorImportTest, VxsFilesBecomeVectorSprites) {
    WriteFile(game + "/art.VXS", VectorFixture_Standard().Bytes());
    VxFile bad = VectorFixture_Standard();
    // Item 9 does not exist in the standard file, so the data is well formed up to the check of
    // placements against items.
    bad.frames[0].placements[1].item = 9;
    WriteFile(game + "/bad.vxs", bad.Bytes());
    VxFile masked = VectorFixture_Standard();
    // The same art with a collision mask of 4 x 2. Its size differs from the art's width of 32, so
    // the test can see which one the sprite reports.
    masked.maskWidth = 4;
    masked.maskHeight = 2;
    masked.masks = {{0x83, 0x03}};
    mkdir(save.c_str(), 0777);
    // This file goes into the save area while the others are in the game folder, so vector files
    // are searched for in both places.
    WriteFile(save + "/masked.vxs", masked.Bytes());
    // One file and what it becomes. A null line means that no trace text is expected for it.
    struct Case {
        const char* file;
        int32_t width;  // -1: refused
        bool precise;
        const char* line;
    };
    const Case cases[] = {
        {"art.VXS", 32, false, nullptr},
        {"masked.vxs", 4, true, nullptr},
        {"bad.vxs", -1, false, "Vector sprite file bad.vxs refused: a placement names an item that does not exist"},
        {"none.vxs", -1, false, nullptr},
    };
    for (const Case& c : cases) {
        trace.text.clear();
        const int32_t count = Sprite_Count();
        // The frame count passed here is 1, but the sprite takes the three frames stored in the
        // file. The origin (6, 7) does come from the arguments.
        const double index = RealByName("sprite_add", {c.file, 1, 0, 0, 6, 7});
        if (c.line != nullptr) {
            EXPECT_TRUE(trace.Has(c.line)) << c.file << ": " << trace.text;
        }
        if (c.width < 0) {
            EXPECT_EQ(index, -1) << c.file;
            EXPECT_EQ(Sprite_Count(), count) << c.file;
            continue;
        }
        ASSERT_GE(index, 0) << c.file;
        const CSprite* s = Sprite_Get(static_cast<int32_t>(index));
        EXPECT_EQ(s->m_Kind, SPRITE_KIND_VECTOR) << c.file;
        EXPECT_EQ(s->m_FrameCount, 3) << c.file;
        // With a mask the sprite's width is the mask's 4; without one it is the art's 32. A mask
        // also makes the sprite precise.
        EXPECT_EQ(s->m_Width, c.width) << c.file;
        EXPECT_EQ(s->m_Precise, c.precise) << c.file;
        EXPECT_EQ(s->HasMasks(), c.precise) << c.file;
        EXPECT_EQ(s->m_OriginX, 6) << c.file;
        // The box keeps reaching to 32 in both cases, even where the mask makes the sprite's width
        // 4.
        EXPECT_EQ(s->m_BBoxRight, 32) << c.file;
        EXPECT_EQ(TextByName("sprite_get_name", {index}), "__newsprite" + std::to_string(static_cast<int>(index)));
    }
}

// A path is never cut short: one past 1,024 bytes is found, one past the
// resolver's limit is refused with a line.
TEST_F(VectorImportTest, LongPathsAreFoundWholeOrRefused) {
    std::string folder;
    // Six folders of 200 letters and a slash make 1,206 bytes, and the file name brings the path
    // to 1,213. The length is spread over folders because file systems commonly limit a single
    // name to 255 bytes.
    for (int i = 0; i < 6; ++i) {
        folder += std::string(200, static_cast<char>('a' + i)) + "/";
        // mkdir makes one level at a time, so each parent has to exist before the next folder is
        // added.
        ASSERT_EQ(mkdir((game + "/" + folder).c_str(), 0777), 0);
    }
    const std::string path = folder + "art.vxs";
    ASSERT_GT(path.size(), 1024u);
    WriteFile(game + "/" + path, VectorFixture_Standard().Bytes());
    EXPECT_GE(RealByName("sprite_add", {path.c_str(), 1, 0, 0, 0, 0}), 0);

    const int32_t count = Sprite_Count();
    // 2,100 letters and the extension make 2,104 bytes. No such file exists either way, so the
    // trace line is what separates a refusal from a file that was not found.
    const std::string tooLong = std::string(2100, 'x') + ".vxs";
    EXPECT_EQ(RealByName("sprite_add", {tooLong.c_str(), 1, 0, 0, 0, 0}), -1);
    EXPECT_EQ(Sprite_Count(), count);
    EXPECT_NE(trace.text.find("path too long"), std::string::npos) << trace.text;
}

}  // namespace
