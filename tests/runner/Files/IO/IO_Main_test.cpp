/*
 * Drives the input layer the way a window would: messages for keys, characters, mouse and wheel
 * are queued, Step() makes them visible, and the read functions are compared with the expected
 * state. The state exists in two copies, a pending one that the queue calls write to and a current
 * one that the readers see, so most tests turn on which copy a call touches and when. Setters and
 * clears act at once, while queued messages wait for the next step. Press and release flags last
 * for one step, and held state carries over. The later tests replace hooks in g_IOServices to
 * stand in for view mapping, playback, recording and the cursor.
 */
#include "Files/IO/IO_Main.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "InputFixture.h"

namespace {

// --- keys across steps ---

enum class Key { Down, Repeat, Up };
// One row of a key test: the messages in before are queued, one step runs, and the three flags are
// what the readers must return after it. An empty list still runs a step, which is how the fading
// of the press and release flags is checked.
struct KeyStep {
    std::vector<Key> before;  // messages that arrive before the step
    bool down, pressed, released;
};
struct KeyCase {
    // Serves both as the suffix of the generated test's name and as the printed form of the case.
    // GoogleTest accepts just letters, digits and underscores in such a suffix and wants it unique
    // within the suite, so no spaces here.
    const char* name;
    std::vector<KeyStep> steps;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as KeyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyFlags : public InputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFlags, FollowTheMessagesStepByStep) {
    int step = 0;
    for (const KeyStep& s : GetParam().steps) {
        for (Key k : s.before) {
            if (k == Key::Up)
                IO_QueueKeyUp(kA);
            else
                IO_QueueKeyDown(kA, k == Key::Repeat);
        }
        Step();
        // Counted up before the checks, so failure texts number the steps from 1.
        ++step;
        EXPECT_EQ(IO_KeyDown(kA), s.down) << "step " << step;
        EXPECT_EQ(IO_KeyPressed(kA), s.pressed) << "step " << step;
        EXPECT_EQ(IO_KeyReleased(kA), s.released) << "step " << step;
    }
}

// Rows read as messages, then down, pressed, released. In DownAndUpBetweenTwoSteps the key goes
// down and up before step 1, so that step reports not down but both pressed and released, and step
// 2 reports nothing: a short tap is not lost between steps. RepeatAloneIsNoPress shows that a
// repeat with no earlier press marks the key as down without a press edge.
INSTANTIATE_TEST_SUITE_P(
    Input, KeyFlags,
    ::testing::Values(
        KeyCase{"HeldThenReleased",
                {{{Key::Down}, true, true, false},
                 {{}, true, false, false},
                 {{Key::Up}, false, false, true},
                 {{}, false, false, false}}},
        KeyCase{"DownAndUpBetweenTwoSteps", {{{Key::Down, Key::Up}, false, true, true}, {{}, false, false, false}}},
        KeyCase{"DownUpDownBetweenTwoSteps", {{{Key::Down, Key::Up, Key::Down}, true, true, true}}},
        KeyCase{"AutoRepeatSetsNoFurtherPress",
                {{{Key::Down}, true, true, false}, {{Key::Repeat, Key::Repeat}, true, false, false}}},
        KeyCase{"RepeatAloneIsNoPress", {{{Key::Repeat}, true, false, false}}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

using KeyboardTest = InputTest;

// B is the newest key after the first step. The repeat of A then makes A both last and current
// again, although it sets no press flag because A was already held.
TEST_F(KeyboardTest, RepeatsUpdateLastAndCurrentKey) {
    IO_QueueKeyDown(kA, false);
    IO_QueueKeyDown(kB, false);
    Step();
    IO_QueueKeyDown(kA, true);
    Step();
    EXPECT_EQ(IO_GetLastKey(), kA);
    EXPECT_EQ(IO_GetCurrentKey(), kA);
    EXPECT_FALSE(IO_KeyPressed(kA));
}

TEST_F(KeyboardTest, CurrentKeyFallsBackToTheKeyStillHeld) {
    IO_QueueKeyDown(kA, false);
    IO_QueueKeyDown(kB, false);
    Step();
    EXPECT_EQ(IO_GetCurrentKey(), kB);
    IO_QueueKeyUp(kB);
    Step();
    EXPECT_EQ(IO_GetCurrentKey(), kA) << "releasing B brings A back";
    // A release changes the current key but not the last key, which stays at the most recent one
    // that went down.
    EXPECT_EQ(IO_GetLastKey(), kB);

    // Here the older key is released in the same step in which the newer one goes down. The
    // fallback must not pick A, which is no longer held.
    IO_QueueKeyDown(kB, false);
    IO_QueueKeyUp(kA);
    Step();
    EXPECT_EQ(IO_GetCurrentKey(), kB) << "releasing A while B is held leaves B current";
    IO_QueueKeyUp(kB);
    Step();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

// Guards the memory of the previously held key. If each repeat recorded the current key as the
// previous one, B would become its own predecessor, and releasing B would no longer lead back to
// A. All five messages fall before a single step, so the tracking has to work message by message.
TEST_F(KeyboardTest, AutoRepeatOfTheLaterKeyDoesNotLoseTheEarlierOne) {
    IO_QueueKeyDown(kA, false);
    IO_QueueKeyDown(kB, false);
    IO_QueueKeyDown(kB, true);
    IO_QueueKeyDown(kB, true);
    IO_QueueKeyUp(kB);
    Step();
    EXPECT_EQ(IO_GetCurrentKey(), kA);
}

TEST_F(KeyboardTest, AssignedKeyLastsOneStepAndLastKeyClearsTheCurrentKey) {
    IO_QueueKeyDown(kA, false);
    Step();
    // Takes effect without a step but reaches just the current copy. The pending copy still has A,
    // which is why the next step brings A back.
    IO_SetCurrentKey(kB);
    EXPECT_EQ(IO_GetCurrentKey(), kB);
    IO_SetCurrentKey(300);  // out of range: kept as it was
    EXPECT_EQ(IO_GetCurrentKey(), kB);
    Step();
    EXPECT_EQ(IO_GetCurrentKey(), kA) << "the next step brings the held key back";

    // Setting the last key also resets the current key to 0, and that outlasts the step even
    // though A is still down. A new key press is what gives the current key a value again.
    IO_SetLastKey(77);
    EXPECT_EQ(IO_GetLastKey(), 77);
    Step();
    EXPECT_EQ(IO_GetLastKey(), 77) << "written to the pending copy too";
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    EXPECT_TRUE(IO_KeyDown(kA)) << "the key itself stays down";
    IO_QueueKeyDown(kB, false);
    Step();
    EXPECT_EQ(IO_GetCurrentKey(), kB);
}

// Valid codes run from 0 to 255. The list has the first code past the end, negative codes and the
// smallest int32_t, so an index check that tests one bound, or that keeps the low byte (256 and
// -256 would both become 0), is caught. The map returns an outside code unchanged.
TEST_F(KeyboardTest, CodesOutsideTheTableAreNeitherStoredNorTrue) {
    for (int32_t code : {256, 300, -1, -256, INT32_MIN}) {
        IO_QueueKeyDown(code, false);
        IO_QueueKeyUp(code);
    }
    Step();
    for (int32_t code : {256, -1, 1000}) {
        EXPECT_FALSE(IO_KeyDown(code));
        EXPECT_FALSE(IO_KeyPressed(code));
        EXPECT_FALSE(IO_KeyReleased(code));
        EXPECT_EQ(IO_GetKeyMap(code), code);
    }
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

TEST_F(KeyboardTest, KeyMapReplacesIncomingCodes) {
    // The two entries form a chain, A to B and B to -7, and a code is mapped just once. A's
    // message therefore arrives as B and is stored. Were the result mapped again it would become
    // -7 and be dropped like B's own message, and the press of B expected below would be missing.
    IO_SetKeyMap(kA, kB);
    IO_SetKeyMap(kB, -7);  // a code that maps outside the table is dropped
    IO_SetKeyMap(256, kA);  // not stored
    EXPECT_EQ(IO_GetKeyMap(kA), kB);
    EXPECT_EQ(IO_GetKeyMap(256), 256);
    IO_QueueKeyDown(kA, false);
    IO_QueueKeyDown(kB, false);
    Step();
    EXPECT_TRUE(IO_KeyPressed(kB));
    EXPECT_FALSE(IO_KeyDown(kA));
    EXPECT_EQ(IO_GetLastKey(), kB);
}

TEST_F(KeyboardTest, ClearKeyClearsBothCopies) {
    IO_QueueKeyDown(kA, false);
    Step();
    // The release is pending when the key is cleared. Clearing just the current copy would let it
    // surface as a release in the next step.
    IO_QueueKeyUp(kA);
    IO_ClearKey(kA);
    EXPECT_FALSE(IO_KeyDown(kA));
    EXPECT_FALSE(IO_KeyPressed(kA));
    Step();
    EXPECT_FALSE(IO_KeyReleased(kA)) << "the pending release went too";
}

TEST_F(KeyboardTest, InputBeforeTheFirstStepIsNotSeen) {
    // Puts the input back to where no step has run yet. The step that follows discards whatever
    // was queued before it, and the 'y' queued after that step is the first input to get through.
    IO_ResetState();
    IO_QueueKeyDown(kA, false);
    IO_QueueChar('x');
    IO_QueueMouseDown(kIOMouseLeft, 3, 4);
    IO_QueueWheelUp();
    Step();
    EXPECT_FALSE(IO_KeyDown(kA));
    EXPECT_FALSE(IO_KeyPressed(kA));
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetLastChar(), 0);
    EXPECT_FALSE(IO_MouseButtonDown(kIOMouseLeft, 0));
    EXPECT_FALSE(IO_WheelUp(0));
    IO_QueueChar('y');
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "y");
}

// --- typed text ---

using TypingTest = InputTest;

// Queues one character per byte, so the text must be ASCII: a two-byte UTF-8 letter would arrive
// as two characters. The cast keeps a byte above 127 from turning negative where char is signed.
void Type(const char* ascii) {
    for (; *ascii != '\0'; ++ascii) IO_QueueChar(static_cast<uint8_t>(*ascii));
}

TEST_F(TypingTest, CharactersBackspaceAndControlCharacters) {
    Type("abc");
    // Code 8 removes the last stored character, turning "abc" into "ab", yet it is itself reported
    // as the last character.
    IO_QueueChar(8);
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "ab");
    EXPECT_EQ(IO_GetLastChar(), 8);

    IO_QueueChar(13);  // not stored, but still the last character
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "ab");
    EXPECT_EQ(IO_GetLastChar(), 13);

    for (int i = 0; i < 5; ++i) IO_QueueChar(8);  // backspace on an empty string leaves it empty
    IO_QueueChar(0xE9);
    IO_QueueChar(0x20AC);
    Step();
    // The string is read back as UTF-8, here two bytes for the first character and three for the
    // second, while g_KeyboardStringLength counts characters and not bytes.
    EXPECT_STREQ(IO_GetKeyboardString(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(g_KeyboardStringLength, 2);
}

TEST_F(TypingTest, AssignedStringKeepsAtMost1024CharactersAndTypingContinuesAfterIt) {
    IO_SetKeyboardString(std::string(2000, 'q').c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'q'));
    EXPECT_EQ(g_KeyboardStringLength, 1024);

    // Three bytes but two characters. The typed '!' has to land after the second character, so the
    // setter must update the character count that typing continues from, in the pending copy too.
    IO_SetKeyboardString("h\xC3\xA9");
    IO_QueueChar('!');
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9!");

    IO_SetKeyboardString(nullptr);  // a number assigned to keyboard_string
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(g_KeyboardStringLength, 0);
}

// The limit of 1024 counts characters, not bytes. 1100 euro signs are cut to 1024, which read back
// as 3072 bytes, so the UTF-8 text needs room for three bytes per character plus the terminator.
TEST_F(TypingTest, ThreeByteCharactersFillTheTextBuffer) {
    std::string euros;
    for (int i = 0; i < 1100; ++i) euros += "\xE2\x82\xAC";
    IO_SetKeyboardString(euros.c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 1024u * 3);
}

// Typing fills the string to 1023 characters, one fewer than an assignment may store. Backspace
// takes 1023 down to 1022, 'b' brings it back to 1023, and 'c' then finds it full, so the string
// is emptied and holds just "c".
TEST_F(TypingTest, AFullStringStartsOverWithTheTypedCharacter) {
    IO_SetKeyboardString(std::string(1023, 'a').c_str());
    IO_QueueChar(8);
    Step();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1022, 'a')) << "backspace still works when full";
    IO_QueueChar('b');
    Step();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1022, 'a') + "b");
    IO_QueueChar('c');
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "c");
    EXPECT_EQ(g_KeyboardStringLength, 1);
}

