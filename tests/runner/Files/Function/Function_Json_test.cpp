/*
 * Checks how JSON text becomes nested maps and lists and how these are printed back, through the
 * script built-ins json_encode and json_decode and through DsMap_EncodeJson and DsMap_DecodeJson.
 * Most cases decode a text, look inside the resulting map with Member, or build structures with
 * the ds_ built-ins and compare the whole printed text. Whole-text comparison needs a fixed member
 * order, which is why the encode cases build their maps with OrderedMap. Maps and lists refer to
 * each other by id, so a change to a child shows in its parent's next encode.
 */
#include "Files/Function/Function_Json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "DsBuiltinTest.h"
#include "Files/Code/Code_Array.h"

namespace {

class JsonBuiltins : public DsBuiltinTest {
protected:
    // The value of a key in a map, kind word whole (null when absent).
    static const ScriptValue* Member(double map, const char* key) {
        // A missing map and a missing key both give null, so a null result alone does not show
        // that the decode worked.
        const CDS_Map* m = DsMap_Get(static_cast<int32_t>(map));
        if (m == nullptr) return nullptr;
        Val k(key);
        const DsMapEntry* entry = m->Find(k.p());
        // The pointer leads into the map's own entry, so use it before that entry is changed or
        // removed.
        return entry != nullptr ? &entry->value : nullptr;
    }
    // A map that iterates in insertion order (one bucket).
    static Val OrderedMap() { return Call("ds_map_create", {1}); }
};

TEST_F(JsonBuiltins, DecodeWrapsWhatIsNotAnObject) {
    const double a = Real("json_decode", {"{\"a\": 1}"});
    ASSERT_GE(a, 0);
    EXPECT_EQ(Show(Member(a, "a")), "1");

    const double hello = Real("json_decode", {"hello"});
    EXPECT_EQ(Show(Member(hello, "default")), "hello");

    const double list = Real("json_decode", {"  [1,2] "});
    // Array text is wrapped without quotes, so "default" holds a real nested list. Its id sits in
    // the real field, and the kind word carries the mark that tells it from a plain number.
    const ScriptValue* d = Member(list, "default");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, kDsNestList);
    const CDS_List* l = DsList_Get(static_cast<int32_t>(d->real));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->GetCount(), 2);
    EXPECT_EQ(l->GetItem(0)->real, 1);
    EXPECT_EQ(l->GetItem(1)->real, 2);

    // Show prints the real 1 as "1", so "5.00" means that the number argument became two-decimal
    // text before it was wrapped.
    EXPECT_EQ(Show(Member(Real("json_decode", {5}), "default")), "5.00");
    // A leading brace is not enough to count as an object: when the parse fails, the whole text is
    // kept as a string.
    EXPECT_EQ(Show(Member(Real("json_decode", {"{not json}"}), "default")), "{not json}");
    // An array that does not parse is wrapped as the text of its first wrapping.
    EXPECT_EQ(Show(Member(Real("json_decode", {"[1, x]"}), "default")), "{ \"default\" : [1, x] }");
    EXPECT_FALSE(errors.Reported());
}

// Text wrapped into quotes is escaped first, so quotes and backslashes in it
// can neither break the wrapping nor inject members.
TEST_F(JsonBuiltins, DecodeEscapesWhatItWraps) {
    // The third text has no closing quote of its own. Put unescaped between the wrapper's quotes,
    // it would end the first string and add a second "default" member with the value "injected".
    const char* texts[] = {"say \"hi", "a\\b", "x\" , \"default\" : \"injected", "tab\there\nline", "\"", "\\"};
    for (const char* text : texts) {
        const double m = Real("json_decode", {text});
        ASSERT_GE(m, 0) << text;
        EXPECT_EQ(Show(Member(m, "default")), text);
        // The value check would miss an extra member under another name; the count of one rules
        // that out.
        EXPECT_EQ(DsMap_Get(static_cast<int32_t>(m))->GetCount(), 1);
    }
}

