/*
 * Pins down the byte stream: how its block grows, how integers, reals and strings are laid out,
 * and what happens at the edges of the data. Reads and writes share one position, so a test that
 * wants to read back what it wrote first moves the position to 0. The block size can exceed the
 * bytes written, which is why several checks compare only a leading part. The later tests build on
 * the same stream for zlib data, files supplied by installed reader functions, and byte
 * substitution.
 */
#include "Files/Support/Support_Stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "DsTestSupport.h"

namespace {

// Covers the bytes before the current position, so it shows what was written only while the
// position still stands at the end of the writing.
std::string Hex(CStream& s) { return Take([&] { char* t = nullptr; s.ToHexText(&t); return t; }()); }

// Takes the whole block by its size, whatever the position, including room that growth added but
// no write filled.
std::vector<uint8_t> Bytes(const CStream& s) { return {s.GetData(), s.GetData() + s.GetSize()}; }

TEST(Stream, GrowthDoublesOrFitsAndHexCoversOnlyWrittenBytes) {
    // Each growth takes the larger of twice the old size and the size needed. The sizes here are
    // 4, 8, 16 and then 32, where 26 would have been enough; the hex text still has only 2 x 26 =
    // 52 digits.
    CStream s(0);
    s.WriteInteger(1);
    EXPECT_EQ(s.GetSize(), 4);
    s.WriteInteger(2);
    EXPECT_EQ(s.GetSize(), 8);
    s.WriteReal(1.0);
    EXPECT_EQ(s.GetSize(), 16);
    const char ten[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(s.Write(ten, 10), 10);
    EXPECT_EQ(s.GetSize(), 32);  // max(2 x 16, 16 + 10)
    EXPECT_EQ(s.GetPosition(), 26);
    EXPECT_EQ(Hex(s).size(), 52u);
}

TEST(Stream, IntegerAndStringLayout) {
    CStream s(0);
    // 301 is 0x012D, stored lowest byte first: 2D 01 00 00.
    s.WriteInteger(301);
    EXPECT_EQ(Hex(s), "2D010000");

    CStream t(0);
    // A string is a four-byte length followed by its characters without a terminator. Null is
    // written as length 0 and comes back as null, not as an empty text.
    t.WriteString("abc");
    t.WriteString(nullptr);
    EXPECT_EQ(Hex(t), "0300000061626300000000");
    t.SetPosition(0);
    char* text = nullptr;
    t.ReadString(&text);
    EXPECT_EQ(Take(text), "abc");
    t.ReadString(&text);
    EXPECT_EQ(text, nullptr);
}

TEST(Stream, ShortReadsGiveZeroAndKeepThePosition) {
    CStream s(0);
    s.WriteInteger(7);
    // Two bytes are left. The typed reads need 4 and 8, so they take nothing, while the raw Read
    // hands over the two that exist.
    s.SetPosition(2);
    EXPECT_EQ(s.ReadInteger(), 0);
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_EQ(s.ReadReal(), 0.0);
    EXPECT_EQ(s.GetPosition(), 2);
    uint8_t buffer[8];
    EXPECT_EQ(s.Read(buffer, 8), 2);
    EXPECT_EQ(s.Read(buffer, 8), 0);
}

TEST(Stream, DamagedStringLengthReadsWhatIsThere) {
    CStream s(0);
    s.WriteInteger(0x7FFFFFF0);  // claims 2 GiB
    // The block grows to max(2 x 4, 4 + 2) = 8, so four bytes follow the length: the two letters
    // and two bytes of unused room, which must not show up in the text.
    s.Write("xy", 2);
    s.SetPosition(0);
    char* text = nullptr;
    s.ReadString(&text);
    EXPECT_EQ(Take(text), "xy");
    EXPECT_EQ(s.GetPosition(), s.GetSize());  // the rest of the block was read, no more
}

TEST(Stream, FromHexText) {
    CStream s(0);
    s.FromHexText("2d01");
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x2D, 0x01}));
    EXPECT_EQ(s.GetPosition(), 0);
    // The last digit has no partner and is dropped, leaving one byte.
    s.FromHexText("2D0");
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x2D}));
    s.FromHexText("");
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x2D}));
    s.FromHexText("zz41");  // invalid pairs are skipped
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x41}));
}

