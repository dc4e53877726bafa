/*
 * Turns a run-time error into a readable report, shows and logs it, and stops the game when the
 * error is fatal. The two VM entry points format their message and go through RaiseFatal to
 * Error_Report, which adds the event, the running line and the call stack, then hands the text to
 * Error_Display. That function drives the dialog, replaces error_last and requests the quit;
 * RaiseFatal afterwards ends the process or returns to the launching game. The name functions
 * write into shared static buffers, so a returned name must be used before the next call.
 */
#include "Files/Code/Code_Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Value.h"
#include "Linux/ErrorFormM.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

// Stays set once a fatal error went through Error_Display: later reports are dropped there, so an
// error raised during the shutdown opens no second dialog. Error_Reset clears it.
bool g_ErrorQuitting = false;
bool g_ErrorOccurred = false;
ScriptString* g_pErrorLast = nullptr;
bool g_ErrorsSuppressed = false;
bool g_SuppressedError = false;
bool g_ShowErrorDialogs = true;
bool g_ErrorsAreFatal = false;
bool g_GameReturnPending = false;

namespace {

constexpr int kEventNameSize = 512;
constexpr int kKeyNameSize = 64;
constexpr int kRuleWidth = 92;       // the "#" and "-" rules of the report
constexpr int kDialogRuleWidth = 43; // the "_" rule of the dialog text
constexpr const char* kUnknown = "<unknown>";

// Three separate buffers because names nest: Error_EventName formats into s_eventName while its
// argument may still point into s_keyName or s_subName. One shared buffer would make snprintf read
// and write the same memory.
char s_eventName[kEventNameSize];
char s_keyName[kKeyNameSize];
char s_subName[kKeyNameSize];  // numbered mouse and other event names

const char* SubName(const char* format, int32_t n) {
    std::snprintf(s_subName, sizeof s_subName, format, n);
    return s_subName;
}

void AppendRule(std::string& out, char c) {
    out.append(kRuleWidth, c);
    out += '\n';
}

// " (line <n>)"
void AppendLine(std::string& out, int32_t line) {
    out += " (line ";
    out += std::to_string(line);
    out += ')';
}

// "pfl_Object_<object>_<Event>_<n>": the action number is the trailing n.
bool ActionNumberFromLineName(const char* name, int32_t* action) {
    // The length 10 covers just "pfl_Object", so names with any other prefix are refused and
    // *action keeps the caller's value.
    if (name == nullptr || std::strncmp(name, "pfl_Object", 10) != 0) return false;
    // Walks back over the digits at the end: for "pfl_Object_ball_Step_12" start stops at the '1'
    // and the action becomes 12. Digits inside the object name don't matter, since the scan ends
    // at the first non-digit.
    size_t end = std::strlen(name), start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    // No trailing digits: *action stays untouched, so the caller's default survives.
    if (start == end) return false;
    *action = static_cast<int32_t>(std::strtol(name + start, nullptr, 10));
    return true;
}

[[noreturn]] void ExitNow(int code) {
    // Straight out: static destructors must not run under the code that raised
    // the error. The consoles flush each line; flush the rest of stdio too.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

// --- names ---

const char* Error_KeyName(int32_t code) {
    switch (code) {
        case 0: return "<no key>";
        case 1: return "<any key>";
        case 8: return "<Backspace>";
        case 9: return "<Tab>";
        case 13: return "<Enter>";
        case 16: return "<Shift>";
        case 17: return "<Ctrl>";
        case 18: return "<Alt>";
        case 27: return "<Escape>";
        case 32: return "<Space>";
        case 33: return "<Page Up>";
        case 34: return "<Page Down>";
        case 35: return "<End>";
        case 36: return "<Home>";
        case 37: return "<Left>";
        case 38: return "<Up>";
        case 39: return "<Right>";
        case 40: return "<Down>";
        case 45: return "<Insert>";
        case 46: return "<Delete>";
        case 106: return "Keypad *";
        case 107: return "Keypad +";
        case 109: return "Keypad -";
        case 110: return "Keypad .";
        case 111: return "Keypad /";
        default: break;
    }
    // Digit and capital letter codes equal their ASCII characters, so 65 prints as "A-key". The
    // other ranges subtract a base: 97 gives "Keypad-1" and 112 gives "F1".
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90))
        std::snprintf(s_keyName, sizeof s_keyName, "%c-key", static_cast<char>(code));
    else if (code >= 96 && code <= 105)
        std::snprintf(s_keyName, sizeof s_keyName, "Keypad-%d", code - 96);
    else if (code >= 112 && code <= 123)
        std::snprintf(s_keyName, sizeof s_keyName, "F%d", code - 111);
    else
        return kUnknown;
    return s_keyName;
}

