/*
 * Checks how ScriptValue copies, shares and releases what it holds: strings and arrays by
 * reference count, objects by an owning flag, numbers by plain copy. Much of it concerns
 * assignments whose source depends on the target, where releasing the old content too early would
 * destroy the new. Reference counts, block counts and a destructor counter reveal a leak or a
 * double release. The last tests cover the string records and text helpers underneath.
 */
#include "Files/Code/Code_Value.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Files/Code/Code_Array.h"
#include "Platform/MemoryManager.h"
#include "ScriptString.h"

namespace {

// Counts destructor runs, so a test can tell exactly when a value deleted the object it owned. The
// counter is shared by all probes and must be reset before use.
struct OwnedProbe : COwnedObject {
    static int deleted;
    ~OwnedProbe() override { ++deleted; }
};
int OwnedProbe::deleted = 0;

TEST(ScriptValue, LayoutIsSixteenBytes) {
    // An 8-byte payload and two 4-byte fields: 8 + 4 + 4 = 16, with no padding.
    EXPECT_EQ(sizeof(ScriptValue), 16u);
    EXPECT_EQ(offsetof(ScriptValue, flags), 8u);
    EXPECT_EQ(offsetof(ScriptValue, kind), 12u);
}

TEST(ScriptValue, SelfAssignmentKeepsASoleString) {
    ScriptValue v = MakeString("only");
    // With a count of 1, releasing the old string first would free the very text being assigned.
    v.Assign(v);
    EXPECT_STREQ(ScriptValue_GetText(&v), "only");
    EXPECT_EQ(v.str->refCount, 1);
    ScriptValue_Free(&v);
}

// An array value that is the only holder of its record, whose element 0 is
// the only holder of what it holds: releasing the array frees the element.
enum class ElementKind { Real, String, Array };

ScriptValue SoleArrayHolding(ElementKind element) {
    ScriptValue a = ScriptValue_Undefined();
    // Asking for an element to write turns the undefined value into an array and returns the slot
    // inside it.
    ScriptValue* slot = ScriptValue_ArrayElementForWrite(&a, 0);
    switch (element) {
        case ElementKind::Real: ScriptValue_SetReal(slot, 42.5); break;
        case ElementKind::String: ScriptValue_SetString(slot, "inner"); break;
        // Writing index 3 makes the inner row 4 long, which the assignment test checks.
        case ElementKind::Array: ScriptValue_SetString(ScriptValue_ArrayElementForWrite(slot, 3), "deep"); break;
    }
    return a;
}

TEST(ScriptValue, AssigningAnElementOfItsOwnArrayReadsItBeforeTheRelease) {
    for (ElementKind element : {ElementKind::Real, ElementKind::String, ElementKind::Array}) {
        SCOPED_TRACE(static_cast<int>(element));
        int32_t blocks = MemoryManager_BlocksInUse();
        ScriptValue a = SoleArrayHolding(element);
        // The source slot lies inside the array this assignment releases. Its kind and payload
        // must be read, and a reference to its string or array taken, before that release frees
        // the slot.
        a.Assign(a.arr->rows[0].items[0]);  // a = a[0]
        switch (element) {
            case ElementKind::Real:
                EXPECT_EQ(a.Kind(), VALUE_REAL);
                EXPECT_EQ(a.real, 42.5);
                break;
            case ElementKind::String:
                ASSERT_EQ(a.Kind(), VALUE_STRING);
                EXPECT_STREQ(ScriptValue_GetText(&a), "inner");
                EXPECT_EQ(a.str->refCount, 1);  // the element's reference went with the outer array
                break;
            case ElementKind::Array:
                ASSERT_EQ(a.Kind(), VALUE_ARRAY);
                EXPECT_EQ(a.arr->refCount, 1);
                // The inner array's previous holder was the slot that went with the outer array,
                // so the owner must now be a itself and not point into freed memory.
                EXPECT_EQ(a.arr->owner, &a);
                ASSERT_EQ(a.arr->rows[0].length, 4);
                EXPECT_STREQ(ScriptValue_GetText(&a.arr->rows[0].items[3]), "deep");
                break;
        }
        ScriptValue_SetUndefined(&a);
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks);  // nothing leaked, nothing freed twice
    }
}

