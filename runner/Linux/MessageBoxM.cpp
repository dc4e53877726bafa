#include "Linux/MessageBoxM.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Platform/Switches.h"

namespace {

bool CanShowBox() { return !g_isHeadless && Platform_HasDisplay(); }

void ToStderr(const char* title, const char* text) {
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
}

}  // namespace

bool Platform_HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

void Platform_MessageBox(const char* title, const char* text) {
    if (!CanShowBox() || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, nullptr) != 0)
        ToStderr(title, text);
}

int Platform_MessageBoxChoice(const char* title, const char* text, const char* const* buttons,
                              int buttonCount, int fallback) {
    if (!CanShowBox()) {
        ToStderr(title, text);
        return fallback;
    }
    std::vector<SDL_MessageBoxButtonData> data(static_cast<size_t>(buttonCount));
    for (int i = 0; i < buttonCount; ++i) data[static_cast<size_t>(i)] = {0, i, buttons[i]};
    SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR, nullptr, title, text, buttonCount, data.data(), nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen < 0) {
        ToStderr(title, text);
        return fallback;
    }
    return chosen;
}
