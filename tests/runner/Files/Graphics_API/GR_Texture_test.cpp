// Texture objects and slots: sizes, RAW and PNG data (16-bit, palette,
// grey, broken), lowest-free slot reuse, the render-target stack.

#include <png.h>

#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Graphics/Graphics_BuiltinPictures.h"
#include "ImageFixtures.h"

#include "TextureFixture.h"

namespace {

// The four 32-bit header words fill the first 16 bytes, so the pixels start at offset 16, where
// the tests below look for them. The pixel count is not compared with the declared size, which
// lets a test ask for 4 x 4 and supply a single pixel.
std::vector<uint8_t> Raw(uint32_t width, uint32_t height, uint32_t kind, std::vector<uint8_t> pixels) {
    std::vector<uint8_t> data(16);
    const uint32_t words[4] = {kRawTag, width, height, kind};
    std::memcpy(data.data(), words, 16);
    data.insert(data.end(), pixels.begin(), pixels.end());
    return data;
}

// The image is taken by value, so the caller can keep one png_image, change its format and write
// it again. The colour map matters for palette formats and stays null for the others.
std::vector<uint8_t> WritePng(png_image image, const void* pixels, const void* colourmap = nullptr) {
    return WritePngImage(image, pixels, colourmap);
}

TEST_F(TextureRecordingTest, SizesRoundUpForPicturesAndStayExactForRenderTargets) {
    const int32_t picture = GR_Texture_CreateBlank(100, 60, false);
    const int32_t target = GR_Texture_CreateBlank(100, 60, true);
    EXPECT_EQ(device->Lines("CreateTexture"), (std::vector<std::string>{"CreateTexture 128x64", "CreateTexture 100x60 target"}));
    // The width and height are the share of the texture that the picture covers, not pixels: 100 /
    // 128 = 0.78125 and 60 / 64 = 0.9375. The target fills its texture exactly, hence 1.
    EXPECT_FLOAT_EQ(GR_Texture_GetWidth(picture), 0.78125f);
    EXPECT_FLOAT_EQ(GR_Texture_GetHeight(picture), 0.9375f);
    EXPECT_FLOAT_EQ(GR_Texture_GetWidth(target), 1.0f);
    // An invalid slot also reports 1, the same as a picture that fills its texture.
    EXPECT_FLOAT_EQ(GR_Texture_GetWidth(-1), 1.0f);
    EXPECT_EQ(GRTexture_RoundUp(5000), 8192);
    // The next power of two after 5000 is 8192, but for 20000 the expected answer is the size
    // limit itself.
    EXPECT_EQ(GRTexture_RoundUp(20000), kGRMaxTextureSize);
}

TEST_F(TextureRecordingTest, AFreedSlotIsReusedLowestFirst) {
    // Asserting the numbers 0 to 4 matters, as the rest of the test names slots 1 and 3 directly.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(GR_Texture_CreateBlank(8, 8, false), i);
    // The higher slot is freed first, so a table that handed slots back in the order of freeing
    // would give 3 before 1 and fail below.
    GR_Texture_Free(3);
    GR_Texture_Free(1);
    GR_Texture_Free(1);  // already free: nothing
    EXPECT_FALSE(GR_Texture_Exists(3));
    EXPECT_EQ(GR_Texture_CreateBlank(4, 4, false), 1);
    EXPECT_EQ(GR_Texture_CreateBlank(4, 4, false), 3);
    // Both new textures filled holes, so the table has not grown past its first five slots.
    EXPECT_EQ(GR_Texture_SlotCount(), 5);
    EXPECT_EQ(device->Lines("ReleaseTexture").size(), 2u);
}

TEST_F(TextureRecordingTest, RawDataIsConvertedInPlaceAndChecked) {
    std::vector<uint8_t> rgba = Raw(1, 1, 0, {0x10, 0x20, 0x30, 0x40});
    const int32_t slot = GR_Texture_CreateFromData(rgba.data(), rgba.size(), false);
    ASSERT_NE(GR_Texture_GetObject(slot), nullptr);
    // Bytes 0 and 2 change places: R, G, B, A becomes B, G, R, A, which is 0x40102030 as a
    // little-endian word. The caller's own buffer is altered, so anything loading from it again
    // would start from swapped pixels.
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 16, rgba.end()), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x40}));
    // Kind 1: the four 4-bit fields in reverse order.
    std::vector<uint8_t> nibbles = Raw(1, 1, 1, {0x21, 0x43});
    ASSERT_NE(GR_Texture_GetObject(GR_Texture_CreateFromData(nibbles.data(), nibbles.size(), false)), nullptr);
    // The bytes 0x21, 0x43 form the little-endian word 0x4321. Its four fields reversed give
    // 0x1234, stored as 0x34 and then 0x12.
    EXPECT_EQ(nibbles[16], 0x34);
    EXPECT_EQ(nibbles[17], 0x12);
    // Another kind, a size beyond the data, a header cut short: no texture, nothing read past the end.
    std::vector<uint8_t> bad[] = {Raw(1, 1, 2, {0, 0, 0, 0}), Raw(4, 4, 0, {1, 2, 3, 4}),
                                  Raw(0x10000, 0x10000, 0, {}), std::vector<uint8_t>{'R', 'A', 'W', ' ', 1}};
    // The first page has enough data and fails on its kind alone. The second needs 64 pixel bytes
    // and has 4. The third asks for 2^32 pixels, a count that wraps to 0 in 32 bits and would then
    // seem to fit its empty data. The last has 5 of the 16 header bytes.
    for (auto& data : bad) EXPECT_EQ(GR_Texture_GetObject(GR_Texture_CreateFromData(data.data(), data.size(), false)), nullptr);
}

