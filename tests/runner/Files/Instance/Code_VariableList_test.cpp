// The per-object variable list: buckets and the insertion chain, id, name and
// value keys, missing variables, copying, and the saved-game form.

#include <gtest/gtest.h>

#include <vector>

#include "Files/Buffer/Buffer_CRC32.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "InstanceFixture.h"
#include "Platform/MemoryManager.h"

namespace {

// Each test must give back the memory-manager blocks it took; TearDown compares the count with the
// one SetUp recorded.
class VariableListTest : public ::testing::Test {
protected:
    void SetUp() override { blocks_ = MemoryManager_BlocksInUse(); }
    void TearDown() override {
        // Clearing moves the entries to the pool, and purging then frees the pool, so the order
        // matters. The list itself is destroyed after TearDown, too late for the count below.
        list_.Clear();
        VariableListEntry_PurgePool();
        Code_Variable_Free();
        // These globals would otherwise change how the next test reads missing variables and array
        // errors.
        g_UnsetVariableOption = false;
        g_ArrayError = {};
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_);
    }

    // Ids of the entries of one bucket, first to last.
    std::vector<int32_t> BucketIds(const CVariableList& list, int32_t bucket) {
        std::vector<int32_t> ids;
        // Reads the key as an integer, so this suits buckets that hold id keys.
        for (VariableListEntry* e = list.m_Buckets[bucket]; e != nullptr; e = e->next) ids.push_back(e->key.v32);
        return ids;
    }

    CVariableList list_;
    int32_t blocks_ = 0;
};

TEST_F(VariableListTest, IdsSharingABucketStayApartAndSurviveRemoval) {
    // The ids differ by 64 and land in the same bucket, 5.
    ScriptValue five = ScriptValue_Real(5), sixtyNine = ScriptValue_Real(69);
    list_.SetValue(5, kArrayNoIndex, &five);
    list_.SetValue(69, kArrayNoIndex, &sixtyNine);
    EXPECT_EQ(BucketIds(list_, 5), (std::vector<int32_t>{69, 5}));  // newest first

    // 69 is the head of the bucket, so removal must make 5 the new head.
    list_.Remove(list_.FindById(69));
    ASSERT_NE(list_.FindById(5), nullptr);
    EXPECT_EQ(list_.FindById(5)->value.real, 5.0);
    EXPECT_EQ(list_.FindById(69), nullptr);
    EXPECT_EQ(list_.m_Count, 1);
    // The removed entry waits in the pool for reuse.
    EXPECT_EQ(VariableListEntry_PoolCount(), 1);
}

TEST_F(VariableListTest, RemovingTheLastLinkedEntryRepairsTheInsertionChain) {
    VariableListEntry* a = list_.Link(VariableListEntry_NewById(1));
    VariableListEntry* b = list_.Link(VariableListEntry_NewById(2));
    // The last entry goes, so the list's tail must step back to a. A tail still naming b would
    // make the next linked entry name itself as its predecessor once the pool hands b out again.
    list_.Remove(b);
    EXPECT_EQ(list_.m_pLast, a);
    // The freed entry comes back from the pool; the chain must not point at it as it was.
    VariableListEntry* c = list_.Link(VariableListEntry_NewById(3));
    EXPECT_EQ(c, b) << "the pool hands back the freed entry";
    EXPECT_EQ(c->previous, a);
    EXPECT_EQ(a->previous, nullptr);

    // Removing from the middle of the chain.
    VariableListEntry* d = list_.Link(VariableListEntry_NewById(4));
    list_.Remove(c);
    // d followed c in the chain; with c gone its back link has to skip to a.
    EXPECT_EQ(d->previous, a);
    EXPECT_EQ(list_.m_Count, 2);
}

