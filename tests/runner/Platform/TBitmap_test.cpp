// BMP files read into the platform bitmap: rows keep the file's padding to 4
// bytes and come out top-down, 8-bit images become opaque 32-bit pixels from
// their palette, and a stream that is not a BMP leaves the bitmap empty.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImageFixtures.h"
#include "Platform/TBitmap.h"

namespace {

bool Load(TBitmap* bitmap, const std::vector<uint8_t>& bytes) {
    CStream stream;
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bitmap->LoadFromStream(&stream);
}

// Blue, green, red of pixel (x, y) of a 24-bit bitmap.
std::vector<uint8_t> Bgr(TBitmap* bitmap, int32_t x, int32_t y) {
    uint8_t* row = nullptr;
    int32_t rowSize = 0;
    if (bitmap->Lock(y, &row, &rowSize) == nullptr || row == nullptr) return {};
    return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
}

TEST(BmpRead, TwentyFourBitRowsOfOddWidthsKeepTheirPadding) {
    // Pixel (x, y) of the picture is blue x, green y, red 0x80; widths whose
    // rows of 3 x width bytes are padded by 3, 2 and 1 bytes.
    for (const int32_t width : {1, 3, 5, 7}) {
        const int32_t height = 3;
        const size_t rowSize = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
        std::vector<uint8_t> rows(rowSize * height, 0xEE);  // padding bytes: 0xEE
        for (int32_t fileRow = 0; fileRow < height; ++fileRow)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t y = height - 1 - fileRow;  // the file keeps the bottom row first
                uint8_t* p = rows.data() + static_cast<size_t>(fileRow) * rowSize + static_cast<size_t>(x) * 3;
                p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 0x80;
            }
        TBitmap bitmap;
        ASSERT_TRUE(Load(&bitmap, WriteBmp(width, height, 24, rows))) << width;
        EXPECT_EQ(bitmap.GetWidth(), width);
        EXPECT_EQ(bitmap.GetHeight(), height);
        EXPECT_EQ(bitmap.GetFormat(), BITMAP_FORMAT_24BIT);
        EXPECT_EQ(bitmap.GetRowSize(), static_cast<int32_t>(rowSize));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                EXPECT_EQ(Bgr(&bitmap, x, y), (std::vector<uint8_t>{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0x80}))
                    << "width " << width << " at " << x << ", " << y;
    }
}

TEST(BmpRead, EightBitPixelsComeFromThePaletteOpaque) {
    // Width 3: rows of 3 index bytes padded to 4; the bottom row first.
    const std::vector<uint32_t> palette = {0x102030, 0x405060, 0x708090};  // 0x00RRGGBB
    const std::vector<uint8_t> rows = {2, 1, 0, 0xFF, 0, 0, 1, 0xFF};
    TBitmap bitmap;
    ASSERT_TRUE(Load(&bitmap, WriteBmp(3, 2, 8, rows, palette)));
    EXPECT_EQ(bitmap.GetFormat(), BITMAP_FORMAT_32BIT);
    EXPECT_EQ(bitmap.GetRowSize(), 12);
    uint8_t* row = nullptr;
    int32_t rowSize = 0;
    const uint32_t want[2][3] = {{0xFF102030u, 0xFF102030u, 0xFF405060u}, {0xFF708090u, 0xFF405060u, 0xFF102030u}};
    for (int32_t y = 0; y < 2; ++y) {
        ASSERT_NE(bitmap.Lock(y, &row, &rowSize), nullptr);
        for (int32_t x = 0; x < 3; ++x) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, row + x * 4, 4);
            EXPECT_EQ(pixel, want[y][x]) << x << ", " << y;
        }
    }
}

TEST(BmpRead, AStreamThatIsNotABmpLeavesNoBlock) {
    TBitmap bitmap;
    const std::vector<uint8_t> notBmp = {'P', 'K', 3, 4, 0, 0, 0, 0};
    EXPECT_FALSE(Load(&bitmap, notBmp));
    EXPECT_EQ(bitmap.Lock(0, nullptr, nullptr), nullptr);
    CStream empty;
    EXPECT_FALSE(bitmap.LoadFromStream(&empty));
    EXPECT_FALSE(bitmap.LoadFromStream(nullptr));
}

}  // namespace
