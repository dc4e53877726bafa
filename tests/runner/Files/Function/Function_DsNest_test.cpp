// Nested-structure marks that leave their container: a marked value handed
// out to a script (set_post results, grid cells, stacks, queues, priority
// queues) must never destroy or name a structure that later took the id.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DsBuiltinTest.h"
#include "Files/Function/Function_Ds_Internal.h"

namespace {

// The fixture's calls, open to the case tables below.
class DsNest : public DsBuiltinTest {
public:
    using DsBuiltinTest::Call;
};

// Where a marked value waits while its map is destroyed and the id reused.
struct Holder {
    const char* name;
    std::function<void(const Val& marked)> park;
    std::function<Val()> fetch;
};

std::vector<Holder> Holders(Val* parked) {
    return {
        {"script variable", [parked](const Val& v) { *parked = v; }, [parked] { return *parked; }},
        {"grid cell",
         [](const Val& v) {
             const Val g = DsNest::Call("ds_grid_create", {2, 2});
             DsNest::Call("ds_grid_set", {g, 1, 1, v});
         },
         [] { return DsNest::Call("ds_grid_get", {0, 1, 1}); }},
        {"stack",
         [](const Val& v) { DsNest::Call("ds_stack_push", {DsNest::Call("ds_stack_create"), v}); },
         [] { return DsNest::Call("ds_stack_pop", {0}); }},
        {"queue",
         [](const Val& v) {
             DsNest::Call("ds_queue_enqueue", {DsNest::Call("ds_queue_create"), v});
         },
         [] { return DsNest::Call("ds_queue_dequeue", {0}); }},
        {"priority queue",
         [](const Val& v) {
             DsNest::Call("ds_priority_add", {DsNest::Call("ds_priority_create"), v, 1});
         },
         [] { return DsNest::Call("ds_priority_delete_min", {0}); }},
    };
}

// The two built-ins that hand out an element with its mark: the marked map
// is replaced by a text, and the old (marked) value is the result.
struct Source {
    const char* name;
    std::function<Val(const Val& map)> takeOut;
};

const Source kSources[] = {
    {"ds_list_set_post",
     [](const Val& map) {
         const Val l = DsNest::Call("ds_list_create");
         DsNest::Call("ds_list_add", {l, map});
         DsNest::Call("ds_list_mark_as_map", {l, 0});
         return DsNest::Call("ds_list_set_post", {l, 0, "gone"});
     }},
    {"ds_map_set_post",
     [](const Val& map) {
         const Val holder = DsNest::Call("ds_map_create");
         DsNest::Call("ds_map_add_map", {holder, "child", map});
         return DsNest::Call("ds_map_set_post", {holder, "child", "gone"});
     }},
};

TEST_F(DsNest, StaleMarkOutsideAnyContainerNeverDestroysTheNewcomer) {
    for (const Source& source : kSources) {
        Val parked;
        for (const Holder& holder : Holders(&parked)) {
            DsTest_ResetTables();
            const std::string label = std::string(source.name) + " via " + holder.name;
            const Val map = Call("ds_map_create");
            const Val marked = source.takeOut(map);
            ASSERT_NE(marked.v.kind & kDsNestMap, 0u) << label;  // the value left with its mark
            holder.park(marked);

            Call("ds_map_destroy", {map});
            const Val newcomer = Call("ds_map_create");
            ASSERT_EQ(newcomer.v.real, map.v.real) << label;  // the id is reused
            Call("ds_map_add", {newcomer, "keep", 1});

            const Val back = holder.fetch();
            ASSERT_NE(back.v.kind & kDsNestMap, 0u) << label;
            const Val owner = Call("ds_list_create");
            Call("ds_list_add", {owner, back});
            Call("ds_list_destroy", {owner});
            EXPECT_EQ(Real("ds_exists", {newcomer, DS_TYPE_MAP}), 1) << label;
            EXPECT_EQ(Real("ds_map_size", {newcomer}), 1) << label;
        }
    }
    EXPECT_FALSE(errors.Reported());
}

// A mark copied out of its list still names the live structure it was made
// for: the copy's owner destroys it like the original would.
TEST_F(DsNest, CopiedMarkOfALiveStructureStillOwnsIt) {
    const Val map = Call("ds_map_create");
    const Val marked = kSources[0].takeOut(map);
    const Val owner = Call("ds_list_create");
    Call("ds_list_add", {owner, marked});
    Call("ds_list_destroy", {owner});
    EXPECT_EQ(Real("ds_exists", {map, DS_TYPE_MAP}), 0);
    EXPECT_FALSE(errors.Reported());
}

// json_encode follows marks; a stale one must not pull in the newcomer.
TEST_F(DsNest, JsonEncodeSkipsAStaleMark) {
    const Val child = Call("ds_map_create");
    Call("ds_map_add", {child, "inner", 1});
    const Val root = Call("ds_map_create");
    Call("ds_map_add_map", {root, "child", child});
    EXPECT_NE(Text("json_encode", {root}).find("inner"), std::string::npos);

    Call("ds_map_destroy", {child});
    const Val newcomer = Call("ds_map_create");
    ASSERT_EQ(newcomer.v.real, child.v.real);
    Call("ds_map_add", {newcomer, "secret", 2});
    EXPECT_EQ(Text("json_encode", {root}).find("secret"), std::string::npos);
    Call("ds_map_destroy", {root});
    EXPECT_EQ(Real("ds_exists", {newcomer, DS_TYPE_MAP}), 1);
    EXPECT_FALSE(errors.Reported());
}

// A marked real handed out (a find) loses its mark and generation and keeps
// its attribute bits, whether the result held a real or a text before.
TEST_F(DsNest, CopiedOutRealLosesItsMarkOverARealAndOverAText) {
    ScriptValue marked = ScriptValue_Real(3.0);
    marked.kind |= kDsNestList;
    marked.flags = (5u << kDsGenerationShift) | 1u;
    ScriptValue overReal = ScriptValue_Real(9.0);
    ScriptValue overText = ScriptValue_Undefined();
    ScriptValue_SetString(&overText, "held");
    for (ScriptValue* result : {&overReal, &overText}) {
        Ds_CopyOutUnmarked(result, &marked);
        EXPECT_EQ(result->kind, static_cast<uint32_t>(VALUE_REAL));
        EXPECT_EQ(result->flags, 1u);
        EXPECT_EQ(result->real, 3.0);
    }
}

}  // namespace