TEST_F(VariableListTest, MissingVariablesReadAsZeroOrTheUnsetMarker) {
    ScriptValue out = ScriptValue_Undefined();
    // A value the read should not touch, to show that the output is filled in place and not
    // replaced whole.
    out.flags = 5;
    // With the option off a missing variable counts as a successful read of 0.
    EXPECT_TRUE(list_.GetValue(100003, kArrayNoIndex, &out));
    EXPECT_EQ(out.kind, VALUE_REAL);
    EXPECT_EQ(out.real, 0.0);
    EXPECT_EQ(out.flags, 5u) << "only kind and payload are set";

    g_UnsetVariableOption = true;
    // With the option on the same read fails and leaves a marker number in the output.
    EXPECT_FALSE(list_.GetValue(100003, kArrayNoIndex, &out));
    EXPECT_EQ(out.real, 12345678.9);
}

TEST_F(VariableListTest, IndexedWriteOfAMissingVariableMakesAnArray) {
    ScriptValue seven = ScriptValue_Real(7);
    // Writing index 3 of a variable that does not exist creates the variable and its array in one
    // call.
    list_.SetValue(100001, 3, &seven);
    VariableListEntry* e = list_.FindById(100001);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->value.kind, VALUE_ARRAY);
    ScriptValue out = ScriptValue_Undefined();
    EXPECT_TRUE(list_.GetValue(100001, 3, &out));
    EXPECT_EQ(out.real, 7.0);
    // Reading past the end reports through the array-error record, which the next access clears.
    EXPECT_FALSE(list_.GetValue(100001, 9, &out));
    EXPECT_EQ(g_ArrayError.pending, 1);
    // Made for its side effect: a valid read clears the pending error left by index 9.
    list_.GetValue(100001, 3, &out);
    EXPECT_EQ(g_ArrayError.pending, 0);
}

TEST_F(VariableListTest, CopyReversesEachBucketAndSharesStrings) {
    ScriptValue text = MakeString("shared");
    for (int32_t id : {2, 66, 130}) list_.SetValue(id, kArrayNoIndex, &text);  // all in bucket 2
    // Taken after the list has its three shares, so later differences come from the copy alone.
    int32_t refs = text.str->refCount;

    CVariableList copy;
    copy.CopyFrom(list_);
    // New entries go to the front, so adding 2, 66, 130 lists 130, 66, 2. The copy walks that
    // order and also adds at the front, which turns it round.
    EXPECT_EQ(BucketIds(list_, 2), (std::vector<int32_t>{130, 66, 2}));
    EXPECT_EQ(BucketIds(copy, 2), (std::vector<int32_t>{2, 66, 130}));
    EXPECT_EQ(copy.m_Count, 3);
    // Three copied entries add three references to the one string; no text is duplicated.
    EXPECT_EQ(text.str->refCount, refs + 3);
    copy.Clear();
    EXPECT_EQ(text.str->refCount, refs);
    // Gives up the test's own reference; the list releases its three in TearDown.
    ScriptValue_Free(&text);
}

TEST_F(VariableListTest, NameIdAndValueKeysNeverMatchEachOther) {
    // An id that equals a name's CRC-32 is still not that name.
    const char* name = "speedBonus";
    // The cast keeps the 32 bits, so id and name hash are equal and the key kind is what tells
    // them apart.
    auto crc = static_cast<int32_t>(CRC32_String(name));
    list_.Link(VariableListEntry_NewById(crc));
    EXPECT_EQ(list_.FindByName(name), nullptr);

    VariableListEntry* named = list_.Link(VariableListEntry_NewByName(name));
    EXPECT_EQ(list_.FindByName(name), named);
    // Entries made by name start as real 0, while those made by value start undefined.
    EXPECT_EQ(named->value.real, 0.0);
    // Two entries now share the same 32 bits, and the id lookup must still pick the integer one.
    EXPECT_EQ(list_.FindById(crc)->key.kind, VALUE_INT32);

    ScriptValue key = MakeString("k");
    VariableListEntry* byValue = list_.Link(VariableListEntry_NewByValue(&key));
    EXPECT_EQ(byValue->value.kind, VALUE_UNDEFINED);
    // A second string object with equal text: value keys match by content, not by pointer.
    ScriptValue same = MakeString("k");
    EXPECT_EQ(list_.FindByValue(&same), byValue);
    ScriptValue_Free(&key);
    ScriptValue_Free(&same);
}

