// JSON text from objects and objects from parsed JSON.

#include <json-c/json.h>

#include <string>

#include "JSRuntimeFixture.h"
#include "JSStandardFixture.h"
#include "Files/javascript/JS_Json.h"

namespace {

using JSJson = JSRuntimeTest;

// Three kinds of argument are covered: an object with several members, one that inherits from it,
// and a plain number. The child's text must hold "own" alone, which shows that members of the
// prototype are left out.
TEST_F(JSJson, StringifyListsOwnEnumerableProperties) {
    VxObjectBase* o = JS_NewObject();
    o->AddRealProperty("n", 2.5, PROPERTY_ALL);
    o->AddStringProperty("s", "x\"y", PROPERTY_ALL);
    // Writable but not enumerable, so it must be missing from the text.
    o->AddRealProperty("hidden", 1, PROPERTY_WRITABLE);
    VxObjectBase* child = JS_NewObject();
    JS_SetPrototype(child, o);
    child->AddRealProperty("own", 1, PROPERTY_ALL);
    const struct {
        ScriptValue argument;
        const char* expected;  // null: undefined
    } cases[] = {
        {JS_ObjectValue(o), nullptr},
        {JS_ObjectValue(child), "{ \"own\": 1.0 }"},
        {ScriptValue_Real(5), nullptr},
    };
    // The argument's kind is tested before the expected text. A null expectation therefore means
    // undefined for the number 5, but for the object with two members it selects the branch that
    // parses the text back.
    for (const auto& c : cases) {
        Held result;
        ScriptValue args[1] = {c.argument};
        JS_JSON_stringify(&result.v, nullptr, nullptr, 1, args);
        if (c.argument.Kind() != VALUE_OBJECT) {
            EXPECT_EQ(result.v.Kind(), VALUE_UNDEFINED);
        } else if (c.expected != nullptr) {
            // A single member has no order to vary, so the text can be compared exactly, spacing
            // and the "1.0" form of a whole number included.
            EXPECT_STREQ(result.Text(), c.expected);
        } else {
            // Member order follows the iterator: parse the text back instead.
            json_object* parsed = json_tokener_parse(result.Text());
            ASSERT_NE(parsed, nullptr) << result.Text();
            // The lookups return borrowed references into the parsed tree. They must be read
            // before the one json_object_put below, which releases them along with the tree.
            json_object* n = json_object_object_get(parsed, "n");
            json_object* s = json_object_object_get(parsed, "s");
            EXPECT_EQ(json_object_get_double(n), 2.5);
            // The quote inside the string survives only if stringify escaped it; otherwise the
            // text wouldn't parse back to the same value.
            EXPECT_STREQ(json_object_get_string(s), "x\"y");
            EXPECT_FALSE(json_object_object_get_ex(parsed, "hidden", nullptr));
            json_object_put(parsed);
        }
    }
}

TEST_F(JSJson, ObjectsFromParsedJson) {
    json_object* parsed = json_tokener_parse(R"({"a": 1, "b": "t", "c": null, "d": {"e": true}, "f": [1, 2]})");
    ASSERT_NE(parsed, nullptr);
    Held result;
    JS_ObjectFromJson(parsed, &result.v);
    // The tree is released before the object is looked at, so the checks below also show that the
    // members don't depend on it.
    json_object_put(parsed);
    VxObjectBase* o = JS_AsObject(result.v);
    ASSERT_NE(o, nullptr);
    // A JSON null leaves no member at all, while the array in "f" does leave one, whose text is
    // "0".
    const struct {
        const char* name;
        const char* expected;  // the member's text; null: absent
    } cases[] = {{"a", "1"}, {"b", "t"}, {"c", nullptr}, {"f", "0"}};
    for (const auto& c : cases) {
        Held member, text;
        JS_GetOwnProperty(o, &member.v, c.name);
        if (c.expected == nullptr) {
            // Unset, not undefined: the lookup found no such property.
            EXPECT_EQ(member.v.Kind(), VALUE_UNSET) << c.name;
            continue;
        }
        ASSERT_EQ(JS_ToString(&text.v, &member.v), JS_DONE) << c.name;
        EXPECT_STREQ(text.Text(), c.expected) << c.name;
        // The mask ignores other bits that the flags may carry and requires all of PROPERTY_ALL.
        EXPECT_EQ(member.v.flags & PROPERTY_ALL, PROPERTY_ALL) << c.name;
    }
    // Nested objects are converted as well, and true reads back as the number 1.
    Held d, e;
    JS_GetOwnProperty(o, &d.v, "d");
    ASSERT_NE(JS_AsObject(d.v), nullptr);
    JS_GetOwnProperty(d.v.obj, &e.v, "e");
    EXPECT_EQ(RealOf(e.v), 1);
}

using JSJsonObject = JSStandardTest;

// JSON.parse of the text: the result's "a" member or value as text, or "<Kind: message>" for a throw.
std::string Parse(const char* text) {
    // An exception left active by an earlier case would make a successful parse look like a throw.
    JS_ResetExceptionState();
    Held result;
    ScriptValue args[1] = {Str(text)};
    JS_JSON_parse(&result.v, nullptr, nullptr, 1, args);
    // The argument array is not a Held, so its string is released by hand, ahead of both return
    // paths.
    ScriptValue_Free(&args[0]);
    if (g_JSException.active) {
        VxObjectBase* error = JS_AsObject(g_JSException.thrown);
        const VariableListEntry* name = JS_FindMember(error, "name");
        const VariableListEntry* message = JS_FindMember(error, "message");
        return std::string("<") + JS_TextOf(&name->value) + ": " + JS_TextOf(&message->value) + ">";
    }
    Held shown;
    // An object is shown by its "a" member, so {"a":1} gives "1"; other values, such as 2.5 or
    // null, are shown directly.
    if (VxObjectBase* object = JS_AsObject(result.v)) {
        Held a;
        JS_Get(object, &a.v, "a");
        JS_ToString(&shown.v, &a.v);
    } else {
        JS_ToString(&shown.v, &result.v);
    }
    return shown.Text();
}

// Positions count from 0. In {"a":1}x the value fills 0 to 6, so the stray character is at 7; with
// a space between them it is at 8, since trailing whitespace is skipped. Input that is empty or
// breaks off early gets the general message without a position.
TEST_F(JSJsonObject, ParseReportsWhereTheValueEnded) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"a\":1}", "1"},
        {"{\"a\":{\"b\":2}}", "[object Object]"},
        {"{\"a\":1}x", "<SyntaxError: JSON.parse - unexpected non-whitespace character at pos 7 of input>"},
        {"{a:1}", "<SyntaxError: JSON.parse - unexpected non-whitespace character at pos 1 of input>"},
        {"{\"a\":", "<SyntaxError: JSON.parse - error parsing input data>"},
        {"", "<SyntaxError: JSON.parse - error parsing input data>"},
        {"{\"a\":1} \n", "1"},
        {"{\"a\":1} x", "<SyntaxError: JSON.parse - unexpected non-whitespace character at pos 8 of input>"},
        {"\"text\"", "text"},
        {"2.5", "2.5"},
        {"null", "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST_F(JSJsonObject, TheJsonObjectIsAPlainObject) {
    VxObjectBase* json = GlobalObject("JSON");
    ASSERT_NE(json, nullptr);
    Held text;
    // Here the functions are reached as members of the global object, whereas Parse calls the C++
    // function directly.
    Invoke(json, "toString", &text.v);
    EXPECT_EQ(TextOf(text.v), "[object Object]");
    Held parsed;
    Invoke(json, "parse", &parsed.v, {Str("{\"a\":3}")});
    Held a;
    Get(JS_AsObject(parsed.v), "a", &a.v);
    EXPECT_EQ(TextOf(a.v), "3");
}

}  // namespace
