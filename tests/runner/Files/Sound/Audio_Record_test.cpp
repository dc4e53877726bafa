// Recording through a scripted capture device: the device list, starting and
// stopping recorders, and a buffer delivered by event 73 only once more than
// a tenth of a second has been captured.

#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Sound/Audio_Record.h"
#include "PostedEvents.h"
#include "SoundFixture.h"

namespace {

// The scripted device: two names, a counter of captured samples, samples 0, 1, 2 ...
struct Scripted {
    int32_t opened = 0;
    int32_t started = 0;
    int32_t closed = 0;
    // Set by the tests to say how many samples are waiting; a read takes its count off.
    int32_t available = 0;
    // Runs on from one read to the next, so a sample's value tells how many were read before it.
    int16_t next = 0;
} s_dev;

// The names are separated by a zero byte, and the literal's own terminator adds the second zero
// that ends the list. Mic A is device 0 and mic B device 1.
const AudioCaptureSeam kScripted = {
    [] { return "mic A\0mic B\0"; },
    [](const char* name, int32_t rate, int32_t) -> void* {
        ++s_dev.opened;
        // Only mic B at the recording rate opens. Mic A gives null, which stands for a device that
        // is listed but cannot be opened.
        return std::strcmp(name, "mic B") == 0 && rate == kRecordRate ? &s_dev : nullptr;
    },
    [](void*) { ++s_dev.started; },
    [](void*) {},
    [](void*) { ++s_dev.closed; },
    [](void*) { return s_dev.available; },
    [](void*, void* out, int32_t n) {
        auto* samples = static_cast<int16_t*>(out);
        for (int32_t i = 0; i < n; ++i) samples[i] = s_dev.next++;
        s_dev.available -= n;
    },
};

class RecordTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        s_dev = Scripted{};
        Audio_SetCaptureSeam(&kScripted);
        Async_ResetForTests();
        Start({});
    }
    void TearDown() override {
        SoundTest::TearDown();
        // Removed after the base teardown, so any capture call made there still reaches the
        // scripted device.
        Audio_SetCaptureSeam(nullptr);
        Async_ResetForTests();
    }
    static std::vector<const AsyncMapEventRecord*> Recordings() { return PostedEvents(ASYNC_EVENT_AUDIO_RECORDING); }
};

TEST_F(RecordTest, TheDeviceListMustBeReadBeforeRecording) {
    // Must come before Audio_GetRecorderCount, which reads the list. Until then even device 0 is
    // "not available"; afterwards a bad index such as 3 is "out of range" instead.
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_NE(trace.text.find("audio_start_recording: device 0 not available\n"), std::string::npos);
    ASSERT_EQ(Audio_GetRecorderCount(), 2);
    const int32_t info = Audio_GetRecorderInfo(1);
    ASSERT_GE(info, 0);
    EXPECT_EQ(MapReal(info, "index"), 1.0);
    EXPECT_EQ(MapReal(info, "sample_rate"), 16000.0);
    EXPECT_EQ(MapReal(info, "data_format"), 4.0);
    // The caller owns the map that the info call returns.
    DsTable_Destroy(&g_DsMaps, info);
    EXPECT_EQ(Audio_GetRecorderInfo(2), -1);
    EXPECT_NE(trace.text.find("audio_get_recorder_info: device 2 no longer attached\n"), std::string::npos);
    EXPECT_EQ(Audio_GetRecorderInfo(-1), -1);
    EXPECT_NE(trace.text.find("audio_get_recorder_info: device -1 not available\n"), std::string::npos);
    EXPECT_EQ(Audio_StartRecording(3), -1);
    EXPECT_NE(trace.text.find("audio_start_recording: device 3 out of range\n"), std::string::npos);
    EXPECT_EQ(Audio_StartRecording(0), -1) << "mic A does not open";
    EXPECT_NE(trace.text.find("audio_start_recording : Unable to open recording device 'mic A'\n"),
              std::string::npos);
}

TEST_F(RecordTest, CapturedAudioIsDeliveredOnceMoreThanATenthOfASecondIsThere) {
    ASSERT_EQ(Audio_GetRecorderCount(), 2);
    const int32_t recorder = Audio_StartRecording(1);
    // Recorder ids are separate from device indexes: device 1 gets recorder 0, and the event's
    // channel_index below is that 0.
    ASSERT_EQ(recorder, 0);
    EXPECT_EQ(s_dev.started, 1);
    EXPECT_EQ(Audio_StartRecording(1), -1);
    EXPECT_NE(trace.text.find("audio_start_recording: device 1 already recording\n"), std::string::npos);

    s_dev.available = 1000;  // 0.0625 s
    Audio_Tick();
    EXPECT_TRUE(Recordings().empty());
    s_dev.available = 1600;  // exactly 0.1 s: not yet
    Audio_Tick();
    EXPECT_TRUE(Recordings().empty());
    // 1700 samples pass the limit of 1600 and are delivered whole, as 1700 * 2 = 3400 bytes.
    s_dev.available = 1700;
    Audio_Tick();
    ASSERT_EQ(Recordings().size(), 1u);
    const AsyncMapEventRecord* e = Recordings()[0];
    EXPECT_EQ(MapReal(e->mapId, "data_len"), 3400.0);
    EXPECT_EQ(MapReal(e->mapId, "channel_index"), 0.0);
    EXPECT_EQ(MapReal(e->mapId, "buffer_id"), e->bufferId);
    IBuffer* buffer = Buffer_Get(e->bufferId);
    ASSERT_NE(buffer, nullptr);
    ASSERT_GE(buffer->m_Size, 3400);
    int16_t last = 0;
    // Byte 3398 starts the last sample, number 1699 counting from 0. Had the first tick already
    // read its 1000 samples, the value here would be 2699, so this also shows that a tick below
    // the limit leaves the samples in the device.
    std::memcpy(&last, buffer->m_pData + 3398, 2);
    EXPECT_EQ(last, 1699) << "every captured sample, in order";
    // The read brought the available count down to 0, so this tick has nothing to post.
    Audio_Tick();
    EXPECT_EQ(Recordings().size(), 1u) << "what was read is not delivered again";

    EXPECT_EQ(Audio_StopRecording(recorder), 0);
    EXPECT_EQ(s_dev.closed, 1);
    // The first stop closed the device and ended the recorder, so its id is no longer valid for a
    // second stop.
    EXPECT_EQ(Audio_StopRecording(recorder), -1);
    EXPECT_NE(trace.text.find("audio_stop_recording : recorder 0 is not currently recording\n"), std::string::npos);
}

}  // namespace
