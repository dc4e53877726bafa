// Runs as a whole: results, the variables of self and the globals, growth
// before every write, the limits of the value stack and of nested runs, and
// what the error reporter learns of the running frame.

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Services.h"
#include "InterpreterFixture.h"

namespace {

using ExecTest = InterpreterTest;

TEST_F(ExecTest, TheTopItemIsTheRunsResult) {
    RunTable({
        {"an int32 item", "push.e 3", "int32 3"},
        {"a double item", "push.d 2.5", "real 2.5"},
        {"a string item", "push.s \"s\"", "string s"},
        {"ret at depth 0 keeps its item", "push.e 1\npush.e 2\nret.i\npush.e 5", "int32 2"},
        {"an empty stack leaves the result as it was", "push.e 1\npopz.i", "undefined"},
    });
}

TEST_F(ExecTest, InstanceAndGlobalVariables) {
    LoadProgram(R"(
.global score 0
.instance hp 0
.builtin x
.entry reads_x
    push.b.v $x$
.entry sets_hp
    push.e 40
    pop.v.i $hp$
    push.v $hp$
.entry unset_global
    push.g.v $score$
.entry global_round_trip
    push.e 12
    pop.v.i $score$
    push.g.v $score$
.entry unset_instance
    push.v $hp$
.entry reads_hp_of_other_target
    push.e -1
    push.v $hp$ stack
)");
    CInstance* self = new CInstance(5.0f, 0.0f, 100001, -1, false);  // with the loaded game's instance slots
    EXPECT_EQ(Run("reads_x", {}, {}, self).result, "real 5") << "push.b reads an instance variable of self";
    EXPECT_EQ(Run("reads_x").error,
              "DoPushBuiltin :: x is an instance variable and no instance runs reads_x");
    EXPECT_EQ(Run("unset_instance", {}, {}, self).error,
              "Variable <unknown_object>.hp(100000, -2147483648) not set before reading it.");
    EXPECT_EQ(Run("sets_hp", {}, {}, self).result, "real 40");
    EXPECT_EQ(Run("reads_hp_of_other_target", {}, {}, self).result, "real 40") << "the target from the stack";
    EXPECT_EQ(Run("unset_global").error, "global variable score(100000, -2147483648) not set before reading it.");
    EXPECT_EQ(Run("global_round_trip").result, "real 12");
    delete self;
}

TEST_F(ExecTest, SlotsOutsideTheirObjectAreRefused) {
    // VARI declares two locals; a script's locals object has only the one it needs.
    RunTable({
        {"a local past the callee's slots", "call.i Narrow argc=0",
         "DoPushLocal :: variable slot 1 lies outside the 1 slots of the locals, in pfl_Script_Narrow at "
         "0x00000000"},
        {"a store past the callee's slots", "call.i NarrowStore argc=0",
         "Pop :: variable slot 1 lies outside the 1 slots of the locals, in pfl_Script_NarrowStore at 0x00000004"},
    },
             ".entry pfl_Script_Narrow locals=1\n.local x 0\n.local y 1\n    push.l.v $y$\n"
             ".entry pfl_Script_NarrowStore locals=1\n.local x 0\n.local y 1\n    push.e 1\n    pop.v.i $y$\n",
             Manifest({"Narrow", "NarrowStore"}));
}

TEST_F(ExecTest, EveryPushMakesRoomBeforeItWrites) {
    // Pushes that come close to the block's start: 900 values (14400 bytes of
    // the first 16384), then a dup of 256 more; and 5000 short pushes. The
    // block must grow before each writes.
    const std::string fill =
        "push.e 0\npop.v.i $a$\nloop:\npush.l.v $b$\npush.l.v $a$\npush.e 1\nadd.i.v\npop.v.v $a$\n"
        "push.l.v $a$\npush.i 900\nset.i.v kind=1\nbt loop\n";
    const std::string shorts = "push.e 0\npop.v.i $a$\nagain:\npush.i.e 7\npush.l.v $a$\npush.e 1\nadd.i.v\npop.v.v $a$\n"
                               "push.l.v $a$\npush.i 5000\nset.i.v kind=1\nbt again\n";
    RunTable({
        {"dup of 256 values", Leaves(fill + "dup.v 255\n", ".v"), "string held", {}, Text("held")},
        {"short pushes", Leaves(shorts, ".i"), "int32 7"},
    });
}

TEST_F(ExecTest, EndlessRecursionEndsWithTheStackOverflowBox) {
    ScopedConsoleLines output(&OutputConsole);
    RunTable({{"recursion", "push.s \"x\"\npop.v.s $a$\npush.l.v $a$\ncall.i Deep argc=1\npush.e 1", "undefined"}},
             ".entry pfl_Script_Deep args=1 locals=1\n.local l 0\n    push.s \"deep\"\n    pop.v.s $l$\n"
             "    push.l.v $l$\n    call.i Deep argc=1\n    ret.v\n",
             Manifest({"Deep"}));
    EXPECT_EQ(output.Count("Stack overflow...: pfl_Script_Deep"), 1) << output.text;
    EXPECT_FALSE(errors_->Reported()) << "the overflow is no error report";
}

// Runs the entry it names again, from inside a built-in: runs within runs.
CCode* s_nestedCode = nullptr;
int s_deepest = 0;
void RunAgain(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {
    int depth = 0;
    for (VMFrame* f = g_pVMCurrentFrame; f != nullptr; f = f->previous) {
        ++depth;
        if (f->previous != nullptr) {
            EXPECT_EQ(f->previous->next, f) << "frames chain both ways";
        }
    }
    s_deepest = depth > s_deepest ? depth : s_deepest;
    VM_ExecuteCode_Run(s_nestedCode, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
}

TEST_F(ExecTest, RunsInsideRunsStopAtTheNestingLimit) {
    Code_Function_Add("run_again", RunAgain, 0, false);
    LoadProgram(".entry nest\n    call.i run_again argc=0\n    popz.v\n");
    CCode code(EntryIndex("nest"), 0);
    s_nestedCode = &code;
    s_deepest = 0;
    ScopedConsoleLines output(&OutputConsole);
    VM_ExecuteCode_Run(&code, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_EQ(s_deepest, kVMNestingLimit);
    EXPECT_EQ(output.Count("Stack overflow...: nest"), 1) << output.text;
    EXPECT_EQ(g_pVMCurrentFrame, nullptr);
    EXPECT_EQ(VM_StringHandlesInUse(), 0);
}

// The running frame's stack size and how many bytes and tags below its
// base record are not zero: a run asks first thing, before it pushes anything.
std::string StackDirt(const VMFrame* f) {
    int32_t dirt = 0;
    const uint8_t* const base = f->stackTop;
    for (const uint8_t* p = f->stackBlock; p < base; ++p) dirt += *p != 0 ? 1 : 0;
    for (const uint8_t* p = f->stackBlock; p < base; p += 4) dirt += VM_Tag(f, p) != kVMTagNone ? 1 : 0;
    return std::to_string(f->stackSize) + " bytes, " + std::to_string(dirt) + " not zero";
}
void StackDirtBuiltin(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ScriptValue_SetString(result, StackDirt(g_pVMCurrentFrame).c_str());
}

// Runs the entry "nested" inside the run, and keeps what it returned.
CCode* s_nested = nullptr;
std::string s_nestedResult;
void RunNested(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ScriptValue result = ScriptValue_Undefined();
    VM_ExecuteCode_Run(s_nested, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
    s_nestedResult = Describe(result);
    ScriptValue_Free(&result);
}

TEST_F(ExecTest, EveryRunStartsOnAZeroedStackOfTheFirstSize) {
    Code_Function_Add("stack_dirt", StackDirtBuiltin, 0, false);
    Code_Function_Add("run_nested", RunNested, 0, false);
    // Down(n): n calls deep, a text and a real below each call; at the bottom
    // the code named by the last argument runs: 0 nothing, 1 a nested run,
    // 2 a division by zero (the run fails with everything on its stack).
    LoadProgram(R"(
.builtin argument0
.builtin argument1
.entry pfl_Script_Down args=2
    push.v $argument0$
    push.e 0
    set.i.v kind=3
    bt bottom
    push.s "left"
    push.d 2.5
    push.v $argument1$
    push.v $argument0$
    push.e 1
    sub.i.v
    call.i Down argc=2
    ret.v
bottom:
    push.v $argument1$
    push.e 1
    set.i.v kind=3
    bf fail
    call.i run_nested argc=0
    ret.v
fail:
    push.v $argument1$
    push.e 2
    set.i.v kind=3
    bf done
    push.e 1
    push.e 0
    div.i.i
done:
    push.e 0
    ret.i
.entry check
    call.i stack_dirt argc=0
.entry deep
    push.e 0
    conv.i.v
    push.e 40
    conv.i.v
    call.i Down argc=2
.entry grown
    push.e 0
    conv.i.v
    push.i 300
    conv.i.v
    call.i Down argc=2
.entry nests
    push.e 1
    conv.i.v
    push.e 20
    conv.i.v
    call.i Down argc=2
.entry nested
    call.i stack_dirt argc=0
    push.e 0
    conv.i.v
    push.e 40
    conv.i.v
    call.i Down argc=2
    popz.v
.entry fails
    push.e 2
    conv.i.v
    push.e 40
    conv.i.v
    call.i Down argc=2
)",
                Manifest({"Down"}));
    CCode nested(EntryIndex("nested"), 0);
    s_nested = &nested;
    s_nestedResult.clear();
    const std::string clean = "string 16384 bytes, 0 not zero";
    EXPECT_EQ(Run("check").result, clean) << "the first run";
    EXPECT_EQ(Run("deep").error, "");
    EXPECT_EQ(Run("check").result, clean) << "after a run 40 calls deep";
    EXPECT_EQ(Run("grown").error, "");
    EXPECT_EQ(Run("check").result, clean) << "after a run whose stack grew";
    EXPECT_EQ(Run("nests").error, "");
    EXPECT_EQ(s_nestedResult, clean) << "a run inside a run 20 calls deep";
    EXPECT_EQ(Run("check").result, clean) << "after a run inside a run";
    EXPECT_EQ(Run("fails").error, "DoDiv :: Divide by zero");
    EXPECT_EQ(Run("check").result, clean) << "after a run that failed 40 calls deep";
}

TEST_F(ExecTest, TheReportNamesTheRunningCode) {
    LoadProgram(R"(
.entry pfl_Object_objPlayer_Step_0
    push.e 1
    popz.i
    push.e 7
    push.e 0
    div.i.i
)");
    const std::string report = Run("pfl_Object_objPlayer_Step_0").report;
    // Without the debug file the report names the code only (the runner's test reads the line).
    EXPECT_NE(report.find("DoDiv :: Divide by zero\nat pfl_Object_objPlayer_Step_0\n"), std::string::npos) << report;
    EXPECT_EQ(g_pVMCurrentFrame, nullptr);
    ErrorFramePosition position{};
    EXPECT_FALSE(VM_GetRunningFramePosition(&position)) << "no frame runs after the run";
}

}  // namespace
