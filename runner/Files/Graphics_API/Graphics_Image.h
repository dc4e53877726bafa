#pragma once
// Image files and image data of any kind the runner reads (JPEG, GIF, PNG)
// decoded to 32-bit 0xAARRGGBB pixels, for sprites and backgrounds made at
// run time. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

// "RAW " texture data: the tag, width, height and kind as little-endian 32-bit
// words, then the pixels (kind 0: 4 bytes each, kind 1: 2 bytes each).
constexpr uint32_t kRawTag = 0x20574152u;  // "RAW "
constexpr size_t kRawHeaderSize = 16;

// The size of the picture that texture page data ("RAW " or PNG) declare,
// read from the header alone; false for anything else or a header that
// cannot be read.
bool Image_DeclaredSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height);

enum ImageLoadResult {
    IMAGE_LOADED,
    IMAGE_MISSING,      // in neither the save area nor the game's folder
    IMAGE_UNDECODABLE,  // read, but no decoder took it
};

// The kind is told by the first bytes: FF D8 FF is tried as JPEG, "GIF8" as
// GIF, and whatever did not decode so is tried as PNG. False (pixels emptied,
// -1, -1) when nothing decoded it; the decoders log why.
bool Image_Decode(const uint8_t* data, size_t size, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);

// A file a script names, read whole from the save area when it is there,
// else from the game's folder, then decoded.
ImageLoadResult Image_LoadFile(const char* path, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);
