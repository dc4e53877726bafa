/*
 * Brings up global state for each test and takes it down again, so tests can run in any order.
 * SetUp notes the number of memory blocks in use, installs the fakes and registers the variables;
 * TearDown releases everything and compares the number. In between, a test spawns instances and
 * goes through the static helpers, which turn a name into an id and then call the same get and set
 * functions for instance and global variables, with a null instance for the global ones.
 */
#pragma once
// Test support for the built-in variables: the full registry, a current room
// with fake instances, fake sprites, captured reports and trace lines, and a
// check that every test gives back the memory it took.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Value.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_VariableList.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_RunState.h"
#include "Files/Variable/Variable_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

// Fake sprites by index.
inline std::map<int32_t, InstanceSpriteInfo>& VarFakeSprites() {
    // Built on first use and, because the function is inline, one map for all source files that
    // include this header.
    static std::map<int32_t, InstanceSpriteInfo> sprites;
    return sprites;
}

inline bool VarFakeSpriteInfo(int32_t index, InstanceSpriteInfo* out) {
    auto it = VarFakeSprites().find(index);
    // For an unknown index the output is left untouched.
    if (it == VarFakeSprites().end()) return false;
    *out = it->second;
    return true;
}

// A square sprite whose box fills it, origin in the middle.
inline InstanceSpriteInfo VarSprite(int32_t size, int32_t frames) {
    InstanceSpriteInfo s{};
    // The box edges are inclusive: size 32 gives a box from 0 to 31 and an origin of 16. Left and
    // top stay 0 from the initialisation above.
    s.bboxRight = s.bboxBottom = size - 1;
    s.width = s.height = size;
    s.frameCount = frames;
    s.originX = s.originY = size / 2;
    return s;
}

// Collects the trace console's lines while it lives.
class TraceCapture {
public:
    // The previous console is put back on destruction, so nested captures must end in reverse
    // order.
    TraceCapture() : m_previous(TraceConsole) { TraceConsole = &m_console; }
    ~TraceCapture() { TraceConsole = m_previous; }
    std::string Text() const { return m_console.Text() != nullptr ? m_console.Text() : ""; }

private:
    TErrStreamConsole m_console;
    tagIConsole* m_previous;
};

class VariableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before anything is set up, so whatever SetUp itself allocates also has to be
        // returned.
        blocks_ = MemoryManager_BlocksInUse();
        headless_ = g_isHeadless;
        g_isHeadless = true;        // no dialogs
        g_GameReturnPending = true;  // a fatal error returns instead of ending the process
        VarFakeSprites().clear();
        g_InstanceServices.spriteGetInfo = VarFakeSpriteInfo;
        RunState_InitGlobals();
        Variable_BuiltIn_Init();
        g_pRunRoom = &room_;
    }

    void TearDown() override {
        for (CInstance* inst : spawned_) {
            // Each instance leaves the room's list before it is deleted, so the list never holds a
            // dangling pointer.
            InstanceList_Remove(&room_.m_Active, inst);
            delete inst;
        }
        spawned_.clear();
        MemoryManager_Free(room_.m_pCaption);
        room_.m_pCaption = nullptr;
        VxObjectBase_PurgePool();
        ObjectTable_Free();
        Instance_IdHashFree();
        VariableListEntry_PurgePool();
        Code_Variable_Free();
        Variable_BuiltIn_Free();
        RunState_ResetGlobals();
        Instance_Services_Reset();
        Code_Services_Reset();
        VariableServices_Reset();
        Error_Reset();
        g_GameReturnPending = false;
        g_isHeadless = headless_;
        VarFakeSprites().clear();
        // Has to come after all the releases above; any block still held at this point counts as a
        // leak.
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocks_) << "memory-manager blocks leaked";
    }

    // An instance in the room's active list (no object behind it).
    CInstance* Spawn(float x = 0.0f, float y = 0.0f) {
        // Numbering restarts for every test, because each gets a new fixture object, so the first
        // instance has id 100001. TearDown deletes the instances; a test must not.
        auto* inst = new CInstance(x, y, nextId_++, 0, false);
        InstanceList_InsertByDepth(&room_.m_Active, inst);
        spawned_.push_back(inst);
        return inst;
    }

    static int32_t Id(const char* name) {
        // An unknown name gives -1. The expectation records the failure but does not stop, so the
        // caller goes on with -1.
        int32_t id = Variable_BuiltIn_Find(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }

    // Reads a variable; the result must own nothing (numbers, pointers, undefined).
    static ScriptValue Read(CInstance* self, const char* name, int32_t index = kArrayNoIndex, bool* ok = nullptr) {
        // An unlikely starting value, so a getter that writes nothing is noticed. The result is
        // never freed, so string variables have to go through Text.
        ScriptValue v = ScriptValue_Real(-12345.0);
        bool got = Variable_GetValue(self, Id(name), index, &v);
        if (ok != nullptr) *ok = got;
        return v;
    }
    static double Real(CInstance* self, const char* name, int32_t index = kArrayNoIndex) {
        bool ok = false;
        ScriptValue v = Read(self, name, index, &ok);
        EXPECT_TRUE(ok) << name;
        EXPECT_EQ(v.Kind(), VALUE_REAL) << name;
        return v.real;
    }
    static double Global(const char* name, int32_t index = kArrayNoIndex) { return Real(nullptr, name, index); }
    static std::string Text(const char* name) {
        ScriptValue v = ScriptValue_Undefined();
        EXPECT_TRUE(Variable_GetValue(nullptr, Id(name), kArrayNoIndex, &v)) << name;
        EXPECT_EQ(v.Kind(), VALUE_STRING) << name;
        // The text is copied before the value that holds it is freed.
        std::string text = ScriptValue_GetText(&v) != nullptr ? ScriptValue_GetText(&v) : "";
        ScriptValue_Free(&v);
        return text;
    }

    static bool Write(CInstance* self, const char* name, double d, int32_t index = kArrayNoIndex) {
        ScriptValue v = ScriptValue_Real(d);
        return Variable_SetValue(self, Id(name), index, &v);
    }
    static bool WriteGlobal(const char* name, double d, int32_t index = kArrayNoIndex) {
        return Write(nullptr, name, d, index);
    }
    static bool WriteText(const char* name, const char* text, int32_t index = kArrayNoIndex) {
        ScriptValue v = ScriptValue_Undefined();
        ScriptValue_SetString(&v, text);
        // The answer is saved first because the value is freed whether or not the write was
        // accepted.
        bool ok = Variable_SetValue(nullptr, Id(name), index, &v);
        ScriptValue_Free(&v);
        return ok;
    }

    // The last error report, "" when none.
    static std::string LastReport() {
        // All three conditions are needed: the flag can be set without a report, and a report can
        // lack its text.
        return (g_ErrorOccurred && g_pErrorLast != nullptr && g_pErrorLast->text != nullptr) ? g_pErrorLast->text : "";
    }
    // Lets one test provoke several errors. Besides the report it drops the quitting flag and any
    // pending room change, which would otherwise carry over into the next step.
    static void ClearErrors() {
        g_ErrorOccurred = false;
        g_ErrorQuitting = false;
        g_pErrorLast = ScriptString_Unref(g_pErrorLast);
        g_RoomChangeCode = kRoomChangeNone;
    }

    CRoom room_;
    std::vector<CInstance*> spawned_;
    int32_t nextId_ = 100001;
    int32_t blocks_ = 0;
    bool headless_ = false;
};
