// Calls, construction and the objects calls need. Sections: running a
// function; getters and setters; construction and instanceof; makers.

#include "Files/javascript/JS_Call.h"

#include <cstring>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Property.h"

namespace {

// How a function object runs.
struct CallHooks {
    // HooksOf stops at the first hook member it finds, so at most one of these is non-null. With
    // all three null, calling the object runs nothing.
    CScript* script = nullptr;
    JSNative native = nullptr;
    BuiltinVariableAccessor builtin = nullptr;
};

// The order matters: JS_CreateScriptFunction gives its objects a null "[[Call_Cpp]]" beside
// "[[Call_Script]]", so the script member must be tried first. Being present ends the search, even
// when the pointer stored there is null.
CallHooks HooksOf(const VxObjectBase* function) {
    CallHooks h;
    bool present = false;
    h.script = static_cast<CScript*>(JS_OwnPointer(function, kJSNameCallScript, &present));
    if (present) return h;
    h.native = reinterpret_cast<JSNative>(JS_OwnPointer(function, kJSNameCallCpp, &present));
    if (present) return h;
    h.builtin = reinterpret_cast<BuiltinVariableAccessor>(JS_OwnPointer(function, kJSNameCallCppBuiltin));
    return h;
}

// Runs a script function's code with a fresh activation object (its outer
// scope the captured "[[Scope]]") and a new arguments object.
void RunScript(VxObjectBase* thisObject, ScriptValue* result, VxObjectBase* function, CScript* script,
               int32_t argc, ScriptValue* args) {
    // Without code or an installed executor nothing runs and result keeps what the caller put
    // there, so callers set it beforehand.
    CCode* code = script != nullptr ? script->GetCode() : nullptr;
    if (code == nullptr || g_VMExecuteCode == nullptr) return;
    VxObjectBase* activation = VM_CreateObject(g_LocalVariableCount);
    // The outer scope is the locals object that was current when JS_CreateScriptFunction made the
    // function, which is how an inner function reaches the variables of the one around it.
    if (const VariableListEntry* scope = JS_FindMember(function, kJSNameScope))
        activation->m_pOuterScope = JS_AsObject(scope->value);
    VxObjectBase* arguments = JS_CreateArgumentsObject(function, argc, args, false);
    ScriptValue none = ScriptValue_Undefined();  // a run without arguments must not read its caller's
    // Leave is called only when Enter returned true, which keeps the profiler's entries paired.
    const bool profiled = Instance_ProfilerEnter(1, code->m_Index);
    g_VMExecuteCode(code, JS_AsInstance(thisObject), JS_AsInstance(thisObject), result, activation, argc,
                    argc > 0 ? args : &none, 0, arguments);
    if (profiled) Instance_ProfilerLeave();
}

// The function object in one half of an accessor pair, or null.
VxObjectBase* PairHalf(const ScriptValue* pair, int32_t half) {
    // Half 0 is the getter and half 1 the setter. Anything that is not a pair, or has too few
    // slots, gives null, so callers can treat it like a missing half.
    if (!JS_IsAccessorPair(pair) || pair->obj->m_SlotCount <= half) return nullptr;
    const ScriptValue& fn = pair->obj->m_pSlots[half];
    // SetHalf stores its functions as VALUE_ACCESSOR; a function held as a plain object value is
    // accepted too. An unset half has neither kind and gives null.
    return fn.Kind() == VALUE_ACCESSOR || fn.Kind() == VALUE_OBJECT ? fn.obj : nullptr;
}

// The number of levels entered and not yet left, shared by calls, getters and setters. It stays
// between 0 and kJSNativeDepthLimit.
int32_t s_NativeDepth = 0;
bool s_NativeOverflow = false;  // set from the overflow until the outermost level returns

// Reads the function's own "length" member only; one that is missing or not a real counts as 0,
// and the arguments object is then sized by argc alone.
double FunctionLengthOf(const VxObjectBase* function) {
    const VariableListEntry* e = JS_FindMember(function, kJSNameLength);
    return e != nullptr && e->value.Kind() == VALUE_REAL ? e->value.real : 0.0;
}

}  // namespace

// --- the depth bound ---

JSNativeLevel::JSNativeLevel() : entered_(false) {
    // While the overflow unwinds, the depth drops below the limit again; without this test, code
    // on the way out could start new calls and report the overflow again.
    if (s_NativeOverflow) return;
    // With a limit of 256, the level made at depth 255 is entered and brings the count to 256; the
    // next one finds 256 and is refused.
    if (s_NativeDepth >= kJSNativeDepthLimit) {
        // Set before the report, so a level made while reporting is refused at once and does not
        // report a second time.
        s_NativeOverflow = true;
        VM_NativeStackOverflow();
        return;
    }
    ++s_NativeDepth;
    entered_ = true;
}

