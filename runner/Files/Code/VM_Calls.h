#pragma once
// Inside the interpreter: entering a script's code and leaving it again, in
// place on the run's stack. The call handler (VM_Call.cpp), the returns
// (VM_Exec.cpp) and the threaded loop's own call and return ops
// (VM_Threaded.cpp) all go through these, so a call and a return do the same
// whichever loop runs them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Prepared.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/javascript/JS_Exception.h"
#include "Platform/Switches.h"

// Switches the frame to a code entry's instructions, at its first one (the
// block's first byte and the entry's name, line table and source wait for VM_FrameSyncCode).
inline void VM_EnterCode(VMFrame* f, const CCode* code) {
    VMBuffer* const buffer = code->m_pBuffer;
    f->pc = code->m_CodeOffset;
    f->codeRecord = buffer;
    f->code = code;
}

// The bytes of the running block: a pc there ends the code.
inline int32_t VM_FrameCodeLength(const VMFrame* f) { return f->codeRecord->m_Length; }

// A script call makes the callee a locals object unless nothing could tell
// it is missing: the script declares no locals, no instruction of its block
// may reach them (VM_Prepared.h), no arguments object goes into them, the
// object model is off and no debugger looks on. An empty locals object and
// none read the same everywhere else (the debugger's view, the collector).
// `form`: the prepared form of the code's block when the caller has it at hand.
inline bool VM_CallNeedsLocals(const CCode* code, const VxObjectBase* argumentsObject, const VMPrepared* form) {
    if (code->m_LocalCount != 0 || argumentsObject != nullptr || g_ObjectModelEnabled || g_VMBreakpointsArmed ||
        (g_RunnerServices.debugIsConnected != nullptr && Debug_IsConnected()))
        return true;
    const VMPrepared* const prepared = form != nullptr ? form : VM_Prepare(code->m_pBuffer);
    return prepared == nullptr || prepared->readsLocals;
}

// True while script calls need nothing that tracing, the profiler, the
// object model, breakpoints or a debugger ask of them: a call then makes the
// callee a locals object only when its code may reach one (VM_CallNeedsLocals
// without the rest) and enters no profiler node. The threaded loop asks once
// and again after whatever may change the answer (a handler, a pump of the
// window's messages).
inline bool VM_QuickCalls() {
    return !g_TraceCode && !g_ObjectModelEnabled && !g_VMBreakpointsArmed && !Instance_ProfilerActive() &&
           !(g_RunnerServices.debugIsConnected != nullptr && Debug_IsConnected());
}

// Room for a call record below the argc value arguments at sp, the
// arguments moved down 4 bytes (*shift) where they do not stand 8-aligned
// (argument built-ins read them as values): the record's position (in the
// block as growth left it), or null when the stack cannot grow (the run then
// failed; nothing was moved).
uint8_t* VM_ReserveCallRecord(VMFrame* f, uint8_t* sp, int32_t argc, int32_t* shift);

// Enters the code of a script (which has bytecode) with the argc value
// arguments at sp: the call record goes directly below them, written in
// place. `locals` (or null: the call's own, when it needs one) and the
// arguments object are the callee's. Returns the record's position (the new
// stack pointer), or sp when the stack cannot grow (the run then failed).
// `form`: as for VM_CallNeedsLocals; `returnOp`: the op the caller goes on
// at in the prepared form of its block, or -1. Quick: VM_QuickCalls() holds,
// `form` is given and there are neither locals nor an arguments object.
// Roomy: the caller found room for the record below sp.
template <bool Quick = false, bool Roomy = false>
inline uint8_t* VM_EnterScript(VMFrame* f, uint8_t* sp, CCode* code, int32_t argc, VxObjectBase* locals,
                               VxObjectBase* argumentsObject, const VMPrepared* form = nullptr,
                               int32_t returnOp = -1) {
    // Most calls find their arguments 8-aligned and room below them.
    int32_t shift = 0;
    uint8_t* record = sp - kVMCallRecordSize;
    if ((reinterpret_cast<uintptr_t>(sp) & 7) != 0 || (!Roomy && !VM_HasRoom(f, sp, kVMCallRecordSize))) [[unlikely]] {
        record = VM_ReserveCallRecord(f, sp, argc, &shift);
        if (record == nullptr) return sp;
    }
    uint8_t* const arguments = record + kVMCallRecordSize;

    const bool profiled =
        !Quick && g_InstanceServices.profilerActive != nullptr && Instance_ProfilerEnter(1, code->m_Index);
    // Every field is set below (a zeroing of the whole record costs more than the call).
    VMCallRecord* const r = new (record) VMCallRecord;
    const auto* const callerArguments = reinterpret_cast<const uint8_t*>(g_pCurrentArguments);
    r->returnPc = f->pc;
    r->argumentShift = shift;
    r->callerArgumentCount = g_CurrentArgumentCount;
    r->calleeArgumentCount = argc;
    r->callerStackTop = f->stackTop - record;
    // Inside the block (null and anything outside it lie past its size from
    // its start), where the caller's arguments lie above its own record.
    if (reinterpret_cast<uintptr_t>(callerArguments) - reinterpret_cast<uintptr_t>(f->stackBlock) <
        static_cast<uintptr_t>(f->stackSize)) {
        r->callerArguments = callerArguments - record;
        r->callerArgumentPointer = nullptr;
    } else {
        r->callerArguments = -1;
        r->callerArgumentPointer = g_pCurrentArguments;
    }
    r->self = f->self;
    r->other = f->other;
    r->argumentsObject = argumentsObject;
    r->tryRecord = nullptr;
    r->code = f->code;
    r->locals = f->locals;
    r->localsFromCaller = f->localsFromCaller;
    r->profiled = profiled ? 1 : 0;
    r->returnOp = returnOp;
    VM_Tag(f, record) = kVMTagCall;

    g_pCurrentArguments = reinterpret_cast<ScriptValue*>(arguments);
    g_CurrentArgumentCount = argc;

    VM_EnterCode(f, code);
    f->stackTop = record;
    if (!Quick && locals != nullptr) {
        f->locals = locals;
        f->localsFromCaller = 1;
    } else {
        const bool needed = Quick ? code->m_LocalCount != 0 || form->readsLocals
                                  : VM_CallNeedsLocals(code, argumentsObject, form);
        f->locals = needed ? VM_CreateObject(code->m_LocalCount) : nullptr;
        f->localsFromCaller = 0;
    }
    if (!Quick && g_ObjectModelEnabled) VM_SetArgumentsSlot(f->locals, argumentsObject);
    ++f->callDepth;
    return record;
}

