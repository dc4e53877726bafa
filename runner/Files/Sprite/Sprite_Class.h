#pragma once
// A sprite: frames of equal size, an origin, a bounding box and radius,
// optional collision masks, and a kind that says how the frames are held
// (texture page entries in the container, bitmaps of its own, vector shapes
// or a skeleton).
//
// Sprites read from the container point into its TPAG data; sprites made or
// changed at run time hold frame bitmaps, texture slots and entries of their
// own. Masks are one byte per pixel. The graphical parts (bitmaps, textures,
// vector shapes, skeletons) go through Sprite_Services.h.

#include <cstdint>
#include <vector>

#include "Files/Instance/Instance_Services.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Services.h"

struct SpriteRecord;
struct VectorData;  // vector shapes, bitmaps and frames (Sprite_Vector.h)

enum SpriteKind : int32_t {
    SPRITE_KIND_BITMAP = kSpriteKindBitmap,
    SPRITE_KIND_VECTOR = kSpriteKindVector,
    SPRITE_KIND_SKELETON = kSpriteKindSkeleton,
};

enum SpriteBBoxMode : int32_t {
    SPRITE_BBOX_AUTOMATIC = 0,
    SPRITE_BBOX_FULL = 1,
    SPRITE_BBOX_MANUAL = 2,
};

// The kind argument of the mask builder.
enum MaskShapeKind : int32_t {
    MASK_SHAPE_PRECISE = 0,  // from the pixels' alpha
    MASK_SHAPE_RECTANGLE = 1,
    MASK_SHAPE_ELLIPSE = 2,
    MASK_SHAPE_DIAMOND = 3,
};

// How an image becomes a sprite's frames.
struct SpriteImageOptions {
    int32_t frameCount;      // frames side by side in the image; below 1 counts as 1
    bool precise;            // precise collision checking
    bool removeBackground;   // the bottom-left pixel's colour becomes transparent
    bool smooth;             // with removeBackground: soften the keyed edges
    bool preload;            // carried; imported sprites always preload
    int32_t originX, originY;
    bool keepAlpha;          // the image's own alpha is copied unchanged
};

// A skeleton sprite's frames are poses computed on demand.
constexpr int32_t kSkeletonFrameCount = 0x7FFFFFFF;

// One byte per frame pixel, row-major, 0 empty, 1 solid.
struct CollisionMask {
    int32_t byteCount;
    uint8_t* bytes;
};

// {left, top, right, bottom}, inclusive.
struct SpriteRect {
    int32_t left, top, right, bottom;
};

