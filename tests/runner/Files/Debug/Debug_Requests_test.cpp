// The debugger link's data requests: replies read back field by field, and
// hostile requests (huge counts on short bodies, cut bodies, references the
// link never handed out or whose target died) answered without a crash.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../Graphics_API/RecordingDeviceFixture.h"
#include "DebugRequestFixture.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_DebugReferences.h"
#include "Files/Debug/Debug_Requests.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsTables.h"
#include "Platform/MemoryManager.h"

namespace {

// Requests and replies carry addresses as u64 whatever the pointer size, so pointers are widened
// before they are written or compared.
uint64_t AddressOf(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// Shared set-up for the data requests. Structures and buffers live in global tables, so each test
// registers what it makes and the tear-down destroys it; the reference registry is emptied last,
// so no address handed out by one test can be followed in the next.
class DebugRequests : public ::testing::Test {
protected:
    void SetUp() override { MemoryManager_StaticInit(); }
    void TearDown() override {
        for (const auto& destroy : cleanup_) destroy();
        DebugReferences_Clear();
    }

    // A new structure of the table, destroyed at the tear-down.
    template <typename T>
    int32_t Keep(DsTable<T>* table, int32_t id) {
        // The table pointer and id are captured by value, since the callback runs long after this
        // call has returned.
        cleanup_.push_back([table, id] { DsTable_Destroy(table, id); });
        return id;
    }

    // Hands a value out as a reply would, so the link may follow it later.
    static void HandOut(const ScriptValue& value) {
        // The written bytes are thrown away; what matters is that writing the value notes its
        // reference in the registry.
        IBuffer scratch(16, eBuffer_Grow, 1);
        VM_DebugWriteValue(&value, &scratch);
    }

    // An array value whose row r holds `lengths[r]` reals r * 100 + c.
    static ScriptValue Array(const std::vector<int32_t>& lengths) {
        // Starts undefined and becomes an array at the first indexed assignment, so empty lengths
        // would leave it undefined. Array({1, 3}) gives row 0 = {0} and row 1 = {100, 101, 102}.
        ScriptValue array = ScriptValue_Undefined();
        for (size_t r = 0; r < lengths.size(); ++r)
            for (int32_t c = 0; c < lengths[r]; ++c) {
                const ScriptValue v = ScriptValue_Real(static_cast<double>(r) * 100 + c);
                // Row and column are packed into one index, row * kArrayRowStride + column.
                ScriptValue_AssignIndexed(&array, &v, static_cast<int32_t>(r) * kArrayRowStride + c);
            }
        return array;
    }

    int32_t Buffer(int32_t size, int32_t type, int32_t alignment) {
        const int32_t id = Buffer_Create(size, type, alignment);
        cleanup_.push_back([id] { Buffer_Delete(id); });
        return id;
    }

    // Run in the order of registration at the tear-down.
    std::vector<std::function<void()>> cleanup_;
    IBuffer reply_{16, eBuffer_Grow, 1};
};

// --- instances and objects ---

TEST_F(DebugRequests, InstancesAnswerEachIdInOrder) {
    auto* instance = new CInstance(0, 0, 100123, 0, false);
    // The request finds instances by id through the hash, so the new instance has to be entered
    // there first.
    Instance_AddToIdHash(instance);
    // A count of 3, then the ids: one unused, one of all ones, and the one just created.
    const RequestBytes request = RequestBytes().U32(3).U32(5).U32(0xFFFFFFFFu).U32(100123);
    DebugRequest reader = request.Reader();
    Debug_ReadInstances(reader, &reply_);
    ReplyReader r{reply_};
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 5u);
    EXPECT_EQ(r.U32(), 0u) << "no instance 5";
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.U32(), 0u) << "the id -1 names nothing";
    EXPECT_EQ(r.U32(), 100123u);
    EXPECT_EQ(r.U32(), 1u) << "the instance follows";
    // Only the first field is checked, so the rest of the instance's fields stay unread and the
    // end of the reply is not tested.
    EXPECT_EQ(r.U32(), 100123u) << "the instance's own id leads its fields";
    delete instance;
    Instance_IdHashFree();
    ObjectTable_Free();
}

