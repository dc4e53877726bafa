// PNG decoding: eight-bit RGBA images (texture pages) take a one-pass decoder
// of the runner's own; its pixels must be libpng's, whatever filters the
// rows use, and an image it is not sure of must read as libpng reads it.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "Files/Graphics_API/Graphics_Png.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kWidth = 37, kHeight = 23;

// 0xAARRGGBB pixels of every kind: noise, runs and partial alpha.
std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> pixels(kWidth * kHeight);
    uint32_t state = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1103515245u + 12345u;
        pixels[i] = (i / kWidth) % 3 == 0 ? 0x80FF2000u + static_cast<uint32_t>(i % 7) : state;
    }
    return pixels;
}

void Append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// An RGBA image whose rows libpng filters as `filters` allows (PNG_FILTER_*).
std::vector<uint8_t> WriteRgba(const std::vector<uint32_t>& pixels, int filters) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_compression_buffer_size(png, 64);  // several IDAT chunks
    png_color_16 background{};
    png_set_bKGD(png, info, &background);  // an ancillary chunk before the image data
    png_write_info(png, info);
    png_set_bgr(png);
    std::vector<uint32_t> rows(pixels);
    for (uint32_t y = 0; y < kHeight; ++y) png_write_row(png, reinterpret_cast<png_bytep>(&rows[y * kWidth]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint32_t> Decode(const std::vector<uint8_t>& png, int32_t* width, int32_t* height) {
    uint32_t* pixels = Png_DecodeQuietly(png.data(), png.size(), width, height);
    if (pixels == nullptr) return {};
    std::vector<uint32_t> out(pixels, pixels + static_cast<size_t>(*width) * static_cast<size_t>(*height));
    MemoryManager_Free(pixels);
    return out;
}

// The offset of the first chunk of `type`.
size_t ChunkAt(const std::vector<uint8_t>& png, const char* type) {
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) |
                                (uint32_t{png[at + 2]} << 8) | png[at + 3];
        if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
        at += 12 + length;
    }
    return 0;
}

TEST(PngRgbaDecodeTest, EveryRowFilterGivesTheImagesPixels) {
    const std::vector<uint32_t> pixels = Pixels();
    for (int filters : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                        PNG_ALL_FILTERS}) {
        const std::vector<uint8_t> png = WriteRgba(pixels, filters);
        int32_t width = 0, height = 0;
        EXPECT_EQ(Decode(png, &width, &height), pixels) << "filters " << filters;
        EXPECT_EQ(width, static_cast<int32_t>(kWidth));
        EXPECT_EQ(height, static_cast<int32_t>(kHeight));
        const uint32_t* loaded = Png_Load(png.data(), png.size(), &width, &height);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(loaded, loaded + pixels.size()), pixels) << "filters " << filters;
        Png_Free();
    }
}

// libpng skips the stream's own checksum: an image with a wrong one still reads.
TEST(PngRgbaDecodeTest, AWrongStreamChecksumReadsAsLibpngReadsIt) {
    const std::vector<uint32_t> pixels = Pixels();
    std::vector<uint8_t> png = WriteRgba(pixels, PNG_FILTER_NONE);
    const size_t end = ChunkAt(png, "IEND");
    ASSERT_GT(end, 16u);
    // The last IDAT chunk ends with the Adler-32 checksum just before its CRC.
    png[end - 5] ^= 0x55;
    const size_t last = end - 4;
    size_t chunk = ChunkAt(png, "IDAT");
    for (size_t next = chunk; next < last;) {
        chunk = next;
        const uint32_t length = (uint32_t{png[next]} << 24) | (uint32_t{png[next + 1]} << 16) |
                                (uint32_t{png[next + 2]} << 8) | png[next + 3];
        next += 12 + length;
    }
    const uint32_t length = static_cast<uint32_t>(last - chunk - 8);
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &png[chunk + 4], length + 4));
    for (int i = 0; i < 4; ++i) png[last + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    int32_t width = 0, height = 0;
    EXPECT_EQ(Decode(png, &width, &height), pixels);
}

// A damaged chunk is libpng's failure, as it always was.
TEST(PngRgbaDecodeTest, ADamagedImageChunkFails) {
    std::vector<uint8_t> png = WriteRgba(Pixels(), PNG_ALL_FILTERS);
    png[ChunkAt(png, "IDAT") + 9] ^= 0x01;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(Decode(png, &width, &height).empty());
    EXPECT_EQ(width, -1);
}

}  // namespace
