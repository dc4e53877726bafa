#pragma once
// The platform's in-memory bitmap: a block laid out like a BMP file without
// its two-byte signature (a 52-byte header, then the pixel rows, top-down and
// without padding), with width, height, pixel format and row size kept beside
// it. Screen grabs, the 32-bit bitmap class and sprite and background import
// hand pixels around in these. BitmapLoader wraps decoded 32-bit pixels so
// that import can ask it for its image as a TBitmap. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Files/Support/Support_Stream.h"

enum BitmapFormatCode : int32_t {
    BITMAP_FORMAT_1BIT = 1,
    BITMAP_FORMAT_4BIT = 2,
    BITMAP_FORMAT_8BIT = 3,
    BITMAP_FORMAT_15BIT = 4,
    BITMAP_FORMAT_16BIT = 5,
    BITMAP_FORMAT_24BIT = 6,  // bytes blue, green, red
    BITMAP_FORMAT_32BIT = 7,  // four bytes a pixel
};

// Blocks made here hold their pixels from this offset on.
constexpr uint32_t kBitmapHeaderSize = 52;
// The largest side a block is made for; larger sizes get no block.
constexpr int32_t kBitmapMaxSide = 16384;

class TBitmap {
public:
    TBitmap() = default;
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Store the value, count a change and recompute the row size; an
    // existing block is not touched.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetFormat(int32_t format);
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetRowSize() const { return m_RowSize; }
    int32_t GetReserved() const { return 0; }
    int32_t GetChangeCount() const { return m_Changes; }

    // The pixels, allocating a zeroed block of row size x height + 52 bytes
    // when there is none; the row's address and the row size come back
    // through the out-parameters. Null when the size is not 1 .. kBitmapMaxSide
    // on each side or row is outside the image.
    uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* rowSize);
    void Unlock() {}
    // Frees the block, counts a change.
    void FreeData();
    // Takes ownership of a memory-manager block with a header made here:
    // width and height from it, format 32-bit, rows of 4 x width bytes.
    // False (block freed) when the header does not describe the block.
    bool InitFromBlock(uint8_t* block, size_t size);
    // A copy of the other bitmap's block, size and format.
    void CopyFrom(const TBitmap& other);

    // Frees the block; then a stream that begins "BM" is read as a BMP file
    // (LoadBMP of the stream's bytes). False when nothing was read.
    bool LoadFromStream(CStream* stream) {
        FreeData();
        if (stream == nullptr || stream->GetData() == nullptr || stream->GetSize() < 2) return false;
        const uint8_t* bytes = stream->GetData();
        stream->SetPosition(stream->GetSize());
        return bytes[0] == 'B' && bytes[1] == 'M' && LoadBMP(bytes, static_cast<size_t>(stream->GetSize()));
    }
    // A whole BMP file (its "BM" first). The block is the file without the
    // signature; rows keep the file's padding to 4 bytes (the row size says
    // so) and are turned top-down; 8-bit images become 32-bit opaque pixels
    // from the palette's blue, green, red entries. Uncompressed images with
    // an information header of 40 bytes or more only; the header's sizes,
    // pixel offset and palette must lie inside the file and every palette
    // index inside the palette, else false with no block (the bitmap is left
    // empty).
    bool LoadBMP(const uint8_t* file, size_t size);

private:
    void UpdateStride();

    uint8_t* m_pBlock = nullptr;
    uint8_t* m_pPixels = nullptr;
    size_t m_BlockSize = 0;
    int32_t m_Format = BITMAP_FORMAT_32BIT;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowSize = 0;
    int32_t m_Changes = -1;
};

// A new empty bitmap: no block, 0 x 0, 32-bit.
TBitmap* TBitmap_Create();
// A new 32-bit bitmap holding a copy of width x height pixels (packed rows,
// top-down); null when the size has no block. The caller deletes it.
TBitmap* TBitmap_FromPixels(const uint32_t* pixels, int32_t width, int32_t height);

// Decoded 32-bit pixels (0xAARRGGBB words, rows top-down) as a one-image loader.
class BitmapLoader {
public:
    BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height);
    ~BitmapLoader();
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool Check() const { return false; }
    int32_t GetFrameCount() const { return m_pBlock != nullptr ? 1 : 0; }
    // A new bitmap over a copy of the block (the caller deletes it); null for
    // an index not below the frame count.
    TBitmap* GetFrame(int32_t index) const;

private:
    uint8_t* m_pBlock = nullptr;
    size_t m_BlockSize = 0;
};
