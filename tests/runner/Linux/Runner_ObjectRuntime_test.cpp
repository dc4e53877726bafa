// Assembled games with the object-model flag run by the `runner` executable:
// objects and their members, accessors, construction, calls of function
// values with their arguments object, for-in and exceptions that cross
// nested runs of the interpreter.

#include "BytecodeGame.h"
#include "RunnerExecutable.h"

namespace RunnerObjectRuntimeTest {

// One object whose Create event runs the game, six scripts used as function
// values; the room's creation code (code 7) ends a headless run.
const char* const kManifest = R"({"game": {"name": "js_game", "header_version": 15, "flags": ["object_model"]},
 "scripts": ["getAnswer", "Ctor", "sum", "thrower", "getBoom", "tryIt"],
 "objects": [{"name": "objMain", "events": [{"type": "create"}]}],
 "rooms": [{"name": "rmMain", "creation_code": true, "instances": [{"object": "objMain"}]}]})";

// Shows <label> followed by the text of the value the code leaves.
std::string Print(const std::string& label, const std::string& code) {
    // The label is pushed first and stays under the value that `code` leaves, so the addition puts
    // it in front. `code` has to leave exactly one variable on the stack. The label goes between
    // quotes as it is, so it can hold no quote of its own.
    return "    push.s \"" + label + "\"\n" + code + "    call.i string argc=1\n    add.v.s\n" +
           "    call.i show_debug_message argc=1\n    popz.v\n";
}

// `pushS` brings its own quotes. The conversion to a variable lets the text serve as a call
// argument, a member value or an operand of the v.v instructions.
std::string Value(const std::string& pushS) { return "    push.s " + pushS + "\n    conv.s.v\n"; }
std::string Int(int n) { return "    push.i " + std::to_string(n) + "\n    conv.i.v\n"; }

// Script ids: 100000 + the script's place in the manifest.
std::string FunctionValue(int script) { return Int(100000 + script) + "    call.i @@script_ref@@ argc=1\n"; }

// A script whose try record sends a throw to offset 80 (catch) and whose
// finally block stands at offset 40 (the instructions before each are
// counted): the catch shows "caught " and the text `caught` leaves of the
// thrown value in $e$, the finally shows "finally"; `body` runs in the try, and "not reached" is shown after it.
std::string TryScript(const std::string& name, const std::string& header, const std::string& caught,
                      const std::string& body) {
    // Counted in bytes, push and call take 8 and conv, popz and b take 4. The hook's setup is
    // 8+4+8+4+8+4+4 = 40, where `fin` begins, and the finally block is 8+4+8+4+8+4+4 = 40 more,
    // which puts the catch at 80. An instruction added or removed before the catch needs both
    // numbers changed. The catch has no label because only the hook's offset leads to it. Both the
    // catch and the end of `body` branch to `fin`, so "caught ..." is shown before "finally".
    return "\n.entry pfl_Script_" + name + " " + header + R"(
.local o 1
.local e 2
    push.i 40
    conv.i.v
    push.i 80
    conv.i.v
    call.i @@try_hook@@ argc=2
    popz.v
    b body
fin:
    push.s "finally"
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    call.i @@finish_finally@@ argc=0
    popz.v
    b end
    pop.v.v $e$
    push.s "caught "
    conv.s.v
)" + caught + R"(    add.v.v
    call.i show_debug_message argc=1
    popz.v
    call.i @@try_unhook@@ argc=0
    popz.v
    call.i @@finish_catch@@ argc=0
    popz.v
    b fin
body:
)" + body + R"(    push.s "not reached"
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    call.i @@try_unhook@@ argc=0
    popz.v
    b fin
end:
)";
}

// The scripts but tryIt (TryScript).
const char* const kScripts = R"(
.builtin argument0
.instance x 2
.instance answer 3
.instance v 4
.instance length 5
.instance extra 6
.instance boom 7
.entry pfl_Script_getAnswer
    push.i 42
    conv.i.v
    ret.v
.entry pfl_Script_Ctor args=1
    push.v $argument0$
    call.i @@This@@ argc=0
    pop.v.v $v$ target=-9
.entry pfl_Script_sum locals=1
.local arguments 0
    push.s "length "
    conv.s.v
    push.l.v $arguments$
    push.v $length$ target=-9
    call.i string argc=1
    add.v.v
    push.s ", second "
    conv.s.v
    add.v.v
    push.i 1
    conv.i.v
    push.l.v $arguments$
    push.v 0 target=-10
    call.i string argc=1
    add.v.v
    ret.v
