/*
 * Holds an image as one tracked block: a BMP-style header without its signature, followed by the
 * pixel rows. Lock allocates the block on first use from the format and size set earlier,
 * InitFromBlock adopts a finished 32-bit block, LoadBMP builds one from file bytes and CopyFrom
 * duplicates another bitmap's. The pixel pointer points into the block, so the two must change
 * together, and the last three drop the old contents first. BitmapLoader keeps a master block and
 * makes each bitmap from a fresh copy of it.
 */
#include "Platform/TBitmap.h"

#include <cstring>

#include "Platform/MemoryManager.h"

namespace {

// Header fields (offsets in the block, which lacks the file's signature).
constexpr size_t kPixelOffsetAt = 8;
// Each offset is two less than in a BMP file: the width sits at byte 18 there and at 16 here.
constexpr size_t kHeaderSizeAt = 12;
constexpr size_t kWidthAt = 16;
constexpr size_t kHeightAt = 20;
constexpr size_t kPlanesAt = 24;
constexpr size_t kBitCountAt = 26;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr size_t kCompressionAt = 28;
constexpr size_t kColoursUsedAt = 44;
constexpr size_t kSignatureSize = 2;      // "BM", not kept in the block
constexpr size_t kFileHeaderSize = 14;    // signature, file size, reserved, pixel offset

void Put32(uint8_t* block, size_t at, uint32_t value) { std::memcpy(block + at, &value, 4); }
void Put16(uint8_t* block, size_t at, uint16_t value) { std::memcpy(block + at, &value, 2); }
// Copying bytes allows any alignment, which LoadBMP needs because it reads fields from two bytes
// into the file.
uint32_t Get32(const uint8_t* block, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, block + at, 4);
    return value;
}
uint16_t Get16(const uint8_t* block, size_t at) {
    uint16_t value = 0;
    std::memcpy(&value, block + at, 2);
    return value;
}

// Refusing zero and negative sides also lets callers divide by a width that has passed.
bool SideInRange(int32_t side) { return side >= 1 && side <= kBitmapMaxSide; }

// The header of a 32-bit block of width x height.
void WriteHeader(uint8_t* block, int32_t width, int32_t height) {
    // Counted from the start of the block, so InitFromBlock can add it straight to the block's
    // address.
    Put32(block, kPixelOffsetAt, kBitmapHeaderSize);
    Put32(block, kHeaderSizeAt, kInfoHeaderSize);
    Put32(block, kWidthAt, static_cast<uint32_t>(width));
    Put32(block, kHeightAt, static_cast<uint32_t>(height));
    Put16(block, kPlanesAt, 1);
    Put16(block, kBitCountAt, 32);
}

}  // namespace

TBitmap::~TBitmap() { MemoryManager_Free(m_pBlock); }

TBitmap* TBitmap_Create() { return new TBitmap(); }

// Expects tightly packed rows of 4 bytes per pixel, top row first. The caller owns the result and
// must delete it; bad arguments give null.
TBitmap* TBitmap_FromPixels(const uint32_t* pixels, int32_t width, int32_t height) {
    if (pixels == nullptr || !SideInRange(width) || !SideInRange(height)) return nullptr;
    TBitmap* bitmap = TBitmap_Create();
    // Format and size must be set before the first Lock, which sizes the block from them.
    bitmap->SetFormat(BITMAP_FORMAT_32BIT);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    uint8_t* row = nullptr;
    int32_t rowSize = 0;
    for (int32_t r = 0; r < height; ++r) {
        if (bitmap->Lock(r, &row, &rowSize) == nullptr) {
            delete bitmap;
            return nullptr;
        }
        std::memcpy(row, pixels + static_cast<size_t>(r) * static_cast<size_t>(width), static_cast<size_t>(width) * 4);
    }
    bitmap->Unlock();
    return bitmap;
}

void TBitmap::UpdateStride() {
    const int64_t w = m_Width;
    int64_t row = 0;
    switch (m_Format) {
        case BITMAP_FORMAT_1BIT: row = w / 8; break;
        case BITMAP_FORMAT_4BIT: row = w / 2; break;
        case BITMAP_FORMAT_8BIT: row = w; break;
        case BITMAP_FORMAT_15BIT:
        case BITMAP_FORMAT_16BIT: row = 2 * w; break;
        case BITMAP_FORMAT_24BIT: row = 3 * w; break;
        default: row = 4 * w; break;
    }
    // The 64-bit sum catches overflow: a 32-bit row 600,000,000 pixels wide needs 2,400,000,000
    // bytes, so the row size becomes 0 and Lock declines to allocate.
    m_RowSize = row > 0 && row <= INT32_MAX ? static_cast<int32_t>(row) : 0;
}

void TBitmap::SetWidth(int32_t width) {
    m_Width = width;
    ++m_Changes;
    UpdateStride();
}

void TBitmap::SetHeight(int32_t height) {
    m_Height = height;
    ++m_Changes;
    UpdateStride();
}

