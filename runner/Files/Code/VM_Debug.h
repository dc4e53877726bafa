#pragma once
// What the interpreter gives a remote debugger: the breakpoint table, whose
// armed entries are written into the loaded bytecode itself; the writers that
// put values and data-structure windows into a reply buffer; and the
// interpreter's start-up and shutdown steps.
//
// Breakpoints are taken only at instruction boundaries inside the loaded
// code bodies (the CODE chunk's blocks); any other address is ignored, so
// arming never writes outside the code.
//
// Example: VM_AddBreakpoint(p) saves the word at p; VM_ArmBreakpoints()
// writes kVMBreakpointWord there; VM_DisarmBreakpoints() puts the saved word
// back. Main thread only.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class IBuffer;

constexpr int32_t kVMBreakpointSlots = 256;      // entry 255 is never filled
constexpr uint32_t kVMBreakpointWord = 0xFFFF0000u;  // "break" 0: an armed breakpoint
constexpr uint32_t kVMPauseWord = 0xFF0F0000u;       // stops before an instruction, code unchanged

struct Breakpoint {
    uint32_t savedWord = 0;
    uint8_t* address = nullptr;  // the instruction word; null: a free entry
};
extern Breakpoint BreakpointTable[kVMBreakpointSlots];

// True when `address` is the first byte of an instruction of a loaded code body.
bool VM_IsInstructionAddress(const uint8_t* address);

void VM_AddBreakpoint(uint8_t* address);
void VM_RemoveBreakpoint(uint8_t* address);
void VM_ClearBreakpoints();
void VM_ArmBreakpoints();
void VM_DisarmBreakpoints();

// "VM Init": the breakpoints cleared, the with-collect list made.
void VM_Init();
// The with-collect list freed and forgotten.
void VM_Shutdown();

// --- reply writers ---
// u32 kind word (flags included), then by kind: real and bool f64; string the
// text; array, pointer and object the u64 address; int32 s32; int64 u64.
void VM_DebugWriteValue(const ScriptValue* value, IBuffer* buffer);
// Text as u32 length (with the NUL) and the bytes; null is written as "<null>".
void Debug_WriteString(IBuffer* buffer, const char* text);
// u32 count, then the number n of entries that follow (at most 50) as u32;
// *start is moved to 0 when below it. Returns n.
int32_t VM_DebugWriteWindowHeader(IBuffer* buffer, int32_t count, int32_t* start);

// --- watches ---
// The string table of the watch expression being evaluated: ".ds" operands
// push its entries. Empty outside a watch's evaluation.
struct VMWatchStrings {
    char* const* texts = nullptr;
    uint32_t count = 0;
};
extern VMWatchStrings g_VMWatchStrings;

// --- stepping (the interpreter's debugging checks) ---
struct VMFrame;

// The step the debugger asked for and its pause request.
struct DebugStepState {
    int32_t mode = -1;              // -1 none, 0 step into, 1 step over, 2 step out
    const char* source = nullptr;   // where the step began: source text, line, call depth
    int32_t line = -1;
    int32_t depth = 0;
    uint8_t pauseRequest = 0;       // set by a step's stop, cleared by the pause loop's caller
    bool rearm = false;             // breakpoints go back in before the next instruction
    int32_t instructionCount = 0;   // instructions since the last count reset
    int64_t serviceTime = 0;        // the debugger link's last service (Timing_Time); the link writes it
};
extern DebugStepState g_DebugStep;

// Starts a step of `mode` at the frame's current instruction (its source, line and depth).
void VM_DebugBeginStep(const VMFrame* f, int32_t mode);
// Before each instruction while a debugger is connected (pc has passed the
// word at `pc`): the word to execute, kVMPauseWord when the run is to stop there.
uint32_t VM_DebugCheck(VMFrame* f, int32_t pc, uint32_t word);
// "break" 0 (a breakpoint or a pause): waits in the debugger's pause loop with
// the code's own words back in place, then has the real instruction run again
// from the same position. False without a debugger (nothing done).
bool VM_DebugBreak(VMFrame* f);
