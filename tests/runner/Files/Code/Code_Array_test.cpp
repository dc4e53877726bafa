/*
 * Drives script arrays through growth, copy on write, reads, error reports and the saved form,
 * looking directly at the records behind the values. A flat index is divided by 32000 to give a
 * row, with the remainder as the column. A record holds a reference count and the address of its
 * owner, the value that may write in place while another holder copies first. The save and load
 * tests write to a memory buffer, rewind it and read into a second value. The fixture compares
 * allocated block counts around a test, so a missing release shows up as a failure.
 */
#include "Files/Code/Code_Array.h"

#include <gtest/gtest.h>

#include "MemoryTestBuffer.h"
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Error.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"
#include "ScriptString.h"

namespace {

using FakeBuffer = MemoryTestBuffer;

// Gives -1 for an array value without a record, to tell it from a record with zero rows. The kind
// is not checked, so the value must be an array.
int32_t RowCount(const ScriptValue& v) { return v.arr != nullptr ? v.arr->rowCount : -1; }
int32_t RowLength(const ScriptValue& v, int32_t row) { return v.arr->rows[row].length; }
// There is no bounds check, so tests assert the row count and length first where these are in
// doubt. The reference points into the row's block and goes stale once that row grows.
const ScriptValue& At(const ScriptValue& v, int32_t row, int32_t column) { return v.arr->rows[row].items[column]; }

// Every test must give back all it allocated and leave the error switches off.
class ScriptArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ArrayError = {};
        // A baseline taken before the test body runs, so blocks that were already in use do not
        // count as leaks.
        blocks_ = MemoryManager_BlocksInUse();
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body at once, so the switches are reset here, where the
        // code still runs.
        g_ErrorsSuppressed = false;
        g_SuppressedError = false;
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_) << "blocks leaked";
    }
    // Makes *a an array of reals 1..n in row 0, owned by *a (so built in place,
    // not returned: a returned copy would not be the owner the record names).
    static void Reals(ScriptValue* a, int32_t n) {
        *a = ScriptValue_Undefined();
        // The first assignment turns the undefined value into an array and later ones lengthen row
        // 0 by one, so n = 3 gives 1, 2, 3. Whatever *a held before was overwritten without a
        // release, so callers pass a value that owns nothing.
        for (int32_t i = 0; i < n; ++i) {
            ScriptValue x = ScriptValue_Real(i + 1);
            ScriptValue_AssignIndexed(a, &x, i);
        }
    }
    int32_t blocks_ = 0;
};

// --- growth and the flat index ---

TEST_F(ScriptArrayTest, Index32005GrowsTwoRowsWithZeroGap) {
    // 32005 is row 1, column 5 (1 * 32000 + 5). Assigning by index and writing through the
    // element's address must grow the array in the same way.
    for (bool throughAddress : {false, true}) {
        ScriptValue a = ScriptValue_Undefined();
        ScriptValue seven = ScriptValue_Real(7);
        if (throughAddress) ScriptValue_ArrayElementForWrite(&a, 32005)->Assign(seven);
        else ScriptValue_AssignIndexed(&a, &seven, 32005);
        ASSERT_EQ(a.Kind(), VALUE_ARRAY);
        EXPECT_EQ(a.arr->owner, &a);
        ASSERT_EQ(RowCount(a), 2);
        // The skipped row 0 exists in the row table but has no item block, so code walking the
        // rows must accept null items with length 0.
        EXPECT_EQ(RowLength(a, 0), 0);
        EXPECT_EQ(a.arr->rows[0].items, nullptr);
        ASSERT_EQ(RowLength(a, 1), 6);
        for (int32_t c = 0; c < 5; ++c) {
            EXPECT_EQ(At(a, 1, c).kind, VALUE_REAL);
            EXPECT_EQ(At(a, 1, c).real, 0.0);
        }
        EXPECT_EQ(At(a, 1, 5).real, 7.0);
        ScriptValue_Free(&a);
    }
}

