#pragma once
// Inside the interpreter: the value stack's items and records, their tags,
// string handles, growth, and how a handler fails. Every handler file
// includes this; nothing outside the interpreter does.
//
// Sections: tags; reading and writing items; records; string handles;
// values on the stack; growth; failing; handlers.
//
// Items sit at 4-byte boundaries, so they are read and written with memcpy
// (a ScriptValue or a double on the stack need not be 8-aligned). The tag of
// a 4-byte cell names the item or record that starts there; cells inside an
// item keep whatever they held. Every instruction moves the stack pointer by
// the sizes of items whose tags it checked, so the stack pointer always
// stands on an item, a record, or the end of the block's used part.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Code/Code_Value.h"
#include "Files/Code/Code_With.h"
#include "Files/Code/VM_Bytecode.h"
#include "Files/Code/VM_Exec.h"

// --- tags ---

enum VMTag : uint8_t {
    kVMTagNone = 0,  // no item starts here
    kVMTagDouble = 1 + eVMType_Double,
    kVMTagFloat = 1 + eVMType_Float,
    kVMTagInt32 = 1 + eVMType_Int32,
    kVMTagInt64 = 1 + eVMType_Int64,
    kVMTagBool = 1 + eVMType_Bool,
    kVMTagValue = 1 + eVMType_Variable,
    kVMTagString = 1 + eVMType_String,
    kVMTagCall = 8,  // a VMCallRecord
    kVMTagBase = 9,  // the base record of a run
    kVMTagEnv = 10,  // a VMEnvRecord (with-statement)
};

// The tag of an item of a data type (0-6); kVMTagNone for types that take no stack bytes.
inline uint8_t VM_TagOfType(uint32_t type) { return type <= eVMType_String ? static_cast<uint8_t>(type + 1) : uint8_t{kVMTagNone}; }

// The block is 4-aligned (memory-manager blocks are), so the tag of p is
// reached from p alone, without its distance from the block's start.
inline void VM_AttachTags(VMFrame* f) {
    f->tagBias = reinterpret_cast<uintptr_t>(f->tags) - (reinterpret_cast<uintptr_t>(f->stackBlock) >> 2);
}
inline uint8_t& VM_Tag(const VMFrame* f, const uint8_t* p) {
    return *reinterpret_cast<uint8_t*>(f->tagBias + (reinterpret_cast<uintptr_t>(p) >> 2));
}
inline bool VM_HasTag(VMFrame* f, const uint8_t* p, uint8_t tag) { return VM_Tag(f, p) == tag; }

// Bytes of the item or record a tag names (0 for kVMTagNone).
inline int32_t VM_TagSize(uint8_t tag);
// "double", "value", "call record", ... for messages.
const char* VM_TagName(uint8_t tag);

// --- reading and writing items ---

inline int32_t VM_GetI32(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
inline int64_t VM_GetI64(const uint8_t* p) { int64_t v; std::memcpy(&v, p, 8); return v; }
inline double VM_GetF64(const uint8_t* p) { double v; std::memcpy(&v, p, 8); return v; }
inline float VM_GetF32(const uint8_t* p) { float v; std::memcpy(&v, p, 4); return v; }
inline ScriptValue VM_GetValue(const uint8_t* p) { ScriptValue v; std::memcpy(&v, p, sizeof v); return v; }

// Values on the stack and in locals are written and read as two 8-byte
// words, the payload and then the flags with the kind: a processor hands a
// store on to a load that follows it at once only when the two are the same
// bytes (measured here: a kind read as 4 bytes of an 8-byte store, or as 8
// bytes of a 16-byte one, waits three to four times as long). The empty asm
// holds the compiler to whole words: it may neither read the kind alone nor
// join the two stores into one.
inline uint64_t VM_Word(uint64_t word) {
    asm("" : "+r"(word));
    return word;
}
// The kind of the value at p (on the stack or in a variable).
inline uint32_t VM_KindAt(const void* p) {
    uint64_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(p) + offsetof(ScriptValue, flags), sizeof word);
    return static_cast<uint32_t>(VM_Word(word) >> 32) & kKindMask;
}
inline void VM_StoreValueWords(void* to, uint64_t payload, uint64_t word) {
    payload = VM_Word(payload);
    word = VM_Word(word);
    std::memcpy(to, &payload, sizeof payload);
    std::memcpy(static_cast<uint8_t*>(to) + sizeof payload, &word, sizeof word);
}

