#pragma once
// JSON text to and from data structures: json_encode walks a map (and the
// maps and lists its values mark as nested) into JSON text; json_decode
// parses JSON text into new maps and lists and returns the root map's id.
//
// JSON values are json-c objects; the text is printed by our own printer:
//   object  "{ }" empty, else "{ \"a\": 1.000000, \"b\": \"x\" }"
//   array   "[ ]" empty, else "[ 1.000000, 2.000000 ]"
//   number  printf "%lf"; a missing value prints null
//   string  quoted; \" \\ \/ \b \t \n \r, other bytes below 0x20 as \u00xx
//           (lower-case hex), every other byte as it is.
// A structure met again inside itself (a map holding itself, directly or
// through nested marks) prints as null, as does nesting deeper than
// kJsonMaxDepth.

#include <cstdint>

#include "Files/Code/Code_Value.h"

struct json_object;
class CDS_Map;
class CDS_List;

constexpr int32_t kJsonMaxDepth = 256;

// Adds json_encode 1 and json_decode 1 (they sit inside the File family's order).
void Function_Json_Register();

// --- value to JSON (new json-c values; null for "no JSON value") ---
json_object* Json_FromValue(const ScriptValue* value);
json_object* Json_FromMap(const CDS_Map* map);
json_object* Json_FromList(const CDS_List* list);
json_object* Json_FromArray(const ScriptValue* array);
// The text of a JSON value (null prints as null): a new memory-manager block.
char* Json_Print(json_object* value);

// --- JSON to values ---
// A new map in a new map slot, filled from the object; its id.
int32_t Json_NewMapFromObject(json_object* object);
void Json_FillMap(json_object* object, CDS_Map* map);
// A new list in a new list slot, filled from the named member of the object
// (or from the value itself when name is null); its id.
int32_t Json_NewListFromArray(json_object* object, const char* name);
void Json_FillList(json_object* value, const char* name, CDS_List* list);
// JSON null: undefined; boolean: real 1 or 0; number: real; string: a string
// value. Other types leave the value as it is. The value must hold nothing.
void Json_ScalarToValue(json_object* value, ScriptValue* out);

// The JSON text of a map replaces the text in the holder (which is freed);
// nothing for an id that names no map.
void DsMap_EncodeJson(int32_t mapIndex, char** holder);
// Parses the text as it is: -1 when it does not parse into an object. A
// negative map index makes a new map and gives its id; otherwise the members
// are added to that map (when it exists) and the result is -1.
double DsMap_DecodeJson(const char* text, int32_t mapIndex);
