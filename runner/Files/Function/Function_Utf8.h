#pragma once
// The UTF-8 helpers of the whole runner: decode, encode, count, compare and
// find by code points.
//
// Code points are 16-bit. A sequence is one, two or three bytes, chosen by its
// lead byte alone:
//   0x00-0x7F                one byte
//   0x80-0x9F, 0xC0-0xDF     two bytes   (bit 7 set, bit 5 clear)
//   0xA0-0xBF, 0xE0-0xFF     three bytes (bit 7 set, bit 5 set)
// Continuation bytes are never checked, so a stray continuation byte acts as a
// lead and a four-byte lead acts as a three-byte one. There is no replacement
// character: text outside the 16-bit range does not survive decode + encode.
//
// Texts are NUL-terminated. No cursor ever moves past the terminator: a
// sequence cut short by the NUL decodes from the bytes that are there (the
// missing ones count as zero bits) and the cursor stops on the NUL; decoding
// at the NUL itself gives 0 and leaves the cursor where it is.
//
// Nothing here allocates or reports.

#include <cstdint>

// Bytes of the sequence that starts with this lead (1, 2 or 3).
inline int32_t Utf8_SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    return (lead & 0x20) != 0 ? 3 : 2;
}

// Bytes that Utf8_Encode writes for the low 16 bits of the value (1, 2 or 3).
inline int32_t Utf8_EncodedLength(uint32_t codePoint) {
    codePoint &= 0xFFFF;
    if (codePoint < 0x80) return 1;
    return codePoint < 0x800 ? 2 : 3;
}

// Reads the code point at the cursor and moves the cursor past its sequence.
inline uint16_t Utf8_Decode(const char** cursor) {
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    const uint32_t lead = p[0];
    if (lead < 0x80) {
        if (lead != 0) ++*cursor;
        return static_cast<uint16_t>(lead);
    }
    if ((lead & 0x20) == 0) {
        uint32_t value = (lead & 0x1F) << 6;
        if (p[1] == 0) {
            *cursor += 1;
            return static_cast<uint16_t>(value);
        }
        *cursor += 2;
        return static_cast<uint16_t>(value | (p[1] & 0x3F));
    }
    uint32_t value = (lead & 0x0F) << 12;
    if (p[1] == 0) {
        *cursor += 1;
        return static_cast<uint16_t>(value);
    }
    value |= (p[1] & 0x3Fu) << 6;
    if (p[2] == 0) {
        *cursor += 2;
        return static_cast<uint16_t>(value);
    }
    *cursor += 3;
    return static_cast<uint16_t>(value | (p[2] & 0x3F));
}

inline uint16_t Utf8_Decode(char** cursor) {
    const char* c = *cursor;
    const uint16_t value = Utf8_Decode(&c);
    *cursor = const_cast<char*>(c);
    return value;
}

// Writes the low 16 bits of the value as 1 to 3 bytes and moves the cursor
// past them. No terminator is added; the value 0 writes a single NUL byte.
inline void Utf8_Encode(char** cursor, uint32_t codePoint) {
    auto* p = reinterpret_cast<unsigned char*>(*cursor);
    codePoint &= 0xFFFF;
    if (codePoint < 0x80) {
        p[0] = static_cast<unsigned char>(codePoint);
        *cursor += 1;
    } else if (codePoint < 0x800) {
        p[0] = static_cast<unsigned char>(0xC0 | ((codePoint >> 6) & 0x1F));
        p[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        *cursor += 2;
    } else {
        p[0] = static_cast<unsigned char>(0xE0 | ((codePoint >> 12) & 0x0F));
        p[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        p[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        *cursor += 3;
    }
}

// Code points before the terminating NUL; null counts as empty.
int32_t Utf8_Length(const char* text);

// Compares code point by code point, A-Z matching a-z (no other case folding).
// 0 when equal; otherwise the unlowered code point of a minus that of b at the
// first difference (0 standing for an end), so a proper prefix is not equal.
int32_t Utf8_CompareNoCase(const char* a, const char* b);

// Compares at most the first n code points, case-sensitively; 0 when equal
// (always for n <= 0), else the difference of the first differing code points.
int32_t Utf8_CompareN(const char* a, const char* b, int32_t n);

// The first code-point position of the haystack where the needle occurs, or
// null. An empty needle matches at the start of a non-empty haystack; an empty
// (or null) haystack never matches.
const char* Utf8_FindSubstring(const char* haystack, const char* needle);

inline char* Utf8_FindSubstring(char* haystack, const char* needle) {
    return const_cast<char*>(Utf8_FindSubstring(static_cast<const char*>(haystack), needle));
}
