// The SOND and AUDO readers: how each flags value holds a sound, names and
// lookups, and sound data that is refused at load because it would be read
// past its block or could not be played.

#include "SondContainer.h"
#include "SoundFixture.h"
#include "Files/Runner/GameData_Load.h"

namespace {

class AudioLoadTest : public SoundTest {
protected:
    void TearDown() override {
        // The container is a local of the test body and is already destroyed when this runs, so
        // both bounds would dangle if they were kept into the next test.
        g_pContainerBase = g_pContainerEnd = nullptr;
        SoundTest::TearDown();
    }
    // Runs the two readers in loading order: SOND creates the records, then AUDO attaches the
    // sound data to them. When SOND is refused, AUDO is not read and the result is false. The
    // container must outlive whatever still uses these bounds.
    bool Load(ContainerBytes& c) {
        g_pContainerBase = c.bytes.data();
        g_pContainerEnd = c.bytes.data() + c.bytes.size();
        if (!Audio_Load(c.bytes.data() + c.sondBody, c.sondLength, c.bytes.data())) return false;
        return Audio_ReadContainerWAVs(c.bytes.data() + c.audoBody, c.audoLength, c.bytes.data());
    }
};

TEST_F(AudioLoadTest, FlagsDecideHowEachSoundIsHeld) {
    struct Case { int32_t flags; bool fromFile, compressed, decode; int32_t type; };
    // The flags are picked around the borders: 99 and 100 still mean streamed from a file, while
    // 101 is the first value that does not. 102 is compressed but not from a file, 103 is decoded
    // on load, and 104 falls back to the plain form that 0 and 101 get. Type 1 goes with streaming
    // from a file, not with compression, as 102 shows.
    const Case cases[] = {{0, false, false, false, 0},    {5, true, true, false, 1},     {99, true, true, false, 1},
                          {100, true, true, false, 1},    {101, false, false, false, 0}, {102, false, true, false, 0},
                          {103, false, false, true, 0},   {104, false, false, false, 0}};
    std::vector<ContainerBytes::Sound> sounds;
    // Index -1 gives the sounds no data entry, so the flags alone decide what is checked.
    for (const Case& c : cases) sounds.push_back({"s" + std::to_string(c.flags), c.flags, 0, -1});
    ContainerBytes container;
    container.Build(sounds, {});
    ASSERT_TRUE(Load(container));
    Sound_OpenDevice();  // audio on: the type query answers
    for (size_t i = 0; i < std::size(cases); ++i) {
        const AudioAsset* s = Audio_GetAsset(static_cast<int32_t>(i));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->streamedFromFile, cases[i].fromFile) << cases[i].flags;
        EXPECT_EQ(s->compressed, cases[i].compressed) << cases[i].flags;
        EXPECT_EQ(s->decodeOnLoad, cases[i].decode) << cases[i].flags;
        EXPECT_EQ(Audio_GetType(static_cast<int32_t>(i)), cases[i].type) << cases[i].flags;
        // Loading leaves the length at -1 and makes no buffer; nothing here calls
        // Audio_PrepareAssets.
        EXPECT_EQ(s->length, -1.0f);
        EXPECT_EQ(s->alBuffer, 0);
    }
}

TEST_F(AudioLoadTest, NamesAndLookups) {
    ContainerBytes container;
    // The nameless second entry still takes id 1, so SndB stays at 2 and the second SndA at 3. Ids
    // are positions in the table and must not close up over a gap.
    container.Build({{"SndA", 101, 0, 0, 0.5f}, {"", 0, 0, 0}, {"SndB", 101, 0, 1}, {"SndA", 101, 0, 2}},
                    {MakeWav(1, 8, 8000, 10), MakeWav(1, 8, 8000, 10), MakeWav(1, 8, 8000, 10)});
    ASSERT_TRUE(Load(container));
    Sound_OpenDevice();
    EXPECT_EQ(Audio_GetAssetCount(), 4);
    EXPECT_EQ(Audio_GetAsset(1), nullptr);  // an empty entry
    EXPECT_EQ(Audio_Find("SndA"), 3);       // the last of equal names
    EXPECT_EQ(Audio_Find("snda"), -1);
    EXPECT_STREQ(Audio_GetName(2), "SndB");
    EXPECT_STREQ(Audio_GetName(1), "<undefined>");
    EXPECT_EQ(Audio_GetAsset(0)->gain, 0.5f);
    EXPECT_TRUE(Audio_Exists(0));
    EXPECT_FALSE(Audio_Exists(1));
}

