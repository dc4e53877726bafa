#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "DsTestSupport.h"
#include "Platform/Random.h"

// Counts the large blocks taken with operator new while counting is on
// (every test of this program allocates through here; only the sort's test counts).
namespace {
std::atomic<bool> s_countLargeBlocks{false};
std::atomic<int32_t> s_largeBlocks{0};
constexpr std::size_t kLargeBlockBytes = 64 * 1024;
}  // namespace

void* operator new(std::size_t size) {
    if (size >= kLargeBlockBytes && s_countLargeBlocks.load(std::memory_order_relaxed)) ++s_largeBlocks;
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using ListTest = DsTest;

std::vector<std::string> Contents(const CDS_List& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) out.push_back(Show(list.GetItem(i)));
    return out;
}

void Fill(CDS_List* list, const std::vector<Val>& values) {
    for (const Val& v : values) list->Add(v.p());
}

using Strings = std::vector<std::string>;

TEST_F(ListTest, SortMixedKinds) {
    CDS_List list;
    Fill(&list, {2, "b", 1, "a"});
    list.Sort(true);
    EXPECT_EQ(Contents(list), (Strings{"1", "2", "a", "b"}));
    list.Sort(false);
    EXPECT_EQ(Contents(list), (Strings{"b", "a", "2", "1"}));
}

TEST_F(ListTest, SortKeepsEqualElementsAscendingAndReversesThemDescending) {
    CDS_List list;
    Fill(&list, {1.0, 1.0 + 1e-9, 1.0 - 1e-9});
    list.Sort(true);
    EXPECT_EQ(list.GetItem(0)->real, 1.0);
    EXPECT_EQ(list.GetItem(1)->real, 1.0 + 1e-9);
    EXPECT_EQ(list.GetItem(2)->real, 1.0 - 1e-9);
    list.Sort(false);
    EXPECT_EQ(list.GetItem(0)->real, 1.0 - 1e-9);
    EXPECT_EQ(list.GetItem(1)->real, 1.0 + 1e-9);
    EXPECT_EQ(list.GetItem(2)->real, 1.0);
}

// Reals closer than the precision compare equal: ascending keeps them in
// their order, descending reverses them, as an adjacent-swap sort would.
TEST_F(ListTest, SortComparesRealsWithThePrecision) {
    struct Case {
        double precision;
        bool ascending;
        Strings expected;
    };
    const Case cases[] = {
        {0.5, true, {"0", "1.2", "1", "3"}},
        {0.5, false, {"3", "1", "1.2", "0"}},
        {1e-8, true, {"0", "1", "1.2", "3"}},
        {1e-8, false, {"3", "1.2", "1", "0"}},
        {0.0, true, {"0", "1", "1.2", "3"}},
    };
    for (const Case& c : cases) {
        Ds_SetPrecision(c.precision);
        CDS_List list;
        Fill(&list, {1.2, 1.0, 3.0, 0.0});
        list.Sort(c.ascending);
        EXPECT_EQ(Contents(list), c.expected) << c.precision << (c.ascending ? " ascending" : " descending");
    }
    // A long run of near-equal reals (no strict weak order) sorts without loss.
    Ds_SetPrecision(0.5);
    CDS_List many;
    for (int i = 0; i < 3000; ++i) many.Add(Val((i * 37 % 101) * 0.3).p());
    many.Sort(true);
    EXPECT_EQ(many.GetCount(), 3000);
    for (int32_t i = 1; i < many.GetCount(); ++i)
        EXPECT_LE(many.GetItem(i - 1)->real, many.GetItem(i)->real + 0.5 + 1e-6) << i;
}

