/*
 * Holds what a run's value stack needs beyond the inline helpers. A block is taken at the start of
 * a run, may be replaced by a larger one as items are pushed downward, and is given back through
 * the same frame that describes it. String items carry numbers into one handle table shared by
 * every frame, so they have to be taken or released for their references to move on. Failures are
 * reported first and then mark the frame as aborting, and the helpers that return a pointer or a
 * bool pass null or false back to the handler.
 */
#include "Files/Code/VM_Stack.h"
#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Exception.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Linux/MessageBoxM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

ScriptString** g_pVMStringHandles = nullptr;

namespace {

constexpr const char* kStackModuleTag = "Files/Code/VM_Stack";

// Handle 0 is "no record"; freed handles wait on a stack of free numbers.
uint32_t s_HandleCount = 1;
// Slots in both the handle table and the free stack, which grow together. Since each number waits
// at most once, the free stack can hold every handle without a check of its own.
uint32_t s_HandleCapacity = 0;
uint32_t* s_pFreeHandles = nullptr;
uint32_t s_FreeCount = 0;
int32_t s_HandlesInUse = 0;

// Indexed by VMTag, so the order must follow the enum from 0 to 10.
const char* const kTagName[] = {"nothing", "double", "float", "int32", "int64", "bool", "value", "string",
                                "a call record", "the run's base record", "a with-statement record"};

}  // namespace

const char* VM_TagName(uint8_t tag) {
    return tag < sizeof kTagName / sizeof kTagName[0] ? kTagName[tag] : "nothing";
}

// --- string handles ---

uint32_t VM_StringHandleNew(ScriptString* record) {
    if (record == nullptr) return 0;
    uint32_t handle;
    if (s_FreeCount > 0) {
        // The number freed last is reused first: after 5 and then 7 are dropped, the next new
        // string gets 7.
        handle = s_pFreeHandles[--s_FreeCount];
    } else {
        // Counting starts at 1 with capacity 0, so the first string allocates 256 slots and handle
        // 256 doubles them to 512. Slot 0 is never handed out.
        if (s_HandleCount >= s_HandleCapacity) {
            const uint32_t capacity = s_HandleCapacity == 0 ? 256 : s_HandleCapacity * 2;
            MemoryManager_ReallocHolder(&g_pVMStringHandles, sizeof(ScriptString*) * capacity, kStackModuleTag,
                                        __LINE__);
            MemoryManager_ReallocHolder(&s_pFreeHandles, sizeof(uint32_t) * capacity, kStackModuleTag, __LINE__);
            s_HandleCapacity = capacity;
        }
        handle = s_HandleCount++;
    }
    g_pVMStringHandles[handle] = record;
    ++s_HandlesInUse;
    return handle;
}

// Takes a handle out of the table without touching the reference count. Each live handle may be
// taken only once: a second take would push its number twice, and two later strings would then
// share one slot.
ScriptString* VM_StringHandleTake(uint32_t handle) {
    if (handle == 0) return nullptr;
    ScriptString* record = g_pVMStringHandles[handle];
    g_pVMStringHandles[handle] = nullptr;
    s_pFreeHandles[s_FreeCount++] = handle;
    --s_HandlesInUse;
    return record;
}

void VM_StringHandleRelease(uint32_t handle) { ScriptString_Unref(VM_StringHandleTake(handle)); }

int32_t VM_StringHandlesInUse() { return s_HandlesInUse; }

// --- values on the stack ---

