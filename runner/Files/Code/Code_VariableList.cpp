/*
 * Keeps variables in a hash table keyed by id, name or other script value, and writes them to and
 * reads them from a saved-game buffer. An entry hangs in two chains: `next` links its bucket and
 * `previous` links the whole list backwards from m_pLast, so Link and Remove must keep both chains
 * and m_Count in step. Entries come from a pool shared by the lists and return to it when freed,
 * where `previous` links the free stack instead. Saving goes by name, and loading turns names back
 * into ids.
 */
#include "Files/Code/Code_VariableList.h"

#include <cstring>

#include "Files/Buffer/Buffer_CRC32.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Variable.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// The shared free pool: a stack linked through `previous`. It only grows.
VariableListEntry* s_pPool = nullptr;
int32_t s_PoolCount = 0;

// Key and value are undefined in the entry handed out, whether new or reused, because
// VariableListEntry_Free releases them before pooling. The makers below can therefore overwrite
// them without a release.
VariableListEntry* TakeEntry() {
    VariableListEntry* entry = s_pPool;
    if (entry != nullptr) {
        s_pPool = entry->previous;
        --s_PoolCount;
    } else {
        // Pool entries live outside the memory manager and are never handed back.
        entry = new VariableListEntry;
        entry->key = ScriptValue_Undefined();
        entry->value = ScriptValue_Undefined();
    }
    entry->next = nullptr;
    entry->previous = nullptr;
    entry->hash = 0;
    return entry;
}

// Gives the same hash the lookups use: the id itself, or the name hash for a string. An id is not
// masked here, while VariableListEntry_NewById masks it; both end in the same bucket because Link
// masks again.
int32_t KeyHash(const ScriptValue& key) {
    switch (key.Kind()) {
        case VALUE_INT32:
            return key.v32;
        case VALUE_STRING:
            return VariableList_NameHash(ScriptValue_GetText(&key));
        default:
            return ScriptValue_Hash(&key);
    }
}

bool WriteInt(IBuffer* buffer, int32_t n) {
    ScriptValue v = ScriptValue_Real(n);
    return buffer->Write(eBuffer_S32, &v) == 0;
}

bool ReadInt(IBuffer* buffer, int32_t* out) {
    ScriptValue v = ScriptValue_Undefined();
    int32_t rc = buffer->Read(eBuffer_S32, &v);
    double d = v.Kind() == VALUE_REAL ? v.real : 0.0;
    // Released before the result is tested, so a failed read leaves nothing held. On failure the
    // caller's number is not touched.
    ScriptValue_Free(&v);
    if (rc != 0) return false;
    *out = Number_TruncateToInt32(d);
    return true;
}

}  // namespace

int32_t VariableList_NameHash(const char* name) { return static_cast<int32_t>(CRC32_String(name)); }

// --- entries ---

void VariableListEntry::Init(const ScriptValue& keyValue, const ScriptValue& memberValue) {
    // Copy first: the sources may live inside what this entry holds.
    ScriptValue k = ScriptValue_Undefined();
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_AssignIndexed(&k, &keyValue, kArrayNoIndex);
    ScriptValue_AssignIndexed(&v, &memberValue, kArrayNoIndex);
    ScriptValue_AssignIndexed(&key, &k, kArrayNoIndex);
    ScriptValue_AssignIndexed(&value, &v, kArrayNoIndex);
    ScriptValue_SetUndefined(&k);
    ScriptValue_SetUndefined(&v);
    // Comes last because it reads the new key. An entry already linked in a list must not get a
    // new key this way: Remove would look for it in the bucket of the new hash.
    hash = KeyHash(key);
}

VariableListEntry* VariableListEntry_NewById(int32_t id) {
    VariableListEntry* entry = TakeEntry();
    entry->key = ScriptValue_Int32(id);
    entry->value = ScriptValue_Real(0.0);
    // Holds only the bucket bits, so it cannot tell two ids apart. FindById compares the key for
    // that reason.
    entry->hash = id & CVariableList::kBucketMask;
    return entry;
}

VariableListEntry* VariableListEntry_NewByName(const char* name) {
    VariableListEntry* entry = TakeEntry();
    entry->key.flags = 0;
    ScriptValue_InitString(&entry->key, name);
    entry->value = ScriptValue_Real(0.0);
    entry->hash = VariableList_NameHash(name);
    return entry;
}

VariableListEntry* VariableListEntry_NewByValue(const ScriptValue* key) {
    VariableListEntry* entry = TakeEntry();
    entry->key.Assign(*key);
    entry->value = ScriptValue_Undefined();
    // Must be the same hash FindByValue computes, since that lookup compares it before the keys.
    entry->hash = ScriptValue_Hash(&entry->key);
    return entry;
}

