// Calls of built-ins and scripts, returns, with-statements and branches.

#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Services.h"
#include "InterpreterFixture.h"
#include "Linux/ProcessMessagesM.h"

namespace {

using CallTest = InterpreterTest;

// A built-in registered with three arguments: its argument count and the kinds of the three it reads.
void Probe3(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    std::string text = std::to_string(argc) + ":";
    // It reads three arguments whatever argc says, relying on the caller to supply every
    // registered slot.
    for (int32_t i = 0; i < 3; ++i) text += (i > 0 ? "," : "") + Describe(args[i]);
    ScriptValue_SetString(result, text.c_str());
}

// Extension function 0 of a package: its argument count and first argument; no other id exists.
bool ExtensionProbe(int32_t id, int32_t argc, ScriptValue* args, ScriptValue* result) {
    // Returning false is how the extension side says that it has no such function; the interpreter
    // turns that into its own error text.
    if (id != 0) return false;
    // With no arguments args[0] is not touched, because an extension gets only what was pushed.
    ScriptValue_SetString(result, (std::to_string(argc) + ":" + (argc > 0 ? Describe(args[0]) : "")).c_str());
    return true;
}

TEST_F(CallTest, BuiltInsGetTheirRegisteredArgumentsAndLeaveOneResult) {
    Code_Function_Add("probe3", Probe3, 3, false);
    // The hook is a global, so it has to be cleared again at the end of the test or later tests
    // would still reach this probe.
    g_RunnerServices.extensionCallFunction = ExtensionProbe;
    // Arguments must be .v items, so a number is first popped into local a, which makes the int32
    // 7 a real 7, and then pushed back from there. They are pushed last to first, leaving the
    // first on top. Errors name the code by its row, counted from 0, so inserting a row changes
    // the case number in the texts after it. The offset is that of the failing instruction: push.e
    // takes 4 bytes, which puts the call at 0x00000004.
    RunTable({
        {"one of three arguments: the rest read undefined",
         Leaves("push.e 7\npop.v.i $a$\npush.l.v $a$\ncall.i probe3 argc=1", ".v"),
         "string 1:real 7,undefined,undefined"},
        {"the first argument is on top",
         Leaves("push.s \"c\"\npop.v.s $a$\npush.l.v $a$\npush.s \"b\"\npop.v.s $a$\npush.l.v $a$\n"
                "push.s \"a\"\npop.v.s $a$\npush.l.v $a$\ncall.i probe3 argc=3",
                ".v"),
         "string 3:string a,string b,string c"},
        {"no argument takes a new slot", Leaves("push.e 9\ncall.i probe3 argc=0\npopz.v", ".i"), "int32 9"},
        {"an argument that is no value", "push.e 1\ncall.i probe3 argc=1",
         "DoCall :: stack holds int32 where value was declared, in case_3 at 0x00000004"},
        {"a built-in id past the table", "call.i 99999 argc=0",
         "DoCall :: function id 99999 names no built-in function, in case_4 at 0x00000000"},
        {"id 500000 is extension function 0, given only the pushed arguments",
         Leaves("push.e 5\npop.v.i $a$\npush.l.v $a$\ncall.i 500000 argc=1", ".v"), "string 1:real 5"},
        {"an extension id no package holds", "call.i 500001 argc=0",
         "DoCall :: function id 500001 names no extension function, in case_6 at 0x00000000"},
        {"a function id below every range", "call.i -3 argc=0",
         "DoCall :: function id -3 names no function, in case_7 at 0x00000000"},
    });
    g_RunnerServices.extensionCallFunction = nullptr;
}

// The scripts are assembled along with the rows, and the Manifest passed to RunTable gives their
// order. That order matters, since script_execute picks a script by number and 0 has to remain
// Minus. NoReturn runs off its end on purpose, and Exits leaves a string on the stack for exit to
// drop.
const char* const kScripts = R"(
.builtin argument0
.builtin argument1
.entry pfl_Script_Minus args=2
    push.v $argument0$
    push.v $argument1$
    sub.v.v
    ret.v
.entry pfl_Script_Undefined
    ret.e
.entry pfl_Script_Seven
    push.e 7
    ret.i
.entry pfl_Script_NoReturn
    push.e 1
    popz.i
.entry pfl_Script_Exits
    push.s "left behind"
    exit.i
.entry pfl_Script_Second args=2
    push.v $argument1$
    ret.v
)";

