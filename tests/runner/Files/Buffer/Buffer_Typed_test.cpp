// Typed reads and writes: byte layouts, alignment, the ends of each kind,
// strings, seeking, peek and poke, resizing and raw blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "BufferTestUtil.h"
#include "Files/Buffer/Buffer_Fast.h"
#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Code/Code_Array.h"
#include "Platform/MemoryManager.h"

namespace {

// One write-and-read case. bytes holds exactly what the type occupies, so its length doubles as
// the expected position, and readBack differs from written where the type loses information: 300
// in a u8 is 300 - 256 = 44, and 4294967301 in a u32 is 5.
struct LayoutCase {
    const char* label;
    int32_t type;
    double written;
    Bytes bytes;
    double readBack;
};

// Every data type that holds a number, as little-endian bytes.
const LayoutCase kLayouts[] = {
    {"u8 keeps the low byte", eBuffer_U8, 300, {0x2C}, 44},
    {"u8 of -1", eBuffer_U8, -1, {0xFF}, 255},
    {"u8 truncates toward zero", eBuffer_U8, 7.9, {0x07}, 7},
    {"s8", eBuffer_S8, -2, {0xFE}, -2},
    {"u16", eBuffer_U16, 0x1234, {0x34, 0x12}, 0x1234},
    {"u16 of -1", eBuffer_U16, -1, {0xFF, 0xFF}, 65535},
    {"s16", eBuffer_S16, -2, {0xFE, 0xFF}, -2},
    {"u32 of -1 stores four FF", eBuffer_U32, -1, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
    {"u32 keeps the low 32 bits of a 64-bit value", eBuffer_U32, 4294967301.0, {0x05, 0, 0, 0}, 5},
    {"s32 truncates toward zero", eBuffer_S32, -1.9, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
    {"s32 out of range is the lowest value", eBuffer_S32, 4294967295.0, {0, 0, 0, 0x80}, -2147483648.0},
    {"f32", eBuffer_F32, 1.5, {0x00, 0x00, 0xC0, 0x3F}, 1.5},
    {"f32 rounds to single precision", eBuffer_F32, 0.1, {0xCD, 0xCC, 0xCC, 0x3D}, static_cast<double>(0.1f)},
    {"f64", eBuffer_F64, 1.5, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 1.5},
    {"bool at 0.5 is 0", eBuffer_Bool, 0.5, {0x00}, 0},
    {"bool above 0.5 is 1", eBuffer_Bool, 0.51, {0x01}, 1},
    {"u64 keeps the real's bit pattern", eBuffer_U64, 1.5, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 1.5},
};

// The parameter is the buffer kind: layouts must not depend on it, so the same tests run for the
// four kinds listed at the instantiation below.
class TypedLayout : public testing::TestWithParam<int32_t> {};

TEST_P(TypedLayout, NumbersAreStoredLittleEndianAndReadBack) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.label);
        Buffer_Standard buffer(16, GetParam(), 1);
        OwnedValue value(c.written);
        ASSERT_EQ(buffer.Write(c.type, value.p()), 0);
        EXPECT_EQ(buffer.m_Position, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(BufferBytes(buffer, 0, static_cast<int32_t>(c.bytes.size())), c.bytes);
        EXPECT_EQ(buffer.m_pData[c.bytes.size()], 0) << "wrote past the value";

        buffer.Seek(eBuffer_SeekStart, 0);
        OwnedValue read;
        ASSERT_EQ(buffer.Read(c.type, read.p()), 0);
        EXPECT_EQ(read.v.Kind(), VALUE_REAL);
        EXPECT_EQ(read.v.real, c.readBack);
    }
}

TEST_P(TypedLayout, TextsWithAndWithoutTerminator) {
    Buffer_Standard buffer(16, GetParam(), 1);
    // In UTF-8 the é takes two bytes, C3 A9, so the string needs 4 bytes with its terminator and
    // the text 3. The 0 at offset 7 is untouched memory, not a terminator, as position 7 shows.
    OwnedValue text("hé");
    ASSERT_EQ(buffer.Write(eBuffer_String, text.p()), 0);
    ASSERT_EQ(buffer.Write(eBuffer_Text, text.p()), 0);
    EXPECT_EQ(BufferBytes(buffer, 0, 8), (Bytes{'h', 0xC3, 0xA9, 0, 'h', 0xC3, 0xA9, 0}));
    EXPECT_EQ(buffer.m_Position, 7);

    buffer.Seek(eBuffer_SeekStart, 0);
    OwnedValue read;
    ASSERT_EQ(buffer.Read(eBuffer_Text, read.p()), 0);  // reads to the 0 byte, like a string
    EXPECT_EQ(read.Text(), "hé");
    EXPECT_EQ(buffer.m_Position, 4);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TypedLayout, testing::Values(eBuffer_Fixed, eBuffer_Grow, eBuffer_Wrap, eBuffer_VBuffer));

TEST(BufferTyped, RefusedTypes) {
    Buffer_Standard buffer(8, eBuffer_Fixed, 1);
    OwnedValue number(1);
    EXPECT_EQ(buffer.Write(eBuffer_F16, number.p()), -1);
    EXPECT_EQ(buffer.Write(99, number.p()), -1);
    EXPECT_EQ(buffer.Write(eBuffer_String, number.p()), -1) << "a real has no text";
    EXPECT_EQ(buffer.Write(eBuffer_Text, number.p()), -1);
    EXPECT_EQ(buffer.m_Position, 0);
    EXPECT_EQ(BufferBytes(buffer), Bytes(8, 0));

    // A 16-bit float read skips its two bytes and gives 0.
    buffer.m_pData[0] = 0x11;
    OwnedValue read;
    // Unlike a read past the end, this failure moves the position: the two bytes are passed over
    // and the result is 0, not -3.
    EXPECT_EQ(buffer.Read(eBuffer_F16, read.p()), -1);
    EXPECT_EQ(read.v.real, 0);
    EXPECT_EQ(buffer.m_Position, 2);
    EXPECT_EQ(buffer.Read(99, read.p()), -1);
    EXPECT_EQ(read.v.real, 0);
}

TEST(BufferTyped, BoolReadsTheByteAsItIs) {
    Buffer_Standard buffer(1, eBuffer_Fixed, 1);
    buffer.m_pData[0] = 7;
    OwnedValue read;
    // Writing turns a bool into 0 or 1, reading does not: a byte put there by other means comes
    // back as its own number, here 7.
    ASSERT_EQ(buffer.Read(eBuffer_Bool, read.p()), 0);
    EXPECT_EQ(read.v.real, 7);
}

TEST(BufferTyped, U64KeepsIntegerPayloads) {
    Buffer_Standard buffer(8, eBuffer_Fixed, 1);
    // This number spans 54 significant bits, one more than a double holds, so it survives only as
    // a 64-bit integer. The check reads v64 for that reason.
    ScriptValue big = ScriptValue_Int64(0x0102030405060708LL);
    ASSERT_EQ(buffer.Write(eBuffer_U64, &big), 0);
    EXPECT_EQ(BufferBytes(buffer), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    buffer.Seek(eBuffer_SeekStart, 0);
    OwnedValue read;
    ASSERT_EQ(buffer.Read(eBuffer_U64, read.p()), 0);
    EXPECT_EQ(read.v.v64, 0x0102030405060708LL);
}

// --- the ends of each kind ---

TEST(BufferEnds, FixedReadPastTheEndGivesMinusThree) {
    Buffer_Standard buffer(3, eBuffer_Fixed, 1);
    OwnedValue read;
    EXPECT_EQ(buffer.Read(eBuffer_S32, read.p()), -1) << "4 bytes do not fit in 3";
    // Failure has two signs: the return value -1 and the number -3 left in the result. The
    // position stays where it was, so a smaller type could still be read.
    EXPECT_EQ(read.v.real, -3);
    EXPECT_EQ(buffer.m_Position, 0);

    buffer.Seek(eBuffer_SeekStart, 3);
    EXPECT_EQ(buffer.Read(eBuffer_U8, read.p()), -1);
    EXPECT_EQ(read.v.real, -3);
}

TEST(BufferEnds, FixedWriteThatDoesNotFitWritesNothing) {
    Buffer_Standard buffer(6, eBuffer_Fixed, 1);
    buffer.Seek(eBuffer_SeekStart, 4);
    OwnedValue value(-1);
    // Bytes 4 to 7 are needed and 5 is the last one, so not even the two that fit are stored. The
    // texts are measured the same way: 4 + 4 and 4 + 3 both pass 6.
    EXPECT_EQ(buffer.Write(eBuffer_S32, value.p()), -2);
    EXPECT_EQ(BufferBytes(buffer), Bytes(6, 0));
    EXPECT_EQ(buffer.m_Position, 4);

    OwnedValue text("abc");
    EXPECT_EQ(buffer.Write(eBuffer_String, text.p()), -2) << "four bytes with the terminator";
    EXPECT_EQ(buffer.Write(eBuffer_Text, text.p()), -2);
}

TEST(BufferEnds, AlignedWriteAtTheEndFails) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 4);
    OwnedValue value(9);
    ASSERT_EQ(buffer.Write(eBuffer_U8, value.p()), 0);
    EXPECT_EQ(buffer.m_pData[0], 9);
    // The position goes from 1 up to the next multiple of 4 before the space check. That check
    // then fails, but the move stays, so a refused write can change the position of an aligned
    // buffer.
    EXPECT_EQ(buffer.Write(eBuffer_S32, value.p()), -2);
    EXPECT_EQ(buffer.m_Position, 4) << "aligned first";
}

