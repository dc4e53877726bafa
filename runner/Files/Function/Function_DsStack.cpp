// Stack and queue built-ins, and the native stack and queue entry points.

#include <cmath>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Ds_Internal.h"

namespace {

// --- stacks ---

CDS_Stack* StackArg(const ScriptValue* args, int32_t n) { return Ds_Find(&g_DsStacks, DsArg_Id(args, n)); }

// Goes through the native entry point, so stacks made by scripts and by native code share one
// table and one range of ids.
DS_BUILTIN(F_DsStackCreate) { Ds_SetReal(result, DsStack_Create()); }

DS_BUILTIN(F_DsStackDestroy) {
    if (!DsArgs_Enough(argc, 1)) return;
    // A false return means that no stack was destroyed, which is reported as the common error.
    if (!DsTable_Destroy(&g_DsStacks, DsArg_Id(args, 0))) Ds_ReportMissing();
}

DS_BUILTIN(F_DsStackClear) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Stack* s = StackArg(args, 0)) s->Clear();
}

DS_BUILTIN(F_DsStackCopy) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Stack* s = StackArg(args, 0);
    // Without a destination the source is not looked up, so two bad ids still give one error.
    if (s == nullptr) return;
    if (CDS_Stack* source = StackArg(args, 1)) s->Copy(source);
}

DS_BUILTIN(F_DsStackSize) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Stack* s = StackArg(args, 0)) Ds_SetReal(result, s->Size());
}

DS_BUILTIN(F_DsStackEmpty) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Stack* s = StackArg(args, 0)) Ds_SetReal(result, s->Empty() ? 1.0 : 0.0);
}

// The argument checks are in DsStack_Push, so native callers and scripts get the same errors.
DS_BUILTIN(F_DsStackPush) { DsStack_Push(argc, args); }

DS_BUILTIN(F_DsStackPop) {
    if (!DsArgs_Enough(argc, 1)) return;
    // A missing stack is reported inside DsStack_Pop, which then returns null; Ds_CopyOut ignores
    // null and the result stays untouched.
    Ds_CopyOut(result, DsStack_Pop(DsArg_Id(args, 0)));
}

DS_BUILTIN(F_DsStackTop) {
    if (!DsArgs_Enough(argc, 1)) return;
    // Unlike the pop handler this looks the stack up itself, and it copies the top slot out
    // without removing it.
    if (CDS_Stack* s = StackArg(args, 0)) Ds_CopyOut(result, s->Top());
}

DS_BUILTIN(F_DsStackWrite) {
    if (!DsArgs_Enough(argc, 1)) return;
    CDS_Stack* s = StackArg(args, 0);
    if (s == nullptr) return;
    char* text = nullptr;
    s->Write(&text);
    // The block allocated by Write passes to Ds_SetText, which frees it.
    Ds_SetText(result, text);
}

DS_BUILTIN(F_DsStackRead) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Stack* s = StackArg(args, 0);
    if (s == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // A null text skips the read and keeps the present contents. DsArg_Legacy is given argc
    // because the third argument may be absent.
    if (text != nullptr) s->Read(text, DsArg_Legacy(argc, args));
}

// --- queues ---

CDS_Queue* QueueArg(const ScriptValue* args, int32_t n) { return Ds_Find(&g_DsQueues, DsArg_Id(args, n)); }

DS_BUILTIN(F_DsQueueCreate) { Ds_SetReal(result, DsTable_New(&g_DsQueues)); }

DS_BUILTIN(F_DsQueueDestroy) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (!DsTable_Destroy(&g_DsQueues, DsArg_Id(args, 0))) Ds_ReportMissing();
}

DS_BUILTIN(F_DsQueueClear) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Queue* q = QueueArg(args, 0)) q->Clear();
}

DS_BUILTIN(F_DsQueueCopy) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Queue* q = QueueArg(args, 0);
    if (q == nullptr) return;
    // The source id is rounded while the destination id is truncated. With 1.7 for both arguments,
    // queue 2 is copied into queue 1.
    if (CDS_Queue* source = Ds_Find(&g_DsQueues, DsArg_RoundedId(args, 1))) q->Copy(source);
}

DS_BUILTIN(F_DsQueueSize) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Queue* q = QueueArg(args, 0)) Ds_SetReal(result, q->Size());
}

DS_BUILTIN(F_DsQueueEmpty) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Queue* q = QueueArg(args, 0)) Ds_SetReal(result, q->Empty() ? 1.0 : 0.0);
}

// With no value after the id nothing is enqueued and nothing is reported.
DS_BUILTIN(F_DsQueueEnqueue) {
    if (!DsArgs_Enough(argc, 1)) return;
    CDS_Queue* q = QueueArg(args, 0);
    if (q == nullptr) return;
    // Values go in from left to right, so in a call with (id, a, b) a is enqueued before b.
    for (int32_t i = 1; i < argc; ++i) q->Enqueue(&args[i]);
}

// Also the working part of DsQueue_Dequeue, which calls it with null instances and one argument.
// It must therefore not come to depend on self, other or further arguments.
DS_BUILTIN(F_DsQueueDequeue) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Queue* q = QueueArg(args, 0)) Ds_CopyOut(result, q->Dequeue());
}

DS_BUILTIN(F_DsQueueHead) {
    if (!DsArgs_Enough(argc, 1)) return;
    // Head and Tail hand back a slot that is copied out, and a null slot leaves the result
    // unchanged.
    if (CDS_Queue* q = QueueArg(args, 0)) Ds_CopyOut(result, q->Head());
}

DS_BUILTIN(F_DsQueueTail) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Queue* q = QueueArg(args, 0)) Ds_CopyOut(result, q->Tail());
}

