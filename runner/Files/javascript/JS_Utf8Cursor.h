#pragma once
// A forward reader of UTF-8 text, one code point at a time.

#include <cstdint>

struct JSUtf8Cursor {
    const char* start;     // the text, or null
    const char* position;  // next byte to decode
    int32_t length;        // bytes before the terminating NUL

    void Init(const char* text);
    // Decodes the code point at the position and steps past it. The NUL at
    // the end decodes as 0 and is stepped over once; after that every call
    // gives 0 without moving. Follower bytes are not checked, but a sequence
    // cut short by the end of the text, a stray follower byte or a lead byte
    // above 0xF7 decodes as U+FFFD: nothing past the text is ever read.
    int32_t Next();
    // True when every byte of the text has been decoded.
    bool AtEnd() const { return start == nullptr || position >= start + length; }
};
