// Malformed image files of every kind the runner reads (PNG, JPEG, GIF, BMP):
// huge declared sizes, cut data and zero sizes each fail cleanly, and the
// memory the attempt takes stays far below what the header claims (the
// process's peak resident size is measured around each decode).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "Files/Graphics_API/Graphics_Png.h"
#include "Files/Graphics_API/JPEG_Main.h"
#include "ImageFixtures.h"
#include "Platform/MemoryManager.h"
#include "Platform/TBitmap.h"

namespace {

// Feeds damaged image files to each decoder and checks that they are refused with a size of -1 and
// little memory, then checks that comparable whole files decode. Small builders make valid files,
// and others cut them or overwrite header fields. One decode helper hides the differences between
// the four loaders, so a single loop can run a table of cases. Peak memory is read from the Linux
// process status around each decode, and its growth must stay below this ceiling of 65536 KB, a
// quarter of the 256 MB that 8192 x 8192 pixels of four bytes need.
constexpr long kMemoryCeilingKb = 64 * 1024;

// The peak resident size is reset to the current one, so that the peak read
// afterwards belongs to what ran in between (Linux: clear_refs 5).
bool ResetPeakResident() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    // The stream buffers the write, so a refusal by the system shows only after the flush. The
    // caller then skips the memory check instead of comparing against a stale peak.
    refs.flush();
    return refs.good();
}

// The key must start the line and is passed with its colon. The number after the colon is read
// past leading blanks and up to the unit, so "VmHWM:   5120 kB" gives 5120. A missing file or key
// gives -1.
long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

// 16 x 16 quadrants, baseline JPEG.
std::vector<uint8_t> SmallJpeg(uint32_t width = 16, uint32_t height = 16) {
    std::vector<uint8_t> samples;
    // Three samples are added per pixel, row by row. The casts keep the low byte, so at x = 37 the
    // product 259 is stored as 3.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            samples.insert(samples.end(), {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5), 0x40});
    return WriteJpeg(samples, width, height, 3);
}

// The JPEG with its frame header's size replaced.
std::vector<uint8_t> JpegClaiming(uint16_t width, uint16_t height) {
    std::vector<uint8_t> jpeg = SmallJpeg();
    // The first FF C0 marker is the baseline frame header. Two length bytes and one precision byte
    // follow it, then height at i + 5 and width at i + 7, high byte first: 2000 is stored as 07
    // D0. The loop bound keeps i + 8 inside the file. The compressed data stay those of 16 x 16
    // pixels.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return jpeg;
}

const std::vector<GifColorType> kColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Screen size and image size are separate, so a huge screen can be declared around a single pixel,
// which is the default.
std::vector<uint8_t> SmallGif(int screenWidth, int screenHeight, int width = 1, int height = 1) {
    GifImagePart part;
    part.width = width;
    part.height = height;
    part.indices.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 1);
    // The indices run 0, 3, 2, 1 and repeat, so they stay within the four colours.
    for (size_t i = 0; i < part.indices.size(); ++i) part.indices[i] = static_cast<uint8_t>(i * 7 % 4);
    return WriteGif(screenWidth, screenHeight, kColours, part);
}

// A 24-bit BMP of width x height with rows padded to 4 bytes.
std::vector<uint8_t> Bmp24(int32_t width, int32_t height) {
    // A width of 5 needs 15 bytes, rounded up to 16, so a 5 x 3 image holds 48 bytes of pixels.
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    return WriteBmp(width, height, 24, std::vector<uint8_t>(row * static_cast<size_t>(height), 0x5A));
}

