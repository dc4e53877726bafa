// Range operations: copies, fills, base64, digests, CRC-32, compression and
// the surface transfers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BufferTestUtil.h"
#include "Files/Buffer/Buffer_Compress.h"
#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Buffer/Buffer_Surface.h"
#include "Platform/MemoryManager.h"

namespace {

// Builds n consecutive byte values, so that a wrong offset shows up as a wrong value: Iota(6) is 1
// to 6. n must not be negative, since it is cast to size_t, and the values wrap after 255.
Bytes Iota(int n, uint8_t first = 1) {
    Bytes b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(first + i);
    return b;
}

// --- copies ---

TEST(BufferCopy, IntoAFixedBufferClampsAndCuts) {
    Buffer_Standard source(6, eBuffer_Fixed, 1);
    SetBytes(source, Iota(6));
    Buffer_Standard destination(4, eBuffer_Fixed, 1);
    destination.m_UsedSize = 0;

    source.Copy(2, 10, &destination, 1);  // 4 bytes from offset 2, only 3 fit
    // Length 10 is cut to the 4 bytes left from source offset 2 (3 4 5 6), then to the 3 that fit
    // from destination offset 1, so the 6 is dropped and byte 0 stays as it was.
    EXPECT_EQ(BufferBytes(destination), (Bytes{0, 3, 4, 5}));
    EXPECT_EQ(destination.m_UsedSize, 4);

    EXPECT_EQ(IBuffer_CopyFromMemory(&destination, source.m_pData, 6, 0, 2, 4, false, false, false), -1)
        << "a destination at the end of a fixed buffer";
    // Source offset -5 and destination offset -3 both become 0, so bytes 1 2 replace 0 3 while the
    // 4 5 of the first copy remain.
    EXPECT_EQ(IBuffer_CopyFromMemory(&destination, source.m_pData, 6, -5, 2, -3, false, false, false), 2)
        << "negative offsets clamp to 0";
    EXPECT_EQ(BufferBytes(destination), (Bytes{1, 2, 4, 5}));
    EXPECT_EQ(IBuffer_CopyFromMemory(&destination, nullptr, 6, 0, 1, 0, false, false, false), -1);
    EXPECT_EQ(IBuffer_CopyFromMemory(&destination, source.m_pData, 0, 0, 1, 0, false, false, false), -1);
}

TEST(BufferCopy, IntoAGrowBufferGrowsToExactlyFit) {
    Buffer_Standard source(6, eBuffer_Fixed, 1);
    SetBytes(source, Iota(6));
    Buffer_Standard destination(2, eBuffer_Grow, 1);
    // Length -1 takes the rest of the source. The 6 bytes end at 3 + 6 = 9 and the size becomes
    // just that, where doubling from 2 would have given 16; the bytes before offset 3 are 0.
    source.Copy(0, -1, &destination, 3);
    EXPECT_EQ(destination.m_Size, 9);
    EXPECT_EQ(BufferBytes(destination), (Bytes{0, 0, 0, 1, 2, 3, 4, 5, 6}));

    Buffer_Standard empty;  // size 0 grows whatever its kind
    EXPECT_EQ(IBuffer_CopyFromMemory(&empty, source.m_pData, 6, 4, -1, 0, true, false, false), 2);
    EXPECT_EQ(BufferBytes(empty), (Bytes{5, 6}));
}

TEST(BufferCopy, WrapAtEitherEnd) {
    Buffer_Standard source(4, eBuffer_Wrap, 1);
    SetBytes(source, {1, 2, 3, 4});
    Buffer_Standard destination(5, eBuffer_Wrap, 1);
    // Six bytes go into five places: the writes hit offsets 3 4 0 1 2 3, so the last one replaces
    // the 3 first put at offset 3 with a 4.
    source.Copy(2, 6, &destination, 3);  // 3 4 1 2 3 4 written from offset 3, wrapping
    EXPECT_EQ(BufferBytes(destination), (Bytes{1, 2, 3, 4, 4}));

    uint8_t raw[3] = {};
    // The last flag wraps the source: offsets 3 0 1 give 4 1 2. The result is the end offset in
    // the destination, here 0 + 3, not reduced because the destination flag is off.
    EXPECT_EQ(IBuffer_CopyMemoryRange(raw, 3, source.m_pData, 4, 3, 3, 0, false, true), 3);
    EXPECT_EQ(Bytes(raw, raw + 3), (Bytes{4, 1, 2}));
    // With the destination flag on, bytes 1 2 land at offsets 2 and 0, and the end is (2 + 2) mod
    // 3 = 1. Offset 1 keeps the 1 of the copy before.
    EXPECT_EQ(IBuffer_CopyMemoryRange(raw, 3, source.m_pData, 4, 0, 2, 2, true, false), 1) << "end modulo the length";
    EXPECT_EQ(Bytes(raw, raw + 3), (Bytes{2, 1, 1}));
}

TEST(BufferCopy, WithinOneGrowBuffer) {
    Buffer_Standard buffer(3, eBuffer_Grow, 1);
    SetBytes(buffer, {7, 8, 9});
    // Growing from 3 to 5 bytes may move the block, and source and destination overlap. A plain
    // forward loop would read offset 2 after overwriting it and end in 7 8 7 8 7, so the expected
    // 9 covers that case.
    buffer.Copy(0, 3, &buffer, 2);  // grows while copying from itself
    EXPECT_EQ(BufferBytes(buffer), (Bytes{7, 8, 7, 8, 9}));
}

TEST(BufferCopy, RangeOut) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 1);
    SetBytes(buffer, {1, 2, 3, 4});
    uint8_t* out = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(buffer.CopyRangeOut(&out, &length, 2, 9, false));
    EXPECT_EQ(Bytes(out, out + length), (Bytes{3, 4}));
    MemoryManager_Free(out);
    // The wrap argument decides here, not the kind: the buffer is fixed, yet offset -1 means 3 and
    // the range runs 4 1 2 3 4 1 around the end. The caller must free the block handed out.
    ASSERT_TRUE(buffer.CopyRangeOut(&out, &length, -1, 6, true));
    EXPECT_EQ(Bytes(out, out + length), (Bytes{4, 1, 2, 3, 4, 1}));
    MemoryManager_Free(out);
}

