// Branches, calls and with-statements of the interpreter.
//
// Sections: branches; calls of built-ins; calls of scripts; with-statements.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_With.h"
#include "Files/Code/VM_Calls.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Linux/ProcessMessagesM.h"
#include "Linux/QuitRequestM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

constexpr int32_t kLocalArgumentRoom = 16;

int32_t BranchTarget(const VMFrame* f, uint32_t word) {
    return f->currentOffset + VM_BranchWords(word) * 4;
}


// Pops the truth item of "bt" and "bf" (a bool or an int32); -1 when the run failed.
int32_t PopTruth(VMFrame* f, uint8_t** sp) {
    const uint8_t tag = VM_Tag(f, *sp);
    if (tag != kVMTagBool && tag != kVMTagInt32) {
        VM_Expect(f, *sp, kVMTagBool, "DoBranch");
        return -1;
    }
    const int32_t truth = VM_GetI32(*sp) != 0 ? 1 : 0;
    VM_Tag(f, *sp) = kVMTagNone;
    *sp += 4;
    return truth;
}

// True when the argc items from sp are all values.
bool ExpectValues(VMFrame* f, const uint8_t* sp, int32_t argc, const char* who) {
    for (int32_t i = 0; i < argc; ++i)
        if (!VM_Expect(f, sp + 16 * static_cast<int64_t>(i), kVMTagValue, who)) return false;
    return true;
}

// Releases argc values from sp.
void ReleaseValues(VMFrame* f, uint8_t* sp, int32_t argc) {
    for (int32_t i = 0; i < argc; ++i) {
        uint8_t* const p = sp + 16 * static_cast<int64_t>(i);
        if (VM_KindAt(p) != VALUE_REAL) {  // a real holds nothing to release
            ScriptValue v = VM_GetValue(p);
            ScriptValue_Free(&v);
        }
        VM_Tag(f, p) = kVMTagNone;
    }
}

// The run stops when a fatal error was reported by something it called
// (the report ends the process, or the game when another game waits for it).
bool Stopped(VMFrame* f) {
    if (g_ErrorQuitting) VM_Abort(f);
    return f->aborting;
}


}  // namespace

// --- branches ---

uint32_t g_VMPumps = 0;
int64_t g_VMBranchLoan = 0;

namespace {

int64_t s_Lent = 0;                     // the loan as made; g_VMBranchLoan is what it has left
uint32_t s_ToPump = kVMPumpEvery;       // branches to the next pump (its own included) when it was made

}  // namespace

void VM_StepsReclaim() {
    // The branches that spent part of the loan come nearer the pump; the rest goes back.
    s_ToPump -= static_cast<uint32_t>(s_Lent - g_VMBranchLoan);
    g_VMStepsLeft += g_VMBranchLoan;
    s_Lent = g_VMBranchLoan = 0;
}

bool VM_StepsSpent(VMFrame* f) {
    ++g_VMStepsLeft;  // the step is taken again with the whole budget at hand
    VM_StepsReclaim();
    return --g_VMStepsLeft >= 0 || VM_StepLimitReached(f);
}

bool VM_BranchLoanSpent(VMFrame* f) {
    ++g_VMBranchLoan;  // this branch was not lent a step: it counts as one of its own
    VM_StepsReclaim();
    if (--s_ToPump == 0) {
        s_ToPump = kVMPumpEvery;
        g_VMPumps = (g_VMPumps + 1) & 0x7FFFFFFF;
        ProcessMessages();
        // A quit signal or a lost display ends every run quietly, so the frame
        // unwinds to the entry loop and the game shuts down as a closed window does.
        if (QuitRequest_EndsRuns()) {
            VM_AbortAllRuns();
            return false;
        }
    }
    if (--g_VMStepsLeft < 0 && !VM_StepLimitReached(f)) return false;
    // The branches before the next pump, as far as the budget goes.
    const int64_t loan = std::min<int64_t>(s_ToPump - 1, std::max<int64_t>(g_VMStepsLeft, 0));
    g_VMStepsLeft -= loan;
    s_Lent = g_VMBranchLoan = loan;
    return true;
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (VM_Branching(f)) f->pc = BranchTarget(f, word);
    return sp;
}

uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (!VM_Branching(f)) return sp;
    const int32_t truth = PopTruth(f, &sp);
    if (truth == 1) f->pc = BranchTarget(f, word);
    return sp;
}

uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (!VM_Branching(f)) return sp;
    const int32_t truth = PopTruth(f, &sp);
    if (truth == 0) f->pc = BranchTarget(f, word);
    return sp;
}

// --- calls of built-ins ---

