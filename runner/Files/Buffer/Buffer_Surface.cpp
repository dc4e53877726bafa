// Surface pixels to and from buffer bytes. The bytes move unchanged: the
// channel order is the read-back layout of the graphics layer.

#include "Files/Buffer/Buffer_Surface.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

namespace {

// Empty until Buffer_SetSurfaceAccess fills it, so each function pointer is tested before use, and
// surface operations do nothing without it.
BufferSurfaceAccess s_access = {};

// Demands a positive width and height, so callers can compute row sizes without an empty case;
// Buffer_SurfaceExists accepts whatever size is reported.
bool SurfaceSize(int32_t surface, int32_t* width, int32_t* height) {
    *width = *height = 0;
    return s_access.getSize != nullptr && s_access.getSize(surface, width, height) && *width > 0 && *height > 0;
}

}  // namespace

// Keeps a copy, so the caller's table need not outlive the call; null empties the table again.
void Buffer_SetSurfaceAccess(const BufferSurfaceAccess* access) { s_access = access ? *access : BufferSurfaceAccess{}; }

bool Buffer_SurfaceExists(int32_t surface) {
    int32_t width;
    int32_t height;
    return s_access.getSize != nullptr && s_access.getSize(surface, &width, &height);
}

void IBuffer::GetSurface(int32_t surface, int32_t /*mode*/, int32_t offset, int32_t rowGap) {
    int32_t width;
    int32_t height;
    if (!SurfaceSize(surface, &width, &height) || s_access.readPixels == nullptr || offset < 0) return;
    int64_t rowBytes = static_cast<int64_t>(width) * 4;
    int64_t stride = rowBytes + rowGap;
    if (stride < 0) return;  // rows would run backwards, out of the buffer
    // The last row needs no gap after it: 2 by 3 pixels with a gap of 4 at offset 0 take 2 * 12 +
    // 8 = 32 bytes.
    int64_t needed = offset + (height - 1) * stride + rowBytes;
    if (m_Size < needed) return;
    uint8_t* pixels = s_access.readPixels(surface);
    if (pixels == nullptr) return;
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(m_pData + offset + row * stride, pixels + row * rowBytes, static_cast<size_t>(rowBytes));
    // The pixel block belongs to this function once readPixels returns it.
    MemoryManager_Free(pixels);
}

void IBuffer::SetSurface(int32_t surface, int32_t offset, int32_t /*rowGap*/) {
    int32_t width;
    int32_t height;
    if (!SurfaceSize(surface, &width, &height) || s_access.writePixels == nullptr || offset < 0) return;
    // Checked here because writePixels receives only a start address, not a length.
    if (m_Size < offset + static_cast<int64_t>(width) * height * 4) return;
    s_access.writePixels(surface, m_pData + offset);
}