// One png_image serves the whole test, so a field set for one layout carries over to the next
// unless it is changed. Decoded pixels are compared as 0xAARRGGBB words.
TEST_F(TextureRecordingTest, PngPagesOfEveryLayoutDecodeToDevicePixels) {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;

    png_image image{};
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_LINEAR_RGB_ALPHA;  // 16 bits a sample
    // Samples of 0 and 65535 become 0 and 255 whatever gamma curve the 16-bit conversion applies,
    // so the expected magenta and green are exact.
    const uint16_t wide[8] = {65535, 0, 65535, 65535, 0, 65535, 0, 65535};
    std::vector<uint8_t> png16 = WritePng(image, wide);
    ASSERT_TRUE(Image_Decode(png16.data(), png16.size(), &pixels, &w, &h));
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFFFF00FFu, 0xFF00FF00u}));

    image.format = PNG_FORMAT_RGBA_COLORMAP;  // a palette with a transparency chunk
    image.colormap_entries = 2;
    // Entries are R, G, B, A. Entry 0 is red with alpha 128, so index 0 must decode to 0x80FF0000,
    // which shows that the transparency survives the palette lookup.
    const uint8_t palette[8] = {255, 0, 0, 128, 0, 0, 255, 255};
    const uint8_t indices[2] = {0, 1};
    std::vector<uint8_t> indexed = WritePng(image, indices, palette);
    ASSERT_TRUE(Image_Decode(indexed.data(), indexed.size(), &pixels, &w, &h));
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0x80FF0000u, 0xFF0000FFu}));

    image.format = PNG_FORMAT_GRAY;
    // The palette's entry count is cleared along with the format, since the struct still holds it
    // from the layout before.
    image.colormap_entries = 0;
    const uint8_t grey[2] = {0x40, 0xC0};
    std::vector<uint8_t> greyPng = WritePng(image, grey);
    ASSERT_TRUE(Image_Decode(greyPng.data(), greyPng.size(), &pixels, &w, &h));
    // The single grey sample is repeated in red, green and blue, and the missing alpha is filled
    // in as 0xFF.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF404040u, 0xFFC0C0C0u}));

    // A page from PNG data gets the image's size; a cut-off image gives no texture and no crash.
    const int32_t slot = GR_Texture_CreateFromData(greyPng.data(), greyPng.size(), false);
    ASSERT_NE(GR_Texture_GetSlot(slot), nullptr);
    EXPECT_EQ(GR_Texture_GetSlot(slot)->width, 2);
    // The picture fills its texture: it is made with the pixels, not cleared and then written.
    EXPECT_TRUE(device->Lines("UpdateTexture").empty());
    uint32_t made[2] = {};
    ASSERT_TRUE(device->ReadTexture(GR_Texture_GetObject(slot)->device, 0, 0, 2, 1, made, 2));
    EXPECT_EQ(made[0], 0xFF404040u);
    EXPECT_EQ(made[1], 0xFFC0C0C0u);
    // One smaller than its power-of-two texture is written into it afterwards.
    image.width = 3;
    const uint8_t grey3[3] = {0x40, 0xC0, 0x80};
    std::vector<uint8_t> narrow = WritePng(image, grey3);
    const int32_t padded = GR_Texture_CreateFromData(narrow.data(), narrow.size(), false);
    ASSERT_NE(GR_Texture_GetObject(padded), nullptr);
    // The rectangle written is the picture's own 3 x 1, not the 4 texels its width rounds up to.
    EXPECT_EQ(device->Lines("UpdateTexture").back(),
              "UpdateTexture " + std::to_string(GR_Texture_GetObject(padded)->device) + " 0 0 3 1");
    // 8 bytes are just the PNG signature and 30 end inside the header chunk, which is complete at
    // 33. Dropping the last 14 removes the 12-byte end chunk and 2 bytes of the chunk before it.
    for (size_t cut : {size_t{8}, size_t{30}, greyPng.size() - 14}) {
        EXPECT_FALSE(Image_Decode(greyPng.data(), cut, &pixels, &w, &h)) << cut;
        // The outputs still held a good image before the call, so a failed decode has to overwrite
        // them: width -1 and no pixels.
        EXPECT_EQ(w, -1);
        EXPECT_TRUE(pixels.empty());
    }
    // 40 bytes include the complete header chunk, so the image's size can be read although its
    // pixels cannot.
    EXPECT_EQ(GR_Texture_GetObject(GR_Texture_CreateFromData(greyPng.data(), 40, false)), nullptr);
}

