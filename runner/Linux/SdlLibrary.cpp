// Made by scripts/lazy_library.py sdl: the functions of libSDL2-2.0.so.0 the runner calls,
// each opening the library on its first call (LazyLibrary.h).

#include <SDL.h>
#include <SDL_syswm.h>

#include "Linux/SdlLibrary.h"
#include "Platform/LazyLibrary.h"

static LazyLibrary s_sdlLibrary{"libSDL2-2.0.so.0", "windows, input and game controllers"};

SDL_Cursor * SDL_CreateSystemCursor(SDL_SystemCursor id) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_CreateSystemCursor);
    return call != nullptr ? call(id) : static_cast<SDL_Cursor *>(0);
}

SDL_Window * SDL_CreateWindow(const char *title, int x, int y, int w, int h, Uint32 flags) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_CreateWindow);
    return call != nullptr ? call(title, x, y, w, h, flags) : static_cast<SDL_Window *>(0);
}

void SDL_DestroyWindow(SDL_Window * window) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_DestroyWindow);
    call != nullptr ? call(window) : void();
}

void SDL_FreeCursor(SDL_Cursor * cursor) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_FreeCursor);
    call != nullptr ? call(cursor) : void();
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window * window) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GL_CreateContext);
    return call != nullptr ? call(window) : static_cast<SDL_GLContext>(0);
}

void SDL_GL_DeleteContext(SDL_GLContext context) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GL_DeleteContext);
    call != nullptr ? call(context) : void();
}

void SDL_GL_GetDrawableSize(SDL_Window * window, int *w, int *h) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GL_GetDrawableSize);
    call != nullptr ? call(window, w, h) : void();
}

void * SDL_GL_GetProcAddress(const char *proc) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GL_GetProcAddress);
    return call != nullptr ? call(proc) : static_cast<void *>(0);
}

int SDL_GL_MakeCurrent(SDL_Window * window, SDL_GLContext context) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GL_MakeCurrent);
    return call != nullptr ? call(window, context) : static_cast<int>(-1);
}

int SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GL_SetAttribute);
    return call != nullptr ? call(attr, value) : static_cast<int>(-1);
}

int SDL_GL_SetSwapInterval(int interval) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GL_SetSwapInterval);
    return call != nullptr ? call(interval) : static_cast<int>(-1);
}

void SDL_GL_SwapWindow(SDL_Window * window) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GL_SwapWindow);
    call != nullptr ? call(window) : void();
}

void SDL_GameControllerClose(SDL_GameController *gamecontroller) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GameControllerClose);
    call != nullptr ? call(gamecontroller) : void();
}

SDL_bool SDL_GameControllerGetAttached(SDL_GameController *gamecontroller) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GameControllerGetAttached);
    return call != nullptr ? call(gamecontroller) : static_cast<SDL_bool>(0);
}

Sint16 SDL_GameControllerGetAxis(SDL_GameController *gamecontroller, SDL_GameControllerAxis axis) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GameControllerGetAxis);
    return call != nullptr ? call(gamecontroller, axis) : static_cast<Sint16>(0);
}

Uint8 SDL_GameControllerGetButton(SDL_GameController *gamecontroller, SDL_GameControllerButton button) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GameControllerGetButton);
    return call != nullptr ? call(gamecontroller, button) : static_cast<Uint8>(0);
}

SDL_Joystick * SDL_GameControllerGetJoystick(SDL_GameController *gamecontroller) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GameControllerGetJoystick);
    return call != nullptr ? call(gamecontroller) : static_cast<SDL_Joystick *>(0);
}

const char * SDL_GameControllerNameForIndex(int joystick_index) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GameControllerNameForIndex);
    return call != nullptr ? call(joystick_index) : static_cast<const char *>(0);
}

SDL_GameController * SDL_GameControllerOpen(int joystick_index) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GameControllerOpen);
    return call != nullptr ? call(joystick_index) : static_cast<SDL_GameController *>(0);
}

int SDL_GameControllerRumble(SDL_GameController *gamecontroller, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble, Uint32 duration_ms) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GameControllerRumble);
    return call != nullptr ? call(gamecontroller, low_frequency_rumble, high_frequency_rumble, duration_ms) : static_cast<int>(-1);
}

void SDL_GameControllerUpdate(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GameControllerUpdate);
    call != nullptr ? call() : void();
}

char * SDL_GetClipboardText(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetClipboardText);
    return call != nullptr ? call() : static_cast<char *>(0);
}

int SDL_GetDesktopDisplayMode(int displayIndex, SDL_DisplayMode * mode) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetDesktopDisplayMode);
    return call != nullptr ? call(displayIndex, mode) : static_cast<int>(-1);
}