// The sort order must be a strict weak order over every kind of value, NaN included.
TEST_F(ListTest, SortOrderIsAStrictWeakOrder) {
    std::vector<Val> values = {0.0, -0.0, 1.0, 1.0 + 1e-9, -3.5, std::nan(""), std::numeric_limits<double>::infinity(),
                               "", "a", "b", "ab", Val(), Val(ScriptValue_Int64(5)), Val(ScriptValue_Int32(1)),
                               Val(ScriptValue_Bool(true)), Val(ScriptValue_Ptr(nullptr)), Val::Marked(3, kDsNestMap)};
    auto less = [&](size_t a, size_t b) { return DsList_SortLess(values[a].p(), values[b].p()); };
    auto equiv = [&](size_t a, size_t b) { return !less(a, b) && !less(b, a); };
    const size_t n = values.size();
    for (size_t a = 0; a < n; ++a) {
        EXPECT_FALSE(less(a, a)) << a;
        for (size_t b = 0; b < n; ++b) {
            if (less(a, b)) { EXPECT_FALSE(less(b, a)) << a << " " << b; }
            for (size_t c = 0; c < n; ++c) {
                if (less(a, b) && less(b, c)) { EXPECT_TRUE(less(a, c)) << a << b << c; }
                if (equiv(a, b) && equiv(b, c)) { EXPECT_TRUE(equiv(a, c)) << a << b << c; }
            }
        }
    }
    // And a large mixed list sorts without trouble and keeps every element.
    CDS_List list;
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) list.Add(values[rng() % n].p());
    list.Sort(true);
    for (int32_t i = 1; i < list.GetCount(); ++i) EXPECT_FALSE(DsList_SortLess(list.GetItem(i), list.GetItem(i - 1)));
}

// The sort against its definition: the merge of the elements' positions by
// DsList_SortCompare, taken pair by pair. Lists of reals alone and of texts
// alone sort on keys of their own; every order must come out element for
// element (the very same 16 bytes) as the definition's.
struct SortCase {
    const char* name;
    double precision;
    std::vector<Val> values;
};

std::vector<Val> ShuffledReals(int32_t n, double step, uint32_t seed) {
    std::vector<Val> v;
    for (int32_t i = 0; i < n; ++i) v.emplace_back(i * step);
    std::shuffle(v.begin(), v.end(), std::mt19937(seed));
    return v;
}

std::vector<Val> Texts(std::initializer_list<const char*> texts, int32_t copies) {
    std::vector<Val> v;
    for (int32_t c = 0; c < copies; ++c)
        for (const char* t : texts) v.emplace_back(t);  // each a record of its own
    std::shuffle(v.begin(), v.end(), std::mt19937(11));
    return v;
}

// A shuffled random walk whose steps lie around the precision: none, just
// under it, at it, just over it, or far. Neighbours within the precision
// chain into runs that the tolerance does not order transitively.
std::vector<Val> NearEqualReals(int32_t n, double origin, double precision, uint32_t seed) {
    std::mt19937 random(seed);
    const double steps[] = {0, 0.5, 0.999, 1, 1.001, 2, 1000};
    std::uniform_int_distribution<size_t> pick(0, std::size(steps) - 1);
    std::vector<Val> v;
    double x = origin;
    for (int32_t i = 0; i < n; ++i) {
        x += steps[pick(random)] * precision;
        v.emplace_back(x);
    }
    std::shuffle(v.begin(), v.end(), random);
    return v;
}

// Reals far apart but for one pair within the precision, the closer one put first.
std::vector<Val> OneClosePair(int32_t n, double precision) {
    std::vector<Val> v = ShuffledReals(n, 1.5, 5);
    v.insert(v.begin(), Val(3.0 + precision / 4));
    return v;
}