.entry pfl_Script_thrower
    push.s "boom"
    conv.s.v
    call.i @@throw@@ argc=1
    popz.v
    push.s "after the throw"
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
.entry pfl_Script_getBoom
    call.i thrower argc=0
    ret.v
)";

// Builds an object whose property "boom" has script 4 (100000 + 4), getBoom, as its getter, then
// reads that property inside the try. The read runs getBoom, which calls thrower, so the exception
// has to leave two nested scripts before it reaches the catch in tryIt. A change in the order of
// the manifest's scripts changes the 100004 needed here.
const char* const kTryItBody = R"(    push.i 100004
    conv.i.v
    call.i @@script_ref@@ argc=1
    push.i 0
    conv.i.v
    call.i @@NewProperty@@ argc=2
    push.s "boom"
    conv.s.v
    call.i @@NewObject@@ argc=2
    pop.v.v $o$
    push.l.v $o$
    push.v $boom$ target=-9
    popz.v
)";

std::string Scripts() {
    // Three locals are needed because TryScript declares slots 1 and 2. The thrown value is a
    // plain string, so `string` gives its text directly. kScripts also declares the member names,
    // such as boom, that tryIt and the Create event use.
    return std::string(kScripts) + TryScript("tryIt", "locals=3", "    push.l.v $e$\n    call.i string argc=1\n", kTryItBody);
}

std::string CreateCode() {
    // Calls take their arguments last first: the value pushed last is the first argument. The
    // locals are reused from step to step, so the order of the steps below matters.
    std::string c = R"(
.entry pfl_Object_objMain_Create_0 locals=7
.local o 1
.local f 2
.local obj 3
.local arr 4
.local it 5
.local name 6
)";
    c += Print("typeof 1 = ", Int(1) + "    call.i @@typeof@@ argc=1\n");
    c += Print("typeof a string = ", Value("\"a\"") + "    call.i @@typeof@@ argc=1\n");
    c += Print("typeof {} = ", "    call.i @@NewObject@@ argc=0\n    call.i @@typeof@@ argc=1\n");
    // The function value is kept in f because the getter of obj, further down, is made from it
    // too.
    c += FunctionValue(0) + "    pop.v.v $f$\n";
    c += Print("typeof a function = ", "    push.l.v $f$\n    call.i @@typeof@@ argc=1\n");
    // o = {x: 5, y: "yes"}
    c += Value("\"yes\"") + Value("\"y\"") + Int(5) + Value("\"x\"") +
         "    call.i @@NewObject@@ argc=4\n    pop.v.v $o$\n";
    // Target -9 takes the object from the top of the stack and reads the named member from it.
    c += Print("o.x = ", "    push.l.v $o$\n    push.v $x$ target=-9\n");
    // Target -10 reads by key: the key is pushed first and the object on top of it. The key here
    // is a text, while `sum` uses the same form with the number 1 on its arguments object.
    c += Print("o[y] = ", Value("\"y\"") + "    push.l.v $o$\n    push.v 0 target=-10\n");
    // obj = {get answer() ...}: the getter is the script getAnswer
    c += "    push.l.v $f$\n" + Int(0) + "    call.i @@NewProperty@@ argc=2\n" + Value("\"answer\"") +
         "    call.i @@NewObject@@ argc=2\n    pop.v.v $obj$\n";
    // Prints 42, the result of running getAnswer, and not the text of a function, because the
    // property was made by @@NewProperty@@.
    c += Print("obj.answer (a getter) = ", "    push.l.v $obj$\n    push.v $answer$ target=-9\n");
    // o = new Ctor("built")
    c += FunctionValue(1) + "    pop.v.v $f$\n";
    // The constructor is pushed last and so is the first argument, and argc=2 counts it together
    // with "built". Ctor stores its argument in the member v of the new object.
    c += Value("\"built\"") + "    push.l.v $f$\n    call.i @@new@@ argc=2\n    pop.v.v $o$\n";
    c += Print("new Ctor(built).v = ", "    push.l.v $o$\n    push.v $v$ target=-9\n");
    // f must still hold Ctor here and in the next check. Further down it is overwritten with the
    // function value of sum.
    c += Print("o instanceof Ctor = ", "    push.l.v $o$\n    push.l.v $f$\n    call.i @@instanceof@@ argc=2\n");
    c += Print("obj instanceof Ctor = ", "    push.l.v $obj$\n    push.l.v $f$\n    call.i @@instanceof@@ argc=2\n");
    // sum(10, 20, 30) through callv, this = this
    c += FunctionValue(2) + "    pop.v.v $f$\n";
    // Under call.v the stack holds the arguments last first, then `this`, then the function on
    // top. Unlike @@new@@, argc counts the arguments alone, so it is 3, which sum reports as its
    // length; arguments[1] is then 20.
    c += Print("sum(10, 20, 30): ", Int(30) + Int(20) + Int(10) +
                                        "    call.i @@This@@ argc=0\n    push.l.v $f$\n    call.v argc=3\n");
    // for (name in ["a", "b"] with arr.extra = 1)
    c += Value("\"b\"") + Value("\"a\"") + "    call.i @@NewArray@@ argc=2\n    pop.v.v $arr$\n";
    // For a store through target -9 the value lies under the object. The named member makes the
    // loop visit more than the indices: 0, 1, then extra.
    c += Int(1) + "    push.l.v $arr$\n    pop.v.v $extra$ target=-9\n";
    // The iterator lives in a local, so each pass leaves the stack as it found it. The loop ends
    // when the next name has the type "undefined".
    c += "    push.l.v $arr$\n    call.i @@ForInIterator@@ argc=1\n    pop.v.v $it$\nloop:\n"
         "    push.l.v $it$\n    call.i @@ForInIteratorGetNext@@ argc=1\n    pop.v.v $name$\n"
         "    push.l.v $name$\n    call.i @@typeof@@ argc=1\n" + Value("\"undefined\"") +
         "    set.v.v kind=3\n    bt done\n";
    c += Print("for-in ", "    push.l.v $name$\n");
    // `done` is reached with the iterator still in its local, where it is released and the call's
    // result dropped.
    c += "    b loop\ndone:\n    push.l.v $it$\n    call.i @@ForInIteratorDelete@@ argc=1\n    popz.v\n";
    // Comes last, so "caught boom" and "finally" close the expected output.
    c += "    call.i tryIt argc=0\n    popz.v\n";
    return c;
}

