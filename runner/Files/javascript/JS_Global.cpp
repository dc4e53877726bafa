// The set-up of the standard objects and the global object. Sections: shared
// makers; global functions; the global object and `pf`; the set-up.

#include "Files/javascript/JS_Global.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/javascript/JS_ArrayMethods.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_DateObject.h"
#include "Files/javascript/JS_ErrorObject.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Json.h"
#include "Files/javascript/JS_ObjectFunction.h"
#include "Files/javascript/JS_Property.h"
#include "Files/javascript/JS_MathObject.h"
#include "Files/javascript/JS_NumberMethods.h"
#include "Files/javascript/JS_StringMethods.h"

namespace {

// Set by JS_InitGlobalObject, which also links the object from the global object as "pf" and as
// its outer scope.
VxObjectBase* s_pBuiltins = nullptr;

// A NaN with a clear sign and every mantissa bit set, copied bit by bit so that the pattern is the
// same everywhere it is used.
double NaN() {
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The five blanks the global parsers skip (not the vertical tab).
bool IsParseBlank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Letters count on from 10 in either case, so 'z' is 35. The 99 is above the largest radix, 36, so
// the terminator and other characters end a digit loop by the same "< radix" test.
int32_t DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// The second character is read only after a '0', so an empty text is not read past its terminator.
bool HasHexPrefix(const char* p) { return p[0] == '0' && (p[1] == 'x' || p[1] == 'X'); }

// The number of argument 0 for isNaN and isFinite; false when an exception is pending.
bool NumberArgument(int32_t argc, ScriptValue* args, double* out) {
    // A value that does not become a real counts as NaN; only a thrown exception makes the caller
    // give up.
    ScriptValue n = JS_UnsetValue();
    const int32_t rc = JS_ToNumber(&n, JS_Arg(argc, args, 0));
    *out = n.Kind() == VALUE_REAL ? n.real : NaN();
    ScriptValue_Free(&n);
    return rc != JS_THROWN;
}

// The text of argument 0 for parseInt and parseFloat; false (nothing held) without
// an argument, after the TypeError when it does not convert, or with an exception pending.
bool TextArgument(int32_t argc, ScriptValue* args, const char* failure, ScriptValue* text) {
    // No exception here: the caller has already set its result to NaN, and that stands.
    if (argc < 1) return false;
    const int32_t rc = JS_ToString(text, JS_Arg(argc, args, 0));
    if (rc == JS_DONE) return true;
    ScriptValue_Free(text);
    if (rc == JS_NOT_CONVERTED) JS_ThrowTypeError(failure);
    return false;
}

}  // namespace

// --- shared makers ---

void JS_DefineMethod(VxObjectBase* object, const char* name, JSNative handler, int32_t argumentCount,
                     uint32_t flags) {
    object->AddObjectProperty(name, JS_NewFunctionObject(handler, argumentCount, false), flags);
}

void JS_SetConstructorPrototype(VxObjectBase* constructor, VxObjectBase* prototype, uint32_t flags) {
    // The slot must exist before it is written, and its old value is released before the new one
    // replaces it.
    JS_EnsureSlots(constructor, 1);
    ScriptValue_Free(&constructor->m_pSlots[0]);
    constructor->m_pSlots[0] = JS_ObjectValue(prototype, flags);
}

// g_JSPrototypes.object must be set before this is called, since the new prototype is linked to
// it.
VxObjectBase* JS_NewStandardPrototype(const char* className, const JSMethodEntry* methods, int32_t count) {
    VxObjectBase* prototype = JS_NewObject();
    prototype->AddStringProperty("[[Class]]", className, 0);
    JS_SetPrototype(prototype, g_JSPrototypes.object);
    prototype->AddBoolProperty("[[Extensible]]", true, 0);
    for (int32_t i = 0; i < count; ++i)
        JS_DefineMethod(prototype, methods[i].name, methods[i].handler, methods[i].length, kJSMethodFlags);
    return prototype;
}

void JS_PublishConstructor(VxObjectBase* constructor, VxObjectBase* prototype, uint32_t slotFlags,
                           const char* globalName) {
    // Constructor and prototype refer to each other: the prototype by a named property, the
    // constructor by its value slot 0.
    prototype->AddObjectProperty("constructor", constructor, 0);
    JS_SetConstructorPrototype(constructor, prototype, slotFlags);
    g_pGlobalObject->AddObjectProperty(globalName, constructor, 0);
}

VxObjectBase* JS_BuiltinsObject() { return s_pBuiltins; }

void JS_Unimplemented(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {
    JS_ThrowReferenceError("unimplemented function");
}

void JS_NoOp(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

void JS_ReturnUndefined(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ScriptValue_SetUndefined(result);
}

// --- global functions ---

void JS_isNaN(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double d = 0;
    // With an exception pending the result is left untouched.
    if (!NumberArgument(argc, args, &d)) return;
    JS_SetBool(result, std::isnan(d));
}

void JS_isFinite(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double d = 0;
    if (!NumberArgument(argc, args, &d)) return;
    JS_SetBool(result, !JS_IsNonFinite(d));
}

void JS_parseInt(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // NaN is set first, so every early return and every text without a digit leaves it in place.
    ScriptValue_SetReal(result, NaN());
    ScriptValue text = JS_UnsetValue();
    if (!TextArgument(argc, args, "parseInt expects a string as the first argument", &text)) return;
    const char* p = JS_TextOf(&text);
    while (IsParseBlank(*p)) ++p;
    int32_t sign = 1;
    // The first test only records a minus; the second steps over either sign. The prefix test
    // below therefore also works for "-0x1F".
    if (*p == '-') sign = -1;
    if (*p == '-' || *p == '+') ++p;
    // 0 stands for no radix given, and an explicit 0 is treated the same way.
    int32_t radix = 0;
    if (argc > 1) {
        ScriptValue r = JS_UnsetValue();
        const int32_t radixRc = JS_ToInt32(&r, &args[1]);
        radix = r.Kind() == VALUE_REAL ? static_cast<int32_t>(r.real) : 0;
        ScriptValue_Free(&r);
        if (radixRc == JS_THROWN) {
            // The converted text is still held at this point, so this return has to release it as
            // well.
            ScriptValue_Free(&text);
            return;
        }
    }
    bool valid = true;
    if (radix != 0) {
        // A radix such as 1 or 37 skips the digit loop and leaves NaN. With an explicit 16 the
        // "0x" prefix is optional.
        valid = radix >= 2 && radix <= 36;
        if (radix == 16 && HasHexPrefix(p)) p += 2;
    } else {
        radix = 10;
        // Only the hex prefix changes the default: "0x1F" is read as 1 * 16 + 15 = 31, while "010"
        // stays decimal and gives 10.
        if (HasHexPrefix(p)) {
            radix = 16;
            p += 2;
        }
    }
    // At least one digit is needed, so "0x" alone stays NaN. Reading stops at the first character
    // that is no digit of the radix: "12px" gives 12, because 'p' counts as 25.
    if (valid && DigitValue(*p) < radix) {
        uint32_t value = 0;  // the 32-bit accumulator wraps
        for (; DigitValue(*p) < radix; ++p) value = value * static_cast<uint32_t>(radix) + DigitValue(*p);
        // The sign is applied to the double, so "-12" gives -12 and "-0" gives negative zero.
        ScriptValue_SetReal(result, sign * static_cast<double>(static_cast<int32_t>(value)));
    }
    ScriptValue_Free(&text);
}

void JS_parseFloat(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    ScriptValue_SetReal(result, NaN());
    ScriptValue text = JS_UnsetValue();
    if (!TextArgument(argc, args, "parseFloat expects a string as the first argument", &text)) return;
    const char* p = JS_TextOf(&text);
    while (IsParseBlank(*p)) ++p;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an older ERANGE would be
    // mistaken for this call's.
    errno = 0;
    const double d = std::strtod(p, &end);
    // "1e999" overflows to infinity with ERANGE and stays NaN. A value too small to represent may
    // also set ERANGE but is not infinite, so strtod's result is kept.
    const bool overflow = errno == ERANGE && std::isinf(d);
    // end equals p when nothing was parsed; trailing text is ignored, so "3.5kg" gives 3.5.
    if (end != p && !overflow) ScriptValue_SetReal(result, d);
    ScriptValue_Free(&text);
}

// --- the global object and `pf` ---

void JS_InitGlobalObject() {
    VxObjectBase* global = g_pGlobalObject;
    const ScriptValue undefined = ScriptValue_Undefined();
    const ScriptValue nan = ScriptValue_Real(NaN());
    const ScriptValue infinity = ScriptValue_Real(HUGE_VAL);
    // Flags 0 make these three neither writable, enumerable nor configurable.
    global->AddValueProperty("undefined", &undefined, 0);
    global->AddValueProperty("NaN", &nan, 0);
    global->AddValueProperty("Infinity", &infinity, 0);
    JS_DefineMethod(global, "isNaN", JS_isNaN, 0, kJSMethodFlags);
    JS_DefineMethod(global, "isFinite", JS_isFinite, 0, kJSMethodFlags);
    JS_DefineMethod(global, "parseInt", JS_parseInt, 0, kJSMethodFlags);
    JS_DefineMethod(global, "parseFloat", JS_parseFloat, 0, kJSMethodFlags);
    // The names exist, so looking them up works; calling one raises the ReferenceError of
    // JS_Unimplemented.
    for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"})
        JS_DefineMethod(global, name, JS_Unimplemented, 0, kJSMethodFlags);

    // Written before the Object prototype exists: the chain ends at the global object.
    JS_SetPrototype(global, nullptr);
    global->AddStringProperty("[[Class]]", "Object", 0);
    global->AddBoolProperty("[[Extensible]]", true, 0);
    // The hooks are stored as raw function pointers, not as function objects a script could call.
    global->AddFunctionProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyDefault), 0);
    global->AddFunctionProperty("[[Delete]]", reinterpret_cast<void*>(&JS_DeleteDefault), 0);
    global->AddFunctionProperty("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnPropertyDefault), 0);

    VxObjectBase* pf = JS_NewObject();
    s_pBuiltins = pf;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        const BuiltinFunctionEntry& e = g_pBuiltinFunctions[i];
        pf->AddObjectProperty(e.name, JS_NewFunctionObject(e.handler, e.argumentCount, false), PROPERTY_ENUMERABLE);
    }
    for (int32_t i = 0; i < Code_Constant_Count(); ++i) {
        const char* name = Code_Constant_GetName(i);
        const ScriptValue* value = Code_Constant_GetValue(i);
        // "global" is left out because the global object gets a property of that name below,
        // referring to itself. Entries without a name or value are skipped too.
        if (name == nullptr || value == nullptr || std::strcmp(name, "global") == 0) continue;
        pf->AddValueProperty(name, value, PROPERTY_ENUMERABLE);
    }
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
        const BuiltinVariableEntry& e = g_BuiltinVariables[i];
        // Without the service callback no variable is added; with it, only those it reports as
        // global.
        if (e.name == nullptr || g_InstanceServices.builtinVariableIsGlobal == nullptr ||
            !g_InstanceServices.builtinVariableIsGlobal(e.name))
            continue;
        // An accessor rather than a stored value, so the getter and setter stay in charge, unlike
        // the constants above.
        pf->AddObjectProperty(e.name, JS_CreateNativeAccessor(e.getter, e.setter), PROPERTY_ENUMERABLE);
    }
    global->AddObjectProperty("pf", pf, PROPERTY_ENUMERABLE);
    global->AddObjectProperty("global", global, PROPERTY_ENUMERABLE);
    // This link lets scripts reach built-ins by bare name; pf has no outer scope, so the chain
    // ends there.
    global->m_pOuterScope = pf;
    pf->m_pOuterScope = nullptr;
}

// --- the set-up ---

void JS_InitStandardObjects() {
    if (g_pGlobalObject == nullptr) return;  // the loader makes it before the header is read
    // The order matters: the global object comes before JS_InitObject because its own prototype
    // chain is to stay empty, and JS_InitError comes after it because the plain Error prototype
    // links to g_JSPrototypes.object.
    JS_InitFunction();
    JS_InitGlobalObject();
    JS_InitObject();
    JS_InitArray();
    JS_InitString();
    JS_InitMath();
    JS_InitBoolean();
    JS_InitError();
    JS_InitNumber();
    JS_InitDate();
    JS_InitRegExp();
    JS_InitJSON();
}
