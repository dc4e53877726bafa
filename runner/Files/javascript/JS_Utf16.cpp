/*
 * Converts between UTF-8 script text and UTF-16 code units, and holds two helpers that work on
 * bytes: a match at a position and a fixed-size text buffer. C_UTF16String expands a text once for
 * repeated indexing, and JS_Utf16ToString turns a range of it back. JS_CharCodeAt reads one unit
 * straight from the UTF-8 without building that array.
 */
#include "Files/javascript/JS_Utf16.h"

#include <cstring>
#include <new>

#include "Files/javascript/JS_Utf8Cursor.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr const char* kModuleTag = "files/javascript/Javascript_Function";

bool IsHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

int32_t JS_PutUtf8(char* out, uint32_t c) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    // Surrogate values are encoded here like other code points, which is how a lone one gets
    // written as itself. As an example of the layout, U+20AC becomes E2 82 AC.
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c < 0x200000) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }
    return 0;
}

C_UTF16String::C_UTF16String(const char* utf8) : m_pUnits(nullptr), m_Count(0) {
    JSUtf8Cursor cursor;
    cursor.Init(utf8);
    // The first pass counts units so that the block can be allocated at its exact size, and the
    // second fills it. Empty text allocates nothing and leaves the pointer null with a count of 0.
    int64_t units = 0;
    while (!cursor.AtEnd()) units += cursor.Next() > 0xFFFF ? 2 : 1;
    if (units == 0) return;
    m_pUnits = static_cast<uint16_t*>(MemoryManager_Alloc(sizeof(uint16_t) * static_cast<size_t>(units), kModuleTag,
                                                          __LINE__, true));
    cursor.Init(utf8);
    while (!cursor.AtEnd() && m_Count < units) {
        const uint32_t c = static_cast<uint32_t>(cursor.Next());
        // U+1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00. The low half needs no
        // subtraction, because 0x10000 has none of the lowest ten bits set.
        if (c > 0xFFFF && m_Count + 1 < units) {
            m_pUnits[m_Count++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
            m_pUnits[m_Count++] = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
        } else {
            m_pUnits[m_Count++] = static_cast<uint16_t>(c);
        }
    }
}

C_UTF16String::~C_UTF16String() { MemoryManager_Free(m_pUnits); }

int32_t C_UTF16String::IndexOf(const C_UTF16String& other, int32_t start) const {
    if (start < 0) start = 0;
    if (other.m_Count == 0) return start < m_Count ? start : m_Count;
    if (start >= m_Count) return -1;
    // p is 64 bits wide so that adding the other count cannot overflow.
    for (int64_t p = start; p + other.m_Count <= m_Count; ++p)
        if (std::memcmp(m_pUnits + p, other.m_pUnits, sizeof(uint16_t) * static_cast<size_t>(other.m_Count)) == 0)
            return static_cast<int32_t>(p);
    return -1;
}

void JS_Utf16ToString(const C_UTF16String* text, ScriptValue* result, int32_t start, int32_t count) {
    if (start < 0) start = 0;
    // Comparing count with the units left avoids an overflowing start + count: start 2 with a huge
    // count in 5 units ends at 5. Null text, no count or a start past the end make end equal
    // start, giving an empty string.
    const int32_t end = text != nullptr && count > 0 && start < text->m_Count
                            ? (count > text->m_Count - start ? text->m_Count : start + count)
                            : start;
    const size_t bytes = 4 * static_cast<size_t>(end - start) + 1;
    char* out = static_cast<char*>(MemoryManager_Alloc(bytes, kModuleTag, __LINE__, true));
    int32_t n = 0;
    for (int32_t i = start; i < end; ++i) {
        const uint32_t u = text->m_pUnits[i];
        // Looks ahead only inside the range, so a pair cut by its end has its high half written
        // alone. When the next unit is no partner, i stays put and that unit is handled in the
        // next round.
        if (IsHigh(u) && i + 1 < end) {
            const uint32_t next = text->m_pUnits[i + 1];
            if (IsLow(next)) {
                n += JS_PutUtf8(out + n, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                ++i;
            }
            continue;  // a high surrogate without its partner is dropped
        }
        n += JS_PutUtf8(out + n, u);
    }
    out[n] = '\0';
    ScriptValue_Free(result);
    *result = ScriptValue_Undefined();
    ScriptValue_SetString(result, out);
    MemoryManager_Free(out);
}

int32_t JS_CharCodeAt(const ScriptValue* text, int32_t index) {
    const char* utf8 = ScriptValue_GetText(text);
    if (utf8 == nullptr || index < 0) return 0;
    JSUtf8Cursor cursor;
    cursor.Init(utf8);
    // The unit index of the code point just read. Each call walks from the start, so its cost
    // grows with the index. For U+1F600 followed by "a", indices 0 and 1 give the halves and 2
    // gives "a".
    int64_t at = 0;
    while (!cursor.AtEnd()) {
        const uint32_t c = static_cast<uint32_t>(cursor.Next());
        if (c > 0xFFFF) {
            if (at == index) return static_cast<int32_t>(0xD800 + ((c - 0x10000) >> 10));
            if (at + 1 == index) return static_cast<int32_t>(0xDC00 + (c & 0x3FF));
            at += 2;
        } else {
            if (at == index) return static_cast<int32_t>(c);
            ++at;
        }
    }
    return 0;
}

JSMatch* JS_StringMatchAt(const char* text, int32_t position, const char* pattern) {
    if (text == nullptr || pattern == nullptr || position < 0) return nullptr;
    const size_t length = std::strlen(text), patternLength = std::strlen(pattern);
    // Must precede memcmp, which would otherwise read past the text. An empty pattern matches
    // anywhere up to the length, with end equal to position.
    if (length < static_cast<size_t>(position) + patternLength) return nullptr;
    if (std::memcmp(text + position, pattern, patternLength) != 0) return nullptr;
    // A failed allocation also gives null, so callers cannot tell it from no match.
    return new (std::nothrow) JSMatch{position + static_cast<int32_t>(patternLength), 0};
}

void JSTextBuffer::Init() {
    text = static_cast<char*>(MemoryManager_Alloc(kCapacity, kModuleTag, 118, true));
    length = 0;
    // The mark lasts until the next Init; Free does not clear it.
    overflowed = false;
}

void JSTextBuffer::Free() {
    MemoryManager_Free(text);
    text = nullptr;
    length = 0;
}

int32_t JSTextBuffer::Append(const char* source) {
    if (text == nullptr || source == nullptr) return 0;
    const size_t wanted = std::strlen(source);
    // One byte is kept for the NUL, so length never exceeds kCapacity - 1. At length 32760 there
    // is room for 7: a source of 10 bytes is cut to 7, sets the mark and returns 8.
    const size_t room = static_cast<size_t>(kCapacity - 1 - length);
    const size_t n = wanted < room ? wanted : room;
    if (n < wanted) overflowed = true;
    std::memcpy(text + length, source, n);
    length += static_cast<int32_t>(n);
    text[length] = '\0';
    return static_cast<int32_t>(n) + 1;
}

void JSTextBuffer::AppendChar(char c) {
    const char one[2] = {c, '\0'};
    Append(one);
}