class RunnerObjectRuntime : public RunnerExecutable {
protected:
    // Writes the game as game.win; false when the writer refused it.
    void WriteGame(const std::string& manifest, const std::string& assembly, int roomCodeIndex) {
        WriterOutput out;
        std::string error;
        // roomCodeIndex is the place of the room's creation code among the code entries, counted
        // from 0 after the scripts and the Create event: 6 + 1 gives 7, one script gives 2, no
        // script gives 1. A script added to a manifest therefore raises the number its test
        // passes.
        ASSERT_TRUE(BuildBytecodeGame(manifest, assembly + EmptyRoomCreationCode("rmMain", roomCodeIndex), &out, &error))
            << error;
        Write("game.win", out.container);
    }
    // Has content only after a run given "-output out.txt".
    std::string Output() const { return ReadFile(folder_ / "out.txt"); }
};

TEST_F(RunnerObjectRuntime, AGameWithObjectsPrintsWhatItsObjectsHold) {
    WriteGame(kManifest, Scripts() + CreateCode(), 7);
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 0) << err_;
    // The whole output is compared, so a stray "not reached" or "after the throw" fails the test
    // just as a missing line does.
    EXPECT_EQ(Output(),
              "typeof 1 = number\n"
              "typeof a string = string\n"
              "typeof {} = object\n"
              "typeof a function = function\n"
              "o.x = 5\n"
              "o[y] = yes\n"
              "obj.answer (a getter) = 42\n"
              "new Ctor(built).v = built\n"
              "o instanceof Ctor = 1\n"
              "obj instanceof Ctor = 0\n"
              "sum(10, 20, 30): length 3, second 20\n"
              "for-in 0\n"
              "for-in 1\n"
              "for-in extra\n"
              "caught boom\n"
              "finally\n");
}

TEST_F(RunnerObjectRuntime, AThrowNoTryCatchesEndsTheGameWithTheExceptionsText) {
    WriteGame(R"({"game": {"name": "js_throw", "header_version": 15, "flags": ["object_model"]},
 "objects": [{"name": "objMain", "events": [{"type": "create"}]}],
 "rooms": [{"name": "rmMain", "creation_code": true, "instances": [{"object": "objMain"}]}]})",
              R"(
