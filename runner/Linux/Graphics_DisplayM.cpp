/*
 * Answers questions about the screen and the mouse through SDL, and shows the graphics layer's
 * messages. The queries pass through GR_Display_StartVideo, which starts SDL's video subsystem on
 * first need and remembers a failure, so each query has a fallback when it returns false. Adapter
 * records are kept in s_adapters between an enumeration and the next, while the caption and the
 * summary printer are callbacks that other layers install. GR_Display_Shutdown drops the records
 * and stops video only if it was started here.
 */
#include "Linux/Graphics_DisplayM.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Code/Code_Services.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/MessageBoxM.h"
#include "Linux/SdlLibrary.h"
#include "Linux/QuitRequestM.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

namespace {

bool s_videoStarted = false;  // the queries started SDL's video subsystem
bool s_videoFailed = false;   // it could not be started: not tried again
const char* (*s_captionSource)() = nullptr;

// Owns copies of both texts, since GR_Display_GetAdapter hands out pointers into them long after
// SDL's name was read.
struct AdapterRecord {
    std::string description;
    std::string deviceName;
};
std::vector<AdapterRecord> s_adapters;
void (*s_fpsSummaryPrinter)() = nullptr;

// Only the window systems the environment names: a display that cannot be
// reached must fail here, not fall through to a driver that draws nowhere.
void ChooseVideoDrivers() {
    // With both variables set the hint is "x11,wayland", and SDL tries the drivers in that order.
    std::string drivers;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x11 != nullptr && *x11 != '\0') drivers = "x11";
    if (wayland != nullptr && *wayland != '\0') drivers += drivers.empty() ? "wayland" : ",wayland";
    // Default priority: a driver named in SDL_VIDEODRIVER still wins.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
}

}  // namespace

bool GR_Display_StartVideo() {
    // The library check comes first so that SDL_WasInit is not called while SDL is unopened. Video
    // that someone else started counts as ready but leaves s_videoStarted false, so shutdown will
    // not stop it.
    if (SdlLibrary_IsOpen() && SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    if (g_isHeadless || s_videoFailed || !Platform_HasDisplay()) return false;
    ChooseVideoDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        s_videoFailed = true;
        return false;
    }
    s_videoStarted = true;
    return true;
}

namespace {

// Display 0 is the primary screen. The mode is filled in only when this returns true.
bool DesktopMode(SDL_DisplayMode* mode) { return GR_Display_StartVideo() && SDL_GetDesktopDisplayMode(0, mode) == 0; }

// Without a visible box the text still reaches the log.
void ShowBox(const char* text) {
    const char* caption = GR_Display_GetCaption();
    if (text == nullptr) text = "";
    if (g_isHeadless || !Platform_HasDisplay()) {
        OutputConsole->Output("%s: %s\n", caption, text);
        // Not headless, the log line is on standard output already: once is enough.
        if (!g_isHeadless) return;
    }
    Platform_MessageBox(caption, text);
}

}  // namespace

int32_t GR_Display_GetScreenWidth() {
    SDL_DisplayMode mode;
    return DesktopMode(&mode) ? mode.w : kFallbackScreenWidth;
}

int32_t GR_Display_GetScreenHeight() {
    SDL_DisplayMode mode;
    return DesktopMode(&mode) ? mode.h : kFallbackScreenHeight;
}

// SDL reports a rate of 0 when it does not know it; that also becomes -1.
int32_t GR_Display_GetFrequency() {
    SDL_DisplayMode mode;
    return DesktopMode(&mode) && mode.refresh_rate > 0 ? mode.refresh_rate : -1;
}

int32_t GR_Display_GetColourDepth() {
    SDL_DisplayMode mode;
    // Bytes per pixel, as the system counts a padded 24-bit mode: 32 bits.
    return DesktopMode(&mode) ? static_cast<int32_t>(SDL_BYTESPERPIXEL(mode.format)) * 8 : -1;
}

