/*
 * Turns bytes into Base64 text and back. Encoding packs three bytes into a 24-bit group and emits
 * it as four 6-bit alphabet indexes; decoding gathers four such values and splits the group into
 * three bytes again. The encoder trusts the caller to have sized the output, while the decoder is
 * bounded by the capacity it is given.
 */
#include "Files/Buffer/Buffer_Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for every other byte.
int SextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

int64_t Base64_EncodedSize(int64_t count) { return count > 0 ? (count + 2) / 3 * 4 + 1 : 1; }

void Base64_Encode(const void* bytes, int64_t count, char* out) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    // A null input counts as empty, so only the terminator is written.
    if (p == nullptr) count = 0;
    int64_t i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t group = (uint32_t{p[i]} << 16) | (uint32_t{p[i + 1]} << 8) | p[i + 2];
        *out++ = kAlphabet[group >> 18];
        *out++ = kAlphabet[(group >> 12) & 0x3F];
        *out++ = kAlphabet[(group >> 6) & 0x3F];
        *out++ = kAlphabet[group & 0x3F];
    }
    int64_t rest = count - i;
    if (rest > 0) {
        // The missing low bytes stay zero: a lone 0x41 gives the indexes 16 and 16, so "QQ==".
        uint32_t group = uint32_t{p[i]} << 16;
        if (rest == 2) group |= uint32_t{p[i + 1]} << 8;
        *out++ = kAlphabet[group >> 18];
        *out++ = kAlphabet[(group >> 12) & 0x3F];
        *out++ = rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

int32_t Base64_Decode(const char* text, int32_t capacity, void* out, bool terminate) {
    auto* o = static_cast<unsigned char*>(out);
    int32_t written = 0;
    auto put = [&](uint32_t byte) {
        // One byte is held back even when no terminator is asked for, so a capacity of 1 stores
        // nothing.
        if (written < capacity - 1) o[written++] = static_cast<unsigned char>(byte);
    };
    if (text != nullptr && o != nullptr) {
        uint32_t group = 0;
        int held = 0;  // sextets in group
        for (const auto* c = reinterpret_cast<const unsigned char*>(text);; ++c) {
            int sextet = SextetOf(*c);
            if (sextet < 0) break;  // "=", the terminator or any other character ends the input
            group = (group << 6) | static_cast<uint32_t>(sextet);
            if (++held == 4) {
                put(group >> 16);
                put((group >> 8) & 0xFF);
                put(group & 0xFF);
                group = 0;
                held = 0;
            }
        }
        // Two sextets carry 12 bits, the top 8 being the byte: 16 and 16 make 1040, and 1040 >> 4
        // is 0x41. A single left-over sextet is too short for a byte and is dropped.
        if (held == 2) {
            put(group >> 4);
        } else if (held == 3) {
            put(group >> 10);
            put((group >> 2) & 0xFF);
        }
    }
    if (terminate && o != nullptr && written < capacity) o[written] = 0;
    return written;
}
