#include "Files/javascript/JS_StringToNumber.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Files/javascript/JS_CharacterTables.h"
#include "Files/javascript/JS_Utf8Cursor.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(const char* text, const char* end, const char* word) {
    size_t length = std::strlen(word);
    return static_cast<size_t>(end - text) >= length && std::memcmp(text, word, length) == 0;
}

// Hexadecimal digits after "0x": null when there are none.
const char* ParseHex(const char* text, const char* end, double* value) {
    uint32_t accumulated = 0;
    const char* p = text;
    while (p < end && Radix_IsDigit(*p, 16)) {
        accumulated = accumulated * 16 + static_cast<uint32_t>(Radix_DigitValue(*p, 16));
        ++p;
    }
    if (p == text) return nullptr;
    *value = static_cast<int32_t>(accumulated);
    return p;
}

// The longest decimal number at text: null when it holds no digit.
const char* ParseDecimal(const char* text, const char* end, double* value) {
    const char* p = text;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* mantissa = p;

    // Decimal exponent of the first significant digit, for values out of range.
    int64_t magnitude = 0;
    bool significant = false;
    int32_t digits = 0;
    for (; p < end && IsDecimalDigit(*p); ++p, ++digits) {
        if (*p != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && IsDecimalDigit(*p); ++p, ++digits) {
            if (*p != '0') significant = true;
            if (!significant) --magnitude;
        }
    }
    if (digits == 0) return nullptr;

    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool exponentNegative = false;
        if (q < end && (*q == '+' || *q == '-')) exponentNegative = *q++ == '-';
        if (q < end && IsDecimalDigit(*q)) {
            int64_t exponent = 0;
            for (; q < end && IsDecimalDigit(*q); ++q) {
                if (exponent < 1000000000) exponent = exponent * 10 + (*q - '0');
            }
            magnitude += exponentNegative ? -exponent : exponent;
            p = q;
        }
    }

    double number = 0.0;
    auto result = std::from_chars(mantissa, p, number, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        number = magnitude > 0 ? kInfinity : 0.0;
    }
    *value = negative ? -number : number;
    return p;
}

}  // namespace

double JS_StringToNumber(const char* text) {
    JSUtf8Cursor cursor;
    cursor.Init(text);

    const char* start;
    int32_t c;
    do {
        if (cursor.AtEnd()) return 0.0;
        start = cursor.position;
        c = cursor.Next();
    } while (JS_IsWhiteSpace(c));

    const char* end = cursor.start + cursor.length;
    double value = 0.0;
    const char* after = nullptr;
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
        after = ParseDecimal(start, end, &value);
    }
    if (after == nullptr) return kNaN;

    cursor.position = after;
    while (!cursor.AtEnd()) {
        if (!JS_IsWhiteSpace(cursor.Next())) return kNaN;
    }
    return value;
}
