#include "ContainerWriter/Writer_Image.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

WriterImage WriterImage_Make(int32_t width, int32_t height) {
    WriterImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    return image;
}

bool Png_ReadMemory(const uint8_t* data, size_t size, WriterImage* out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *error = std::string("not a readable PNG image (") + image.message + ")";
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        *error = "PNG image size out of range";
        return false;
    }
    WriterImage result = WriterImage_Make(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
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

bool Png_Encode(const WriterImage& source, std::vector<uint8_t>* out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(source.width);
    image.height = static_cast<png_uint_32>(source.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, source.pixels.data(), 0, nullptr)) {
        *error = std::string("PNG encoding failed (") + image.message + ")";
        return false;
    }
    out->resize(size);
    if (!png_image_write_to_memory(&image, out->data(), &size, 0, source.pixels.data(), 0, nullptr)) {
        *error = std::string("PNG encoding failed (") + image.message + ")";
        return false;
    }
    out->resize(size);
    return true;
}

bool WriterImage_OpaqueBounds(const WriterImage& image, PixelBox* out) {
    PixelBox box{image.width, image.height, -1, -1};
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (image.Alpha(x, y) != 0) {
                if (x < box.left) box.left = x;
                if (x > box.right) box.right = x;
                if (y < box.top) box.top = y;
                if (y > box.bottom) box.bottom = y;
            }
    if (box.right < 0) return false;
    *out = box;
    return true;
}

void WriterImage_Blit(const WriterImage& source, int32_t sx, int32_t sy, int32_t w, int32_t h, WriterImage* target,
                      int32_t x, int32_t y) {
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(target->At(x, y + row), source.At(sx, sy + row), static_cast<size_t>(w) * 4);
}
