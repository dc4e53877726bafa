#include "Files/Support/Support_DsMap.h"

#include <cstdarg>
#include <cstring>

#include "Files/Buffer/Buffer_CRC32.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Support/Support_DsValues.h"

namespace {

using MapNode = PointerHashNode<DsMapEntry>;

const char* TextOrEmpty(const ScriptValue* v) {
    const char* text = ScriptValue_GetText(v);
    return text != nullptr ? text : "";
}

// The find-next / find-previous match: the entry key's kind equals the given
// kind word, then reals exactly, 64-bit integers by value, texts byte-wise.
bool ExactKeyMatch(const ScriptValue* entryKey, const ScriptValue* key) {
    if (entryKey->Kind() != key->kind) return false;
    switch (key->kind) {
        case VALUE_REAL: return entryKey->real == key->real;
        case VALUE_INT64: return entryKey->v64 == key->v64;
        case VALUE_STRING: return std::strcmp(TextOrEmpty(entryKey), TextOrEmpty(key)) == 0;
        default: return false;
    }
}

void FreeEntry(DsMapEntry* entry) {
    DsValue_Release(&entry->key);
    DsValue_Release(&entry->value);
    MemoryManager_Free(entry);
}

}  // namespace

uint32_t DsMap_KeyHash(const ScriptValue* key) {
    if (key->kind == VALUE_STRING) return CRC32_String(TextOrEmpty(key));
    return CRC32_Bytes(&key->v64, 8);
}

CDS_Map::CDS_Map() : CDS_Map(kDsMapBuckets) {}

CDS_Map::CDS_Map(int32_t bucketCount) {
    if (bucketCount < 1) bucketCount = 1;
    PointerHash_Init(&m_table, bucketCount);
}

CDS_Map::~CDS_Map() {
    Clear();
    MemoryManager_Free(m_table.buckets);
    m_table.buckets = nullptr;
}

DsMapEntry* CDS_Map::Find(const ScriptValue* key) const {
    const auto hash = static_cast<int32_t>(DsMap_KeyHash(key));
    for (MapNode* node = m_table.buckets[hash & m_table.mask].first; node != nullptr; node = node->next)
        if (node->key == hash && ScriptValue_Equal(&node->value->key, key)) return node->value;
    return nullptr;
}

void CDS_Map::AppendEntry(const ScriptValue* key, const ScriptValue* value) {
    auto* entry = static_cast<DsMapEntry*>(MEM_ALLOC(sizeof(DsMapEntry)));
    DsValue_Store(&entry->key, key);
    DsValue_Store(&entry->value, value);
    PointerHash_Insert(&m_table, static_cast<int32_t>(DsMap_KeyHash(key)), entry);
}

bool CDS_Map::Add(const ScriptValue* key, const ScriptValue* value) {
    if (Find(key) != nullptr) return false;
    AppendEntry(key, value);
    return true;
}

void CDS_Map::Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* previous) {
    if (DsMapEntry* entry = Find(key)) {
        if (previous != nullptr) DsValue_Store(previous, &entry->value);
        DsValue_Store(&entry->value, value);
        return;
    }
    if (previous != nullptr) DsValue_Store(previous, value);
    AppendEntry(key, value);
}

bool CDS_Map::Replace(const ScriptValue* key, const ScriptValue* value) {
    if (DsMapEntry* entry = Find(key)) {
        DsValue_Store(&entry->value, value);
        return true;
    }
    AppendEntry(key, value);
    return false;
}

bool CDS_Map::AddStringKey(const char* key, double real, const char* text) {
    ScriptValue k = ScriptValue_Undefined();
    ScriptValue v = ScriptValue_Real(real);
    ScriptValue_SetString(&k, key);
    if (text != nullptr) ScriptValue_SetString(&v, text);
    const bool added = Add(&k, &v);
    ScriptValue_Free(&k);
    ScriptValue_Free(&v);
    return added;
}

bool CDS_Map::Delete(const ScriptValue* key) {
    const auto hash = static_cast<int32_t>(DsMap_KeyHash(key));
    for (MapNode* node = m_table.buckets[hash & m_table.mask].first; node != nullptr; node = node->next) {
        if (node->key != hash || !ScriptValue_Equal(&node->value->key, key)) continue;
        DsMapEntry* entry = node->value;
        PointerHash_Unlink(&m_table, node);
        FreeEntry(entry);
        return true;
    }
    return false;
}

void CDS_Map::RemoveAll() {
    if (m_table.buckets == nullptr) return;
    for (int32_t b = m_table.mask; b >= 0; --b) {
        MapNode* node = m_table.buckets[b].first;
        m_table.buckets[b].first = m_table.buckets[b].last = nullptr;
        while (node != nullptr) {
            MapNode* next = node->next;
            FreeEntry(node->value);
            MemoryManager_Free(node);
            --m_table.count;
            node = next;
        }
    }
}

void CDS_Map::Clear() {
    DsNest_BeginClear(this);
    auto it = Begin();
    for (DsMapEntry* entry = Next(&it); entry != nullptr; entry = Next(&it)) DsNest_DestroyMarked(&entry->value);
    RemoveAll();
    DsNest_EndClear(this);
}

void CDS_Map::Copy(const CDS_Map* source) {
    if (source == this) return;
    RemoveAll();
    if (source == nullptr) return;
    auto it = source->Begin();
    for (DsMapEntry* entry = Next(&it); entry != nullptr; entry = Next(&it)) AppendEntry(&entry->key, &entry->value);
}

PointerHashIterator<DsMapEntry> CDS_Map::Begin() const { return PointerHash_Begin(&m_table); }

DsMapEntry* CDS_Map::Next(PointerHashIterator<DsMapEntry>* it) {
    if (it->bucket < 0) return nullptr;
    if (it->current == nullptr) return PointerHashIterator_Next(it);
    return PointerHashIterator_Advance(it);
}

DsMapEntry* CDS_Map::FindFirst() const {
    auto it = Begin();
    return Next(&it);
}

DsMapEntry* CDS_Map::FindLast() const {
    for (int32_t b = m_table.mask; b >= 0; --b)
        if (MapNode* node = m_table.buckets[b].last) return node->value;
    return nullptr;
}

DsMapEntry* CDS_Map::FindNext(const ScriptValue* key) const {
    auto it = Begin();
    for (DsMapEntry* entry = Next(&it); entry != nullptr; entry = Next(&it))
        if (ExactKeyMatch(&entry->key, key)) return Next(&it);
    return nullptr;
}

DsMapEntry* CDS_Map::FindPrevious(const ScriptValue* key) const {
    DsMapEntry* previous = nullptr;
    auto it = Begin();
    for (DsMapEntry* entry = Next(&it); entry != nullptr; entry = Next(&it)) {
        if (ExactKeyMatch(&entry->key, key)) return previous;
        previous = entry;
    }
    return nullptr;
}

int32_t DsMap_CreateFromPairs(int32_t n, ...) {
    auto* map = new CDS_Map();
    va_list args;
    va_start(args, n);
    for (int32_t i = 0; i < n; ++i) {
        const char* key = va_arg(args, const char*);
        const double real = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        map->AddStringKey(key, real, text);
    }
    va_end(args);
    const int32_t id = DsMap_AllocSlot();
    DsTable_Store(&g_DsMaps, id, map);
    return id;
}
