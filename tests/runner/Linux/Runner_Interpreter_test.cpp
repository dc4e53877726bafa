// The `runner` executable running assembled games headless: what their code
// writes with show_debug_message lands in the -output file, a fatal error in
// an event ends the process with its report, and endless recursion ends with
// the "Stack overflow..." box instead of a crash.

#include "BytecodeFib.h"
#include "BytecodeGame.h"
#include "RunnerExecutable.h"

namespace RunnerInterpreterTest {

// objA, objB (children of objAB) and objC set their instance's letter in
// their Create events; objMain, created last, runs the checks in its own.
const char* const kManifest = R"({"game": {"name": "vm_game", "header_version": 15},
 "scripts": ["fib"],
 "objects": [
   {"name": "objAB"},
   {"name": "objA", "parent": "objAB", "events": [{"type": "create"}]},
   {"name": "objB", "parent": "objAB", "events": [{"type": "create"}]},
   {"name": "objC", "events": [{"type": "create"}]},
   {"name": "objMain", "events": [{"type": "create"}]}],
 "rooms": [{"name": "rmMain", "instances": [
   {"object": "objA"}, {"object": "objB"}, {"object": "objC"}, {"object": "objMain"}]}]})";

// Prints <label> followed by the text of the value on top of the stack.
std::string Print(const std::string& label, const std::string& code) {
    return "    push.s \"" + label + "\"\n" + code + "    call.i string argc=1\n    add.v.s\n" +
           "    call.i show_debug_message argc=1\n    popz.v\n";
}

// Prints <label> followed by the item a typed computation leaves, stored in local n first.
std::string PrintItem(const std::string& label, const std::string& code, const std::string& type) {
    return Print(label, code + "    pop.v" + type + " $n$\n    push.l.v $n$\n");
}

std::string GameCode() {
    std::string code = std::string(kBytecodeFibScript) + R"(
.global acc 0
.instance letter 0
.entry pfl_Object_objA_Create_0
    push.s "A"
    pop.v.s $letter$
.entry pfl_Object_objB_Create_0
    push.s "B"
    pop.v.s $letter$
.entry pfl_Object_objC_Create_0
    push.s "C"
    pop.v.s $letter$
.entry pfl_Object_objMain_Create_0 locals=1
.local n 0
    push.s ""
    pop.v.s $letter$
)";
    code += Print("fib(20) ", "    push.e 20\n    pop.v.i $n$\n    push.l.v $n$\n    call.i fib argc=1\n");
    // Appends each visited instance's letter to acc.
    const auto with = [](const std::string& label, const std::string& target, const std::string& tag) {
        return "    push.s \"\"\n    pop.v.s $acc$\n    push.i " + target + "\n    pushenv " + tag + "_end\n" + tag +
               "_body:\n    push.v $acc$\n    push.v $letter$\n    add.v.v\n    pop.v.v $acc$\n" + tag +
               "_end:\n    popenv " + tag + "_body\n    push.s \"" + label +
               "\"\n    push.v $acc$\n    add.v.s\n    call.i show_debug_message argc=1\n    popz.v\n";
    };
    code += with("with all (A, B, C, then this one): ", "-3", "all");
    code += with("with objAB (A, B): ", "0", "ab");
    code += PrintItem("5 sub 3 = ", "    push.e 5\n    push.e 3\n    sub.i.i\n", ".i");
    code += PrintItem("int32 0x7FFFFFFF+1 = ", "    push.i 2147483647\n    push.e 1\n    add.i.i\n", ".i");
    code += PrintItem("3 mul \\\"ab\\\" = ", "    push.e 3\n    push.s \"ab\"\n    mul.s.i\n", ".s");
    code += PrintItem("7 div -2 = ", "    push.e 7\n    push.e -2\n    div.i.i\n", ".i");
    code += PrintItem("-7 mod 3 = ", "    push.e -7\n    push.e 3\n    mod.i.i\n", ".i");
    code += PrintItem("rem 7.9 by 2.5 = ", "    push.d 7.9\n    push.d 2.5\n    rem.d.d\n", ".d");
    code += PrintItem("0.1+0.2 == 0.3 is ",
                      "    push.d 0.1\n    push.d 0.2\n    add.d.d\n    push.d 0.3\n    set.d.d kind=3\n", ".b");
    code += PrintItem("\\\"abc\\\" < \\\"abd\\\" is ", "    push.s \"abc\"\n    push.s \"abd\"\n    set.s.s kind=1\n",
                      ".b");
    return code;
}

