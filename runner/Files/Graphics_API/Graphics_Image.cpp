/*
 * Finds the declared size of image data, or decodes the data into the caller's vector. Each
 * decoder returns its own block, which is copied out and then released the way that decoder needs,
 * so the caller never owns decoder memory. Loading from a path reads the bytes, runs the same
 * decoding and frees them.
 */
#include "Files/Graphics_API/Graphics_Image.h"

#include "Files/Graphics_API/Graphics_Png.h"
#include "Files/Graphics_API/JPEG_Main.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

// A decoder's buffer into the caller's pixels.
bool Take(const uint32_t* decoded, int32_t width, int32_t height, std::vector<uint32_t>* pixels) {
    if (decoded == nullptr) return false;
    pixels->assign(decoded, decoded + static_cast<size_t>(width) * static_cast<size_t>(height));
    return true;
}

// Built byte by byte, so the address needs no alignment: 52 41 57 20 reads as 0x20574152, the RAW
// tag.
uint32_t ReadU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

bool Image_DeclaredSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height) {
    *width = *height = 0;
    // The length is tested before the tag, so the reads up to byte 11 stay inside the data.
    if (data != nullptr && size >= kRawHeaderSize && ReadU32(data) == kRawTag) {
        *width = ReadU32(data + 4);
        *height = ReadU32(data + 8);
        return true;
    }
    if (!Png_IsPng(data, size)) return false;
    int32_t w = 0, h = 0;
    if (!Png_ReadSize(data, size, &w, &h)) return false;
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    return true;
}

bool Image_Decode(const uint8_t* data, size_t size, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    pixels->clear();
    if (Jpeg_IsJpeg(data, size)) {
        uint32_t* decoded = Jpeg_Load(data, size, width, height);
        const bool ok = Take(decoded, *width, *height, pixels);
        MemoryManager_Free(decoded);
        // A failed decode leaves the vector empty and falls through to the tests below.
        if (ok) return true;
    }
    if (Gif_IsGif(data, size)) {
        uint32_t* decoded = Gif_Load(data, size, width, height);
        const bool ok = Take(decoded, *width, *height, pixels);
        MemoryManager_Free(decoded);
        if (ok) return true;
    }
    const uint32_t* decoded = Png_Load(data, size, width, height);
    const bool ok = Take(decoded, *width, *height, pixels);
    // Released only now, after Take has copied the pixels.
    Png_Free();
    return ok;
}

ImageLoadResult Image_LoadFile(const char* path, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    // Set before the path test, so a missing file also gives no pixels and -1, -1.
    pixels->clear();
    *width = *height = -1;
    if (path == nullptr) return IMAGE_MISSING;
    size_t size = 0;
    uint8_t* data = LoadSave_SaveFileExists(path) ? LoadSave_ReadSaveFile(path, &size)
                                                  : LoadSave_ReadBundleFile(path, &size);
    if (data == nullptr) return IMAGE_MISSING;
    const bool decoded = Image_Decode(data, size, pixels, width, height);
    MemoryManager_Free(data);
    return decoded ? IMAGE_LOADED : IMAGE_UNDECODABLE;
}
