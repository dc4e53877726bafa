#pragma once
// Services without a counterpart on this desktop platform (advertising,
// ratings, clickables, a social network, analytics, phone tiles, haptics,
// picture picking, the older achievement calls, online saves, consoles and
// stores, the Windows 8 shell, local push notifications): their built-ins
// exist so that a game written for several platforms runs unchanged, and
// answer a fixed value.

#include <cstddef>

#include "Files/Extension/Vexa_Common.h"

// The fixed answers.
enum UnsupportedAnswer : int32_t {
    ANSWER_NONE,       // undefined
    ANSWER_ZERO,       // real 0
    ANSWER_MINUS_ONE,  // real -1
    ANSWER_EMPTY,      // a string without text
    ANSWER_IDLE,       // the string "IDLE"
};

// The arguments a built-in reads, one letter each from the first: 's' a
// string, 'i' an integer, 'r' a real used as it is. Read with the usual
// getters, so a wrongly typed argument raises the getter's own error.
template <size_t N>
struct ArgumentLetters {
    char letters[N];
    constexpr ArgumentLetters(const char (&text)[N]) {
        for (size_t i = 0; i < N; ++i) letters[i] = text[i];
    }
};

void Unsupported_ReadArguments(const char* letters, int32_t argc, ScriptValue* args);
void Unsupported_Answer(ScriptValue* result, UnsupportedAnswer answer);

// A built-in that reads its arguments and gives its fixed answer.
template <ArgumentLetters Letters, UnsupportedAnswer Answer>
VEXA_BUILTIN(F_Unsupported) {
    Unsupported_ReadArguments(Letters.letters, argc, args);
    Unsupported_Answer(result, Answer);
}

VEXA_BUILTIN(F_VexaEnableAds);        // five reals checked, 0
VEXA_BUILTIN(F_AdsSlotChecked);       // ads_disable, Vexa_DisableAds: slot 0 .. 4 checked
VEXA_BUILTIN(F_AdsMove);              // the slot is the third argument
VEXA_BUILTIN(F_AdsDisplaySize);       // slot checked, 0
VEXA_BUILTIN(F_OsPowersaveEnable);    // 0
VEXA_BUILTIN(F_OsLockOrientation);    // 0
VEXA_BUILTIN(F_AnalyticsEventExt);    // (name, key, value, ...) pairs checked
VEXA_BUILTIN(F_WinphoneTileCycleImages);
VEXA_BUILTIN(Win8_NotSupported);      // 0 and "Windows8 functionality not supported"
VEXA_BUILTIN(Console_NotSupported);   // -1, nothing read or written
VEXA_BUILTIN(F_PushLocalNotification);  // 0 and the not-supported line

// One phone-tile built-in: the not-supported line with one argument of the
// expected kind, else the built-in's own line; 0.
void Winphone_Tile(ScriptValue* result, int32_t argc, ScriptValue* args, bool wantsString, const char* usageLine);
