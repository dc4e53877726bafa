#pragma once
// CDS_Map: script values keyed by script values in a fixed-size chained hash.
//
// A key's hash is CRC32_String of its text when its kind word is exactly 1
// (text), else CRC32_Bytes of its 8 payload bytes; its bucket is hash & mask.
// The bucket count never changes (4096 unless the constructor is given one),
// and iteration runs through the buckets from 0 upward, each bucket in
// insertion order: that is the order scripts see. Lookups match the hash and
// ScriptValue_Equal, so the real 1 and the integer 1 are different keys.
// Beside the buckets, which fix the iteration order, an open-addressed index
// keyed by the whole hash grows with the map, so lookups stay constant-time
// however many entries share the fixed buckets. Each entry lies with its
// node in one cache line, and each index slot holds bits of the node's hash
// beside its address, so a probe passes other keys without reading their
// entries: a lookup reads its slots and then its own entry. The bucket array
// is built only when something walks the map in order: until then the
// entries wait in one chain in the order they were added, which is each
// bucket's order too.
// Entries (bucket node and entry together) come from the map's own chunks,
// which grow geometrically and go back to the heap when the map is emptied;
// a large map's index and later chunks lie in huge pages (Platform/HugeBlock.h).
// Values may be reals marked with kDsNestMap / kDsNestList; clearing or
// destroying the map destroys the structures they name.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Files/Code/Code_Value.h"
#include "Platform/Hash.h"
#include "Platform/HugeBlock.h"

struct DsMapEntry {
    ScriptValue key;
    ScriptValue value;
};

constexpr int32_t kDsMapBuckets = 4096;
// The bits of an index slot free for hash bits beside a node's address: the
// low 6 (records start on a cache line) and those above bit 46.
constexpr uintptr_t kDsMapPrefixMask = ~((uintptr_t{1} << 47) - 1) | 63;

class CDS_Map {
public:
    CDS_Map();
    // bucketCount must be a power of two, at least 1.
    explicit CDS_Map(int32_t bucketCount);
    virtual ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    DsMapEntry* Find(const ScriptValue* key) const;
    bool Exists(const ScriptValue* key) const { return Find(key) != nullptr; }
    bool Empty() const { return m_table.count == 0; }
    int32_t GetCount() const { return m_table.count; }

    // Adds copies of key and value; false (nothing changes) when the key is present.
    bool Add(const ScriptValue* key, const ScriptValue* value);
    // Replaces or adds. The previous-value holder receives a copy of the old
    // value, or of the new one when the key was absent.
    void Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* previous);
    // True when the key was present and its value replaced; false when added.
    bool Replace(const ScriptValue* key, const ScriptValue* value);
    // Add with a text key and a text value (when given) or the real.
    bool AddStringKey(const char* key, double real, const char* text);
    bool Delete(const ScriptValue* key);
    // Destroys the structures that values mark, then removes every entry.
    void Clear();
    // Removes every entry (nothing nested is destroyed) and copies the
    // source's entries in its iteration order.
    void Copy(const CDS_Map* source);

    DsMapEntry* FindFirst() const;
    DsMapEntry* FindLast() const;
    // The entry after (before) the first entry whose key matches exactly
    // (reals bit-equal in value, 64-bit integers, texts; other kinds never match).
    DsMapEntry* FindNext(const ScriptValue* key) const;
    DsMapEntry* FindPrevious(const ScriptValue* key) const;

    // Text form: see Support_DsText.h.
    void Write(char** outText) const;
    bool Read(const char* text);

    // Iteration in script order: start with Begin, then Next until null.
    PointerHashIterator<DsMapEntry> Begin() const;
    static DsMapEntry* Next(PointerHashIterator<DsMapEntry>* it);

    // Appends an entry without looking for an existing one of the key (the text reader uses it).
    void AppendEntry(const ScriptValue* key, const ScriptValue* value);
    // Releases and frees every entry; nothing nested is destroyed.
    void RemoveAll();

    // The buckets stay null until MakeBuckets; mask and count are always kept.
    mutable PointerHash<DsMapEntry> m_table;

private:
    using Node = PointerHashNode<DsMapEntry>;
    struct Chunk;
    Node* FindNode(const ScriptValue* key, int32_t hash) const;
    void AppendHashed(const ScriptValue* key, const ScriptValue* value, int32_t hash);
    void IndexInsert(Node* node);
    void IndexErase(const Node* node);
    void IndexGrow();
    void NewChunk();
    Node* NewNode();
    // Builds the bucket array from the waiting chain (nothing when built).
    void MakeBuckets() const;

    // The node a slot holds, and its home slot in the index as it is now.
    Node* SlotNode(uintptr_t word) const;
    size_t SlotHome(uintptr_t word) const;

    // Power-of-two slots, at most half full (node addresses with hash bits); null until the first entry.
    uintptr_t* m_index = nullptr;
    HugeBlock m_indexBlock;  // the index's block (block and data both the index when small)
    int32_t m_indexBits = 0;
    uintptr_t m_prefixMask = kDsMapPrefixMask;  // the bits of a slot that hold hash bits, not the address
    Chunk* m_chunks = nullptr;  // newest first
    Node* m_freeNodes = nullptr;  // deleted entries' nodes (value null), chained through next
    // Before the buckets exist: every entry, oldest first, chained through prev/next.
    mutable Node* m_waitingFirst = nullptr;
    mutable Node* m_waitingLast = nullptr;
};

// The hash a map files a key under.
uint32_t DsMap_KeyHash(const ScriptValue* key);

// A new map (plain constructor) holding the n triples {const char* key, double
// real, const char* text or null}: the text when given, else the real; with a
// repeated key the first wins. Stored in the first free map slot; returns its id.
// The real must be passed as a double (write 0.0, not 0), the texts as pointers.
int32_t DsMap_CreateFromPairs(int32_t n, ...);
// The same with the triples in a va_list (a count below 0 reads none).
int32_t DsMap_CreateFromPairsV(int32_t n, va_list pairs);
