// Buffer files: the raw bytes of a range, no header and no compression,
// written to the save area and read from the save area or the game's folder.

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
    size_t size = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(fileName))
        bytes = LoadSave_ReadSaveFile(fileName, &size);
    else if (LoadSave_BundleFileExists(fileName))
        bytes = LoadSave_ReadBundleFile(fileName, &size);
    if (bytes == nullptr) return false;
    bool fits = size <= static_cast<size_t>(kBufferMaxSize);
    if (fits) WriteFromMemory(bytes, static_cast<int32_t>(size), sourceOffset, count, destinationOffset);
    MemoryManager_Free(bytes);
    return fits;
}
