// Image decoding: JPEG and GIF files written by the libraries' own writers
// decode to the expected pixels, PNG palettes without transparency stay
// opaque, the kind is told by the first bytes, and corrupt data of every kind
// fails cleanly (a fixed-seed fuzz of mutated valid files).

#include "Files/Graphics_API/JPEG_Main.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "ConsoleLines.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Graphics_API/Graphics_Png.h"
#include "ImageFixtures.h"

namespace {

// Feeds images built in memory to Image_Decode and compares the resulting 0xAARRGGBB pixels, sizes
// and trace lines with known values. Lossless formats are compared exactly, JPEG within a
// tolerance. The decoder picks JPEG or GIF by the first bytes and tries the rest as PNG, so most
// checks go through that one entry point. On failure it must return false, set the size to -1 and
// empty the pixel vector; the fuzz at the end holds mutated files to the same contract.
uint8_t Channel(uint32_t pixel, int shift) { return static_cast<uint8_t>(pixel >> shift); }

// Each channel of each pixel within `tolerance` of the expected one.
void ExpectNear(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int tolerance) {
    // A fatal assertion leaves only this helper, not the calling test. It keeps the loop below
    // from reading past the end of the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        for (int shift : {0, 8, 16, 24})
            EXPECT_LE(std::abs(Channel(got[i], shift) - Channel(want[i], shift)), tolerance)
                << "pixel " << i << " shift " << shift << std::hex << " got " << got[i] << " want " << want[i];
}

// 16 x 16 in four flat quadrants, so compression keeps the colours close.
std::vector<uint32_t> Quadrants() {
    std::vector<uint32_t> pixels(256);
    // Red and green lie above blue and white. Alpha is 255 throughout because JPEG carries none
    // and the decoder has to supply it.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[y * 16 + x] = y < 8 ? (x < 8 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 8 ? 0xFF0000FFu : 0xFFFFFFFFu);
    return pixels;
}

std::vector<uint8_t> RgbSamples(const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> samples;
    // Drops alpha and emits red, green, blue in that order, so the 256 pixels become 768 samples.
    for (uint32_t p : pixels) samples.insert(samples.end(), {Channel(p, 16), Channel(p, 8), Channel(p, 0)});
    return samples;
}

std::vector<uint8_t> QuadrantJpeg(bool progressive = false) {
    return WriteJpeg(RgbSamples(Quadrants()), 16, 16, 3, progressive);
}

TEST(JpegDecode, ColourAndGreyImagesDecodeOpaqueWithinTolerance) {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    // Baseline and progressive files store their coefficients differently but must give the same
    // picture.
    for (bool progressive : {false, true}) {
        const std::vector<uint8_t> jpeg = QuadrantJpeg(progressive);
        ASSERT_TRUE(Jpeg_IsJpeg(jpeg.data(), jpeg.size()));
        ASSERT_TRUE(Image_Decode(jpeg.data(), jpeg.size(), &pixels, &w, &h)) << progressive;
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 16);
        ExpectNear(pixels, Quadrants(), 8);
    }

    // Grey: 0x20 on the left half, 0xD0 on the right; a row of 3 pixels (not a multiple of the block size).
    std::vector<uint8_t> grey;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 16; ++x) grey.push_back(x < 8 ? 0x20 : 0xD0);
    // Three rows fill only part of an 8-row JPEG block, so the decoder has to drop the padding
    // rows.
    const std::vector<uint8_t> jpeg = WriteJpeg(grey, 16, 3, 1);
    ASSERT_TRUE(Image_Decode(jpeg.data(), jpeg.size(), &pixels, &w, &h));
    EXPECT_EQ(h, 3);
    std::vector<uint32_t> want;
    // One sample fills all three colour channels: 0x20 becomes 0xFF202020.
    for (uint8_t g : grey) want.push_back(0xFF000000u | g << 16 | g << 8 | g);
    ExpectNear(pixels, want, 4);
}

TEST(JpegDecode, DataTheLibraryRejectsFailsWithItsMessageInsteadOfEndingTheProcess) {
    ScopedConsoleLines trace(&TraceConsole);
    std::vector<uint8_t> jpeg = QuadrantJpeg();
    // Starts non-empty, so that the emptiness check below proves that the failed decode cleared
    // it.
    std::vector<uint32_t> pixels{1, 2, 3};
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> headerOnly(jpeg.begin(), jpeg.begin() + 4);  // the start marker and nothing usable
    EXPECT_FALSE(Image_Decode(headerOnly.data(), headerOnly.size(), &pixels, &w, &h));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    EXPECT_TRUE(pixels.empty());
    EXPECT_EQ(trace.Starting("ReadJPEG :: ").size(), 1u) << trace.text;

    // A frame header that claims 60000 x 60000 is refused before any pixel memory is taken.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // After the two marker bytes come a two-byte length and one byte of precision, so
            // height sits at i + 5 and width at i + 7, high byte first. 0xEA60 is 60000.
            jpeg[i + 5] = jpeg[i + 7] = 0xEA;
            jpeg[i + 6] = jpeg[i + 8] = 0x60;
            break;
        }
    EXPECT_FALSE(Image_Decode(jpeg.data(), jpeg.size(), &pixels, &w, &h));
}

