#pragma once
// Test fixture for bytecode under the object model: the interpreter's
// fixture with the object-model flag in the game's header, the internal
// built-ins registered, and "collect", a built-in that runs a full
// collection. Runs leave no object behind that a collection cannot free.

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Internals.h"
#include "Files/javascript/JS_Object.h"
#include "InterpreterFixture.h"

class JSInterpreterTest : public InterpreterTest {
protected:
    static void Collect(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) { VM_CollectGarbage(nullptr); }

    void SetUp() override {
        InterpreterTest::SetUp();
        JS_RegisterInternals();
        Code_Function_Add("collect", Collect, 0, false);
        VxObjectBase_Free(VM_CreateObject(0));  // the object table exists from here on
    }
    void TearDown() override {
        JS_ResetExceptionState();
        VM_CollectGarbage(nullptr);
        InterpreterTest::TearDown();
    }

    static std::string JSManifest(const std::vector<std::string>& scripts = {}) {
        std::string manifest = Manifest(scripts);
        const std::string game = "\"header_version\": 15";
        return manifest.replace(manifest.find(game), game.size(), game + ", \"flags\": [\"object_model\"]");
    }

    // Runs an entry with fresh locals and no self; every object it made must
    // be free for the collector afterwards.
    Outcome RunJS(const std::string& name, bool measure = true) {
        const int32_t index = EntryIndex(name);
        if (index < 0) return {};
        CCode code(index, 0);
        errors_->Reset();
        JS_ResetExceptionState();
        const int32_t blocks = PooledBlocksAside();
        ScriptValue result = ScriptValue_Undefined();
        VM_ExecuteCode_Run(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        Outcome outcome{Describe(result), Message(), errors_->Report()};
        ScriptValue_SetUndefined(&result);
        errors_->Reset();
        JS_ResetExceptionState();
        VM_CollectGarbage(nullptr);
        if (measure) {
            EXPECT_EQ(PooledBlocksAside(), blocks) << name << ": the run kept memory";
        }
        EXPECT_EQ(VM_StringHandlesInUse(), 0) << name << ": the run kept string handles";
        return outcome;
    }

    // Loads the cases (with the entries of `extra` and the scripts named) and runs
    // each: its result, or else its error message, must be the expected text.
    void RunTableJS(const std::vector<ValueCase>& cases, const std::string& extra,
                    const std::vector<std::string>& scripts) {
        LoadProgram(TableProgram(cases, extra), JSManifest(scripts));
        // A first run makes the tables that live on (handles, name lists) before any is measured.
        if (!cases.empty()) RunJS("case_0", false);
        for (size_t i = 0; i < cases.size(); ++i) {
            const Outcome o = RunJS("case_" + std::to_string(i));
            EXPECT_EQ(o.error.empty() ? o.result : o.error, cases[i].expected) << cases[i].name;
        }
    }

    // The message of the Error object thrown last ("" when none).
    static std::string ThrownMessage() {
        VxObjectBase* error = JS_AsObject(g_JSException.thrown);
        const VariableListEntry* m = error != nullptr ? error->m_pMembers->FindByName("message") : nullptr;
        return m != nullptr && m->value.Kind() == VALUE_STRING ? ScriptValue_GetText(&m->value) : "";
    }
};

// Assembler lines that leave a value on the stack.
inline std::string JSInt(int n) { return "push.i " + std::to_string(n) + "\nconv.i.v\n"; }
inline std::string JSText(const std::string& text) { return "push.s \"" + text + "\"\nconv.s.v\n"; }
// undefined, made by deleting a value.
inline std::string JSUndefined() { return JSInt(0) + "call.i @@delete@@ argc=1\n"; }
