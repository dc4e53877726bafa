#pragma once
// JPEG and GIF images in memory decoded to the device's pixels, as the PNG
// decoder does (Graphics_Png.h): 32-bit 0xAARRGGBB words, rows top-down
// without gaps, width and height returned through out-parameters. A failure
// empties the pixels and gives -1, -1; corrupt data never ends the process.
// Images larger than kPngMaxSide on a side are refused before any pixel
// memory is taken. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

// Whether the data begin as a JPEG (FF D8 FF) or a GIF ("GIF8") file does.
bool Jpeg_IsJpeg(const uint8_t* data, size_t size);
bool Gif_IsGif(const uint8_t* data, size_t size);

// Grey images become opaque grey, colour images opaque RGB; four-component
// (CMYK) images are taken as they come: alpha c3, red c0, green c1, blue c2.
// Data the library rejects log "ReadJPEG :: <the library's message>".
bool Jpeg_Decode(const uint8_t* data, size_t size, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);

// Only the first image counts. The picture is the logical screen: the first
// image's raster is placed at its position (clipped to the screen) and the
// rest stays transparent black. Colours come from the image's own colour map,
// else the global one (no colour map: failure); the index that the image's
// graphics-control extension marks transparent keeps its colour with alpha 0,
// and an index outside the map is transparent black. Failures log
// "ReadGIF :: <giflib's message>".
bool Gif_Decode(const uint8_t* data, size_t size, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);