// If the setter wrote to the current copy alone, the step would overwrite the value with the old
// pending one.
TEST_F(TypingTest, LastCharSetterWritesBothCopies) {
    IO_SetLastChar(0x20AC);
    EXPECT_EQ(IO_GetLastChar(), 0x20AC);
    Step();
    EXPECT_EQ(IO_GetLastChar(), 0x20AC);
}

// --- mouse ---

using MouseTest = InputTest;

TEST_F(MouseTest, HeldButtonAcrossSteps) {
    IO_QueueMouseDown(kIOMouseLeft, 10, 20);
    Step();
    EXPECT_TRUE(IO_MouseButtonPressed(kIOMouseLeft, 0));
    EXPECT_TRUE(IO_MouseButtonDown(kIOMouseLeft, 0));
    EXPECT_EQ(IO_GetMouseButton(0), kIOMouseLeft);
    EXPECT_EQ(IO_GetMouseLastButton(0), kIOMouseLeft);
    Step();
    EXPECT_FALSE(IO_MouseButtonPressed(kIOMouseLeft, 0));
    EXPECT_TRUE(IO_MouseButtonDown(kIOMouseLeft, 0));
    IO_QueueMouseUp(kIOMouseLeft, 10, 20);
    Step();
    EXPECT_TRUE(IO_MouseButtonReleased(kIOMouseLeft, 0));
    EXPECT_FALSE(IO_MouseButtonDown(kIOMouseLeft, 0));
    // The current button drops to 0 on release, while the last button keeps naming the one that
    // was used.
    EXPECT_EQ(IO_GetMouseButton(0), 0);
    EXPECT_EQ(IO_GetMouseLastButton(0), kIOMouseLeft);
}

