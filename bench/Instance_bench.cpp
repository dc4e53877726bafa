// Instances: creating and destroying them (object lists, id table, object
// table, value slots), and reading and writing variables by slot, by id
// through the named members, by name, and by object target.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Instance/VxObjectBase.h"

namespace {

constexpr int32_t kBatch = 1024;

// One object with a parent, a current room and 16 instance variables.
struct World {
    CObject parent, child;
    CRoom room;

    World() {
        g_InstanceVariableCount = 16;
        g_pObjectHash = PointerHash_Create<CObject>(512);
        parent.m_Index = 0;
        child.m_Index = 1;
        child.m_ParentIndex = 0;
        PointerHash_Insert(g_pObjectHash, 0, &parent);
        PointerHash_Insert(g_pObjectHash, 1, &child);
        g_pRunRoom = &room;
        for (int32_t i = 0; i < 16; ++i) Code_Variable_FindOrAdd(("var" + std::to_string(i)).c_str());
    }
    ~World() {
        // The room's instances go through the room (which also leaves the id
        // table) before the room itself goes; the table then holds none.
        room.ClearActiveInstances();
        CInstance_DeleteAll();
        parent.ClearInstanceLists();
        child.ClearInstanceLists();
        PointerHash_Destroy(g_pObjectHash, DisposeMode::Keep);
        g_pObjectHash = nullptr;
        g_pRunRoom = nullptr;
        VxObjectBase_PurgePool();
        ObjectTable_Free();
        Instance_IdHashFree();
        VariableListEntry_PurgePool();
        Code_Variable_Free();
        Instance_Services_Reset();
    }

    CInstance* Spawn(int32_t id) {
        auto* inst = new CInstance(0, 0, id, 1, true);
        InstanceList_InsertByDepth(&room.m_Active, inst);
        Instance_AddToIdHash(inst);
        return inst;
    }
    void Kill(CInstance* inst) {
        InstanceList_Remove(&room.m_Active, inst);
        delete inst;
    }
};

void BM_Instance_CreateDestroy(benchmark::State& state) {
    World world;
    std::vector<CInstance*> made(kBatch);
    for (auto _ : state) {
        for (int32_t i = 0; i < kBatch; ++i) made[i] = world.Spawn(100001 + i);
        for (CInstance* inst : made) world.Kill(inst);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Destroying range(0) instances of one object (listed in its own and its
// parent's lists) in creation order, or in a shuffled order fixed by a seed:
// with O(1) removal the two cost the same per instance. Creation is untimed.
void DestroyAll(benchmark::State& state, bool shuffled) {
    World world;
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<CInstance*> made(n);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < n; ++i) made[i] = world.Spawn(100001 + static_cast<int32_t>(i));
        state.ResumeTiming();
        for (size_t i : order) world.Kill(made[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Instance_DestroyInCreationOrder(benchmark::State& state) { DestroyAll(state, false); }
void BM_Instance_DestroyShuffled(benchmark::State& state) { DestroyAll(state, true); }

void BM_Variable_SlotReadWrite(benchmark::State& state) {
    World world;
    CInstance* inst = world.Spawn(100001);
    int32_t id = Code_Variable_Find("var7");
    ScriptValue value = ScriptValue_Real(1.5), out = ScriptValue_Undefined();
    for (auto _ : state) {
        for (int32_t i = 0; i < kBatch; ++i) {
            Variable_SetValue(inst, id, kArrayNoIndex, &value);
            Variable_GetValue(inst, id, kArrayNoIndex, &out);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Beyond the slots: the instance's named members keyed by id.
void BM_Variable_MemberReadWrite(benchmark::State& state) {
    World world;
    CInstance* inst = world.Spawn(100001);
    for (int32_t i = 0; i < 24; ++i) Code_Variable_FindOrAdd(("member" + std::to_string(i)).c_str());
    int32_t id = Code_Variable_Find("member20");
    ScriptValue value = ScriptValue_Real(2.5), out = ScriptValue_Undefined();
    for (auto _ : state) {
        for (int32_t i = 0; i < kBatch; ++i) {
            Variable_SetValue(inst, id, kArrayNoIndex, &value);
            Variable_GetValue(inst, id, kArrayNoIndex, &out);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// variable_instance_get / _set: the name is resolved on every access.
void BM_Variable_ByName(benchmark::State& state) {
    World world;
    CInstance* inst = world.Spawn(100001);
    ScriptValue value = ScriptValue_Real(3.5), out = ScriptValue_Undefined();
    for (auto _ : state) {
        for (int32_t i = 0; i < kBatch; ++i) {
            Variable_SetValue(inst, Code_Variable_FindOrAdd("var11"), kArrayNoIndex, &value);
            Variable_GetValue(inst, Code_Variable_FindOrAdd("var11"), kArrayNoIndex, &out);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// A property by name on an object-runtime object (named member lookup by CRC).
void BM_Object_PropertyByName(benchmark::State& state) {
    World world;
    VxObjectBase* object = VxObjectBase_Alloc(0, VALUE_UNSET);
    for (int32_t i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%d", i);
        object->AddRealProperty(name, i, 7);
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(object->GetPropertySlot("p13"));
    }
    VxObjectBase_Free(object);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// other.var = v for an object target with 64 instances (the child's instances via the parent).
void BM_Variable_SetOfObjectTarget(benchmark::State& state) {
    World world;
    for (int32_t i = 0; i < 64; ++i) world.Spawn(100001 + i);
    int32_t id = Code_Variable_Find("var3");
    ScriptValue value = ScriptValue_Real(4.0);
    for (auto _ : state) {
        for (int32_t i = 0; i < 16; ++i) Variable_SetOfTarget(0, id, kArrayNoIndex, &value);
    }
    state.SetItemsProcessed(state.iterations() * 16 * 64);
}

}  // namespace

BENCHMARK(BM_Instance_CreateDestroy);
BENCHMARK(BM_Instance_DestroyInCreationOrder)->Arg(8192)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Instance_DestroyShuffled)->Arg(8192)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Variable_SlotReadWrite);
BENCHMARK(BM_Variable_MemberReadWrite);
BENCHMARK(BM_Variable_ByName);
BENCHMARK(BM_Object_PropertyByName);
BENCHMARK(BM_Variable_SetOfObjectTarget);
