/*
 * Builds the script objects that stand for a primitive number, boolean or string, and the native
 * constructors that convert an argument first. The constructors turn argument 0 into a plain
 * value, hand it to the matching maker and store the object in the result. String objects also
 * carry a UTF-16 view, so that the lookup hook installed on them can answer index names by code
 * unit without decoding the text again.
 */
#include "Files/javascript/JS_Wrappers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Property.h"
#include "Files/javascript/JS_Utf16.h"

namespace {

// A wrapper object: the Object maker, then class, prototype and extensible.
VxObjectBase* NewWrapper(const char* className, VxObjectBase* prototype) {
    VxObjectBase* object = JS_NewObject();
    object->AddStringProperty("[[Class]]", className, 0);
    JS_SetPrototype(object, prototype);
    object->AddBoolProperty("[[Extensible]]", true, 0);
    return object;
}

}  // namespace

VxObjectBase* JS_NewNumberObject(double value) {
    VxObjectBase* object = NewWrapper("Number", g_JSPrototypes.number);
    object->AddRealProperty("[[PrimitiveValue]]", value, 0);
    return object;
}

VxObjectBase* JS_NewBooleanObject(bool value) {
    VxObjectBase* object = JS_NewObject();
    JS_SetPrototype(object, g_JSPrototypes.boolean);
    object->AddStringProperty("[[Class]]", "Boolean", 0);
    object->AddBoolProperty("[[Extensible]]", true, 0);
    object->AddBoolProperty("[[PrimitiveValue]]", value, 0);
    JS_AttachPrototypeSlot(object, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    return object;
}

VxObjectBase* JS_NewStringObject(const char* text) {
    VxObjectBase* object = NewWrapper("String", g_JSPrototypes.string);
    object->AddFunctionProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_StringGetOwnProperty), 0);
    object->AddStringProperty("[[PrimitiveValue]]", text, 0);
    // The allocation may give null; the object is then still built, with no index members and
    // length 0.
    auto* units = new (std::nothrow) C_UTF16String(text);
    object->AddFunctionProperty("[[PrimitiveValue_UTF16]]", units, kValueFlagOwned);
    const int32_t count = units != nullptr ? units->m_Count : 0;
    char name[16];
    const ScriptValue undefined = ScriptValue_Undefined();
    // The members are placeholders holding undefined. JS_StringGetOwnProperty takes an undefined
    // member as not stored and fetches the character from the view, so a real value here would
    // hide that character.
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%d", i);
        object->AddValueProperty(name, &undefined, PROPERTY_ALL);
    }
    object->AddRealProperty("length", count, 0);
    return object;
}

void JS_CreateBooleanObject(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_SetObject(result, JS_NewBooleanObject(argc > 0 && args != nullptr && JS_ToBoolean(&args[0])));
}

void JS_Number_construct(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double value = 0.0;
    if (argc > 0 && args != nullptr) {
        ScriptValue n = ScriptValue_Real(0.0);
        const int32_t code = JS_ToNumber(&n, &args[0]);
        // The number is copied out before the value is freed. After a throw the result is left
        // untouched.
        value = n.Kind() == VALUE_REAL ? n.real : 0.0;
        ScriptValue_Free(&n);
        if (code == JS_THROWN) return;
    }
    JS_SetObject(result, JS_NewNumberObject(value));
}

void JS_String_construct(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Without an argument the empty string object is put together here, with the same hook and
    // view but no index members. An explicit undefined argument does not come this way: it goes
    // through JS_ToString.
    if (argc < 1 || args == nullptr) {
        VxObjectBase* object = NewWrapper("String", g_JSPrototypes.string);
        object->AddFunctionProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_StringGetOwnProperty), 0);
        object->AddStringProperty("[[PrimitiveValue]]", "", 0);
        object->AddFunctionProperty("[[PrimitiveValue_UTF16]]", new (std::nothrow) C_UTF16String(""),
                                    kValueFlagOwned);
        object->AddRealProperty("length", 0, 0);
        JS_SetObject(result, object);
        return;
    }
    ScriptValue text = JS_UnsetValue();
    const int32_t code = JS_ToString(&text, &args[0]);
    if (code == JS_DONE) JS_SetObject(result, JS_NewStringObject(JS_TextOf(&text)));
    else if (code == JS_NOT_CONVERTED) JS_ThrowTypeError("Could not convert argument to a string in new String");
    // Freed last on every outcome, since JS_TextOf reads from this value while the object is being
    // built.
    ScriptValue_Free(&text);
}

void JS_StringGetOwnProperty(VxObjectBase* object, ScriptValue* result, const char* name) {
    JS_SetUnset(result);
    VariableListEntry* member = nullptr;
    if (const ScriptValue* found = JS_FindOwnStorage(object, name, &member)) {
        const ScriptValueKind k = found->Kind();
        // An undefined or unset member counts as a placeholder, so the search goes on to the
        // characters.
        if (k != VALUE_UNDEFINED && k != VALUE_UNSET) {
            JS_GetOwnPropertyDefault(object, result, name);
            return;
        }
    }
    ScriptValue nameValue = ScriptValue_Undefined();
    ScriptValue_SetString(&nameValue, name);
    const double k = std::fabs(JS_ToInteger(&nameValue));
    ScriptValue_Free(&nameValue);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", k);
    // Only the plain decimal spelling of an index passes: "7" gives 7 and prints as "7", but "07"
    // prints as "7" and "-1" as "1", so both differ from the name and leave the result unset.
    if (std::strcmp(text, name) != 0) return;
    const auto* units = static_cast<const C_UTF16String*>(JS_OwnPointer(object, kJSNamePrimitiveValueUtf16));
    // For "abc" the names "0" to "2" give one unit each, while "3" gives undefined rather than
    // unset.
    if (units != nullptr && k < units->m_Count) {
        JS_Utf16ToString(units, result, static_cast<int32_t>(k), 1);
        result->flags = PROPERTY_ENUMERABLE;
    } else {
        ScriptValue_SetUndefined(result);
    }
}