// A refused level added nothing to the count, so it must take nothing off. The overflow flag
// clears only when the count is back at 0, that is, when the outermost entered level ends.
JSNativeLevel::~JSNativeLevel() {
    if (entered_) --s_NativeDepth;
    if (s_NativeDepth == 0) s_NativeOverflow = false;
}

// Makes the same two tests as the constructor but takes no level and reports nothing, so a caller
// can pick another route before committing to a call.
bool JS_NativeLevelFree() { return !s_NativeOverflow && s_NativeDepth < kJSNativeDepthLimit; }

// --- running a function ---

int32_t JS_CallFunction(VxObjectBase* thisObject, ScriptValue* result, VxObjectBase* function, int32_t argc,
                        ScriptValue* args) {
    // A null function counts as a completed call: result is untouched and a pending exception is
    // not looked at.
    if (function == nullptr) return JS_DONE;
    const JSNativeLevel level;
    // The refusal is returned as JS_THROWN directly, whether or not an exception object is
    // pending, so callers stop as they would after a throw.
    if (!level.Entered()) return JS_THROWN;
    const CallHooks h = HooksOf(function);
    // Only script and native hooks run here. An object with just "[[Call_Cpp_Builtin]]" leaves
    // result as it was; JS_CallGetter and JS_CallSetter are what run that hook.
    if (h.script != nullptr) {
        RunScript(thisObject, result, function, h.script, argc, args);
    } else if (h.native != nullptr) {
        h.native(result, JS_AsInstance(thisObject), JS_AsInstance(thisObject), argc, args);
    }
    // The flag is global, so an exception already pending before the call also yields JS_THROWN.
    return g_JSException.pending ? JS_THROWN : JS_DONE;
}

int32_t JS_CallValue(VxObjectBase* thisObject, ScriptValue* result, const ScriptValue* function, int32_t argc,
                     ScriptValue* args) {
    if (function->Kind() != VALUE_OBJECT) return JS_NOT_CONVERTED;
    return JS_CallFunction(thisObject, result, function->obj, argc, args);
}

// --- getters and setters ---

void JS_CallGetter(VxObjectBase* thisObject, ScriptValue* result, const ScriptValue* pair) {
    // A value that is not a pair leaves result alone, whereas a pair without a getter sets it to
    // undefined.
    if (!JS_IsAccessorPair(pair)) return;
    VxObjectBase* getter = PairHalf(pair, 0);
    // Done before the early return below, so a missing getter or a refused level reads as
    // undefined and not as an old value of result.
    ScriptValue_SetUndefined(result);
    const JSNativeLevel level;
    if (getter == nullptr || !level.Entered()) return;
    const CallHooks h = HooksOf(getter);
    if (h.script != nullptr)
        RunScript(thisObject, result, getter, h.script, 0, nullptr);
    else if (h.native != nullptr)
        h.native(result, JS_AsInstance(thisObject), JS_AsInstance(thisObject), 0, nullptr);
    else if (h.builtin != nullptr)
        h.builtin(JS_AsInstance(thisObject), 0, result);
}

// A value that is not a pair and a pair without a setter both end here silently: the write is
// dropped and no exception is raised.
void JS_CallSetter(VxObjectBase* thisObject, const ScriptValue* value, const ScriptValue* pair) {
    VxObjectBase* setter = PairHalf(pair, 1);
    const JSNativeLevel level;
    if (setter == nullptr || !level.Entered()) return;
    ScriptValue argument = *value;  // borrowed: the callee only reads it
    const CallHooks h = HooksOf(setter);
    if (h.script != nullptr) {
        // A setter's return value has no use, but it may own something, so it is received in a
        // local and freed.
        ScriptValue discarded = ScriptValue_Undefined();
        RunScript(thisObject, &discarded, setter, h.script, 1, &argument);
        ScriptValue_Free(&discarded);
    } else if (h.native != nullptr) {
        ScriptValue discarded = ScriptValue_Undefined();
        h.native(&discarded, JS_AsInstance(thisObject), JS_AsInstance(thisObject), 1, &argument);
        ScriptValue_Free(&discarded);
    } else if (h.builtin != nullptr) {
        // The accessor's third parameter is the value to store here, while JS_CallGetter passes
        // the place for the value read.
        h.builtin(JS_AsInstance(thisObject), 0, &argument);
    }
}

