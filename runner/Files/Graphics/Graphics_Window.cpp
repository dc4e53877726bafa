/*
 * Owns the program's single SDL window and links SDL, the graphics device and the rest of the
 * runner. Creation resets the shared state, records the sizes and opens the window hidden; the
 * device layer later shows, resizes and switches it through the installed hooks. SDL events become
 * window messages for GR_Window_Proc, which updates g_GRWindow and g_GRDisplay, and are then
 * passed on to the input handler. Size and full-screen changes are left as pending values, with
 * g_PendingDisplayReset telling the device what to carry out. In a headless run there is no
 * window, so the functions that need one return early or answer from the stored sizes.
 */
#include "Files/Graphics/Graphics_Window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Linux/GR_DeviceGLM.h"
#include "Files/Graphics_API/Linux/GR_DisplayConnectionM.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Option/Option.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/Graphics_DisplayM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

GRWindowState g_GRWindow;

namespace {

// With views enabled but none visible, GR_Window_FitToRoom starts from this and asks for 8 x 8.
constexpr int32_t kMinFitSize = 8;
constexpr char kNoDisplayLine[] =
    "No display is available: set DISPLAY to an X server, or start with -headless to run without a window.";

// Null before creation, in a headless run, after GR_Window_Destroy and once the display connection
// is lost, so each use has to test it first.
SDL_Window* s_window = nullptr;
// An owned copy: GR_Window_SetCaption replaces it and GR_Window_Destroy frees it. It does not
// depend on the window, so a caption can be set before there is one.
char* s_caption = nullptr;
// Filled on demand by TableCursor. A null entry means not made yet, could not be made, or entry 1,
// which has no cursor.
SDL_Cursor* s_cursors[kCursorTableSize] = {};
// When set, its return value becomes the result of GR_Window_HandleSdlEvent.
bool (*s_inputHandler)(const SDL_Event& event) = nullptr;
void (*s_deviceChangeHandler)() = nullptr;

// The system cursors in table order; -1: no cursor (entry 1).
constexpr int kSystemCursors[kCursorTableSize] = {
    SDL_SYSTEM_CURSOR_ARROW,  -1,                        SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
    SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,
    SDL_SYSTEM_CURSOR_ARROW,  // up arrow: SDL has none, the arrow stands in
    SDL_SYSTEM_CURSOR_WAIT,   SDL_SYSTEM_CURSOR_HAND,    SDL_SYSTEM_CURSOR_NO,        SDL_SYSTEM_CURSOR_WAITARROW,
    SDL_SYSTEM_CURSOR_ARROW,  // help: likewise
    SDL_SYSTEM_CURSOR_SIZEALL,
};

// Borderless wins when both header flags are set, and such a window then gets no minimum size at
// creation either.
uint32_t WindowedFlags() {
    if ((g_HeaderFlags & kHeaderFlagBorderless) != 0) return static_cast<uint32_t>(SDL_WINDOW_BORDERLESS);
    return (g_HeaderFlags & kHeaderFlagResizable) != 0 ? static_cast<uint32_t>(SDL_WINDOW_RESIZABLE) : 0u;
}

// A system cursor is made the first time it is shown: each reads the cursor
// theme's files, and most games show one or two of them.
SDL_Cursor* TableCursor(int32_t entry) {
    // A cursor SDL fails to make stays null, so it is tried again the next time it is shown.
    if (s_cursors[entry] == nullptr && kSystemCursors[entry] >= 0)
        s_cursors[entry] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(kSystemCursors[entry]));
    return s_cursors[entry];
}

// Brings the pointer in line with g_GRWindow; it has to be called again after the entry changes.
void ShowCurrentCursor() {
    if (s_window == nullptr) return;
    // With the option off, entry 1 is used: its table value is -1, TableCursor gives null and the
    // pointer is hidden, whatever cursorEntry holds.
    const int32_t entry = g_GRWindow.showCursorOption ? g_GRWindow.cursorEntry : 1;
    SDL_Cursor* cursor = entry >= 0 && entry < kCursorTableSize ? TableCursor(entry) : nullptr;
    if (cursor == nullptr) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_SetCursor(cursor);
    SDL_ShowCursor(SDL_ENABLE);
}

