// The interpreter's run: frames, the instruction loop and its dispatch table,
// returns, and the hooks the error reporter and the collector use.
//
// Sections: the dispatch table; returns; the loop; VM_ExecuteCode; hooks.

#include "Files/Code/VM_Exec.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Calls.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_Dump.h"
#include "Files/Code/VM_FastPath.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Prepared.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/javascript/JS_Exception.h"
#include "Linux/MessageBoxM.h"
#include "Linux/QuitRequestM.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

int64_t g_VMStepLimit = kVMDefaultStepLimit;
int64_t g_VMStepsLeft = 0;
VMFrame* g_pVMCurrentFrame = nullptr;

namespace {

int32_t s_Nesting = 0;

}  // namespace

uint8_t* VM_ReturnFromFrame(VMFrame* f, uint8_t* sp) {
    VM_ReleaseItems(f, sp, f->stackTop);  // what the callee left
    uint8_t* const slot = VM_PopCallRecord(f);
    VM_PutReal(f, slot, 0.0);
    return slot;
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (f->callDepth == 0) {
        f->pc = VM_FrameCodeLength(f);  // the top item is the run's result
        return sp;
    }
    // The returned item becomes a whole value in the caller's result slot.
    const uint32_t type = VM_FirstType(word);
    ScriptValue result = ScriptValue_Undefined();
    if (type <= eVMType_String) {
        const uint8_t tag = VM_TagOfType(type);
        if (!VM_Expect(f, sp, tag, "DoRet")) return sp;
        result = VM_TakeItemAsValue(f, sp, tag);
        VM_Tag(f, sp) = kVMTagNone;
        sp += VM_TagSize(tag);
    }
    VM_ReleaseItems(f, sp, f->stackTop);
    uint8_t* const slot = VM_PopCallRecord(f);
    VM_PutValue(f, slot, result);
    return slot;
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (f->callDepth == 0) {
        f->pc = VM_FrameCodeLength(f);
        return sp;
    }
    return VM_ReturnFromFrame(f, sp);
}

void VM_NotAvailable(VMFrame* f, const char* handler, const char* what) {
    VM_Fail(f, "%s :: %s needs a part of the runner that is not built yet, in %s at 0x%08x", handler, what,
            VM_FrameName(f), f->currentOffset);
}

bool VM_StepLimitReached(VMFrame* f) {
    if (g_VMStepLimit <= 0) {
        g_VMStepsLeft = INT64_MAX;
        return true;
    }
    VM_Fail(f, "Execution stopped: %s took more than %lld branches and calls in one run",
            VM_FrameName(f), static_cast<long long>(g_VMStepLimit));
    return false;
}

void VM_AbortAllRuns() {
    for (VMFrame* f = g_pVMCurrentFrame; f != nullptr; f = f->previous) VM_Abort(f);
}

void VM_NativeStackOverflow() {
    if (g_pVMCurrentFrame != nullptr) {
        VM_StackOverflow(g_pVMCurrentFrame);
    } else {
        OutputConsole->Output("Stack overflow...: <native code>\n");
        Platform_MessageBox("Stack overflow...", "<native code>");
    }
    VM_AbortAllRuns();
}

bool VM_NativeSteps(int64_t steps) {
    VMFrame* const f = g_pVMCurrentFrame;
    if (QuitRequest_EndsRuns()) {
        VM_AbortAllRuns();
        return false;
    }
    if (f == nullptr) return true;
    if (f->aborting || g_ErrorQuitting) return false;
    if (g_VMStepLimit <= 0 || steps <= 0) return true;
    VM_StepsReclaim();
    if (steps <= g_VMStepsLeft) {
        g_VMStepsLeft -= steps;
        return true;
    }
    g_VMStepsLeft = 0;
    return VM_CountStep(f);
}

