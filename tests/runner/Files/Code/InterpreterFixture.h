#pragma once
// Test fixture for the interpreter: assembles a program (one container for a
// whole table of cases), loads it, and runs its entries by name with the
// interpreter installed. A run's fatal error is captured (the run counts as a
// game started by another game, so the report returns) and every run must
// give back the memory it took.
//
// Cases read their inputs from two locals, $a$ and $b$, which the fixture
// fills before the run; the result is the top item the run leaves, shown by
// Describe ("int32 -3", "real 1.5", "string ab", "bool 1", ...).

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BytecodeLoadFixture.h"
#include "ErrorCapture.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Code/Code_With.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Stack.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

// A value of any kind for a case's inputs.
inline ScriptValue KindValue(uint32_t kind, int64_t payload = 0) {
    ScriptValue v = ScriptValue_Undefined();
    v.kind = kind;
    v.v64 = payload;
    return v;
}
inline ScriptValue Text(const char* text) {
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_SetString(&v, text);
    return v;
}
// An array value of one element (the real 1).
inline ScriptValue OneArray() {
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue one = ScriptValue_Real(1.0);
    ScriptValue_AssignIndexed(&v, &one, 0);
    return v;
}

inline std::string Describe(const ScriptValue& v) {
    static const char* const kNames[] = {"real", "string", "array", "ptr", "vec3", "undefined", "object", "int32",
                                         "vec4", "matrix", "int64", "function", "null", "bool", "iterator"};
    const uint32_t kind = v.Kind();
    const std::string name = kind < 15 ? kNames[kind] : "unset";
    char text[64];
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            std::snprintf(text, sizeof text, "%.17g", v.real);
            return name + " " + text;
        case VALUE_INT32: return name + " " + std::to_string(v.v32);
        case VALUE_INT64: return name + " " + std::to_string(v.v64);
        case VALUE_STRING: return name + " " + (ScriptValue_GetText(&v) != nullptr ? ScriptValue_GetText(&v) : "");
        default: return name;
    }
}

// One row of a table: the code of an entry (reading $a$ and $b$) and what it leaves.
struct ValueCase {
    const char* name;
    std::string code;
    const char* expected;  // Describe of the result, or the error message
    ScriptValue a = ScriptValue_Undefined();
    ScriptValue b = ScriptValue_Undefined();
};

class InterpreterTest : public BytecodeLoadTest {
protected:
    void SetUp() override {
        BytecodeLoadTest::SetUp();
        Variable_BuiltIn_Init();  // the runner's built-in variables (x, argument0, ...)
        VM_Install();
        errors_ = std::make_unique<ErrorCapture>();
        m_stepLimit = g_VMStepLimit;
        // Tables the interpreter makes on first use and keeps.
        VM_StringHandleRelease(VM_StringHandleNew(ScriptString_New("")));
        VM_WithCollectList();
    }
    void TearDown() override {
        g_VMStepLimit = m_stepLimit;
        errors_.reset();
        g_VMExecuteCode = nullptr;
        BytecodeLoadTest::TearDown();
    }

    // A manifest of the named scripts ("pfl_Script_<Name>" entries) and one room.
    static std::string Manifest(const std::vector<std::string>& scripts = {}) {
        std::string list;
        for (const std::string& s : scripts) list += (list.empty() ? "\"" : ", \"") + s + "\"";
        return "{\"game\": {\"name\": \"vm_test\", \"header_version\": 15}, \"scripts\": [" + list +
               "], \"rooms\": [{\"name\": \"rmMain\"}]}";
    }

    // Assembles and loads the program; scripts are prepared for calls.
    void LoadProgram(const std::string& assembly, const std::string& manifest = Manifest()) {
        WriterOutput out;
        std::string error;
        ASSERT_TRUE(BuildBytecodeGame(manifest, assembly, &out, &error)) << error;
        ASSERT_TRUE(Load(out.container)) << trace.text;
        ASSERT_TRUE(Script_Prepare());
    }

