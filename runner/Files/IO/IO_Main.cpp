// Keyboard and mouse state: the frame and pending copies, the per-step fold,
// the readers and setters, and the window side's queue routines.

#include "Files/IO/IO_Main.h"

#include <cstring>

#include "Files/Code/Code_Services.h"
#include "Files/Function/Function_Utf8.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Variable/Variable_Services.h"

namespace {

// Gathers window messages in g_InputPending and folds them once per step into g_InputFrame, which
// the readers and script-variable hooks query. The fold copies held state, adds the one-step
// edges, then clears those edges from the pending copy. Setters and clears differ in which copy
// they write, and that decides how long a change lasts: a current key or device 0 button written
// to the frame alone is overwritten by the next fold. g_KeyboardStringLength serves both copies'
// strings, so code that changes a string must keep it in step. Other subsystems are reached
// through optional hooks, each tested for null before use.
constexpr uint16_t kBackspace = 8;
constexpr uint16_t kFirstPrintable = 32;
// A typed character at this count starts the string over.
constexpr int32_t kKeyboardStringRestart = kIOKeyboardStringMax - 1;

bool ValidKey(int32_t code) { return code >= 0 && code < kIOKeyCount; }
bool ValidDevice(int32_t device) { return device >= 0 && device < kIOMouseDevices; }
// Button 0, which stands for no button in the state, is rejected, so the setters cannot store it.
bool ValidButton(int32_t button) { return button >= 1 && button <= kIOMouseButtons; }
// Button 3 of device 2 lands in slot 2 * 3 + 3 - 1 = 8. Callers check both arguments first; button
// 0 of device 0 would give -1.
int32_t MouseSlot(int32_t button, int32_t device) { return device * kIOMouseButtons + button - 1; }

void IdentityKeyMap(int32_t* map) {
    for (int32_t i = 0; i < kIOKeyCount; ++i) map[i] = i;
}

// The key map is the one part that must not start as zeros: a zeroed map would turn every key into
// code 0.
InputFrameState MakeFrameState() {
    InputFrameState s{};
    IdentityKeyMap(s.keyMap);
    return s;
}

PendingInputState MakePendingState() {
    PendingInputState s{};
    s.startupSync = true;
    return s;
}

// The key map entry of an incoming virtual key; -1 when it maps outside 0..255.
int32_t MapKey(int32_t virtualKey) {
    // Codes from 256 up skip the table and then fail the range check. A table entry may itself be
    // out of range, since IO_SetKeyMap does not check values; such a key is dropped here.
    if (virtualKey < 0) return -1;
    const int32_t code = virtualKey < kIOKeyCount ? g_InputFrame.keyMap[virtualKey] : virtualKey;
    return ValidKey(code) ? code : -1;
}

// 1024 units of at most 3 bytes each, and the terminator.
char s_keyboardStringText[kIOKeyboardStringMax * 3 + 1];

}  // namespace

InputFrameState g_InputFrame = MakeFrameState();
PendingInputState g_InputPending = MakePendingState();
int32_t g_KeyboardStringLength = 0;
IOServices g_IOServices{};

void IOServices_Reset() { g_IOServices = IOServices{}; }

// --- life cycle ---

void IO_InstallServices() {
    g_RunnerServices.ioClear = IO_ClearAll;
    VariableServices& v = g_VariableServices;
    v.mouseRoomX = IO_GetMouseRoomX;
    v.mouseRoomY = IO_GetMouseRoomY;
    v.getMouseButton = IO_GetMouseButton;
    v.setMouseButton = IO_SetMouseButton;
    v.getMouseLastButton = IO_GetMouseLastButton;
    v.setMouseLastButton = IO_SetMouseLastButton;
    v.getCurrentKey = IO_GetCurrentKey;
    v.setCurrentKey = IO_SetCurrentKey;
    v.getLastKey = IO_GetLastKey;
    v.setLastKey = IO_SetLastKey;
    v.getLastChar = IO_GetLastChar;
    v.setLastChar = IO_SetLastChar;
    v.getKeyboardString = IO_GetKeyboardString;
    v.setKeyboardString = IO_SetKeyboardString;
}

