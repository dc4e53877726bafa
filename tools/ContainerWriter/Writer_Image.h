#pragma once
// RGBA images for the texture pages: PNG files read and written with libpng.

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGBA, rows top to bottom without gaps.
struct WriterImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    uint8_t* At(int32_t x, int32_t y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* At(int32_t x, int32_t y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    uint8_t Alpha(int32_t x, int32_t y) const { return At(x, y)[3]; }
};

WriterImage WriterImage_Make(int32_t width, int32_t height);

// Reads a PNG file of any colour type as RGBA. False with a message that
// names the file.
bool Png_ReadFile(const std::string& path, WriterImage* out, std::string* error);
bool Png_ReadMemory(const uint8_t* data, size_t size, WriterImage* out, std::string* error);

// Encodes an RGBA image as a PNG file image.
bool Png_Encode(const WriterImage& image, std::vector<uint8_t>* out, std::string* error);

// The rectangle of pixels with alpha above 0 (inclusive edges); false when
// every pixel is transparent.
struct PixelBox {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};
bool WriterImage_OpaqueBounds(const WriterImage& image, PixelBox* out);

// Copies a source rectangle into another image at (x, y).
void WriterImage_Blit(const WriterImage& source, int32_t sx, int32_t sy, int32_t w, int32_t h, WriterImage* target,
                      int32_t x, int32_t y);
