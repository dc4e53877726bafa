#pragma once
// How a container disposes of a pointer it holds when it lets go of it.

#include <type_traits>

#include "Platform/MemoryManager.h"

enum class DisposeMode : int {
    Keep = 0,           // nothing: the caller keeps the object
    Delete = 1,         // the object's (virtual) deleting destructor
    FreeMemory = 2,     // MemoryManager_Free on the block
    DestructAndFree = 3 // the destructor in place, then MemoryManager_Free on the storage
};

template <typename T>
inline void Dispose(T* value, DisposeMode mode) {
    if (value == nullptr) return;
    switch (mode) {
        case DisposeMode::Keep:
            break;
        case DisposeMode::Delete:
            if constexpr (std::is_class_v<T>) delete value;
            break;
        case DisposeMode::FreeMemory:
            MemoryManager_Free(const_cast<std::remove_cv_t<T>*>(value));
            break;
        case DisposeMode::DestructAndFree:
            if constexpr (std::is_class_v<T>) value->~T();
            MemoryManager_Free(const_cast<std::remove_cv_t<T>*>(value));
            break;
    }
}
