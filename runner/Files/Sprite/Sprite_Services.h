#pragma once
// What sprites need of the layers that are built later: frame bitmaps and
// their pixels (drawing layer), texture slots (graphics layer), the vector
// shape reader and the skeleton runtime.
//
// Each is a hook in `g_SpriteServices` that its owner installs. While a hook
// is null its default stands in, as named on its line: no pixels, no
// textures, no vector data, no skeleton. Main thread only.

#include <cstdint>

class CBitmap32;         // a 32-bit frame bitmap, pixels 0xAARRGGBB (drawing layer)
class TBitmap;           // a platform bitmap (Platform/TBitmap.h)
struct CSkeletonSprite;  // a skeleton sprite's shared data (skeleton runtime)
class CInstance;
class CSprite;
struct TexturePageEntry;  // Files/Runner/TexturePage.h

// Bounds of vector shapes in pixels.
struct SpriteBoundsF {
    float left, top, right, bottom;
};

struct SpriteServices {
    // --- frame bitmaps ---
    // The bitmap's size and its rows of pixels, packed. Default: false (no pixels).
    bool (*bitmapPixels)(const CBitmap32* bitmap, int32_t* width, int32_t* height, const uint32_t** pixels);
    // A new bitmap holding a copy of width x height pixels, alpha kept. Default: null.
    CBitmap32* (*bitmapCreate)(int32_t width, int32_t height, const uint32_t* pixels);
    // An independent copy. Default: null.
    CBitmap32* (*bitmapCopy)(const CBitmap32* bitmap);
    // Deletes a bitmap. Default: nothing (no bitmap was ever made).
    void (*bitmapFree)(CBitmap32* bitmap);
    // A new device bitmap with a copy of the pixels. Default: null.
    TBitmap* (*bitmapToDevice)(const CBitmap32* bitmap);

    // --- texture slots ---
    // GR_Texture_CreateFromBitmap: a texture slot for the bitmap. Default: -1 (none).
    int32_t (*textureCreateFromBitmap)(CBitmap32* bitmap);
    // GR_Texture_Preload. Default: nothing.
    void (*texturePreload)(int32_t slot);
    // GR_Texture_Free. Default: nothing.
    void (*textureFree)(int32_t slot);
    // GR_Surface_GetPixels: the w x h pixels at (x, y) of the slot's texture into
    // `out` (w x h words). Default: false (nothing can be read back).
    bool (*textureReadPixels)(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out);

    // --- vector sprites ---
    // Reads vector data (at most `length` bytes) into the sprite: its items, frame
    // record, frame count, size, bounding radius and masks. Default: false (no vector data).
    bool (*vectorLoad)(CSprite* sprite, uint8_t* data, uint64_t length, int32_t originX, int32_t originY);
    // Frees what vectorLoad put into the sprite. Default: nothing.
    void (*vectorFree)(CSprite* sprite);
    // The bounds of frame `frame`, or the overall bounds for -1. Default: false (none).
    bool (*vectorBounds)(const CSprite* sprite, int32_t frame, SpriteBoundsF* out);

    // --- skeleton sprites ---
    // CSkeletonSprite::LoadFromData over the embedded data (the JSON text and the
    // atlas text, both scrambled, and the PNG image, back to back). Default: null.
    CSkeletonSprite* (*skeletonLoad)(uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t pngLength,
                                     uint32_t pageWidth, uint32_t pageHeight);
    // CSkeletonSprite::LoadFromFile: a skeleton ".json" file with its atlas. Default: null.
    CSkeletonSprite* (*skeletonLoadFile)(const char* path);
    // Frees what skeletonLoad and skeletonLoadFile made. Default: nothing.
    void (*skeletonFree)(CSkeletonSprite* skeleton);
    // The skeleton sprite's draw, for `current` (the instance whose draw runs,
    // or null). Default: nothing is drawn.
    void (*skeletonDraw)(const CSkeletonSprite* skeleton, int32_t frame, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha, CInstance* current);
};

extern SpriteServices g_SpriteServices;

// Every hook back to its default (tests).
void Sprite_ResetServices();
// The frame-bitmap hooks over the 32-bit bitmaps of Graphics_Bitmap32.h (start-up).
void Sprite_InstallBitmapServices();
// A new 32-bit bitmap holding a frame bitmap's pixels, to be changed there
// (invalid when the frame has none); the caller deletes it.
CBitmap32* SpriteBitmap_ReadCopy(const CBitmap32* frame);
// A new frame bitmap with a 32-bit bitmap's pixels; null when it has none.
CBitmap32* SpriteBitmap_FromBitmap(const CBitmap32& bitmap);

// Calls through the hooks with their defaults.
bool SpriteBitmap_Pixels(const CBitmap32* bitmap, int32_t* width, int32_t* height, const uint32_t** pixels);
CBitmap32* SpriteBitmap_Create(int32_t width, int32_t height, const uint32_t* pixels);
CBitmap32* SpriteBitmap_Copy(const CBitmap32* bitmap);
void SpriteBitmap_Free(CBitmap32* bitmap);
TBitmap* SpriteBitmap_ToDevice(const CBitmap32* bitmap);
// The inclusive rectangle of pixels with alpha above 0; false when there is none.
bool SpriteBitmap_OpaqueBounds(const CBitmap32* bitmap, int32_t* left, int32_t* top, int32_t* right,
                               int32_t* bottom);
int32_t SpriteTexture_Create(CBitmap32* bitmap);
void SpriteTexture_Preload(int32_t slot);
void SpriteTexture_Free(int32_t slot);
bool SpriteTexture_ReadPixels(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out);
// A new frame bitmap of the entry's full size: its source rectangle read back
// from its page, placed at its target offset, transparent around it. Null when
// the entry has no full size or its page cannot be read.
CBitmap32* SpriteTexture_ReadEntry(const TexturePageEntry* entry);
