#include "Files/Support/Support_DsMap.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "Files/Buffer/Buffer_CRC32.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Support/Support_DsValues.h"
#include "Platform/HugeBlock.h"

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

// A bucket node and its entry together, in one cache line (records start on a line).
struct MapRecord {
    MapNode node;
    DsMapEntry entry;
};
constexpr size_t kRecordAlignment = 64;
static_assert(sizeof(MapRecord) == kRecordAlignment, "a record fills one cache line");

void ReleaseRecord(MapNode* node) {
    DsValue_Release(&node->value->key);
    DsValue_Release(&node->value->value);
}

// Chunk sizes in records: the first holds 8, each next one twice the last, up
// to 1,024 (64 KiB, below the heap's mapping threshold). A map that holds
// 32,768 entries (2 MiB of records) takes its next records in huge blocks of
// one 2 MiB page, then each twice the last, up to eight pages: its records
// are as far apart as its keys' slots, and small pages would cost an
// address-cache miss and a fault for every 64 of them.
constexpr int32_t kChunkFirstRecords = 8;
constexpr int32_t kChunkMostRecords = 1024;
constexpr int32_t kHugeChunkFromCount = 32768;
constexpr size_t kHugeChunkMostPages = 8;

constexpr int32_t kIndexFirstBits = 4;

// The product of Fibonacci hashing: its top bits are a hash's home slot, so
// every bit of the hash counts.
uint64_t HashProduct(int32_t hash) { return static_cast<uint64_t>(static_cast<uint32_t>(hash)) * 0x9E3779B97F4A7C15ull; }

// The home slot of a hash in an index of 2^bits slots.
size_t HomeSlot(int32_t hash, int32_t bits) { return static_cast<size_t>(HashProduct(hash) >> (64 - bits)); }

// ScriptValue_Equal, with two texts compared here: lengths first, then bytes.
bool KeysEqual(const ScriptValue* a, const ScriptValue* b) {
    if (a->kind == VALUE_STRING && b->kind == VALUE_STRING && a->str != nullptr && b->str != nullptr) {
        const ScriptString* x = a->str;
        const ScriptString* y = b->str;
        if (x == y) return true;
        // The length counts the bytes before the terminator (0 for no text).
        if (x->length != y->length) return false;
        if (x->length == 0) return true;
        return std::memcmp(x->text, y->text, static_cast<size_t>(x->length)) == 0;
    }
    // Two equal reals, the usual hit, without the call (the rest is its to decide).
    if (a->Kind() == VALUE_REAL && b->Kind() == VALUE_REAL && a->real == b->real) return true;
    return ScriptValue_Equal(a, b);
}

// An index slot holds the node's address, 0 when empty. Records start on a
// cache line and lie below 2^47, which leaves bits 0-5 and 47-63 of the
// address clear: they hold the top 23 bits of the node's hash product (its
// home slot in every index of up to 2^23 slots). A probe reads its record
// only where those bits match the key's, and the index grows without reading
// the records. A map that meets a record above 2^47 (a larger address space)
// keeps the low 6 of those bits only (its prefix mask says which bits hold
// the prefix), and reads a record's hash for its home slot.
constexpr int32_t kPrefixBits = 23;
constexpr int32_t kPrefixLowBits = 6;  // log2 of the record alignment
constexpr int32_t kAddressBits = 47;
constexpr uintptr_t kPrefixLow = kRecordAlignment - 1;
constexpr uintptr_t kPrefixHigh = ~((uintptr_t{1} << kAddressBits) - 1);
static_assert((kPrefixLow | kPrefixHigh) == kDsMapPrefixMask);
static_assert(kPrefixLowBits + (64 - kAddressBits) == kPrefixBits);
static_assert(uintptr_t{1} << kPrefixLowBits == kRecordAlignment);

// The hash's prefix laid out in a slot's free bits.
uintptr_t PrefixBits(int32_t hash) {
    const uint64_t prefix = HashProduct(hash) >> (64 - kPrefixBits);
    return static_cast<uintptr_t>((prefix & kPrefixLow) | ((prefix >> kPrefixLowBits) << kAddressBits));
}

// The prefix back out of a slot's free bits.
uint64_t SlotPrefix(uintptr_t word) { return (word & kPrefixLow) | ((word >> kAddressBits) << kPrefixLowBits); }

}  // namespace

CDS_Map::Node* CDS_Map::SlotNode(uintptr_t word) const { return reinterpret_cast<Node*>(word & ~m_prefixMask); }