// Leaves the service hooks and the virtual buttons alone.
void IO_ResetState() {
    g_InputFrame = MakeFrameState();
    g_InputPending = MakePendingState();
    g_KeyboardStringLength = 0;
}

void IO_Init() {
    // IO_ClearAll does not touch the pointer lists, so the frame's list is zeroed separately.
    std::memset(g_InputFrame.pointers, 0, sizeof g_InputFrame.pointers);
    IO_ClearAll();
    // IO_ClearAll keeps the key map too, so remappings made earlier are undone here.
    IdentityKeyMap(g_InputFrame.keyMap);
    if (g_IOServices.recordingOpen != nullptr) g_IOServices.recordingOpen();
    IO_CreateVirtualButtons();
    IO_InstallServices();
}

void IO_Shutdown() {
    if (g_IOServices.gamepadsShutdown != nullptr) g_IOServices.gamepadsShutdown();
    if (g_IOServices.recordingClose != nullptr) g_IOServices.recordingClose();
    IO_FreeVirtualButtons();
}

// --- per step ---

void IO_Update() {
    InputFrameState& f = g_InputFrame;
    // Edges of all devices are cleared before either input source runs, because the fold only sets
    // edge flags and would otherwise leave last step's standing.
    std::memset(f.keyPressed, 0, sizeof f.keyPressed);
    std::memset(f.keyReleased, 0, sizeof f.keyReleased);
    std::memset(f.wheelUp, 0, sizeof f.wheelUp);
    std::memset(f.wheelDown, 0, sizeof f.wheelDown);
    std::memset(f.mousePressed, 0, sizeof f.mousePressed);
    std::memset(f.mouseReleased, 0, sizeof f.mouseReleased);

    if (g_IOServices.playbackActive != nullptr && g_IOServices.playbackActive()) {
        // A playback run never reads live input, even when its file is missing or ended.
        if (g_IOServices.playbackFrame != nullptr) g_IOServices.playbackFrame();
    } else {
        // The fold goes first because it overwrites the held key and device 0 button flags;
        // anything put there before it would be lost.
        IO_UpdateFromWindow();
        if (g_IOServices.gamepadsPoll != nullptr) g_IOServices.gamepadsPoll();
        IO_UpdateVirtualButtons();
    }
    // Runs after both branches, so the record holds the step's finished state.
    if (g_IOServices.recordFrame != nullptr) g_IOServices.recordFrame();
}

