// Data structures in a debugger's replies: list windows, grid columns, the
// table sizes, and the setters, with missing structures and entries refused.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Debug/VM_DebugStructures.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsTables.h"
#include "Platform/MemoryManager.h"
#include "ReplyReader.h"

namespace {

using Reader = ReplyReader;

// Checks what the debugger's write functions put in a reply and what its setters change in the
// global structure tables. The fixture builds structures with predictable contents. A test has one
// written into an IBuffer, then reads the reply back field by field with Reader, so the order of
// the reads is the layout being checked. Setter tests look into the structures directly instead.
// Each helper records the id it makes, so tear-down can empty the tables again even when an
// assertion ended the test early.
class DebugStructures : public ::testing::Test {
protected:
    void SetUp() override { MemoryManager_StaticInit(); }
    void TearDown() override {
        // The tables are global, so structures left here would still be there for later tests.
        // MissingStructuresWriteOnlyAllOnes destroys its list and grid itself, so their ids are
        // passed to DsTable_Destroy a second time.
        for (const int32_t id : lists_) DsTable_Destroy(&g_DsLists, id);
        for (const int32_t id : grids_) DsTable_Destroy(&g_DsGrids, id);
        for (const int32_t id : stacks_) DsTable_Destroy(&g_DsStacks, id);
        for (const int32_t id : queues_) DsTable_Destroy(&g_DsQueues, id);
        for (const int32_t id : priorities_) DsTable_Destroy(&g_DsPriorities, id);
        for (const int32_t id : maps_) DsTable_Destroy(&g_DsMaps, id);
    }
    // A new structure of the table, kept for the tear-down, given `count` entries by add(structure, i).
    template <typename T, typename Add>
    static int32_t Make(DsTable<T>* table, std::vector<int32_t>* ids, int32_t count, Add add) {
        const int32_t id = DsTable_New(table);
        // Recorded before the first entry is added, so tear-down knows the structure from the
        // moment it exists.
        ids->push_back(id);
        for (int32_t i = 0; i < count; ++i) add(DsTable_Get(table, id), i);
        return id;
    }
    // Each kind holding the reals 0 .. count - 1, added in that order (a map as
    // keys with values key + 0.5, a priority queue with priorities 100 + value).
    int32_t Stack(int32_t count) {
        // Pushing in rising order puts value i at m_values[i]: Stack(3) holds 0, 1, 2 with the top
        // at index 2.
        return Make(&g_DsStacks, &stacks_, count, [](CDS_Stack* s, int32_t i) {
            const ScriptValue v = ScriptValue_Real(i);
            s->Push(&v);
        });
    }
    // The first `dequeued` entries (negative values) are gone again.
    int32_t Queue(int32_t count, int32_t dequeued) {
        // Queue(60, 5) enqueues -5 to 59 and then dequeues -5 to -1, leaving 0 at the head.
        // Counting from the oldest entry ever enqueued instead of from the head would therefore
        // give visibly wrong values.
        const int32_t id = Make(&g_DsQueues, &queues_, count + dequeued, [dequeued](CDS_Queue* q, int32_t i) {
            const ScriptValue v = ScriptValue_Real(i - dequeued);
            q->Enqueue(&v);
        });
        for (int32_t i = 0; i < dequeued; ++i) DsTable_Get(&g_DsQueues, id)->Dequeue();
        return id;
    }
    int32_t Priority(int32_t count) {
        return Make(&g_DsPriorities, &priorities_, count, [](CDS_Priority* p, int32_t i) {
            // The offset of 100 keeps priorities apart from values, so a reply or setter that
            // mixes up the two cannot pass.
            const ScriptValue v = ScriptValue_Real(i), priority = ScriptValue_Real(100 + i);
            p->Add(&v, &priority);
        });
    }
    int32_t Map(int32_t count) {
        return Make(&g_DsMaps, &maps_, count, [](CDS_Map* m, int32_t i) {
            // Keys are whole numbers and values end in .5, so a swapped key and value show up.
            const ScriptValue k = ScriptValue_Real(i), v = ScriptValue_Real(i + 0.5);
            m->Add(&k, &v);
        });
    }
    std::vector<int32_t> stacks_, queues_, priorities_, maps_;
    // A list of `count` reals 0, 1, 2 ...
    int32_t List(int32_t count) {
        const int32_t id = DsList_Create();
        lists_.push_back(id);
        for (int32_t i = 0; i < count; ++i) {
            const ScriptValue v = ScriptValue_Real(i);
            DsTable_Get(&g_DsLists, id)->Add(&v);
        }
        return id;
    }
    // A grid whose cell (x, y) holds x * 1000 + y.
    int32_t Grid(int32_t width, int32_t height) {
        const int32_t id = DsGrid_Create(width, height);
        grids_.push_back(id);
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y) {
                // The factor keeps the coordinates apart for heights below 1000: cell (7, 3) holds
                // 7003, while the transposed cell would hold 3007.
                const ScriptValue v = ScriptValue_Real(x * 1000 + y);
                DsTable_Get(&g_DsGrids, id)->SetCell(x, y, &v);
            }
        return id;
    }
    std::vector<int32_t> lists_;
    std::vector<int32_t> grids_;
};