TEST(BufferEnds, GrowDoublesUntilItFits) {
    Buffer_Standard buffer(1, eBuffer_Grow, 1);
    OwnedValue value(1);
    // Three single bytes take the size from 1 through 2 to 4. The s32 then starts at 3 and needs
    // 7, which 8 covers; the last byte is unused room, which only m_UsedSize tells apart.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(buffer.Write(eBuffer_U8, value.p()), 0);
    EXPECT_EQ(buffer.m_Size, 4);
    EXPECT_EQ(buffer.m_UsedSize, 3);
    ASSERT_EQ(buffer.Write(eBuffer_S32, value.p()), 0);
    EXPECT_EQ(buffer.m_Size, 8);
    EXPECT_EQ(BufferBytes(buffer), (Bytes{1, 1, 1, 1, 0, 0, 0, 0}));

    // One write may need several doublings.
    OwnedValue text("0123456789abcdefghij");
    ASSERT_EQ(buffer.Write(eBuffer_String, text.p()), 0);
    EXPECT_EQ(buffer.m_Size, 32);
    EXPECT_EQ(buffer.m_UsedSize, 28);
}

TEST(BufferEnds, GrowFromNothingSizesOnTheFirstWrite) {
    Buffer_Standard buffer;  // size 0, kind grow
    OwnedValue value(5);
    // Doubling 0 would stay at 0, so an empty buffer needs another start. The 2 here and the 8
    // that ReadStopsAtTheUsedSize gets for six bytes both fit doubling from 1.
    ASSERT_EQ(buffer.Write(eBuffer_U16, value.p()), 0);
    EXPECT_EQ(buffer.m_Size, 2);
    EXPECT_EQ(BufferBytes(buffer), (Bytes{5, 0}));
}

