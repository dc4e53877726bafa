// Property reads of the object runtime ([[Get]]) beside std::unordered_map
// finds of the same text keys: an object of n members read by every name,
// and the same read of a member three prototypes up (each level an object of
// n members of other names): the chain walk with its hook lookup per level.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Property.h"

namespace {

// "member0<suffix>", "member1<suffix>" ...
std::vector<std::string> Names(int64_t n, const char* suffix = "") {
    std::vector<std::string> names;
    for (int64_t i = 0; i < n; ++i) names.push_back("member" + std::to_string(i) + suffix);
    return names;
}

VxObjectBase* ObjectOf(const std::vector<std::string>& names) {
    VxObjectBase* object = JS_NewObject();
    for (size_t i = 0; i < names.size(); ++i) object->AddRealProperty(names[i].c_str(), static_cast<double>(i), PROPERTY_ALL);
    return object;
}

// Reads every name of the list from the object, as many times as the state asks.
void ReadAll(benchmark::State& state, VxObjectBase* object, const std::vector<std::string>& names) {
    ScriptValue v = JS_UnsetValue();
    for (auto _ : state) {
        for (const std::string& name : names) {
            JS_Get(object, &v, name.c_str());
            benchmark::DoNotOptimize(v.real);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

void BM_JSGet_Own(benchmark::State& state) {
    const std::vector<std::string> names = Names(state.range(0));
    VxObjectBase* object = ObjectOf(names);
    ReadAll(state, object, names);
}
BENCHMARK(BM_JSGet_Own)->Arg(8)->Arg(64);

void BM_JSGet_ThreeUp(benchmark::State& state) {
    const std::vector<std::string> names = Names(state.range(0));
    VxObjectBase* top = ObjectOf(names);
    VxObjectBase* object = top;
    for (int32_t level = 0; level < 3; ++level) {
        // Members of other names: none shadows the top's.
        const char* const suffixes[] = {"_a", "_b", "_c"};
        VxObjectBase* child = ObjectOf(Names(state.range(0), suffixes[level]));
        JS_SetPrototype(child, object);
        object = child;
    }
    ReadAll(state, object, names);
}
BENCHMARK(BM_JSGet_ThreeUp)->Arg(8)->Arg(64);

void BM_StdMap_FindMember(benchmark::State& state) {
    const std::vector<std::string> names = Names(state.range(0));
    std::unordered_map<std::string, double> map;
    for (size_t i = 0; i < names.size(); ++i) map[names[i]] = static_cast<double>(i);
    for (auto _ : state) {
        for (const std::string& name : names) {
            // A lookup by a C string, as the runtime gets its names.
            auto it = map.find(std::string(name.c_str()));
            benchmark::DoNotOptimize(it->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdMap_FindMember)->Arg(8)->Arg(64);

}  // namespace
