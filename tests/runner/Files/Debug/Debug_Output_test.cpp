// The link's pending output and error text, and its bounded request reader.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_DebugIO.h"
#include "Files/Debug/Debug_Output.h"
#include "Platform/MemoryManager.h"

namespace {

// The string written at the start of a reply: u32 length with the NUL, the bytes.
std::string StringAt(const IBuffer& reply, int32_t at) {
    uint32_t length;
    // Copied with memcpy because a string can start at an unaligned offset, as the second error
    // text does at 9.
    std::memcpy(&length, static_cast<const uint8_t*>(reply.m_pMemory) + at, 4);
    // The length counts the NUL, so "boom" is stored as 5 and an empty string as 1; a length of 0
    // would wrap here.
    return std::string(static_cast<const char*>(reply.m_pMemory) + at + 4, length - 1);
}

class DebugOutput : public ::testing::Test {
protected:
    void SetUp() override { MemoryManager_StaticInit(); }
    // The pending text outlives a single test, so it is freed here; the first test relies on
    // starting with 0 bytes held.
    void TearDown() override { Debug_OutputFree(); }
    IBuffer reply{64, eBuffer_Grow, 1};
};

TEST_F(DebugOutput, NothingWrittenIsAnEmptyStringAndTheBufferIsMadeOnFirstUse) {
    EXPECT_EQ(Debug_OutputBytesHeld(), 0u);
    Debug_WriteOutputText(&reply);
    EXPECT_EQ(StringAt(reply, 0), "");
    Debug_OutputAppend("one\n");
    EXPECT_EQ(Debug_OutputBytesHeld(), 32768u);
}

TEST_F(DebugOutput, LinesGatherUntilSentThenTheBufferEmpties) {
    Debug_OutputAppend("one\n");
    Debug_OutputAppend("two\n");
    Debug_WriteOutputText(&reply);
    EXPECT_EQ(StringAt(reply, 0), "one\ntwo\n");
    // Back to the start, so the second string overwrites the first and is read at 0 again.
    reply.Seek(eBuffer_SeekStart, 0);
    Debug_WriteOutputText(&reply);
    EXPECT_EQ(StringAt(reply, 0), "");
}

TEST_F(DebugOutput, ALineThatDoesNotFitIsDroppedWhole) {
    // 32763 characters leave room for three of the 32766 that fit: "four" would make 32767, "abc"
    // makes exactly 32766.
    const std::string most(32766 - 3, 'a');
    Debug_OutputAppend(most.c_str());
    Debug_OutputAppend("four");  // one byte too many: dropped, not cut
    Debug_OutputAppend("abc");   // exactly fills the room
    Debug_WriteOutputText(&reply);
    EXPECT_EQ(StringAt(reply, 0), most + "abc");
}

TEST_F(DebugOutput, TheErrorTextIsSentOnceThenCleared) {
    Debug_SetErrorText("boom");
    Debug_WriteErrorText(&reply);
    // The second string begins where the first ended: 4 length bytes plus "boom" and its NUL,
    // offset 9.
    const int32_t second = reply.m_Position;
    Debug_WriteErrorText(&reply);
    EXPECT_EQ(StringAt(reply, 0), "boom");
    EXPECT_EQ(StringAt(reply, second), "");
}

TEST(DebugRequestTest, ReadsPastTheEndGiveZeroAndMarkTheRequestCut) {
    const uint8_t bytes[] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9};
    DebugRequest request(bytes, sizeof bytes);
    EXPECT_EQ(request.ReadU32(), 1u);
    EXPECT_EQ(request.ReadS32(), -1);
    EXPECT_FALSE(request.Cut());
    EXPECT_EQ(request.Remaining(), 2u);
    EXPECT_EQ(request.ReadU32(), 0u);  // two bytes left: cut
    EXPECT_TRUE(request.Cut());
    // Two bytes are still unread and one would be enough, but a cut request gives zero for later
    // reads too.
    EXPECT_EQ(request.ReadU8(), 0u);  // stays cut
}

TEST(DebugRequestTest, AStringLongerThanTheRequestIsRefusedUnread) {
    MemoryManager_StaticInit();
    const uint8_t whole[] = {3, 0, 0, 0, 'h', 'i', 0};
    DebugRequest ok(whole, sizeof whole);
    char* text = ok.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "hi");
    // The string read is a separate allocation that the caller must free.
    MemoryManager_Free(text);

    const uint8_t cut[] = {0xFF, 0xFF, 0xFF, 0x7F, 'h', 'i'};  // claims 2 GB
    DebugRequest bad(cut, sizeof cut);
    EXPECT_EQ(bad.ReadString(), nullptr);
    EXPECT_TRUE(bad.Cut());
}

TEST(DebugRequestTest, CountsAreBackPatchedAndTheWriterReturnsToTheEnd) {
    IBuffer reply(16, eBuffer_Grow, 1);
    Debug_WriteU32(&reply, 7);
    // The count's place is offset 4, after the first u32; the u64 then fills 8 to 15.
    const int32_t at = Debug_BeginCount(&reply);
    Debug_WriteU64(&reply, 0x1122334455667788ull);
    Debug_EndCount(&reply, at, 1);
    // Patching the count at 4 must leave the position at 16, or the next write would land on the
    // u64.
    EXPECT_EQ(reply.m_Position, 16);
    uint32_t count;
    uint64_t address;
    std::memcpy(&count, static_cast<uint8_t*>(reply.m_pMemory) + 4, 4);
    std::memcpy(&address, static_cast<uint8_t*>(reply.m_pMemory) + 8, 8);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(address, 0x1122334455667788ull);
}

}  // namespace