// The user changed the client size: it becomes the pending size and the device follows.
void UserSized(int32_t width, int32_t height) {
    g_GRDisplay.userSized = true;
    g_GRDisplay.pendingWidth = width;
    g_GRDisplay.pendingHeight = height;
    // Nothing is resized here; the reset code makes the device take up the pending size later.
    g_PendingDisplayReset = kDisplayResetWindowed;
}

// What the window really covers (a full-screen request may not have been carried out).
void ClientSize(int32_t* width, int32_t* height) {
    // Without a window the outputs stay as they were, so callers fill them beforehand with the
    // value they want as the fallback.
    if (s_window != nullptr) GR_DeviceGL_DrawableSize(s_window, width, height);
}

// --- the device layer's window hooks ---

bool HookExists() { return s_window != nullptr; }

void HookShow() {
    if (s_window == nullptr) return;
    SDL_ShowWindow(s_window);
}

// Called by the device layer to switch between full screen and a window. The kept drawable size is
// dropped first because either branch can change it.
void HookApplyMode(bool windowed, int32_t width, int32_t height, bool centre) {
    if (s_window == nullptr) return;
    GR_DeviceGL_ForgetDrawableSize();
    if (!windowed) {
        // SDL's full-screen request is a window manager's to carry out, and
        // SDL waits a tenth of a second for it each time the window is shown
        // or changed: with no window manager the window covers its display
        // itself, and SDL is not asked.
        if (!GR_DeviceGL_CoverDisplayWithoutWindowManager(s_window))
            SDL_SetWindowFullscreen(s_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // Full screen is left before the size is set, because SDL only stores a windowed size while
    // the window is still full screen.
    SDL_SetWindowFullscreen(s_window, 0);
    SDL_SetWindowSize(s_window, width, height);
    if (centre) SDL_SetWindowPosition(s_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void HookResizeClient(int32_t width, int32_t height) {
    if (s_window == nullptr) return;
    SDL_SetWindowSize(s_window, width, height);
    // Dropped after the resize, so that the next query measures the new size.
    GR_DeviceGL_ForgetDrawableSize();
}

// The display connection is gone: the window cannot be destroyed any more
// (SDL would wait for ever for the server's answer), only forgotten.
void ForgetWindow() {
    // With the pointer null, GR_Window_Destroy later skips SDL_DestroyWindow but still frees the
    // caption and resets the flags.
    s_window = nullptr;
    GR_DeviceGL_SetWindow(nullptr);
}

void FreeCursors() {
    for (SDL_Cursor*& cursor : s_cursors) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
        // Cleared so that TableCursor makes the cursor afresh if another window is created.
        cursor = nullptr;
    }
}

}  // namespace

void GR_Window_ResetState() {
    GRWindowState& w = g_GRWindow;
    // Everything is cleared first, then the fields whose starting value is not zero are set.
    w = GRWindowState{};
    w.focus = true;
    w.ignoreNextSize = true;
    w.cursorEntry = 0;
    // -1 means no limit: the limit setters treat only values above zero as set.
    w.minWidth = w.maxWidth = w.minHeight = w.maxHeight = -1;
    w.colour = 0xFF000000u;
    w.showCursorOption = true;
}

SDL_Window* GR_Window_Handle() { return s_window; }

bool GR_Window_Exists() { return s_window != nullptr; }

// Gives the device layer its way to the window without a direct dependency on it. The caption is
// passed as a function rather than a pointer, because GR_Window_SetCaption frees the old string.
void GR_Window_InstallDeviceHooks() {
    g_GRDeviceHooks.windowExists = HookExists;
    g_GRDeviceHooks.windowClientSize = ClientSize;
    g_GRDeviceHooks.windowShow = HookShow;
    g_GRDeviceHooks.windowApplyMode = HookApplyMode;
    g_GRDeviceHooks.windowResizeClient = HookResizeClient;
    GR_Display_SetCaptionSource(GR_Window_GetCaption);
}

// Returns true with a window, or without one in a headless run. On failure it shows the reason,
// asks for the process to end and returns false.
bool GR_Window_Create(int32_t width, int32_t height) {
    // Every pass of the entry (a game switch starts another) begins from the start.
    GR_D3D_ResetState();
    // Must come before the options are read below, since it sets showCursorOption and the colour
    // to their defaults.
    GR_Window_ResetState();
    GR_Transform_ResetState();
    GRDisplayState& d = g_GRDisplay;
    GRWindowState& w = g_GRWindow;
    w.showCursorOption = Option_IsSet(kOptionShowCursor);
    w.allowAltEnter = Option_IsSet(kOptionAltEnterFullScreen);
    w.colour = 0xFF000000u | (g_GameOptions.windowColour & 0xFFFFFFu);
    // The X11 window class, read when SDL's video starts (the screen queries
    // below may start it); a class named in the environment wins.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClassName, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClassName, 0);
    const int32_t screenWidth = GR_Display_GetScreenWidth();
    const int32_t screenHeight = GR_Display_GetScreenHeight();
    // The window manager draws its frame outside the client area and SDL cannot
    // tell its size before the window exists: no allowance is taken off.
    const int32_t clientWidth = width < screenWidth ? width : screenWidth;
    // Each side is limited separately, so the aspect ratio may change: 2560 x 720 on a 1920 x 1080
    // screen gives a client of 1920 x 720.
    const int32_t clientHeight = height < screenHeight ? height : screenHeight;
    d.clientWidth = clientWidth;
    d.clientHeight = clientHeight;
    // The windowed size keeps the size asked for, 2560 x 720 in that case, even where the client
    // size was cut to the screen.
    d.windowedWidth = width;
    d.windowedHeight = height;
    // Left only after the sizes are stored, because GR_Window_GetWidth and GR_Window_GetHeight
    // answer from them when there is no window.
    if (g_isHeadless) return true;  // the same program on the recording device: no window

    if (!GR_Display_StartVideo()) {
        TraceConsole->Output("Failed to create mainwindow\n");
        GR_Display_ShowError(kNoDisplayLine);
        Runner_EndProcess(kDeviceFailureExitCode);
        return false;
    }
    // These trace lines only mark the stage reached; the window itself is made by
    // SDL_CreateWindow.
    TraceConsole->Output("AdjustWindowRectEx\n");
    TraceConsole->Output("RegisterClassEx\n");
    // SDL chooses the window's pixel format when it creates it, so GL attributes have to be in
    // place by then.
    GR_DeviceGL_PrepareWindowAttributes();
    // The window stays hidden until the device layer calls HookShow.
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // A full-screen game starts as a plain borderless window, never a resizable one; covering the
    // display is left to HookApplyMode.
    flags |= (g_HeaderFlags & kHeaderFlagFullScreen) != 0 ? static_cast<uint32_t>(SDL_WINDOW_BORDERLESS) : WindowedFlags();
    TraceConsole->Output("CreateWindowEx\n");
    // Centres the client area: 640 x 480 on a 1920 x 1080 screen is placed at 640, 300.
    s_window = SDL_CreateWindow("", (screenWidth - clientWidth) / 2, (screenHeight - clientHeight) / 2, clientWidth,
                                clientHeight, flags);
    if (s_window == nullptr) {
        TraceConsole->Output("Failed to create mainwindow\n");
        char line[512];
        std::snprintf(line, sizeof line, "Unable to open the main window: %s", SDL_GetError());
        GR_Display_ShowError(line);
        Runner_EndProcess(kDeviceFailureExitCode);
        return false;
    }
    w.created = true;
    // If the display connection is lost, ForgetWindow drops the pointer here and in the device
    // layer.
    GR_DisplayConnection_Watch(s_window, ForgetWindow);
    GR_DeviceGL_SetWindow(s_window);
    // A window the user may resize keeps at least half the game's size: the
    // room is scaled into it, and much smaller its buttons could not be hit.
    if ((flags & SDL_WINDOW_RESIZABLE) != 0)
        SDL_SetWindowMinimumSize(s_window, width / 2 > 0 ? width / 2 : 1, height / 2 > 0 ? height / 2 : 1);
    GR_Window_SetCaption(g_RunState.displayName);
    // Both the header flag and the option must allow the cursor. If only the flag is off, a later
    // GR_Window_SetCursor can still show one; if the option is off, it stays hidden.
    const bool showCursor = (g_HeaderFlags & kHeaderFlagShowCursor) != 0 && w.showCursorOption;
    w.cursorCode = showCursor ? 0 : -1;
    w.cursorEntry = showCursor ? 0 : 1;
    ShowCurrentCursor();
    return true;
}

// Also works after ForgetWindow or in a headless run: the window steps are skipped and the rest is
// still released and reset.
void GR_Window_Destroy() {
    FreeCursors();
    if (s_window != nullptr) {
        // The device layer lets go of the window before it is destroyed, so it is not left holding
        // a dead pointer.
        GR_DeviceGL_SetWindow(nullptr);
        SDL_DestroyWindow(s_window);
        s_window = nullptr;
    }
    GR_DeviceGL_ForgetDrawableSize();
    MemoryManager_Free(s_caption);
    // GR_Window_GetCaption returns null from here until a caption is set again.
    s_caption = nullptr;
    g_GRWindow.created = false;
    g_GRDisplay.firstShowPending = true;
}

// --- the window procedure ------------------------------------------------------------------

void GR_Window_Proc(const WindowMessage& m) {
    GRWindowState& w = g_GRWindow;
    GRDisplayState& d = g_GRDisplay;
    switch (m.kind) {
        case kWindowClose:
            // The window goes at shutdown; closing asks the run to end.
            Win32_PostQuit();
            break;
        case kWindowSize: {
            // Sizes reported during a drag are dropped, since kWindowExitSizeMove brings the final
            // one. In full screen the reported size is not one the user chose for the window.
            if (w.sizing || d.fullscreen) break;
            // 0 is what GR_Window_HandleSdlEvent sends for a resize and 2 for a maximise; other
            // values do not change the size.
            if (m.wParam != 0 && m.wParam != 2) break;
            // The first size message after creation is ignored when it only
            // repeats the size the window was made with: SDL sends none of
            // its own at creation, so the first one is often the user's.
            if (w.ignoreNextSize) {
                // The first size message uses up the flag whether it matches or not. With a 640 x
                // 480 back buffer, a first message of 640 x 480 is dropped, while 800 x 600 goes
                // through at once.
                w.ignoreNextSize = false;
                if (m.x == d.backBufferWidth && m.y == d.backBufferHeight) break;
            }
            int32_t width = m.x, height = m.y;
            // A width of zero or less is no usable size, so both sides become kNoPendingSize.
            if (width <= 0) width = height = kNoPendingSize;
            UserSized(width, height);
            break;
        }
        case kWindowSizing: w.sizing = true; break;
        case kWindowExitSizeMove:
            // Only ends a drag that kWindowSizing began; otherwise the message is ignored.
            if (!w.sizing) break;
            w.sizing = false;
            UserSized(m.x < 1 ? 1 : m.x, m.y < 1 ? 1 : m.y);
            break;
        case kWindowSetFocus: w.focus = true; break;
        case kWindowKillFocus: w.focus = false; break;
        case kWindowActivateApp: w.focus = m.wParam != 0; break;
        case kWindowAltEnter:
            // Only requests the switch: the device carries it out at the pending reset.
            if (w.allowAltEnter) GR_Window_SetFullscreen(!d.fullscreen);
            break;
        case kWindowAltF4:
            // Alt+F4 ends the game through the room change code, and only while
            // g_GameReturnPending is set.
            if (g_GameReturnPending) g_RoomChangeCode = kRoomChangeEndGame;
            break;
        case kWindowMouseMove:
            // Held as signed 16-bit values, so a position left of or above the client area stays
            // negative.
            w.mouseX = static_cast<int16_t>(m.x);
            w.mouseY = static_cast<int16_t>(m.y);
            break;
        case kWindowDeviceChange:
            if (s_deviceChangeHandler != nullptr) s_deviceChangeHandler();
            break;
    }
}

void GR_Window_SetInputHandler(bool (*handler)(const SDL_Event& event)) { s_inputHandler = handler; }

void GR_Window_SetDeviceChangeHandler(void (*handler)()) { s_deviceChangeHandler = handler; }

// Handles the window's side of an event first, then offers the same event to the input handler,
// whose answer is returned. With no handler installed, only window events count as handled.
bool GR_Window_HandleSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            // The kept drawable size is asked again after anything that may have changed it.
            switch (event.window.event) {
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_RESTORED: GR_DeviceGL_ForgetDrawableSize(); break;
                default: break;
            }
            // Runs after the kept size has been forgotten, because the maximise case below asks
            // for the drawable size and must get the new one.
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: GR_Window_Proc({kWindowClose, 0, 0, 0}); break;
                case SDL_WINDOWEVENT_RESIZED:  // only external changes: the user or the window manager
                    GR_Window_Proc({kWindowSize, 0, event.window.data1, event.window.data2});
                    break;
                // The maximise event carries no size, so it is measured here.
                case SDL_WINDOWEVENT_MAXIMIZED: {
                    int32_t width = 0, height = 0;
                    ClientSize(&width, &height);
                    GR_Window_Proc({kWindowSize, 2, width, height});
                    break;
                }
                case SDL_WINDOWEVENT_FOCUS_GAINED: GR_Window_Proc({kWindowSetFocus, 0, 0, 0}); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: GR_Window_Proc({kWindowKillFocus, 0, 0, 0}); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            if ((event.key.keysym.mod & KMOD_ALT) != 0) {
                // Key repeats are skipped, or holding Alt+Enter would switch full screen back and
                // forth. F4 needs no such test: repeating it sets the same code again.
                if (event.key.keysym.sym == SDLK_RETURN && event.key.repeat == 0)
                    GR_Window_Proc({kWindowAltEnter, 0, 0, 0});
                if (event.key.keysym.sym == SDLK_F4) GR_Window_Proc({kWindowAltF4, 0, 0, 0});
            }
            break;
        case SDL_MOUSEMOTION: GR_Window_Proc({kWindowMouseMove, 0, event.motion.x, event.motion.y}); break;
        // Both events give the same message; the handler is called without arguments and has to
        // find out itself what changed.
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: GR_Window_Proc({kWindowDeviceChange, 0, 0, 0}); break;
        default: break;
    }
    return s_inputHandler != nullptr ? s_inputHandler(event) : event.type == SDL_WINDOWEVENT;
}

