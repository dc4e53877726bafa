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
    // Only the part asked for is read, clamped to the file as the copy clamps a source range: from
    // the offset (kept inside the file) to the end, or count bytes. A part no buffer can hold is
    // refused before a byte of it is read; a file that grows meanwhile is read only as far as it was.
    const int64_t last = size > 0 ? static_cast<int64_t>(size) - 1 : 0;
    const int64_t from = std::clamp<int64_t>(sourceOffset, 0, last);
    const int64_t length = count < 0 ? static_cast<int64_t>(size) - from
                                     : std::min<int64_t>(count, static_cast<int64_t>(size) - from);
    bool loaded = length <= kBufferMaxSize;
    if (loaded && m_Size == 0 && from == 0 && length == static_cast<int64_t>(size) && destinationOffset == 0) {
        // An empty buffer takes the whole file: read straight into it.
        Resize(static_cast<int32_t>(length));
        const int64_t got = LoadSave_ReadUpTo(fd, m_pData, static_cast<size_t>(length));
        loaded = got >= 0;
        if (got != length) Resize(static_cast<int32_t>(std::max<int64_t>(got, 0)));
        m_UsedSize = m_Size;
    } else if (loaded && size > 0) {
        auto* bytes = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(length) + 1));
        const int64_t got =
            lseek(fd, from, SEEK_SET) == from ? LoadSave_ReadUpTo(fd, bytes, static_cast<size_t>(length)) : -1;
        loaded = got >= 0;
        // Nothing to copy (a count of 0) still grows the buffer to the destination, as a copy does.
        if (loaded) WriteFromMemory(bytes, static_cast<int32_t>(std::max<int64_t>(got, 1)), 0,
                                    static_cast<int32_t>(got), destinationOffset);
        MemoryManager_Free(bytes);
    }
    close(fd);
    return loaded;
}
