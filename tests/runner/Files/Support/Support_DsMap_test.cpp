#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DsTestSupport.h"

namespace {

using MapTest = DsTest;
using Strings = std::vector<std::string>;

Strings Keys(const CDS_Map& map) {
    Strings out;
    auto it = map.Begin();
    for (DsMapEntry* e = CDS_Map::Next(&it); e != nullptr; e = CDS_Map::Next(&it)) out.push_back(Show(&e->key));
    return out;
}

TEST_F(MapTest, IterationFollowsTheKeyBuckets) {
    CDS_Map map;
    for (const Val& key : {Val("a"), Val("b"), Val(1), Val(2)}) map.Add(key.p(), Val(0).p());
    EXPECT_EQ(Keys(map), (Strings{"b", "2", "a", "1"}));
    std::vector<uint32_t> buckets;
    for (const Val& key : {Val("b"), Val(2), Val("a"), Val(1)}) buckets.push_back(DsMap_KeyHash(key.p()) & 4095);
    EXPECT_EQ(buckets, (std::vector<uint32_t>{6, 262, 444, 3094}));
    EXPECT_EQ(Show(&map.FindFirst()->key), "b");
    EXPECT_EQ(Show(&map.FindLast()->key), "1");
}

TEST_F(MapTest, AddSetReplace) {
    CDS_Map map;
    EXPECT_TRUE(map.Add(Val("a").p(), Val(1).p()));
    EXPECT_FALSE(map.Add(Val("a").p(), Val(2).p()));
    EXPECT_EQ(Show(&map.Find(Val("a").p())->value), "1");
    EXPECT_FALSE(map.Replace(Val("b").p(), Val(2).p()));  // absent: added
    EXPECT_TRUE(map.Replace(Val("b").p(), Val(3).p()));
    EXPECT_EQ(Show(&map.Find(Val("b").p())->value), "3");

    Val previous;
    map.Set(Val("a").p(), Val("new").p(), previous.get());
    EXPECT_EQ(Show(previous.p()), "1");
    map.Set(Val("c").p(), Val(7).p(), previous.get());
    EXPECT_EQ(Show(previous.p()), "7");  // absent: the new value
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_TRUE(map.AddStringKey("d", 4, nullptr));
    EXPECT_TRUE(map.AddStringKey("e", 4, "text"));
    EXPECT_FALSE(map.AddStringKey("e", 5, nullptr));
    EXPECT_EQ(Show(&map.Find(Val("e").p())->value), "text");
}

TEST_F(MapTest, KeysMatchByKindAndExactHash) {
    CDS_Map map;
    map.Add(Val(ScriptValue_Int64(1)).p(), Val("int").p());
    EXPECT_EQ(map.Find(Val(1).p()), nullptr);
    map.Add(Val(1).p(), Val("real").p());
    EXPECT_EQ(map.Find(Val(1.0 + 1e-12).p()), nullptr);
    EXPECT_EQ(Show(&map.Find(Val(1).p())->value), "real");
    EXPECT_EQ(Show(&map.Find(Val(ScriptValue_Int64(1)).p())->value), "int");
}

TEST_F(MapTest, FindNextAndPrevious) {
    CDS_Map map;
    for (const Val& key : {Val("a"), Val("b"), Val(1), Val(2)}) map.Add(key.p(), Val(0).p());
    EXPECT_EQ(Show(&map.FindNext(Val("b").p())->key), "2");
    EXPECT_EQ(Show(&map.FindNext(Val("a").p())->key), "1");
    EXPECT_EQ(map.FindNext(Val(1).p()), nullptr);  // the last
    EXPECT_EQ(Show(&map.FindPrevious(Val(1).p())->key), "a");
    EXPECT_EQ(map.FindPrevious(Val("b").p()), nullptr);  // the first
    EXPECT_EQ(map.FindNext(Val("zz").p()), nullptr);
    EXPECT_EQ(map.FindPrevious(Val(99).p()), nullptr);

    CDS_Map ints;
    ints.Add(Val(ScriptValue_Int32(5)).p(), Val(0).p());
    ints.Add(Val(ScriptValue_Int32(6)).p(), Val(0).p());
    EXPECT_EQ(ints.FindNext(Val(ScriptValue_Int32(5)).p()), nullptr);  // other kinds never match
    EXPECT_EQ(ints.FindPrevious(Val(ScriptValue_Int32(6)).p()), nullptr);
}

TEST_F(MapTest, DeleteInASharedBucket) {
    CDS_Map map(1);  // every key in one bucket
    for (const char* key : {"x", "y", "z"}) map.Add(Val(key).p(), Val(key).p());
    EXPECT_TRUE(map.Delete(Val("y").p()));
    EXPECT_FALSE(map.Delete(Val("y").p()));
    EXPECT_EQ(Keys(map), (Strings{"x", "z"}));
    EXPECT_EQ(map.GetCount(), 2);
}

TEST_F(MapTest, SmallBucketCountsBehaveLikeAnyMap) {
    CDS_Map map(16);
    for (int i = 0; i < 100; ++i) map.Add(Val(i).p(), Val(i * 2).p());
    EXPECT_EQ(map.GetCount(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(map.Find(Val(i).p())->value.real, i * 2);
    CDS_Map copy(16);
    copy.Copy(&map);
    EXPECT_EQ(Keys(copy), Keys(map));
}

TEST_F(MapTest, CreateFromPairsFirstKeyWins) {
    const int32_t id = DsMap_CreateFromPairs(3, "status", 0.0, static_cast<const char*>(nullptr), "status", 1.0,
                                             static_cast<const char*>(nullptr), "url", 0.0, "http://x");
    CDS_Map* map = DsMap_Get(id);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetCount(), 2);
    EXPECT_EQ(Show(&map->Find(Val("status").p())->value), "0");
    EXPECT_EQ(Show(&map->Find(Val("url").p())->value), "http://x");
    EXPECT_EQ(DsMap_Get(DsMap_CreateFromPairs(0))->GetCount(), 0);
}

TEST_F(MapTest, ClearDestroysMarkedStructuresCopyDoesNot) {
    for (int i = 0; i < 5; ++i) DsTable_New(&g_DsLists);
    CDS_Map map;
    map.Add(Val("list").p(), Val::Marked(4, kDsNestList).p());
    map.Add(Val("key marks are ignored").p(), Val(0).p());
    CDS_Map copy;
    copy.Add(Val("old").p(), Val::Marked(3, kDsNestList).p());
    copy.Copy(&map);  // its own marked value goes without destroying list 3
    EXPECT_NE(DsList_Get(3), nullptr);
    EXPECT_EQ(copy.Find(Val("list").p())->value.kind, VALUE_REAL | kDsNestList);

    map.Clear();
    EXPECT_EQ(DsList_Get(4), nullptr);
    EXPECT_TRUE(map.Empty());
    copy.RemoveAll();  // its mark is stale now
}

// Many more entries than buckets, with deletions in the middle of probe runs
// and keys added again: every lookup stays right, and the iteration order is
// still bucket by bucket, each bucket in the order its keys were (last) added.
TEST_F(MapTest, LargeMapsKeepLookupsAndBucketOrderThroughDeletes) {
    CDS_Map map;
    std::vector<Val> keys;
    for (int i = 0; i < 12000; ++i) keys.emplace_back(i * 1.5);
    for (int i = 0; i < 3000; ++i) keys.emplace_back(("k" + std::to_string(i)).c_str());
    std::vector<int> addedAt(keys.size(), -1);  // -1: absent
    int clock = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(map.Add(keys[i].p(), Val(static_cast<int>(i)).p()));
        addedAt[i] = clock++;
    }
    for (size_t i = 0; i < keys.size(); i += 3) {
        ASSERT_TRUE(map.Delete(keys[i].p())) << i;
        addedAt[i] = -1;
    }
    for (size_t i = 0; i < keys.size(); i += 9) {  // a third of the deleted keys come back
        map.Set(keys[i].p(), Val(static_cast<int>(i)).p(), nullptr);
        addedAt[i] = clock++;
    }
    size_t present = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const DsMapEntry* e = map.Find(keys[i].p());
        ASSERT_EQ(e != nullptr, addedAt[i] >= 0) << i;
        if (e != nullptr) {
            EXPECT_EQ(e->value.real, static_cast<double>(i));
            ++present;
        }
    }
    EXPECT_EQ(map.GetCount(), static_cast<int32_t>(present));

