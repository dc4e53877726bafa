/*
 * Turns variable names into numeric ids and back, and holds the built-in variable table and the
 * global-declaration flags. Names sit in tables of owned copies, and a hash index beside each
 * table stores positions only, asking the table for the text when it compares or grows. An id is
 * 100000 plus the slot, while a built-in variable's id is its position in the registry. One shared
 * table serves native mode; Code_Variable_SetCounts sizes the per-scope tables and has to run
 * before Code_Variable_Define, which stores a name only in a slot that already exists.
 */
#include "Files/Code/Code_Variable.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Services.h"
#include "Linux/MessageBoxM.h"
#include "Platform/MemoryManager.h"

// --- run-wide state ---
bool g_ObjectModelEnabled = false;
bool g_UnsetVariableOption = false;
uint8_t g_VariableNoInstance = 0;
int32_t g_GlobalVariableCount = 0;
int32_t g_InstanceVariableCount = 0;
int32_t g_LocalVariableCount = 0;
VxObjectBase* g_pGlobalObject = nullptr;
VxObjectBase* g_pScopeChain = nullptr;

BuiltinVariableEntry g_BuiltinVariables[kBuiltinVariableMax];
int32_t g_BuiltinVariableCount = 0;
uint32_t g_BuiltinVariableGeneration = 1;

uint8_t* g_pGlobalDeclaredFlags = nullptr;
// Changes together with the pointer in Variable_ResizeGlobalFlags; a count of 0 is what keeps
// Variable_IsGlobalDeclared away from a null block.
int32_t g_GlobalDeclaredFlagCount = 0;

namespace {

constexpr const char* kUnknownVariable = "<unknown variable>";
constexpr const char* kUnknownBuiltin = "<unknown built-in variable>";
constexpr const char* kRegistryMessageCaption = "Made with Playforge";

// --- a name -> position index over a table of names ---
// Open addressing with linear probing; positions are kept, names are asked of the
// owner, so a table's own strings stay the only copy. First match wins: a name
// already present is never indexed a second time.

using NameAt = const char* (*)(const void* owner, int32_t position);

// Slots are not emptied one at a time: a -1 in the middle of a probe run would hide the names
// stored after it. A changed name therefore means freeing the index and building it again.
struct NameIndex {
    int32_t* slots = nullptr;  // position, or -1
    int32_t capacity = 0;      // a power of two, or 0
    int32_t count = 0;
};

uint32_t NameHashOf(const char* name) { return Code_NameTableHash(name); }

void NameIndex_Free(NameIndex* index) {
    MemoryManager_Free(index->slots);
    *index = NameIndex{};
}

// The position of `name`, whose hash is `hash`, or -1.
int32_t NameIndex_Find(const NameIndex* index, const char* name, uint32_t hash, NameAt nameAt, const void* owner) {
    // With capacity 0 the mask would become 0xFFFFFFFF and the slots pointer is null, so an index
    // that was never filled has to stop here.
    if (index->capacity == 0 || name == nullptr) return -1;
    uint32_t mask = static_cast<uint32_t>(index->capacity - 1);
    // The loop has no bound of its own. It ends because NameIndex_Add keeps at least half of the
    // slots at -1.
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        int32_t pos = index->slots[i];
        if (pos < 0) return -1;
        const char* candidate = nameAt(owner, pos);
        if (candidate != nullptr && std::strcmp(candidate, name) == 0) return pos;
    }
}

void NameIndex_Put(NameIndex* index, const char* name, int32_t position);

// Doubles the slots and places the names again, since a name's slot depends on the mask. Only
// positions are stored, so the owner must still hold the text of the indexed positions when this
// runs.
void NameIndex_Grow(NameIndex* index, NameAt nameAt, const void* owner) {
    NameIndex old = *index;
    index->capacity = old.capacity == 0 ? 64 : old.capacity * 2;
    index->count = 0;
    index->slots = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * static_cast<size_t>(index->capacity)));
    for (int32_t i = 0; i < index->capacity; ++i) index->slots[i] = -1;
    for (int32_t i = 0; i < old.capacity; ++i)
        if (old.slots[i] >= 0) NameIndex_Put(index, nameAt(owner, old.slots[i]), old.slots[i]);
    MemoryManager_Free(old.slots);
}

