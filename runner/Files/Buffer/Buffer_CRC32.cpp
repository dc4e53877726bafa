#include "Files/Buffer/Buffer_CRC32.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CRC32_HAVE_FOLDING 1
#endif

static_assert(std::endian::native == std::endian::little, "the bulk loop reads words little-endian");

namespace {

// kTables[0] is the classic byte table; kTables[k][i] is the remainder of
// byte i followed by k zero bytes, which lets the bulk loop take sixteen
// bytes per step ("slicing by 16") with results identical to the byte loop.
constexpr int kSlices = 16;
using CrcTables = std::array<std::array<uint32_t, 256>, kSlices>;

constexpr CrcTables MakeTables() {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kCRC32Polynomial : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < kSlices; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constinit CrcTables s_tables = MakeTables();
static_assert(CRC32_Constant("abc") == 0xCADBBE3Du, "the compile-time checksum is the runtime's");

// Eight bytes in one step of the slicing tables.
[[gnu::always_inline]] inline uint32_t Update8(uint32_t crc, const unsigned char* p) {
    const auto& t = s_tables;
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    lo ^= crc;
    return t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
           t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
}

uint32_t UpdateTables(uint32_t crc, const unsigned char* p, size_t n) {
    const auto& t = s_tables;
    while (n >= 16) {
        uint32_t w0, w1, w2, w3;
        std::memcpy(&w0, p, 4);
        std::memcpy(&w1, p + 4, 4);
        std::memcpy(&w2, p + 8, 4);
        std::memcpy(&w3, p + 12, 4);
        w0 ^= crc;
        crc = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
              t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^
              t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^
              t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
        p += 16;
        n -= 16;
    }
    if (n >= 8) {
        crc = Update8(crc, p);
        p += 8;
        n -= 8;
    }
    if (n >= 4) {  // short texts (map keys, names) are mostly this step and a few bytes
        uint32_t w;
        std::memcpy(&w, p, 4);
        w ^= crc;
        crc = t[3][w & 0xFF] ^ t[2][(w >> 8) & 0xFF] ^ t[1][(w >> 16) & 0xFF] ^ t[0][w >> 24];
        p += 4;
        n -= 4;
    }
    while (n-- > 0) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#ifdef CRC32_HAVE_FOLDING

// Carry-less multiplication folding: a 128-bit block followed by d more bits
// has the same remainder as the block multiplied by x^d (mod the polynomial)
// added onto what follows, so four running blocks are folded forward 64 bytes
// at a time, then into one, and the last 16 bytes are finished by the tables
// from a zero register. Each constant is x^d mod P, bit-reversed and shifted
// left once as the reflected multiply wants it: d = 512 + 32 and 512 - 32 for
// the four-way loop (low and high halves), 128 + 32 and 128 - 32 for one block.
constexpr long long kFold4Low = 0x154442bd4LL, kFold4High = 0x1c6e41596LL;
constexpr long long kFold1Low = 0x1751997d0LL, kFold1High = 0x0ccaa009eLL;
// Below this many bytes the tables are as quick as the set-up of the folding.
constexpr size_t kFoldMinBytes = 128;

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse2"))) inline __m128i Load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// n >= 64; takes the whole 16-byte blocks and leaves the rest to the tables.
__attribute__((target("pclmul,sse2"))) uint32_t UpdateFolding(uint32_t crc, const unsigned char* p, size_t n) {
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
    p += 64;
    n -= 64;
    const __m128i k4 = _mm_set_epi64x(kFold4High, kFold4Low);
    while (n >= 64) {
        x0 = Fold(x0, k4, Load(p));
        x1 = Fold(x1, k4, Load(p + 16));
        x2 = Fold(x2, k4, Load(p + 32));
        x3 = Fold(x3, k4, Load(p + 48));
        p += 64;
        n -= 64;
    }
    const __m128i k1 = _mm_set_epi64x(kFold1High, kFold1Low);
    x0 = Fold(Fold(Fold(x0, k1, x1), k1, x2), k1, x3);
    while (n >= 16) {
        x0 = Fold(x0, k1, Load(p));
        p += 16;
        n -= 16;
    }
    alignas(16) unsigned char last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x0);
    return UpdateTables(UpdateTables(0, last, sizeof last), p, n);
}

bool FoldingSupported() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2"); }

#else

uint32_t UpdateFolding(uint32_t crc, const unsigned char* p, size_t n) { return UpdateTables(crc, p, n); }
bool FoldingSupported() { return false; }
constexpr size_t kFoldMinBytes = 128;

#endif

// Chosen once from what the processor offers; the two agree bit for bit.
bool s_folding = FoldingSupported();

uint32_t Update(uint32_t crc, const unsigned char* p, size_t n) {
    if (s_folding && n >= kFoldMinBytes) return UpdateFolding(crc, p, n);
    return UpdateTables(crc, p, n);
}

}  // namespace

void CRC32_InitTable() { s_tables = MakeTables(); }

bool CRC32_UseFolding(bool wanted) {
    s_folding = wanted && FoldingSupported();
    return s_folding;
}

uint32_t CRC32_String(const char* text) {
    if (text == nullptr) return 0xFFFFFFFFu;
    return Update(0xFFFFFFFFu, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

uint32_t CRC32_Bytes(const void* bytes, int32_t length) {
    if (bytes == nullptr || length <= 0) return 0xFFFFFFFFu;
    return Update(0xFFFFFFFFu, static_cast<const unsigned char*>(bytes), static_cast<size_t>(length));
}

uint32_t CRC32_Bytes8(const void* bytes) { return Update8(0xFFFFFFFFu, static_cast<const unsigned char*>(bytes)); }

int32_t Stream_FPosToInt(const int64_t* position) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*position)));
}