TEST(BufferEnds, WrapContinuesAtTheStart) {
    Buffer_Standard buffer(5, eBuffer_Wrap, 1);
    OwnedValue text("abcdef");
    ASSERT_EQ(buffer.Write(eBuffer_Text, text.p()), 0);
    EXPECT_EQ(BufferBytes(buffer), (Bytes{'f', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(buffer.m_Position, 1);

    // A number that straddles the end reads back across it.
    buffer.Seek(eBuffer_SeekStart, 3);
    OwnedValue value(0x11223344);
    // The low bytes 44 33 fill offsets 3 and 4, then 22 11 go to 0 and 1 and replace f and b. The
    // read has to gather them in the same order.
    ASSERT_EQ(buffer.Write(eBuffer_S32, value.p()), 0);
    EXPECT_EQ(BufferBytes(buffer), (Bytes{0x22, 0x11, 'c', 0x44, 0x33}));
    EXPECT_EQ(buffer.m_Position, 2);
    buffer.Seek(eBuffer_SeekStart, 3);
    OwnedValue read;
    ASSERT_EQ(buffer.Read(eBuffer_S32, read.p()), 0);
    EXPECT_EQ(read.v.real, 0x11223344);

    // A position past the end is brought back before the write.
    buffer.Seek(eBuffer_SeekStart, 12);
    ASSERT_EQ(buffer.Write(eBuffer_U8, value.p()), 0);
    EXPECT_EQ(buffer.m_pData[2], 0x44);
    EXPECT_EQ(buffer.m_Position, 3);
}

TEST(BufferEnds, WrapKeepsTheAlignmentGridAcrossTheWrap) {
    // Six bytes, alignment 4: the second item straddles the end, and the
    // third lands where the grid continues (stream offset 8 is buffer offset 2).
    Buffer_Standard buffer(6, eBuffer_Wrap, 4);
    OwnedValue one(1), two(2), three(3);
    ASSERT_EQ(buffer.Write(eBuffer_U32, one.p()), 0);
    ASSERT_EQ(buffer.Write(eBuffer_U32, two.p()), 0);
    // The second value covers offsets 4 5 0 1 and passes the end once, so the phase becomes 6 mod
    // 4 = 2. Alignment is judged on position plus phase: 2 + 2 = 4 is on the grid and nothing is
    // skipped.
    EXPECT_EQ(buffer.m_Position, 2);
    EXPECT_EQ(buffer.m_AlignmentPhase, 2);
    ASSERT_EQ(buffer.Write(eBuffer_U32, three.p()), 0);
    // The third value covers 2 to 5 and with it the 2 stored at offset 4. Ending at 6 it wraps
    // again, and the phase is (2 + 6) mod 4 = 0.
    EXPECT_EQ(BufferBytes(buffer), (Bytes{0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(buffer.m_Position, 0);
    EXPECT_EQ(buffer.m_AlignmentPhase, 0);

    // Reading back from the start follows the same grid.
    buffer.Seek(eBuffer_SeekStart, 0);
    OwnedValue read;
    buffer.Read(eBuffer_U32, read.p());
    buffer.Read(eBuffer_U32, read.p());
    // Without the phase, position 2 would be rounded up to 4 and this read would give 0.
    ASSERT_EQ(buffer.Read(eBuffer_U32, read.p()), 0);
    EXPECT_EQ(read.v.real, 3);
}

TEST(BufferEnds, WrapSeekBackwardsOverTheStartShiftsThePhase) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 4);
    buffer.Seek(eBuffer_SeekStart, 1);
    // 1 - 3 = -2 lands on 4, one turn back. Position 4 plus phase 2 is 6, which is as far from a
    // multiple of 4 as -2 is, so the grid is kept.
    EXPECT_EQ(buffer.Seek(eBuffer_SeekRelative, -3), 4);
    EXPECT_EQ(buffer.m_AlignmentPhase, 2);  // (0 + 4 - 6 mod 4) mod 4
    EXPECT_EQ(buffer.Seek(eBuffer_SeekRelative, 8), 0);  // forward over the end twice: phase + 12
    EXPECT_EQ(buffer.m_AlignmentPhase, 2);
    buffer.Seek(eBuffer_SeekEnd, 0);
    EXPECT_EQ(buffer.m_AlignmentPhase, 0);
}

TEST(BufferEnds, FastBufferTakesBytesOnly) {
    Buffer_Fast buffer(2, 4);
    OwnedValue value(258);
    // A fast buffer refuses other types with -4, even s8, though that is one byte too. Its
    // alignment argument of 4 has no effect: the two bytes land side by side, each the low byte of
    // 258.
    EXPECT_EQ(buffer.Write(eBuffer_S32, value.p()), -4);
    ASSERT_EQ(buffer.Write(eBuffer_U8, value.p()), 0);
    ASSERT_EQ(buffer.Write(eBuffer_U8, value.p()), 0);  // no alignment: next byte
    EXPECT_EQ(BufferBytes(buffer), (Bytes{2, 2}));
    EXPECT_EQ(buffer.Write(eBuffer_U8, value.p()), -2);

    buffer.Seek(eBuffer_SeekStart, 1);
    OwnedValue read;
    ASSERT_EQ(buffer.Read(eBuffer_U8, read.p()), 0);
    EXPECT_EQ(read.v.real, 2);
    EXPECT_EQ(buffer.Read(eBuffer_U8, read.p()), -2);
    EXPECT_EQ(read.v.real, 0) << "a fast buffer's end reads as 0, not -3";
    EXPECT_EQ(buffer.Read(eBuffer_S8, read.p()), -4);

    buffer.Poke(1, eBuffer_U8, value.p());
    buffer.Poke(2, eBuffer_U8, value.p());  // outside: nothing
    buffer.Poke(0, eBuffer_S16, value.p());
    buffer.Peek(1, eBuffer_U8, read.p());
    EXPECT_EQ(read.v.real, 2);
    buffer.Peek(0, eBuffer_S16, read.p());
    EXPECT_EQ(read.v.real, 0);
}

// --- alignment ---

TEST(BufferAlignment, RequestsRoundUpToAPowerOfTwo) {
    // Requests go up to the next power of two and are capped at 1024, and 0 becomes 1. The
    // alignment applies to the address of the memory as well as to offsets, hence the pointer
    // check.
    EXPECT_EQ(Buffer_AlignmentFor(1), 1);
    EXPECT_EQ(Buffer_AlignmentFor(3), 4);
    EXPECT_EQ(Buffer_AlignmentFor(5), 8);
    EXPECT_EQ(Buffer_AlignmentFor(1024), 1024);
    EXPECT_EQ(Buffer_AlignmentFor(5000), 1024);
    EXPECT_EQ(Buffer_AlignmentFor(0), 1);

    Buffer_Standard buffer(10, eBuffer_Fixed, 1024);
    EXPECT_EQ(buffer.m_Alignment, 1024);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 1024, 0u);
}

TEST(BufferAlignment, ReadsAndWritesMoveToTheGrid) {
    Buffer_Standard buffer(16, eBuffer_Fixed, 4);
    OwnedValue a(0xAA), b(0x01020304);
    buffer.Write(eBuffer_U8, a.p());
    buffer.Write(eBuffer_U32, b.p());
    buffer.Write(eBuffer_U8, a.p());
    EXPECT_EQ(BufferBytes(buffer, 0, 9), (Bytes{0xAA, 0, 0, 0, 4, 3, 2, 1, 0xAA}));
    EXPECT_EQ(buffer.m_Position, 9);

    buffer.Seek(eBuffer_SeekStart, 1);
    OwnedValue read;
    ASSERT_EQ(buffer.Read(eBuffer_U32, read.p()), 0);
    EXPECT_EQ(read.v.real, 0x01020304);

    // Peek and poke never align.
    buffer.Peek(5, eBuffer_U16, read.p());
    EXPECT_EQ(read.v.real, 0x0203);
}

// --- strings ---

TEST(BufferStrings, ReadStopsAtTheUsedSize) {
    Buffer_Standard buffer;  // grows: the used size is what was written
    OwnedValue text("abcdef");
    buffer.Write(eBuffer_Text, text.p());  // no terminator
    EXPECT_EQ(buffer.m_Size, 8);
    EXPECT_EQ(buffer.m_UsedSize, 6);
    buffer.Seek(eBuffer_SeekStart, 2);
    OwnedValue read;
    // No terminator was written, so the text ends at the used size 6 and not at the size 8. The
    // position still moves as if a 0 byte had been read, to 7, and from there a further read
    // yields an empty text.
    ASSERT_EQ(buffer.Read(eBuffer_String, read.p()), 0);
    EXPECT_EQ(read.Text(), "cdef");
    EXPECT_EQ(buffer.m_Position, 7) << "one past the used size";

    ASSERT_EQ(buffer.Read(eBuffer_String, read.p()), 0) << "past the used size: an empty text";
    EXPECT_EQ(read.Text(), "");
    EXPECT_EQ(buffer.m_Position, 8);
}

TEST(BufferStrings, WriteStringAndReadStringRoundTrip) {
    Buffer_Standard buffer(1, eBuffer_Grow, 1);
    buffer.WriteString("tile");
    // A null text is stored as the single character 0x04 with a terminator, so it reads back as a
    // text of its own and can be told apart from an empty one.
    buffer.WriteString(nullptr);
    EXPECT_EQ(BufferBytes(buffer, 0, 7), (Bytes{'t', 'i', 'l', 'e', 0, 0x04, 0}));
    EXPECT_EQ(buffer.m_Scratch.Kind(), VALUE_UNDEFINED);

    buffer.Seek(eBuffer_SeekStart, 0);
    char* first = buffer.ReadString();
    char* second = buffer.ReadString();
    EXPECT_STREQ(first, "tile");
    EXPECT_STREQ(second, "\x04");
    MemoryManager_Free(first);
    MemoryManager_Free(second);

    buffer.Seek(eBuffer_SeekEnd, 0);
    EXPECT_EQ(buffer.ReadString(), nullptr);
}

TEST(BufferStrings, SavedValuesRoundTripThroughARealBuffer) {
    Buffer_Standard buffer(4, eBuffer_Grow, 1);
    OwnedValue text("saved");
    // Values are stored back to back, so they must be read in the order they were written.
    ASSERT_TRUE(ScriptValue_Serialise(text.p(), &buffer));
    OwnedValue number(2.25);
    ASSERT_TRUE(ScriptValue_Serialise(number.p(), &buffer));

    buffer.Seek(eBuffer_SeekStart, 0);
    OwnedValue a, b;
    ASSERT_TRUE(ScriptValue_Deserialise(a.p(), &buffer));
    ASSERT_TRUE(ScriptValue_Deserialise(b.p(), &buffer));
    EXPECT_EQ(a.Text(), "saved");
    EXPECT_EQ(b.v.real, 2.25);
}

// --- seek, peek, poke ---

TEST(BufferSeek, Bases) {
    Buffer_Standard buffer(10, eBuffer_Fixed, 1);
    EXPECT_EQ(buffer.Seek(eBuffer_SeekEnd, 0), 10);
    // From the end the offset is subtracted: 10 - 3 = 7. Results below 0 stop at 0 for all three
    // bases, but there is no limit above, so it is the later write at 25 that finds no room and
    // gives -2.
    EXPECT_EQ(buffer.Seek(eBuffer_SeekEnd, 3), 7);
    EXPECT_EQ(buffer.Seek(eBuffer_SeekEnd, 30), 0);
    EXPECT_EQ(buffer.Seek(eBuffer_SeekStart, -5), 0);
    EXPECT_EQ(buffer.Seek(eBuffer_SeekStart, 25), 25) << "no upper bound";
    EXPECT_EQ(buffer.Seek(eBuffer_SeekRelative, -30), 0);
    EXPECT_EQ(buffer.Seek(eBuffer_SeekRelative, 4), 4);
    EXPECT_EQ(buffer.Seek(7, 1), 4) << "an unknown base leaves the position";
    buffer.Seek(eBuffer_SeekStart, INT32_MAX);
    EXPECT_EQ(buffer.Seek(eBuffer_SeekRelative, INT32_MAX), INT32_MAX) << "no overflow";

    OwnedValue value(1);
    buffer.Seek(eBuffer_SeekStart, 25);
    EXPECT_EQ(buffer.Write(eBuffer_U8, value.p()), -2);
}

TEST(BufferPeekPoke, NeverMoveThePosition) {
    Buffer_Standard buffer;
    buffer.Resize(8);
    buffer.m_UsedSize = 0;
    OwnedValue value(0x0A0B);
    buffer.Poke(2, eBuffer_U16, value.p());
    EXPECT_EQ(BufferBytes(buffer), (Bytes{0, 0, 0x0B, 0x0A, 0, 0, 0, 0}));
    EXPECT_EQ(buffer.m_Position, 0);
    EXPECT_EQ(buffer.m_UsedSize, 4);

    OwnedValue read;
    buffer.Peek(2, eBuffer_U16, read.p());
    EXPECT_EQ(read.v.real, 0x0A0B);

    // Outside, negative, unsupported: nothing, and peek gives 0.
    buffer.Poke(7, eBuffer_U16, value.p());
    // The buffer is of the grow kind, yet a poke outside it is dropped and the size stays 8.
    buffer.Poke(-1, eBuffer_U8, value.p());
    buffer.Poke(0, eBuffer_U64, value.p());
    buffer.Poke(0, eBuffer_F16, value.p());
    EXPECT_EQ(BufferBytes(buffer), (Bytes{0, 0, 0x0B, 0x0A, 0, 0, 0, 0}));
    buffer.Peek(7, eBuffer_U16, read.p());
    EXPECT_EQ(read.v.real, 0);
    buffer.Peek(-1, eBuffer_U8, read.p());
    EXPECT_EQ(read.v.real, 0);
    buffer.Peek(2, eBuffer_U64, read.p());
    EXPECT_EQ(read.v.real, 0) << "peek reads types 1 to 10 only";

    OwnedValue text("xy");
    buffer.Poke(5, eBuffer_String, text.p());
    EXPECT_EQ(BufferBytes(buffer, 5), (Bytes{'x', 'y', 0}));
    EXPECT_EQ(buffer.m_UsedSize, 8);
}

TEST(BufferPeekPoke, WrapBuffersWrapTheOffset) {
    Buffer_Standard buffer(4, eBuffer_Wrap, 1);
    OwnedValue value(0x0102);
    buffer.Poke(7, eBuffer_U16, value.p());  // 7 mod 4 = 3, then offset 0
    EXPECT_EQ(BufferBytes(buffer), (Bytes{0x01, 0, 0, 0x02}));
    OwnedValue read;
    buffer.Peek(3, eBuffer_U16, read.p());
    EXPECT_EQ(read.v.real, 0x0102);
    EXPECT_EQ(buffer.m_AlignmentPhase, 0);
}

// --- resize and raw blocks ---

TEST(BufferResize, KeepsTheCommonPartAndResetsAPositionPastTheEnd) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 8);
    SetBytes(buffer, {1, 2, 3, 4});
    buffer.Seek(eBuffer_SeekStart, 3);
    buffer.Resize(6);
    EXPECT_EQ(BufferBytes(buffer), (Bytes{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(buffer.m_Position, 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.m_pData) % 8, 0u);

    // Position 3 lies past the new size, and it goes to 0 rather than to the new end at 2. The
    // used size is cut along with it.
    buffer.Resize(2);
    EXPECT_EQ(BufferBytes(buffer), (Bytes{1, 2}));
    EXPECT_EQ(buffer.m_Position, 0);
    EXPECT_EQ(buffer.m_UsedSize, 2);

    buffer.Resize(-1);  // refused
    EXPECT_EQ(buffer.m_Size, 2);
}

TEST(BufferBlocks, EachKindAtItsEnd) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};

    Buffer_Standard fixed(4, eBuffer_Fixed, 4);
    fixed.Seek(eBuffer_SeekStart, 1);  // no alignment for blocks
    // The result counts bytes: 2 * 3 were asked for and 3 fit, which is one and a half elements. A
    // caller must not take it for an element count.
    EXPECT_EQ(fixed.WriteBlock(bytes, 2, 3), 3) << "only what fits";
    EXPECT_EQ(BufferBytes(fixed), (Bytes{0, 1, 2, 3}));
    EXPECT_EQ(fixed.WriteBlock(bytes, 1, 1), 0);

    Buffer_Standard grow(2, eBuffer_Grow, 1);
    grow.Seek(eBuffer_SeekStart, 1);
    // Unlike a typed write, which would double from 2 to 8, a block grows the buffer to just 1 + 6
    // = 7.
    EXPECT_EQ(grow.WriteBlock(bytes, 1, 6), 6);
    EXPECT_EQ(grow.m_Size, 7) << "grows to exactly fit";
    EXPECT_EQ(grow.m_Position, 7);

    Buffer_Standard wrap(4, eBuffer_Wrap, 1);
    wrap.Seek(eBuffer_SeekStart, 2);
    EXPECT_EQ(wrap.WriteBlock(bytes, 1, 4), 4);
    EXPECT_EQ(BufferBytes(wrap), (Bytes{3, 4, 1, 2}));
    EXPECT_EQ(wrap.m_Position, 2);

    uint8_t out[6] = {};
    wrap.Seek(eBuffer_SeekStart, 3);
    EXPECT_EQ(wrap.ReadBlock(out, 1, 3), 3);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{2, 3, 4}));
    fixed.Seek(eBuffer_SeekStart, 2);
    EXPECT_EQ(fixed.ReadBlock(out, 1, 6), 2);
    EXPECT_EQ(Bytes(out, out + 2), (Bytes{2, 3}));
}

TEST(BufferConstruction, OverMemoryUsesItDirectly) {
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(5));
    block[4] = 9;
    {
        // The buffer starts one byte into the block, so its offset 3 is block[4]. The inner scope
        // destroys the buffer before the block is freed, and since it does not own the memory
        // there is exactly one free.
        Buffer_Standard buffer(block + 1, 4, eBuffer_Fixed, 1, false);
        EXPECT_EQ(buffer.GetData(), block + 1);
        EXPECT_EQ(buffer.m_UsedSize, 4);
        OwnedValue read;
        buffer.Peek(3, eBuffer_U8, read.p());
        EXPECT_EQ(read.v.real, 9);
    }
    MemoryManager_Free(block);  // not owned by the buffer
}

}  // namespace
