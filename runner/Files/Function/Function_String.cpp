#include "Files/Function/Function_String.h"

#include <locale.h>
#include <wctype.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Utf8.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int64_t kAllCodePoints = INT64_MAX;

// The text of argument n; null when missing (another kind, or no record).
const char* TextArg(const ScriptValue* args, int32_t n) { return Arg_GetString(args, n); }
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Moves past up to n code points, never past the terminator.
const char* SkipCodePoints(const char* p, int64_t n) {
    while (n > 0 && *p != 0) {
        Utf8_Decode(&p);
        --n;
    }
    return p;
}

// Code points from `from` up to `to` (a code-point position at or after it).
int64_t CodePointsBetween(const char* from, const char* to) {
    int64_t count = 0;
    while (from < to && *from != 0) {
        Utf8_Decode(&from);
        ++count;
    }
    return count;
}

// Re-encodes up to `count` code points from p into out (when non-null) and
// returns the bytes written (or that would be written). A sequence cut short
// by the terminator can grow when re-encoded, so sizes are always measured.
size_t Reencode(char* out, const char* p, int64_t count) {
    size_t bytes = 0;
    while (count > 0 && *p != 0) {
        const uint16_t c = Utf8_Decode(&p);
        if (out != nullptr) Utf8_Encode(&out, c);
        bytes += static_cast<size_t>(Utf8_EncodedLength(c));
        --count;
    }
    return bytes;
}

// A scratch block of size + 1 bytes (the last one the terminator); null when
// the text would be longer than a string value can hold.
char* ScratchText(size_t size) {
    if (size > static_cast<size_t>(kStringMaxBytes)) return nullptr;
    return static_cast<char*>(MEM_ALLOC(size + 1));
}

// Makes the result a new string of these bytes.
void SetResultBytes(ScriptValue* result, const char* bytes, size_t n) {
    char* scratch = ScratchText(n);
    if (scratch == nullptr) {
        ScriptValue_SetString(result, "");
        return;
    }
    std::memcpy(scratch, bytes, n);
    ScriptValue_SetString(result, scratch);
    MemoryManager_Free(scratch);
}

// Hands a scratch text to the result, which takes it over (null gives the empty text).
void SetResultScratch(ScriptValue* result, char* scratch) { ScriptValue_AdoptText(result, scratch); }

// A growable text that never grows past what a string value can hold: an
// append that would make it longer marks it too long and is dropped.
struct BoundedText {
    char* data = nullptr;  // memory-manager block, NUL-terminated once anything is appended
    size_t length = 0;
    size_t capacity = 0;
    bool tooLong = false;

    void Append(const char* bytes, size_t n) {
        if (tooLong || n > static_cast<size_t>(kStringMaxBytes) - length) {
            tooLong = true;
            return;
        }
        if (length + n + 1 > capacity) {
            size_t grown = capacity * 2 > length + n + 1 ? capacity * 2 : length + n + 1;
            if (grown < 64) grown = 64;
            if (grown > static_cast<size_t>(kStringMaxBytes) + 1) grown = static_cast<size_t>(kStringMaxBytes) + 1;
            auto* block = static_cast<char*>(MemoryManager_Alloc(grown, __FILE__, __LINE__, false));
            if (length > 0) std::memcpy(block, data, length);
            MemoryManager_Free(data);
            data = block;
            capacity = grown;
        }
        std::memcpy(data + length, bytes, n);
        length += n;
        data[length] = 0;
    }
    // Hands the text over (the empty text when too long or empty).
    char* Take() {
        char* text = data;
        if (tooLong || text == nullptr) {
            MemoryManager_Free(text);
            text = VM_DuplicateText("");
        }
        *this = BoundedText{};
        return text;
    }
};

// --- case mapping ---

// The locale name the environment gives for character classes (LC_ALL, then
// LC_CTYPE, then LANG), "" when none is set.
const char* UserCtypeName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != 0) return value;
    }
    return "";
}

