/*
 * Checks the buffered file layer, which holds a file's bytes in memory with a position, in two
 * ways. The text tests build files from literal bytes and check conversion, number parsing and
 * seeking without a disk. The SaveAreaTest ones open real paths: the contents are loaded on
 * opening, and a file opened for writing reaches the save area only when it is closed, so the
 * tests look at the disk after BufferedFile_Close and check its result. The last test bounds the
 * memory that a read may take.
 */
#include "Files/IO/BufferedFile.h"

#include <gtest/gtest.h>

#include <string>

#include "PeakMemory.h"
#include "SaveAreaFixture.h"

namespace {

std::string Contents(const BufferedFile* file) {
    return std::string(reinterpret_cast<const char*>(file->data), static_cast<size_t>(file->used));
}

}  // namespace

TEST(BufferedFileText, WriteTextTurnsLoneLineFeedsIntoCrLf) {
    BufferedFile* file = BufferedFile_FromMemory("", 0);
    EXPECT_EQ(BufferedFile_WriteText(file, ""), 0);
    // Eight bytes go in and ten come out: the two lone line feeds gain a carriage return each,
    // while the existing pair and the final lone carriage return stay. The result counts the bytes
    // written, not those given.
    EXPECT_EQ(BufferedFile_WriteText(file, "\na\nb\r\nc\r"), 10);
    EXPECT_EQ(Contents(file), "\r\na\r\nb\r\nc\r");
    BufferedFile_Close(file);
}

