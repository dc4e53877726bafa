#pragma once
// The prepared form of a block of instructions: each instruction decoded once
// into an op (its handler, operands, local slots, constants and branch
// targets resolved), and the common sequences compilers emit fused into one
// op. The interpreter's threaded loop (VM_Threaded.cpp) runs it; the words in
// the container stay the truth for everything else (the code dump, the
// debugger, the checked loop of VM_Exec.cpp).
//
// Ops are numbered in instruction order; op `count` is the end of the block.
// `indexOf` maps a word position (offset / 4) to the op of the instruction
// starting there, or -1 inside an instruction. A fused op stands at the first
// instruction of its sequence and keeps that instruction's own form in
// `plain`: the run takes the plain form whenever the operands are not the ones
// the fused form assumes, so each instruction of the sequence still runs (and
// fails, with its own offset) as it would alone. Branches into the middle of a
// sequence land on that instruction's own op.
//
// Example, `push.l.v $i$; push.e 1; add.i.v; pop.v.v $i$` (ops 4-7):
//   op 4  kind LocalConstArith, plain PushLocal, slotA i, constant 1, slotC i, store 7, next 8
//   op 5  kind PushInt ...   op 6  kind Arith ...   op 7  kind PopLocal ...
//
// A block is prepared on its first run in the threaded loop and the form is
// kept with the block's record (VMBuffer) until the record goes. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Code/Code_Main.h"

struct VMPrepared;

enum VMOpKind : uint8_t {
    // --- one instruction ---
    kVMOpGeneric,     // the fast forms of VM_FastPath.h, else the instruction's handler
    kVMOpPushLocal,   // push.l.v of slotA
    kVMOpPushInt,     // push.e, push.i, push of an int32 constant: an int32 item
    kVMOpPushDouble,  // push.d: a double item
    kVMOpPushArgument,  // push.v of argument0-15 (slotA: its variable id)
    kVMOpElement,     // push.v or pop.v of an element of local array slotC (the fast forms of VM_FastPath.h)
    kVMOpPopLocal,    // pop.v.(v|d|i) into local slotC (no index)
    kVMOpArith,       // add, sub, mul, div, mod in their typed form
    kVMOpCompare,     // set of kinds 1-6
    kVMOpBranch,      // b to op `jump`
    kVMOpBranchTrue,  // bt
    kVMOpBranchFalse, // bf
    kVMOpCallScript,  // call.i of a script by id (integer: the script's index)
    kVMOpCallBuiltin, // call.i of a built-in (integer: its id)
    kVMOpDiscard,     // popz.v
    kVMOpReturn,      // ret.v
    kVMOpEnd,         // the end of the block
    kVMOpPushSelf,    // push.v of self's instance variable slot slotA (no index)
    kVMOpPopSelf,     // pop.v.(v|d|i) into self's instance variable slot slotC (no index)
    kVMOpExit,        // exit
    // --- fused sequences ---
    // A and B: a push of a local (push.l.v) or of an argument (push.v argumentN), by sourceA and sourceB.
    // Arithmetic gives a real, which the op pushes (op `next` goes on); or, the ...ToLocal
    // kinds, stores into local slotC (the pop at op `store` does it when the slot cannot take
    // the real as it is); or, the ...ToReturn kinds, returns by the ret.v at op `next`.
    kVMOpLocalLocalArith,  // push A; push B; arith.v.v
    kVMOpLocalConstArith,  // push A; push constant; arith.(i|d).v
    kVMOpConstArith,       // push constant; arith.(i|d).v, on a real value
    kVMOpLocalLocalArithToLocal,
    kVMOpLocalConstArithToLocal,
    kVMOpConstArithToLocal,
    kVMOpValueArithToLocal,  // arith.v.v of two real values; pop.v.v
    kVMOpLocalLocalArithToReturn,
    kVMOpLocalConstArithToReturn,
    kVMOpConstArithToReturn,
    kVMOpValueArithToReturn,  // arith.v.v of two real values; ret.v
    kVMOpValueArith,          // arith.v.v of two real values, its real onto the stack
    kVMOpLocalConstBranch, // push A; push constant; set.(i|d).v; bt or bf
    kVMOpLocalLocalBranch, // push A; push B; set.v.v; bt or bf
    kVMOpLocalToInt32,     // push A; conv.v.i: an int32 item (an index, most often)
    kVMOpSourceReturn,     // push A; ret.v (`next`: the ret's op)
    // Elements of local array slotC at index A, or A arith constant (converted as conv.v.i does):
    kVMOpLocalElement,          // push A; conv.v.i; push.v: the element's real onto the stack
    kVMOpLocalStoreElement,     // push A; conv.v.i; pop.v.v: the real value on the stack into the element
    kVMOpLocalConstElement,     // push A; push constant; arith.(i|d).v; conv.v.i; push.v
    kVMOpLocalConstStoreElement,  // push A; push constant; arith.(i|d).v; conv.v.i; pop.v.v
    kVMOpValueSourceBranch,     // (a real value on the stack) push A; set.v.v; bt or bf
    // A script call of one argument (call.i argc=1 at op `next`), the argument a real put
    // straight into its slot:
    kVMOpLocalConstArithCall,   // push A; push constant; arith.(i|d).v; call.i
    kVMOpSourceCall,            // push A; call.i
    // --- texts ---
    kVMOpPushText,       // push.s: text `integer` of the form's texts, as a string item
    kVMOpPushTextValue,  // push.s; conv.s.v: the same as a value
    kVMOpKindCount,
};