// The current scope object, g_pScopeChain, serves as "this". The return is true even if the pair
// has no getter; out is then undefined.
bool JS_AccessorGet(VxObjectBase* pair, ScriptValue* out) {
    const ScriptValue value = JS_ObjectValue(pair);
    JS_CallGetter(g_pScopeChain, out, &value);
    return true;
}

void JS_AccessorSet(VxObjectBase* pair, const ScriptValue* value) {
    const ScriptValue pairValue = JS_ObjectValue(pair);
    JS_CallSetter(g_pScopeChain, value, &pairValue);
}

// --- construction and instanceof ---

void JS_ConstructScriptFunction(ScriptValue* result, CInstance* functionInstance, CInstance*, int32_t argc,
                                ScriptValue* args) {
    VxObjectBase* function = JS_ThisObject(functionInstance);
    VxObjectBase* object = JS_NewObject();
    // The new object is the result before the constructor runs, and the constructor's own return
    // value goes to a discarded local, so result is this object whatever the constructor returns.
    JS_SetObject(result, object);
    VxObjectBase* prototype =
        function->m_pSlots != nullptr && function->m_SlotCount >= 1 ? JS_AsObject(function->m_pSlots[0]) : nullptr;
    // If slot 0 of the function holds no object, the new object gets a null "[[Prototype]]" and
    // inherits nothing.
    if (prototype != nullptr)
        JS_SetPrototype(object, prototype);
    else
        object->AddNullProperty("[[Prototype]]", 0);
    if (JS_FindMember(function, kJSNameCallScript) != nullptr) {
        ScriptValue discarded = ScriptValue_Undefined();
        // The status is not passed on; an exception thrown by the constructor stays pending in
        // g_JSException for the caller to find.
        JS_CallFunction(object, &discarded, function, argc, args);
        ScriptValue_Free(&discarded);
    }
}

// Gives 1 when the function's prototype object is on the value's chain, 0 when it is not, and 2
// when the function has no prototype object. A value that is not an object gives 0 before the
// prototype is examined.
int32_t JS_HasInstance(VxObjectBase* function, const ScriptValue* value) {
    const VxObjectBase* object = JS_AsObject(*value);
    if (object == nullptr) return 0;
    const VxObjectBase* prototype =
        function->m_pSlots != nullptr && function->m_SlotCount >= 1 ? JS_AsObject(function->m_pSlots[0]) : nullptr;
    if (prototype == nullptr) return 2;
    // The walk starts at the value's prototype, not the value itself, so a function's own
    // prototype object is not an instance of that function merely by being it.
    object = JS_GetPrototypeObject(object);
    // The depth bound ends the walk on a cyclic chain, which then counts as no match.
    for (int32_t depth = 0; object != nullptr && depth < kJSMaxChainDepth; ++depth) {
        if (object == prototype) return 1;
        object = JS_GetPrototypeObject(object);
    }
    return 0;
}

// --- makers ---

void JS_CreateScriptFunction(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1 || args == nullptr) return;
    const int32_t id = Arg_GetInt32(args, 0);
    // Script function ids start at kFunctionIdScriptBase; the difference is the script's index. An
    // id without a script leaves result untouched.
    CScript* script = Script_Get(id - kFunctionIdScriptBase);
    if (script == nullptr) return;
    CCode* code = script->GetCode();
    VxObjectBase* function = JS_NewObject();
    JS_SetObject(result, function);
    JS_SetPrototype(function, g_JSPrototypes.function);
    function->AddStringProperty("[[Class]]", "Function", 0);
    function->AddBoolProperty("[[Extensible]]", true, 0);
    function->AddFunctionProperty("[[Call_Cpp]]", nullptr, 0);
    function->AddFunctionProperty("[[HasInstance]]", reinterpret_cast<void*>(&JS_HasInstance), 0);
    VMFrame* frame = g_pVMCurrentFrame;
    if (frame != nullptr && frame->locals != nullptr) {
        // The frame's locals are captured by reference: the function sees later changes to them,
        // and they must outlive the run that created them.
        function->AddObjectProperty("[[Scope]]", frame->locals, 0);
        ++frame->localsFromCaller;  // the run no longer frees the captured locals
    } else {
        function->AddNullProperty("[[Scope]]", 0);
    }
    function->AddFunctionProperty("[[FormalParameters]]", nullptr, 0);
    function->AddFunctionProperty("[[Code]]", code, 0);
    // HooksOf runs the function through this member, and JS_ConstructScriptFunction checks for it
    // before calling the constructor body.
    function->AddFunctionProperty("[[Call_Script]]", script, 0);
    function->AddRealProperty("length", code != nullptr ? code->m_ArgumentCount : 0, 0);
    function->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_ConstructScriptFunction), 0);
    // Fills value slot 0, which JS_ConstructScriptFunction reads for new objects and
    // JS_HasInstance compares against.
    JS_AttachPrototypeSlot(function, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
}

