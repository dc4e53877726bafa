/*
 * Converts between script objects and JSON text with json-c. Stringify gathers an object's names
 * through a property iterator and builds a JSON tree from the values, while parse runs a tokener
 * over the text, sorts out the errors and turns the tree into script values. Nested objects are
 * built by recursion with a depth limit. Each function that creates a tree also releases it with
 * json_object_put, after the result has been taken from it.
 */
#include "Files/javascript/JS_Json.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <json-c/json.h>

#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Json.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Global.h"
#include "Files/javascript/JS_Iterator.h"
#include "Files/javascript/JS_Property.h"

namespace {

VxObjectBase* ObjectFromJson(json_object* json, int32_t depth) {
    VxObjectBase* object = JS_NewObject();
    json_object_object_foreach(json, name, member) {
        if (member == nullptr) continue;  // JSON null
        ScriptValue v = ScriptValue_Undefined();
        switch (json_object_get_type(member)) {
            case json_type_boolean:
            case json_type_double:
            case json_type_int:
            case json_type_string: Json_ScalarToValue(member, &v); break;
            case json_type_object:
                // The top object has depth 0, so an object at depth 255 may still hold one at
                // depth 256, whose own object members become 0. The limit bounds the recursion on
                // the native stack.
                if (depth < kJSJsonMaxDepth) {
                    v = JS_ObjectValue(ObjectFromJson(json_object_object_get(json, name), depth + 1));
                    break;
                }
                v = ScriptValue_Real(0);
                break;
            default: v = ScriptValue_Real(0); break;
        }
        object->AddValueProperty(name, &v, PROPERTY_ALL);
        ScriptValue_Free(&v);
    }
    return object;
}

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void JS_JSON_stringify(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* object = argc > 0 ? JS_AsObject(args[0]) : nullptr;
    if (object == nullptr) return ScriptValue_SetUndefined(result);
    json_object* json = json_object_new_object();
    JSPropertyIterator* it = JS_NewPropertyIterator(object, PROPERTY_ENUMERABLE, false);
    ScriptValue name = JS_UnsetValue(), value = JS_UnsetValue();
    while (it->Next(&name)) {
        // The iterator yields names only, so the value is looked up by name on the object.
        JS_GetProperty(object, &value, JS_TextOf(&name));
        // This is a plain copy that holds no reference of its own, so only value is freed after
        // the loop.
        ScriptValue plain = value;
        plain.flags &= ~kValueFlagAttributes;  // attributes are no structure marks
        // json-c takes over the reference to the added member, so the final put on the root
        // releases it too.
        json_object_object_add(json, JS_TextOf(&name), Json_FromValue(&plain));
    }
    ScriptValue_Free(&name);
    ScriptValue_Free(&value);
    JS_FreePropertyIterator(it);
    // The text belongs to the JSON tree, so it has to be copied into result before the put.
    ScriptValue_SetString(result, json_object_to_json_string(json));
    json_object_put(json);
}

void JS_ObjectFromJson(json_object* json, ScriptValue* result) {
    if (json == nullptr || json_object_get_type(json) != json_type_object) {
        JS_SetObject(result, JS_NewObject());
        return;
    }
    JS_SetObject(result, ObjectFromJson(json, 0));
}

void JS_JSON_parse(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JSLocalValue text;
    const int32_t rc = JS_ToString(&text.v, JS_Arg(argc, args, 0));
    // An exception is already under way here, so no second one is raised.
    if (rc == JS_THROWN) return;
    if (rc == JS_NOT_CONVERTED) {
        JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        return;
    }
    const char* t = text.Text();
    const size_t length = std::strlen(t);
    json_tokener* tokener = json_tokener_new();
    if (tokener == nullptr) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    // The terminating NUL goes in too: it ends a number or literal at the end of the text.
    json_object* json = json_tokener_parse_ex(tokener, t, static_cast<int>(length + 1));
    // json-c represents the literal null by a null pointer, so failure has to be read from the
    // tokener and not from json being null.
    const bool failed = json_tokener_get_error(tokener) != json_tokener_success;
    // The NUL was part of the input, so the end is capped to the text's own length before the
    // comparisons.
    size_t end = std::min(json_tokener_get_parse_end(tokener), length);
    json_tokener_free(tokener);
    const size_t stop = end;
    while (!failed && end < length && IsJsonBlank(t[end])) ++end;  // blanks after the value are no content
    // This test comes before the one for failure, so a parse that breaks off inside the text also
    // names its position; the general message is left for input that fails at its end, such as
    // {"a":1. For {}x the value ends at 2 of 3 characters and the message says pos 2.
    if (end < length) {
        char message[96];
        std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %zu of input",
                      stop);
        JS_ThrowSyntaxError(message);
    } else if (failed) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
    } else {
        switch (json_object_get_type(json)) {
            case json_type_boolean:
            case json_type_double:
            case json_type_int:
            case json_type_string:
                ScriptValue_Free(result);
                *result = ScriptValue_Undefined();
                Json_ScalarToValue(json, result);
                break;
            case json_type_null:
                ScriptValue_Free(result);
                *result = JS_NullValue();
                break;
            // An array at the top also lands here and gives an empty object.
            default: JS_ObjectFromJson(json, result); break;
        }
    }
    // After a failed parse json is null, which json_object_put accepts.
    json_object_put(json);
}

void JS_InitJSON() {
    VxObjectBase* json = JS_NewObject();
    // Without PROPERTY_ENUMERABLE the methods do not show up in a for-in loop over JSON.
    JS_DefineMethod(json, "parse", JS_JSON_parse, 0, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    JS_DefineMethod(json, "stringify", JS_JSON_stringify, 0, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    g_pGlobalObject->AddObjectProperty("JSON", json, 0);
}