// What a frame draws from: a container or sprite-made entry, else a texture slot (-1 none).
struct SpriteFrameTexture {
    TexturePageEntry* entry;
    int32_t slot;
};

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // --- life cycle (Sprite_Class.cpp) ---
    void Clear();
    bool LoadFromChunk(const SpriteRecord& record);
    void CreateTextures();
    void FreeTextures();
    void BuildTexturePageEntries();
    // Copies a bitmap-kind source over this sprite (frames, not masks).
    void Assign(const CSprite* source);
    // Frames on texture pages become bitmaps of this sprite.
    bool ReadBackFrames();
    // Drops the entry list when this sprite does not own the entries.
    void DropSharedEntries();

    // --- import and editing (Sprite_Import.cpp) ---
    // An image file (JPEG, GIF or PNG, told by its first bytes) from the save
    // area or the game's folder, as a horizontal strip of frames; a ".json"
    // file is first tried as a skeleton (which replaces the whole sprite).
    // False, with the sprite as it was, when the file is missing or does not decode.
    bool LoadFromFile(const char* path, const SpriteImageOptions& options);
    // Decoded 32-bit pixels as a strip of frames with the options' origin and
    // flags, then textures, entries, bounds and default masks. False (sprite
    // as it was) when no frame can be made.
    bool LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height, const SpriteImageOptions& options);
    // One frame from a platform bitmap (a screen grab): the options' flags and
    // origin, keyed and softened unless the image keeps its alpha. False (the
    // sprite as it was) when the image gives no frame.
    bool CreateFromImage(const TBitmap* image, const SpriteImageOptions& options);
    // A frame appended from a platform bitmap, resized to the sprite's size (a
    // sprite without frames takes the image's). Frames on the container's
    // texture pages are read back into bitmaps first; refused, with
    // `builtin`'s error report, when they cannot be read back.
    bool AddFrameFromImage(const TBitmap* image, bool removeBackground, bool smooth, bool keepAlpha,
                           const char* builtin);
    // Appends the source's frames, resized to this sprite's size. Refused with
    // an error report when either sprite's frames are on texture pages.
    void Merge(const CSprite* source);
    // Each frame's alpha becomes at most the grey level of the source frame of
    // the same number (wrapped). Refused as Merge is.
    void SetAlphaFromSprite(const CSprite* source);
    // Clear, then the frames (the sprite owns them from now on) of width x
    // height with the options' flags and origin; textures, entries, bounds, masks.
    void TakeFrames(const std::vector<CBitmap32*>& frames, int32_t width, int32_t height,
                    const SpriteImageOptions& options, bool preload);
    // The frames after the sprite's own; textures, entries, bounds, masks.
    void AppendFrames(const std::vector<CBitmap32*>& frames);
    // Frame bitmaps are what import and editing work on (not texture pages).
    bool EditableFrames() const { return !UsesContainerEntries() && m_BitmapCount >= m_FrameCount; }

    SpriteFrameTexture GetFrameTexture(int32_t frame) const;
    SpriteRect GetFrameBounds(int32_t frame) const;
    TBitmap* GetFrameBitmap(int32_t frame) const;

    bool HasEntries() const { return m_ppEntries != nullptr; }
    // Frames on the container's texture pages (masks cannot be built from them).
    bool UsesContainerEntries() const { return m_ppEntries != nullptr && !m_OwnsEntries; }

    // --- bounds (Sprite_Bounds.cpp) ---
    void ComputeBounds();
    void SetBoundingBoxMode(int32_t mode);
    void SetBoundingBox(const SpriteRect& box);
    void SetPrecise(bool precise);
    // The largest origin-to-corner distance, each rounded up.
    static int32_t BoundingRadius(int32_t originX, int32_t originY, int32_t width, int32_t height);

    // --- masks (Sprite_Mask.cpp) ---
    void FreeMasks();
    // `count` masks from packed bits (rows of (width + 7) / 8 bytes, first pixel in the top bit).
    void ReadBitMasks(const uint8_t* bits, int32_t count);
    void BuildDefaultMasks();
    void BuildCollisionMasks(bool separate, int32_t mode, const SpriteRect& box, int32_t shapeKind,
                             int32_t tolerance);
    void BuildMask(CollisionMask* mask, const CBitmap32* bitmap, int32_t shapeKind, int32_t tolerance) const;
    void LoadRunLengthMasks(const uint8_t* const* runs, const int32_t* runByteCounts, int32_t count);

    // --- mask tests (Sprite_Collision.cpp) ---
    // Frame is the image index truncated, x and y the instance position rounded,
    // the scales and the angle (degrees) the instance's, bbox its bounding box in
    // room pixels. Without masks the tests answer true (the box decided); a
    // sprite without frames answers false.
    bool PreciseCollision(int32_t frame1, const SpriteRect& bbox1, int32_t x1, int32_t y1, float xscale1,
                          float yscale1, float angle1, const CSprite* sprite2, int32_t frame2, const SpriteRect& bbox2,
                          int32_t x2, int32_t y2, float xscale2, float yscale2, float angle2) const;
    bool CollisionPoint(int32_t frame, const SpriteRect& bbox, int32_t x, int32_t y, float xscale, float yscale,
                        float angle, int32_t px, int32_t py) const;
    bool CollisionRectangle(int32_t frame, const SpriteRect& bbox, int32_t x, int32_t y, float xscale, float yscale,
                            float angle, const SpriteRect& rect) const;
    bool CollisionEllipse(int32_t frame, const SpriteRect& bbox, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, const SpriteRect& ellipse) const;
    bool CollisionLine(int32_t frame, const SpriteRect& bbox, int32_t x, int32_t y, float xscale, float yscale,
                       float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

    bool HasMasks() const { return m_MasksPresent && m_MaskCount > 0 && m_pMasks != nullptr; }
    // The mask a frame uses, the frame wrapped into the mask count; null without masks.
    const CollisionMask* MaskForFrame(int32_t frame) const;
    // Whether frame pixel (u, v) is solid: inside the frame and, with masks, set in the mask.
    bool SolidAt(const CollisionMask* mask, int64_t u, int64_t v) const;

    int32_t m_BBoxMode;
    int32_t m_BBoxLeft, m_BBoxTop, m_BBoxRight, m_BBoxBottom;
    int32_t m_FrameCount;
    int32_t m_Width, m_Height;
    int32_t m_OriginX, m_OriginY;
    int32_t m_BoundingRadius;
    bool m_Precise;
    bool m_MasksPresent;
    bool m_Transparent, m_Smooth, m_Preload;
    bool m_OneMaskPerFrame;
    bool m_OwnsEntries;
    int32_t m_OwnedEntryCount;
    int32_t m_MaskCount;
    CollisionMask* m_pMasks;
    int32_t m_BitmapCount;
    CBitmap32** m_ppBitmaps;
    int32_t m_TextureCount;
    int32_t* m_pTextures;
    TexturePageEntry** m_ppEntries;  // one per frame (the sprite's own list)
    int32_t m_EntryListCount;        // how many pointers the list holds
    CSkeletonSprite* m_pSkeleton;
    const char* m_pName;  // the table's storage
    int32_t m_Index;
    int32_t m_Kind;
    bool m_VectorFromContainer;
    VectorData* m_pVectorData;
};

// A frame index wrapped into [0, count): the remainder, plus the count when negative.
inline int32_t Sprite_WrapFrame(int32_t frame, int32_t count) {
    if (count <= 0) return frame;
    int32_t r = frame % count;
    return r < 0 ? r + count : r;
}
