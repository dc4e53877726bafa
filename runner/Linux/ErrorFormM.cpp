#include "Linux/ErrorFormM.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "Linux/MessageBoxM.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

ErrorForm g_ErrorForm{nullptr, 0};

namespace {

ErrorFormBoxHandler s_box = nullptr;
ErrorFormClipboardHandler s_clipboard = nullptr;

// A box taller than the screen would hide its buttons: show at most this many
// lines (Copy still copies the whole text).
constexpr int kMaxShownLines = 48;

// The message box draws '\n' as a line break and '\r' as junk.
std::string BoxText(const char* text) {
    std::string shown;
    int lines = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\r') continue;
        if (*p == '\n' && ++lines >= kMaxShownLines) {
            shown += "\n...";
            break;
        }
        shown += *p;
    }
    return shown;
}

int32_t SdlBox(const char* shownText, bool canContinue) {
    static const char* const kWithIgnore[] = {"Abort", "Ignore", "Copy", "Clear"};
    static const char* const kWithoutIgnore[] = {"Abort", "Copy", "Clear"};
    static const int32_t kIdsWithIgnore[] = {kErrorFormAbort, kErrorFormIgnore, kErrorFormCopy, kErrorFormClear};
    static const int32_t kIdsWithoutIgnore[] = {kErrorFormAbort, kErrorFormCopy, kErrorFormClear};
    const std::string text = BoxText(shownText);
    const char* const* buttons = canContinue ? kWithIgnore : kWithoutIgnore;
    const int32_t* ids = canContinue ? kIdsWithIgnore : kIdsWithoutIgnore;
    const int count = canContinue ? 4 : 3;
    int chosen = Platform_MessageBoxChoice(kErrorFormCaption, text.c_str(), buttons, count, -1);
    return chosen >= 0 && chosen < count ? ids[chosen] : -1;
}

void SdlClipboard(const char* text) {
    // The clipboard belongs to the video subsystem; keep it up so the copy stays offered.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_SetClipboardText(text);
}

void Pause100ms() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

}  // namespace

void ErrorForm_SetText(const char* text, bool canContinue) {
    char* copy = MEM_STRDUP(text != nullptr ? text : "");
    MemoryManager_Free(g_ErrorForm.text);
    g_ErrorForm.text = copy;
    g_ErrorForm.canContinue = canContinue ? 1 : 0;
}

void ErrorForm_Free() {
    MemoryManager_Free(g_ErrorForm.text);
    g_ErrorForm.text = nullptr;
}

void ErrorForm_SetHandlers(ErrorFormBoxHandler box, ErrorFormClipboardHandler clipboard) {
    s_box = box;
    s_clipboard = clipboard;
}

int ErrorForm_Show() {
    const bool canContinue = g_ErrorForm.canContinue == 1;
    const int dismissed = canContinue ? 0 : 1;
    ErrorFormBoxHandler box = s_box;
    if (box == nullptr) {
        if (g_isHeadless) return dismissed;
        if (!Platform_HasDisplay()) {
            // Nobody could see the box: its text goes to standard error instead.
            std::string text;
            for (const char* p = g_ErrorForm.text != nullptr ? g_ErrorForm.text : ""; *p != '\0'; ++p)
                if (*p != '\r') text += *p;
            std::fprintf(stderr, "%s: %s\n", kErrorFormCaption, text.c_str());
            std::fflush(stderr);
            return dismissed;
        }
        box = SdlBox;
        // Let the window settle (and release held keys) before the box takes over.
        Pause100ms();
        ProcessMessages();
        Pause100ms();
        ProcessMessages();
    }
    ErrorFormClipboardHandler clipboard = s_clipboard != nullptr ? s_clipboard : SdlClipboard;

    const char* shown = g_ErrorForm.text != nullptr ? g_ErrorForm.text : " ";
    for (;;) {
        switch (box(shown, canContinue)) {
            case kErrorFormAbort:
                return 1;
            case kErrorFormIgnore:
                if (canContinue) return 0;
                break;  // not offered
            case kErrorFormCopy:
                if (g_ErrorForm.text != nullptr) clipboard(g_ErrorForm.text);
                break;
            case kErrorFormClear:
                ErrorForm_Free();
                shown = " ";
                break;
            default:
                return dismissed;
        }
    }
}
