// CSprite: life cycle, frames, textures and texture page entries.

#include "Files/Sprite/Sprite_Class.h"

#include <cstring>

#include "Files/Code/Code_Numbers.h"
#include "Files/Sprite/Sprite_Record.h"
#include "Platform/MemoryManager.h"

namespace {

template <typename T>
T* AllocArray(int64_t count) {
    // A count of zero or less gives null, and callers then record a list length of 0, which keeps
    // their loops from running.
    if (count <= 0) return nullptr;
    return static_cast<T*>(MEM_ALLOC(static_cast<size_t>(count) * sizeof(T)));
}

}  // namespace

CSprite::CSprite()
    : m_BBoxMode(SPRITE_BBOX_AUTOMATIC),
      m_BBoxLeft(0),
      m_BBoxTop(0),
      m_BBoxRight(0),
      m_BBoxBottom(0),
      m_FrameCount(0),
      m_Width(1),
      m_Height(1),
      m_OriginX(0),
      m_OriginY(0),
      m_BoundingRadius(0),
      m_Precise(true),
      m_MasksPresent(false),
      m_Transparent(true),
      m_Smooth(false),
      m_Preload(true),
      m_OneMaskPerFrame(true),
      m_OwnsEntries(false),
      m_OwnedEntryCount(0),
      m_MaskCount(0),
      m_pMasks(nullptr),
      m_BitmapCount(0),
      m_ppBitmaps(nullptr),
      m_TextureCount(0),
      m_pTextures(nullptr),
      m_ppEntries(nullptr),
      m_EntryListCount(0),
      m_pSkeleton(nullptr),
      m_pName(nullptr),
      m_Index(0),
      m_Kind(SPRITE_KIND_BITMAP),
      m_VectorFromContainer(false),
      m_pVectorData(nullptr) {
    // The initialisers above matter here: null pointers, zero counts and the bitmap kind leave
    // Clear nothing to release.
    Clear();
}

CSprite::~CSprite() { Clear(); }

// Releases what the sprite owns and returns it to an empty 1 by 1 bitmap sprite. LoadFromChunk and
// Assign start with it, so it has to leave every pointer and count ready for reuse.
void CSprite::Clear() {
    // Runs while the kind and the vector data are still set, since the hook is handed the whole
    // sprite.
    if (m_Kind == SPRITE_KIND_VECTOR && g_SpriteServices.vectorFree != nullptr) g_SpriteServices.vectorFree(this);
    m_pVectorData = nullptr;
    m_VectorFromContainer = false;
    if (m_pSkeleton != nullptr && g_SpriteServices.skeletonFree != nullptr) g_SpriteServices.skeletonFree(m_pSkeleton);
    m_pSkeleton = nullptr;

    // Entries made by the sprite go with it; the list itself is always the sprite's own.
    if (m_OwnsEntries && m_ppEntries != nullptr)
        for (int32_t i = 0; i < m_OwnedEntryCount && i < m_EntryListCount; ++i) MemoryManager_Free(m_ppEntries[i]);
    MemoryManager_Free(m_ppEntries);
    m_ppEntries = nullptr;
    m_EntryListCount = 0;
    m_OwnsEntries = false;
    m_OwnedEntryCount = 0;

    for (int32_t i = 0; i < m_BitmapCount; ++i) SpriteBitmap_Free(m_ppBitmaps[i]);
    MemoryManager_Free(m_ppBitmaps);
    m_ppBitmaps = nullptr;
    // Must come before the array is freed and the count zeroed, as it walks both to release the
    // texture ids.
    FreeTextures();
    MemoryManager_Free(m_pTextures);
    m_pTextures = nullptr;
    m_BitmapCount = m_FrameCount = m_TextureCount = 0;

    m_BBoxLeft = m_BBoxTop = m_BBoxRight = m_BBoxBottom = 0;
    m_Width = m_Height = 1;
    m_Transparent = true;
    m_Smooth = false;
    m_Preload = true;
    m_BBoxMode = SPRITE_BBOX_AUTOMATIC;
    m_Precise = true;
    m_OriginX = m_OriginY = 0;

    FreeMasks();
    // The name is only dropped, not freed: the sprite does not own it.
    m_pName = nullptr;
    m_Index = 0;
    m_Kind = SPRITE_KIND_BITMAP;
}

