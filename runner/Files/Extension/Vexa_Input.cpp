/*
 * Answers script queries about mouse buttons, keys and joysticks, feeds synthetic key events into
 * the input queue, blocks in two wait loops, and runs the file dialogs. Mouse tests share one
 * routine that is handed the state function to ask, and joystick queries take a fresh snapshot on
 * each call. The direct key test and the waits read the pending input state, which message
 * processing fills, so the waits must pump messages themselves. The dialogs share one stored path,
 * which the next dialog frees and replaces.
 */
#include "Files/Extension/Vexa_Input.h"

#include <time.h>

#include <cstring>
#include <string>

#include "Files/Code/Code_Arguments.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"
#include "Linux/PlatformServicesM.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

constexpr int32_t kNumLockKey = 144;
constexpr int32_t kWaitSleepMs = 50;
// Maps an axis range of 0 to 65534 onto -1 to 1, with 32767 at the centre.
constexpr double kJoystickAxisScale = 32767.0;

using MouseState = bool (*)(int32_t button, int32_t device);

// The state function decides whether this tests held, pressed or released buttons. The device
// range is checked inside the helper, so the state function is never called with a device out of
// range; each button then counts as not holding, which makes code 0 answer 1.
void CheckMouse(ScriptValue* result, int32_t button, int32_t device, MouseState state) {
    ScriptValue_SetReal(result, 0.0);
    auto holds = [&](int32_t b) { return device >= 0 && device < kIOMouseDevices && state(b, device); };
    bool answer = false;
    if (button == -1) answer = holds(1) || holds(2) || holds(3);
    else if (button == 0) answer = !holds(1) && !holds(2) && !holds(3);
    else if (button >= 1 && button <= 3) answer = holds(button);
    ScriptValue_SetReal(result, answer ? 1.0 : 0.0);
}

// The joystick argument selects the second joystick only when it equals 2.
int32_t JoystickNumber(const ScriptValue* arg) { return Vexa_PayloadReal(arg) == 2.0 ? 2 : 1; }

// Without an argument this fails before the joystick is read, so callers need only one test for
// both cases.
bool ReadJoystick(int32_t argc, ScriptValue* args, JoystickSnapshot* out) {
    return argc >= 1 && Joystick_Read(JoystickNumber(&args[0]), out);
}

// A reading of 0 gives -1, 32767 gives 0 and 65534 gives 1. A joystick that does not answer also
// gives 0, the same as a centred stick, so scripts need the existence test to tell them apart.
void AxisResult(ScriptValue* result, int32_t argc, ScriptValue* args, int axis) {
    JoystickSnapshot s{};
    if (!ReadJoystick(argc, args, &s)) {
        ScriptValue_SetReal(result, 0.0);
        return;
    }
    const float position = static_cast<float>(s.axes[axis]) / static_cast<float>(kJoystickAxisScale) - 1.0f;
    ScriptValue_SetReal(result, position);
}

// Whether the run has been told to stop while a wait pumps messages.
bool RunStopping() { return g_RunStatus == kRunStopped; }

// Headless no key or button can ever arrive: a wait would block the run for good.
bool NoInputCanCome(const char* name) {
    if (!g_isHeadless) return false;
    TraceConsole->Output("%s: no input can come in a headless run, not waiting\n", name);
    return true;
}

void Sleep(int32_t ms) {
    // The time is split because the nanosecond field must stay below one second: 1500 ms becomes 1
    // s and 500000000 ns. A signal can end the sleep early, which only makes a wait loop poll
    // sooner.
    struct timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// This file owns the string: it is released when the next dialog starts or when an extension is
// added. Null means no path is held.
char* s_dialogPath = nullptr;  // the last chosen path

// A saved file named without an extension gets the filter's first one.
void AddDefaultExtension(const char* filter) {
    char extension[64];
    FileDialog_DefaultExtension(filter, extension, sizeof extension);
    // Nothing is added when the filter has no extension, when it contains a wildcard as in "*.*",
    // or when the dialog gave no path.
    if (extension[0] == '\0' || std::strchr(extension, '*') != nullptr || s_dialogPath == nullptr) return;
    // Only the part after the last slash is searched for a dot, so a folder such as /home/a.b/
    // does not count as giving the file an extension.
    const char* name = std::strrchr(s_dialogPath, '/');
    if (std::strchr(name != nullptr ? name : s_dialogPath, '.') != nullptr) return;
    // The new name is built in a separate string before the old path is freed, since it is made
    // from that path.
    const std::string named = std::string(s_dialogPath) + "." + extension;
    MemoryManager_Free(s_dialogPath);
    s_dialogPath = MEM_STRDUP(named.c_str());
}

// The previous path is freed before the dialog runs, so a caller must not pass that pointer back
// as one of the arguments.
const char* RunDialog(bool save, const char* filter, const char* defaultName, const char* folder, const char* title) {
    MemoryManager_Free(s_dialogPath);
    s_dialogPath = FileDialog_Run(save, filter, defaultName, folder, title);
    if (save) AddDefaultExtension(filter);
    return s_dialogPath;
}

}  // namespace

