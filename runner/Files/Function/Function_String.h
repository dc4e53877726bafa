#pragma once
// The string and conversion built-ins of the Math family, and the plain text
// functions behind them.
//
// Positions and lengths count code points (Function_Utf8.h) unless a
// built-in says bytes; positions from scripts are 1-based. A missing text (an
// argument of another kind, reported by the argument reader) counts as empty.
// Results are new strings; the argument strings are never changed.

#include <cstdint>

#include "Files/Code/Code_Function.h"

// Registers the 27 built-ins in their fixed order (called by the Math family
// between "clamp" and "point_distance").
void Function_String_Register();

// --- plain functions (texts are memory-manager blocks; null counts as empty) ---

// The text that `string` makes of the value, as a new memory-manager text.
char* Math_ValueToText(const ScriptValue* value);

// 0-based code-point index of the first occurrence of the needle, or -1 (also
// when either text is empty or null).
int32_t String_FindIndex(const char* needle, const char* text);

// The deletion of `string_delete` (1-based position) applied to *text, a
// memory-manager block that may be replaced by a larger one.
void String_DeleteInPlace(char** text, int32_t position, int32_t count);

// Replaces *out (freed) with a new text of at most `count` code points of the
// text from the 0-based code point `start`, re-encoded; empty when the start
// is at or past the end.
void String_CopyPart(char** out, const char* text, int32_t start, int32_t count);

// Replaces *out (freed; null counts as empty) with *out followed by the text.
void String_Append(char** out, const char* text);

// Builds in *out (freed first) the text with the first (all false) or every
// (all true) non-overlapping occurrence of the needle replaced, left to right.
// An empty needle or text leaves the text unchanged.
void String_Replace(char** out, const char* text, const char* needle, const char* replacement, bool all);

// --- handlers, in registration order ---
void F_Real(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_String(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_Int64(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_Ptr(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringFormat(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_Chr(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_AnsiChar(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_Ord(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringLength(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringPos(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringCopy(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringCharAt(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringOrdAt(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringByteLength(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringByteAt(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringSetByteAt(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringDelete(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringInsert(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringLower(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringUpper(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringRepeat(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringLetters(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringDigits(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringLettersDigits(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringReplace(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringReplaceAll(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_StringCount(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Limits of results whose size scripts choose.
constexpr int64_t kStringMaxBytes = 0x7FFFFFFE;  // longest text a string value can hold
constexpr int32_t kStringFormatFieldLimit = 4096;  // |field width| and decimals of string_format