TEST_F(DebugRequests, ObjectsAreFollowedOnlyWhenHandedOutAndAlive) {
    VxObjectBase* live = VxObjectBase_Alloc(0, VALUE_UNSET);
    VxObjectBase* foreign = VxObjectBase_Alloc(0, VALUE_UNSET);
    VxObjectBase* freed = VxObjectBase_Alloc(0, VALUE_UNSET);
    ScriptValue value = ScriptValue_Undefined();
    value.kind = VALUE_OBJECT;
    // Only these two are noted in the registry; foreign stays alive but unannounced, so being
    // alive is not enough to be followed.
    for (VxObjectBase* o : {live, freed}) {
        value.obj = o;
        HandOut(value);
    }
    // Added after the hand-out: the reply must show the object as it is when asked, not as it was
    // when noted.
    live->AddRealProperty("hp", 3, PROPERTY_ENUMERABLE);
    VxObjectBase_Free(freed);  // pooled: out of the object table
    VxObjectBase* reused = VxObjectBase_Alloc(0, VALUE_UNSET);
    // The case depends on this reuse: the old address must again hold a living object, so that
    // only the registry can tell that it was not handed out.
    ASSERT_EQ(reused, freed) << "the pool hands the same object out again";
    // In order: alive but not handed out, freed and reused, null, an address that was never noted,
    // and the one object that may be followed. The live one comes last, so its fields close the
    // reply.
    const uint64_t asked[] = {AddressOf(foreign), AddressOf(freed), 0, 0x1000, AddressOf(live)};
    RequestBytes request;
    request.U32(5);
    for (const uint64_t a : asked) request.U64(a);
    DebugRequest reader = request.Reader();
    Debug_ReadObjects(reader, &reply_);
    ReplyReader r{reply_};
    EXPECT_EQ(r.U32(), 5u);
    for (const uint64_t a : asked) {
        // The asked address is echoed before the found flag, and a refused entry ends with that
        // flag.
        EXPECT_EQ(r.U64(), a);
        // The freed object's address names a new object now, never handed out.
        EXPECT_EQ(r.U32(), a == AddressOf(live) ? 1u : 0u) << std::hex << a;
    }
    EXPECT_EQ(r.U32(), 1u) << "the live object's one property";
    EXPECT_EQ(r.String(), "hp");
    EXPECT_EQ(r.Real(), 3.0);
    EXPECT_TRUE(r.AtEnd());
    VxObjectBase_Free(live);
    VxObjectBase_Free(foreign);
    VxObjectBase_Free(reused);
    // Freed objects are kept in the pool for reuse, so they are released here before the object
    // table goes.
    VxObjectBase_PurgePool();
    ObjectTable_Free();
}

// --- arrays ---