TEST_F(ListTest, SortGivesTheOrderOfItsComparisonForEveryKindOfList) {
    const double inf = std::numeric_limits<double>::infinity();
    const SortCase cases[] = {
        {"reals far apart", 1e-8, ShuffledReals(300, 1.5, 1)},
        {"reals within the precision of their neighbours", 0.5, ShuffledReals(300, 0.3, 2)},
        {"reals, precision 0", 0.0, ShuffledReals(300, 0.3, 3)},
        {"reals with infinities, signed zeros and bools", 1e-8,
         {1.0, -inf, 0.0, -0.0, inf, 1.0 + 1e-9, -inf, Val(ScriptValue_Bool(true)), 3e38, 3.5e38, -2.0, inf}},
        {"reals beyond single precision", 1e-8, {1e300, -1e300, 1e-300, 0.0, 3.4028235e38, 3.4028236e38}},
        {"texts sharing long prefixes", 1e-8,
         Texts({"key12345", "key1234", "key123456789", "key12345678", "key123456788", "", "a", "\xc3\xa9t\xc3\xa9",
                "\x7f", "key12345678\xff"},
               3)},
        {"mixed kinds", 1e-8,
         {2.0, "b", std::nan(""), Val(ScriptValue_Int64(5)), 1.0 + 1e-9, Val(ScriptValue_Int32(1)), "", Val(),
          Val(ScriptValue_Ptr(nullptr)), 1.0, "a", std::nan(""), Val::Marked(3, kDsNestMap), "b"}},
    };
    std::vector<SortCase> all(std::begin(cases), std::end(cases));
    all.push_back({"far apart but for one close pair", 1e-3, OneClosePair(500, 1e-3)});
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        all.push_back({"a walk of steps around the precision", 1e-2, NearEqualReals(150, seed, 1e-2, seed)});
        all.push_back({"a walk of tiny reals at the default precision", 1e-8, NearEqualReals(150, 0, 1e-8, seed)});
    }
    for (const SortCase& c : all) {
        Ds_SetPrecision(c.precision);
        for (bool ascending : {true, false}) {
            CDS_List list;
            for (const Val& v : c.values) list.Add(v.p());
            std::vector<int32_t> order = DsValues_StableOrder(
                list.GetCount(), [&](int32_t x, int32_t y) { return DsList_SortCompare(list.GetItem(x), list.GetItem(y)); });
            if (!ascending) std::reverse(order.begin(), order.end());
            std::vector<ScriptValue> expected;
            for (int32_t i : order) expected.push_back(*list.GetItem(i));
            list.Sort(ascending);
            ASSERT_EQ(list.GetCount(), static_cast<int32_t>(expected.size()));
            for (int32_t i = 0; i < list.GetCount(); ++i) {
                const ScriptValue& got = *list.GetItem(i);
                EXPECT_TRUE(got.kind == expected[i].kind && got.v64 == expected[i].v64)
                    << c.name << (ascending ? " ascending" : " descending") << " at " << i << ": " << Show(&got)
                    << " where the comparison puts " << Show(&expected[i]);
            }
        }
    }
}

TEST_F(ListTest, FindIndexUsesThePrecision) {
    CDS_List list;
    Fill(&list, {"x", 0.3});
    Val sum(0.1 + 0.2);
    EXPECT_EQ(list.FindIndex(sum.p()), 1);
    Val near(0.3 + 1e-7);  // a different single-precision value
    EXPECT_EQ(list.FindIndex(near.p()), -1);
    Ds_SetPrecision(1e-6);
    EXPECT_EQ(list.FindIndex(near.p()), 1);
    Ds_SetPrecision(0);
    EXPECT_EQ(list.FindIndex(near.p()), -1);
    Val x("x");
    EXPECT_EQ(list.FindIndex(x.p()), 0);
}

TEST_F(ListTest, InsertSetAndDelete) {
    CDS_List list;
    Fill(&list, {1, 2});
    Val v(9);
    list.Insert(2, v.p());  // at count: appends
    list.Insert(4, v.p());  // past count: nothing
    list.Insert(0, v.p());
    EXPECT_EQ(Contents(list), (Strings{"9", "1", "2", "9"}));
    list.Delete(1);
    EXPECT_EQ(Contents(list), (Strings{"9", "2", "9"}));

    CDS_List fresh;
    fresh.Set(5, v.p(), nullptr);
    EXPECT_EQ(Contents(fresh), (Strings{"0", "0", "0", "0", "0", "9"}));

    CDS_List shrink;
    Fill(&shrink, {"a", "b", "c"});
    shrink.Delete(2);
    Val z("z");
    shrink.Set(3, z.p(), nullptr);  // one past the end: the vacated slot shows the real 0
    EXPECT_EQ(Contents(shrink), (Strings{"a", "b", "0", "z"}));

    Val previous;
    shrink.Set(0, v.p(), previous.get());
    EXPECT_EQ(Show(previous.p()), "a");
    EXPECT_EQ(shrink.Set(-1, v.p(), nullptr), nullptr);
}