TEST_F(MouseTest, ClickBetweenTwoStepsIsPressedAndReleased) {
    IO_QueueMouseDown(kIOMouseLeft, 1, 1);
    IO_QueueMouseUp(kIOMouseLeft, 1, 1);
    Step();
    EXPECT_TRUE(IO_MouseButtonPressed(kIOMouseLeft, 0));
    EXPECT_TRUE(IO_MouseButtonReleased(kIOMouseLeft, 0));
    EXPECT_FALSE(IO_MouseButtonDown(kIOMouseLeft, 0));

    IO_QueueMouseDown(kIOMouseRight, 1, 1);
    IO_QueueMouseUp(kIOMouseRight, 1, 1);
    // The third message leaves the button held when the step runs, so pressed, released and down
    // are true together.
    IO_QueueMouseDown(kIOMouseRight, 1, 1);
    Step();
    EXPECT_TRUE(IO_MouseButtonPressed(kIOMouseRight, 0));
    EXPECT_TRUE(IO_MouseButtonReleased(kIOMouseRight, 0));
    EXPECT_TRUE(IO_MouseButtonDown(kIOMouseRight, 0));
}

// Differs from the current key, which falls back to a key still held. Releasing the right button
// sets the current button to 0 even though the left one is still down and reads as such.
TEST_F(MouseTest, ReleasingOneButtonWhileAnotherIsHeldLeavesNoButton) {
    IO_QueueMouseDown(kIOMouseLeft, 0, 0);
    IO_QueueMouseDown(kIOMouseRight, 0, 0);
    IO_QueueMouseUp(kIOMouseRight, 0, 0);
    Step();
    EXPECT_EQ(IO_GetMouseButton(0), 0);
    EXPECT_EQ(IO_GetMouseLastButton(0), kIOMouseRight);
    EXPECT_TRUE(IO_MouseButtonDown(kIOMouseLeft, 0));
}