namespace {

// The members every native function object starts with.
VxObjectBase* NewFunctionBase(int32_t length) {
    // No call hook is added here; the caller must add its own, or HooksOf finds nothing to run.
    VxObjectBase* function = JS_NewBareObject();
    JS_SetPrototype(function, g_JSPrototypes.function);
    function->AddStringProperty("[[Class]]", "Function", 0);
    function->AddBoolProperty("[[Extensible]]", true, 0);
    function->AddFunctionProperty("[[HasInstance]]", reinterpret_cast<void*>(&JS_HasInstance), 0);
    function->AddRealProperty("length", length, 0);
    return function;
}

// A null function leaves the slot unset, which PairHalf later reports as a missing half. The
// fields are written directly, without releasing an old value, so the pair must be freshly made.
void SetHalf(VxObjectBase* pair, int32_t half, VxObjectBase* function) {
    if (function == nullptr) return;
    pair->m_pSlots[half].obj = function;
    pair->m_pSlots[half].flags = 0;
    pair->m_pSlots[half].kind = VALUE_ACCESSOR;
}

}  // namespace

VxObjectBase* JS_CreateNativeFunction(BuiltinVariableAccessor native, int32_t length) {
    VxObjectBase* function = NewFunctionBase(length);
    function->AddFunctionProperty("[[Call_Cpp_Builtin]]", reinterpret_cast<void*>(native), 0);
    function->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_CreateObject), 0);
    return function;
}

VxObjectBase* JS_CreateNativeAccessor(BuiltinVariableAccessor getter, BuiltinVariableAccessor setter) {
    VxObjectBase* pair = JS_NewAccessorPairObject();
    if (getter != nullptr) SetHalf(pair, 0, JS_CreateNativeFunction(getter, 0));
    if (setter != nullptr) SetHalf(pair, 1, JS_CreateNativeFunction(setter, 1));
    return pair;
}

namespace {

// A shared pair with its two functions; each is looked up in the object table
// before use, so a freed one is never touched.
struct SharedAccessor {
    BuiltinVariableAccessor getter;
    BuiltinVariableAccessor setter;
    VxObjectBase* objects[3];  // the pair, its getter function, its setter function (or null)
    // Each object's position in the object table when it was made, or -1 for a missing half.
    // Registered uses it to check a pointer without reading through it.
    int32_t indices[3];
};
SharedAccessor s_Shared[kBuiltinVariableMax];
int32_t s_SharedCount = 0;

// Compares the pointer with the table entry and never dereferences it, so it may be handed a
// pointer to a freed object. Null passes, because a pair may lack a getter or setter.
bool Registered(const VxObjectBase* object, int32_t index) {
    if (object == nullptr) return true;
    const ObjectTable& t = g_ObjectTable;
    return t.items != nullptr && index >= 0 && index < t.capacity && t.items[index] == object;
}

// True when the entry's objects are still the ones it made.
bool Alive(const SharedAccessor& e) {
    // This loop must come first: the checks after it read through the pointers, which is allowed
    // only once all three are known to be in the table.
    for (int32_t i = 0; i < 3; ++i)
        if (!Registered(e.objects[i], e.indices[i])) return false;
    // A freed object's address and table index can both be taken by a new object, so being
    // registered is not enough; the kind and the two built-in hooks must match as well.
    const VxObjectBase* pair = e.objects[0];
    if (pair->m_Kind != VXOBJECT_ACCESSOR_PAIR || pair->m_SlotCount < 2) return false;
    const auto builtin = [](const VxObjectBase* fn) {
        return reinterpret_cast<BuiltinVariableAccessor>(JS_OwnPointer(fn, kJSNameCallCppBuiltin));
    };
    return (e.objects[1] == nullptr || builtin(e.objects[1]) == e.getter) &&
           (e.objects[2] == nullptr || builtin(e.objects[2]) == e.setter);
}

}  // namespace