TEST_F(DebugRequests, ArrayRowWindows) {
    // rows and first describe the request; firstSent and sent are the window expected back. A
    // first of -1 asks for the whole array, which is granted up to ten rows. Otherwise the window
    // is the smaller of ten and the rows left: 12 rows from 5 give 7.
    struct Case {
        int32_t rows, first;
        uint32_t firstSent, sent;
    };
    const Case cases[] = {
        {3, -1, 0, 3},    // few rows: all of them
        {12, -1, 0, 0},   // more than ten: none
        {10, -1, 0, 10},
        {12, 0, 0, 10},   // at most ten
        {12, 5, 5, 7},
        {3, 1, 1, 2},
        {3, 3, 3, 0},     // past the last row
    };
    for (const Case& c : cases) {
        ScriptValue array = Array(std::vector<int32_t>(static_cast<size_t>(c.rows), 2));
        HandOut(array);
        IBuffer reply(16, eBuffer_Grow, 1);
        // One entry is the array's address and the first row; -1 travels as 0xFFFFFFFF.
        const RequestBytes request =
            RequestBytes().U32(1).U64(AddressOf(array.arr)).U32(static_cast<uint32_t>(c.first));
        DebugRequest reader = request.Reader();
        Debug_ReadArrays(reader, &reply);
        ReplyReader r{reply};
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U64(), AddressOf(array.arr));
        // The total row count is sent even when no row is, so 12 rows asked with -1 still report
        // 12.
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(c.rows));
        EXPECT_EQ(r.U32(), c.firstSent);
        ASSERT_EQ(r.U32(), c.sent) << c.rows << " rows from " << c.first;
        // Each row sent is its length and then its values, so a window starting at row 5 must open
        // with 2, 500, 501. A window taken from the wrong row shows in the values.
        for (uint32_t row = c.firstSent; row < c.firstSent + c.sent; ++row) {
            ASSERT_EQ(r.U32(), 2u);
            EXPECT_EQ(r.Real(), row * 100.0);
            EXPECT_EQ(r.Real(), row * 100.0 + 1);
        }
        EXPECT_TRUE(r.AtEnd());
        // Releases the array before the next case builds its own.
        ScriptValue_SetUndefined(&array);
    }
}

TEST_F(DebugRequests, ArraysNotHandedOutOrFreedAnswerAsNull) {
    ScriptValue kept = Array({1, 3});
    ScriptValue foreign = Array({4});
    ScriptValue freed = Array({2});
    HandOut(kept);
    HandOut(freed);
    // Saved first, because clearing the value below drops the array and its pointer.
    const uint64_t freedAddress = AddressOf(freed.arr);
    ScriptValue_SetUndefined(&freed);  // its record is gone; the address must not be followed
    // The three that cannot be followed come before the good one, so a wrong answer length for any
    // of them would shift the fields of the last.
    const uint64_t asked[] = {AddressOf(foreign.arr), freedAddress, 0, AddressOf(kept.arr)};
    RequestBytes request;
    request.U32(4);
    // All ones is -1, the request for every row of a small array.
    for (const uint64_t a : asked) request.U64(a).U32(0xFFFFFFFFu);
    DebugRequest reader = request.Reader();
    Debug_ReadArrays(reader, &reply_);
    ReplyReader r{reply_};
    EXPECT_EQ(r.U32(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.U64(), asked[i]);
        // Total rows, first row and rows sent are all zero, the same answer the null address gets.
        EXPECT_EQ(r.U32(), 0u) << "no rows for a reference the link cannot follow, entry " << i;
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.U32(), 0u);
    }
    EXPECT_EQ(r.U64(), AddressOf(kept.arr));
    // Two rows of unequal length: one real, 0, then three, 100 to 102. Each row has to carry its
    // own length.
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 0u);
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.Real(), 0.0);
    EXPECT_EQ(r.U32(), 3u);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(r.Real(), 100.0 + c);
    EXPECT_TRUE(r.AtEnd());
    ScriptValue_SetUndefined(&kept);
    ScriptValue_SetUndefined(&foreign);
    // kept and freed were the two handed out and both have now ended; foreign was never noted, so
    // nothing is left.
    EXPECT_EQ(DebugReferences_Count(), 0) << "freed arrays leave the registry";
}

