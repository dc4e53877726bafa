// Vector data in a sprite: what a read gives the sprite (size, bounding box,
// origin, masks, frame count), ".vxs" files, and the release of the data.

#include "Files/Sprite/Sprite_Vector.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Files/Code/Code_Numbers.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// The largest side of a palette or raw bitmap item.
constexpr int32_t kMaxImageSide = 16384;


// The caller must know the exact inflated size. uncompress fails when the output would be longer
// than the buffer, and the comparison at the end refuses a shorter one.
bool Inflate(const uint8_t* data, uint64_t length, uint64_t expected, std::vector<uint8_t>* out) {
    out->assign(expected, 0);
    uLongf got = static_cast<uLongf>(expected);
    if (uncompress(out->data(), &got, data, static_cast<uLong>(length)) != Z_OK) return false;
    return got == expected;
}

// The item's pixels (0xAARRGGBB); false when the image is bad.
bool DecodeBitmap(int32_t kind, int32_t width, int32_t height, const uint8_t* data, uint64_t dataLength,
                  const uint8_t* alpha, uint64_t alphaLength, const uint8_t* palette, uint64_t paletteLength,
                  const std::vector<uint8_t>& shared, std::vector<uint32_t>* pixels, int32_t* w, int32_t* h) {
    *w = width;
    *h = height;
    switch (kind) {
        case 0: {
            // The decoder takes one contiguous buffer, so the shared tables and the item's bytes
            // are joined in a copy. The shared tables stay unchanged for the other items.
            std::vector<uint8_t> joined(shared);
            joined.insert(joined.end(), data, data + dataLength);
            return Image_Decode(joined.data(), joined.size(), pixels, w, h);
        }
        case 1:
        case 3:
        case 4: return Image_Decode(data, dataLength, pixels, w, h);
        case 2: {
            if (!Image_Decode(data, dataLength, pixels, w, h)) return false;
            std::vector<uint8_t> plane;
            // The plane must hold one byte for each decoded pixel. The decoded image sets that
            // number, not the width and height stored in the item.
            if (!Inflate(alpha, alphaLength, pixels->size(), &plane)) return false;
            for (size_t i = 0; i < pixels->size(); ++i)
                (*pixels)[i] = ((*pixels)[i] & 0x00FFFFFFu) | static_cast<uint32_t>(plane[i]) << 24;
            return true;
        }
        case 5:
        case 8: {
            if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
            // Rows of indices are padded to a multiple of 4 bytes: a width of 5 gives (5 + 3) & ~3
            // = 8, so row 1 starts at byte 8.
            const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
            if (stride * static_cast<uint64_t>(height) > dataLength) return false;
            // Only whole 4-byte entries count. A palette of 12 bytes has 3 entries, so index 3 is
            // refused before the palette is read.
            const uint64_t entries = paletteLength / 4;
            pixels->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t index = data[static_cast<uint64_t>(y) * stride + static_cast<uint64_t>(x)];
                    if (index >= entries) return false;
                    const uint8_t* e = palette + index * 4;
                    (*pixels)[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                        uint32_t{e[3]} << 24 | uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | e[2];
                }
            return true;
        }
        case 6:
        case 7:
        case 9: {
            // The side limit comes first, so the 64-bit products below cannot overflow and the
            // buffer is not sized from an unchecked number.
            if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
            const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
            if (count * 4 > dataLength) return false;
            pixels->resize(count);
            for (uint64_t i = 0; i < count; ++i) {
                const uint8_t* p = data + i * 4;
                (*pixels)[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
            }
            return true;
        }
        default: return false;
    }
}


// Returns the new texture slot, or -1 when there are no pixels or a bitmap or texture cannot be
// made. The bitmap is only a step on the way and is freed here whether or not the slot was made.
int32_t TextureFromPixels(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    if (pixels.empty()) return -1;
    CBitmap32* bitmap = SpriteBitmap_Create(width, height, pixels.data());
    if (bitmap == nullptr) return -1;
    const int32_t slot = SpriteTexture_Create(bitmap);
    SpriteBitmap_Free(bitmap);
    return slot;
}

float CornerDistance(float x, float y) { return std::sqrt(x * x + y * y); }

// The sprite's fields from data that was read; the sprite holds it from now on.
void Apply(CSprite* sprite, VectorData* data, int32_t originX, int32_t originY) {
    // A sprite from a file has no record of its own, so its flags, box and origin are all set
    // below. A container sprite keeps its own unless it is precise.
    const bool fromFile = !sprite->m_VectorFromContainer;
    const SpriteBoundsF& b = data->frames.bounds;
    sprite->m_pVectorData = data;
    sprite->m_Kind = SPRITE_KIND_VECTOR;
    const bool hasMasks = !data->masks.empty();
    if (hasMasks) {
        sprite->m_Width = data->maskWidth;
        sprite->m_Height = data->maskHeight;
    } else {
        // Without masks the size is the right and bottom bound, not the distance between the
        // bounds: a shape from x 10 to x 50 gives a width of 50.
        sprite->m_Width = Number_TruncateToInt32(b.right);
        sprite->m_Height = Number_TruncateToInt32(b.bottom);
    }
    if (fromFile) {
        sprite->m_Precise = hasMasks;
        sprite->m_BBoxMode = SPRITE_BBOX_AUTOMATIC;
        sprite->m_Preload = true;
    }
    // m_Precise is the container record's value here, because the block above changes it only for
    // files.
    if (fromFile || sprite->m_Precise) {
        sprite->m_BBoxLeft = Number_TruncateToInt32(b.left);
        sprite->m_BBoxRight = Number_TruncateToInt32(b.right);
        sprite->m_BBoxTop = Number_TruncateToInt32(b.top);
        sprite->m_BBoxBottom = Number_TruncateToInt32(b.bottom);
        sprite->m_OriginX = originX;
        sprite->m_OriginY = originY;
    }
    sprite->m_FrameCount = data->frames.frameCount;
    sprite->m_Transparent = true;

    const float ox = static_cast<float>(sprite->m_OriginX), oy = static_cast<float>(sprite->m_OriginY);
    const float left = static_cast<float>(sprite->m_BBoxLeft), right = static_cast<float>(sprite->m_BBoxRight);
    const float top = static_cast<float>(sprite->m_BBoxTop), bottom = static_cast<float>(sprite->m_BBoxBottom);
    // The radius reaches from the origin to the farthest corner of the box, using whichever box
    // and origin the sprite ended up with. For a box from (0, 0) to (30, 40) and origin (0, 0) it
    // is 50.
    const float radius = std::max({CornerDistance(right - ox, top - oy), CornerDistance(left - ox, bottom - oy),
                                   CornerDistance(right - ox, bottom - oy), CornerDistance(left - ox, top - oy)});
    sprite->m_BoundingRadius = Number_TruncateToInt32(radius);

    if (hasMasks) {
        // The pointers refer to the mask bytes inside m_pVectorData, with each length at the same
        // position in counts. The call comes last, once the sprite's size and frame count are set.
        std::vector<const uint8_t*> runs;
        std::vector<int32_t> counts;
        for (const std::vector<uint8_t>& mask : data->masks) {
            runs.push_back(mask.data());
            counts.push_back(static_cast<int32_t>(mask.size()));
        }
        sprite->LoadRunLengthMasks(runs.data(), counts.data(), static_cast<int32_t>(runs.size()));
    }
}

}  // namespace

