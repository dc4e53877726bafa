#pragma once
// Script exceptions of the object runtime: a process-wide state the
// interpreter tests after every instruction (no host-language exceptions),
// the try records bytecode hangs on its call records, the throw functions the
// runtime uses, and the Error-family objects they throw.
//
// A throw stores the value and searches the running interpreter frames, from
// the innermost outward, for a call record with a try record; the frame
// holding it becomes the catching frame. Frames inside it end their runs
// (their natives see JS_THROWN), and the catching frame unwinds its calls
// down to the one with the try record, puts the thrown value on its stack
// and goes on at the catch (or finally) offset. Main thread only.

#include <cstdint>

#include "Files/javascript/JS_Object.h"

struct VMFrame;

// One try statement's offsets (-1: none), kept on a call record's stack of records.
struct JS_TryHook {
    JS_TryHook* previous;
    int32_t catchOffset;
    int32_t finallyOffset;
};

struct JSExceptionState {
    ScriptValue thrown = {};       // the last thrown value (holds references); unset before the first throw
    bool active = false;           // a throw happened and no catch block has finished it
    bool pending = false;          // the catching frame has not resumed yet
    VMFrame* catchingFrame = nullptr;
    int32_t catchDepth = 0;        // the catching frame's call depth that holds the try record
    int32_t catchPc = -1;          // where it resumes; -1: where its unwinding leaves it
};
extern JSExceptionState g_JSException;

// Stores the value (as "@@throw@@" does) and searches for its handler.
void JS_ThrowValue(const ScriptValue* value);
// Makes an Error object of the kind with the message and throws it.
void JS_ThrowError(JSErrorKind kind, const char* message);
void JS_ThrowTypeError(const char* message);
// The message of an error the standard objects raise without a text of their own.
constexpr const char* kJSNoMessage = "NoMessage";
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);

// Finds the handler of the thrown value (VM_Exception.cpp): sets the catching
// frame and pending, or reports the fatal "Unable to find a handler for
// exception %s" when no running call has a try record.
void JS_FindExceptionHandler();

// "@@try_hook@@" and "@@try_unhook@@": push a try record on the current call
// record of the running frame, pop (and free) its top one; nothing outside bytecode.
void JS_PushTryRecord(int32_t catchOffset, int32_t finallyOffset);
void JS_PopTryRecord();

// An Error object: message = text of args[0] ("" without), name = the kind's name.
void JS_CreateErrorObject(JSErrorKind kind, ScriptValue* result, int32_t argc, ScriptValue* args);
// The seven constructors: [[Construct]] and call of the Error function objects.
void JS_Error_Construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_EvalError_Construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_RangeError_Construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_ReferenceError_Construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc,
                                 ScriptValue* args);
void JS_SyntaxError_Construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_TypeError_Construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_URIError_Construct(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Frees a try-record stack (a call record's try field at its return).
void JS_FreeTryRecords(void* head);
// Back to the start state: the thrown value released, nothing pending (game end, tests).
void JS_ResetExceptionState();
// The thrown value for the collector's mark pass.
void JS_MarkExceptionState(void* context);
