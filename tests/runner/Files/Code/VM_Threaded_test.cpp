// The prepared form the interpreter runs: sequences it runs as one op give
// the results, errors and step counts of their instructions run one by one,
// whatever the locals and the stack hold.

#include <cmath>
#include <string>
#include <vector>

#include "InterpreterFixture.h"

namespace {

using ThreadedTest = InterpreterTest;

// b[a] = 7.5, then b[a] read back: the index from the local a each time.
const char* const kElementRoundTrip =
    "push.d 7.5\nconv.d.v\npush.l.v $a$\nconv.v.i\npop.v.v $b$ index\npush.l.v $a$\nconv.v.i\npush.v $b$ index";

// A row holds a name, the code, the expected result or error text, and the values that local a and
// then local b start with. The numbers can be followed by hand: 2000010 mod 1000003 leaves 4,
// since twice 1000003 is 2000006, and 3 * 4 + 2 gives 14 for a real 3 and an int32 3 alike. The
// compare with kind=1 holds for 0 against 1 and the one with kind=6 for 2 against 1, so both of
// those rows end on their push.e 1.
TEST_F(ThreadedTest, FusedSequencesFallBackToTheirInstructions) {
    // In the last row a is 100 and b is 5. The jump skips the load of a, so 5 + 1 = 6 is stored
    // and read back; a result of 101 would mean that the increment had loaded a by itself.
    RunTable({
        {"two reals added into a local", "push.l.v $a$\npush.l.v $b$\nadd.v.v\npop.v.v $a$\npush.l.v $a$", "real 5",
         ScriptValue_Real(2), ScriptValue_Real(3)},
        {"two texts joined into a local", "push.l.v $a$\npush.l.v $b$\nadd.v.v\npop.v.v $a$\npush.l.v $a$",
         "string xy", Text("x"), Text("y")},
        {"an int32 local and a double constant", "push.l.v $a$\npush.d 0.5\nadd.d.v\npop.v.v $b$\npush.l.v $b$",
         "real 7.5", KindValue(VALUE_INT32, 7)},
        {"a result stored over a text", "push.l.v $a$\npush.e 1\nadd.i.v\npop.v.v $b$\npush.l.v $b$", "real 3",
         ScriptValue_Real(2), Text("held")},
        {"a constant taken from a real on the stack", "push.l.v $a$\npush.i 1000003\nmod.i.v", "real 4",
         ScriptValue_Real(2000010)},
        {"a constant added to a text on the stack", "push.l.v $a$\npush.e 1\nadd.i.v\npush.e 1\nadd.i.v",
         "DoAdd :: Execution Error", Text("x")},
        {"mod by zero reports at the mod", "push.l.v $a$\npush.e 0\nmod.i.v", "DoMod :: Divide by zero",
         ScriptValue_Real(5)},
        {"two values into a local", "push.l.v $a$\npush.l.v $b$\nmul.v.v\npush.e 2\nadd.i.v\npop.v.v $a$\npush.l.v $a$",
         "real 14", ScriptValue_Real(3), ScriptValue_Real(4)},
        {"two values, one an int32, onto the stack", "push.l.v $a$\npush.l.v $b$\nmul.v.v\npush.e 2\nadd.i.v",
         "real 14", KindValue(VALUE_INT32, 3), ScriptValue_Real(4)},
        {"two texts joined onto the stack", "push.l.v $a$\npush.l.v $b$\nadd.v.v\npush.l.v $a$\nadd.v.v",
         "string xyx", Text("x"), Text("y")},
        {"a compare and branch on an int32 local", "push.l.v $a$\npush.e 1\nset.i.v kind=1\nbt yes\npush.e 0\nret.i\n"
         "yes:\npush.e 1", "int32 1", KindValue(VALUE_INT32, 0)},
        {"a compare and branch on two reals", "push.l.v $a$\npush.l.v $b$\nset.v.v kind=6\nbf no\npush.e 1\nret.i\n"
         "no:\npush.e 0", "int32 1", ScriptValue_Real(2), ScriptValue_Real(1)},
        {"an element written and read at a real index", kElementRoundTrip, "real 7.5", ScriptValue_Real(2)},
        {"an element written and read at an int32 index", kElementRoundTrip, "real 7.5", KindValue(VALUE_INT32, 2)},
        // The branch lands on the constant of a fused increment: it must add to what the stack holds.
        {"a branch into the middle of a sequence", "push.l.v $b$\nb middle\npush.l.v $a$\nmiddle:\npush.e 1\n"
         "add.i.v\npop.v.v $a$\npush.l.v $a$", "real 6", ScriptValue_Real(100), ScriptValue_Real(5)},
    });
}

// b = [1, 2, 4.5] by index items (b's own array), then the sequence.
std::string OnAnArray(const std::string& code) {
    std::string fill;
    // An element packs the index digit, a space and the value, so element[0] is the index and
    // element + 2 the text of the number. Index 2 is written first, so the writes to 1 and 0 land
    // below a length already reached. An index of two digits would not fit this packing.
    for (const char* element : {"2 4.5", "1 2", "0 1"})
        fill += std::string("push.d ") + (element + 2) + "\nconv.d.v\npush.e " + element[0] + "\npop.v.v $b$ index\n";
    return fill + code;
}
// b[a + 1] read, and 3.5 written to b[a + 1] and read back by an index item.
const char* const kReadNext = "push.l.v $a$\npush.e 1\nadd.i.v\nconv.v.i\npush.v $b$ index";
// The value goes on the stack before the index, as the indexed pop needs it. The read back uses
// the fixed index 1, so 3.5 comes back only when a is 0; the rows that run this code therefore
// start a at 0.
const char* const kWriteNext =
    "push.d 3.5\nconv.d.v\npush.l.v $a$\npush.e 1\nadd.i.v\nconv.v.i\npop.v.v $b$ index\npush.e 1\npush.v $b$ index";
// 1 when the value pushed first is greater than local a.
const auto Greater = [](const std::string& push) {
    // The push given must leave a variant, since set.v.v compares two of them; the callers end
    // theirs with a conv to v. When the compare fails the code returns 0 through ret.i, otherwise
    // it jumps over that return and leaves 1.
    return push + "\npush.l.v $a$\nset.v.v kind=6\nbt yes\npush.e 0\nret.i\nyes:\npush.e 1";
};

// With a = 1 the worked out index is 2, which holds 4.5. With a = 5 it is 6 and with a = -3 it is
// -2, both outside the three elements, and the error must name that index and not a. An index of
// 2.75 is cut to 2 and reads 4.5 too. A compare of 2.5 with a NaN is false, so that row gives 0,
// just as 2.5 against 2.5 does.
TEST_F(ThreadedTest, ElementsAtWorkedOutIndexesAndBranchesOnTheStackFallBackToTheirInstructions) {
    RunTable({
        {"b[a + 1] of reals", Leaves(OnAnArray(kReadNext), ".v"), "real 4.5", ScriptValue_Real(1)},
        {"b[a + 1] of an int32 a", Leaves(OnAnArray(kReadNext), ".v"), "real 4.5", KindValue(VALUE_INT32, 1)},
        {"b[a + 1] past the array", OnAnArray(kReadNext), "Push :: Execution Error - Variable Index [0,6] out of range [1,3] - -7.b(100001,6)",
         ScriptValue_Real(5)},
        {"b[a + 1] below 0", OnAnArray(kReadNext), "Push :: Execution Error - Variable Index [0,-2] out of range [1,3] - -7.b(100001,-2)",
         ScriptValue_Real(-3)},
        {"b[a + 1] of a text element", Leaves("push.s \"t\"\nconv.s.v\npush.e 1\npop.v.v $b$ index\n" +
                                                  std::string(kReadNext), ".v"),
         "string t", ScriptValue_Real(0)},
        {"b[a + 1] written in b's own array", Leaves(OnAnArray(kWriteNext), ".v"), "real 3.5", ScriptValue_Real(0)},
        {"b[a + 1] written before b is an array", Leaves(kWriteNext, ".v"), "real 3.5", ScriptValue_Real(0)},
        {"b[a + 1] written in an array b shares", Leaves(kWriteNext, ".v"), "real 3.5", ScriptValue_Real(0), OneArray()},
        {"b[a + 1] of a text written", Leaves("push.s \"w\"\nconv.s.v\npush.l.v $a$\npush.e 1\nadd.i.v\nconv.v.i\n"
                                              "pop.v.v $b$ index\npush.e 1\npush.v $b$ index", ".v"),
         "string w", ScriptValue_Real(0)},
        {"b[a] read at a real index", Leaves(OnAnArray("push.l.v $a$\nconv.v.i\npush.v $b$ index"), ".v"), "real 4.5",
         ScriptValue_Real(2.75)},
        {"a real on the stack greater than a", Leaves(Greater("push.d 2.5\nconv.d.v"), ".i"), "int32 1",
         ScriptValue_Real(1)},
        {"a real on the stack not greater than a", Leaves(Greater("push.d 2.5\nconv.d.v"), ".i"), "int32 0",
         ScriptValue_Real(2.5)},
        {"a real on the stack and a NaN a", Leaves(Greater("push.d 2.5\nconv.d.v"), ".i"), "int32 0",
         ScriptValue_Real(std::nan(""))},
        {"a text on the stack and a text a", Leaves(Greater("push.s \"b\"\nconv.s.v"), ".i"), "int32 1", Text("a")},
    });
}

// a = a + text, as a compiler emits it.
std::string Append(const std::string& text) {
    // The text is put between the quotes as it is, so it must hold no quote of its own; the
    // callers pass plain letters. The sequence leaves the stack as it found it, which lets appends
    // be chained and put inside a loop.
    return "push.l.v $a$\npush.s \"" + text + "\"\nconv.s.v\nadd.v.v\npop.v.v $a$\n";
}
// The text of a and then the text of b, joined by "|".
const char* const kBothTexts = "push.l.v $a$\npush.s \"|\"\nconv.s.v\nadd.v.v\npush.l.v $b$\nadd.v.v";

// An append may not change characters that another holder still reads. In the first row a takes
// the constant x and grows to xyy, then b is loaded from the same constant: an append made in the
// constant itself would show as a longer text after the bar. In the second row a and b hold the
// one text pq, and the r added to a must leave b at pq.
TEST_F(ThreadedTest, TextsBuiltByAppendsLeaveEveryOtherHolderAlone) {
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "ab";
    // The table row is given c_str() of this text, a pointer that is good only while the string
    // lives. As a named local it outlasts the RunTable call.
    const std::string hundredJoined = "string " + hundred;
    // The loop enters at its test, so the body runs while b is below 100: b goes from 0 to 99 and
    // the append runs 100 times, one time for each pair of letters put into hundred above. Here b
    // is the counter and has nothing to do with the text.
    const std::string loop = "push.s \"\"\nconv.s.v\npop.v.v $a$\npush.e 0\npop.v.i $b$\nb test\nbody:\n" + Append("ab") +
                             "push.l.v $b$\npush.e 1\nadd.i.v\npop.v.v $b$\ntest:\npush.l.v $b$\npush.e 100\n"
                             "set.i.v kind=1\nbt body\npush.l.v $a$";
    RunTable({
        {"the constant appended to stays as it was",
         Leaves("push.s \"x\"\nconv.s.v\npop.v.v $a$\n" + Append("y") + Append("y") +
                    "push.s \"x\"\nconv.s.v\npop.v.v $b$\n" + kBothTexts,
                ".v"),
         "string xyy|x"},
        {"a text two locals hold", Leaves("push.s \"p\"\nconv.s.v\npush.s \"q\"\nconv.s.v\nadd.v.v\npop.v.v $a$\n"
                                           "push.l.v $a$\npop.v.v $b$\n" + Append("r") + kBothTexts, ".v"),
         "string pqr|pq"},
        {"a text an input holds too", Leaves(Append("s") + kBothTexts, ".v"), "string ms|m", Text("m"), Text("m")},
        {"a join of joins", Leaves("push.s \"m\"\nconv.s.v\npush.s \"n\"\nconv.s.v\nadd.v.v\npush.s \"o\"\nconv.s.v\n"
                                   "add.v.v", ".v"),
         "string mno"},
        {"a hundred appends", Leaves(loop, ".v"), hundredJoined.c_str()},
        {"a text over a real in a local", Leaves("push.s \"t\"\nconv.s.v\npop.v.v $a$\npush.l.v $a$", ".v"), "string t",
         ScriptValue_Real(4)},
        {"a text over an array in a local", Leaves("push.s \"t\"\nconv.s.v\npop.v.v $a$\npush.l.v $a$", ".v"),
         "string t", OneArray()},
    });
}

// The entry declares locals=1 but gives y slot 1, so slot 0 is the one valid slot. The store into
// x passes and the one into y fails. The load of x, the constant and the add come before that pop,
// so a report made at the start of the sequence would show a smaller offset than 0x1c and point at
// the wrong instruction.
TEST_F(ThreadedTest, AStoreThatFailsNamesThePop) {
    // The fused increment of x stores into y, past the script's one local: the
    // pop's own handler reports, at the pop's offset.
    RunTable({{"a store past the locals", "call.i Store argc=0",
               "Pop :: variable slot 1 lies outside the 1 slots of the locals, in pfl_Script_Store at 0x0000001c"}},
             ".entry pfl_Script_Store locals=1\n.local x 0\n.local y 1\n    push.e 2\n    pop.v.i $x$\n"
             "    push.l.v $x$\n    push.e 1\n    add.i.v\n    pop.v.v $y$\n",
             Manifest({"Store"}));
}

// 1 when the running code has a locals object.
void HasLocals(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The frame is tested before its locals are read, because there may be no frame at all. The
    // answer is a real, so that a script can add it to another number and a test can tell from the
    // sum whether the locals were there.
    ScriptValue_SetReal(result, g_pVMCurrentFrame != nullptr && g_pVMCurrentFrame->locals != nullptr ? 1 : 0);
}

// The argument 4 is added to itself, giving 8, and Keep passes on what has_locals found. The
// expected 9 is 8 + 1; a result of 8 would mean that Keep ran its built-in without a locals
// object.
TEST_F(ThreadedTest, ScriptsThatMayReachTheirLocalsGetThem) {
    // Twice reads only its argument and calls scripts, so it may run without
    // locals; Keep calls a built-in, which may look at them, so it must have its own.
    Code_Function_Add("has_locals", HasLocals, 0, false);
    RunTable({{"a built-in called under a script without locals", "push.e 4\nconv.i.v\ncall.i Twice argc=1",
               "real 9"}},
             ".builtin argument0\n.entry pfl_Script_Keep\n    call.i has_locals argc=0\n    ret.v\n"
             ".entry pfl_Script_Twice args=1\n    push.v $argument0$\n    push.v $argument0$\n    add.v.v\n"
             "    call.i Keep argc=0\n    add.v.v\n    ret.v\n",
             Manifest({"Keep", "Twice"}));
}

// The four entries differ in what their code may reach. In local_or_self the value 5 is stored and
// hp is then read from self: 1 means that self was left alone, while 5 would mean that the store
// had landed in the instance. In self_only the store must reach self, so 1 + 1 gives 2.
TEST_F(ThreadedTest, RunsStartedWithoutLocalsMakeThemWhereTheirCodeMayReachThem) {
    // As an event runs: no locals object of the caller's. A store of target
    // -8 goes to self's instance variable only when the code has no locals:
    // local_or_self declares none, but its store may reach them.
    Code_Function_Add("has_locals", HasLocals, 0, false);
    LoadProgram(R"(
.instance hp 0
.entry uses_local locals=1
.local t 0
    push.e 3
    pop.v.i $t$
    push.l.v $t$
.entry local_or_self
    push.e 5
    pop.v.i $hp$ target=-8
    push.v $hp$
.entry asks
    push.e 2
    pop.v.i $hp$
    call.i has_locals argc=0
.entry self_only
    push.v $hp$
    push.e 1
    add.i.v
    pop.v.v $hp$
    push.v $hp$
)");
    // Made after LoadProgram, since the instance gets its slots from the loaded game; before that
    // there would be no slot 0 for hp. The test owns it and deletes it before the count of string
    // handles.
    CInstance* self = new CInstance(0.0f, 0.0f, 100001, -1, false);
    // Runs one entry and gives its result or error as text. Slot 0 goes back to 1 first, so that a
    // store made by an earlier entry cannot pass for the outcome of this one. The entries have no
    // ret; what they leave on the stack becomes the result.
    const auto run = [&](const char* name) {
        self->m_pSlots[0] = ScriptValue_Real(1);
        CCode code(EntryIndex(name), 0);
        ScriptValue result = ScriptValue_Undefined();
        VM_ExecuteCode_Run(&code, self, self, &result, nullptr, 0, nullptr, 1, nullptr);
        // The text is built before the result is let go and the errors are reset, since both steps
        // remove what it is built from. The reset lets the next run start with no error reported.
        const std::string outcome = errors_->Reported() ? Message() : Describe(result);
        ScriptValue_SetUndefined(&result);
        errors_->Reset();
        return outcome;
    };
    EXPECT_EQ(run("uses_local"), "real 3");
    EXPECT_EQ(run("local_or_self"), "real 1") << "the store went to the local";
    EXPECT_EQ(run("asks"), "real 1") << "a built-in may look at the locals";
    EXPECT_EQ(run("self_only"), "real 2");
    // This looks at the slot that the last run left. It must stay directly after self_only,
    // because another call of run would set the slot back to 1.
    EXPECT_EQ(self->m_pSlots[0].real, 2) << "the run stored into self";
    delete self;
    // Counted after the instance is gone and the results were let go, so a handle still in use
    // here is one that a run failed to give back.
    EXPECT_EQ(VM_StringHandlesInUse(), 0);
}

// A case run with self's instance variable hp (slot 0) holding `held`, and mp (slot 1) 100.
struct InstanceCase {
    const char* name;
    std::string code;
    const char* expected;  // Describe of the result, or the error message
    ScriptValue held = ScriptValue_Undefined();
};

// Each case becomes an entry of one program and runs with the same instance. hp is slot 0 and
// shows up in messages as id 100000. The arithmetic rows use the 100 in mp: 100 - 2.5 gives 97.5,
// and 3 + 1 = 4 replaces the 100 when the sum goes to the other variable.
TEST_F(ThreadedTest, InstanceVariablesOfSelfFallBackToTheirInstructions) {
    const std::string increment = "push.v $hp$\npush.e 1\nadd.i.v\npop.v.v $hp$\npush.v $hp$";
    std::vector<InstanceCase> cases = {
        {"a real read", "push.v $hp$", "real 2", ScriptValue_Real(2)},
        {"an int32 read", "push.v $hp$", "int32 7", KindValue(VALUE_INT32, 7)},
        {"a text read", "push.v $hp$", "string t", Text("t")},
        {"an unset read", "push.v $hp$", "Variable <unknown_object>.hp(100000, -2147483648) not set before reading it.",
         KindValue(VALUE_UNSET)},
        {"a real stored over a text", "push.d 1.5\nconv.d.v\npop.v.v $hp$\npush.v $hp$", "real 1.5", Text("old")},
        {"a real stored over an array", "push.d 1.5\nconv.d.v\npop.v.v $hp$\npush.v $hp$", "real 1.5", OneArray()},
        {"an int32 item stored", "push.e 4\npop.v.i $hp$\npush.v $hp$", "real 4", ScriptValue_Real(0)},
        {"a double item stored", "push.d 2.5\npop.v.d $hp$\npush.v $hp$", "real 2.5", KindValue(VALUE_UNSET)},
        {"a bool item stored", "push.e 1\nconv.i.b\npop.v.b $hp$\npush.v $hp$", "bool 1", ScriptValue_Real(0)},
        {"a text stored over a real", "push.s \"s\"\nconv.s.v\npop.v.v $hp$\npush.v $hp$", "string s",
         ScriptValue_Real(3)},
        {"an increment", increment, "real 41", ScriptValue_Real(40)},
        {"an increment of an int32", increment, "int32 8", KindValue(VALUE_INT32, 7)},
        {"an increment of a text", increment, "DoAdd :: Execution Error", Text("x")},
        {"a variable added to itself", "push.v $hp$\npush.v $hp$\nadd.v.v", "real 5", ScriptValue_Real(2.5)},
        {"two variables subtracted", "push.v $mp$\npush.v $hp$\nsub.v.v", "real 97.5", ScriptValue_Real(2.5)},
        {"a sum stored into the other variable", "push.v $hp$\npush.e 1\nadd.i.v\npop.v.v $mp$\npush.v $mp$",
         "real 4", ScriptValue_Real(3)},
        {"a compare and branch", "push.v $hp$\npush.e 1\nset.i.v kind=6\nbt yes\npush.e 0\nret.i\nyes:\npush.e 1",
         "int32 1", ScriptValue_Real(2)},
    };
    std::string program = ".instance hp 0\n.instance mp 1\n";
    // The entry name is made from the position in the vector, and the loop that runs the cases
    // builds the same name again. Both must count in the same way, or a case would be compared
    // with the outcome of another.
    for (size_t i = 0; i < cases.size(); ++i)
        program += ".entry case_" + std::to_string(i) + "\n" + cases[i].code + "\n";
    LoadProgram(program);
    CInstance* self = new CInstance(0.0f, 0.0f, 100001, -1, false);  // with the loaded game's instance slots
    for (size_t i = 0; i < cases.size(); ++i) {
        // A copy keeps what hp held alive, so that only what the run made is counted.
        ScriptValue kept = ScriptValue_Undefined();
        kept.Assign(cases[i].held);
        // What the last case left in hp may be a text or an array, so it is let go before the new
        // value is put over it. mp holds numbers throughout and can simply be overwritten; it
        // needs its 100 back because one case stores into it.
        ScriptValue_SetUndefined(&self->m_pSlots[0]);
        self->m_pSlots[0] = cases[i].held;
        self->m_pSlots[1] = ScriptValue_Real(100);
        const Outcome o = Run("case_" + std::to_string(i), {}, {}, self);
        // An error text goes before the result, so a case that expects a value fails with the
        // message in view when its run reported one.
        EXPECT_EQ(o.error.empty() ? o.result : o.error, cases[i].expected) << cases[i].name;
        ScriptValue_SetUndefined(&kept);
    }
    ScriptValue_SetUndefined(&self->m_pSlots[0]);
    EXPECT_EQ(Run("case_0").error, "Variable <unknown_object>.hp(100000, -2147483648) not set before reading it.")
        << "a read without self";
    delete self;
}

// Entering costs one step, n tests jump back and one last test falls through: 1 + n + 1. With the
// limit at 1000, 998 rounds use exactly 1000 steps and pass, while 999 need 1001. A joined compare
// and branch that spent no step, or two, would move this edge.
TEST_F(ThreadedTest, FusedBranchesSpendOneStepEach) {
    // "b test" and each "bt" spend a step: a loop to n takes n + 2 steps.
    g_VMStepLimit = 1000;
    const auto loop = [](int n) {
        return "push.e 0\npop.v.i $a$\nb test\nbody:\npush.l.v $a$\npush.e 1\nadd.i.v\npop.v.v $a$\ntest:\n"
               "push.l.v $a$\npush.i " + std::to_string(n) + "\nset.i.v kind=1\nbt body\npush.l.v $a$";
    };
    // The message names case_1, the second row counted from 0, so a row put before it would change
    // the expected text.
    RunTable({
        {"998 rounds fit", loop(998), "real 998"},
        {"999 rounds do not", loop(999), "Execution stopped: case_1 took more than 1000 branches and calls in one run"},
    });
}

// Same(x) gives x back; Second(x, y) gives y; Endless(n) calls Endless(n + 1).
const char* const kOneArgumentScripts = R"(
.builtin argument0
.builtin argument1
.entry pfl_Script_Same args=1
    push.v $argument0$
    ret.v
.entry pfl_Script_Second args=2
    push.v $argument1$
    ret.v
.entry pfl_Script_Endless args=1
    push.v $argument0$
    push.e 1
    add.i.v
    call.i Endless argc=1
    ret.v
)";