ScriptValue VM_CopyValue(const ScriptValue& source) {
    ScriptValue copy;
    // Clears all eight payload bytes first, so that an int32, which fills only four of them, and
    // the kinds without a payload leave no stray bytes behind.
    copy.v64 = 0;
    copy.flags = source.flags;
    copy.kind = source.kind;
    switch (source.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_INT64:
        case VALUE_OBJECT:
        case VALUE_ITERATOR:
            copy.v64 = source.v64;
            break;
        case VALUE_INT32:
            copy.v32 = source.v32;
            break;
        case VALUE_STRING:
            copy.str = source.str;
            if (copy.str != nullptr) ++copy.str->refCount;
            break;
        case VALUE_ARRAY:
            copy.arr = source.arr;
            if (copy.arr != nullptr) ++copy.arr->refCount;
            break;
        case VALUE_PTR:
            copy.ptr = source.ptr;
            // With the flag left on, freeing the stack copy would count as freeing the variable's
            // own pointer.
            copy.flags &= ~kValueFlagOwned;  // one owner only: the variable keeps it
            break;
        default:
            break;
    }
    return copy;
}

// Moves the item out but leaves its tag in place, so the caller must drop the item and not release
// it as well. A bool is stored as an int32, and anything but 0 reads as true.
ScriptValue VM_TakeItemAsValue(VMFrame* f, const uint8_t* p, uint8_t tag) {
    (void)f;
    switch (tag) {
        case kVMTagDouble: return ScriptValue_Real(VM_GetF64(p));
        case kVMTagFloat: return ScriptValue_Real(VM_GetF32(p));
        case kVMTagInt32: return ScriptValue_Int32(VM_GetI32(p));
        case kVMTagInt64: return ScriptValue_Int64(VM_GetI64(p));
        case kVMTagBool: return ScriptValue_Bool(VM_GetI32(p) != 0);
        case kVMTagValue: return VM_GetValue(p);
        case kVMTagString: {
            ScriptString* record = VM_StringHandleTake(static_cast<uint32_t>(VM_GetI32(p)));
            ScriptValue v = ScriptValue_Undefined();
            v.kind = VALUE_STRING;
            // Handle 0 becomes a new empty string, so a string value made here does not carry the
            // null record.
            v.str = record != nullptr ? record : ScriptString_New("");
            return v;
        }
        default: return ScriptValue_Undefined();
    }
}

void VM_ReleaseItem(uint8_t* p, uint8_t tag) {
    if (tag == kVMTagValue) {
        ScriptValue v = VM_GetValue(p);
        ScriptValue_Free(&v);
    } else if (tag == kVMTagString) {
        VM_StringHandleRelease(static_cast<uint32_t>(VM_GetI32(p)));
    }
}

// Walks upward from one item to the next by tag size: an int32 followed by a value advances 4 and
// then 16 bytes. It stops early at a cell without a tag and at a call or base record, so frames
// above such a record stay untouched.
void VM_ReleaseItems(VMFrame* f, uint8_t* from, uint8_t* to) {
    for (uint8_t* p = from; p < to;) {
        const uint8_t tag = VM_Tag(f, p);
        const int32_t size = VM_TagSize(tag);
        if (size == 0 || tag == kVMTagCall || tag == kVMTagBase) return;
        if (tag == kVMTagEnv) {
            MemoryManager_Free(VM_GetEnvRecord(p).with.instances);
        } else {
            VM_ReleaseItem(p, tag);
        }
        // A cleared tag makes a second walk over the same range stop here instead of releasing the
        // references again.
        VM_Tag(f, p) = kVMTagNone;
        p += size;
    }
}

// --- growth ---

