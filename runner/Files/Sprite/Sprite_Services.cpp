/*
 * Passes the sprite code's bitmap and texture calls on to the hooks in g_SpriteServices and gives
 * a default answer where a hook is null. The wrappers share that one table, so their result
 * depends on which hooks are installed when they are called. Two functions do work of their own:
 * one scans a bitmap for its opaque rectangle, the other rebuilds a texture page entry as a
 * full-size bitmap. Both reach the hooks through the wrappers and so report failure when a hook is
 * absent.
 */
#include "Files/Sprite/Sprite_Services.h"

#include <cstddef>
#include <vector>

#include "Files/Runner/TexturePage.h"

SpriteServices g_SpriteServices{};

void Sprite_ResetServices() { g_SpriteServices = SpriteServices{}; }

// On false the outputs are zero and null, even if the hook had filled some of them before it
// failed. On true the pointer is set and both sides are above 0.
bool SpriteBitmap_Pixels(const CBitmap32* bitmap, int32_t* width, int32_t* height, const uint32_t** pixels) {
    *width = *height = 0;
    *pixels = nullptr;
    if (bitmap == nullptr || g_SpriteServices.bitmapPixels == nullptr) return false;
    if (!g_SpriteServices.bitmapPixels(bitmap, width, height, pixels) || *pixels == nullptr || *width <= 0 ||
        *height <= 0) {
        *width = *height = 0;
        *pixels = nullptr;
        return false;
    }
    return true;
}

CBitmap32* SpriteBitmap_Create(int32_t width, int32_t height, const uint32_t* pixels) {
    return g_SpriteServices.bitmapCreate != nullptr ? g_SpriteServices.bitmapCreate(width, height, pixels) : nullptr;
}

CBitmap32* SpriteBitmap_Copy(const CBitmap32* bitmap) {
    if (bitmap == nullptr || g_SpriteServices.bitmapCopy == nullptr) return nullptr;
    return g_SpriteServices.bitmapCopy(bitmap);
}

void SpriteBitmap_Free(CBitmap32* bitmap) {
    if (bitmap != nullptr && g_SpriteServices.bitmapFree != nullptr) g_SpriteServices.bitmapFree(bitmap);
}

TBitmap* SpriteBitmap_ToDevice(const CBitmap32* bitmap) {
    if (bitmap == nullptr || g_SpriteServices.bitmapToDevice == nullptr) return nullptr;
    return g_SpriteServices.bitmapToDevice(bitmap);
}

bool SpriteBitmap_OpaqueBounds(const CBitmap32* bitmap, int32_t* left, int32_t* top, int32_t* right,
                               int32_t* bottom) {
    int32_t w = 0, h = 0;
    const uint32_t* pixels = nullptr;
    if (!SpriteBitmap_Pixels(bitmap, &w, &h, &pixels)) return false;
    // The bounds start inside out, so the first opaque pixel sets them all; r stays -1 when no
    // pixel is opaque.
    int32_t l = w, t = h, r = -1, b = -1;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = pixels + static_cast<int64_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            if ((row[x] & 0xFF000000u) == 0) continue;
            if (x < l) l = x;
            if (x > r) r = x;
            if (y < t) t = y;
            b = y;
        }
    }
    if (r < 0) return false;
    *left = l;
    *top = t;
    *right = r;
    *bottom = b;
    return true;
}

int32_t SpriteTexture_Create(CBitmap32* bitmap) {
    if (bitmap == nullptr || g_SpriteServices.textureCreateFromBitmap == nullptr) return -1;
    return g_SpriteServices.textureCreateFromBitmap(bitmap);
}

void SpriteTexture_Preload(int32_t slot) {
    if (slot != -1 && g_SpriteServices.texturePreload != nullptr) g_SpriteServices.texturePreload(slot);
}

void SpriteTexture_Free(int32_t slot) {
    if (slot != -1 && g_SpriteServices.textureFree != nullptr) g_SpriteServices.textureFree(slot);
}

bool SpriteTexture_ReadPixels(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out) {
    if (g_SpriteServices.textureReadPixels == nullptr || w <= 0 || h <= 0) return false;
    return g_SpriteServices.textureReadPixels(slot, x, y, w, h, out);
}

CBitmap32* SpriteTexture_ReadEntry(const TexturePageEntry* entry) {
    if (entry == nullptr) return nullptr;
    const int32_t sw = entry->sourceWidth, sh = entry->sourceHeight;
    const int32_t fw = entry->fullWidth, fh = entry->fullHeight;
    if (fw <= 0 || fh <= 0) return nullptr;
    // A negative source side counts as 0, so the cast cannot turn it into a huge size. An empty
    // source skips the read and gives a fully transparent bitmap.
    std::vector<uint32_t> read(static_cast<size_t>(sw > 0 ? sw : 0) * static_cast<size_t>(sh > 0 ? sh : 0));
    if (!read.empty() && !SpriteTexture_ReadPixels(entry->page, entry->sourceX, entry->sourceY, sw, sh, read.data()))
        return nullptr;
    std::vector<uint32_t> image(static_cast<size_t>(fw) * static_cast<size_t>(fh), 0u);
    for (int32_t y = 0; !read.empty() && y < sh; ++y) {
        // Source pixels that land outside the full size are dropped: with targetX -2, source
        // columns 0 and 1 are not copied.
        const int32_t ty = entry->targetY + y;
        if (ty < 0 || ty >= fh) continue;
        for (int32_t x = 0; x < sw; ++x) {
            const int32_t tx = entry->targetX + x;
            if (tx >= 0 && tx < fw) image[static_cast<size_t>(ty) * fw + tx] = read[static_cast<size_t>(y) * sw + x];
        }
    }
    return SpriteBitmap_Create(fw, fh, image.data());
}
