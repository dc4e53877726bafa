/*
 * Reads PNG files into RGBA images, encodes such images back to PNG in memory, and offers the
 * pixel operations that packing needs. Reading uses libpng's simplified interface, which reports
 * errors through return values. Writing uses the classic one, which reports them by longjmp, so
 * Png_Encode owns the row table and the output while EncodeRows holds nothing but libpng's own
 * structs. The pixel functions rely on rows without gaps and do no clipping.
 */
#include "ContainerWriter/Writer_Image.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

// Filled with zeros, so a new image is fully transparent. The cast comes first to keep the product
// out of 32-bit arithmetic: 40000 * 40000 * 4 would not fit.
WriterImage WriterImage_Make(int32_t width, int32_t height) {
    WriterImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    return image;
}

bool Png_ReadMemory(const uint8_t* data, size_t size, WriterImage* out, std::string* error) {
    png_image image;
    // libpng wants the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *error = std::string("not a readable PNG image (") + image.message + ")";
        return false;
    }
    // Asking for RGBA makes libpng expand palettes, grey and missing alpha, so each pixel fills
    // the 4 bytes reserved for it.
    image.format = PNG_FORMAT_RGBA;
    // Tested before the pixels are allocated: the largest image accepted takes 16384 * 16384 * 4
    // bytes, 1 GiB. The early return has to free what the begin call allocated.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        *error = "PNG image size out of range";
        return false;
    }
    WriterImage result = WriterImage_Make(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    // A row stride of 0 means rows without gaps, as WriterImage stores them. Decoding goes into a
    // local image, so a failure leaves *out as it was.
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        *error = std::string("PNG image could not be decoded (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    *out = std::move(result);
    return true;
}

bool Png_ReadFile(const std::string& path, WriterImage* out, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read " + path;
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!Png_ReadMemory(bytes.data(), bytes.size(), out, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

namespace {

// libpng calls this for each block of output; the io pointer is the vector given to
// png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needed although it does nothing: given a null flush function, libpng would use its own, which
// takes the io pointer for a FILE.
void NoFlush(png_structp) {}

// Everything that lives across setjmp is the caller's.
bool EncodeRows(const WriterImage& source, const std::vector<png_const_bytep>& rows, std::vector<uint8_t>* out,
                std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // One test covers both failures, since info stays null when png could not be created.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "PNG encoding failed (out of memory)";
        return false;
    }
    // An error inside libpng jumps back here with a nonzero result. png and info are not changed
    // after this point, so their values still hold for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "PNG encoding failed";
        return false;
    }
    png_set_write_fn(png, out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(source.width), static_cast<png_uint_32>(source.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rows filtered by none, left or up neighbour only: undoing the average
    // and Paeth filters costs the runner several times as much per byte when
    // it decodes a texture page at start-up, for a few per cent of size.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool Png_Encode(const WriterImage& source, std::vector<uint8_t>* out, std::string* error) {
    // The size test keeps At from pointing past the pixels of an image whose width and height do
    // not match its buffer.
    if (source.width <= 0 || source.height <= 0 ||
        source.pixels.size() != static_cast<size_t>(source.width) * source.height * 4) {
        *error = "PNG encoding failed (no image)";
        return false;
    }
    // Lives here and not in EncodeRows, because a longjmp skips the destructors of the frames it
    // leaves.
    std::vector<png_const_bytep> rows(static_cast<size_t>(source.height));
    for (int32_t y = 0; y < source.height; ++y) rows[static_cast<size_t>(y)] = source.At(0, y);
    // AppendToVector only adds, so bytes of an earlier image have to go first.
    out->clear();
    return EncodeRows(source, rows, out, error);
}

bool WriterImage_OpaqueBounds(const WriterImage& image, PixelBox* out) {
    // Starts inside out, so the first opaque pixel sets all four edges: a single one at (3, 5)
    // gives left 3, top 5, right 3, bottom 5.
    PixelBox box{image.width, image.height, -1, -1};
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (image.Alpha(x, y) != 0) {
                if (x < box.left) box.left = x;
                if (x > box.right) box.right = x;
                if (y < box.top) box.top = y;
                if (y > box.bottom) box.bottom = y;
            }
    // Still -1 means that no pixel was found; *out then stays unchanged.
    if (box.right < 0) return false;
    *out = box;
    return true;
}

// Replaces pixels, alpha included, without blending. Both rectangles must lie inside their images,
// and they must not overlap in memory, since rows are copied with memcpy.
void WriterImage_Blit(const WriterImage& source, int32_t sx, int32_t sy, int32_t w, int32_t h, WriterImage* target,
                      int32_t x, int32_t y) {
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(target->At(x, y + row), source.At(sx, sy + row), static_cast<size_t>(w) * 4);
}