TEST_F(AudioLoadTest, ImpossibleSoundDataIsRefusedWithALogLine) {
    std::vector<uint8_t> wide = MakeWav(1, 16, 8000, 10);
    wide[34] = 24;  // 24 bits per sample
    std::vector<uint8_t> truncated = MakeWav(1, 16, 8000, 100);
    // 100 16-bit samples need 200 bytes, but after the 44 bytes of headers only 16 remain.
    truncated.resize(60);  // its data chunk claims more than is there
    const std::vector<uint8_t> good = MakeWav(1, 16, 8000, 10);
    ContainerBytes container;
    // Ids follow this order. The last number of each row picks an image: 4 is an empty one, 9 lies
    // past the six given and -1 before them. Text is 12 bytes long, enough for a RIFF header, so
    // its content has to be what refuses it. The closing arguments replace the length of entry 1
    // with 0x7FFFFFF0, which is the 2147483632 in the log line below.
    container.Build({{"Good", 101, 0, 0},
                     {"TooLong", 101, 0, 1},
                     {"Wide", 101, 0, 2},
                     {"Truncated", 101, 0, 3},
                     {"NoEntry", 101, 0, 4},
                     {"BeyondTable", 101, 0, 9},
                     {"Negative", 101, 0, -1},
                     {"Text", 101, 0, 5}},
                    {good, good, wide, truncated, {}, {'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0}},
                    1, 0x7FFFFFF0u);
    // A bad image costs only its own sound: the load succeeds and the record stays, with null
    // data.
    ASSERT_TRUE(Load(container));
    EXPECT_NE(Audio_GetAsset(0)->data, nullptr);
    for (int32_t id = 1; id < 8; ++id) EXPECT_EQ(Audio_GetAsset(id)->data, nullptr) << id;
    EXPECT_EQ(trace.Count("Sound TooLong refused: its data length 2147483632 runs past the end of the game data"), 1);
    EXPECT_EQ(trace.Count("Sound Wide refused: not 8 or 16 bits"), 1);
    EXPECT_EQ(trace.Count("Sound Truncated refused: a chunk runs past the end of the image"), 1);
    EXPECT_EQ(trace.Count("Sound Text refused: not a RIFF WAVE image"), 1);

    // Prepared on a device, only the good one gets a buffer and plays.
    Sound_OpenDevice();
    Audio_PrepareAssets();
    EXPECT_GT(Audio_GetAsset(0)->alBuffer, 0);
    EXPECT_GT(Audio_PlaySound(0, 1.0f, false), kAudioVoiceBase);
    EXPECT_TRUE(Audio_IsPlaying(0));
    const int32_t silent = Audio_PlaySound(2, 1.0f, false);  // a voice id comes back, nothing starts
    EXPECT_FALSE(Audio_IsPlaying(silent));
}

TEST_F(AudioLoadTest, ASoundTableOutsideTheContainerIsMalformed) {
    ContainerBytes container;
    container.Build({{"A", 101, 0, 0}}, {});
    const uint32_t past = static_cast<uint32_t>(container.bytes.size()) + 8;
    // Puts an offset 8 bytes past the end of the container into the second word of the SOND body.
    // Unlike a bad image, this fails the whole load.
    std::memcpy(container.bytes.data() + container.sondBody + 4, &past, 4);
    EXPECT_FALSE(Load(container));
}

TEST_F(AudioLoadTest, WavCheckCases) {
    EXPECT_EQ(Audio_CheckWav(nullptr, 0), std::string("not a RIFF WAVE image"));
    const std::vector<uint8_t> good = MakeWav(2, 8, 11025, 4);
    // Null means accepted; otherwise the result is the reason for the refusal. Each case below
    // starts again from this good image, so a single field can be at fault.
    EXPECT_EQ(Audio_CheckWav(good.data(), static_cast<uint32_t>(good.size())), nullptr);
    std::vector<uint8_t> bad = good;
    bad[22] = 3;  // three channels
    EXPECT_STREQ(Audio_CheckWav(bad.data(), static_cast<uint32_t>(bad.size())), "not 1 or 2 channels");
    bad = good;
    bad[20] = 3;  // not PCM
    EXPECT_STREQ(Audio_CheckWav(bad.data(), static_cast<uint32_t>(bad.size())), "not PCM");
    bad = good;
    std::memset(bad.data() + 24, 0, 4);  // rate 0
    EXPECT_STREQ(Audio_CheckWav(bad.data(), static_cast<uint32_t>(bad.size())), "a sample rate of 0");
    bad = good;
    bad[36] = 'x';  // the data chunk renamed
    EXPECT_STREQ(Audio_CheckWav(bad.data(), static_cast<uint32_t>(bad.size())), "no data chunk");
    bad = good;
    // The fmt data starts at byte 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits. A check on the
    // wrapped sum would find it inside the image and accept it.
    const uint32_t huge = 0xFFFFFFF0u;  // a chunk size that would wrap a 32-bit position
    std::memcpy(bad.data() + 16, &huge, 4);
    EXPECT_STREQ(Audio_CheckWav(bad.data(), static_cast<uint32_t>(bad.size())),
                 "a chunk runs past the end of the image");
}

}  // namespace
