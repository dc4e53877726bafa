// Input, event, error, argument and constant variables.

#include <memory>

#include "Files/Code/Code_Array.h"
#include "VariableFixture.h"

namespace {

// A fake input layer with the range rules of the real one.
struct FakeInput {
    int32_t button = 0;
    int32_t key = 0;
    uint16_t lastChar = 0;
    // Counts calls to the setter, which tells a write that never arrived from one that stored the
    // same character again.
    int lastCharWrites = 0;
    std::string keyboard;
    // Set when the last keyboard write passed null, which the stored text alone could not tell
    // from an empty string.
    bool keyboardCleared = false;
};
// The hooks are plain functions with no context argument, so they and the tests share this one
// static object.
FakeInput& Input() {
    static FakeInput input;
    return input;
}
int32_t GetButton(int32_t) { return Input().button; }
// Values outside buttons 1 to 3 or devices 0 to 9 are dropped silently, and the old button stays.
void SetButton(int32_t button, int32_t device) {
    if (button >= 1 && button <= 3 && device >= 0 && device <= 9) Input().button = button;
}
int32_t GetKey() { return Input().key; }
void SetKey(int32_t key) {
    if (key >= 0 && key <= 255) Input().key = key;
}
uint16_t GetLastChar() { return Input().lastChar; }
void SetLastChar(uint16_t c) {
    Input().lastChar = c;
    ++Input().lastCharWrites;
}
// The pointer belongs to the stored string and holds only until the next keyboard write.
const char* GetKeyboard() { return Input().keyboard.c_str(); }
// Null is turned into an empty text first, because a std::string must not be assigned from a null
// pointer.
void SetKeyboard(const char* text) {
    Input().keyboardCleared = text == nullptr;
    Input().keyboard = text != nullptr ? text : "";
}
int32_t MouseX(int32_t) { return 123; }

class InputVariableTest : public VariableTest {
protected:
    void SetUp() override {
        VariableTest::SetUp();
        // The fake outlives each test, so it starts again from its default values before the hooks
        // are installed.
        Input() = FakeInput{};
        g_VariableServices.getMouseButton = GetButton;
        g_VariableServices.setMouseButton = SetButton;
        g_VariableServices.getCurrentKey = GetKey;
        g_VariableServices.setCurrentKey = SetKey;
        g_VariableServices.getLastChar = GetLastChar;
        g_VariableServices.setLastChar = SetLastChar;
        g_VariableServices.getKeyboardString = GetKeyboard;
        g_VariableServices.setKeyboardString = SetKeyboard;
        g_VariableServices.mouseRoomX = MouseX;
    }
    void TearDown() override {
        // The unique_ptr gives back only the array itself. Whatever a value holds, such as the
        // array that a write can put into argument 0, has to be freed value by value first, and
        // before the base teardown.
        if (args_ != nullptr)
            for (int32_t i = 0; i < argCount_; ++i) ScriptValue_Free(&args_[i]);
        args_.reset();
        VariableTest::TearDown();
    }

    // A script call's arguments, allocated to exactly their count.
    void Call(std::initializer_list<double> values) {
        argCount_ = static_cast<int32_t>(values.size());
        args_ = std::make_unique<ScriptValue[]>(values.size());
        int32_t i = 0;
        for (double v : values) args_[i++] = ScriptValue_Real(v);
        // The globals only borrow the array. args_ keeps ownership until TearDown, so the pointer
        // stays good for the whole test.
        g_pCurrentArguments = args_.get();
        g_CurrentArgumentCount = argCount_;
    }

    static ScriptValue ReadArg(const char* name, int32_t index = kArrayNoIndex) {
        // Starting from a real -1 makes an undefined result meaningful: the getter must have
        // written it.
        ScriptValue v = ScriptValue_Real(-1.0);
        EXPECT_TRUE(Variable_GetValue(nullptr, Id(name), index, &v)) << name;
        return v;
    }

    std::unique_ptr<ScriptValue[]> args_;
    int32_t argCount_ = 0;
};

TEST_F(InputVariableTest, ArgumentsOfTheRunningScript) {
    Call({10.0, 20.0});
    EXPECT_EQ(Global("argument_count"), 2.0);
    EXPECT_EQ(Global("argument1"), 20.0);
    // Reading a named argument beyond the count quietly gives undefined, with no report. The
    // indexed form treats the same mistake as fatal, as the next test shows.
    EXPECT_EQ(ReadArg("argument2").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Global("argument", 1), 20.0);
    EXPECT_EQ(LastReport(), "");
}

TEST_F(InputVariableTest, ArgumentOutsideTheGivenOnesIsFatal) {
    Call({10.0, 20.0});
    // With two arguments given, 2 is the first index past the end. The getter still returns true
    // and yields undefined; the failure is carried by the report and the quit code.
    for (int32_t index : {2, kArrayNoIndex, -1}) {
        ScriptValue v = ReadArg("argument", index);
        EXPECT_EQ(v.Kind(), VALUE_UNDEFINED) << index;
        EXPECT_NE(LastReport().find("illegal access of argument, argument is not provided to script"),
                  std::string::npos)
            << index;
        EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit) << "fatal";
        // Cleared in each round so that every index has to raise its own report.
        ClearErrors();
    }
}

