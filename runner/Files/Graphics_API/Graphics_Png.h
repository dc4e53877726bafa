#pragma once
// PNG images in memory decoded to the device's pixels: 32-bit 0xAARRGGBB,
// rows top-down without gaps. Every colour type is expanded to eight-bit
// blue, green, red, alpha: grey to RGB, palettes to RGB with the
// transparency chunk as alpha, 16-bit samples reduced to 8 bits, an opaque
// alpha added where the image has none. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest side accepted, as for textures; bigger images are refused before
// any pixel memory is taken.
constexpr uint32_t kPngMaxSide = 8192;

// Whether the data begin with the PNG signature.
bool Png_IsPng(const uint8_t* data, size_t size);

// The image's size from its header (no pixels decoded); false with -1, -1
// when the header cannot be read.
bool Png_ReadSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height);

// The whole image into pixels; false (pixels emptied, -1, -1) when the data
// are not a readable PNG. Failures log "Not a PNG" or
// "ReadPNG :: a PNG error occured".
bool Png_Decode(const uint8_t* data, size_t size, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);