TEST_F(JsonBuiltins, DecodeNullsAndScalars) {
    const double m = Real("json_decode", {"{\"gone\": null, \"t\": true, \"f\": false, \"big\": 100000000000000000000,"
                                           " \"n\": -2.5, \"s\": \"\\u00e9\\/\", \"l\": [null, \"x\", {\"k\": 1}]}"});
    // A null member of an object leaves no entry at all, unlike a null in a list, which becomes
    // the real 0 below so that later items keep their positions.
    EXPECT_EQ(Member(m, "gone"), nullptr);
    EXPECT_EQ(Show(Member(m, "t")), "1");
    EXPECT_EQ(Show(Member(m, "f")), "0");
    // The number is 1e20, beyond the 64-bit integer limit of about 9.22e18, and has to arrive as a
    // real.
    EXPECT_EQ(Member(m, "big")->kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(Show(Member(m, "n")), "-2.5");
    EXPECT_EQ(Show(Member(m, "s")), "\xc3\xa9/");
    const ScriptValue* l = Member(m, "l");
    const CDS_List* list = DsList_Get(static_cast<int32_t>(l->real));
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItem(0)->kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(list->GetItem(0)->real, 0);
    EXPECT_EQ(Show(list->GetItem(1)), "x");
    EXPECT_EQ(list->GetItem(2)->kind, kDsNestMap);
}

TEST_F(JsonBuiltins, EncodeNestedMapsAndLists) {
    const Val m = OrderedMap();
    const Val l = Call("ds_list_create");
    const Val inner = OrderedMap();
    Call("ds_list_add", {l, 1, "x"});
    Call("ds_map_add", {inner, "deep", 0.5});
    Call("ds_map_add", {m, "a", 1});
    Call("ds_map_add_list", {m, "l", l});
    Call("ds_map_add_map", {m, "m", inner});
    // A default-made Val prints as an empty object, not as null.
    Call("ds_map_add", {m, "u", Val()});
    // A real key is cut to a whole number for its name, so 7.9 prints as "7".
    Call("ds_map_add", {m, 7.9, "seven"});
    EXPECT_EQ(Text("json_encode", {m}),
              "{ \"a\": 1.000000, \"l\": [ 1.000000, \"x\" ], \"m\": { \"deep\": 0.500000 }, \"u\": { }, "
              "\"7\": \"seven\" }");

    // The map holds ids, not copies, so emptying the children changes its next text without
    // touching the map itself.
    Call("ds_list_clear", {l});
    Call("ds_map_clear", {inner});
    EXPECT_EQ(Text("json_encode", {m}), "{ \"a\": 1.000000, \"l\": [ ], \"m\": { }, \"u\": { }, \"7\": \"seven\" }");

    // A destroyed nested list prints as null.
    Call("ds_list_destroy", {l});
    EXPECT_EQ(Text("json_encode", {inner}), "{ }");
    EXPECT_EQ(Text("json_encode", {m}), "{ \"a\": 1.000000, \"l\": null, \"m\": { }, \"u\": { }, \"7\": \"seven\" }");

    // An id without a map gives empty text and no error report.
    EXPECT_EQ(Text("json_encode", {99}), "");
    EXPECT_EQ(Text("json_encode", {-1}), "");
    EXPECT_FALSE(errors.Reported());
}

TEST_F(JsonBuiltins, EncodeStringsAndRepeatedNames) {
    const Val m = OrderedMap();
    Call("ds_map_add", {m, 1, "a"});
    Call("ds_map_add", {m, "s", "q\"b\\s/\b\t\n\r\f\x01\x1f\xc3\xa9"});
    Call("ds_map_add", {m, "1", "b"});  // the same name as the real key 1: replaces it, moved to the end
    EXPECT_EQ(Text("json_encode", {m}),
              "{ \"s\": \"q\\\"b\\\\s\\/\\b\\t\\n\\r\\u000c\\u0001\\u001f\xc3\xa9\", \"1\": \"b\" }");
}

TEST_F(JsonBuiltins, EncodeArraysAndPointers) {
    const Val m = OrderedMap();
    Val array;
    const double cells[2][2] = {{1, 2}, {3, 4}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const Val x(cells[r][c]);
            // The index packs row and column into one number. The encoder drops the row structure,
            // so this 2 by 2 grid prints as one flat list, row after row.
            ScriptArray_SetElement(array.get(), x.p(), r * kArrayRowStride + c);
        }
    Call("ds_map_add", {m, "grid", array});
    Val pointer(ScriptValue_Ptr(nullptr));
    Call("ds_map_add", {m, "p", pointer});
    const std::string text = Text("json_encode", {m});
    // A match of rfind at position 0 is a starts-with test. The text of the pointer is left open;
    // only what stands before it and the closing brace are checked.
    EXPECT_EQ(text.rfind("{ \"grid\": [ 1.000000, 2.000000, 3.000000, 4.000000 ], \"p\": \"", 0), 0u) << text;
    EXPECT_EQ(text.back(), '}');
}

// A map that holds itself, directly or through other structures, ends in null
// instead of recursing without end.
TEST_F(JsonBuiltins, CyclesPrintAsNull) {
    const Val m = OrderedMap();
    Call("ds_map_add", {m, "v", 1});
    Call("ds_map_add_map", {m, "self", m});
    EXPECT_EQ(Text("json_encode", {m}), "{ \"v\": 1.000000, \"self\": null }");

    const Val a = OrderedMap();
    const Val b = OrderedMap();
    const Val l = Call("ds_list_create");
    Call("ds_map_add_map", {a, "b", b});
    Call("ds_map_add_list", {b, "l", l});
    Call("ds_list_add", {l, a});
    // ds_list_add stores the map's id as an ordinary value; only this mark makes the encoder
    // follow it.
    Call("ds_list_mark_as_map", {l, 0});
    // Null stands where the walk meets a structure it is still inside. From a the path is a, b, l
    // and a again; from b it is b, l, a and b again, so the two texts differ.
    EXPECT_EQ(Text("json_encode", {a}), "{ \"b\": { \"l\": [ null ] } }");
    EXPECT_EQ(Text("json_encode", {b}), "{ \"l\": [ { \"b\": null } ] }");

    // A structure met twice side by side is no cycle.
    const Val shared = OrderedMap();
    const Val twice = Call("ds_list_create");
    Call("ds_list_add", {twice, shared, shared});
    Call("ds_list_mark_as_map", {twice, 0});
    Call("ds_list_mark_as_map", {twice, 1});
    const Val holder = OrderedMap();
    Call("ds_map_add_list", {holder, "t", twice});
    EXPECT_EQ(Text("json_encode", {holder}), "{ \"t\": [ { }, { } ] }");
    EXPECT_FALSE(errors.Reported());
}

TEST_F(JsonBuiltins, DeepNestingIsCut) {
    // A chain of lists far deeper than the printer follows.
    const Val root = OrderedMap();
    Val previous = Call("ds_list_create");
    Call("ds_map_add_list", {root, "l", previous});
    for (int i = 0; i < 2000; ++i) {
        const Val next = Call("ds_list_create");
        Call("ds_list_add", {previous, next});
        // Each list has one item, the next list, so position 0 is the one to mark.
        Call("ds_list_mark_as_list", {previous, 0});
        previous = next;
    }
    const std::string text = Text("json_encode", {root});
    // The innermost list is empty and would print as "[ ]", so "[ null ]" can only come from the
    // depth cut.
    EXPECT_NE(text.find("[ null ]"), std::string::npos);
    // A level adds four characters, "[ " and " ]", so eight per allowed level leaves room for the
    // outer map. The full chain of 2000 lists would need about 8000 characters.
    EXPECT_LT(text.size(), 8u * kJsonMaxDepth);

    std::string deep(100000, '[');
    // Unlike "[1, x]" above, this broken array comes back exactly as it went in, without the
    // wrapping around it.
    EXPECT_EQ(Show(Member(Real("json_decode", {deep.c_str()}), "default")), deep);
}

TEST_F(JsonBuiltins, RoundTripThroughTheMapEntryPoints) {
    const double m = Real("json_decode", {"{\"a\": {\"b\": [1, {\"c\": \"d\"}]}}"});
    // The encoder replaces the text in the holder, and the caller owns what it finds there
    // afterwards, hence the MemoryManager_Free calls below.
    char* text = MEM_STRDUP("old");
    DsMap_EncodeJson(static_cast<int32_t>(m), &text);
    EXPECT_STREQ(text, "{ \"a\": { \"b\": [ 1.000000, { \"c\": \"d\" } ] } }");
    DsMap_EncodeJson(1000, &text);  // no map: the holder keeps its text
    EXPECT_STREQ(text, "{ \"a\": { \"b\": [ 1.000000, { \"c\": \"d\" } ] } }");

    // With -1 as the target a new map is made and its id returned.
    const double copy = DsMap_DecodeJson(text, -1);
    ASSERT_GE(copy, 0);
    char* again = nullptr;
    DsMap_EncodeJson(static_cast<int32_t>(copy), &again);
    EXPECT_STREQ(again, text);
    MemoryManager_Free(again);
    MemoryManager_Free(text);

    // Decoding into an existing map returns -1 even on success, so the new member is what proves
    // that it worked.
    EXPECT_EQ(DsMap_DecodeJson("{\"x\": 2}", static_cast<int32_t>(m)), -1);
    EXPECT_EQ(Show(Member(m, "x")), "2");
    // This entry point does not wrap: plain text, arrays and null all give -1, where json_decode
    // would make a "default" member of the first two.
    EXPECT_EQ(DsMap_DecodeJson("hello", -1), -1);
    EXPECT_EQ(DsMap_DecodeJson("[1]", -1), -1);
    EXPECT_EQ(DsMap_DecodeJson(nullptr, -1), -1);
    EXPECT_EQ(DsMap_DecodeJson("{\"y\": 1}", 500), -1);  // no such map: nothing
}

// Random and mutated texts: every decode gives -1 or a map whose JSON text
// can be printed again, and nothing crashes or leaks.
TEST_F(JsonBuiltins, DecodeSurvivesMalformedText) {
    const std::vector<std::string> seeds = {
        "{\"a\": 1, \"b\": [1, 2, {\"c\": null}], \"d\": \"e\\u0041\"}",
        "[1, [2, [3, [4]]], {\"x\": true}]",
        "{\"k\": -1.5e300, \"s\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}",
        "  { }  ",
        "\"just a string\"",
    };
    const std::string alphabet = "{}[]\":,\\/ \t\nabcetrufnl0123456789.-+eE\x01\xff\xc3";
    // The fixed seed and the plain modulo in pick give the same texts on each run, which the
    // standard's distribution classes do not promise across libraries.
    std::mt19937 rng(12345);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const auto start = std::chrono::steady_clock::now();
    int decoded = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        // One text in four is random, 0 to 39 characters long; the others are valid seeds with one
        // to four edits, which get deeper into the parser.
        if (i % 4 == 0) {
            const size_t n = pick(40);
            for (size_t j = 0; j < n; ++j) text += alphabet[pick(alphabet.size())];
        } else {
            text = seeds[pick(seeds.size())];
            for (int edits = 1 + static_cast<int>(pick(4)); edits > 0; --edits) {
                // An empty text must not reach pick, which would divide by zero; position 0 is
                // still valid for the insert.
                const size_t at = text.empty() ? 0 : pick(text.size());
                switch (pick(3)) {
                    case 0: text.insert(at, 1, alphabet[pick(alphabet.size())]); break;
                    case 1: if (!text.empty()) text.erase(at, 1); break;
                    default: if (!text.empty()) text[at] = alphabet[pick(alphabet.size())];
                }
            }
        }
        const double m = Real("json_decode", {text.c_str()});
        if (m >= 0) {
            ++decoded;
            const std::string out = Text("json_encode", {m});
            ASSERT_FALSE(out.empty()) << text;
            ASSERT_EQ(out.front(), '{') << text;
        } else {
            ASSERT_EQ(m, -1) << text;
        }
        const double direct = DsMap_DecodeJson(text.c_str(), -1);
        ASSERT_TRUE(direct == -1 || direct >= 0) << text;
        // Two decodes per round would keep filling the tables, so they are emptied after every 200
        // rounds.
        if (i % 200 == 199) DsTest_ResetTables();
        // On a slow machine the loop stops after 30 seconds without failing.
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) break;
    }
    // Guards against a run in which each text was refused and the checks on the printed text never
    // ran.
    EXPECT_GT(decoded, 0);
    EXPECT_FALSE(errors.Reported());
}

}  // namespace