uint8_t* VM_GrowStack(VMFrame* f, uint8_t* sp, int32_t bytes) {
    // The stack grows down, so the free room is the distance from the block's start up to sp.
    const int64_t free = sp - f->stackBlock;
    if (free - bytes >= kVMStackMargin) {
        // Still inside the block: the limit goes down a step past the push.
        f->stackLimit = f->stackBlock + std::max<int64_t>(kVMStackMargin, free - bytes - kVMStackCleanStep);
        return sp - bytes;
    }
    const int64_t needed = bytes + kVMStackMargin - free;
    // Rounds up to whole growth steps: a need one byte over a step adds two. Afterwards the push
    // still leaves at least kVMStackMargin bytes below it.
    const int64_t added = (needed + kVMStackGrowth - 1) / kVMStackGrowth * kVMStackGrowth;
    if (f->stackSize + added > kVMStackLimit) {
        VM_StackOverflow(f);
        return nullptr;
    }
    const int32_t size = f->stackSize + static_cast<int32_t>(added);
    auto* block =
        static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(size), kStackModuleTag, __LINE__, true));
    auto* tags =
        static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(size / 4), kStackModuleTag, __LINE__, true));
    // The old contents go to the high end of the new block, leaving the added room below them. The
    // tags move by a quarter of that distance, as one tag covers four bytes.
    std::memcpy(block + added, f->stackBlock, static_cast<size_t>(f->stackSize));
    std::memcpy(tags + added / 4, f->tags, static_cast<size_t>(f->stackSize / 4));
    // Everything inside the block keeps its distance from the block's end.
    const auto moved = [&](uint8_t* p) { return block + added + (p - f->stackBlock); };
    // This global is a raw pointer that may point into the block. It has to be moved while
    // f->stackBlock is still the old block, because both the test and the shift measure from it.
    if (g_pCurrentArguments != nullptr && VM_InBlock(f, g_pCurrentArguments))
        g_pCurrentArguments = reinterpret_cast<ScriptValue*>(moved(reinterpret_cast<uint8_t*>(g_pCurrentArguments)));
    f->stackTop = moved(f->stackTop);
    uint8_t* const newSp = moved(sp);
    // Must come before the frame's fields are overwritten: the block, tags, limit and kept flag it
    // reads still have to describe the old block.
    VM_StackBlockGive(f);
    f->stackBlock = block;
    f->tags = tags;
    // The tag bias is computed from both pointers, so it is renewed once both are set.
    VM_AttachTags(f);
    f->stackSize = size;
    f->stackLimit = block + kVMStackMargin;
    // The grown block and its tags are separate memory-manager allocations, so giving it back must
    // free them and not put them in the pool.
    f->stackKept = false;
    return newSp - bytes;
}

// --- blocks ---

namespace {

// Kept blocks waiting for a run: each holds the stack's bytes and then its
// tags, all zero. Plain heap, as the prepared forms: the interpreter's own
// working memory, not what a game holds (which the memory manager counts).
constexpr int32_t kKeptBlockBytes = kVMStackInitialSize + kVMStackInitialSize / 4;
constexpr int32_t kKeptBlocksMost = 8;  // runs inside runs deeper than this take fresh blocks
uint8_t* s_KeptBlocks[kKeptBlocksMost];
int32_t s_KeptBlockCount = 0;

}  // namespace

void VM_StackBlockTake(VMFrame* f, int32_t size, int64_t reserved) {
    f->stackSize = size;
    // Remembers which of the two allocation schemes applies, since the block has to be returned
    // the same way.
    f->stackKept = size == kVMStackInitialSize;
    if (f->stackKept) {
        uint8_t* block = s_KeptBlockCount > 0 ? s_KeptBlocks[--s_KeptBlockCount] : nullptr;
        if (block == nullptr) block = static_cast<uint8_t*>(std::calloc(1, kKeptBlockBytes));
        if (block == nullptr) MemoryManager_OutOfMemory(kKeptBlockBytes);
        f->stackBlock = block;
        // One allocation serves both, with the tags starting right after the stack's bytes.
        f->tags = block + kVMStackInitialSize;
        const int64_t below = size - reserved - kVMStackFirstCleanStep;
        f->stackLimit = block + std::max<int64_t>(kVMStackMargin, below);
    } else {
        f->stackBlock =
            static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(size), kStackModuleTag, __LINE__, true));
        f->tags =
            static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(size / 4), kStackModuleTag, __LINE__, true));
        // No clearing is saved on a block that will be freed, so the limit starts at its lowest
        // place and a push past it has to grow the block.
        f->stackLimit = f->stackBlock + kVMStackMargin;
    }
    VM_AttachTags(f);
}