void TBitmap::SetFormat(int32_t format) {
    m_Format = format;
    ++m_Changes;
    UpdateStride();
}

// Returns the start of all pixels, while rowPointer receives the requested row. On failure the
// result and the row pointer are null, yet rowSize is still filled in. The block is created before
// the row is checked, so even an out-of-range row can cause the allocation.
uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowPointer, int32_t* rowSize) {
    if (rowPointer != nullptr) *rowPointer = nullptr;
    if (rowSize != nullptr) *rowSize = m_RowSize;
    if (m_pBlock == nullptr) {
        if (!SideInRange(m_Width) || !SideInRange(m_Height) || m_RowSize <= 0) return nullptr;
        m_BlockSize = static_cast<size_t>(m_RowSize) * static_cast<size_t>(m_Height) + kBitmapHeaderSize;
        m_pBlock = static_cast<uint8_t*>(MEM_ALLOC(m_BlockSize));
        // Only this header field is filled here; the size and format of such a bitmap live in its
        // members.
        Put32(m_pBlock, kPixelOffsetAt, kBitmapHeaderSize);
        m_pPixels = m_pBlock + kBitmapHeaderSize;
    }
    if (row < 0 || row >= m_Height) return nullptr;
    if (rowPointer != nullptr) *rowPointer = m_pPixels + static_cast<size_t>(row) * static_cast<size_t>(m_RowSize);
    return m_pPixels;
}

void TBitmap::FreeData() {
    MemoryManager_Free(m_pBlock);
    m_pBlock = m_pPixels = nullptr;
    m_BlockSize = 0;
    // InitFromBlock and CopyFrom get their change count from this line, as they add none
    // themselves.
    ++m_Changes;
}

// Takes ownership of the block whatever the outcome: on failure it is freed here, so the caller
// must not free it again. It must come from the memory manager and is treated as 32-bit rows.
bool TBitmap::InitFromBlock(uint8_t* block, size_t size) {
    FreeData();
    if (block == nullptr || size < kBitmapHeaderSize) {
        MemoryManager_Free(block);
        return false;
    }
    // The check below divides instead of multiplying, so nothing can overflow. For 2 x 2 pixels,
    // 16 bytes after the offset give 16 / 4 / 2 = 2 rows and pass; 15 bytes give 1 and fail.
    const uint32_t offset = Get32(block, kPixelOffsetAt);
    const auto width = static_cast<int32_t>(Get32(block, kWidthAt));
    const auto height = static_cast<int32_t>(Get32(block, kHeightAt));
    // The rows must lie inside the block handed over.
    if (!SideInRange(width) || !SideInRange(height) || offset > size ||
        (size - offset) / 4 / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        MemoryManager_Free(block);
        return false;
    }
    m_pBlock = block;
    m_BlockSize = size;
    m_pPixels = block + offset;
    m_Width = width;
    m_Height = height;
    m_Format = BITMAP_FORMAT_32BIT;
    m_RowSize = 4 * width;
    return true;
}