TEST_F(MouseTest, DevicesAndButtonsOutsideTheirRangesReadFalse) {
    IO_QueueMouseDown(kIOMouseLeft, 0, 0);
    // Buttons 4 and 0 lie outside 1 to 3. Both are ignored, so the current button further down is
    // still the left one set before them.
    IO_QueueMouseDown(4, 0, 0);
    IO_QueueMouseDown(0, 0, 0);
    IO_QueueWheelUp();
    Step();
    EXPECT_TRUE(IO_MouseButtonDown(1, 0));
    EXPECT_FALSE(IO_MouseButtonDown(4, 0));
    EXPECT_FALSE(IO_MouseButtonDown(1, 10));
    EXPECT_FALSE(IO_MouseButtonDown(1, -1));
    EXPECT_FALSE(IO_MouseButtonPressed(0, 0));
    EXPECT_FALSE(IO_WheelUp(10));
    EXPECT_EQ(IO_GetMouseButton(10), 0);
    EXPECT_EQ(IO_GetMouseButton(0), kIOMouseLeft);
    EXPECT_EQ(IO_GetDeviceMouseX(-1), 0);
}

TEST_F(MouseTest, ButtonSettersKeepOnlyButtonsOneToThree) {
    // Setters write to the current copy, so no step is needed before the checks. Devices run from
    // 0 to 9: device 9 is accepted below and 10 is not.
    IO_SetMouseButton(kIOMouseMiddle, 2);
    IO_SetMouseButton(0, 2);  // assigning 0 has no effect
    IO_SetMouseButton(4, 2);
    IO_SetMouseButton(kIOMouseLeft, 10);
    IO_SetMouseLastButton(kIOMouseRight, 9);
    EXPECT_EQ(IO_GetMouseButton(2), kIOMouseMiddle);
    EXPECT_EQ(IO_GetMouseLastButton(9), kIOMouseRight);
}