namespace {

// --- the loop ---

void Run(VMFrame* f, ScriptValue* result) {
    const int32_t savedCount = g_CurrentArgumentCount;
    uint8_t* sp = f->stackTop;
    g_pVMCurrentFrame = f;
    const bool debugging = Debug_IsConnected();  // then every instruction is checked
    for (;;) {
        // The position lives here between handlers; a handler finds it in the
        // frame and may move it (branches, calls, returns, errors).
        int32_t pc = f->pc;
        const uint8_t* base = f->codeRecord->m_pBuffer;
        int32_t length = VM_FrameCodeLength(f);
        while (pc < length) {
            if (!debugging && !g_VMBreakpointsArmed) {
                // The prepared form runs as far as it can; the checked loop
                // takes the instruction it stopped at (if any) and hands back.
                f->pc = pc;
                sp = VM_RunPrepared(f, sp);
                pc = f->pc;
                base = f->codeRecord->m_pBuffer;
                length = VM_FrameCodeLength(f);
                if (pc >= length || f->aborting) break;
            }
            uint32_t word = VM_ReadWord(base + pc);
            if (debugging) word = VM_DebugCheck(f, pc, word);
            const uint8_t* const operand = base + pc + 4;
            int32_t next = pc + 4;
            if (VM_HasOperand(VM_Opcode(word))) next += VM_OperandSize(VM_FirstType(word));
            const uint32_t index = VM_Opcode(word) & 0x1F;
            if (index >= (eVMOp_Branch & 0x1F) && index <= (eVMOp_BranchFalse & 0x1F)) {
                // Branches in place: b, and bt/bf on a bool or int32 item (else the handler reports).
                const uint8_t tag = VM_Tag(f, sp);
                const bool test = index != (eVMOp_Branch & 0x1F);
                if (!test || tag == kVMTagBool || tag == kVMTagInt32) {
                    f->currentOffset = pc;
                    if (!VM_Branching(f)) break;  // the run failed at its step limit
                    bool taken = true;
                    if (test) {
                        taken = (VM_GetI32(sp) != 0) == (index == (eVMOp_BranchTrue & 0x1F));
                        sp += 4;
                    }
                    pc = taken ? pc + VM_BranchWords(word) * 4 : next;
                    continue;
                }
            }
            if (uint8_t* const fast = VM_FastForm(index, word, sp, operand, f)) {
                sp = fast;
                pc = next;
                continue;
            }
            f->currentOffset = pc;
            f->pc = next;
            sp = kVMDispatch[index](word, sp, operand, f);
            if (g_JSException.pending && !f->aborting) sp = VM_DispatchException(f, sp);
            pc = f->pc;
            base = f->codeRecord->m_pBuffer;
            length = VM_FrameCodeLength(f);
        }
        if (!f->aborting) f->pc = pc;
        if (f->callDepth == 0) break;
        sp = VM_ReturnFromFrame(f, sp);  // a script's code ended without "ret"
        if (f->aborting) f->pc = VM_FrameCodeLength(f);
    }
    g_CurrentArgumentCount = savedCount;

    const uint8_t tag = sp < f->stackTop ? VM_Tag(f, sp) : uint8_t{kVMTagNone};
    if (!f->aborting && result != nullptr && tag >= kVMTagDouble && tag <= kVMTagString) {
        const ScriptValue value = VM_TakeItemAsValue(f, sp, tag);
        VM_Tag(f, sp) = kVMTagNone;
        sp += VM_TagSize(tag);
        ScriptValue_Free(result);
        *result = value;
    }
    VM_ReleaseItems(f, sp, f->stackTop);
}

// The arguments the run copies and the block that holds them: the block
// grows past 16384 bytes when the arguments need it.
int32_t InitialStackSize(int32_t argc) {
    const int64_t needed = 16 + 16 * static_cast<int64_t>(argc) + kVMCallRecordSize + kVMStackMargin;
    return static_cast<int32_t>((needed + kVMStackInitialSize - 1) / kVMStackInitialSize * kVMStackInitialSize);
}

void Unchain(VMFrame* f) {
    if (f->previous != nullptr) f->previous->next = nullptr;
    g_pVMCurrentFrame = f->previous;
}

}  // namespace

namespace {
void MarkFrames(void*);
}  // namespace

// --- VM_ExecuteCode ---