.entry pfl_Object_objMain_Create_0
    push.s "oops"
    conv.s.v
    call.i @@throw@@ argc=1
    popz.v
    push.s "after the throw"
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
)", 1);
    // With no try record to go to, the throw ends the run with status 1, and the code behind it
    // must not run.
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 1) << err_;
    const std::string out = Output();
    EXPECT_NE(out.find("Unable to find a handler for exception oops\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("after the throw"), std::string::npos) << out;
}


// --- the standard objects and the ECMAScript operators ---

// The value of a global name (the global object's own property, else `pf`'s).
std::string Global(const std::string& name) {
    // `name` must be among the `.instance` variables the game declares, as the member read refers
    // to it by that name.
    return "    call.i @@GlobalScope@@ argc=0\n    push.v $" + name + "$ target=-9\n";
}

// obj.method(arguments): `pushArguments` pushes them last first, `object` pushes the object.
std::string Method(const std::string& object, const std::string& method, const std::string& pushArguments, int argc) {
    // The object's code is emitted twice: the first result stays as `this`, the second is used up
    // by reading the method from it. It therefore runs twice and must give an equivalent object
    // both times without side effects that matter.
    return pushArguments + object + object + "    push.v $" + method + "$ target=-9\n    call.v argc=" +
           std::to_string(argc) + "\n";
}

std::string Local(const std::string& name) { return "    push.l.v $" + name + "$\n"; }

// The operand pair then the instruction, e.g. Binary(Value("\"1\""), Int(2), "add.v.v kind=1").
std::string Binary(const std::string& left, const std::string& right, const std::string& instruction) {
    // The left operand is pushed first. `instruction` may hold several lines, as the comparisons
    // do: they add conv.b.v so that Print gets a variable and not a bare boolean.
    return left + right + "    " + instruction + "\n";
}

// Variables of the standard-object game.
const char* const kStandardVariables = R"(
.builtin argument0
.instance prototype 0
.instance message 8
.instance Object 9
.instance create 10
.instance sort 11
.instance splice 12
.instance parseInt 13
.instance undefined 14
.instance getPrototypeOf 15
.instance resource 16
.instance rmMain 17
)";

// tryCreate(Object) shows "caught " + the message of what Object.create(5) throws.
std::string StandardScripts() {
    // The script receives Object as argument0 and pushes it twice, once as `this` and once to read
    // `create` from. A prototype of 5 is neither an object nor null, so the call throws. What is
    // caught is an error object, hence the read of its message.
    return std::string(kStandardVariables) +
           TryScript("tryCreate", "args=1 locals=3", "    push.l.v $e$\n    push.v $message$ target=-9\n    call.i string argc=1\n",
                     R"(    push.i 5
    conv.i.v
    push.v $argument0$
    push.v $argument0$
    push.v $create$ target=-9
    call.v argc=1
    popz.v
)");
}