// Checks neither for duplicates nor for room; the caller has done both. Without a free slot the
// probe would not end.
void NameIndex_Put(NameIndex* index, const char* name, int32_t position) {
    uint32_t mask = static_cast<uint32_t>(index->capacity - 1);
    uint32_t i = NameHashOf(name) & mask;
    while (index->slots[i] >= 0) i = (i + 1) & mask;
    index->slots[i] = position;
    ++index->count;
}

// Indexes the name at position unless the name is already there.
void NameIndex_Add(NameIndex* index, const char* name, int32_t position, NameAt nameAt, const void* owner) {
    if (name == nullptr || NameIndex_Find(index, name, NameHashOf(name), nameAt, owner) >= 0) return;
    // Keeps the index at most half full. The first name makes 64 slots; with 32 names in 64 slots
    // the next one gives 33 * 2 = 66, which is over 64, so the index grows to 128 first.
    if ((index->count + 1) * 2 > index->capacity) NameIndex_Grow(index, nameAt, owner);
    NameIndex_Put(index, name, position);
}

// --- a table of owned name copies with its index ---

struct NameTable {
    char** names = nullptr;  // memory-manager copies; null entries are empty
    int32_t count = 0;
    int32_t capacity = 0;
    NameIndex index;
    bool indexStale = false;  // an entry was replaced: rebuild before the next lookup
};

// Null stands both for an empty entry and for a position outside the table, so callers may pass a
// slot they have not checked.
const char* NameTable_At(const void* owner, int32_t position) {
    const auto* table = static_cast<const NameTable*>(owner);
    return (position >= 0 && position < table->count) ? table->names[position] : nullptr;
}

void NameTable_Free(NameTable* table) {
    for (int32_t i = 0; i < table->count; ++i) MemoryManager_Free(table->names[i]);
    MemoryManager_Free(table->names);
    NameIndex_Free(&table->index);
    *table = NameTable{};
}

// A table of `count` empty entries.
void NameTable_Reset(NameTable* table, int32_t count) {
    NameTable_Free(table);
    if (count <= 0) return;
    // The entries are not written here: they count as empty because the block is taken to be
    // zeroed.
    table->names = static_cast<char**>(MEM_ALLOC(sizeof(char*) * static_cast<size_t>(count)));
    table->count = table->capacity = count;
}

int32_t NameTable_Find(NameTable* table, const char* name, uint32_t hash) {
    // The rebuild waits for the next lookup, so filling a whole table through NameTable_SetAt
    // costs one rebuild and not one for each name. Positions go in ascending order, which makes
    // the lowest slot win when a name occurs twice.
    if (table->indexStale) {
        NameIndex_Free(&table->index);
        for (int32_t i = 0; i < table->count; ++i)
            NameIndex_Add(&table->index, table->names[i], i, NameTable_At, table);
        table->indexStale = false;
    }
    return NameIndex_Find(&table->index, name, hash, NameTable_At, table);
}

int32_t NameTable_Find(NameTable* table, const char* name) {
    return name != nullptr ? NameTable_Find(table, name, NameHashOf(name)) : -1;
}

int32_t NameTable_Append(NameTable* table, const char* name) {
    // Room goes 0, 16, 32, 64 and so on. A table sized by NameTable_Reset starts full, so its
    // first append already reallocates.
    if (table->count == table->capacity) {
        table->capacity = table->capacity < 16 ? 16 : table->capacity * 2;
        MemoryManager_ReallocHolder(&table->names, sizeof(char*) * static_cast<size_t>(table->capacity), __FILE__,
                                    __LINE__);
    }
    int32_t position = table->count++;
    table->names[position] = MEM_STRDUP(name);
    // A stale index is left alone, because the rebuild will pick up this entry with the others.
    if (!table->indexStale) NameIndex_Add(&table->index, table->names[position], position, NameTable_At, table);
    return position;
}

// The caller checks that the position is inside the table. The index still has the position filed
// under the old text's hash, so it cannot be used until it is rebuilt.
void NameTable_SetAt(NameTable* table, int32_t position, const char* name) {
    MemoryManager_Free(table->names[position]);
    table->names[position] = MEM_STRDUP(name);
    table->indexStale = true;
}

// --- the code entries' local names ---

struct LocalNames {
    char* codeName;
    NameTable names;
};

NameTable s_single;          // native mode and old-format containers
NameTable s_globalNames;     // per-scope tables of a new-format bytecode container
NameTable s_instanceNames;
// An instance name of decimal digits alone: the object runtime would find
// that variable's slot under an element's index name.
bool s_InstanceIndexName = false;
LocalNames* s_pLocals = nullptr;
int32_t s_LocalsCount = 0;
bool s_ScopeTablesLoaded = false;

