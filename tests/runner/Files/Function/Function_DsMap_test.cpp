/*
 * Runs the ds_map built-ins by script name and the native DsMap functions directly, and compares
 * return values, stored values and error reports. The fixture collects errors: a test that
 * provokes one searches the text from TakeReport, and the others end by checking that nothing was
 * reported. Ids are handed out from 0 in a fresh table, and several cases rely on that when they
 * name a map or list that must not exist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "DsBuiltinTest.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Ds_Internal.h"

namespace {

using DsMapBuiltins = DsBuiltinTest;

// The id readers take a finite real themselves and leave the rest to the
// argument readers: both give the readers' own answer for every kind of id.
TEST_F(DsMapBuiltins, IdReadersAgreeWithTheArgumentReaders) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<ScriptValue> ids;
    // The values sit where rounding and narrowing differ: 2.5 and 3.5 are ties, which nearbyint
    // takes to the even neighbours 2 and 4 in the default mode, and 2147483647.9 fits an int32
    // when truncated but not when rounded up.
    for (double d : {0.0, 2.5, 2.7, 3.5, -0.5, -2.7, 1e12, -1e12, 2147483647.9, inf, -inf, std::nan("")})
        ids.push_back(ScriptValue_Real(d));
    ids.push_back(ScriptValue_Bool(true));
    ids.push_back(ScriptValue_Int32(-7));
    ids.push_back(ScriptValue_Int64(int64_t{1} << 40));
    for (const ScriptValue& id : ids) {
        EXPECT_EQ(DsArg_Id(&id, 0), Arg_GetInt32(&id, 0)) << id.real << " kind " << id.kind;
        // The rounding must come before the narrowing: 2.7 has to name id 3, not 2.
        EXPECT_EQ(DsArg_RoundedId(&id, 0), Number_TruncateToInt32(std::nearbyint(Arg_GetReal(&id, 0))))
            << id.real << " kind " << id.kind;
    }
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsMapBuiltins, AddReplaceAndFind) {
    const Val m = Call("ds_map_create");
    EXPECT_EQ(Real("ds_map_add", {m, "a", 1}), 1);
    // Adding under a key that exists returns 0 and leaves the first value, so the find below still
    // gives 1.
    EXPECT_EQ(Real("ds_map_add", {m, "a", 2}), 0);
    EXPECT_EQ(Real("ds_map_find_value", {m, "a"}), 1);
    // The result tells whether a value was there before, so a replace that creates the key gives 0
    // and the next one gives 1.
    EXPECT_EQ(Real("ds_map_replace", {m, "b", 2}), 0);
    EXPECT_EQ(Real("ds_map_replace", {m, "b", 3}), 1);
    EXPECT_EQ(Real("ds_map_find_value", {m, "b"}), 3);
    EXPECT_TRUE(IsUndefined(Call("ds_map_find_value", {m, "missing"})));
    EXPECT_EQ(Real("ds_map_find_value", {0.4, "a"}), 1);  // the id is rounded
    EXPECT_EQ(Real("ds_map_exists", {m, "a"}), 1);
    EXPECT_EQ(Real("ds_map_exists", {m, 1}), 0);  // the real 1 is not the text "a"
    EXPECT_EQ(Real("ds_map_size", {m}), 2);
    Call("ds_map_delete", {m, "a"});
    EXPECT_EQ(Real("ds_map_size", {m}), 1);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsMapBuiltins, SetPreAndPost) {
    const Val m = Call("ds_map_create");
    // set_pre gives the value just stored and set_post the one it displaced, which is why 4 comes
    // back twice.
    EXPECT_EQ(Real("ds_map_set_pre", {m, "k", 4}), 4);
    EXPECT_EQ(Real("ds_map_set_post", {m, "k", 5}), 4);
    Call("ds_map_set", {m, "k", "text"});
    EXPECT_EQ(Text("ds_map_find_value", {m, "k"}), "text");
    EXPECT_FALSE(errors.Reported());

    EXPECT_EQ(Real("ds_map_set_pre", {9, "k", 6}), 6);  // made before the id check
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
}

TEST_F(DsMapBuiltins, NestedValueChecks) {
    const Val m = Call("ds_map_create");
    struct Case {
        const char* name;
        Val value;
        const char* error;
    };
    // m is the only structure here, with id 0. List id 0 must therefore fail although map 0
    // exists, since the lookup goes to the table of the type that the built-in names.
    const Case cases[] = {
        {"ds_map_add_map", Val(99), "Invalid map index for value"},
        {"ds_map_add_map", Val("x"), "Invalid map index for value"},
        {"ds_map_add_list", Val(0), "Invalid list index for value"},
        {"ds_map_replace_list", Val(-1), "Invalid list index for value"},
        {"ds_map_replace_map", Val(1), "Invalid map index for value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real(c.name, {m, "child", c.value}), 0) << c.name;
        EXPECT_NE(TakeReport().find(c.error), std::string::npos) << c.name;
    }
    // The size is needed as proof, since ds_map_replace_map also returns 0 when it stores under a
    // new key.
    EXPECT_EQ(Real("ds_map_size", {m}), 0);

    // The map id is checked first.
    Call("ds_map_add_map", {7, "child", 99});
    const std::string report = TakeReport();
    EXPECT_NE(report.find(kMissing), std::string::npos);
    EXPECT_EQ(report.find("Invalid map index"), std::string::npos);
}

TEST_F(DsMapBuiltins, NestedStructuresBelongToTheMap) {
    const Val m = Call("ds_map_create");
    const Val c = Call("ds_map_create");
    const Val l = Call("ds_list_create");
    EXPECT_EQ(Real("ds_map_replace_map", {m, "child", c}), 0);
    EXPECT_EQ(Real("ds_map_add_list", {m, "list", l}), 1);
    const Val found = Call("ds_map_find_value", {m, "list"});
    // The stored cell carries a nesting mark in its kind, and a find must hand out a plain real
    // without it.
    EXPECT_EQ(found.v.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(found.v.real, l.v.real);
    Call("ds_map_destroy", {m});
    EXPECT_EQ(Real("ds_exists", {c, DS_TYPE_MAP}), 0);
    EXPECT_EQ(Real("ds_exists", {l, DS_TYPE_LIST}), 0);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsMapBuiltins, IterationOrderAndSmallBucketCounts) {
    const Val m = Call("ds_map_create", {16});
    EXPECT_TRUE(IsUndefined(Call("ds_map_find_first", {m})));
    EXPECT_TRUE(IsUndefined(Call("ds_map_find_last", {m})));
    for (const char* key : {"one", "two", "three", "four", "five"}) Call("ds_map_add", {m, key, key});
    // Walk forward from the first key and back from the last one.
    std::vector<std::string> forward, backward;
    // find_next returns undefined after the last key, which ends the walk. Only agreement between
    // both directions is checked, not a particular order.
    for (Val k = Call("ds_map_find_first", {m}); !IsUndefined(k); k = Call("ds_map_find_next", {m, k}))
        forward.push_back(Show(k.p()));
    for (Val k = Call("ds_map_find_last", {m}); !IsUndefined(k); k = Call("ds_map_find_previous", {m, k}))
        backward.insert(backward.begin(), Show(k.p()));
    EXPECT_EQ(forward.size(), 5u);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(Text("ds_map_find_value", {m, "three"}), "three");

    // Bucket counts that are no power of two, or absurd, still make working maps.
    for (int buckets : {0, 3, -5, 1 << 30}) {
        const Val n = Call("ds_map_create", {buckets});
        Call("ds_map_add", {n, "k", 1});
        EXPECT_EQ(Real("ds_map_find_value", {n, "k"}), 1) << buckets;
    }
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsMapBuiltins, CopyClearWriteRead) {
    const Val m = Call("ds_map_create");
    Call("ds_map_add", {m, "a", 1});
    Call("ds_map_add", {m, "b", "bee"});
    const Val n = Call("ds_map_create");
    Call("ds_map_copy", {n, m});
    EXPECT_EQ(Text("ds_map_find_value", {n, "b"}), "bee");
    // Written before the clear, so the text is the sole source from which the read can restore
    // both entries.
    const std::string text = Text("ds_map_write", {m});
    Call("ds_map_clear", {m});
    EXPECT_EQ(Real("ds_map_empty", {m}), 1);
    Call("ds_map_read", {m, text.c_str()});
    EXPECT_EQ(Real("ds_map_find_value", {m, "a"}), 1);
    EXPECT_EQ(Text("ds_map_find_value", {m, "b"}), "bee");
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsMapBuiltins, NativeEntryPoints) {
    const int32_t m = DsMap_Create();
    DsMap_AddInt(m, "int", 3);
    DsMap_AddReal(m, "real", 2.5);
    DsMap_AddInt64(m, "int64", 1LL << 40);
    DsMap_AddString(m, "text", "hi");
    const int32_t l = DsList_Create();
    DsMap_AddList(m, "list", l);
    // The unchecked adds report through their result: true for a new key, false for one that is
    // taken.
    EXPECT_TRUE(DsMap_AddRealUnchecked(m, "u", 1));
    EXPECT_FALSE(DsMap_AddRealUnchecked(m, "u", 2));
    EXPECT_TRUE(DsMap_AddStringUnchecked(m, "s", "t"));
    EXPECT_FALSE(DsMap_AddStringUnchecked(m + 5, "s", "t"));  // no map: nothing, no report
    EXPECT_FALSE(errors.Reported());

    // Read from the map itself, because the find built-in strips the marks that are checked below.
    const CDS_Map* map = DsMap_Get(m);
    Val key("int64");
    ASSERT_NE(map->Find(key.p()), nullptr);
    EXPECT_EQ(map->Find(key.p())->value.kind, static_cast<uint32_t>(VALUE_INT64));
    EXPECT_EQ(Real("ds_map_find_value", {m, "int"}), 3);
    EXPECT_EQ(Real("ds_map_find_value", {m, "real"}), 2.5);
    EXPECT_EQ(Text("ds_map_find_value", {m, "text"}), "hi");
    Val listKey("list");
    EXPECT_EQ(map->Find(listKey.p())->value.kind, VALUE_REAL | kDsNestList);

    DsMap_AddReal(m + 5, "k", 1);
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
    DsMap_AddList(m, "list2", l + 5);
    EXPECT_NE(TakeReport().find("Invalid list index for value"), std::string::npos);
    // Clearing destroys the nested list too, because its cell still bears the list mark.
    DsMap_Clear(m);
    EXPECT_EQ(DsList_Get(l), nullptr);
    DsMap_Clear(m + 5);
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
}

}  // namespace
