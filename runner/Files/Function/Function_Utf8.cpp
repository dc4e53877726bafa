/*
 * Walks texts one code point at a time with the header's decoder, so lengths, comparisons and
 * searches agree on where a sequence starts. The search is built on the length and the bounded
 * comparison, and null texts are treated as empty throughout.
 */
#include "Files/Function/Function_Utf8.h"

namespace {

// Lowering of the "C" locale: only A-Z change.
inline uint32_t LowerAscii(uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

int32_t Utf8_Length(const char* text) {
    if (text == nullptr) return 0;
    int32_t count = 0;
    while (*text != 0) {
        Utf8_Decode(&text);
        ++count;
    }
    return count;
}

int32_t Utf8_CompareNoCase(const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    if (*a != 0) {
        while (*b != 0) {
            const char* startA = a;
            const char* startB = b;
            const uint32_t ca = Utf8_Decode(&a);
            const uint32_t cb = Utf8_Decode(&b);
            if (LowerAscii(ca) != LowerAscii(cb)) {
                // Steps both cursors back to the start of the differing pair, because the final
                // subtraction decodes that pair again.
                a = startA;
                b = startB;
                break;
            }
            if (*a == 0) break;
        }
    }
    // The difference is taken unlowered, so "a" against "B" is positive.
    return static_cast<int32_t>(Utf8_Decode(&a)) - static_cast<int32_t>(Utf8_Decode(&b));
}

int32_t Utf8_CompareN(const char* a, const char* b, int32_t n) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    while (*a != 0 && *b != 0 && n > 0) {
        const char* startA = a;
        const char* startB = b;
        if (Utf8_Decode(&a) != Utf8_Decode(&b)) {
            a = startA;
            b = startB;
            break;
        }
        --n;
    }
    // With n used up the cursors already stand past the compared part, so decoding on would
    // compare code points the caller did not ask about.
    if (n <= 0) return 0;
    return static_cast<int32_t>(Utf8_Decode(&a)) - static_cast<int32_t>(Utf8_Decode(&b));
}

const char* Utf8_FindSubstring(const char* haystack, const char* needle) {
    if (haystack == nullptr || *haystack == 0) return nullptr;
    // An empty or null needle gives length 0, which makes the comparison succeed at the first
    // position.
    const int32_t needleLength = Utf8_Length(needle);
    for (const char* p = haystack; *p != 0; Utf8_Decode(&p)) {
        if (Utf8_CompareN(p, needle, needleLength) == 0) return p;
    }
    return nullptr;
}
