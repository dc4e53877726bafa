// 32-bit bitmaps and the platform bitmaps they are read from and written to:
// solid fills, regions, keying with edge bleeding, softening, alpha from grey
// levels, opaque bounds, nearest resizing, gradients, and the byte orders of
// the image conversions.

#include "Files/Graphics/Graphics_Bitmap32.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/TBitmap.h"

namespace {

using Bitmap = std::unique_ptr<CBitmap32>;

std::vector<uint32_t> PixelsOf(const CBitmap32& b) {
    return std::vector<uint32_t>(b.GetPixels(), b.GetPixels() + b.GetByteSize() / 4);
}

Bitmap FromPixels(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
    return Bitmap(CBitmap32::CreateFromPixels(w, h, pixels.data()));
}

TEST(Bitmap32, SolidRegionAndCopyKeepTheirSizesAndPixels) {
    Bitmap solid(CBitmap32::CreateSolid(0, -5, 0x0000FF));
    ASSERT_TRUE(solid->IsValid());
    EXPECT_EQ(solid->GetWidth(), 1);
    EXPECT_EQ(solid->GetHeight(), 1);
    EXPECT_EQ(PixelsOf(*solid), std::vector<uint32_t>{0xFFFF0000u});  // red, opaque

    const Bitmap source = FromPixels(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(PixelsOf(*Bitmap(CBitmap32::CreateRegion(*source, 1, 0, 2, 2))), (std::vector<uint32_t>{2, 3, 5, 6}));
    EXPECT_FALSE(Bitmap(CBitmap32::CreateRegion(*source, 2, 0, 2, 2))->IsValid());  // one column past the edge
    EXPECT_FALSE(Bitmap(CBitmap32::CreateRegion(*source, 0, 1, 3, 2))->IsValid());
    EXPECT_FALSE(Bitmap(CBitmap32::CreateRegion(*source, -1, 0, 1, 1))->IsValid());
    const Bitmap copy(CBitmap32::CreateCopy(*source));
    EXPECT_EQ(PixelsOf(*copy), PixelsOf(*source));
    EXPECT_NE(copy->GetPixels(), source->GetPixels());
    CBitmap32 invalid;
    copy->Assign(invalid);
    EXPECT_FALSE(copy->IsValid());
}

TEST(Bitmap32, KeyingClearsTheBottomLeftColourAndBleedsNeighbourColoursIn) {
    constexpr uint32_t M = 0xFFFF00FFu, R = 0xFFFF0000u, G = 0x8000FF00u;
    Bitmap b = FromPixels(3, 3, {M, R, M,
                                 M, M, G,
                                 M, 0x00FF00FFu, M});
    b->MakeColourTransparent();
    // Every magenta (whatever its alpha) is now transparent; each took an opaque
    // neighbour's colour, left first, then right, above, below; one with none keeps magenta.
    EXPECT_EQ(PixelsOf(*b), (std::vector<uint32_t>{0x00FF0000u, R, 0x00FF0000u,
                                                  0x00FF00FFu, 0x0000FF00u, G,
                                                  0x00FF00FFu, 0x00FF00FFu, 0x0000FF00u}));
}

TEST(Bitmap32, SofteningTakes32PerTransparentNeighbourWhileItLasts) {
    Bitmap b = FromPixels(3, 2, {0x00000000u, 0xFF111111u, 0x14222222u,
                                 0xFF333333u, 0x00000000u, 0x50444444u});
    b->SoftenEdges();
    // (1,0) and (0,1) touch both transparent pixels: 0xFF - 64; (2,0) has only 0x14: unchanged;
    // (2,1) touches one: 0x50 - 32.
    EXPECT_EQ(PixelsOf(*b), (std::vector<uint32_t>{0x00000000u, 0xBF111111u, 0x14222222u,
                                                  0xBF333333u, 0x00000000u, 0x30444444u}));
}

TEST(Bitmap32, AlphaFromAnothersGreyLevelOverTheCommonArea) {
    Bitmap b = FromPixels(2, 2, {0xFF102030u, 0x40102030u, 0xFFABCDEFu, 0xFFABCDEFu});
    const Bitmap mask = FromPixels(1, 2, {0x00306090u, 0xFFFFFFFFu});  // grey 0x60 (alpha ignored), 0xFF
    b->ApplyAlphaFrom(*mask);
    EXPECT_EQ(PixelsOf(*b), (std::vector<uint32_t>{0x60102030u, 0x40102030u, 0xFFABCDEFu, 0xFFABCDEFu}));
}

TEST(Bitmap32, OpaqueBoundsResizeAndMerge) {
    std::vector<uint32_t> pixels(6 * 8, 0u);
    Bitmap empty = FromPixels(6, 8, pixels);
    const Bitmap32Bounds none = empty->GetOpaqueBounds();
    EXPECT_EQ((std::vector<int32_t>{none.left, none.top, none.right, none.bottom}), (std::vector<int32_t>{5, 7, 0, 0}));
    pixels[5 * 6 + 3] = 0x01000000u;
    const Bitmap32Bounds one = FromPixels(6, 8, pixels)->GetOpaqueBounds();
    EXPECT_EQ((std::vector<int32_t>{one.left, one.top, one.right, one.bottom}), (std::vector<int32_t>{3, 5, 3, 5}));
    const Bitmap32Bounds invalid = CBitmap32().GetOpaqueBounds();
    EXPECT_EQ(invalid.right + invalid.bottom + invalid.left + invalid.top, 0);

    std::vector<uint32_t> grid(16);
    for (uint32_t i = 0; i < 16; ++i) grid[i] = i;
    Bitmap b = FromPixels(4, 4, grid);
    b->ResizeNearest(2, 2);
    EXPECT_EQ(b->GetWidth(), 2);
    EXPECT_EQ(PixelsOf(*b), (std::vector<uint32_t>{0, 2, 8, 10}));
    b->ResizeNearest(3, 1);
    EXPECT_EQ(PixelsOf(*b), (std::vector<uint32_t>{0, 0, 2}));

    EXPECT_EQ(Bitmap32_MergeColour(0x000000, 0x0000FF, 0.5), 0x000080u);  // 127.5 to the even 128
    EXPECT_EQ(Bitmap32_MergeColour(0xFF102030, 0x00302010, 0.25), 0x00182028u);
}

// The gradient colour of a pixel, back to a script colour for comparison.
uint32_t ScriptColourAt(const CBitmap32& b, int32_t x, int32_t y) {
    const uint32_t p = b.GetPixels()[y * b.GetWidth() + x];
    EXPECT_EQ(p >> 24, 0xFFu);
    return (p & 0xFF) << 16 | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

TEST(Bitmap32, GradientsOfEveryKind) {
    const uint32_t black = 0x000000, white = 0xFFFFFF;
    struct Probe {
        int32_t kind, x, y;
        uint32_t colour;
    };
    // 8 x 4: kind 0 t = x / 8, kind 1 t = y / 4, kind 2 t = min edge distance / 2,
    // kind 4 t = min(x, 7 - x) / 4, kind 5 t = min(y, 3 - y) / 2.
    const Probe probes[] = {
        {0, 0, 0, 0x000000}, {0, 4, 3, 0x808080}, {0, 7, 0, 0xDFDFDF},
        {1, 5, 0, 0x000000}, {1, 0, 2, 0x808080}, {1, 0, 3, 0xBFBFBF},
        {2, 0, 0, 0x000000}, {2, 3, 1, 0x808080}, {2, 4, 2, 0x808080},
        {4, 0, 1, 0x000000}, {4, 3, 0, 0xBFBFBF}, {4, 4, 0, 0xBFBFBF},
        {5, 0, 0, 0x000000}, {5, 0, 1, 0x808080}, {5, 6, 2, 0x808080},
        {9, 4, 2, 0x000000},  // an unknown kind fills with the first colour
    };
    for (const Probe& p : probes) {
        const Bitmap b(CBitmap32::CreateGradient(8, 4, black, white, p.kind));
        EXPECT_EQ(ScriptColourAt(*b, p.x, p.y), p.colour) << "kind " << p.kind << " at " << p.x << "," << p.y;
    }
    // Elliptical, 8 x 8: the corner is outside every ring (colour 1); the centre
    // lies in the last ring, i = 3, t = 3 / 4.
    const Bitmap ellipse(CBitmap32::CreateGradient(8, 8, black, 0x0000FF, 3));
    EXPECT_EQ(ScriptColourAt(*ellipse, 0, 0), 0x000000u);
    EXPECT_EQ(ScriptColourAt(*ellipse, 3, 3), 0x0000BFu);
    EXPECT_EQ(ScriptColourAt(*ellipse, 0, 3), 0x000000u);  // ring 0 only
    EXPECT_EQ(ScriptColourAt(*ellipse, 1, 3), 0x000040u);  // ring 1
    EXPECT_EQ(Bitmap(CBitmap32::CreateGradient(0, 0, 0x0000FF, white, 3))->GetWidth(), 1);
}

TEST(Bitmap32, ImagesAreReadOpaqueOrAsTheyAreAndWrittenAsRgbaBytes) {
    const std::vector<uint32_t> words = {0x80FF0000u, 0x00123456u, 0xFF00FF00u, 0x40ABCDEFu};
    BitmapLoader loader(words.data(), 2, 2);
    EXPECT_EQ(loader.GetFrame(1), nullptr);
    const std::unique_ptr<TBitmap> image(loader.GetFrame(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFormat(), BITMAP_FORMAT_32BIT);

    EXPECT_EQ(PixelsOf(*Bitmap(CBitmap32::CreateFromImage32(image.get(), false, false))), words);
    EXPECT_EQ(PixelsOf(*Bitmap(CBitmap32::CreateFromBitmapOptions(image.get(), false, false, false))),
              (std::vector<uint32_t>{0xFFFF0000u, 0xFF123456u, 0xFF00FF00u, 0xFFABCDEFu}));
    // Keyed: the bottom-left colour (green) goes, taking its right neighbour's colour.
    EXPECT_EQ(PixelsOf(*Bitmap(CBitmap32::CreateFromBitmapOptions(image.get(), true, false, false))),
              (std::vector<uint32_t>{0xFFFF0000u, 0xFF123456u, 0x00ABCDEFu, 0xFFABCDEFu}));

    // A 24-bit image: three bytes blue, green, red a pixel, no row padding.
    const std::unique_ptr<TBitmap> rgb(TBitmap_Create());
    rgb->SetFormat(BITMAP_FORMAT_24BIT);
    rgb->SetWidth(3);
    rgb->SetHeight(1);
    uint8_t* row = nullptr;
    int32_t rowSize = 0;
    ASSERT_NE(rgb->Lock(0, &row, &rowSize), nullptr);
    EXPECT_EQ(rowSize, 9);
    const uint8_t bgr[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::copy(bgr, bgr + 9, row);
    EXPECT_EQ(PixelsOf(*Bitmap(CBitmap32::CreateFromImage(rgb.get(), false, false))),
              (std::vector<uint32_t>{0xFF030201u, 0xFF060504u, 0xFF090807u}));
    EXPECT_FALSE(Bitmap(CBitmap32::CreateFromImage32(rgb.get(), false, false))->IsValid());

    const std::unique_ptr<TBitmap> out(FromPixels(2, 1, {0x80112233u, 0xFF445566u})->ToBitmap());
    ASSERT_NE(out, nullptr);
    ASSERT_NE(out->Lock(0, &row, &rowSize), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 8), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xFF}));
    EXPECT_EQ(CBitmap32().ToBitmap(), nullptr);
}

TEST(TBitmapTest, LockingAllocatesRowsAndRefusesSizesItCannotHold) {
    TBitmap b;
    b.SetWidth(10);
    b.SetHeight(10);
    uint8_t* row = nullptr;
    int32_t rowSize = 0;
    uint8_t* pixels = b.Lock(3, &row, &rowSize);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(rowSize, 40);
    EXPECT_EQ(row, pixels + 120);
    pixels[399] = 7;  // the last byte of the rows is inside the block
    EXPECT_EQ(b.Lock(10, &row, &rowSize), nullptr);  // no such row
    EXPECT_EQ(row, nullptr);

    TBitmap copy;
    copy.CopyFrom(b);
    ASSERT_NE(copy.Lock(9, &row, &rowSize), nullptr);
    EXPECT_EQ(row[39], 7);

    TBitmap huge;
    huge.SetWidth(1 << 20);
    huge.SetHeight(1 << 20);
    EXPECT_EQ(huge.Lock(0, &row, &rowSize), nullptr);
    TBitmap negative;
    negative.SetWidth(-4);
    negative.SetHeight(4);
    EXPECT_EQ(negative.Lock(0, &row, &rowSize), nullptr);
}

}  // namespace
