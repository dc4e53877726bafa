/*
 * Sorts the images from tall to low and gives each one a spot on the first page with room, opening
 * another page when none has. A page tracks its empty space as a list of boxes, and every
 * placement cuts that list down before the next image is tried. Pixels are copied only in a last
 * pass, because a page's final size is known once its last image has a place. An image too big for
 * a page fails the call before any page image is made.
 */
#include "ContainerWriter/Writer_Pack.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int32_t kGap = 2;

struct Box {
    int32_t x, y, w, h;
};

// Shared edges count as inside, so two equal boxes each lie inside the other; Take needs its
// tie-break for that case.
bool Inside(const Box& a, const Box& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

// A page's free space as the largest empty boxes, which may overlap one
// another. Each image takes its size and the gap after it, so the page's box
// has one gap more than the page: an image may end at the page's edge.
struct PageState {
    std::vector<Box> free;
    int32_t usedWidth = 0, usedHeight = 0;

    // With a page size of 1024 the box is 1026 wide, so an image 1024 wide plus its gap of 2 just
    // fits.
    explicit PageState(int32_t pageSize) : free{Box{0, 0, pageSize + kGap, pageSize + kGap}} {}

    // The free place lowest down, then leftmost, that takes w x h.
    bool Place(int32_t w, int32_t h, PackPlacement* at) {
        const Box* best = nullptr;
        for (const Box& box : free)
            if (w + kGap <= box.w && h + kGap <= box.h &&
                (best == nullptr || box.y < best->y || (box.y == best->y && box.x < best->x)))
                best = &box;
        if (best == nullptr) return false;
        // The position is copied out before Take runs, because best points into free and Take
        // empties that list.
        at->x = best->x;
        at->y = best->y;
        Take(Box{at->x, at->y, w + kGap, h + kGap});
        return true;
    }

    // Every free box the taken one cuts is split into what is left of it on
    // each side; boxes inside others go.
    void Take(const Box& taken) {
        std::vector<Box> pieces;
        for (const Box& box : free) {
            if (taken.x >= box.x + box.w || taken.x + taken.w <= box.x || taken.y >= box.y + box.h ||
                taken.y + taken.h <= box.y) {
                pieces.push_back(box);
                continue;
            }
            // The pieces may overlap, each running the full height or width of the old box. Taking
            // 102 x 52 at the corner of a 1026 x 1026 box leaves {102, 0, 924, 1026} on the right
            // and {0, 52, 1026, 974} below.
            if (taken.x > box.x) pieces.push_back(Box{box.x, box.y, taken.x - box.x, box.h});
            if (taken.x + taken.w < box.x + box.w)
                pieces.push_back(Box{taken.x + taken.w, box.y, box.x + box.w - taken.x - taken.w, box.h});
            if (taken.y > box.y) pieces.push_back(Box{box.x, box.y, box.w, taken.y - box.y});
            if (taken.y + taken.h < box.y + box.h)
                pieces.push_back(Box{box.x, taken.y + taken.h, box.w, box.y + box.h - taken.y - taken.h});
        }
        free.clear();
        for (size_t i = 0; i < pieces.size(); ++i) {
            bool contained = false;
            // Of several equal pieces only the first stays: a later one is dropped because j < i,
            // while the first is not dropped on account of its copies.
            for (size_t j = 0; j < pieces.size() && !contained; ++j)
                contained = j != i && Inside(pieces[i], pieces[j]) && (!Inside(pieces[j], pieces[i]) || j < i);
            if (!contained) free.push_back(pieces[i]);
        }
    }
};

int32_t PowerOfTwoAtLeast(int32_t n) {
    // 600 gives 1024, an exact power stays as it is, and 0 or 1 gives 1.
    int32_t p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

bool Writer_PackImages(const std::vector<const WriterImage*>& images, const std::vector<std::string>& owners,
                       int32_t pageSize, PackResult* out, std::string* error) {
    out->pages.clear();
    out->placements.assign(images.size(), PackPlacement{});
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorting indices leaves the input order alone, and the stable sort keeps images of equal size
    // in that order.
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
            if (pages[p].Place(image.width, image.height, &at)) at.page = static_cast<int32_t>(p);
        if (at.page < 0) {
            pages.emplace_back(pageSize);
            // The result needs no check: the size test above ensures that the image and its gap
            // fit an empty page.
            pages.back().Place(image.width, image.height, &at);
            at.page = static_cast<int32_t>(pages.size() - 1);
        }
        PageState& page = pages[at.page];
        // The gap is left out here, so it cannot push a page up to the next power of two.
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
