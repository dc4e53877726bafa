#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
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

// A key is found by the value it was stored from (one shared text record)
// and by an equal text of its own; a NaN key, equal to nothing, is found by
// no value, not even the one it was stored from.
TEST_F(MapTest, KeysMatchSharedAndSeparateTextsButNeverNaN) {
    CDS_Map map;
    const Val text("shared");
    const Val nan(std::numeric_limits<double>::quiet_NaN());
    map.Add(text.p(), Val(1).p());
    map.Add(nan.p(), Val(2).p());
    ASSERT_NE(map.Find(text.p()), nullptr);
    EXPECT_EQ(map.Find(text.p())->key.str, text.v.str);
    EXPECT_EQ(Show(&map.Find(Val("shared").p())->value), "1");
    EXPECT_EQ(map.Find(Val("Shared").p()), nullptr);
    EXPECT_EQ(map.Find(nan.p()), nullptr);
    EXPECT_TRUE(map.Add(nan.p(), Val(3).p()));  // a second entry: the first is never matched
    EXPECT_EQ(map.GetCount(), 3);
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

// The indices of the present keys (addedAt[i] >= 0, the time key i was last
// added) in the order a map of 4,096 buckets walks them: by bucket, then by
// the time added. An independent model of the order the map keeps.
std::vector<size_t> BucketSort(const std::vector<Val>& keys, const std::vector<int>& addedAt) {
    std::vector<size_t> order;
    for (size_t i = 0; i < keys.size(); ++i)
        if (addedAt[i] >= 0) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const uint32_t ba = DsMap_KeyHash(keys[a].p()) & 4095, bb = DsMap_KeyHash(keys[b].p()) & 4095;
        return ba != bb ? ba < bb : addedAt[a] < addedAt[b];
    });
    return order;
}

// The values of a map whose values are key indices, in iteration order.
std::vector<size_t> ValueOrder(const CDS_Map& map) {
    std::vector<size_t> order;
    auto it = map.Begin();
    for (DsMapEntry* e = CDS_Map::Next(&it); e != nullptr; e = CDS_Map::Next(&it))
        order.push_back(static_cast<size_t>(e->value.real));
    return order;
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

    EXPECT_EQ(ValueOrder(map), BucketSort(keys, addedAt));
}

// A map past 2 MiB of records and of index (which then lie in huge pages),
// with deletes in both kinds of chunk and their records reused: lookups,
// the count, the bucket order and a copy stay right, and a clear gives back
// every byte.
TEST_F(MapTest, MapsPastTwoMegabytesKeepLookupsOrderAndCopies) {
    const int32_t bytesBefore = MemoryManager_BytesInUse();
    constexpr int kKeys = 140000;  // the index grows past 2^17 slots at 131,073
    std::vector<Val> keys;
    keys.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) keys.emplace_back(static_cast<double>((int64_t{i} * 7919) % 1000003));
    std::vector<int> addedAt(kKeys);
    {
        CDS_Map map;
        for (int i = 0; i < kKeys; ++i) {
            map.Set(keys[i].p(), Val(i).p(), nullptr);
            addedAt[i] = i;
        }
        int clock = kKeys;
        for (int i = 0; i < kKeys; i += 7) {
            ASSERT_TRUE(map.Delete(keys[i].p())) << i;
            addedAt[i] = -1;
        }
        for (int i = 0; i < kKeys; i += 21) {
            ASSERT_TRUE(map.Add(keys[i].p(), Val(i).p())) << i;
            addedAt[i] = clock++;
        }
        int32_t present = 0;
        for (int i = 0; i < kKeys; ++i) {
            const DsMapEntry* e = map.Find(keys[i].p());
            ASSERT_EQ(e != nullptr, addedAt[i] >= 0) << i;
            if (e == nullptr) continue;
            ASSERT_EQ(e->value.real, i);
            ++present;
        }
        EXPECT_EQ(map.GetCount(), present);
        const std::vector<size_t> order = BucketSort(keys, addedAt);
        EXPECT_EQ(ValueOrder(map), order);
        CDS_Map copy;
        copy.Copy(&map);
        EXPECT_EQ(ValueOrder(copy), order);
        EXPECT_EQ(copy.Find(keys[kKeys - 1].p())->value.real, kKeys - 1);
        map.Clear();
        EXPECT_EQ(map.Find(keys[1].p()), nullptr);
    }
    EXPECT_EQ(MemoryManager_BytesInUse(), bytesBefore);
}