std::string StandardCreateCode() {
    std::string c = R"(
.entry pfl_Object_objMain_Create_0 locals=3
.local arr 1
.local proto 2
)";
    // The kind selects the rule for a text plus a number: kind 1 joins them as text, "12", and
    // kind 2 on the next line adds them as numbers, 3.
    c += Print("'1' + 2 (mode 1): ", Binary(Value("\"1\""), Int(2), "add.v.v kind=1"));
    c += Print("'1' + 2 (mode 2): ", Binary(Value("\"1\""), Int(2), "add.v.v kind=2"));
    c += Print("'a' + {}: ", Binary(Value("\"a\""), "    call.i @@NewObject@@ argc=0\n", "add.v.v kind=1"));
    // Two texts are compared as text: "1" sorts before "9", so the result is 1, where the numbers
    // 10 and 9 would give 0.
    c += Print("'10' < '9': ", Binary(Value("\"10\""), Value("\"9\""), "set.v.v kind=7\n    conv.b.v"));
    // null: the Object prototype's own prototype
    c += Global("Object") + "    push.v $prototype$ target=-9\n    pop.v.v $proto$\n";
    // There is no direct push of null here, so it is obtained by asking for the prototype of
    // Object.prototype, which must already be in `proto`.
    const std::string null = Method(Global("Object"), "getPrototypeOf", Local("proto"), 1);
    c += Print("null == undefined: ", Binary(null, Global("undefined"), "set.v.v kind=12\n    conv.b.v"));
    c += Int(1) + Int(9) + Int(10) + "    call.i @@NewArray@@ argc=3\n    pop.v.v $arr$\n";
    // Sorts in place and drops the returned array. Without a comparison function the elements are
    // ordered by their texts, so 10 comes before 9.
    c += Method(Local("arr"), "sort", "", 0) + "    popz.v\n";
    c += Print("[10, 9, 1].sort(): ", Local("arr"));
    c += Value("\"d\"") + Value("\"c\"") + Value("\"b\"") + Value("\"a\"") +
         "    call.i @@NewArray@@ argc=4\n    pop.v.v $arr$\n";
    // The arguments read (1, 2, "x"): from [a, b, c, d] two elements are taken out at index 1 and
    // x is put there. The array itself changes, so the next line, which prints a,x,d, has to
    // follow this one.
    c += Print("splice(1, 2, x) returns ", Method(Local("arr"), "splice", Value("\"x\"") + Int(2) + Int(1), 3));
    c += Print("and leaves ", Local("arr"));
    // Leading spaces are skipped, the sign is kept and 0x selects base 16: 0x1F is 31, so -31.
    c += Print("parseInt('  -0x1F'): ",
               Value("\"  -0x1F\"") + "    call.i @@GlobalScope@@ argc=0\n" + Global("parseInt") +
                   "    call.v argc=1\n");
    // Prints 0, the index of the game's first and only room.
    c += Print("resource.rmMain: ", Global("resource") + "    push.v $rmMain$ target=-9\n");
    c += Global("Object") + "    call.i tryCreate argc=1\n    popz.v\n";
    return c;
}

TEST_F(RunnerObjectRuntime, StandardObjectsAndOperatorsActAsTheLanguageSays) {
    WriteGame(R"({"game": {"name": "js_std", "header_version": 15, "flags": ["object_model"]},
 "scripts": ["tryCreate"],
 "objects": [{"name": "objMain", "events": [{"type": "create"}]}],
 "rooms": [{"name": "rmMain", "creation_code": true, "instances": [{"object": "objMain"}]}]})",
              StandardScripts() + StandardCreateCode(), 2);
    // Status 0, since the error from Object.create is caught within the script.
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 0) << err_;
    EXPECT_EQ(Output(),
              "'1' + 2 (mode 1): 12\n"
              "'1' + 2 (mode 2): 3\n"
              "'a' + {}: a[object Object]\n"
              "'10' < '9': 1\n"
              "null == undefined: 1\n"
              "[10, 9, 1].sort(): 1,10,9\n"
              "splice(1, 2, x) returns b,c\n"
              "and leaves a,x,d\n"
              "parseInt('  -0x1F'): -31\n"
              "resource.rmMain: 0\n"
              "caught NoMessage\n"
              "finally\n");
}

// Variables of the text-and-number game.
const char* const kTextVariables = R"(
.instance toUpperCase 0
.instance split 1
.instance length 2
.instance replace 3
.instance substring 4
.instance toString 5
.instance toPrecision 6
.instance Math 7
.instance round 8
.builtin argument0
.instance rmMain 9
.instance JSON 10
.instance parse 11
.instance Date 12
.instance toISOString 13
)";

// tryParse(JSON) shows "caught " + the text of what JSON.parse of a text with a stray character throws.
std::string TextScripts() {
    // The text is escaped twice, for C++ and for the assembler, and reaches the parser as
    // {"a":1}x. Counted from 0, the stray x stands at position 7, the number in the expected
    // message. Here the error object itself is turned into text, which puts its name, SyntaxError,
    // in front of the message.
    return TryScript("tryParse", "args=1 locals=3", "    push.l.v $e$\n    call.i string argc=1\n",
                     Method("    push.v $argument0$\n", "parse", Value("\"{\\\"a\\\":1}x\""), 1) + "    popz.v\n");
}

// The number is passed as text and pushed as a double, so it can have a fraction or exceed 32
// bits, as the join length 4294967295 does.
std::string Real(const std::string& text) { return "    push.d " + text + "\n    conv.d.v\n"; }