// A list reply is the full count, the number of entries sent, then the entries themselves.
TEST_F(DebugStructures, ListWindows) {
    struct Case {
        int32_t count;
        int32_t start;
        int32_t first;  // first entry sent
        uint32_t n;
    };
    // A start of -1 asks for the whole list, which is sent for 30 entries but not for 51. With an
    // explicit start at most 50 entries are sent: 100 entries from 10 give 50, from 80 the
    // remaining 20, and from 100 none.
    const Case cases[] = {
        {51, -1, 0, 0},
        {30, -1, 0, 30},
        {100, 10, 10, 50},
        {100, 80, 80, 20},
        {100, 100, 0, 0},
    };
    for (const Case& c : cases) {
        const int32_t list = List(c.count);
        // After the two counts only 8 of the 16 bytes are left, so the longer windows also depend
        // on the buffer growing.
        IBuffer buffer(16, eBuffer_Grow, 1);
        VM_DebugWriteList(&buffer, list, c.start);
        Reader r{buffer};
        // This is the length of the list, not of the window, and it is sent even when no entries
        // follow.
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(c.count));
        // Fatal, because the loop below reads this many entries and a wrong number would make each
        // later mismatch meaningless.
        ASSERT_EQ(r.U32(), c.n) << c.count << " from " << c.start;
        for (uint32_t i = 0; i < c.n; ++i) EXPECT_EQ(r.Real(), c.first + static_cast<double>(i));
        EXPECT_TRUE(r.AtEnd()) << "nothing more";
    }
}

// A grid reply is the width, the height, the number of columns sent, then each of those columns
// from row 0 down.
TEST_F(DebugStructures, GridColumns) {
    // `columns` is how many columns the reply should hold and `first` is the grid column the first
    // of them comes from.
    struct Case {
        int32_t width, height, column;
        uint32_t columns;
        int32_t first;
    };
    const Case cases[] = {
        {20, 21, -1, 0, 0},   // 420 cells: too many for all columns
        {20, 20, -1, 20, 0},  // 400 cells: all of them, column by column
        {20, 21, 7, 1, 7},    // one column of a large grid
        {20, 20, 20, 0, 0},   // past the last column
    };
    for (const Case& c : cases) {
        const int32_t grid = Grid(c.width, c.height);
        IBuffer buffer(16, eBuffer_Grow, 1);
        VM_DebugWriteGrid(&buffer, grid, c.column);
        Reader r{buffer};
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(c.width));
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(c.height));
        ASSERT_EQ(r.U32(), c.columns) << c.width << "x" << c.height << " column " << c.column;
        // For the 20 by 21 grid with column 7, x stays 0 and the row loop expects 7000, 7001, up
        // to 7020.
        for (uint32_t x = 0; x < c.columns; ++x)
            for (int32_t y = 0; y < c.height; ++y) ASSERT_EQ(r.Real(), (c.first + x) * 1000.0 + y) << x << "," << y;
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST_F(DebugStructures, MissingStructuresWriteOnlyAllOnes) {
    const int32_t list = List(3);
    const int32_t grid = Grid(2, 2);
    DsTable_Destroy(&g_DsLists, list);
    DsTable_Destroy(&g_DsGrids, grid);
    // One id whose list has just been destroyed, one negative id and one far past the few
    // structures made here.
    for (const int32_t id : {list, -1, 1 << 30}) {
        IBuffer a(4, eBuffer_Grow, 1);
        VM_DebugWriteList(&a, id, 0);
        IBuffer b(4, eBuffer_Grow, 1);
        VM_DebugWriteGrid(&b, id, -1);
        for (const IBuffer* buffer : {&a, &b}) {
            Reader r{*buffer};
            // The marker stands where the count or the width would be, so a reader can recognise a
            // missing structure before reading further. The position of 4 shows that nothing
            // follows it.
            EXPECT_EQ(r.U32(), 4294967295u) << id;
            EXPECT_EQ(buffer->m_Position, 4) << id;
        }
    }
}