VariableListEntry* VariableListEntry_Clone(const VariableListEntry* source) {
    VariableListEntry* entry = TakeEntry();
    entry->key.Assign(source->key);
    entry->value.Assign(source->value);
    entry->hash = source->hash;
    return entry;
}

// The entry must be out of its list first: both links are overwritten here, which would cut the
// chains of a list that still uses them. The values are released now, not when the entry is taken
// again.
void VariableListEntry_Free(VariableListEntry* entry) {
    if (entry == nullptr) return;
    ScriptValue_SetUndefined(&entry->key);
    ScriptValue_SetUndefined(&entry->value);
    entry->next = nullptr;
    entry->previous = s_pPool;
    s_pPool = entry;
    ++s_PoolCount;
}

// Deletes only the idle entries; those linked in a list stay valid and return to the pool later.
void VariableListEntry_PurgePool() {
    while (s_pPool != nullptr) {
        VariableListEntry* entry = s_pPool;
        s_pPool = entry->previous;
        delete entry;
    }
    s_PoolCount = 0;
}

int32_t VariableListEntry_PoolCount() { return s_PoolCount; }

// --- the list ---

CVariableList::CVariableList() : m_Buckets{}, m_pLast(nullptr), m_Count(0) {}

CVariableList::~CVariableList() { Clear(); }

// Does not look for an equal key. The new entry goes to the head of its bucket, so a duplicate
// would hide the older one from lookups; SetValue and Deserialise search first.
VariableListEntry* CVariableList::Link(VariableListEntry* entry) {
    VariableListEntry*& head = m_Buckets[entry->hash & kBucketMask];
    entry->next = head;
    head = entry;
    entry->previous = m_pLast;
    m_pLast = entry;
    ++m_Count;
    return entry;
}

VariableListEntry* CVariableList::FindById(int32_t id) const {
    for (VariableListEntry* e = m_Buckets[id & kBucketMask]; e != nullptr; e = e->next)
        if (e->key.Kind() == VALUE_INT32 && e->key.v32 == id) return e;
    return nullptr;
}

VariableListEntry* CVariableList::FindByName(const char* name) const {
    return name != nullptr ? FindByName(name, VariableList_NameHash(name)) : nullptr;
}

// The name must not be null and the hash must come from VariableList_NameHash. Comparing hashes
// first spares most of the text comparisons within a bucket.
VariableListEntry* CVariableList::FindByName(const char* name, int32_t hash) const {
    for (VariableListEntry* e = m_Buckets[hash & kBucketMask]; e != nullptr; e = e->next) {
        if (e->hash != hash || e->key.Kind() != VALUE_STRING) continue;
        const char* text = ScriptValue_GetText(&e->key);
        if (text != nullptr && std::strcmp(text, name) == 0) return e;
    }
    return nullptr;
}

VariableListEntry* CVariableList::FindByValue(const ScriptValue* key) const {
    int32_t hash = ScriptValue_Hash(key);
    for (VariableListEntry* e = m_Buckets[hash & kBucketMask]; e != nullptr; e = e->next)
        if (e->hash == hash && ScriptValue_Equal(&e->key, key)) return e;
    return nullptr;
}

bool CVariableList::GetValue(int32_t id, int32_t index, ScriptValue* out) {
    g_ArrayError.pending = 0;
    g_VariableNoInstance = 0;
    if (VariableListEntry* entry = FindById(id)) return ScriptValue_GetArrayElement(out, &entry->value, index);
    ScriptValue_Free(out);
    out->kind = VALUE_REAL;
    // An id that is not in the list reads as 12345678.9 with a false result when the option is on,
    // otherwise as 0 with a true result. Reading does not create the entry.
    if (g_UnsetVariableOption) {
        out->real = kUnsetVariableValue;
        return false;
    }
    out->real = 0.0;
    return true;
}

void CVariableList::SetValue(int32_t id, int32_t index, const ScriptValue* value) {
    g_ArrayError.pending = 0;
    VariableListEntry* entry = FindById(id);
    // A first write links a new entry holding real 0, and the assignment then works on that entry,
    // for the whole value or for one array element.
    if (entry == nullptr) entry = Link(VariableListEntry_NewById(id));
    ScriptValue_AssignIndexed(&entry->value, value, index);
}

