// Buffer files in a temporary save area and game folder.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../Code/ErrorCapture.h"
#include "../IO/SaveAreaFixture.h"
#include "BufferTestUtil.h"
#include "PeakMemory.h"
#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Function_Buffer.h"

namespace {

class BufferFiles : public SaveAreaTest {
protected:
    void TearDown() override {
        Buffer_FreeAll();
        SaveAreaTest::TearDown();
    }
    static ScriptValue R(double d) { return ScriptValue_Real(d); }

    // Runs a built-in with a file name as its argument at index nameAt.
    double Run(BuiltinFunctionHandler handler, std::vector<ScriptValue> args, int nameAt, const char* name) {
        ScriptValue_SetString(&args[static_cast<size_t>(nameAt)], name);
        ScriptValue result = ScriptValue_Undefined();
        handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        ScriptValue_Free(&args[static_cast<size_t>(nameAt)]);
        return result.real;
    }

    ErrorCapture m_errors;
};

TEST_F(BufferFiles, SaveWritesTheRawRangeIntoTheSaveArea) {
    Buffer_Standard buffer(6, eBuffer_Fixed, 1);
    SetBytes(buffer, {'s', 'a', 'v', 'e', 'd', '!'});
    ASSERT_TRUE(buffer.Save("slot.bin", 0, -1));
    EXPECT_EQ(ReadText(save + "/slot.bin"), "saved!");
    EXPECT_FALSE(Exists(game + "/slot.bin"));

    ASSERT_TRUE(buffer.Save("sub/part.bin", 1, 3));  // folders are made
    EXPECT_EQ(ReadText(save + "/sub/part.bin"), "ave");

    Buffer_Standard empty;
    ASSERT_TRUE(empty.Save("empty.bin", 0, -1));
    EXPECT_EQ(ReadText(save + "/empty.bin"), "");
    EXPECT_FALSE(buffer.Save(nullptr, 0, -1));
}

TEST_F(BufferFiles, SaveAndLoadRoundTripThroughIds) {
    ScriptValue none = ScriptValue_Undefined();
    ScriptValue create[] = {R(5), R(eBuffer_Fixed), R(1)};
    ScriptValue result = ScriptValue_Undefined();
    F_BUFFER_Create(&result, nullptr, nullptr, 3, create);
    auto id = static_cast<int32_t>(result.real);
    SetBytes(*Buffer_Get(id), {1, 0, 255, 7, 9});

    Run(F_BUFFER_Save, {R(id), none}, 1, "round.bin");
    auto loaded = static_cast<int32_t>(Run(F_BUFFER_Load, {none}, 0, "round.bin"));
    ASSERT_NE(Buffer_Get(loaded), nullptr);
    EXPECT_NE(loaded, id);
    EXPECT_EQ(BufferBytes(*Buffer_Get(loaded)), (Bytes{1, 0, 255, 7, 9})) << "sized by the file";
    EXPECT_EQ(Buffer_Get(loaded)->m_Type, eBuffer_Grow);

    Run(F_BUFFER_Save_Ext, {R(id), none, R(3), R(10)}, 1, "tail.bin");
    EXPECT_EQ(ReadText(save + "/tail.bin"), std::string("\x07\x09", 2));

    // Into an existing buffer: whole file at an offset, then a part of it.
    Run(F_BUFFER_Load_Ext, {R(id), none, R(3)}, 1, "tail.bin");
    EXPECT_EQ(BufferBytes(*Buffer_Get(id)), (Bytes{1, 0, 255, 7, 9}));
    Run(F_BUFFER_Load_Partial, {R(id), none, R(1), R(1), R(0)}, 1, "round.bin");
    EXPECT_EQ(BufferBytes(*Buffer_Get(id)), (Bytes{0, 0, 255, 7, 9}));
    EXPECT_FALSE(m_errors.Reported()) << m_errors.Report();
}

TEST_F(BufferFiles, LoadFallsBackToTheGameFolder) {
    WriteText(game + "/level.dat", "bundle");
    Buffer_Standard buffer;
    ASSERT_TRUE(buffer.Load("level.dat", 0, -1, 0));
    EXPECT_EQ(BufferBytes(buffer), (Bytes{'b', 'u', 'n', 'd', 'l', 'e'}));

    ASSERT_EQ(mkdir(save.c_str(), 0777), 0);
    WriteText(save + "/level.dat", "saved");  // the save area comes first
    Buffer_Standard second;
    ASSERT_TRUE(second.Load("level.dat", 0, -1, 0));
    EXPECT_EQ(BufferBytes(second), (Bytes{'s', 'a', 'v', 'e', 'd'}));
}

TEST_F(BufferFiles, LoadFailures) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 1);
    EXPECT_FALSE(buffer.Load("missing.bin", 0, -1, 0));
    EXPECT_FALSE(buffer.Load("http://example.invalid/x.bin", 0, -1, 0));
    EXPECT_FALSE(buffer.Load("https://example.invalid/x.bin", 0, -1, 0));
    EXPECT_FALSE(buffer.Load(nullptr, 0, -1, 0));
    EXPECT_EQ(BufferBytes(buffer), Bytes(4, 0));

    ScriptValue none = ScriptValue_Undefined();
    EXPECT_EQ(Run(F_BUFFER_Load, {none}, 0, "missing.bin"), -1);
    EXPECT_TRUE(m_errors.Says("Cannot load buffer file"));
    EXPECT_EQ(Buffer_TableCapacity(), 0) << "the failed buffer was discarded";

    // A fixed buffer takes only what fits.
    WriteText(game + "/ten.bin", "0123456789");
    ASSERT_TRUE(buffer.Load("ten.bin", 0, -1, 1));
    EXPECT_EQ(BufferBytes(buffer), (Bytes{0, '0', '1', '2'}));
}

