#pragma once
// Test fixture for the object runtime without bytecode: bytecode mode with the object model on,
// four instance-variable slots (slot 3 named "slotted"), run-time errors
// captured instead of ending the process, and every object the test made
// freed by a collection at its end (nothing is reachable then).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ErrorCapture.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/javascript/JS_Convert.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Property.h"
#include "Platform/MemoryManager.h"

inline ScriptValue Str(const char* text) {
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_SetString(&v, text);
    return v;
}

inline ScriptValue R(double d) { return ScriptValue_Real(d); }

// A value that releases what it holds when it goes out of scope.
struct Held {
    ScriptValue v = JS_UnsetValue();
    Held() = default;
    explicit Held(ScriptValue value) : v(value) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { ScriptValue_Free(&v); }
    ScriptValue* operator&() { return &v; }
    const char* Text() const { return JS_TextOf(&v); }
};

class JSRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_objectModel = g_ObjectModelEnabled;
        m_instanceCount = g_InstanceVariableCount;
        m_codeMode = g_CodeMode;
        g_CodeMode = CodeMode::Bytecode;  // the per-scope name tables name the slots
        g_ObjectModelEnabled = true;
        g_InstanceVariableCount = 4;
        Code_Variable_SetCounts(0, 4, 0);
        Code_Variable_Define("slotted", kVariableScopeInstance, 3);
        errors_ = std::make_unique<ErrorCapture>();
        m_blocks = MemoryManager_BlocksInUse();
    }
    void TearDown() override {
        JS_ResetExceptionState();
        g_JSPrototypes = JSPrototypes{};
        VM_CollectGarbage(nullptr);
        VxObjectBase_PurgePool();
        VariableListEntry_PurgePool();
        ObjectTable_Free();
        errors_.reset();
        Code_Variable_Free();
        g_InstanceVariableCount = m_instanceCount;
        g_ObjectModelEnabled = m_objectModel;
        g_CodeMode = m_codeMode;
        EXPECT_LE(MemoryManager_BlocksInUse(), m_blocks) << "the test kept memory";
    }

    // A real read from a property, NaN when it is no real.
    static double RealOf(const ScriptValue& v) { return v.Kind() == VALUE_REAL ? v.real : std::nan(""); }

    std::unique_ptr<ErrorCapture> errors_;

private:
    bool m_objectModel = false;
    CodeMode m_codeMode = CodeMode::Native;
    int32_t m_instanceCount = 0;
    int32_t m_blocks = 0;
};
