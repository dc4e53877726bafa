/*
 * Moves pixels between the device and system memory: reads back the current target or a texture,
 * writes and copies texture rectangles, and encodes RGBA bytes as PNG. The device transfers first
 * clip the rectangle, then draw the open batch so that queued vertices are on the target or
 * texture before it is touched. Readbacks give one 32-bit value per pixel with alpha in the top
 * byte, while the encoder wants the bytes R, G, B, A, so a capture passes through GR_Pixels_ToRGBA
 * on its way to write_png_file.
 */
#include "Files/Graphics_API/GR_Capture.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/Console.h"

// Optional hook: when it is set and returns true, the size it fills in replaces the back buffer's
// as the limit for screen reads.
bool (*g_GRCaptureBoundTargetSize)(int32_t* width, int32_t* height) = nullptr;

// The width and height are in-out: they come back as the size really read, which is also the row
// length of the pixels. A negative x or y becomes 0 without shortening the request. Every false
// return leaves the pixels empty.
bool GR_Screen_ReadPixels(int32_t screenWidth, int32_t screenHeight, int32_t x, int32_t y, int32_t* width,
                          int32_t* height, std::vector<uint32_t>* pixels) {
    pixels->clear();
    if (g_pGRDevice == nullptr) return false;
    GR_Batch_Flush();
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // First limit, the caller's screen: with a screen 640 wide, x = 600 and a width of 100, w
    // becomes 40.
    int32_t w = *width < screenWidth - x ? *width : screenWidth - x;
    int32_t h = *height < screenHeight - y ? *height : screenHeight - y;
    if (w <= 0 || h <= 0) return false;
    int32_t targetWidth = g_GRDisplay.backBufferWidth;
    int32_t targetHeight = g_GRDisplay.backBufferHeight;
    if (g_GRCaptureBoundTargetSize != nullptr) {
        int32_t boundWidth = 0, boundHeight = 0;
        if (g_GRCaptureBoundTargetSize(&boundWidth, &boundHeight)) targetWidth = boundWidth, targetHeight = boundHeight;
    }
    // Second limit, the surface really being read, which may be smaller than the screen. With a
    // target 620 wide the 40 above drops to 20; with one 512 wide it goes negative and the read is
    // refused below.
    if (w > targetWidth - x) w = targetWidth - x;
    if (h > targetHeight - y) h = targetHeight - y;
    *width = w;
    *height = h;
    if (w <= 0 || h <= 0) return false;
    pixels->resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (!g_pGRDevice->ReadPixels(x, y, w, h, pixels->data())) {
        pixels->clear();
        return false;
    }
    return true;
}

namespace {

// The object's device texture, made first when textures are made on demand;
// 0 without a device or texture. Pending draws into it are drawn first.
GRHandle DeviceTexture(GRTexture* texture) {
    if (g_pGRDevice == nullptr || texture == nullptr || !GRTexture_EnsureDevice(texture)) return 0;
    GR_Batch_Flush();
    return texture->device;
}

// Where (x, y) with the width and height asked for overlaps an object of
// objectWidth x objectHeight once x and y below 0 count as 0: the overlap's
// size, false when nothing overlaps.
bool ClipToObject(int32_t* x, int32_t* y, int32_t width, int32_t height, int32_t objectWidth, int32_t objectHeight,
                  int32_t* clippedWidth, int32_t* clippedHeight) {
    if (*x < 0) *x = 0;
    if (*y < 0) *y = 0;
    if (width <= 0 || height <= 0) return false;
    *clippedWidth = width < objectWidth - *x ? width : objectWidth - *x;
    *clippedHeight = height < objectHeight - *y ? height : objectHeight - *y;
    return *clippedWidth > 0 && *clippedHeight > 0;
}

}  // namespace

// The result keeps the full width x height asked for, with the overlap in its top left corner and
// zeros elsewhere. Reading 8 columns at x = 60 of a 64-wide texture gives 4 real pixels and 4
// zeros per row.
bool GR_Surface_ReadPixels(GRTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                           std::vector<uint32_t>* pixels) {
    pixels->clear();
    int32_t cw = 0, ch = 0;
    if (texture == nullptr || !ClipToObject(&x, &y, width, height, texture->width, texture->height, &cw, &ch))
        return false;
    const GRHandle device = DeviceTexture(texture);
    if (device == 0) return false;
    pixels->assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    // The last argument is the row pitch: rows are cw pixels long but start width pixels apart.
    if (!g_pGRDevice->ReadTexture(device, x, y, cw, ch, pixels->data(), width)) {
        pixels->clear();
        return false;
    }
    return true;
}

// The caller's array must hold width * height pixels; it is left untouched on failure.
bool GR_Surface_GetPixels(GRTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out) {
    std::vector<uint32_t> pixels;
    if (out == nullptr || !GR_Surface_ReadPixels(texture, x, y, width, height, &pixels)) return false;
    std::copy(pixels.begin(), pixels.end(), out);
    return true;
}

