// Vector data in a sprite: what a read gives the sprite (size, bounding box,
// origin, masks, frame count), ".vxs" files, and the release of the data.

#include "Files/Sprite/Sprite_Vector.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Files/Code/Code_Numbers.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

float CornerDistance(float x, float y) { return std::sqrt(x * x + y * y); }

// The sprite's fields from data that was read; the sprite holds it from now on.
void Apply(CSprite* sprite, VectorData* data, int32_t originX, int32_t originY) {
    const bool fromFile = !sprite->m_VectorFromContainer;
    const SpriteBoundsF& b = data->frames.bounds;
    sprite->m_pVectorData = data;
    sprite->m_Kind = SPRITE_KIND_VECTOR;
    const bool hasMasks = !data->masks.empty();
    if (hasMasks) {
        sprite->m_Width = data->maskWidth;
        sprite->m_Height = data->maskHeight;
    } else {
        sprite->m_Width = Number_TruncateToInt32(b.right);
        sprite->m_Height = Number_TruncateToInt32(b.bottom);
    }
    if (fromFile) {
        sprite->m_Precise = hasMasks;
        sprite->m_BBoxMode = SPRITE_BBOX_AUTOMATIC;
        sprite->m_Preload = true;
    }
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
    const float radius = std::max({CornerDistance(right - ox, top - oy), CornerDistance(left - ox, bottom - oy),
                                   CornerDistance(right - ox, bottom - oy), CornerDistance(left - ox, top - oy)});
    sprite->m_BoundingRadius = Number_TruncateToInt32(radius);

    if (hasMasks) {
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

bool SpriteVector_Load(CSprite* sprite, const uint8_t* data, uint64_t length, int32_t originX, int32_t originY) {
    if (sprite == nullptr) return false;
    auto read = std::make_unique<VectorData>();
    if (const char* why = SpriteVector_Read(data, length, read.get())) {
        TraceConsole->Output("Vector sprite data refused: %s\n", why);
        return false;
    }
    SpriteVector_Free(sprite);
    Apply(sprite, read.release(), originX, originY);
    return true;
}

bool SpriteVector_LoadFile(CSprite* sprite, const char* path, int32_t originX, int32_t originY) {
    if (sprite == nullptr || path == nullptr) return false;
    size_t size = 0;
    uint8_t* bytes = LoadSave_SaveFileExists(path) ? LoadSave_ReadSaveFile(path, &size)
                                                   : LoadSave_ReadBundleFile(path, &size);
    if (bytes == nullptr) return false;
    auto read = std::make_unique<VectorData>();
    const char* why = SpriteVector_Read(bytes, size, read.get());
    MemoryManager_Free(bytes);
    if (why != nullptr) {
        TraceConsole->Output("Vector sprite file %s refused: %s\n", path, why);
        return false;
    }
    // A file's data replaces the whole sprite.
    sprite->Clear();
    Apply(sprite, read.release(), originX, originY);
    return true;
}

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
    if (frame < 0 || static_cast<size_t>(frame) >= record.frames.size()) return false;
    *out = record.frames[static_cast<size_t>(frame)].bounds;
    return true;
}

float SpriteVector_TileOriginOffset(int32_t origin, int32_t extent, float scale) {
    const float offset = static_cast<float>(origin) * scale;
    return scale < 0.0f ? offset + std::fabs(scale) * static_cast<float>(extent) : offset;
}

void SpriteVector_Install() {
    g_SpriteServices.vectorLoad = [](CSprite* sprite, uint8_t* data, uint64_t length, int32_t ox, int32_t oy) {
        return SpriteVector_Load(sprite, data, length, ox, oy);
    };
    g_SpriteServices.vectorFree = SpriteVector_Free;
    g_SpriteServices.vectorBounds = SpriteVector_Bounds;
}
