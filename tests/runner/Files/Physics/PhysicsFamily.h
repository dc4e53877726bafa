#pragma once
// Test support: the Physics family registered on the physics test fixture,
// and its built-ins called by name with real arguments.

#include <functional>
#include <string>
#include <vector>

#include "Files/Physics/Function_Physics.h"
#include "PhysicsFixture.h"

class PhysicsFamilyTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        first_ = g_BuiltinFunctionCount;
        Function_Physics_Register();
    }
    void TearDown() override {
        Code_Function_Free();
        PhysicsTest::TearDown();
    }
    // Calls the built-in by name (other: self unless given); the result, and
    // the last error text in *error.
    ScriptValue Call(const char* name, std::vector<double> args, CInstance* self = nullptr,
                     std::string* error = nullptr, CInstance* other = nullptr) {
        ClearErrors();
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_FindId(name, &id)) << name;
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue_Real(a));
        ScriptValue result = ScriptValue_Undefined();
        if (id >= 0)
            g_pBuiltinFunctions[id].handler(&result, self, other != nullptr ? other : self, static_cast<int32_t>(values.size()), values.data());
        if (error != nullptr) *error = LastError();
        return result;
    }
    int32_t first_ = 0;
};