size_t CDS_Map::SlotHome(uintptr_t word) const {
    if ((m_prefixMask & kPrefixHigh) != 0 && m_indexBits <= kPrefixBits)
        return static_cast<size_t>(SlotPrefix(word) >> (kPrefixBits - m_indexBits));
    return HomeSlot(SlotNode(word)->key, m_indexBits);
}

CDS_Map::Node* CDS_Map::FindNode(const ScriptValue* key, int32_t hash) const {
    if (m_index == nullptr) return nullptr;
    const size_t mask = (size_t{1} << m_indexBits) - 1;
    const uintptr_t prefix = PrefixBits(hash) & m_prefixMask;
    for (size_t i = HomeSlot(hash, m_indexBits);; i = (i + 1) & mask) {
        const uintptr_t word = m_index[i];
        if (word == 0) return nullptr;
        if ((word & m_prefixMask) != prefix) continue;
        Node* node = SlotNode(word);
        if (node->key == hash && KeysEqual(&node->value->key, key)) return node;
    }
}

void CDS_Map::IndexInsert(Node* node) {
    if (m_index == nullptr || 2 * static_cast<int64_t>(m_table.count + 1) > (int64_t{1} << m_indexBits)) IndexGrow();
    const auto address = reinterpret_cast<uintptr_t>(node);
    if ((address & m_prefixMask) != 0) {
        // A record above 2^47: the high bits hold addresses from now on.
        for (size_t j = 0; j < size_t{1} << m_indexBits; ++j) m_index[j] &= ~kPrefixHigh;
        m_prefixMask = kPrefixLow;
    }
    const size_t mask = (size_t{1} << m_indexBits) - 1;
    size_t i = HomeSlot(node->key, m_indexBits);
    while (m_index[i] != 0) i = (i + 1) & mask;
    m_index[i] = address | (PrefixBits(node->key) & m_prefixMask);
}

void CDS_Map::IndexGrow() {
    uintptr_t* old = m_index;
    const size_t oldSlots = old == nullptr ? 0 : size_t{1} << m_indexBits;
    m_indexBits = old == nullptr ? kIndexFirstBits : m_indexBits + 1;
    const size_t slots = size_t{1} << m_indexBits;
    HugeBlock oldBlock = m_indexBlock;
    const size_t bytes = sizeof(uintptr_t) * slots;
    if (bytes >= kHugeBlockPage) {
        m_indexBlock = HugeBlock{};
        HugeBlock_Alloc(&m_indexBlock, bytes, true, __FILE__, __LINE__);
    } else {
        m_indexBlock.block = m_indexBlock.data = MEM_ALLOC(bytes);
    }
    m_index = static_cast<uintptr_t*>(m_indexBlock.data);
    // Reinserting in the old slot order keeps nodes of equal hash in the order they were indexed.
    for (size_t j = 0; j < oldSlots; ++j) {
        if (old[j] == 0) continue;
        size_t i = SlotHome(old[j]);
        while (m_index[i] != 0) i = (i + 1) & (slots - 1);
        m_index[i] = old[j];
    }
    HugeBlock_Free(&oldBlock);
}

void CDS_Map::IndexErase(const Node* node) {
    const size_t mask = (size_t{1} << m_indexBits) - 1;
    size_t hole = HomeSlot(node->key, m_indexBits);
    while (SlotNode(m_index[hole]) != node) hole = (hole + 1) & mask;
    // Backward shift: move each later node of the run whose home lies at or
    // before the hole into it, so probes never stop early.
    for (size_t i = (hole + 1) & mask; m_index[i] != 0; i = (i + 1) & mask) {
        const size_t home = SlotHome(m_index[i]);
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_index[hole] = m_index[i];
            hole = i;
        }
    }
    m_index[hole] = 0;
}

// A chunk's header; `capacity` records follow it in the same block, from the
// first cache-line boundary after the header.
struct CDS_Map::Chunk {
    Chunk* next;
    HugeBlock block;  // the chunk's block (block and data both the chunk when not huge)
    int32_t capacity;
    int32_t used;

    MapRecord* Records() {
        const auto after = reinterpret_cast<uintptr_t>(this + 1);
        return reinterpret_cast<MapRecord*>((after + kRecordAlignment - 1) & ~uintptr_t{kRecordAlignment - 1});
    }
    const MapRecord* Records() const { return const_cast<Chunk*>(this)->Records(); }
    static size_t BytesFor(int32_t capacity) {
        return sizeof(Chunk) + kRecordAlignment - 1 + sizeof(MapRecord) * static_cast<size_t>(capacity);
    }
};

