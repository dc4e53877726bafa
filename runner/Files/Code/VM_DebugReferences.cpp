/*
 * Keeps a map from address to kind for the arrays and objects shown to the debugger, so that an
 * address coming back can be checked before it is turned into a pointer. Noting adds an entry,
 * forgetting erases it, and both finders go through one lookup that must match address and kind.
 * The map is the shared state, created by the first note and deleted by a clear.
 */
#include "Files/Code/VM_DebugReferences.h"

#include <cstddef>
#include <unordered_map>

#include "Files/Code/Code_Value.h"

namespace {

// Made on the first reference handed out: without a debugger nothing is kept
// and freeing an array costs one null test.
std::unordered_map<uint64_t, DebugReferenceKind>* s_References = nullptr;

uint64_t AddressOf(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

void DebugReferences_Note(const ScriptValue* value) {
    DebugReferenceKind kind;
    const void* address;
    switch (value->Kind()) {
        case VALUE_ARRAY:
            kind = kDebugReferenceArray;
            address = value->arr;
            break;
        case VALUE_OBJECT:
            kind = kDebugReferenceObject;
            address = value->obj;
            break;
        default: return;
    }
    if (address == nullptr) return;
    if (s_References == nullptr) s_References = new std::unordered_map<uint64_t, DebugReferenceKind>;
    // The test comes before the insert, so a note that finds the map full empties it and leaves
    // its own entry as the only one, even if that address was already registered.
    if (s_References->size() >= static_cast<size_t>(kDebugReferenceLimit)) s_References->clear();
    (*s_References)[AddressOf(address)] = kind;
}

void DebugReferences_Forget(const void* address) {
    if (s_References != nullptr && !s_References->empty()) s_References->erase(AddressOf(address));
}

bool DebugReferences_Has(DebugReferenceKind kind, uint64_t address) {
    if (s_References == nullptr || address == 0) return false;
    const auto it = s_References->find(address);
    // An address noted as an array does not answer for an object.
    return it != s_References->end() && it->second == kind;
}

ScriptArray* DebugReferences_FindArray(uint64_t address) {
    if (!DebugReferences_Has(kDebugReferenceArray, address)) return nullptr;
    return reinterpret_cast<ScriptArray*>(static_cast<uintptr_t>(address));
}

VxObjectBase* DebugReferences_FindObject(uint64_t address) {
    if (!DebugReferences_Has(kDebugReferenceObject, address)) return nullptr;
    return reinterpret_cast<VxObjectBase*>(static_cast<uintptr_t>(address));
}

int32_t DebugReferences_Count() { return s_References != nullptr ? static_cast<int32_t>(s_References->size()) : 0; }

void DebugReferences_Clear() {
    delete s_References;
    s_References = nullptr;
}