bool SpriteVector_DecodeBitmap(const VectorItem& item, const std::vector<uint8_t>& sharedTables,
                               std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    const uint8_t* alpha = item.alphaData.data();
    const uint8_t* palette = item.paletteData.data();
    const bool decoded = DecodeBitmap(item.imageKind, item.width, item.height, item.imageData.data(),
                                      item.imageData.size(), alpha, item.alphaData.size(), palette,
                                      item.paletteData.size(), sharedTables, pixels, width, height);
    // Some image kinds replace the stored size with the decoded one, so the final size is checked
    // against the pixel count. Callers can then index width x height pixels without a further
    // check.
    return decoded && *width > 0 && *height > 0 &&
           pixels->size() == static_cast<size_t>(*width) * static_cast<size_t>(*height);
}

// Fills and items that already have a slot are skipped. The reader leaves each slot at -1, so
// freshly read data gets all its textures here.
void SpriteVector_MakeTextures(VectorData* data) {
    for (VectorItem& item : data->items) {
        if (item.kind == VECTOR_ITEM_BITMAP && item.textureSlot < 0) {
            std::vector<uint32_t> pixels;
            int32_t w = 0, h = 0;
            if (SpriteVector_DecodeBitmap(item, data->sharedTables, &pixels, &w, &h)) {
                // The decoded size replaces the stored one, so the item describes the texture that
                // was really made.
                item.width = w;
                item.height = h;
                item.textureSlot = TextureFromPixels(pixels, w, h);
            } else {
                TraceConsole->Output("Vector sprite bitmap %d has image data that does not decode\n", item.id);
            }
            // From here on the texture is the only form of the image: once
            // SpriteVector_FreeTextures has released it, this data cannot make it again.
            item.imageData = {};
            item.alphaData = {};
            item.paletteData = {};
        }
        for (VectorSubShape& sub : item.subShapes)
            for (VectorFill& fill : sub.fills) {
                if (fill.kind != VECTOR_FILL_GRADIENT || fill.textureSlot >= 0) continue;
                int32_t w = 0, h = 0;
                const std::vector<uint32_t> pixels = SpriteVector_GradientPixels(fill, &w, &h);
                fill.textureSlot = TextureFromPixels(pixels, w, h);
            }
    }
    // The shared tables can go only after the loop, since a later bitmap item may still need them.
    data->sharedTables = {};
}

