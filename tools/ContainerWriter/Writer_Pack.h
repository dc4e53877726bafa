#pragma once
// Packs images into texture pages, tallest first, each into the free place
// lowest down and then leftmost on the first page that has one, two pixels
// apart, as many pages as needed; each page is cut down to the smallest power
// of two that holds what it got (so the last page is only as big as its rest).

#include <cstdint>
#include <string>
#include <vector>

#include "ContainerWriter/Writer_Image.h"

struct PackPlacement {
    int32_t page = -1;
    int32_t x = 0, y = 0;
};

struct PackResult {
    std::vector<WriterImage> pages;
    std::vector<PackPlacement> placements;  // one per input image, in input order
};

// `owners` names each image for the error of one that does not fit a page.
bool Writer_PackImages(const std::vector<const WriterImage*>& images, const std::vector<std::string>& owners,
                       int32_t pageSize, PackResult* out, std::string* error);