void CVariableList::Remove(VariableListEntry* entry) {
    if (entry == nullptr) return;
    // Out of its bucket.
    VariableListEntry** link = &m_Buckets[entry->hash & kBucketMask];
    while (*link != nullptr && *link != entry) link = &(*link)->next;
    if (*link == nullptr) return;  // not linked in this list
    *link = entry->next;
    // Out of the insertion chain.
    if (m_pLast == entry) {
        m_pLast = entry->previous;
    } else {
        // The chain runs only backwards, so the entry's successor has to be searched for from the
        // end. With A, B, C added in that order, removing B finds C and sets its `previous` to A.
        for (VariableListEntry* e = m_pLast; e != nullptr; e = e->previous) {
            if (e->previous == entry) {
                e->previous = entry->previous;
                break;
            }
        }
    }
    --m_Count;
    VariableListEntry_Free(entry);
}

// Leaves m_pLast and m_Count as they were. Clear resets them; linking into the list without that
// would chain new entries to pooled ones.
void CVariableList::FreeAll() {
    for (VariableListEntry*& head : m_Buckets) {
        VariableListEntry* e = head;
        head = nullptr;
        while (e != nullptr) {
            // Read before the entry is freed, because freeing sets its `next` to null.
            VariableListEntry* next = e->next;
            VariableListEntry_Free(e);
            e = next;
        }
    }
}

void CVariableList::Clear() {
    FreeAll();
    m_pLast = nullptr;
    m_Count = 0;
}

void CVariableList::CopyFrom(const CVariableList& source) {
    // Clearing first would otherwise empty the source too. The copy is linked in bucket order, so
    // its `previous` chain need not follow the source's order of insertion.
    if (&source == this) return;
    Clear();
    for (VariableListEntry* head : source.m_Buckets)
        for (VariableListEntry* e = head; e != nullptr; e = e->next) Link(VariableListEntry_Clone(e));
}

// --- saved games ---

namespace {

// Entries whose key can be written as a name: ids and names.
bool HasSavedName(const VariableListEntry* e) {
    return e->key.Kind() == VALUE_INT32 || e->key.Kind() == VALUE_STRING;
}

}  // namespace

bool CVariableList::Serialise(IBuffer* buffer) const {
    // Only id- and name-keyed entries have a name to save them under; the count says
    // how many follow, so a reader never expects an entry that was left out.
    int32_t saved = 0;
    for (VariableListEntry* head : m_Buckets)
        for (VariableListEntry* e = head; e != nullptr; e = e->next)
            if (HasSavedName(e)) ++saved;
    bool ok = WriteInt(buffer, saved);
    for (VariableListEntry* head : m_Buckets) {
        for (VariableListEntry* e = head; e != nullptr; e = e->next) {
            if (!HasSavedName(e)) continue;
            const char* name = e->key.Kind() == VALUE_INT32
                                   ? Code_Variable_GetName(nullptr, kVariableScopeInstance, e->key.v32)
                                   : ScriptValue_GetText(&e->key);
            buffer->WriteString(name != nullptr ? name : "");
            // The value is written before `ok` is tested, so one failure does not stop the later
            // entries from being written and their number still matches the count.
            ok = ScriptValue_Serialise(&e->value, buffer) && ok;
        }
    }
    return ok;
}

bool CVariableList::Deserialise(IBuffer* buffer) {
    // Old entries go first. When a read fails further on, the list keeps the entries loaded up to
    // then.
    Clear();
    int32_t count = 0;
    if (!ReadInt(buffer, &count)) return false;
    if (count < 1) return true;
    // Every stored variable takes at least a name terminator and a value kind:
    // a count beyond what the buffer still holds is damage, not data.
    if (count > buffer->ReadableBytes() / 2) return false;

    for (int32_t i = 0; i < count; ++i) {
        char* name = buffer->ReadString();
        if (name == nullptr) return false;
        int32_t id = Code_Variable_FindInstanceId(name);
        bool ok;
        if (id < 0) {
            TraceConsole->Output("WARNING: Load game failed to find variable \"%s\"\n", name);
            ScriptValue skipped = ScriptValue_Undefined();
            // The value has to be read even though it is dropped, or the next name would be read
            // from the middle of it.
            ok = ScriptValue_Deserialise(&skipped, buffer);
            ScriptValue_SetUndefined(&skipped);
        } else {
            VariableListEntry* entry = FindById(id);
            if (entry != nullptr) {
                // The id is already in the list, as when a name occurs twice in the data: the
                // later value replaces the earlier one and no second entry is linked.
                ok = ScriptValue_Deserialise(&entry->value, buffer);
            } else {
                entry = VariableListEntry_NewById(id);
                entry->hash = id;
                // The entry is linked only after its value has been read; a failed one goes
                // straight back to the pool and the list does not see it.
                ok = ScriptValue_Deserialise(&entry->value, buffer);
                if (ok)
                    Link(entry);
                else
                    VariableListEntry_Free(entry);
            }
        }
        // Comes before the failure return, so the name is released on both paths.
        MemoryManager_Free(name);
        if (!ok) return false;
    }
    return true;
}
