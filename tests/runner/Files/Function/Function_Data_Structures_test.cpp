/*
 * Checks the stack, queue, list, priority queue, map and grid built-ins, mostly called by name and
 * in a few tests through their native functions. Each kind has its own id table, empty when a test
 * starts, so the first structure made is id 0 and several tests simply write 0 for it. Results and
 * error reports are checked side by side, since the kinds differ in which mistakes they report and
 * which they ignore. TakeReport clears what it returns, so a closing check for no reports covers
 * the calls made since the last one taken.
 */
#include "Files/Function/Function_Data_Structures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DsBuiltinTest.h"

namespace {

using DsIds = DsBuiltinTest;

TEST_F(DsIds, FirstIdsReuseAndGrowth) {
    // The tables do not share their numbering: each of the kinds answers 0 for its first
    // structure. The grid is called apart because it needs a size.
    for (const char* create : {"ds_stack_create", "ds_queue_create", "ds_list_create", "ds_priority_create",
                               "ds_map_create"})
        EXPECT_EQ(Real(create), 0) << create;
    EXPECT_EQ(Real("ds_grid_create", {2, 2}), 0);

    // A freed slot is handed out again before the table grows, so the next stack is 0 once more.
    Call("ds_stack_destroy", {0});
    EXPECT_EQ(Real("ds_stack_create"), 0);
    // Together with stack 0 these sixteen make seventeen live stacks, one more than sixteen slots
    // could hold, and the capacity is then 32.
    for (int i = 1; i < 17; ++i) EXPECT_EQ(Real("ds_stack_create"), i);
    EXPECT_EQ(g_DsStacks.capacity, 32);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsIds, Exists) {
    Call("ds_stack_create");
    EXPECT_EQ(Real("ds_exists", {0, DS_TYPE_STACK}), 1);
    EXPECT_EQ(Real("ds_exists", {0, DS_TYPE_QUEUE}), 0);
    // Asking is never an error: an unknown type, a freed id and a negative id all answer 0 without
    // a report.
    EXPECT_EQ(Real("ds_exists", {0, 7}), 0);
    Call("ds_stack_destroy", {0});
    EXPECT_EQ(Real("ds_exists", {0, DS_TYPE_STACK}), 0);
    EXPECT_EQ(Real("ds_exists", {-1, DS_TYPE_STACK}), 0);
    EXPECT_FALSE(errors.Reported());
}

// Every id-taking built-in reports the common error for an id that names
// nothing, and leaves its result as the table says.
TEST_F(DsIds, BadIdsReportTheCommonError) {
    Call("ds_list_create");  // list 0 exists, so 5 is inside no table's used length
    struct Case {
        const char* name;
        std::vector<Val> args;
    };
    // The copy rows cover both sides: for stacks and queues the target is missing, while for lists
    // the target 0 exists and the source does not.
    const std::vector<Case> cases = {
        {"ds_stack_destroy", {5}},          {"ds_stack_clear", {5}},
        {"ds_stack_copy", {5, 0}},          {"ds_stack_size", {5}},
        {"ds_stack_empty", {5}},            {"ds_stack_push", {5, 1}},
        {"ds_stack_pop", {5}},              {"ds_stack_top", {5}},
        {"ds_stack_write", {5}},            {"ds_stack_read", {5, "x"}},
        {"ds_queue_destroy", {5}},          {"ds_queue_copy", {5, 0}},
        {"ds_queue_enqueue", {5, 1}},       {"ds_queue_dequeue", {5}},
        {"ds_queue_head", {5}},             {"ds_queue_tail", {5}},
        {"ds_queue_write", {5}},            {"ds_list_destroy", {5}},
        {"ds_list_add", {5, 1}},            {"ds_list_find_value", {5, 0}},
        {"ds_list_find_index", {5, 0}},     {"ds_list_copy", {0, 5}},
        {"ds_list_mark_as_map", {5, 0}},    {"ds_list_sort", {5, 1}},
        {"ds_priority_add", {5, 1, 1}},     {"ds_priority_find_min", {5}},
        {"ds_priority_delete_max", {5}},    {"ds_priority_write", {5}},
        {"ds_map_destroy", {5}},            {"ds_map_clear", {5}},
        {"ds_map_find_value", {5, "a"}},    {"ds_map_exists", {5, "a"}},
        {"ds_map_find_first", {5}},         {"ds_map_write", {5}},
        {"ds_map_add_list", {5, "k", 0}},   {"ds_grid_destroy", {5}},
        {"ds_grid_get", {5, 0, 0}},         {"ds_grid_set", {5, 0, 0, 1}},
        {"ds_grid_add", {5, 0, 0, 1}},      {"ds_grid_get_sum", {5, 0, 0, 1, 1}},
        {"ds_grid_value_disk_x", {5, 0, 0, 1, 1}}, {"ds_grid_sort", {5, 0, 1}},
    };
    for (const Case& c : cases) {
        Val result = Call(c.name, c.args);
        // Taking the report also clears it, so every row has to raise its own and cannot pass on
        // the one before it.
        EXPECT_NE(TakeReport().find(kMissing), std::string::npos) << c.name;
        // Nothing is set, except the built-ins whose result starts 0.
        const std::string name = c.name;
        // The name is held in a std::string so that this compares characters; two char pointers
        // would be compared by address.
        if (name == "ds_map_add_list")
            EXPECT_EQ(result.v.real, 0);
        else
            EXPECT_TRUE(IsUndefined(result)) << c.name;
    }
    // A missing id argument is treated the same.
    Call("ds_list_size");
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
}

TEST_F(DsIds, DestroyTwice) {
    // Lists and maps forgive a second destroy as long as the slot lies inside the table, but
    // stacks report it. An id beyond the used part of the table is reported for lists too.
    Call("ds_list_create");
    Call("ds_list_destroy", {0});
    Call("ds_list_destroy", {0});  // empty slot inside the table: nothing
    Call("ds_map_create");
    Call("ds_map_destroy", {0});
    Call("ds_map_destroy", {0});
    // Has to stand before the stack calls, the first in this test that are expected to report.
    EXPECT_FALSE(errors.Reported());
    Call("ds_stack_create");
    Call("ds_stack_destroy", {0});
    Call("ds_stack_destroy", {0});
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
    Call("ds_list_destroy", {1});  // outside the table
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
}

using DsStackQueue = DsBuiltinTest;

TEST_F(DsStackQueue, StackOrderAndMissingValue) {
    const Val s = Call("ds_stack_create");
    // One call pushes its values from left to right, so the last argument, 3, ends on top.
    Call("ds_stack_push", {s, 1, 2, 3});
    EXPECT_EQ(Real("ds_stack_size", {s}), 3);
    EXPECT_EQ(Real("ds_stack_top", {s}), 3);
    EXPECT_EQ(Real("ds_stack_pop", {s}), 3);
    EXPECT_EQ(Real("ds_stack_pop", {s}), 2);
    EXPECT_FALSE(errors.Reported());

    Call("ds_stack_push", {s});  // no value: reported even for a valid stack
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
    // Two of the three values were popped, leaving one. The push without a value must not have
    // added an undefined one.
    EXPECT_EQ(Real("ds_stack_size", {s}), 1);

    // Removes the last value. Popping or reading an empty stack is then no error: the result is
    // undefined and nothing is reported.
    Call("ds_stack_pop", {s});
    EXPECT_TRUE(IsUndefined(Call("ds_stack_pop", {s})));
    EXPECT_TRUE(IsUndefined(Call("ds_stack_top", {s})));
    EXPECT_EQ(Real("ds_stack_empty", {s}), 1);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsStackQueue, QueueOrderAndMissingValue) {
    const Val q = Call("ds_queue_create");
    // Unlike ds_stack_push, which reports a missing value, the queue lets it pass.
    Call("ds_queue_enqueue", {q});  // no value: nothing, no report
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(Real("ds_queue_size", {q}), 0);
    Call("ds_queue_enqueue", {q, "a", 2, 3});
    EXPECT_EQ(Text("ds_queue_head", {q}), "a");
    EXPECT_EQ(Real("ds_queue_tail", {q}), 3);
    EXPECT_EQ(Text("ds_queue_dequeue", {q}), "a");
    EXPECT_EQ(Real("ds_queue_size", {q}), 2);

    const Val copy = Call("ds_queue_create");
    // Queue q is the first one made, id 0, and 0.4 rounds to it.
    Call("ds_queue_copy", {copy, 0.4});  // the source id is rounded
    EXPECT_EQ(Real("ds_queue_size", {copy}), 2);
    Call("ds_queue_clear", {q});
    EXPECT_TRUE(IsUndefined(Call("ds_queue_dequeue", {q})));
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsStackQueue, NativeStackEntryPoints) {
    const int32_t s = DsStack_Create();
    // The address of the first value is passed as the start of three in a row. This works as long
    // as a Val holds its script value and nothing else; another member would put the second and
    // third argument in the wrong place.
    Val args[3] = {Val(s), Val("x"), Val(9)};
    DsStack_Push(3, &args[0].v);
    const ScriptValue* top = DsStack_Pop(s);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->real, 9);
    EXPECT_EQ(Show(DsStack_Pop(s)), "x");
    // Two ways to get a null pointer: an empty stack gives it silently, while an id that names no
    // stack gives it with a report.
    EXPECT_EQ(DsStack_Pop(s), nullptr);
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(DsStack_Pop(s + 1), nullptr);
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
}

