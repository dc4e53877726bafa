// Compiled game functions written with the toolkit, run the way the runner
// runs them: an event handler through its code entry, scripts called directly,
// a built-in by reference id, a with-loop, and a run-time error deep inside.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../Instance/InstanceFixture.h"
#include "ErrorCapture.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Compiled.h"
#include "Files/Instance/Variable_Access.h"

using namespace Compiled;

namespace {

constexpr int32_t kObjectParent = 0;  // the fixture's parent object
// Slots are addressed by number in m_pSlots. Slot 0 serves as the score in the Create event and as
// an array in the reference test, so its kind depends on the test.
constexpr int32_t kSlotScore = 0;
constexpr int32_t kSlotName = 1;

// --- the game's references, as the loader fills them ---
NameRef g_ref_test_log{"test_log", 0};
// The 0 is only a placeholder: SetUp writes the real id before compiled code reads through the
// reference.
NameRef g_ref_id{"id", 0};

// What the test built-in saw, one line per call: "<self id>/<other id>: arg, arg".
std::vector<std::string> s_calls;

// Reals lose their fraction, so an id prints as "12" and not as the "12.000000" that
// std::to_string gives a double. That lets expected lines be built from the integer ids.
std::string ArgText(const ScriptValue& v) {
    if (v.Kind() == VALUE_STRING) return ScriptValue_GetText(&v);
    if (v.Kind() == VALUE_REAL) return std::to_string(static_cast<long long>(v.real));
    return "?";
}

// A null instance shows as -1, so the built-in can be called without a self or other and still log
// a full line.
int32_t IdOf(CInstance* instance) { return instance != nullptr ? instance->id : -1; }

void TestLog(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    std::string line = std::to_string(IdOf(self)) + "/" + std::to_string(IdOf(other)) + ":";
    for (int32_t i = 0; i < argc; ++i) line += (i == 0 ? " " : ", ") + ArgText(args[i]);
    s_calls.push_back(line);
    // The argument count goes back as a real; the compiled functions here ignore it.
    ScriptValue_SetReal(result, argc);
}

// --- the compiled game ---

// script Inner(argument0): joins a text and a number, a run-time error.
ScriptValue* pfl_Script_Inner(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                              ScriptValue** args) {
    // The frame stays on the call stack until the scope ends, and this text is the name that a
    // "called from" line of the error report shows.
    CODE_FRAME("pfl_Script_Inner");
    (void)self;
    (void)other;
    Local text;
    LINE(1); text = "score ";
    LINE(2); return Return(result, text + ARG(0));
}

// script Outer(argument0): logs through a built-in, then calls Inner.
ScriptValue* pfl_Script_Outer(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                              ScriptValue** args) {
    CODE_FRAME("pfl_Script_Outer");
    static Scratch scratch_;
    LINE(3); Call(scratch_, g_ref_test_log, self, other, "outer", ARG(0));
    LINE(4); Local r = CallScript(pfl_Script_Inner, self, other, 7);
    LINE(5); return Return(result, r);
}

// The Create event of objParent: a slot write, a with-loop over objParent
// (children too), then the script chain.
void pfl_Object_objParent_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_objParent_Create_0");
    static Scratch scratch_;
    // The score starts at 10 and the last statement adds 1, so 11 at the end proves that the event
    // ran on past the error in the scripts.
    LINE(1); Slot(self, kSlotScore) = 10;
    // WITH rebinds the parameters self and other themselves: in the body self is the visited
    // instance and other is the one that ran the event. Both must be back for the "after" call
    // below.
    LINE(2); WITH(kObjectParent) {
        LINE(3); Call(scratch_, g_ref_test_log, self, other, "visit", BuiltinGet(self, g_ref_id));
    }
    LINE(5); Call(scratch_, g_ref_test_log, self, other, "after");
    LINE(6); CallScript(pfl_Script_Outer, self, other, "arg");
    LINE(7); Slot(self, kSlotScore) = Slot(self, kSlotScore) + 1;
}

