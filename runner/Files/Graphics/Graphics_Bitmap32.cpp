/*
 * Builds 32-bit pixel blocks from a colour, raw words, another bitmap, a platform image or a
 * gradient, and then edits, measures or exports them. The creators start from an empty bitmap and
 * get their block through Reset, which sets the pointer, sides, byte size and valid flag together.
 * Code after it relies on that flag, or on sides already clamped into range, before touching
 * pixels. Keying clears alpha, and the bleeding and softening steps then work from which pixels
 * have alpha 0.
 */
#include "Files/Graphics/Graphics_Bitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Graphics_API/GR_Colour.h"
#include "Platform/MemoryManager.h"
#include "Platform/TBitmap.h"

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;
// What SoftenEdges takes from a pixel per transparent neighbour.
constexpr uint32_t kSoftenStep = 32;

bool Opaque(uint32_t pixel) { return (pixel & kAlphaMask) != 0; }

// A script colour 0x00BBGGRR as an opaque 0xFFRRGGBB pixel.
uint32_t OpaqueFromScript(uint32_t colour) { return GR_Colour_ToVertex(colour, 0xFF); }

// Brings a side into the range Reset accepts, -5 to 1 and 9000 to 8192, so the solid and gradient
// creators can write pixels without testing for validity.
int32_t ClampSide(int32_t side) { return std::clamp(side, 1, kBitmap32MaxSide); }

// The gradient fraction of pixel (x, y) for the straight and mirrored kinds.
double GradientFraction(int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h) {
    // No kind reaches a fraction of 1, so pure colour2 is not used: a width of 4 gives 0, 0.25,
    // 0.5, 0.75 for kind 0 and 0, 0.5, 0.5, 0 for kind 4. Sides are at least 1, so no divisor is
    // 0.
    const double half = std::min(w, h) / 2.0;
    switch (kind) {
        case 0: return static_cast<double>(x) / w;
        case 1: return static_cast<double>(y) / h;
        case 2: return std::min({x, w - 1 - x, y, h - 1 - y}) / half;
        case 4: return std::min(x, w - 1 - x) / (w / 2.0);
        case 5: return std::min(y, h - 1 - y) / (h / 2.0);
        default: return 0.0;
    }
}

// Whether pixel (x, y) is painted by ring i of the elliptical gradient: inside
// rows and columns i .. size - 1 - i and inside the ellipse centred on the
// bitmap with semi-axes (w - 2i) / 2 and (h - 2i) / 2 (pixel centres).
bool InEllipseRing(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h) {
    // This test has to come first: a pixel that passes it proves w - 2i and h - 2i are at least 1,
    // so the semi-axes divided by below are never 0.
    if (x < i || y < i || x > w - 1 - i || y > h - 1 - i) return false;
    const double a = (w - 2.0 * i) / 2.0, b = (h - 2.0 * i) / 2.0;
    const double dx = (x + 0.5 - w / 2.0) / a, dy = (y + 0.5 - h / 2.0) / b;
    return dx * dx + dy * dy <= 1.0;
}

// The colour of the last ring that paints (x, y): rings shrink as i grows,
// so the rings painting a pixel are a run from 0 and a binary search finds its end.
uint32_t EllipticalColour(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour1, uint32_t colour2) {
    const double half = std::min(w, h) / 2.0;
    // Rounding up counts the middle ring of an odd size: 5 x 5 has half 2.5 and rings 0, 1 and 2.
    const auto rings = static_cast<int32_t>(std::ceil(half));  // i = 0 .. rings - 1 satisfy i < half
    // Pixels outside the outermost ellipse, such as the corners of a large bitmap, keep colour1.
    // Passing here also means ring 0 paints the pixel, which the search below takes as its start.
    if (rings <= 0 || !InEllipseRing(0, x, y, w, h)) return colour1;
    int32_t low = 0, high = rings - 1;
    while (low < high) {
        // The middle is rounded up because low = mid must make progress; rounded down, low 2 and
        // high 3 would repeat forever. For pixel (3, 3) of an 8 x 8 bitmap, mid is 2, then 3, both
        // paint it, and the fraction is 3 / 4.
        const int32_t mid = low + (high - low + 1) / 2;
        if (InEllipseRing(mid, x, y, w, h)) low = mid;
        else high = mid - 1;
    }
    return Bitmap32_MergeColour(colour1, colour2, low / half);
}

}  // namespace