void IO_UpdateFromWindow() {
    InputFrameState& f = g_InputFrame;
    PendingInputState& p = g_InputPending;

    // Copying the frame over the pending state makes the fold below hand the frame back unchanged,
    // so a string or last key set before the first step survives. The mouse position is not part
    // of this: a move queued earlier still counts.
    if (p.startupSync) {
        // Whatever arrived before the first step is dropped.
        std::memcpy(p.keyboardString, f.keyboardString, sizeof p.keyboardString);
        p.lastKey = f.lastKey;
        p.lastChar = f.lastChar;
        p.currentKey = f.currentKey;
        std::memcpy(p.keyDown, f.keyDown, sizeof p.keyDown);
        std::memcpy(p.keyPressed, f.keyPressed, sizeof p.keyPressed);
        std::memcpy(p.keyReleased, f.keyReleased, sizeof p.keyReleased);
        p.mouseLastButton = f.mouseLastButton[0];
        p.mouseButton = f.mouseButton[0];
        std::memcpy(p.mouseDown, f.mouseDown, sizeof p.mouseDown);
        std::memcpy(p.mousePressed, f.mousePressed, sizeof p.mousePressed);
        std::memcpy(p.mouseReleased, f.mouseReleased, sizeof p.mouseReleased);
        p.wheelUp = f.wheelUp[0];
        p.wheelDown = f.wheelDown[0];
        // The typing side continues the frame's string.
        int32_t length = 0;
        while (length < kIOKeyboardStringMax && f.keyboardString[length] != 0) ++length;
        // Recounted from the frame's string, because characters typed before the first step have
        // moved the shared count.
        g_KeyboardStringLength = length;
        p.startupSync = false;
    }

    // The result is ignored; without the hook the frame keeps its previous cursor position.
    if (g_IOServices.cursorPosition != nullptr) g_IOServices.cursorPosition(&f.cursorX, &f.cursorY);

    // The last queued position goes to device 0, the window position and pending pointer slot 0
    // together. The slot's flags stay as they are, so a held pointer moves without being released.
    f.deviceMouseY[0] = f.windowMouseY = p.pointers[0].y = p.mouseY;
    f.deviceMouseX[0] = f.windowMouseX = p.pointers[0].x = p.mouseX;
    p.pointers[0].reserved1 = 0;

    f.lastChar = p.lastChar;
    std::memcpy(f.keyboardString, p.keyboardString, sizeof f.keyboardString);
    f.currentKey = p.currentKey;
    // The held flags are copied whole, so a clear that wrote only the frame copy would be undone
    // here.
    std::memcpy(f.keyDown, p.keyDown, sizeof f.keyDown);
    f.lastKey = p.lastKey;

    // Edges add to the cleared frame edges; they never remove.
    for (int32_t i = 0; i < kIOKeyCount; ++i) {
        // A key tapped between two steps arrives with pressed and released both set while its down
        // flag is already 0.
        if (p.keyPressed[i] != 0) f.keyPressed[i] = 1;
        if (p.keyReleased[i] != 0) f.keyReleased[i] = 1;
    }

    f.mouseButton[0] = p.mouseButton;
    f.mouseLastButton[0] = p.mouseLastButton;
    // Device 0 occupies slots 0 to 2 of the frame arrays, so b indexes both copies.
    for (int32_t b = 0; b < kIOMouseButtons; ++b) {
        f.mouseDown[b] = p.mouseDown[b];
        if (p.mousePressed[b] != 0) f.mousePressed[b] = 1;
        if (p.mouseReleased[b] != 0) f.mouseReleased[b] = 1;
    }
    f.wheelUp[0] = p.wheelUp;
    f.wheelDown[0] = p.wheelDown;

    // Held state (down flags, keys, buttons) stays pending.
    std::memset(p.keyPressed, 0, sizeof p.keyPressed);
    // Edges are consumed by the fold; left pending, they would show again in the next step.
    std::memset(p.keyReleased, 0, sizeof p.keyReleased);
    p.wheelUp = p.wheelDown = 0;
    std::memset(p.mousePressed, 0, sizeof p.mousePressed);
    std::memset(p.mouseReleased, 0, sizeof p.mouseReleased);
}

// The key map, the pointer lists and the mouse positions are kept.
void IO_ClearAll() {
    InputFrameState& f = g_InputFrame;
    PendingInputState& p = g_InputPending;
    std::memset(f.keyboardString, 0, sizeof f.keyboardString);
    std::memset(p.keyboardString, 0, sizeof p.keyboardString);
    // The count has to fall with the strings, or the next typed character would be stored behind a
    // terminator and stay invisible.
    g_KeyboardStringLength = 0;
    IO_ClearKeys();
    // Device 0 only: other devices are left as they are.
    f.mouseButton[0] = f.mouseLastButton[0] = 0;
    f.wheelUp[0] = f.wheelDown[0] = 0;
    for (int32_t b = 0; b < kIOMouseButtons; ++b) f.mouseDown[b] = f.mousePressed[b] = f.mouseReleased[b] = 0;
    p.mouseButton = p.mouseLastButton = 0;
    p.wheelUp = p.wheelDown = 0;
    // The pending flags go as well, since the next fold would otherwise bring a held button back.
    std::memset(p.mouseDown, 0, sizeof p.mouseDown);
    std::memset(p.mousePressed, 0, sizeof p.mousePressed);
    std::memset(p.mouseReleased, 0, sizeof p.mouseReleased);
}

// --- keyboard ---

bool IO_KeyDown(int32_t code) { return ValidKey(code) && g_InputFrame.keyDown[code] != 0; }
bool IO_KeyPressed(int32_t code) { return ValidKey(code) && g_InputFrame.keyPressed[code] != 0; }
bool IO_KeyReleased(int32_t code) { return ValidKey(code) && g_InputFrame.keyReleased[code] != 0; }