    int32_t EntryIndex(const std::string& name) {
        for (int32_t i = 0; i < g_CodeChunk.count; ++i) {
            CCode code(i, 0);
            if (code.m_pName != nullptr && name == code.m_pName) return i;
        }
        ADD_FAILURE() << "no entry " << name;
        return -1;
    }

    struct Outcome {
        std::string result;  // Describe of the run's result
        std::string error;   // the reported message, "" when none
        std::string report;  // the whole report
    };

    // Runs an entry with locals a and b (taken over), self and other; checks
    // that the run gave back every block and string handle it took.
    Outcome Run(const std::string& name, ScriptValue a = ScriptValue_Undefined(), ScriptValue b = ScriptValue_Undefined(),
                CInstance* self = nullptr) {
        const int32_t index = EntryIndex(name);
        if (index < 0) return {};
        CCode code(index, 0);
        // The inputs stay alive through copies, so only what the run made is counted.
        ScriptValue keptA = ScriptValue_Undefined(), keptB = ScriptValue_Undefined();
        keptA.Assign(a);
        keptB.Assign(b);
        errors_->Reset();
        const int32_t blocks = PooledBlocksAside();
        VxObjectBase* locals = VM_CreateObject(2);
        locals->m_pSlots[0] = a;
        locals->m_pSlots[1] = b;
        ScriptValue result = ScriptValue_Undefined();
        VM_ExecuteCode_Run(&code, self, self, &result, locals, 0, nullptr, 0, nullptr);
        Outcome outcome{Describe(result), Message(), errors_->Report()};
        ScriptValue_SetUndefined(&result);
        errors_->Reset();
        VxObjectBase_Free(locals);
        EXPECT_EQ(PooledBlocksAside(), blocks) << name << ": the run kept memory";
        EXPECT_EQ(VM_StringHandlesInUse(), 0) << name << ": the run kept string handles";
        ScriptValue_SetUndefined(&keptA);
        ScriptValue_SetUndefined(&keptB);
        return outcome;
    }

    // Loads the cases as one program and runs each: its result, or else its
    // error message, must be the expected text. The cases' inputs are used up.
    void RunTable(const std::vector<ValueCase>& cases, const std::string& extra = "",
                  const std::string& manifest = Manifest());

    // Memory-manager blocks in use once the pools of objects and members are emptied.
    static int32_t PooledBlocksAside() {
        VxObjectBase_PurgePool();
        VariableListEntry_PurgePool();
        return MemoryManager_BlocksInUse();
    }

    // The message of the last report: the text after the report's head.
    std::string Message() const {
        const std::string report = errors_->Report();
        const size_t start = report.find("\n\n\n");
        if (start == std::string::npos) return report;
        const size_t end = report.find('\n', start + 3);
        return report.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
    }

    std::unique_ptr<ErrorCapture> errors_;

private:
    int64_t m_stepLimit = 0;
};


// Code that leaves an item of stack form `form` (".i", ".d", ".v", ...): a
// dup and a discard of that form, which fail on an item of another form.
inline std::string Leaves(const std::string& code, const std::string& form) {
    return code + "\ndup" + form + " 0\npopz" + form;
}

// Each case as an entry "case_<i>" with locals a (slot 0) and b (slot 1).
inline std::string TableProgram(const std::vector<ValueCase>& cases, const std::string& extra = "") {
    std::string text = extra;
    for (size_t i = 0; i < cases.size(); ++i)
        text += "\n.entry case_" + std::to_string(i) + " locals=2\n.local a 0\n.local b 1\n" + cases[i].code + "\n";
    return text;
}

inline void InterpreterTest::RunTable(const std::vector<ValueCase>& cases, const std::string& extra,
                                      const std::string& manifest) {
    LoadProgram(TableProgram(cases, extra), manifest);
    for (size_t i = 0; i < cases.size(); ++i) {
        const ValueCase& c = cases[i];
        const Outcome o = Run("case_" + std::to_string(i), c.a, c.b);
        EXPECT_EQ(o.error.empty() ? o.result : o.error, c.expected) << c.name;
    }
}