// --- caption, full screen, position and size -------------------------------------------------------

bool GR_Window_IsVisible() { return s_window != nullptr && (SDL_GetWindowFlags(s_window) & SDL_WINDOW_SHOWN) != 0; }

void GR_Window_SetCaption(const char* text) {
    // Copied before the old string is freed, since text may be the pointer GR_Window_GetCaption
    // returned. Null becomes an empty caption.
    char* copy = MEM_STRDUP(text != nullptr ? text : "");
    MemoryManager_Free(s_caption);
    s_caption = copy;
    GR_Window_ApplyCaption();
}

// The pointer is valid only until the next GR_Window_SetCaption or GR_Window_Destroy.
const char* GR_Window_GetCaption() { return s_caption; }

void GR_Window_ApplyCaption() {
    if (s_window != nullptr) SDL_SetWindowTitle(s_window, s_caption != nullptr ? s_caption : "");
}

// Records the wanted mode and asks for a reset; the window itself is switched later through
// HookApplyMode.
void GR_Window_SetFullscreen(bool on) {
    GRDisplayState& d = g_GRDisplay;
    // Asking for full screen twice must not get further, or the full-screen back buffer could
    // overwrite the saved size.
    if (on == d.fullscreen) return;
    if (on) {
        d.savedWidth = d.backBufferWidth;
        d.savedHeight = d.backBufferHeight;
    }
    d.fullscreen = on;
    g_PendingDisplayReset = kDisplayResetNow;
}

