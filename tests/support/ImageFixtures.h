#pragma once
// Test support: small PNG, JPEG and GIF files written in memory with the
// libraries' own writers, so decoders and importers meet real files.

#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A PNG of the simplified API's image description (format, size, colour map).
inline std::vector<uint8_t> WritePngImage(png_image image, const void* pixels, const void* colourmap = nullptr) {
    png_alloc_size_t size = 0;
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels, 0, colourmap));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colourmap));
    out.resize(size);
    return out;
}

// An 8-bit RGBA PNG of 0xAARRGGBB pixels.
inline std::vector<uint8_t> WritePngArgb(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height) {
    png_image image{};
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_BGRA;  // the bytes of a little-endian 0xAARRGGBB word
    return WritePngImage(image, pixels.data());
}

// A JPEG of `components` bytes a pixel (1 grey, 3 RGB) at quality 100, baseline or progressive.
inline std::vector<uint8_t> WriteJpeg(const std::vector<uint8_t>& samples, uint32_t width, uint32_t height,
                                      int components, bool progressive = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    for (int c = 0; c < info.num_components; ++c)  // no chroma subsampling: colours stay close
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + static_cast<size_t>(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

struct GifImagePart {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;  // width x height
    int transparent = -1;          // the index the control extension marks, -1 none
    bool localMap = false;         // the colours as the image's own map instead of the global one
};

inline int AppendGifBytes(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

// A GIF of a logical screen and one image; `colours` is a power of two in number.
inline std::vector<uint8_t> WriteGif(int screenWidth, int screenHeight, const std::vector<GifColorType>& colours,
                                     const GifImagePart& part) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
    EXPECT_NE(gif, nullptr);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    EXPECT_EQ(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, part.localMap ? nullptr : map), GIF_OK);
    if (part.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = part.transparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
    }
    EXPECT_EQ(EGifPutImageDesc(gif, part.left, part.top, part.width, part.height, false, part.localMap ? map : nullptr),
              GIF_OK);
    std::vector<uint8_t> indices = part.indices;
    for (int y = 0; y < part.height; ++y)
        EXPECT_EQ(EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * part.width, part.width), GIF_OK);
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
    return out;
}

// --- files made byte by byte, for sizes and contents the writers refuse ---

inline void PutBigEndian32(std::vector<uint8_t>* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}
inline void PutLittleEndian(std::vector<uint8_t>* out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A PNG chunk with its length and CRC.
inline void PutPngChunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& body) {
    PutBigEndian32(out, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out->insert(out->end(), typed.begin(), typed.end());
    PutBigEndian32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Signature, a header declaring width x height at the depth and colour type,
// one data chunk holding `raw` deflated (no data chunk for an empty raw), the end.
inline std::vector<uint8_t> WritePngChunks(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                                           const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    PutBigEndian32(&header, width);
    PutBigEndian32(&header, height);
    header.insert(header.end(), {depth, colourType, 0, 0, 0});
    PutPngChunk(&out, "IHDR", header);
    if (!raw.empty()) {
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        std::vector<uint8_t> packed(size);
        EXPECT_EQ(compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
        packed.resize(size);
        PutPngChunk(&out, "IDAT", packed);
    }
    PutPngChunk(&out, "IEND", {});
    return out;
}

// A BMP file: 14-byte file header, 40-byte information header, the palette
// (blue, green, red, 0 per entry), then `rows` as given (bottom-up, already
// padded as the caller wants them).
inline std::vector<uint8_t> WriteBmp(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& rows,
                                     const std::vector<uint32_t>& palette = {}) {
    std::vector<uint8_t> out = {'B', 'M'};
    const uint32_t pixelOffset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
    PutLittleEndian(&out, pixelOffset + static_cast<uint32_t>(rows.size()), 4);
    PutLittleEndian(&out, 0, 4);
    PutLittleEndian(&out, pixelOffset, 4);
    PutLittleEndian(&out, 40, 4);
    PutLittleEndian(&out, static_cast<uint32_t>(width), 4);
    PutLittleEndian(&out, static_cast<uint32_t>(height), 4);
    PutLittleEndian(&out, 1, 2);
    PutLittleEndian(&out, bits, 2);
    PutLittleEndian(&out, 0, 4);                                     // no compression
    PutLittleEndian(&out, static_cast<uint32_t>(rows.size()), 4);
    PutLittleEndian(&out, 2835, 4);
    PutLittleEndian(&out, 2835, 4);
    PutLittleEndian(&out, static_cast<uint32_t>(palette.size()), 4);  // colours used
    PutLittleEndian(&out, 0, 4);
    for (uint32_t entry : palette) PutLittleEndian(&out, entry & 0xFFFFFFu, 4);  // 0x00RRGGBB: bytes blue, green, red, 0
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}