TEST_F(TextureRecordingTest, TheRenderTargetStackSavesAndRestoresTargets) {
    // These textures are made without slots, so the test frees them itself.
    GRTexture* surface = GRTexture_Create(32, 32, true, kGRFormatARGB);
    GRTexture* picture = GRTexture_Create(32, 32, false, kGRFormatARGB);
    EXPECT_FALSE(GR_RenderTarget_Set(0, picture));  // not a render target
    // The stack is filled to its limit. The push after that must be refused and leave the depth as
    // it was.
    for (int i = 0; i < kRenderTargetStackSize; ++i) ASSERT_TRUE(GR_RenderTarget_Push());
    EXPECT_FALSE(GR_RenderTarget_Push());
    EXPECT_EQ(GR_RenderTarget_Depth(), kRenderTargetStackSize);
    GR_RenderTarget_PopAll();
    ASSERT_TRUE(GR_RenderTarget_Push());
    ASSERT_TRUE(GR_RenderTarget_Set(0, surface));
    EXPECT_EQ(GR_RenderTarget_Current(0), surface);
    // A push and pop with no change between them must bring back the same target, here one level
    // above the outer push.
    ASSERT_TRUE(GR_RenderTarget_Push());
    ASSERT_TRUE(GR_RenderTarget_Pop());
    EXPECT_EQ(GR_RenderTarget_Current(0), surface);
    // Clearing the journal here leaves just the outer pop's call to be compared below.
    device->ClearJournal();
    ASSERT_TRUE(GR_RenderTarget_Pop());
    EXPECT_EQ(GR_RenderTarget_Current(0), nullptr);
    // Before the outer push no target was set, so the pop restores none, which the device sees as
    // handle 0 for target 0.
    EXPECT_EQ(device->Lines("SetRenderTarget"), (std::vector<std::string>{"SetRenderTarget 0 0"}));
    EXPECT_FALSE(GR_RenderTarget_Pop());
    // A freed target is forgotten by the stack.
    ASSERT_TRUE(GR_RenderTarget_Set(0, surface));
    // The push makes the surface both the current target and a saved one. Freeing it must clear
    // both places, otherwise the pop would restore a pointer to a freed texture.
    ASSERT_TRUE(GR_RenderTarget_Push());
    GRTexture_Free(surface);
    EXPECT_EQ(GR_RenderTarget_Current(0), nullptr);
    ASSERT_TRUE(GR_RenderTarget_Pop());
    EXPECT_EQ(device->Lines("SetRenderTarget").back(), "SetRenderTarget 0 0");
    GRTexture_Free(picture);
}

}  // namespace

