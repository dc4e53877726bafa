/*
 * Gives fixed answers for services this platform does not have, so that scripts calling them keep
 * running. Arguments are still read or checked where a built-in expects them, and a bad one is
 * reported even though no service stands behind the call. Unsupported_ReadArguments and
 * Unsupported_Answer are the two halves of the F_Unsupported template; the built-ins written out
 * here need checks or trace lines of their own.
 */
#include "Files/Extension/Vexa_Unsupported.h"

#include "Files/Code/Code_Arguments.h"
#include "Platform/Console.h"

namespace {

constexpr int32_t kAdSlots = 5;
constexpr int32_t kTileCycleMaxImages = 9;
constexpr const char* kIllegalAdSlot = "Illegal advertising slot number";
constexpr const char* kWinphoneNotSupported = "Windows Phone functionality not supported on this platform\n";

// Valid slots are 0 to 4, so -1 and 5 are reported. The caller decides what a false answer means
// for its result.
bool AdSlotOk(const ScriptValue* args, int32_t n) {
    const int32_t slot = Arg_GetInt32(args, n);
    if (slot >= 0 && slot < kAdSlots) return true;
    Error_Report(kIllegalAdSlot, false);
    return false;
}

}  // namespace

// The values read are dropped; the getters are called for the errors they raise. Reading ends at
// the shorter of letters and argc. An 'r' reads nothing but keeps its place: with "ris" and two
// arguments only the second is read, as an integer.
void Unsupported_ReadArguments(const char* letters, int32_t argc, ScriptValue* args) {
    for (int32_t i = 0; letters[i] != '\0' && i < argc; ++i) {
        if (letters[i] == 's') Arg_GetString(args, i);
        else if (letters[i] == 'i') Arg_GetInt32(args, i);
    }
}

void Unsupported_Answer(ScriptValue* result, UnsupportedAnswer answer) {
    switch (answer) {
        // Leaves result as the caller prepared it.
        case ANSWER_NONE: break;
        case ANSWER_ZERO: ScriptValue_SetReal(result, 0.0); break;
        case ANSWER_MINUS_ONE: ScriptValue_SetReal(result, -1.0); break;
        case ANSWER_EMPTY: ScriptValue_SetString(result, nullptr); break;
        case ANSWER_IDLE: ScriptValue_SetString(result, "IDLE"); break;
    }
}

// Count first, then types, since args[i] may only be read up to argc. The 0 is written only after
// both checks pass.
VEXA_BUILTIN(F_VexaEnableAds) {
    if (argc != 5) return Error_Report(kIllegalArgumentCount, false);
    for (int32_t i = 0; i < 5; ++i)
        if (!Vexa_IsReal(&args[i])) return Error_Report(kIllegalArgumentType, false);
    ScriptValue_SetReal(result, 0.0);
}

VEXA_BUILTIN(F_AdsSlotChecked) {
    // Registered without arguments under its Vexa_ name: no slot, nothing to check.
    if (argc >= 1) AdSlotOk(args, 0);
}

VEXA_BUILTIN(F_AdsMove) {
    if (argc >= 3) AdSlotOk(args, 2);
}

VEXA_BUILTIN(F_AdsDisplaySize) {
    // A bad slot leaves result unset, while a call without arguments skips the check and answers
    // 0.
    if (argc >= 1 && !AdSlotOk(args, 0)) return;
    ScriptValue_SetReal(result, 0.0);
}

// No power-saving hint and no orientation lock on the desktop.
VEXA_BUILTIN(F_OsPowersaveEnable) { ScriptValue_SetReal(result, 0.0); }
VEXA_BUILTIN(F_OsLockOrientation) {
    Unsupported_ReadArguments("i", argc, args);
    ScriptValue_SetReal(result, 0.0);
}

VEXA_BUILTIN(F_AnalyticsEventExt) {
    if (argc >= 1) Arg_GetString(args, 0);
    // Pairs start after the event name: with five arguments, 1 and 2 then 3 and 4 are checked. The
    // first malformed pair ends the loop.
    for (int32_t i = 1; i + 1 < argc; i += 2) {
        if (!Vexa_IsString(&args[i]) || !Vexa_IsReal(&args[i + 1]))
            return Error_Display("malformed analytics parameter must be string, number pair", false);
    }
}

void Winphone_Tile(ScriptValue* result, int32_t argc, ScriptValue* args, bool wantsString, const char* usageLine) {
    const bool ok = argc == 1 && (wantsString ? Vexa_IsString(&args[0]) : Vexa_IsReal(&args[0]));
    // The line goes through "%s" so that a percent sign in usageLine is printed and not taken as a
    // format.
    TraceConsole->Output("%s", ok ? kWinphoneNotSupported : usageLine);
    ScriptValue_SetReal(result, 0.0);
}

VEXA_BUILTIN(F_WinphoneTileCycleImages) {
    // Set before the checks so that both exits answer 0.
    ScriptValue_SetReal(result, 0.0);
    // One to nine arguments pass, and only the first is tested for being a string.
    if (argc >= 1 && argc <= kTileCycleMaxImages && Vexa_IsString(&args[0])) {
        TraceConsole->Output("%s", kWinphoneNotSupported);
        return;
    }
    TraceConsole->Output("incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
    Error_Report(kIllegalArgumentCount, false);
}

VEXA_BUILTIN(Win8_NotSupported) {
    TraceConsole->Output("Windows8 functionality not supported\n");
    ScriptValue_SetReal(result, 0.0);
}

VEXA_BUILTIN(Console_NotSupported) { ScriptValue_SetReal(result, -1.0); }

VEXA_BUILTIN(F_PushLocalNotification) {
    TraceConsole->Output("Push notification functionality not supported on this platform\n");
    ScriptValue_SetReal(result, 0.0);
}