bool GR_Window_GetFullscreen() { return g_GRDisplay.fullscreen; }

void GR_Window_Centre() {
    if (s_window == nullptr) return;
    int32_t width = 0, height = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowSize(s_window, &width, &height);
    // SDL gives zeros where it cannot tell the borders; the client area alone is then centred.
    SDL_GetWindowBordersSize(s_window, &top, &left, &bottom, &right);
    const int32_t outerWidth = width + left + right;
    const int32_t outerHeight = height + top + bottom;
    // Centres the frame, then moves in by its left and top borders, because SDL places the client
    // area. A 640 x 480 client with borders of 4 left and right, 30 on top and 6 below is 648 x
    // 516 outside; on 1920 x 1080 it goes to 640, 312.
    SDL_SetWindowPosition(s_window, (GR_Display_GetScreenWidth() - outerWidth) / 2 + left,
                          (GR_Display_GetScreenHeight() - outerHeight) / 2 + top);
}

void GR_Window_SetPosition(int32_t x, int32_t y) {
    // SDL places the client area; the frame lies around it.
    if (s_window != nullptr) SDL_SetWindowPosition(s_window, x, y);
}

int32_t GR_Window_GetX() {
    int32_t x = 0;
    if (s_window != nullptr) SDL_GetWindowPosition(s_window, &x, nullptr);
    return x;
}