// --- fill ---

TEST(BufferFill, ElementsOnTheAlignmentGrid) {
    OwnedValue word(-1);
    Buffer_Standard unaligned(10, eBuffer_Fixed, 1);
    SetBytes(unaligned, Bytes(10, 0xEE));
    unaligned.Fill(0, 10, eBuffer_S32, word.p(), 0, true);
    EXPECT_EQ(BufferBytes(unaligned), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE}))
        << "two whole values, the rest left";

    OwnedValue byte(5);
    Buffer_Standard aligned(10, eBuffer_Fixed, 4);
    SetBytes(aligned, Bytes(10, 0xEE));
    // The last argument zeroes the gaps: values go to 0, 4 and 8, and the bytes between and after
    // them lose their 0xEE.
    aligned.Fill(0, 10, eBuffer_U8, byte.p(), 0, true);
    EXPECT_EQ(BufferBytes(aligned), (Bytes{5, 0, 0, 0, 5, 0, 0, 0, 5, 0}));

    SetBytes(aligned, Bytes(10, 0xEE));
    aligned.Fill(2, -1, eBuffer_U8, byte.p(), 0, false);  // starts with a gap up to the grid
    // The first multiple of 4 from offset 2 on is 4, so bytes 2 and 3 are skipped. With the last
    // argument false the gaps keep 0xEE, which tells a skipped byte from a zeroed one.
    EXPECT_EQ(BufferBytes(aligned), (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 5, 0xEE, 0xEE, 0xEE, 5, 0xEE}));
}

TEST(BufferFill, StrideWrapAndRefusals) {
    OwnedValue word(0x0102);
    Buffer_Standard strided(9, eBuffer_Fixed, 1);
    strided.Fill(0, -1, eBuffer_U16, word.p(), 3, true);
    EXPECT_EQ(BufferBytes(strided), (Bytes{2, 1, 0, 2, 1, 0, 2, 1, 0}));
    strided.Fill(0, 4, eBuffer_U16, word.p(), 1, true);  // cut to the stride: one byte each
    EXPECT_EQ(BufferBytes(strided, 0, 4), (Bytes{2, 2, 2, 2}));

    Buffer_Standard wrap(4, eBuffer_Wrap, 1);
    wrap.Fill(6, 4, eBuffer_U16, word.p(), 0, true);  // offset 6 mod 4 = 2, then wraps
    EXPECT_EQ(BufferBytes(wrap), (Bytes{2, 1, 2, 1}));

    Buffer_Standard fixed(4, eBuffer_Fixed, 1);
    fixed.Fill(4, -1, eBuffer_U8, word.p(), 0, true);
    fixed.Fill(0, 4, eBuffer_F16, word.p(), 0, true);
    fixed.Fill(0, 4, eBuffer_U64, word.p(), 0, true);
    OwnedValue empty("");
    fixed.Fill(0, 4, eBuffer_Text, empty.p(), 0, true);  // an empty element would never advance
    EXPECT_EQ(BufferBytes(fixed), Bytes(4, 0));

    OwnedValue text("ab");
    fixed.Fill(0, -1, eBuffer_String, text.p(), 0, true);
    EXPECT_EQ(BufferBytes(fixed), (Bytes{'a', 'b', 0, 0}));
    EXPECT_EQ(fixed.m_Position, 0);
}

