// Member and argument-scope variables of the object model (targets -9, -10
// and -13) and what the collector keeps alive while bytecode runs.

#include "Files/Code/VM_Member.h"
#include "Files/javascript/JS_Property.h"
#include "JSInterpreterFixture.h"

namespace {

using MemberTest = JSInterpreterTest;

// Scripts ("args" declares one argument; "ctor" sets this.x, collects, reads it back).
const char* const kMemberScripts = R"(
.instance x 2
.instance length 3
.entry pfl_Script_args args=1
    push.v 0 target=-13
    push.v 5 target=-13
    call.i @@typeof@@ argc=1
    add.v.v
    push.i 9
    conv.i.v
    pop.v.v 5 target=-13
    push.v 5 target=-13
    call.i @@typeof@@ argc=1
    add.v.v
    ret.v
.entry pfl_Script_outer
    push.v 512 target=-13
    ret.v
.entry pfl_Script_getter locals=2
.local arguments 0
.local seen 1
    push.v $seen$
    call.i @@typeof@@ argc=1
    push.i 0
    conv.i.v
    push.l.v $arguments$
    push.v 0 target=-10
    call.i @@typeof@@ argc=1
    add.v.v
    push.s "set"
    conv.s.v
    pop.v.v $seen$
    ret.v
.entry pfl_Script_returnsObject
    call.i @@NewObject@@ argc=0
    ret.v
.entry pfl_Script_ctor
    push.s "kept"
    conv.s.v
    call.i @@This@@ argc=0
    pop.v.v $x$ target=-9
    call.i collect argc=0
    popz.v
)";

// Calls script `index` of the manifest as a function value with one argument and a new object as this.
std::string CallValue(int index, const std::string& argument) {
    // Builds the stack that call.v expects: the argument at the bottom, the new object used as
    // this above it, the function value on top. The argument must be code that leaves one value.
    // The index counts from 0 in the script list given to RunTableJS, so 1 becomes 100001 and
    // calls "outer".
    return argument + "call.i @@NewObject@@ argc=0\n" + JSInt(100000 + index) + "call.i @@script_ref@@ argc=1\n" +
           "call.v argc=1\n";
}

// The value must be code that pushes one value. The name goes on top of it, and argc=2 counts the
// two together as one member; the finished object is left on the stack.
std::string NewObjectX(const std::string& value) { return value + JSText("x") + "call.i @@NewObject@@ argc=2\n"; }

// The "args" case returns "first " followed by the type of argument 5, read once before and once
// after 9 is stored there; both reads say undefined, so the store left no trace. Each run of
// "getter" returns two type names and then sets its local "seen". Two reads joined must therefore
// give undefined four times, and a local kept from the first run would show up as another type in
// the second.
TEST_F(MemberTest, ReadsAndWritesOfMembersArgumentsAndKeys) {
    // A keyed access (target -10) wants the container on top and the key beneath it, and a store
    // has its value below both. Array elements are pushed last first: "b" then "a" makes ["a",
    // "b"], so key 1 reads "b". In the append case "c" is stored at key 2, and the element joined
    // with the new length 3 gives "c3".
    const std::vector<ValueCase> cases = {
        {"a member in its slot", NewObjectX(JSInt(5)) + "push.v $x$ target=-9", "real 5"},
        {"a missing member reads undefined", "call.i @@NewObject@@ argc=0\npush.v $x$ target=-9", "undefined"},
        {"a string's length through its wrapper", JSText("abc") + "push.v $length$ target=-9", "real 3"},
        {"an array element by a number key",
         JSText("b") + JSText("a") + "call.i @@NewArray@@ argc=2\npop.v.v $a$\n" + JSInt(1) +
             "push.l.v $a$\npush.v 0 target=-10",
         "string b"},
        {"an array's length by a text key",
         JSText("b") + JSText("a") + "call.i @@NewArray@@ argc=2\npop.v.v $a$\n" + JSText("length") +
             "push.l.v $a$\npush.v 0 target=-10",
         "real 2"},
        {"an element stored by number at the length appends",
         JSText("b") + JSText("a") + "call.i @@NewArray@@ argc=2\npop.v.v $a$\n" + JSText("c") + JSInt(2) +
             "push.l.v $a$\npop.v.v 0 target=-10\n" + JSInt(2) + "push.l.v $a$\npush.v 0 target=-10\n" +
             "push.l.v $a$\npush.v $length$ target=-9\nadd.v.v kind=1",
         "string c3"},
        {"a store makes an enumerable member",
         "call.i @@NewObject@@ argc=0\npop.v.v $a$\n" + JSInt(7) + "push.l.v $a$\npop.v.v $x$ target=-9\n" +
             "push.l.v $a$\npush.v $x$ target=-9",
         "real 7"},
        {"a keyed store and read",
         "call.i @@NewObject@@ argc=0\npop.v.v $a$\n" + JSInt(8) + JSText("k") + "push.l.v $a$\npop.v.v 0 target=-10\n" +
             JSText("k") + "push.l.v $a$\npush.v 0 target=-10",
         "real 8"},
        {"argument slots: past the arguments undefined, a store there does nothing",
         CallValue(0, JSText("first ")), "string first undefinedundefined"},
        {"an argument scope that is not there", CallValue(1, JSInt(0)),
         "Push :: Execution Error - Variable Get -13.<unknown built-in variable>(512, -2147483648)"},
        {"a constructed object held only as this survives a collection",
         JSInt(100000 + 4) + "call.i @@script_ref@@ argc=1\ncall.i @@new@@ argc=1\npush.v $x$ target=-9", "string kept"},
        {"a getter runs with no arguments and fresh locals each time",
         JSInt(100000 + 2) + "call.i @@script_ref@@ argc=1\n" + JSInt(0) + "call.i @@NewProperty@@ argc=2\n" +
             JSText("x") + "call.i @@NewObject@@ argc=2\npop.v.v $a$\npush.l.v $a$\npush.v $x$ target=-9\n" +
             "push.l.v $a$\npush.v $x$ target=-9\nadd.v.v",
         "string undefinedundefinedundefinedundefined"},
        {"a constructor's own result is not what new gives",
         JSInt(100000 + 3) + "call.i @@script_ref@@ argc=1\npop.v.v $a$\npush.l.v $a$\n" +
             "call.i @@new@@ argc=1\npop.v.v $b$\npush.l.v $b$\npush.l.v $a$\ncall.i @@instanceof@@ argc=2",
         "bool 1"},
        {"a with-statement over an object runs its body once with the object as this",
         NewObjectX(JSInt(5)) + "pushenv object wend\nwbody:\ncall.i @@This@@ argc=0\npush.v $x$ target=-9\n" +
             "pop.v.v $b$\nwend:\npopenv wbody\npush.l.v $b$",
         "real 5"},
        {"a with-statement over a number", JSInt(1) + "pushenv object wend\nwbody:\nwend:\npopenv wbody", "FOo"},
        {"an object held only by the stack survives a collection",
         NewObjectX(JSInt(4)) + "call.i collect argc=0\npopz.v\npush.v $x$ target=-9", "real 4"},
        {"an object held only by a local survives a collection",
         NewObjectX(JSInt(6)) + "pop.v.v $a$\ncall.i collect argc=0\npopz.v\npush.l.v $a$\npush.v $x$ target=-9",
         "real 6"},
    };
    // The order of this list fixes the numbers used in the cases: 100000 is "args", 100002
    // "getter", 100003 "returnsObject" and 100004 "ctor". Inserting a name anywhere but at the end
    // makes the cases call other scripts.
    RunTableJS(cases, kMemberScripts, {"args", "outer", "getter", "returnsObject", "ctor"});
}