// The vector is taken by value, so the caller's whole file is left as it was.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// The value is written low byte first, as BMP and GIF store numbers: 8192 becomes 00 20 00 00.
// There is no bounds check, so at + 3 must lie inside the file.
std::vector<uint8_t> WithU32At(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

enum Kind { PNG, JPEG, GIF, BMP };

// Decodes with the kind's own entry point; true when it gave pixels.
bool Decode(Kind kind, const std::vector<uint8_t>& bytes, int32_t* width, int32_t* height) {
    switch (kind) {
        case PNG: {
            // Only whether a pointer came back is kept, because the pixels are released through
            // Png_Free before the helper returns.
            const bool ok = Png_Load(bytes.data(), bytes.size(), width, height) != nullptr;
            Png_Free();
            return ok;
        }
        case JPEG:
        case GIF: {
            uint32_t* pixels = kind == JPEG ? Jpeg_Load(bytes.data(), bytes.size(), width, height)
                                            : Gif_Load(bytes.data(), bytes.size(), width, height);
            MemoryManager_Free(pixels);
            return pixels != nullptr;
        }
        case BMP: {
            CStream stream;
            stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
            TBitmap bitmap;
            // LoadFromStream reports no size, so the helper itself sets -1 on failure, which lets
            // the tests expect the same result from all four kinds.
            const bool ok = bitmap.LoadFromStream(&stream);
            *width = ok ? bitmap.GetWidth() : -1;
            *height = ok ? bitmap.GetHeight() : -1;
            return ok;
        }
    }
    return false;
}

TEST(MalformedImages, EachFailsCleanlyWithinAFractionOfItsClaimedSize) {
    // 8192 x 8192 grey at one bit a pixel: a raw stream of 8.4 MB that deflates
    // to a few kilobytes, and 256 MB once decoded.
    const std::vector<uint8_t> blankRows(static_cast<size_t>(8192) * (1 + 8192 / 8), 0);
    // Each row is one filter byte and 64 pixels of four bytes, 257 bytes in all.
    std::vector<uint8_t> rows64(static_cast<size_t>(64) * (1 + 64 * 4), 0x33);
    for (size_t r = 0; r < 64; ++r) rows64[r * (1 + 64 * 4)] = 0;  // filter byte: none
    const std::vector<uint8_t> png64 = WritePngChunks(64, 64, 8, 6, rows64);
    const std::vector<uint8_t> jpeg64 = SmallJpeg(64, 64);
    const std::vector<uint8_t> gif = SmallGif(10, 7, 10, 7);
    const std::vector<uint8_t> bmp = Bmp24(5, 3);
    std::vector<uint8_t> bmp8 = WriteBmp(4, 1, 8, {0, 1, 2, 3}, {0x0000FF, 0x00FF00, 0xFF0000});

    struct Case {
        const char* what;
        Kind kind;
        std::vector<uint8_t> bytes;
    };
    // The overwritten offsets are header fields. In a BMP, 10 is the pixel offset, 14 the header
    // size, 18 the width, 22 the height and 46 the number of palette colours. In a GIF, the four
    // bytes from 6 hold both screen width and height, so one zero clears the two.
    const Case cases[] = {
        {"PNG header of 8192 x 8192 and no data", PNG, WritePngChunks(8192, 8192, 8, 6, {})},
        {"PNG header of 8192 x 8192 over ten bytes of data (68 bytes)", PNG,
         WritePngChunks(8192, 8192, 8, 6, std::vector<uint8_t>(10, 0))},
        {"PNG of 8192 x 8192 one-bit grey deflated to kilobytes", PNG, WritePngChunks(8192, 8192, 1, 0, blankRows)},
        {"PNG whose data are cut in half", PNG, Cut(png64, png64.size() / 2)},
        {"PNG of width 0", PNG, WritePngChunks(0, 64, 8, 6, rows64)},
        {"PNG of height 0", PNG, WritePngChunks(64, 0, 8, 6, rows64)},
        {"JPEG frame of 8192 x 8192", JPEG, JpegClaiming(8192, 8192)},
        {"JPEG frame of 2000 x 2000 over 16 x 16 of data", JPEG, JpegClaiming(2000, 2000)},
        {"JPEG whose data are cut in half", JPEG, Cut(jpeg64, jpeg64.size() / 2)},
        {"JPEG frame of width 0", JPEG, JpegClaiming(0, 16)},
        {"GIF screen of 8192 x 8192 around one pixel", GIF, SmallGif(8192, 8192)},
        {"GIF whose raster is cut", GIF, Cut(gif, gif.size() - 8)},
        {"GIF screen of 0 x 0", GIF, WithU32At(SmallGif(1, 1), 6, 0)},
        {"BMP header of 8192 x 8192 and three rows", BMP, WithU32At(WithU32At(bmp, 18, 8192), 22, 8192)},
        {"BMP whose rows are cut", BMP, Cut(bmp, bmp.size() - 5)},
        {"BMP whose pixel offset lies past its end", BMP, WithU32At(bmp, 10, 100000)},
        {"BMP of width 0", BMP, WithU32At(bmp, 18, 0)},
        {"BMP with a core header of 12 bytes", BMP, WithU32At(bmp, 14, 12)},
        {"BMP with a palette index past its three colours", BMP, bmp8},
        {"BMP whose palette runs past the pixels", BMP, WithU32At(bmp8, 46, 200)},
    };
    ScopedConsoleLines quiet(&TraceConsole);
    for (const Case& c : cases) {
        // The peak is reset first and the current size read next, so the difference taken after
        // the decode belongs to this case alone.
        const bool measured = ResetPeakResident();
        const long before = StatusKb("VmRSS:");
        // Starting from 0 shows that the -1 checked below was really written by the failed decode.
        int32_t width = 0, height = 0;
        EXPECT_FALSE(Decode(c.kind, c.bytes, &width, &height)) << c.what;
        EXPECT_EQ(width, -1) << c.what;
        EXPECT_EQ(height, -1) << c.what;
        if (measured) {
            EXPECT_LT(StatusKb("VmHWM:") - before, kMemoryCeilingKb) << c.what;
        }
    }
}

// The same files whole decode: the table above fails for what was done to them.
TEST(MalformedImages, TheFilesTheyWereMadeFromDecode) {
    std::vector<uint8_t> rows64(static_cast<size_t>(64) * (1 + 64 * 4), 0x33);
    for (size_t r = 0; r < 64; ++r) rows64[r * (1 + 64 * 4)] = 0;
    // Each entry has a damaged counterpart above. Writing 16 x 16 into the JPEG restates its true
    // size, which shows that the patching itself does no harm. The 300 x 200 GIF holds one pixel,
    // so the reported size is the screen's. The last BMP stops at index 2, the highest its three
    // colours allow, where the failing one uses 3.
    const struct {
        Kind kind;
        std::vector<uint8_t> bytes;
        int32_t width, height;
    } cases[] = {
        {PNG, WritePngChunks(64, 64, 8, 6, rows64), 64, 64},
        {JPEG, SmallJpeg(64, 64), 64, 64},
        {JPEG, JpegClaiming(16, 16), 16, 16},
        {GIF, SmallGif(10, 7, 10, 7), 10, 7},
        {GIF, SmallGif(300, 200), 300, 200},
        {BMP, Bmp24(5, 3), 5, 3},
        {BMP, WriteBmp(4, 1, 8, {0, 1, 2, 2}, {0x0000FF, 0x00FF00, 0xFF0000}), 4, 1},
    };
    for (const auto& c : cases) {
        int32_t width = 0, height = 0;
        EXPECT_TRUE(Decode(c.kind, c.bytes, &width, &height)) << c.kind;
        EXPECT_EQ(width, c.width) << c.kind;
        EXPECT_EQ(height, c.height) << c.kind;
    }
}

}  // namespace