// The current and last key are not changed, even when they equal this code.
void IO_ClearKey(int32_t code) {
    if (!ValidKey(code)) return;
    g_InputFrame.keyDown[code] = g_InputFrame.keyPressed[code] = g_InputFrame.keyReleased[code] = 0;
    g_InputPending.keyDown[code] = g_InputPending.keyPressed[code] = g_InputPending.keyReleased[code] = 0;
}

// A key still physically held reads as up afterwards. Its next auto-repeat message sets the down
// flag again, but without a pressed edge.
void IO_ClearKeys() {
    InputFrameState& f = g_InputFrame;
    PendingInputState& p = g_InputPending;
    f.lastKey = f.currentKey = 0;
    f.lastChar = 0;
    p.lastKey = p.currentKey = p.previousKey = 0;
    p.lastChar = 0;
    std::memset(f.keyDown, 0, sizeof f.keyDown);
    std::memset(f.keyPressed, 0, sizeof f.keyPressed);
    std::memset(f.keyReleased, 0, sizeof f.keyReleased);
    std::memset(p.keyDown, 0, sizeof p.keyDown);
    std::memset(p.keyPressed, 0, sizeof p.keyPressed);
    std::memset(p.keyReleased, 0, sizeof p.keyReleased);
}

int32_t IO_GetCurrentKey() { return g_InputFrame.currentKey; }

// Code 0 is in range, so this can also clear the current key.
void IO_SetCurrentKey(int32_t code) {
    if (ValidKey(code)) g_InputFrame.currentKey = code;
}

int32_t IO_GetLastKey() { return g_InputFrame.lastKey; }

// The code is not range-checked and is stored as given.
void IO_SetLastKey(int32_t code) {
    g_InputFrame.lastKey = code;
    g_InputPending.lastKey = code;
    g_InputPending.currentKey = 0;
}

uint16_t IO_GetLastChar() { return g_InputFrame.lastChar; }

void IO_SetLastChar(uint16_t character) {
    g_InputFrame.lastChar = character;
    g_InputPending.lastChar = character;
}

// Reads the frame copy, so characters queued since the last fold are not included yet. Units are
// encoded one at a time, which is what the buffer's three bytes per unit allow for.
const char* IO_GetKeyboardString() {
    char* out = s_keyboardStringText;
    for (int32_t i = 0; i < kIOKeyboardStringMax && g_InputFrame.keyboardString[i] != 0; ++i)
        Utf8_Encode(&out, g_InputFrame.keyboardString[i]);
    *out = '\0';
    return s_keyboardStringText;
}

void IO_SetKeyboardString(const char* text) {
    uint16_t* units = g_InputFrame.keyboardString;
    int32_t length = 0;
    if (text != nullptr) {
        const char* cursor = text;
        while (*cursor != '\0' && length < kIOKeyboardStringMax) {
            // Decoding moves the cursor forward, which is what advances the loop.
            const uint16_t unit = Utf8_Decode(&cursor);
            if (unit == 0) break;  // a sequence that decodes to 0 would hide the rest behind a terminator
            units[length++] = unit;
        }
    }
    // At the full 1024 units this writes the array's last element, index 1024.
    units[length] = 0;
    // Typing appends at this count in the pending copy, so it and the copy below have to change
    // together.
    g_KeyboardStringLength = length;
    std::memcpy(g_InputPending.keyboardString, units, sizeof g_InputPending.keyboardString);
}

int32_t IO_GetKeyMap(int32_t code) { return ValidKey(code) ? g_InputFrame.keyMap[code] : code; }

// The value is stored unchecked, and MapKey drops the key if it is out of range. Flags already
// stored keep their old codes; the new entry applies to messages queued from now on.
void IO_SetKeyMap(int32_t code, int32_t value) {
    if (ValidKey(code)) g_InputFrame.keyMap[code] = value;
}

// --- mouse ---