// An event's run is no script call: its current scope is the global object,
// also once a function value has captured the event's locals.
TEST_F(MemberTest, MakingAFunctionValueLeavesTheCurrentScopeAlone) {
    // Makes a function value of "outer" and leaves it on the stack. The script is never called
    // here; making the value is what is under test.
    const std::string makeFunction = JSInt(100000 + 1) + "call.i @@script_ref@@ argc=1\n";
    // Each case pushes the scope, makes the function, takes it off again and pushes the scope a
    // second time. The function must be gone by then, dropped by popz or moved to a local, so that
    // the strict comparison (kind=14) finds the two scopes next to each other. The second case
    // keeps the function alive in the local while the scope is read.
    RunTableJS({{"the scope before and after a function value is made",
                 "call.i @@GlobalScope@@ argc=0\n" + makeFunction + "popz.v\ncall.i @@GlobalScope@@ argc=0\n" +
                     "set.v.v kind=14",
                 "bool 1"},
                {"the scope before and while the function value is held",
                 "call.i @@GlobalScope@@ argc=0\n" + makeFunction + "pop.v.v $a$\ncall.i @@GlobalScope@@ argc=0\n" +
                     "set.v.v kind=14",
                 "bool 1"}},
               kMemberScripts, {"args", "outer", "getter", "returnsObject", "ctor"});
}

// An accessor stored as an element is read through its getter, as one stored as a member is.
TEST_F(MemberTest, AnElementThatIsAnAccessorReadsAsItsGetterGives) {
    // A one-element array holding 0, kept in a local because the store and the read each need it
    // on top of the stack again.
    const std::string array = JSInt(0) + "call.i @@NewArray@@ argc=1\npop.v.v $a$\n";
    // Leaves the accessor on the stack as the value to be stored. 100000 is the first and only
    // script of the list below, "seven".
    const std::string pair = JSInt(100000) + "call.i @@script_ref@@ argc=1\n" + JSInt(0) + "call.i @@NewProperty@@ argc=2\n";
    // The element was 0 before the store, so 7 can come only from running the script. A read that
    // skipped the getter would give the accessor itself.
    RunTableJS({{"by a number key",
                 array + pair + JSInt(0) + "push.l.v $a$\npop.v.v 0 target=-10\n" + JSInt(0) +
                     "push.l.v $a$\npush.v 0 target=-10",
                 "real 7"}},
               ".entry pfl_Script_seven\n    push.i 7\n    conv.i.v\n    ret.v\n", {"seven"});
}

}  // namespace