TEST_F(ListTest, StoringAnElementOfItselfWhileTheArrayMoves) {
    CDS_List list;
    Val text("keep");
    list.Add(text.p());
    for (int i = 0; i < 40; ++i) list.Add(list.GetItem(0));        // grows while reading slot 0
    for (int i = 0; i < 40; ++i) list.Insert(0, list.GetItem(0));  // shifts while reading slot 0
    list.Set(100, list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetCount(), 101);
    for (int32_t i = 0; i < 81; ++i) EXPECT_EQ(Show(list.GetItem(i)), "keep") << i;
    EXPECT_EQ(Show(list.GetItem(100)), "keep");
}

TEST_F(ListTest, GrowthSteps) {
    CDS_List list;
    Val v(1);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 200; ++i) {
        list.Add(v.p());
        if (capacities.empty() || capacities.back() != list.m_capacity) capacities.push_back(list.m_capacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182, 204}));
}

TEST_F(ListTest, ShuffleKeepsTheElements) {
    Random_SetSeed(42);
    CDS_List one;
    Fill(&one, {"only"});
    one.Shuffle();
    EXPECT_EQ(Contents(one), (Strings{"only"}));

    CDS_List list;
    for (int i = 0; i < 50; ++i) list.Add(Val(i).p());
    list.Shuffle();
    Strings ordered;
    for (int i = 0; i < 50; ++i) ordered.push_back(std::to_string(i));
    const Strings after = Contents(list);
    EXPECT_NE(after, ordered);
    Strings sorted = after, expected = ordered;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

TEST_F(ListTest, CopyCarriesMarksAndReleasesWhatFallsOutside) {
    const int32_t blocks = MemoryManager_BlocksInUse();
    {
        CDS_List source;
        source.Add(Val::Marked(2, kDsNestList).p());
        CDS_List copy;
        for (int i = 0; i < 40; ++i) copy.Add(Val("old").p());
        copy.Copy(&source);
        EXPECT_EQ(copy.GetCount(), 1);
        EXPECT_EQ(copy.GetItem(0)->kind, VALUE_REAL | kDsNestList);
        copy.m_values[0].kind = VALUE_REAL;  // no list 2 to destroy either way
        source.m_values[0].kind = VALUE_REAL;
    }
    EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);
}

// Destroying a list looks at every element once and acts only on what needs
// it: a single mark or text among numbers, anywhere in the list, is still
// destroyed or released (the leak check sees a missed text).
TEST_F(ListTest, DestroyingFindsTheOneMarkOrTextAmongNumbers) {
    for (int at : {0, 37, 99}) {
        SCOPED_TRACE(at);
        const int32_t nested = DsTable_New(&g_DsMaps);
        const int32_t marked = DsTable_New(&g_DsLists);
        const int32_t texts = DsTable_New(&g_DsLists);
        for (int i = 0; i < 100; ++i) {
            DsList_Get(marked)->Add(i == at ? Val::Marked(nested, kDsNestMap).p() : Val(i).p());
            DsList_Get(texts)->Add(i == at ? Val("text").p() : Val(i).p());
        }
        DsTable_Destroy(&g_DsLists, texts);
        DsTable_Destroy(&g_DsLists, marked);
        EXPECT_EQ(DsMap_Get(nested), nullptr);
    }
}

