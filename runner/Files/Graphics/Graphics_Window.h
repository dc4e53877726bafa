#pragma once
// The main window: one top-level SDL window of the X11 class "VxPlayforgeVx",
// created hidden and centred before the graphics device and shown at the
// first present; its caption, position, size, full screen, cursor, size
// limits and background colour; and its window procedure, which turns the
// window's SDL events into focus and size bookkeeping, full-screen requests
// and the pending input state (the input layer takes the key, text and
// mouse events it is handed on).
//
// Size changes reach the device through the pending size and the
// display-reset countdown (Files/Graphics_API/Graphics_D3D.h). Main thread only.

#include <cstdint>

union SDL_Event;

constexpr char kWindowClassName[] = "VxPlayforgeVx";
constexpr int32_t kCursorTableSize = 15;

// The messages of the window procedure, as the window's events arrive.
enum WindowMessageKind : int32_t {
    kWindowClose,        // the user closed the window
    kWindowSize,         // the client area changed size (wParam: 0 restored, 2 maximised)
    kWindowSizing,       // a sizing drag is in progress
    kWindowExitSizeMove, // the drag ended
    kWindowSetFocus,
    kWindowKillFocus,
    kWindowActivateApp,  // wParam: active
    kWindowAltEnter,     // the system key menu with Enter
    kWindowAltF4,        // the system key down of F4
    kWindowMouseMove,    // x, y
    kWindowDeviceChange,
};
struct WindowMessage {
    WindowMessageKind kind;
    int32_t wParam;
    int32_t x, y;
};

struct GRWindowState {
    bool created;
    bool focus;
    bool sizing;
    bool ignoreNextSize;
    int32_t cursorCode;
    int32_t cursorEntry;   // table entry shown (-1: none)
    int32_t minWidth, maxWidth, minHeight, maxHeight;  // -1: no limit
    uint32_t colour;       // 0xAABBGGRR, alpha forced to 0xFF
    int32_t mouseX, mouseY;
    bool showCursorOption; // the game's options show the cursor
    bool allowAltEnter;    // the options allow switching to full screen
};
extern GRWindowState g_GRWindow;

// Everything back to the start (also tests).
void GR_Window_ResetState();

// Creates the window at the size (start-up step "Create Window"). Without a
// display (and not headless) the run ends with one line and a non-zero exit;
// headless there is no window and the answer is true.
bool GR_Window_Create(int32_t width, int32_t height);
void GR_Window_Destroy();
bool GR_Window_Exists();
// The SDL window, or null.
struct SDL_Window* GR_Window_Handle();

// The window procedure on one message.
void GR_Window_Proc(const WindowMessage& message);
// The pump's handler: window events to the procedure, the rest (and keys,
// after the procedure saw Alt+Enter and Alt+F4) to the input handler.
bool GR_Window_HandleSdlEvent(const SDL_Event& event);
void GR_Window_SetInputHandler(bool (*handler)(const SDL_Event& event));
// What a device change (a game controller plugged in or pulled) runs: the controllers' scan.
void GR_Window_SetDeviceChangeHandler(void (*handler)());

// Whether the window is shown (it stays hidden until the first present).
bool GR_Window_IsVisible();
void GR_Window_SetCaption(const char* text);
const char* GR_Window_GetCaption();
void GR_Window_ApplyCaption();
void GR_Window_SetFullscreen(bool on);
bool GR_Window_GetFullscreen();
void GR_Window_Centre();
void GR_Window_SetPosition(int32_t x, int32_t y);
int32_t GR_Window_GetX();
int32_t GR_Window_GetY();
int32_t GR_Window_GetWidth();
int32_t GR_Window_GetHeight();
void GR_Window_SetSize(int32_t width, int32_t height);
void GR_Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
int32_t GR_Window_GetWindowedWidth();
int32_t GR_Window_GetWindowedHeight();
void GR_Window_SetMinWidth(int32_t w);
void GR_Window_SetMaxWidth(int32_t w);
void GR_Window_SetMinHeight(int32_t h);
void GR_Window_SetMaxHeight(int32_t h);
void GR_Window_SetCursor(int32_t code);
int32_t GR_Window_GetCursor();
// The table entry a cursor code selects, -1 for a code outside -22 .. 0.
int32_t GR_Window_CursorEntry(int32_t code);
void GR_Window_SetMouse(int32_t x, int32_t y);
void GR_Window_SetColour(uint32_t colour);
uint32_t GR_Window_GetColour();
// Per display: the part of the rectangle inside its work area (x1, y1, x2,
// y2; all 0 without overlap), then the work area (left, top, right, bottom);
// eight doubles each in a memory-manager block the caller frees (null and 0
// without displays). Returns the number of displays.
int32_t GR_Window_GetVisibleRects(double x1, double y1, double x2, double y2, double** out);
// The part of the rectangle inside one work area, as GR_Window_GetVisibleRects gives it.
void GR_Window_ClipToWorkArea(double x1, double y1, double x2, double y2, double left, double top, double right,
                              double bottom, double* entry);
void GR_Window_FitToRoom();
void GR_Window_ApplyPendingSize();
void GR_Window_Focus();
// Shown and raised above the other windows (the debugger link asks for it).
void GR_Window_BringToFront();
// The window hooks of the device layer and the caption of the message boxes.
void GR_Window_InstallDeviceHooks();