namespace {

TEST_F(TextureRecordingTest, BuiltinPicturesAreOurOwnAndBecomeParticleSlots) {
    GR_BuiltinPictures_Register(nullptr);
    // Valid indices end at the count minus one, so the count itself is the first one out of range.
    EXPECT_EQ(GRTexture_LoadEmbeddedPage(kBuiltinPictureCount), nullptr);
    EXPECT_EQ(GRTexture_LoadEmbeddedPage(-1), nullptr);
    GRTexture* overlay = GRTexture_LoadEmbeddedPage(kBuiltinOverlayPicture);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->width, 256);
    EXPECT_EQ(overlay->height, 128);
    // Loading converts a copy: the table loads the same picture again.
    GRTexture* again = GRTexture_LoadEmbeddedPage(kBuiltinOverlayPicture);
    ASSERT_NE(again, nullptr);
    GRTexture_Free(overlay);
    GRTexture_Free(again);

    GR_BuiltinPictures_CreateParticleTextures();
    // The bound is inclusive because one more slot follows the shapes, which is why the slot count
    // below is the number of shapes plus one.
    for (int32_t i = 0; i <= kBuiltinParticleShapes; ++i) {
        const TextureSlot* slot = GR_Texture_GetSlot(GR_BuiltinPictures_ParticleSlot(i));
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_EQ(slot->width, kBuiltinPictureSize);
    }
    EXPECT_EQ(GR_Texture_SlotCount(), kBuiltinParticleShapes + 1);
    GR_BuiltinPictures_CreateParticleTextures();  // again: the old slots are reused, not leaked
    EXPECT_EQ(GR_Texture_SlotCount(), kBuiltinParticleShapes + 1);
    GR_Texture_FreeAll();
    // Freeing the textures also drops the particle slot numbers, so a lookup gives -1 and not a
    // number that another texture could take over.
    EXPECT_EQ(GR_BuiltinPictures_ParticleSlot(0), -1);
}