    std::vector<size_t> expected;
    for (size_t i = 0; i < keys.size(); ++i)
        if (addedAt[i] >= 0) expected.push_back(i);
    std::sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
        const uint32_t ba = DsMap_KeyHash(keys[a].p()) & 4095, bb = DsMap_KeyHash(keys[b].p()) & 4095;
        return ba != bb ? ba < bb : addedAt[a] < addedAt[b];
    });
    std::vector<size_t> seen;
    auto it = map.Begin();
    for (DsMapEntry* e = CDS_Map::Next(&it); e != nullptr; e = CDS_Map::Next(&it))
        seen.push_back(static_cast<size_t>(e->value.real));
    EXPECT_EQ(seen, expected);
}

// A real and a 64-bit integer with the same payload bytes hash alike but are
// different keys: each is found, deleted and re-added on its own.
TEST_F(MapTest, KeysSharingAHashStayApart) {
    CDS_Map map;
    const Val real(2.5);
    const Val integer(ScriptValue_Int64(real.v.v64));
    ASSERT_EQ(DsMap_KeyHash(real.p()), DsMap_KeyHash(integer.p()));
    EXPECT_TRUE(map.Add(real.p(), Val("real").p()));
    EXPECT_TRUE(map.Add(integer.p(), Val("integer").p()));
    EXPECT_EQ(Show(&map.Find(real.p())->value), "real");
    EXPECT_EQ(Show(&map.Find(integer.p())->value), "integer");
    EXPECT_TRUE(map.Delete(real.p()));
    EXPECT_EQ(map.Find(real.p()), nullptr);
    EXPECT_EQ(Show(&map.Find(integer.p())->value), "integer");
    EXPECT_TRUE(map.Add(real.p(), Val("again").p()));
    EXPECT_EQ(Show(&map.FindFirst()->value), "integer");  // same bucket, added later
    EXPECT_EQ(Show(&map.FindLast()->value), "again");
    EXPECT_FALSE(map.Add(integer.p(), Val("twice").p()));
}

}  // namespace