// Reads the file without keeping a pointer to it. The previous pixels are gone even when loading
// fails. A negative height, which marks a top-down BMP, is refused by the side check.
bool TBitmap::LoadBMP(const uint8_t* file, size_t size) {
    FreeData();
    // The minimum of 54 bytes covers every header field read below.
    if (file == nullptr || size < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') return false;
    const uint8_t* header = file + kSignatureSize;  // the block's layout
    const size_t blockSize = size - kSignatureSize;
    const uint32_t infoSize = Get32(header, kHeaderSizeAt);
    const auto width = static_cast<int32_t>(Get32(header, kWidthAt));
    const auto height = static_cast<int32_t>(Get32(header, kHeightAt));
    const uint16_t bits = Get16(header, kBitCountAt);
    const uint32_t pixelOffset = Get32(header, kPixelOffsetAt);
    if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize ||
        Get16(header, kPlanesAt) != 1 || Get32(header, kCompressionAt) != 0 || !SideInRange(width) ||
        !SideInRange(height))
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // Rows are padded to whole 32-bit words and must all lie inside the file.
    const size_t rowSize = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t paletteAt = kFileHeaderSize + infoSize;  // file offsets
    if (pixelOffset < paletteAt || pixelOffset > size || (size - pixelOffset) / rowSize < static_cast<size_t>(height))
        return false;
    uint32_t paletteEntries = 0;
    if (bits == 8) {
        paletteEntries = Get32(header, kColoursUsedAt);
        // A count of 0 in the file stands for the full 256 colours.
        if (paletteEntries == 0) paletteEntries = 256;
        if (paletteEntries > 256 || (pixelOffset - paletteAt) / 4 < paletteEntries) return false;
    }
    const uint8_t* rows = file + pixelOffset;
    if (bits == 8) {
        const uint8_t* palette = file + paletteAt;
        // Every index is checked before anything is allocated, so the expansion loop can use the
        // palette without further tests.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (rows[static_cast<size_t>(y) * rowSize + static_cast<size_t>(x)] >= paletteEntries) return false;
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        m_BlockSize = kBitmapHeaderSize + pixels * 4;
        // Left uncleared because the header copy and the pixel loop fill it completely.
        m_pBlock = static_cast<uint8_t*>(MemoryManager_Alloc(m_BlockSize, __FILE__, __LINE__, false));
        std::memcpy(m_pBlock, header, kBitmapHeaderSize);
        // The copied header still describes the 8-bit file, so offset and depth are rewritten to
        // match the expanded rows.
        Put32(m_pBlock, kPixelOffsetAt, kBitmapHeaderSize);
        Put16(m_pBlock, kBitCountAt, 32);
        m_pPixels = m_pBlock + kBitmapHeaderSize;
        for (int32_t y = 0; y < height; ++y) {
            // Bottom-up in the file, top-down here.
            const uint8_t* in = rows + static_cast<size_t>(height - 1 - y) * rowSize;
            uint8_t* out = m_pPixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
            for (int32_t x = 0; x < width; ++x, out += 4) {
                const uint8_t* entry = palette + static_cast<size_t>(in[x]) * 4;  // blue, green, red, unused
                out[0] = entry[0];
                out[1] = entry[1];
                out[2] = entry[2];
                // Makes the pixel opaque; the palette's fourth byte is not used.
                out[3] = 0xFF;
            }
        }
        m_Format = BITMAP_FORMAT_32BIT;
        m_RowSize = width * 4;
    } else {
        m_BlockSize = blockSize;
        m_pBlock = static_cast<uint8_t*>(MemoryManager_Alloc(m_BlockSize, __FILE__, __LINE__, false));
        std::memcpy(m_pBlock, header, m_BlockSize);
        // The file offset less the signature: 54 in the file becomes 52 in the block.
        m_pPixels = m_pBlock + (pixelOffset - kSignatureSize);
        // Flips the rows in place from the outside in. With height 3, rows 0 and 2 swap and row 1
        // stays.
        for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = m_pPixels + static_cast<size_t>(top) * rowSize;
            uint8_t* b = m_pPixels + static_cast<size_t>(bottom) * rowSize;
            for (size_t i = 0; i < rowSize; ++i) {
                const uint8_t t = a[i];
                a[i] = b[i];
                b[i] = t;
            }
        }
        switch (bits) {
            case 1: m_Format = BITMAP_FORMAT_1BIT; break;
            case 4: m_Format = BITMAP_FORMAT_4BIT; break;
            case 16: m_Format = BITMAP_FORMAT_16BIT; break;
            case 24: m_Format = BITMAP_FORMAT_24BIT; break;
            default: m_Format = BITMAP_FORMAT_32BIT; break;
        }
        // Keeps the file's padded row, unlike UpdateStride: 3 pixels at 24 bits take (72 + 31) /
        // 32 * 4 = 12 bytes, not 9.
        m_RowSize = static_cast<int32_t>(rowSize);
    }
    m_Width = width;
    m_Height = height;
    ++m_Changes;
    return true;
}

void TBitmap::CopyFrom(const TBitmap& other) {
    // Without this, FreeData would destroy the source before it is copied.
    if (&other == this) return;
    FreeData();
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Format = other.m_Format;
    UpdateStride();
    if (other.m_pBlock == nullptr) return;
    m_pBlock = static_cast<uint8_t*>(MEM_ALLOC(other.m_BlockSize));
    std::memcpy(m_pBlock, other.m_pBlock, other.m_BlockSize);
    m_BlockSize = other.m_BlockSize;
    // Keeps the same distance into the new block, since the pixel offset differs between loaded
    // files.
    m_pPixels = m_pBlock + (other.m_pPixels - other.m_pBlock);
    // Replaces the computed row size, which would lose the padding of rows loaded from a file.
    m_RowSize = other.m_RowSize;
}

BitmapLoader::BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height) {
    if (pixels == nullptr || !SideInRange(width) || !SideInRange(height)) return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    m_BlockSize = bytes + kBitmapHeaderSize;
    m_pBlock = static_cast<uint8_t*>(MEM_ALLOC(m_BlockSize));
    // InitFromBlock reads the width, height and pixel offset back from this header in GetFrame.
    WriteHeader(m_pBlock, width, height);
    std::memcpy(m_pBlock + kBitmapHeaderSize, pixels, bytes);
}

BitmapLoader::~BitmapLoader() { MemoryManager_Free(m_pBlock); }

// Each call gives an independent bitmap that the caller must delete; the master block stays
// untouched.
TBitmap* BitmapLoader::GetFrame(int32_t index) const {
    if (index < 0 || index >= GetFrameCount()) return nullptr;
    auto* copy = static_cast<uint8_t*>(MEM_ALLOC(m_BlockSize));
    std::memcpy(copy, m_pBlock, m_BlockSize);
    TBitmap* bitmap = TBitmap_Create();
    if (!bitmap->InitFromBlock(copy, m_BlockSize)) {
        // The copy has already been freed by InitFromBlock, so only the bitmap is left to delete.
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}