TEST_F(InputVariableTest, ArgumentWritesLandInTheGivenArguments) {
    Call({10.0, 20.0});
    ASSERT_TRUE(WriteGlobal("argument", 7.0, 20));  // other indices address argument 0
    EXPECT_EQ(args_[0].real, 7.0);
    ASSERT_TRUE(WriteGlobal("argument", 8.0, 1));
    EXPECT_EQ(args_[1].real, 8.0);
    ASSERT_TRUE(WriteGlobal("argument1", 9.0));
    EXPECT_EQ(args_[1].real, 9.0);
}

TEST_F(InputVariableTest, ArgumentWritesBeyondTheGivenOnesAreRefused) {
    Call({10.0, 20.0});  // the array holds exactly two values
    // Index 5 is not redirected to argument 0 the way 20 is above. It names a slot past the two
    // given ones, and storing there would write outside the allocation.
    EXPECT_FALSE(WriteGlobal("argument", 1.0, 5));
    EXPECT_FALSE(WriteGlobal("argument2", 1.0));
    // The 3 is an index into an array held by argument 15, so it does not help: the argument
    // itself was not given.
    EXPECT_FALSE(WriteGlobal("argument15", 1.0, 3));
    EXPECT_EQ(args_[0].real, 10.0);
    EXPECT_EQ(args_[1].real, 20.0);
    // With no script running there is neither an array nor a count. A write is refused and a read
    // gives undefined, without touching the null pointer.
    g_pCurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
    EXPECT_FALSE(WriteGlobal("argument0", 1.0));
    EXPECT_EQ(ReadArg("argument0").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Global("argument_count"), 0.0);
}

TEST_F(InputVariableTest, IndexedArgumentsAddressTheirArrays) {
    Call({0.0});
    // For a numbered argument the index addresses an element inside it, so the plain 0.0 is
    // replaced by an array with 5.0 at index 2.
    ASSERT_TRUE(WriteGlobal("argument0", 5.0, 2));  // makes argument 0 an array
    ASSERT_EQ(args_[0].Kind(), VALUE_ARRAY);
    EXPECT_EQ(Global("argument0", 2), 5.0);
    ScriptValue whole = ReadArg("argument0");
    EXPECT_EQ(whole.Kind(), VALUE_ARRAY);
    EXPECT_EQ(whole.arr, args_[0].arr) << "shared by reference";
    // Reading the whole argument gave a reference of its own, which must be dropped here; the one
    // in args_ goes in TearDown.
    ScriptValue_Free(&whole);
}

TEST_F(InputVariableTest, ArgumentGettersReleaseWhatTheResultHeld) {
    Call({4.0});
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_SetString(&v, "old");
    // Both the string and the odd flags must be gone after the read: the getter frees the old
    // content and sets the flags to 0, not just the number.
    v.flags = 7;
    ASSERT_TRUE(Variable_GetValue(nullptr, Id("argument_count"), kArrayNoIndex, &v));
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.flags, 0u);
    // Refilled because the numbered arguments must release the old content too, not just
    // argument_count.
    ScriptValue_SetString(&v, "old");
    ASSERT_TRUE(Variable_GetValue(nullptr, Id("argument0"), kArrayNoIndex, &v));
    EXPECT_EQ(v.real, 4.0);
}

TEST_F(InputVariableTest, KeyboardLastCharTakesTheFirstCharacterOfAString) {
    ASSERT_TRUE(WriteText("keyboard_lastchar", "abc"));
    EXPECT_EQ(Input().lastChar, 'a');
    EXPECT_EQ(Text("keyboard_lastchar"), "a");
    ASSERT_TRUE(WriteGlobal("keyboard_lastchar", 65.0));
    // The count is still 1 from the text write, so the number never reached the input layer.
    EXPECT_EQ(Input().lastCharWrites, 1) << "a number changes nothing";
    ASSERT_TRUE(WriteText("keyboard_lastchar", "\xC3\xA9t\xC3\xA9"));  // "été"
    // The two bytes C3 A9 decode to one character: 3 shifted left by 6, plus 0x29, is 0xE9. Taking
    // just the first byte would have given 0xC3.
    EXPECT_EQ(Input().lastChar, 0xE9);
    EXPECT_EQ(Text("keyboard_lastchar"), "\xC3\xA9");
    // Three bytes decode to 0x20AC, which fits the 16-bit character, and encode back to the same
    // bytes.
    ASSERT_TRUE(WriteText("keyboard_lastchar", "\xE2\x82\xAC"));  // euro sign
    EXPECT_EQ(Text("keyboard_lastchar"), "\xE2\x82\xAC");
    ASSERT_TRUE(WriteText("keyboard_lastchar", "\xC3"));  // cut short
    // A lead byte without its continuation becomes the Unicode replacement character.
    EXPECT_EQ(Input().lastChar, 0xFFFD);
    ASSERT_TRUE(WriteText("keyboard_lastchar", ""));
    // An empty string stores 0, and 0 reads back as empty text, not as a string holding a zero
    // character.
    EXPECT_EQ(Input().lastChar, 0);
    EXPECT_EQ(Text("keyboard_lastchar"), "");
}

