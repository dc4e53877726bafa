// Assets: sprite frames (trimmed to their opaque pixels, with bounding boxes
// and collision masks), backgrounds, font glyph sheets, sounds and shader
// sources, read and checked; then every image packed onto texture pages.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "ContainerWriter/Writer_Model.h"
#include "ContainerWriter/Writer_Skeleton.h"
#include "ContainerWriter/Writer_Vector.h"

namespace {

// Replaces whatever out held with the file's bytes. False means the file could not be opened; an
// empty file succeeds with no bytes, so callers that need content must check for it, as LoadSound
// does with its size tests.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Returns the image's index in pageImages. Sprites, backgrounds and fonts keep that index, so
// entries must not be removed or reordered afterwards. tx and ty say where the image sits inside
// its full frame of fullW by fullH.
int32_t AddPageImage(WriterGame* g, WriterImage image, int32_t tx, int32_t ty, int32_t fullW, int32_t fullH,
                     const std::string& owner) {
    g->pageImages.push_back(PageImage{std::move(image), tx, ty, fullW, fullH, owner});
    return static_cast<int32_t>(g->pageImages.size() - 1);
}

// One bit per pixel, the leftmost pixel in the highest bit, each row padded to whole bytes. With w
// = 10 a row takes (10 + 7) / 8 = 2 bytes, and the pixel at x = 9 sets 0x80 >> 1 = 0x40 in the
// second.
std::vector<uint8_t> PackMask(const std::vector<uint8_t>& solid, int32_t w, int32_t h) {
    const int32_t rowBytes = (w + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (solid[static_cast<size_t>(y) * w + x]) bits[static_cast<size_t>(y) * rowBytes + x / 8] |= 0x80 >> (x % 8);
    return bits;
}

bool LoadSprite(const ManifestSprite& s, WriterGame* g, LoadedSprite* out, std::string* error) {
    const std::string owner = "sprite " + s.name;
    // Kinds 2 and 1 leave before the frame check, so they may have an empty frame list here.
    if (s.kind == 2) return Writer_LoadSkeleton(s, out, error);
    if (s.kind == 1) return Writer_LoadVector(s, out, error);
    if (s.frames.empty()) {
        *error = owner + ": a sprite needs at least one frame";
        return false;
    }
    std::vector<WriterImage> frames(s.frames.size());
    for (size_t i = 0; i < s.frames.size(); ++i) {
        std::string why;
        if (!Png_ReadFile(s.frames[i], &frames[i], &why)) {
            *error = owner + ": frame " + std::to_string(i) + ": " + why;
            return false;
        }
        // The box, trim and mask code below takes its size from frame 0 and uses it for the other
        // frames too, so a frame of another size has to stop here.
        if (i > 0 && (frames[i].width != frames[0].width || frames[i].height != frames[0].height)) {
            *error = owner + ": frame " + std::to_string(i) + " (" + s.frames[i] + ") is not the size of frame 0";
            return false;
        }
    }
    const int32_t w = frames[0].width, h = frames[0].height;
    out->width = w;
    out->height = h;

    // Bounding box: manual as given; the whole frame in full mode or for an
    // opaque sprite; otherwise the union of the frames' opaque pixels.
    if (s.bboxMode == 2) {
        out->bbox = s.bbox;
    } else if (s.bboxMode == 1 || !s.transparent) {
        // Box edges are inclusive: a frame 32 pixels wide has its right edge at 31.
        out->bbox = {0, 0, w - 1, h - 1};
    } else {
        // Starts inside out, so that the first opaque frame sets all four edges through min and
        // max. In a 16 by 16 sprite {15, 15, 0, 0} joined with a frame opaque from (4, 2) to (9,
        // 12) becomes {4, 2, 9, 12}. With no opaque pixel in any frame it stays as set here.
        out->bbox = {w - 1, h - 1, 0, 0};
        for (const WriterImage& frame : frames) {
            PixelBox box;
            if (!WriterImage_OpaqueBounds(frame, &box)) continue;
            out->bbox = {std::min(out->bbox[0], box.left), std::min(out->bbox[1], box.top),
                         std::max(out->bbox[2], box.right), std::max(out->bbox[3], box.bottom)};
        }
    }

    // Frames go on the pages trimmed to their opaque pixels.
    for (size_t i = 0; i < frames.size(); ++i) {
        PixelBox box;
        // A fully transparent frame still puts one pixel on a page, so frameImages keeps one entry
        // per frame and its indices match the frame numbers.
        if (!WriterImage_OpaqueBounds(frames[i], &box)) box = PixelBox{0, 0, 0, 0};
        // The edges are inclusive, hence the + 1: left 4 and right 9 make 6 columns.
        WriterImage trimmed = WriterImage_Make(box.right - box.left + 1, box.bottom - box.top + 1);
        WriterImage_Blit(frames[i], box.left, box.top, trimmed.width, trimmed.height, &trimmed, 0, 0);
        out->frameImages.push_back(AddPageImage(g, std::move(trimmed), box.left, box.top, w, h,
                                                owner + " frame " + std::to_string(i)));
    }

    MaskMode mode = s.masks;
    // Auto is settled by the precise flag. None matches neither branch below and leaves the mask
    // list empty.
    if (mode == MaskMode::Auto) mode = s.precise ? MaskMode::PerFrame : MaskMode::None;
    // Sets pixels but never clears them, so calling it for several frames on one buffer gives
    // their union. Any alpha above zero counts as solid.
    const auto solidOf = [&](const WriterImage& frame, std::vector<uint8_t>* solid) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (frame.Alpha(x, y) != 0) (*solid)[static_cast<size_t>(y) * w + x] = 1;
    };
    if (mode == MaskMode::PerFrame) {
        for (const WriterImage& frame : frames) {
            // Masks cover the full frame, not the trimmed image, so their coordinates are those of
            // the sprite.
            std::vector<uint8_t> solid(static_cast<size_t>(w) * h, 0);
            solidOf(frame, &solid);
            out->masks.push_back(PackMask(solid, w, h));
        }
    } else if (mode == MaskMode::Single) {
        // One buffer for all frames: a pixel is solid when it is opaque in at least one of them.
        std::vector<uint8_t> solid(static_cast<size_t>(w) * h, 0);
        for (const WriterImage& frame : frames) solidOf(frame, &solid);
        out->masks.push_back(PackMask(solid, w, h));
    }
    return true;
}

// The kind of sound is told by the file's first bytes, not by its extension. The stored type
// follows from that too, so an Ogg file named .wav is stored as .ogg.
bool LoadSound(const ManifestSound& s, const std::map<std::string, int32_t>& groups, LoadedSound* out,
               std::string* error) {
    const std::string owner = "sound " + s.name;
    if (!ReadFile(s.file, &out->bytes)) {
        *error = owner + ": cannot read " + s.file;
        return false;
    }
    const std::vector<uint8_t>& b = out->bytes;
    // The size test must come first, as the comparisons read up to byte 12. A RIFF file names its
    // form at byte 8, after the tag and a four-byte length.
    if (b.size() >= 12 && std::equal(b.begin(), b.begin() + 4, "RIFF") && std::equal(b.begin() + 8, b.begin() + 12, "WAVE")) {
        out->flags = 101;
        out->type = ".wav";
    } else if (b.size() >= 4 && std::equal(b.begin(), b.begin() + 4, "OggS")) {
        // decodeOnLoad matters for Ogg files alone; a WAV gets the same flags either way.
        out->flags = s.decodeOnLoad ? 103 : 102;
        out->type = ".ogg";
    } else {
        *error = owner + ": " + s.file + " is neither a WAV nor an Ogg Vorbis file";
        return false;
    }
    if (s.group.empty()) {
        // Group 0 is also the number of the first group in the manifest's list, so a sound without
        // a group shares it.
        out->group = 0;
    } else {
        const auto found = groups.find(s.group);
        if (found == groups.end()) {
            *error = owner + ": there is no audio group named " + s.group;
            return false;
        }
        out->group = found->second;
    }
    return true;
}

}  // namespace

