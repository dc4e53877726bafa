// The clipboard built-ins of the Misc family over SDL's clipboard. Headless
// or without a display the system clipboard is out of reach: the run keeps a
// clipboard of its own, so what a script puts there it can read back.

#include <SDL2/SDL.h>

#include <string>

#include "Files/Code/Code_Arguments.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Misc.h"
#include "Linux/MessageBoxM.h"
#include "Platform/Switches.h"

namespace {

std::string s_localClipboard;

// True when the system clipboard can be used (the video subsystem started on demand).
bool SystemClipboard() {
    if (g_isHeadless || !Platform_HasDisplay()) return false;
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

GAME_BUILTIN(F_ClipboardHasText) {
    const bool has = SystemClipboard() ? SDL_HasClipboardText() == SDL_TRUE : !s_localClipboard.empty();
    ScriptValue_SetReal(result, has ? 1 : 0);
}

GAME_BUILTIN(F_ClipboardSetText) {
    GAME_NEED_ARGS(1);
    const char* text = Arg_GetString(args, 0);
    if (text == nullptr) return;
    if (SystemClipboard()) SDL_SetClipboardText(text);
    else s_localClipboard = text;
}

GAME_BUILTIN(F_ClipboardGetText) {
    if (!SystemClipboard()) {
        ScriptValue_SetString(result, s_localClipboard.c_str());
        return;
    }
    char* text = SDL_GetClipboardText();
    ScriptValue_SetString(result, text != nullptr ? text : "");
    SDL_free(text);
}

}  // namespace

void Function_Clipboard_Register() {
    Code_Function_Add("clipboard_has_text", F_ClipboardHasText, 0, false);  // () -> bool
    Code_Function_Add("clipboard_set_text", F_ClipboardSetText, 1, false);  // (text)
    Code_Function_Add("clipboard_get_text", F_ClipboardGetText, 0, false);  // () -> text
}
