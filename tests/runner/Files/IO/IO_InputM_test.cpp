/*
 * Checks how SDL keyboard, text, mouse and window events become the game's input state. The table
 * tests pass hand-made key symbols straight to IO_SdlKeyToVirtualKey and compare the codes. The
 * event tests send whole events through IO_HandleSdlEvent, whose result says whether the event was
 * used, then call Step and read the state through the IO_ queries. What is held down outlives a
 * single test, so the fixture begins each one by letting go of everything.
 */
#include "Linux/IO_InputM.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "InputFixture.h"

namespace {

// Num Lock is on by default, because the keypad keys give digits only with it; the navigation test
// passes KMOD_NONE instead.
SDL_Keysym Keysym(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NUM) {
    SDL_Keysym k{};
    k.scancode = scancode;
    k.sym = sym;
    k.mod = mod;
    return k;
}

// The key as the US layout reports it: its character, or the key code made from its position.
SDL_Keysym UsKey(SDL_Scancode scancode, uint16_t mod = KMOD_NUM) {
    SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(scancode);
    // SDL numbers the letter positions without gaps, so the distance from A gives the character:
    // the position of C is A + 2 and becomes 'c'. The digits work the same way from 1 to 9, but 0
    // comes after 9 and is therefore in the table below.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) sym = 'a' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) sym = '1' + (scancode - SDL_SCANCODE_1);
    const std::pair<SDL_Scancode, char> characters[] = {
        {SDL_SCANCODE_0, '0'},         {SDL_SCANCODE_RETURN, '\r'},     {SDL_SCANCODE_ESCAPE, '\x1B'},
        {SDL_SCANCODE_BACKSPACE, '\b'}, {SDL_SCANCODE_TAB, '\t'},        {SDL_SCANCODE_SPACE, ' '},
        {SDL_SCANCODE_MINUS, '-'},     {SDL_SCANCODE_EQUALS, '='},       {SDL_SCANCODE_LEFTBRACKET, '['},
        {SDL_SCANCODE_RIGHTBRACKET, ']'}, {SDL_SCANCODE_BACKSLASH, '\\'}, {SDL_SCANCODE_SEMICOLON, ';'},
        {SDL_SCANCODE_APOSTROPHE, '\''}, {SDL_SCANCODE_GRAVE, '`'},      {SDL_SCANCODE_COMMA, ','},
        {SDL_SCANCODE_PERIOD, '.'},    {SDL_SCANCODE_SLASH, '/'},        {SDL_SCANCODE_DELETE, '\x7F'},
    };
    // Keys found in none of these ranges or rows, such as F1 or the arrows, keep the code made
    // from their position.
    for (const auto& [code, c] : characters)
        if (code == scancode) sym = c;
    return Keysym(scancode, sym, mod);
}

struct SdlKeyCase {
    SDL_Scancode scancode;
    int32_t vk;
};

TEST(SdlKeyTable, EveryKeyTheGameNeedsHasItsVirtualKey) {
    // Letters and digits have their upper-case ASCII value as virtual key. Both Enter keys share
    // 13, while left and right modifiers stay apart.
    const SdlKeyCase cases[] = {
        {SDL_SCANCODE_RETURN, 13},     {SDL_SCANCODE_KP_ENTER, 13},   {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_BACKSPACE, 8},   {SDL_SCANCODE_TAB, 9},         {SDL_SCANCODE_SPACE, 32},
        {SDL_SCANCODE_LEFT, 37},       {SDL_SCANCODE_UP, 38},         {SDL_SCANCODE_RIGHT, 39},
        {SDL_SCANCODE_DOWN, 40},       {SDL_SCANCODE_PAGEUP, 33},     {SDL_SCANCODE_PAGEDOWN, 34},
        {SDL_SCANCODE_END, 35},        {SDL_SCANCODE_HOME, 36},       {SDL_SCANCODE_INSERT, 45},
        {SDL_SCANCODE_DELETE, 46},     {SDL_SCANCODE_A, 'A'},         {SDL_SCANCODE_M, 'M'},
        {SDL_SCANCODE_Z, 'Z'},         {SDL_SCANCODE_0, '0'},         {SDL_SCANCODE_1, '1'},
        {SDL_SCANCODE_9, '9'},         {SDL_SCANCODE_F1, 112},        {SDL_SCANCODE_F12, 123},
        {SDL_SCANCODE_LSHIFT, 160},    {SDL_SCANCODE_RSHIFT, 161},    {SDL_SCANCODE_LCTRL, 162},
        {SDL_SCANCODE_RCTRL, 163},     {SDL_SCANCODE_LALT, 164},      {SDL_SCANCODE_RALT, 165},
        {SDL_SCANCODE_LGUI, 91},       {SDL_SCANCODE_RGUI, 92},       {SDL_SCANCODE_APPLICATION, 93},
        {SDL_SCANCODE_KP_0, 96},       {SDL_SCANCODE_KP_5, 101},      {SDL_SCANCODE_KP_9, 105},
        {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_PLUS, 107}, {SDL_SCANCODE_KP_MINUS, 109},
        {SDL_SCANCODE_KP_PERIOD, 110}, {SDL_SCANCODE_KP_DIVIDE, 111}, {SDL_SCANCODE_SEMICOLON, 186},
        {SDL_SCANCODE_EQUALS, 187},    {SDL_SCANCODE_COMMA, 188},     {SDL_SCANCODE_MINUS, 189},
        {SDL_SCANCODE_PERIOD, 190},    {SDL_SCANCODE_SLASH, 191},     {SDL_SCANCODE_GRAVE, 192},
        {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_BACKSLASH, 220}, {SDL_SCANCODE_RIGHTBRACKET, 221},
        {SDL_SCANCODE_APOSTROPHE, 222}, {SDL_SCANCODE_NONUSBACKSLASH, 226}, {SDL_SCANCODE_CAPSLOCK, 20},
        {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_SCROLLLOCK, 145}, {SDL_SCANCODE_PAUSE, 19},
        {SDL_SCANCODE_PRINTSCREEN, 44},
    };
    for (const SdlKeyCase& c : cases)
        EXPECT_EQ(IO_SdlKeyToVirtualKey(UsKey(c.scancode)), c.vk) << SDL_GetScancodeName(c.scancode);
    // The table above samples the letters and function keys; these loops cover each of them, so a
    // gap in the middle of a range is found too. F12 is 112 + 11 = 123.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(IO_SdlKeyToVirtualKey(UsKey(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i))), 'A' + i);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(IO_SdlKeyToVirtualKey(UsKey(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i))), 112 + i);
    // 0 stands for a key without a virtual key.
    EXPECT_EQ(IO_SdlKeyToVirtualKey(UsKey(SDL_SCANCODE_UNKNOWN)), 0);
}

TEST(SdlKeyTable, KeypadWithoutNumLockGivesTheNavigationKeys) {
    // Without Num Lock the digits and the period move to the navigation codes, so keypad 7 gives
    // 36 like Home. Enter keeps 13 in both states.
    const SdlKeyCase cases[] = {{SDL_SCANCODE_KP_0, 45}, {SDL_SCANCODE_KP_1, 35}, {SDL_SCANCODE_KP_2, 40},
                                {SDL_SCANCODE_KP_3, 34}, {SDL_SCANCODE_KP_4, 37}, {SDL_SCANCODE_KP_5, 12},
                                {SDL_SCANCODE_KP_6, 39}, {SDL_SCANCODE_KP_7, 36}, {SDL_SCANCODE_KP_8, 38},
                                {SDL_SCANCODE_KP_9, 33}, {SDL_SCANCODE_KP_PERIOD, 46}, {SDL_SCANCODE_KP_ENTER, 13}};
    for (const SdlKeyCase& c : cases)
        EXPECT_EQ(IO_SdlKeyToVirtualKey(UsKey(c.scancode, KMOD_NONE)), c.vk) << SDL_GetScancodeName(c.scancode);
}

// The typed character decides when it has a virtual key of its own. Otherwise the position is
// looked up as on a US keyboard, so every case here pairs a position with a character that does
// not belong to it.
TEST(SdlKeyTable, CharacterKeysFollowTheLayoutAndFallBackToThePosition) {
    // AZERTY: the key at Q's position types 'a'; the digit row types '&'.
    EXPECT_EQ(IO_SdlKeyToVirtualKey(Keysym(SDL_SCANCODE_Q, 'a')), 'A');
    EXPECT_EQ(IO_SdlKeyToVirtualKey(Keysym(SDL_SCANCODE_1, '&')), '1');
    // A Cyrillic layout: the letter has no code of its own.
    EXPECT_EQ(IO_SdlKeyToVirtualKey(Keysym(SDL_SCANCODE_Q, 0x439)), 'Q');
    // German: the key right of 0 types the sharp s.
    EXPECT_EQ(IO_SdlKeyToVirtualKey(Keysym(SDL_SCANCODE_MINUS, 0xDF)), 189);
}

// --- events into the input state ---

class SdlEventTest : public InputTest {
protected:
    // A test that ends with a key down would hand it to the next one. The focus loss is sent
    // before the base fixture sets up, so the releases it causes come ahead of the fresh start.
    void SetUp() override {
        SDL_Event lost{};  // lets go of whatever an earlier test left held
        lost.type = SDL_WINDOWEVENT;
        lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        IO_HandleSdlEvent(lost);
        InputTest::SetUp();
    }