// The particle slots are made at once, but each picture is drawn into its
// texture only when its slot is first asked for, and then once: the same
// pixels as the shape's picture of the table (the last slot all white).
TEST_F(TextureRecordingTest, ParticlePicturesAreDrawnWhenTheirSlotIsFirstAskedFor) {
    GR_BuiltinPictures_Register(nullptr);
    GR_BuiltinPictures_CreateParticleTextures();
    EXPECT_EQ(device->Lines("CreateTexture").size(), static_cast<size_t>(kBuiltinParticleShapes + 1));
    EXPECT_TRUE(device->Lines("UpdateTexture").empty()) << "no picture drawn yet";
    // Reads a whole picture back from the device. It uses EXPECT because a gtest ASSERT returns
    // without a value and cannot stand in a lambda that returns one.
    auto pixelsOf = [this](GRTexture* texture) {
        std::vector<uint32_t> pixels(kBuiltinPictureSize * kBuiltinPictureSize);
        EXPECT_TRUE(device->ReadTexture(texture->device, 0, 0, kBuiltinPictureSize, kBuiltinPictureSize,
                                        pixels.data(), kBuiltinPictureSize));
        return pixels;
    };
    for (const int32_t shape : {0, 4, 10, kBuiltinParticleShapes - 1}) {
        // With the journal empty for each shape, one UpdateTexture line means this shape's first
        // request drew it, and still one after the second request means the drawing was not
        // repeated.
        device->ClearJournal();
        const int32_t slot = GR_BuiltinPictures_ParticleSlot(shape);
        EXPECT_EQ(device->Lines("UpdateTexture").size(), 1u) << shape;
        EXPECT_EQ(GR_BuiltinPictures_ParticleSlot(shape), slot) << shape;
        EXPECT_EQ(device->Lines("UpdateTexture").size(), 1u) << shape << ": drawn once";
        GRTexture* table = GRTexture_LoadEmbeddedPage(kBuiltinParticleFirst + shape);
        ASSERT_NE(table, nullptr) << shape;
        EXPECT_EQ(pixelsOf(GR_Texture_GetObject(slot)), pixelsOf(table)) << shape;
        GRTexture_Free(table);
    }
    const std::vector<uint32_t> white(kBuiltinPictureSize * kBuiltinPictureSize, 0xFFFFFFFFu);
    EXPECT_EQ(pixelsOf(GR_Texture_GetObject(GR_BuiltinPictures_ParticleSlot(kBuiltinParticleShapes))), white);
    GR_Texture_FreeAll();
}

}  // namespace

namespace {

TEST_F(TextureRecordingTest, TexturesMadeOnDemandWaitForTheirFirstUseAndCanBeFlushed) {
    // Made at once, a flush changes nothing.
    const int32_t atOnce = GR_Texture_CreateBlank(100, 60, false);
    // The creation's own lines are removed so that the check looks at the flush alone.
    device->ClearJournal();
    GR_TextureFlushAll();
    EXPECT_TRUE(device->Lines("ReleaseTexture").empty());

    // From here creation just keeps the pixels. The device texture is made at the first bind or
    // prefetch.
    GRTexture_SetOnDemand(true);
    std::vector<uint8_t> page = Raw(100, 60, 0, std::vector<uint8_t>(100 * 60 * 4, 0x7F));
    const int32_t slot = GR_Texture_CreateFromData(page.data(), page.size(), false);
    GRTexture* texture = GR_Texture_GetObject(slot);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 100);  // exact, not rounded up
    EXPECT_FLOAT_EQ(GR_Texture_GetWidth(slot), 1.0f);
    EXPECT_TRUE(device->Lines("CreateTexture").empty());
    GRTexture_Bind(0, texture);
    EXPECT_EQ(device->Lines("CreateTexture"), (std::vector<std::string>{"CreateTexture 100x60"}));
    EXPECT_EQ(device->Lines("UpdateTexture").size(), 1u);
    // The device texture now exists, so a second bind must not create another.
    GRTexture_Bind(0, texture);
    EXPECT_EQ(device->Lines("CreateTexture").size(), 1u);

    GR_TextureFlushAll();
    // Handle 0 marks a texture that the device does not hold at present. The object and its pixels
    // outlive the flush, which is what allows it to be made again.
    EXPECT_EQ(texture->device, 0u);
    EXPECT_EQ(device->Lines("ReleaseTexture").size(), 1u);  // the one made on demand only
    device->ClearJournal();
    GRTexture_Prefetch(texture);  // made again from the same pixels
    EXPECT_EQ(device->Lines("CreateTexture").size(), 1u);
    EXPECT_EQ(device->Lines("UpdateTexture").size(), 1u);
    // Textures created after this are made at once again.
    GRTexture_SetOnDemand(false);
    GR_Texture_Free(atOnce);
}

}  // namespace