// Needs g->m to be set. Stops at the first failure with the message filled in and g partly loaded.
// Packing has to come last, since it works on the images that the sprite, background and font
// steps have collected.
bool Writer_LoadAssets(WriterGame* g, std::string* error) {
    const Manifest& m = *g->m;
    g->sprites.resize(m.sprites.size());
    for (size_t i = 0; i < m.sprites.size(); ++i)
        if (!LoadSprite(m.sprites[i], g, &g->sprites[i], error)) return false;

    for (const ManifestBackground& b : m.backgrounds) {
        WriterImage image;
        std::string why;
        if (!Png_ReadFile(b.image, &image, &why)) {
            *error = "background " + b.name + ": " + why;
            return false;
        }
        // The size is copied out before the call, because the image is moved into an argument
        // there and the order in which arguments are evaluated is not fixed.
        const int32_t w = image.width, h = image.height;
        g->backgroundImages.push_back(AddPageImage(g, std::move(image), 0, 0, w, h, "background " + b.name));
    }

    g->fonts.resize(m.fonts.size());
    for (size_t i = 0; i < m.fonts.size(); ++i) {
        if (!Writer_RenderFont(m.fonts[i], &g->fonts[i], error)) return false;
        const WriterImage& sheet = g->fonts[i].sheet;
        // The sheet is copied, not moved, so the font keeps its own beside the one in pageImages.
        g->fontImages.push_back(
            AddPageImage(g, sheet, 0, 0, sheet.width, sheet.height, "font " + m.fonts[i].name));
    }

    std::map<std::string, int32_t> groups;
    for (size_t i = 0; i < m.audioGroups.size(); ++i) {
        if (!Writer_IsIdentifier(m.audioGroups[i])) {
            *error = "audio group \"" + m.audioGroups[i] + "\": a group name must be an identifier";
            return false;
        }
        // emplace leaves the map alone and returns false for a name it already holds, which is how
        // a duplicate shows.
        if (!groups.emplace(m.audioGroups[i], static_cast<int32_t>(i)).second) {
            *error = "audio group " + m.audioGroups[i] + ": the name is used twice";
            return false;
        }
    }
    g->sounds.resize(m.sounds.size());
    std::map<int32_t, int32_t> perGroup;
    for (size_t i = 0; i < m.sounds.size(); ++i) {
        if (!LoadSound(m.sounds[i], groups, &g->sounds[i], error)) return false;
        // Numbers the sounds within their group, in manifest order; a new group's counter starts
        // at 0. Sounds in groups 0, 1, 0, 0 get 0, 0, 1, 2.
        g->sounds[i].audoIndex = perGroup[g->sounds[i].group]++;
    }

    for (const ManifestShader& s : m.shaders) {
        std::array<std::string, 6> texts;
        for (size_t k = 0; k < 6; ++k) {
            // A source that is not given leaves an empty text in its slot, so the other texts keep
            // their positions.
            if (s.sources[k].empty()) continue;
            std::vector<uint8_t> bytes;
            if (!ReadFile(s.sources[k], &bytes)) {
                *error = "shader " + s.name + ": cannot read " + s.sources[k];
                return false;
            }
            texts[k].assign(bytes.begin(), bytes.end());
        }
        g->shaderSources.push_back(texts);
    }

    // These pointers reach into g->pageImages. Nothing may be added to it until packing is done,
    // as growth could move the images.
    std::vector<const WriterImage*> images;
    std::vector<std::string> owners;
    for (const PageImage& p : g->pageImages) {
        images.push_back(&p.image);
        owners.push_back(p.owner);
    }
    if (!Writer_PackImages(images, owners, m.texturePageSize, &g->packed, error)) return false;
    for (const WriterImage& page : g->packed.pages) {
        // The PNG is encoded straight into its new slot, so pagePngs[i] belongs to
        // packed.pages[i].
        g->pagePngs.emplace_back();
        if (!Png_Encode(page, &g->pagePngs.back(), error)) return false;
    }
    return true;
}