TEST_F(MouseTest, MouseClearClearsTheButtonInBothCopiesForDeviceZero) {
    IO_QueueMouseDown(kIOMouseLeft, 0, 0);
    Step();
    // As with keys, the release is waiting in the pending copy when the clear comes, and the clear
    // must remove it there as well.
    IO_QueueMouseUp(kIOMouseLeft, 0, 0);
    IO_ClearMouseButton(kIOMouseLeft, 0);
    EXPECT_FALSE(IO_MouseButtonDown(kIOMouseLeft, 0));
    Step();
    EXPECT_FALSE(IO_MouseButtonReleased(kIOMouseLeft, 0));
    IO_ClearMouseButton(7, 0);  // ignored
    IO_ClearMouseButton(1, 11);
}

// The wheel has no message for its end, so the step itself has to drop the flags. Both directions
// can be set within one step without cancelling each other.
TEST_F(MouseTest, WheelFlagsHoldForOneStep) {
    IO_QueueWheelUp();
    IO_QueueWheelDown();
    Step();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_TRUE(IO_WheelDown(0));
    Step();
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
}

// The left button also feeds pointer slot 0, which the virtual buttons are tested against. Its
// flag follows the held state, and its position keeps following the mouse after the release.
// Negative coordinates pass through unchanged.
TEST_F(MouseTest, PositionAndPointerSlotFollowTheWindow) {
    IO_QueueMouseMove(123, -45);
    IO_QueueMouseDown(kIOMouseLeft, 123, -45);
    Step();
    EXPECT_EQ(IO_GetDeviceMouseX(0), 123);
    EXPECT_EQ(IO_GetDeviceMouseY(0), -45);
    EXPECT_EQ(g_InputFrame.windowMouseX, 123);
    EXPECT_EQ(g_InputFrame.pointers[0].flags, kIOPointerDown);
    EXPECT_EQ(g_InputFrame.pointers[0].x, 123);
    IO_QueueMouseMove(50, 60);
    IO_QueueMouseUp(kIOMouseLeft, 50, 60);
    Step();
    EXPECT_EQ(g_InputFrame.pointers[0].flags, 0u);
    EXPECT_EQ(g_InputFrame.pointers[0].x, 50);
    EXPECT_EQ(g_InputFrame.pointers[0].y, 60);
    EXPECT_EQ(IO_GetDeviceMouseX(1), 0) << "only device 0 is fed";
}

TEST_F(MouseTest, RoomPositionGoesThroughTheViewMapping) {
    IO_QueueMouseMove(10, 20);
    Step();
    EXPECT_EQ(IO_GetMouseRoomX(0), 10);
    // The mapping is applied when the room position is read, so the new hook works without another
    // step: 10 * 2 + 100 = 120 and 20 * 2 + 200 = 240. Device 12 is out of range and gives a plain
    // 0, not the 100 that mapping a zero position would give.
    g_IOServices.windowToRoom = [](int32_t, int32_t x, int32_t y, int32_t* rx, int32_t* ry) {
        *rx = x * 2 + 100;
        *ry = y * 2 + 200;
    };
    EXPECT_EQ(IO_GetMouseRoomX(0), 120);
    EXPECT_EQ(IO_GetMouseRoomY(0), 240);
    EXPECT_EQ(IO_GetMouseRoomX(12), 0);
}

// --- clearing, the step's sources and the installed hooks ---

using InputLifeTest = InputTest;

