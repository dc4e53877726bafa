#include "Files/javascript/JS_Json.h"

#include <json-c/json.h>

#include "Files/Function/Function_Json.h"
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

}  // namespace

void JS_JSON_stringify(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    VxObjectBase* object = argc > 0 ? JS_AsObject(args[0]) : nullptr;
    if (object == nullptr) return ScriptValue_SetUndefined(result);
    json_object* json = json_object_new_object();
    JSPropertyIterator* it = JS_NewPropertyIterator(object, PROPERTY_ENUMERABLE, false);
    ScriptValue name = JS_UnsetValue(), value = JS_UnsetValue();
    while (it->Next(&name)) {
        JS_GetProperty(object, &value, JS_TextOf(&name));
        ScriptValue plain = value;
        plain.flags &= ~kValueFlagAttributes;  // attributes are no structure marks
        json_object_object_add(json, JS_TextOf(&name), Json_FromValue(&plain));
    }
    ScriptValue_Free(&name);
    ScriptValue_Free(&value);
    JS_FreePropertyIterator(it);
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