// Every reference handed out is kept until its target ends, up to a bound: the
// registry starts again rather than grow with a long session.
TEST_F(DebugRequests, TheRegistryOfReferencesIsBounded) {
    ScriptValue value = ScriptValue_Undefined();
    value.kind = VALUE_OBJECT;
    // Multiples of 16 from 16 upwards are all different, so each note adds an entry and the loop
    // ends exactly at the limit.
    for (uint64_t i = 1; i <= static_cast<uint64_t>(kDebugReferenceLimit); ++i) {
        value.v64 = static_cast<int64_t>(i * 16);  // addresses only: never followed
        DebugReferences_Note(&value);
    }
    // Being full is still allowed: the limit itself fits and nothing has been dropped yet.
    EXPECT_EQ(DebugReferences_Count(), kDebugReferenceLimit);
    EXPECT_TRUE(DebugReferences_Has(kDebugReferenceObject, 16));
    EXPECT_FALSE(DebugReferences_Has(kDebugReferenceArray, 16)) << "an object's address is no array";
    value.v64 = 0x7FFF0;
    // One note past the limit empties the registry and then stores this address, so the count is
    // 1, not 0, and the first address, 16, is forgotten.
    DebugReferences_Note(&value);
    EXPECT_EQ(DebugReferences_Count(), 1);
    EXPECT_FALSE(DebugReferences_Has(kDebugReferenceObject, 16));
    EXPECT_TRUE(DebugReferences_Has(kDebugReferenceObject, 0x7FFF0));
}

// --- data structures ---

TEST_F(DebugRequests, DataStructureKindsPickTheirWriter) {
    // One structure of each kind, each holding one value of its own; the id
    // is 0 in every table, so a kind sent to the wrong writer shows.
    const ScriptValue v[] = {ScriptValue_Real(10), ScriptValue_Real(11), ScriptValue_Real(12),
                             ScriptValue_Real(13), ScriptValue_Real(14), ScriptValue_Real(15)};
    // Value number k goes into the structure of kind k, so kind k must answer 10 + k. The map
    // takes 11 as both key and value, the priority queue 14 as both value and priority.
    DsTable_Get(&g_DsLists, Keep(&g_DsLists, DsList_Create()))->Add(&v[0]);
    DsTable_Get(&g_DsMaps, Keep(&g_DsMaps, DsTable_New(&g_DsMaps)))->Add(&v[1], &v[1]);
    DsTable_Get(&g_DsStacks, Keep(&g_DsStacks, DsTable_New(&g_DsStacks)))->Push(&v[2]);
    DsTable_Get(&g_DsQueues, Keep(&g_DsQueues, DsTable_New(&g_DsQueues)))->Enqueue(&v[3]);
    DsTable_Get(&g_DsPriorities, Keep(&g_DsPriorities, DsTable_New(&g_DsPriorities)))->Add(&v[4], &v[4]);
    DsTable_Get(&g_DsGrids, Keep(&g_DsGrids, DsGrid_Create(1, 1)))->SetCell(0, 0, &v[5]);

    RequestBytes request;
    // Six real structures and two that do not exist.
    request.U32(8);
    // An entry is the kind, the id and the first element wanted; the start of all ones is negative
    // and must be brought up to 0.
    for (uint32_t kind = 0; kind < 6; ++kind) request.U32(kind).U32(0).U32(0xFFFFFFFFu);
    request.U32(6).U32(0).U32(0);    // no such kind
    request.U32(0).U32(7).U32(3);    // no such list
    DebugRequest reader = request.Reader();
    Debug_ReadDataStructures(reader, &reply_);
    ReplyReader r{reply_};
    EXPECT_EQ(r.U32(), 8u);
    for (uint32_t kind = 0; kind < 6; ++kind) {
        EXPECT_EQ(r.U32(), kind);
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.U32(), 0u) << "a negative start is sent as 0";
        EXPECT_EQ(r.U32(), 1u);  // entries (the grid: width)
        EXPECT_EQ(r.U32(), 1u);  // sent (the grid: height)
        // The grid answers width and height where the others have entries and sent, then one more
        // count before its cell.
        if (kind == 5) {
            EXPECT_EQ(r.U32(), 1u);  // the grid's columns
        }
        EXPECT_EQ(r.Real(), 10.0 + kind) << "kind " << kind;
        if (kind == 1) {
            EXPECT_EQ(r.Real(), 11.0);  // the map's value after its key
        }
        if (kind == 4) {
            // Read as a bare double, unlike the value before it, which is read as a script value.
            EXPECT_EQ(r.F64(), 14.0);  // the priority
        }
    }
    EXPECT_EQ(r.U32(), 6u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    // All ones stands where the entry count would be and ends the entry. The start is echoed as
    // asked, here 0 and below 3.
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu) << "an unknown kind reads as a missing structure";
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_TRUE(r.AtEnd());
}

