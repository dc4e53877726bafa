// Script exceptions in bytecode: where a try record resumes, unwinding of
// script calls down to the one holding the try record, finally blocks, and
// the report of a throw that nothing catches.

#include "JSInterpreterFixture.h"

namespace {

using ExceptionTest = JSInterpreterTest;

// A try record whose catch and finally offsets are the first two lines of
// an entry, the throw after it: the offsets below count the bytes of each.
//   [0] push.i finally  [8] conv  [12] push.i catch  [20] conv  [24] call try_hook  [32] popz
std::string TryHook(int catchOffset, int finallyOffset) {
    return JSInt(finallyOffset) + JSInt(catchOffset) + "call.i @@try_hook@@ argc=2\npopz.v\n";
}

const char* const kThrower = R"(
.entry pfl_Script_thrower
    push.s "from the script"
    conv.s.v
    call.i @@throw@@ argc=1
    popz.v
    push.s "after the throw"
    conv.s.v
    ret.v
)";

TEST_F(ExceptionTest, ATryRecordResumesAtItsCatchElseItsFinally) {
    // [36] the throw (24 bytes), [60] the code that must not run (12 bytes), [72] the catch
    const std::string throwOnly = JSText("boom") + "call.i @@throw@@ argc=1\npopz.v\n" + JSText("missed");
    const std::string throwBoom = throwOnly + "ret.v\n";
    const std::vector<ValueCase> cases = {
        {"a catch offset", TryHook(72, 20) + throwBoom, "string boom"},
        {"no catch: the finally offset", TryHook(-1, 72) + throwBoom, "string boom"},
        {"a throw in a called script unwinds its call",
         TryHook(56, -1) + "call.i thrower argc=0\n" + JSText("missed") + "ret.v\n", "string from the script"},
        {"no try record: the report names the thrown text", JSText("oops") + "call.i @@throw@@ argc=1\n",
         "Unable to find a handler for exception oops"},
        {"a caught exception is not thrown again by finally",
         TryHook(72, -1) + throwOnly + "popz.v\ncall.i @@try_unhook@@ argc=0\npopz.v\n"
         "call.i @@finish_catch@@ argc=0\npopz.v\ncall.i @@finish_finally@@ argc=0\n",
         "real 0"},
        {"a catch offset outside the code ends the run", TryHook(4000, -1) + throwBoom,
         "try offset 4000 lies outside the 76 bytes of case_5"},
        {"an exception still active is thrown again by finally",
         TryHook(72, -1) + throwOnly + "popz.v\ncall.i @@try_unhook@@ argc=0\npopz.v\n"
         "call.i @@finish_finally@@ argc=0\n",
         "Unable to find a handler for exception boom"},
    };
    RunTableJS(cases, kThrower, {"thrower"});
}

TEST_F(ExceptionTest, ScriptErrorsOfInstructionsAreCatchable) {
    // Each catch reads the message of the Error object: a member read of
    // undefined ([36] undefined, 20 bytes, [56] the read, 8) and a callv of
    // a number ([36] two values, 24 bytes, [60] callv, 4).
    const std::string read = JSUndefined() + "push.v $x$ target=-9\n";
    const std::vector<ValueCase> cases = {
        {"calling a value that is no function",
         TryHook(64, -1) + JSInt(1) + JSInt(2) + "call.v argc=0\npush.v $message$ target=-9\n",
         "string Invalid callv target #2"},
        {"reading a member of undefined", TryHook(64, -1) + read + "push.v $message$ target=-9\n",
         "string Variable <unknown_object>.x(100002, -2147483648) cannot be resolved."},
    };
    RunTableJS(cases, ".instance x 2\n.instance message 3\n", {});
}

}  // namespace
