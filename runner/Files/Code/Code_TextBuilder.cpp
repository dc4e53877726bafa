/*
 * Grows a text block on demand so that repeated appends seldom need to reallocate.
 */
#include "Files/Code/Code_TextBuilder.h"

#include <cstring>

#include "Platform/MemoryManager.h"

char* TextBuilder::Reserve(int32_t extra) {
    if (extra < 0) extra = 0;
    // One byte beyond the request is kept spare. Appending "hello" to an empty builder asks for 6
    // and allocates 6 * 3 / 2 = 9; appending five more finds 9 - 5 - 1 = 3 free and grows to 13.
    if (static_cast<int64_t>(capacity) - length - 1 < extra) {
        int64_t grown = static_cast<int64_t>(capacity != 0 ? capacity : extra) * 3 / 2;
        if (grown - length - 1 < extra) grown = (static_cast<int64_t>(extra) + length) * 3 / 2;
        if (grown > INT32_MAX) MemoryManager_OutOfMemory(static_cast<size_t>(grown));
        char* block = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(grown)));
        if (data != nullptr) std::memcpy(block, data, static_cast<size_t>(capacity));
        MemoryManager_Free(data);
        data = block;
        capacity = static_cast<int32_t>(grown);
    }
    return data + length;
}

// The text must lie outside the builder's own block, which Reserve may free before the copy.
void TextBuilder::Append(const char* text) {
    if (text == nullptr) return;
    size_t bytes = std::strlen(text);
    if (bytes >= INT32_MAX) MemoryManager_OutOfMemory(bytes);
    int32_t textLength = static_cast<int32_t>(bytes);
    char* end = Reserve(textLength + 1);
    std::memcpy(end, text, bytes + 1);
    length += textLength;
}

void TextBuilder::Release() {
    MemoryManager_Free(data);
    data = nullptr;
    capacity = 0;
    length = 0;
}
