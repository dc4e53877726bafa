// Screenshots: the program takes them itself (the service's screenshot key
// only raises a request), and sends the files it wrote to the library.

#include "Files/Steam/Steam_Callbacks.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/Steam_RemoteStorage.h"
#include "Platform/Console.h"

namespace {

// Passes the service's screenshot requests to a polling script and adds the game's image files to
// the user's screenshot library. The callback object, alive from SteamScreenshots_Init to
// SteamScreenshots_Free, holds one flag that SteamScreenshots_IsRequested reads and clears, so
// several requests between two polls count as one.
class ScreenshotCallbacks {
public:
    void Requested(ScreenshotRequested_t*) { requested = true; }

    bool requested = false;
    CCallback<ScreenshotCallbacks, ScreenshotRequested_t> request{this, &ScreenshotCallbacks::Requested};
};
ScreenshotCallbacks* s_screenshots = nullptr;

ISteamScreenshots* Screenshots() {
    const SteamInterfaces* interfaces = Steam_GetInterfaces();
    return interfaces != nullptr ? interfaces->Screenshots() : nullptr;
}

}  // namespace

double SteamScreenshots_IsRequested() {
    if (s_screenshots == nullptr || !s_screenshots->requested) return 0.0;
    s_screenshots->requested = false;
    return 1.0;
}

double SteamScreenshots_Send(const char* file, double width, double height) {
    char path[kSteamLocalPathBytes];
    ISteamScreenshots* screenshots = Screenshots();
    if (!Steam_ResolveLocalFile(file, path, sizeof path) || screenshots == nullptr) {
        TraceConsole->Output("steam_send_screenshot: failed to find file %s\n", file != nullptr ? file : "");
        return -1.0;
    }
    // Drops the fraction, and turns NaN or a value outside the 32-bit range into 0, because such a
    // cast is undefined: 640.9 gives 640 and 3e9 gives 0.
    const auto whole = [](double v) { return v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<int32_t>(v) : 0; };
    return static_cast<double>(screenshots->AddScreenshotToLibrary(path, nullptr, whole(width), whole(height)));
}

void SteamScreenshots_Init() {
    s_screenshots = new ScreenshotCallbacks();
    // Hooking hands the screenshot key to the game; the callback object is created first, so it is
    // ready for the first request.
    if (ISteamScreenshots* screenshots = Screenshots()) screenshots->HookScreenshots(true);
}

void SteamScreenshots_Free() {
    delete s_screenshots;
    s_screenshots = nullptr;
}