void CDS_Map::NewChunk() {
    static_assert(sizeof(Chunk) <= kRecordAlignment, "a huge chunk's header fits in one record's line");
    HugeBlock block;
    int32_t capacity;
    if (m_table.count >= kHugeChunkFromCount) {
        // The header takes the line of one record.
        const size_t lastPages = (static_cast<size_t>(m_chunks->capacity) + 1) * sizeof(MapRecord) / kHugeBlockPage;
        const size_t pages = std::clamp(2 * lastPages, size_t{1}, kHugeChunkMostPages);
        HugeBlock_Alloc(&block, pages * kHugeBlockPage, false, __FILE__, __LINE__);
        capacity = static_cast<int32_t>(pages * kHugeBlockPage / sizeof(MapRecord)) - 1;
    } else {
        capacity = m_chunks == nullptr ? kChunkFirstRecords : std::min(2 * m_chunks->capacity, kChunkMostRecords);
        block.block = block.data = MemoryManager_Alloc(Chunk::BytesFor(capacity), __FILE__, __LINE__, false);
    }
    auto* chunk = static_cast<Chunk*>(block.data);
    chunk->next = m_chunks;
    chunk->block = block;
    chunk->capacity = capacity;
    chunk->used = 0;
    m_chunks = chunk;
}

CDS_Map::Node* CDS_Map::NewNode() {
    MapRecord* record;
    if (m_freeNodes != nullptr) {
        record = reinterpret_cast<MapRecord*>(m_freeNodes);
        m_freeNodes = m_freeNodes->next;
    } else {
        if (m_chunks == nullptr || m_chunks->used == m_chunks->capacity) NewChunk();
        record = &m_chunks->Records()[m_chunks->used++];
    }
    std::memset(static_cast<void*>(record), 0, sizeof(MapRecord));
    record->node.value = &record->entry;
    return &record->node;
}

void CDS_Map::MakeBuckets() const {
    if (m_table.buckets != nullptr) return;
    m_table.buckets = static_cast<PointerHashBucket<DsMapEntry>*>(
        MEM_ALLOC(sizeof(PointerHashBucket<DsMapEntry>) * (static_cast<size_t>(m_table.mask) + 1)));
    // The waiting chain is in the order entries were added: appending each to
    // its bucket in turn gives every bucket the order of its own additions.
    Node* node = m_waitingFirst;
    m_waitingFirst = m_waitingLast = nullptr;
    m_table.count = 0;
    while (node != nullptr) {
        Node* next = node->next;
        node->prev = node->next = nullptr;
        PointerHash_Link(&m_table, node);
        node = next;
    }
}

uint32_t DsMap_KeyHash(const ScriptValue* key) {
    // A text's length is known: the hash is CRC32_String's without the strlen.
    if (key->kind == VALUE_STRING) {
        const ScriptString* s = key->str;
        if (s == nullptr || s->text == nullptr || s->length <= 0) return CRC32_String("");
        return CRC32_Bytes(s->text, s->length);
    }
    return CRC32_Bytes8(&key->v64);
}

CDS_Map::CDS_Map() : CDS_Map(kDsMapBuckets) {}

CDS_Map::CDS_Map(int32_t bucketCount) {
    if (bucketCount < 1) bucketCount = 1;
    m_table.mask = bucketCount - 1;  // the buckets themselves wait for MakeBuckets
}

CDS_Map::~CDS_Map() {
    Clear();
    MemoryManager_Free(m_table.buckets);
    m_table.buckets = nullptr;
}

DsMapEntry* CDS_Map::Find(const ScriptValue* key) const {
    Node* node = FindNode(key, static_cast<int32_t>(DsMap_KeyHash(key)));
    return node != nullptr ? node->value : nullptr;
}

void CDS_Map::AppendHashed(const ScriptValue* key, const ScriptValue* value, int32_t hash) {
    Node* node = NewNode();
    DsValue_Store(&node->value->key, key);
    DsValue_Store(&node->value->value, value);
    node->key = hash;
    IndexInsert(node);
    if (m_table.buckets != nullptr) {
        PointerHash_Link(&m_table, node);
        return;
    }
    node->prev = m_waitingLast;
    (m_waitingLast != nullptr ? m_waitingLast->next : m_waitingFirst) = node;
    m_waitingLast = node;
    ++m_table.count;
}

void CDS_Map::AppendEntry(const ScriptValue* key, const ScriptValue* value) {
    AppendHashed(key, value, static_cast<int32_t>(DsMap_KeyHash(key)));
}

bool CDS_Map::Add(const ScriptValue* key, const ScriptValue* value) {
    const auto hash = static_cast<int32_t>(DsMap_KeyHash(key));
    if (FindNode(key, hash) != nullptr) return false;
    AppendHashed(key, value, hash);
    return true;
}

