#pragma once
// PointerHash: a chained hash map from a 32-bit key to a pointer.
//
// The bucket count is a power of two and a key's bucket is key & mask.
// Keys are not unique: inserting a key again adds a second node behind the
// first, and lookups find the older one. Values are owned only when a removal
// or clear names a disposal mode that releases them.

#include <cstdint>

#include "Platform/Dispose.h"
#include "Platform/MemoryManager.h"

template <typename T>
struct PointerHashNode {
    PointerHashNode* prev;
    PointerHashNode* next;
    int32_t key;
    T* value;
};

template <typename T>
struct PointerHashBucket {
    PointerHashNode<T>* first;
    PointerHashNode<T>* last;
};

template <typename T>
struct PointerHash {
    PointerHashBucket<T>* buckets = nullptr;
    int32_t mask = 0;
    int32_t count = 0;
};

template <typename T>
struct PointerHashIterator {
    int32_t bucket = 0;  // -1 when finished
    PointerHashNode<T>* current = nullptr;
    PointerHash<T>* table = nullptr;
};

// Sets up a table in place with `bucketCount` (a power of two) empty buckets.
template <typename T>
void PointerHash_Init(PointerHash<T>* table, int32_t bucketCount) {
    table->buckets = static_cast<PointerHashBucket<T>*>(
        MEM_ALLOC(sizeof(PointerHashBucket<T>) * static_cast<size_t>(bucketCount)));
    table->mask = bucketCount - 1;
    table->count = 0;
}

template <typename T>
PointerHash<T>* PointerHash_Create(int32_t bucketCount) {
    auto* table = new PointerHash<T>;
    PointerHash_Init(table, bucketCount);
    return table;
}

// Appends a node the caller made (key and value set, links zero) to its
// bucket; the caller keeps owning its memory.
template <typename T>
void PointerHash_Link(PointerHash<T>* table, PointerHashNode<T>* node) {
    PointerHashBucket<T>& bucket = table->buckets[node->key & table->mask];
    if (bucket.last == nullptr) {
        bucket.first = bucket.last = node;
    } else {
        node->prev = bucket.last;
        bucket.last->next = node;
        bucket.last = node;
    }
    ++table->count;
}

template <typename T>
PointerHashNode<T>* PointerHash_Insert(PointerHash<T>* table, int32_t key, T* value) {
    auto* node = static_cast<PointerHashNode<T>*>(MEM_ALLOC(sizeof(PointerHashNode<T>)));
    node->key = key;
    node->value = value;
    PointerHash_Link(table, node);
    return node;
}

template <typename T>
PointerHashNode<T>* PointerHash_FindNode(const PointerHash<T>* table, int32_t key) {
    for (PointerHashNode<T>* node = table->buckets[key & table->mask].first; node; node = node->next)
        if (node->key == key) return node;
    return nullptr;
}

template <typename T>
T* PointerHash_Find(const PointerHash<T>* table, int32_t key) {
    PointerHashNode<T>* node = PointerHash_FindNode(table, key);
    return node ? node->value : nullptr;
}

// Takes the node out of its bucket without freeing it.
template <typename T>
void PointerHash_Detach(PointerHash<T>* table, PointerHashNode<T>* node) {
    PointerHashBucket<T>& bucket = table->buckets[node->key & table->mask];
    (node->prev ? node->prev->next : bucket.first) = node->next;
    (node->next ? node->next->prev : bucket.last) = node->prev;
    --table->count;
}

template <typename T>
void PointerHash_Unlink(PointerHash<T>* table, PointerHashNode<T>* node) {
    PointerHash_Detach(table, node);
    MemoryManager_Free(node);
}

// Removes the first node with the key; the value is left alone.
template <typename T>
bool PointerHash_Remove(PointerHash<T>* table, int32_t key) {
    PointerHashNode<T>* node = PointerHash_FindNode(table, key);
    if (node == nullptr) return false;
    PointerHash_Unlink(table, node);
    return true;
}

// Removes the first node with the key and disposes of its value.
template <typename T>
void PointerHash_Delete(PointerHash<T>* table, int32_t key, DisposeMode mode) {
    PointerHashNode<T>* node = PointerHash_FindNode(table, key);
    if (node == nullptr) return;
    T* value = node->value;
    PointerHash_Unlink(table, node);
    Dispose(value, mode);
}

// Empties every bucket, last bucket first; the bucket array stays.
template <typename T>
void PointerHash_Clear(PointerHash<T>* table, DisposeMode mode) {
    if (table->buckets == nullptr) return;
    for (int32_t b = table->mask; b >= 0; --b) {
        PointerHashNode<T>* node = table->buckets[b].first;
        table->buckets[b].first = table->buckets[b].last = nullptr;
        while (node != nullptr) {
            PointerHashNode<T>* next = node->next;
            Dispose(node->value, mode);
            MemoryManager_Free(node);
            --table->count;
            node = next;
        }
    }
}

// Clears the table and releases its buckets; the table record itself stays.
template <typename T>
void PointerHash_Term(PointerHash<T>* table, DisposeMode mode) {
    PointerHash_Clear(table, mode);
    MemoryManager_Free(table->buckets);
    table->buckets = nullptr;
    table->mask = 0;
}

template <typename T>
void PointerHash_Destroy(PointerHash<T>* table, DisposeMode mode) {
    if (table == nullptr) return;
    PointerHash_Term(table, mode);
    delete table;
}

// Finds the first node at or after the iterator's bucket. Start an iteration
// with {0, null, table} and this call.
template <typename T>
T* PointerHashIterator_Next(PointerHashIterator<T>* it) {
    for (; it->bucket >= 0 && it->bucket <= it->table->mask; ++it->bucket) {
        if (PointerHashNode<T>* node = it->table->buckets[it->bucket].first) {
            it->current = node;
            return node->value;
        }
    }
    it->bucket = -1;
    it->current = nullptr;
    return nullptr;
}

template <typename T>
T* PointerHashIterator_Advance(PointerHashIterator<T>* it) {
    if (it->current == nullptr) return nullptr;
    it->current = it->current->next;
    if (it->current != nullptr) return it->current->value;
    ++it->bucket;
    return PointerHashIterator_Next(it);
}

template <typename T>
PointerHashIterator<T> PointerHash_Begin(PointerHash<T>* table) {
    return PointerHashIterator<T>{0, nullptr, table};
}
