#pragma once
// A background: a whole image that rooms draw behind or in front of their
// instances and whose rectangles tiles draw. Container backgrounds draw from
// their texture page entry; backgrounds made at run time hold their own
// 32-bit bitmap and texture slot. Bitmaps and texture slots come through the
// hooks the sprites use (g_SpriteServices): while the drawing layer has not
// installed them, a run-time background has its size but no pixels.

#include <cstdint>

class CBitmap32;
class TBitmap;
struct TexturePageEntry;

// Run-time backgrounds are at least 1 x 1 and at most this on each side.
constexpr int32_t kBackgroundMaxSide = 8192;

class CBackground {
public:
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // A container record: its flags and page entry (size from the entry's full size, 0 x 0 without one).
    void LoadFromRecord(bool transparent, bool smooth, bool preload, TexturePageEntry* entry);
    // Filled with one colour (0x00BBGGRR, opaque). The stored size and the
    // bitmap's are the same: each side clamped to 1 .. kBackgroundMaxSide.
    void CreateColour(int32_t width, int32_t height, uint32_t colour, bool preload);
    // A gradient from colour1 to colour2 (kinds as CBitmap32::CreateGradient),
    // sized as CreateColour sizes.
    void CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind, bool preload);
    // A platform bitmap as the whole image: with `plain` the pixels and their
    // alpha as they are, otherwise made opaque and, with removeBackground,
    // keyed on the bottom-left colour (and softened when smooth). False, the
    // background as it was, when no bitmap can be made.
    bool CreateFromImage(const TBitmap* image, bool removeBackground, bool smooth, bool preload, bool plain);
    // The same from decoded 32-bit pixels.
    bool LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height, bool removeBackground, bool smooth,
                        bool preload, bool plain);
    // Each pixel's alpha becomes at most the other's grey level; both need
    // bitmaps, otherwise "Both bitmaps need to be duplicated first" is logged.
    void SetAlphaFrom(const CBackground& other);
    // Size, flags, page entry and a copy of the bitmap of the other.
    void Assign(const CBackground& other);
    // A background drawn from its page entry takes its own bitmap and texture
    // from what the page shows (the entry's full size, transparent outside its
    // rectangle) and drops the entry. False, nothing changed, when it already
    // has a bitmap, has no entry, or the page cannot be read.
    bool CopyFromPage();
    // A texture slot from the bitmap (-1 without one), preloaded when asked.
    void CreateTexture();

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool GetTransparent() const { return m_Transparent; }
    bool GetSmooth() const { return m_Smooth; }
    bool GetPreload() const { return m_Preload; }
    const CBitmap32* GetBitmap() const { return m_pBitmap; }
    const TexturePageEntry* GetPageEntry() const { return m_pEntry; }
    int32_t GetTextureId() const { return m_Texture; }

private:
    void Clear();  // frees the bitmap and the texture, every field to its start
    // Clear, then an opaque bitmap of `bitmap`'s size and pixels and its texture.
    void TakeBitmap(const CBitmap32& bitmap, bool preload);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_Transparent = false;
    bool m_Smooth = false;
    bool m_Preload = false;
    int32_t m_Texture = -1;
    CBitmap32* m_pBitmap = nullptr;
    TexturePageEntry* m_pEntry = nullptr;
};
