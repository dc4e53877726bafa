// The interpreter's side of script exceptions: try records on call records,
// the handler search across nested runs, and resuming in the catching frame.

#include <cstddef>
#include <cstring>
#include <string>

#include "Files/Code/Code_Error.h"
#include "Files/Code/VM_Calls.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"

namespace {

// The record is raw bytes inside the value stack, so the one field is copied out by its offset
// instead of through a typed pointer.
void* TryField(uint8_t* record) {
    void* head;
    std::memcpy(&head, record + offsetof(VMCallRecord, tryRecord), sizeof head);
    return head;
}

void SetTryField(uint8_t* record, void* head) {
    std::memcpy(record + offsetof(VMCallRecord, tryRecord), &head, sizeof head);
}

// The text of an Error object that has no toString (before the standard
// objects exist): "<name>: <message>" as Error.prototype.toString gives it.
std::string ErrorText(const ScriptValue& thrown) {
    // A thrown value that is not an object leaves all three pointers null and ends as
    // "[[unknown]]", as does an object lacking either member.
    const VxObjectBase* error = JS_AsObject(thrown);
    const VariableListEntry* name = error != nullptr ? JS_FindMember(error, "name") : nullptr;
    const VariableListEntry* message = error != nullptr ? JS_FindMember(error, "message") : nullptr;
    if (name == nullptr || message == nullptr) return "[[unknown]]";
    return std::string(JS_TextOf(&name->value)) + ": " + JS_TextOf(&message->value);
}

}  // namespace

// Links the new hook ahead of the older ones on the innermost call record, so nested tries are
// found newest first and belong to the call that opened them.
void JS_PushTryRecord(int32_t catchOffset, int32_t finallyOffset) {
    VMFrame* f = g_pVMCurrentFrame;
    if (f == nullptr || f->stackTop == nullptr) return;
    auto* hook = new JS_TryHook{static_cast<JS_TryHook*>(TryField(f->stackTop)), catchOffset, finallyOffset};
    SetTryField(f->stackTop, hook);
}

void JS_PopTryRecord() {
    VMFrame* f = g_pVMCurrentFrame;
    if (f == nullptr || f->stackTop == nullptr) return;
    auto* hook = static_cast<JS_TryHook*>(TryField(f->stackTop));
    if (hook == nullptr) return;
    SetTryField(f->stackTop, hook->previous);
    delete hook;
}

// Searches from the innermost run outward and, inside each run, from the innermost call record
// down to the base record. The result is only noted in g_JSException; VM_DispatchException does
// the unwinding.
void JS_FindExceptionHandler() {
    JSExceptionState& s = g_JSException;
    for (VMFrame* f = g_pVMCurrentFrame; f != nullptr; f = f->previous) {
        if (f->aborting || f->stackTop == nullptr) continue;
        uint8_t* record = f->stackTop;
        for (int32_t depth = f->callDepth;; --depth) {
            if (const auto* hook = static_cast<const JS_TryHook*>(TryField(record))) {
                s.catchingFrame = f;
                s.catchDepth = depth;
                // A catch offset of -1 means there is none: catch -1 with finally 80 resumes at
                // 80, while catch 40 with finally 80 resumes at 40.
                s.catchPc = hook->catchOffset != -1 ? hook->catchOffset : hook->finallyOffset;
                s.pending = true;
                return;
            }
            // Depth 0 is the base record, whose callerStackTop is -1 and must not be followed.
            if (depth <= 0) break;
            record += VM_GetCallRecord(record).callerStackTop;
        }
    }
    // Cleared before the conversion, so that pending afterwards can only come from the conversion
    // itself.
    s.pending = false;
    s.catchingFrame = nullptr;
    ScriptValue text = JS_UnsetValue();
    const bool converted = JS_ToString(&text, &s.thrown) == JS_DONE && !s.pending;
    s.pending = false;  // a toString that threw in turn found no handler either
    VM_RuntimeError("Unable to find a handler for exception %s", converted ? JS_TextOf(&text) : ErrorText(s.thrown).c_str());
    ScriptValue_Free(&text);
}

// Run calls this after a handler while an exception is pending. A run that does not catch drops
// its calls and ends with pending still set, so the run that started it dispatches in turn.
uint8_t* VM_DispatchException(VMFrame* f, uint8_t* sp) {
    JSExceptionState& s = g_JSException;
    if (f != s.catchingFrame) {
        while (f->callDepth > 0) sp = VM_ReturnFromFrame(f, sp);
        VM_ReleaseItems(f, sp, f->stackTop);
        f->pc = VM_FrameCodeLength(f);
        return f->stackTop;
    }
    while (f->callDepth > s.catchDepth) sp = VM_ReturnFromFrame(f, sp);
    VM_ReleaseItems(f, sp, f->stackTop);
    // Room for one whole 16-byte value, the thrown one, directly below the catching call's record.
    sp = f->stackTop - 16;
    ScriptValue copy = JS_UnsetValue();
    JS_Assign(&copy, s.thrown);
    VM_PutValue(f, sp, copy);
    s.pending = false;
    // With 40 bytes of code, 36 passes, while 38 (not a multiple of 4) and 40 (past the end) fail.
    if (s.catchPc >= 0 && (s.catchPc % 4 != 0 || s.catchPc >= VM_FrameCodeLength(f))) {
        // The offsets come from the code's own arguments: one outside its instructions ends the run.
        VM_Fail(f, "try offset %d lies outside the %d bytes of %s", s.catchPc, VM_FrameCodeLength(f),
                VM_FrameName(f));
        return sp;
    }
    // A negative offset leaves pc as the unwinding left it.
    if (s.catchPc >= 0) f->pc = s.catchPc;
    return sp;
}