int SDL_GetDisplayBounds(int displayIndex, SDL_Rect * rect) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetDisplayBounds);
    return call != nullptr ? call(displayIndex, rect) : static_cast<int>(-1);
}

int SDL_GetDisplayDPI(int displayIndex, float * ddpi, float * hdpi, float * vdpi) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetDisplayDPI);
    return call != nullptr ? call(displayIndex, ddpi, hdpi, vdpi) : static_cast<int>(-1);
}

int SDL_GetDisplayMode(int displayIndex, int modeIndex, SDL_DisplayMode * mode) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetDisplayMode);
    return call != nullptr ? call(displayIndex, modeIndex, mode) : static_cast<int>(-1);
}

const char * SDL_GetDisplayName(int displayIndex) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetDisplayName);
    return call != nullptr ? call(displayIndex) : static_cast<const char *>(0);
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect * rect) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetDisplayUsableBounds);
    return call != nullptr ? call(displayIndex, rect) : static_cast<int>(-1);
}

const char * SDL_GetError(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetError);
    return call != nullptr ? call() : static_cast<const char *>("the SDL library could not be loaded");
}

Uint32 SDL_GetGlobalMouseState(int *x, int *y) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetGlobalMouseState);
    return call != nullptr ? call(x, y) : static_cast<Uint32>(0);
}

SDL_Window * SDL_GetKeyboardFocus(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetKeyboardFocus);
    return call != nullptr ? call() : static_cast<SDL_Window *>(0);
}

SDL_Keymod SDL_GetModState(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetModState);
    return call != nullptr ? call() : static_cast<SDL_Keymod>(0);
}

int SDL_GetNumDisplayModes(int displayIndex) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetNumDisplayModes);
    return call != nullptr ? call(displayIndex) : static_cast<int>(0);
}

int SDL_GetNumVideoDisplays(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetNumVideoDisplays);
    return call != nullptr ? call() : static_cast<int>(0);
}

int SDL_GetWindowBordersSize(SDL_Window * window, int *top, int *left, int *bottom, int *right) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetWindowBordersSize);
    return call != nullptr ? call(window, top, left, bottom, right) : static_cast<int>(-1);
}

int SDL_GetWindowDisplayIndex(SDL_Window * window) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetWindowDisplayIndex);
    return call != nullptr ? call(window) : static_cast<int>(-1);
}

Uint32 SDL_GetWindowFlags(SDL_Window * window) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetWindowFlags);
    return call != nullptr ? call(window) : static_cast<Uint32>(0);
}

void SDL_GetWindowPosition(SDL_Window * window, int *x, int *y) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetWindowPosition);
    call != nullptr ? call(window, x, y) : void();
}

void SDL_GetWindowSize(SDL_Window * window, int *w, int *h) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetWindowSize);
    call != nullptr ? call(window, w, h) : void();
}

SDL_bool SDL_GetWindowWMInfo(SDL_Window * window, SDL_SysWMinfo * info) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_GetWindowWMInfo);
    return call != nullptr ? call(window, info) : static_cast<SDL_bool>(0);
}

SDL_bool SDL_HasClipboardText(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_HasClipboardText);
    return call != nullptr ? call() : static_cast<SDL_bool>(0);
}

int SDL_InitSubSystem(Uint32 flags) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_InitSubSystem);
    return call != nullptr ? call(flags) : static_cast<int>(-1);
}

SDL_bool SDL_IsGameController(int joystick_index) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_IsGameController);
    return call != nullptr ? call(joystick_index) : static_cast<SDL_bool>(0);
}

void SDL_JoystickClose(SDL_Joystick *joystick) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickClose);
    call != nullptr ? call(joystick) : void();
}

SDL_bool SDL_JoystickGetAttached(SDL_Joystick *joystick) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickGetAttached);
    return call != nullptr ? call(joystick) : static_cast<SDL_bool>(0);
}

Sint16 SDL_JoystickGetAxis(SDL_Joystick *joystick, int axis) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickGetAxis);
    return call != nullptr ? call(joystick, axis) : static_cast<Sint16>(0);
}

Uint8 SDL_JoystickGetButton(SDL_Joystick *joystick, int button) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickGetButton);
    return call != nullptr ? call(joystick, button) : static_cast<Uint8>(0);
}

SDL_JoystickID SDL_JoystickGetDeviceInstanceID(int device_index) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickGetDeviceInstanceID);
    return call != nullptr ? call(device_index) : static_cast<SDL_JoystickID>(-1);
}

Uint8 SDL_JoystickGetHat(SDL_Joystick *joystick, int hat) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickGetHat);
    return call != nullptr ? call(joystick, hat) : static_cast<Uint8>(0);
}

SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick *joystick) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickInstanceID);
    return call != nullptr ? call(joystick) : static_cast<SDL_JoystickID>(-1);
}