const char* Error_MouseEventName(int32_t number) {
    switch (number) {
        case 0: return "Left Button";
        case 1: return "Right Button";
        case 2: return "Middle Button";
        case 3: return "No Button";
        case 4: return "Left Pressed";
        case 5: return "Right Pressed";
        case 6: return "Middle Pressed";
        case 7: return "Left Released";
        case 8: return "Right Released";
        case 9: return "Middle Released";
        case 10: return "Mouse Enter";
        case 11: return "Mouse Leave";
        case 16: return "Joystick 1 Left";
        case 17: return "Joystick 1 Right";
        case 18: return "Joystick 1 Up";
        case 19: return "Joystick 1 Down";
        case 31: return "Joystick 2 Left";
        case 32: return "Joystick 2 Right";
        case 33: return "Joystick 2 Up";
        case 34: return "Joystick 2 Down";
        case 50: return "Glob Left Button";
        case 51: return "Glob Right Button";
        case 52: return "Glob Middle Button";
        case 53: return "Glob Left Pressed";
        case 54: return "Glob Right Pressed";
        case 55: return "Glob Middle Pressed";
        case 56: return "Glob Left Released";
        case 57: return "Glob Right Released";
        case 58: return "Glob Middle Released";
        case 60: return "Mouse Wheel Up";
        case 61: return "Mouse Wheel Down";
        default: break;
    }
    // Buttons are shown counting from 1: event 21 is button 1 of the first joystick, event 36
    // button 1 of the second.
    if (number >= 21 && number <= 28) return SubName("Joystick 1 Button %d", number - 20);
    if (number >= 36 && number <= 43) return SubName("Joystick 2 Button %d", number - 35);
    return kUnknown;
}

const char* Error_OtherEventName(int32_t number) {
    switch (number) {
        case 0: return "Outside Room";
        case 1: return "Intersect Boundary";
        case 2: return "Game Start";
        case 3: return "Game End";
        case 4: return "Room Start";
        case 5: return "Room End";
        case 6: return "No More Lives";
        case 7: return "Animation End";
        case 8: return "End Of Path";
        case 9: return "No More Health";
        case 30: return "Close Button";
        case 58: return "Animation Update";
        default: break;
    }
    // These three ranges are shown counting from 0, so 10 is "User Defined 0" and 47 is "Outside
    // View 7". Number 58 lies just past the last range and was already answered by the switch.
    if (number >= 10 && number <= 25) return SubName("User Defined %d", number - 10);
    if (number >= 40 && number <= 47) return SubName("Outside View %d", number - 40);
    if (number >= 50 && number <= 57) return SubName("Boundary View %d", number - 50);
    return kUnknown;
}

const char* Error_AsyncEventName(int32_t number) {
    switch (number) {
        case 60: return "Image Loaded";
        case 61: return "Sound Loaded";
        case 62: return "HTTP";
        case 63: return "Dialog";
        case 66: return "In-App Purchase";
        case 67: return "Cloud";
        case 68: return "Networking";
        case 69: return "Steam";
        case 70: return "Social";
        case 71: return "Push";
        case 72: return "Save-Load";
        case 73: return "Audio Recording";
        case 74: return "Audio Playback";
        case 75: return "System Event";
        default: return kUnknown;
    }
}

