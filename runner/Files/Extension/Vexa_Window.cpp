/*
 * Connects the window, clipboard and priority built-ins to the layers that do the work. Window
 * facts come through the hooks in g_WindowLinkServices, each with a default while it is null;
 * clipboard and priority calls go straight to the platform services. The splash functions only
 * answer true.
 */
#include "Files/Extension/Vexa_Window.h"

#include "Files/Extension/Vexa_Input.h"
#include "Linux/PlatformServicesM.h"
#include "Platform/MemoryManager.h"

WindowLinkServices g_WindowLinkServices = {};

void WindowLinkServices_Reset() { g_WindowLinkServices = WindowLinkServices{}; }

// The null test comes first, so without a hook the answer is false and nothing is called.
bool Window_HasFocus() { return g_WindowLinkServices.hasFocus != nullptr && g_WindowLinkServices.hasFocus(); }

bool Splash_ShowVideo(const char*, bool) { return true; }
bool Splash_ShowImage(const char*, int32_t) { return true; }
bool Splash_ShowText(const char*, int32_t) { return true; }

int32_t Priority_Level(const ScriptValue* arg) { return Vexa_PayloadRound(arg); }

VEXA_BUILTIN(F_SetProgramPriority) {
    if (argc >= 1) Os_SetProgramPriority(Priority_Level(&args[0]));
}

VEXA_BUILTIN(F_ClipboardHasText) { ScriptValue_SetReal(result, Clipboard_HasText() ? 1.0 : 0.0); }

VEXA_BUILTIN(F_ClipboardGetText) {
    char* text = Clipboard_GetText();
    ScriptValue_SetString(result, text);  // no text: a string without text, read as ""
    // The text belongs to this function, and is released only after ScriptValue_SetString has read
    // it.
    MemoryManager_Free(text);
}

VEXA_BUILTIN(F_ClipboardSetText) {
    // A missing argument and one that is not a string both end up as null, so one test below
    // covers them.
    const char* text = argc >= 1 && Vexa_IsString(&args[0]) ? ScriptValue_GetText(&args[0]) : nullptr;
    if (text == nullptr) {
        ScriptValue_SetReal(result, 0.0);  // not a text: the clipboard is left alone
        return;
    }
    Clipboard_SetText(text);  // an empty text empties it
}

VEXA_BUILTIN(F_WindowHandle) {
    *result = ScriptValue_Ptr(g_WindowLinkServices.windowHandle != nullptr ? g_WindowLinkServices.windowHandle()
                                                                           : nullptr);
}

VEXA_BUILTIN(F_WindowDevice) {
    *result = ScriptValue_Ptr(g_WindowLinkServices.windowDevice != nullptr ? g_WindowLinkServices.windowDevice()
                                                                           : nullptr);
}

VEXA_BUILTIN(F_SetApplicationTitle) {
    if (argc < 1 || !Vexa_IsString(&args[0]) || g_WindowLinkServices.setTitle == nullptr) return;
    const char* text = ScriptValue_GetText(&args[0]);
    // The hook is never handed a null text; a string value without text sets an empty caption.
    g_WindowLinkServices.setTitle(text != nullptr ? text : "");
}