namespace {

// A native call (a built-in or an extension package's function) takes its
// arguments where they lie on the stack and leaves its result in the slot of
// the first: `wanted` arguments are passed, undefined after the `argc` pushed
// ones, and they are 8-aligned (copies when the stack's are not). `invoke`
// (args, result) makes the call.
template <typename Invoke>
uint8_t* CallNative(VMFrame* f, uint8_t* sp, int32_t argc, int32_t wanted, Invoke invoke) {
    uint8_t* slot = sp + 16 * static_cast<int64_t>(argc) - 16;
    if (argc == 0) {
        uint8_t* const reserved = VM_Reserve(f, sp, 16);
        if (reserved == nullptr) return sp;
        sp = slot = reserved;
        VM_Tag(f, slot) = kVMTagNone;
    }
    ScriptValue local[kLocalArgumentRoom];
    ScriptValue* heap = nullptr;
    ScriptValue* args = reinterpret_cast<ScriptValue*>(sp);
    if (wanted != argc || (reinterpret_cast<uintptr_t>(sp) & 7) != 0) {
        args = wanted <= kLocalArgumentRoom
                   ? local
                   : heap = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(wanted)));
        if (argc > 0) std::memcpy(static_cast<void*>(args), sp, 16 * static_cast<size_t>(argc));
        for (int32_t i = argc; i < wanted; ++i) args[i] = ScriptValue_Undefined();
    }

    ScriptValue result = ScriptValue_Real(0.0);
    // The collector walks the items from here up: a slot reserved for the result holds none yet.
    f->calloutSp = argc == 0 ? sp + 16 : sp;
    invoke(args, &result);
    f->calloutSp = nullptr;
    g_pVMCurrentFrame = f;
    if (heap != nullptr) MemoryManager_Free(heap);
    // An exception the call left pending is dispatched after this instruction, which releases the stack.

    if (argc > 0) ReleaseValues(f, sp, argc);
    VM_PutValue(f, slot, result);
    Stopped(f);
    return slot;
}

}  // namespace

uint8_t* VM_ReserveCallRecord(VMFrame* f, uint8_t* sp, int32_t argc, int32_t* shift) {
    *shift = (reinterpret_cast<uintptr_t>(sp) & 7) != 0 ? 4 : 0;
    const int64_t argumentsFromEnd = VM_FromEnd(f, sp);  // growth may move the block
    uint8_t* const record = VM_Reserve(f, sp, kVMCallRecordSize + *shift);
    if (record == nullptr) return nullptr;
    if (*shift != 0) {
        uint8_t* const arguments = record + kVMCallRecordSize;
        uint8_t* const from = VM_AtFromEnd(f, argumentsFromEnd);
        std::memmove(arguments, from, 16 * static_cast<size_t>(argc));
        for (int32_t i = 0; i < argc; ++i) VM_Tag(f, from + 16 * static_cast<int64_t>(i)) = kVMTagNone;
        for (int32_t i = 0; i < argc; ++i) VM_Tag(f, arguments + 16 * static_cast<int64_t>(i)) = kVMTagValue;
    }
    return record;
}

// A built-in reads as many arguments as it registered: a call with fewer gets
// undefined values for the rest (its argument count stays the pushed one).
uint8_t* VM_CallBuiltin(VMFrame* f, uint8_t* sp, int32_t id, int32_t argc) {
    BuiltinFunctionEntry* const entry = &g_pBuiltinFunctions[id];
    const int32_t wanted = entry->argumentCount > argc ? entry->argumentCount : argc;
    return CallNative(f, sp, argc, wanted, [&](ScriptValue* args, ScriptValue* result) {
        g_pCurrentBuiltin = entry;
        const bool profiled = g_InstanceServices.profilerActive != nullptr && Instance_ProfilerEnter(0, id);
        CallStackRecord record{g_pCallStackTop, entry->name, -1};
        g_pCallStackTop = &record;
        entry->handler(result, f->self, f->other, argc, args);
        g_pCallStackTop = record.previous;
        if (profiled) Instance_ProfilerLeave();
    });
}

namespace {

// A function of an extension package, by the id the loader resolved its name
// to (500000 + its id); an id no package holds stops the run.
uint8_t* CallExtension(VMFrame* f, uint8_t* sp, int32_t id, int32_t argc) {
    bool known = true;
    uint8_t* const slot = CallNative(f, sp, argc, argc, [&](ScriptValue* args, ScriptValue* result) {
        known = Extension_CallFunction(id - kFunctionIdExtensionBase, argc, args, result);
    });
    if (!known)
        VM_Fail(f, "DoCall :: function id %d names no extension function, in %s at 0x%08x", id, VM_FrameName(f),
                f->currentOffset);
    return slot;
}

}  // namespace

