/*
 * Keeps a table of instruction addresses with the word found at each, and swaps those words in the
 * loaded code for the break word and back. Adding an entry only saves its word; arming overwrites
 * the code, and disarming writes the saved words back. Clearing forgets the saved words without
 * restoring them, so armed code has to be disarmed first. The remaining writers put script values
 * and list windows into a reply buffer, each led by a kind, length or count that tells the reader
 * what follows.
 */
#include "Files/Code/VM_Debug.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_With.h"
#include "Files/Code/VM_Bytecode.h"
#include "Files/Code/VM_CodeRecord.h"
#include "Files/Code/VM_DebugIO.h"
#include "Files/Code/VM_DebugReferences.h"
#include "Files/Code/VM_Prepared.h"

Breakpoint BreakpointTable[kVMBreakpointSlots];
VMWatchStrings g_VMWatchStrings;

namespace {

constexpr int32_t kUsableBreakpoints = kVMBreakpointSlots - 1;
constexpr int32_t kWindowEntries = 50;

// True when the walk over a block's instructions from its start meets `offset`.
bool IsBoundary(const uint8_t* block, int64_t length, int64_t offset) {
    // Boundaries can only be found by walking from the start: with instructions of 12 and 4 bytes,
    // offset 8 is refused because the walk steps from 0 to 12.
    int64_t at = 0;
    while (at < offset && at + 4 <= length) at += VM_InstructionLength(VM_ReadWord(block + at));
    return at == offset && offset + 4 <= length;
}

}  // namespace

bool VM_IsInstructionAddress(const uint8_t* address) {
    const CodeChunk& chunk = g_CodeChunk;
    if (address == nullptr || chunk.container == nullptr || chunk.body == nullptr || chunk.count <= 0) return false;
    if (address < chunk.container || address >= chunk.container + chunk.containerSize) return false;
    const int64_t bodyStart = chunk.body - chunk.container;
    for (int32_t i = 0; i < chunk.count; ++i) {
        VMCodeRecord record{};
        const char* why = nullptr;
        if (!VM_ReadCodeRecord(chunk.container, bodyStart, chunk.bodyLength, static_cast<uint32_t>(i),
                               chunk.currentFormat, &record, &why))
            continue;
        const uint8_t* const block = chunk.container + record.block;
        const int64_t offset = address - block;
        if (offset < 0 || offset >= static_cast<int64_t>(record.length)) continue;
        // The first block holding the address settles the answer; entries that share the block
        // would only repeat the walk.
        return IsBoundary(block, record.length, offset);
    }
    return false;
}

void VM_AddBreakpoint(uint8_t* address) {
    if (!VM_IsInstructionAddress(address)) return;
    // The whole table is searched for a duplicate before a slot is taken, as a removal can leave a
    // gap ahead of the existing entry. A second entry made while armed would save the break word
    // as the code's own.
    for (int32_t i = 0; i < kUsableBreakpoints; ++i)
        if (BreakpointTable[i].address == address) return;
    for (int32_t i = 0; i < kUsableBreakpoints; ++i) {
        if (BreakpointTable[i].address != nullptr) continue;
        BreakpointTable[i].address = address;
        BreakpointTable[i].savedWord = VM_ReadWord(address);
        return;
    }
}

void VM_RemoveBreakpoint(uint8_t* address) {
    // Free entries hold a null address, so null would match one of them and then be read through.
    if (address == nullptr) return;
    for (int32_t i = 0; i < kUsableBreakpoints; ++i) {
        if (BreakpointTable[i].address != address) continue;
        // Removed while armed: the code gets its word back now, as nothing
        // else will restore it.
        if (VM_ReadWord(address) == kVMBreakpointWord)
            std::memcpy(address, &BreakpointTable[i].savedWord, sizeof BreakpointTable[i].savedWord);
        BreakpointTable[i] = Breakpoint{};
        return;
    }
}

void VM_ClearBreakpoints() {
    for (Breakpoint& entry : BreakpointTable) entry = Breakpoint{};
}

void VM_ArmBreakpoints() {
    for (const Breakpoint& entry : BreakpointTable) {
        if (entry.address == nullptr) continue;
        g_VMBreakpointsArmed = true;
        const uint32_t word = kVMBreakpointWord;
        std::memcpy(entry.address, &word, sizeof word);
    }
}

void VM_DisarmBreakpoints() {
    for (int32_t i = kVMBreakpointSlots - 1; i >= 0; --i) {
        const Breakpoint& entry = BreakpointTable[i];
        if (entry.address != nullptr) std::memcpy(entry.address, &entry.savedWord, sizeof entry.savedWord);
    }
    g_VMBreakpointsArmed = false;
}

void VM_Init() {
    VM_ClearBreakpoints();
    VM_WithCollectList();
}

void VM_Shutdown() { VM_WithCollectListFree(); }

// --- reply writers ---

void Debug_WriteString(IBuffer* buffer, const char* text) {
    if (text == nullptr) text = "<null>";
    // The NUL is counted and sent: "abc" goes out as length 4 and four bytes.
    const size_t length = std::strlen(text) + 1;
    Debug_WriteU32(buffer, static_cast<uint32_t>(length));
    buffer->WriteBlock(text, 1, static_cast<int32_t>(length));
}

void VM_DebugWriteValue(const ScriptValue* value, IBuffer* buffer) {
    Debug_WriteU32(buffer, static_cast<uint32_t>(value->kind));
    // Kinds without a case here send the kind word alone, so the reader must expect no payload for
    // them.
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: Debug_WriteF64(buffer, value->real); break;
        case VALUE_STRING: Debug_WriteString(buffer, ScriptValue_GetText(value)); break;
        case VALUE_ARRAY:
        case VALUE_OBJECT:
            DebugReferences_Note(value);  // the tool may ask for its contents
            Debug_WriteU64(buffer, static_cast<uint64_t>(value->v64));
            break;
        case VALUE_PTR:
        case VALUE_INT64: Debug_WriteU64(buffer, static_cast<uint64_t>(value->v64)); break;
        case VALUE_INT32: Debug_WriteS32(buffer, value->v32); break;
        default: break;
    }
}

// A negative start asks for the list only if it fits whole: 50 entries are all announced, 51 give
// n = 0 and just the count. From a start of 0 or more the window is cut to the rest: with 120
// entries, start 100 gives 20 and start 120 gives 0.
int32_t VM_DebugWriteWindowHeader(IBuffer* buffer, int32_t count, int32_t* start) {
    int32_t n = 0;
    if (*start < 0) {
        *start = 0;
        n = count <= kWindowEntries ? count : 0;
    } else if (*start < count) {
        n = count - *start < kWindowEntries ? count - *start : kWindowEntries;
    }
    if (n < 0) n = 0;
    Debug_WriteU32(buffer, static_cast<uint32_t>(count));
    Debug_WriteU32(buffer, static_cast<uint32_t>(n));
    return n;
}