uint32_t Bitmap32_MergeColour(uint32_t a, uint32_t b, double t) { return GR_Colour_MergeRounded(a, b, t); }

CBitmap32::~CBitmap32() { MemoryManager_Free(m_pPixels); }

// The old block goes and every field is cleared before the size is judged, so a refused size
// leaves a consistent invalid bitmap. Any pointer taken from GetPixels earlier is dead after this
// call.
void CBitmap32::Reset(int32_t width, int32_t height) {
    MemoryManager_Free(m_pPixels);
    m_pPixels = nullptr;
    m_Valid = false;
    m_Width = m_Height = 0;
    m_ByteSize = 0;
    if (width < 1 || height < 1 || width > kBitmap32MaxSide || height > kBitmap32MaxSide) return;
    m_Width = width;
    m_Height = height;
    m_ByteSize = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    m_pPixels = static_cast<uint32_t*>(MEM_ALLOC(m_ByteSize));
    m_Valid = true;
}

CBitmap32* CBitmap32::CreateSolid(int32_t width, int32_t height, uint32_t colour) {
    auto* bitmap = new CBitmap32();
    bitmap->Reset(ClampSide(width), ClampSide(height));
    std::fill_n(bitmap->m_pPixels, bitmap->m_ByteSize / 4, OpaqueFromScript(colour));
    return bitmap;
}

// Sizes are not clamped here, unlike in CreateSolid: a side out of range gives an invalid bitmap.
// The caller must supply width x height words.
CBitmap32* CBitmap32::CreateFromPixels(int32_t width, int32_t height, const uint32_t* pixels) {
    auto* bitmap = new CBitmap32();
    if (pixels == nullptr) return bitmap;
    bitmap->Reset(width, height);
    if (bitmap->m_Valid) std::memcpy(bitmap->m_pPixels, pixels, bitmap->m_ByteSize);
    return bitmap;
}

CBitmap32* CBitmap32::CreateCopy(const CBitmap32& other) {
    auto* bitmap = new CBitmap32();
    bitmap->Assign(other);
    return bitmap;
}

CBitmap32* CBitmap32::CreateRegion(const CBitmap32& other, int32_t x, int32_t y, int32_t width, int32_t height) {
    auto* bitmap = new CBitmap32();
    // The sums are made in 64 bits because x + width can pass the 32-bit limit for a huge width
    // and then seem to fit. A width or height below 1 gets past this test but is refused by Reset,
    // and the copy loop does not run.
    if (!other.m_Valid || x < 0 || y < 0 || int64_t{x} + width > other.m_Width || int64_t{y} + height > other.m_Height)
        return bitmap;
    bitmap->Reset(width, height);
    for (int32_t row = 0; bitmap->m_Valid && row < height; ++row)
        std::memcpy(bitmap->m_pPixels + static_cast<size_t>(row) * width,
                    other.m_pPixels + static_cast<size_t>(y + row) * other.m_Width + x, static_cast<size_t>(width) * 4);
    return bitmap;
}

// Softening has to follow keying, since it acts around pixels whose alpha is already 0. Without
// transparent, smooth has no effect.
void CBitmap32::ApplyImageOptions(bool transparent, bool smooth) {
    if (!transparent) return;
    MakeColourTransparent();
    if (smooth) SoftenEdges();
}