    // The event starts zeroed, and its state follows from its type, as SDL delivers it. Each
    // helper also expects the event to be accepted, so a dropped event fails where it is sent.
    static void Key(Uint32 type, SDL_Scancode scancode, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym = UsKey(scancode);
        EXPECT_TRUE(IO_HandleSdlEvent(e));
    }
    static void Down(SDL_Scancode s, bool repeat = false) { Key(SDL_KEYDOWN, s, repeat); }
    static void Up(SDL_Scancode s) { Key(SDL_KEYUP, s); }

    static void Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The copy leaves the last byte alone, and the event was zeroed, so the text stays
        // terminated even when it is cut to fit.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        EXPECT_TRUE(IO_HandleSdlEvent(e));
    }

    // A button event carries its own position, so it moves the pointer as well.
    static void Button(Uint32 type, Uint8 button, int32_t x, int32_t y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        EXPECT_TRUE(IO_HandleSdlEvent(e));
    }

    static void Wheel(int32_t y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        EXPECT_TRUE(IO_HandleSdlEvent(e));
    }
};

TEST_F(SdlEventTest, KeysGoDownAndUpAcrossSteps) {
    Down(SDL_SCANCODE_RETURN);
    // Events are only collected until Step runs; the queries then describe that step. Pressed and
    // released hold for one step, while down lasts until the key goes up.
    Step();
    EXPECT_TRUE(IO_KeyPressed(13));
    EXPECT_TRUE(IO_KeyDown(13));
    EXPECT_EQ(IO_GetLastKey(), 13);
    Down(SDL_SCANCODE_RETURN, true);
    Step();
    EXPECT_FALSE(IO_KeyPressed(13)) << "an auto-repeat is no new press";
    EXPECT_TRUE(IO_KeyDown(13));
    Up(SDL_SCANCODE_RETURN);
    Step();
    EXPECT_TRUE(IO_KeyReleased(13));
    EXPECT_FALSE(IO_KeyDown(13));
}