// --- buffers ---

TEST_F(DebugRequests, BufferWindows) {
    // 2500 is two whole kilobytes and 452 bytes, so its last window is short.
    const int32_t big = Buffer(2500, eBuffer_Fixed, 4);
    // 2048 is an exact multiple: index 2 would start at the end and hold nothing, so it must fall
    // back to index 1, offset 1024.
    const int32_t even = Buffer(2048, eBuffer_Grow, 1);
    for (const int32_t id : {big, even}) {
        IBuffer* b = Buffer_Get(id);
        for (int32_t i = 0; i < b->m_Size; ++i) b->m_pData[i] = static_cast<uint8_t>(i * 7);
    }
    // A position other than 0, so that a read which moved it would be noticed at the end.
    Buffer_Get(big)->Seek(eBuffer_SeekStart, 9);
    // kilobyte is the index asked for; offset and length are the window expected. An index past
    // the end is clamped to the last kilobyte that holds a byte: for 2500 bytes that is 2, giving
    // offset 2048 and length 452.
    struct Case {
        int32_t id;
        uint32_t kilobyte, offset, length;
    };
    const Case cases[] = {
        {big, 0, 0, 1024},
        {big, 1, 1024, 1024},
        {big, 2, 2048, 452},        // the last, partial kilobyte
        {big, 3, 2048, 452},        // past the end: the last kilobyte
        {big, 4194304, 2048, 452},  // index * 1024 is 2^32: no 32-bit wrap to 0
        {big, 0xFFFFFFFFu, 2048, 452},
        {even, 2, 1024, 1024},      // the last kilobyte holding a byte
    };
    for (const Case& c : cases) {
        IBuffer reply(16, eBuffer_Grow, 1);
        const RequestBytes request = RequestBytes().U32(1).U32(static_cast<uint32_t>(c.id)).U32(c.kilobyte);
        DebugRequest reader = request.Reader();
        Debug_ReadBuffers(reader, &reply, nullptr);
        // The expected header fields come from the buffer itself, so the reply must agree with its
        // present state.
        const IBuffer* b = Buffer_Get(c.id);
        ReplyReader r{reply};
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(c.id));
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(b->m_Size));
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(b->m_Type));
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(b->m_Alignment));
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(b->m_Position));
        EXPECT_EQ(r.U32(), c.offset) << "kilobyte " << c.kilobyte;
        // Asserted, not just expected, since the length decides how many raw bytes are taken and
        // compared next.
        ASSERT_EQ(r.U32(), c.length) << "kilobyte " << c.kilobyte;
        const std::string bytes = r.Raw(c.length);
        EXPECT_EQ(std::memcmp(bytes.data(), b->m_pData + c.offset, c.length), 0);
        EXPECT_TRUE(r.AtEnd());
    }
    // Reading a window for the debugger must leave the program's own position and alignment as
    // they were.
    EXPECT_EQ(Buffer_Get(big)->m_Position, 9);
    EXPECT_EQ(Buffer_Get(big)->m_Alignment, 4);
}

TEST_F(DebugRequests, MissingBuffersAndTheRequestsOwnAnswerAllOnes) {
    const int32_t own = Buffer(64, eBuffer_Grow, 1);
    const int32_t gone = Buffer(64, eBuffer_Grow, 1);
    Buffer_Delete(gone);
    // The buffer named as the request's own, a deleted one, -1, and an id far above those created.
    const uint32_t asked[] = {static_cast<uint32_t>(own), static_cast<uint32_t>(gone), 0xFFFFFFFFu, 1u << 30};
    RequestBytes request;
    request.U32(4);
    for (const uint32_t id : asked) request.U32(id).U32(0);
    DebugRequest reader = request.Reader();
    // The last argument names the request's own buffer. It exists in the table, yet it must be
    // answered as if missing.
    Debug_ReadBuffers(reader, &reply_, Buffer_Get(own));
    ReplyReader r{reply_};
    EXPECT_EQ(r.U32(), 4u);
    for (const uint32_t id : asked) {
        EXPECT_EQ(r.U32(), id);
        // A missing buffer gets its id and this single word where the size would stand, with no
        // other header fields and no bytes.
        EXPECT_EQ(r.U32(), 0xFFFFFFFFu) << id;
    }
    EXPECT_TRUE(r.AtEnd());
}

