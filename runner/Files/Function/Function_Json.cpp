/*
 * Turns maps, lists and arrays into JSON text, and JSON text back into new maps and lists, with a
 * json-c tree in between both ways. Encoding looks up a map by id, builds the tree by recursion
 * through Json_FromValue, prints it with PrintValue and then drops it. Decoding parses the text,
 * wraps anything that is not an object under "default", and fills a new map, giving nested objects
 * and arrays slots of their own. Encoding shares the stack of open structures, which stops cycles;
 * decoding shares the global map and list tables. Whoever receives a tree owns it and must release
 * it with json_object_put.
 */
#include "Files/Function/Function_Json.h"

#include <json-c/json.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_TextBuilder.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

namespace {

// ---------------------------------------------------------------- walking guard

// The maps, lists and arrays being turned into JSON, outermost first.
std::vector<const void*>& OpenStructures() {
    // One stack serves the whole process rather than one per thread, so two encodings must not run
    // at the same time.
    static std::vector<const void*> s_open;
    return s_open;
}

// Enters a structure for the lifetime of the guard; refused when the
// structure is already open (a cycle) or the nesting is too deep.
class VisitGuard {
public:
    // On refusal m_entered stays false, so the destructor leaves the stack alone. A structure that
    // appears twice side by side is accepted, because the first visit has been popped before the
    // second begins.
    explicit VisitGuard(const void* structure) {
        auto& open = OpenStructures();
        // With kJsonMaxDepth at 256, the structure that would be number 257 on the stack is
        // refused.
        if (static_cast<int32_t>(open.size()) >= kJsonMaxDepth ||
            std::find(open.begin(), open.end(), structure) != open.end())
            return;
        open.push_back(structure);
        m_entered = true;
    }
    // Popping the last entry is correct because guards are locals of recursive calls and so end in
    // the reverse order of their creation.
    ~VisitGuard() {
        if (m_entered) OpenStructures().pop_back();
    }
    // A copied guard would pop the same entry twice, so copying is ruled out.
    VisitGuard(const VisitGuard&) = delete;
    VisitGuard& operator=(const VisitGuard&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool m_entered = false;
};

// The mark is a bit beside the kind in the same word; it counts only when the masked kind is a
// real, since the real holds the nested id.
bool IsMarked(const ScriptValue* value, uint32_t mark) {
    return (value->kind & kKindMask) == VALUE_REAL && (value->kind & mark) != 0;
}

// The member name of a map key: a text as it is, a real as the decimal
// integer of its truncated value, anything else as its value text.
std::string KeyName(const ScriptValue* key) {
    if (key->kind == VALUE_STRING) {
        const char* text = ScriptValue_GetText(key);
        return text != nullptr ? text : "";
    }
    // 3.2 and 3.7 both become "3", so two distinct keys can share one member name; Json_FromMap
    // decides which of them stays.
    if (key->Kind() == VALUE_REAL) return std::to_string(Number_TruncateToInt64(key->real));
    TextBuilder builder;
    builder.AppendValue(key);
    // The text must be copied out before Release gives up the builder's buffer.
    std::string name = builder.data != nullptr ? builder.data : "";
    builder.Release();
    return name;
}

// ---------------------------------------------------------------- printing

std::string Format(const char* format, double d) {
    // The first call only measures. "%lf" of a value such as 1e300 needs over 300 characters, so a
    // small fixed buffer would not do; the second call's terminator lands on the string's own one.
    const int n = std::snprintf(nullptr, 0, format, d);
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) std::snprintf(text.data(), text.size() + 1, format, d);
    return text;
}

void AppendEscaped(std::string& out, const char* text, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < length; ++i) {
        // The byte must be unsigned: as a negative char, a UTF-8 byte of 0x80 or more would pass
        // the test for control characters below.
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
}

void AppendQuoted(std::string& out, const char* text, size_t length) {
    out += '"';
    AppendEscaped(out, text, length);
    out += '"';
}

// Recurses over the tree and appends to out. An object with a = 1.0 and b = an empty array comes
// out as { "a": 1.000000, "b": [ ] }.
void PrintValue(std::string& out, json_object* value) {
    // json-c stands for JSON null with a null pointer and reports json_type_null for it, so a null
    // tree or member needs no test of its own.
    switch (json_object_get_type(value)) {
        case json_type_null:
            out += "null";
            break;
        case json_type_boolean:
            out += json_object_get_boolean(value) ? "true" : "false";
            break;
        case json_type_double:
            // Six decimals are kept: 0.1 prints as 0.100000, and 0.0000001 as 0.000000.
            out += Format("%lf", json_object_get_double(value));
            break;
        case json_type_int:
            // Json_FromValue makes doubles for numbers, so integers come here only in trees built
            // some other way, such as by the parser.
            out += std::to_string(json_object_get_int64(value));
            break;
        case json_type_string:
            AppendQuoted(out, json_object_get_string(value), static_cast<size_t>(json_object_get_string_len(value)));
            break;
        case json_type_object: {
            out += '{';
            bool first = true;
            // The macro declares name and member itself and goes through the members in the order
            // they were added.
            json_object_object_foreach(value, name, member) {
                if (!first) out += ',';
                first = false;
                out += ' ';
                AppendQuoted(out, name, std::strlen(name));
                out += ": ";
                PrintValue(out, member);
            }
            out += " }";  // "{ }" when empty
            break;
        }
        case json_type_array: {
            out += '[';
            const size_t n = json_object_array_length(value);
            for (size_t i = 0; i < n; ++i) {
                out += i == 0 ? " " : ", ";
                PrintValue(out, json_object_array_get_idx(value, i));
            }
            out += " ]";
            break;
        }
    }
}

// ---------------------------------------------------------------- parsing

// The text parsed as a JSON object, or null.
json_object* ParseObject(const std::string& text) {
    json_object* parsed = json_tokener_parse(text.c_str());
    // Callers go on to read members, so a valid text with another root, such as 5 or [1], counts
    // as a failure too.
    if (parsed != nullptr && !json_object_is_type(parsed, json_type_object)) {
        // The tree is refused here, so its one reference must be dropped before the pointer is
        // cleared.
        json_object_put(parsed);
        parsed = nullptr;
    }
    return parsed;
}

// { "default" : "<text>" } with the text escaped, so it always stays one string.
std::string WrapAsString(const std::string& text) {
    // The text a"b becomes { "default" : "a\"b" }; unescaped, its quote would end the string
    // early.
    std::string wrapped = "{ \"default\" : \"";
    AppendEscaped(wrapped, text.data(), text.size());
    wrapped += "\" }";
    return wrapped;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A text that is not an object becomes the member "default" of one: an array
// as it is, anything else as a string. The white space around it stays.
std::string WrapUnlessObject(const std::string& text) {
    // first and last only frame the part without white space for the two tests below; the text
    // itself is passed on uncut. A blank text leaves first == last and ends up wrapped as a
    // string.
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    const char head = first < last ? text[first] : '\0';
    const char tail = first < last ? text[last - 1] : '\0';
    // Only the outer characters are looked at, so {oops} passes here and is left for the parser to
    // refuse.
    if (head == '{' && tail == '}') return text;
    // [1,2] becomes { "default" : [1,2] }, which decodes into a map whose "default" member is a
    // nested list.
    if (head == '[' && tail == ']') return "{ \"default\" : " + text + " }";
    return WrapAsString(text);
}

// A real marking a nested structure's id.
ScriptValue NestMark(int32_t id, uint32_t mark) {
    // The id travels as an ordinary real; the mark is what lets Json_FromValue tell it from a
    // plain number later.
    ScriptValue v = ScriptValue_Real(id);
    DsNest_Mark(&v, mark);
    return v;
}

// The value of one member or element: objects and arrays become nested
// structures, everything else a scalar.
ScriptValue ValueFromJson(json_object* item) {
    // The nested structure is created and filled completely before its marked id is returned, so
    // recursion runs depth first.
    if (json_object_is_type(item, json_type_object)) return NestMark(Json_NewMapFromObject(item), kDsNestMap);
    if (json_object_is_type(item, json_type_array)) return NestMark(Json_NewListFromArray(item, nullptr), kDsNestList);
    // Json_ScalarToValue wants a value that holds nothing, which an undefined one satisfies.
    ScriptValue v = ScriptValue_Undefined();
    Json_ScalarToValue(item, &v);
    return v;
}

// ---------------------------------------------------------------- built-ins

void F_JsonEncode(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    char* text = nullptr;
    // text stays null when there is no argument or the id names no map, and the result is then an
    // empty string.
    if (argc >= 1) DsMap_EncodeJson(Arg_GetInt32(args, 0), &text);
    ScriptValue_SetString(result, text != nullptr ? text : "");
    MemoryManager_Free(text);
}

void F_JsonDecode(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Set first, so that each early return below answers -1.
    ScriptValue_SetReal(result, -1.0);
    if (argc < 1) return;
    std::string text;
    // Anything but a string takes the number path: 5 becomes { "default" : "5.00" }, a string
    // member rather than a real.
    const char* given = args[0].Kind() == VALUE_STRING ? ScriptValue_GetText(&args[0]) : nullptr;
    if (given != nullptr)
        text = given;
    else
        text = "{ \"default\" : \"" + Format("%.2f", Arg_GetReal(args, 0)) + "\" }";
    text = WrapUnlessObject(text);
    json_object* parsed = ParseObject(text);
    // Second try for text that looked like an object but did not parse: {oops} comes back as a map
    // whose "default" is the string {oops}.
    if (parsed == nullptr) parsed = ParseObject(WrapAsString(text));
    if (parsed == nullptr) return;
    ScriptValue_SetReal(result, Json_NewMapFromObject(parsed));
    // The map has been filled by now and the tree is no longer needed.
    json_object_put(parsed);
}

}  // namespace

// ---------------------------------------------------------------- value to JSON

json_object* Json_FromValue(const ScriptValue* value) {
    // A mark whose structure is gone (or whose id went to another one) gives null.
    if (IsMarked(value, kDsNestMap)) {
        const CDS_Map* map = DsNest_MarkedMap(value);
        return map != nullptr ? Json_FromMap(map) : nullptr;
    }
    if (IsMarked(value, kDsNestList)) {
        const CDS_List* list = DsNest_MarkedList(value);
        return list != nullptr ? Json_FromList(list) : nullptr;
    }
    switch (value->kind) {
        case VALUE_REAL:
            // Reals go out as doubles, so 3 prints as 3.000000.
            return json_object_new_double(value->real);
        case VALUE_STRING: {
            const char* text = ScriptValue_GetText(value);
            return json_object_new_string(text != nullptr ? text : "");
        }
        case VALUE_ARRAY:
            return Json_FromArray(value);
        case VALUE_PTR: {
            char text[16];
            std::snprintf(text, sizeof text, "%p", value->ptr);
            return json_object_new_string(text);
        }
        case VALUE_UNDEFINED:
            // Undefined prints as "{ }", so decoding that text again gives a nested empty map, not
            // undefined.
            return json_object_new_object();
        default:
            // A kind without a case becomes a null pointer, which prints as null.
            return nullptr;
    }
}

json_object* Json_FromMap(const CDS_Map* map) {
    // The guard lives until the method returns, so the map counts as open while Json_FromValue
    // converts its values; that is how a map reached again from inside itself is caught.
    VisitGuard guard(map);
    if (map == nullptr || !guard.Entered()) return nullptr;
    json_object* object = json_object_new_object();
    auto it = map->Begin();
    for (DsMapEntry* entry = CDS_Map::Next(&it); entry != nullptr; entry = CDS_Map::Next(&it)) {
        const std::string name = KeyName(&entry->key);
        // A repeated name replaces the earlier member and moves to the end.
        if (json_object_object_get_ex(object, name.c_str(), nullptr)) json_object_object_del(object, name.c_str());
        // The object takes over the new value's reference, so it is not released here. A null from
        // a refused or missing structure is stored and prints as null.
        json_object_object_add(object, name.c_str(), Json_FromValue(&entry->value));
    }
    return object;
}

json_object* Json_FromList(const CDS_List* list) {
    VisitGuard guard(list);
    if (list == nullptr || !guard.Entered()) return nullptr;
    json_object* array = json_object_new_array();
    // Items without a JSON value are added as null, not skipped, so item i of the list stays
    // element i of the array.
    for (int32_t i = 0; i < list->GetCount(); ++i) json_object_array_add(array, Json_FromValue(list->GetItem(i)));
    return array;
}

// Rows are joined one after the other into a single flat array: rows of 2 and 3 items give 5
// elements, with no trace of the row borders.
json_object* Json_FromArray(const ScriptValue* value) {
    const ScriptArray* source = value->Kind() == VALUE_ARRAY ? value->arr : nullptr;
    // The guard is keyed on the array record, not on the value, because several values can point
    // to one record.
    VisitGuard guard(source);
    // A refused array gives null, whereas an array without a record or rows gives an empty one
    // below.
    if (source != nullptr && !guard.Entered()) return nullptr;
    json_object* array = json_object_new_array();
    if (source == nullptr || source->rows == nullptr) return array;
    for (int32_t r = 0; r < source->rowCount; ++r) {
        const ScriptArrayRow& row = source->rows[r];
        for (int32_t c = 0; c < row.length && row.items != nullptr; ++c)
            json_object_array_add(array, Json_FromValue(&row.items[c]));
    }
    return array;
}

char* Json_Print(json_object* value) {
    std::string text;
    PrintValue(text, value);
    return MEM_STRDUP(text.c_str());
}

// ---------------------------------------------------------------- JSON to values

int32_t Json_NewMapFromObject(json_object* object) {
    auto* map = new CDS_Map();
    const int32_t id = DsMap_AllocSlot();
    // The map is stored before it is filled, so its slot is already occupied when nested objects
    // ask for slots of their own.
    DsTable_Store(&g_DsMaps, id, map);
    Json_FillMap(object, map);
    return id;
}

void Json_FillMap(json_object* object, CDS_Map* map) {
    // A null map is accepted and does nothing; DsMap_DecodeJson relies on this when the index
    // names no map.
    if (!json_object_is_type(object, json_type_object) || map == nullptr) return;
    json_object_object_foreach(object, name, member) {
        if (member == nullptr) continue;  // JSON null: the key is left out
        ScriptValue key = ScriptValue_Undefined();
        ScriptValue_InitString(&key, name);
        ScriptValue value = ValueFromJson(member);
        map->Add(&key, &value);
        ScriptValue_Free(&key);
        ScriptValue_Free(&value);
    }
}

int32_t Json_NewListFromArray(json_object* object, const char* name) {
    auto* list = new CDS_List();
    const int32_t id = DsList_AllocSlot();
    DsTable_Store(&g_DsLists, id, list);
    Json_FillList(object, name, list);
    return id;
}

void Json_FillList(json_object* value, const char* name, CDS_List* list) {
    json_object* array = value;
    // A missing member leaves the list empty, and Json_NewListFromArray still returns its id.
    if (name != nullptr && !json_object_object_get_ex(value, name, &array)) return;
    if (!json_object_is_type(array, json_type_array) || list == nullptr) return;
    const size_t n = json_object_array_length(array);
    for (size_t i = 0; i < n; ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        // A null element becomes 0 so that later ones keep their positions: [1,null,3] gives 1, 0,
        // 3. Json_FillMap leaves nulls out instead, as members are found by name.
        ScriptValue item = element == nullptr ? ScriptValue_Real(0.0) : ValueFromJson(element);
        list->Add(&item);
        ScriptValue_Free(&item);
    }
}

void Json_ScalarToValue(json_object* value, ScriptValue* out) {
    switch (json_object_get_type(value)) {
        case json_type_null:
            ScriptValue_SetUndefined(out);
            break;
        case json_type_boolean:
            ScriptValue_SetReal(out, json_object_get_boolean(value) ? 1.0 : 0.0);
            break;
        case json_type_double:
        case json_type_int:  // 64-bit integers of the tokenizer, kept as reals
            // Integers beyond 2^53 round to the nearest double: 9007199254740993 becomes
            // 9007199254740992.
            ScriptValue_SetReal(out, json_object_get_double(value));
            break;
        case json_type_string:
            ScriptValue_SetString(out, json_object_get_string(value));
            break;
        // Objects and arrays end here, but ValueFromJson has turned those into nested structures
        // before calling.
        default:
            break;
    }
}

// ---------------------------------------------------------------- entry points

void DsMap_EncodeJson(int32_t mapIndex, char** holder) {
    const CDS_Map* map = DsMap_Get(mapIndex);
    if (map == nullptr || holder == nullptr) return;
    json_object* object = Json_FromMap(map);
    char* text = Json_Print(object);
    json_object_put(object);
    // The old text is freed only once the new one exists, and the early return above leaves the
    // holder as it was.
    MemoryManager_Free(*holder);
    *holder = text;
}

// Unlike json_decode, nothing is wrapped under "default" here: an array or a bare word gives -1.
double DsMap_DecodeJson(const char* text, int32_t mapIndex) {
    if (text == nullptr) return -1.0;
    json_object* parsed = ParseObject(text);
    if (parsed == nullptr) return -1.0;
    double result = -1.0;
    if (mapIndex < 0)
        result = Json_NewMapFromObject(parsed);
    else
        Json_FillMap(parsed, DsMap_Get(mapIndex));
    json_object_put(parsed);
    return result;
}

void Function_Json_Register() {
    Code_Function_Add("json_encode", F_JsonEncode, 1, false);  // (map) -> text
    Code_Function_Add("json_decode", F_JsonDecode, 1, false);  // (text) -> map or -1
}
