/*
 * Keeps the one thrown value of the runtime and makes the Error objects that are thrown. The
 * JS_Throw helpers for single kinds go through JS_ThrowError, which builds the object with
 * JS_CreateErrorObject and hands it to JS_ThrowValue; that stores it and starts the handler
 * search. The script-visible constructors share the same object builder.
 */
#include "Files/javascript/JS_Exception.h"

#include "Files/Code/Code_Arguments.h"

JSExceptionState g_JSException = {JS_UnsetValue(), false, false, nullptr, 0, -1};

void JS_ThrowValue(const ScriptValue* value) {
    JSExceptionState& s = g_JSException;
    ScriptValue copy = JS_UnsetValue();
    JS_Assign(&copy, *value);  // the value may live inside the old thrown value
    ScriptValue_Free(&s.thrown);
    s.thrown = copy;
    // Set before the search, which starts from a state that already holds the new value.
    s.active = true;
    JS_FindExceptionHandler();
}

void JS_ThrowError(JSErrorKind kind, const char* message) {
    ScriptValue text = ScriptValue_Undefined();
    ScriptValue_SetString(&text, message != nullptr ? message : "");
    ScriptValue error = ScriptValue_Undefined();
    JS_CreateErrorObject(kind, &error, 1, &text);
    // JS_ThrowValue takes its own copy, so both locals are still released here.
    JS_ThrowValue(&error);
    ScriptValue_Free(&error);
    ScriptValue_Free(&text);
}

void JS_ThrowTypeError(const char* message) { JS_ThrowError(JS_ERROR_TYPE, message); }
void JS_ThrowSyntaxError(const char* message) { JS_ThrowError(JS_ERROR_SYNTAX, message); }
void JS_ThrowRangeError(const char* message) { JS_ThrowError(JS_ERROR_RANGE, message); }
void JS_ThrowReferenceError(const char* message) { JS_ThrowError(JS_ERROR_REFERENCE, message); }

void JS_CreateErrorObject(JSErrorKind kind, ScriptValue* result, int32_t argc, ScriptValue* args) {
    const char* message = "";
    if (argc > 0 && args != nullptr) {
        // A string argument is read directly, anything else through Arg_GetString; a null text
        // becomes "".
        message = args[0].Kind() == VALUE_STRING ? JS_TextOf(&args[0]) : Arg_GetString(args, 0);
        if (message == nullptr) message = "";
    }
    VxObjectBase* error = JS_NewObject();
    JS_SetObject(result, error);
    JS_SetPrototype(error, g_JSPrototypes.error[kind]);
    error->AddStringProperty("[[Class]]", "Error", 0);
    error->AddBoolProperty("[[Extensible]]", true, 0);
    error->AddStringProperty("message", message, 0);
    // An own name beside the prototype's, so the object itself tells its kind.
    error->AddStringProperty("name", JS_ErrorKindName(kind), 0);
    JS_AttachPrototypeSlot(error, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
}

namespace {

// JSNative has no parameter for the kind, so each constructor fixes it as a template argument.
template <JSErrorKind kKind>
void Construct(ScriptValue* result, int32_t argc, ScriptValue* args) {
    JS_CreateErrorObject(kKind, result, argc, args);
}

}  // namespace

void JS_Error_Construct(ScriptValue* r, CInstance*, CInstance*, int32_t n, ScriptValue* a) { Construct<JS_ERROR_PLAIN>(r, n, a); }
void JS_EvalError_Construct(ScriptValue* r, CInstance*, CInstance*, int32_t n, ScriptValue* a) { Construct<JS_ERROR_EVAL>(r, n, a); }
void JS_RangeError_Construct(ScriptValue* r, CInstance*, CInstance*, int32_t n, ScriptValue* a) { Construct<JS_ERROR_RANGE>(r, n, a); }
void JS_ReferenceError_Construct(ScriptValue* r, CInstance*, CInstance*, int32_t n, ScriptValue* a) { Construct<JS_ERROR_REFERENCE>(r, n, a); }
void JS_SyntaxError_Construct(ScriptValue* r, CInstance*, CInstance*, int32_t n, ScriptValue* a) { Construct<JS_ERROR_SYNTAX>(r, n, a); }
void JS_TypeError_Construct(ScriptValue* r, CInstance*, CInstance*, int32_t n, ScriptValue* a) { Construct<JS_ERROR_TYPE>(r, n, a); }
void JS_URIError_Construct(ScriptValue* r, CInstance*, CInstance*, int32_t n, ScriptValue* a) { Construct<JS_ERROR_URI>(r, n, a); }

void JS_FreeTryRecords(void* head) {
    for (auto* t = static_cast<JS_TryHook*>(head); t != nullptr;) {
        // The link is read before the record is deleted; a null head frees nothing.
        JS_TryHook* previous = t->previous;
        delete t;
        t = previous;
    }
}

void JS_ResetExceptionState() {
    // The assignment below overwrites the value without releasing it, so its references are
    // dropped first.
    ScriptValue_Free(&g_JSException.thrown);
    g_JSException = JSExceptionState{JS_UnsetValue(), false, false, nullptr, 0, -1};
}

// Keeps what the thrown value refers to alive, even after a catch, until the next throw or reset
// replaces it.
void JS_MarkExceptionState(void*) { VM_MarkValue(&g_JSException.thrown); }