std::string TextCreateCode() {
    std::string c = "\n.entry pfl_Object_objMain_Create_0 locals=1\n";
    // The text is the UTF-8 of U+00FF and U+00DF. The first becomes U+0178, outside Latin-1; the
    // second stays as it is and is not widened to "SS".
    c += Print("upper: ", Method(Value("\"\xC3\xBF\xC3\x9F\""), "toUpperCase", "", 0));
    // The empty piece between the two commas counts: a, b, "", c make 4.
    c += Print("pieces: ", Method(Value("\"a,b,,c\""), "split", Value("\",\""), 1) + "    push.v $length$ target=-9\n");
    // A text pattern replaces its first match alone. In "abcb" the part before the match is a, the
    // match is b and the part after it is cb, which gives a[a|b|cb]cb with the second b untouched.
    c += Print("replace: ", Method(Value("\"abcb\""), "replace", Value("\"[$`|$&|$']\"") + Value("\"b\""), 2));
    // The call is substring(3, 1), as 3 is pushed last. The bounds are swapped when the first is
    // larger, so it gives the characters from 1 up to 3, "bc".
    c += Print("substring: ", Method(Value("\"abcde\""), "substring", Int(1) + Int(3), 2));
    c += Print("hex: ", Method(Int(255), "toString", Int(16), 1));
    c += Print("precision: ", Method(Int(5), "toPrecision", Int(3), 1));
    // A half rounds towards positive infinity, so -2.5 gives -2 and not -3.
    c += Print("round: ", Method(Global("Math"), "round", Real("-2.5"), 1));
    // argc=2 counts Date itself. Method emits this code twice, so two dates are made, which does
    // no harm as both stand for time 0.
    const std::string epoch = Int(0) + Global("Date") + "    call.i @@new@@ argc=2\n";  // new Date(0)
    c += Print("epoch: ", Method(epoch, "toISOString", "", 0));
    // 05:30 at an offset of +05:30 is midnight UTC on 1 January 2000, 946684800 seconds after the
    // epoch, given in milliseconds.
    c += Print("parsed: ", Method(Global("Date"), "parse", Value("\"2000-01-01T05:30:00.000+05:30\""), 1));
    c += Global("JSON") + "    call.i tryParse argc=1\n    popz.v\n";
    return c;
}

TEST_F(RunnerObjectRuntime, TextAndNumberMethodsGiveTheirTexts) {
    WriteGame(R"({"game": {"name": "js_text", "header_version": 15, "flags": ["object_model"]},
 "scripts": ["tryParse"],
 "objects": [{"name": "objMain", "events": [{"type": "create"}]}],
 "rooms": [{"name": "rmMain", "creation_code": true, "instances": [{"object": "objMain"}]}]})",
              std::string(kTextVariables) + TextScripts() + TextCreateCode(), 2);
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 0) << err_;
    EXPECT_EQ(Output(),
              "upper: \xC5\xB8\xC3\x9F\n"
              "pieces: 4\n"
              "replace: a[a|b|cb]cb\n"
              "substring: bc\n"
              "hex: ff\n"
              "precision: 5.00\n"
              "round: -2\n"
              "epoch: 1970-01-01T00:00:00.000Z\n"
              "parsed: 946684800000\n"
              "caught SyntaxError: JSON.parse - unexpected non-whitespace character at pos 7 of input\n"
              "finally\n");
}

// --- what scripts make of the runtime's own recursions and loops ---

const char* const kScriptDataManifest = R"({"game": {"name": "js_limits", "header_version": 15, "flags": ["object_model"]},
 "objects": [{"name": "objMain", "events": [{"type": "create"}]}],
 "rooms": [{"name": "rmMain", "creation_code": true, "instances": [{"object": "objMain"}]}]})";

const char* const kScriptDataVariables = R"(
.instance prototype 0
.instance Array 20
.instance join 21
.instance call 22
.instance sort 23
)";

// Arrays nested this deep overflow the native depth bound when converted to text.
constexpr int kNestedArrays = 2000;

