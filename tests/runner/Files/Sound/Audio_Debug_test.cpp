// The audio debug displays, recorded: a row only for each playing source,
// the sync group's header, buffers and layer rows, the position markers, and
// what audio_debug and audio_sync_group_debug do to the overlay's flags.

#include "Files/Sound/Audio_Debug.h"

#include "../Function/BuiltinByName.h"
#include "Files/Graphics/DebugOverlay.h"
#include "Files/Sound/Audio_SyncGroup.h"
#include "OggLayers.h"
#include "SoundFixture.h"

namespace {

// Texts and rectangles share one list, which keeps the order in which they were drawn.
struct Drawn {
    std::string text;  // empty for a rectangle
    float x, y;
    uint32_t colour;
};
// The drawing callbacks are plain functions with no context argument, so they reach the running
// test's list through this pointer. It is valid only between SetUp and TearDown.
std::vector<Drawn>* g_drawn = nullptr;

// The unnamed argument is dropped; only position, colour and text are checked.
void RecordPrint(float x, float y, uint32_t, uint32_t colour, const char* text) {
    g_drawn->push_back({text, x, y, colour});
}
void RecordRect(float x, float y, float, float, uint32_t colour) { g_drawn->push_back({"", x, y, colour}); }
// Fixed metrics keep the layout the same on every run: a text of five characters is 30 wide.
float FixedWidth(const char* text) { return 6.0f * static_cast<float>(std::strlen(text)); }
int32_t FixedHeight() { return 9; }
// The entries are matched by position: print, rectangle, text width, text height.
constexpr AudioDebugDraw kRecorder = {RecordPrint, RecordRect, FixedWidth, FixedHeight};

class AudioDebugTest : public SoundTest {
protected:
    // CallByName finds the builtins by name, so they have to be registered before the first test
    // runs.
    static void SetUpTestSuite() { RegisterOnce("audio_debug", Function_Sound_Register); }
    void SetUp() override {
        SoundTest::SetUp();
        m_savedFlags = g_OverlayFlags;
        g_drawn = &drawn;
        AudioDebug_SetDraw(&kRecorder);
    }
    // The recorder is taken out before its list pointer is cleared, so no draw can reach a null
    // list. Manual mixing is switched off here too, which covers a test that stopped early.
    void TearDown() override {
        AudioDebug_SetDraw(nullptr);
        g_drawn = nullptr;
        g_OverlayFlags = m_savedFlags;
        SyncGroup_SetManualForTests(false);
        SoundTest::TearDown();
    }
    // The texts printed at x.
    std::vector<std::string> TextsAt(float x) const {
        std::vector<std::string> texts;
        // Exact comparison works because the tests pass 10, which a float holds exactly. Each
        // source row prints its first text at that x, so the number of texts found is the number
        // of rows.
        for (const Drawn& d : drawn)
            if (!d.text.empty() && d.x == x) texts.push_back(d.text);
        return texts;
    }
    // Grows with each draw until a test clears it.
    std::vector<Drawn> drawn;

private:
    uint8_t m_savedFlags = 0;
};

TEST_F(AudioDebugTest, OnlyPlayingSourcesGetARow) {
    Start({MakeWav(1, 16, 22050, 22050), MakeWav(2, 16, 22050, 22050)});
    Audio_DrawDebugView();
    EXPECT_TRUE(drawn.empty()) << "nothing plays: no rows";
    const int32_t voice = Audio_PlaySound(0, 1.0f, true);
    Audio_PlaySound(1, 1.0f, false);
    Mix(512);
    Audio_DrawDebugView();
    std::vector<std::string> rows = TextsAt(10.0f);
    ASSERT_EQ(rows.size(), 2u) << "one row per playing source";
    EXPECT_EQ(rows[0], std::to_string(g_Audio.sources[0]));
    EXPECT_EQ(rows[1], std::to_string(g_Audio.sources[1]));
    // Without this the two rows of the earlier draw would be counted again.
    drawn.clear();
    Audio_StopSound(voice);
    Audio_StopAllImmediately();
    Audio_PlaySound(1, 1.0f, false);
    Mix(512);
    Audio_DrawDebugView();
    rows = TextsAt(10.0f);
    ASSERT_EQ(rows.size(), 1u);
    // A source with one buffer queued gets one box, with the position marker in it.
    int32_t rectangles = 0;
    for (const Drawn& d : drawn) rectangles += d.text.empty() ? 1 : 0;
    // One rectangle is the buffer's box and the other the marker.
    EXPECT_EQ(rectangles, 2);
}

// The marker is placed by the share of the buffer's bytes already played, on a box 100 wide.
// Offset 25 in 16-bit mono is 50 bytes; of 100 bytes that is half, so x is 50 + 50 = 100. A size
// of 0 gives no share to compute, and the call returns false.
TEST_F(AudioDebugTest, MarkersSitAtTheOffsetAndNeedABufferWithBytes) {
    struct Case {
        int32_t offset, bits, channels, size;
        bool drawn;
        float x;
    };
    const Case cases[] = {{0, 16, 2, 400, true, 50.0f},     {100, 16, 2, 400, true, 150.0f},
                          {50, 8, 1, 100, true, 100.0f},    {25, 16, 1, 100, true, 100.0f},
                          {10, 16, 2, 0, false, 0.0f}};
    for (const Case& c : cases) {
        float x = 0.0f;
        EXPECT_EQ(AudioDebug_MarkerX(50.0f, c.offset, c.bits, c.channels, c.size, &x), c.drawn) << c.size;
        if (c.drawn) {
            EXPECT_FLOAT_EQ(x, c.x) << c.offset << " of " << c.size;
        }
    }
}

TEST_F(AudioDebugTest, TheBuiltinsSetTheOverlayFlags) {
    Start({});
    // The whole flag byte is compared, so a row also shows which flags were lost: turning a
    // display off in these rows clears the others as well.
    struct Case {
        uint8_t before;
        const char* builtin;
        double argument;
        uint8_t after;
    };
    const Case cases[] = {{kOverlayFps, "audio_debug", 1, kOverlayAudio},  // the frame-rate display goes off
                          {kOverlayAudio | kOverlayInfoPanel, "audio_debug", 0, 0},
                          {kOverlayFps | kOverlayAudio, "audio_sync_group_debug", -1, 0},
                          {kOverlayFps, "audio_sync_group_debug", 3, kOverlayAudioSync}};
    for (const Case& c : cases) {
        // Set anew for each row, so no row depends on the result of the one before.
        g_OverlayFlags = c.before;
        CallByName(c.builtin, {c.argument});
        EXPECT_EQ(g_OverlayFlags, c.after) << c.builtin << "(" << c.argument << ")";
    }
    // The last row's argument stays selected. No group 3 was created, which the empty draw below
    // relies on.
    EXPECT_EQ(Audio_SyncGroupDebugShown(), 3);
    Audio_DrawSyncDebug();
    EXPECT_TRUE(drawn.empty()) << "a group that does not exist draws nothing";
}

TEST_F(AudioDebugTest, TheSyncGroupShowsItsBuffersAndALinePerLayer) {
    // Set before the group is created, so that the test steps the mixer itself and the number of
    // queued buffers is known.
    SyncGroup_SetManualForTests(true);
    Start({});
    const std::vector<uint8_t> layer = ReadLayer("short_stereo.ogg");
    auto sound = std::make_unique<AudioAsset>();
    sound->compressed = true;
    // The asset only points at these bytes, so the vector has to outlive the group that decodes
    // them.
    sound->compressedData = layer.data();
    sound->compressedSize = static_cast<int32_t>(layer.size());
    sound->fileName = "drums.ogg";
    // Asset and name are added together to keep the two lists in step; after an empty start this
    // is sound 0, the one played below.
    g_Audio.assets.push_back(std::move(sound));
    g_Audio.names.push_back("drums");
    const int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, 0);
    Audio_StartSyncGroup(group);
    // One step fills the two buffers that the second text reports.
    SyncGroup_StepMixers();
    Audio_SyncGroupDebug(group);
    Audio_DrawSyncDebug();
    const std::vector<std::string> texts = TextsAt(10.0f);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Audio Sync Debug " + std::to_string(group) + ", 1 channels, 0 fails");
    EXPECT_EQ(texts[1], "2 buffers queued");
    // The last number is the position within the layer after two buffers of 16384 bytes: 32768 -
    // 27562 = 5206, so the layer has already wrapped once.
    EXPECT_EQ(texts[2], "Channel 0 : drums.ogg : 27562 bytes 2 channels 11025 hz synclen 27562 (" +
                            std::to_string((2 * 16384) % 27562) + ")");
    EXPECT_EQ(drawn.back().colour, 0xFF00FF00u) << "an audible layer of a playing group";
    Audio_DestroySyncGroup(group);
}

}  // namespace
