#pragma once
// Texture page images decoded ahead of their textures, on worker threads,
// while the main thread makes the window and the device: the start no longer
// waits for every page to be decoded one after the other.
//
// The main thread starts the decoding with the pages' data (PNG images; other
// data are left to the texture maker) and takes each page's pixels when it
// makes the page's texture, waiting for that page alone if it is not done. A
// page whose decoding failed is taken as none: the texture maker decodes it
// again itself, which logs the failure where a failure has always been
// logged. Nothing here logs, so the log reads as it did. Pages beyond the
// load budget given are not decoded ahead (the loader refuses them first).
//
// Start, Take and Finish are for the main thread; the workers touch only
// their own pages.

#include <cstddef>
#include <cstdint>
#include <vector>

struct PageDecodeSource {
    const uint8_t* data;
    size_t size;  // bytes from data to the end of the container
};

// Starts the workers (ending any earlier decoding first). `budget`: the
// bytes of decoded pixels that may be made ahead in all.
void PageDecode_Start(const std::vector<PageDecodeSource>& pages, uint64_t budget);
// The pixels decoded ahead for the page at `data` (a memory-manager block
// the caller frees, width x height 0xAARRGGBB), or null when there are none:
// the page was not started here, failed, or was taken already.
uint32_t* PageDecode_Take(const uint8_t* data, int32_t* width, int32_t* height);
// Waits for the workers and frees the pixels nobody took. Nothing when
// nothing was started.
void PageDecode_Finish();
// How many pages the last Start decodes ahead (for tests).
size_t PageDecode_Count();
