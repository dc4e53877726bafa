/*
 * Checks how the hash table, pointer list, arrays and linked list keep their links, counts and
 * capacities, and which of them dispose of the elements they point to. Many checks read public
 * fields such as buckets, capacity and items directly, so a change of layout or growth policy
 * shows here as well as a wrong result. Disposal is watched through a shared count of live
 * instances that tests compare with absolute numbers, so each test using it has to bring it back
 * to zero.
 */
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "Platform/Hash.h"
#include "Platform/List.h"
#include "Platform/SLinkedList.h"
#include "Platform/cARRAY.h"

namespace {

// Counts live instances so tests can see what a container deleted.
struct Tracked {
    static int live;
    // Only this constructor counts up, so the tests handle instances by pointer; a copy would
    // lower the count when destroyed without ever having raised it.
    explicit Tracked(int v = 0) : value(v) { ++live; }
    virtual ~Tracked() { --live; }
    int value;
};
int Tracked::live = 0;

class PointerHashTest : public testing::Test {
protected:
    void SetUp() override { PointerHash_Init(&table, 8); }
    // The values are members of the fixture, not heap objects, so the table must let go of them
    // without deleting.
    void TearDown() override { PointerHash_Term(&table, DisposeMode::Keep); }
    PointerHash<int> table;
    int a = 1, b = 2, c = 3;
};

TEST_F(PointerHashTest, KeysSharingABucketAreToldApart) {
    PointerHash_Insert(&table, 3, &a);
    PointerHash_Insert(&table, 3 + 8, &b);  // same low bits
    PointerHash_Insert(&table, -1, &c);     // lands in the last bucket
    EXPECT_EQ(PointerHash_Find(&table, 3), &a);
    EXPECT_EQ(PointerHash_Find(&table, 11), &b);
    // With eight buckets the low three bits choose: 3 and 11 both give 3, and -1, all bits set,
    // gives 7. A signed remainder would give -1 and index before the table.
    EXPECT_EQ(table.buckets[7].first->value, &c);
    EXPECT_EQ(PointerHash_Find(&table, 4), nullptr);
    EXPECT_EQ(table.count, 3);
}

// Insertion neither replaces nor refuses an existing key: the new node goes behind the old one,
// and both lookup and removal take the first match from the front.
TEST_F(PointerHashTest, DuplicateKeysKeepBothAndRemoveTheOlderFirst) {
    PointerHash_Insert(&table, 5, &a);
    PointerHash_Insert(&table, 5, &b);
    EXPECT_EQ(PointerHash_Find(&table, 5), &a);
    EXPECT_TRUE(PointerHash_Remove(&table, 5));
    EXPECT_EQ(PointerHash_Find(&table, 5), &b);
    EXPECT_TRUE(PointerHash_Remove(&table, 5));
    EXPECT_FALSE(PointerHash_Remove(&table, 5));
    EXPECT_EQ(table.count, 0);
    // Both ends must be null once the chain is empty, or the next insertion would link to a
    // removed node.
    EXPECT_EQ(table.buckets[5].first, nullptr);
    EXPECT_EQ(table.buckets[5].last, nullptr);
}

// Keys 1, 9 and 17 all fall in bucket 1, so 9 is the middle node; removing 17 afterwards tests
// that the bucket's last pointer steps back.
TEST_F(PointerHashTest, RemovingFromTheMiddleOfAChainKeepsItLinked) {
    PointerHash_Insert(&table, 1, &a);
    PointerHash_Insert(&table, 9, &b);
    PointerHash_Insert(&table, 17, &c);
    EXPECT_TRUE(PointerHash_Remove(&table, 9));
    EXPECT_EQ(table.buckets[1].first->next, table.buckets[1].last);
    EXPECT_EQ(table.buckets[1].last->prev, table.buckets[1].first);
    EXPECT_EQ(PointerHash_Find(&table, 17), &c);
    EXPECT_TRUE(PointerHash_Remove(&table, 17));
    EXPECT_EQ(table.buckets[1].last->value, &a);
}

TEST_F(PointerHashTest, IterationVisitsEveryNodeInBucketOrder) {
    PointerHashIterator<int> it = PointerHash_Begin(&table);
    // On an empty table the iterator ends at once, and bucket -1 is its end mark, as it is after a
    // full walk.
    EXPECT_EQ(PointerHashIterator_Next(&it), nullptr);
    EXPECT_EQ(it.bucket, -1);

    PointerHash_Insert(&table, 6, &c);
    PointerHash_Insert(&table, 1, &a);
    PointerHash_Insert(&table, 9, &b);
    std::vector<int*> seen;
    it = PointerHash_Begin(&table);
    for (int* v = PointerHashIterator_Next(&it); v; v = PointerHashIterator_Advance(&it)) seen.push_back(v);
    // Key 6 went in first but comes last: bucket 1 holds keys 1 and 9 in insertion order, and
    // bucket 6 follows.
    EXPECT_EQ(seen, (std::vector<int*>{&a, &b, &c}));
    EXPECT_EQ(it.bucket, -1);
}

TEST_F(PointerHashTest, RemovingWhileIteratingAfterAdvancing) {
    for (int k = 0; k < 20; ++k) PointerHash_Insert(&table, k, &a);
    PointerHashIterator<int> it = PointerHash_Begin(&table);
    PointerHashIterator_Next(&it);
    int removed = 0;
    while (it.current != nullptr) {
        // The key is copied and the iterator moved on before the removal, since it must not stand
        // on a node that is going away. Twenty keys in eight buckets make chains of two or three,
        // so steps within a chain and between buckets both occur.
        int key = it.current->key;
        PointerHashIterator_Advance(&it);
        removed += PointerHash_Remove(&table, key) ? 1 : 0;
    }
    EXPECT_EQ(removed, 20);
    EXPECT_EQ(table.count, 0);
}

TEST(PointerHashDispose, ClearModes) {
    PointerHash<Tracked> owned;
    PointerHash_Init(&owned, 4);
    Tracked keep(1);
    PointerHash_Insert(&owned, 1, &keep);
    // Clearing leaves the table usable, as the insertions below go in without another init.
    PointerHash_Clear(&owned, DisposeMode::Keep);
    EXPECT_EQ(owned.count, 0);
    EXPECT_EQ(Tracked::live, 1);

    PointerHash_Insert(&owned, 1, new Tracked(2));
    PointerHash_Insert(&owned, 2, new Tracked(3));
    EXPECT_EQ(Tracked::live, 3);
    PointerHash_Delete(&owned, 1, DisposeMode::Delete);
    EXPECT_EQ(Tracked::live, 2);
    PointerHash_Delete(&owned, 7, DisposeMode::Delete);  // absent: nothing
    PointerHash_Clear(&owned, DisposeMode::Delete);
    // The one left is the stack object, which the table no longer holds.
    EXPECT_EQ(Tracked::live, 1);

    // Placement new in a memory manager block needs the destructor run and the block freed
    // separately; a plain delete would not match the allocation.
    auto* storage = MEM_ALLOC(sizeof(Tracked));
    PointerHash_Insert(&owned, 3, new (storage) Tracked(4));
    PointerHash_Term(&owned, DisposeMode::DestructAndFree);
    EXPECT_EQ(Tracked::live, 1);

    PointerHash<char> blocks;
    PointerHash_Init(&blocks, 4);
    PointerHash_Insert(&blocks, 1, static_cast<char*>(MEM_ALLOC(10)));
    PointerHash_Term(&blocks, DisposeMode::FreeMemory);  // the sanitizer reports the block if it stays
}

TEST(PointerList, AddUniqueGrowsBeforeSearching) {
    PointerList<int> list;
    // Storage set up by hand with room for four reaches the growth step after four additions.
    list.items = static_cast<int**>(MEM_ALLOC(4 * sizeof(int*)));
    list.capacity = 4;
    int v[5] = {};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PointerList_AddUnique(&list, &v[i]), i);
    EXPECT_EQ(PointerList_AddUnique(&list, &v[2]), 2);  // present, but the full list grew
    EXPECT_EQ(list.capacity, 8);
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(PointerList_AddUnique(&list, &v[4]), 4);
    EXPECT_EQ(PointerList_Get(&list, 4), &v[4]);
    // The bound is the count, 5, not the capacity, 8: slot 5 exists but holds no element.
    EXPECT_EQ(PointerList_Get(&list, 5), nullptr);
    EXPECT_EQ(PointerList_Get(&list, -1), nullptr);
    PointerList_Clear(&list);
    EXPECT_EQ(PointerList_Get(&list, 0), nullptr);
    EXPECT_EQ(list.capacity, 8);
    PointerList_Term(&list);
}