// With a = 5 the sub gives 4 and Same hands it back; an int32 5 gives an int32 4, so the kind must
// survive the call. A text has to fail at the sub, before any call is made. In the row with the
// lone int32 below the argument, popz.i removes that item after the call, and b must still hold 4.
TEST_F(ThreadedTest, CallsOfOneArgumentPutInPlaceFallBackToTheirInstructions) {
    const char* const minusOne = "push.l.v $a$\npush.e 1\nsub.i.v\ncall.i Same argc=1";
    RunTable(
        {
            {"a real less one", minusOne, "real 4", ScriptValue_Real(5)},
            {"an int32 less one", minusOne, "int32 4", KindValue(VALUE_INT32, 5)},
            {"a text less one reports at the sub", minusOne, "DoSub :: Execution Engine - Cannot operate on string type", Text("x")},
            {"a real passed on", "push.l.v $a$\ncall.i Same argc=1", "real 3", ScriptValue_Real(3)},
            {"a text passed on", "push.l.v $a$\ncall.i Same argc=1", "string t", Text("t")},
            // The int32 under the call must be there as it was after the call.
            {"an argument 4 bytes off the alignment", "push.e 1\n" + std::string(minusOne) + "\npop.v.v $b$\npopz.i\npush.l.v $b$",
             "real 4", ScriptValue_Real(5)},
            {"a script past the table", "push.l.v $a$\npush.e 1\nsub.i.v\ncall.i 100099 argc=1", "call to non-existent script",
             ScriptValue_Real(5)},
        },
        kOneArgumentScripts, Manifest({"Same", "Second", "Endless"}));
}

