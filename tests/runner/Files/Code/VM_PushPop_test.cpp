// Pushes, pops, dup, pop.e, popz and break: item sizes and forms, references
// of copied values, raw rearrangements, and the checks that keep every
// instruction on the items of its own call.

#include "InterpreterFixture.h"

namespace {

using PushPopTest = InterpreterTest;

// The operands of push.i.e and push.e are 16 bits wide and sign-extended: 32768 - 65536 is -32768,
// and 65535 - 65536 is -1. The suffix given to Leaves names the type of the item that each push
// makes. In the last case the local starts as "ab" and is pushed twice, and both copies must still
// be readable when add joins them.
TEST_F(PushPopTest, ConstantsAndShortPushes) {
    RunTable({
        {"push.i 0x8000 is -32768", Leaves("push.i.e 32768", ".i"), "int32 -32768"},
        {"push.e 0xFFFF is -1", Leaves("push.e 65535", ".i"), "int32 -1"},
        {"push.l takes 8 bytes", Leaves("push.l -5", ".l"), "int64 -5"},
        {"push.f widens to a real", Leaves("push.f 0.5", ".f"), "real 0.5"},
        {"push.s makes a string item", Leaves("push.s \"hi\"", ".s"), "string hi"},
        {"push.b is a bool item", Leaves("push.b true", ".b"), "bool 1"},
        {"a pushed string local shares its record", Leaves("push.l.v $a$\npush.l.v $a$\nadd.v.v", ".v"),
         "string abab", Text("ab")},
    });
}

// The second type letter names the item on the stack, and the local receives a value of the
// matching kind: int32 and int64 become reals, a bool stays a bool. Bool and int32 items are both
// one word and may be read as each other, so the negated true is stored as -1 and an int32 2 read
// as bool gives 1. A string item has no such reading and is refused.
TEST_F(PushPopTest, PopsConvertTheirValueItems) {
    // The fields after the expected text are the starting values of the locals a and b. A code
    // that must fail is not wrapped in Leaves. The names in the error texts count the rows from 0,
    // so a row inserted before the string item's case changes its case_6. With an index the value
    // is pushed first and the index lies on top.
    RunTable({
        {"an int32 item becomes a real", Leaves("push.e 7\npop.v.i $a$\npush.l.v $a$", ".v"), "real 7"},
        {"an int64 item becomes a real", Leaves("push.l 9\npop.v.l $a$\npush.l.v $a$", ".v"), "real 9"},
        {"a bool item becomes a bool", Leaves("push.b true\npop.v.b $a$\npush.l.v $a$", ".v"), "bool 1"},
        {"a string item becomes a string", Leaves("push.s \"s\"\npop.v.s $a$\npush.l.v $a$", ".v"), "string s"},
        {"a bool item read as int32 (both one word)", Leaves("push.b true\nneg.b.b\npop.v.i $a$\npush.l.v $a$", ".v"),
         "real -1"},
        {"an int32 item read as bool", Leaves("push.e 2\npop.v.b $a$\npush.l.v $a$", ".v"), "bool 1"},
        {"a string item is not read as int32", "push.s \"s\"\npop.v.i $a$",
         "Pop :: stack holds string where int32 was declared, in case_6 at 0x00000008"},
        {"a real over a string local releases the string", Leaves("push.d 1.5\npop.v.d $a$\npush.l.v $a$", ".v"),
         "real 1.5", Text("gone")},
        {"a real value over an undefined local", Leaves("push.l.v $b$\npop.v.v $a$\npush.l.v $a$", ".v"), "real 2",
         ScriptValue_Undefined(), ScriptValue_Real(2)},
        {"a store with an index goes to the element",
         Leaves("push.d 2.5\npush.e 1\npop.v.d $a$ index\npush.e 1\npush.v $a$ index", ".v"), "real 2.5",
         ScriptValue_Real(0)},
        {"a string value into a real local", Leaves("push.l.v $b$\npop.v.v $a$\npush.l.v $a$", ".v"), "string t",
         ScriptValue_Real(1), Text("t")},
        {"the .i form has its value on top", Leaves("push.e 4\npop.i.i $a$\npush.l.v $a$", ".v"), "real 4"},
        {"a float item is not popped", "push.f 1\npop.v.f $a$", "Pop :: Execution Engine"},
        {"a pop of another first type", "push.e 1\npop.d.i 0", "Pop :: Execution Error - Instruction malformed"},
        {"a local read before it was set", "push.l.v $a$", "local variable a(100000, -2147483648) not set before "
                                                          "reading it.",
         KindValue(VALUE_UNSET)},
    });
}

// dup n copies the top n + 1 items and keeps their order: 5 3 becomes 5 3 5 3, and the three
// subtractions give 2, then 3 - 2 = 1, then 5 - 1 = 4. With 32770 only the item two below the top
// is copied, so 1 2 3 gains a 1 and 3 - 1 leaves 2.
TEST_F(PushPopTest, DupCopiesItemsAndTheirReferences) {
    // The lists in the swap case read from the top down. After the swap B is on top, C beneath it
    // and A last, so the first add gives "CB" and the second "ACB"; without the swap the same adds
    // would give "CBA". With a single int on the stack, dup.i 1 needs two and runs into the base
    // record.
    RunTable({
        {"dup 0 copies the top value (the record gains a reference)",
         Leaves("push.l.v $a$\ndup.v 0\nadd.v.v", ".v"), "string xx", Text("x")},
        {"dup 0 of a string item", Leaves("push.s \"y\"\ndup.s 0\nadd.s.s", ".s"), "string yy"},
        {"dup 1 copies the top two in order",
         Leaves("push.e 5\npush.e 3\ndup.i 1\nsub.i.i\nsub.i.i\nsub.i.i", ".i"), "int32 4"},
        {"dup 0x8002 copies the item two below the top",
         Leaves("push.e 1\npush.e 2\npush.e 3\ndup.i 32770\nsub.i.i", ".i"), "int32 2"},
        {"swap a=1 b=2 on [A, B, C] leaves [B, C, A]",
         Leaves("push.s \"C\"\npop.v.s $a$\npush.l.v $a$\npush.s \"B\"\npop.v.s $a$\npush.l.v $a$\n"
                "push.s \"A\"\npop.v.s $a$\npush.l.v $a$\ndup.v 274\nadd.v.v\nadd.v.v",
                ".v"),
         "string ACB"},
        {"swap of other types", "push.e 1\npush.e 2\ndup.i 257",
         "Argument type 2 currently unhandled by DoDup swap mode"},
        {"dup of an item of another type", "push.e 1\ndup.v 0",
         "DoDup :: stack holds int32 where value was declared, in case_6 at 0x00000004"},
        {"dup past the run's first item", "push.e 1\ndup.i 1",
         "DoDup :: stack holds the run's base record where int32 was declared, in case_7 at 0x00000004"},
    });
}

// The low byte of the operand counts the 4-byte words that the top item moves beneath, and the
// high byte, taken as signed, the words dropped afterwards. In the first case 100 goes below 10
// and 4, then 10 - 4 = 6 and 100 + 6 = 106. 257 is one word each: 10 4 3 becomes 10 3 4, and
// dropping the 4 leaves 3 on top.
TEST_F(PushPopTest, PopERotatesWholeItemsOnly) {
    // The refused moves would break up or leave the run's items. Two words are only 8 bytes of a
    // 16-byte value, three words reach past the single int that was pushed, and 65281 has the high
    // byte 0xFF, which is -1 word and so -4 bytes in the message.
    RunTable({
        {"the top value goes beneath two ints", Leaves("push.e 10\npush.e 4\npush.l.v $a$\npop.e.v 2\nsub.i.i\nadd.i.v",
                                                       ".v"),
         "real 106", ScriptValue_Real(100)},
        {"then the stack pointer drops an int", Leaves("push.e 10\npush.e 4\npush.e 3\npop.e.i 257", ".i"),
         "int32 3"},
        {"beneath half of a value", "push.l.v $a$\npush.e 4\npop.e.i 2",
         "Pop :: Execution Error - pop.e of 8 bytes beneath 4, then 0, leaves the items of case_2 at 0x0000000c",
         ScriptValue_Real(1)},
        {"beneath the run's first item", "push.e 4\npop.e.i 3",
         "Pop :: Execution Error - pop.e of 12 bytes beneath 4, then 0, leaves the items of case_3 at 0x00000004"},
        {"down the stack", "push.e 4\npush.e 4\npop.e.i 65281",
         "Pop :: Execution Error - pop.e of 4 bytes beneath 4, then -4, leaves the items of case_4 at 0x00000008"},
    });
}

// Ownership decides who writes in place. A store through a, the owner, changes the one array that
// b also refers to, so b reads 5. A store through b copies first, so a still reads 1.
TEST_F(PushPopTest, ElementsOfLocalArraysAreReadAndWrittenByTheirOwnersRules) {
    // a[0] = 1 makes a an array that its slot owns.
    const std::string make = "push.d 1\npush.e 0\npop.v.d $a$ index\n";
    // The array has to exist before it is shared, hence make comes first. The plain pop.v.v into b
    // copies no elements, which is why a later store by the owner is visible there.
    const std::string share = make + "push.l.v $a$\npop.v.v $b$\n";
    // Every case pushes its index again for each access, since a store or read takes it off the
    // stack. The offset 0x24 in the last case is the length of the code before the failing push:
    // 12 + 4 + 8 bytes for make and 12 for push.d, 36 in all. Changing make shifts it.
    RunTable({
        {"the owner writes in place", Leaves(make + "push.d 5\npush.e 0\npop.v.d $a$ index\npush.e 0\npush.v $a$ index",
                                             ".v"),
         "real 5"},
        {"a store by the owner is seen by a sharer",
         Leaves(share + "push.d 5\npush.e 0\npop.v.d $a$ index\npush.e 0\npush.v $b$ index", ".v"), "real 5"},
        {"a store by a sharer copies the array first",
         Leaves(share + "push.d 5\npush.e 0\npop.v.d $b$ index\npush.e 0\npush.v $a$ index", ".v"), "real 1"},
        {"an int32 item is stored as a real", Leaves(make + "push.e 9\npush.e 0\npop.v.i $a$ index\npush.e 0\n"
                                                     "push.v $a$ index",
                                                     ".v"),
         "real 9"},
        {"a store past the row's end grows it",
         Leaves(make + "push.d 7\npush.e 3\npop.v.d $a$ index\npush.e 3\npush.v $a$ index", ".v"), "real 7"},
        {"a real over a string element releases the string",
         Leaves("push.s \"x\"\npush.e 0\npop.v.s $a$ index\npush.d 2\npush.e 0\npop.v.d $a$ index\npush.e 0\n"
                "push.v $a$ index",
                ".v"),
         "real 2"},
        {"a string element is read as a string",
         Leaves("push.s \"x\"\npush.e 0\npop.v.s $a$ index\npush.e 0\npush.v $a$ index", ".v"), "string x"},
        {"an index item of another type", make + "push.d 0\npush.v $a$ index",
         "Push :: stack holds double where int32 was declared, in case_7 at 0x00000024"},
    });
}

// popz trusts the declared type for the size but checks it against the item, so the int32 left
// under a dropped double shows that exactly 8 bytes went. Of the break codes used here only 65535
// checks the index: 0 to 31999 pass and stay on the stack for the access that follows, while 32000
// and -1 end the run.
TEST_F(PushPopTest, PopzDropsByTypeAndBreakChecksIndices) {
    RunTable({
        {"popz.d drops 8 bytes", Leaves("push.e 1\npush.d 2\npopz.d", ".i"), "int32 1"},
        {"popz of a type without bytes drops nothing", Leaves("push.e 1\npopz.9", ".i"), "int32 1"},
        {"popz.v of a value of another type", "push.e 1\npopz.v",
         "DoPopNull :: stack holds int32 where value was declared, in case_2 at 0x00000004"},
        {"index 32000", "push.i 32000\nbreak 65535", "Array index must be < 32000"},
        {"index 31999", Leaves("push.i 31999\nbreak 65535", ".i"), "int32 31999"},
        {"index -1", "push.e -1\nbreak 65535", "Array index must be +'ve"},
        {"other break codes do nothing", Leaves("push.e 2\nbreak 7", ".i"), "int32 2"},
    });
}

// The check comes before anything is dropped. The error therefore names the script, not the
// calling case, and gives offset 0, its first instruction. If popz went through, the call's record
// would be lost and the script could not return to its caller.
TEST_F(PushPopTest, ItemsBelowTheCallAreOutOfReach) {
    // A script that takes more than it pushed meets its call record.
    RunTable({{"popz at a script's start", "call.i Grab argc=0",
               "DoPopNull :: stack holds a call record where value was declared, in pfl_Script_Grab at 0x00000000"}},
             ".entry pfl_Script_Grab\n    popz.v\n", Manifest({"Grab"}));
}

}  // namespace