// The position in this table is the code index: the first test opens the Create event as CCode(2,
// 0), so reordering entries breaks its name check.
CodeTableEntry kCompiledCodeTable[] = {
    CodeTable_Script("pfl_Script_Outer", pfl_Script_Outer),
    CodeTable_Script("pfl_Script_Inner", pfl_Script_Inner),
    CodeTable_Code("pfl_Object_objParent_Create_0", pfl_Object_objParent_Create_0),
};
GameLinkRecord s_compiledLinkRecord{nullptr, 0, 0, 4, 3, nullptr, nullptr, kCompiledCodeTable};

// Registers the test built-in, resolves both references and installs the link record, then undoes
// this after each test. The capture member is constructed before SetUp, so a run-time error
// returns to the test from the start.
class CompiledTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        // The function must be added before its id can be looked up by name on the next line.
        Code_Function_Add("test_log", TestLog, -1, false);
        Code_Function_FindId(g_ref_test_log.name, &g_ref_test_log.id);
        g_ref_id.id = Code_Variable_FindOrAdd(g_ref_id.name);
        g_pGameLinkRecord = &s_compiledLinkRecord;
        // The log is shared by the whole file, so lines from an earlier test would otherwise show
        // up in this one.
        s_calls.clear();
    }
    void TearDown() override {
        // Checked before anything is torn down: a frame left behind would leave g_pCallStackTop
        // pointing into a finished function.
        EXPECT_EQ(g_pCallStackTop, nullptr) << "every frame popped";
        Code_Shutdown();
        Code_Function_Free();
        VM_WithCollectListFree();
        g_pGameLinkRecord = nullptr;
        // The capture's destructor runs only after TearDown, so the last report's reference is
        // dropped here, ahead of the base teardown.
        errors_.Reset();
        InstanceTest::TearDown();
    }
    ErrorCapture errors_;
};

TEST_F(CompiledTest, AnEventRunsScriptsBuiltinsAndAWithLoopAndReportsTheCallChain) {
    CInstance* caller = Spawn(InstanceTest::kObjectOther);
    // The order of these spawns fixes the expected visits: p1, c1, p2 are created in turn and
    // visited as p2, c1, p1. The caller and eventOther are of another object and must not be
    // visited.
    CInstance* p1 = Spawn(InstanceTest::kObjectParent);
    CInstance* c1 = Spawn(InstanceTest::kObjectChild);
    CInstance* p2 = Spawn(InstanceTest::kObjectParent);
    CInstance* eventOther = Spawn(InstanceTest::kObjectOther);

    CCode create(2, 0);
    ASSERT_STREQ(create.m_pName, "pfl_Object_objParent_Create_0");
    // Success is expected although a script inside raises an error, since the error returns to the
    // event instead of ending it.
    EXPECT_TRUE(Code_Execute(caller, eventOther, &create, nullptr, 0));

    const std::string c = std::to_string(caller->id);
    const std::string o = std::to_string(eventOther->id);
    auto line = [](CInstance* self, const std::string& other, const std::string& text) {
        return std::to_string(self->id) + "/" + other + ": " + text;
    };
    const std::vector<std::string> expected = {
        // The with-loop: children included, last collected first, other = the caller.
        line(p2, c, "visit, " + std::to_string(p2->id)),
        line(c1, c, "visit, " + std::to_string(c1->id)),
        line(p1, c, "visit, " + std::to_string(p1->id)),
        // Self and other are back after the loop.
        line(caller, o, "after"),
        // The script's built-in call with the event's self and other.
        line(caller, o, "outer, arg"),
    };
    // Comparing the whole list checks order and count together, so an extra or missing visit fails
    // too.
    EXPECT_EQ(s_calls, expected);

    // The error inside Inner names every compiled function on the chain, innermost first.
    ASSERT_TRUE(errors_.Reported());
    EXPECT_TRUE(errors_.Says("unable to add a number to string"));
    // The dashes and the three lines are matched as one piece of text, so a frame in between or a
    // different order fails.
    const std::string chain = std::string(92, '-') + "\n" +
                              "called from - pfl_Script_Inner (line 2)\n"
                              "called from - pfl_Script_Outer (line 4)\n"
                              "called from - pfl_Object_objParent_Create_0 (line 6)\n";
    EXPECT_TRUE(errors_.Says(chain)) << errors_.Report();

    // The event went on after the error (the game returns to its caller).
    EXPECT_EQ(caller->m_pSlots[kSlotScore].real, 11.0);
}

