#pragma once
// JPEG and GIF images in memory decoded to the device's pixels, as the PNG
// decoder does (Graphics_Png.h): 32-bit 0xAARRGGBB words, rows top-down
// without gaps, width and height returned through out-parameters. Each load
// gives a new memory-manager buffer that the caller frees, or null with -1,
// -1; corrupt or cut data never end the process and never come back as
// filler. Sizes the data or its load budget cannot hold are refused before
// any pixel memory is taken (Graphics_ImageLimits.h). Main thread only.

#include <cstddef>
#include <cstdint>

// Whether the data begin as a JPEG (FF D8 FF) or a GIF ("GIF8") file does.
bool Jpeg_IsJpeg(const uint8_t* data, size_t size);
bool Gif_IsGif(const uint8_t* data, size_t size);

// Grey images become opaque grey, colour images opaque RGB; four-component
// (CMYK) images are taken as they come: alpha c3, red c0, green c1, blue c2.
// Data the library rejects, or that end before the image does, log
// "ReadJPEG :: <the library's message>".
uint32_t* Jpeg_Load(const uint8_t* data, size_t size, int32_t* width, int32_t* height);

// Only the first image counts. The picture is the logical screen: the first
// image's raster is placed at its position (clipped to the screen) and the
// rest stays transparent black. Colours come from the image's own colour map,
// else the global one (no colour map: failure); the index that the image's
// graphics-control extension marks transparent keeps its colour with alpha 0,
// and an index outside the map is transparent black. Failures, data that end
// inside the image among them, log "ReadGIF :: <giflib's message>".
uint32_t* Gif_Load(const uint8_t* data, size_t size, int32_t* width, int32_t* height);
