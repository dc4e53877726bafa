/*
 * Implements script built-ins for splash and page settings, message boxes, questions, text input,
 * file dialogs, and keyboard and mouse state, and enters them in the function table. A handler
 * reads its values from args, calls a platform or input routine, and writes any answer to result.
 * Handlers that block on a dialog usually finish with IO_Clear, so keys and clicks made during the
 * dialog do not reach the game afterwards. Several handlers are templates whose parameter picks a
 * setting, a state query or a trace text, so one body serves many script names. The settings live
 * in file-level state that is written here and outlasts each call.
 */
#include "Files/Function/Function_Interaction.h"

#include <cstdlib>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Extension/Vexa_Dialogs.h"
#include "Files/Extension/Vexa_Input.h"
#include "Files/Extension/Vexa_Window.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Linux/Graphics_DisplayM.h"
#include "Linux/MessageBoxM.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/Console.h"

namespace {

// Key codes run from 0 to 255. This bound guards the state lookups and key clearing, and sets the
// length of the loops over all keys.
constexpr int32_t kKeyCount = 256;
// Codes 0 and 1 are questions about the whole keyboard in KeyCheck, so a script cannot ask for the
// state of either code alone.
constexpr int32_t kNoKey = 0;
constexpr int32_t kAnyKey = 1;
constexpr int32_t kMouseButtonCount = 3;  // left, right, middle: buttons 1 to 3

// --- splash and page settings (kept; no display reads them on this platform) ---

struct SplashSettings {
    std::string caption;
    bool fullscreen = false, border = true, adapt = true, top = true, main = true, cursor = true;
    bool interrupt = true, stopKey = true, stopMouse = true;
    int32_t width = 0, height = 0, colour = 0;
    double scale = 0;
};
// One instance is shared by the splash setters and the page functions, so a page call that changes
// fullscreen, main or colour also changes what the splash setters stored earlier.
SplashSettings s_splash;
bool s_doubleClick = true;

// The template parameter is a pointer to a bool member, so each splash flag gets its own handler
// from this one body. Adding a flag takes a new member in SplashSettings and a registration line
// that names it.
template <bool SplashSettings::*kFlag>
GAME_BUILTIN(F_SplashSetFlag) {
    GAME_NEED_ARGS(1);
    s_splash.*kFlag = Arg_GetBool(args, 0);
}
GAME_BUILTIN(F_SplashSetCaption) {
    GAME_NEED_ARGS(1);
    const char* text = Arg_GetString(args, 0);
    // Assigning a null pointer to std::string is undefined behaviour, so a null text is stored as
    // an empty caption.
    s_splash.caption = text != nullptr ? text : "";
}
GAME_BUILTIN(F_SplashSetSize) {
    GAME_NEED_ARGS(2);
    s_splash.width = Arg_GetInt32(args, 0);
    s_splash.height = Arg_GetInt32(args, 1);
}
GAME_BUILTIN(F_SplashSetColour) {
    GAME_NEED_ARGS(1);
    s_splash.colour = Arg_GetInt32(args, 0);
}
GAME_BUILTIN(F_SplashSetScale) {
    GAME_NEED_ARGS(1);
    s_splash.scale = Arg_GetReal(args, 0);
}

// The splash and page displays go to the platform's back ends (Vexa_Window.h;
// no display there on this platform, and each succeeds): the file is the
// first argument, the loop flag or delay the one at `second`. Then the input
// that arrived meanwhile is dropped.
enum SplashMedia { SPLASH_VIDEO, SPLASH_IMAGE, SPLASH_TEXT };

// The caller passes the index of the loop or delay argument because the signatures differ: 1 for
// the splash functions, 2 for show_image and show_video, 3 for show_text, where the colour comes
// first. The file is at index 0 in all of them.
void ShowMedia(SplashMedia media, ScriptValue* args, int32_t second) {
    const char* file = Arg_GetString(args, 0);
    bool shown = false;
    const char* error = "";
    switch (media) {
        case SPLASH_VIDEO:
            // Video reads the argument at this index as a loop flag; the image and text cases read
            // it as an integer delay.
            shown = Splash_ShowVideo(file, Arg_GetBool(args, second));
            error = "Video file not found (or name too long).";
            break;
        case SPLASH_IMAGE:
            shown = Splash_ShowImage(file, Arg_GetInt32(args, second));
            error = "Image file not found.";
            break;
        case SPLASH_TEXT:
            shown = Splash_ShowText(file, Arg_GetInt32(args, second));
            error = "Text file not found.";
            break;
    }
    // The second argument is the same abort flag that show_error exposes to scripts. It is false
    // here, so a failed display is reported as non-aborting and the input is still cleared below.
    if (!shown) Error_Report(error, false);
    IO_Clear();
}

// Instantiated once for each media kind, with the loop flag or delay directly after the file name.
template <SplashMedia kMedia>
GAME_BUILTIN(F_SplashShow) {
    GAME_NEED_ARGS(2);
    ShowMedia(kMedia, args, 1);
}

// Expects the full-screen flag at index 1. main is derived as its opposite, so show_image(file,
// true, delay) leaves fullscreen true and main false until another call changes them.
void SetPageScreen(ScriptValue* args) {
    s_splash.fullscreen = Arg_GetBool(args, 1);
    s_splash.main = !s_splash.fullscreen;
}
// The page form of F_SplashShow: it stores the screen choice before showing, which moves the loop
// flag or delay to index 2. Text pages have their own handler because they also carry a colour.
template <SplashMedia kMedia>
GAME_BUILTIN(F_ShowPage) {
    GAME_NEED_ARGS(3);
    SetPageScreen(args);
    ShowMedia(kMedia, args, 2);
}
GAME_BUILTIN(F_ShowText) {
    GAME_NEED_ARGS(4);
    SetPageScreen(args);
    s_splash.colour = Arg_GetInt32(args, 2);
    ShowMedia(SPLASH_TEXT, args, 3);
}

// --- messages and questions ---

GAME_BUILTIN(F_ShowMessage) {
    GAME_NEED_ARGS(1);
    {
        const DebugModalScope keepDebuggerServed;
        GR_Display_ShowMessage(Interaction_DisplayText(&args[0]).c_str());
    }
    IO_Clear();
}

GAME_BUILTIN(F_ShowQuestion) {
    GAME_NEED_ARGS(1);
    // This scope covers the rest of the function, including the input clearing. It has to be
    // constructed before the blocking question call to be in force while the dialog is open.
    const DebugModalScope keepDebuggerServed;
    const bool yes = InputQuery_ShowQuestion(GR_Display_GetCaption(), Interaction_DisplayText(&args[0]).c_str());
    ScriptValue_SetReal(result, yes ? 1 : 0);
    IO_Clear();
}

// Unlike the message functions, the text is taken as a plain string, so '#' is not turned into a
// line break here.
GAME_BUILTIN(F_ShowError) {
    GAME_NEED_ARGS(2);
    const char* text = Arg_GetString(args, 0);
    Error_Report(text != nullptr ? text : "", Arg_GetBool(args, 1));
}

// The modal input dialog (Vexa_Dialogs.h) with the window caption; false when cancelled.
bool AskText(const char* prompt, const std::string& preset, std::string* answer) {
    const DebugModalScope keepDebuggerServed;
    return InputQuery_GetString(GR_Display_GetCaption(), prompt, preset.c_str(), answer);
}

GAME_BUILTIN(F_GetString) {
    GAME_NEED_ARGS(2);
    std::string answer;
    // Only the preset goes through Interaction_DisplayText, which also lets a number serve as the
    // default: 5 becomes its text form. The prompt is handed on as the script wrote it.
    const bool entered = AskText(Arg_GetString(args, 0), Interaction_DisplayText(&args[1]), &answer);
    // Cancelling gives an empty string, so a script cannot tell it apart from confirming an empty
    // entry.
    ScriptValue_SetString(result, entered ? answer.c_str() : "");
    IO_Clear();
}

GAME_BUILTIN(F_GetInteger) {
    GAME_NEED_ARGS(2);
    std::string answer;
    // strtol in base 10 reads leading digits and stops at the first other character: "12abc" gives
    // 12, "3.7" gives 3 and "abc" gives 0. On cancel this statement writes nothing to result.
    if (AskText(Arg_GetString(args, 0), Interaction_DisplayText(&args[1]), &answer))
        ScriptValue_SetReal(result, static_cast<double>(std::strtol(answer.c_str(), nullptr, 10)));
    IO_Clear();
}

// The asynchronous dialogs (Vexa_Dialogs.h) return their request id at once;
// the answer arrives as the "Dialog" event's map.
// show_message_async and show_question_async: the display text; the input is dropped.
template <int32_t (*kQueue)(const char* caption, const char* text)>
GAME_BUILTIN(F_ShowAsync) {
    GAME_NEED_ARGS(1);
    GR_Display_LeaveFullscreen();
    const std::string text = Interaction_DisplayText(&args[0]);
    ScriptValue_SetReal(result, kQueue(GR_Display_GetCaption(), text.c_str()));
    IO_Clear();
}

// get_string_async and get_integer_async: the same input request; the input is kept.
GAME_BUILTIN(F_GetStringAsync) {
    GAME_NEED_ARGS(2);
    GR_Display_LeaveFullscreen();
    // The converted text is held in a named string so that the pointer passed below stays valid
    // for the whole call.
    const std::string preset = Interaction_DisplayText(&args[1]);
    ScriptValue_SetReal(result,
                        InputQuery_GetStringAsync(GR_Display_GetCaption(), Arg_GetString(args, 0), preset.c_str()));
}

// Both arguments go to the dialog as plain strings, without the '#' conversion, so a user name or
// password containing '#' is passed on unchanged.
GAME_BUILTIN(F_GetLoginAsync) {
    GAME_NEED_ARGS(2);
    GR_Display_LeaveFullscreen();
    ScriptValue_SetReal(result, InputQuery_GetLoginAsync(Arg_GetString(args, 0), Arg_GetString(args, 1)));
}

// --- not implemented on this platform: the trace line and the listed result ---

template <const char* kText, int kResult, bool kStringResult, bool kClear>
GAME_BUILTIN(F_NotImplemented) {
    // The text goes through "%s" rather than serving as the format itself, so a percent sign in a
    // message would print literally.
    TraceConsole->Output("%s", kText);
    if (kStringResult) ScriptValue_SetString(result, "");
    else if (kResult >= 0) ScriptValue_SetReal(result, kResult);
    if (kClear) IO_Clear();
}
// Any negative value would do, since F_NotImplemented tests only for kResult >= 0.
constexpr int kNoResult = -1;

// These texts are named arrays because a string literal cannot be a template argument, while an
// array with static storage can.
constexpr char kShowInfo[] = "show_info(str) not supported\n";
constexpr char kLoadInfo[] = "load_info(str) not supported\n";
constexpr char kShowMessageExt[] = "show_message_ext(str,but1,but2,but3) not impleneted\n";
constexpr char kShowMenu[] = "show_menu(str,default) not implemented.\n";
constexpr char kShowMenuPos[] = "show_menu_pos(X,Y,str,default) not implemented.\n";
constexpr char kGetColor[] = "get_color(def) is not implemented\n";
constexpr char kGetDirectory[] = "get_directory(dname) not implemented.\n";
constexpr char kGetDirectoryAlt[] = "get_directory_alt(capt,root) not implemented.\n";
constexpr char kMessageBackground[] = "message_background(back) not impleneted\n";
constexpr char kMessageButton[] = "message_button(spr) not impleneted\n";
constexpr char kMessageAlpha[] = "message_alpha(alpha) not impleneted\n";
constexpr char kMessageTextFont[] = "message_text_font(name,size,color,style) not impleneted\n";
constexpr char kMessageButtonFont[] = "message_button_font(name,size,color,style) not impleneted\n";
constexpr char kMessageInputFont[] = "message_input_font(name,size,color,style) not impleneted\n";
constexpr char kMessageMouseColor[] = "message_mouse_color(col) not impleneted\n";
constexpr char kMessageInputColor[] = "message_input_color(col) not impleneted\n";
constexpr char kMessagePosition[] = "message_position(x,y) not impleneted\n";
constexpr char kMessageSize[] = "message_size(w,h)not impleneted\n";
constexpr char kMessageCaption[] = "message_caption(show,str) not impleneted\n";

// Shorthand for the message_* settings: a trace line, no result and no input clearing, since these
// functions stand for settings rather than dialogs.
template <const char* kText>
constexpr auto kMessageSetting = F_NotImplemented<kText, kNoResult, false, false>;

// --- file dialogs ---

// The platform's open and save dialogs (Vexa_Input.h; the short forms pass
// no folder and no title). A picked file may then be read (open) or written
// (save) wherever it is. Cancelled, or with no dialog to show: "".
template <bool kSave>
GAME_BUILTIN(F_GetFilename) {
    // An index at or beyond argc yields null rather than reading past the arguments. With argc 2,
    // text(2) and text(3) are null, so the dialog gets no folder and no title.
    const auto text = [&](int32_t n) { return n < argc ? Arg_GetString(args, n) : nullptr; };
    const char* path = kSave ? FileDialog_GetSaveFilename(text(0), text(1), text(2), text(3))
                             : FileDialog_GetOpenFilename(text(0), text(1), text(2), text(3));
    // Only the list for the chosen direction is extended: a path picked for opening is added to
    // the read list alone, and one picked for saving to the write list alone. A null path means
    // nothing was picked and adds nothing.
    if (path != nullptr) PathList_Add(kSave ? &WritePathWhitelist : &ReadPathWhitelist, path, false);
    ScriptValue_SetString(result, path != nullptr ? path : "");
    IO_Clear();
}

// --- keyboard and mouse ---

template <bool (*kState)(int32_t)>
bool KeyCheck(int32_t key) {
    if (key == kNoKey || key == kAnyKey) {
        bool any = false;
        // The scan stops at the first key for which the query holds. If only key 65 is down, it
        // ends after k = 65 with any true, so code 1 gives true and code 0 gives false.
        for (int32_t k = 0; k < kKeyCount && !any; ++k) any = kState(k);
        return key == kNoKey ? !any : any;
    }
    // The range test comes first and short-circuits, so a code such as -5 or 256 gives false
    // without reaching kState.
    return key >= 0 && key < kKeyCount && kState(key);
}

template <bool (*kState)(int32_t)>
GAME_BUILTIN(F_KeyboardCheck) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, KeyCheck<kState>(Arg_GetInt32(args, 0)) ? 1 : 0);
}