struct VMOp {
    uint32_t word;        // the (first) instruction's word
    int32_t offset;       // its byte offset in the block
    int32_t nextOffset;   // the offset of the instruction after it
    int32_t next;         // the op the run goes on at after this op's kind
    int32_t jump;         // a branch's (or a fused branch's) target op; a script call's: the
                          // callee's first op when the callee starts in this block, else -1
    int32_t store;        // fused: the op of the pop that stores the result, or -1
    int32_t branch;       // fused branch: the op of the bt or bf
    int32_t slotA, slotB, slotC;  // local slots (the id less the slot base); an argument's variable id
    double constant;      // a pushed constant
    int32_t integer;      // the same constant as an int32 item (push.e, push.i); a script call's
                          // script index; a fused branch's: the offset of its bt or bf
    uint8_t kind;         // VMOpKind
    uint8_t plain;        // the first instruction's own kind
    uint8_t handler;      // the first instruction's handler index (opcode & 0x1F)
    uint8_t arith;        // fused: the handler index of the arithmetic
    uint8_t jumpWhen;     // fused branch: the difference's outcomes (VM_DifferenceOutcome) it jumps at, one bit each
    uint8_t sourceA;      // fused: kVMOpPushLocal or kVMOpPushArgument, what A is
    uint8_t sourceB;      // the same for B
    // Where the threaded loop runs the op's kind: set there when it first
    // runs the form (the loop's own labels), null until then.
    mutable const void* label;
    // The ops `next` and `jump` stand for (null where there is none), set
    // with the label: the loop goes on at them without indexing the form.
    mutable const VMOp* nextOp;
    mutable const VMOp* jumpOp;
    // A script call into another block: the callee's form and first op as
    // the loop last found them (checked against the callee's start each time).
    mutable const VMPrepared* calleeForm;
    mutable int32_t calleeEntry;
};

// Made with the block's record (plain heap, as the record itself), not from
// the memory manager's blocks, which count what a game holds.
struct VMPrepared {
    const uint8_t* code = nullptr;  // the block it was made from, and its length
    int32_t length = 0;
    int32_t count = 0;              // ops, the end op not counted
    std::vector<VMOp> ops;          // count + 1
    std::vector<int32_t> indexOf;   // length / 4 + 1 entries
    // The string constants the block pushes, one record each, made with the
    // form (their texts from the plain heap too) and shared by every push:
    // texts do not change, so a push need not make one afresh.
    std::vector<ScriptString*> texts;
    mutable bool labelled = false;  // the ops' labels are set
    // Some instruction of the block may reach the running locals object
    // (locals, scope lookups, built-ins, anything not known to stay clear of
    // it). A call of a script whose block does not, and which declares no
    // locals, runs without a locals object (VM_CallScriptFrame).
    bool readsLocals = true;
};

// The prepared form of a block (made on first use, and again when the block's
// bytes moved), or null when it cannot be made (a block whose length is not a
// whole number of words, or no memory).
const VMPrepared* VM_PrepareAgain(VMBuffer* block);
inline const VMPrepared* VM_Prepare(VMBuffer* block) {
    const VMPrepared* const p = block->m_pPrepared;
    if (p != nullptr && p->code == block->m_pBuffer && p->length == block->m_Length) return p;
    return VM_PrepareAgain(block);
}
// The op of the instruction at a byte offset, or -1 (off a boundary, outside).
inline int32_t VM_PreparedIndex(const VMPrepared* p, int32_t offset) {
    // One compare for both bounds: a negative offset is a large unsigned one.
    return static_cast<uint32_t>(offset) <= static_cast<uint32_t>(p->length) && (offset & 3) == 0
               ? p->indexOf[static_cast<size_t>(offset) >> 2]
               : -1;
}
void VM_PreparedFree(VMPrepared* prepared);

// Set while the debugger's breakpoints are written into code: every run then
// takes the checked loop, which meets them at their instructions' addresses.
extern bool g_VMBreakpointsArmed;