// Appends copy a number over the slot at the count without releasing it, and
// destruction looks only below the count, so whatever lowers the count must
// leave no reference or mark behind it (a text left there would leak, or be
// released twice after a delete's move).
TEST_F(ListTest, SlotsPastTheCountHoldNothingToRelease) {
    struct Case {
        const char* name;
        void (*lower)(CDS_List* list, const CDS_List* other);
    } cases[] = {
        {"delete first", [](CDS_List* l, const CDS_List*) { l->Delete(0); }},
        {"delete last", [](CDS_List* l, const CDS_List*) { l->Delete(l->GetCount() - 1); }},
        {"clear", [](CDS_List* l, const CDS_List*) { l->Clear(); }},
        {"copy of a shorter list", [](CDS_List* l, const CDS_List* other) { l->Copy(other); }},
        {"read", [](CDS_List* l, const CDS_List* other) {
             char* text = nullptr;
             other->Write(&text);
             l->Read(text, false);
             MemoryManager_Free(text);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDS_List shorter;
        Fill(&shorter, {"s", 1});
        shorter.Delete(1);  // a stale slot in the source too
        CDS_List list;
        for (int i = 0; i < 20; ++i) list.Add(i % 2 == 0 ? Val("text").p() : Val::Marked(i, kDsNestMap).p());
        c.lower(&list, &shorter);
        for (int32_t i = list.GetCount(); i < list.m_slots; ++i) {
            ASSERT_FALSE(DsValue_HoldsReference(&list.m_values[i])) << i;
            ASSERT_EQ(list.m_values[i].kind & kDsNestMarks, 0u) << i;
        }
        for (int i = list.GetCount(); i < 20; ++i) list.Add(Val(i).p());  // over the freed slots
        for (int32_t i = 0; i < list.GetCount(); ++i) list.m_values[i].kind &= 0x0000FFFFu;  // no maps to destroy
    }
}

// ---------------------------------------------------------------- stack

using StackTest = DsTest;

TEST_F(StackTest, PushPopTopAndCopy) {
    CDS_Stack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.Top(), nullptr);
    for (int i = 1; i <= 3; ++i) stack.Push(Val(i).p());
    EXPECT_EQ(Show(stack.Top()), "3");
    EXPECT_EQ(Show(stack.Pop()), "3");
    EXPECT_EQ(stack.Size(), 2);

    CDS_Stack copy;
    copy.Copy(&stack);
    EXPECT_EQ(Show(copy.Pop()), "2");
    EXPECT_EQ(Show(copy.Pop()), "1");
    EXPECT_TRUE(copy.Empty());
    copy.Copy(nullptr);
    EXPECT_EQ(copy.m_capacity, 0);
}

TEST_F(StackTest, PoppedTextsAreReleasedByClear) {
    const int32_t blocks = MemoryManager_BlocksInUse();
    {
        CDS_Stack stack;
        stack.Push(Val("popped").p());
        stack.Pop();
        stack.Clear();
        stack.Push(Val("left").p());
        stack.Pop();
    }
    EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);
}

// ---------------------------------------------------------------- queue

using QueueTest = DsTest;

TEST_F(QueueTest, DequeueCompactsOnceThePrefixIsLong) {
    CDS_Queue queue;
    for (int i = 1; i <= 20; ++i) queue.Enqueue(Val(i).p());
    ScriptValue* last = nullptr;
    for (int i = 1; i <= 17; ++i) {
        last = queue.Dequeue();
        if (i < 17) { EXPECT_GT(queue.m_head, 0); }
    }
    EXPECT_EQ(Show(last), "17");  // still readable after the compaction
    EXPECT_EQ(queue.m_head, 0);
    EXPECT_EQ(queue.m_tail, 3);
    EXPECT_EQ(Show(queue.Head()), "18");
    EXPECT_EQ(Show(queue.Tail()), "20");
    EXPECT_EQ(queue.Size(), 3);
}

TEST_F(QueueTest, CopyOfSixteenAndClear) {
    CDS_Queue queue;
    for (int i = 0; i < 16; ++i) queue.Enqueue(Val(std::to_string(i).c_str()).p());
    CDS_Queue copy;
    copy.Copy(&queue);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Show(copy.Dequeue()), std::to_string(i));
    EXPECT_EQ(copy.Dequeue(), nullptr);
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.m_capacity, 0);
    queue.Enqueue(Val("again").p());
    EXPECT_EQ(Show(queue.Head()), "again");
}

// ---------------------------------------------------------------- priority

using PriorityTest = DsTest;