// Steps shared by every way out of a script call: the caller's state comes
// back from the record at the frame's stack top and the callee's locals and
// arguments are released. Returns the slot that takes the call's result: the
// last 16 bytes of the space the record and the arguments took.
inline uint8_t* VM_PopCallRecord(VMFrame* f) {
    uint8_t* const at = f->stackTop;
    // Read in place (records stand 8-aligned): no copy of the record.
    const VMCallRecord* const r = std::launder(reinterpret_cast<const VMCallRecord*>(at));
    --f->callDepth;
    // A plain call entered no profiler node and made no try record: one test passes both.
    if ((static_cast<uint32_t>(r->profiled) | reinterpret_cast<uintptr_t>(r->tryRecord)) != 0) [[unlikely]] {
        if (r->profiled != 0) Instance_ProfilerLeave();
        if (r->tryRecord != nullptr) JS_FreeTryRecords(r->tryRecord);
    }

    if (f->localsFromCaller == 0 && f->locals != nullptr) VxObjectBase_Free(f->locals);
    VxObjectBase* const callerLocals = r->locals;
    f->self = r->self;
    f->other = r->other;
    f->pc = r->returnPc;
    VMBuffer* const block = r->code->m_pBuffer;
    f->code = r->code;
    f->codeRecord = block;
    f->stackTop = at + r->callerStackTop;
    f->locals = callerLocals;
    f->localsFromCaller = r->localsFromCaller;

    const int32_t argc = r->calleeArgumentCount;
    uint8_t* const arguments = at + kVMCallRecordSize;
    uint8_t* const argumentsEnd = arguments + 16 * static_cast<int64_t>(argc);
    uint8_t* tag = &VM_Tag(f, arguments);
    // The most common calls: one real or two, nothing to release.
    if (argc == 1 && VM_KindAt(arguments) == VALUE_REAL) {
        *tag = kVMTagNone;
    } else if (argc == 2 && VM_KindAt(arguments) == VALUE_REAL && VM_KindAt(arguments + 16) == VALUE_REAL) {
        tag[0] = tag[4] = kVMTagNone;
    } else {
        for (uint8_t* p = arguments; p < argumentsEnd; p += 16, tag += 4) {
            if (VM_KindAt(p) != VALUE_REAL) {  // a real holds nothing to release
                ScriptValue v = VM_GetValue(p);
                ScriptValue_Free(&v);
            }
            *tag = kVMTagNone;
        }
    }
    VM_Tag(f, at) = kVMTagNone;
    // The caller's arguments go back after the last byte store (which may
    // alias anything), so that a loop reading them next has them at hand.
    ScriptValue* const callerArguments = r->callerArguments >= 0
                                             ? reinterpret_cast<ScriptValue*>(at + r->callerArguments)
                                             : r->callerArgumentPointer;
    const int32_t callerArgumentCount = r->callerArgumentCount;
    uint8_t* const slot = arguments + r->argumentShift + 16 * static_cast<int64_t>(argc) - 16;
    g_pCurrentArguments = callerArguments;
    g_CurrentArgumentCount = callerArgumentCount;
    return slot;
}
