#pragma once

#include "ConsoleLines.h"
// Test helpers for the data structures: owning values, console capture and a
// fixture that starts every test with empty id tables.

#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_Data_Structures.h"
#include "MemoryText.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

// A value that releases what it holds when the test is done with it.
class Val {
public:
    Val() : v(ScriptValue_Undefined()) {}
    Val(double d) : v(ScriptValue_Real(d)) {}  // NOLINT: implicit for tables of cases
    Val(int d) : v(ScriptValue_Real(d)) {}     // NOLINT
    Val(const char* text) : v(ScriptValue_Undefined()) { ScriptValue_SetString(&v, text); }  // NOLINT
    explicit Val(const ScriptValue& raw) : v(ScriptValue_Undefined()) { v.Assign(raw); }
    Val(const Val& other) : v(ScriptValue_Undefined()) { v.Assign(other.v); }
    Val& operator=(const Val& other) {
        v.Assign(other.v);
        return *this;
    }
    ~Val() { ScriptValue_Free(&v); }

    // A real marked as naming the structure now at that id (as the mark built-ins do).
    static Val Marked(double id, uint32_t mark) {
        Val m(id);
        DsNest_Mark(&m.v, mark);
        return m;
    }

    const ScriptValue* p() const { return &v; }
    ScriptValue* get() { return &v; }

    ScriptValue v;
};

// The text of a string value, "<real N>" for a real, "<kind K>" otherwise.
inline std::string Show(const ScriptValue* v) {
    if (v == nullptr) return "<none>";
    if (v->kind == VALUE_STRING) return ScriptValue_GetText(v) ? ScriptValue_GetText(v) : "";
    if (v->kind == VALUE_REAL) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", v->real);
        return buffer;
    }
    return "<kind " + std::to_string(v->kind) + ">";
}

// Collects console lines while it lives.
using ConsoleCapture = ScopedConsoleLines;

template <typename T>
void DsTest_ResetTable(DsTable<T>* table) {
    for (int32_t i = 0; i < table->length; ++i) DsTable_Destroy(table, i);
    MemoryManager_Free(table->items);
    MemoryManager_Free(table->generations);
    *table = DsTable<T>{};
}

inline void DsTest_ResetTables() {
    DsTest_ResetTable(&g_DsMaps);
    DsTest_ResetTable(&g_DsLists);
    DsTest_ResetTable(&g_DsStacks);
    DsTest_ResetTable(&g_DsQueues);
    DsTest_ResetTable(&g_DsPriorities);
    DsTest_ResetTable(&g_DsGrids);
}

// Every test starts and ends with empty tables and the default precision.
class DsTest : public testing::Test {
protected:
    void SetUp() override {
        DsTest_ResetTables();
        Ds_SetPrecision(1e-8);
    }
    void TearDown() override {
        DsTest_ResetTables();
        Ds_SetPrecision(1e-8);
    }
};