TEST_F(CompiledTest, LeavingAWithLoopEarlyRestoresSelfAndOther) {
    CInstance* caller = Spawn(InstanceTest::kObjectOther);
    Spawn(InstanceTest::kObjectParent);
    Spawn(InstanceTest::kObjectChild);
    // WITH works on variables named self and other in the surrounding scope, so plain locals can
    // stand in for a compiled function's parameters.
    CInstance* self = caller;
    CInstance* other = nullptr;
    int visits = 0;
    WITH(kObjectParent) {
        ++visits;
        EXPECT_EQ(other, caller);
        // Three ways out of a loop are covered in this test: break here, return below, and a
        // target that matches nothing.
        break;
    }
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(self, caller);
    EXPECT_EQ(other, nullptr);

    // Capturing by reference lets WITH change the outer self and other, so the check after the
    // call sees whether the return restored them.
    auto returnsFromInside = [&]() -> int32_t {
        WITH(kObjectParent) {
            // The return value is computed before the loop's cleanup runs, so it is the visited
            // instance's id and not the caller's.
            return self->id;
        }
        return -1;
    };
    EXPECT_NE(returnsFromInside(), caller->id);
    EXPECT_EQ(self, caller);
    for ([[maybe_unused]] CInstance* i : With(TARGET_NOONE, self, other)) ADD_FAILURE() << "noone runs nothing";
    // A fractional target must not round up to the next id: id + 0.7 may reach only the caller.
    for (CInstance* i : With(static_cast<double>(caller->id) + 0.7, self, other)) EXPECT_EQ(i, caller);
}

TEST_F(CompiledTest, FramesPopOnEveryWayOut) {
    CallStackRecord* before = g_pCallStackTop;
    auto early = [](bool leave) {
        CODE_FRAME("pfl_Script_Early");
        LINE(1);
        // The line is copied into the return value while the frame is still on the stack; the pop
        // comes afterwards.
        if (leave) return g_pCallStackTop->line;
        LINE(2);
        return g_pCallStackTop->line;
    };
    EXPECT_EQ(early(true), 1);
    EXPECT_EQ(early(false), 2);
    EXPECT_EQ(g_pCallStackTop, before);
    {
        CODE_FRAME("outer");
        EXPECT_EQ(frame_.m_Record.line, -1) << "no line before the first statement";
        {
            CODE_FRAME("inner");
            // Wrapping the literal in std::string makes this compare characters and not pointers.
            EXPECT_EQ(g_pCallStackTop->previous->codeName, std::string("outer"));
        }
        EXPECT_EQ(g_pCallStackTop, &frame_.m_Record);
        {
            // Named Frame objects are used because CODE_FRAME declares a variable called frame_,
            // which cannot be declared twice in one block.
            Frame second("second");
            Frame third("third");
            Code_PopCallStack(&second.m_Record);  // unwinding past both
            EXPECT_EQ(g_pCallStackTop, &frame_.m_Record);
        }
        // The destructors of third and second have now run on records that were already off the
        // stack; they must leave the outer frame on top.
        EXPECT_EQ(g_pCallStackTop, &frame_.m_Record);
    }
    EXPECT_EQ(g_pCallStackTop, before);
}

