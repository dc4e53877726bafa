/*
 * Turns SDL keyboard, text, mouse and focus events into the Windows-style key codes and messages
 * that the IO layer queues. IO_HandleSdlEvent receives each event and hands it to a helper; keys
 * pass through IO_SdlKeyToVirtualKey, which combines Num Lock, the layout's character and the
 * key's position. s_held records which codes were sent down, so that paired modifiers release
 * correctly and a lost focus can let go of everything. The first handled event also installs the
 * cursor query, if IO_InputM_Install has not run before.
 */
#include "Linux/IO_InputM.h"

#include <array>
#include <utility>

#include "Files/IO/IO_Main.h"

namespace {

// Windows virtual-key codes.
enum : int32_t {
    // The values stay below 256 so that the scancode table can store them in a uint8_t, and 0
    // stays free to mean no key.
    VK_BACK = 8, VK_TAB = 9, VK_CLEAR = 12, VK_RETURN = 13,
    VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_PAUSE = 19, VK_CAPITAL = 20,
    VK_HANGUL = 21, VK_HANJA = 25, VK_ESCAPE = 27, VK_MODECHANGE = 31, VK_SPACE = 32,
    VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
    VK_SELECT = 41, VK_EXECUTE = 43, VK_SNAPSHOT = 44, VK_INSERT = 45, VK_DELETE = 46, VK_HELP = 47,
    VK_LWIN = 91, VK_RWIN = 92, VK_APPS = 93, VK_SLEEP = 95,
    VK_NUMPAD0 = 96, VK_MULTIPLY = 106, VK_ADD = 107, VK_SEPARATOR = 108, VK_SUBTRACT = 109,
    VK_DECIMAL = 110, VK_DIVIDE = 111, VK_F1 = 112, VK_F13 = 124,
    VK_NUMLOCK = 144, VK_SCROLL = 145, VK_OEM_NEC_EQUAL = 146,
    VK_LSHIFT = 160, VK_RSHIFT = 161, VK_LCONTROL = 162, VK_RCONTROL = 163, VK_LMENU = 164, VK_RMENU = 165,
    VK_BROWSER_BACK = 166, VK_BROWSER_FORWARD = 167, VK_BROWSER_REFRESH = 168, VK_BROWSER_STOP = 169,
    VK_BROWSER_SEARCH = 170, VK_BROWSER_FAVORITES = 171, VK_BROWSER_HOME = 172,
    VK_VOLUME_MUTE = 173, VK_VOLUME_DOWN = 174, VK_VOLUME_UP = 175,
    VK_MEDIA_NEXT_TRACK = 176, VK_MEDIA_PREV_TRACK = 177, VK_MEDIA_STOP = 178, VK_MEDIA_PLAY_PAUSE = 179,
    VK_LAUNCH_MAIL = 180, VK_LAUNCH_MEDIA_SELECT = 181, VK_LAUNCH_APP1 = 182, VK_LAUNCH_APP2 = 183,
    VK_OEM_1 = 186, VK_OEM_PLUS = 187, VK_OEM_COMMA = 188, VK_OEM_MINUS = 189, VK_OEM_PERIOD = 190,
    VK_OEM_2 = 191, VK_OEM_3 = 192, VK_OEM_4 = 219, VK_OEM_5 = 220, VK_OEM_6 = 221, VK_OEM_7 = 222,
    VK_OEM_102 = 226,
};

constexpr uint16_t kCharBackspace = 8;
constexpr uint16_t kCharTab = 9;
constexpr uint16_t kCharReturn = 13;
constexpr uint16_t kReplacementCharacter = 0xFFFD;

// Unshifted characters of the US layout that have a code of their own.
int32_t VirtualKeyFromCharacter(SDL_Keycode c) {
    // Letter codes are the capital's ASCII code: 'q' gives 65 + 16 = 81, which is 'Q'. Shift plays
    // no part, as SDL's key code is the unshifted one.
    if (c >= 'a' && c <= 'z') return 'A' + (c - 'a');
    if (c >= '0' && c <= '9') return c;
    switch (c) {
        case ';': return VK_OEM_1;
        case '=': return VK_OEM_PLUS;
        case ',': return VK_OEM_COMMA;
        case '-': return VK_OEM_MINUS;
        case '.': return VK_OEM_PERIOD;
        case '/': return VK_OEM_2;
        case '`': return VK_OEM_3;
        case '[': return VK_OEM_4;
        case '\\': return VK_OEM_5;
        case ']': return VK_OEM_6;
        case '\'': return VK_OEM_7;
        // Zero sends the caller on to the position table, which covers arrows, function keys and
        // letters outside a to z.
        default: return 0;
    }
}

using ScancodeTable = std::array<uint8_t, SDL_NUM_SCANCODES>;

// Every key by its position.
ScancodeTable MakeScancodeTable() {
    // Positions not set below stay 0, which the key handlers ignore.
    ScancodeTable t{};
    for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
    // SDL orders the digit row 1 to 9 and then 0, unlike ASCII, so 0 is set on its own.
    for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
    t[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(VK_F1 + i);
    // F13 needs its own run: the virtual-key codes go straight on from F12 (123) to F13 (124), but
    // SDL's scancodes have a gap there.
    for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F13 + i] = static_cast<uint8_t>(VK_F13 + i);
    // The keypad also runs 1 to 9 and then 0. Keypad 7 gets 96 + 1 + 6 = 103. These are the codes
    // with Num Lock on; KeypadNavigation handles the other case.
    for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(VK_NUMPAD0 + 1 + i);
    t[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
    // Several positions may share a code: both Return scancodes and keypad Enter give VK_RETURN,
    // so the game cannot tell them apart. Modifiers get their side codes here, and KeyDown adds
    // the generic one.
    const std::pair<SDL_Scancode, int32_t> keys[] = {
        {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_RETURN2, VK_RETURN}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDL_SCANCODE_BACKSPACE, VK_BACK}, {SDL_SCANCODE_TAB, VK_TAB}, {SDL_SCANCODE_SPACE, VK_SPACE},
        {SDL_SCANCODE_MINUS, VK_OEM_MINUS}, {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
        {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4}, {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
        {SDL_SCANCODE_BACKSLASH, VK_OEM_5}, {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
        {SDL_SCANCODE_SEMICOLON, VK_OEM_1}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7}, {SDL_SCANCODE_GRAVE, VK_OEM_3},
        {SDL_SCANCODE_COMMA, VK_OEM_COMMA}, {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
        {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102}, {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
        {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL}, {SDL_SCANCODE_PAUSE, VK_PAUSE},
        {SDL_SCANCODE_INSERT, VK_INSERT}, {SDL_SCANCODE_HOME, VK_HOME}, {SDL_SCANCODE_PAGEUP, VK_PRIOR},
        {SDL_SCANCODE_DELETE, VK_DELETE}, {SDL_SCANCODE_END, VK_END}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
        {SDL_SCANCODE_RIGHT, VK_RIGHT}, {SDL_SCANCODE_LEFT, VK_LEFT}, {SDL_SCANCODE_DOWN, VK_DOWN},
        {SDL_SCANCODE_UP, VK_UP}, {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
        {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE}, {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
        {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT}, {SDL_SCANCODE_KP_PLUS, VK_ADD}, {SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL}, {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},
        {SDL_SCANCODE_KP_EQUALS, VK_OEM_NEC_EQUAL}, {SDL_SCANCODE_APPLICATION, VK_APPS}, {SDL_SCANCODE_MENU, VK_APPS},
        {SDL_SCANCODE_HELP, VK_HELP}, {SDL_SCANCODE_SELECT, VK_SELECT}, {SDL_SCANCODE_EXECUTE, VK_EXECUTE},
        {SDL_SCANCODE_CLEAR, VK_CLEAR}, {SDL_SCANCODE_SLEEP, VK_SLEEP}, {SDL_SCANCODE_LANG1, VK_HANGUL},
        {SDL_SCANCODE_LANG2, VK_HANJA}, {SDL_SCANCODE_MODE, VK_MODECHANGE},
        {SDL_SCANCODE_LCTRL, VK_LCONTROL}, {SDL_SCANCODE_RCTRL, VK_RCONTROL},
        {SDL_SCANCODE_LSHIFT, VK_LSHIFT}, {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
        {SDL_SCANCODE_LALT, VK_LMENU}, {SDL_SCANCODE_RALT, VK_RMENU},
        {SDL_SCANCODE_LGUI, VK_LWIN}, {SDL_SCANCODE_RGUI, VK_RWIN},
        {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE}, {SDL_SCANCODE_AUDIOMUTE, VK_VOLUME_MUTE},
        {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP}, {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN},
        {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK}, {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK},
        {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP}, {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE},
        {SDL_SCANCODE_MAIL, VK_LAUNCH_MAIL}, {SDL_SCANCODE_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT},
        {SDL_SCANCODE_COMPUTER, VK_LAUNCH_APP1}, {SDL_SCANCODE_CALCULATOR, VK_LAUNCH_APP2},
        {SDL_SCANCODE_WWW, VK_BROWSER_HOME}, {SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME},
        {SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH}, {SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK},
        {SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD}, {SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP},
        {SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH}, {SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES},
    };
    for (const auto& [scancode, vk] : keys) t[scancode] = static_cast<uint8_t>(vk);
    return t;
}

const ScancodeTable& Scancodes() {
    // Built on the first call and then kept for the rest of the run.
    static const ScancodeTable table = MakeScancodeTable();
    return table;
}

// The keypad without Num Lock: the navigation key printed below the digit.
int32_t KeypadNavigation(SDL_Scancode scancode) {
    // Zero means Num Lock does not affect the key: divide, multiply, minus, plus and Enter keep
    // their usual code.
    switch (scancode) {
        case SDL_SCANCODE_KP_0: return VK_INSERT;
        case SDL_SCANCODE_KP_1: return VK_END;
        case SDL_SCANCODE_KP_2: return VK_DOWN;
        case SDL_SCANCODE_KP_3: return VK_NEXT;
        case SDL_SCANCODE_KP_4: return VK_LEFT;
        case SDL_SCANCODE_KP_5: return VK_CLEAR;
        case SDL_SCANCODE_KP_6: return VK_RIGHT;
        case SDL_SCANCODE_KP_7: return VK_HOME;
        case SDL_SCANCODE_KP_8: return VK_UP;
        case SDL_SCANCODE_KP_9: return VK_PRIOR;
        case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
        default: return 0;
    }
}

// The generic code of a side modifier, and the other side; 0 for other keys.
int32_t GenericModifier(int32_t vk, int32_t* otherSide) {
    // For a key that is not a side modifier otherSide is left as it was, so callers look at the
    // result first.
    switch (vk) {
        case VK_LSHIFT: *otherSide = VK_RSHIFT; return VK_SHIFT;
        case VK_RSHIFT: *otherSide = VK_LSHIFT; return VK_SHIFT;
        case VK_LCONTROL: *otherSide = VK_RCONTROL; return VK_CONTROL;
        case VK_RCONTROL: *otherSide = VK_LCONTROL; return VK_CONTROL;
        case VK_LMENU: *otherSide = VK_RMENU; return VK_MENU;
        case VK_RMENU: *otherSide = VK_LMENU; return VK_MENU;
        default: return 0;
    }
}

// The character message a key sends besides its key message. Escape sends
// none: it never reaches the typed text or the last character.
uint16_t KeyCharacter(int32_t vk) {
    // Works on the virtual key, so keypad Enter, which maps to VK_RETURN, sends character 13 as
    // well.
    switch (vk) {
        case VK_BACK: return kCharBackspace;
        case VK_TAB: return kCharTab;
        case VK_RETURN: return kCharReturn;
        default: return 0;
    }
}

// The codes sent down and not yet up, before the key map.
std::array<bool, kIOKeyCount> s_held{};

// The code indexes s_held directly, so it must lie between 0 and kIOKeyCount - 1.
void SendDown(int32_t vk, bool repeat) {
    s_held[vk] = true;
    IO_QueueKeyDown(vk, repeat);
}

void SendUp(int32_t vk) {
    s_held[vk] = false;
    IO_QueueKeyUp(vk);
}

void KeyDown(const SDL_KeyboardEvent& key) {
    const int32_t vk = IO_SdlKeyToVirtualKey(key.keysym);
    if (vk == 0) return;
    const bool repeat = key.repeat != 0;
    int32_t otherSide = 0;
    const int32_t generic = GenericModifier(vk, &otherSide);
    // A side modifier goes out as two codes, the generic one first: left Shift sends 16 and then
    // 160. A game can therefore test either.
    if (generic != 0) SendDown(generic, repeat);
    SendDown(vk, repeat);
    // Control characters do not come as text input; the keys that type one send it here.
    const uint16_t character = KeyCharacter(vk);
    // Repeats send the character too, so holding Backspace keeps deleting.
    if (character != 0) IO_QueueChar(character);
}

// With both Shift keys held, releasing the left one finds 161 still held and sends up only 160.
// Releasing the right one then sends up 16 and 161.
void KeyUp(const SDL_KeyboardEvent& key) {
    const int32_t vk = IO_SdlKeyToVirtualKey(key.keysym);
    if (vk == 0) return;
    int32_t otherSide = 0;
    const int32_t generic = GenericModifier(vk, &otherSide);
    // The generic code stays down while the other side's key is still held.
    if (generic != 0 && !s_held[otherSide]) SendUp(generic);
    SendUp(vk);
}

// Decodes one UTF-8 sequence (strictly); a malformed sequence or a character
// beyond 16 bits gives U+FFFD. Moves the cursor past what it used.
uint16_t DecodeText(const unsigned char** cursor) {
    // The lead byte tells how many continuation bytes follow, and each of those adds six bits. For
    // the bytes C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives 0xE9, the letter é.
    const unsigned char* p = *cursor;
    const unsigned lead = *p++;
    int extra = 0;
    uint32_t c = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07u;
    } else {
        *cursor = p;
        // A stray continuation byte, or a lead of F8 and above, uses up one byte, so the caller
        // still moves forward.
        return kReplacementCharacter;
    }
    for (int i = 0; i < extra; ++i, ++p) {
        // The terminating NUL fails this test too, so a sequence cut off by the end of the text is
        // not read past. The cursor stays on the offending byte, which the next call decodes
        // afresh.
        if ((*p & 0xC0) != 0x80) {
            *cursor = p;
            return kReplacementCharacter;
        }
        c = (c << 6) | (*p & 0x3Fu);
    }
    *cursor = p;
    // Overlong forms spell a character in more bytes than it needs: C0 80 would decode to 0, below
    // the 0x80 that two bytes start at.
    const bool overlong = (extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
    // A queued character is a single 16-bit unit, so U+1F600 becomes one U+FFFD and not a
    // surrogate pair. Encoded surrogate halves are refused as well.
    if (overlong || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacementCharacter;
    return static_cast<uint16_t>(c);
}

// Typed text: one character message per character.
void TextInput(const char* text) {
    const auto* cursor = reinterpret_cast<const unsigned char*>(text);
    // DecodeText consumes at least one byte per call, so the loop reaches the terminator even in
    // malformed text.
    while (*cursor != 0) {
        const uint16_t unit = DecodeText(&cursor);
        // Control characters come only from their keys (and Escape from none).
        if (unit >= 32 && unit != 127) IO_QueueChar(unit);
    }
}

// Zero stands for a button the IO layer has no number for, such as the side buttons.
int32_t MouseButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return kIOMouseLeft;
        case SDL_BUTTON_RIGHT: return kIOMouseRight;
        case SDL_BUTTON_MIDDLE: return kIOMouseMiddle;
        default: return 0;
    }
}

// One event queues at most one wheel step, whatever its size: y = 3 counts the same as y = 1.
// Where SDL offers the precise value it decides the direction, and the whole number is used when
// the precise one is 0.
void Wheel(const SDL_MouseWheelEvent& wheel) {
#if SDL_VERSION_ATLEAST(2, 0, 18)
    float dy = wheel.preciseY != 0.0f ? wheel.preciseY : static_cast<float>(wheel.y);
#else
    float dy = static_cast<float>(wheel.y);
#endif
    // SDL marks events whose sign was reversed by a natural scrolling setting; negating gives back
    // the usual direction, with positive as up.
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
    if (dy > 0.0f) IO_QueueWheelUp();
    if (dy < 0.0f) IO_QueueWheelDown();
}

// With the focus gone no key-up or button-up will come: let go of everything
// held, so nothing stays stuck down (Alt after Alt+Tab).
void ReleaseAll() {
    // Generic and side codes each have their own entry in s_held, so both are released here
    // without the other-side test that KeyUp makes. SendUp clears the entries, so a second focus
    // loss sends nothing twice.
    for (int32_t vk = 0; vk < kIOKeyCount; ++vk)
        if (s_held[vk]) SendUp(vk);
    // Button numbers start at 1 and the pending array at 0. The releases carry the last queued
    // mouse position, as the focus event brings none.
    for (int32_t b = 1; b <= kIOMouseButtons; ++b)
        if (g_InputPending.mouseDown[b - 1] != 0) IO_QueueMouseUp(b, g_InputPending.mouseX, g_InputPending.mouseY);
}

// Gives screen coordinates, not window ones. Until video is running it returns false and leaves
// the outputs alone.
bool SdlCursorPosition(int32_t* x, int32_t* y) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    *x = gx;
    *y = gy;
    return true;
}

bool s_installed = false;

}  // namespace

// The first rule that gives a code wins. With Num Lock off, keypad 7 is VK_HOME (36); with it on,
// the position table gives 103. On a French layout the key at the US Q position types 'a' and so
// gives 65. A German ü has no code by character, so its position, that of the US left bracket,
// gives 219.
int32_t IO_SdlKeyToVirtualKey(const SDL_Keysym& key) {
    const SDL_Scancode scancode = key.scancode;
    // This has to come before the position table, which knows the keypad digits only as digits.
    if ((key.mod & KMOD_NUM) == 0) {
        const int32_t navigation = KeypadNavigation(scancode);
        if (navigation != 0) return navigation;
    }
    // Keypad keys always go by position.
    const bool keypad = scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD;
    // Going by character could turn keypad minus into VK_OEM_MINUS (189), when it has to be
    // VK_SUBTRACT (109).
    if (!keypad) {
        const int32_t fromCharacter = VirtualKeyFromCharacter(key.sym);
        if (fromCharacter != 0) return fromCharacter;
    }
    const int index = static_cast<int>(scancode);
    // Guards the table access; an unknown scancode gives 0, and KeyDown and KeyUp then send
    // nothing.
    if (index < 0 || index >= SDL_NUM_SCANCODES) return 0;
    return Scancodes()[index];
}

// Only stores the query and sets the flag, so calling it again does no harm.
void IO_InputM_Install() {
    g_IOServices.cursorPosition = SdlCursorPosition;
    s_installed = true;
}

// True means the event belongs to the input layer, even when nothing was queued for it, as with a
// key that has no code. False leaves it for others.
bool IO_HandleSdlEvent(const SDL_Event& event) {
    if (!s_installed) IO_InputM_Install();
    switch (event.type) {
        case SDL_KEYDOWN: KeyDown(event.key); return true;
        case SDL_KEYUP: KeyUp(event.key); return true;
        case SDL_TEXTINPUT: TextInput(event.text.text); return true;
        case SDL_MOUSEMOTION: IO_QueueMouseMove(event.motion.x, event.motion.y); return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            // The move is queued ahead of the button, so the position is current when the press is
            // handled. Buttons without a number still move the mouse.
            IO_QueueMouseMove(b.x, b.y);
            const int32_t button = MouseButton(b.button);
            if (button == 0) return true;
            if (event.type == SDL_MOUSEBUTTONDOWN)
                IO_QueueMouseDown(button, b.x, b.y);
            else
                IO_QueueMouseUp(button, b.x, b.y);
            return true;
        }
        case SDL_MOUSEWHEEL: Wheel(event.wheel); return true;
        case SDL_WINDOWEVENT:
            // Other window events, such as resizing or closing, are reported as unused.
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            ReleaseAll();
            return true;
        default: return false;
    }
}