TEST(PointerList, InitHasRoomFor32) {
    PointerList<int> list;
    PointerList_Init(&list);
    EXPECT_EQ(list.capacity, 32);
    EXPECT_EQ(list.count, 0);
    PointerList_Term(&list);
}

TEST(cARRAY, LengthZeroDisposesByOwnership) {
    cARRAY_CLASS<Tracked> owned;
    cARRAY_CLASS_NO_DELETE<Tracked> borrowed;
    owned.SetLength(3);
    borrowed.SetLength(3);
    for (int i = 0; i < 3; ++i) {
        owned[i] = new Tracked(i);
        borrowed[i] = owned[i];
    }
    owned.SetLength(3);  // same length keeps every element
    EXPECT_EQ(owned[2]->value, 2);
    // The borrowing array goes first, while its pointers are still valid; the owner then deletes
    // the three instances.
    borrowed.SetLength(0);
    EXPECT_EQ(Tracked::live, 3);
    EXPECT_EQ(borrowed.items, nullptr);
    owned.SetLength(0);
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(owned.length, 0);
}

TEST(cARRAY, MemoryArrayReleasesOnlyItsOwnBlocks) {
    cARRAY_MEMORY<char> blocks;
    blocks.SetLength(2);
    char foreign[8] = {};
    blocks[0] = static_cast<char*>(MEM_ALLOC(16));
    blocks[1] = foreign;
    // The stack array must be skipped and the allocated block released; neither is asserted, so a
    // mistake shows only as a bad free or a leak report.
    blocks.SetLength(0);
    EXPECT_EQ(blocks.items, nullptr);
}

