// Buffer sounds and play queues: PCM taken from script buffers with their
// bounds checked, the script buffer held by its use count while a sound is
// made from it, and a queue that plays its buffers in order and reports each
// finished one in event 74.

#include <climits>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Sound/Audio_Buffer.h"
#include "PostedEvents.h"
#include "SoundFixture.h"

namespace {

// Holds the values as doubles, the form in which they are read from the event map, and the
// defaulted comparison lets a test check a whole list, order included, in one step.
struct QueueEvent {
    double queue, buffer, shutdown;
    bool operator==(const QueueEvent&) const = default;
};

// Events 74 waiting in the request list, in posting order.
std::vector<QueueEvent> QueueEvents() {
    std::vector<QueueEvent> events;
    // Reading removes nothing, so an event seen after one tick is still in the list after the
    // next, and expected lists have to count from the start of the test.
    for (const AsyncMapEventRecord* e : PostedEvents(ASYNC_EVENT_AUDIO_PLAYBACK))
        events.push_back({MapReal(e->mapId, "queue_id"), MapReal(e->mapId, "buffer_id"),
                          MapReal(e->mapId, "queue_shutdown")});
    return events;
}

class AudioBufferTest : public SoundTest {
protected:
    // The request list is reset here because the tests compare it exactly; an event left by an
    // earlier test would shift every entry.
    void SetUp() override {
        SoundTest::SetUp();
        savedDialogs_ = g_ShowErrorDialogs;
        g_ShowErrorDialogs = false;
        Async_ResetForTests();
        Start({});
    }
    // The sound engine goes down before the buffers are deleted, because a sound or queue left by
    // a test that ended early may still hold one of them.
    void TearDown() override {
        SoundTest::TearDown();
        Async_ResetForTests();
        for (int32_t id : buffers_) Buffer_Delete(id);
        g_ShowErrorDialogs = savedDialogs_;
    }
    // A script buffer of `size` bytes of a square wave.
    int32_t NewBuffer(int32_t size) {
        const int32_t id = Buffer_Create(size, 1, 1);
        IBuffer* b = Buffer_Get(id);
        // The level changes every 20 bytes: bytes 0 to 19 are 0xC0, 20 to 39 are 0x40, then it
        // repeats. Both bytes of a 16-bit sample are equal except where a sample straddles a
        // change, and 20 is even, so none does. The same data therefore serves both sample types.
        for (int32_t i = 0; i < size; ++i) b->m_pData[i] = static_cast<uint8_t>((i / 20) % 2 ? 0x40 : 0xC0);
        buffers_.push_back(id);
        return id;
    }
    std::vector<int32_t> buffers_;
    bool savedDialogs_ = true;
};

TEST_F(AudioBufferTest, BufferSoundsTakeTheirBytesWithinTheBufferAndHoldIt) {
    const int32_t big = NewBuffer(176400);
    const int32_t small = NewBuffer(1000);
    // Lengths follow from bytes, sample size, channels and the rate after clamping: 176400 / (2 *
    // 2) / 44100 is 1 second, and with length 0 from offset 100, (1000 - 100) / 1000 is 0.9.
    // Offset 100 with length 901 ends at 1001, one byte too far. Offset 10 plus INT_MAX does not
    // fit in 32 bits, so a check on the plain sum could miss it.
    struct Case {
        const char* what;
        int32_t buffer, type, rate, offset, length, layout;
        float seconds;   // -1: refused
        int32_t rateSeen;
    } cases[] = {
        {"16-bit stereo, one second", big, kAudioBufferS16, 44100, 0, 176400, kAudioLayoutStereo, 1.0f, 44100},
        {"length 0: the rest from the offset", small, kAudioBufferU8, 1000, 100, 0, kAudioLayoutMono, 0.9f, 1000},
        {"rate raised to 1000", small, kAudioBufferU8, 500, 0, 1000, kAudioLayoutMono, 1.0f, 1000},
        {"rate lowered to 48000", big, kAudioBufferU8, 96000, 0, 48000, kAudioLayout3d, 1.0f, 48000},
        {"negative offset becomes 0", small, kAudioBufferU8, 1000, -5, 1000, kAudioLayoutMono, 1.0f, 1000},
        {"past the end", small, kAudioBufferU8, 1000, 100, 901, kAudioLayoutMono, -1.0f, 0},
        {"a length that would wrap", small, kAudioBufferU8, 1000, 10, INT_MAX, kAudioLayoutMono, -1.0f, 0},
        {"a negative length", small, kAudioBufferU8, 1000, 10, -20, kAudioLayoutMono, -1.0f, 0},
        {"unknown type", small, 2, 1000, 0, 0, kAudioLayoutMono, -1.0f, 0},
        {"unknown layout", small, kAudioBufferU8, 1000, 0, 0, 3, -1.0f, 0},
        {"no such buffer", 9999, kAudioBufferU8, 1000, 0, 0, kAudioLayoutMono, -1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both counts are summed because a refused row may name either buffer or, with 9999,
        // neither; a refusal must leave no hold behind.
        const int32_t before = Buffer_Get(small)->m_InUseCount + Buffer_Get(big)->m_InUseCount;
        const int32_t id = Audio_CreateBufferSound(c.buffer, c.type, c.rate, c.offset, c.length, c.layout);
        if (c.seconds < 0.0f) {
            EXPECT_EQ(id, -1);
            EXPECT_EQ(Buffer_Get(small)->m_InUseCount + Buffer_Get(big)->m_InUseCount, before);
            continue;
        }
        // Stops the test on a bad id, since the next lines dereference the asset found by it.
        ASSERT_GE(id, kAudioBufferSoundBase);
        EXPECT_NEAR(Audio_GetAsset(id)->length, c.seconds, 1e-5);
        EXPECT_EQ(Audio_GetAsset(id)->sampleRate, c.rateSeen);
        EXPECT_EQ(Buffer_Get(c.buffer)->m_InUseCount, 1) << "the sound holds its buffer";
        EXPECT_NEAR(Audio_SoundLength(id), c.seconds, 1e-3) << "the AL buffer holds that many samples";
        // Freeing also brings the use count back to 0, which the next row relies on when it
        // expects exactly 1.
        EXPECT_TRUE(Audio_FreeBufferSound(id));
        EXPECT_EQ(Buffer_Get(c.buffer)->m_InUseCount, 0);
        EXPECT_FALSE(Audio_FreeBufferSound(id)) << "freed once";
    }
    // The trace gathers over all the rows, so the messages of two refused ones can be checked
    // after the loop.
    EXPECT_NE(trace.text.find("audio_create_buffer_sound: Invalid buffer id: 9999\n"), std::string::npos);
    EXPECT_NE(trace.text.find("not enough data in buffer to create sound with offset 100 length 901"),
              std::string::npos);
}

TEST_F(AudioBufferTest, AQueuePlaysItsBuffersInOrderAndReportsEach) {
    const int32_t queue = Audio_CreatePlayQueue(kAudioBufferS16, 22050, kAudioLayoutMono);
    ASSERT_EQ(queue, kAudioQueueBase);
    // At 22050 Hz in 16-bit mono these are 441, 882 and 441 samples, or 20, 40 and 20 ms. The
    // first mix has to end between 20 and 60 ms for exactly one buffer to be finished, and both
    // mixes together have to pass 80 ms.
    const std::vector<int32_t> parts = {NewBuffer(882), NewBuffer(1764), NewBuffer(441 * 2)};
    int32_t voice = -1;
    // Each call returns a voice or a failure, and only the last result is kept for the check
    // below.
    for (int32_t b : parts) voice = Audio_QueueSound(queue, b, 0, 0);
    ASSERT_GE(voice, kAudioVoiceBase);
    for (int32_t b : parts) EXPECT_EQ(Buffer_Get(b)->m_InUseCount, 1);
    Audio_Tick();
    EXPECT_TRUE(QueueEvents().empty()) << "queuing does not start playback";
    ASSERT_GE(Audio_PlaySound(queue, 1.0f, false), kAudioVoiceBase);
    EXPECT_EQ(Audio_PlaySound(queue, 1.0f, false), -1) << "already playing";
    Mix(1000);  // into the second buffer
    Audio_Tick();
    ASSERT_EQ(QueueEvents().size(), 1u);
    // The event names the script buffer passed in, not the sound made from it; shutdown is 0
    // because the buffer played out.
    EXPECT_EQ(QueueEvents()[0], (QueueEvent{double(queue), double(parts[0]), 0.0}));
    Mix(8192);
    Audio_Tick();
    const std::vector<QueueEvent> want = {{double(queue), double(parts[0]), 0.0},
                                          {double(queue), double(parts[1]), 0.0},
                                          {double(queue), double(parts[2]), 0.0}};
    EXPECT_EQ(QueueEvents(), want);
    for (int32_t b : parts) EXPECT_EQ(Buffer_Get(b)->m_InUseCount, 0) << "its buffer sound was freed";
    // Every buffer has already been reported, so freeing the drained queue adds no event and the
    // count stays at 3.
    EXPECT_TRUE(Audio_FreePlayQueue(queue));
    EXPECT_EQ(QueueEvents().size(), 3u);
}

TEST_F(AudioBufferTest, FreeingAQueueReportsEveryQueuedBufferAsShutDown) {
    const int32_t queue = Audio_CreatePlayQueue(kAudioBufferU8, 8000, kAudioLayoutMono);
    const std::vector<int32_t> parts = {NewBuffer(800), NewBuffer(800), NewBuffer(800)};
    // The queue is never played, so all three buffers are still waiting when it is freed.
    for (int32_t b : parts) ASSERT_GE(Audio_QueueSound(queue, b, 0, 0), kAudioVoiceBase);
    EXPECT_TRUE(Audio_FreePlayQueue(queue));
    const std::vector<QueueEvent> want = {{double(queue), double(parts[0]), 1.0},
                                          {double(queue), double(parts[1]), 1.0},
                                          {double(queue), double(parts[2]), 1.0}};
    // No tick runs between the free and this check: the free itself posts the events, in queue
    // order and with shutdown set to 1.
    EXPECT_EQ(QueueEvents(), want);
    for (int32_t b : parts) EXPECT_EQ(Buffer_Get(b)->m_InUseCount, 0);
    EXPECT_FALSE(Audio_FreePlayQueue(queue));
    // The buffer is still a valid one, so the refusal comes from the freed queue id, as the traced
    // message confirms.
    EXPECT_EQ(Audio_QueueSound(queue, parts[0], 0, 0), -1);
    EXPECT_NE(trace.text.find("audio_queue_buffer_sound : Invalid queue id: 200000\n"), std::string::npos);
}

}  // namespace