int32_t IO_GetMouseButton(int32_t device) { return ValidDevice(device) ? g_InputFrame.mouseButton[device] : 0; }

int32_t IO_GetMouseLastButton(int32_t device) {
    return ValidDevice(device) ? g_InputFrame.mouseLastButton[device] : 0;
}

// Changes the reported button only; the down and edge flags stay as they are.
void IO_SetMouseButton(int32_t button, int32_t device) {
    if (ValidButton(button) && ValidDevice(device)) g_InputFrame.mouseButton[device] = button;
}

void IO_SetMouseLastButton(int32_t button, int32_t device) {
    if (ValidButton(button) && ValidDevice(device)) g_InputFrame.mouseLastButton[device] = button;
}

bool IO_MouseButtonDown(int32_t button, int32_t device) {
    // The range checks stand first so that MouseSlot's result is used as an index only for valid
    // arguments.
    return ValidButton(button) && ValidDevice(device) && g_InputFrame.mouseDown[MouseSlot(button, device)] != 0;
}

bool IO_MouseButtonPressed(int32_t button, int32_t device) {
    return ValidButton(button) && ValidDevice(device) && g_InputFrame.mousePressed[MouseSlot(button, device)] != 0;
}

bool IO_MouseButtonReleased(int32_t button, int32_t device) {
    return ValidButton(button) && ValidDevice(device) &&
           g_InputFrame.mouseReleased[MouseSlot(button, device)] != 0;
}

bool IO_WheelUp(int32_t device) { return ValidDevice(device) && g_InputFrame.wheelUp[device] != 0; }
bool IO_WheelDown(int32_t device) { return ValidDevice(device) && g_InputFrame.wheelDown[device] != 0; }

// The button reported by IO_GetMouseButton is not reset.
void IO_ClearMouseButton(int32_t button, int32_t device) {
    if (!ValidButton(button) || !ValidDevice(device)) return;
    const int32_t slot = MouseSlot(button, device);
    g_InputFrame.mouseDown[slot] = g_InputFrame.mousePressed[slot] = g_InputFrame.mouseReleased[slot] = 0;
    // The pending copy holds device 0 alone. Without this the next fold would restore the down
    // flag.
    if (device == 0) {
        PendingInputState& p = g_InputPending;
        p.mouseDown[button - 1] = p.mousePressed[button - 1] = p.mouseReleased[button - 1] = 0;
    }
}

int32_t IO_GetDeviceMouseX(int32_t device) { return ValidDevice(device) ? g_InputFrame.deviceMouseX[device] : 0; }
int32_t IO_GetDeviceMouseY(int32_t device) { return ValidDevice(device) ? g_InputFrame.deviceMouseY[device] : 0; }

namespace {
void MouseRoomPosition(int32_t device, int32_t* x, int32_t* y) {
    *x = IO_GetDeviceMouseX(device);
    *y = IO_GetDeviceMouseY(device);
    // The pixel position is passed by value as well as through the output pointers, so it stands
    // as the result when there is no hook. An invalid device gives 0, 0 and skips the hook.
    if (ValidDevice(device) && g_IOServices.windowToRoom != nullptr) g_IOServices.windowToRoom(device, *x, *y, x, y);
}
}  // namespace

int32_t IO_GetMouseRoomX(int32_t device) {
    int32_t x = 0, y = 0;
    MouseRoomPosition(device, &x, &y);
    return x;
}

int32_t IO_GetMouseRoomY(int32_t device) {
    int32_t x = 0, y = 0;
    MouseRoomPosition(device, &x, &y);
    return y;
}

// --- pointer lists ---

void IO_CopyPendingPointers() {
    // The fold updates slot 0 in the pending list only; this copy is what carries it into the
    // frame.
    std::memcpy(g_InputFrame.pointers, g_InputPending.pointers, sizeof g_InputFrame.pointers);
}

void IO_ClearPendingPointers() { std::memset(g_InputPending.pointers, 0, sizeof g_InputPending.pointers); }

// --- window side ---