void VM_SetArgumentsSlot(VxObjectBase* locals, VxObjectBase* argumentsObject) {
    if (locals == nullptr || locals->m_pSlots == nullptr || locals->m_SlotCount < 1) return;
    ScriptValue_Free(&locals->m_pSlots[0]);
    locals->m_pSlots[0].v64 = 0;
    locals->m_pSlots[0].obj = argumentsObject;
    locals->m_pSlots[0].flags = PROPERTY_ENUMERABLE | PROPERTY_WRITABLE;
    locals->m_pSlots[0].kind = VALUE_OBJECT;
}

bool VM_ExecuteCode_Run(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, VxObjectBase* locals,
                        int32_t argc, ScriptValue* args, int32_t flags, VxObjectBase* argumentsObject) {
    if (code == nullptr || code->m_pBuffer == nullptr || code->m_pBuffer->m_Length <= 0) return true;
    const char* name = code->m_pName != nullptr ? code->m_pName : "<unnamed code>";
    if (argc < 0 || args == nullptr) argc = 0;
    const int32_t size = InitialStackSize(argc);
    if (s_Nesting >= kVMNestingLimit || size > kVMStackLimit) {
        OutputConsole->Output("Stack overflow...: %s\n", name);
        Platform_MessageBox("Stack overflow...", name);
        return true;
    }
    if (g_TraceCode) TraceConsole->Output("script = %s\n", name);

    // Every field is set here or by the steps below (zeroing the whole frame
    // costs an empty event more than the rest of its set-up).
    VMFrame frame;
    frame.next = nullptr;
    frame.callDepth = 0;
    frame.currentOffset = 0;
    frame.calloutSp = nullptr;
    frame.aborting = false;
    frame.scriptRun = false;
    VM_StackBlockTake(&frame, size, 16 + 16 * static_cast<int64_t>(argc) + kVMCallRecordSize);

    // The arguments below 16 free bytes, the first lowest; the caller keeps owning them.
    ScriptValue* const savedArguments = g_pCurrentArguments;
    const int32_t savedCount = g_CurrentArgumentCount;
    uint8_t* const arguments = frame.stackBlock + size - 16 - 16 * static_cast<int64_t>(argc);
    if (args != nullptr) {
        if (argc > 0) std::memcpy(arguments, args, 16 * static_cast<size_t>(argc));
        g_pCurrentArguments = reinterpret_cast<ScriptValue*>(arguments);
        g_CurrentArgumentCount = argc;
    }
    // Without arguments the run keeps the current ones (a script run by Script_Call reads its own).

    // The base record: a block comes zeroed, so only its two "none" positions are written.
    frame.stackTop = arguments - kVMCallRecordSize;
    constexpr int64_t kNone = -1;
    std::memcpy(frame.stackTop + offsetof(VMCallRecord, callerStackTop), &kNone, sizeof kNone);
    std::memcpy(frame.stackTop + offsetof(VMCallRecord, callerArguments), &kNone, sizeof kNone);
    VM_Tag(&frame, frame.stackTop) = kVMTagBase;

    VM_EnterCode(&frame, code);
    VM_FrameSyncCode(&frame);

    frame.previous = g_pVMCurrentFrame;
    if (frame.previous != nullptr) frame.previous->next = &frame;
    g_pVMCurrentFrame = &frame;

    if (locals != nullptr) {
        frame.locals = locals;
        frame.localsFromCaller = 1;
        frame.scriptRun = true;
    } else {
        // None where nothing could tell it is missing (as for a script call).
        frame.locals = VM_CallNeedsLocals(code, argumentsObject, nullptr) ? VM_CreateObject(g_LocalVariableCount)
                                                                           : nullptr;
        frame.localsFromCaller = 0;
    }
    if (g_ObjectModelEnabled) VM_SetArgumentsSlot(frame.locals, argumentsObject);

    VxObjectBase* const savedScope = g_pScopeChain;
    if ((flags & 1) != 0 && self != nullptr) {
        // Mostly set already by the instance's last run: a store would dirty the
        // record's line for nothing, which a frame over many instances pays for
        // (the empty asm keeps the compiler from storing unconditionally).
        VxObjectBase* outer = g_pScopeChain;
        if (self->m_pOuterScope != outer) {
            asm("" : "+r"(outer));
            self->m_pOuterScope = outer;
        }
        g_pScopeChain = self;
    }
    frame.self = self;
    frame.other = other;

    // Under the object model the collector marks what the runs hold while any runs.
    const bool outermost = s_Nesting++ == 0;
    if (outermost) {
        VM_StepsReclaim();
        g_VMStepsLeft = g_VMStepLimit > 0 ? g_VMStepLimit : INT64_MAX;
    }
    const bool rooted = outermost && g_ObjectModelEnabled;
    if (rooted) VM_AddCollectorRoot(MarkFrames, nullptr);
    Run(&frame, result);
    if (rooted) VM_RemoveCollectorRoot(MarkFrames, nullptr);
    --s_Nesting;

    Unchain(&frame);
    g_pCurrentArguments = savedArguments;
    g_CurrentArgumentCount = savedCount;
    g_pScopeChain = savedScope;
    if (frame.localsFromCaller == 0 && frame.locals != nullptr) VxObjectBase_Free(frame.locals);
    void* tryRecords = nullptr;
    std::memcpy(&tryRecords, frame.stackTop + offsetof(VMCallRecord, tryRecord), sizeof tryRecords);
    if (tryRecords != nullptr) JS_FreeTryRecords(tryRecords);
    VM_StackBlockGive(&frame);
    return true;
}

