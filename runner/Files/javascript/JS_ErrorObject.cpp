/*
 * Builds the prototypes and constructors of the Error family and holds the toString they share.
 * JS_InitError makes the kinds one after another, leaves each prototype in g_JSPrototypes.error,
 * where JS_CreateErrorObject finds it for new errors, and then sets the constructors as globals.
 * JS_Error_toString reads name and message by property lookup, so it works on instances and on the
 * prototypes themselves.
 */
#include "Files/javascript/JS_ErrorObject.h"

#include <cstring>
#include <string>

#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Global.h"
#include "Files/javascript/JS_Property.h"

namespace {

using Local = JSLocalValue;

// The text of this's named property; false when it failed (an exception is pending).
bool PropertyText(VxObjectBase* object, const char* name, Local* text) {
    Local value;
    JS_Get(object, &value.v, name);
    if (g_JSException.pending) return false;
    const int32_t rc = JS_ToString(&text->v, &value.v);
    // JS_NOT_CONVERTED comes without an exception, so one is raised here to keep the promise that
    // false means pending.
    if (rc == JS_NOT_CONVERTED) JS_ThrowTypeError("NoMessage");
    return rc == JS_DONE;
}

// One kind: its prototype (kept in the kind's prototype reference first), then its constructor.
VxObjectBase* MakeErrorKind(JSErrorKind kind, JSNative construct, VxObjectBase* parent) {
    VxObjectBase* prototype = JS_NewObject();
    g_JSPrototypes.error[kind] = prototype;
    prototype->AddStringProperty("[[Class]]", "Error", 0);
    JS_SetPrototype(prototype, parent);
    prototype->AddBoolProperty("[[Extensible]]", true, 0);
    prototype->AddStringProperty("name", JS_ErrorKindName(kind), 0);
    prototype->AddStringProperty("message", "", 0);
    JS_DefineMethod(prototype, "toString", JS_Error_toString, 0, 0);

    VxObjectBase* constructor = JS_NewFunctionObject(construct, 0, false);
    // The same native serves the plain call and [[Construct]], so both yield a new error object.
    constructor->AddFunctionProperty("[[Construct]]", reinterpret_cast<void*>(construct), 0);
    prototype->AddObjectProperty("constructor", constructor, 0);
    JS_SetConstructorPrototype(constructor, prototype, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    return constructor;
}

}  // namespace

void JS_Error_toString(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    VxObjectBase* object = JS_ThisObject(self);
    const VariableListEntry* own = object != nullptr ? JS_FindMember(object, kJSNameClass) : nullptr;
    // Instances and prototypes both carry [[Class]] "Error"; a null this ends here too.
    if (own == nullptr || std::strcmp(JS_TextOf(&own->value), "Error") != 0) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    Local name, message;
    if (!PropertyText(object, "name", &name) || !PropertyText(object, "message", &message)) return;
    std::string text;
    // "TypeError" and "bad" give "TypeError: bad"; with an empty message the result is
    // "TypeError", with both empty it is "".
    if (*name.Text() == '\0') text = message.Text();
    else if (*message.Text() == '\0') text = name.Text();
    else text = std::string(name.Text()) + ": " + message.Text();
    ScriptValue_Free(result);
    *result = ScriptValue_Undefined();
    ScriptValue_SetString(result, text.c_str());
}

void JS_InitError() {
    // The order must follow JSErrorKind: k picks the native here, the name and the prototype
    // reference.
    const JSNative constructs[JS_ERROR_KIND_COUNT] = {
        JS_Error_Construct,     JS_EvalError_Construct, JS_RangeError_Construct, JS_ReferenceError_Construct,
        JS_SyntaxError_Construct, JS_TypeError_Construct, JS_URIError_Construct,
    };
    VxObjectBase* constructors[JS_ERROR_KIND_COUNT] = {};
    for (int32_t k = 0; k < JS_ERROR_KIND_COUNT; ++k) {
        // The other kinds inherit from the plain Error prototype, so that one must be built first.
        VxObjectBase* parent = k == JS_ERROR_PLAIN ? g_JSPrototypes.object : g_JSPrototypes.error[JS_ERROR_PLAIN];
        constructors[k] = MakeErrorKind(static_cast<JSErrorKind>(k), constructs[k], parent);
    }
    for (int32_t k = 0; k < JS_ERROR_KIND_COUNT; ++k)
        g_pGlobalObject->AddObjectProperty(JS_ErrorKindName(static_cast<JSErrorKind>(k)), constructors[k], 0);
}