TEST_F(CallTest, ScriptsReturnWholeValues) {
    // The 10 is pushed last and so becomes argument0, with 4 as argument1: Minus gives 10 - 4 = 6,
    // and Second gives 4.
    const std::string minus = "push.e 4\npop.v.i $a$\npush.l.v $a$\npush.e 10\npop.v.i $a$\npush.l.v $a$\n";
    // The missing script is number 9, beyond the six in the manifest. In the alignment row an
    // extra push.e puts 4 bytes below the 16-byte values, and the arguments must still read as 10
    // and 4.
    RunTable(
        {
            {"ret.v: the first argument is argument0", Leaves(minus + "call.i Minus argc=2", ".v"), "real 6"},
            {"ret type 15 returns undefined", Leaves("call.i Undefined argc=0", ".v"), "undefined"},
            {"ret type 2 returns an int32 value", Leaves("call.i Seven argc=0", ".v"), "int32 7"},
            {"the end of a script's code returns 0", Leaves("call.i NoReturn argc=0", ".v"), "real 0"},
            {"exit returns 0 and drops what the script left", Leaves("call.i Exits argc=0", ".v"), "real 0"},
            {"script_execute names the script by its first argument",
             Leaves(minus + "push.e 0\npop.v.i $a$\npush.l.v $a$\ncall.i script_execute argc=3", ".v"), "real 6"},
            {"script_execute of a missing script", "push.e 9\npop.v.i $a$\npush.l.v $a$\ncall.i script_execute argc=1",
             "call to non-existent script"},
            {"a script argument that is no value", "push.e 1\ncall.i Minus argc=1",
             "DoCall :: stack holds int32 where value was declared, in case_7 at 0x00000004"},
            {"argument1 of two reals", Leaves(minus + "call.i Second argc=2", ".v"), "real 4"},
            {"argument1 of a text", Leaves("push.s \"t\"\npop.v.s $a$\npush.l.v $a$\npush.l.v $a$\ncall.i Second argc=2",
                                           ".v"),
             "string t"},
            {"argument1 of a script given one is undefined", Leaves("push.l.v $a$\ncall.i Second argc=1", ".v"),
             "undefined", ScriptValue_Real(3)},
            {"arguments 4 bytes off the alignment move into line",
             Leaves("push.e 1\n" + minus + "call.i Minus argc=2", ".v"), "real 6"},
        },
        kScripts, Manifest({"Minus", "Undefined", "Seven", "NoReturn", "Exits", "Second"}));
}

// Returns the running frame's stack size.
void StackSize(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The -1 for a missing frame cannot be confused with a real size.
    ScriptValue_SetReal(result, g_pVMCurrentFrame != nullptr ? g_pVMCurrentFrame->stackSize : -1);
}

TEST_F(CallTest, NestedCallsGrowTheStackAndFindTheirArgumentsAfterwards) {
    Code_Function_Add("stack_size", StackSize, 0, false);
    // Sum(n) = n + Sum(n - 1), reading argument0 after the nested call returned;
    // Depth(n) gives the stack size at the bottom of n calls.
    const char* scripts = R"(
.builtin argument0
.entry pfl_Script_Sum args=1
    push.v $argument0$
    push.e 0
    set.i.v kind=3
    bf deeper
    push.e 0
    ret.i
deeper:
    push.v $argument0$
    push.e 1
    sub.i.v
    call.i Sum argc=1
    push.v $argument0$
    add.v.v
    ret.v
.entry pfl_Script_Depth args=1
    push.v $argument0$
    push.e 0
    set.i.v kind=3
    bf deeper
    call.i stack_size argc=0
    ret.v
deeper:
    push.v $argument0$
    push.e 1
    sub.i.v
    call.i Depth argc=1
    ret.v
)";
    // The sum is 300 * 301 / 2 = 45150. The size of 49152 is three times 16384, so the stack was
    // enlarged twice on the way down; a change to the bytes used per call can alter this number.
    RunTable(
        {
            {"the stack starts at 16384 bytes", Leaves("call.i stack_size argc=0", ".v"), "real 16384"},
            {"sum of 1 to 300", Leaves("push.i 300\npop.v.i $a$\npush.l.v $a$\ncall.i Sum argc=1", ".v"),
             "real 45150"},
            {"300 calls deep the block grew by steps of 16384",
             Leaves("push.i 300\npop.v.i $a$\npush.l.v $a$\ncall.i Depth argc=1", ".v"), "real 49152"},
        },
        scripts, Manifest({"Sum", "Depth"}));
}