GAME_BUILTIN(F_KeyboardSetMap) {
    GAME_NEED_ARGS(2);
    IO_SetKeyMap(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}
GAME_BUILTIN(F_KeyboardGetMap) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, IO_GetKeyMap(Arg_GetInt32(args, 0)));
}
// Maps each of the 256 codes to itself, which undoes every remapping made through keyboard_set_map
// within that range.
GAME_BUILTIN(F_KeyboardUnsetMap) {
    for (int32_t k = 0; k < kKeyCount; ++k) IO_SetKeyMap(k, k);
}

// kWheel selects the direction. The script functions take no argument, so index 0 is always the
// one queried.
template <bool (*kWheel)(int32_t)>
GAME_BUILTIN(F_MouseWheel) { ScriptValue_SetReal(result, kWheel(0) ? 1 : 0); }

GAME_BUILTIN(F_KeyboardClear) {
    GAME_NEED_ARGS(1);
    // Messages are processed before clearing so that input already waiting is taken in first and
    // then cleared. In the other order, a waiting press could show up right after the script had
    // cleared the key.
    ProcessMessages();
    const int32_t key = Arg_GetInt32(args, 0);
    // A code outside 0 to 255 clears nothing, though the messages have been processed by then.
    // Codes 0 and 1 have no special meaning here, unlike in KeyCheck.
    if (key >= 0 && key < kKeyCount) IO_ClearKey(key);
}

