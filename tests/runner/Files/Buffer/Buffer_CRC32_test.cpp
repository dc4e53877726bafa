#include "Files/Buffer/Buffer_CRC32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Bit-at-a-time reference of the same variant, independent of the tables.
uint32_t ReferenceCrc(const unsigned char* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

TEST(Crc32, KnownValues) {
    CRC32_InitTable();
    struct Case {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"abc", 0xCADBBE3Du},                // the complement of the standard 0x352441C2
        {"123456789", ~0xCBF43926u},          // the standard check value, uninverted
        {"", 0xFFFFFFFFu},
        {"The quick brown fox jumps over the lazy dog", ~0x414FA339u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CRC32_String(c.text), c.expected) << c.text;
        EXPECT_EQ(CRC32_Bytes(c.text, static_cast<int32_t>(std::strlen(c.text))), c.expected) << c.text;
    }
}

// The checksum the compiler works out for fixed names (bytes with the top bit set included).
TEST(Crc32, TheCompileTimeChecksumIsTheRuntimes) {
    static constexpr const char* kTexts[] = {"", "[[Prototype]]", "l\xC3\xA4nge \xFF"};
    static constexpr uint32_t kConstants[] = {CRC32_Constant(kTexts[0]), CRC32_Constant(kTexts[1]),
                                              CRC32_Constant(kTexts[2])};
    for (size_t i = 0; i < std::size(kTexts); ++i) EXPECT_EQ(kConstants[i], CRC32_String(kTexts[i])) << i;
}

TEST(Crc32, EmptyAndMissingInput) {
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Bytes("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Bytes("abc", -5), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Bytes(nullptr, 10), 0xFFFFFFFFu);
}

TEST(Crc32, TextStopsAtFirstZeroByte) {
    const char bytes[] = {'a', 'b', 0, 'c', 'd', 0};
    EXPECT_EQ(CRC32_String(bytes), CRC32_String("ab"));
    EXPECT_NE(CRC32_Bytes(bytes, 5), CRC32_String("ab"));  // the byte form hashes the zero and beyond
}

// The eight-byte bulk loop must agree with the byte definition at every
// length and starting alignment, including bytes with the top bit set.
TEST(Crc32, BulkLoopMatchesReferenceAtAllLengthsAndAlignments) {
    std::vector<unsigned char> data(300);
    uint32_t x = 12345;
    for (auto& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t n = 1; n + offset <= data.size(); n += (n < 40 ? 1 : 37))
            ASSERT_EQ(CRC32_Bytes(data.data() + offset, static_cast<int32_t>(n)),
                      ReferenceCrc(data.data() + offset, n))
                << "offset " << offset << " length " << n;

    std::string text(data.begin(), data.end());
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    EXPECT_EQ(CRC32_String(text.c_str()),
              ReferenceCrc(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

// The eight-byte form (map keys) is the general one's at every alignment,
// for bytes of every value in every position and for the payloads of reals.
TEST(Crc32, EightByteFormMatchesGeneralForm) {
    unsigned char data[8 + 8 * 256];
    for (size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<unsigned char>(i * 37 + (i >> 8) * 11);
    for (size_t offset = 0; offset + 8 <= sizeof data; ++offset)
        ASSERT_EQ(CRC32_Bytes8(data + offset), ReferenceCrc(data + offset, 8)) << "offset " << offset;
    for (double d : {0.0, -0.0, 1.0, 7919.0, 1000002.0, -3.5, 1e300}) {
        unsigned char bytes[8];
        std::memcpy(bytes, &d, 8);
        EXPECT_EQ(CRC32_Bytes8(bytes), CRC32_Bytes(bytes, 8)) << d;
    }
}

// The carry-less multiplication path and the table loop must both match the
// byte definition around every block boundary of the folding (64-byte
// groups, 16-byte blocks, the tail) and at every starting alignment.
TEST(Crc32, FoldingAndTablePathsMatchReference) {
    std::vector<unsigned char> data(5000);
    uint32_t x = 99991;
    for (auto& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x);
    }
    std::vector<size_t> lengths;
    for (size_t n = 100; n <= 400; ++n) lengths.push_back(n);
    for (size_t n : {1023u, 1024u, 1025u, 4095u, 4096u, 4097u, 4984u}) lengths.push_back(n);
    const bool folding = CRC32_UseFolding(true);
    for (bool wanted : {true, false}) {
        EXPECT_EQ(CRC32_UseFolding(wanted), wanted && folding);
        for (size_t offset = 0; offset < 16; offset += 3)
            for (size_t n : lengths)
                ASSERT_EQ(CRC32_Bytes(data.data() + offset, static_cast<int32_t>(n)),
                          ReferenceCrc(data.data() + offset, n))
                    << "offset " << offset << " length " << n << (wanted ? " folding" : " tables");
    }
    CRC32_UseFolding(true);
    EXPECT_EQ(CRC32_Bytes(data.data(), 4096), ReferenceCrc(data.data(), 4096));
}

TEST(Crc32, FilePositionKeepsLow32Bits) {
    struct Case {
        int64_t position;
        int32_t expected;
    } cases[] = {
        {0x100000005LL, 5},
        {0, 0},
        {0x7FFFFFFF, 0x7FFFFFFF},
        {0x80000000LL, INT32_MIN},  // 2 GiB wraps negative
        {-1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Stream_FPosToInt(&c.position), c.expected) << c.position;
}

}  // namespace
