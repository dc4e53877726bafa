#pragma once
// Growable arrays for module tables. The four kinds differ only in what a
// length of 0 does to the elements, so each owner picks the one that matches
// who owns its elements:
//   cARRAY_CLASS            owned objects: deleted
//   cARRAY_CLASS_NO_DELETE  borrowed objects: left alone
//   cARRAY_MEMORY           owned memory-manager blocks: released
//   cARRAY_STRUCTURE        plain values: nothing per element
// Growth goes through the memory manager, so grown elements read as zero.

#include <cstdint>

#include "Platform/MemoryManager.h"

enum class ArrayOwnership { Class, ClassNoDelete, Memory, Structure };

template <typename Element, ArrayOwnership Ownership>
struct cARRAY {
    int32_t length = 0;
    Element* items = nullptr;

    Element& operator[](int32_t i) { return items[i]; }
    const Element& operator[](int32_t i) const { return items[i]; }

    void SetLength(int32_t n) {
        if constexpr (Ownership == ArrayOwnership::Class) {
            if (n == length) return;
        }
        if (n != 0) {
            MemoryManager_ReallocHolder(&items, sizeof(Element) * static_cast<size_t>(n), __FILE__, __LINE__);
            length = n;
            return;
        }
        if (items != nullptr) {
            for (int32_t i = 0; i < length; ++i) DisposeElement(items[i]);
            MemoryManager_Free(items);
        }
        items = nullptr;
        length = 0;
    }

private:
    static void DisposeElement(Element& e) {
        if constexpr (Ownership == ArrayOwnership::Class) {
            delete e;
            e = nullptr;
        } else if constexpr (Ownership == ArrayOwnership::ClassNoDelete) {
            e = nullptr;
        } else if constexpr (Ownership == ArrayOwnership::Memory) {
            if (MemoryManager_IsOwned(e)) MemoryManager_Free(e);
            e = nullptr;
        }
    }
};

template <typename T>
using cARRAY_CLASS = cARRAY<T*, ArrayOwnership::Class>;
template <typename T>
using cARRAY_CLASS_NO_DELETE = cARRAY<T*, ArrayOwnership::ClassNoDelete>;
template <typename T>
using cARRAY_MEMORY = cARRAY<T*, ArrayOwnership::Memory>;
template <typename T = int32_t>
using cARRAY_STRUCTURE = cARRAY<T, ArrayOwnership::Structure>;