TEST_F(DebugStructures, SettersChangeOneExistingEntryOrNothing) {
    const int32_t list = List(3);
    const int32_t grid = Grid(3, 2);
    const ScriptValue v = ScriptValue_Real(42);
    struct Case {
        const char* name;
        bool isGrid;
        // For a list `a` is the entry and `b` is unused; for a grid they are the column and the
        // row.
        int32_t id, a, b;
        bool done;
    };
    // The list accepts entries 0 to 2, and the 3 by 2 grid accepts columns 0 to 2 and rows 0 to 1.
    // The refused cases sit just outside these ranges.
    const Case cases[] = {
        {"list entry", false, list, 2, 0, true},
        {"list entry past the end", false, list, 3, 0, false},
        {"negative list entry", false, list, -1, 0, false},
        {"no such list", false, list + 100, 0, 0, false},
        {"grid cell", true, grid, 2, 1, true},
        {"grid column past the width", true, grid, 3, 0, false},
        {"grid row past the height", true, grid, 0, 2, false},
        {"negative grid row", true, grid, 0, -1, false},
        {"no such grid", true, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        const bool done = c.isGrid ? VM_DebugSetGridCell(c.id, c.a, c.b, &v) : VM_DebugSetListEntry(c.id, c.a, &v);
        EXPECT_EQ(done, c.done) << c.name;
    }
    const CDS_List* l = DsTable_Get(&g_DsLists, list);
    // Checked after the refused write to entry 3, which must not have appended anything.
    EXPECT_EQ(l->GetCount(), 3) << "the list did not grow";
    EXPECT_EQ(l->GetItem(2)->real, 42.0);
    EXPECT_EQ(l->GetItem(1)->real, 1.0);
    const CDS_Grid* g = DsTable_Get(&g_DsGrids, grid);
    EXPECT_EQ(g->GetCell(2, 1)->real, 42.0);
    // A cell that was not set keeps its first value, 0 * 1000 + 1.
    EXPECT_EQ(g->GetCell(0, 1)->real, 1.0);
}

TEST_F(DebugStructures, TableCountsInTheirOrder) {
    for (int i = 0; i < 3; ++i) List(1);
    ASSERT_NE(g_DsLists.length, g_DsGrids.length) << "distinct sizes show the order";
    IBuffer buffer(4, eBuffer_Grow, 1);
    VM_DebugWriteDSCounts(&buffer);
    Reader r{buffer};
    const int32_t expected[] = {g_DsLists.length, g_DsStacks.length, g_DsMaps.length,
                                g_DsQueues.length, g_DsPriorities.length, g_DsGrids.length};
    for (const int32_t e : expected) EXPECT_EQ(r.U32(), static_cast<uint32_t>(e));
    // Six 32-bit sizes make 24 bytes, with no header before them.
    EXPECT_EQ(buffer.m_Position, 24);
}

TEST_F(DebugStructures, StackQueuePriorityAndMapWindows) {
    struct Case {
        const char* name;
        // The four writers share one signature, so one loop can run them all.
        void (*write)(IBuffer*, int32_t, int32_t);
        int32_t id;
        int32_t start;
        std::vector<double> reals;  // the values after the header, in order
    };
    const int32_t stack = Stack(60), queue = Queue(60, 5), priority = Priority(3), map = Map(3);
    std::vector<double> stackFrom50, queueFrom50;
    for (int i = 9; i >= 0; --i) stackFrom50.push_back(i);   // the top is 59: start 50 is value 9
    for (int i = 50; i < 60; ++i) queueFrom50.push_back(i);  // the head is 0 after five dequeues
    std::vector<double> mapPairs;
    // The order of a map is not assumed: the expected pairs come from walking the map with its own
    // iterator.
    PointerHashIterator<DsMapEntry> it = DsTable_Get(&g_DsMaps, map)->Begin();
    for (DsMapEntry* e = CDS_Map::Next(&it); e != nullptr; e = CDS_Map::Next(&it)) {
        mapPairs.push_back(e->key.real);
        mapPairs.push_back(e->value.real);
    }
    // The start counts pairs, not reals, so skipping one pair drops two numbers.
    mapPairs.erase(mapPairs.begin(), mapPairs.begin() + 2);  // from the second pair
    const Case cases[] = {
        {"stack from the top", VM_DebugWriteStack, stack, 50, stackFrom50},
        {"queue from the head", VM_DebugWriteQueue, queue, 50, queueFrom50},
        {"priority: value then priority", VM_DebugWritePriority, priority, 0, {0, 100, 1, 101, 2, 102}},
        {"map pairs in iteration order", VM_DebugWriteMap, map, 1, mapPairs},
    };
    for (const Case& c : cases) {
        IBuffer buffer(16, eBuffer_Grow, 1);
        c.write(&buffer, c.id, c.start);
        Reader r{buffer};
        // These two reads only step over the header; the values after it are what this test
        // compares.
        r.U32();
        r.U32();
        for (size_t i = 0; i < c.reals.size(); ++i) {
            // A priority is its payload alone; every other item is a value.
            if (c.write == VM_DebugWritePriority && i % 2 == 1) {
                EXPECT_EQ(r.F64(), c.reals[i]) << c.name << " " << i;
            } else {
                EXPECT_EQ(r.Real(), c.reals[i]) << c.name << " " << i;
            }
        }
        // With the header uncompared, this is what shows that no items beyond the expected ones
        // were sent.
        EXPECT_TRUE(r.AtEnd()) << c.name;
        IBuffer missing(4, eBuffer_Grow, 1);
        c.write(&missing, -1, 0);
        EXPECT_EQ(missing.m_Position, 4) << c.name;
    }
}

// Entry numbers mean the same as in the windows: from the top of a stack, from the head of a
// queue, and in iteration order for a map.
TEST_F(DebugStructures, MoreSettersCountTheirEntriesAsTheWindowsDo) {
    const int32_t stack = Stack(3), queue = Queue(3, 2), priority = Priority(3), map = Map(3);
    const ScriptValue v = ScriptValue_Real(42);
    struct Case {
        const char* name;
        bool (*set)(int32_t, int32_t, const ScriptValue*);
        int32_t id, entry;
        bool done;
    };
    const Case cases[] = {
        {"stack top", VM_DebugSetStackEntry, stack, 0, true},
        {"stack past the bottom", VM_DebugSetStackEntry, stack, 3, false},
        {"queue head", VM_DebugSetQueueEntry, queue, 0, true},
        {"queue negative", VM_DebugSetQueueEntry, queue, -1, false},
        {"priority value", VM_DebugSetPriorityEntry, priority, 1, true},
        {"priority past the end", VM_DebugSetPriorityEntry, priority, 3, false},
        {"map pair", VM_DebugSetMapEntry, map, 2, true},
        {"map past the end", VM_DebugSetMapEntry, map, 3, false},
        {"no such map", VM_DebugSetMapEntry, map + 1000, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.set(c.id, c.entry, &v), c.done) << c.name;
    // Entry 0 of a stack of three is index 3 - 1 - 0 = 2 in m_values.
    EXPECT_EQ(DsTable_Get(&g_DsStacks, stack)->m_values[2].real, 42.0) << "the top";
    EXPECT_EQ(DsTable_Get(&g_DsStacks, stack)->m_values[1].real, 1.0);
    const CDS_Queue* q = DsTable_Get(&g_DsQueues, queue);
    // Two entries were dequeued while building this queue, so the head is found through m_head
    // rather than taken to be index 0.
    EXPECT_EQ(q->m_values[q->m_head].real, 42.0) << "the head";
    EXPECT_EQ(DsTable_Get(&g_DsPriorities, priority)->m_values[1].real, 42.0);
    EXPECT_EQ(DsTable_Get(&g_DsPriorities, priority)->m_priorities[1].real, 101.0) << "the priority stays";
    PointerHashIterator<DsMapEntry> it = DsTable_Get(&g_DsMaps, map)->Begin();
    // Two pairs are passed over so that the next call returns entry 2, the one that was set.
    CDS_Map::Next(&it);
    CDS_Map::Next(&it);
    const DsMapEntry* third = CDS_Map::Next(&it);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->value.real, 42.0);
}

}  // namespace