TEST(BufferedFileText, ReadRealTakesTheLongestNumber) {
    struct Case {
        const char* text;
        double value;
        int32_t consumed;
        int32_t position;  // afterwards
    };
    // Leading white space counts as consumed even when no number follows, as in "  .", and an
    // exponent without digits is left unread, so "1e" consumes one byte. Without a number the
    // value is set to 0, which the starting -1 makes visible.
    const Case cases[] = {
        {"  12.5xyz", 12.5, 6, 6}, {"-3e2,", -300.0, 4, 4}, {"\r\n\t7", 7.0, 4, 4},
        {"1e", 1.0, 1, 1},         {"abc", 0.0, 0, 0},      {"  .", 0.0, 2, 2},
        {"+.5E-1", 0.05, 6, 6},    {"", 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        BufferedFile* file = BufferedFile_FromMemory(c.text, strlen(c.text));
        double value = -1.0;
        EXPECT_EQ(BufferedFile_ReadReal(file, &value), c.consumed) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(file->position, c.position) << c.text;
        BufferedFile_Close(file);
    }
    // The conversion stops at the end of the bytes, not at a terminator.
    BufferedFile* file = BufferedFile_FromMemory("123456", 3);
    double value = 0.0;
    BufferedFile_ReadReal(file, &value);
    EXPECT_DOUBLE_EQ(value, 123.0);
    BufferedFile_Close(file);
}

TEST(BufferedFileText, BytesSeekAndEnd) {
    BufferedFile* file = BufferedFile_FromMemory("ab\r\n", 4);
    EXPECT_EQ(BufferedFile_ReadByte(file), 'a');
    EXPECT_FALSE(BufferedFile_Eoln(file));
    // Base 1 counts from the current position: 1 + 1 lands on the carriage return, which counts as
    // an end of line.
    EXPECT_EQ(BufferedFile_Seek(file, 1, 1), 2);
    EXPECT_TRUE(BufferedFile_Eoln(file));
    EXPECT_EQ(BufferedFile_Seek(file, 0, 2), 4);
    EXPECT_TRUE(BufferedFile_Eof(file));
    EXPECT_EQ(BufferedFile_ReadByte(file), 255);  // past the end, and still advancing
    EXPECT_EQ(BufferedFile_Tell(file), 5);
    // Results before the start are held at 0.
    EXPECT_EQ(BufferedFile_Seek(file, -4, 0), 0);
    EXPECT_EQ(BufferedFile_Seek(file, -9, 1), 0);
    EXPECT_EQ(BufferedFile_Seek(file, 3, 7), 0);  // unknown base
    // Base 2 counts backwards from the end, so 1 gives 4 - 1 = 3, and only one of the eight bytes
    // asked for is left to read.
    EXPECT_EQ(BufferedFile_Seek(file, 1, 2), 3);
    char block[8] = {};
    EXPECT_EQ(BufferedFile_Read(file, block, 1, 8), 1);
    EXPECT_EQ(block[0], '\n');
    BufferedFile_Close(file);
}

TEST_F(SaveAreaTest, BufferedFileModes) {
    WriteText(game + "/bundled.txt", "\xEF\xBB\xBFhello");
    // "w" starts empty even when the file exists.
    BufferedFile* file = BufferedFile_Open((game + "/bundled.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, 0);
    BufferedFile_Close(file);
    // ... and was written back into the save area, not the bundle.
    EXPECT_EQ(ReadText(save + "/bundled.txt"), "");
    EXPECT_EQ(ReadText(game + "/bundled.txt"), "\xEF\xBB\xBFhello");

    file = BufferedFile_Open((game + "/bundled.txt").c_str(), "rt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->position, 3);  // byte-order mark skipped in text mode
    EXPECT_EQ(file->path, nullptr);
    BufferedFile_Close(file);
    file = BufferedFile_Open((game + "/bundled.txt").c_str(), "rb");
    EXPECT_EQ(file->position, 0);
    BufferedFile_Close(file);

    // The bundle's path still reads the bundle, although the save area now holds an empty copy.
    // Appending starts at 8, three mark bytes and five letters, and the close replaces that empty
    // copy.
    file = BufferedFile_Open((game + "/bundled.txt").c_str(), "a+");
    EXPECT_EQ(file->position, 8);
    BufferedFile_WriteText(file, "!");
    EXPECT_TRUE(BufferedFile_Close(file));
    EXPECT_EQ(ReadText(save + "/bundled.txt"), "\xEF\xBB\xBFhello!");

    EXPECT_EQ(BufferedFile_Open((save + "/missing.txt").c_str(), "r"), nullptr);
    // Unlike "r", this mode opens a file that doesn't exist yet.
    file = BufferedFile_Open((save + "/new.bin").c_str(), "rw");
    ASSERT_NE(file, nullptr);
    BufferedFile_Seek(file, 2, 0);
    BufferedFile_Write(file, "z", 1, 1);  // the gap reads as zero
    BufferedFile_Close(file);
    EXPECT_EQ(ReadText(save + "/new.bin"), std::string("\0\0z", 3));

    // A write-back that the save area refuses is reported, not counted as done.
    file = BufferedFile_Open((outside + "/x.txt").c_str(), "w");
    // Opening a path outside succeeds, as nothing is written before the close; clearing the trace
    // ties the message to that close.
    trace.text.clear();
    EXPECT_FALSE(BufferedFile_Close(file));
    EXPECT_NE(trace.text.find("Error! unable to write file"), std::string::npos);
    EXPECT_FALSE(Exists(outside + "/x.txt"));
}

// A file opened for reading is held once: the read's block becomes the file's.
TEST_F(SaveAreaTest, BufferedFileReadHoldsTheFileOnce) {
    constexpr long kFileKiB = 32 * 1024;
    WriteSparseFile(game + "/large.bin", kFileKiB * 1024);
    // The peak only ever rises, so it is reset after the file is made and before the baseline is
    // taken.
    ResetPeakResident();
    const long before = PeakResidentKiB();
    BufferedFile* file = BufferedFile_Open((game + "/large.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, kFileKiB * 1024);
    EXPECT_EQ(file->used, kFileKiB * 1024);
    // The bound is 48 MiB for a 32 MiB file: one copy stays below it, while a second would bring
    // the rise to 64.
    EXPECT_LT(PeakResidentKiB() - before, kFileKiB * 3 / 2) << "one copy of the file, not two";
    BufferedFile_Close(file);
}
