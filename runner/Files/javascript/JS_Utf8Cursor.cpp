/*
 * Decodes NUL-terminated UTF-8 one code point per call: Init measures the text once, and Next
 * reads the lead byte for the sequence length, then folds in the followers.
 */
#include "Files/javascript/JS_Utf8Cursor.h"

#include <cstring>

namespace {
constexpr int32_t kReplacementCharacter = 0xFFFD;
}

void JSUtf8Cursor::Init(const char* text) {
    start = text;
    position = text;
    length = 0;
    if (text != nullptr) {
        size_t bytes = std::strlen(text);
        length = bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
    }
}

int32_t JSUtf8Cursor::Next() {
    if (start == nullptr) return 0;
    const char* end = start + length;
    if (position >= end) {
        if (position == end) ++position;  // step over the NUL, once
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(position);
    unsigned char lead = bytes[0];
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    int32_t followers;
    int32_t codePoint;
    if ((lead & 0xE0) == 0xC0) {
        followers = 1;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        followers = 2;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        followers = 3;
        codePoint = lead & 0x07;
    } else {
        ++position;  // a follower byte without its lead, or no lead at all
        return kReplacementCharacter;
    }
    // Bytes left after the lead: E2 82 at the end leaves 1 where 2 are needed, so both collapse
    // into one U+FFFD.
    if (end - position - 1 < followers) {
        position = end;  // the sequence runs past the end of the text
        return kReplacementCharacter;
    }
    // Each follower adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    for (int32_t i = 1; i <= followers; ++i) codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    position += 1 + followers;
    return codePoint;
}