const char * SDL_JoystickName(SDL_Joystick *joystick) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickName);
    return call != nullptr ? call(joystick) : static_cast<const char *>(0);
}

int SDL_JoystickNumAxes(SDL_Joystick *joystick) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickNumAxes);
    return call != nullptr ? call(joystick) : static_cast<int>(0);
}

int SDL_JoystickNumButtons(SDL_Joystick *joystick) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickNumButtons);
    return call != nullptr ? call(joystick) : static_cast<int>(0);
}

int SDL_JoystickNumHats(SDL_Joystick *joystick) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickNumHats);
    return call != nullptr ? call(joystick) : static_cast<int>(0);
}

SDL_Joystick * SDL_JoystickOpen(int device_index) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickOpen);
    return call != nullptr ? call(device_index) : static_cast<SDL_Joystick *>(0);
}

void SDL_JoystickUpdate(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_JoystickUpdate);
    call != nullptr ? call() : void();
}

int SDL_NumJoysticks(void) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_NumJoysticks);
    return call != nullptr ? call() : static_cast<int>(0);
}

int SDL_PollEvent(SDL_Event * event) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_PollEvent);
    return call != nullptr ? call(event) : static_cast<int>(0);
}

int SDL_PushEvent(SDL_Event * event) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_PushEvent);
    return call != nullptr ? call(event) : static_cast<int>(-1);
}

void SDL_QuitSubSystem(Uint32 flags) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_QuitSubSystem);
    call != nullptr ? call(flags) : void();
}

void SDL_RaiseWindow(SDL_Window * window) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_RaiseWindow);
    call != nullptr ? call(window) : void();
}

int SDL_SetClipboardText(const char *text) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetClipboardText);
    return call != nullptr ? call(text) : static_cast<int>(-1);
}

void SDL_SetCursor(SDL_Cursor * cursor) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetCursor);
    call != nullptr ? call(cursor) : void();
}

SDL_bool SDL_SetHintWithPriority(const char *name, const char *value, SDL_HintPriority priority) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetHintWithPriority);
    return call != nullptr ? call(name, value, priority) : static_cast<SDL_bool>(0);
}

void SDL_SetModState(SDL_Keymod modstate) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetModState);
    call != nullptr ? call(modstate) : void();
}

int SDL_SetWindowDisplayMode(SDL_Window * window, const SDL_DisplayMode * mode) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetWindowDisplayMode);
    return call != nullptr ? call(window, mode) : static_cast<int>(-1);
}

int SDL_SetWindowFullscreen(SDL_Window * window, Uint32 flags) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetWindowFullscreen);
    return call != nullptr ? call(window, flags) : static_cast<int>(-1);
}

void SDL_SetWindowMaximumSize(SDL_Window * window, int max_w, int max_h) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetWindowMaximumSize);
    call != nullptr ? call(window, max_w, max_h) : void();
}

void SDL_SetWindowMinimumSize(SDL_Window * window, int min_w, int min_h) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetWindowMinimumSize);
    call != nullptr ? call(window, min_w, min_h) : void();
}

void SDL_SetWindowPosition(SDL_Window * window, int x, int y) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetWindowPosition);
    call != nullptr ? call(window, x, y) : void();
}

void SDL_SetWindowSize(SDL_Window * window, int w, int h) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetWindowSize);
    call != nullptr ? call(window, w, h) : void();
}

void SDL_SetWindowTitle(SDL_Window * window, const char *title) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_SetWindowTitle);
    call != nullptr ? call(window, title) : void();
}

int SDL_ShowCursor(int toggle) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_ShowCursor);
    return call != nullptr ? call(toggle) : static_cast<int>(-1);
}

int SDL_ShowMessageBox(const SDL_MessageBoxData *messageboxdata, int *buttonid) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_ShowMessageBox);
    return call != nullptr ? call(messageboxdata, buttonid) : static_cast<int>(-1);
}

void SDL_ShowWindow(SDL_Window * window) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_ShowWindow);
    call != nullptr ? call(window) : void();
}

int SDL_WarpMouseGlobal(int x, int y) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_WarpMouseGlobal);
    return call != nullptr ? call(x, y) : static_cast<int>(-1);
}

void SDL_WarpMouseInWindow(SDL_Window * window, int x, int y) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_WarpMouseInWindow);
    call != nullptr ? call(window, x, y) : void();
}

Uint32 SDL_WasInit(Uint32 flags) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_WasInit);
    return call != nullptr ? call(flags) : static_cast<Uint32>(0);
}

void SDL_free(void *mem) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_sdlLibrary, SDL_free);
    call != nullptr ? call(mem) : void();
}

bool SdlLibrary_IsOpen() { return LazyLibrary_IsOpen(&s_sdlLibrary); }
