#pragma once
// Fixture for the DS and JSON built-ins: registers the families once, calls
// built-ins by name the way a script does (registry id + VM_CallBuiltin),
// starts every test with empty id tables and captures error reports and the
// output console.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "../Support/DsTestSupport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"

// The report of a built-in given the id of no data structure.
inline const std::string kMissing = "Data structure with index does not exist.";

class DsBuiltinTest : public DsTest {
protected:
    static void SetUpTestSuite() {
        s_before = g_BuiltinFunctionCount;
        int32_t id;
        if (!Code_Function_FindId("ds_exists", &id)) Function_DS_Register();
        if (!Code_Function_FindId("json_encode", &id)) Function_File_Register();
    }
    static void TearDownTestSuite() {
        if (s_before == 0) Code_Function_Free();
    }
    void SetUp() override {
        DsTest::SetUp();
        DsGrid_SelectAccessors(true);
    }
    void TearDown() override {
        DsGrid_SelectAccessors(true);
        DsTest::TearDown();
    }

    // Calls the built-in by name with the arguments.
    static Val Call(const char* name, std::vector<Val> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_FindId(name, &id)) << name;
        std::vector<ScriptValue*> pointers;
        for (Val& a : args) pointers.push_back(a.get());
        Val result;
        const auto argc = static_cast<int32_t>(args.size());
        if (id >= 0) VM_CallBuiltin(nullptr, nullptr, result.get(), argc, id, pointers.data());
        return result;
    }
    // The real a built-in returns (NaN when it returns something else).
    static double Real(const char* name, std::vector<Val> args = {}) {
        Val r = Call(name, std::move(args));
        return r.v.kind == VALUE_REAL ? r.v.real : std::nan("");
    }
    static std::string Text(const char* name, std::vector<Val> args = {}) {
        Val r = Call(name, std::move(args));
        EXPECT_EQ(r.v.kind, static_cast<uint32_t>(VALUE_STRING)) << name;
        return Show(r.p());
    }

    // The report made since the last check (the whole report text), then cleared.
    std::string TakeReport() {
        std::string report = errors.Report();
        errors.Reset();
        return report;
    }

    ErrorCapture errors;
    static int32_t s_before;
};

inline int32_t DsBuiltinTest::s_before = 0;

inline bool IsUndefined(const Val& v) { return v.v.kind == VALUE_UNDEFINED; }
