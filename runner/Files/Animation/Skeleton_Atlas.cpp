// Atlas text as skeleton tools write it:
//
//   <blank line>
//   page.png
//   size: 64,64
//   format: RGBA8888
//   region_name
//     rotate: false
//     xy: 0, 0
//     size: 32, 32
//     orig: 32, 32
//     offset: 0, 0
//     index: -1
//
// A line without a colon names a page when it follows a blank line (or
// starts the text) and a region otherwise; "key: value" lines belong to the
// page or region named last. Unknown keys are skipped.

#include <cerrno>
#include <cstdlib>

#include "Files/Animation/Skeleton_Data.h"

namespace {

// ReadInts accepts up to four times this in either direction, so any number read from the text is
// within 65536 of zero and sums such as x + width stay far from int32 overflow.
constexpr int32_t kMaxPageSize = 16384;

// Read splits only at '\n', so the carriage return of a CRLF file is still on the line and has to
// go here. An all-blank string comes back empty, which Read takes as a blank line.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// "a, b" (or one value) as whole numbers; false for anything else.
bool ReadInts(const std::string& value, int32_t* out, int32_t count) {
    const char* p = value.c_str();
    for (int32_t i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t') ++p;
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so a stale value would make a good
        // number look bad.
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        if (end == p || errno != 0 || v < -kMaxPageSize * 4 || v > kMaxPageSize * 4) return false;
        // Stored before the rest is checked: "5, x" leaves 5 in out[0] and still returns false.
        // Callers therefore read into locals and copy to the page or region only on success.
        out[i] = static_cast<int32_t>(v);
        p = end;
        while (*p == ' ' || *p == '\t') ++p;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Rejects leftovers, so "1, 2, 3" fails when two values are wanted: parsing stops at the
    // second comma.
    return *p == '\0';
}

struct AtlasReader {
    SkeletonAtlas* atlas;
    std::string* error;
    int32_t line = 0;

    // The result is always false, so a caller can report and give up in one return statement.
    bool Fail(const std::string& why) {
        *error = "atlas line " + std::to_string(line) + ": " + why;
        return false;
    }

    bool PageKey(SkeletonAtlasPage* page, const std::string& key, const std::string& value) {
        if (key != "size") return true;
        int32_t size[2] = {};
        // Zero is refused as well as negative sizes, because FinishRegion divides by the page
        // size.
        if (!ReadInts(value, size, 2) || size[0] <= 0 || size[1] <= 0 || size[0] > kMaxPageSize ||
            size[1] > kMaxPageSize)
            return Fail("bad page size");
        page->width = size[0];
        page->height = size[1];
        return true;
    }

    // Positions and sizes may be zero but not negative; only offset may be negative. A key without
    // a branch here, such as index, falls through to true and changes nothing.
    bool RegionKey(SkeletonAtlasRegion* region, const std::string& key, const std::string& value) {
        int32_t v[2] = {};
        if (key == "rotate") {
            if (value != "true" && value != "false") return Fail("bad rotate value");
            region->rotate = value == "true";
        } else if (key == "xy") {
            if (!ReadInts(value, v, 2) || v[0] < 0 || v[1] < 0) return Fail("bad region position");
            region->x = v[0];
            region->y = v[1];
        } else if (key == "size") {
            if (!ReadInts(value, v, 2) || v[0] < 0 || v[1] < 0) return Fail("bad region size");
            region->width = v[0];
            region->height = v[1];
        } else if (key == "orig") {
            if (!ReadInts(value, v, 2) || v[0] < 0 || v[1] < 0) return Fail("bad region original size");
            region->originalWidth = v[0];
            region->originalHeight = v[1];
        } else if (key == "offset") {
            if (!ReadInts(value, v, 2)) return Fail("bad region offset");
            region->offsetX = v[0];
            region->offsetY = v[1];
        }
        return true;
    }
};

}  // namespace

// The region's rectangle must lie on its page; its uvs follow from it.
static bool FinishRegion(const SkeletonAtlas& atlas, SkeletonAtlasRegion* r, std::string* error) {
    const SkeletonAtlasPage& page = atlas.pages[static_cast<size_t>(r->page)];
    // width and height are stored unrotated, so a rotated region covers them swapped: 30 by 10
    // takes up 10 by 30 pixels of the page.
    const int32_t w = r->rotate ? r->height : r->width, h = r->rotate ? r->width : r->height;
    if (page.width <= 0 || page.height <= 0) {
        *error = "atlas page " + page.name + " has no size";
        return false;
    }
    // Touching the far edge is allowed: x 32 with width 32 fits a page 64 wide. The sum is made in
    // 64 bits so that it can't wrap.
    if (int64_t{r->x} + w > page.width || int64_t{r->y} + h > page.height) {
        *error = "atlas region " + r->name + " lies outside its page";
        return false;
    }
    // Only when both are zero, as with a region that had no orig line, does the packed size stand
    // in for the original one.
    if (r->originalWidth == 0 && r->originalHeight == 0) {
        r->originalWidth = r->width;
        r->originalHeight = r->height;
    }
    // On a 64 pixel wide page, x 16 and w 32 give u 0.25 and u2 0.75. The far edges use the
    // swapped w and h.
    r->u = static_cast<float>(r->x) / static_cast<float>(page.width);
    r->v = static_cast<float>(r->y) / static_cast<float>(page.height);
    r->u2 = static_cast<float>(r->x + w) / static_cast<float>(page.width);
    r->v2 = static_cast<float>(r->y + h) / static_cast<float>(page.height);
    return true;
}

// Walks the text once, with pageNext and inRegion deciding what each line means. No uvs are set
// here; SkeletonAtlas_Finish does that once page sizes are final. On failure out keeps whatever
// was read before the bad line.
bool SkeletonAtlas_Read(const char* text, uint64_t length, SkeletonAtlas* out, std::string* error) {
    *out = SkeletonAtlas{};
    AtlasReader reader{out, error};
    bool pageNext = true;   // the next name line starts a page
    bool inRegion = false;  // key lines belong to the last region
    uint64_t at = 0;
    while (at < length) {
        uint64_t end = at;
        while (end < length && text[end] != '\n') ++end;
        const std::string raw(text + at, end - at);
        // Steps over the newline. A last line without one leaves at past length, which ends the
        // loop.
        at = end + 1;
        ++reader.line;
        if (raw.find('\0') != std::string::npos) return reader.Fail("holds a NUL byte");
        const std::string line = Trim(raw);
        if (line.empty()) {
            pageNext = true;
            inRegion = false;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (pageNext) {
                out->pages.push_back(SkeletonAtlasPage{line});
                pageNext = false;
                inRegion = false;
            } else {
                if (out->pages.empty()) return reader.Fail("region before any page");
                SkeletonAtlasRegion region;
                region.name = line;
                // An index rather than a pointer, since pages may move as the vector grows.
                region.page = static_cast<int32_t>(out->pages.size()) - 1;
                out->regions.push_back(region);
                inRegion = true;
            }
            continue;
        }
        if (out->pages.empty()) return reader.Fail("value before any page");
        const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        // A key line straight after a blank line goes to the last page, and the next name is then
        // a region.
        pageNext = false;
        const bool ok = inRegion ? reader.RegionKey(&out->regions.back(), key, value)
                                 : reader.PageKey(&out->pages.back(), key, value);
        if (!ok) return false;
    }
    if (out->pages.empty()) {
        *error = "atlas has no page";
        return false;
    }
    return true;
}

// Stops at the first bad region, so those before it already have their uvs. An atlas without
// regions passes.
bool SkeletonAtlas_Finish(SkeletonAtlas* atlas, std::string* error) {
    for (SkeletonAtlasRegion& r : atlas->regions)
        if (!FinishRegion(*atlas, &r, error)) return false;
    return true;
}

// The pointer is into atlas.regions and dies when that vector grows or the atlas goes.
const SkeletonAtlasRegion* SkeletonAtlas_FindRegion(const SkeletonAtlas& atlas, const std::string& name) {
    for (const SkeletonAtlasRegion& r : atlas.regions)
        if (r.name == name) return &r;
    return nullptr;
}