// The user's character-class locale, made once per locale name. No name, the
// plain C locale or a locale that is not installed fall back to C.UTF-8, so
// case mapping covers more than ASCII. Null only when no locale can be made.
// The program's own locale is never switched.
locale_t CaseLocale() {
    static std::string s_name;
    static locale_t s_locale = nullptr;
    static bool s_made = false;
    const char* name = UserCtypeName();
    if (s_made && s_name == name) return s_locale;
    if (s_locale != nullptr) freelocale(s_locale);
    s_locale = nullptr;
    const bool plain = *name == 0 || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
    if (!plain) s_locale = newlocale(LC_CTYPE_MASK, name, nullptr);
    if (s_locale == nullptr) s_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (s_locale == nullptr) s_locale = newlocale(LC_CTYPE_MASK, "C", nullptr);
    s_name = name;
    s_made = true;
    return s_locale;
}

uint32_t MapCase(uint32_t c, bool upper, locale_t locale) {
    if (locale == nullptr) {  // ASCII only
        if (upper) return (c >= 'a' && c <= 'z') ? c - 32 : c;
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    }
    const auto w = static_cast<wint_t>(c);
    if (upper) return iswlower_l(w, locale) ? static_cast<uint32_t>(towupper_l(w, locale)) : c;
    return iswupper_l(w, locale) ? static_cast<uint32_t>(towlower_l(w, locale)) : c;
}

void ChangeCase(ScriptValue* result, const char* text, bool upper) {
    text = OrEmpty(text);
    locale_t locale = CaseLocale();
    size_t size = 0;
    for (const char* p = text; *p != 0;) size += static_cast<size_t>(Utf8_EncodedLength(MapCase(Utf8_Decode(&p), upper, locale)));
    char* scratch = ScratchText(size);
    if (scratch != nullptr) {
        char* w = scratch;
        for (const char* p = text; *p != 0;) Utf8_Encode(&w, MapCase(Utf8_Decode(&p), upper, locale));
    }
    SetResultScratch(result, scratch);
}

// Keeps the code points that pass the test, each as its one ASCII byte.
template <typename Keep>
void FilterText(ScriptValue* result, const char* text, Keep keep) {
    text = OrEmpty(text);
    char* scratch = ScratchText(std::strlen(text));
    char* w = scratch;
    for (const char* p = text; *p != 0;) {
        const uint16_t c = Utf8_Decode(&p);
        if (keep(c)) *w++ = static_cast<char>(c);
    }
    SetResultScratch(result, scratch);
}

bool IsAsciiLetter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// The text of a code point as a one-character string (code point 0: empty).
void SetResultCodePoint(ScriptValue* result, uint32_t c) {
    char bytes[4] = {};
    char* w = bytes;
    Utf8_Encode(&w, c);
    ScriptValue_SetString(result, bytes);
}

}  // namespace

// --- plain functions ---

char* Math_ValueToText(const ScriptValue* value) {
    TextBuffer buffer;
    ScriptValue_AppendText(&buffer, value);
    return buffer.base != nullptr ? buffer.base : VM_DuplicateText("");
}

int32_t String_FindIndex(const char* needle, const char* text) {
    if (needle == nullptr || text == nullptr || *needle == 0 || *text == 0) return -1;
    const char* match = Utf8_FindSubstring(text, needle);
    if (match == nullptr) return -1;
    return static_cast<int32_t>(CodePointsBetween(text, match));
}

void String_DeleteInPlace(char** text, int32_t position, int32_t count) {
    const char* source = OrEmpty(*text);
    const int64_t length = Utf8_Length(source);
    const int64_t p = static_cast<int64_t>(position) - 1;
    if (p < 0 || p >= length || count <= 0) return;
    const int64_t n = count < length - p ? count : length - p;
    const char* cut = SkipCodePoints(source, p);
    const char* after = SkipCodePoints(cut, n);
    // The code points after the cut are re-encoded, which can grow a sequence
    // cut short at the end: build into a block of the measured size.
    const size_t prefix = static_cast<size_t>(cut - source);
    char* rebuilt = static_cast<char*>(MEM_ALLOC(prefix + Reencode(nullptr, after, kAllCodePoints) + 1));
    std::memcpy(rebuilt, source, prefix);
    Reencode(rebuilt + prefix, after, kAllCodePoints);
    MemoryManager_Free(*text);
    *text = rebuilt;
}

void String_CopyPart(char** out, const char* text, int32_t start, int32_t count) {
    text = OrEmpty(text);
    const char* from = SkipCodePoints(text, start > 0 ? start : 0);
    const int64_t n = count > 0 ? count : 0;
    char* part = static_cast<char*>(MEM_ALLOC(Reencode(nullptr, from, n) + 1));
    Reencode(part, from, n);
    MemoryManager_Free(*out);
    *out = part;
}