// --- mouse tests -----------------------------------------------------------------------------

void Input_CheckMouseButton(ScriptValue* result, int32_t button, int32_t device) {
    CheckMouse(result, button, device, IO_MouseButtonDown);
}
void Input_CheckMouseButtonPressed(ScriptValue* result, int32_t button, int32_t device) {
    CheckMouse(result, button, device, IO_MouseButtonPressed);
}
void Input_CheckMouseButtonReleased(ScriptValue* result, int32_t button, int32_t device) {
    CheckMouse(result, button, device, IO_MouseButtonReleased);
}

VEXA_BUILTIN(F_MouseCheckButton) {
    if (argc < 1) return ScriptValue_SetReal(result, 0.0);
    Input_CheckMouseButton(result, Arg_GetInt32(args, 0), 0);
}
VEXA_BUILTIN(F_MouseCheckButtonPressed) {
    if (argc < 1) return ScriptValue_SetReal(result, 0.0);
    Input_CheckMouseButtonPressed(result, Arg_GetInt32(args, 0), 0);
}
VEXA_BUILTIN(F_MouseCheckButtonReleased) {
    if (argc < 1) return ScriptValue_SetReal(result, 0.0);
    Input_CheckMouseButtonReleased(result, Vexa_PayloadRound(&args[0]), 0);
}

// --- keyboard --------------------------------------------------------------------------------

VEXA_BUILTIN(F_KeyboardGetNumlock) {
    // The toggle is on and the key is not held.
    const bool on = Keyboard_NumLockOn() && g_InputPending.keyDown[kNumLockKey] == 0;
    ScriptValue_SetReal(result, on ? 1.0 : 0.0);
}

VEXA_BUILTIN(F_KeyboardSetNumlock) {
    if (argc < 1) return;
    // Here 0.5 itself counts as on.
    const bool wish = Vexa_PayloadReal(&args[0]) >= 0.5;
    // When the toggle already matches, no key events are queued, so repeating the call has no
    // effect.
    if (wish == Keyboard_NumLockOn()) return;
    // One synthetic press and release of the Num Lock key, as the desktop would send them.
    IO_QueueKeyDown(kNumLockKey, false);
    IO_QueueKeyUp(kNumLockKey);
    Keyboard_SetNumLock(wish);
}

// Synthetic key events go where the window's key messages go: the pending input state.
VEXA_BUILTIN(F_KeyboardKeyPress) {
    if (argc >= 1) IO_QueueKeyDown(Vexa_PayloadRound(&args[0]), false);
}
VEXA_BUILTIN(F_KeyboardKeyRelease) {
    if (argc >= 1) IO_QueueKeyUp(Vexa_PayloadRound(&args[0]));
}

VEXA_BUILTIN(F_KeyboardCheckDirect) {
    // The live state: what the window has delivered so far, not the step's copy.
    const int32_t key = argc >= 1 ? Vexa_PayloadTrunc(&args[0]) : -1;
    // The range is tested before the array is indexed. A missing argument became -1 above and so
    // reads as not pressed.
    const bool down = key >= 0 && key < kIOKeyCount && g_InputPending.keyDown[key] != 0;
    ScriptValue_SetReal(result, down ? 1.0 : 0.0);
}

VEXA_BUILTIN(F_KeyboardWait) {
    // This must come before the loop, which could otherwise end only by the run stopping.
    if (NoInputCanCome("keyboard_wait")) return;
    IO_SetLastKey(0);
    for (;;) {
        ProcessMessages();
        // Messages are pumped before the first test, so a key that is already waiting ends the
        // call without a sleep. The stop test is needed here because the run can be told to stop
        // during the pump, and no key may ever follow.
        if (g_InputPending.lastKey != 0 || RunStopping()) return;
        Sleep(kWaitSleepMs);
    }
}

VEXA_BUILTIN(F_MouseWait) {
    if (NoInputCanCome("mouse_wait")) return;
    IO_SetMouseLastButton(0, 0);
    // The loop tests the pending state, so the button is cleared there too; a value left from an
    // earlier click would end the wait at once.
    g_InputPending.mouseLastButton = 0;
    for (;;) {
        ProcessMessages();
        if (g_InputPending.mouseLastButton != 0 || RunStopping()) return;
        Sleep(kWaitSleepMs);
    }
}

// --- joysticks -------------------------------------------------------------------------------