// --- set entry ---

TEST_F(DebugRequests, SetEntryChangesOneEntryOrAnswersZero) {
    const int32_t listIndex = Keep(&g_DsLists, DsList_Create());
    CDS_List* list = DsTable_Get(&g_DsLists, listIndex);
    const ScriptValue zero = ScriptValue_Real(0);
    // The list starts as three zeros, so a refused write can be recognised by entry 0 still
    // reading 0.
    for (int i = 0; i < 3; ++i) list->Add(&zero);
    const int32_t gridIndex = Keep(&g_DsGrids, DsGrid_Create(3, 2));
    CDS_Grid* grid = DsTable_Get(&g_DsGrids, gridIndex);
    const uint32_t listId = static_cast<uint32_t>(listIndex), gridId = static_cast<uint32_t>(gridIndex);

    // A request is the structure's kind and id, two coordinates, the value's kind (0 real, 1 text)
    // and the value. A list uses just the first coordinate; a grid takes column, then row. Each
    // case also reads back an entry, because an answer of 0 must mean that nothing was written.
    struct Case {
        const char* name;
        RequestBytes request;
        uint32_t answer;
        // Called after the request has run, so it sees the entry as the request left it.
        std::function<std::string()> changed;  // Describe of the entry the case aims at
        std::string expected;
    };
    // Text gets a prefix, so a value stored with the wrong kind cannot pass for the expected one.
    auto real = [](const ScriptValue* v) {
        return v->Kind() == VALUE_REAL ? std::to_string(v->real) : std::string("text ") + ScriptValue_GetText(v);
    };
    // The first three succeed. The refused ones aim at entry 0: a list id that is not in use, a
    // kind that does not exist, a real with four of its eight bytes, and a text claiming 1000
    // bytes with none behind it.
    const Case cases[] = {
        {"list real", RequestBytes().U32(0).U32(listId).U32(1).U32(0).U32(0).F64(2.5), 1,
         [&] { return real(list->GetItem(1)); }, std::to_string(2.5)},
        {"list text", RequestBytes().U32(0).U32(listId).U32(2).U32(0).U32(1).Text("hi"), 1,
         [&] { return real(list->GetItem(2)); }, "text hi"},
        {"grid cell (column, row)", RequestBytes().U32(5).U32(gridId).U32(2).U32(1).U32(0).F64(7), 1,
         [&] { return real(grid->GetCell(2, 1)); }, std::to_string(7.0)},
        {"missing list", RequestBytes().U32(0).U32(listId + 9).U32(0).U32(0).U32(0).F64(9), 0,
         [&] { return real(list->GetItem(0)); }, std::to_string(0.0)},
        {"unknown kind", RequestBytes().U32(9).U32(listId).U32(0).U32(0).U32(0).F64(9), 0,
         [&] { return real(list->GetItem(0)); }, std::to_string(0.0)},
        {"value cut short", RequestBytes().U32(0).U32(listId).U32(0).U32(0).U32(0).U32(0), 0,
         [&] { return real(list->GetItem(0)); }, std::to_string(0.0)},
        {"text longer than the body", RequestBytes().U32(0).U32(listId).U32(0).U32(0).U32(1).U32(1000), 0,
         [&] { return real(list->GetItem(0)); }, std::to_string(0.0)},
    };
    // All cases share the one list and grid. The successful writes touch list entries 1 and 2 and
    // grid cell (2, 1), so entry 0 stays 0 throughout.
    for (const Case& c : cases) {
        IBuffer reply(16, eBuffer_Grow, 1);
        DebugRequest reader = c.request.Reader();
        Debug_ReadSetEntry(reader, &reply);
        ReplyReader r{reply};
        EXPECT_EQ(r.U32(), c.answer) << c.name;
        EXPECT_TRUE(r.AtEnd()) << c.name;
        EXPECT_EQ(c.changed(), c.expected) << c.name;
    }
}

