#pragma once
// A fixed name with the hashes its lookups file it under worked out once, by
// the compiler: the bucket hash of member lists (CRC32_String, as
// VariableList_NameHash takes it) and the hash of the variable-name tables
// (Code_NameTableHash). The lookups that take one hash nothing; the object
// runtime's internal names are these (JS_Names.h). Names that scripts supply
// are hashed as they come.

#include <cstdint>

#include "Files/Buffer/Buffer_CRC32.h"

// The hash the variable-name tables file a name under: FNV-1a of its bytes.
constexpr uint32_t Code_NameTableHash(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* p = name; *p != '\0'; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return h;
}

struct HashedName {
    const char* text;
    int32_t hash;        // in member lists
    uint32_t tableHash;  // in the variable-name tables
    consteval explicit HashedName(const char* name)
        : text(name), hash(static_cast<int32_t>(CRC32_Constant(name))), tableHash(Code_NameTableHash(name)) {}
};