TEST_F(CompiledTest, LocalsSlotsAndResultsKeepTheReferenceRules) {
    CInstance* self = Spawn(InstanceTest::kObjectOther);
    ScriptString* record = nullptr;
    {
        Local a = "shared";
        // A raw pointer that adds no reference, so the counts below are those of the values alone.
        record = a.m_Value.str;
        Local b = a;
        Slot(self, kSlotName) = b;
        // The three holders are a, b and the slot.
        EXPECT_EQ(record->refCount, 3);
        // A move hands the reference over: the count stays 3 and b becomes undefined, so b's
        // destructor has nothing to release.
        Local moved = std::move(b);
        EXPECT_EQ(record->refCount, 3);
        EXPECT_EQ(b.m_Value.kind, VALUE_UNDEFINED);
    }
    EXPECT_EQ(record->refCount, 1) << "locals released, the slot keeps its reference";

    ScriptValue result = ScriptValue_Real(0);
    Return(&result, Slot(self, kSlotName));
    EXPECT_EQ(record->refCount, 2);
    // Return releases what the result held before: the count went from 1 to 2 with the string and
    // drops to 1 when 4 replaces it.
    Return(&result, 4);
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(result.real, 4.0);

    Local sum = Slot(self, kSlotName) + " text";
    EXPECT_STREQ(ScriptValue_GetText(sum.Ptr()), "shared text");
    Local n = Local(2) * 3 - 1;
    EXPECT_EQ(n.m_Value.real, 5.0);
    EXPECT_TRUE(n == 5);
    EXPECT_TRUE(Local("abc") == "abc");
    EXPECT_TRUE(Local("abc") < "abd");

    Slot(self, kSlotScore) = 1;
    Slot(self, kSlotScore) += 4;
    Slot(self, kSlotScore) *= 2;
    EXPECT_EQ(self->m_pSlots[kSlotScore].real, 10.0);
    Local word = "ab";
    word += "c";
    EXPECT_STREQ(ScriptValue_GetText(word.Ptr()), "abc");
    word = ScriptValue_GetText(word.Ptr());  // a text that lives in the value itself
    // The slot holds the last reference to "shared" here, so the assignment must copy the text
    // before it releases the old string.
    Slot(self, kSlotName) = ScriptValue_GetText(Slot(self, kSlotName).Ptr());
    EXPECT_STREQ(ScriptValue_GetText(word.Ptr()), "abc");
    EXPECT_STREQ(ScriptValue_GetText(Slot(self, kSlotName).Ptr()), "shared");

    // Arrays: a slot becomes an array on its first element write.
    SetElement(Slot(self, kSlotScore), 2, "third");
    // The index is truncated, so 0.9 writes element 0. Element 1 is never written and reads as 0
    // below.
    SetElement(Slot(self, kSlotScore), 0.9, 7);
    Local copy = Slot(self, kSlotScore);
    SetElement(copy, 1, 5);  // copy on write: the slot's array stays as it was
    EXPECT_STREQ(ScriptValue_GetText(Element(Slot(self, kSlotScore), 2).Ptr()), "third");
    EXPECT_EQ(Element(Slot(self, kSlotScore), 0).m_Value.real, 7.0);
    EXPECT_EQ(Element(Slot(self, kSlotScore), 1).m_Value.real, 0.0);
    EXPECT_EQ(Element(copy, 1).m_Value.real, 5.0);
    EXPECT_FALSE(errors_.Reported());
    // The array has elements 0 to 2, so index 3 yields undefined and reports an error. The check
    // that no error was reported therefore has to come first.
    EXPECT_EQ(Element(Slot(self, kSlotScore), 3).m_Value.kind, VALUE_UNDEFINED);
    EXPECT_TRUE(errors_.Says("out of bounds"));
}