// One physical modifier sets two codes: left shift gives 16 and 160, right control 17 and 163.
// Code 162 must stay up, since the generic control code says nothing about the side.
TEST_F(SdlEventTest, ModifiersSendTheGenericCodeThenTheSideCode) {
    Down(SDL_SCANCODE_LSHIFT);
    Down(SDL_SCANCODE_RSHIFT);
    Down(SDL_SCANCODE_RCTRL);
    Down(SDL_SCANCODE_LALT);
    Step();
    for (int32_t vk : {16, 160, 161, 17, 163, 18, 164}) EXPECT_TRUE(IO_KeyDown(vk)) << vk;
    EXPECT_FALSE(IO_KeyDown(162));
    EXPECT_EQ(IO_GetLastKey(), 164) << "the side code comes last";

    // The generic code 16 is shared by both shift keys and may go up only with the last of them.
    Up(SDL_SCANCODE_LSHIFT);
    Step();
    EXPECT_TRUE(IO_KeyDown(16)) << "shift stays down while the right shift is held";
    EXPECT_FALSE(IO_KeyDown(160));
    Up(SDL_SCANCODE_RSHIFT);
    Up(SDL_SCANCODE_RCTRL);
    Up(SDL_SCANCODE_LALT);
    Step();
    for (int32_t vk : {16, 161, 17, 163, 18, 164}) {
        EXPECT_FALSE(IO_KeyDown(vk)) << vk;
        EXPECT_TRUE(IO_KeyReleased(vk)) << vk;
    }
}