inline void VM_PutI32(VMFrame* f, uint8_t* p, int32_t v, uint8_t tag = kVMTagInt32) {
    std::memcpy(p, &v, 4);
    VM_Tag(f, p) = tag;
}
inline void VM_PutI64(VMFrame* f, uint8_t* p, int64_t v) { std::memcpy(p, &v, 8); VM_Tag(f, p) = kVMTagInt64; }
inline void VM_PutF64(VMFrame* f, uint8_t* p, double v) { std::memcpy(p, &v, 8); VM_Tag(f, p) = kVMTagDouble; }
// Copies a value, word by word.
inline void VM_CopyValueWords(void* to, const void* from) {
    uint64_t payload, word;
    std::memcpy(&payload, from, sizeof payload);
    std::memcpy(&word, static_cast<const uint8_t*>(from) + sizeof payload, sizeof word);
    VM_StoreValueWords(to, payload, word);
}
// A real as a value, word by word.
inline void VM_StoreReal(void* to, double d) {
    uint64_t payload;
    std::memcpy(&payload, &d, sizeof payload);
    VM_StoreValueWords(to, payload, uint64_t{VALUE_REAL} << 32);
}
// The value's references move onto the stack.
inline void VM_PutValue(VMFrame* f, uint8_t* p, const ScriptValue& v) {
    VM_CopyValueWords(p, &v);
    VM_Tag(f, p) = kVMTagValue;
}
inline void VM_PutReal(VMFrame* f, uint8_t* p, double d) {
    VM_StoreReal(p, d);
    VM_Tag(f, p) = kVMTagValue;
}

// --- records ---

// What a script call keeps below its arguments (the fields of the caller it
// restores on return). Saved positions are measured from the record itself,
// which growth moves with everything above it.
struct VMCallRecord {
    int32_t returnPc;
    int32_t argumentShift;     // bytes the arguments were moved down to be 8-aligned
    int32_t callerArgumentCount;
    int32_t calleeArgumentCount;
    int64_t callerStackTop;    // above the record; -1: none (the base record)
    int64_t callerArguments;   // above the record; -1: outside this block
    CInstance* self;
    CInstance* other;
    VxObjectBase* argumentsObject;
    const CCode* code;         // the caller's entry; null in the base record
    ScriptValue* callerArgumentPointer;  // when callerArguments is -1
    void* tryRecord;           // the object runtime's try machinery hangs its record here
    VxObjectBase* locals;
    int32_t localsFromCaller;
    int32_t profiled;          // the call entered a profiler node
    int32_t returnOp;          // the caller's op at returnPc in its block's prepared form, or -1
    int32_t unused;
};
constexpr int32_t kVMCallRecordSize = static_cast<int32_t>(sizeof(VMCallRecord));
static_assert(kVMCallRecordSize % 8 == 0, "records keep the arguments above them 8-aligned");

// A with-statement's loop state: the instances still to visit.
struct VMEnvRecord {
    WithCollector with;
};
constexpr int32_t kVMEnvRecordSize = static_cast<int32_t>(sizeof(VMEnvRecord));
static_assert(kVMEnvRecordSize % 4 == 0);

inline constexpr int32_t kVMTagSizes[] = {0, 8, 4, 4, 8, 4, 16, 4, kVMCallRecordSize, kVMCallRecordSize, kVMEnvRecordSize};
inline int32_t VM_TagSize(uint8_t tag) { return tag < sizeof kVMTagSizes / sizeof kVMTagSizes[0] ? kVMTagSizes[tag] : 0; }

inline VMCallRecord VM_GetCallRecord(const uint8_t* p) { VMCallRecord r; std::memcpy(&r, p, sizeof r); return r; }
inline VMEnvRecord VM_GetEnvRecord(const uint8_t* p) { VMEnvRecord r; std::memcpy(&r, p, sizeof r); return r; }

// Block-end-relative positions and back.
inline int64_t VM_FromEnd(const VMFrame* f, const uint8_t* p) { return (f->stackBlock + f->stackSize) - p; }
inline uint8_t* VM_AtFromEnd(const VMFrame* f, int64_t fromEnd) { return f->stackBlock + f->stackSize - fromEnd; }
inline bool VM_InBlock(const VMFrame* f, const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return b >= f->stackBlock && b < f->stackBlock + f->stackSize;
}

// --- string handles ---
// A string item holds a 32-bit handle; each live handle holds one reference
// of its record. 0 is the handle of no record.

uint32_t VM_StringHandleNew(ScriptString* record);  // takes over one reference of the record
inline ScriptString* VM_StringHandleGet(uint32_t handle);
void VM_StringHandleRelease(uint32_t handle);      // drops the handle and its reference
ScriptString* VM_StringHandleTake(uint32_t handle);  // the reference goes to the caller; the handle is dropped
int32_t VM_StringHandlesInUse();

extern ScriptString** g_pVMStringHandles;
inline ScriptString* VM_StringHandleGet(uint32_t handle) { return handle != 0 ? g_pVMStringHandles[handle] : nullptr; }

// --- values on the stack ---

// A copy of a variable's value for the stack: strings and arrays gain a
// reference; a pointer is borrowed (never the owner); kinds without a payload
// copy only their kind and flags. The stack copy never becomes an array's owner.
ScriptValue VM_CopyValue(const ScriptValue& source);
// Takes the item at p (of that tag) off the stack as a value: numbers become
// reals (int32 and int64 keep their kinds, bools stay bools), a string
// item's reference moves into a string value.
ScriptValue VM_TakeItemAsValue(VMFrame* f, const uint8_t* p, uint8_t tag);
// Releases what the items and records in [from, to) hold: values, string
// handles and with-records (their instance arrays; self and other stay).
void VM_ReleaseItems(VMFrame* f, uint8_t* from, uint8_t* to);
// Releases the item at p (of a data type): a value, a string handle, or nothing.
void VM_ReleaseItem(uint8_t* p, uint8_t tag);

