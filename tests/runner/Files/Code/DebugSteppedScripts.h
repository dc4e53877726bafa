#pragma once
// Two scripts with source lines for the debugger's stepping tests: Outer
// calls Inner on its line 1 and returns 3; Inner returns 7 from its line 2.
// SteppedScriptsTest loads them with their line tables.

#include <cstring>
#include <string>

#include "Files/Code/VM_Dump.h"
#include "Files/Option/DebugData.h"
#include "Files/Script/Script_Main.h"
#include "InterpreterFixture.h"

inline constexpr const char* kSteppedScripts = R"(
.entry pfl_Script_Inner
.source var t = 1;
.source return 7;
.line 1
    push.e 1
    popz.i
.line 2
    push.e 7
    ret.i
.entry pfl_Script_Outer
.source a = Inner();
.source b = 2;
.source return 3;
.line 1
    call.i Inner argc=0
    popz.v
.line 2
    push.e 2
    popz.i
.line 3
    push.e 3
    ret.i
)";

// The source line the frame stands on.
inline int32_t SteppedFrameLine(const VMFrame* f) {
    return VM_GetSourceLine(VM_FindLineEntry(f->lineTable, f->currentOffset), f->source, nullptr);
}

class SteppedScriptsTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        WriterOutput out;
        std::string error;
        ASSERT_TRUE(BuildBytecodeGame(Manifest({"Inner", "Outer"}), kSteppedScripts, &out, &error)) << error;
        ASSERT_TRUE(Load(out.container)) << trace.text;
        ASSERT_FALSE(out.debugFile.empty());
        auto* debug = static_cast<uint8_t*>(MemoryManager_Alloc(out.debugFile.size(), "test", __LINE__, false));
        std::memcpy(debug, out.debugFile.data(), out.debugFile.size());
        DebugData_Load(debug, static_cast<uint32_t>(out.debugFile.size()));
        ASSERT_TRUE(Script_Prepare());
    }
    void TearDown() override {
        InterpreterTest::TearDown();
        DebugData_Free();
    }
};