class RunnerInterpreter : public RunnerExecutable {
protected:
    // Writes the game as game.win (and its debug file); false when the writer
    // refused it. Its room rmMain gets an empty creation code, the game's
    // `roomCodeIndex`th code, so a headless run ends after the Create events.
    void WriteGame(std::string manifest, const std::string& assembly, int roomCodeIndex) {
        const std::string room = "{\"name\": \"rmMain\", ";
        ASSERT_NE(manifest.find(room), std::string::npos);
        manifest.replace(manifest.find(room), room.size(), room + "\"creation_code\": true, ");
        WriterOutput out;
        std::string error;
        ASSERT_TRUE(BuildBytecodeGame(manifest, assembly + EmptyRoomCreationCode("rmMain", roomCodeIndex), &out, &error))
            << error;
        Write("game.win", out.container);
        if (!out.debugFile.empty()) Write("game.vxdebug", out.debugFile);
    }
    std::string Output() const { return ReadFile(folder_ / "out.txt"); }
};

TEST_F(RunnerInterpreter, AnAssembledGameWritesWhatItComputes) {
    WriteGame(kManifest, GameCode(), 5);
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 0) << err_;
    EXPECT_EQ(Output(),
              "fib(20) 6765\n"
              "with all (A, B, C, then this one): CBA\n"
              "with objAB (A, B): AB\n"
              "5 sub 3 = 2\n"
              "int32 0x7FFFFFFF+1 = -2147483648\n"
              "3 mul \"ab\" = ababab\n"
              "7 div -2 = -3\n"
              "-7 mod 3 = -1\n"
              "rem 7.9 by 2.5 = 3\n"
              "0.1+0.2 == 0.3 is 1\n"
              "\"abc\" < \"abd\" is 1\n");
}

// The bitwise, shift, unary and conversion instructions; each line is built
// from string items (conv to .s) and shown as a value.
const char* const kTypedGame = R"(
.entry pfl_Object_objMain_Create_0
    push.s "1 shl 33 = "
    push.e 1
    push.e 33
    shl.i.i
    conv.i.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.s "int64 1 shl 64 = "
    push.l 1
    push.e 64
    shl.i.l
    conv.l.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.s "-8 shr 1 = "
    push.e -8
    push.e 1
    shr.i.i
    conv.i.s
    add.s.s
    push.s ", unsigned "
    add.s.s
    push.e -8
    push.e 1
    shr.i.i arg=32768
    conv.i.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.s "6.7 and 3.2 = "
    push.d 6.7
    push.d 3.2
    and.d.d
    conv.d.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.s "double 4 or bool 1 = "
    push.d 4
    push.b true
    or.b.d
    conv.d.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.s "neg of bool 1 = "
    push.d -1
    push.b true
    neg.b.b
    and.b.d
    conv.d.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.s "not of bool 0 = "
    push.b false
    not.b.b
    conv.b.i
    conv.i.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.s "conv 1000000, 0.0001, 123456789: "
    push.d 1000000
    conv.d.s
    add.s.s
    push.s " "
    add.s.s
    push.d 0.0001
    conv.d.s
    add.s.s
    push.s " "
    add.s.s
    push.d 123456789
    conv.d.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.s "\"12abc\" to int32 "
    push.s "12abc"
    conv.s.i
    conv.i.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.s "2.7 and -2.7 to int32 "
    push.d 2.7
    conv.d.i
    conv.i.s
    add.s.s
    push.s " and "
    add.s.s
    push.d -2.7
    conv.d.i
    conv.i.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
    push.s "\"TRUE\" to bool "
    push.s "TRUE"
    conv.s.b
    conv.b.i
    conv.i.s
    add.s.s
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
)";

