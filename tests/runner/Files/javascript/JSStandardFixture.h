#pragma once
// Test fixture for the standard objects: the object runtime's fixture plus a
// global object, the internal built-ins and one built-in of any argument
// count, two constants (one named "global"), a global built-in variable with
// a getter and a setter, and the standard-object set-up run over them.

#include <initializer_list>
#include <string>

#include "JSRuntimeFixture.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_Call.h"
#include "Files/javascript/JS_Global.h"
#include "Files/javascript/JS_Internals.h"

class JSStandardTest : public JSRuntimeTest {
protected:
    static inline double s_variable = 0;  // what the global built-in variable reads and writes

    void SetUp() override {
        JSRuntimeTest::SetUp();
        JS_RegisterInternals();
        Code_Function_Add("any_count", [](ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}, -1, false);
        Code_Constant_AddReal("global", 1);
        Code_Constant_AddReal("c_answer", 42);
        Variable_BuiltIn_Add(
            "g_variable",
            [](CInstance*, int32_t, ScriptValue* v) { ScriptValue_SetReal(v, s_variable); return true; },
            [](CInstance*, int32_t, ScriptValue* v) { s_variable = v->real; return true; });
        m_isGlobal = g_InstanceServices.builtinVariableIsGlobal;
        g_InstanceServices.builtinVariableIsGlobal = [](const char* name) { return std::string(name) == "g_variable"; };
        s_variable = 7;
        g_pGlobalObject = JS_NewBareObject();
        JS_InitStandardObjects();
    }
    void TearDown() override {
        g_pGlobalObject = nullptr;
        g_InstanceServices.builtinVariableIsGlobal = m_isGlobal;
        Variable_BuiltIn_Free();
        Code_Constant_Free();
        Code_Function_Free();
        JSRuntimeTest::TearDown();
    }

    // A property read along the chain, getters run.
    static void Get(VxObjectBase* object, const char* name, ScriptValue* out) { JS_Get(object, out, name); }
    static VxObjectBase* GlobalObject(const char* name) {
        Held v;
        JS_Get(g_pGlobalObject, &v.v, name);
        return JS_AsObject(v.v);
    }

    // object.method(args ...) with object as this; the arguments are released afterwards.
    static void Invoke(VxObjectBase* object, const char* method, ScriptValue* result,
                       std::initializer_list<ScriptValue> args = {}) {
        Held f;
        JS_Get(object, &f.v, method);
        ScriptValue list[8];
        int32_t n = 0;
        for (const ScriptValue& a : args) list[n++] = a;
        ASSERT_TRUE(JS_IsCallable(&f.v)) << method;
        JS_CallFunction(object, result, f.v.obj, n, list);
        for (int32_t i = 0; i < n; ++i) ScriptValue_Free(&list[i]);
    }
    // Calls a global function with the global object as this.
    static void CallGlobal(const char* name, ScriptValue* result, std::initializer_list<ScriptValue> args = {}) {
        Invoke(g_pGlobalObject, name, result, args);
    }

    // An Array literal: unset values are holes.
    static VxObjectBase* MakeArray(std::initializer_list<ScriptValue> values) {
        ScriptValue a = JS_UnsetValue();
        JS_CreateArrayObject(&a, nullptr, nullptr, static_cast<int32_t>(values.size()), nullptr);
        VxObjectBase* store = JS_ElementStore(a.obj);
        int32_t i = 0;
        for (const ScriptValue& v : values) {
            store->m_pSlots[i] = v;
            if (v.Kind() != VALUE_UNSET) store->m_pSlots[i].flags = PROPERTY_ALL;
            ++i;
        }
        return a.obj;
    }
    // The elements as text, holes as "_", separated by "|"; "<no store>" for a non-Array.
    static std::string Elements(const ScriptValue& array) {
        VxObjectBase* o = JS_AsObject(array);
        const VxObjectBase* store = o != nullptr ? JS_ElementStore(o) : nullptr;
        if (store == nullptr) return "<no store>";
        std::string text;
        for (int32_t i = 0; i < store->m_SlotCount; ++i) {
            if (i > 0) text += "|";
            if (store->m_pSlots[i].Kind() == VALUE_UNSET) {
                text += "_";
                continue;
            }
            Held t;
            JS_ToString(&t.v, &store->m_pSlots[i]);
            text += t.Text();
        }
        return text;
    }
    static std::string TextOf(const ScriptValue& v) {
        Held t;
        if (JS_ToString(&t.v, &v) != JS_DONE) return "<no text>";
        return t.Text();
    }
    // The message of the thrown Error object; "" when none was thrown since the last reset.
    static std::string Thrown() {
        if (!g_JSException.active) return "";
        VxObjectBase* error = JS_AsObject(g_JSException.thrown);
        const VariableListEntry* m = error != nullptr ? JS_FindMember(error, "message") : nullptr;
        return m != nullptr ? JS_TextOf(&m->value) : "<not an Error>";
    }
    static std::string ThrownKind() {
        VxObjectBase* error = JS_AsObject(g_JSException.thrown);
        const VariableListEntry* m = error != nullptr ? JS_FindMember(error, "name") : nullptr;
        return m != nullptr ? JS_TextOf(&m->value) : "";
    }

private:
    bool (*m_isGlobal)(const char*) = nullptr;
};