void String_Append(char** out, const char* text) {
    char* joined = VM_ConcatText(OrEmpty(*out), OrEmpty(text));
    MemoryManager_Free(*out);
    *out = joined;
}

void String_Replace(char** out, const char* text, const char* needle, const char* replacement, bool all) {
    MemoryManager_Free(*out);
    *out = nullptr;
    text = OrEmpty(text);
    needle = OrEmpty(needle);
    replacement = OrEmpty(replacement);
    const char* match = *needle != 0 ? Utf8_FindSubstring(text, needle) : nullptr;
    if (match == nullptr) {
        *out = VM_DuplicateText(text);
        return;
    }
    const int32_t needleLength = Utf8_Length(needle);
    const size_t replacementBytes = std::strlen(replacement);

    // The text before the first match and everything after it are re-encoded
    // copies; the re-encoded rest is then searched and cut in place, which
    // gives the same text as copying the rest again after every match.
    char* part = nullptr;
    String_CopyPart(&part, text, 0, static_cast<int32_t>(CodePointsBetween(text, match)));
    BoundedText built;
    built.Append(part, std::strlen(part));
    built.Append(replacement, replacementBytes);
    String_CopyPart(&part, match, needleLength, INT32_MAX);
    const char* cursor = part;
    while (all && *cursor != 0 && !built.tooLong) {
        const char* next = Utf8_FindSubstring(cursor, needle);
        if (next == nullptr) break;
        built.Append(cursor, static_cast<size_t>(next - cursor));
        built.Append(replacement, replacementBytes);
        cursor = SkipCodePoints(next, needleLength);
    }
    built.Append(cursor, std::strlen(cursor));
    MemoryManager_Free(part);
    *out = built.Take();  // longer than a string can hold: the empty text
}

// --- handlers ---

void F_Real(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    ScriptValue_SetReal(result, ScriptValue_ToReal(&args[0]));
}

void F_String(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    SetResultScratch(result, Math_ValueToText(&args[0]));
}

void F_Int64(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    const int64_t value = ScriptValue_ToInt64(&args[0]);
    ScriptValue_Free(result);
    *result = ScriptValue_Int64(value);
}

void F_Ptr(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    const intptr_t value = ScriptValue_ToPointer(&args[0]);
    ScriptValue_Free(result);
    *result = ScriptValue_Ptr(reinterpret_cast<void*>(value));
}

void F_StringFormat(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 3) return;
    if (args[0].Kind() == VALUE_STRING) {
        ScriptValue_SetStringRecord(result, args[0].str);
        return;
    }
    const double value = Arg_GetReal(args, 0);
    const int32_t total = Arg_GetInt32(args, 1);
    const int32_t decimals = Arg_GetInt32(args, 2);
    // Field width total + decimals (a negative width pads on the right, as the
    // printf field does) with `decimals` digits after the point. Both are kept
    // within limits and the text is measured before it is printed.
    int64_t width = static_cast<int64_t>(total) + decimals;
    if (width > kStringFormatFieldLimit) width = kStringFormatFieldLimit;
    if (width < -kStringFormatFieldLimit) width = -kStringFormatFieldLimit;
    int32_t precision = decimals < 0 ? 0 : decimals;
    if (precision > kStringFormatFieldLimit) precision = kStringFormatFieldLimit;
    const int w = static_cast<int>(width);
    const int bytes = std::snprintf(nullptr, 0, "%*.*f", w, precision, value);
    char* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(bytes > 0 ? bytes : 0) + 1));
    std::snprintf(text, static_cast<size_t>(bytes > 0 ? bytes : 0) + 1, "%*.*f", w, precision, value);
    SetResultScratch(result, text);
}