TEST_F(ScriptArrayTest, NegativeIndicesStoreNothing) {
    struct Case {
        int32_t index;
        int32_t rowsAfter;  // rows grown even though nothing is stored
        ArrayErrorInfo error;
    };
    // Division cuts toward zero, so -5 is row 0, column -5, while -32000 is row -1, column 0. The
    // last case is -2147483647, which splits into -67108 * 32000 - 27647. In the expected record,
    // a row length of -1 means that the row does not exist.
    const Case cases[] = {
        {-5, 1, {1, 0, -5, 1, 0}},         // row 0, column -5: the row table still grows
        {-32000, 0, {1, -1, 0, 0, -1}},    // row -1: nothing grows
        {kArrayNoIndex + 1, 0, {1, -67108, -27647, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ScriptValue one = ScriptValue_Real(1);
        ScriptValue a = ScriptValue_Undefined();
        g_ArrayError = {};
        ScriptValue_AssignIndexed(&a, &one, c.index);
        // Even a refused write turns the undefined value into an array, so there is a record to
        // release afterwards.
        ASSERT_EQ(a.Kind(), VALUE_ARRAY);
        EXPECT_EQ(RowCount(a), c.rowsAfter);
        for (int32_t r = 0; r < RowCount(a); ++r) EXPECT_EQ(RowLength(a, r), 0);
        EXPECT_EQ(g_ArrayError.pending, 1);
        EXPECT_EQ(g_ArrayError.row, c.error.row);
        EXPECT_EQ(g_ArrayError.column, c.error.column);
        EXPECT_EQ(g_ArrayError.rowCount, c.error.rowCount);
        EXPECT_EQ(g_ArrayError.rowLength, c.error.rowLength);

        // The write address: none, with the same growth.
        ScriptValue b = ScriptValue_Undefined();
        // A caller must test the address for null before storing through it.
        EXPECT_EQ(ScriptValue_ArrayElementForWrite(&b, c.index), nullptr);
        EXPECT_EQ(RowCount(b), c.rowsAfter);
        ScriptValue_Free(&a);
        ScriptValue_Free(&b);
    }
}

TEST_F(ScriptArrayTest, SelfReferencingSourcesSurviveGrowth) {
    // a[1000] = a[0]: growing the row moves the block the source lives in.
    ScriptValue a = ScriptValue_Undefined();
    ScriptValue text = MakeString("kept");
    ScriptValue_AssignIndexed(&a, &text, 0);
    // The source address lies inside row 0, which grows from 1 to 1001 elements during the call.
    // Reading through it after the block has moved would read released memory, so the value has to
    // be secured first.
    ScriptArray_SetElement(&a, &a.arr->rows[0].items[0], 1000);
    EXPECT_STREQ(ScriptValue_GetText(&At(a, 0, 1000)), "kept");
    // The three holders are text itself and elements 0 and 1000.
    EXPECT_EQ(text.str->refCount, 3);

    // a = a[1000] and a = a[0][0]: the result replaces the array the element lives in.
    EXPECT_TRUE(ScriptValue_GetArrayElement(&a, &a, 1000));
    EXPECT_STREQ(ScriptValue_GetText(&a), "kept");
    // Replacing a released the array with both of its elements; text and a are the two holders
    // left.
    EXPECT_EQ(text.str->refCount, 2);
    ScriptValue_Free(&a);
    ScriptValue_Free(&text);
}

TEST_F(ScriptArrayTest, NestedOwnerFollowsItsElementWhenTheRowMoves) {
    ScriptValue outer = ScriptValue_Undefined();
    ScriptValue inner;
    Reals(&inner, 1);
    inner.arr->owner = nullptr;  // the element that receives it becomes its owner
    ScriptValue_AssignIndexed(&outer, &inner, 0);
    // Leaves the element as the remaining holder of the nested array, so that freeing outer at the
    // end releases it too.
    ScriptValue_SetUndefined(&inner);
    // This reference is good only until row 0 moves, so the element is fetched again after the
    // growth.
    ScriptValue& element = outer.arr->rows[0].items[0];
    ASSERT_EQ(element.arr->owner, &element);
    ScriptValue x = ScriptValue_Real(9);
    ScriptValue_AssignIndexed(&outer, &x, 5000);  // row 0 moves to a new block
    const ScriptValue& moved = At(outer, 0, 0);
    // The owner is stored as an address, so moving a row has to update the nested records as well.
    // With the old address left in place, a write through the moved element would no longer count
    // as the owner's.
    EXPECT_EQ(moved.arr->owner, &moved);
    ScriptValue_Free(&outer);
}

// --- copy on write and ownership ---

TEST_F(ScriptArrayTest, WritesThroughTheOwnerAreSharedOthersCopy) {
    ScriptValue a;
    Reals(&a, 3);
    ScriptValue b = ScriptValue_Undefined();
    // Assigning shares the record and leaves its owner unchanged: two holders, still owned by a.
    b.Assign(a);
    ScriptArray* shared = a.arr;
    ASSERT_EQ(shared->refCount, 2);
    ASSERT_EQ(shared->owner, &a);

    ScriptValue ten = ScriptValue_Real(10);
    ScriptValue_AssignIndexed(&a, &ten, 0);  // the owner writes in place
    EXPECT_EQ(a.arr, shared);
    // A write by the owner is visible through the other holder too. Copying on this write would
    // change what scripts see.
    EXPECT_EQ(At(b, 0, 0).real, 10.0);

    ScriptValue twenty = ScriptValue_Real(20);
    ScriptValue_AssignIndexed(&b, &twenty, 0);  // b takes a private copy first
    EXPECT_NE(b.arr, shared);
    EXPECT_EQ(b.arr->refCount, 1);
    EXPECT_EQ(b.arr->owner, &b);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(At(a, 0, 0).real, 10.0);
    EXPECT_EQ(At(b, 0, 0).real, 20.0);
    // Elements that were not written come across in the private copy.
    EXPECT_EQ(At(b, 0, 2).real, 3.0);

    // The write address follows the same rule.
    ScriptValue c = ScriptValue_Undefined();
    c.Assign(a);
    // Asking for a write address already makes the private copy, because the later store through
    // the pointer can no longer be checked. So a[1] stays 2 while c[1] becomes 20.
    ScriptValue_ArrayElementForWrite(&c, 1)->Assign(twenty);
    EXPECT_NE(c.arr, a.arr);
    EXPECT_EQ(At(a, 0, 1).real, 2.0);
    ScriptValue_Free(&a);
    ScriptValue_Free(&b);
    ScriptValue_Free(&c);
}

TEST_F(ScriptArrayTest, ReadingAnOwnerlessArrayMakesTheReaderItsOwner) {
    ScriptValue b;
    Reals(&b, 2);
    ScriptValue keep = ScriptValue_Undefined();
    keep.Assign(b);  // a second holder, so that b is not the sole holder
    b.arr->owner = nullptr;
    ScriptArray* record = b.arr;
    ASSERT_EQ(record->refCount, 2);

    ScriptValue out = ScriptValue_Undefined();
    EXPECT_TRUE(ScriptValue_GetArrayElement(&out, &b, 1));
    EXPECT_EQ(out.real, 2.0);
    // Reading is not free of side effects: it claims a record that has no owner, and this decides
    // whether the next write copies.
    EXPECT_EQ(record->owner, &b);
    ScriptValue_AssignIndexed(&b, &out, 0);  // in place despite the second holder
    EXPECT_EQ(b.arr, record);
    EXPECT_EQ(At(keep, 0, 0).real, 2.0);
    ScriptValue_Free(&b);
    ScriptValue_Free(&keep);
}

TEST_F(ScriptArrayTest, CopyIsOneLevelDeep) {
    ScriptValue inner;
    Reals(&inner, 1);
    ScriptValue text = MakeString("s");
    ScriptValue a = ScriptValue_Undefined();
    ScriptValue_AssignIndexed(&a, &inner, 0);
    // 32001 is row 1, column 1, so row 1 gets length 2 with a filler in column 0.
    ScriptValue_AssignIndexed(&a, &text, 32001);
    ScriptValue holder = ScriptValue_Undefined();
    holder.kind = VALUE_ARRAY;
    // The copy comes with one reference, which holder takes over by having its fields set
    // directly. Assigning it in the usual way would add a second one.
    holder.arr = ScriptArray_Copy(a.arr, &holder);
    EXPECT_EQ(holder.arr->refCount, 1);
    EXPECT_EQ(holder.arr->owner, &holder);
    ASSERT_EQ(RowCount(holder), 2);
    EXPECT_EQ(RowLength(holder, 1), 2);
    EXPECT_EQ(At(holder, 0, 0).arr, inner.arr);  // nested arrays stay shared
    // The three holders are inner, the element in a and the element in the copy. The string below
    // is counted in the same way.
    EXPECT_EQ(inner.arr->refCount, 3);
    EXPECT_EQ(text.str->refCount, 3);
    EXPECT_EQ(ScriptArray_Copy(nullptr, &holder), nullptr);
    for (ScriptValue* v : {&holder, &a, &inner, &text}) ScriptValue_Free(v);
}

TEST_F(ScriptArrayTest, IndexedAssignmentTurnsAStringIntoAnArray) {
    ScriptValue s = MakeString("was text");
    // A second holder of the string makes it possible to see below that s gave up its reference.
    ScriptValue other = ScriptValue_Undefined();
    other.Assign(s);
    ScriptValue one = ScriptValue_Real(1);
    ScriptValue_AssignIndexed(&s, &one, 2);
    ASSERT_EQ(s.Kind(), VALUE_ARRAY);
    EXPECT_EQ(RowLength(s, 0), 3);
    EXPECT_EQ(other.str->refCount, 1);  // s let go of its string reference
    ScriptValue_Free(&s);
    ScriptValue_Free(&other);
}

TEST_F(ScriptArrayTest, WholeValueAssignmentReplacesTarget) {
    ScriptValue target;
    Reals(&target, 2);
    ScriptValue source;
    Reals(&source, 1);
    source.arr->owner = nullptr;
    // kArrayNoIndex asks for assignment of the whole value, so the array target held is released
    // and the record of source is shared.
    ScriptValue_AssignIndexed(&target, &source, kArrayNoIndex);
    EXPECT_EQ(target.arr, source.arr);
    EXPECT_EQ(source.arr->owner, &source);  // an array target hands ownership to the source
    EXPECT_EQ(source.arr->refCount, 2);
    // Assigning a value to itself must leave the count at 2; releasing the old content before
    // taking the new could free a record that is still needed.
    ScriptValue_AssignIndexed(&target, &target, kArrayNoIndex);
    EXPECT_EQ(source.arr->refCount, 2);
    ScriptValue_Free(&target);
    ScriptValue_Free(&source);
}

// --- reads and their errors ---

TEST_F(ScriptArrayTest, OutOfRangeReadFillsTheErrorRecord) {
    struct Case {
        int32_t index;
        ArrayErrorInfo error;
    };
    // Index 3 is one past the end of row 0. Index 32000 asks for row 1, which does not exist, so
    // its length is recorded as -1.
    const Case cases[] = {
        {3, {1, 0, 3, 1, 3}},
        {-1, {1, 0, -1, 1, 3}},
        {32000, {1, 1, 0, 1, -1}},
    };
    ScriptValue a;
    Reals(&a, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Starts as a string so that the leak check also covers a failed read, which must release
        // the old content before storing real 0.
        ScriptValue out = MakeString("old");
        g_ArrayError = {};
        EXPECT_FALSE(ScriptValue_GetArrayElement(&out, &a, c.index));
        EXPECT_EQ(out.kind, VALUE_REAL);
        EXPECT_EQ(out.real, 0.0);
        EXPECT_EQ(g_ArrayError.pending, 1);
        EXPECT_EQ(g_ArrayError.row, c.error.row);
        EXPECT_EQ(g_ArrayError.column, c.error.column);
        EXPECT_EQ(g_ArrayError.rowCount, c.error.rowCount);
        EXPECT_EQ(g_ArrayError.rowLength, c.error.rowLength);
    }
    // An array value without a record reads as one with no rows.
    ScriptValue empty = ScriptValue_Undefined();
    empty.kind = VALUE_ARRAY;
    ScriptValue out = ScriptValue_Undefined();
    EXPECT_FALSE(ScriptValue_GetArrayElement(&out, &empty, 0));
    EXPECT_EQ(g_ArrayError.rowCount, 0);
    EXPECT_EQ(g_ArrayError.rowLength, -1);
    ScriptValue_Free(&a);
}

TEST_F(ScriptArrayTest, IndexingANonArrayReportsAndGivesTheWholeValue) {
    // With this switch on, a report sets g_SuppressedError and the test goes on; without it, the
    // run would end.
    g_ErrorsSuppressed = true;
    ScriptValue s = MakeString("whole");
    ScriptValue out = ScriptValue_Undefined();
    EXPECT_TRUE(ScriptValue_GetArrayElement(&out, &s, kArrayNoIndex));
    EXPECT_FALSE(g_SuppressedError);
    // An index on a value that is not an array is reported, yet the call still succeeds with the
    // whole value.
    EXPECT_TRUE(ScriptValue_GetArrayElement(&out, &s, 4));
    EXPECT_TRUE(g_SuppressedError);
    EXPECT_STREQ(ScriptValue_GetText(&out), "whole");
    // The second read released the reference that out held from the first, so s and out remain.
    EXPECT_EQ(s.str->refCount, 2);
    ScriptValue_Free(&out);
    ScriptValue_Free(&s);
}

TEST_F(ScriptArrayTest, ElementReferenceResults) {
    g_ErrorsSuppressed = true;
    ScriptValue a;
    Reals(&a, 3);
    a.arr->owner = nullptr;
    // Taking a reference claims an ownerless array, just as reading an element does.
    EXPECT_EQ(a.ArrayElementRef(2), &a.arr->rows[0].items[2]);
    EXPECT_EQ(a.arr->owner, &a);
    EXPECT_FALSE(g_SuppressedError);
    EXPECT_EQ(a.ArrayElementRef(32000), nullptr);
    EXPECT_TRUE(g_SuppressedError);
    // The flag stays set once raised, so it is cleared to prove that the next call reports on its
    // own.
    g_SuppressedError = false;
    EXPECT_EQ(a.ArrayElementRef(3), nullptr);
    EXPECT_TRUE(g_SuppressedError);
    ScriptValue real = ScriptValue_Real(1);
    // A value that is not an array gives its own address, not null, so a null result here means an
    // index out of range.
    EXPECT_EQ(real.ArrayElementRef(0), &real);
    ScriptValue_Free(&a);
}

using ScriptArrayDeathTest = ScriptArrayTest;

// The report goes to the output console (standard output): send it where the death test looks.
#define EXPECT_RUNTIME_ERROR(statement, message)          \
    EXPECT_EXIT(                                          \
        {                                                 \
            g_isHeadless = false;                         \
            g_ErrorQuitting = false;                      \
            dup2(STDERR_FILENO, STDOUT_FILENO);           \
            statement;                                    \
        },                                                \
        ::testing::ExitedWithCode(1), message)

TEST_F(ScriptArrayDeathTest, ErrorsEndTheRunWithTheirMessages) {
    // This style starts the test program afresh for the child process, so the child runs the setup
    // above again before it reaches its statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScriptValue a;
    Reals(&a, 3);
    ScriptValue real = ScriptValue_Real(1);
    ScriptValue out = ScriptValue_Undefined();
    // 64001 is row 2, column 1, so the row check fails first and the message names the row.
    EXPECT_RUNTIME_ERROR(a.ArrayElementRef(64001), "first index out of bounds request 2 maximum size is 1");
    EXPECT_RUNTIME_ERROR(a.ArrayElementRef(7), "second index out of bounds request 0,7 maximum size is 3");
    EXPECT_RUNTIME_ERROR(real.ArrayElementRef(0), "trying to index variable that is not an array");
    EXPECT_RUNTIME_ERROR(ScriptValue_GetArrayElement(&out, &real, 0), "trying to index a variable which is not an array");
    // The failing statements ran in child processes, so this process still holds the array and
    // must release it.
    ScriptValue_Free(&a);
}

// --- the saved form ---

TEST_F(ScriptArrayTest, SavedArrayHasTheExpectedBytesAndReadsBack) {
    ScriptValue a = ScriptValue_Undefined();
    ScriptValue one = ScriptValue_Real(1);
    ScriptValue letter = MakeString("a");
    ScriptValue_AssignIndexed(&a, &one, 0);
    ScriptValue_AssignIndexed(&a, &letter, 1);
    ScriptValue_Free(&letter);
    // No index reaches an empty row 1 without a row 2: add it by hand.
    MemoryManager_ReallocHolder(&a.arr->rows, 2 * sizeof(ScriptArrayRow), __FILE__, __LINE__);
    // Nothing here sets the fields of the new row, so the test relies on the added part of the
    // block being zero. The expected bytes below end with its length of 0.
    a.arr->rowCount = 2;

    FakeBuffer buffer;
    ASSERT_TRUE(ScriptValue_Serialise(&a, &buffer));
    // The form is the kind, the row count, then for each row its length and its elements, each a
    // kind followed by its payload. The bytes are spelled out so that a change of format cannot
    // pass just because writer and reader changed together.
    std::vector<uint8_t> expected;
    PutS32(expected, VALUE_ARRAY);
    PutS32(expected, 2);
    PutS32(expected, 2);
    PutS32(expected, VALUE_REAL);
    PutF64(expected, 1.0);
    PutS32(expected, VALUE_STRING);
    PutText(expected, "a");
    PutS32(expected, 0);
    EXPECT_EQ(buffer.Written(), expected);

    // Writing leaves the position at the end, so the buffer is rewound before reading.
    buffer.Seek(eBuffer_SeekStart, 0);
    ScriptValue back = MakeString("replaced");
    ASSERT_TRUE(ScriptValue_Deserialise(&back, &buffer));
    ASSERT_EQ(back.kind, VALUE_ARRAY);
    EXPECT_EQ(back.arr->owner, &back);
    ASSERT_EQ(RowCount(back), 2);
    ASSERT_EQ(RowLength(back, 0), 2);
    EXPECT_EQ(RowLength(back, 1), 0);
    EXPECT_EQ(At(back, 0, 0).kind, VALUE_REAL);
    EXPECT_EQ(At(back, 0, 0).real, 1.0);
    EXPECT_STREQ(ScriptValue_GetText(&At(back, 0, 1)), "a");
    // The read must stop exactly at the end of the data, or a value stored after the array would
    // be read from the wrong place.
    EXPECT_EQ(buffer.m_Position, buffer.m_UsedSize);
    ScriptValue_Free(&a);
    ScriptValue_Free(&back);
}

TEST_F(ScriptArrayTest, EveryKindKeepsItsValueThroughSaveAndLoad) {
    ScriptValue stringWithoutRecord = ScriptValue_Undefined();
    stringWithoutRecord.kind = VALUE_STRING;
    ScriptValue nested = ScriptValue_Undefined();
    ScriptValue deep;
    Reals(&deep, 2);
    // 32000 is row 1, column 0, so the nested case also has an empty first row.
    ScriptValue_AssignIndexed(&nested, &deep, 32000);
    ScriptValue_Free(&deep);
    ScriptValue nestedMap = ScriptValue_Real(4);
    nestedMap.kind |= kDsNestMap;
    ScriptValue nullValue = ScriptValue_Undefined();
    nullValue.kind = VALUE_NULL;
    ScriptValue accessor = ScriptValue_Undefined();
    accessor.kind = VALUE_ACCESSOR;

    struct Case {
        const char* name;
        ScriptValue value;
        size_t bytes;  // size of the saved form
    };
    // Sizes are 4 bytes of kind plus the payload. A boolean takes 12 because it is saved as a
    // double. The nested array has seven 32-bit fields (two kinds, two row counts, three row
    // lengths) and two reals of 12 bytes. 2^53 + 1 has no exact double, so it fails if an int64
    // passes through one.
    const Case cases[] = {
        {"real", ScriptValue_Real(-2.5), 12},
        {"int32", ScriptValue_Int32(INT32_MIN), 8},
        {"int64 beyond a double's integers", ScriptValue_Int64((int64_t{1} << 53) + 1), 12},
        {"int64 lowest", ScriptValue_Int64(INT64_MIN), 12},
        {"bool", ScriptValue_Bool(true), 12},
        {"undefined", ScriptValue_Undefined(), 4},
        {"null", nullValue, 4},
        {"string without record", stringWithoutRecord, 5},
        {"nested map marker (payload not saved: reads back undefined, never as structure 0)", nestedMap, 4},
        {"function reference (reads back undefined, never a null function)", accessor, 4},
        {"nested array", nested, 7 * 4 + 2 * 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBuffer buffer;
        ASSERT_TRUE(ScriptValue_Serialise(&c.value, &buffer));
        EXPECT_EQ(buffer.Written().size(), c.bytes);
        buffer.Seek(eBuffer_SeekStart, 0);
        // Starts as 99 so that a read which leaves the target untouched cannot pass.
        ScriptValue back = ScriptValue_Real(99);
        ASSERT_TRUE(ScriptValue_Deserialise(&back, &buffer));
        const bool dropped = (c.value.kind & (kDsNestMap | kDsNestList)) != 0 || c.value.kind == VALUE_ACCESSOR;
        EXPECT_EQ(back.kind, dropped ? uint32_t{VALUE_UNDEFINED} : c.value.kind);
        EXPECT_EQ(back.flags, 0u);
        // Chosen by the saved kind, not the one read back. The nested map marker has an extra bit
        // in its kind, so it reaches the default case, where the payload must be zero.
        switch (c.value.kind) {
            case VALUE_REAL:
            case VALUE_BOOL:
                EXPECT_EQ(back.real, c.value.real);
                break;
            case VALUE_INT32:
                EXPECT_EQ(back.v32, c.value.v32);
                break;
            case VALUE_INT64:
                EXPECT_EQ(back.v64, c.value.v64);
                break;
            case VALUE_STRING:
                EXPECT_STREQ(ScriptValue_GetText(&back), "");
                break;
            case VALUE_ARRAY:
                ASSERT_EQ(RowCount(back), 2);
                EXPECT_EQ(RowLength(back, 0), 0);
                ASSERT_EQ(RowLength(back, 1), 1);
                ASSERT_EQ(RowCount(At(back, 1, 0)), 1);
                EXPECT_EQ(At(At(back, 1, 0), 0, 1).real, 2.0);
                // The owner must be the element's final address inside the loaded row, not a
                // temporary used while reading.
                EXPECT_EQ(At(back, 1, 0).arr->owner, &At(back, 1, 0));
                break;
            default:
                EXPECT_EQ(back.v64, 0);
                break;
        }
        ScriptValue_Free(&back);
    }
    ScriptValue_Free(&nested);
}

TEST_F(ScriptArrayTest, SavingIntoAFullBufferFails) {
    ScriptValue a;
    Reals(&a, 4);
    // Four reals need 12 bytes of header and 4 * 12 of elements, 60 in total, so the buffer runs
    // out part way.
    FakeBuffer small(20);
    EXPECT_FALSE(ScriptValue_Serialise(&a, &small));
    ScriptValue_Free(&a);
}

TEST_F(ScriptArrayTest, AnArrayHoldingItselfIsSavedCutShort) {
    ScriptValue a;
    Reals(&a, 1);
    // Since a owns the record, the write happens in place and closes the cycle; a private copy
    // would not contain itself.
    ScriptValue_AssignIndexed(&a, &a, 1);  // a[1] = a: the record now holds itself
    ASSERT_EQ(At(a, 0, 1).arr, a.arr);
    FakeBuffer buffer;
    EXPECT_FALSE(ScriptValue_Serialise(&a, &buffer));
    buffer.Seek(eBuffer_SeekStart, 0);
    ScriptValue back = ScriptValue_Undefined();
    ASSERT_TRUE(ScriptValue_Deserialise(&back, &buffer));  // what was written still reads
    ASSERT_EQ(RowLength(back, 0), 2);
    // The inner occurrence was saved as an array with no rows, which keeps the form readable
    // although saving reported failure.
    EXPECT_EQ(RowCount(At(back, 0, 1)), 0);
    ScriptValue zero = ScriptValue_Real(0);
    // Otherwise the record's own element would keep its count above zero after a is freed, and the
    // leak check would fail.
    ScriptValue_AssignIndexed(&a, &zero, 1);  // break the cycle before releasing
    ScriptValue_Free(&a);
    ScriptValue_Free(&back);
}

// A value of every kind inside two rows, as a source of damaged copies.
std::vector<uint8_t> RichSavedArray() {
    ScriptValue a = ScriptValue_Undefined();
    ScriptValue items[] = {ScriptValue_Real(1.5), MakeString("text"), ScriptValue_Int32(-4),
                           ScriptValue_Int64(-1), ScriptValue_Bool(false)};
    for (int32_t i = 0; i < 5; ++i) ScriptValue_AssignIndexed(&a, &items[i], i);
    ScriptValue inner = ScriptValue_Undefined();
    ScriptValue_AssignIndexed(&inner, &items[1], 32000);
    // 32002 is row 1, column 2, so two filler reals come before the nested array, whose own text
    // sits in its row 1.
    ScriptValue_AssignIndexed(&a, &inner, 32002);
    FakeBuffer buffer;
    ScriptValue_Serialise(&a, &buffer);
    for (ScriptValue& v : items) ScriptValue_Free(&v);
    ScriptValue_Free(&inner);
    ScriptValue_Free(&a);
    return buffer.Written();
}

TEST_F(ScriptArrayTest, EveryTruncationFailsCleanly) {
    const std::vector<uint8_t> whole = RichSavedArray();
    // Stops one byte short of the full length, so each prefix is incomplete; the complete data is
    // read after the loop to show that it was good.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        FakeBuffer buffer(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n)));
        // Counted before the old string is made, so equality below proves that both the string and
        // the partly built arrays were released.
        int32_t blocks = MemoryManager_BlocksInUse();
        ScriptValue back = MakeString("previous");  // released by the read
        EXPECT_FALSE(ScriptValue_Deserialise(&back, &buffer));
        EXPECT_EQ(back.kind, VALUE_UNDEFINED);
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);
    }
    FakeBuffer full(whole);
    ScriptValue back = ScriptValue_Undefined();
    EXPECT_TRUE(ScriptValue_Deserialise(&back, &full));
    ScriptValue_Free(&back);
}

TEST_F(ScriptArrayTest, DamagedCountsAreRefused) {
    auto arrayHeader = [](int32_t rows) {
        std::vector<uint8_t> d;
        PutS32(d, VALUE_ARRAY);
        PutS32(d, rows);
        return d;
    };
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
    cases.push_back({"negative row count", arrayHeader(-1)});
    {
        // 0x40000000 rows of at least 4 bytes make 2^32, which wraps to 0 in 32-bit arithmetic, so
        // a careless size check would accept it. The 32 bytes that follow can describe at most 8
        // rows.
        auto d = arrayHeader(0x40000000);
        for (int i = 0; i < 8; ++i) PutS32(d, 0);
        cases.push_back({"row count beyond the data", d});
    }
    {
        auto d = arrayHeader(1);
        PutS32(d, -3);
        cases.push_back({"negative row length", d});
    }
    {
        auto d = arrayHeader(1);
        PutS32(d, 1000000);
        for (int i = 0; i < 8; ++i) PutS32(d, VALUE_UNDEFINED);
        cases.push_back({"row length beyond the data", d});
    }
    {
        auto d = arrayHeader(1);
        PutS32(d, 1);
        PutS32(d, VALUE_STRING);
        d.push_back('x');
        d.push_back('y');
        cases.push_back({"text without its terminator", d});
    }
    {
        std::vector<uint8_t> d;
        // The data is well formed down to its last element, so the depth limit is the one reason
        // to refuse it.
        for (int level = 0; level < kArrayMaxSavedDepth + 8; ++level) {
            PutS32(d, VALUE_ARRAY);
            PutS32(d, 1);
            PutS32(d, 1);
        }
        PutS32(d, VALUE_UNDEFINED);
        cases.push_back({"nesting deeper than any saved array", d});
    }
    for (auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        FakeBuffer buffer(data);
        ScriptValue back = ScriptValue_Undefined();
        int32_t blocks = MemoryManager_BlocksInUse();
        EXPECT_FALSE(ScriptValue_Deserialise(&back, &buffer));
        EXPECT_EQ(back.kind, VALUE_UNDEFINED);
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);
    }
}