// --- calls of scripts ---

uint8_t* VM_CallScriptFrame(VMFrame* f, uint8_t* sp, CScript* script, int32_t argc, VxObjectBase* locals,
                            VxObjectBase* argumentsObject) {
    if (script == nullptr) {
        VM_FailRuntime(f, "call to non-existent script\n");
        return sp;
    }
    CCode* const code = script->GetCode();
    if (code == nullptr || code->m_pBuffer == nullptr || code->m_pBuffer->m_Length <= 0) {
        // A script without bytecode returns 0 at once.
        uint8_t* slot = sp + 16 * static_cast<int64_t>(argc) - 16;
        if (argc == 0) {
            slot = VM_Reserve(f, sp, 16);
            if (slot == nullptr) return sp;
        }
        ReleaseValues(f, sp, argc);
        VM_PutValue(f, slot, ScriptValue_Real(0.0));
        return slot;
    }
    if (g_TraceCode) TraceConsole->Output("script call = %s\n", script->m_pName != nullptr ? script->m_pName : "");
    return VM_EnterScript(f, sp, code, argc, locals, argumentsObject);
}

namespace {

// callv: the function value on top, the this-value beneath it, then the
// arguments (the first lowest). A script function runs in this run with a new
// scope object (the captured "[[Scope]]" outside it) and an arguments object;
// a native is called at once.
uint8_t* CallValue(VMFrame* f, uint8_t* sp, int32_t argc) {
    if (!ExpectValues(f, sp, argc + 2, "DoCall") || !VM_CountStep(f)) return sp;
    ScriptValue function = VM_GetValue(sp);
    VxObjectBase* object = JS_AsObject(function);
    const auto popFunction = [&] {
        ScriptValue_Free(&function);
        VM_Tag(f, sp) = kVMTagNone;
        sp += 16;
    };
    if (object == nullptr) {
        popFunction();
        if (function.Kind() == VALUE_UNSET)
            JS_ThrowReferenceError("Invalid callv target");
        else
            JS_ThrowTypeError("Invalid callv target #2");
        return sp;
    }
    bool isScript = false, isNative = false;
    CScript* script = static_cast<CScript*>(JS_OwnPointer(object, kJSNameCallScript, &isScript));
    JSNative native = isScript ? nullptr : reinterpret_cast<JSNative>(JS_OwnPointer(object, kJSNameCallCpp, &isNative));
    popFunction();
    if (!isScript && !isNative) {
        JS_ThrowTypeError("Invalid callv target #1");
        return sp;
    }
    // The this-value: an object as it is, anything else converted.
    ScriptValue thisValue = VM_GetValue(sp);
    ScriptValue converted = JS_UnsetValue();
    VxObjectBase* self = JS_AsObject(thisValue);
    if (self == nullptr) {
        if (F_JS_ToObject(&converted, &thisValue) == 0) self = converted.obj;
        if (self == nullptr) {
            char text[96];
            std::snprintf(text, sizeof text, "could not convert rvalue of kind=%d to object",
                          static_cast<int32_t>(thisValue.Kind()));
            ScriptValue_Free(&converted);
            JS_ThrowTypeError(text);
            return sp;
        }
    }
    ScriptValue_Free(&thisValue);
    VM_Tag(f, sp) = kVMTagNone;
    sp += 16;
    if (isScript) {
        VxObjectBase* scope = VM_CreateObject(g_LocalVariableCount);
        if (const VariableListEntry* captured = JS_FindMember(object, kJSNameScope))
            scope->m_pOuterScope = JS_AsObject(captured->value);
        VxObjectBase* arguments =
            JS_CreateArgumentsObject(object, argc, reinterpret_cast<const ScriptValue*>(sp), false);
        const int32_t depth = f->callDepth;
        uint8_t* const at = VM_CallScriptFrame(f, sp, script, argc, scope, arguments);
        if (f->callDepth > depth) {
            f->self = JS_AsInstance(self);
            f->localsFromCaller = 0;  // the scope object is this call's own unless a function captures it
        }
        return at;
    }
    uint8_t* const at = CallNative(f, sp, argc, argc, [&](ScriptValue* args, ScriptValue* result) {
        *result = ScriptValue_Undefined();
        native(result, JS_AsInstance(self), f->other, argc, args);
    });
    ScriptValue_Free(&converted);
    return at;
}

}  // namespace

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    const uint32_t type = VM_FirstType(word);
    if (type == eVMType_Variable) return CallValue(f, sp, static_cast<int32_t>(VM_Argument(word)));
    if (type != eVMType_Int32 || !VM_HasOperand(VM_Opcode(word))) {
        VM_Fail(f, "DoCall :: Execution Engine type error");
        return sp;
    }
    const int32_t argc = static_cast<int32_t>(VM_Argument(word));
    if (!ExpectValues(f, sp, argc, "DoCall") || !VM_CountStep(f)) return sp;

    const int32_t id = VM_GetI32(operand);
    if (id >= 0 && id < kFunctionIdScriptBase) {
        if (id >= g_BuiltinFunctionCount) {
            VM_Fail(f, "DoCall :: function id %d names no built-in function, in %s at 0x%08x", id, VM_FrameName(f),
                    f->currentOffset);
            return sp;
        }
        return VM_CallBuiltin(f, sp, id, argc);
    }
    if (id == kFunctionIdScriptExecute) {
        // script_execute(index, arguments ...): the first argument names the script.
        if (argc == 0) {
            VM_FailRuntime(f, "call to non-existent script\n");
            return sp;
        }
        ScriptValue first = VM_GetValue(sp);
        const int32_t index = Arg_GetInt32(&first, 0);
        ScriptValue_Free(&first);
        VM_Tag(f, sp) = kVMTagNone;
        sp += 16;
        if (Stopped(f)) return sp;
        return VM_CallScriptFrame(f, sp, Script_Get(index), argc - 1, nullptr, nullptr);
    }
    if (id >= kFunctionIdScriptBase && id < kFunctionIdExtensionBase)
        return VM_CallScriptFrame(f, sp, Script_Get(id - kFunctionIdScriptBase), argc, nullptr, nullptr);
    if (id >= kFunctionIdExtensionBase) return CallExtension(f, sp, id, argc);
    VM_Fail(f, "DoCall :: function id %d names no function, in %s at 0x%08x", id, VM_FrameName(f), f->currentOffset);
    return sp;
}