// a = [a, 2]: an Array that holds itself, then [[[...]]] kNestedArrays deep, each
// converted to text (the deep one overflows the native depth bound).
std::string SelfHoldingArrayCode() {
    std::string c = std::string(kScriptDataVariables) + R"(
.entry pfl_Object_objMain_Create_0 locals=4
.local a 1
.local b 2
.local n 3
)";
    c += Int(2) + Int(1) + "    call.i @@NewArray@@ argc=2\n    pop.v.v $a$\n";
    // The store takes the array from the top, the key below it and the value below that, so a is
    // pushed both first and last.
    c += Local("a") + Int(0) + Local("a") + "    pop.v.v 0 target=-10\n";  // a[0] = a
    // Where the array meets itself again it contributes an empty text, so a reads ",2" and the sum
    // "x,2". Without that stop the conversion would never end.
    c += Print("'x' + a = ", Binary(Value("\"x\""), Local("a"), "add.v.v kind=1"));
    c += Print("string(a) = ", Local("a"));
    c += Method(Local("a"), "sort", "", 0) + "    popz.v\n";
    c += Print("a.sort() leaves ", Local("a"));
    // Starts from an empty array and wraps it in a new one until n has counted down from
    // kNestedArrays to 0. Building is a plain loop; it is the conversion to text that recurses.
    c += "    call.i @@NewArray@@ argc=0\n    pop.v.v $b$\n" + Int(kNestedArrays) + "    pop.v.v $n$\nnest:\n" + Local("b") +
         "    call.i @@NewArray@@ argc=1\n    pop.v.v $b$\n" + Local("n") +
         "    push.e 1\n    sub.i.v\n    pop.v.v $n$\n" + Local("n") + "    push.e 0\n    set.i.v kind=6\n    bt nest\n";
    // Must stay the last step: the conversion ends the event with the stack overflow message, so
    // neither this label nor anything placed after it would be shown.
    c += Print("nested deep: ", Local("b"));
    return c;
}

TEST_F(RunnerObjectRuntime, ArraysInsideThemselvesOrTooDeepEndWithTextOrTheStackOverflowBox) {
    WriteGame(kScriptDataManifest, SelfHoldingArrayCode(), 1);
    // The overflow is reported in the output, yet the run still ends with status 0.
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 0) << err_;
    EXPECT_EQ(Output(),
              "'x' + a = x,2\n"
              "string(a) = ,2\n"
              "a.sort() leaves ,2\n"
              "Stack overflow...: pfl_Object_objMain_Create_0\n");
}

// Array.prototype.join.call({length: <length>}) after the line "joining".
std::string GenericJoinCode(const std::string& length) {
    std::string c = std::string(kScriptDataVariables) + "\n.entry pfl_Object_objMain_Create_0\n";
    // Reads the join function itself, which then serves as the object whose `call` is invoked; the
    // object made below becomes the `this` of join.
    const std::string join = Global("Array") + "    push.v $prototype$ target=-9\n    push.v $join$ target=-9\n";
    // Shown before the join starts, so that the SIGTERM test can wait for this line and send the
    // signal while the join is at work.
    c += Value("\"joining\"") + "    call.i show_debug_message argc=1\n    popz.v\n";
    // The object has a length and no elements, so it takes almost no memory while join still has
    // to walk the full length.
    c += Print("joined: ", Method(join, "call", Real(length) + Value("\"length\"") + "    call.i @@NewObject@@ argc=2\n", 1));
    return c;
}

TEST_F(RunnerObjectRuntime, AGenericJoinOverAHugeLengthEndsByTheStepBudget) {
    // 4294967295 is above the budget of 2147483648 steps, so the join is stopped even though it is
    // one call from the script's side: its own passes count as well.
    WriteGame(kScriptDataManifest, GenericJoinCode("4294967295"), 1);
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 255) << err_ << Output();
    EXPECT_NE(Output().find("Execution stopped: pfl_Object_objMain_Create_0 took more than 2147483648 branches and "
                            "calls in one run"),
              std::string::npos)
        << Output();
}

TEST_F(RunnerObjectRuntime, AGenericJoinWithinTheBudgetEndsAtSigterm) {
    // 2000000000 stays below the budget of 2147483648, so the budget cannot be what ends the run,
    // and it is long enough that the join is still going when the signal comes. A much smaller
    // length could let it finish first.
    WriteGame(kScriptDataManifest, GenericJoinCode("2000000000"), 1);
    EXPECT_EQ(RunUntilLogged("-game game.win -headless -output out.txt", "joining", "out.txt"), kSigtermStatus)
        << err_ << Output();
    EXPECT_GE(secondsAfterSigterm_, 0);
    EXPECT_LT(secondsAfterSigterm_, 2.0);
    // The missing label shows that the join was cut short and did not finish before the signal
    // took effect.
    EXPECT_EQ(Output().find("joined: "), std::string::npos) << Output();
}

}  // namespace RunnerObjectRuntimeTest
