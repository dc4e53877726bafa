#pragma once
// CVariableList: the small hash table in which an object keeps the members
// that have no value slot (an instance's variables when it has no slot array,
// the global object's members, every named property of the object runtime).
//
// Fixed 64 buckets, newest entry first in each bucket, plus an insertion chain
// through `previous` from `last` back to the first entry. Keys are variable
// ids (int32), names (string) or arbitrary values. Entries come from one
// runner-wide free pool, so building and dropping objects does not touch the
// heap once the pool is warm. Main thread only.

#include <cstdint>

#include "Files/Code/Code_HashedName.h"
#include "Files/Code/Code_Value.h"

class IBuffer;

struct VariableListEntry {
    VariableListEntry* next;      // next entry of the same bucket
    VariableListEntry* previous;  // entry linked before this one; links the free pool while pooled
    ScriptValue key;              // int32 id, string name, or any value
    ScriptValue value;            // flags word carries the property attributes
    int32_t hash;                 // bucket = hash & 63

    // Sets key and value as value copies (references taken) and the hash from the key.
    void Init(const ScriptValue& keyValue, const ScriptValue& memberValue);
};

class CVariableList {
public:
    static constexpr int32_t kBucketCount = 64;
    static constexpr int32_t kBucketMask = kBucketCount - 1;

    CVariableList();
    virtual ~CVariableList();
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;

    // Pushes the entry at the front of its bucket and the insertion chain. Returns it.
    VariableListEntry* Link(VariableListEntry* entry);
    // Takes a linked entry out of the list and gives it back to the pool.
    void Remove(VariableListEntry* entry);

    VariableListEntry* FindById(int32_t id) const;
    bool HasId(int32_t id) const { return FindById(id) != nullptr; }
    VariableListEntry* FindByName(const char* name) const;
    VariableListEntry* FindByName(const HashedName& name) const { return FindByName(name.text, name.hash); }
    // The entry named `name` whose name hashes to `hash`.
    VariableListEntry* FindByName(const char* name, int32_t hash) const;
    VariableListEntry* FindByValue(const ScriptValue* key) const;

    // Reads variable `id` (element `index`, or the whole value for kArrayNoIndex) into out.
    // A missing variable reads as the real 0 (true), or 12345678.9 (false) when the
    // game's unset-variable option is on; only out's kind and payload are set then.
    bool GetValue(int32_t id, int32_t index, ScriptValue* out);
    // Writes variable `id`, creating it when missing.
    void SetValue(int32_t id, int32_t index, const ScriptValue* value);

    // Frees every entry and empties the list.
    void Clear();
    void FreeAll();
    // Replaces this list's entries with clones of the source's (bucket by bucket;
    // the order within a bucket comes out reversed).
    void CopyFrom(const CVariableList& source);

    // Saved-game form: count, then per entry (bucket order) the name and the value.
    bool Serialise(IBuffer* buffer) const;
    // Reads the saved form, replacing the entries. Unknown names are skipped with a
    // warning (their values consumed). False for damaged data; what was read stays.
    bool Deserialise(IBuffer* buffer);

    VariableListEntry* m_Buckets[kBucketCount];
    VariableListEntry* m_pLast;  // most recently linked entry, or null
    int32_t m_Count;
};

// New unlinked entries, from the pool or the heap.
VariableListEntry* VariableListEntry_NewById(int32_t id);          // value: real 0
VariableListEntry* VariableListEntry_NewByName(const char* name);  // value: real 0
VariableListEntry* VariableListEntry_NewByValue(const ScriptValue* key);  // value: undefined
// A copy of an entry (key and value with references, hash kept), unlinked.
VariableListEntry* VariableListEntry_Clone(const VariableListEntry* source);
// Releases key and value and puts the entry back on the pool.
void VariableListEntry_Free(VariableListEntry* entry);
// Releases the pooled entries to the heap (shutdown and tests).
void VariableListEntry_PurgePool();
// Number of entries waiting in the pool.
int32_t VariableListEntry_PoolCount();

// The bucket hash of a name key.
int32_t VariableList_NameHash(const char* name);