// Fills the sprite from a parsed record. Vector and skeleton sprites return early after their load
// hook; bitmap sprites go on to gather texture page entries and masks. No frame bitmaps or
// textures are made here: a loaded bitmap sprite draws from the container's pages until
// ReadBackFrames fetches pixels.
bool CSprite::LoadFromChunk(const SpriteRecord& record) {
    Clear();
    m_Width = record.width;
    m_Height = record.height;
    m_BBoxLeft = record.bboxLeft;
    m_BBoxRight = record.bboxRight;
    m_BBoxBottom = record.bboxBottom;
    m_BBoxTop = record.bboxTop;
    m_Transparent = record.transparent;
    m_Smooth = record.smooth;
    m_Preload = record.preload;
    m_BBoxMode = record.bboxMode;
    m_Precise = record.precise;
    m_OriginX = record.originX;
    m_OriginY = record.originY;
    m_FrameCount = record.frameCount;

    // A frame count of -1 marks a record that names its own kind; any other count means a bitmap
    // sprite. The count is reset to 0 so the marker never serves as a length.
    if (record.frameCount == -1) {
        m_Kind = record.kind;
        m_FrameCount = 0;
    } else {
        m_Kind = SPRITE_KIND_BITMAP;
    }

    if (m_Kind == SPRITE_KIND_VECTOR) {
        m_VectorFromContainer = true;
        if (g_SpriteServices.vectorLoad != nullptr)
            g_SpriteServices.vectorLoad(this, record.kindData, record.kindLength, m_OriginX, m_OriginY);
        return true;
    }
    if (m_Kind == SPRITE_KIND_SKELETON) {
        if (g_SpriteServices.skeletonLoad != nullptr)
            m_pSkeleton = g_SpriteServices.skeletonLoad(record.kindData, record.skeletonValues[0],
                                                        record.skeletonValues[1], record.skeletonValues[2],
                                                        record.skeletonValues[3], record.skeletonValues[4]);
        m_FrameCount = kSkeletonFrameCount;
        return true;
    }

    m_ppEntries = AllocArray<TexturePageEntry*>(m_FrameCount);
    m_EntryListCount = m_ppEntries != nullptr ? m_FrameCount : 0;
    for (int32_t i = 0; i < m_EntryListCount; ++i) {
        uint32_t offset = 0;
        // Offsets are four bytes each, so frame 3 reads at byte 12. The entries found are not the
        // sprite's: Clear left m_OwnsEntries false, so only the list gets freed later.
        record.entryOffsets.ReadU32(static_cast<uint64_t>(i) * 4, &offset);
        m_ppEntries[i] = TexturePage_GetEntry(offset);
    }
    if (record.maskCount > 0) {
        // Four frames with four masks have one each; four frames with a single mask share it.
        m_OneMaskPerFrame = record.maskCount == static_cast<uint32_t>(m_FrameCount);
        ReadBitMasks(record.maskBits, static_cast<int32_t>(record.maskCount));
    }
    // Only the radius is computed. ComputeBounds would also replace the box just read from the
    // record, depending on its mode.
    m_BoundingRadius = BoundingRadius(m_OriginX, m_OriginY, m_Width, m_Height);
    return true;
}

// --- textures and entries ---

void CSprite::FreeTextures() {
    for (int32_t i = 0; i < m_TextureCount; ++i) {
        SpriteTexture_Free(m_pTextures[i]);
        // Marking the slot keeps a released id from being used or released again, as the array and
        // its count stay in place.
        m_pTextures[i] = -1;
    }
}

void CSprite::CreateTextures() {
    // Old ids are released even when the next check returns, which leaves the slots at -1.
    FreeTextures();
    // Vector and skeleton sprites hold no frame bitmaps (a skeleton's frame count is not a count of frames).
    if (m_Kind != SPRITE_KIND_BITMAP || UsesContainerEntries()) return;
    MemoryManager_Free(m_pTextures);
    m_pTextures = AllocArray<int32_t>(m_FrameCount);
    m_TextureCount = m_pTextures != nullptr ? m_FrameCount : 0;
    for (int32_t i = 0; i < m_TextureCount; ++i) {
        // The array follows the frame count, so a frame without a bitmap gets -1.
        m_pTextures[i] = i < m_BitmapCount ? SpriteTexture_Create(m_ppBitmaps[i]) : -1;
        if (m_Preload) SpriteTexture_Preload(m_pTextures[i]);
    }
}

