#pragma once
// JSON text from an object's own enumerable properties (JSON.stringify) and
// an object from a parsed JSON object (JSON.parse), over json-c.

#include "Files/javascript/JS_Object.h"

struct json_object;

// Builds the JSON object (parse and stringify) and sets global "JSON".
void JS_InitJSON();

// JSON.parse: the object of argument 0's JSON text (a scalar or null at the
// top stays that value). A text with more than white space after its value
// raises the SyntaxError that names the offset where the value ended; any
// other fault "JSON.parse - error parsing input data".
void JS_JSON_parse(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// JSON.stringify: the own enumerable properties of argument 0 as a JSON
// object's text; undefined when argument 0 is no object.
void JS_JSON_stringify(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// result = a new plain object with a member (flags 7) per member of the JSON
// object in its order: nulls skipped, scalars as values, objects nested the
// same way (at most kJSJsonMaxDepth deep; deeper ones become real 0, as
// arrays and other types do).
constexpr int32_t kJSJsonMaxDepth = 256;
void JS_ObjectFromJson(json_object* json, ScriptValue* result);
