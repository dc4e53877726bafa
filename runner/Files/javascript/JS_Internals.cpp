// The internal built-ins, in registration order, then the registration and
// the hooks. Every handler has the built-in signature (result, self, other,
// argc, args); self is the running code's "this".

#include "Files/javascript/JS_Internals.h"

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Iterator.h"
#include "Files/javascript/JS_Property.h"

namespace {

const ScriptValue* Arg(int32_t argc, ScriptValue* args, int32_t n) { return JS_Arg(argc, args, n); }

// "$ERROR", "ERROR", "testFailed": the text is the message as it stands, never a format.
void TestReport(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // A text that cannot be converted reports nothing, and the local is released on both paths.
    ScriptValue text = JS_UnsetValue();
    if (JS_ToString(&text, Arg(argc, args, 0)) == JS_DONE) VM_RuntimeError("%s", JS_TextOf(&text));
    ScriptValue_Free(&text);
}

// The name is a pure lookup by value kind. An unset value gives "undefined" instead of an error,
// so typeof works on a name that does not exist, and null gives "object" as the language demands.
// Kinds without a case, such as VALUE_PTR, VALUE_ITERATOR or VALUE_ACCESSOR, keep "[[unknown]]".
void TypeOf(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const ScriptValue* v = Arg(argc, args, 0);
    const char* name = "[[unknown]]";
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: name = "number"; break;
        case VALUE_STRING: name = "string"; break;
        case VALUE_UNDEFINED:
        case VALUE_UNSET: name = "undefined"; break;
        case VALUE_OBJECT: name = JS_ObjectIsCallable(v->obj) ? "function" : "object"; break;
        case VALUE_NULL: name = "object"; break;
        case VALUE_BOOL: name = "boolean"; break;
        default: break;
    }
    ScriptValue_SetString(result, name);
}

// Argument 0 is the constructor and the rest are its arguments. The native to run is a pointer the
// constructor object itself holds under kJSNameConstruct. An unset value raises a ReferenceError,
// every other refusal a TypeError, and in those cases result is not written here.
void New(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    const ScriptValue* constructor = Arg(argc, args, 0);
    if (argc > 0 && constructor->Kind() != VALUE_OBJECT) {
        if (constructor->Kind() == VALUE_UNSET)
            JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        else
            JS_ThrowTypeError("Trying to construct something which isn't an object");
        return;
    }
    // A null object pointer takes the same path as an object without a construct pointer, such as
    // an object literal: both end in the TypeError below.
    auto construct = constructor->obj != nullptr
                         ? reinterpret_cast<JSNative>(JS_OwnPointer(constructor->obj, kJSNameConstruct))
                         : nullptr;
    if (construct == nullptr) {
        JS_ThrowTypeError("Trying to construct something that isn't a function");
        return;
    }
    (void)self;
    // The constructor object goes in as self, so the native can tell which function it builds for;
    // the caller's own "this" is not passed on. The constructor is cut from the argument list: new
    // F(1, 2) arrives with argc 3 and {F, 1, 2}, and the native sees argc 2 and {1, 2}.
    construct(result, JS_AsInstance(constructor->obj), other, argc - 1, args + 1);
}

// delete of a value: the interpreter releases the argument after the call; the result is undefined.
void Delete(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) { ScriptValue_SetUndefined(result); }