NameIndex s_builtinIndex;

const char* Builtin_At(const void*, int32_t position) {
    return (position >= 0 && position < g_BuiltinVariableCount) ? g_BuiltinVariables[position].name : nullptr;
}

void FreeLocals() {
    for (int32_t i = 0; i < s_LocalsCount; ++i) {
        MemoryManager_Free(s_pLocals[i].codeName);
        NameTable_Free(&s_pLocals[i].names);
    }
    MemoryManager_Free(s_pLocals);
    s_pLocals = nullptr;
    s_LocalsCount = 0;
}

// A bounded little-endian reader over a block.
struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    bool ok = true;

    // A short read moves to the end, so later reads give 0 as well and ok stays false. Callers can
    // read several words and test once. The bytes 10 27 00 00 (hex) read as 0x2710, which is
    // 10000.
    uint32_t U32() {
        if (end - at < 4) {
            ok = false;
            at = end;
            return 0;
        }
        uint32_t v = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                     static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
        at += 4;
        return v;
    }
    int64_t Remaining() const { return end - at; }
};

// The text at a container offset, or null for offset 0 and for offsets whose text
// does not end inside the container.
const char* ContainerText(const uint8_t* container, int64_t containerLength, uint32_t offset) {
    // The comparison is made in 64 bits, so an offset of 0x80000000 or more stays a large positive
    // number and is refused when it lies past the end.
    if (offset == 0 || container == nullptr || static_cast<int64_t>(offset) >= containerLength) return nullptr;
    const auto* text = reinterpret_cast<const char*>(container + offset);
    if (std::memchr(text, '\0', static_cast<size_t>(containerLength - offset)) == nullptr) return nullptr;
    return text;
}

}  // namespace

// --- built-in variable registry ---

void Variable_BuiltIn_Add(const char* name, BuiltinVariableAccessor getter, BuiltinVariableAccessor setter) {
    if (g_BuiltinVariableCount >= kBuiltinVariableMax) {
        Platform_MessageBox(kRegistryMessageCaption, "INTERNAL ERROR: Adding too many variables");
        return;
    }
    BuiltinVariableEntry& entry = g_BuiltinVariables[g_BuiltinVariableCount];
    MemoryManager_Free(entry.name);
    entry.name = VM_DuplicateText(name);
    entry.getter = getter;
    entry.setter = setter;
    entry.settable = setter != nullptr ? 1 : 0;
    // A second entry with the same name still takes a position, but the index keeps the first one,
    // so Variable_BuiltIn_Find goes on returning the earlier entry.
    int32_t position = g_BuiltinVariableCount++;
    ++g_BuiltinVariableGeneration;
    NameIndex_Add(&s_builtinIndex, entry.name, position, Builtin_At, nullptr);
}

int32_t Variable_BuiltIn_Find(const char* name) {
    return name != nullptr ? NameIndex_Find(&s_builtinIndex, name, NameHashOf(name), Builtin_At, nullptr) : -1;
}

const char* Variable_BuiltIn_GetName(int32_t index) {
    if (index < 0 || index >= g_BuiltinVariableCount || g_BuiltinVariables[index].name == nullptr)
        return kUnknownBuiltin;
    return g_BuiltinVariables[index].name;
}

void Variable_BuiltIn_Free() {
    // Goes over the whole array and not just the used part, so no slot keeps a name, getter or
    // setter for the next filling.
    for (BuiltinVariableEntry& entry : g_BuiltinVariables) {
        MemoryManager_Free(entry.name);
        entry = BuiltinVariableEntry{};
    }
    g_BuiltinVariableCount = 0;
    ++g_BuiltinVariableGeneration;
    NameIndex_Free(&s_builtinIndex);
    Variable_ResizeGlobalFlags(0);
}

// --- names and ids ---

int32_t Code_Variable_FindOrAdd(const char* name) {
    if (name == nullptr) return -1;
    // Built-in names come first: a name the registry knows gets its registry index and takes no
    // slot in the single table.
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    return Code_Variable_AddInstanceName(name);
}

// Does not ask the registry, so a name that is also a built-in variable still gets a slot here. In
// an empty table the first name becomes id 100000 and the second 100001; a known name gives its
// existing id.
int32_t Code_Variable_AddInstanceName(const char* name) {
    if (name == nullptr) return -1;
    int32_t position = NameTable_Find(&s_single, name);
    if (position < 0) position = NameTable_Append(&s_single, name);
    return kVariableIdSlotBase + position;
}

