/*
 * Turns script values into text, doubles, 64-bit integers and pointers. Text is written into a
 * growing TextBuffer: ScriptValue_AppendText picks the form by kind and, for arrays, goes through
 * AppendArray, which calls it back for each element. File-level stamp counters, shared by those
 * two, keep an array that contains itself from recursing without end. The number conversions also
 * switch on kind, read strings by their leading number, and raise a runtime error for kinds they
 * do not handle.
 */
#include "Files/Code/Code_Conversion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_NumberReader.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_TextBuilder.h"
#include "Files/Code/Code_Arguments.h"
#include "Platform/MemoryManager.h"

namespace {

// The counter rises with each ScriptValue_AppendText call, and the start stamp is its value at the
// outermost one. An array whose visitStamp is below the start stamp has not been printed in this
// conversion. If a conversion starts at 8, an array stamped 5 is printed, while one stamped 9 was
// already met.
int32_t s_stampCounter = 0;
int32_t s_stampDepth = 0;
int32_t s_startStamp = 0;
ObjectTextHook s_objectHook = nullptr;


bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* SkipSpace(const char* p) {
    while (IsSpace(*p)) ++p;
    return p;
}

// Reads [space][sign]digits[.digits][e[sign]digits]; 0 when no number begins
// the text. Beyond the range of a double the number is +-infinity (or +-0).
double ReadDecimalPrefix(const char* text) {
    const char* p = SkipSpace(text);
    double result = 0.0;
    Number_ReadDecimal(p, p + std::strlen(p), NumberOutOfRange::Nearest, &result);
    return result;
}

// Reads [space][sign][0x when hex]digits, saturating at the 64-bit range; 0 when no digits begin the text.
int64_t ReadIntegerPrefix(const char* text, int base) {
    // In base 16 "-0x1F" gives -31; in base 10 "0x1F" gives 0, because reading stops at the "x".
    const char* p = SkipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* end = p + std::strlen(p);
    uint64_t magnitude = 0;
    bool overflow = false;
    // "0x" counts only when a hexadecimal digit follows; else the "0" is the number.
    const bool prefixed = base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
                          Number_ReadDigits(p + 2, end, base, &magnitude, &overflow) != nullptr;
    if (!prefixed) Number_ReadDigits(p, end, base, &magnitude, &overflow);
    if (negative) {
        // The negative range reaches one further than the positive: magnitude 2^63 is INT64_MIN
        // itself. Negating while still unsigned avoids signed overflow.
        if (overflow || magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return INT64_MIN;
        return static_cast<int64_t>(0 - magnitude);
    }
    if (overflow || magnitude > static_cast<uint64_t>(INT64_MAX)) return INT64_MAX;
    return static_cast<int64_t>(magnitude);
}

void ReportIncorrectType() { VM_RuntimeError("%s argument incorrect type", Arg_CurrentBuiltinName()); }

// Whole numbers print without decimals and others with exactly two: 3.0 gives "3", 2.5 gives
// "2.50" and 0.001 gives "0.00".
void AppendReal(TextBuffer* buffer, double d) {
    if (std::isnan(d)) {
        TextBuffer_Append(buffer, "NaN");
        return;
    }
    // The range test must come before the cast, since converting a double outside the int64 range
    // is undefined. The upper bound is exclusive because 2^63 itself does not fit.
    if (d >= -kTwoPow63 && d < kTwoPow63) {
        auto whole = static_cast<int64_t>(d);
        if (static_cast<double>(whole) == d) {
            char text[32];
            *std::to_chars(text, text + sizeof text - 1, whole).ptr = '\0';  // as "%lld" writes it
            TextBuffer_Append(buffer, text);
            return;
        }
    }
    // The largest double has 309 digits before the point, so "%.2f" fits with room to spare.
    char text[512];
    std::snprintf(text, sizeof text, "%.2f", d);
    TextBuffer_Append(buffer, text);
}

// One row holding 1 and 2 gives "{ { 1,2 },  }": every row, the last included, is followed by a
// comma and a space. A null or already visited array gives "{  }".
void AppendArray(TextBuffer* buffer, ScriptArray* record) {
    TextBuffer_Append(buffer, "{ ");
    if (record != nullptr && record->visitStamp < s_startStamp) {
        // Stamped before the elements are walked, so a nested reference to this array finds it
        // visited. The stamp is not undone afterwards, so an array met twice side by side also
        // prints empty the second time.
        record->visitStamp = s_stampCounter;
        for (int32_t r = 0; r < record->rowCount; ++r) {
            const ScriptArrayRow& row = record->rows[r];
            TextBuffer_Append(buffer, "{ ");
            for (int32_t c = 0; c < row.length; ++c) {
                if (c > 0) TextBuffer_Append(buffer, ",");
                ScriptValue_AppendText(buffer, &row.items[c]);
            }
            TextBuffer_Append(buffer, " }, ");
        }
    }
    TextBuffer_Append(buffer, " }");
}

}  // namespace

// Keeps end on the terminating zero, so the next append overwrites it. The text must not lie
// inside the buffer, as growing may move the block.
void TextBuffer_Append(TextBuffer* buffer, const char* text) {
    size_t used = buffer->base ? static_cast<size_t>(buffer->end - buffer->base) : 0;
    size_t n = std::strlen(text);
    if (static_cast<size_t>(buffer->capacity) < used + n + 1) {
        // Doubles, or takes the needed size if that is larger. With capacity 256, 250 used and 10
        // to add, 261 bytes are needed and it grows to 512; an empty buffer starts at the text's
        // length plus 2.
        size_t grown = static_cast<size_t>(buffer->capacity) * 2;
        if (used + n + 2 > grown) grown = used + n + 2;
        MemoryManager_ReallocHolder(&buffer->base, grown, __FILE__, __LINE__);
        buffer->capacity = static_cast<int32_t>(grown);
        buffer->end = buffer->base + used;
    }
    std::memcpy(buffer->end, text, n + 1);
    buffer->end += n;
}

void TextBuffer_Free(TextBuffer* buffer) {
    MemoryManager_Free(buffer->base);
    *buffer = TextBuffer{};
}

void ScriptValue_AppendText(TextBuffer* buffer, const ScriptValue* value) {
    ++s_stampCounter;
    if (s_stampDepth == 0) s_startStamp = s_stampCounter;
    ++s_stampDepth;
    char text[256];
    switch (value->Kind()) {
        case VALUE_REAL:
            AppendReal(buffer, value->real);
            break;
        case VALUE_STRING:
            if (const char* s = ScriptValue_GetText(value)) TextBuffer_Append(buffer, s);
            break;
        case VALUE_ARRAY:
            AppendArray(buffer, value->arr);
            break;
        case VALUE_PTR:
            // Pointers print in full, upper-case, zero-padded.
            std::snprintf(text, sizeof text, "%0*llX", static_cast<int>(sizeof(void*) * 2),
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value->ptr)));
            TextBuffer_Append(buffer, text);
            break;
        case VALUE_UNDEFINED:
            TextBuffer_Append(buffer, "undefined");
            break;
        case VALUE_OBJECT:
            if (value->obj == nullptr)
                TextBuffer_Append(buffer, "null");
            else if (s_objectHook != nullptr)
                s_objectHook(buffer, value->obj);
            break;
        case VALUE_INT32:
            std::snprintf(text, sizeof text, "%d", value->v32);
            TextBuffer_Append(buffer, text);
            break;
        case VALUE_INT64:
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value->v64));
            TextBuffer_Append(buffer, text);
            break;
        case VALUE_BOOL:
            TextBuffer_Append(buffer, value->real == 0.0 ? "0" : "1");
            break;
        default:
            break;
    }
    // Every case must reach this line. An early return would leave the depth above zero, the start
    // stamp would stop advancing, and arrays printed once would come out empty in later
    // conversions.
    --s_stampDepth;
}