int32_t GR_Window_GetY() {
    int32_t y = 0;
    if (s_window != nullptr) SDL_GetWindowPosition(s_window, nullptr, &y);
    return y;
}

int32_t GR_Window_GetWidth() {
    // The stored client size is the answer when there is no window to measure.
    int32_t width = g_GRDisplay.clientWidth, height = 0;
    ClientSize(&width, &height);
    return width;
}

int32_t GR_Window_GetHeight() {
    int32_t width = 0, height = g_GRDisplay.clientHeight;
    ClientSize(&width, &height);
    return height;
}

// Requests a client size, which the device applies at its next reset. Sizes below 1 are ignored.
void GR_Window_SetSize(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return;
    GRDisplayState& d = g_GRDisplay;
    // Stored even when no reset follows, as in full screen or when the client already has this
    // size.
    d.pendingWidth = width;
    d.pendingHeight = height;
    int32_t clientWidth = d.clientWidth, clientHeight = d.clientHeight;
    ClientSize(&clientWidth, &clientHeight);
    // A windowed reset is asked for only if the size really differs, the mode is windowed and no
    // other reset that takes precedence is waiting. A 640 x 480 client asked for 800 x 600 sets
    // it; a waiting kDisplayResetNow is left in place.
    if ((width != clientWidth || height != clientHeight) && !d.fullscreen &&
        !(g_PendingDisplayReset > kDisplayResetWindowed || g_PendingDisplayReset == kDisplayResetNow))
        g_PendingDisplayReset = kDisplayResetWindowed;
}