// Pushes one record holding both offsets, and TryUnhook pops one, so the generated calls have to
// pair up. With fewer than two arguments no record is pushed.
void TryHook(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 2) return;
    JS_PushTryRecord(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void TryUnhook(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) { JS_PopTryRecord(); }

void Throw(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_ThrowValue(Arg(argc, args, 0));
}

// Marks the exception as dealt with. Clearing active is what makes a FinishFinally that follows
// return at once instead of looking for another handler; the thrown value itself is left in place.
void FinishCatch(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {
    g_JSException.active = false;
    g_JSException.catchingFrame = nullptr;
}

// An exception that is still active here has not been finished by a catch block, so the search for
// a handler resumes once the finally block has run, and the thrown value becomes the result.
// Without an active exception, result stays untouched and execution simply goes on.
void FinishFinally(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    if (!g_JSException.active) return;
    JS_FindExceptionHandler();
    JS_Assign(result, g_JSException.thrown);
}

// The operands come in reverse of the source order: for "a instanceof F" argument 0 is F and
// argument 1 is a. The test itself is left to the native pointer stored under "[[HasInstance]]",
// so each kind of constructor can bring its own.
void InstanceOf(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const ScriptValue* constructor = Arg(argc, args, 0);
    const ScriptValue* value = Arg(argc, args, 1);
    // The left side is checked first, so when neither operand exists the error names the left one.
    if (value->Kind() == VALUE_UNSET) return JS_ThrowReferenceError("lhs of instanceof does not exist");
    if (constructor->Kind() == VALUE_UNSET) return JS_ThrowReferenceError("rhs of instanceof does not exist");
    // The result is false from here on, so the later early returns and a hook answer of 0 need not
    // set it.
    JS_SetBool(result, false);
    if (constructor->Kind() != VALUE_OBJECT)
        return JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
    if (constructor->obj == nullptr) return;
    ScriptValue hook = JS_UnsetValue();
    JS_GetProperty(constructor->obj, &hook, "[[HasInstance]]");
    // The kind is kept apart from the pointer because a property that is no pointer and a pointer
    // that is null raise different messages, (2) and (1). Both are read out before the hook value
    // is freed.
    const bool pointer = hook.Kind() == VALUE_PTR;
    auto hasInstance = reinterpret_cast<JSHasInstanceHook>(pointer ? hook.ptr : nullptr);
    ScriptValue_Free(&hook);
    if (!pointer) return JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
    if (hasInstance == nullptr)
        return JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
    // The hook answers 0 for no, 1 for yes and 2 for a left side that is not an object, which
    // becomes a TypeError.
    const int32_t answer = hasInstance(constructor->obj, value);
    if (answer == 1) JS_SetBool(result, true);
    if (answer == 2) JS_ThrowTypeError("Left-hand side of instanceof is not an object");
}

void This(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    JS_SetObject(result, JS_ThisObject(self));
}

void GlobalScope(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    JS_SetObject(result, JS_CurrentScopeObject());
}

void NewArray(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    // A negative count or a missing argument list is treated as an empty literal, so the loop
    // below never reads args.
    if (argc < 0 || args == nullptr) argc = 0;
    JS_CreateArrayObject(result, self, other, argc, args);
    VxObjectBase* store = JS_ElementStore(result->obj);
    // The elements are written from args after creation, so the slots hold the literal's values
    // whatever JS_CreateArrayObject put there. The bound on m_SlotCount keeps the writes inside
    // the store if it has fewer slots than there are arguments.
    for (int32_t i = 0; store != nullptr && i < argc && i < store->m_SlotCount; ++i) {
        JS_Assign(&store->m_pSlots[i], args[i]);
        // The flags are replaced, not merged, so no attribute bit that came with the argument
        // survives on the element.
        store->m_pSlots[i].flags = PROPERTY_ALL;
    }
}

// The arguments alternate between name and value: {a: 1, b: 2} arrives as "a", 1, "b", 2 and the
// loop runs with i = 0 and i = 2. A last name without a value is ignored. The object is in result
// before the loop, so a name that fails to convert ends the loop and leaves the members set so
// far.
void NewObject(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* object = JS_NewObject();
    JS_SetObject(result, object);
    ScriptValue name = JS_UnsetValue();
    for (int32_t i = 0; i + 1 < argc && args != nullptr; i += 2) {
        if (JS_ToString(&name, &args[i]) != JS_DONE) break;
        // A name that belongs to a value slot is stored there; otherwise an existing member is
        // reused, and only then is a new one linked. A repeated name therefore overwrites: {a: 1,
        // a: 2} ends with a single member holding 2.
        ScriptValue* target = JS_FindSlot(object, JS_TextOf(&name));
        if (target == nullptr) {
            VariableListEntry* e = JS_FindMember(object, JS_TextOf(&name));
            if (e == nullptr) e = object->m_pMembers->Link(VariableListEntry_NewByValue(&name));
            target = &e->value;
        }
        JS_Assign(target, args[i + 1]);
        target->flags |= PROPERTY_ALL;
    }
    ScriptValue_Free(&name);
}

// Slot 0 of the pair takes the getter (argument 1) and slot 1 the setter (argument 0). A half that
// is not an object is skipped, which leaves that slot as the new pair had it and so allows an
// accessor with one half.
void NewProperty(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* pair = JS_NewAccessorPairObject();
    for (int32_t half = 0; half < 2; ++half) {
        const ScriptValue* fn = Arg(argc, args, 1 - half);  // the getter comes second
        if (fn->Kind() != VALUE_OBJECT) continue;
        // The copy brings the argument's flags and kind along, so both are set afresh: the object
        // pointer stays, and the slot counts as VALUE_ACCESSOR instead of an ordinary object.
        pair->m_pSlots[half] = *fn;
        pair->m_pSlots[half].flags = 0;
        pair->m_pSlots[half].kind = VALUE_ACCESSOR;
    }
    JS_SetObject(result, pair);
}

// Makes the iterator value that the loop hands back to ForInIteratorGetNext and
// ForInIteratorDelete. For undefined and null there is nothing to walk and the result is
// undefined: the delete call accepts that value, while the next call raises the stack-imbalance
// error on it, so the loop has to test for it first.
void ForInIterator(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const ScriptValue* value = Arg(argc, args, 0);
    if (value->Kind() == VALUE_UNDEFINED || value->Kind() == VALUE_NULL) {
        ScriptValue_SetUndefined(result);
        return;
    }
    ScriptValue object = JS_UnsetValue();
    if (F_JS_ToObject(&object, value) != 0 || object.obj == nullptr) {
        ScriptValue_Free(&object);
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    ScriptValue_Free(result);
    result->v64 = 0;
    // The iterator is in the live list from here on, and that list is a collector root, so the
    // object being walked stays marked until the iterator is freed.
    result->ptr = JS_NewPropertyIterator(object.obj, PROPERTY_ENUMERABLE, true);
    result->flags = 0;
    result->kind = VALUE_ITERATOR;
}

// The iterator an argument holds: null (after the stack-imbalance error) when it is no iterator value.
JSPropertyIterator* IteratorArgument(int32_t argc, ScriptValue* args, bool undefinedAllowed) {
    const ScriptValue* value = Arg(argc, args, 0);
    if (undefinedAllowed && value->Kind() == VALUE_UNDEFINED) return nullptr;
    if (value->Kind() != VALUE_ITERATOR) {
        VM_RuntimeError("%s",
                        "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
        return nullptr;
    }
    // The pointer is looked up in the live list before use, so a value whose iterator is already
    // freed gives null as well.
    return JS_FindLivePropertyIterator(value->ptr);
}

// An undefined result tells the loop that the names have run out; a stale iterator looks the same.
void ForInIteratorGetNext(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JSPropertyIterator* it = IteratorArgument(argc, args, false);
    ScriptValue_SetUndefined(result);
    if (it == nullptr) return;
    ScriptValue name = JS_UnsetValue();
    if (it->Next(&name)) {
        // The plain copy hands the string over to result, so name must not be freed on this
        // branch.
        ScriptValue_Free(result);
        *result = name;
    } else {
        ScriptValue_Free(&name);
    }
}

// An undefined or stale argument comes through as null, for which the free does nothing.
void ForInIteratorDelete(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_FreePropertyIterator(IteratorArgument(argc, args, true));
}

struct InternalEntry {
    const char* name;
    JSNative handler;
    int32_t argumentCount;
};

// The count goes to Code_Function_Add and does not say what a handler reads: "@@NewArray@@" and
// "@@ForInIterator@@" carry 0 and still take arguments. Adding or removing an entry also means
// changing the number in the assertion below.
const InternalEntry kInternals[] = {
    {"$ERROR", TestReport, 1},                          // $ERROR(text)
    {"ERROR", TestReport, 1},                           // ERROR(text)
    {"testFailed", TestReport, 1},                      // testFailed(text)
    {"@@typeof@@", TypeOf, 1},                          // typeof value
    {"@@new@@", New, 1},                                // new constructor(arguments ...)
    {"@@delete@@", Delete, 1},                          // delete value
    {"@@try_hook@@", TryHook, 2},                       // try: catch offset, finally offset
    {"@@try_unhook@@", TryUnhook, 0},                   // end of a try record
    {"@@throw@@", Throw, 1},                            // throw value
    {"@@finish_catch@@", FinishCatch, 0},               // end of a catch block
    {"@@finish_finally@@", FinishFinally, 0},           // end of a finally block
    {"@@script_ref@@", JS_CreateScriptFunction, 0},     // function value of a script id
    {"@@instanceof@@", InstanceOf, 2},                  // value instanceof constructor
    {"@@This@@", This, 0},                              // this
    {"@@GlobalScope@@", GlobalScope, 0},                // the current scope object
    {"@@NewArray@@", NewArray, 0},                      // [elements ...]
    {"@@NewObject@@", NewObject, 0},                    // {name: value ...}
    {"@@NewProperty@@", NewProperty, 0},                // accessor (setter, getter)
    {"@@ForInIterator@@", ForInIterator, 0},            // for (name in value)
    {"@@ForInIteratorGetNext@@", ForInIteratorGetNext, 0},  // next name or undefined
    {"@@ForInIteratorDelete@@", ForInIteratorDelete, 0},    // end of the loop
};
static_assert(sizeof kInternals / sizeof kInternals[0] == 21);

}  // namespace

// The frame's locals count as the scope only inside a call or a script run; with no frame, no
// locals or neither state, the global object answers.
VxObjectBase* JS_CurrentScopeObject() {
    const VMFrame* f = g_pVMCurrentFrame;
    // Not localsFromCaller: making a function value raises it to keep an event's locals alive.
    const bool inCall = f != nullptr && f->locals != nullptr && (f->callDepth > 0 || f->scriptRun);
    return inCall ? f->locals : g_pGlobalObject;
}

void JS_RegisterInternals() {
    for (const InternalEntry& e : kInternals) Code_Function_Add(e.name, e.handler, e.argumentCount, true);
}

// The three collector roots cover objects that may be referenced from native state alone. Without
// them a collection during a for-in loop could drop the object being walked.
void JS_Install() {
    Arg_SetObjectToNumberHook(JS_ObjectToNumber);
    Text_SetObjectHook(JS_AppendObjectText);
    g_InstanceServices.createNativeAccessor = JS_SharedNativeAccessor;
    g_InstanceServices.accessorGet = JS_AccessorGet;
    g_InstanceServices.accessorSet = JS_AccessorSet;
    VM_AddCollectorRoot(JS_MarkExceptionState, nullptr);
    VM_AddCollectorRoot(JS_MarkPropertyIterators, nullptr);
    VM_AddCollectorRoot(JS_MarkPrototypes, nullptr);
}
