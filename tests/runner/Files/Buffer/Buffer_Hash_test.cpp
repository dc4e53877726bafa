// SHA-1, MD5 and base64 against the RFC test vectors and the padding,
// chunking and decoding edges their callers rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Base64.h"
#include "Files/Buffer/Buffer_MD5.h"
#include "Files/Buffer/Buffer_SHA1.h"

namespace {

// Hashes the data in pieces of the given size, or in one call when chunk is 0. Empty data never
// reaches Sha1_AddBytes, so its digest comes from starting and finishing alone.
std::string Sha1Hex(const std::string& data, size_t chunk = 0) {
    Sha1Context c;
    Sha1_Start(&c);
    // A step of 0 would never end the loop below; one more than the size gives a single piece.
    if (chunk == 0) chunk = data.size() + 1;
    for (size_t i = 0; i < data.size(); i += chunk)
        Sha1_AddBytes(&c, data.data() + i, static_cast<int64_t>(std::min(chunk, data.size() - i)));
    // Finishing has to come before formatting, since it completes the digest. It returns 1 unless
    // the context was corrupted.
    EXPECT_EQ(Sha1_Finish(&c), 1);
    char text[kSha1TextSize];
    Sha1_FormatHex(&c, text);
    return text;
}

// Works in pieces like Sha1Hex, but the result of finishing is not checked here.
std::string Md5Hex(const std::string& data, size_t chunk = 0) {
    Md5Context c;
    Md5_Start(&c);
    if (chunk == 0) chunk = data.size() + 1;
    for (size_t i = 0; i < data.size(); i += chunk)
        Md5_AddBytes(&c, data.data() + i, static_cast<int64_t>(std::min(chunk, data.size() - i)));
    Md5_Finish(&c);
    char text[kMd5TextSize];
    Md5_FormatHex(&c, text);
    return text;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Either digest may be null, and the test then skips that algorithm for the row.
struct DigestCase {
    std::string data;
    const char* sha1;
    const char* md5;  // null: no reference value in the table
};

// RFC 3174 section 7.3 and RFC 1321 appendix A.5, plus lengths around the
// padding boundaries (55 bytes pad into one final block, 56 into two).
const std::vector<DigestCase>& Cases() {
    // Lengths 63, 64 and 65 surround one full 64-byte block. 119 and 120 are 64 + 55 and 64 + 56,
    // so they repeat the padding boundary after a block has already been hashed.
    static const std::vector<DigestCase> cases = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "c12252ceda8be8994d5fa0290a47231c1d16aae3", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "32d10c7b8cf96570ca04ce37f2a19d84240d3a89",
         "c3fcd3d76192e4007dfb496cca67e13b"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         nullptr},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", nullptr,
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {Repeat("1234567890", 8), nullptr, "57edf4a22be3c955ac49da2e2107b67a"},
        {Repeat("0123456701234567012345670123456701234567012345670123456701234567", 10),
         "dea356a2cddd90c7a7ecedc5ebb563934f460452", nullptr},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a", "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699", "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5", "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d", "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b", "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56", "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6", "5f61c0ccad4cac44c75ff505e1f1e537"},
    };
    return cases;
}

TEST(Digest, ReferenceVectorsWholeAndInPieces) {
    for (const DigestCase& c : Cases()) {
        // 0 passes everything at once and 1 goes byte by byte. 7 does not divide 64, so a piece
        // straddles the block boundary, while 64 hands over exact blocks. The digest must not
        // depend on the split.
        for (size_t chunk : {size_t{0}, size_t{1}, size_t{7}, size_t{64}}) {
            if (c.sha1) {
                EXPECT_EQ(Sha1Hex(c.data, chunk), c.sha1) << c.data.size() << " bytes, chunk " << chunk;
            }
            if (c.md5) {
                EXPECT_EQ(Md5Hex(c.data, chunk), c.md5) << c.data.size() << " bytes, chunk " << chunk;
            }
        }
    }
}