// --- base64 and digests ---

TEST(BufferCodecs, Base64OfARange) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 1);
    std::memcpy(buffer.m_pData, "xabcdx", 6);
    OwnedValue text;
    buffer.Base64Encode(text.p(), 1, 4);
    EXPECT_EQ(text.Text(), "YWJjZA==");
    buffer.Base64Encode(text.p(), 4, 10);  // clamped, no wrap even for a wrap buffer
    EXPECT_EQ(text.Text(), "ZHg=");

    Buffer_Standard empty;
    empty.Base64Encode(text.p(), 0, -1);
    EXPECT_EQ(text.Text(), "");
}

TEST(BufferCodecs, Base64DecodeSizesAnEmptyBuffer) {
    Buffer_Standard buffer;
    // The size made for the text is larger than the result: 4 characters decode to 3 bytes but the
    // buffer gets 7, with zeros behind the data. m_Size is therefore not the decoded length.
    ASSERT_TRUE(buffer.Base64Decode("YWJj", 0, -1));
    EXPECT_EQ(buffer.m_Size, 7);
    EXPECT_EQ(BufferBytes(buffer), (Bytes{'a', 'b', 'c', 0, 0, 0, 0}));
    EXPECT_FALSE(buffer.Base64Decode(nullptr, 0, -1));

    Buffer_Standard fixed(4, eBuffer_Fixed, 1);
    ASSERT_TRUE(fixed.Base64Decode("YWJjZA==", 1, 2));
    EXPECT_EQ(BufferBytes(fixed), (Bytes{0, 'a', 'b', 0}));
}