// A file is read once, straight into the new buffer, and one larger than any
// buffer is refused before it is read: the peak memory tells either way.
TEST_F(BufferFiles, LoadReadsAFileOnceAndRefusesOneTooLargeUnread) {
    ScriptValue none = ScriptValue_Undefined();
    constexpr long kFileKiB = 32 * 1024;
    WriteSparseFile(game + "/fits.bin", kFileKiB * 1024);
    ResetPeakResident();
    long before = PeakResidentKiB();
    const auto id = static_cast<int32_t>(Run(F_BUFFER_Load, {none}, 0, "fits.bin"));
    ASSERT_NE(Buffer_Get(id), nullptr);
    EXPECT_EQ(Buffer_Get(id)->m_Size, kFileKiB * 1024);
    EXPECT_EQ(Buffer_Get(id)->m_UsedSize, kFileKiB * 1024);
    EXPECT_LT(PeakResidentKiB() - before, kFileKiB * 3 / 2) << "one copy of the file, not two";

    WriteSparseFile(game + "/huge.bin", static_cast<off_t>(kBufferMaxSize) + 1);
    ResetPeakResident();
    before = PeakResidentKiB();
    EXPECT_EQ(Run(F_BUFFER_Load, {none}, 0, "huge.bin"), -1);
    EXPECT_TRUE(m_errors.Says("Cannot load buffer file"));
    EXPECT_LT(PeakResidentKiB() - before, 16 * 1024) << "refused unread";
}

// A part of a file is read alone, clamped to the file as a copy clamps its
// source: from a file of any size, at flat memory. Two bytes from the last
// one a file of n bytes can hold tell whether the file is longer than n.
TEST_F(BufferFiles, LoadOfAPartReadsOnlyThatPart) {
    const std::string huge = game + "/huge.bin";
    WriteSparseFile(huge, off_t{5} << 30);
    {
        const int fd = open(huge.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "xy", 2, 4096), 2);
        close(fd);
    }
    ResetPeakResident();
    const long before = PeakResidentKiB();
    Buffer_Standard part(1, eBuffer_Grow, 1);
    ASSERT_TRUE(part.Load("huge.bin", 4096, 2, 1));
    EXPECT_EQ(BufferBytes(part), (Bytes{0, 'x', 'y'}));
    Buffer_Standard whole;
    EXPECT_FALSE(whole.Load("huge.bin", 0, -1, 0)) << "no buffer holds the whole of it";
    EXPECT_FALSE(whole.Load("huge.bin", 4096, -1, 0)) << "nor all of it from an offset";
    EXPECT_LT(PeakResidentKiB() - before, 4 * 1024);

    constexpr int32_t kFits = 4096;
    for (const int32_t length : {0, 1, kFits - 1, kFits, kFits + 1, kFits + 2}) {
        WriteText(game + "/probe.bin", std::string(static_cast<size_t>(length), 'p'));
        Buffer_Standard probe(1, eBuffer_Grow, 1);
        ASSERT_TRUE(probe.Load("probe.bin", kFits - 1, 2, 0)) << length;
        EXPECT_EQ(probe.m_Size, length > kFits ? 2 : 1) << length;
    }
    // Nothing to copy still grows a buffer to the destination.
    Buffer_Standard grown(1, eBuffer_Grow, 1);
    ASSERT_TRUE(grown.Load("probe.bin", 0, 0, 6));
    EXPECT_EQ(grown.m_Size, 6);
}

}  // namespace