GAME_BUILTIN(F_MouseClear) {
    GAME_NEED_ARGS(1);
    ProcessMessages();
    const int32_t button = Arg_GetInt32(args, 0);
    // -1 clears buttons 1, 2 and 3 in turn. Other values outside 1 to 3, including 0, fall through
    // both branches and clear nothing.
    if (button == -1) {
        for (int32_t b = 1; b <= kMouseButtonCount; ++b) IO_ClearMouseButton(b, 0);
    } else if (button >= 1 && button <= kMouseButtonCount) {
        IO_ClearMouseButton(button, 0);
    }
}

// The same order as in keyboard_clear and mouse_clear: process first, then drop everything.
// io_handle does only the first half and so keeps the new input.
GAME_BUILTIN(F_IoClear) {
    ProcessMessages();
    IO_Clear();
}
GAME_BUILTIN(F_IoHandle) { ProcessMessages(); }

GAME_BUILTIN(F_MouseDoubleClickEnable) {
    GAME_NEED_ARGS(1);
    s_doubleClick = Arg_GetBool(args, 0);
}
GAME_BUILTIN(F_BrowserInputCapture) {}

}  // namespace

// Uses the same template instance as the keyboard_check built-in, so compiled code and script
// calls by name share the handling of codes 0 and 1 and the range limit.
bool Interaction_KeyboardCheck(int32_t key) { return KeyCheck<IO_KeyDown>(key); }