TEST_F(RunnerInterpreter, BitwiseShiftUnaryAndConversionInstructionsRun) {
    WriteGame(R"({"game": {"name": "vm_typed", "header_version": 15},
 "objects": [{"name": "objMain", "events": [{"type": "create"}]}],
 "rooms": [{"name": "rmMain", "instances": [{"object": "objMain"}]}]})",
              kTypedGame, 1);
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 0) << err_;
    EXPECT_EQ(Output(),
              "1 shl 33 = 2\n"
              "int64 1 shl 64 = 0\n"
              "-8 shr 1 = -4, unsigned 2147483644\n"
              "6.7 and 3.2 = 2\n"
              "double 4 or bool 1 = 5\n"
              "neg of bool 1 = -1\n"
              "not of bool 0 = 1\n"
              "conv 1000000, 0.0001, 123456789: 1e+006 0.0001 1.23457e+008\n"
              "\"12abc\" to int32 12\n"
              "2.7 and -2.7 to int32 2 and -2\n"
              "\"TRUE\" to bool 0\n");
}

TEST_F(RunnerInterpreter, DividingByZeroInCreateEndsTheProcessWithTheReport) {
    WriteGame(R"({"game": {"name": "vm_div", "header_version": 15},
 "objects": [{"name": "objMain", "events": [{"type": "create"}]}],
 "rooms": [{"name": "rmMain", "instances": [{"object": "objMain"}]}]})",
              R"(
.entry pfl_Object_objMain_Create_0 locals=1
.local x 0
.source x = 1;
.source x = 7 div 0;
.line 1
    push.e 1
    pop.v.i $x$
.line 2
    push.e 7
    push.e 0
    div.i.i
    pop.v.i $x$
)", 1);
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 255) << err_;
    const std::string rule(92, '#');
    EXPECT_EQ(Output(), "ERROR!!! :: " + rule + "\nFATAL ERROR in\naction number 1\nof Create Event\nfor object objMain:\n\n\n" +
                            "DoDiv :: Divide by zero\n at pfl_Object_objMain_Create_0 (line 2) - x = 7 div 0;\n" + rule +
                            "\n" + std::string(92, '-') + "\n\n");
}

// A fatal error a built-in reports (room_goto of a room the game lacks) stops
// the game rather than the process at once; the room's creation code still
// ends the headless run, and the process must still leave with a failure.
TEST_F(RunnerInterpreter, AFatalErrorOfABuiltInEndsTheProcessWithAFailureStatus) {
    WriteGame(R"({"game": {"name": "vm_fatal", "header_version": 15},
 "objects": [{"name": "objMain", "events": [{"type": "create"}]}],
 "rooms": [{"name": "rmMain", "instances": [{"object": "objMain"}]}]})",
              R"(
.entry pfl_Object_objMain_Create_0
    push.e 99
    conv.i.v
    call.i room_goto argc=1
    popz.v
)", 1);
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 1) << err_;
    EXPECT_NE(Output().find("FATAL ERROR in\naction number 1\nof Create Event\nfor object objMain:\n\n\n"
                            "Unexisting room number: 99"),
              std::string::npos)
        << Output();
}

TEST_F(RunnerInterpreter, EndlessRecursionEndsWithTheStackOverflowBox) {
    WriteGame(R"({"game": {"name": "vm_deep", "header_version": 15}, "scripts": ["recurse"],
 "objects": [{"name": "objMain", "events": [{"type": "create"}]}],
 "rooms": [{"name": "rmMain", "instances": [{"object": "objMain"}]}]})",
              R"(
.entry pfl_Script_recurse args=1 locals=1
.local l 0
    push.s "deeper"
    pop.v.s $l$
    push.l.v $l$
    call.i recurse argc=1
    ret.v
.entry pfl_Object_objMain_Create_0
    call.i recurse argc=0
    popz.v
)", 2);
    EXPECT_EQ(Run("-game game.win -headless -output out.txt"), 0) << err_;
    EXPECT_EQ(Output(), "Stack overflow...: pfl_Script_recurse\n");
    EXPECT_NE(err_.find("Stack overflow...: pfl_Script_recurse"), std::string::npos) << err_;
}

}  // namespace RunnerInterpreterTest