// The position takes effect at once, the size only with the pending reset. The size is then marked
// like one the user set by dragging.
void GR_Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    GR_Window_SetPosition(x, y);
    GR_Window_SetSize(width, height);
    g_GRDisplay.userSized = true;
}

int32_t GR_Window_GetWindowedWidth() { return g_GRDisplay.windowedWidth; }
int32_t GR_Window_GetWindowedHeight() { return g_GRDisplay.windowedHeight; }

// The limits are handed to the window at once: SDL has no sizing query to answer later.
void GR_Window_SetMinWidth(int32_t value) {
    g_GRWindow.minWidth = value;
    // SDL takes both sides together, so the other limit is passed again, or 1 if unset: a width of
    // 320 alone gives 320 x 1. The pair replaces any earlier minimum, including the one from
    // creation.
    if (s_window != nullptr && value > 0) SDL_SetWindowMinimumSize(s_window, value, g_GRWindow.minHeight > 0 ? g_GRWindow.minHeight : 1);
}
void GR_Window_SetMaxWidth(int32_t value) {
    g_GRWindow.maxWidth = value;
    // An unset height limit is passed as 16384, so that only the width is really restricted.
    if (s_window != nullptr && value > 0) SDL_SetWindowMaximumSize(s_window, value, g_GRWindow.maxHeight > 0 ? g_GRWindow.maxHeight : 16384);
}
void GR_Window_SetMinHeight(int32_t value) {
    g_GRWindow.minHeight = value;
    // The width limit set earlier is repeated here, otherwise this call would undo it.
    if (s_window != nullptr && value > 0) SDL_SetWindowMinimumSize(s_window, g_GRWindow.minWidth > 0 ? g_GRWindow.minWidth : 1, value);
}
void GR_Window_SetMaxHeight(int32_t value) {
    g_GRWindow.maxHeight = value;
    if (s_window != nullptr && value > 0) SDL_SetWindowMaximumSize(s_window, g_GRWindow.maxWidth > 0 ? g_GRWindow.maxWidth : 16384, value);
}

// --- cursor, mouse and colour ---------------------------------------------------------------

int32_t GR_Window_CursorEntry(int32_t code) {
    switch (code) {
        case 0:
        case -2: return 0;
        case -1:
        case -5: return 1;
        case -3: return 2;
        case -4: return 3;
        case -6: return 4;
        case -7: return 5;
        case -8: return 6;
        case -9: return 7;
        case -10: return 8;
        case -11: return 9;
        case -12:
        case -21: return 10;
        case -19: return 12;
        case -20: return 13;
        case -22: return 14;
        // Codes -13 to -18 share entry 11, the "no" cursor: -14 gives 11, while 5 or -23 gives -1.
        default: return code >= -18 && code <= -13 ? 11 : -1;
    }
}

void GR_Window_SetCursor(int32_t code) {
    // Kept even for an unknown code, so GR_Window_GetCursor returns what was set while the shown
    // cursor stays the same.
    g_GRWindow.cursorCode = code;
    const int32_t entry = GR_Window_CursorEntry(code);
    if (entry < 0) return;
    g_GRWindow.cursorEntry = entry;
    if (g_GRWindow.showCursorOption) ShowCurrentCursor();
}

