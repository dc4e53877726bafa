/*
 * Skips leading white space, then lets the first remaining character choose one reader:
 * hexadecimal, "Infinity" or decimal. Each reader leaves in after the place where it stopped, or
 * null when it read nothing. One shared check at the end then accepts only white space from there
 * on.
 */
#include "Files/javascript/JS_StringToNumber.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "Files/Code/Code_NumberReader.h"
#include "Files/javascript/JS_CharacterTables.h"
#include "Files/javascript/JS_Utf8Cursor.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool StartsWith(const char* text, const char* end, const char* word) {
    size_t length = std::strlen(word);
    return static_cast<size_t>(end - text) >= length && std::memcmp(text, word, length) == 0;
}

// Hexadecimal digits after "0x", accumulated in 32 bits and read as signed:
// null when there are none.
const char* ParseHex(const char* text, const char* end, double* value) {
    uint64_t accumulated = 0;
    bool overflowed = false;
    const char* after = Number_ReadDigits(text, end, 16, &accumulated, &overflowed);
    if (after != nullptr) *value = static_cast<int32_t>(static_cast<uint32_t>(accumulated));
    return after;
}

}  // namespace

double JS_StringToNumber(const char* text) {
    JSUtf8Cursor cursor;
    cursor.Init(text);

    const char* start;
    int32_t c;
    do {
        // Running out of text here means it was empty or blank, which counts as 0 and not as NaN.
        if (cursor.AtEnd()) return 0.0;
        start = cursor.position;
        c = cursor.Next();
    } while (JS_IsWhiteSpace(c));

    const char* end = cursor.start + cursor.length;
    double value = 0.0;
    const char* after = nullptr;
    // Looking at start[1] stays inside the text, since at worst it is the terminating NUL. A
    // signed "0x" does not come this way, because c is then the sign.
    if (c == '0' && (start[1] == 'x' || start[1] == 'X')) {
        after = ParseHex(start + 2, end, &value);
    } else if (c == 'I') {
        if (StartsWith(start, end, "Infinity")) {
            value = kInfinity;
            after = start + 8;
        }
    } else if ((c == '-' || c == '+') && StartsWith(start + 1, end, "Infinity")) {
        value = c == '-' ? -kInfinity : kInfinity;
        after = start + 9;
    } else if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
        after = Number_ReadDecimal(start, end, NumberOutOfRange::Nearest, &value);
    }
    if (after == nullptr) return kNaN;

    cursor.position = after;
    // Trailing text makes the whole string fail: "12px" is NaN, while "12 " is 12.
    while (!cursor.AtEnd()) {
        if (!JS_IsWhiteSpace(cursor.Next())) return kNaN;
    }
    return value;
}