// Here a is pushed first and becomes argument1, which Second gives back, while b becomes
// argument0. In the first row the text is the argument that is dropped; in the second it is the
// result, so it must outlive the release of the arguments it came from.
TEST_F(ThreadedTest, ReturnsLetGoOfEveryArgumentThatHoldsAText) {
    // The run's check of the blocks it kept finds a text left behind.
    const char* const second = "push.l.v $a$\npush.l.v $b$\ncall.i Second argc=2";
    RunTable(
        {
            // The last pushed is argument0.
            {"a real, then a text", second, "real 1", ScriptValue_Real(1), Text("t")},
            {"a text, then a real", second, "string t", Text("t"), ScriptValue_Real(2)},
            {"two reals", second, "real 1", ScriptValue_Real(1), ScriptValue_Real(2)},
        },
        kOneArgumentScripts, Manifest({"Same", "Second", "Endless"}));
}

TEST_F(ThreadedTest, EndlessCallsOfOneRealEndWithTheStackOverflowBox) {
    ScopedConsoleLines output(&OutputConsole);
    RunTable({{"recursion", "push.l.v $a$\ncall.i Endless argc=1\npush.e 1", "undefined", ScriptValue_Real(0)}},
             kOneArgumentScripts, Manifest({"Same", "Second", "Endless"}));
    // One line for the whole recursion, not one for each level of calls that is given up.
    EXPECT_EQ(output.Count("Stack overflow...: pfl_Script_Endless"), 1) << output.text;
    EXPECT_FALSE(errors_->Reported()) << "the overflow is no error report";
}

}  // namespace