TEST(Digest, MillionAs) {
    // A million bytes are exactly 15625 blocks, so the padding gets a block of its own. Pieces of
    // 1000 bytes are 15 blocks and 40 bytes, which leaves a partly filled block between calls.
    const std::string data(1000000, 'a');
    EXPECT_EQ(Sha1Hex(data), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Md5Hex(data), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(Sha1Hex(data, 1000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Digest, Sha1HashWordsAndDigestBytes) {
    Sha1Context s;
    Sha1_Start(&s);
    Sha1_AddBytes(&s, "abc", 3);
    ASSERT_EQ(Sha1_Finish(&s), 1);
    // The words are compared as numbers, so they read like the hex text of "abc" whatever the byte
    // order of the machine.
    const uint32_t words[5] = {0xa9993e36, 0x4706816a, 0xba3e2571, 0x7850c26c, 0x9cd0d89d};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.intermediateHash[i], words[i]);
    // A second call must not pad and hash again, or the words would change.
    EXPECT_EQ(Sha1_Finish(&s), 1);  // finishing again changes nothing
    EXPECT_EQ(s.intermediateHash[0], words[0]);

    Md5Context m;
    Md5_Start(&m);
    Md5_AddBytes(&m, "abc", 3);
    Md5_Finish(&m);
    // The raw bytes are compared here, without the hex formatting the other tests go through.
    const uint8_t digest[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(std::memcmp(m.digest, digest, 16), 0);
}

TEST(Digest, Sha1MisuseCorruptsTheContext) {
    Sha1Context c;
    Sha1_Start(&c);
    Sha1_AddBytes(&c, "abc", 0);  // nothing
    Sha1_AddBytes(&c, "abc", -3); // nothing
    // Lengths of zero and below leave both the block and the corrupted flag alone, so they are no
    // misuse.
    EXPECT_EQ(c.blockIndex, 0);
    EXPECT_EQ(c.corrupted, 0);

    Sha1_AddBytes(&c, "abc", 3);
    ASSERT_EQ(Sha1_Finish(&c), 1);
    // The digest is already complete, so further input marks the context, and finishing then
    // returns 0 instead of 1.
    Sha1_AddBytes(&c, "d", 1);  // after finishing
    EXPECT_EQ(c.corrupted, 1);
    EXPECT_EQ(Sha1_Finish(&c), 0);

    // Two bytes short of 2^64 bits: the byte that wraps the count is stored,
    // the rest ignored.
    Sha1_Start(&c);
    // The length is counted in bits over two 32-bit halves and is set by hand, as no real input
    // could get there. "w" raises the low half to 0xFFFFFFF8, and "x" wraps both halves to 0 and
    // marks the context. "y" and "z" are dropped, which leaves blockIndex at 2.
    c.lengthHigh = 0xFFFFFFFFu;
    c.lengthLow = 0xFFFFFFF0u;
    Sha1_AddBytes(&c, "wxyz", 4);
    EXPECT_EQ(c.corrupted, 1);
    EXPECT_EQ(c.blockIndex, 2);
    EXPECT_EQ(c.lengthHigh, 0u);
    EXPECT_EQ(c.lengthLow, 0u);
    EXPECT_EQ(Sha1_Finish(&c), 0);
}

// --- base64 ---

std::string Encode(const std::string& data) {
    // The announced size includes the terminator. The buffer is filled with 'x' so that a 0 found
    // there must have been written by the encoder.
    std::vector<char> out(static_cast<size_t>(Base64_EncodedSize(static_cast<int64_t>(data.size()))) + 4, 'x');
    Base64_Encode(data.data(), static_cast<int64_t>(data.size()), out.data());
    // The terminator must be at the announced size.
    EXPECT_EQ(out[static_cast<size_t>(Base64_EncodedSize(static_cast<int64_t>(data.size()))) - 1], '\0');
    // The text is read up to its first 0, so a terminator written too early would show as a
    // shorter result.
    return out.data();
}

// The input length modulo 3 decides the padding: "f" leaves one byte and gets "==", "fo" leaves
// two and gets "=", "foo" leaves none.
TEST(Base64, EncodesRfcVectors) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abcd", "YWJjZA=="},
        {"abc", "YWJj"},
    };
    for (const Case& c : cases) EXPECT_EQ(Encode(c.in), c.out) << c.in;

    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    std::string text = Encode(all);
    EXPECT_EQ(text.substr(0, 40), "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwd");
    // 256 bytes are 85 groups of three and one byte over, so 86 groups of four characters, 344 in
    // all.
    EXPECT_EQ(text.size(), 344u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);  // no line breaks
}

// Keeps the returned count beside the bytes, for cases where only the count matters.
struct Decoded {
    std::string bytes;
    int32_t count;
};

Decoded Decode(const char* text, int32_t capacity, bool terminate = true) {
    // Eight bytes beyond the capacity act as a guard. A capacity of -4 wraps round to a buffer of
    // 4 bytes, and the check below then has nothing to look at.
    std::vector<char> out(static_cast<size_t>(capacity) + 8, 'x');
    int32_t n = Base64_Decode(text, capacity, out.data(), terminate);
    // Nothing is written past the capacity.
    for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i) EXPECT_EQ(out[i], 'x') << text;
    return {std::string(out.data(), static_cast<size_t>(n)), n};
}