// Targets that match nothing must jump from pushenv straight past the body, and every way out of
// the loop has to deal with the record that pushenv left on the stack.
TEST_F(CallTest, WithStatementsRestoreSelfAndOtherAndKeepTheStackWhole) {
    // Each body adds 1 to local a (0 at the start).
    const auto with = [](const char* target, const char* body) {
        // The final push.l.v reads local a once popenv has finished, so the result is the number
        // of times the body ran. It also needs the stack below to be in order again.
        return Leaves(std::string("push.e 0\npop.v.i $a$\npush.i ") + target + "\npushenv end\nbody:\n" + body +
                          "\nend:\npopenv body\npush.l.v $a$",
                      ".v");
    };
    const char* count = "push.l.v $a$\npush.e 1\nadd.i.v\npop.v.v $a$";
    // To leave a body early, popenv drop removes the record before the branch to out; the 5 pushed
    // afterwards is then the item that is left. A popenv that finds an ordinary int32 in place of
    // a record reports its type. Code that exits inside the body simply ends with undefined,
    // without an error.
    RunTable({
        {"with (self) runs once", with("-1", count), "real 1"},
        {"with (other) runs once", with("-2", count), "real 1"},
        {"with (noone) runs no time", with("-4", count), "real 0"},
        {"with (an object that does not exist) runs no time", with("77", count), "real 0"},
        {"with (an instance that does not exist) runs no time", with("100999", count), "real 0"},
        {"leaving the body early", Leaves("push.e -1\npushenv end\nbody:\npopenv drop\nb out\nend:\npopenv body\nout:\n"
                                          "push.e 5",
                                          ".i"),
         "int32 5"},
        {"popenv without its record", "push.e 3\npopenv 0",
         "DoPopEnv :: stack holds int32 where a with-statement record was declared, in case_6 at 0x00000004"},
        {"a with-record left when the code ends", Leaves("push.e -1\npushenv end\nbody:\nexit.i\nend:\npopenv body", ".i"),
         "undefined"},
    });
}

// Built-ins are registered as plain functions and cannot capture anything, so the count lives at
// file level and is set to zero by the test that uses it.
int s_ticks = 0;
void Tick(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) { ++s_ticks; }

TEST_F(CallTest, WithGlobalOrLocalIsRefusedAndItsBodyNeverRuns) {
    Code_Function_Add("tick", Tick, 0, false);
    s_ticks = 0;
    // The body calls tick, so even one pass through it would show in the counter. The string
    // pushed first is still on the stack when the error stops the run.
    const auto with = [](const char* target) {
        return std::string("push.s \"kept\"\npush.e ") + target +
               "\npushenv end\nbody:\ncall.i tick argc=0\npopz.v\nend:\npopenv body\npush.e 1";
    };
    RunTable({
        {"with (global)", with("-5"), "Cannot use global in with statement"},
        {"with (local)", with("-7"), "Cannot use local in with statement"},
    });
    // The error text alone would not show whether the body had run before the refusal.
    EXPECT_EQ(s_ticks, 0);
}

TEST_F(CallTest, BranchesTestAndCountTheirItems) {
    // The path that should not be taken ends in exit.i with a different number, so a wrong
    // decision changes the result instead of going unnoticed. In the last row push.d fills 12
    // bytes, which puts bt at 0x0000000c.
    RunTable({
        {"bt on 2 branches", Leaves("push.e 2\nbt yes\npush.e 0\nexit.i\nyes:\npush.e 1", ".i"), "int32 1"},
        {"bf on 0 branches", Leaves("push.e 0\nbf yes\npush.e 0\nexit.i\nyes:\npush.e 1", ".i"), "int32 1"},
        {"bt on 0 goes on", Leaves("push.e 0\nbt yes\npush.e 5\nexit.i\nyes:\npush.e 1", ".i"), "int32 5"},
        {"bt pops a bool or an int32 only", "push.d 1\nbt 0",
         "DoBranch :: stack holds double where bool was declared, in case_3 at 0x0000000c"},
    });
}

int s_pumps = 0;
void CountPump() { ++s_pumps; }

TEST_F(CallTest, LongLoopsPumpTheMessagesEvery4096Branches) {
    // The handler is global and is removed before the check, so that a failed expectation cannot
    // leave it installed.
    ProcessMessages_SetHandler(CountPump);
    s_pumps = 0;
    // Exactly 8192 branches: "bt" runs once per round, taken or not.
    RunTable({{"8192 rounds", Leaves("push.e 0\npop.v.i $a$\nloop:\npush.l.v $a$\npush.e 1\nadd.i.v\npop.v.v $a$\n"
                                     "push.l.v $a$\npush.i 8192\nset.i.v kind=1\nbt loop\npush.l.v $a$",
                                     ".v"),
               "real 8192"}});
    ProcessMessages_SetHandler(nullptr);
    // 8192 branches are two full periods of 4096.
    EXPECT_EQ(s_pumps, 2);
}