bool GR_Surface_WritePixels(const uint32_t* pixels, GRTexture* texture, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
    int32_t cw = 0, ch = 0;
    if (pixels == nullptr || texture == nullptr ||
        !ClipToObject(&x, &y, width, height, texture->width, texture->height, &cw, &ch))
        return false;
    const GRHandle device = DeviceTexture(texture);
    // Only cw x ch pixels are uploaded, yet the source rows still lie width pixels apart, so the
    // pitch stays unclipped.
    return device != 0 && g_pGRDevice->UpdateTexture(device, x, y, cw, ch, pixels, width);
}

bool GR_Surface_CopyRect(GRTexture* destination, int32_t dx, int32_t dy, GRTexture* source, int32_t sx, int32_t sy,
                         int32_t width, int32_t height) {
    if (destination == nullptr || source == nullptr) return false;
    // A start left of or above the source, then of the destination, moves both
    // starts in by as much and shortens the rectangle.
    if (sx < 0) width += sx, dx -= sx, sx = 0;
    if (sy < 0) height += sy, dy -= sy, sy = 0;
    // By now sx is at least 0, so adding to it keeps it valid. With dx = -3, sx = 5 and width = 10
    // this gives width 7, sx 8 and dx 0; dx is zeroed last because both other steps need its old
    // value.
    if (dx < 0) width += dx, sx -= dx, dx = 0;
    if (dy < 0) height += dy, sy -= dy, dy = 0;
    if (width > destination->width - dx) width = destination->width - dx;
    if (height > destination->height - dy) height = destination->height - dy;
    if (width > source->width - sx) width = source->width - sx;
    if (height > source->height - sy) height = source->height - sy;
    if (width < 1 || height < 1) return false;
    const GRHandle to = DeviceTexture(destination);
    const GRHandle from = DeviceTexture(source);
    return to != 0 && from != 0 && g_pGRDevice->CopyTexture(to, dx, dy, from, sx, sy, width, height);
}

// Shifts make the byte order independent of the host's: 0x80FF4020 becomes FF 40 20 80.
std::vector<uint8_t> GR_Pixels_ToRGBA(const uint32_t* pixels, size_t count) {
    std::vector<uint8_t> bytes(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        bytes[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        bytes[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        bytes[i * 4 + 2] = static_cast<uint8_t>(p);
        bytes[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    return bytes;
}

namespace {

// The io pointer is the output vector handed to png_set_write_fn; libpng calls this repeatedly, so
// each piece goes at the end.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given explicitly because a null flush callback makes libpng use its stdio one, which would take
// the vector for a FILE.
void FlushNothing(png_structp) {}

// libpng reports through longjmp; a stage that fails logs its text and the
// encoding ends with no result. Kept free of objects with destructors
// between setjmp and longjmp.
bool EncodeStages(png_structp png, png_infop info, png_bytep* rows, const uint8_t* pixels, int32_t width,
                  int32_t height, std::vector<uint8_t>* out) {
    if (setjmp(png_jmpbuf(png))) {
        TraceConsole->Output("[write_png_file] Error during init_io\n");
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, FlushNothing);
    // Setting the jump point again before each stage makes an error land in the handler that logs
    // that stage's text.
    if (setjmp(png_jmpbuf(png))) {
        TraceConsole->Output("[write_png_file] Error during writing header\n");
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (setjmp(png_jmpbuf(png))) {
        TraceConsole->Output("[write_png_file] Error during writing bytes");
        return false;
    }
    // The rows point into the caller's pixels, 4 bytes per pixel to match 8-bit RGBA; nothing is
    // copied here.
    for (int32_t row = 0; row < height; ++row)
        rows[row] = const_cast<png_bytep>(pixels + static_cast<size_t>(row) * static_cast<size_t>(width) * 4);
    png_write_image(png, rows);
    if (setjmp(png_jmpbuf(png))) {
        TraceConsole->Output("[write_png_file] Error during end of write");
        return false;
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool Png_Encode(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>* out) {
    out->clear();
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        TraceConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        TraceConsole->Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Allocated here rather than in EncodeStages, so a longjmp cannot skip the vector's
    // destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const bool ok = EncodeStages(png, info, rows.data(), pixels, width, height, out);
    png_destroy_write_struct(&png, &info);
    // A failed encoding may already have appended some bytes.
    if (!ok) out->clear();
    return ok;
}

bool write_png_file(const char* path, const uint8_t* pixels, int32_t width, int32_t height) {
    if (path == nullptr) return false;
    std::vector<uint8_t> encoded;
    if (!Png_Encode(pixels, width, height, &encoded)) return false;
    // resolved into the save area, its folders made, written whole through a temporary file
    return LoadSave_WriteFile(path, encoded.data(), encoded.size());
}