TEST(Stream, Seek) {
    CStream s(10);
    // Origin 2 counts from the end (10 - 4), 1 from the current position (6 + 2) and 0 from the
    // start. An unknown origin leaves the position alone.
    EXPECT_EQ(s.Seek(-4, 2), 6);
    EXPECT_EQ(s.Seek(2, 1), 8);
    EXPECT_EQ(s.Seek(3, 0), 3);
    EXPECT_EQ(s.Seek(100, 3), 3);
}

TEST(Stream, PositionOutsideTheBlockNeitherReadsNorWritesThere) {
    CStream s(8);
    // Seek accepts a negative position, so the reading and writing calls have to check it
    // themselves.
    s.Seek(-4, 0);
    EXPECT_EQ(s.ReadInteger(), 0);
    EXPECT_EQ(s.Write("abcd", 4), 0);
    s.WriteInteger(5);
    EXPECT_EQ(s.GetSize(), 8);
    char* text = nullptr;
    EXPECT_EQ(s.ToHexText(&text), -4);
    EXPECT_EQ(text, nullptr);
    // Past the end: a write fills the gap with zeros.
    s.Seek(12, 0);
    // Byte 12 needs a size of 13; doubling gives 16, which is larger.
    EXPECT_EQ(s.Write("z", 1), 1);
    EXPECT_EQ(s.GetSize(), 16);
}

TEST(Stream, WriteFromItsOwnBlockWhileGrowing) {
    CStream s(0);
    s.Write("abcd", 4);
    // The source pointer lies in the block being replaced, so its bytes must be fetched before the
    // old block goes away.
    EXPECT_EQ(s.Write(s.GetData(), 4), 4);  // the block moves while growing
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetData()), 8), "abcdabcd");
}

TEST(Stream, InitFromViewAndCopy) {
    CStream source(0);
    source.Write("0123456789", 10);
    source.SetPosition(2);

    CStream view(0);
    // The view starts at the source's position 2 and moves it on to 6. It borrows the source's
    // block, so it must not be used after a write that makes the source grow.
    view.InitFrom(&source, 4, true);
    EXPECT_EQ(view.GetData(), source.GetData() + 2);
    EXPECT_EQ(view.GetSize(), 4);
    EXPECT_EQ(source.GetPosition(), 6);
    EXPECT_EQ(view.Write("x", 1), 0);  // a view is never grown

    CStream copy(0);
    copy.InitFrom(&source, 100, false);
    EXPECT_EQ(copy.GetPosition(), 4);  // what remained: 6..9
    EXPECT_EQ(source.GetPosition(), 10);

    CStream whole(0);
    source.SetPosition(5);
    // Length 0 ignores the source's position 5 and takes all ten bytes; the request for a view is
    // ignored as well.
    whole.InitFrom(&source, 0, true);  // the whole source, always copied
    EXPECT_EQ(whole.m_view, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(whole.GetData()), 10), "0123456789");
    EXPECT_EQ(source.GetPosition(), source.GetSize());
}

// compressBound gives the worst-case size; compress then stores the real one in length, and the
// vector is cut to it.
std::vector<uint8_t> Compressed(const std::string& text) {
    uLongf length = compressBound(text.size());
    std::vector<uint8_t> out(length);
    compress(out.data(), &length, reinterpret_cast<const Bytef*>(text.data()), text.size());
    out.resize(length);
    return out;
}

TEST(Stream, ZDecompress) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";  // spans several chunks
    const std::vector<uint8_t> z = Compressed(text);

    CStream s(0);
    // The decompressor expects a four-byte compressed length in front of the zlib data.
    s.WriteInteger(static_cast<int32_t>(z.size()));
    s.Write(z.data(), static_cast<int32_t>(z.size()));
    s.SetPosition(0);
    ConsoleCapture trace(&TraceConsole);
    CStream* out = ZDecompressStream(&s);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetPosition(), 0);
    // The output block may be larger than the text, so only the leading bytes are compared; this
    // assertion keeps that comparison inside the block.
    ASSERT_GE(out->GetSize(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->GetData()), text.size()), text);
    EXPECT_EQ(trace.text, "ZDecompressStream " + std::to_string(z.size()) + "\nDone ZDecompressStream\n");
    delete out;
}