// n rounds of a script call and a "bt": 2n steps, n branches.
std::string CallingLoop(int n) {
    // Each round calls Back and discards its result with popz.v, then adds 1 to local a and
    // branches back until a reaches n. The result is therefore n, which shows that no round was
    // lost.
    return Leaves("push.e 0\npop.v.i $a$\nloop:\ncall.i Back argc=0\npopz.v\npush.l.v $a$\npush.e 1\nadd.i.v\n"
                  "pop.v.v $a$\npush.l.v $a$\npush.i " + std::to_string(n) + "\nset.i.v kind=1\nbt loop\npush.l.v $a$",
                  ".v");
}
constexpr const char* kBack = ".entry pfl_Script_Back\n    push.e 1\n    conv.i.v\n    ret.v\n";

TEST_F(CallTest, CallsSpendStepsButOnlyBranchesBringThePumpNearer) {
    ProcessMessages_SetHandler(CountPump);
    s_pumps = 0;
    RunTable({{"8192 rounds", CallingLoop(8192), "real 8192"}}, kBack, Manifest({"Back"}));
    ProcessMessages_SetHandler(nullptr);
    // The run takes 16384 steps, half of them calls. If calls counted towards the pump as well,
    // there would be 4 pumps here instead of 2.
    EXPECT_EQ(s_pumps, 2);
    // Limits below and above the branches' share of one pump's steps.
    g_VMStepLimit = 1000;
    // 500 rounds cost exactly 1000 steps and are allowed, while 501 need 1002. Both rows run under
    // one RunTable, so the second must not inherit the steps spent by the first.
    RunTable({{"500 rounds fit", CallingLoop(500), "real 500"},
              {"501 do not", CallingLoop(501),
               "Execution stopped: case_1 took more than 1000 branches and calls in one run"}},
             kBack, Manifest({"Back"}));
    // 5000 rounds contain more than 4096 branches, so a pump falls within the run. The steps spent
    // before it still have to count: 5000 rounds make exactly 10000 steps, and 5001 make 10002.
    g_VMStepLimit = 10000;
    RunTable({{"5000 rounds fit", CallingLoop(5000), "real 5000"},
              {"5001 do not", CallingLoop(5001),
               "Execution stopped: case_1 took more than 10000 branches and calls in one run"}},
             kBack, Manifest({"Back"}));
}

TEST_F(CallTest, AStepLimitIsTakenAfreshByEachOutermostRun) {
    // This loop makes no calls, so n rounds cost n steps: 3000 is well over the limit of 1000 set
    // further down.
    const auto loop = [](int n) {
        return Leaves("push.e 0\npop.v.i $a$\nloop:\npush.l.v $a$\npush.e 1\nadd.i.v\npop.v.v $a$\n"
                      "push.l.v $a$\npush.i " + std::to_string(n) + "\nset.i.v kind=1\nbt loop\npush.l.v $a$",
                      ".v");
    };
    g_VMStepLimit = 0;  // none
    RunTable({{"3000 rounds without a limit", loop(3000), "real 3000"}});
    // The limit changes between two runs of the same loop. The second run must stop, which fails
    // if the earlier setting of 0 is still in force.
    g_VMStepLimit = 1000;
    RunTable({{"the same rounds with one", loop(3000),
               "Execution stopped: case_0 took more than 1000 branches and calls in one run"}});
}

TEST_F(CallTest, ARunThatLoopsForEverEndsAtItsStepLimit) {
    g_VMStepLimit = 1000;
    // The text names the code that was running when the limit was reached: the script itself in
    // the recursion, but case_2 once Back has returned to its caller. Each level of Again holds a
    // string on the stack, and 1000 calls have to be used up before the stack runs out, otherwise
    // a different error would come first.
    RunTable({
        {"a loop", "loop:\nb loop", "Execution stopped: case_0 took more than 1000 branches and calls in one run"},
        {"a recursion within the stack", "call.i Again argc=0",
         "Execution stopped: pfl_Script_Again took more than 1000 branches and calls in one run"},
        {"a loop after a call has returned", "call.i Back argc=0\npopz.v\nloop:\nb loop",
         "Execution stopped: case_2 took more than 1000 branches and calls in one run"},
    },
             ".entry pfl_Script_Again\n    push.s \"held\"\n    call.i Again argc=0\n"
             ".entry pfl_Script_Back\n    push.e 1\n    conv.i.v\n    ret.v\n",
             Manifest({"Again", "Back"}));
}

}  // namespace
