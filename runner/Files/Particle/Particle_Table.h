#pragma once
// The tables of types and systems: records behind the ids scripts hold, an
// empty slot being null. A new record takes the lowest empty slot, or one
// slot appended when none is empty.

#include <new>

#include "Platform/cARRAY.h"

// A new zero-initialised record in the lowest empty slot; its id.
template <typename Record>
int32_t ParticleTable_Add(cARRAY_MEMORY<Record>* table) {
    int32_t id = 0;
    while (id < table->length && (*table)[id] != nullptr) ++id;
    if (id == table->length) table->SetLength(id + 1);
    (*table)[id] = new (MEM_ALLOC(sizeof(Record))) Record{};
    return id;
}

// The record of an id, or null when the id names none.
template <typename Record>
Record* ParticleTable_Get(const cARRAY_MEMORY<Record>& table, int32_t id) {
    return id >= 0 && id < table.length ? table[id] : nullptr;
}

// Frees the record of an id that names one and empties its slot.
template <typename Record>
void ParticleTable_Remove(cARRAY_MEMORY<Record>* table, int32_t id) {
    if (ParticleTable_Get(*table, id) == nullptr) return;
    MemoryManager_Free((*table)[id]);
    (*table)[id] = nullptr;
}