// --- growth ---

// Every push checks its room against the frame's stack limit, never below
// kVMStackMargin from the block's start; a push past the limit asks
// VM_GrowStack. In a kept block the limit starts a short step below the
// run's first record and goes down a step at a time, so that the block stays
// untouched below it (less kVMStackSlack) and the run's end clears only
// from there up.
inline bool VM_HasRoom(const VMFrame* f, const uint8_t* sp, int64_t bytes) { return sp - f->stackLimit >= bytes; }

// Makes room for `bytes` more below sp: lowers the limit, or grows the block
// when the push would come within kVMStackMargin of its start; returns
// sp - bytes (in the moved block). Null when the stack would pass
// kVMStackLimit: the run then ends with the "Stack overflow..." box (nothing
// was written).
uint8_t* VM_GrowStack(VMFrame* f, uint8_t* sp, int32_t bytes);
inline uint8_t* VM_Reserve(VMFrame* f, uint8_t* sp, int32_t bytes) {
    if (VM_HasRoom(f, sp, bytes)) return sp - bytes;
    return VM_GrowStack(f, sp, bytes);
}

// --- blocks ---

// Gives a new run its zeroed stack block and tags of `size` bytes: a kept
// block when the size is kVMStackInitialSize, else a memory-manager block.
// `reserved` bytes at the block's end are the run's first record and what
// lies above it (written without a check).
void VM_StackBlockTake(VMFrame* f, int32_t size, int64_t reserved);
// The run is done with its block (at its end, or when growth moved it): a
// kept block is cleared as far as it was used and kept for the next run
// (until the process ends).
void VM_StackBlockGive(VMFrame* f);

// --- failing ---

// The running entry's name (or null), and the same for a report ("<unnamed code>" for code without one).
const char* VM_FrameCodeName(const VMFrame* f);
inline const char* VM_FrameName(const VMFrame* f) {
    const char* const name = VM_FrameCodeName(f);
    return name != nullptr ? name : "<unnamed code>";
}
// Copies the running entry's name, line table and source into the frame's
// fields of those (which calls and returns leave as they were).
void VM_FrameSyncCode(VMFrame* f);
// Reports an execution error (VM_ExecutionError) and ends the run: every call
// unwinds, releasing what the stack holds.
void VM_Fail(VMFrame* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same through VM_RuntimeError (exit code 1 when fatal).
void VM_FailRuntime(VMFrame* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Ends the run without a report (after one was made elsewhere).
void VM_Abort(VMFrame* f);
// A script error of the object runtime ("ReferenceError" or "TypeError"): an
// Error object of that kind is thrown (JS_Exception.h). Without the object
// model it ends the run as an execution error "<kind>: <text>".
void VM_Throw(VMFrame* f, const char* kind, const char* text);
// The check every handler makes before it takes an item: true when the item
// at p has the tag; else the run fails with "<who> :: stack holds <found>
// where <expected> was declared".
bool VM_ExpectFailed(VMFrame* f, const uint8_t* p, uint8_t tag, const char* who);  // the report; false
inline bool VM_Expect(VMFrame* f, const uint8_t* p, uint8_t tag, const char* who) {
    return VM_Tag(f, p) == tag || VM_ExpectFailed(f, p, tag, who);
}
// The run reached its size or nesting limit: the "Stack overflow..." box with
// the code's name, then the run ends as after an error.
void VM_StackOverflow(VMFrame* f);

// --- handlers ---

using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);

// The branch and call count of the outermost run, against g_VMStepLimit:
// what its budget has left (without a limit, more than any run takes, so a
// step is one decrement and one test), and the report when a step finds it
// spent (false; true when there is no limit after all). Some of the budget
// may be lent to the branches (below): g_VMStepsLeft is what is not, and
// VM_StepsReclaim gives the loan back, so the whole budget stands there.
extern int64_t g_VMStepsLeft;
bool VM_StepLimitReached(VMFrame* f);
void VM_StepsReclaim();
bool VM_StepsSpent(VMFrame* f);  // a call's step when no unlent budget is left
inline bool VM_CountStep(VMFrame* f) { return --g_VMStepsLeft >= 0 || VM_StepsSpent(f); }
// What every branch does first: counts it, pumps the window's messages every
// 4096 branches and spends a step (false: the run failed at its step limit).
// The branches before the next pump are lent that many steps of the budget
// (fewer if it has fewer), so a branch is one decrement and one test until
// the loan is spent; the branch that spends it does the pump and the count.
constexpr uint32_t kVMPumpEvery = 4096;
extern int64_t g_VMBranchLoan;
extern uint32_t g_VMPumps;  // pumps so far, modulo 2^31
bool VM_BranchLoanSpent(VMFrame* f);
inline bool VM_Branching(VMFrame* f) { return --g_VMBranchLoan >= 0 || VM_BranchLoanSpent(f); }