TEST_F(CompiledTest, ABadSlotOrMissingArgumentIsSafe) {
    CInstance* self = Spawn(InstanceTest::kObjectOther);
    Slot(self, 4) = 1;
    EXPECT_TRUE(errors_.Says("variable slot 4 out of range"));
    // Without a reset the old report would satisfy the next check.
    errors_.Reset();
    Slot(nullptr, 0) = 1;
    EXPECT_TRUE(errors_.Reported());
    errors_.Reset();
    Global(0) = "x";  // no global object
    EXPECT_TRUE(errors_.Reported());
    Global(0) = 0.0;  // leaves the stand-in empty

    ScriptValue v = ScriptValue_Real(3);
    ScriptValue* args[] = {&v};
    EXPECT_EQ(Argument(1, args, 0).real, 3.0);
    EXPECT_EQ(Argument(1, args, 1).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Argument(1, args, -1).kind, VALUE_UNDEFINED);
    // With a count of 0 the index is already out of range, so the null array must not be read.
    EXPECT_EQ(Argument(0, nullptr, 0).kind, VALUE_UNDEFINED);
}

TEST(CompiledNumbers, EpsilonComparisons) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Eq(0.1 + 0.2, 0.3));
    // This pair and the next bracket the tolerance: a difference of 0.9e-10 counts as equal, 1e-9
    // does not.
    EXPECT_TRUE(Eq(1.0, 1.0 + 0.9e-10));
    EXPECT_FALSE(Eq(1.0, 1.0 + 1e-9));
    // Values within the tolerance count as equal, so Lt is false and Le is true even when the left
    // side is slightly larger.
    EXPECT_FALSE(Lt(1.0, 1.0 + 1e-11));
    EXPECT_TRUE(Le(1.0 + 1e-11, 1.0));
    EXPECT_TRUE(Lt(1, 2));
    EXPECT_TRUE(Gt(Local(3), 2));
    EXPECT_TRUE(Ge(2, Local(2.0 + 1e-12)));
    struct { bool eq, ne, lt, le, gt, ge; } n{Eq(nan, nan), Ne(nan, 1.0), Lt(nan, 1.0), Le(nan, 1.0), Gt(nan, 1.0), Ge(1.0, nan)};
    EXPECT_FALSE(n.eq);
    EXPECT_TRUE(n.ne);
    EXPECT_FALSE(n.lt || n.le || n.gt || n.ge) << "NaN is unordered";
}

TEST(CompiledNumbers, DivModAndConditions) {
    // These tests have no fixture, so the capture is made locally to let the division error
    // return.
    ErrorCapture errors;
    // The quotient -3.5 is cut toward zero to -3, not rounded down to -4.
    EXPECT_EQ(Div(7, -2), -3.0);
    EXPECT_EQ(Div(-7, 2), -3.0);
    EXPECT_EQ(Div(7.9, 2.5), 3.0) << "both sides truncated first";
    // The quotient 2^63 does not fit in an int64, yet the result must be the positive real and
    // raise no error.
    EXPECT_EQ(Div(-9.2233720368547758e18, -1), 9.2233720368547758e18);
    EXPECT_FALSE(errors.Reported());
    // The divisor 0.5 truncates to 0, which reports the error and gives 0.
    EXPECT_EQ(Div(5, 0.5), 0.0);
    EXPECT_TRUE(errors.Says("div :: Divide by zero"));

    // The remainder takes the dividend's sign, and Mod keeps fractions where Div drops them.
    EXPECT_EQ(Mod(-7, 3), -1.0);
    EXPECT_EQ(Mod(5.5, 2), 1.5);

    // A number is true only above 0.5, so 0.5 itself, undefined and -1 are all false.
    EXPECT_FALSE(Cond(0.5));
    EXPECT_TRUE(Cond(0.51));
    EXPECT_FALSE(Cond(Local()));
    EXPECT_TRUE(static_cast<bool>(Local(true)));
    EXPECT_FALSE(static_cast<bool>(Local(-1)));
    EXPECT_EQ(Int(Local(-2.9)), -2);
    Code_Services_Reset();  // the error ended the game: back to a clean run state
}

}  // namespace