TEST_F(PriorityTest, FirstInStorageOrderWinsTies) {
    CDS_Priority pq;
    pq.Add(Val("a").p(), Val(5).p());
    pq.Add(Val("b").p(), Val(1).p());
    pq.Add(Val("c").p(), Val(1).p());
    EXPECT_EQ(Show(pq.FindMin()), "b");
    Val out;
    pq.DeleteMin(out.get());
    EXPECT_EQ(Show(out.p()), "b");
    EXPECT_EQ(Show(&pq.m_values[1]), "c");  // the last entry moved into the freed slot
    EXPECT_EQ(pq.Size(), 2);
    EXPECT_EQ(Show(pq.FindMin()), "c");
    EXPECT_EQ(Show(pq.FindMax()), "a");

    CDS_Priority flat;
    for (const char* name : {"a", "b", "c"}) flat.Add(Val(name).p(), Val(1).p());
    EXPECT_EQ(Show(flat.FindMax()), "a");
    EXPECT_EQ(Show(flat.FindMin()), "a");
}

TEST_F(PriorityTest, EmptyAndValueOperations) {
    CDS_Priority pq;
    Val out("stale");
    pq.DeleteMin(out.get());
    EXPECT_EQ(Show(out.p()), "0");
    EXPECT_EQ(pq.FindMax(), nullptr);

    pq.Add(Val("x").p(), Val(3).p());
    pq.Add(Val("y").p(), Val(4).p());
    pq.Add(Val("z").p(), Val(5).p());
    EXPECT_EQ(Show(pq.FindPriority(Val("y").p())), "4");
    EXPECT_EQ(pq.FindPriority(Val("w").p()), nullptr);
    pq.ChangePriority(Val("y").p(), Val(9).p());
    EXPECT_EQ(Show(pq.FindMax()), "y");
    pq.DeleteValue(Val("x").p());
    EXPECT_EQ(Show(&pq.m_values[0]), "z");
    pq.DeleteMax(out.get());
    EXPECT_EQ(Show(out.p()), "y");
    pq.DeleteMax(out.get());
    EXPECT_EQ(Show(out.p()), "z");
    EXPECT_TRUE(pq.Empty());

    CDS_Priority copy;
    pq.Add(Val("q").p(), Val(1).p());
    copy.Copy(&pq);
    EXPECT_EQ(Show(copy.FindMin()), "q");
}

// The capacity scripts can reach through stale slots follows the list's own
// rule (16 slots up to 127, then an eighth) while the block under it grows
// faster; slots between the count and the capacity read as the real 0.
TEST_F(ListTest, CapacityFollowsTheGrowthRule) {
    CDS_List list;
    int32_t capacity = 0;
    for (int i = 0; i < 2000; ++i) {
        if (i >= capacity) capacity = i + std::max(16, capacity / 8);
        list.Add(Val(i).p());
        ASSERT_EQ(list.m_capacity, capacity) << i;
        ASSERT_GE(list.m_slots, list.m_capacity);
    }
    const int32_t last = list.m_capacity - 1;
    list.Set(last, Val(7).p(), nullptr);
    EXPECT_EQ(Show(list.GetItem(last - 1)), "0");
}

// Sorting a long list again takes its working space from the sort before:
// fresh pages for every sort cost more than the sort itself.
TEST_F(ListTest, SortKeepsItsWorkingSpace) {
    for (const bool texts : {false, true}) {
        CDS_List list;
        for (const Val& v : ShuffledReals(20000, 0.25, 3)) list.Add(texts ? Val(Show(v.p()).c_str()).p() : v.p());
        list.Sort(true);
        s_largeBlocks = 0;
        s_countLargeBlocks = true;
        list.Sort(false);
        list.Sort(true);
        s_countLargeBlocks = false;
        EXPECT_EQ(s_largeBlocks.load(), 0) << (texts ? "texts" : "reals");
        for (int32_t i = 1; i < list.GetCount(); ++i)
            ASSERT_FALSE(DsList_SortLess(list.GetItem(i), list.GetItem(i - 1))) << i;
    }
}

}  // namespace