// GIF colour tables hold a power of two entries, hence eight. Entry 5 is not black, so a test can
// tell a transparent pixel that kept its colour from one that was zeroed.
const std::vector<GifColorType> kEightColours = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                                 {255, 255, 0}, {9, 8, 7},     {1, 2, 3},     {200, 100, 50}};

uint32_t Argb(const GifColorType& c) { return 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue; }

TEST(GifDecode, TheMarkedIndexIsTransparentExactlyWhereTheRasterHoldsIt) {
    GifImagePart part;
    part.width = 4;
    part.height = 2;
    part.indices = {5, 1, 5, 2, 3, 5, 7, 5};
    part.transparent = 5;
    const std::vector<uint8_t> gif = WriteGif(4, 2, kEightColours, part);
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Gif_IsGif(gif.data(), gif.size()));
    ASSERT_TRUE(Image_Decode(gif.data(), gif.size(), &pixels, &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    std::vector<uint32_t> want;  // the marked index keeps its colour under alpha 0
    // Index 5 is expected as 0x00090807; the other indices keep their full alpha through the ~0u
    // mask.
    for (uint8_t index : part.indices) want.push_back(Argb(kEightColours[index]) & (index == 5 ? 0x00FFFFFFu : ~0u));
    EXPECT_EQ(pixels, want);

    // Without a control extension index 5 is an ordinary colour.
    part.transparent = -1;
    // Here the first pixel, also index 5, must come out opaque as 0xFF090807.
    const std::vector<uint8_t> opaque = WriteGif(4, 2, kEightColours, part);
    ASSERT_TRUE(Image_Decode(opaque.data(), opaque.size(), &pixels, &w, &h));
    EXPECT_EQ(pixels[0], Argb(kEightColours[5]));
}

TEST(GifDecode, ASmallerFirstImageSitsAtItsPlaceOnTheScreenWithItsOwnColours) {
    GifImagePart part;
    part.left = 2;
    part.top = 1;
    part.width = 2;
    part.height = 2;
    part.indices = {1, 2, 3, 4};
    part.localMap = true;
    const std::vector<uint8_t> gif = WriteGif(5, 4, kEightColours, part);
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Image_Decode(gif.data(), gif.size(), &pixels, &w, &h));
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 4);
    // The result has the size of the 5 x 4 screen, not of the 2 x 2 image. Pixels the image does
    // not cover stay 0, fully transparent; the image's corner at (2, 1) lands at 1 * 5 + 2 = 7.
    std::vector<uint32_t> want(20, 0u);
    want[1 * 5 + 2] = Argb(kEightColours[1]);
    want[1 * 5 + 3] = Argb(kEightColours[2]);
    want[2 * 5 + 2] = Argb(kEightColours[3]);
    want[2 * 5 + 3] = Argb(kEightColours[4]);
    EXPECT_EQ(pixels, want);
}

TEST(GifDecode, NotAGifOrAScreenTooLargeFailsWithTheLibrarysText) {
    ScopedConsoleLines trace(&TraceConsole);
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    // The first characters are enough to send this text to the GIF decoder: the count at the end
    // expects a ReadGIF line from both failures.
    const uint8_t text[] = "GIF8 is not enough";
    EXPECT_FALSE(Image_Decode(text, sizeof text, &pixels, &w, &h));
    GifImagePart part;
    part.width = part.height = 1;
    part.indices = {1};
    std::vector<uint8_t> gif = WriteGif(1, 1, kEightColours, part);
    // The screen's width and height follow the six-byte signature, two bytes each. The width is
    // overwritten along with the height, so the claimed size is far beyond the single pixel
    // stored.
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;  // a 65535 x 65535 screen
    EXPECT_FALSE(Image_Decode(gif.data(), gif.size(), &pixels, &w, &h));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(trace.Starting("ReadGIF :: ").size(), 2u) << trace.text;
}

TEST(PngDecode, APaletteWithoutTransparencyDecodesOpaque) {
    png_image image{};
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 2;
    const uint8_t palette[6] = {255, 0, 0, 0, 0, 255};
    // The indices run against the palette order, so a decoder that ignored them would give red
    // before blue and fail.
    const uint8_t indices[2] = {1, 0};
    const std::vector<uint8_t> png = WritePngImage(image, indices, palette);
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Image_Decode(png.data(), png.size(), &pixels, &w, &h));
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF0000FFu, 0xFFFF0000u}));
}

