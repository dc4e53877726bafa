#pragma once
// Test support: calls a registered built-in by name the way compiled code
// does (registry id, then VM_CallBuiltin), with a self and other instance.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../Support/DsTestSupport.h"
#include "Files/Code/Code_Function.h"

// Runs the registrar unless a built-in of that name is registered already.
inline void RegisterOnce(const char* probe, void (*registrar)()) {
    int32_t id = -1;
    if (!Code_Function_FindId(probe, &id)) registrar();
}

inline Val CallByName(const char* name, std::vector<Val> args = {}, CInstance* self = nullptr,
                      CInstance* other = nullptr) {
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_FindId(name, &id)) << name << " is not registered";
    std::vector<ScriptValue*> pointers;
    for (Val& a : args) pointers.push_back(a.get());
    Val result;
    if (id >= 0) VM_CallBuiltin(self, other, result.get(), static_cast<int32_t>(args.size()), id, pointers.data());
    return result;
}

// The real a built-in returns; NaN for any other kind of result.
inline double RealByName(const char* name, std::vector<Val> args = {}, CInstance* self = nullptr,
                         CInstance* other = nullptr) {
    Val r = CallByName(name, std::move(args), self, other);
    return r.v.kind == VALUE_REAL ? r.v.real : std::nan("");
}

// The text a built-in returns; "<kind K>" (or "<real N>") for any other result.
inline std::string TextByName(const char* name, std::vector<Val> args = {}, CInstance* self = nullptr,
                              CInstance* other = nullptr) {
    Val r = CallByName(name, std::move(args), self, other);
    return Show(r.p());
}

// The registry index of a name (-1 when absent): order checks.
inline int32_t IndexOf(const char* name) {
    int32_t id = -1;
    Code_Function_FindId(name, &id);
    return id;
}

// Each name registered right after the one before it, with its argument count.
inline void ExpectRegisteredInOrder(const std::vector<std::pair<const char*, int32_t>>& order) {
    const int32_t first = IndexOf(order[0].first);
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(IndexOf(order[i].first), first + static_cast<int32_t>(i)) << order[i].first;
        int32_t count = -2;
        Code_Function_Get(IndexOf(order[i].first), nullptr, nullptr, &count, nullptr);
        EXPECT_EQ(count, order[i].second) << order[i].first;
    }
}
