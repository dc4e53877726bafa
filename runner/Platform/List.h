#pragma once
// PointerList: a growable list of pointers without duplicates.

#include <cstdint>

#include "Platform/MemoryManager.h"

template <typename T>
struct PointerList {
    static constexpr int32_t kInitialCapacity = 32;

    T** items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};

template <typename T>
void PointerList_Init(PointerList<T>* list) {
    list->items = static_cast<T**>(MEM_ALLOC(sizeof(T*) * PointerList<T>::kInitialCapacity));
    list->capacity = PointerList<T>::kInitialCapacity;
    list->count = 0;
}

template <typename T>
void PointerList_Term(PointerList<T>* list) {
    MemoryManager_Free(list->items);
    list->items = nullptr;
    list->capacity = list->count = 0;
}

// Element i, or null outside 0 <= i < count.
template <typename T>
T* PointerList_Get(const PointerList<T>* list, int32_t i) {
    return (i >= 0 && i < list->count) ? list->items[i] : nullptr;
}

template <typename T>
void PointerList_Clear(PointerList<T>* list) { list->count = 0; }

// Adds p unless present; returns its index. The list grows (doubling) when
// full before it searches, so a full list grows even when p is present.
template <typename T>
int32_t PointerList_AddUnique(PointerList<T>* list, T* p) {
    if (list->count == list->capacity) {
        list->capacity = list->capacity > 0 ? list->capacity * 2 : PointerList<T>::kInitialCapacity;
        MemoryManager_ReallocHolder(&list->items, sizeof(T*) * static_cast<size_t>(list->capacity),
                                    __FILE__, __LINE__);
    }
    for (int32_t i = 0; i < list->count; ++i)
        if (list->items[i] == p) return i;
    list->items[list->count] = p;
    return list->count++;
}
