#pragma once
// Pixels from the device into memory, and 32-bit pixels out to PNG files
// (screen, surface, sprite and background saves). Pixel buffers are packed
// rows of 32-bit pixels, top-down; what the device reads comes as
// 0xAARRGGBB words. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle of the current render target 0 (the back buffer, or the
// surface bound there). x and y below 0 become 0; the width and height are
// cut to the screen size and to the target's size, and written back. False
// (pixels emptied) when nothing is left or the device cannot read.
bool GR_Screen_ReadPixels(int32_t screenWidth, int32_t screenHeight, int32_t x, int32_t y, int32_t* width,
                          int32_t* height, std::vector<uint32_t>* pixels);

// The size of what GR_Screen_ReadPixels reads when a surface is bound as
// target 0: the surfaces module installs it; null or false means the back
// buffer is the target.
extern bool (*g_GRCaptureBoundTargetSize)(int32_t* width, int32_t* height);

// The pixels as an 8-bit RGBA PNG in memory; the bytes of each pixel are
// written as they lie in memory, so callers hand red, green, blue, alpha order.
bool Png_Encode(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>* out);

// Writes the pixels as a PNG file into the save area. The file is encoded in
// memory first and written whole, so a failure leaves no partial file.
// Failures are logged as "[write_png_file] <stage> failed/Error during ...".
bool write_png_file(const char* path, const uint8_t* pixels, int32_t width, int32_t height);

// 0xAARRGGBB device pixels as red, green, blue, alpha bytes (for PNG files).
std::vector<uint8_t> GR_Pixels_ToRGBA(const uint32_t* pixels, size_t count);