VEXA_BUILTIN(F_JoystickExists) {
    JoystickSnapshot s{};
    ScriptValue_SetReal(result, ReadJoystick(argc, args, &s) ? 1.0 : 0.0);
}
VEXA_BUILTIN(F_JoystickName) {
    JoystickSnapshot s{};
    // A joystick that does not answer passes null instead of a name.
    ScriptValue_SetString(result, ReadJoystick(argc, args, &s) ? s.name : nullptr);
}
VEXA_BUILTIN(F_JoystickAxes) {
    JoystickSnapshot s{};
    ScriptValue_SetReal(result, ReadJoystick(argc, args, &s) ? s.axisCount : 0);
}
VEXA_BUILTIN(F_JoystickButtons) {
    JoystickSnapshot s{};
    ScriptValue_SetReal(result, ReadJoystick(argc, args, &s) ? s.buttonCount : 0);
}
VEXA_BUILTIN(F_JoystickHasPov) {
    JoystickSnapshot s{};
    ScriptValue_SetReal(result, ReadJoystick(argc, args, &s) && s.capabilities != 0 ? 1.0 : 0.0);
}
VEXA_BUILTIN(F_JoystickCheckButton) {
    JoystickSnapshot s{};
    const int32_t n = argc >= 2 ? Vexa_PayloadRound(&args[1]) : 0;
    // The number must be tested before the shift, since shifting a 32-bit value by a negative
    // count or by 32 is undefined. Button 1 is bit 0 and button 32 is bit 31.
    const bool down = n >= 1 && n <= 32 && ReadJoystick(argc, args, &s) && (s.buttons & (1u << (n - 1))) != 0;
    ScriptValue_SetReal(result, down ? 1.0 : 0.0);
}
VEXA_BUILTIN(F_JoystickXpos) { AxisResult(result, argc, args, 0); }
VEXA_BUILTIN(F_JoystickYpos) { AxisResult(result, argc, args, 1); }
VEXA_BUILTIN(F_JoystickZpos) { AxisResult(result, argc, args, 2); }
VEXA_BUILTIN(F_JoystickRpos) { AxisResult(result, argc, args, 3); }
VEXA_BUILTIN(F_JoystickUpos) { AxisResult(result, argc, args, 4); }
VEXA_BUILTIN(F_JoystickVpos) { AxisResult(result, argc, args, 5); }

VEXA_BUILTIN(F_JoystickPov) {
    JoystickSnapshot s{};
    if (!ReadJoystick(argc, args, &s)) return ScriptValue_SetReal(result, -1.0);
    // The reading is in hundredths of a degree, so 9000 gives 90. Anything above 360 counts as no
    // direction: 65535 would be 655.35 and gives -1.
    const double degrees = s.pov / 100.0;
    ScriptValue_SetReal(result, degrees > 360.0 ? -1.0 : degrees);
}

// The column picks 97 to 99 from the horizontal axis, and the row adds 6 for low vertical
// readings, 3 for the middle and 0 for high ones. Readings from 20000 to 44000 are the middle,
// ends included. Horizontal 50000 with vertical 10000 gives 99 + 6 = 105, and a centred stick
// gives 98 + 3 = 101, the same as no answer.
int32_t Joystick_Direction(int32_t joystick) {
    JoystickSnapshot s{};
    if (!Joystick_Read(joystick == 2 ? 2 : 1, &s)) return 101;
    const int32_t row = s.axes[1] < 20000 ? 6 : (s.axes[1] <= 44000 ? 3 : 0);
    const int32_t column = s.axes[0] < 20000 ? 97 : (s.axes[0] <= 44000 ? 98 : 99);
    return column + row;
}

VEXA_BUILTIN(F_JoystickDirection) {
    // The argument is truncated, so 2.9 selects the second joystick here, while the other joystick
    // queries need exactly 2.
    ScriptValue_SetReal(result, Joystick_Direction(argc >= 1 ? Vexa_PayloadTrunc(&args[0]) : 1));
}

// --- file dialogs ----------------------------------------------------------------------------

void FileDialog_DefaultExtension(const char* filter, char* out, int32_t size) {
    // With no room even for the terminator the buffer is left alone; otherwise it holds a
    // terminated string on every return.
    if (size <= 0) return;
    out[0] = '\0';
    if (filter == nullptr) return;
    const char* bar = std::strchr(filter, '|');
    if (bar == nullptr) return;
    // For "Text|*.txt|All|*.*" the dot found is the one before "txt", and the next bar ends the
    // copy, giving "txt". A list such as "*.txt;*.doc" gives "txt;*.doc", whose wildcard makes the
    // save dialog add nothing.
    const char* dot = std::strchr(bar + 1, '.');
    if (dot == nullptr) return;
    const char* end = std::strchr(dot + 1, '|');
    const size_t length = end != nullptr ? static_cast<size_t>(end - dot - 1) : std::strlen(dot + 1);
    // One byte is kept for the terminator, so a longer extension is cut: with size 4, "html"
    // becomes "htm".
    const size_t kept = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
    std::memcpy(out, dot + 1, kept);
    out[kept] = '\0';
}

const char* FileDialog_GetOpenFilename(const char* filter, const char* defaultName, const char* folder,
                                       const char* title) {
    return RunDialog(false, filter, defaultName, folder, title);
}

// Unlike the open dialog, the returned path may have gained the filter's extension and so differ
// from the name the user typed.
const char* FileDialog_GetSaveFilename(const char* filter, const char* defaultName, const char* folder,
                                       const char* title) {
    return RunDialog(true, filter, defaultName, folder, title);
}
