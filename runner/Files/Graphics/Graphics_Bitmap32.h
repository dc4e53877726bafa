#pragma once
// 32-bit bitmaps: the pixels of sprite and background frames made at run
// time, row by row from the top, each word 0xAARRGGBB. An opaque pixel has
// alpha above 0, a transparent one alpha 0.
//
// The Create functions always give a new bitmap (the caller deletes it); one
// that cannot be made from its source is invalid (no pixels) and every
// operation on an invalid bitmap does nothing. Main thread only.

#include <cstddef>
#include <cstdint>

class TBitmap;

// Bitmaps are at most this on each side; larger requests are cut to it.
constexpr int32_t kBitmap32MaxSide = 8192;

// {left, top, right, bottom}, inclusive.
struct Bitmap32Bounds {
    int32_t left, top, right, bottom;
};

class CBitmap32 {
public:
    CBitmap32() = default;
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32&) = delete;
    CBitmap32& operator=(const CBitmap32&) = delete;

    // Every pixel the script colour 0x00BBGGRR made opaque; sides below 1 become 1.
    static CBitmap32* CreateSolid(int32_t width, int32_t height, uint32_t colour);
    // width x height pixels copied as they are (alpha kept).
    static CBitmap32* CreateFromPixels(int32_t width, int32_t height, const uint32_t* pixels);
    static CBitmap32* CreateCopy(const CBitmap32& other);
    // Valid only when the source is and the rectangle lies inside it.
    static CBitmap32* CreateRegion(const CBitmap32& other, int32_t x, int32_t y, int32_t width, int32_t height);
    // A 24- or 32-bit image made opaque (its alpha bytes ignored); then keyed
    // (transparent) and, keyed, softened (smooth). Other formats: invalid.
    static CBitmap32* CreateFromImage(const TBitmap* image, bool transparent, bool smooth);
    // A 32-bit image's words copied unchanged; then keyed and softened as above.
    static CBitmap32* CreateFromImage32(const TBitmap* image, bool transparent, bool smooth);
    // As CreateFromImage; formats it cannot read give an invalid bitmap.
    static CBitmap32* CreateFromAnyImage(const TBitmap* image, bool transparent, bool smooth);
    // CreateFromImage32 when keepAlpha, else CreateFromAnyImage.
    static CBitmap32* CreateFromBitmapOptions(const TBitmap* image, bool transparent, bool smooth, bool keepAlpha);
    // An opaque gradient from colour1 to colour2 (script colours): kind 0 left
    // to right, 1 top to bottom, 2 rectangular, 3 elliptical, 4 mirrored
    // left-right, 5 mirrored top-bottom; other kinds fill with colour1.
    static CBitmap32* CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind);

    // This bitmap becomes a copy of the other.
    void Assign(const CBitmap32& other);
    // Nearest-pixel resampling to width x height (sides 1 .. kBitmap32MaxSide).
    void ResizeNearest(int32_t width, int32_t height);
    // Pixels of the bottom-left pixel's colour get alpha 0; then BleedEdgeColours.
    void MakeColourTransparent();
    // Transparent pixels take the colour of an opaque neighbour (left, right,
    // above, below, the first that is opaque), keeping alpha 0, so filtering at
    // a keyed edge does not pull in the key colour.
    void BleedEdgeColours();
    // Each pixel loses 32 of alpha per transparent pixel in its 3 x 3
    // neighbourhood while it has 32 left.
    void SoftenEdges();
    // Over the common area alpha = min(own alpha, other's grey (r + g + b) / 3).
    void ApplyAlphaFrom(const CBitmap32& other);
    // The opaque pixels' box; {width - 1, height - 1, 0, 0} without any, all 0 when invalid.
    Bitmap32Bounds GetOpaqueBounds() const;
    // A new 32-bit platform bitmap whose pixels are the bytes red, green,
    // blue, alpha of each word (the order PNG files take); null when invalid.
    TBitmap* ToBitmap() const;

    bool IsValid() const { return m_Valid; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    size_t GetByteSize() const { return m_ByteSize; }
    const uint32_t* GetPixels() const { return m_pPixels; }
    uint32_t* GetPixels() { return m_pPixels; }

private:
    // Drops the pixels; a new zeroed block of width x height when both are 1 .. kBitmap32MaxSide.
    void Reset(int32_t width, int32_t height);
    // Keying and softening after an image was read.
    void ApplyImageOptions(bool transparent, bool smooth);
    template <typename Convert>
    static CBitmap32* ReadImageRows(const TBitmap* image, Convert convert);

    bool m_Valid = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    size_t m_ByteSize = 0;
    uint32_t* m_pPixels = nullptr;
};

// Per channel (bits 0-7, 8-15, 16-23) the nearest integer, ties to even, of
// a x (1 - t) + b x t; the top byte is 0.
uint32_t Bitmap32_MergeColour(uint32_t a, uint32_t b, double t);