// Gives each frame bitmap an entry of its own covering the whole image, replacing those built
// earlier. Run it after CreateTextures, because the entries copy the texture ids and would
// otherwise hold stale ones.
void CSprite::BuildTexturePageEntries() {
    if (m_Kind != SPRITE_KIND_BITMAP || UsesContainerEntries()) return;
    if (m_OwnsEntries && m_ppEntries != nullptr)
        for (int32_t i = 0; i < m_OwnedEntryCount && i < m_EntryListCount; ++i) MemoryManager_Free(m_ppEntries[i]);
    MemoryManager_Free(m_ppEntries);

    m_ppEntries = AllocArray<TexturePageEntry*>(m_BitmapCount);
    m_EntryListCount = m_ppEntries != nullptr ? m_BitmapCount : 0;
    for (int32_t i = 0; i < m_EntryListCount; ++i) {
        int32_t w = 0, h = 0;
        const uint32_t* pixels = nullptr;
        SpriteBitmap_Pixels(m_ppBitmaps[i], &w, &h, &pixels);
        auto* entry = static_cast<TexturePageEntry*>(MEM_ALLOC(sizeof(TexturePageEntry)));
        // Nothing is cropped, so source, target and full sizes are equal.
        entry->sourceWidth = entry->targetWidth = entry->fullWidth = static_cast<int16_t>(w);
        entry->sourceHeight = entry->targetHeight = entry->fullHeight = static_cast<int16_t>(h);
        const int32_t slot = i < m_TextureCount ? m_pTextures[i] : -1;
        // Only the low 16 bits are kept: -1 stays -1, while id 40000 is stored as -25536, so a
        // reader has to mask with 0xFFFF to get it back.
        entry->page = static_cast<int16_t>(static_cast<uint16_t>(slot & 0xFFFF));
        m_ppEntries[i] = entry;
    }
    m_OwnsEntries = true;
    m_OwnedEntryCount = m_EntryListCount;
}

// Lets go of the list but not the container's entries it points to. While those are in use,
// CreateTextures and BuildTexturePageEntries return early, so this has to come first when a sprite
// moves to frames of its own.
void CSprite::DropSharedEntries() {
    if (!UsesContainerEntries()) return;
    MemoryManager_Free(m_ppEntries);
    m_ppEntries = nullptr;
    m_EntryListCount = 0;
}

// Makes this sprite a copy of a bitmap sprite. A null source, another kind or the sprite itself
// leaves it unchanged; the self check matters because Clear would wipe the source. Name and index
// are not copied and stay at null and 0.
void CSprite::Assign(const CSprite* source) {
    if (source == nullptr || source == this || source->m_Kind != SPRITE_KIND_BITMAP) return;
    Clear();
    m_Width = source->m_Width;
    m_Height = source->m_Height;
    m_BBoxLeft = source->m_BBoxLeft;
    m_BBoxTop = source->m_BBoxTop;
    m_BBoxRight = source->m_BBoxRight;
    m_BBoxBottom = source->m_BBoxBottom;
    m_Transparent = source->m_Transparent;
    m_Smooth = source->m_Smooth;
    m_Preload = source->m_Preload;
    m_BBoxMode = source->m_BBoxMode;
    m_Precise = source->m_Precise;
    m_OriginX = source->m_OriginX;
    m_OriginY = source->m_OriginY;
    m_FrameCount = source->m_FrameCount;
    m_BoundingRadius = source->m_BoundingRadius;

    // Container entries are shared by pointing at the same entries through a list of our own.
    if (source->UsesContainerEntries()) {
        m_ppEntries = AllocArray<TexturePageEntry*>(source->m_EntryListCount);
        m_EntryListCount = m_ppEntries != nullptr ? source->m_EntryListCount : 0;
        if (m_EntryListCount > 0)
            std::memcpy(m_ppEntries, source->m_ppEntries, sizeof(TexturePageEntry*) * m_EntryListCount);
        m_OwnsEntries = false;
    }

    m_ppBitmaps = AllocArray<CBitmap32*>(source->m_BitmapCount);
    m_BitmapCount = m_ppBitmaps != nullptr ? source->m_BitmapCount : 0;
    // Copied one by one, so that each sprite frees its own bitmaps.
    for (int32_t i = 0; i < m_BitmapCount; ++i) m_ppBitmaps[i] = SpriteBitmap_Copy(source->m_ppBitmaps[i]);

    CreateTextures();
    // Entries are built only if the source had none or owned them, since those would be freed with
    // the source; container entries were already shared above.
    if (!source->HasEntries() || source->m_OwnsEntries) BuildTexturePageEntries();
    BuildDefaultMasks();
}