TEST_F(ScriptArrayTest, NestedAnnouncementsShareOneAllocationBudget) {
    // Each level claims as many elements as the remaining bytes could hold
    // and nests the next level in its first element: the levels together may
    // not allocate more than the input can describe.
    std::vector<uint8_t> d;
    const int32_t total = 4096;
    for (int level = 0; level < 16; ++level) {
        PutS32(d, VALUE_ARRAY);
        PutS32(d, 1);
        // The first level has 8 bytes written, so it claims (4096 - 8 - 4) / 4 = 1021 elements,
        // and the next claims 1018. Alone each claim fits the data, but sixteen of them at 16
        // bytes per element would take about 255 KB.
        PutS32(d, (total - static_cast<int32_t>(d.size()) - 4) / 4);
    }
    while (static_cast<int32_t>(d.size()) < total) PutS32(d, VALUE_UNDEFINED);
    FakeBuffer buffer(d);
    int32_t before = MemoryManager_BytesInUse();
    ScriptValue back = ScriptValue_Undefined();
    // The innermost level uses up the filler, so the outer ones can never be completed.
    EXPECT_FALSE(ScriptValue_Deserialise(&back, &buffer));
    // Rows and elements take 16 bytes each for at least 4 bytes of input.
    EXPECT_LE(buffer.peakBytesInUse - before, 4 * total + 1024);
}

TEST_F(ScriptArrayTest, ReadReleasesThePreviousArray) {
    ScriptValue a;
    Reals(&a, 3);
    ScriptValue alias = ScriptValue_Undefined();
    alias.Assign(a);
    std::vector<uint8_t> d;
    PutS32(d, VALUE_INT32);
    PutS32(d, 42);
    FakeBuffer buffer(d);
    ASSERT_TRUE(ScriptValue_Deserialise(&a, &buffer));
    EXPECT_EQ(a.kind, VALUE_INT32);
    EXPECT_EQ(a.v32, 42);
    EXPECT_EQ(alias.arr->refCount, 1);
    // The old owner no longer holds the array, so its address must not stay in the record. With no
    // owner, the next holder to read the array can claim it.
    EXPECT_EQ(alias.arr->owner, nullptr);
    ScriptValue_Free(&alias);
}

}  // namespace
