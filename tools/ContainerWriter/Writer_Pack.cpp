#include "ContainerWriter/Writer_Pack.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int32_t kGap = 2;

struct Shelf {
    int32_t y, height, used;
};

struct PageState {
    std::vector<Shelf> shelves;
    int32_t usedWidth = 0, usedHeight = 0;
};

int32_t PowerOfTwoAtLeast(int32_t n) {
    int32_t p = 1;
    while (p < n) p *= 2;
    return p;
}

// Room for w x h on a shelf of the page, or on a new shelf below the others.
bool Place(PageState* page, int32_t pageSize, int32_t w, int32_t h, PackPlacement* at) {
    for (Shelf& shelf : page->shelves)
        if (h <= shelf.height && shelf.used + w <= pageSize) {
            at->x = shelf.used;
            at->y = shelf.y;
            shelf.used += w + kGap;
            return true;
        }
    const int32_t top = page->shelves.empty() ? 0 : page->shelves.back().y + page->shelves.back().height + kGap;
    if (top + h > pageSize || w > pageSize) return false;
    page->shelves.push_back(Shelf{top, h, w + kGap});
    at->x = 0;
    at->y = top;
    return true;
}

}  // namespace

bool Writer_PackImages(const std::vector<const WriterImage*>& images, const std::vector<std::string>& owners,
                       int32_t pageSize, PackResult* out, std::string* error) {
    out->pages.clear();
    out->placements.assign(images.size(), PackPlacement{});
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (images[a]->height != images[b]->height) return images[a]->height > images[b]->height;
        return images[a]->width > images[b]->width;
    });

    std::vector<PageState> pages;
    for (size_t index : order) {
        const WriterImage& image = *images[index];
        if (image.width > pageSize || image.height > pageSize) {
            *error = owners[index] + ": image of " + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + " does not fit a texture page of " + std::to_string(pageSize);
            return false;
        }
        PackPlacement& at = out->placements[index];
        for (size_t p = 0; p < pages.size() && at.page < 0; ++p)
            if (Place(&pages[p], pageSize, image.width, image.height, &at)) at.page = static_cast<int32_t>(p);
        if (at.page < 0) {
            pages.emplace_back();
            Place(&pages.back(), pageSize, image.width, image.height, &at);
            at.page = static_cast<int32_t>(pages.size() - 1);
        }
        PageState& page = pages[at.page];
        page.usedWidth = std::max(page.usedWidth, at.x + image.width);
        page.usedHeight = std::max(page.usedHeight, at.y + image.height);
    }

    for (const PageState& page : pages)
        out->pages.push_back(WriterImage_Make(PowerOfTwoAtLeast(std::max(page.usedWidth, 1)),
                                              PowerOfTwoAtLeast(std::max(page.usedHeight, 1))));
    for (size_t i = 0; i < images.size(); ++i) {
        const PackPlacement& at = out->placements[i];
        WriterImage_Blit(*images[i], 0, 0, images[i]->width, images[i]->height, &out->pages[at.page], at.x, at.y);
    }
    return true;
}