TEST_F(DsStackQueue, NativeQueueAndMapEntryPoints) {
    const Val q = Call("ds_queue_create");
    Call("ds_queue_enqueue", {q, "head", 2});
    EXPECT_EQ(DsQueue_Size(0), 2);
    Val out;
    DsQueue_Dequeue(0, out.get());
    EXPECT_EQ(Show(out.p()), "head");
    EXPECT_EQ(DsQueue_Size(0), 1);
    // The same result value is used again on purpose: it held a text and must now be a real 2,
    // kind and value both replaced.
    DsQueue_Dequeue(0, out.get());
    EXPECT_EQ(out.v.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(out.v.real, 2);
    DsQueue_Dequeue(0, out.get());  // empty: the result is left alone
    // The 2 is left over from the call before. A caller that must tell an empty queue from a value
    // has to ask for the size first.
    EXPECT_EQ(out.v.real, 2);
    DsQueue_Dequeue(-1, out.get());
    EXPECT_EQ(DsQueue_Size(-1), 0);
    EXPECT_FALSE(errors.Reported());  // negative ids are not even looked up
    EXPECT_EQ(DsQueue_Size(5), 0);
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
    DsQueue_Dequeue(5, out.get());
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);

    // The child gets id 0 and the parent id 1. Adding the child through ds_map_add_map marks the
    // entry as a nested map, and so destroying the parent takes the child with it.
    const int32_t child = DsMap_Create();
    const int32_t parent = DsMap_Create();
    Call("ds_map_add_map", {parent, "child", child});
    DsMap_Destroy(parent);
    EXPECT_EQ(DsMap_Get(parent), nullptr);
    EXPECT_EQ(DsMap_Get(child), nullptr);  // through the mark
    DsMap_Destroy(parent);                 // an empty slot inside the table: ignored
    EXPECT_FALSE(errors.Reported());
    // 40 lies outside the table, where the silence kept for an empty slot no longer applies.
    DsMap_Destroy(40);
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
}

