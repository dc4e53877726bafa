#pragma once
// Keyboard and mouse state, in two copies.
//
// The window side writes every key, character, button and wheel message into
// the pending copy as it arrives, between frames. Once per step, before any
// event runs, `IO_Update` folds the pending copy into the frame copy, which
// every reader sees for the whole step. Pressed, released and wheel flags of
// the frame copy hold for exactly one step; down flags and buttons hold until
// the matching up message is folded in.
//
// Key codes are Windows virtual-key codes after the key map. Every array is
// bounded: codes outside 0..255, devices outside 0..9 and buttons outside
// 1..3 are never stored and read as false / 0.
//
// Main thread only.

#include <cstdint>

constexpr int32_t kIOKeyCount = 256;
constexpr int32_t kIOMouseDevices = 10;
constexpr int32_t kIOMouseButtons = 3;  // 1 left, 2 right, 3 middle
constexpr int32_t kIOKeyboardStringUnits = 1025;  // 1024 units of text and a terminator
constexpr int32_t kIOKeyboardStringMax = kIOKeyboardStringUnits - 1;
constexpr int32_t kIOPointerSlots = 128;
constexpr uint32_t kIOPointerDown = 0x80000003u;  // flags of a held pointer; bit 31 is the one tested

constexpr int32_t kIOMouseLeft = 1;
constexpr int32_t kIOMouseRight = 2;
constexpr int32_t kIOMouseMiddle = 3;

// One pointer (finger or mouse). Slot 0 is the mouse and its left button.
struct PointerSlot {
    uint32_t flags;  // kIOPointerDown while down, 0 when up
    int32_t x;       // client pixels
    int32_t y;
    uint32_t reserved0;  // kept 0 on this platform
    uint32_t reserved1;  // kept 0 on this platform
};

// The frame copy: what every reader sees during a step.
struct InputFrameState {
    uint16_t lastChar;
    uint16_t keyboardString[kIOKeyboardStringUnits];
    int32_t lastKey;
    int32_t currentKey;  // 0: no key
    uint8_t keyDown[kIOKeyCount];
    uint8_t keyPressed[kIOKeyCount];
    uint8_t keyReleased[kIOKeyCount];
    int32_t mouseLastButton[kIOMouseDevices];
    int32_t mouseButton[kIOMouseDevices];
    uint8_t mouseDown[kIOMouseDevices * kIOMouseButtons];  // device d, button b at d * 3 + b - 1
    uint8_t mousePressed[kIOMouseDevices * kIOMouseButtons];
    uint8_t mouseReleased[kIOMouseDevices * kIOMouseButtons];
    uint8_t wheelUp[kIOMouseDevices];
    uint8_t wheelDown[kIOMouseDevices];
    int32_t cursorX, cursorY;  // the system cursor, screen pixels
    int32_t windowMouseX, windowMouseY;  // client pixels of the main window
    int32_t deviceMouseX[kIOMouseDevices];  // client pixels; only device 0 is fed
    int32_t deviceMouseY[kIOMouseDevices];
    int32_t keyMap[kIOKeyCount];  // what each incoming key code becomes
    PointerSlot pointers[kIOPointerSlots];
};

// The pending copy: written by the window side between steps.
struct PendingInputState {
    uint16_t lastChar;
    uint16_t keyboardString[kIOKeyboardStringUnits];
    int32_t lastKey;
    int32_t currentKey;
    int32_t previousKey;  // the key that was current before the latest key went down
    uint8_t keyDown[kIOKeyCount];
    uint8_t keyPressed[kIOKeyCount];
    uint8_t keyReleased[kIOKeyCount];
    // Device 0 only.
    int32_t mouseLastButton;
    int32_t mouseButton;
    uint8_t mouseDown[kIOMouseButtons];
    uint8_t mousePressed[kIOMouseButtons];
    uint8_t mouseReleased[kIOMouseButtons];
    uint8_t wheelUp;
    uint8_t wheelDown;
    int32_t mouseX, mouseY;  // client pixels
    PointerSlot pointers[kIOPointerSlots];
    bool startupSync;  // set until the first update: input before the first step is dropped
};

extern InputFrameState g_InputFrame;
extern PendingInputState g_InputPending;
// Units before the keyboard string's terminator; one count for both copies.
extern int32_t g_KeyboardStringLength;