// --- hooks ---

namespace {

bool RunningFramePosition(ErrorFramePosition* out) {
    const VMFrame* f = g_pVMCurrentFrame;
    if (f == nullptr) return false;
    *out = ErrorFramePosition{};
    const CCode* const code = f->code;
    out->codeName = code->m_pName;
    out->hasLineTable = code->m_pLineTable != nullptr;
    if (!out->hasLineTable) return true;
    static char s_lineName[256];
    const VMLineEntry* entry = VM_FindLineEntry(code->m_pLineTable, f->currentOffset);
    char* name = nullptr;
    out->line = VM_GetSourceLine(entry, code->m_pInterpreterSource, &name);
    if (name != nullptr) {
        std::strncpy(s_lineName, name, sizeof s_lineName - 1);
        s_lineName[sizeof s_lineName - 1] = '\0';
        std::free(name);
        out->lineName = s_lineName;
    }
    out->lineText = VM_GetSourceLineText(entry, code->m_pInterpreterSource);
    return true;
}

void StopFrame(VMFrame* f) { VM_Abort(f); }

void MarkInstance(CInstance* instance) { VM_MarkObject(instance); }

// Marks what the runs hold: locals (the callers' too, kept in call records)
// and every value on their stacks, for the collector of the object model.
void MarkFrames(void*) {
    for (VMFrame* f = g_pVMCurrentFrame; f != nullptr; f = f->previous) {
        VM_MarkObject(f->locals);
        // Under the object model this may be any script object.
        MarkInstance(f->self);
        MarkInstance(f->other);
        if (f->calloutSp == nullptr) continue;
        for (uint8_t* p = f->calloutSp; p < f->stackBlock + f->stackSize;) {
            const uint8_t tag = VM_Tag(f, p);
            const int32_t size = VM_TagSize(tag);
            if (size == 0 || tag == kVMTagBase) break;
            if (tag == kVMTagValue) {
                const ScriptValue v = VM_GetValue(p);
                VM_MarkValue(&v);
            } else if (tag == kVMTagCall) {
                const VMCallRecord r = VM_GetCallRecord(p);
                VM_MarkObject(r.locals);
                VM_MarkObject(r.argumentsObject);
                MarkInstance(r.self);
                MarkInstance(r.other);
                // The callee's arguments, moved down by the shift that aligned them.
                uint8_t* const arguments = p + size;
                for (int32_t i = 0; i < r.calleeArgumentCount; ++i) {
                    const ScriptValue v = VM_GetValue(arguments + 16 * static_cast<int64_t>(i));
                    VM_MarkValue(&v);
                }
                p = arguments + 16 * static_cast<int64_t>(r.calleeArgumentCount) + r.argumentShift;
                continue;
            }
            p += size;
        }
    }
}

}  // namespace

void VM_Install() {
    g_VMExecuteCode = VM_ExecuteCode_Run;
    g_RunnerServices.runningFramePosition = RunningFramePosition;
    g_RunnerServices.stopFrame = StopFrame;
}