TEST_F(InputLifeTest, IoClearEmptiesBothCopiesAndLeavesOtherDevices) {
    IO_InstallServices();
    IO_QueueKeyDown(kA, false);
    IO_QueueMouseDown(kIOMouseLeft, 0, 0);
    Type("hello");
    Step();
    IO_SetMouseButton(kIOMouseRight, 3);
    // These two messages are still pending when the clear comes. They must not show up in the step
    // after it.
    IO_QueueKeyDown(kB, false);
    IO_QueueWheelUp();

    IO_Clear();  // the error dialog's call, through the installed hook
    EXPECT_FALSE(IO_KeyDown(kA));
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetMouseButton(0), 0);
    EXPECT_EQ(IO_GetMouseButton(3), kIOMouseRight);
    Step();
    EXPECT_FALSE(IO_KeyDown(kA));
    EXPECT_FALSE(IO_KeyPressed(kB));
    EXPECT_FALSE(IO_MouseButtonDown(kIOMouseLeft, 0));
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    // A clear is not a reset: the next input counts straight away and is not discarded as it would
    // be before a first step.
    Type("x");
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "x");
}

TEST_F(InputLifeTest, VariableHooksReadAndWriteTheState) {
    IO_Init();
    VariableServices& v = g_VariableServices;
    // Asserted rather than expected, because the next line calls through this pointer.
    ASSERT_NE(v.setKeyboardString, nullptr);
    v.setKeyboardString("abc");
    EXPECT_STREQ(v.getKeyboardString(), "abc");
    v.setLastKey(kA);
    EXPECT_EQ(v.getLastKey(), kA);
    v.setCurrentKey(kB);
    EXPECT_EQ(v.getCurrentKey(), kB);
    v.setLastChar('z');
    EXPECT_EQ(v.getLastChar(), 'z');
    v.setMouseButton(kIOMouseMiddle, 0);
    EXPECT_EQ(v.getMouseButton(0), kIOMouseMiddle);
    IO_QueueMouseMove(5, 6);
    Step();
    EXPECT_EQ(v.mouseRoomX(0), 5);
    EXPECT_EQ(v.mouseRoomY(0), 6);
    // The virtual button table exists between IO_Init and IO_Shutdown, which also sets the pointer
    // back to null.
    EXPECT_NE(g_pVirtualButtons, nullptr);
    IO_Shutdown();
    EXPECT_EQ(g_pVirtualButtons, nullptr);
}

// The hooks below are lambdas without captures, so they report through these variables. The
// counters outlive a single run of the test and are therefore zeroed at its start.
int s_playbackFrames = 0;
int s_recordedFrames = 0;
int s_polls = 0;
bool s_recordSawPress = false;

TEST_F(InputLifeTest, PlaybackReplacesLiveInputAndRecordingSeesTheFinishedFrame) {
    s_playbackFrames = s_recordedFrames = s_polls = 0;
    g_IOServices.gamepadsPoll = [] { ++s_polls; };
    g_IOServices.recordFrame = [] {
        ++s_recordedFrames;
        s_recordSawPress = g_InputFrame.keyPressed[kA] != 0;
    };
    IO_QueueKeyDown(kA, false);
    Step();
    EXPECT_EQ(s_polls, 1);
    EXPECT_EQ(s_recordedFrames, 1);
    EXPECT_TRUE(s_recordSawPress) << "the record is written after the live update";

    // From here the step calls playbackFrame in place of the live update. The poll count stays at
    // 1 and B's message is not taken over, but the frame is still recorded, which brings that
    // count to 2. The playback hook here changes no state, so A remains down from the frame
    // before.
    g_IOServices.playbackActive = [] { return true; };
    g_IOServices.playbackFrame = [] { ++s_playbackFrames; };
    IO_QueueKeyDown(kB, false);
    Step();
    EXPECT_EQ(s_playbackFrames, 1);
    EXPECT_EQ(s_polls, 1) << "no live sources during playback";
    EXPECT_FALSE(IO_KeyDown(kB)) << "keys pressed during playback have no effect";
    EXPECT_TRUE(IO_KeyDown(kA)) << "held state of the last frame stays";
    EXPECT_EQ(s_recordedFrames, 2);
}

// The cursor is fetched through the hook during the step and needs no queued message, unlike
// windowMouseX, which follows queued mouse moves.
TEST_F(InputLifeTest, CursorPositionIsReadAtEveryLiveUpdate) {
    g_IOServices.cursorPosition = [](int32_t* x, int32_t* y) {
        *x = 1920;
        *y = 7;
        return true;
    };
    Step();
    EXPECT_EQ(g_InputFrame.cursorX, 1920);
    EXPECT_EQ(g_InputFrame.cursorY, 7);
}

}  // namespace