const char* Error_EventName(int32_t type, int32_t number) {
    char* out = s_eventName;
    const size_t size = sizeof s_eventName;
    switch (type) {
        case 0: return "Create Event";
        case 1: return "Destroy Event";
        case 2: std::snprintf(out, size, "Alarm Event for alarm %d", number); break;
        case 3: std::snprintf(out, size, " Step Event%d", number); break;
        case 4: std::snprintf(out, size, " Step Event%s", Object_GetName(number)); break;
        case 5: std::snprintf(out, size, "Keyboard Event for %s Key", Error_KeyName(number)); break;
        case 6: std::snprintf(out, size, "Mouse Event for %s", Error_MouseEventName(number)); break;
        case 7:
            // One event type carries two families: numbers from 60 up are looked up as async
            // events, lower ones as the other events. An unnamed number such as 64 still yields a
            // text, ending in "<unknown>".
            if (number >= 60)
                std::snprintf(out, size, "Async Event: %s", Error_AsyncEventName(number));
            else
                std::snprintf(out, size, "Other Event: %s", Error_OtherEventName(number));
            break;
        case 8: return "Draw Event";
        case 9: std::snprintf(out, size, "Key Press Event for %s Key", Error_KeyName(number)); break;
        case 10: std::snprintf(out, size, "Key Release Event for %s Key", Error_KeyName(number)); break;
        default: return "<Unknown Event>";
    }
    return out;
}

// --- the report ---

void Error_Report(const char* message, bool fatal) {
    if (message == nullptr) message = "";
    const char* prefix = fatal ? "FATAL " : "";

    // The current action is counted from 0 but shown from 1. This is the fallback; a line name
    // that ends in a number overrides it below.
    int32_t action = g_CurrentEventAction + 1;
    ErrorFramePosition frame{};
    const bool inFrame = VM_GetRunningFramePosition(&frame);
    if (inFrame && frame.hasLineTable) ActionNumberFromLineName(frame.lineName, &action);

    std::string callStack;
    AppendRule(callStack, '-');
    // Starts at the top record and follows the previous links, so the innermost call is listed
    // first. A negative line means none is known, and the "(line n)" part is left out.
    for (const CallStackRecord* r = g_pCallStackTop; r != nullptr; r = r->previous) {
        callStack += "called from - ";
        callStack += r->codeName != nullptr ? r->codeName : "";
        if (r->line >= 0) AppendLine(callStack, r->line);
        callStack += '\n';
    }

    // Static to keep 32 KiB off the stack of the failing code. Each call overwrites it, which is
    // fine because the text is copied into report further down.
    static char head[kErrorHeadSize];
    // The shader wording has its own "FATAL ERROR", so the prefix is not used here, whatever the
    // fatal argument says.
    if (g_CurrentEventType == kEventTypeShader) {
        std::snprintf(head, sizeof head, "%s%s\n\n\n%s\n",
                      g_CurrentShaderIsPixel ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                             : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                      g_pCurrentShaderName != nullptr ? g_pCurrentShaderName : "", message);
    } else if (g_CurrentEventType == kEventTypeTimeline) {
        // In a timeline event the shared event fields change meaning: the number is the time step
        // and the object field is the timeline's index.
        std::snprintf(head, sizeof head, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s",
                      prefix, action, g_CurrentEventNumber, TimeLine_GetName(g_CurrentEventObject), message);
    } else {
        std::snprintf(head, sizeof head, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix,
                      action, Error_EventName(g_CurrentEventType, g_CurrentEventNumber),
                      Object_GetName(g_CurrentEventObject), message);
    }

    std::string report;
    AppendRule(report, '#');
    report += head;
    report += '\n';
    if (inFrame) {
        const char* codeName = frame.codeName != nullptr ? frame.codeName : "";
        // With a line table the report gives the line's name, number and source text, falling back
        // to the code name when the line has no name. Without one, the code name is all that is
        // printed.
        if (frame.hasLineTable) {
            report += " at ";
            report += frame.lineName != nullptr ? frame.lineName : codeName;
            AppendLine(report, frame.line);
            report += " - ";
            report += frame.lineText != nullptr ? frame.lineText : "";
        } else {
            report += "at ";
            report += codeName;
        }
        report += '\n';
    }
    AppendRule(report, '#');
    report += callStack;

    if (!g_ErrorQuitting) Error_Display(report.c_str(), fatal);
}