TEST(Stream, ZDecompressRefusesBadInput) {
    const std::vector<uint8_t> z = Compressed("hello hello hello hello");
    // The length is passed apart from the data, so a case can claim a size that does not match.
    // The result is deleted here, and only whether there was one is reported.
    auto run = [](const std::vector<uint8_t>& data, int32_t length) {
        CStream s(0);
        s.WriteInteger(length);
        if (!data.empty()) s.Write(data.data(), static_cast<int32_t>(data.size()));
        s.SetPosition(0);
        CStream* out = ZDecompressStream(&s);
        const bool made = out != nullptr;
        delete out;
        return made;
    };
    EXPECT_TRUE(run(z, static_cast<int32_t>(z.size())));
    EXPECT_FALSE(run({}, 0));
    // Tries every shorter length, up to the one that lacks just the last byte of the closing
    // checksum.
    for (size_t cut = 1; cut < z.size(); ++cut)  // ends early
        EXPECT_FALSE(run(std::vector<uint8_t>(z.begin(), z.begin() + static_cast<ptrdiff_t>(cut)),
                         static_cast<int32_t>(cut)))
            << cut;
    std::vector<uint8_t> bad = z;
    bad[0] ^= 0xFF;  // not a zlib header
    EXPECT_FALSE(run(bad, static_cast<int32_t>(bad.size())));
    EXPECT_TRUE(run(z, 0x7FFFFFFF));  // a length beyond the data: the view holds what is there
}

size_t g_fakeReads = 0;
uint8_t* FakeSaveReader(const char* path, size_t* size) {
    ++g_fakeReads;
    if (std::strcmp(path, "here.bin") != 0) return nullptr;
    auto* bytes = static_cast<uint8_t*>(MEM_ALLOC(5));
    // Five bytes without a terminator: a three-byte header to skip, then the content.
    std::memcpy(bytes, "HDRab", 5);
    *size = 5;
    return bytes;
}

TEST(Stream, LoadFileThroughTheInstalledReaders) {
    CStream s(0);
    s.LoadFile("here.bin", 0);
    EXPECT_EQ(s.GetSize(), 0);  // nothing installed: no file

    CStream_SetFileReaders(FakeSaveReader, nullptr);
    // Skipping 3 of the 5 bytes leaves "ab".
    s.LoadFile("here.bin", 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetData()), 2), "ab");
    EXPECT_EQ(s.GetSize(), 2);
    s.LoadFile("missing.bin", 0);
    EXPECT_EQ(s.GetSize(), 0);
    s.LoadFile("here.bin", 9);  // a skip past the end leaves the stream empty
    EXPECT_EQ(s.GetSize(), 0);
    // The readers are shared by the whole process, and the first check of this test relies on none
    // being installed.
    CStream_SetFileReaders(nullptr, nullptr);
}

TEST(Stream, SubstituteIsUndoneByTheInverseTable) {
    const std::string text = "var x = 1; // script";
    CStream s(0);
    s.Write(text.data(), static_cast<int32_t>(text.size()));
    // With start 0 and count 0 the whole text is replaced; the inverse table applied to each
    // character below confirms it.
    s.Substitute(1234, 0, 0);
    const std::string scrambled(reinterpret_cast<char*>(s.GetData()), text.size());
    EXPECT_NE(scrambled, text);

    uint8_t table[256], inverse[256];
    CStream_BuildSubstitution(1234, table);
    CStream_InvertSubstitution(table, inverse);
    std::string back = scrambled;
    // The cast to an unsigned byte matters: a plain char may be negative and would index before
    // the table.
    for (char& c : back) c = static_cast<char>(inverse[static_cast<uint8_t>(c)]);
    EXPECT_EQ(back, text);

    CStream part(0);
    part.Write(text.data(), static_cast<int32_t>(text.size()));
    // Offset 4 is the "x"; the characters on either side must stay as they were.
    part.Substitute(1234, 4, 1);  // one byte only
    EXPECT_EQ(std::string(reinterpret_cast<char*>(part.GetData()), 4), "var ");
    EXPECT_EQ(part.GetData()[4], table[static_cast<uint8_t>('x')]);
    EXPECT_EQ(part.GetData()[5], ' ');
}

}  // namespace