// Each character carries 6 bits and only whole bytes are written. "YWJ" before the blank has 18
// bits and gives "ab"; "YW" before the "=" has 12 and gives "a". The "Y" left over in "Zm9vY" has
// too few for a byte.
TEST(Base64, DecodingStopsAtFirstPadOrForeignCharacter) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"YWJjZA==", "abcd"},
        {"YWJj", "abc"},
        {"YWJ jZA==", "ab"},        // a blank ends the input
        {"YW=JjZA", "a"},           // so does the first "="
        {"Zm9vYmFy", "foobar"},
        {"Zm9vY", "foo"},           // a lone final character gives nothing
        {"Zm9vYg", "foob"},
        {"Zm9vYmE", "fooba"},
        {"Zm9v\nYmFy", "foo"},
        {"", ""},
        {"=YWJj", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.in, 64).bytes, c.out) << c.in;
}

TEST(Base64, DecodingRespectsCapacityAndTerminator) {
    // Capacity 3 keeps only 2 bytes and ends them with a 0.
    std::vector<char> out(8, 'x');
    // With the terminator wanted, one place of the capacity is kept for it, so 3 leaves room for
    // two of the four bytes.
    EXPECT_EQ(Base64_Decode("YWJjZA==", 3, out.data(), true), 2);
    EXPECT_EQ(std::string(out.data(), 3), std::string("ab\0", 3));
    EXPECT_EQ(out[3], 'x');

    // Without the terminator flag nothing follows the bytes.
    std::fill(out.begin(), out.end(), 'x');
    // The fifth byte keeps its 'x', which shows that no 0 was added although there was room.
    EXPECT_EQ(Base64_Decode("YWJjZA==", 8, out.data(), false), 4);
    EXPECT_EQ(std::string(out.data(), 5), "abcdx");

    // Exactly enough room: all bytes plus the 0.
    EXPECT_EQ(Decode("YWJjZA==", 5).bytes, "abcd");
    // A capacity of 1 has room only for the terminator, so it gives no bytes, just like 0 or a
    // negative one.
    for (int32_t capacity : {0, 1, -4}) EXPECT_EQ(Decode("YWJjZA==", capacity).count, 0) << capacity;
    EXPECT_EQ(Base64_Decode(nullptr, 8, out.data(), true), 0);
}

TEST(Base64, RoundTripsEveryLength) {
    std::string data;
    // The data has n bytes at the top of each round and grows at the end, so all three padding
    // forms come up in turn. A capacity of n + 1 is the tightest that holds the bytes and the
    // terminator.
    for (int n = 0; n < 70; ++n) {
        std::string text = Encode(data);
        EXPECT_EQ(text.size(), static_cast<size_t>(Base64_EncodedSize(n) - 1));
        EXPECT_EQ(Decode(text.c_str(), n + 1).bytes, data) << n;
        // The first byte is 200, so bytes with the top bit set are covered from the second round
        // on.
        data += static_cast<char>(n * 37 + 200);
    }
}

}  // namespace