int32_t GR_Window_GetCursor() { return g_GRWindow.cursorCode; }

void GR_Window_SetMouse(int32_t x, int32_t y) {
    // Without focus the pointer is left alone, as it may be in use in another program's window.
    if (g_GRWindow.focus && s_window != nullptr) SDL_WarpMouseInWindow(s_window, x, y);
}

// The alpha byte is forced to full here and taken off again when read: 0x123456 is held as
// 0xFF123456 and returned as 0x123456.
void GR_Window_SetColour(uint32_t colour) { g_GRWindow.colour = colour | 0xFF000000u; }

uint32_t GR_Window_GetColour() { return g_GRWindow.colour & 0xFFFFFFu; }

// Writes eight values to entry: the visible part of the window, then the work area itself. A
// window from x -100 to 540 on an area from 0 to 1920 gets 0 and 540 as its horizontal edges.
void GR_Window_ClipToWorkArea(double x1, double y1, double x2, double y2, double left, double top, double right,
                              double bottom, double* entry) {
    // The comparisons are strict, so a window that merely touches the area has no visible part and
    // gets four zeros.
    const bool overlap = x2 > left && x1 < right && y2 > top && y1 < bottom;
    entry[0] = overlap ? (x1 > left ? x1 : left) : 0.0;
    entry[1] = overlap ? (y1 > top ? y1 : top) : 0.0;
    entry[2] = overlap ? (x2 < right ? x2 : right) : 0.0;
    entry[3] = overlap ? (y2 < bottom ? y2 : bottom) : 0.0;
    entry[4] = left, entry[5] = top, entry[6] = right, entry[7] = bottom;
}

// Hands the caller a new array of eight doubles per display and returns the display count. With no
// video or no display, the result is 0 and the pointer null.
int32_t GR_Window_GetVisibleRects(double x1, double y1, double x2, double y2, double** out) {
    *out = nullptr;
    const int32_t count = GR_Display_StartVideo() ? SDL_GetNumVideoDisplays() : 0;
    if (count <= 0) return 0;
    double* entries = static_cast<double*>(MEM_ALLOC(sizeof(double) * 8 * static_cast<size_t>(count)));
    for (int32_t i = 0; i < count; ++i) {
        SDL_Rect area{0, 0, 0, 0};
        SDL_GetDisplayUsableBounds(i, &area);
        GR_Window_ClipToWorkArea(x1, y1, x2, y2, area.x, area.y, area.x + area.w, area.y + area.h, entries + 8 * i);
    }
    *out = entries;
    return count;
}

// Sizes the window to the current room, or to the far edges of its visible view ports when views
// are enabled.
void GR_Window_FitToRoom() {
    const CRoom* room = g_pRunRoom;
    if (room == nullptr) return;
    int32_t width = room->m_Width, height = room->m_Height;
    if (room->m_ViewsEnabled != 0) {
        width = height = kMinFitSize;
        for (const RoomView* view : room->m_pViews) {
            if (view == nullptr || view->visible == 0) continue;
            // Ports are measured from the origin, not added up: one of 400 at x 0 and one of 240
            // at x 400 need a width of 640.
            if (view->xport + view->wport > width) width = view->xport + view->wport;
            if (view->yport + view->hport > height) height = view->yport + view->hport;
        }
    }
    const int32_t screenWidth = GR_Display_GetScreenWidth(), screenHeight = GR_Display_GetScreenHeight();
    if (width > screenWidth) width = screenWidth;
    if (height > screenHeight) height = screenHeight;
    // An unchanged size stops here, so that entering a room of the same size does not set the
    // screen size again.
    if (width == g_GRDisplay.windowedWidth && height == g_GRDisplay.windowedHeight) return;
    GR_SetScreenSize(width, height);
}

void GR_Window_ApplyPendingSize() { GR_Display_ApplyPendingSize(); }

void GR_Window_Focus() {
    if (s_window != nullptr) SDL_RaiseWindow(s_window);
}

void GR_Window_BringToFront() {
    if (s_window == nullptr) return;
    // Shown first, because SDL does not raise a hidden window.
    SDL_ShowWindow(s_window);
    SDL_RaiseWindow(s_window);
}