TEST(ImageDecode, TheFirstBytesChooseTheDecoderAndAnythingElseIsTriedAsPng) {
    const std::vector<uint32_t> quadrants = Quadrants();
    const std::vector<uint8_t> png = WritePngArgb(quadrants, 16, 16);
    const std::vector<uint8_t> jpeg = QuadrantJpeg();
    GifImagePart part;
    part.width = part.height = 1;
    part.indices = {2};
    const std::vector<uint8_t> gif = WriteGif(1, 1, kEightColours, part);
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Image_Decode(png.data(), png.size(), &pixels, &w, &h));
    EXPECT_EQ(pixels, quadrants);
    ASSERT_TRUE(Image_Decode(jpeg.data(), jpeg.size(), &pixels, &w, &h));
    ExpectNear(pixels, quadrants, 8);
    ASSERT_TRUE(Image_Decode(gif.data(), gif.size(), &pixels, &w, &h));
    EXPECT_EQ(pixels, std::vector<uint32_t>{Argb(kEightColours[2])});

    ScopedConsoleLines trace(&TraceConsole);
    const uint8_t text[] = "plain text, not an image";
    EXPECT_FALSE(Image_Decode(text, sizeof text, &pixels, &w, &h));
    // Data that matches neither JPEG nor GIF is refused by the PNG path, so its message is the one
    // expected.
    EXPECT_TRUE(trace.Has("Not a PNG"));
}

// --- the fuzz ---

// Mutations of a valid file: flipped bytes, a cut, a run of bytes set to 0xFF.
std::vector<uint8_t> Mutate(const std::vector<uint8_t>& valid, std::mt19937* random) {
    std::vector<uint8_t> data = valid;
    // The range includes both ends, so the last byte can be hit. The input must not be empty, or
    // size() - 1 would wrap round.
    std::uniform_int_distribution<size_t> position(0, data.size() - 1);
    switch ((*random)() % 3) {
        case 0:
            // Makes 1 to 8 hits. The XOR value is 1 to 255, never 0, so each hit changes its byte,
            // though a second hit on the same place can restore it.
            for (uint32_t n = 1 + (*random)() % 8; n > 0; --n) data[position(*random)] ^= static_cast<uint8_t>(1 + (*random)() % 255);
            break;
        // The new length is 0 to size - 1, so at least one byte goes and an empty file is
        // possible.
        case 1: data.resize(position(*random)); break;
        default: {
            const size_t at = position(*random);
            // The bound is drawn afresh on each pass. The run is at least one byte and at most
            // six, and stops at the end of the data.
            for (size_t i = at; i < data.size() && i < at + 1 + (*random)() % 6; ++i) data[i] = 0xFF;
        }
    }
    return data;
}

// Every mutation either fails cleanly or gives a whole picture of a size the
// decoder accepts; a crash or a sanitizer report ends the test.
void Fuzz(const std::vector<uint8_t>& valid, bool (*decode)(const uint8_t*, size_t, std::vector<uint32_t>*, int32_t*,
                                                           int32_t*)) {
    ScopedConsoleLines quiet(&TraceConsole);
    // A fixed seed makes a failure repeatable, and since each call builds its own generator, one
    // format's mutations do not depend on the calls before it.
    std::mt19937 random(20261217);
    int decoded = 0, refused = 0;
    for (int i = 0; i < 400; ++i) {
        const std::vector<uint8_t> data = Mutate(valid, &random);
        std::vector<uint32_t> pixels;
        int32_t w = 0, h = 0;
        if (decode(data.data(), data.size(), &pixels, &w, &h)) {
            ++decoded;
            ASSERT_GE(w, 1);
            ASSERT_LE(static_cast<uint32_t>(w), kImageMaxSide);
            ASSERT_LE(static_cast<uint32_t>(h), kImageMaxSide);
            // Widening both sides before multiplying keeps the product from overflowing 32 bits.
            ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
        } else {
            ++refused;
            // Fatal checks stop at the first mutation that breaks the failure contract, before
            // later ones bury it in output.
            ASSERT_EQ(w, -1);
            ASSERT_TRUE(pixels.empty());
        }
    }
    EXPECT_GT(refused, 0);  // the mutations do reach the failure paths
}

TEST(ImageFuzz, MutatedPngJpegAndGifFilesFailCleanly) {
    std::vector<uint32_t> gradient(24 * 16);
    // The product is cut to its low 32 bits. Pixel 1 is 0x01030507, so alpha varies along with the
    // colours and the PNG is not a flat, trivially compressed picture.
    for (size_t i = 0; i < gradient.size(); ++i) gradient[i] = static_cast<uint32_t>(i * 0x01030507u);
    Fuzz(WritePngArgb(gradient, 24, 16), Image_Decode);
    Fuzz(QuadrantJpeg(), Image_Decode);
    Fuzz(QuadrantJpeg(true), Image_Decode);
    GifImagePart part;
    part.width = 8;
    part.height = 6;
    part.transparent = 3;
    // Cycling through 0 to 7 uses every colour, including the transparent index 3.
    for (int i = 0; i < 48; ++i) part.indices.push_back(static_cast<uint8_t>(i % 8));
    // The 8 x 6 image leaves part of the 10 x 7 screen uncovered here. The last run fills its
    // screen exactly and uses a local colour map, which takes the decoder through the other
    // palette.
    Fuzz(WriteGif(10, 7, kEightColours, part), Image_Decode);
    part.localMap = true;
    Fuzz(WriteGif(8, 6, kEightColours, part), Image_Decode);
}

}  // namespace