void CDS_Map::Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* previous) {
    const auto hash = static_cast<int32_t>(DsMap_KeyHash(key));
    if (Node* node = FindNode(key, hash)) {
        if (previous != nullptr) DsValue_Store(previous, &node->value->value);
        DsValue_Store(&node->value->value, value);
        return;
    }
    if (previous != nullptr) DsValue_Store(previous, value);
    AppendHashed(key, value, hash);
}

bool CDS_Map::Replace(const ScriptValue* key, const ScriptValue* value) {
    const auto hash = static_cast<int32_t>(DsMap_KeyHash(key));
    if (Node* node = FindNode(key, hash)) {
        DsValue_Store(&node->value->value, value);
        return true;
    }
    AppendHashed(key, value, hash);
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
    Node* node = FindNode(key, static_cast<int32_t>(DsMap_KeyHash(key)));
    if (node == nullptr) return false;
    IndexErase(node);
    if (m_table.buckets != nullptr) {
        PointerHash_Detach(&m_table, node);
    } else {
        (node->prev != nullptr ? node->prev->next : m_waitingFirst) = node->next;
        (node->next != nullptr ? node->next->prev : m_waitingLast) = node->prev;
        --m_table.count;
    }
    ReleaseRecord(node);
    node->value = nullptr;  // marks the record free for RemoveAll's walk
    node->next = m_freeNodes;
    m_freeNodes = node;
    return true;
}

void CDS_Map::RemoveAll() {
    // Walking the chunks touches the entries in memory order and, when the
    // buckets exist, only the buckets in use, not all the (mostly empty) others.
    while (m_chunks != nullptr) {
        Chunk* chunk = m_chunks;
        for (int32_t i = 0; i < chunk->used; ++i) {
            MapNode* node = &chunk->Records()[i].node;
            if (node->value == nullptr) continue;  // deleted earlier
            if (m_table.buckets != nullptr) {
                PointerHashBucket<DsMapEntry>& bucket = m_table.buckets[node->key & m_table.mask];
                bucket.first = bucket.last = nullptr;
            }
            ReleaseRecord(node);
        }
        m_chunks = chunk->next;
        HugeBlock block = chunk->block;
        HugeBlock_Free(&block);
    }
    m_freeNodes = nullptr;
    m_waitingFirst = m_waitingLast = nullptr;
    m_table.count = 0;
    HugeBlock_Free(&m_indexBlock);
    m_index = nullptr;
    m_indexBits = 0;
    m_prefixMask = kDsMapPrefixMask;
}

void CDS_Map::Clear() {
    DsNest_BeginClear(this);
    // Nested structures go in iteration order; most maps mark none, which the
    // chunks show without building or walking the buckets.
    bool marked = false;
    for (const Chunk* chunk = m_chunks; chunk != nullptr && !marked; chunk = chunk->next)
        for (int32_t i = 0; i < chunk->used && !marked; ++i) {
            const MapNode& node = chunk->Records()[i].node;
            marked = node.value != nullptr && (node.value->value.kind & kDsNestMarks) != 0;
        }
    if (marked) {
        auto it = Begin();
        for (DsMapEntry* entry = Next(&it); entry != nullptr; entry = Next(&it)) DsNest_DestroyMarked(&entry->value);
    }
    RemoveAll();
    DsNest_EndClear(this);
}

void CDS_Map::Copy(const CDS_Map* source) {
    if (source == this) return;
    RemoveAll();
    if (source == nullptr) return;
    auto it = source->Begin();
    // The source's nodes carry each key's hash: no key is hashed again.
    for (DsMapEntry* entry = Next(&it); entry != nullptr; entry = Next(&it))
        AppendHashed(&entry->key, &entry->value, it.current->key);
}

PointerHashIterator<DsMapEntry> CDS_Map::Begin() const {
    MakeBuckets();
    return PointerHash_Begin(&m_table);
}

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
    MakeBuckets();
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
    va_list args;
    va_start(args, n);
    const int32_t id = DsMap_CreateFromPairsV(n, args);
    va_end(args);
    return id;
}

int32_t DsMap_CreateFromPairsV(int32_t n, va_list pairs) {
    auto* map = new CDS_Map();
    for (int32_t i = 0; i < n; ++i) {
        const char* key = va_arg(pairs, const char*);
        const double real = va_arg(pairs, double);
        const char* text = va_arg(pairs, const char*);
        map->AddStringKey(key, real, text);
    }
    const int32_t id = DsMap_AllocSlot();
    DsTable_Store(&g_DsMaps, id, map);
    return id;
}
