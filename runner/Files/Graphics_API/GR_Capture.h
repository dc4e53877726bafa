#pragma once
// Pixels between the device and memory (the screen, and the texture objects
// behind surfaces), copies between texture objects, and 32-bit pixels out to
// PNG files (screen, surface, sprite and background saves). Pixel buffers are packed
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

struct GRTexture;

// A width x height block of a texture object's pixels from (x, y): x and y
// below 0 become 0, the part inside the object is copied and the rest stays 0.
// False (pixels emptied) when width or height is not positive, nothing of the
// rectangle lies inside, or the device cannot read.
bool GR_Surface_ReadPixels(GRTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                           std::vector<uint32_t>* pixels);
// The same into a caller's block of width x height words (the sprite layer's hook).
bool GR_Surface_GetPixels(GRTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out);
// width x height pixels (rows `width` apart) into the object at (x, y), x and
// y below 0 counting as 0, cut to the object; false when nothing is written.
bool GR_Surface_WritePixels(const uint32_t* pixels, GRTexture* texture, int32_t x, int32_t y, int32_t width,
                            int32_t height);
// The rectangle (sx, sy, width, height) of the source into the destination at
// (dx, dy). A rectangle reaching left of or above either object is moved in
// and shortened by as much; then it is cut to both objects. False when
// nothing is left to copy.
bool GR_Surface_CopyRect(GRTexture* destination, int32_t dx, int32_t dy, GRTexture* source, int32_t sx, int32_t sy,
                         int32_t width, int32_t height);

// The pixels as an 8-bit RGBA PNG in memory; the bytes of each pixel are
// written as they lie in memory, so callers hand red, green, blue, alpha order.
bool Png_Encode(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>* out);

// Writes the pixels as a PNG file into the save area. The file is encoded in
// memory first and written whole, so a failure leaves no partial file.
// Failures are logged as "[write_png_file] <stage> failed/Error during ...".
bool write_png_file(const char* path, const uint8_t* pixels, int32_t width, int32_t height);

// 0xAARRGGBB device pixels as red, green, blue, alpha bytes (for PNG files).
std::vector<uint8_t> GR_Pixels_ToRGBA(const uint32_t* pixels, size_t count);