int32_t Code_Variable_Find(const char* name) {
    int32_t position = NameTable_Find(&s_single, name);
    return position >= 0 ? kVariableIdSlotBase + position : -1;
}

int32_t Code_Variable_SingleCount() { return s_single.count; }

void Code_Variable_SetCounts(int32_t globalCount, int32_t instanceCount, int32_t localCount) {
    // Names from an earlier container are dropped here. The new entries stay empty until
    // Code_Variable_Define fills them.
    NameTable_Reset(&s_globalNames, globalCount);
    NameTable_Reset(&s_instanceNames, instanceCount);
    s_InstanceIndexName = false;
    (void)localCount;  // the locals come with the FUNC chunk
    s_ScopeTablesLoaded = true;
}

int32_t Code_Variable_Define(const char* name, int32_t scope, int32_t slot) {
    if (scope == kVariableScopeBuiltin) return Variable_BuiltIn_Find(name);
    // A negative slot would give an id in the built-in range.
    if (slot < 0) return -1;
    NameTable* table = scope == kVariableScopeGlobal     ? &s_globalNames
                       : scope == kVariableScopeInstance ? &s_instanceNames
                                                         : nullptr;
    // A slot past the table's size or a null name stores nothing, yet the id is still returned;
    // Code_Variable_GetName then has no name for it.
    if (table != nullptr && slot < table->count && name != nullptr) {
        NameTable_SetAt(table, slot, name);
        // "12" sets the flag, "1a" and the empty name do not. Replacing the entry later does not
        // clear it; only Code_Variable_SetCounts and Code_Variable_Free do.
        if (table == &s_instanceNames && name[0] != '\0' && std::strspn(name, "0123456789") == std::strlen(name))
            s_InstanceIndexName = true;
    }
    return kVariableIdSlotBase + slot;
}

// The section holds a count, then for each code entry its number of locals and the offset of its
// name, followed by one pair of slot and name offset per local. Each of these is a 4-byte word.
bool Code_Variable_LoadLocals(const uint8_t* section, int64_t sectionLength, const uint8_t* container,
                              int64_t containerLength) {
    FreeLocals();
    // No section with length 0 is a valid file without locals; a length of 1 to 3 cannot even hold
    // the count.
    if (section == nullptr || sectionLength < 4) return sectionLength == 0;
    Reader in{section, section + sectionLength};
    uint32_t entries = in.U32();
    // Every entry takes at least 8 bytes: never reserve more than the section can hold.
    if (entries > static_cast<uint64_t>(in.Remaining() / 8)) {
        entries = static_cast<uint32_t>(in.Remaining() / 8);
        in.ok = false;
    }
    if (entries == 0) return in.ok;
    s_pLocals = static_cast<LocalNames*>(MEM_ALLOC(sizeof(LocalNames) * entries));
    for (uint32_t e = 0; e < entries && in.Remaining() >= 8; ++e) {
        uint32_t n = in.U32();
        uint32_t codeNameOffset = in.U32();
        // Each local takes 8 bytes, so 24 remaining bytes allow at most 3. The limit keeps a
        // damaged count from sizing a huge table.
        if (n > static_cast<uint64_t>(in.Remaining() / 8)) {
            n = static_cast<uint32_t>(in.Remaining() / 8);
            in.ok = false;
        }
        // The count rises with each entry taken, so FreeLocals visits only entries that were
        // filled, even when the loop stops before the reserved number.
        LocalNames& local = s_pLocals[s_LocalsCount++];
        local.codeName = MEM_STRDUP(ContainerText(container, containerLength, codeNameOffset));
        NameTable_Reset(&local.names, static_cast<int32_t>(n));
        for (uint32_t i = 0; i < n; ++i) {
            in.U32();  // the stored slot: the position decides
            const char* name = ContainerText(container, containerLength, in.U32());
            // A local without readable text keeps its empty entry, so the slots after it do not
            // shift.
            if (name != nullptr) NameTable_SetAt(&local.names, static_cast<int32_t>(i), name);
        }
    }
    return in.ok;
}

int32_t Code_Variable_FindGlobalSlot(const char* name) { return NameTable_Find(&s_globalNames, name); }

int32_t Code_Variable_FindInstanceSlot(const char* name) { return NameTable_Find(&s_instanceNames, name); }

bool Code_Variable_HasIndexInstanceName() { return s_InstanceIndexName; }

