#pragma once
// Services without a counterpart on this desktop platform (advertising,
// ratings, clickables, a social network, analytics, phone tiles, haptics,
// picture picking, the older achievement calls, online saves, consoles and
// stores, the Windows 8 shell, local push notifications): their built-ins
// exist so that a game written for several platforms runs unchanged, and
// answer a fixed value.

#include "Files/Extension/Vexa_Common.h"

// Fixed answers.
VEXA_BUILTIN(F_AnswerZero);       // real 0
VEXA_BUILTIN(F_AnswerMinusOne);   // real -1
VEXA_BUILTIN(F_AnswerEmpty);      // a string without text
VEXA_BUILTIN(F_AnswerNone);       // undefined
VEXA_BUILTIN(F_FacebookStatus);   // "IDLE"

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