void F_Chr(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    const int32_t code = Arg_GetInt32(args, 0);
    unsigned char bytes[4] = {};
    if (code > 2047) {
        bytes[0] = static_cast<unsigned char>(0xE0 | ((code >> 12) & 0x0F));
        bytes[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else if (code > 127) {
        bytes[0] = static_cast<unsigned char>(0xC0 | ((code >> 6) & 0x1F));
        bytes[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else {
        bytes[0] = static_cast<unsigned char>(code & 0x7F);  // negative codes too; 0 gives ""
    }
    ScriptValue_SetString(result, reinterpret_cast<const char*>(bytes));
}

void F_AnsiChar(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    const char bytes[2] = {static_cast<char>(Arg_GetInt32(args, 0) & 0xFF), 0};
    ScriptValue_SetString(result, bytes);
}

void F_Ord(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    const char* text = OrEmpty(TextArg(args, 0));
    ScriptValue_SetReal(result, Utf8_Decode(&text));
}

void F_StringLength(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    ScriptValue_SetReal(result, Utf8_Length(TextArg(args, 0)));
}

void F_StringPos(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 2) return;
    const char* needle = TextArg(args, 0);
    const char* text = TextArg(args, 1);
    ScriptValue_SetReal(result, String_FindIndex(needle, text) + 1);
}

void F_StringCopy(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 3) return;
    const char* text = OrEmpty(TextArg(args, 0));
    int32_t position = Arg_GetInt32(args, 1);
    int32_t count = Arg_GetInt32(args, 2);
    if (position < 1) position = 1;
    if (count < 0) count = 0;
    const char* start = SkipCodePoints(text, static_cast<int64_t>(position) - 1);
    const char* end = SkipCodePoints(start, count);
    SetResultBytes(result, start, static_cast<size_t>(end - start));
}

void F_StringCharAt(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 2) return;
    const char* text = OrEmpty(TextArg(args, 0));
    const int32_t position = Arg_GetInt32(args, 1);
    const char* at = SkipCodePoints(text, position > 0 ? static_cast<int64_t>(position) - 1 : 0);
    SetResultCodePoint(result, *at != 0 ? Utf8_Decode(&at) : 0);
}

void F_StringOrdAt(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 2) return;
    const char* text = OrEmpty(TextArg(args, 0));
    const int32_t position = Arg_GetInt32(args, 1);
    const char* at = SkipCodePoints(text, position > 0 ? static_cast<int64_t>(position) - 1 : 0);
    ScriptValue_SetReal(result, *at != 0 ? Utf8_Decode(&at) : -1);
}

void F_StringByteLength(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    ScriptValue_SetReal(result, static_cast<double>(std::strlen(OrEmpty(TextArg(args, 0)))));
}

void F_StringByteAt(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 2) return;
    const char* text = OrEmpty(TextArg(args, 0));
    int64_t position = Arg_GetInt32(args, 1);
    const auto length = static_cast<int64_t>(std::strlen(text));
    if (length == 0) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    if (position < 1) position = 1;
    if (position > length) position = length;
    ScriptValue_SetReal(result, static_cast<int8_t>(text[position - 1]));
}

void F_StringSetByteAt(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 3) return;
    char* copy = VM_DuplicateText(OrEmpty(TextArg(args, 0)));
    const int64_t position = Arg_GetInt32(args, 1);
    const int32_t byte = Arg_GetInt32(args, 2);
    if (position < 1 || position > static_cast<int64_t>(std::strlen(copy)))
        Error_Report("string_set_byte_at : index beyond end of string", false);
    else
        copy[position - 1] = static_cast<char>(byte & 0xFF);
    SetResultScratch(result, copy);
}

void F_StringDelete(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 3) return;
    char* scratch = VM_DuplicateText(OrEmpty(TextArg(args, 0)));
    String_DeleteInPlace(&scratch, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
    SetResultScratch(result, scratch);
}

void F_StringInsert(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 3) return;
    const char* piece = OrEmpty(TextArg(args, 0));
    const char* text = OrEmpty(TextArg(args, 1));
    int64_t p = static_cast<int64_t>(Arg_GetInt32(args, 2)) - 1;
    const int64_t length = Utf8_Length(text);
    if (p < 0) p = 0;
    if (p > length) p = length;
    const char* split = SkipCodePoints(text, p);
    const size_t head = Reencode(nullptr, text, p);
    const size_t pieceBytes = std::strlen(piece);
    char* scratch = ScratchText(head + pieceBytes + Reencode(nullptr, split, kAllCodePoints));
    if (scratch != nullptr) {
        Reencode(scratch, text, p);
        std::memcpy(scratch + head, piece, pieceBytes);
        Reencode(scratch + head + pieceBytes, split, kAllCodePoints);
    }
    SetResultScratch(result, scratch);
}

void F_StringLower(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    ChangeCase(result, TextArg(args, 0), false);
}