DS_BUILTIN(F_DsQueueWrite) {
    if (!DsArgs_Enough(argc, 1)) return;
    CDS_Queue* q = QueueArg(args, 0);
    if (q == nullptr) return;
    char* text = nullptr;
    q->Write(&text);
    // The text block is given up here, since Ds_SetText frees it.
    Ds_SetText(result, text);
}

DS_BUILTIN(F_DsQueueRead) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Queue* q = QueueArg(args, 0);
    if (q == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // As with stacks, a null text changes nothing in the queue.
    if (text != nullptr) q->Read(text, DsArg_Legacy(argc, args));
}

}  // namespace

int32_t DsStack_Create() { return DsTable_New(&g_DsStacks); }

// With no value after the id the common error is reported, even for a valid id.
void DsStack_Push(int32_t argc, ScriptValue* args) {
    // The checks run in the order count, stack, values, and each failure returns at once, so a bad
    // call is reported once.
    if (!DsArgs_Enough(argc, 1)) return;
    CDS_Stack* s = StackArg(args, 0);
    if (s == nullptr) return;
    if (argc < 2) {
        Ds_ReportMissing();
        return;
    }
    // The values are pushed from left to right, so the last argument ends on top: after (id, 1, 2,
    // 3) the next pop gives 3.
    for (int32_t i = 1; i < argc; ++i) s->Push(&args[i]);
}

// Null stands for a missing stack, already reported by Ds_Find, as well as for a null from Pop
// itself. A caller must test the pointer before reading through it.
ScriptValue* DsStack_Pop(int32_t id) {
    CDS_Stack* s = Ds_Find(&g_DsStacks, id);
    return s != nullptr ? s->Pop() : nullptr;
}

// Native form of ds_queue_dequeue, built by packing the id into a one-element argument list. A
// negative id or a null result returns silently, but an unused id of 0 or more still raises the
// common error in the handler and leaves the result as the caller set it.
void DsQueue_Dequeue(int32_t id, ScriptValue* result) {
    if (id < 0 || result == nullptr) return;
    // A real holds each int32 exactly, so the handler's truncation gives back the same id.
    ScriptValue arg = ScriptValue_Real(id);
    F_DsQueueDequeue(result, nullptr, nullptr, 1, &arg);
}

int32_t DsQueue_Size(int32_t id) {
    // A negative id counts as an empty queue and is not reported.
    if (id < 0) return 0;
    ScriptValue arg = ScriptValue_Real(id);
    // The handler writes no result for a missing queue, so this starting value is what makes the
    // answer 0 in that case.
    ScriptValue size = ScriptValue_Real(0.0);
    F_DsQueueSize(&size, nullptr, nullptr, 1, &arg);
    // The size comes back as a real and is rounded before the conversion to an integer.
    return size.Kind() == VALUE_REAL ? Number_TruncateToInt32(std::nearbyint(size.real)) : 0;
}

// Push and read are registered with -1 because their argument counts vary; their minimum is
// checked when they run. The other entries give a fixed count.
void Function_DsStack_Register() {
    Code_Function_Add("ds_stack_create", F_DsStackCreate, 0, false);    // () -> id
    Code_Function_Add("ds_stack_destroy", F_DsStackDestroy, 1, false);  // (id)
    Code_Function_Add("ds_stack_clear", F_DsStackClear, 1, false);      // (id)
    Code_Function_Add("ds_stack_copy", F_DsStackCopy, 2, false);        // (id, source)
    Code_Function_Add("ds_stack_size", F_DsStackSize, 1, false);        // (id) -> count
    Code_Function_Add("ds_stack_empty", F_DsStackEmpty, 1, false);      // (id) -> 1 or 0
    Code_Function_Add("ds_stack_push", F_DsStackPush, -1, false);       // (id, value, ...)
    Code_Function_Add("ds_stack_pop", F_DsStackPop, 1, false);          // (id) -> value
    Code_Function_Add("ds_stack_top", F_DsStackTop, 1, false);          // (id) -> value
    Code_Function_Add("ds_stack_write", F_DsStackWrite, 1, false);      // (id) -> text
    Code_Function_Add("ds_stack_read", F_DsStackRead, -1, false);       // (id, text [, legacy])
}

// Enqueue and read take a varying number of arguments and so carry -1, as in the stack table.
void Function_DsQueue_Register() {
    Code_Function_Add("ds_queue_create", F_DsQueueCreate, 0, false);    // () -> id
    Code_Function_Add("ds_queue_destroy", F_DsQueueDestroy, 1, false);  // (id)
    Code_Function_Add("ds_queue_clear", F_DsQueueClear, 1, false);      // (id)
    Code_Function_Add("ds_queue_copy", F_DsQueueCopy, 2, false);        // (id, source)
    Code_Function_Add("ds_queue_size", F_DsQueueSize, 1, false);        // (id) -> size
    Code_Function_Add("ds_queue_empty", F_DsQueueEmpty, 1, false);      // (id) -> 1 or 0
    Code_Function_Add("ds_queue_enqueue", F_DsQueueEnqueue, -1, false); // (id, value, ...)
    Code_Function_Add("ds_queue_dequeue", F_DsQueueDequeue, 1, false);  // (id) -> value
    Code_Function_Add("ds_queue_head", F_DsQueueHead, 1, false);        // (id) -> value
    Code_Function_Add("ds_queue_tail", F_DsQueueTail, 1, false);        // (id) -> value
    Code_Function_Add("ds_queue_write", F_DsQueueWrite, 1, false);      // (id) -> text
    Code_Function_Add("ds_queue_read", F_DsQueueRead, -1, false);       // (id, text [, legacy])
}