TEST_F(SdlEventTest, TypedTextBackspaceEnterAndEscape) {
    Text("ab");
    // The two characters take two and three bytes. Backspace has to remove the whole euro sign,
    // not its last byte, which leaves "ab" and the two bytes of é.
    Text("\xC3\xA9\xE2\x82\xAC");  // é €
    Down(SDL_SCANCODE_BACKSPACE);
    Up(SDL_SCANCODE_BACKSPACE);
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "ab\xC3\xA9");
    EXPECT_EQ(IO_GetLastChar(), 8);

    Down(SDL_SCANCODE_RETURN);
    Step();
    EXPECT_EQ(IO_GetLastChar(), 13) << "Enter is a character, not stored";
    EXPECT_STREQ(IO_GetKeyboardString(), "ab\xC3\xA9");

    Text("x");
    Down(SDL_SCANCODE_ESCAPE);
    Step();
    EXPECT_TRUE(IO_KeyPressed(27));
    EXPECT_EQ(IO_GetLastChar(), 'x') << "Escape types nothing";
    EXPECT_STREQ(IO_GetKeyboardString(), "ab\xC3\xA9x");
}

TEST_F(SdlEventTest, TextBeyondSixteenBitsAndBrokenTextBecomeTheReplacementCharacter) {
    // The first four bytes encode one character above 0xFFFF, \xFF is not valid in UTF-8, and \xC3
    // starts a sequence that never continues. The literals are split because a and b are hex
    // digits and would otherwise be read as part of the escape before them.
    Text("\xF0\x9F\x98\x80" "a\xFF" "b\xC3");
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "\xEF\xBF\xBD" "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    Text("\x1B\x7F");  // control characters never come as text
    Step();
    // The length counts characters, not bytes: three replacements and two letters make 5, though
    // they fill 11 bytes. The two control characters added nothing.
    EXPECT_EQ(g_KeyboardStringLength, 5);
}

TEST_F(SdlEventTest, MouseMotionButtonsAndWheel) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 640;
    motion.motion.y = 360;
    EXPECT_TRUE(IO_HandleSdlEvent(motion));
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 641, 361);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 641, 361);
    // The helper still expects the event to be accepted, but it must leave no trace: the current
    // button checked below stays the middle one.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 641, 361);  // no such button here
    Wheel(1);
    Step();
    // The position comes from the button events, which arrived after the motion to 640, 360.
    EXPECT_EQ(IO_GetDeviceMouseX(0), 641);
    EXPECT_EQ(IO_GetDeviceMouseY(0), 361);
    EXPECT_TRUE(IO_MouseButtonPressed(kIOMouseLeft, 0));
    EXPECT_TRUE(IO_MouseButtonDown(kIOMouseMiddle, 0));
    EXPECT_EQ(IO_GetMouseButton(0), kIOMouseMiddle);
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
    EXPECT_EQ(g_InputFrame.pointers[0].flags, kIOPointerDown);

    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0);
    // A flipped wheel reports the opposite sign, so the same y of 1 now means down.
    Wheel(1, SDL_MOUSEWHEEL_FLIPPED);
    Step();
    EXPECT_TRUE(IO_MouseButtonPressed(kIOMouseRight, 0));
    EXPECT_TRUE(IO_MouseButtonReleased(kIOMouseLeft, 0));
    EXPECT_TRUE(IO_WheelDown(0));
    // The pointer flag follows the left button: it is clear here although the right button is
    // held.
    EXPECT_EQ(g_InputFrame.pointers[0].flags, 0u);
}

TEST_F(SdlEventTest, LosingTheFocusLetsGoOfEverythingHeld) {
    // Alt and Tab are held as when switching windows, where the key-up events may go to another
    // window and never arrive here.
    Down(SDL_SCANCODE_LALT);
    Down(SDL_SCANCODE_TAB);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5);
    Step();
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(IO_HandleSdlEvent(lost));
    Step();
    // Each held code must show a release, including the generic 18 beside its side code 164, and
    // not just vanish from the held state.
    for (int32_t vk : {18, 164, 9}) {
        EXPECT_FALSE(IO_KeyDown(vk)) << vk;
        EXPECT_TRUE(IO_KeyReleased(vk)) << vk;
    }
    EXPECT_FALSE(IO_MouseButtonDown(kIOMouseLeft, 0));
    EXPECT_EQ(IO_GetCurrentKey(), 0);

    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    other.window.event = SDL_WINDOWEVENT_MOVED;
    // Window events without meaning for input are turned down, which leaves them to the caller.
    EXPECT_FALSE(IO_HandleSdlEvent(other));
}

}  // namespace
