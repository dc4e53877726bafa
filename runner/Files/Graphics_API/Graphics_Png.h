#pragma once
// PNG images in memory decoded to the device's pixels: 32-bit 0xAARRGGBB,
// rows top-down without gaps. Every colour type is expanded to eight-bit
// blue, green, red, alpha: grey to RGB, palettes to RGB with the
// transparency chunk as alpha, 16-bit samples reduced to 8 bits, an opaque
// alpha added where the image has none. Main thread only, but for
// Png_DecodeQuietly.
//
// The decoder keeps one state for the program: Png_Load decodes into its
// pixel buffer, which the caller uses (a texture is made straight from it)
// and hands back with Png_Free. A header whose size its data cannot hold, or
// that would pass the load budget of data that size, is refused before any
// pixel memory is taken (Graphics_ImageLimits.h).

#include <cstddef>
#include <cstdint>

#include "Files/Graphics_API/Graphics_ImageLimits.h"

// Whether the data begin with the PNG signature.
bool Png_IsPng(const uint8_t* data, size_t size);

// The image's size from its header (no pixels decoded); false with -1, -1
// when the header cannot be read.
bool Png_ReadSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height);

// The whole image: the decoder's pixel buffer, valid until Png_Free, or null
// with -1, -1 when the data are not a readable PNG. Failures log "Not a PNG"
// or "ReadPNG :: a PNG error occured". A load while an image is still held
// releases that image first (its pointer goes stale). The half-size option
// changes nothing (its scale is always 1).
uint32_t* Png_Load(const uint8_t* data, size_t size, int32_t* width, int32_t* height, bool halfSize = false);

// Releases the decoder's pixels; nothing when none are held.
void Png_Free();

// The whole image in pixels of its own (a memory-manager block the caller
// frees), or null with -1, -1. Safe on any thread: it keeps no state and logs
// nothing, so a failure is silent (decode again with Png_Load for its line).
uint32_t* Png_DecodeQuietly(const uint8_t* data, size_t size, int32_t* width, int32_t* height);