// --- images ---

TEST_F(DebugRequests, MissingImagesAnswerMinusOne) {
    // Each entry is an id and a flag, 0 for a surface and non-zero for a texture: surface 4,
    // texture 4 and texture -1.
    const RequestBytes request = RequestBytes().U32(3).U32(4).U32(0).U32(4).U32(1).U32(0xFFFFFFFFu).U32(1);
    DebugRequest reader = request.Reader();
    Debug_ReadImages(reader, &reply_);
    ReplyReader r{reply_};
    EXPECT_EQ(r.U32(), 3u);
    // A missing image is one -1 in place of the texture id, with no size or pixels after it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.S32(), -1) << i;
    EXPECT_TRUE(r.AtEnd());
}

// Surfaces and textures on a recording device, which keeps texture pixels.
class DebugImages : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        MemoryManager_StaticInit();
        GRTexture_ResetState();
        GR_Batch_ResetState();
        Surface_ResetState();
        Surface_InstallServices();
    }
    void TearDown() override {
        // The flush callback draws to a surface, so it is detached before textures and surfaces
        // are freed; a later flush must not reach DrawPending.
        GraphicsFlush_SetBatchFlush(nullptr);
        GR_Texture_FreeAll();
        Surface_ResetState();
        RecordingDeviceTest::TearDown();
    }
    // What the open batch would draw: it reaches the surface only when flushed.
    static void DrawPending() {
        // Six pixels for the 3 by 2 surface, in a colour different from the one the test writes
        // beforehand.
        const std::vector<uint32_t> drawn(6, 0xFF00FF00u);
        GR_Surface_WritePixels(drawn.data(), GR_Texture_GetObject(Surface_GetTexture(s_surface)), 0, 0, 3, 2);
    }
    // Static because DrawPending is passed as a plain function and has no fixture object to read
    // the surface from.
    static inline int32_t s_surface = -1;
};

TEST_F(DebugImages, PixelsOfSurfacesAndTexturesAfterTheBatchIsDrawn) {
    s_surface = Surface_Create(3, 2, -1);
    ASSERT_GE(s_surface, 0);
    const int32_t texture = Surface_GetTexture(s_surface);
    const std::vector<uint32_t> before(6, 0x11223344u);
    // Written straight to the texture. If the request read without flushing, these older pixels
    // would come back.
    ASSERT_TRUE(GR_Surface_WritePixels(before.data(), GR_Texture_GetObject(texture), 0, 0, 3, 2));
    GraphicsFlush_SetBatchFlush(DrawPending);

    // The same image is asked for twice, first as a surface and then as a texture; the flag 7
    // shows that any non-zero value means texture.
    const RequestBytes request = RequestBytes()
                                     .U32(4)
                                     .U32(static_cast<uint32_t>(s_surface)).U32(0)
                                     .U32(static_cast<uint32_t>(texture)).U32(7)
                                     .U32(9).U32(0)     // no such surface
                                     .U32(99).U32(1);   // no such texture
    IBuffer reply(16, eBuffer_Grow, 1);
    DebugRequest reader = request.Reader();
    Debug_ReadImages(reader, &reply);
    ReplyReader r{reply};
    EXPECT_EQ(r.U32(), 4u);
    // Both entries give the same texture id, size and pixels; they differ in the surface field,
    // which is -1 when the texture was asked for directly.
    for (const int32_t surface : {s_surface, -1}) {
        EXPECT_EQ(r.S32(), texture);
        EXPECT_EQ(r.S32(), surface) << "a texture names no surface";
        EXPECT_EQ(r.U32(), 3u);
        EXPECT_EQ(r.U32(), 2u);
        // 3 * 2 pixels of four bytes each.
        ASSERT_EQ(r.U32(), 24u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(r.U32(), 0xFF00FF00u) << "the batch is drawn before the read: " << i;
    }
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.S32(), -1);
    EXPECT_TRUE(r.AtEnd());
}