// Rewrites the report for the dialog: a rule on top, line breaks as CR LF and tabs as spaces. Text
// collects in current and is moved to out at each break; the append after the loop saves a last
// line that has no break.
bool Error_ShowDialog(const char* text, bool canContinue) {
    std::string out = "\r\n";
    out.append(kDialogRuleWidth, '_');
    out += "\r\n";
    std::string current;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        const char c = *p;
        if (c == '\r' || c == '\n') {
            out += current;
            out += "\r\n";
            current.clear();
            // Looking at p[1] is in bounds because *p is not the terminator. Two "\n" in a row are
            // also taken as one break, so the three after "for object x:" become two.
            if (p[1] == '\r' || p[1] == '\n') ++p;  // a CR/LF pair makes one break
        } else if (c == '\t') {
            current.append(7, ' ');
        } else {
            current += c;
        }
    }
    out += current;
    ErrorForm_SetText(out.c_str(), canContinue);

    // The form text must be set before this point, because the debugger's pause loop is given that
    // stored text and not the argument.
    if (Debug_IsConnected()) {
        Debug_PauseLoop(g_ErrorForm.text);
        return false;
    }
    return ErrorForm_Show() == 1;
}

void Error_Display(const char* text, bool fatal) {
    if (g_ErrorQuitting) return;
    if (text == nullptr) text = "";
    // Raised before the dialog opens, so the user is not offered to continue from an error that
    // will stop the game anyway.
    if (g_ErrorsAreFatal) fatal = true;

    if (!g_isHeadless) {
        // Done even when dialogs are turned off; only a headless run skips it.
        GR_Display_LeaveFullscreen();
        if (g_ShowErrorDialogs) {
            if (fatal)
                Error_ShowDialog(text, false);  // the answer changes nothing
            else if (Error_ShowDialog(text, true))
                fatal = true;  // Abort
        }
    }
    IO_Clear();  // keys held when the dialog opened must not stay down

    // g_pErrorLast owns one reference: the previous report's is given up and the new string takes
    // its place.
    ScriptString* last = ScriptString_New(text);
    ScriptString_Unref(g_pErrorLast);
    g_pErrorLast = last;

    // Suppression mutes just the log line here; the dialog, error_last and the flag below still
    // follow. The VM entry points return before reaching this when errors are suppressed.
    if (!g_ErrorsSuppressed) OutputConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurred = true;

    if (fatal) {
        // Nothing exits here: the function marks the game as quitting, requests the quit and
        // returns, so the caller keeps running after a fatal report.
        g_ErrorQuitting = true;
        g_RoomChangeCode = kRoomChangeQuit;
        Win32_PostQuit();
    }
}

// --- fatal entry points ---

namespace {

// Returns only when another game is waiting for this one; otherwise the process ends with
// exitCode. Messages are cut to 1023 characters plus the NUL, and a null format gives an empty
// message. If the game is already quitting, no report is shown but the ending still happens.
void RaiseFatal(const char* format, va_list args, int exitCode) {
    char message[kErrorMessageSize];
    if (format != nullptr)
        std::vsnprintf(message, sizeof message, format, args);
    else
        message[0] = '\0';
    Error_Report(message, true);
    if (g_GameReturnPending) {
        Game_End();  // back to the game that started this one
        return;
    }
    ExitNow(exitCode);
}

}  // namespace

// Callers must be ready for it to return: it does so while errors are suppressed, leaving only
// g_SuppressedError as a trace, and when a waiting game is returned to.
void VM_RuntimeError(const char* format, ...) {
    if (g_ErrorsSuppressed) {
        g_SuppressedError = true;
        return;
    }
    va_list args;
    va_start(args, format);
    RaiseFatal(format, args, kExitRuntimeError);
    va_end(args);
}

void VM_ExecutionError(VMFrame* frame, const char* format, ...) {
    if (g_ErrorsSuppressed) {
        // With the error suppressed the process lives on, so the frame is told to stop instead of
        // carrying on past the failed instruction.
        VM_StopFrame(frame);
        g_SuppressedError = true;
        return;
    }
    va_list args;
    va_start(args, format);
    RaiseFatal(format, args, kExitExecutionError);
    va_end(args);
}

// Restores the flags to their initial values, which also lets errors be displayed again after a
// fatal one. A quit already requested through g_RoomChangeCode and Win32_PostQuit is not taken
// back here.
void Error_Reset() {
    g_pErrorLast = ScriptString_Unref(g_pErrorLast);
    ErrorForm_Free();
    g_ErrorForm.canContinue = 0;
    g_ErrorQuitting = false;
    g_ErrorOccurred = false;
    g_ErrorsSuppressed = false;
    g_SuppressedError = false;
    g_ShowErrorDialogs = true;
    g_ErrorsAreFatal = false;
    g_GameReturnPending = false;
}