TEST(cARRAY, GrowingKeepsElementsAndZeroFills) {
    cARRAY_STRUCTURE<int32_t> values;
    values.SetLength(2);
    values[0] = 10;
    values[1] = 20;
    int32_t* before = values.items;
    values.SetLength(2);
    // Setting the same length must not reallocate, so pointers into the array stay valid.
    EXPECT_EQ(values.items, before);
    values.SetLength(5);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 20);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(values[i], 0);
    values.SetLength(0);
}

TEST(SLinkedList, AppendAndRemoveFirstMatchOnly) {
    SLinkedList<int> list;
    int a = 1, b = 2;
    SLinkedList_Append(&list, &a);
    SLinkedList_Append(&list, &b);
    SLinkedList_Append(&list, &a);
    EXPECT_EQ(list.count, 3);
    EXPECT_TRUE(SLinkedList_Remove(&list, &a));
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.first->value, &b);
    // The second node has become the head, so its back link to the removed one must be cut.
    EXPECT_EQ(list.first->prev, nullptr);
    EXPECT_EQ(list.last->value, &a);
    int c = 3;
    EXPECT_FALSE(SLinkedList_Remove(&list, &c));
    EXPECT_TRUE(SLinkedList_Remove(&list, &a));
    EXPECT_EQ(list.last, list.first);
    SLinkedList_Clear(&list);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.count, 0);
}

}  // namespace
