#pragma once
// The UTF-16 view of script strings (String methods count and index in
// UTF-16 code units), conversions between the two forms, the code-unit read
// at an index, a byte-position match and the fixed text buffer of replace.

#include <cstdint>

#include "Files/Code/Code_Value.h"

// The code units of a UTF-8 text; held by a String object as an owned pointer.
class C_UTF16String : public COwnedObject {
public:
    explicit C_UTF16String(const char* utf8);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    // First position from start at which other's units stand wholly inside
    // this string; an empty other gives min(start, count); -1 when none.
    int32_t IndexOf(const C_UTF16String& other, int32_t start) const;

    uint16_t* m_pUnits;  // memory-manager block, or null when empty
    int32_t m_Count;
};

// Writes the UTF-8 form of a code point (1 to 4 bytes, no NUL) and returns
// its byte count; nothing (0) for values of 0x200000 and above.
int32_t JS_PutUtf8(char* out, uint32_t c);

// The units [start, start + count) as a new UTF-8 string value in *result
// (surrogate pairs joined; a high surrogate followed by another unit is
// dropped; a trailing high or a lone low surrogate is written as itself).
void JS_Utf16ToString(const C_UTF16String* text, ScriptValue* result, int32_t start, int32_t count);
// The code unit at the index of a string value's text; 0 at or past the end.
int32_t JS_CharCodeAt(const ScriptValue* text, int32_t index);

// A match of pattern at a byte position of text: the end position of the match.
struct JSMatch {
    int32_t end;
    int32_t reserved;
};
// A new record (freed by the caller with delete), or null when the pattern does not stand there.
JSMatch* JS_StringMatchAt(const char* text, int32_t position, const char* pattern);

// A 32,768-byte text block; appends that would pass its end are cut there
// and mark the buffer as overflowed, so nothing is written outside it.
struct JSTextBuffer {
    static constexpr int32_t kCapacity = 32768;
    char* text = nullptr;
    int32_t length = 0;
    bool overflowed = false;

    void Init();
    void Free();
    // Copies text and its NUL; returns the bytes copied, NUL included.
    int32_t Append(const char* source);
    void AppendChar(char c);
};