// The image's rows, each turned into this bitmap's row by `convert` (bytes
// in, width words out); invalid when the image has no pixels.
template <typename Convert>
CBitmap32* CBitmap32::ReadImageRows(const TBitmap* image, Convert convert) {
    auto* bitmap = new CBitmap32();
    auto* source = const_cast<TBitmap*>(image);  // locking only hands out the rows
    int32_t rowSize = 0;
    uint8_t* row = nullptr;
    // Locking row 0 first shows whether the image has pixels at all, before any block is
    // allocated.
    if (source->Lock(0, &row, &rowSize) == nullptr) return bitmap;
    bitmap->Reset(image->GetWidth(), image->GetHeight());
    for (int32_t y = 0; bitmap->m_Valid && y < bitmap->m_Height; ++y) {
        source->Lock(y, &row, &rowSize);
        convert(row, bitmap->m_pPixels + static_cast<size_t>(y) * bitmap->m_Width, bitmap->m_Width);
    }
    // Reached also when Reset refused the size and no row was converted, so the lock taken on row
    // 0 is always released.
    source->Unlock();
    return bitmap;
}

CBitmap32* CBitmap32::CreateFromImage(const TBitmap* image, bool transparent, bool smooth) {
    const int32_t format = image != nullptr ? image->GetFormat() : 0;
    if (format != BITMAP_FORMAT_24BIT && format != BITMAP_FORMAT_32BIT) return new CBitmap32();
    const size_t step = format == BITMAP_FORMAT_24BIT ? 3 : 4;
    CBitmap32* bitmap = ReadImageRows(image, [step](const uint8_t* in, uint32_t* out, int32_t width) {
        // The source bytes are blue, green, red: 0x10, 0x20, 0x30 become 0xFF302010. A 32-bit
        // image's fourth byte is stepped over.
        for (int32_t x = 0; x < width; ++x, in += step) out[x] = 0xFF000000u | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
    });
    bitmap->ApplyImageOptions(transparent, smooth);
    return bitmap;
}

// Alpha comes from the image, so pixels that already have alpha 0 count as transparent in the
// bleeding and softening, along with the keyed ones.
CBitmap32* CBitmap32::CreateFromImage32(const TBitmap* image, bool transparent, bool smooth) {
    if (image == nullptr || image->GetFormat() != BITMAP_FORMAT_32BIT) return new CBitmap32();
    CBitmap32* bitmap = ReadImageRows(image, [](const uint8_t* in, uint32_t* out, int32_t width) {
        std::memcpy(out, in, static_cast<size_t>(width) * 4);
    });
    bitmap->ApplyImageOptions(transparent, smooth);
    return bitmap;
}

// The platform bitmaps made here are 24- or 32-bit only, so there is no
// other format to convert from first.
CBitmap32* CBitmap32::CreateFromAnyImage(const TBitmap* image, bool transparent, bool smooth) {
    return CreateFromImage(image, transparent, smooth);
}

CBitmap32* CBitmap32::CreateFromBitmapOptions(const TBitmap* image, bool transparent, bool smooth, bool keepAlpha) {
    // With keepAlpha a 24-bit image gives an invalid bitmap, as CreateFromImage32 accepts 32-bit
    // images only.
    return keepAlpha ? CreateFromImage32(image, transparent, smooth) : CreateFromAnyImage(image, transparent, smooth);
}

CBitmap32* CBitmap32::CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind) {
    auto* bitmap = new CBitmap32();
    const int32_t w = ClampSide(width), h = ClampSide(height);
    bitmap->Reset(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Mixing is done on the script colours and the result converted once, below. From
            // black to 0x0000FF over width 4, kind 0, pixel 1 gets 63.75, rounded to 64, and is
            // stored as 0xFF400000.
            const uint32_t colour = kind == 3 ? EllipticalColour(x, y, w, h, colour1, colour2)
                                  : (kind < 0 || kind > 5) ? colour1
                                  : Bitmap32_MergeColour(colour1, colour2, GradientFraction(kind, x, y, w, h));
            bitmap->m_pPixels[static_cast<size_t>(y) * w + x] = OpaqueFromScript(colour);
        }
    return bitmap;
}