// Text forms through the built-ins: write, then read into a fresh structure.
TEST_F(DsStackQueue, WriteReadRoundTrips) {
    for (const std::string p : {"ds_stack", "ds_queue", "ds_list"}) {
        const Val a = Call((p + "_create").c_str());
        // The three kinds share the names of create, write, read and size, but each has its own
        // word for adding.
        const std::string add =
            p == "ds_stack" ? "ds_stack_push" : p == "ds_queue" ? "ds_queue_enqueue" : "ds_list_add";
        Call(add.c_str(), {a, 1.5, "two", 3});
        const std::string text = Text((p + "_write").c_str(), {a});
        const Val b = Call((p + "_create").c_str());
        Call((p + "_read").c_str(), {b, text.c_str()});
        // Equal text means equal kinds and equal order. A stack read back upside down would still
        // have size 3, but its text would differ.
        EXPECT_EQ(Text((p + "_write").c_str(), {b}), text) << p;
        EXPECT_EQ(Real((p + "_size").c_str(), {b}), 3) << p;
    }
    EXPECT_FALSE(errors.Reported());
}

using DsList = DsBuiltinTest;

TEST_F(DsList, SetPostPreAndFind) {
    const Val l = Call("ds_list_create");
    Call("ds_list_add", {l, 7, 8, 9});
    // The post form answers with the old value, 7, and the pre form with the new one, 5. The list
    // goes from 7, 8, 9 to 5, 8, 9 and then to 5, 5, 9.
    EXPECT_EQ(Real("ds_list_set_post", {l, 0, 5}), 7);
    EXPECT_EQ(Real("ds_list_set_pre", {0.4, 1, 5}), 5);  // the id is rounded: list 0
    EXPECT_TRUE(IsUndefined(Call("ds_list_set_pre", {0.6, 1, 6})));  // list 1: none
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
    EXPECT_EQ(Real("ds_list_find_value", {l, 1}), 5);
    // A position outside the list gives undefined without a report, whereas a value that is not
    // found gives the position -1.
    EXPECT_TRUE(IsUndefined(Call("ds_list_find_value", {l, 99})));
    EXPECT_TRUE(IsUndefined(Call("ds_list_find_value", {l, -1})));
    EXPECT_EQ(Real("ds_list_find_index", {l, 9}), 2);
    EXPECT_EQ(Real("ds_list_find_index", {l, 42}), -1);
    // The insert makes it "first", 5, 5, 9; deleting position 3 removes the 9; replacing position
    // 9 does not extend the list. That leaves three entries.
    Call("ds_list_insert", {l, 0, "first"});
    Call("ds_list_delete", {l, 3});
    Call("ds_list_replace", {l, 9, 1});  // past the end: nothing
    EXPECT_EQ(Real("ds_list_size", {l}), 3);
    EXPECT_EQ(Text("ds_list_find_value", {l, 0}), "first");
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsList, AddWithoutValueIsReported) {
    const Val l = Call("ds_list_create");
    // Lists side with stacks here: a missing value is reported, not ignored as for queues.
    Call("ds_list_add", {l});
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
}