void F_StringUpper(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    ChangeCase(result, TextArg(args, 0), true);
}

void F_StringRepeat(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 2) return;
    const char* text = OrEmpty(TextArg(args, 0));
    const int32_t count = Arg_GetInt32(args, 1);
    const size_t length = std::strlen(text);
    // Lengths and counts both fit 31 bits, so the product cannot wrap; a total
    // longer than a string can hold gives the empty text.
    const size_t total = count > 0 ? length * static_cast<size_t>(count) : 0;
    char* scratch = ScratchText(total);
    if (scratch != nullptr && total > 0) {
        std::memcpy(scratch, text, length);
        for (size_t done = length; done < total;) {  // double the filled part
            const size_t n = done < total - done ? done : total - done;
            std::memcpy(scratch + done, scratch, n);
            done += n;
        }
    }
    SetResultScratch(result, scratch);
}

void F_StringLetters(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    FilterText(result, TextArg(args, 0), IsAsciiLetter);
}

void F_StringDigits(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    FilterText(result, TextArg(args, 0), IsAsciiDigit);
}

void F_StringLettersDigits(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    FilterText(result, TextArg(args, 0), [](uint32_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c); });
}

namespace {

void ReplaceHandler(ScriptValue* result, ScriptValue* args, bool all) {
    const char* text = TextArg(args, 0);
    const char* needle = TextArg(args, 1);
    const char* replacement = TextArg(args, 2);
    char* out = nullptr;
    String_Replace(&out, text, needle, replacement, all);
    SetResultScratch(result, out);
}

}  // namespace

void F_StringReplace(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 3) return;
    ReplaceHandler(result, args, false);
}

void F_StringReplaceAll(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 3) return;
    ReplaceHandler(result, args, true);
}

void F_StringCount(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 2) return;
    const char* needle = TextArg(args, 0);
    const char* text = TextArg(args, 1);
    int32_t count = 0;
    if (needle != nullptr && text != nullptr) {
        // The search goes on one byte after each match, so overlapping
        // occurrences count and an empty needle counts once per byte.
        const char* end = text + std::strlen(text);
        for (const char* start = text; start < end; ++count) {
            const char* match = Utf8_FindSubstring(start, needle);
            if (match == nullptr) break;
            start = match + 1;
        }
    }
    ScriptValue_SetReal(result, count);
}

// --- registration ---

void Function_String_Register() {
    Code_Function_Add("real", F_Real, 1, false);
    Code_Function_Add("string", F_String, 1, false);
    Code_Function_Add("int64", F_Int64, 1, false);
    Code_Function_Add("ptr", F_Ptr, 1, false);
    Code_Function_Add("string_format", F_StringFormat, 3, false);
    Code_Function_Add("chr", F_Chr, 1, false);
    Code_Function_Add("ansi_char", F_AnsiChar, 1, false);
    Code_Function_Add("ord", F_Ord, 1, false);
    Code_Function_Add("string_length", F_StringLength, 1, false);
    Code_Function_Add("string_pos", F_StringPos, 2, false);
    Code_Function_Add("string_copy", F_StringCopy, 3, false);
    Code_Function_Add("string_char_at", F_StringCharAt, 2, false);
    Code_Function_Add("string_ord_at", F_StringOrdAt, 2, false);
    Code_Function_Add("string_byte_length", F_StringByteLength, 1, false);
    Code_Function_Add("string_byte_at", F_StringByteAt, 2, false);
    Code_Function_Add("string_set_byte_at", F_StringSetByteAt, 3, false);
    Code_Function_Add("string_delete", F_StringDelete, 3, false);
    Code_Function_Add("string_insert", F_StringInsert, 3, false);
    Code_Function_Add("string_lower", F_StringLower, 1, false);
    Code_Function_Add("string_upper", F_StringUpper, 1, false);
    Code_Function_Add("string_repeat", F_StringRepeat, 2, false);
    Code_Function_Add("string_letters", F_StringLetters, 1, false);
    Code_Function_Add("string_digits", F_StringDigits, 1, false);
    Code_Function_Add("string_lettersdigits", F_StringLettersDigits, 1, false);
    Code_Function_Add("string_replace", F_StringReplace, 3, false);
    Code_Function_Add("string_replace_all", F_StringReplaceAll, 3, false);
    Code_Function_Add("string_count", F_StringCount, 2, false);
}