// --- hostile requests ---

using Handler = void (*)(DebugRequest&, IBuffer*);
// Gives the buffer request the shape of the other handlers, with no buffer of its own to leave
// out.
void Buffers(DebugRequest& request, IBuffer* reply) { Debug_ReadBuffers(request, reply, nullptr); }

// One request kind for the table-driven tests below. entry must equal the bytes the handler reads
// for each entry, because the expected counts are worked out from it: 12 for an array, its u64
// address and u32 first row.
struct Command {
    const char* name;
    Handler handler;
    size_t entry;  // bytes of one entry
};
const Command kCommands[] = {
    {"instances", Debug_ReadInstances, 4},   {"objects", Debug_ReadObjects, 8},
    {"arrays", Debug_ReadArrays, 12},        {"data structures", Debug_ReadDataStructures, 12},
    {"buffers", Buffers, 8},                 {"images", Debug_ReadImages, 8},
};

// The largest count over a body of two and a half entries answers the two whole ones.
TEST_F(DebugRequests, HugeCountsAreBoundedByTheBody) {
    for (const Command& c : kCommands) {
        // Buffers and images count in s32: their largest count is 0x7FFFFFFF.
        const bool signedCount = c.handler == Buffers || c.handler == Debug_ReadImages;
        RequestBytes request;
        request.U32(signedCount ? 0x7FFFFFFFu : 0xFFFFFFFFu);
        // For entries of 12 bytes this is 30: two whole ones and six bytes over. The filler names
        // nothing that exists, so the answers stay short.
        for (size_t i = 0; i < c.entry * 2 + c.entry / 2; ++i) request.bytes.push_back(0xEE);
        IBuffer reply(16, eBuffer_Grow, 1);
        DebugRequest reader = request.Reader();
        c.handler(reader, &reply);
        ReplyReader r{reply};
        // The count in the reply is the number of entries answered, not the number claimed.
        EXPECT_EQ(r.U32(), 2u) << c.name;
        // Two missing entries need only a few bytes; a reply sized by the claimed count would be
        // far larger.
        EXPECT_LT(reply.m_UsedSize, 4096) << c.name;
    }
}

// Every cut of a two-entry body answers the entries that were whole, never more.
TEST_F(DebugRequests, CutBodiesAnswerOnlyWholeEntries) {
    for (const Command& c : kCommands) {
        RequestBytes request;
        request.U32(2);
        for (size_t i = 0; i < c.entry * 2; ++i) request.bytes.push_back(static_cast<uint8_t>(0x10 + i));
        // Runs from an empty request up to the complete one, so cuts inside the count, inside an
        // entry and exactly between entries are all covered.
        for (size_t cut = 0; cut <= request.bytes.size(); ++cut) {
            IBuffer reply(16, eBuffer_Grow, 1);
            // The reader sees just the first cut bytes, while the count in them still claims two
            // entries.
            DebugRequest reader = request.Reader(cut);
            c.handler(reader, &reply);
            ReplyReader r{reply};
            // Below 4 bytes the count itself is incomplete and reads as 0; the test also keeps cut
            // - 4 from wrapping, as it is unsigned. With 8-byte entries, a cut at 15 leaves 11
            // bytes of body, so one whole entry.
            const uint32_t whole = cut < 4 ? 0 : static_cast<uint32_t>((cut - 4) / c.entry);
            EXPECT_EQ(r.U32(), whole) << c.name << " cut at " << cut;
        }
    }
}

}  // namespace