int32_t Code_Variable_FindSlot(const VxObjectBase* object, const char* name) {
    // The null test matters: without it a null object would match a g_pGlobalObject that is still
    // null and pick the global table.
    if (object != nullptr && object == g_pGlobalObject && !g_ObjectModelEnabled)
        return Code_Variable_FindGlobalSlot(name);
    return Code_Variable_FindInstanceSlot(name);
}

// The table hash must be what Code_NameTableHash gives for the same text; any other value starts
// the probe in the wrong place and a present name is missed.
int32_t Code_Variable_FindSlot(const VxObjectBase* object, const HashedName& name) {
    const bool global = object != nullptr && object == g_pGlobalObject && !g_ObjectModelEnabled;
    return NameTable_Find(global ? &s_globalNames : &s_instanceNames, name.text, name.tableHash);
}

bool Code_Variable_UsesScopeTables() { return g_CodeMode == CodeMode::Bytecode && s_ScopeTablesLoaded; }

const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t id) {
    // Anything below 100000 goes to the registry, so 10000 to 99999 give the unknown built-in
    // text. 100003 is slot 3. The returned text belongs to the table and is good until that entry
    // is replaced or freed.
    if (id < kVariableIdSlotBase) return Variable_BuiltIn_GetName(id);
    int32_t slot = id - kVariableIdSlotBase;
    const char* name = nullptr;
    if (Code_Variable_UsesScopeTables()) {
        if (scope == kVariableScopeGlobal) {
            name = NameTable_At(&s_globalNames, slot);
        } else if (scope == kVariableScopeLocal || scope == -12) {
            // Takes the first code entry with this name. With a null codeName the scan is skipped
            // and the local has no name.
            for (int32_t i = 0; codeName != nullptr && i < s_LocalsCount; ++i) {
                if (s_pLocals[i].codeName != nullptr && std::strcmp(s_pLocals[i].codeName, codeName) == 0) {
                    name = NameTable_At(&s_pLocals[i].names, slot);
                    break;
                }
            }
        } else if (scope == kVariableScopeInstance || scope == -9 || scope == -11 || scope >= 100000) {
            name = NameTable_At(&s_instanceNames, slot);
        }
    } else {
        name = NameTable_At(&s_single, slot);
    }
    return name != nullptr ? name : kUnknownVariable;
}

// The way back from Code_Variable_GetName with scope -1. Saved variables travel by name, so a
// variable may have another id when it is loaded. Built-in names are not looked up.
int32_t Code_Variable_FindInstanceId(const char* name) {
    if (name == nullptr) return -1;
    if (Code_Variable_UsesScopeTables()) {
        int32_t slot = Code_Variable_FindInstanceSlot(name);
        return slot >= 0 ? kVariableIdSlotBase + slot : -1;
    }
    return Code_Variable_Find(name);
}

void Code_Variable_Free() {
    NameTable_Free(&s_single);
    NameTable_Free(&s_globalNames);
    NameTable_Free(&s_instanceNames);
    s_InstanceIndexName = false;
    FreeLocals();
    s_ScopeTablesLoaded = false;
}

// --- global-declaration flags ---

bool Variable_IsGlobalDeclared(int32_t id) {
    // Subtracting in 64 bits keeps a very negative id from overflowing. Id 100007 tests flag 7;
    // built-in ids give a negative slot and read as not declared.
    int64_t slot = static_cast<int64_t>(id) - kVariableIdSlotBase;
    return slot >= 0 && slot < g_GlobalDeclaredFlagCount && g_pGlobalDeclaredFlags[slot] != 0;
}

// Old flags are not carried over. Pointer and count are cleared before the early return, so a
// count of 0 leaves no dangling block behind.
void Variable_ResizeGlobalFlags(int32_t count) {
    MemoryManager_Free(g_pGlobalDeclaredFlags);
    g_pGlobalDeclaredFlags = nullptr;
    g_GlobalDeclaredFlagCount = 0;
    if (count <= 0) return;
    g_pGlobalDeclaredFlags = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(count)));
    g_GlobalDeclaredFlagCount = count;
}

void Variable_InitGlobalFlags() { Variable_ResizeGlobalFlags(kGlobalDeclaredFlagCount); }

void IBuffer_WriteU64(IBuffer* buffer, uint32_t low, uint32_t high) {
    // The high word is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 2 give 4294967298.
    ScriptValue v = ScriptValue_Int64(static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low));
    buffer->Write(eBuffer_U64, &v);
}