TEST(ScriptValue, SelfAssignmentKeepsASoleArray) {
    ScriptValue a = SoleArrayHolding(ElementKind::String);
    ScriptArray* record = a.arr;
    a.Assign(a);
    // The same record must survive: a self-assignment neither copies the array nor drops its only
    // reference.
    EXPECT_EQ(a.arr, record);
    EXPECT_EQ(record->refCount, 1);
    EXPECT_STREQ(ScriptValue_GetText(&record->rows[0].items[0]), "inner");
    ScriptValue_SetUndefined(&a);
}

TEST(ScriptValue, SettingAStringToItsOwnTextKeepsTheText) {
    ScriptValue v = MakeString("mine alone");
    // The argument points into the text the value is about to release, so the new text has to be
    // made before the old one goes.
    ScriptValue_SetString(&v, ScriptValue_GetText(&v));
    EXPECT_STREQ(ScriptValue_GetText(&v), "mine alone");
    EXPECT_EQ(v.str->refCount, 1);
    ScriptValue_Free(&v);
}

TEST(ScriptValue, AssigningAStringReleasesTheOldAndSharesTheNew) {
    ScriptValue target = MakeString("old");
    ScriptValue source = MakeString("new");
    int32_t blocks = MemoryManager_BlocksInUse();
    target.Assign(source);
    EXPECT_EQ(MemoryManager_BlocksInUse(), blocks - 1);  // "old" text freed
    EXPECT_EQ(target.str, source.str);
    EXPECT_EQ(source.str->refCount, 2);
    ScriptValue_Free(&target);
    // Free drops the reference and clears the pointer but leaves the kind, so the result is a
    // string value without a record.
    EXPECT_EQ(target.kind, VALUE_STRING);
    EXPECT_EQ(target.str, nullptr);
    EXPECT_EQ(source.str->refCount, 1);
    ScriptValue_Free(&source);
}

TEST(ScriptValue, OwningPointerIsDeletedOnceOnly) {
    OwnedProbe::deleted = 0;
    ScriptValue owner = ScriptValue_Ptr(new OwnedProbe);
    // The flag alone decides who deletes the object. Assign leaves it out of the copy, so freeing
    // the copy leaves the count at 0 and only the owner's release raises it to 1.
    owner.flags = kValueFlagOwned;
    ScriptValue copy = ScriptValue_Undefined();
    copy.Assign(owner);
    EXPECT_EQ(copy.ptr, owner.ptr);
    EXPECT_EQ(copy.flags & kValueFlagOwned, 0u);  // the copy borrows
    ScriptValue_Free(&copy);
    EXPECT_EQ(OwnedProbe::deleted, 0);
    owner.Assign(ScriptValue_Real(3));  // a real over the owning value deletes the object
    EXPECT_EQ(OwnedProbe::deleted, 1);
    EXPECT_EQ(owner.real, 3.0);
}

TEST(ScriptValue, PayloadlessKindsCopyKindAndFlagsOnly) {
    for (uint32_t kind : {VALUE_VEC3, VALUE_VEC4, VALUE_MATRIX, VALUE_ACCESSOR, VALUE_NULL, VALUE_UNSET}) {
        ScriptValue source;
        // Source and target start with different payloads, so a payload copied by mistake would
        // show as 0x1111 instead of 0x2222.
        source.v64 = 0x1111;
        source.flags = 5;
        source.kind = kind;
        ScriptValue target = ScriptValue_Int64(0x2222);
        target.Assign(source);
        EXPECT_EQ(target.kind, kind);
        EXPECT_EQ(target.flags, 5u);
        EXPECT_EQ(target.v64, 0x2222) << kind;
    }
}

