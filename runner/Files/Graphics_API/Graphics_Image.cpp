#include "Files/Graphics_API/Graphics_Image.h"

#include "Files/Graphics_API/Graphics_Png.h"
#include "Files/Graphics_API/JPEG_Main.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"

bool Image_Decode(const uint8_t* data, size_t size, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    if (Jpeg_IsJpeg(data, size) && Jpeg_Decode(data, size, pixels, width, height)) return true;
    if (Gif_IsGif(data, size) && Gif_Decode(data, size, pixels, width, height)) return true;
    return Png_Decode(data, size, pixels, width, height);
}

ImageLoadResult Image_LoadFile(const char* path, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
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