TEST_F(InputVariableTest, KeyboardStringTakesTextAndAnythingElseEmptiesIt) {
    ASSERT_TRUE(WriteText("keyboard_string", "hello"));
    EXPECT_EQ(Text("keyboard_string"), "hello");
    ASSERT_TRUE(WriteGlobal("keyboard_string", 12.0));
    // The setter passed null for the number, not an empty string.
    EXPECT_TRUE(Input().keyboardCleared);
    EXPECT_EQ(Text("keyboard_string"), "");
}

TEST_F(InputVariableTest, MouseAndKeyWritesPassThroughRounded) {
    ASSERT_TRUE(WriteGlobal("mouse_button", 1.6));
    EXPECT_EQ(Global("mouse_button"), 2.0);
    // The variable does no range check of its own, so the write succeeds even though the fake
    // layer drops 4 and keeps 2.
    ASSERT_TRUE(WriteGlobal("mouse_button", 4.0));
    EXPECT_EQ(Global("mouse_button"), 2.0) << "the input layer keeps 1 to 3";
    // 300 is above the accepted 255, so the key keeps its initial 0.
    ASSERT_TRUE(WriteGlobal("keyboard_key", 300.0));
    EXPECT_EQ(Global("keyboard_key"), 0.0);
    ASSERT_TRUE(WriteGlobal("keyboard_key", 65.0));
    EXPECT_EQ(Global("keyboard_key"), 65.0);
    EXPECT_EQ(Global("mouse_x"), 123.0);
    EXPECT_FALSE(WriteGlobal("mouse_x", 1.0));
    // Taking the fake hooks away must leave the variables readable, with 0 and empty text as
    // answers.
    VariableServices_Reset();
    EXPECT_EQ(Global("mouse_y"), 0.0) << "no input layer";
    EXPECT_EQ(Text("keyboard_string"), "");
}

TEST_F(InputVariableTest, EventContext) {
    g_CurrentEventType = 3;
    g_CurrentEventNumber = 2;
    g_CurrentEventObject = 17;
    g_CurrentEventAction = 5;
    EXPECT_EQ(Global("event_type"), 3.0);
    EXPECT_EQ(Global("event_number"), 2.0);
    EXPECT_EQ(Global("event_object"), 17.0);
    EXPECT_EQ(Global("event_action"), 0.0);
    g_RunState.actionRelative = 1;
    EXPECT_EQ(Global("argument_relative"), 1.0);
}

TEST_F(InputVariableTest, ErrorOccurredUsesTheHalfOrMoreRule) {
    // 0.5 counts as true here, unlike flags such as room_persistent, where 0.5 rounds to 0 and
    // reads as off.
    ASSERT_TRUE(WriteGlobal("error_occurred", 0.5));
    EXPECT_TRUE(g_ErrorOccurred);
    ASSERT_TRUE(WriteGlobal("error_occurred", 0.49));
    EXPECT_FALSE(g_ErrorOccurred);
}

TEST_F(InputVariableTest, ErrorLastSharesItsTextAndRefusesOtherKinds) {
    EXPECT_EQ(Text("error_last"), "");
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_SetString(&v, "something broke");
    ASSERT_TRUE(Variable_SetValue(nullptr, Id("error_last"), kArrayNoIndex, &v));
    // The setter takes a second reference to the same record instead of copying the text, so the
    // message survives the freeing of v.
    EXPECT_EQ(g_pErrorLast, v.str);
    EXPECT_EQ(v.str->refCount, 2);
    ScriptValue_Free(&v);
    EXPECT_EQ(Text("error_last"), "something broke");

    // A number is accepted as a write but drops the stored message, leaving null, which reads as
    // empty text.
    ASSERT_TRUE(WriteGlobal("error_last", 3.0));
    EXPECT_EQ(g_pErrorLast, nullptr);
    EXPECT_EQ(Text("error_last"), "");
}

TEST_F(InputVariableTest, ConstantsHaveTheirKinds) {
    ScriptValue v = ReadArg("pointer_invalid");
    EXPECT_EQ(v.Kind(), VALUE_PTR);
    // The invalid pointer has every bit set, seen here as -1 through the 64-bit view of the value.
    EXPECT_EQ(v.v64, -1);
    v = ReadArg("pointer_null");
    EXPECT_EQ(v.Kind(), VALUE_PTR);
    EXPECT_EQ(v.ptr, nullptr);
    EXPECT_EQ(ReadArg("undefined").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(ReadArg("null").Kind(), VALUE_NULL);
    for (const char* name : {"pointer_invalid", "pointer_null", "undefined", "null", "argument_count"})
        EXPECT_FALSE(WriteGlobal(name, 1.0)) << name;
}

}  // namespace