void CBitmap32::Assign(const CBitmap32& other) {
    // Without this test, assigning a bitmap to itself would free the very pixels it is about to
    // copy.
    if (&other == this) return;
    Reset(0, 0);
    if (!other.m_Valid) return;
    Reset(other.m_Width, other.m_Height);
    if (m_Valid) std::memcpy(m_pPixels, other.m_pPixels, m_ByteSize);
}

void CBitmap32::ResizeNearest(int32_t width, int32_t height) {
    if (!m_Valid || (width == m_Width && height == m_Height)) return;
    // A size out of range leaves the bitmap as it was; calling Reset on it directly would have
    // dropped the pixels.
    if (width < 1 || height < 1 || width > kBitmap32MaxSide || height > kBitmap32MaxSide) return;
    CBitmap32 resized;
    resized.Reset(width, height);
    for (int32_t y = 0; y < height; ++y) {
        // Integer division picks the source row and stays below m_Height because y is below
        // height. Going from 3 rows to 6 reads 0, 0, 1, 1, 2, 2; from 6 to 3 reads 0, 2, 4.
        const int64_t sy = int64_t{y} * m_Height / height;
        for (int32_t x = 0; x < width; ++x) {
            const int64_t sx = int64_t{x} * m_Width / width;
            resized.m_pPixels[static_cast<size_t>(y) * width + x] = m_pPixels[sy * m_Width + sx];
        }
    }
    // After the swaps the local bitmap holds the old block and frees it on leaving. The valid flag
    // needs no swap, being true in both.
    std::swap(m_pPixels, resized.m_pPixels);
    std::swap(m_Width, resized.m_Width);
    std::swap(m_Height, resized.m_Height);
    std::swap(m_ByteSize, resized.m_ByteSize);
}

void CBitmap32::MakeColourTransparent() {
    if (!m_Valid) return;
    // The key is read before any pixel changes and without its alpha, so pixels of that colour
    // match whatever their alpha is.
    const uint32_t key = m_pPixels[static_cast<size_t>(m_Height - 1) * m_Width] & kColourMask;
    for (size_t i = 0; i < m_ByteSize / 4; ++i)
        if ((m_pPixels[i] & kColourMask) == key) m_pPixels[i] &= kColourMask;
    BleedEdgeColours();
}

// Works in place because a filled pixel keeps alpha 0 and so never serves as a source itself:
// colour spreads one pixel outwards per call. Pixels with no opaque neighbour on the four sides,
// diagonals not counted, keep their colour.
void CBitmap32::BleedEdgeColours() {
    if (!m_Valid) return;
    auto at = [this](int32_t x, int32_t y) -> uint32_t& { return m_pPixels[static_cast<size_t>(y) * m_Width + x]; };
    for (int32_t y = 0; y < m_Height; ++y)
        for (int32_t x = 0; x < m_Width; ++x) {
            uint32_t& pixel = at(x, y);
            if (Opaque(pixel)) continue;
            const uint32_t* from = nullptr;
            if (x > 0 && Opaque(at(x - 1, y))) from = &at(x - 1, y);
            else if (x + 1 < m_Width && Opaque(at(x + 1, y))) from = &at(x + 1, y);
            else if (y > 0 && Opaque(at(x, y - 1))) from = &at(x, y - 1);
            else if (y + 1 < m_Height && Opaque(at(x, y + 1))) from = &at(x, y + 1);
            if (from != nullptr) pixel = *from & kColourMask;
        }
}

