// The Error family: each kind's prototype chain and own toString, the
// constructors that call and construct alike, and the texts toString gives.

#include <string>

#include "JSStandardFixture.h"
#include "Files/javascript/JS_ErrorObject.h"
#include "Files/javascript/JS_Exception.h"

namespace {

using JSErrorObject = JSStandardTest;

// new <kind>(message) made through the global constructor's [[Construct]].
VxObjectBase* NewError(const char* kind, const char* message) {
    // The constructor is looked up by name, as a script would find it, so this also depends on the
    // global object having been set up by the fixture.
    Held constructor;
    JS_Get(g_pGlobalObject, &constructor.v, kind);
    // The hook is stored under a general function type and must be cast back to JSNative before
    // the call. A constructor without the hook yields null, which the tests assert against.
    auto construct = reinterpret_cast<JSNative>(JS_FindHook(JS_AsObject(constructor.v), "[[Construct]]"));
    if (construct == nullptr) return nullptr;
    Held result;
    ScriptValue args[1] = {Str(message)};
    construct(&result.v, nullptr, nullptr, 1, args);
    ScriptValue_Free(&args[0]);
    return JS_AsObject(result.v);
}

TEST_F(JSErrorObject, ToStringJoinsNameAndMessage) {
    const struct {
        const char* kind;
        const char* message;
        const char* name;  // null: the kind's own
        const char* expected;
    } cases[] = {
        {"RangeError", "x", nullptr, "RangeError: x"},
        {"RangeError", "", nullptr, "RangeError"},
        {"RangeError", "x", "", "x"},
        {"Error", "boom", nullptr, "Error: boom"},
        {"URIError", "bad", "Custom", "Custom: bad"},
    };
    // Name and message are joined by ": " only when both have text. An empty message leaves
    // "RangeError", an empty name leaves "x".
    for (const auto& c : cases) {
        JS_ResetExceptionState();
        VxObjectBase* error = NewError(c.kind, c.message);
        ASSERT_NE(error, nullptr) << c.kind;
        if (c.name != nullptr) {  // an Error-class object of its own name (an Error's own name is read-only)
            // This object replaces the one just constructed, so in these rows the kind merely
            // labels a failure. The [[Class]] of "Error" is needed because toString refuses
            // objects without it, as the plain object in the last test shows.
            error = JS_NewObject();
            error->AddStringProperty("[[Class]]", "Error", 0);
            error->AddStringProperty("name", c.name, PROPERTY_ALL);
            error->AddStringProperty("message", c.message, PROPERTY_ALL);
        }
        Held text, toString;
        // The function is the plain Error prototype's in each row, so "RangeError" in the result
        // has to come from the object it is called on.
        Get(g_JSPrototypes.error[JS_ERROR_PLAIN], "toString", &toString.v);
        JS_CallFunction(error, &text.v, toString.v.obj, 0, nullptr);
        EXPECT_EQ(TextOf(text.v), c.expected) << c.kind;
    }
}

TEST_F(JSErrorObject, EveryKindHasItsPrototypeChainAndOwnToString) {
    // The kind serves as index into g_JSPrototypes.error, so a kind added to the enum before the
    // count is tested here without a change.
    for (int32_t k = 0; k < JS_ERROR_KIND_COUNT; ++k) {
        const char* name = JS_ErrorKindName(static_cast<JSErrorKind>(k));
        VxObjectBase* prototype = g_JSPrototypes.error[k];
        ASSERT_NE(prototype, nullptr) << name;
        // A RangeError prototype leads to the plain Error prototype, which leads to the Object
        // prototype. Were the plain kind treated like the others, its prototype would point at
        // itself and a chain walk would not end.
        EXPECT_EQ(JS_GetPrototypeObject(prototype),
                  k == JS_ERROR_PLAIN ? g_JSPrototypes.object : g_JSPrototypes.error[JS_ERROR_PLAIN])
            << name;
        EXPECT_NE(JS_FindMember(prototype, "toString"), nullptr) << name;
        Held constructor;
        Get(prototype, "constructor", &constructor.v);
        // The global constructor and the prototype's "constructor" must be one object, so a script
        // can get from an error back to its kind.
        EXPECT_EQ(JS_AsObject(constructor.v), GlobalObject(name)) << name;
        VxObjectBase* error = NewError(name, "m");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(JS_GetPrototypeObject(error), prototype) << name;
    }
    JS_ResetExceptionState();
    // A throw raised from C++ must build the same sort of object as a script's "new TypeError".
    JS_ThrowTypeError("thrown");
    EXPECT_EQ(JS_GetPrototypeObject(JS_AsObject(g_JSException.thrown)), g_JSPrototypes.error[JS_ERROR_TYPE]);
}

TEST_F(JSErrorObject, ToStringNeedsAnErrorAndAgreesAcrossKinds) {
    VxObjectBase* typeError = NewError("TypeError", "t");
    Held viaError, viaType;
    Held errorToString;
    Get(g_JSPrototypes.error[JS_ERROR_PLAIN], "toString", &errorToString.v);
    // The plain Error's function is borrowed for a TypeError; the next line reaches toString
    // through the object itself. Both must agree.
    JS_CallFunction(typeError, &viaError.v, errorToString.v.obj, 0, nullptr);
    Invoke(typeError, "toString", &viaType.v);
    EXPECT_EQ(TextOf(viaError.v), "TypeError: t");
    EXPECT_EQ(TextOf(viaType.v), TextOf(viaError.v));
    // Start from a clean state, so that the TypeError checked below can only come from the call on
    // the plain object.
    JS_ResetExceptionState();
    Held plain;
    JS_CallFunction(JS_NewObject(), &plain.v, errorToString.v.obj, 0, nullptr);
    EXPECT_EQ(ThrownKind(), "TypeError");
    EXPECT_EQ(Thrown(), "NoMessage");
}

}  // namespace