VxObjectBase* JS_SharedNativeAccessor(BuiltinVariableAccessor getter, BuiltinVariableAccessor setter) {
    SharedAccessor* entry = nullptr;
    for (int32_t i = 0; i < s_SharedCount && entry == nullptr; ++i)
        if (s_Shared[i].getter == getter && s_Shared[i].setter == setter) entry = &s_Shared[i];
    // A dead entry is not removed: it stays selected and is overwritten below with the new pair,
    // so each getter and setter combination keeps one entry.
    if (entry != nullptr && Alive(*entry)) return entry->objects[0];
    VxObjectBase* pair = JS_CreateNativeAccessor(getter, setter);
    if (entry == nullptr && s_SharedCount < kBuiltinVariableMax) entry = &s_Shared[s_SharedCount++];
    // With the table full the pair is still valid but not remembered, so the next request for it
    // makes another.
    if (entry == nullptr) return pair;
    *entry = SharedAccessor{getter, setter, {pair, nullptr, nullptr}, {pair->m_TableIndex, -1, -1}};
    // Records the halves that exist; a missing one keeps the null and -1 set above, which Alive
    // accepts.
    for (int32_t half = 0; half < 2; ++half) {
        if (pair->m_pSlots[half].Kind() != VALUE_ACCESSOR) continue;
        entry->objects[1 + half] = pair->m_pSlots[half].obj;
        entry->indices[1 + half] = pair->m_pSlots[half].obj->m_TableIndex;
    }
    return pair;
}

VxObjectBase* JS_NewFunctionObject(JSNative handler, int32_t argumentCount, bool construct) {
    VxObjectBase* function = NewFunctionBase(argumentCount);
    function->AddFunctionProperty("[[Call_Cpp]]", reinterpret_cast<void*>(handler), 0);
    if (construct) function->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(&JS_CreateObject), 0);
    return function;
}

// Both halves always get a function object, unlike in JS_CreateNativeAccessor, where a null
// accessor leaves its half unset.
VxObjectBase* JS_NewAccessorPair(JSNative getter, JSNative setter) {
    VxObjectBase* pair = JS_NewAccessorPairObject();
    SetHalf(pair, 0, JS_NewFunctionObject(getter, 0, false));
    SetHalf(pair, 1, JS_NewFunctionObject(setter, 0, false));
    return pair;
}

VxObjectBase* JS_CreateArgumentsObject(VxObjectBase* function, int32_t argc, const ScriptValue* args, bool strict) {
    if (argc < 0 || args == nullptr) argc = 0;
    VxObjectBase* arguments = JS_NewObject();
    arguments->AddBoolProperty("[[Extensible]]", true, 0);
    arguments->AddFunctionProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_ArgumentsGetOwnProperty), 0);
    arguments->AddStringProperty("[[Class]]", "Arguments", 0);
    arguments->AddRealProperty("length", argc, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    // For a function declaring 3 parameters and called with 1 argument, "length" is 1 but the
    // store has 3 elements: element 0 is the argument, elements 1 and 2 stay undefined.
    const double declared = function != nullptr ? FunctionLengthOf(function) : 0.0;
    int32_t count = argc;
    if (declared > count) count = declared < 65536.0 ? static_cast<int32_t>(declared) : 65536;
    VxObjectBase* store = VxObjectBase_Alloc(count, VALUE_UNDEFINED);
    // The elements live in a separate store object held in value slot 1, so the slot array must
    // reach index 1 before the store is put there.
    JS_EnsureSlots(arguments, 2);
    arguments->m_pSlots[1] = JS_ObjectValue(store);
    // The values may lie on the interpreter's stack, 4-aligned: each is copied out whole.
    const auto* bytes = reinterpret_cast<const uint8_t*>(args);
    for (int32_t i = argc - 1; i >= 0; --i) {
        ScriptValue argument;
        std::memcpy(&argument, bytes + sizeof(ScriptValue) * static_cast<size_t>(i), sizeof argument);
        JS_Assign(&store->m_pSlots[i], argument);
        // Set after the assignment so that the flags the value had at the caller do not decide how
        // the element behaves. Padding elements past argc are not touched here.
        store->m_pSlots[i].flags = PROPERTY_ALL;
    }
    // RunScript passes strict as false, so script functions can reach themselves through "callee".
    if (!strict && function != nullptr) {
        const ScriptValue callee = JS_ObjectValue(function, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
        JS_DefineOwnProperty(arguments, "callee", &callee, false);
    }
    return arguments;
}