// Each slot is set back to -1 once released, so a second call does not free a slot that may by
// then belong to something else.
void SpriteVector_FreeTextures(VectorData* data) {
    for (VectorItem& item : data->items) {
        if (item.textureSlot >= 0) SpriteTexture_Free(item.textureSlot);
        item.textureSlot = -1;
        for (VectorSubShape& sub : item.subShapes)
            for (VectorFill& fill : sub.fills) {
                if (fill.textureSlot >= 0) SpriteTexture_Free(fill.textureSlot);
                fill.textureSlot = -1;
            }
    }
}

// The data is read into a separate object first, so a refusal leaves the sprite as it was.
bool SpriteVector_Load(CSprite* sprite, const uint8_t* data, uint64_t length, int32_t originX, int32_t originY) {
    if (sprite == nullptr) return false;
    auto read = std::make_unique<VectorData>();
    if (const char* why = SpriteVector_Read(data, length, read.get())) {
        TraceConsole->Output("Vector sprite data refused: %s\n", why);
        return false;
    }
    // The old data must go before Apply overwrites m_pVectorData, which is the only pointer used
    // to free it.
    SpriteVector_Free(sprite);
    SpriteVector_MakeTextures(read.get());
    // release() hands ownership to the sprite; from then on SpriteVector_Free deletes the data.
    Apply(sprite, read.release(), originX, originY);
    return true;
}

bool SpriteVector_LoadFile(CSprite* sprite, const char* path, int32_t originX, int32_t originY) {
    if (sprite == nullptr || path == nullptr) return false;
    size_t size = 0;
    // A file in the save area takes precedence over one of the same path in the bundle.
    uint8_t* bytes = LoadSave_SaveFileExists(path) ? LoadSave_ReadSaveFile(path, &size)
                                                   : LoadSave_ReadBundleFile(path, &size);
    if (bytes == nullptr) return false;
    auto read = std::make_unique<VectorData>();
    const char* why = SpriteVector_Read(bytes, size, read.get());
    // The reader copies every byte it keeps, so the buffer can be freed before the result is
    // looked at. The reason text is a string literal and stays valid.
    MemoryManager_Free(bytes);
    if (why != nullptr) {
        TraceConsole->Output("Vector sprite file %s refused: %s\n", path, why);
        return false;
    }
    // A file's data replaces the whole sprite.
    sprite->Clear();
    SpriteVector_MakeTextures(read.get());
    Apply(sprite, read.release(), originX, originY);
    return true;
}

// The textures go first, because their slots are known only from the data deleted next. Clearing
// the pointer makes a repeated call do nothing.
void SpriteVector_Free(CSprite* sprite) {
    if (sprite == nullptr || sprite->m_pVectorData == nullptr) return;
    SpriteVector_FreeTextures(sprite->m_pVectorData);
    delete sprite->m_pVectorData;
    sprite->m_pVectorData = nullptr;
}

bool SpriteVector_Bounds(const CSprite* sprite, int32_t frame, SpriteBoundsF* out) {
    if (sprite == nullptr || sprite->m_pVectorData == nullptr) return false;
    const VectorFrameRecord& record = sprite->m_pVectorData->frames;
    if (frame == -1) {
        *out = record.bounds;
        return true;
    }
    // A frame outside the list returns false and leaves `out` untouched.
    if (frame < 0 || static_cast<size_t>(frame) >= record.frames.size()) return false;
    *out = record.frames[static_cast<size_t>(frame)].bounds;
    return true;
}

float SpriteVector_TileOriginOffset(int32_t origin, int32_t extent, float scale) {
    const float offset = static_cast<float>(origin) * scale;
    // A negative scale mirrors the tile, so its scaled extent is added back. Origin 10, extent 64
    // and scale -2 give -20 + 128 = 108, while scale 2 gives 20.
    return scale < 0.0f ? offset + std::fabs(scale) * static_cast<float>(extent) : offset;
}

void SpriteVector_Install() {
    // The hook's type takes a non-const data pointer and SpriteVector_Load a const one, so a
    // lambda without captures bridges the two function types.
    g_SpriteServices.vectorLoad = [](CSprite* sprite, uint8_t* data, uint64_t length, int32_t ox, int32_t oy) {
        return SpriteVector_Load(sprite, data, length, ox, oy);
    };
    g_SpriteServices.vectorFree = SpriteVector_Free;
    g_SpriteServices.vectorBounds = SpriteVector_Bounds;
}