int32_t Text_StartStamp() { return s_startStamp; }
int32_t Text_StampCounter() { return s_stampCounter; }
void Text_SetObjectHook(ObjectTextHook hook) { s_objectHook = hook; }

TextBuilder* TextBuilder::AppendValue(const ScriptValue* value) {
    TextBuffer scratch;
    scratch.base = static_cast<char*>(MemoryManager_Alloc(256, __FILE__, __LINE__, false));
    // Some values append nothing, such as a string without text, so the scratch must already be a
    // valid empty string.
    scratch.base[0] = '\0';
    scratch.end = scratch.base;
    scratch.capacity = 256;
    ScriptValue_AppendText(&scratch, value);
    Append(scratch.base);
    TextBuffer_Free(&scratch);
    return this;
}

// A string without a leading number gives 0 with no error, but undefined, bool, array and object
// values report an incorrect type.
double ScriptValue_ToReal(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
            return value->real;
        case VALUE_STRING: {
            const char* text = ScriptValue_GetText(value);
            return text ? ReadDecimalPrefix(text) : 0.0;
        }
        case VALUE_PTR:
            return static_cast<double>(reinterpret_cast<intptr_t>(value->ptr));
        case VALUE_INT32:
            return value->v32;
        case VALUE_INT64: {
            auto d = static_cast<double>(value->v64);
            // A double holds integers exactly only up to 2^53, so 2^53 + 1 comes back as 2^53 and
            // is reported. The first test guards the cast: values near INT64_MAX round up to 2^63,
            // which cannot be cast back.
            if (d >= kTwoPow63 || static_cast<int64_t>(d) != value->v64)
                VM_RuntimeError("%s conversion results in loss of data", Arg_CurrentBuiltinName());
            return d;
        }
        default:
            ReportIncorrectType();
            return 0.0;
    }
}

int64_t ScriptValue_ToInt64(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
            return Number_TruncateToInt64(value->real);
        case VALUE_STRING: {
            const char* text = ScriptValue_GetText(value);
            // Only the leading digits count: "3.7" gives 3 and "1e3" gives 1, where
            // ScriptValue_ToReal gives 1000.
            return text ? ReadIntegerPrefix(text, 10) : 0;
        }
        case VALUE_PTR:
            return static_cast<int64_t>(reinterpret_cast<intptr_t>(value->ptr));
        case VALUE_INT32:
            return value->v32;
        case VALUE_INT64:
            return value->v64;
        default:
            ReportIncorrectType();
            return 0;
    }
}

intptr_t ScriptValue_ToPointer(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
            return static_cast<intptr_t>(Number_TruncateToInt64(value->real));
        case VALUE_STRING: {
            const char* text = ScriptValue_GetText(value);
            // Strings are read as hexadecimal with or without "0x", the notation
            // ScriptValue_AppendText writes for pointers, so "10" gives 16.
            return text ? static_cast<intptr_t>(ReadIntegerPrefix(text, 16)) : 0;
        }
        case VALUE_PTR:
            return reinterpret_cast<intptr_t>(value->ptr);
        case VALUE_INT32:
            return value->v32;
        case VALUE_INT64:
            return static_cast<intptr_t>(value->v64);
        default:
            ReportIncorrectType();
            return 0;
    }
}
