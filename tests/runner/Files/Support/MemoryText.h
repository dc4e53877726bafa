#pragma once
// Test helper: a text the code under test allocated with the memory manager,
// copied into a string and freed.

#include <string>

#include "Platform/MemoryManager.h"

// Takes a memory-manager text and frees it ("<null>" for none).
inline std::string Take(char* text) {
    std::string s = text != nullptr ? text : "<null>";
    MemoryManager_Free(text);
    return s;
}