// value must not be null, as it is read without a check. A string value is used directly and any
// other kind is formatted to text first; both then go through the same '#' conversion.
std::string Interaction_DisplayText(const ScriptValue* value) {
    std::string raw;
    if (value->Kind() == VALUE_STRING) {
        const char* text = ScriptValue_GetText(value);
        // Null text becomes an empty string. The copy ends at the first zero byte, since the text
        // is read as a C string.
        raw = text != nullptr ? text : "";
    } else {
        TextBuffer buffer;
        ScriptValue_AppendText(&buffer, value);
        // The text must be copied out before the buffer is freed on the next line. A base that is
        // still null means nothing was written, and raw stays empty.
        if (buffer.base != nullptr) raw = buffer.base;
        TextBuffer_Free(&buffer);
    }
    std::string shown;
    for (size_t i = 0; i < raw.size(); ++i) {
        // The length test keeps a backslash at the very end as an ordinary character. For example,
        // a#b\#c becomes a, a line break, then b#c.
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '#') {
            shown += '#';
            // Skips the '#' that was just written. Without this step the next pass would see it
            // again and add a line break after it.
            ++i;
        } else {
            shown += raw[i] == '#' ? '\n' : raw[i];
        }
    }
    return shown;
}

// Each entry gives the script name, the handler, the argument count and the registry flag. The
// order of the calls is the order of the family's entries, so a new function must not be slipped
// in without regard to that.
void Function_Interaction_Register() {
    // The first 19 entries carry the registry flag.
    Code_Function_Add("splash_set_caption", F_SplashSetCaption, 1, true);                              // (text)
    Code_Function_Add("splash_set_fullscreen", F_SplashSetFlag<&SplashSettings::fullscreen>, 1, true);  // (flag)
    Code_Function_Add("splash_set_border", F_SplashSetFlag<&SplashSettings::border>, 1, true);          // (flag)
    Code_Function_Add("splash_set_size", F_SplashSetSize, 2, true);                                    // (w, h)
    Code_Function_Add("splash_set_adapt", F_SplashSetFlag<&SplashSettings::adapt>, 1, true);            // (flag)
    Code_Function_Add("splash_set_top", F_SplashSetFlag<&SplashSettings::top>, 1, true);                // (flag)
    Code_Function_Add("splash_set_color", F_SplashSetColour, 1, true);                                 // (colour)
    Code_Function_Add("splash_set_main", F_SplashSetFlag<&SplashSettings::main>, 1, true);              // (flag)
    Code_Function_Add("splash_set_scale", F_SplashSetScale, 1, true);                                  // (scale)
    Code_Function_Add("splash_set_cursor", F_SplashSetFlag<&SplashSettings::cursor>, 1, true);          // (flag)
    Code_Function_Add("splash_set_interrupt", F_SplashSetFlag<&SplashSettings::interrupt>, 1, true);    // (flag)
    Code_Function_Add("splash_set_stop_key", F_SplashSetFlag<&SplashSettings::stopKey>, 1, true);       // (flag)
    Code_Function_Add("splash_set_stop_mouse", F_SplashSetFlag<&SplashSettings::stopMouse>, 1, true);   // (flag)
    Code_Function_Add("splash_show_video", F_SplashShow<SPLASH_VIDEO>, 2, true);  // (file, loop)
    Code_Function_Add("splash_show_image", F_SplashShow<SPLASH_IMAGE>, 2, true);  // (file, delay)
    Code_Function_Add("splash_show_text", F_SplashShow<SPLASH_TEXT>, 2, true);    // (file, delay)
    Code_Function_Add("show_image", F_ShowPage<SPLASH_IMAGE>, 3, true);           // (file, full, delay)
    Code_Function_Add("show_video", F_ShowPage<SPLASH_VIDEO>, 3, true);           // (file, full, loop)
    Code_Function_Add("show_text", F_ShowText, 4, true);             // (file, full, colour, delay)
    Code_Function_Add("show_message", F_ShowMessage, 1, false);      // (value)
    Code_Function_Add("show_question", F_ShowQuestion, 1, false);    // (value) -> bool
    Code_Function_Add("show_message_async", F_ShowAsync<InputQuery_ShowMessageAsync>, 1, false);    // (value) -> id
    Code_Function_Add("show_question_async", F_ShowAsync<InputQuery_ShowQuestionAsync>, 1, false);  // (value) -> id
    Code_Function_Add("show_error", F_ShowError, 2, false);             // (text, abort)
    Code_Function_Add("show_info", F_NotImplemented<kShowInfo, kNoResult, false, true>, 0, false);  // ()
    Code_Function_Add("load_info", F_NotImplemented<kLoadInfo, 0, false, false>, 1, false);         // (file) -> 0
    // Called at this point, not before or after the others, so that the high-score entries sit
    // between load_info and show_message_ext in the family's order.
    Interaction_RegisterHighScore();
    Code_Function_Add("show_message_ext", F_NotImplemented<kShowMessageExt, 1, false, true>, 4, false);  // -> 1
    Code_Function_Add("message_background", kMessageSetting<kMessageBackground>, 1, false);
    Code_Function_Add("message_button", kMessageSetting<kMessageButton>, 1, false);
    Code_Function_Add("message_alpha", kMessageSetting<kMessageAlpha>, 1, false);
    Code_Function_Add("message_text_font", kMessageSetting<kMessageTextFont>, 4, false);
    Code_Function_Add("message_button_font", kMessageSetting<kMessageButtonFont>, 4, false);
    Code_Function_Add("message_input_font", kMessageSetting<kMessageInputFont>, 4, false);
    Code_Function_Add("message_mouse_color", kMessageSetting<kMessageMouseColor>, 1, false);
    Code_Function_Add("message_input_color", kMessageSetting<kMessageInputColor>, 1, false);
    Code_Function_Add("message_position", kMessageSetting<kMessagePosition>, 2, false);
    Code_Function_Add("message_size", kMessageSetting<kMessageSize>, 2, false);
    Code_Function_Add("message_caption", kMessageSetting<kMessageCaption>, 2, false);
    Code_Function_Add("show_menu", F_NotImplemented<kShowMenu, 0, false, true>, 2, false);          // -> 0
    Code_Function_Add("show_menu_pos", F_NotImplemented<kShowMenuPos, 0, false, true>, 4, false);   // -> 0
    Code_Function_Add("get_integer", F_GetInteger, 2, false);            // (prompt, default) -> number
    // Shares its handler with get_string_async, so the request made for an integer is the same as
    // for a string, and nothing here converts the answer to a number.
    Code_Function_Add("get_integer_async", F_GetStringAsync, 2, false);  // (prompt, default) -> request id
    Code_Function_Add("get_string", F_GetString, 2, false);              // (prompt, default) -> string
    Code_Function_Add("get_string_async", F_GetStringAsync, 2, false);   // (prompt, default) -> request id
    Code_Function_Add("get_login_async", F_GetLoginAsync, 2, false);     // (user, password) -> request id
    Code_Function_Add("get_color", F_NotImplemented<kGetColor, 0, false, true>, 1, false);  // -> 0
    // The short and _ext names share a handler; the count registered here, 2 or 4, decides whether
    // the folder and title are present.
    Code_Function_Add("get_open_filename", F_GetFilename<false>, 2, false);      // (filter, name) -> path
    Code_Function_Add("get_save_filename", F_GetFilename<true>, 2, false);       // (filter, name) -> path
    Code_Function_Add("get_open_filename_ext", F_GetFilename<false>, 4, false);  // (filter, name, folder, title)
    Code_Function_Add("get_save_filename_ext", F_GetFilename<true>, 4, false);   // (filter, name, folder, title)
    // kStringResult is true, so the script gets an empty string, the same answer get_open_filename
    // gives on cancel.
    Code_Function_Add("get_directory", F_NotImplemented<kGetDirectory, kNoResult, true, true>, 1, false);  // -> ""
    Code_Function_Add("get_directory_alt", F_NotImplemented<kGetDirectoryAlt, kNoResult, true, true>, 2, false);
    // The direct keyboard, mouse, joystick and wait entries are the platform handlers (Vexa_Input.h).
    Code_Function_Add("keyboard_get_numlock", F_KeyboardGetNumlock, 0, false);  // () -> bool
    Code_Function_Add("keyboard_set_numlock", F_KeyboardSetNumlock, 1, false);  // (on)
    Code_Function_Add("keyboard_key_press", F_KeyboardKeyPress, 1, false);      // (key): a synthetic press
    Code_Function_Add("keyboard_key_release", F_KeyboardKeyRelease, 1, false);  // (key): a synthetic release
    Code_Function_Add("keyboard_set_map", F_KeyboardSetMap, 2, false);   // (key, code)
    Code_Function_Add("keyboard_get_map", F_KeyboardGetMap, 1, false);   // (key) -> code
    Code_Function_Add("keyboard_unset_map", F_KeyboardUnsetMap, 0, false);  // ()
    // The three buffered checks differ only in the state query given to the template, so a change
    // to KeyCheck affects all of them as well as Interaction_KeyboardCheck.
    Code_Function_Add("keyboard_check", F_KeyboardCheck<IO_KeyDown>, 1, false);               // (key) -> bool
    Code_Function_Add("keyboard_check_pressed", F_KeyboardCheck<IO_KeyPressed>, 1, false);    // (key) -> bool
    Code_Function_Add("keyboard_check_released", F_KeyboardCheck<IO_KeyReleased>, 1, false);  // (key) -> bool
    Code_Function_Add("keyboard_check_direct", F_KeyboardCheckDirect, 1, false);  // (key) -> live state
    Code_Function_Add("mouse_check_button", F_MouseCheckButton, 1, false);                   // (b; -1 any, 0 none)
    Code_Function_Add("mouse_check_button_pressed", F_MouseCheckButtonPressed, 1, false);    // (b; -1 any, 0 none)
    Code_Function_Add("mouse_check_button_released", F_MouseCheckButtonReleased, 1, false);  // (b; -1 any, 0 none)
    Code_Function_Add("mouse_wheel_up", F_MouseWheel<IO_WheelUp>, 0, false);      // () -> bool
    Code_Function_Add("mouse_wheel_down", F_MouseWheel<IO_WheelDown>, 0, false);  // () -> bool
    Code_Function_Add("joystick_exists", F_JoystickExists, 1, false);              // (id 1 or 2) -> bool
    Code_Function_Add("joystick_direction", F_JoystickDirection, 1, false);        // (id) -> keypad code
    Code_Function_Add("joystick_name", F_JoystickName, 1, false);                  // (id) -> text
    Code_Function_Add("joystick_axes", F_JoystickAxes, 1, false);                  // (id) -> count
    Code_Function_Add("joystick_buttons", F_JoystickButtons, 1, false);            // (id) -> count
    Code_Function_Add("joystick_has_pov", F_JoystickHasPov, 1, false);             // (id) -> bool
    Code_Function_Add("joystick_check_button", F_JoystickCheckButton, 2, false);   // (id, button) -> bool
    Code_Function_Add("joystick_xpos", F_JoystickXpos, 1, false);                  // (id) -> -1 .. 1
    Code_Function_Add("joystick_ypos", F_JoystickYpos, 1, false);
    Code_Function_Add("joystick_zpos", F_JoystickZpos, 1, false);
    Code_Function_Add("joystick_rpos", F_JoystickRpos, 1, false);
    Code_Function_Add("joystick_upos", F_JoystickUpos, 1, false);
    Code_Function_Add("joystick_vpos", F_JoystickVpos, 1, false);
    Code_Function_Add("joystick_pov", F_JoystickPov, 1, false);                    // (id) -> degrees, -1
    Code_Function_Add("keyboard_clear", F_KeyboardClear, 1, false);   // (key)
    Code_Function_Add("mouse_clear", F_MouseClear, 1, false);         // (button; -1 all)
    Code_Function_Add("io_clear", F_IoClear, 0, false);               // ()
    Code_Function_Add("io_handle", F_IoHandle, 0, false);             // ()
    Code_Function_Add("device_mouse_dbclick_enable", F_MouseDoubleClickEnable, 1, false);  // (enable)
    Code_Function_Add("keyboard_wait", F_KeyboardWait, 0, false);  // (): blocks until a key is pressed (headless: not at all)
    Code_Function_Add("mouse_wait", F_MouseWait, 0, false);        // (): blocks until a button is pressed (headless: not at all)
    Code_Function_Add("browser_input_capture", F_BrowserInputCapture, 1, false);  // (enable): nothing
}
