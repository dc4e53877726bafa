/*
 * Shows message boxes through an installed handler or SDL, and writes the text to standard error
 * when neither can be used. Both entry points ask CanShowBox first, so a handler is bypassed too
 * in a headless run, without a display or while a quit is pending. SDL boxes go through ShowBox,
 * which brackets the blocking call for the quit handling.
 */
#include "Linux/MessageBoxM.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Linux/QuitRequestM.h"
#include "Platform/Switches.h"

namespace {

PlatformMessageBoxHandler s_handler = nullptr;

// No box once the game is on its way out: it would only hold the way.
bool CanShowBox() { return !g_isHeadless && Platform_HasDisplay() && !QuitRequest_Pending(); }

// SDL's box runs in a child process; a quit signal ends it (QuitRequestM.h).
int ShowBox(const SDL_MessageBoxData* box, int* chosen) {
    QuitRequest_BeginDialog();
    const int result = SDL_ShowMessageBox(box, chosen);
    QuitRequest_EndDialog();
    return result;
}

void ToStderr(const char* title, const char* text) {
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
}

}  // namespace

// Only looks at whether a variable is set and not empty; no connection is tried, so SDL can still
// fail later.
bool Platform_HasDisplay() {
    if (QuitRequest_IsDisplayLost()) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

void Platform_SetMessageBoxHandler(PlatformMessageBoxHandler handler) { s_handler = handler; }

void Platform_MessageBox(const char* title, const char* text) {
    if (s_handler != nullptr && CanShowBox()) {
        static const char* const kOkOnly[] = {"OK"};
        s_handler(title != nullptr ? title : "", text != nullptr ? text : "", kOkOnly, 1, 0);
        return;
    }
    // The one button answers both Return and Escape, so either key closes the box.
    static const SDL_MessageBoxButtonData kOk = {
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, title, text, 1, &kOk, nullptr};
    int chosen = -1;
    // The test short-circuits: ShowBox runs only when a box is possible, and its nonzero result
    // means that SDL failed.
    if (!CanShowBox() || ShowBox(&box, &chosen) != 0) ToStderr(title, text);
}

int Platform_MessageBoxChoice(const char* title, const char* text, const char* const* buttons,
                              int buttonCount, int fallback) {
    if (!CanShowBox()) {
        ToStderr(title, text);
        return fallback;
    }
    if (s_handler != nullptr) {
        const int chosen = s_handler(title != nullptr ? title : "", text != nullptr ? text : "", buttons, buttonCount,
                                     fallback);
        // An index outside the button list, such as -1, becomes the fallback.
        return chosen >= 0 && chosen < buttonCount ? chosen : fallback;
    }
    std::vector<SDL_MessageBoxButtonData> data(static_cast<size_t>(buttonCount));
    // The button id is its index, so SDL's chosen id can be returned directly.
    for (int i = 0; i < buttonCount; ++i) data[static_cast<size_t>(i)] = {0, i, buttons[i]};
    SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR, nullptr, title, text, buttonCount, data.data(), nullptr};
    int chosen = -1;
    // SDL reports -1 when the box closes without a button; this counts as no choice, like a
    // failure.
    if (ShowBox(&box, &chosen) != 0 || chosen < 0) {
        ToStderr(title, text);
        return fallback;
    }
    return chosen;
}
