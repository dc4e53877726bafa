#include "Platform/TBitmap.h"

#include <cstring>

#include "Platform/MemoryManager.h"

namespace {

// Header fields (offsets in the block, which lacks the file's signature).
constexpr size_t kPixelOffsetAt = 8;
constexpr size_t kHeaderSizeAt = 12;
constexpr size_t kWidthAt = 16;
constexpr size_t kHeightAt = 20;
constexpr size_t kPlanesAt = 24;
constexpr size_t kBitCountAt = 26;
constexpr uint32_t kInfoHeaderSize = 40;

void Put32(uint8_t* block, size_t at, uint32_t value) { std::memcpy(block + at, &value, 4); }
void Put16(uint8_t* block, size_t at, uint16_t value) { std::memcpy(block + at, &value, 2); }
uint32_t Get32(const uint8_t* block, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, block + at, 4);
    return value;
}

bool SideInRange(int32_t side) { return side >= 1 && side <= kBitmapMaxSide; }

// The header of a 32-bit block of width x height.
void WriteHeader(uint8_t* block, int32_t width, int32_t height) {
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

TBitmap* TBitmap_FromPixels(const uint32_t* pixels, int32_t width, int32_t height) {
    if (pixels == nullptr || !SideInRange(width) || !SideInRange(height)) return nullptr;
    TBitmap* bitmap = TBitmap_Create();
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

uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowPointer, int32_t* rowSize) {
    if (rowPointer != nullptr) *rowPointer = nullptr;
    if (rowSize != nullptr) *rowSize = m_RowSize;
    if (m_pBlock == nullptr) {
        if (!SideInRange(m_Width) || !SideInRange(m_Height) || m_RowSize <= 0) return nullptr;
        m_BlockSize = static_cast<size_t>(m_RowSize) * static_cast<size_t>(m_Height) + kBitmapHeaderSize;
        m_pBlock = static_cast<uint8_t*>(MEM_ALLOC(m_BlockSize));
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
    ++m_Changes;
}

bool TBitmap::InitFromBlock(uint8_t* block, size_t size) {
    FreeData();
    if (block == nullptr || size < kBitmapHeaderSize) {
        MemoryManager_Free(block);
        return false;
    }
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

void TBitmap::CopyFrom(const TBitmap& other) {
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
    m_pPixels = m_pBlock + (other.m_pPixels - other.m_pBlock);
    m_RowSize = other.m_RowSize;
}

BitmapLoader::BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height) {
    if (pixels == nullptr || !SideInRange(width) || !SideInRange(height)) return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    m_BlockSize = bytes + kBitmapHeaderSize;
    m_pBlock = static_cast<uint8_t*>(MEM_ALLOC(m_BlockSize));
    WriteHeader(m_pBlock, width, height);
    std::memcpy(m_pBlock + kBitmapHeaderSize, pixels, bytes);
}

BitmapLoader::~BitmapLoader() { MemoryManager_Free(m_pBlock); }

TBitmap* BitmapLoader::GetFrame(int32_t index) const {
    if (index < 0 || index >= GetFrameCount()) return nullptr;
    auto* copy = static_cast<uint8_t*>(MEM_ALLOC(m_BlockSize));
    std::memcpy(copy, m_pBlock, m_BlockSize);
    TBitmap* bitmap = TBitmap_Create();
    if (!bitmap->InitFromBlock(copy, m_BlockSize)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}