TEST(BufferCodecs, DigestsOfRanges) {
    Buffer_Standard buffer(5, eBuffer_Fixed, 1);
    std::memcpy(buffer.m_pData, "xabcx", 5);
    OwnedValue md5, sha1;
    buffer.MD5(md5.p(), 1, 3);
    buffer.SHA1(sha1.p(), 1, 3);
    EXPECT_EQ(md5.Text(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(sha1.Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // This is the usual CRC-32 of abc, 0x352441C2, with its bits inverted: the customary final
    // inversion is not applied. Comparing with other tools needs that extra step.
    EXPECT_EQ(IBuffer_CRC32(&buffer, 1, 3), 0xCADBBE3Du);
    EXPECT_EQ(IBuffer_CRC32(&buffer, 1, -1), IBuffer_CRC32(&buffer, 1, 4));

    // A wrap buffer's range continues at its start.
    Buffer_Standard wrap(3, eBuffer_Wrap, 1);
    std::memcpy(wrap.m_pData, "cab", 3);
    wrap.MD5(md5.p(), 1, 3);
    wrap.SHA1(sha1.p(), 4, 3);
    EXPECT_EQ(md5.Text(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(sha1.Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(BufferCodecs, DigestsOfAnEmptyBuffer) {
    Buffer_Standard empty;
    // The two digests treat an empty buffer differently: MD5 returns without touching its result,
    // so the 7.0 stays a real, while SHA1 stores the digest of zero bytes.
    OwnedValue md5(7.0), sha1;
    empty.MD5(md5.p(), 0, -1);
    EXPECT_EQ(md5.v.Kind(), VALUE_REAL) << "left as the caller prepared it";
    empty.SHA1(sha1.p(), 0, -1);
    EXPECT_EQ(sha1.Text(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// --- compression ---

TEST(BufferCompression, RoundTripAndDamagedData) {
    Buffer_Standard source(4096, eBuffer_Fixed, 1);
    for (int i = 0; i < 4096; ++i) source.m_pData[i] = static_cast<uint8_t>(i % 7);

    IBuffer* packed = Buffer_CompressRange(&source, 96, 4000);
    ASSERT_NE(packed, nullptr);
    EXPECT_LT(packed->m_Size, 200);
    EXPECT_EQ(packed->m_Type, eBuffer_Grow);

    IBuffer* unpacked = Buffer_DecompressRange(packed, 0, -1);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(BufferBytes(*unpacked), BufferBytes(source, 96, 4000));
    EXPECT_EQ(unpacked->m_Position, 0);
    delete unpacked;

    EXPECT_EQ(Buffer_DecompressRange(packed, 0, packed->m_Size - 3), nullptr) << "cut short";
    packed->m_pData[packed->m_Size / 2] ^= 0xFF;
    packed->m_pData[packed->m_Size / 2 + 1] ^= 0x55;
    IBuffer* damaged = Buffer_DecompressRange(packed, 0, -1);
    if (damaged != nullptr) {  // a flip may still inflate, but never to the original
        EXPECT_NE(BufferBytes(*damaged), BufferBytes(source, 96, 4000));
        delete damaged;
    }
    delete packed;

    Buffer_Standard text(5, eBuffer_Fixed, 1);
    std::memcpy(text.m_pData, "plain", 5);
    EXPECT_EQ(Buffer_DecompressRange(&text, 0, -1), nullptr);
    EXPECT_EQ(Buffer_CompressRange(nullptr, 0, -1), nullptr);
}

// --- surfaces ---

// One 2 x 2 surface (id 3) whose pixels are bytes 1..16.
uint8_t g_surfacePixels[16];

bool FakeSize(int32_t surface, int32_t* width, int32_t* height) {
    if (surface != 3) return false;
    *width = 2;
    *height = 2;
    return true;
}
// Allocates a block per call, and nothing here keeps the pointer, so releasing it is up to the
// code that asked for the pixels.
uint8_t* FakeRead(int32_t) {
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(16));
    std::memcpy(block, g_surfacePixels, 16);
    return block;
}
void FakeWrite(int32_t, const uint8_t* pixels) { std::memcpy(g_surfacePixels, pixels, 16); }

class BufferSurface : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 16; ++i) g_surfacePixels[i] = static_cast<uint8_t>(i + 1);
        // access is a local that ends with SetUp, so its contents have to be taken over during the
        // call.
        BufferSurfaceAccess access = {FakeSize, FakeRead, FakeWrite};
        Buffer_SetSurfaceAccess(&access);
    }
    void TearDown() override { Buffer_SetSurfaceAccess(nullptr); }
};

TEST_F(BufferSurface, RowsLandRowGapApart) {
    Buffer_Standard buffer(22, eBuffer_Fixed, 1);
    buffer.GetSurface(3, 0, 2, 2);  // rows at 2 and 2 + 8 + 2
    Bytes expected(22, 0);
    for (int i = 0; i < 8; ++i) {
        expected[static_cast<size_t>(2 + i)] = static_cast<uint8_t>(i + 1);
        expected[static_cast<size_t>(12 + i)] = static_cast<uint8_t>(i + 9);
    }
    EXPECT_EQ(BufferBytes(buffer), expected);
    EXPECT_EQ(buffer.m_Position, 0);

    Buffer_Standard small(19, eBuffer_Fixed, 1);
    small.GetSurface(3, 0, 2, 2);  // needs 2 + 10 + 8 bytes: nothing
    EXPECT_EQ(BufferBytes(small), Bytes(19, 0));
    small.GetSurface(4, 0, 0, 0);  // no such surface
    EXPECT_EQ(BufferBytes(small), Bytes(19, 0));
}

TEST_F(BufferSurface, SetReadsTheBytesFromTheOffset) {
    Buffer_Standard buffer(32, eBuffer_Fixed, 1);
    for (int i = 0; i < 32; ++i) buffer.m_pData[i] = static_cast<uint8_t>(100 + i);
    // The last argument has no effect here: with a gap of 99 the second row would start at 16 + 8
    // + 99, far outside the 32 bytes, yet bytes 16 to 31 arrive in one run.
    buffer.SetSurface(3, 16, 99);
    EXPECT_EQ(Bytes(g_surfacePixels, g_surfacePixels + 16), BufferBytes(buffer, 16, 16));

    // Marks the first pixel: a transfer from offset 17 would have put 117 there.
    g_surfacePixels[0] = 0;
    buffer.SetSurface(3, 17, 0);  // needs 17 + 16 bytes: nothing
    EXPECT_EQ(g_surfacePixels[0], 0);
}

TEST(BufferSurfaceMissing, NoSurfaceExistsWithoutTheSurfaceTable) {
    EXPECT_FALSE(Buffer_SurfaceExists(0));
    Buffer_Standard buffer(64, eBuffer_Fixed, 1);
    buffer.GetSurface(0, 0, 0, 0);
    buffer.SetSurface(0, 0, 0);
    EXPECT_EQ(BufferBytes(buffer), Bytes(64, 0));
}

}  // namespace
