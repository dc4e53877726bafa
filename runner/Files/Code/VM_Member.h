#pragma once
// Inside the interpreter: variable references whose target is a member of an
// object value (-9 by the reference's name, -10 by a key value under the
// object) or an argument slot of an enclosing call (-13: depth in bits 8-15
// of the id, slot in bits 0-7). Script errors are thrown as the object
// runtime's exceptions; reads past the arguments give undefined and writes
// there do nothing.

#include <cstdint>

#include "Files/Code/VM_Stack.h"

struct VMVariableRef {
    int32_t id;
    int32_t index;  // kArrayNoIndex: the whole value
    int32_t target;
};

bool VM_IsMemberTarget(int32_t target);

// The most outer scopes a walk along a scope chain takes: a cycle must not hang it.
constexpr int32_t kVMMaxScopeDepth = 1 << 16;

// The base (and key) a -9 or -10 reference pops after its index and target;
// nothing for -13. Their references belong to the holder until a read or write consumes them.
struct VMMemberOperands {
    ScriptValue base;
    ScriptValue key;
};
// False when the stack did not hold values there (the run failed).
bool VM_MemberTakeOperands(VMFrame* f, uint8_t** sp, int32_t target, VMMemberOperands* out, const char* who);

// Releases operands that no read or write consumed.
void VM_MemberRelease(VMMemberOperands* ops);

// Reads into *result (unset on entry); *found is false when a -13 scope is
// missing. sp is the stack above which the collector must see the items.
void VM_MemberRead(VMFrame* f, uint8_t* sp, const VMVariableRef& r, VMMemberOperands* ops, ScriptValue* result,
                   bool* found);
// Stores *value (borrowed), or deletes: then *deleteResult is what the
// instruction pushes. False when the run failed.
bool VM_MemberWrite(VMFrame* f, uint8_t* sp, const VMVariableRef& r, VMMemberOperands* ops, ScriptValue* value,
                    bool deleting, ScriptValue* deleteResult);
// The -9 store: an own accessor's setter runs; an own member is overwritten
// only when writable (keeping its attributes); a new one (attributes 7) only on an
// extensible object; nothing when [[CanPut]] refuses.
void VM_MemberStore(VxObjectBase* object, const char* name, int32_t id, const ScriptValue* value);
