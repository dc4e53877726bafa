/*
 * Keeps pointers in the order they were appended, each in a node from the tracked allocator. The
 * list owns its nodes but not the values, so removing or clearing never frees what a node points
 * at. Appending and unlinking a known node take constant time, while removal by value walks from
 * the front. An empty list has both ends null and a count of 0.
 */
#pragma once
// A doubly linked list of pointers (the object records' instance lists).

#include <cstdint>

#include "Platform/MemoryManager.h"

template <typename T>
struct SLinkedListNode {
    SLinkedListNode* next;
    SLinkedListNode* prev;
    T* value;
};

template <typename T>
struct SLinkedList {
    SLinkedListNode<T>* first = nullptr;
    SLinkedListNode<T>* last = nullptr;
    int32_t count = 0;
};

template <typename T>
SLinkedListNode<T>* SLinkedList_Append(SLinkedList<T>* list, T* value) {
    auto* node = static_cast<SLinkedListNode<T>*>(MEM_ALLOC(sizeof(SLinkedListNode<T>)));
    node->value = value;
    node->prev = list->last;
    (list->last ? list->last->next : list->first) = node;
    list->last = node;
    ++list->count;
    return node;
}

// Unlinks and frees a node of the list.
template <typename T>
void SLinkedList_RemoveNode(SLinkedList<T>* list, SLinkedListNode<T>* node) {
    (node->prev ? node->prev->next : list->first) = node->next;
    (node->next ? node->next->prev : list->last) = node->prev;
    MemoryManager_Free(node);
    --list->count;
}

// Removes the first node holding the value.
template <typename T>
bool SLinkedList_Remove(SLinkedList<T>* list, T* value) {
    for (SLinkedListNode<T>* node = list->first; node; node = node->next) {
        if (node->value != value) continue;
        // Returning at once keeps the loop from reading the freed node; later duplicates stay
        // listed.
        SLinkedList_RemoveNode(list, node);
        return true;
    }
    return false;
}

template <typename T>
void SLinkedList_Clear(SLinkedList<T>* list) {
    for (SLinkedListNode<T>* node = list->first; node;) {
        // Read before the free, because the link lives inside the node.
        SLinkedListNode<T>* next = node->next;
        MemoryManager_Free(node);
        node = next;
    }
    list->first = list->last = nullptr;
    list->count = 0;
}
