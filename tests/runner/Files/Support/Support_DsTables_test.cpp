/*
 * Checks the global tables that hand out ids for data structures, and the nest marks by which one
 * structure owns another. DsTable_New stores a structure and returns its id, and the getters turn
 * that id back into a pointer, or null once it is destroyed. A real stored with a kDsNest bit in
 * its kind names a child that goes when its holder is cleared or destroyed. Literal ids in the
 * tests rely on each table starting empty, so that the first id is 0. The later tests cover marks
 * that outlive their target.
 */
#include <gtest/gtest.h>

#include "DsTestSupport.h"

namespace {

using TableTest = DsTest;

// Each table numbers its own structures, so a stack, a queue and a grid can all have id 0.
// Destroying stack 0 leaves a gap that the next stack fills, and the length stays 3 instead of
// growing to 4.
TEST_F(TableTest, LowestEmptyIdIsReused) {
    EXPECT_EQ(DsTable_New(&g_DsStacks), 0);
    EXPECT_EQ(DsTable_New(&g_DsQueues), 0);
    EXPECT_EQ(DsTable_New(&g_DsGrids, 2, 2), 0);
    EXPECT_EQ(DsTable_New(&g_DsStacks), 1);
    EXPECT_EQ(DsTable_New(&g_DsStacks), 2);
    EXPECT_TRUE(DsTable_Destroy(&g_DsStacks, 0));
    EXPECT_FALSE(DsTable_Destroy(&g_DsStacks, 0));
    EXPECT_FALSE(DsTable_Destroy(&g_DsStacks, 3));
    EXPECT_FALSE(DsTable_Destroy(&g_DsStacks, -1));
    EXPECT_EQ(DsTable_New(&g_DsStacks), 0);
    EXPECT_EQ(g_DsStacks.length, 3);
}

TEST_F(TableTest, GrowsBySixteen) {
    for (int i = 0; i < 16; ++i) DsTable_New(&g_DsPriorities);
    EXPECT_EQ(g_DsPriorities.capacity, 16);
    // The first 16 ids, 0 to 15, fill the table exactly, so this one makes it grow.
    EXPECT_EQ(DsTable_New(&g_DsPriorities), 16);
    EXPECT_EQ(g_DsPriorities.capacity, 32);
    int32_t length = 0;
    CDS_Priority** items = DsPriority_GetTable(&length);
    EXPECT_EQ(length, 17);
    EXPECT_EQ(items[16], DsPriority_Get(16));
}

TEST_F(TableTest, ExistsAndGetters) {
    const int32_t map = DsTable_New(&g_DsMaps);
    const int32_t grid = DsTable_New(&g_DsGrids, 3, 4);
    EXPECT_TRUE(Ds_Exists(map, DS_TYPE_MAP));
    EXPECT_FALSE(Ds_Exists(map, DS_TYPE_LIST));
    EXPECT_TRUE(Ds_Exists(grid, DS_TYPE_GRID));
    // Id 0 is in use as both a map and a grid here, so only the unknown type 7 can make this
    // false.
    EXPECT_FALSE(Ds_Exists(0, 7));
    EXPECT_FALSE(Ds_Exists(5, DS_TYPE_MAP));
    EXPECT_EQ(DsGrid_Get(grid)->m_height, 4);
    DsTable_Destroy(&g_DsGrids, grid);
    EXPECT_FALSE(Ds_Exists(grid, DS_TYPE_GRID));
    EXPECT_EQ(DsGrid_Get(grid), nullptr);
}

TEST_F(TableTest, ClearingAListDestroysWhatItMarks) {
    // Maps get ids 0 to 3, inner is list 0 and the list being cleared is list 1. The marks below
    // take maps 3 and 1, so maps 0 and 2 must survive.
    for (int i = 0; i < 4; ++i) DsTable_New(&g_DsMaps);
    const int32_t inner = DsTable_New(&g_DsLists);
    CDS_List* list = DsList_Get(DsTable_New(&g_DsLists));
    list->Add(Val::Marked(3, kDsNestMap).p());
    list->Add(Val::Marked(inner, kDsNestList).p());
    list->Add(Val::Marked(77, kDsNestMap).p());                   // outside the table: nothing
    list->Add(Val::Marked(1, kDsNestMap | kDsNestList).p());      // both: the map
    Val marked("text");
    marked.v.kind |= kDsNestMap;  // not a real: nothing
    list->Add(marked.p());
    list->Clear();
    EXPECT_EQ(DsMap_Get(3), nullptr);
    EXPECT_EQ(DsMap_Get(1), nullptr);
    EXPECT_NE(DsMap_Get(0), nullptr);
    EXPECT_NE(DsMap_Get(2), nullptr);
    EXPECT_EQ(DsList_Get(inner), nullptr);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(TableTest, NestedDestructionIsRecursive) {
    CDS_Map* root = DsMap_Get(DsTable_New(&g_DsMaps));
    const int32_t child = DsTable_New(&g_DsMaps);
    const int32_t grandchild = DsTable_New(&g_DsLists);
    root->Add(Val("child").p(), Val::Marked(child, kDsNestMap).p());
    DsMap_Get(child)->Add(Val("list").p(), Val::Marked(grandchild, kDsNestList).p());
    DsList_Get(grandchild)->Add(Val("leaf").p());
    // The root was the first map made, so its id is 0. Destroying it follows the marks from map to
    // map to list.
    DsTable_Destroy(&g_DsMaps, 0);
    EXPECT_EQ(DsMap_Get(child), nullptr);
    EXPECT_EQ(DsList_Get(grandchild), nullptr);
}

TEST_F(TableTest, MarkCyclesDoNotDestroyTheStructureBeingCleared) {
    const int32_t a = DsTable_New(&g_DsLists);
    const int32_t b = DsTable_New(&g_DsLists);
    DsList_Get(a)->Add(Val::Marked(a, kDsNestList).p());  // names itself
    DsList_Get(a)->Add(Val::Marked(b, kDsNestList).p());
    DsList_Get(b)->Add(Val::Marked(a, kDsNestList).p());  // and back
    // The clear meets the list's own mark first, then destroys b, whose mark leads back to a.
    // Neither path may destroy a while its clear is still running.
    DsList_Get(a)->Clear();
    EXPECT_NE(DsList_Get(a), nullptr);
    EXPECT_EQ(DsList_Get(b), nullptr);

    // A mark on itself must not stop a direct destroy either: the call still reports success and
    // the id becomes vacant.
    DsList_Get(a)->Add(Val::Marked(a, kDsNestList).p());
    EXPECT_TRUE(DsTable_Destroy(&g_DsLists, a));
    EXPECT_EQ(DsList_Get(a), nullptr);
}

// Two lists mark one map; the first clear destroys it and a new map takes its
// id: the second clear must leave the newcomer alone.
TEST_F(TableTest, StaleMarkNeverDestroysAStructureThatReusedTheId) {
    const int32_t shared = DsTable_New(&g_DsMaps);
    CDS_List* first = DsList_Get(DsTable_New(&g_DsLists));
    CDS_List* second = DsList_Get(DsTable_New(&g_DsLists));
    first->Add(Val::Marked(shared, kDsNestMap).p());
    // The copy carries the mark along, so the second list names the same map without a mark of its
    // own being made.
    second->Copy(first);
    CDS_Map* other = DsMap_Get(DsTable_New(&g_DsMaps));
    other->Add(Val("also").p(), Val::Marked(shared, kDsNestMap).p());

    first->Clear();
    EXPECT_EQ(DsMap_Get(shared), nullptr);
    const int32_t newcomer = DsTable_New(&g_DsMaps);
    // The rest proves nothing unless the new map really took the old id, so the test stops here if
    // it did not.
    ASSERT_EQ(newcomer, shared);
    EXPECT_EQ(DsNest_MarkedMap(second->GetItem(0)), nullptr);  // the mark names nothing, the number stays
    EXPECT_EQ(DsNest_MarkedMap(&other->Find(Val("also").p())->value), nullptr);
    EXPECT_EQ(second->GetItem(0)->real, shared);

    second->Clear();
    other->Clear();
    EXPECT_NE(DsMap_Get(newcomer), nullptr);
}

TEST_F(TableTest, MarkOfADirectlyDestroyedListNeverMatchesItsSuccessor) {
    const int32_t child = DsTable_New(&g_DsLists);
    CDS_Map* holder = DsMap_Get(DsTable_New(&g_DsMaps));
    holder->Add(Val("child").p(), Val::Marked(child, kDsNestList).p());
    // A popped-off slot past the count that comes back keeps a stale mark too.
    CDS_List* lister = DsList_Get(DsTable_New(&g_DsLists));
    lister->Add(Val::Marked(child, kDsNestList).p());
    lister->m_count = 0;

    // The child is destroyed while the lister's slot lies past its count, where a walk over the
    // counted items would not see the mark.
    DsTable_Destroy(&g_DsLists, child);
    EXPECT_EQ(DsTable_New(&g_DsLists), child);
    // Raising the count brings the old slot back with its mark. Clearing both holders must then
    // spare the new list that has the child's id.
    lister->m_count = 1;
    lister->Clear();
    holder->Clear();
    EXPECT_NE(DsList_Get(child), nullptr);
}

TEST_F(TableTest, AllocatedSlotKeepsItsMarksUntilStored) {
    // A structure built in two steps (id first, structure later) is owned by
    // the marks made once it is stored.
    DsTable_New(&g_DsLists);
    DsTable_Destroy(&g_DsLists, 0);
    const int32_t parent = DsMap_AllocSlot();
    const int32_t child = DsList_AllocSlot();  // reuses the vacated slot 0
    EXPECT_EQ(child, 0);
    auto* childList = new CDS_List();
    // Storing comes before marking: the mark below is made while the child is already in its slot,
    // so it names this list and destroying the parent takes the child too.
    DsTable_Store(&g_DsLists, child, childList);
    auto* parentMap = new CDS_Map();
    parentMap->Add(Val("c").p(), Val::Marked(child, kDsNestList).p());
    DsTable_Store(&g_DsMaps, parent, parentMap);
    DsTable_Destroy(&g_DsMaps, parent);
    EXPECT_EQ(DsList_Get(child), nullptr);
}

}  // namespace