TEST_F(VariableListTest, SaveAndLoadSkipUnknownNamesAndKeepTheRest) {
    int32_t a = Code_Variable_FindOrAdd("alpha");
    int32_t b = Code_Variable_FindOrAdd("beta");
    int32_t c = Code_Variable_FindOrAdd("gamma");
    ScriptValue one = ScriptValue_Real(1), two = MakeString("two"), three = ScriptValue_Real(3);
    list_.SetValue(a, kArrayNoIndex, &one);
    list_.SetValue(b, kArrayNoIndex, &two);
    list_.SetValue(c, kArrayNoIndex, &three);
    TestBuffer buffer;
    ASSERT_TRUE(list_.Serialise(&buffer));

    // A game that knows alpha and gamma only (in other slots): beta is skipped.
    Code_Variable_Free();
    // Registered in a new order, so the ids differ from those at saving time: gamma had the third
    // slot and now has the first. Loading must therefore go by the stored names.
    int32_t gamma = Code_Variable_FindOrAdd("gamma");
    int32_t alpha = Code_Variable_FindOrAdd("alpha");
    buffer.Seek(eBuffer_SeekStart, 0);
    CVariableList loaded;
    // An unknown name is not a failure; the load succeeds with the other two.
    ASSERT_TRUE(loaded.Deserialise(&buffer));
    EXPECT_EQ(loaded.m_Count, 2);
    EXPECT_EQ(loaded.FindById(alpha)->value.real, 1.0);
    EXPECT_EQ(loaded.FindById(gamma)->value.real, 3.0);
    // beta's string has to be read even though it is dropped, or gamma would be read from the
    // wrong place.
    EXPECT_EQ(buffer.m_Position, buffer.m_UsedSize) << "the skipped value was consumed";
    ScriptValue_Free(&two);
}

TEST_F(VariableListTest, DamagedSavesAreRefusedWithoutOverreading) {
    Code_Variable_FindOrAdd("alpha");
    // A count far beyond what the data holds.
    std::vector<uint8_t> data;
    // The largest 32-bit count, followed by a single name, so the loader cannot rely on the count
    // for how much it may read.
    PutS32(data, 0x7FFFFFFF);
    PutText(data, "alpha");
    TestBuffer huge(data);
    EXPECT_FALSE(list_.Deserialise(&huge));
    // Nothing was added before the refusal.
    EXPECT_EQ(list_.m_Count, 0);

    // Data that ends inside an entry.
    std::vector<uint8_t> cut;
    PutS32(cut, 2);
    PutText(cut, "alpha");
    PutS32(cut, 0);  // kind real, payload missing
    // This text stands where the payload of the real should be, and the second announced entry
    // never comes.
    PutText(cut, "alpha");
    TestBuffer truncated(cut);
    EXPECT_FALSE(list_.Deserialise(&truncated));

    // A count below 1 is an empty list.
    std::vector<uint8_t> none;
    PutS32(none, -4);
    TestBuffer empty(none);
    // Unlike the damaged cases, this is accepted and leaves the list empty.
    EXPECT_TRUE(list_.Deserialise(&empty));
    EXPECT_EQ(list_.m_Count, 0);
}

TEST_F(VariableListTest, EntriesAreRecycledThroughThePool) {
    for (int32_t round = 0; round < 3; ++round) {
        // Three rounds link 150 entries, but at most 50 are in use at once, so the pool should end
        // with 50.
        for (int32_t id = 0; id < 50; ++id) list_.Link(VariableListEntry_NewById(id));
        list_.Clear();
    }
    EXPECT_EQ(VariableListEntry_PoolCount(), 50) << "later rounds reuse the first round's entries";
}

}  // namespace