// --- what the input layer needs of other subsystems ---------------------------
// A null hook means the subsystem is not present; the default is on its line.
struct IOServices {
    // The system cursor in screen pixels. Default: 0, 0.
    bool (*cursorPosition)(int32_t* x, int32_t* y);
    // Game controllers: polled every live step; shut down with the input layer.
    void (*gamepadsPoll)();
    void (*gamepadsShutdown)();
    // Input recording and playback. Default: neither.
    void (*recordingOpen)();
    void (*recordingClose)();
    bool (*playbackActive)();
    void (*playbackFrame)();  // reads one recorded frame into g_InputFrame
    void (*recordFrame)();    // writes g_InputFrame as one record
    // Client pixels of the window to room coordinates (the view mapping of the
    // last drawn frame). Default: unchanged.
    void (*windowToRoom)(int32_t device, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
};
extern IOServices g_IOServices;
void IOServices_Reset();

// --- life cycle ------------------------------------------------------------------

// Start-up: the frame pointer list zeroed, everything cleared, the key map the
// identity, the recording opened, the virtual-button table created, and the
// hooks of the variable layer and the error dialog installed.
void IO_Init();
// Shutdown: game controllers, the recording and the virtual-button table.
void IO_Shutdown();
// The run's hooks: `IO_Clear` for the error dialog, and every input hook of
// the built-in variables. IO_Init calls it; safe to call earlier.
void IO_InstallServices();
// Both copies back to their start-up state (tests): zeroed, identity key map,
// the start-up sync flag set.
void IO_ResetState();

// Once per step, the first action of the step.
void IO_Update();
// Folds the pending copy into the frame copy; called only by IO_Update.
void IO_UpdateFromWindow();

// `io_clear`: the keyboard string, keys and device 0's mouse state, in both
// copies. (`IO_Clear` itself, in Code_Services, forwards to this.)
void IO_ClearAll();

// --- keyboard ---------------------------------------------------------------------

bool IO_KeyDown(int32_t code);
bool IO_KeyPressed(int32_t code);
bool IO_KeyReleased(int32_t code);
// `keyboard_clear`: down, pressed and released of the code in both copies.
void IO_ClearKey(int32_t code);
// Last key, current key, last character and every key flag to 0, both copies.
void IO_ClearKeys();

// The frame's current key. The setter keeps only 0..255 and writes only the
// frame copy, so it lasts one step.
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t code);
// The setter writes both copies and clears the pending current key, so
// `keyboard_key` reads 0 from the next step until another key goes down.
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t code);
// The setter writes both copies.
uint16_t IO_GetLastChar();
void IO_SetLastChar(uint16_t character);
// The frame string as UTF-8 in a module buffer, valid until the next call.
const char* IO_GetKeyboardString();
// Decodes at most 1024 code points (further ones dropped); null empties the
// string. Written to both copies so that typing continues after it.
void IO_SetKeyboardString(const char* text);
// A code outside 0..255 reads as itself and is not stored.
int32_t IO_GetKeyMap(int32_t code);
void IO_SetKeyMap(int32_t code, int32_t value);

// --- mouse -------------------------------------------------------------------------

int32_t IO_GetMouseButton(int32_t device);
int32_t IO_GetMouseLastButton(int32_t device);
// Frame copy only; a button outside 1..3 or a device outside 0..9 is ignored.
void IO_SetMouseButton(int32_t button, int32_t device);
void IO_SetMouseLastButton(int32_t button, int32_t device);
bool IO_MouseButtonDown(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);
bool IO_WheelUp(int32_t device);
bool IO_WheelDown(int32_t device);
// `mouse_clear`: down, pressed and released of the button in the frame copy,
// and for device 0 also in the pending copy.
void IO_ClearMouseButton(int32_t button, int32_t device);
// Client pixels of a device (0 outside 0..9).
int32_t IO_GetDeviceMouseX(int32_t device);
int32_t IO_GetDeviceMouseY(int32_t device);
// The device's position in room coordinates (through g_IOServices.windowToRoom).
int32_t IO_GetMouseRoomX(int32_t device);
int32_t IO_GetMouseRoomY(int32_t device);

// --- pointer lists -----------------------------------------------------------------

// The main loop copies the pending pointer list into the frame list before each frame.
void IO_CopyPendingPointers();
void IO_ClearPendingPointers();

// --- window side: writes the pending copy only ---------------------------------------

// Key down (repeat: an auto-repeated message). For shift, control and alt the
// window side calls it twice: the generic code (16, 17, 18), then the side code.
void IO_QueueKeyDown(int32_t virtualKey, bool repeat);
void IO_QueueKeyUp(int32_t virtualKey);
// One UTF-16 unit of typed text (8 backspace; other units below 32 are not stored).
void IO_QueueChar(uint16_t unit);
// Buttons 1 left, 2 right, 3 middle; x, y in client pixels.
void IO_QueueMouseDown(int32_t button, int32_t x, int32_t y);
void IO_QueueMouseUp(int32_t button, int32_t x, int32_t y);
void IO_QueueMouseMove(int32_t x, int32_t y);
void IO_QueueWheelUp();
void IO_QueueWheelDown();