// Replaces the frame bitmaps with pixels read back through the texture page entries. The old
// bitmaps are gone before the first read, so a failure does not restore them. Entries and textures
// are left as they were.
bool CSprite::ReadBackFrames() {
    if (m_Kind != SPRITE_KIND_BITMAP) return false;
    for (int32_t i = 0; i < m_BitmapCount; ++i) SpriteBitmap_Free(m_ppBitmaps[i]);
    MemoryManager_Free(m_ppBitmaps);
    m_ppBitmaps = AllocArray<CBitmap32*>(m_FrameCount);
    // Counts only filled slots: if the third frame fails, it stands at 2, and Clear frees exactly
    // those two.
    m_BitmapCount = 0;

    for (int32_t i = 0; i < m_FrameCount; ++i) {
        CBitmap32* bitmap = SpriteTexture_ReadEntry(i < m_EntryListCount ? m_ppEntries[i] : nullptr);
        if (bitmap == nullptr) return false;
        m_ppBitmaps[m_BitmapCount++] = bitmap;
    }
    return true;
}

// --- frames ---

SpriteFrameTexture CSprite::GetFrameTexture(int32_t frame) const {
    SpriteFrameTexture none{nullptr, -1};
    if (m_Kind == SPRITE_KIND_VECTOR || m_FrameCount <= 0) return none;
    // Wrapping makes an index outside the frame range usable here, whereas GetFrameBounds and
    // GetFrameBitmap reject it.
    const int32_t f = Sprite_WrapFrame(frame, m_FrameCount);
    // The result holds either an entry or a texture id, the other being null or -1. Sprites with
    // entries of their own answer with the texture id.
    if (UsesContainerEntries()) return SpriteFrameTexture{f < m_EntryListCount ? m_ppEntries[f] : nullptr, -1};
    return SpriteFrameTexture{nullptr, f < m_TextureCount ? m_pTextures[f] : -1};
}

SpriteRect CSprite::GetFrameBounds(int32_t frame) const {
    SpriteRect r{0, 0, 0, 0};
    if (frame < 0 || frame >= m_FrameCount) return r;
    if (HasEntries()) {
        const TexturePageEntry* e = frame < m_EntryListCount ? m_ppEntries[frame] : nullptr;
        // Right and bottom are position plus size, so targetX 2 with width 10 gives right 12, not
        // the inclusive 11.
        if (e != nullptr) r = SpriteRect{e->targetX, e->targetY, e->targetX + e->sourceWidth, e->targetY + e->sourceHeight};
    } else if (m_Kind == SPRITE_KIND_BITMAP) {
        if (frame < m_BitmapCount) SpriteBitmap_OpaqueBounds(m_ppBitmaps[frame], &r.left, &r.top, &r.right, &r.bottom);
    } else if (m_Kind == SPRITE_KIND_VECTOR) {
        SpriteBoundsF b{};
        if (g_SpriteServices.vectorBounds != nullptr && g_SpriteServices.vectorBounds(this, frame, &b))
            r = SpriteRect{Number_TruncateToInt32(b.left), Number_TruncateToInt32(b.top),
                           Number_TruncateToInt32(b.right), Number_TruncateToInt32(b.bottom)};
    }
    return r;
}

TBitmap* CSprite::GetFrameBitmap(int32_t frame) const {
    // A sprite loaded from the container has no frame bitmaps until ReadBackFrames, so it gets
    // null here although its frame count is above zero.
    if (m_Kind != SPRITE_KIND_BITMAP || m_ppBitmaps == nullptr || frame < 0 || frame >= m_BitmapCount) return nullptr;
    return SpriteBitmap_ToDevice(m_ppBitmaps[frame]);
}
