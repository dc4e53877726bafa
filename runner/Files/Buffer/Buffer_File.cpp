// Buffer files: the raw bytes of a range, no header and no compression,
// written to the save area and read from the save area or the game's folder.

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

bool IsWebAddress(const char* name) {
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

}  // namespace

bool IBuffer::Save(const char* fileName, int32_t offset, int32_t count) {
    if (fileName == nullptr) return false;
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    CopyRangeOut(&bytes, &length, offset, count, false);
    static const uint8_t kNothing = 0;
    bool written = LoadSave_WriteFile(fileName, bytes != nullptr ? bytes : &kNothing, static_cast<size_t>(length));
    MemoryManager_Free(bytes);
    return written;
}

bool IBuffer::Load(const char* fileName, int32_t sourceOffset, int32_t count, int32_t destinationOffset) {
    if (fileName == nullptr || IsWebAddress(fileName)) return false;
    // The save area first, then the game's folder.
    char path[kLoadSavePathCapacity];
    if (!LoadSave_ResolveEitherPath(path, sizeof path, fileName)) return false;
    uint64_t size = 0;
    const int fd = LoadSave_OpenRegularFile(path, &size);
    if (fd < 0) return false;
    // A file no buffer can hold is refused before a byte of it is read; one
    // that grows meanwhile is read only up to the size it had.
    bool loaded = size <= static_cast<uint64_t>(kBufferMaxSize);
    const auto length = static_cast<int32_t>(std::min<uint64_t>(size, kBufferMaxSize));
    if (loaded && m_Size == 0 && sourceOffset == 0 && count < 0 && destinationOffset == 0) {
        // An empty buffer takes the whole file: read straight into it.
        Resize(length);
        const int64_t got = LoadSave_ReadUpTo(fd, m_pData, static_cast<size_t>(length));
        loaded = got >= 0;
        if (got != length) Resize(static_cast<int32_t>(std::max<int64_t>(got, 0)));
        m_UsedSize = m_Size;
    } else if (loaded) {
        auto* bytes = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(length) + 1));
        const int64_t got = LoadSave_ReadUpTo(fd, bytes, static_cast<size_t>(length));
        loaded = got >= 0;
        if (loaded) WriteFromMemory(bytes, static_cast<int32_t>(got), sourceOffset, count, destinationOffset);
        MemoryManager_Free(bytes);
    }
    close(fd);
    return loaded;
}