TEST(ScriptValue, ScalarKindsCopyTheirPayload) {
    ScriptValue target = ScriptValue_Undefined();
    target.Assign(ScriptValue_Int64(-5));
    EXPECT_EQ(target.v64, -5);
    target.Assign(ScriptValue_Bool(true));
    EXPECT_EQ(target.kind, VALUE_BOOL);
    // A bool keeps its value in the real field, true as 1.0.
    EXPECT_EQ(target.real, 1.0);
    target.Assign(ScriptValue_Int32(77));
    EXPECT_EQ(target.v32, 77);
}

TEST(ScriptString, RecordsCountBytes) {
    ScriptString* a = ScriptString_New("abc");
    // The bytes C3 A9 are one character in UTF-8, so two characters count as 3 bytes. The literal
    // is split because the hex escape would otherwise take in the digit 1.
    ScriptString* b = ScriptString_New("\xC3\xA9" "1");
    ScriptString* c = ScriptString_New(nullptr);
    EXPECT_EQ(a->length, 3);
    EXPECT_EQ(b->length, 3);
    EXPECT_EQ(c->length, 0);
    EXPECT_EQ(c->text, nullptr);
    EXPECT_EQ(ScriptString_Unref(a), nullptr);
    ScriptString_Delete(b);
    ScriptString_Unref(c);
    ScriptString_Unref(nullptr);
}

TEST(ScriptValue, StringRecordHelpers) {
    ScriptString* caption = ScriptString_New("Health: ");
    ScriptValue v = MakeString("x");
    ScriptValue_SetStringRecord(&v, caption);
    // One reference belongs to the test and one to the value; storing the same record again must
    // not add a third.
    EXPECT_EQ(caption->refCount, 2);
    ScriptValue_SetStringRecord(&v, caption);  // the value already holds it
    EXPECT_EQ(caption->refCount, 2);
    ScriptValue_SetStringRecord(&v, nullptr);
    // A string value without a record reads as empty text, whereas a value that is not a string,
    // like the real below, gives a null pointer.
    EXPECT_STREQ(ScriptValue_GetText(&v), "");
    EXPECT_EQ(caption->refCount, 1);
    ScriptString_Unref(caption);

    ScriptValue real = ScriptValue_Real(1);
    EXPECT_EQ(ScriptValue_GetText(&real), nullptr);
    ScriptValue_SetUndefined(&v);
    EXPECT_EQ(v.kind, VALUE_UNDEFINED);
}

TEST(TextHelpers, ConcatDuplicateAndBoundedLength) {
    char* a = VM_ConcatText("ab", nullptr);
    EXPECT_STREQ(a, "ab");
    // Two null texts give null, not an empty string, so there is nothing to free here.
    EXPECT_EQ(VM_ConcatText(nullptr, nullptr), nullptr);
    char* b = VM_ConcatText("ab", "cd");
    EXPECT_STREQ(b, "abcd");
    MemoryManager_Free(a);
    MemoryManager_Free(b);
    // The NUL at offset 3 ends the count before the limit of 7; the next text has no NUL in its
    // first 4 bytes, so the limit itself comes back.
    EXPECT_EQ(Text_BoundedLength("abc\0def", 7), 3);
    EXPECT_EQ(Text_BoundedLength("abcdefg", 4), 4);
}

TEST(TextHelpers, WideToNarrowKeepsLowBytes) {
    const char16_t wide[] = {0x00E9, 0x0031, 0};
    char* narrow = Common_WideToNarrow(wide);
    // 0x00E9 becomes the single byte E9, not a UTF-8 pair. Comparing 3 bytes includes the
    // terminating NUL.
    EXPECT_EQ(std::memcmp(narrow, "\xE9\x31", 3), 0);
    MemoryManager_Free(narrow);
    EXPECT_STREQ(Common_MessageWithNumber("Creating instance for non-existing object: ", 42),
                 "Creating instance for non-existing object: 42");
}

}  // namespace