TEST_F(DsList, MarksNestAndFindGivesThePlainId) {
    const Val l = Call("ds_list_create");
    const Val m = Call("ds_map_create");
    Call("ds_list_add", {l, m});
    const Val marked = Call("ds_list_mark_as_map", {l, 0});
    EXPECT_EQ(marked.v.kind, static_cast<uint32_t>(VALUE_REAL));
    // The mark is a bit added to the kind of the stored element, which is visible only by looking
    // at the list directly. Scripts must see a plain real, so ds_list_find_value has to take the
    // bit off again, as the checks on kind and flags below show.
    EXPECT_EQ(g_DsLists.items[0]->GetItem(0)->kind, VALUE_REAL | kDsNestMap);
    const Val found = Call("ds_list_find_value", {l, 0});
    EXPECT_EQ(found.v.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(found.v.flags, 0u);  // nothing of the mark is left
    EXPECT_EQ(found.v.real, m.v.real);
    EXPECT_TRUE(IsUndefined(Call("ds_list_mark_as_list", {l, 3})));

    // Marking as a list replaces the map mark.
    Call("ds_list_mark_as_list", {l, 0});
    // Exact equality proves that the map bit is gone and that the two marks are not both set.
    EXPECT_EQ(g_DsLists.items[0]->GetItem(0)->kind, VALUE_REAL | kDsNestList);
    // The number in the element is the id of a map, so the map mark has to be back before the list
    // is destroyed for that map to be the thing destroyed with it.
    Call("ds_list_mark_as_map", {l, 0});

    // The list owns the marked map: destroying the list destroys it.
    Call("ds_list_destroy", {l});
    EXPECT_EQ(Real("ds_exists", {m, DS_TYPE_MAP}), 0);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsList, SortShuffleAndReadOfNonString) {
    const Val l = Call("ds_list_create");
    Call("ds_list_add", {l, 3, 1, 2});
    // 1 sorts upwards and 0 downwards, so position 0 holds the smallest value first and the
    // largest after the second sort.
    Call("ds_list_sort", {l, 1});
    EXPECT_EQ(Real("ds_list_find_value", {l, 0}), 1);
    Call("ds_list_sort", {l, 0});
    EXPECT_EQ(Real("ds_list_find_value", {l, 0}), 3);
    // The order after a shuffle cannot be foretold, so only the number of entries is checked.
    Call("ds_list_shuffle", {l});
    EXPECT_EQ(Real("ds_list_size", {l}), 3);
    Call("ds_list_read", {l, 12});  // not a string: nothing
    EXPECT_EQ(Real("ds_list_size", {l}), 3);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(DsList, NativeListEntryPoints) {
    const int32_t l = DsList_Create();
    // Too large for 32 bits, so a value narrowed on its way into the list would not compare equal.
    DsList_AddInt64(l, 1234567890123LL);
    const int32_t m = DsMap_Create();
    DsList_AddMap(l, m);
    const CDS_List* list = DsList_Get(l);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetItem(0)->kind, static_cast<uint32_t>(VALUE_INT64));
    EXPECT_EQ(list->GetItem(0)->v64, 1234567890123LL);
    // The native call adds and marks in one step, where a script adds the id first and marks it
    // afterwards.
    EXPECT_EQ(list->GetItem(1)->kind, VALUE_REAL | kDsNestMap);
    // Clearing is enough to destroy the nested map; the list itself does not have to go.
    DsList_Clear(l);
    EXPECT_EQ(DsMap_Get(m), nullptr);
    EXPECT_FALSE(errors.Reported());
    DsList_AddInt64(l + 3, 1);
    EXPECT_NE(TakeReport().find(kMissing), std::string::npos);
}

using DsPriority = DsBuiltinTest;

TEST_F(DsPriority, MinMaxAndEmpty) {
    const Val p = Call("ds_priority_create");
    // On an empty queue the two kinds of access differ: deleting gives a real 0, looking gives
    // undefined. Neither is reported.
    const Val emptyMin = Call("ds_priority_delete_min", {p});
    EXPECT_EQ(emptyMin.v.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(emptyMin.v.real, 0);
    EXPECT_TRUE(IsUndefined(Call("ds_priority_find_min", {p})));
    Call("ds_priority_add", {p, "low", 1});
    Call("ds_priority_add", {p, "high", 9});
    Call("ds_priority_add", {p, "mid", 5});
    EXPECT_EQ(Text("ds_priority_find_max", {p}), "high");
    EXPECT_EQ(Real("ds_priority_find_priority", {p, "mid"}), 5);
    EXPECT_TRUE(IsUndefined(Call("ds_priority_find_priority", {p, "none"})));
    // Moving "mid" from 5 to 0 puts it below "low" at 1, so it is now the smallest and goes first.
    // With "high" deleted by value, "low" is the last one left and therefore also the largest.
    Call("ds_priority_change_priority", {p, "mid", 0});
    EXPECT_EQ(Text("ds_priority_delete_min", {p}), "mid");
    Call("ds_priority_delete_value", {p, "high"});
    EXPECT_EQ(Text("ds_priority_delete_max", {p}), "low");
    EXPECT_EQ(Real("ds_priority_empty", {p}), 1);

    Call("ds_priority_add", {p, "x", 2});
    const std::string text = Text("ds_priority_write", {p});
    const Val q = Call("ds_priority_create");
    Call("ds_priority_read", {q, text.c_str()});
    EXPECT_EQ(Text("ds_priority_find_min", {q}), "x");
    EXPECT_FALSE(errors.Reported());
}

}  // namespace
