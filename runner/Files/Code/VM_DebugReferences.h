#pragma once
// The array and object references the debugger link has handed out.
//
// A reply writes an array or object value as its address; the tool may send
// that address back to ask for the contents. Only an address the link wrote
// is ever followed, and only while what it names is alive: an array record
// leaves the registry when it is freed, an object when it leaves the object
// table (deleted or pooled; every object's end passes there). Anything else
// the tool sends answers as null and is never dereferenced.
//
// The registry holds at most kDebugReferenceLimit addresses; when full it is
// emptied and starts again (older references then answer as null). Main
// thread only.

#include <cstdint>

struct ScriptValue;
struct ScriptArray;
struct VxObjectBase;

constexpr int32_t kDebugReferenceLimit = 65536;

enum DebugReferenceKind : uint8_t {
    kDebugReferenceArray = 1,
    kDebugReferenceObject = 2,
};

// Notes the array or object a value holds (other kinds are ignored).
void DebugReferences_Note(const ScriptValue* value);
// The array record or object at `address` is ending: its address is no
// longer a reference.
void DebugReferences_Forget(const void* address);
// True when the link handed out `address` as a reference of that kind and has
// not forgotten it since.
bool DebugReferences_Has(DebugReferenceKind kind, uint64_t address);
// The registered array or object at `address`, or null.
ScriptArray* DebugReferences_FindArray(uint64_t address);
VxObjectBase* DebugReferences_FindObject(uint64_t address);
int32_t DebugReferences_Count();
// Forgets every reference (the tool disconnected; tests).
void DebugReferences_Clear();