// --- with-statements ---

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if ((word & (1u << 23)) != 0) {
        // The environment is an object value.
        if (!VM_Expect(f, sp, kVMTagValue, "DoPushEnv")) return sp;
        const ScriptValue value = VM_GetValue(sp);
        VM_ReleaseItem(sp, kVMTagValue);
        VM_Tag(f, sp) = kVMTagNone;
        sp += 16;
        if (value.Kind() != VALUE_OBJECT || value.obj == nullptr) {
            VM_Fail(f, "FOo");
            return sp;
        }
        // The body runs once with the object as self; popenv puts self and other back.
        uint8_t* const at = VM_Reserve(f, sp, kVMEnvRecordSize);
        if (at == nullptr) return sp;
        const VMEnvRecord r{WithCollector{f->self, f->other, nullptr, nullptr}};
        std::memcpy(at, &r, sizeof r);
        VM_Tag(f, at) = kVMTagEnv;
        f->other = f->self;
        f->self = JS_AsInstance(value.obj);
        return at;
    }
    if (!VM_Expect(f, sp, kVMTagInt32, "DoPushEnv")) return sp;
    const int32_t target = VM_GetI32(sp);
    if (target == TARGET_GLOBAL || target == TARGET_LOCAL) {
        VM_Fail(f, target == TARGET_GLOBAL ? "Cannot use global in with statement"
                                           : "Cannot use local in with statement");
        return sp;
    }
    VM_Tag(f, sp) = kVMTagNone;
    sp += 4;
    uint8_t* const at = VM_Reserve(f, sp, kVMEnvRecordSize);
    if (at == nullptr) return sp;

    VMEnvRecord r;
    CInstance* self = f->self;
    CInstance* other = f->other;
    const int32_t count = VM_WithBegin(&r.with, &self, &other, target);
    if (count == 2) {
        // Two instances run in collection order, three or more from the last back.
        CInstance* const first = r.with.instances[1];
        r.with.instances[1] = self;
        self = first;
    }
    std::memcpy(at, &r, sizeof r);
    VM_Tag(f, at) = kVMTagEnv;
    if (count > 0) {
        f->self = self;
        f->other = other;
    } else {
        f->pc = BranchTarget(f, word);  // the body runs no time: on to the matching popenv
    }
    return at;
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f) {
    if (!VM_Expect(f, sp, kVMTagEnv, "DoPopEnv")) return sp;
    VMEnvRecord r = VM_GetEnvRecord(sp);
    if (!VM_IsPopEnvDrop(word)) {
        CInstance* self = f->self;
        if (VM_WithNext(&r.with, &self)) {
            f->self = self;
            std::memcpy(sp, &r, sizeof r);
            f->pc = BranchTarget(f, word);
            return sp;
        }
    }
    VM_WithEnd(&r.with, &f->self, &f->other);
    VM_Tag(f, sp) = kVMTagNone;
    return sp + kVMEnvRecordSize;
}
