#pragma once
// Inside the interpreter: the instruction handlers of the dispatch table
// (VM_Exec.cpp) and the frame operations they share.
//
// A handler gets the instruction word, the stack pointer, the first operand
// word and the frame; the frame's pc already points past the instruction and
// its operand. It returns the new stack pointer. On failure it reports through
// VM_Fail (VM_Stack.h) and returns a stack pointer that stands on an item
// boundary, so the run's unwinding can release what lies above it.

#include <cstdint>

#include "Files/Code/VM_Stack.h"

class CCode;
class CScript;

// --- push, pop, dup (VM_PushPop.cpp) ---
uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoPushShort(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);  // also "break"

// --- arithmetic (VM_Arith.cpp) and comparison (VM_Compare.cpp) ---
uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);

// --- bitwise, shift and unary (VM_Bitwise.cpp), conversion (VM_Convert.cpp) ---
uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);

// --- branches, calls, with-statements (VM_Call.cpp) ---
uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);

// Calls built-in `id` (which exists) with the argc values at sp (the caller
// has checked them and spent the call's step); its result takes their place.
uint8_t* VM_CallBuiltin(VMFrame* f, uint8_t* sp, int32_t id, int32_t argc);

// Enters a script's bytecode in the same run: a call record below the argc
// arguments at sp, the frame switched to the script. Returns the record's
// position (the new stack pointer).
uint8_t* VM_CallScriptFrame(VMFrame* f, uint8_t* sp, CScript* script, int32_t argc, VxObjectBase* locals,
                            VxObjectBase* argumentsObject);

// --- returning (VM_Exec.cpp; entering code and leaving it: VM_Calls.h) ---
uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
uint8_t* DoExit(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f);
// Under the object model slot 0 of a call's locals holds its arguments object
// (an object value with flags 5; null for a call by id).
void VM_SetArgumentsSlot(VxObjectBase* locals, VxObjectBase* argumentsObject);
// Leaves the innermost script call with the real 0 as its result ("exit",
// the end of a script's code, unwinding); returns the result's position.
uint8_t* VM_ReturnFromFrame(VMFrame* f, uint8_t* sp);

// --- exceptions of the object runtime (VM_Exception.cpp) ---
// After an instruction left an exception pending: the catching frame unwinds
// to the call holding the try record, takes the thrown value on its stack and
// goes on at the handler; any other frame returns all its calls and ends its
// run. Returns the new stack pointer.
uint8_t* VM_DispatchException(VMFrame* f, uint8_t* sp);

// An instruction this runner cannot run yet: an execution error naming it.
void VM_NotAvailable(VMFrame* f, const char* handler, const char* what);

// --- the dispatch table ---

// Indexed by opcode & 0x1F (the opcode table of VM_Bytecode.h).
inline constexpr VMHandler kVMDispatch[kVMDispatchSlots] = {
    DoPush,          // 0x00 push, pushv
    DoPushLocal,     // 0x01 push.l
    DoPushGlobal,    // 0x02 push.g
    DoPushBuiltin,   // 0x03 push.b
    DoPushShort,     // 0x04 push.i
    DoPop,           // 0x05 pop, popv
    DoDup,           // 0x06 dup
    DoConv,          // 0x07 conv
    DoMul,           // 0x08 mul
    DoDiv,           // 0x09 div
    DoRem,           // 0x0A rem
    DoMod,           // 0x0B mod
    DoAdd,           // 0x0C add
    DoSub,           // 0x0D sub
    DoAnd,           // 0x0E and
    DoOr,            // 0x0F or
    DoXor,           // 0x10 xor
    DoNeg,           // 0x11 neg
    DoNot,           // 0x12 not
    DoShl,           // 0x13 shl
    DoShr,           // 0x14 shr
    DoSet,           // 0x15 set
    DoBranch,        // 0x16 b
    DoBranchTrue,    // 0x17 bt
    DoBranchFalse,   // 0x18 bf
    DoCall,          // 0x19 call
    DoPushEnv,       // 0x1A pushenv
    DoPopEnv,        // 0x1B popenv
    DoRet,           // 0x1C ret
    DoExit,          // 0x1D exit
    DoPopNull,       // 0x1E popz
    DoPopNull,       // 0x1F the older popz; "break" (0xFF) goes on from DoPopNull
};

// Runs the frame's code in its prepared form (VM_Threaded.cpp) from f->pc
// while it can: returns with f->pc at the end of the block, at an instruction
// the prepared form lacks, or when the run failed, breakpoints were armed or
// the block has no prepared form; the checked loop takes over from there.
uint8_t* VM_RunPrepared(VMFrame* f, uint8_t* sp);