void VM_StackBlockGive(VMFrame* f) {
    uint8_t* const block = f->stackBlock;
    if (!f->stackKept) {
        MemoryManager_Free(block);
        MemoryManager_Free(f->tags);
        return;
    }
    // Nothing below the limit was written, but for what instructions may
    // write past it without asking.
    int64_t from = std::max<int64_t>(0, f->stackLimit - block - kVMStackSlack);
    // The compiler, knowing the tags' clear is at most 4096 bytes, would make
    // it a string store, which starts slowly on these processors; the
    // library's clear of a few hundred bytes does not.
    asm("" : "+r"(from));
    // Restores the all-zero state that the next run relies on; a zero tag means that no item
    // starts there.
    std::memset(block + from, 0, static_cast<size_t>(kVMStackInitialSize - from));
    std::memset(f->tags + from / 4, 0, static_cast<size_t>((kVMStackInitialSize - from) / 4));
    if (s_KeptBlockCount < kKeptBlocksMost)
        s_KeptBlocks[s_KeptBlockCount++] = block;
    else
        std::free(block);
}

// --- failing ---

void VM_Abort(VMFrame* f) {
    // Only marks the frame and moves pc to the end of the code; nothing on the stack is released
    // here. The frame must have a code record.
    f->aborting = true;
    f->pc = f->codeRecord->m_Length;
}

namespace {

// Formats once into a fixed buffer, cutting longer text, and passes the result on through "%s" so
// that a percent sign in a name or message is not read as a format again.
void Fail(VMFrame* f, bool runtime, const char* format, va_list args) {
    char message[kErrorMessageSize];
    std::vsnprintf(message, sizeof message, format, args);
    if (runtime)
        VM_RuntimeError("%s", message);
    else
        VM_ExecutionError(f, "%s", message);
    VM_Abort(f);
}

}  // namespace

void VM_Fail(VMFrame* f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Fail(f, false, format, args);
    va_end(args);
}

void VM_FailRuntime(VMFrame* f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Fail(f, true, format, args);
    va_end(args);
}

void VM_Throw(VMFrame* f, const char* kind, const char* text) {
    if (!g_ObjectModelEnabled) {
        VM_Fail(f, "%s: %s", kind, text);
        return;
    }
    // Any kind other than "ReferenceError" is thrown as a type error. Unlike the path above, this
    // one does not abort the frame here.
    JS_ThrowError(std::strcmp(kind, "ReferenceError") == 0 ? JS_ERROR_REFERENCE : JS_ERROR_TYPE, text);
}

const char* VM_FrameCodeName(const VMFrame* f) { return f->code != nullptr ? f->code->m_pName : nullptr; }

// The code record and the code entry are tested separately, so a frame lacking either gets null in
// the fields that come from it.
void VM_FrameSyncCode(VMFrame* f) {
    const CCode* const code = f->code;
    f->codeBase = f->codeRecord != nullptr ? f->codeRecord->m_pBuffer : nullptr;
    f->codeName = code != nullptr ? code->m_pName : nullptr;
    f->lineTable = code != nullptr ? code->m_pLineTable : nullptr;
    f->source = code != nullptr ? code->m_pInterpreterSource : nullptr;
}

// Always returns false, so that VM_Expect can hand the result straight to its handler. An int32
// found in place of a string reads "stack holds int32 where string was declared".
bool VM_ExpectFailed(VMFrame* f, const uint8_t* p, uint8_t tag, const char* who) {
    const uint8_t found = VM_Tag(f, p);
    VM_Fail(f, "%s :: stack holds %s where %s was declared, in %s at 0x%08x", who, VM_TagName(found),
            VM_TagName(tag), VM_FrameName(f), f->currentOffset);
    return false;
}

void VM_StackOverflow(VMFrame* f) {
    const char* name = VM_FrameName(f);
    OutputConsole->Output("Stack overflow...: %s\n", name);
    Platform_MessageBox("Stack overflow...", name);
    VM_Abort(f);
}
