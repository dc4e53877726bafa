#pragma once
// The desktop services behind the platform built-ins, on Linux: the clipboard
// (SDL), joysticks (SDL game controllers and joysticks), the machine identity
// (/etc/machine-id), the user's locale, opening URLs with xdg-open, the open
// and save file dialogs of a desktop dialog tool, the process priority and
// the keyboard's Num Lock state.
//
// Child programs are always started with an argument list (posix_spawnp),
// never through a shell, and are reaped without blocking the game.
// Main thread only.

#include <cstdint>

// --- clipboard: headless, or without a display or video subsystem, the run
// keeps a clipboard of its own (what was set reads back; it starts empty) ---
bool Clipboard_HasText();
// The clipboard's text as a new memory-manager block, or null when it holds none.
char* Clipboard_GetText();
// Empties the clipboard, then puts the text on it when it is not empty.
void Clipboard_SetText(const char* text);

// --- joysticks ---
// One reading of joystick 1 or 2 in the joystick built-ins' terms: axes 0 ..
// 65535 (32767 centred), buttons bit n - 1 for button n, the hat in
// hundredths of degrees (65535 centred).
struct JoystickSnapshot {
    char name[260];
    int32_t axisCount;
    int32_t buttonCount;
    uint32_t capabilities;  // non-zero when it has a hat or axes beyond X and Y
    uint32_t axes[6];       // X, Y, Z, R, U, V
    uint32_t buttons;
    uint32_t pov;
};
// Joystick `number` (1 or 2); false when it does not answer.
bool Joystick_Read(int32_t number, JoystickSnapshot* out);
// Tests put a fake device behind the queries; null restores SDL.
void Joystick_SetReader(bool (*reader)(int32_t number, JoystickSnapshot* out));
void Joystick_Shutdown();

// --- the window and the screen ---
// A window of the runner has the keyboard focus (the runner has one window).
bool Window_SdlHasFocus();
// The primary screen's pixels per inch; false without a display.
bool Display_GetDpi(double* x, double* y);

// --- keyboard toggles ---
bool Keyboard_NumLockOn();
void Keyboard_SetNumLock(bool on);

// --- the machine and the user ---
// The text of /etc/machine-id (or /var/lib/dbus/machine-id) without its line
// end, or "NOT SUPPORTED"; a new memory-manager block.
char* Os_GetMachineId();
// The user's locale as "ll_CC" parts: language (lower case, "" when unknown)
// and country (upper case, "" when unknown), from LC_ALL, LC_MESSAGES or LANG.
void Os_GetLocale(char language[8], char country[8]);
// The process priority for levels 3 .. -3 (a nice value; raising needs privileges).
void Os_SetProgramPriority(int32_t level);

// --- child programs ---
// Starts the program with the argument list (argv[0] is looked up in PATH)
// without waiting; true when it was started.
bool Platform_Spawn(const char* const* argv);
// Tests record instead of starting; null restores posix_spawnp.
void Platform_SetSpawner(bool (*spawner)(const char* const* argv));
// Reaps children that have ended (every step).
void Platform_ReapChildren();

// --- file dialogs ---
// Runs zenity or kdialog when one is installed and a display is reachable;
// the chosen path as a new memory-manager block, or null for "cancelled".
char* FileDialog_Run(bool save, const char* filter, const char* defaultName, const char* folder, const char* title);
// Tests answer the dialog themselves; null restores the desktop tools.
using FileDialogRunner = char* (*)(bool save, const char* filter, const char* defaultName, const char* folder,
                                   const char* title);
void FileDialog_SetRunner(FileDialogRunner runner);
