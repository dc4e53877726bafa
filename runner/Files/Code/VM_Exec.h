#pragma once
// The bytecode interpreter: runs a code entry's instructions out of the loaded
// container.
//
// A run (VM_ExecuteCode) owns one VMFrame: a value stack in a memory-manager
// block, the locals object of the code running now, self and other, and the
// position in the running block. Calls of bytecode scripts stay in the same
// run: each pushes a call record on the value stack and switches the frame to
// the script's code; "ret", "exit" and the end of the code pop it again. A
// built-in that runs bytecode again starts a nested run with a frame of its
// own, chained to the one that was current.
//
// The value stack grows downward. Its items keep the instruction set's sizes:
// 8 bytes for double and int64, 4 for float, int32, bool and string (a 32-bit
// handle of a string record, see VM_Stack.h), 16 for a whole ScriptValue.
// Beside the bytes the frame keeps one tag per 4-byte cell naming the item
// that starts there, so every instruction checks that the items it takes are
// of the types it declares, and a run that ends early releases exactly what
// its stack still holds: container bytes can make a run fail, never make it
// read a number as a pointer.
//
// A run's stack starts in a 16384-byte block kept from one run to the next
// (a few are kept, for runs inside runs) and cleared again at the run's end
// only as far down as the run went; a block that had to grow is a
// memory-manager block that goes at the run's end.
//
// Limits (outside input must not exhaust the process): the value stack grows
// in steps of 16384 bytes up to kVMStackLimit, runs nest up to
// kVMNestingLimit deep; past either the run ends with the "Stack overflow..."
// box. One outermost run may take at most g_VMStepLimit branches and calls
// (0: no limit), so code that loops for ever ends with an execution error.
// Main thread only.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class CCode;
class CInstance;
class VMBuffer;
struct VxObjectBase;

constexpr int32_t kVMStackInitialSize = 16384;
constexpr int32_t kVMStackGrowth = 16384;
constexpr int32_t kVMStackMargin = 1024;          // growth keeps at least this much free below the stack pointer
constexpr int32_t kVMStackCleanStep = 512;        // a kept block's stack limit goes down by steps of this
// The first step, below the run's base record: most event runs push no more
// than this, so their end clears no more of the kept block than this too.
constexpr int32_t kVMStackFirstCleanStep = 128;
// The most an instruction writes below the stack limit without asking: a
// result wider than the items it takes (a value for two int32 items), the
// thrown value a catch puts below the call record it returns to.
constexpr int32_t kVMStackSlack = 64;
constexpr int32_t kVMStackLimit = 1024 * 1024;  // largest value stack of one run
constexpr int32_t kVMNestingLimit = 96;            // runs inside runs (built-ins that run bytecode)
constexpr int64_t kVMDefaultStepLimit = int64_t{1} << 31;

// Branches and calls one outermost run may take; 0: no limit. The runner
// starts with kVMDefaultStepLimit.
extern int64_t g_VMStepLimit;

// A native loop whose count comes from script data (the object runtime's
// generic methods, text building, argument lists): spends `steps` of the
// outermost run's step budget (charge a loop's whole count once before it,
// then 0 on every pass) and looks for a quit request. False when the loop
// must stop: the budget cannot pay (the run then fails with the step-limit
// error), a quit was requested (every run ends quietly, so the shutdown
// keeps the quit's status) or the run has already ended. Outside any run
// only the quit request counts.
bool VM_NativeSteps(int64_t steps);

// Ends every active run without a report.
void VM_AbortAllRuns();
// A native recursion passed its bound: the "Stack overflow..." box naming
// the innermost run's code (or native code outside any run), then every run ends.
void VM_NativeStackOverflow();

// The state of one run. Positions inside the stack block are pointers; the
// call records keep theirs measured from the block's end, so growth (which
// moves the block) leaves them valid.
struct VMFrame {
    VMFrame* next;          // the frame of a nested run while one is active
    VMFrame* previous;      // the frame that was current when this run started
    uint8_t* stackBlock;    // the value stack's block (one of the kept blocks, or a memory-manager block)
    uint8_t* tags;          // one per 4-byte cell of the block (VMTag, VM_Stack.h)
    uintptr_t tagBias;      // tags less stackBlock / 4: the tag of the cell at p is at tagBias + p / 4
    int32_t localsFromCaller;  // nonzero: the frame does not free the locals (the caller's, or captured by a function)
    bool scriptRun;         // the run was started with its caller's locals: a script call's own scope
    VxObjectBase* locals;   // locals object of the code running now
    CInstance* self;
    CInstance* other;
    uint8_t* stackTop;      // the innermost call record (the base record at depth 0)
    VMBuffer* codeRecord;   // the running entry's instructions (its block: bytes and length)
    const CCode* code;      // the running entry
    // The running block's first byte, and the running entry's name, line
    // table and source (or null), for the debugger's pauses: calls and
    // returns change only `code` and `codeRecord`, and the debugger's checks
    // copy these from them (VM_FrameSyncCode; the interpreter itself reads
    // `code` and `codeRecord`).
    const uint8_t* codeBase;
    const char* codeName;
    VMBuffer* lineTable;
    const char* source;
    int32_t stackSize;      // bytes in the stack block
    int32_t pc;             // byte offset of the next instruction
    int32_t callDepth;      // call records above the base record
    int32_t currentOffset;  // offset of the instruction being executed
    uint8_t* calloutSp;     // the stack pointer while a built-in runs (the collector walks from it), or null
    uint8_t* stackLimit;    // the lowest a push reaches without VM_GrowStack (see VM_Stack.h)
    bool stackKept;         // the block is one of the blocks kept from run to run
    bool aborting;          // an error ended the run: unwind every call, run nothing more
};

// The frame of the innermost run, or null.
extern VMFrame* g_pVMCurrentFrame;

// Runs a code entry to completion (the interpreter hook of Code_Main.h).
// Copies the argc arguments (borrowed: the caller keeps them) onto the run's
// stack; without arguments (argc 0, args null) the run reads the current
// arguments of whoever started it (Script_Call). The top item left on the
// stack becomes *result (when given). Flags bit 0: self becomes the innermost
// scope of name lookups. Always true: failures are reported where they happen.
bool VM_ExecuteCode_Run(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, VxObjectBase* locals,
                        int32_t argc, ScriptValue* args, int32_t flags, VxObjectBase* argumentsObject);

// Installs the interpreter: g_VMExecuteCode, and the error reporter's
// running-frame position and frame stop of g_RunnerServices. (Under the
// object model each outermost run registers its frames with the collector.)
void VM_Install();