// The bucket array is built when something first walks the map. Whether that
// happens before any change (map `early`) or only at the end (map `late`), a
// seeded run of adds, deletes, re-adds and whole clears gives the order an
// independent bucket sort gives, with freed entries reused on the way.
TEST_F(MapTest, BucketOrderIsTheSameWhenTheBucketsAreBuiltEarlyOrLate) {
    std::vector<Val> keys;
    for (int i = 0; i < 300; ++i) keys.emplace_back(i * 0.25);
    for (int i = 0; i < 200; ++i) keys.emplace_back(("t" + std::to_string(i)).c_str());
    CDS_Map early, late;
    EXPECT_EQ(early.FindFirst(), nullptr);  // builds its (empty) buckets now
    std::vector<int> addedAt(keys.size(), -1);
    int clock = 0;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 6000; ++step) {
        const size_t k = next(static_cast<uint32_t>(keys.size()));
        const Val value(static_cast<int>(k));
        if (step == 3000) {  // a clear in the middle: both maps start again from nothing
            early.Clear();
            late.Clear();
            std::fill(addedAt.begin(), addedAt.end(), -1);
        } else if (next(3) == 0) {
            EXPECT_EQ(early.Delete(keys[k].p()), addedAt[k] >= 0);
            EXPECT_EQ(late.Delete(keys[k].p()), addedAt[k] >= 0);
            addedAt[k] = -1;
        } else {
            EXPECT_EQ(early.Add(keys[k].p(), value.p()), addedAt[k] < 0);
            EXPECT_EQ(late.Add(keys[k].p(), value.p()), addedAt[k] < 0);
            if (addedAt[k] < 0) addedAt[k] = clock++;
        }
        if (step % 1000 == 999) {
            ASSERT_EQ(ValueOrder(early), BucketSort(keys, addedAt)) << step;
        }
    }
    EXPECT_EQ(late.GetCount(), early.GetCount());
    EXPECT_EQ(ValueOrder(late), BucketSort(keys, addedAt));
    EXPECT_EQ(Show(&late.FindLast()->key), Show(&early.FindLast()->key));
}

// Keys that hash alike but are different keys: each is found, deleted and
// re-added on its own. A real and a 64-bit integer share their payload
// bytes; two texts of one length share their CRC-32.
TEST_F(MapTest, KeysSharingAHashStayApart) {
    const struct {
        const char* name;
        Val first, second;
    } cases[] = {
        {"a real and an integer", 2.5, Val(ScriptValue_Int64(Val(2.5).v.v64))},
        {"two texts", "plumless", "buckeroo"},
    };
    for (const auto& c : cases) {
        CDS_Map map;
        ASSERT_EQ(DsMap_KeyHash(c.first.p()), DsMap_KeyHash(c.second.p())) << c.name;
        EXPECT_TRUE(map.Add(c.first.p(), Val("first").p())) << c.name;
        EXPECT_TRUE(map.Add(c.second.p(), Val("second").p())) << c.name;
        EXPECT_EQ(Show(&map.Find(c.first.p())->value), "first") << c.name;
        EXPECT_EQ(Show(&map.Find(c.second.p())->value), "second") << c.name;
        EXPECT_TRUE(map.Delete(c.first.p())) << c.name;
        EXPECT_EQ(map.Find(c.first.p()), nullptr) << c.name;
        EXPECT_EQ(Show(&map.Find(c.second.p())->value), "second") << c.name;
        EXPECT_TRUE(map.Add(c.first.p(), Val("again").p())) << c.name;
        EXPECT_EQ(Show(&map.FindFirst()->value), "second") << c.name;  // same bucket, added later
        EXPECT_EQ(Show(&map.FindLast()->value), "again") << c.name;
        EXPECT_FALSE(map.Add(c.second.p(), Val("twice").p())) << c.name;
    }
}

}  // namespace