namespace {

// Takes the first mode of display 0 that passes each filter above 0. For example 1920, 1080, 0, 32
// accepts any refresh rate, and all zeros accept the first readable mode. When SDL cannot count
// the modes it returns a negative number, the loop does not run and the result is false.
bool FindMode(int32_t width, int32_t height, int32_t frequency, int32_t depth, SDL_DisplayMode* out) {
    if (!GR_Display_StartVideo()) return false;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        if (width > 0 && mode.w != width) continue;
        if (height > 0 && mode.h != height) continue;
        if (frequency > 0 && mode.refresh_rate != frequency) continue;
        if (depth > 0 && static_cast<int32_t>(SDL_BYTESPERPIXEL(mode.format)) * 8 != depth) continue;
        *out = mode;
        return true;
    }
    return false;
}

}  // namespace

bool GR_Display_TestSettings(int32_t width, int32_t height, int32_t frequency, int32_t depth) {
    SDL_DisplayMode mode;
    return FindMode(width, height, frequency, depth, &mode);
}

// The null check comes first, so a call without a window does not start video.
bool GR_Display_ChangeSettings(SDL_Window* window, int32_t width, int32_t height, int32_t frequency, int32_t depth) {
    SDL_DisplayMode mode;
    return window != nullptr && FindMode(width, height, frequency, depth, &mode) &&
           SDL_SetWindowDisplayMode(window, &mode) == 0;
}

int32_t GR_Display_GetMouseX() {
    int x = 0;
    if (GR_Display_StartVideo()) SDL_GetGlobalMouseState(&x, nullptr);
    return x;
}

int32_t GR_Display_GetMouseY() {
    int y = 0;
    if (GR_Display_StartVideo()) SDL_GetGlobalMouseState(nullptr, &y);
    return y;
}

// SDL_GetKeyboardFocus is null while another program has the focus, and the cursor then stays
// where the user has it.
void GR_Display_SetMouse(int32_t x, int32_t y) {
    if (GR_Display_StartVideo() && SDL_GetKeyboardFocus() != nullptr) SDL_WarpMouseGlobal(x, y);
}

void GR_Display_EnumAdapters() {
    s_adapters.clear();
    if (!GR_Display_StartVideo()) return;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetDisplayName(i);
        // The description starts empty, so GR_Display_SetAdapterDescriptions has to run again
        // after each enumeration.
        s_adapters.push_back(AdapterRecord{"", name != nullptr ? name : ""});
    }
}

void GR_Display_SetAdapterDescriptions(const char* description) {
    for (AdapterRecord& adapter : s_adapters) adapter.description = description != nullptr ? description : "";
}

int32_t GR_Display_AdapterCount() { return static_cast<int32_t>(s_adapters.size()); }

// On false the outputs stay unset. The pointers reach into s_adapters, so setting new
// descriptions, enumerating again or shutting down can invalidate them.
bool GR_Display_GetAdapter(int32_t i, const char** description, const char** deviceName) {
    if (i < 0 || i >= GR_Display_AdapterCount()) return false;
    *description = s_adapters[static_cast<size_t>(i)].description.c_str();
    *deviceName = s_adapters[static_cast<size_t>(i)].deviceName.c_str();
    return true;
}

void GR_Display_ShowError(const char* text) { ShowBox(text); }

void GR_Display_ShowMessage(const char* text) {
    GR_Display_LeaveFullscreen();
    ShowBox(text);
}

void GR_Display_SetCaptionSource(const char* (*caption)()) { s_captionSource = caption; }

// Asks the source on each call, so a changed caption shows at once. A null answer falls back to
// the display name, then to an empty text; the result itself is not null.
const char* GR_Display_GetCaption() {
    const char* caption = s_captionSource != nullptr ? s_captionSource() : nullptr;
    if (caption == nullptr) caption = g_RunState.displayName;
    return caption != nullptr ? caption : "";
}

void GR_Display_PrintFPS() {
    if (s_fpsSummaryPrinter != nullptr) s_fpsSummaryPrinter();
}

void GR_Display_SetFPSSummaryPrinter(void (*printer)()) { s_fpsSummaryPrinter = printer; }

void GR_Display_Shutdown() {
    s_adapters.clear();
    // Without its display SDL's video could only wait for ever for the server
    // while it closes its connections: it is left as it is.
    if (s_videoStarted && !QuitRequest_IsDisplayLost()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_videoStarted = false;
    // Forgetting the failure lets a later GR_Display_StartVideo try again.
    s_videoFailed = false;
}