void IO_QueueKeyDown(int32_t virtualKey, bool repeat) {
    // The key map applies here, at arrival, so the pending copy holds mapped codes.
    const int32_t code = MapKey(virtualKey);
    if (code < 0) return;
    PendingInputState& p = g_InputPending;
    // An auto-repeat of the current key keeps the key held before it, so
    // releasing the later key still brings the earlier one back.
    if (code != p.currentKey) p.previousKey = p.currentKey;
    p.lastKey = code;
    p.currentKey = code;
    // The pressed edge needs a key that was up and a message that is no repeat. A repeat for a key
    // marked up just sets it down.
    if (p.keyDown[code] == 0 && !repeat) p.keyPressed[code] = 1;
    p.keyDown[code] = 1;
}

void IO_QueueKeyUp(int32_t virtualKey) {
    const int32_t code = MapKey(virtualKey);
    if (code < 0) return;
    PendingInputState& p = g_InputPending;
    if (code == p.currentKey) {
        // Falls back to the earlier key if it is still held: with 65 down and then 66, releasing
        // 66 makes 65 current again. previousKey is then still 65, so releasing 65 finds the key
        // itself, and the comparison turns that into 0.
        if (ValidKey(p.previousKey) && p.keyDown[p.previousKey] != 0)
            p.currentKey = p.previousKey == code ? 0 : p.previousKey;
        else
            p.currentKey = 0;
    }
    // Cleared after the fallback test, which therefore still sees this key as down and needs its
    // own check for the same code.
    p.keyDown[code] = 0;
    p.keyReleased[code] = 1;
}

void IO_QueueChar(uint16_t unit) {
    PendingInputState& p = g_InputPending;
    int32_t& length = g_KeyboardStringLength;
    p.lastChar = unit;
    // With "ab" stored, the count drops from 2 to 1 and unit 1 becomes the terminator. The
    // backspace is still recorded as the last character.
    if (unit == kBackspace && length > 0) {
        --length;
        p.keyboardString[length] = 0;
        return;
    }
    if (unit < kFirstPrintable) {  // other control characters, or backspace on an empty string
        p.keyboardString[length] = 0;
        return;
    }
    // A full string starts over with the new character.
    if (length >= kKeyboardStringRestart) length = 0;
    // The count is at most 1022 here, so the terminator lands at index 1023 or below. A string set
    // by script to 1024 units is already past the restart limit and starts over at the next
    // printable character.
    p.keyboardString[length++] = unit;
    p.keyboardString[length] = 0;
}

void IO_QueueMouseDown(int32_t button, int32_t x, int32_t y) {
    if (!ValidButton(button)) return;
    PendingInputState& p = g_InputPending;
    p.mouseLastButton = button;
    p.mouseButton = button;
    // The edge is set only if the button was up, so a repeated down message adds none.
    if (p.mouseDown[button - 1] == 0) p.mousePressed[button - 1] = 1;
    p.mouseDown[button - 1] = 1;
    // Only the left button drives the pointer slot; the others leave it untouched.
    if (button == kIOMouseLeft) p.pointers[0] = PointerSlot{kIOPointerDown, x, y, 0, 0};
}

void IO_QueueMouseUp(int32_t button, int32_t x, int32_t y) {
    if (!ValidButton(button)) return;
    PendingInputState& p = g_InputPending;
    p.mouseButton = 0;  // also when another button is still held
    p.mouseDown[button - 1] = 0;
    // The pressed flag stays: a click whose down and up fall between two
    // steps shows pressed and released, as a key does.
    p.mouseReleased[button - 1] = 1;
    // The slot keeps the release position with its flags at 0.
    if (button == kIOMouseLeft) p.pointers[0] = PointerSlot{0, x, y, 0, 0};
}

// Only the latest position is kept; moves between two steps are not recorded one by one. The fold
// passes it on to pointer slot 0.
void IO_QueueMouseMove(int32_t x, int32_t y) {
    g_InputPending.mouseX = x;
    g_InputPending.mouseY = y;
}

// A flag, not a count: several notches between two steps read as one.
void IO_QueueWheelUp() { g_InputPending.wheelUp = 1; }
void IO_QueueWheelDown() { g_InputPending.wheelDown = 1; }