void CBitmap32::SoftenEdges() {
    if (!m_Valid) return;
    // Which pixels are transparent is decided before any alpha changes, so a
    // pixel softened to 0 does not soften its own neighbours in turn.
    std::vector<uint8_t> transparent(m_ByteSize / 4);
    for (size_t i = 0; i < transparent.size(); ++i) transparent[i] = Opaque(m_pPixels[i]) ? 0 : 1;
    for (int32_t y = 0; y < m_Height; ++y)
        for (int32_t x = 0; x < m_Width; ++x) {
            if (transparent[static_cast<size_t>(y) * m_Width + x] == 0) continue;
            for (int32_t ny = std::max(0, y - 1); ny <= std::min(m_Height - 1, y + 1); ++ny)
                for (int32_t nx = std::max(0, x - 1); nx <= std::min(m_Width - 1, x + 1); ++nx) {
                    uint32_t& pixel = m_pPixels[static_cast<size_t>(ny) * m_Width + nx];
                    const uint32_t alpha = pixel >> 24;
                    // The test stops alpha from wrapping below 0. An alpha of 255 beside three
                    // transparent pixels ends at 159; beside eight it stops at 31, as the last
                    // step no longer fits.
                    if (alpha >= kSoftenStep) pixel = ((alpha - kSoftenStep) << 24) | (pixel & kColourMask);
                }
        }
}

void CBitmap32::ApplyAlphaFrom(const CBitmap32& other) {
    if (!m_Valid || !other.m_Valid) return;
    const int32_t w = std::min(m_Width, other.m_Width), h = std::min(m_Height, other.m_Height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& pixel = m_pPixels[static_cast<size_t>(y) * m_Width + x];
            const uint32_t source = other.m_pPixels[static_cast<size_t>(y) * other.m_Width + x];
            const uint32_t grey = (((source >> 16) & 0xFF) + ((source >> 8) & 0xFF) + (source & 0xFF)) / 3;
            // Taking the smaller value means a mask can only lower alpha: white leaves it alone,
            // black clears it, and 0xFF8000 has grey 127. Pixels outside the common area are not
            // touched.
            const uint32_t alpha = std::min(pixel >> 24, grey);
            pixel = (alpha << 24) | (pixel & kColourMask);
        }
}

Bitmap32Bounds CBitmap32::GetOpaqueBounds() const {
    if (!m_Valid) return Bitmap32Bounds{0, 0, 0, 0};
    // The box starts inside out, so the first opaque pixel found sets all four sides through the
    // min and max below.
    Bitmap32Bounds box{m_Width - 1, m_Height - 1, 0, 0};
    for (int32_t y = 0; y < m_Height; ++y)
        for (int32_t x = 0; x < m_Width; ++x) {
            if (!Opaque(m_pPixels[static_cast<size_t>(y) * m_Width + x])) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// The caller owns the returned bitmap. A row that cannot be locked ends the export, and the
// half-filled bitmap is deleted rather than returned.
TBitmap* CBitmap32::ToBitmap() const {
    if (!m_Valid) return nullptr;
    TBitmap* bitmap = TBitmap_Create();
    bitmap->SetFormat(BITMAP_FORMAT_32BIT);
    bitmap->SetWidth(m_Width);
    bitmap->SetHeight(m_Height);
    uint8_t* row = nullptr;
    int32_t rowSize = 0;
    for (int32_t y = 0; y < m_Height; ++y) {
        if (bitmap->Lock(y, &row, &rowSize) == nullptr) {
            delete bitmap;
            return nullptr;
        }
        const uint32_t* in = m_pPixels + static_cast<size_t>(y) * m_Width;
        for (int32_t x = 0; x < m_Width; ++x) {
            // The word 0x80112233 is written as the bytes 11 22 33 80. Red and blue stand the
            // other way round from what CreateFromImage reads, so reading this bitmap back through
            // it would swap them.
            row[x * 4 + 0] = static_cast<uint8_t>(in[x] >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(in[x] >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(in[x]);
            row[x * 4 + 3] = static_cast<uint8_t>(in[x] >> 24);
        }
    }
    bitmap->Unlock();
    return bitmap;
}
