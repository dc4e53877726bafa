// The legacy sound table: the SOND and AUDO readers with new audio off,
// loading into slots on demand (preload, discard, restore), sounds added and
// replaced from files, and the Resource family's sound entries over the table
// in both audio modes.

#include "Files/Sound/Sound_Legacy.h"

#include "../Function/BuiltinByName.h"
#include "../IO/SaveAreaFixture.h"
#include "../Code/ErrorCapture.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Sound/Audio_Main.h"
#include "SondContainer.h"

namespace {

// Gives each test an empty legacy table with new audio off. LoadContainer fills it from a
// container built in memory; tests that need only files skip that call.
class SoundLegacyTest : public SaveAreaTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("sound_add", Function_Resource_Register); }
    void SetUp() override {
        SaveAreaTest::SetUp();
        SoundLegacy_Reset();
        g_Audio.newAudio = false;
    }
    // The container pointers are cleared because they point into a vector that belongs to the
    // fixture or to a test body and does not outlive it.
    void TearDown() override {
        SoundLegacy_Reset();
        g_Audio.newAudio = false;
        g_pContainerBase = g_pContainerEnd = nullptr;
        SaveAreaTest::TearDown();
    }
    // Sounds: 0 "click" (kind 0, preloaded, AUDO 1), 1 empty, 2 "theme" (music,
    // an .mp3 file, not preloaded), 3 "far" (AUDO index past the table),
    // 4 "broken" (its AUDO entry claims more bytes than the game data holds).
    bool LoadContainer() {
        // The numbers after a name are flags, group and AUDO index. The second list holds three
        // AUDO entries: entry 0 is empty and gets a zero offset, entry 1 is four bytes, and entry
        // 2 has two bytes but claims 1000. Index 7 of "far" therefore lies past the table.
        c_.Build({{"click", 0, 1, 1, 0.5f},
                  {"", 0, 0, 0},
                  {"theme", 1, 0, -1, 1.0f, ".mp3"},
                  {"far", 0, 0, 7},
                  {"broken", 0, 0, 2}},
                 {{}, {1, 2, 3, 4}, {9, 9}}, 2, 1000);
        // The container's bounds must be set before the readers run, since they refuse data that
        // goes past the end.
        g_pContainerBase = c_.bytes.data();
        g_pContainerEnd = c_.bytes.data() + c_.bytes.size();
        // Sounds are read first and waves second, because the waves are attached to records that
        // must already exist. A failed first reader skips the second.
        return SoundLegacy_Load(c_.bytes.data() + c_.sondBody, c_.sondLength, c_.bytes.data()) &&
               SoundLegacy_LoadWaves(c_.bytes.data() + c_.audoBody, c_.audoLength, c_.bytes.data());
    }
    ContainerBytes c_;
};

TEST_F(SoundLegacyTest, TheReadersFillRecordsAndTheirContainerData) {
    ASSERT_TRUE(LoadContainer());
    EXPECT_TRUE(trace.Has("Sound_Init()"));
    EXPECT_TRUE(trace.Has("Wave_Init()"));
    ASSERT_EQ(Sound_Count(), 5);
    // Index 1 is an empty slot inside the table and 5 is one past its end; both count as missing.
    EXPECT_FALSE(Sound_Exists(1));
    EXPECT_FALSE(Sound_Exists(5));
    EXPECT_STREQ(Sound_GetName(1), "<undefined>");
    EXPECT_STREQ(Sound_GetName(2), "theme");
    EXPECT_EQ(Sound_Find("theme"), 2);
    EXPECT_EQ(Sound_Find("Theme"), -1);
    const CSoundAsset* click = Sound_Get(0);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->kind, 0);
    EXPECT_TRUE(click->preload) << "the group field is the preload flag";
    EXPECT_EQ(click->volume, 0.5);
    EXPECT_EQ(click->typeText, ".wav");
    EXPECT_EQ(click->fileName, "click.wav");
    ASSERT_NE(click->audoData, nullptr);
    // audoData starts at the entry's four-byte count, so the first image byte, 1, is at index 4.
    EXPECT_EQ(click->audoData[4], 1) << "the image after its byte count";
    EXPECT_FALSE(Sound_Get(2)->preload);
    EXPECT_EQ(Sound_Get(3)->audoData, nullptr) << "an AUDO index past the table";
    EXPECT_EQ(Sound_Get(4)->audoData, nullptr) << "an entry that runs past the game data";

    // The SOND body starts at 16, so the copy ends at byte 24: the count of 5 and one offset fit,
    // but the table would run to byte 40. The full length is still passed, which leaves the
    // container end as the limit that must catch it.
    std::vector<uint8_t> cut(c_.bytes.begin(), c_.bytes.begin() + c_.sondBody + 8);
    g_pContainerBase = cut.data();
    g_pContainerEnd = cut.data() + cut.size();
    EXPECT_FALSE(SoundLegacy_Load(cut.data() + c_.sondBody, c_.sondLength, cut.data()))
        << "a table that runs past the game data";
}

TEST_F(SoundLegacyTest, SoundsLoadIntoSlotsWhenPreloadedOrFirstUsed) {
    ASSERT_TRUE(LoadContainer());
    // Prepare loads only the preloaded sounds, so "click" takes slot 0 and "theme" stays at -1
    // until GetHandle asks for it and takes slot 1.
    SoundLegacy_Prepare();
    EXPECT_EQ(Sound_Get(0)->handle, 0) << "preloaded";
    EXPECT_EQ(Sound_Get(2)->handle, -1);
    EXPECT_EQ(Sound_Get(2)->GetHandle(), 1) << "music from an .mp3 file gets a slot without data";
    EXPECT_EQ(SoundLegacy_Slot(1)->kind, 1);
    EXPECT_EQ(Sound_Get(3)->GetHandle(), -1) << "no data: nothing to load";

    // Discarding resets the record's handle but frees no slot. Slots 0 and 1 remain, so the
    // restore below has to take slot 2.
    CallByName("sound_discard", {0});
    EXPECT_EQ(Sound_Get(0)->handle, -1);
    EXPECT_EQ(SoundLegacy_SlotCount(), 2) << "discarding keeps the slot";
    CallByName("sound_restore", {0});
    EXPECT_EQ(Sound_Get(0)->handle, 2) << "a new slot: the old one is still in use";
    EXPECT_EQ(RealByName("sound_get_kind", {2}), 1);
    EXPECT_EQ(RealByName("sound_get_preload", {0}), 1);
    // The answers for missing sounds differ: kind is -1, because 0 is a real kind, while preload
    // is simply 0.
    EXPECT_EQ(RealByName("sound_get_kind", {1}), -1);
    EXPECT_EQ(RealByName("sound_get_preload", {9}), 0);
    EXPECT_EQ(RealByName("sound_exists", {2}), 1);
    EXPECT_EQ(TextByName("sound_get_name", {2}), "theme");
}

TEST_F(SoundLegacyTest, FilesAddAndReplaceSoundsAndAMissingFileChangesNothing) {
    ASSERT_TRUE(LoadContainer());
    WriteText(game + "/boom.wav", "RIFFdata");
    // The arguments are file, kind 3 and preload 1. The new id is 5 because sounds are appended;
    // the empty slot 1 is not reused.
    const double added = RealByName("sound_add", {"boom.wav", 3, 1});
    ASSERT_EQ(added, 5);
    const CSoundAsset* boom = Sound_Get(5);
    EXPECT_EQ(boom->typeText, ".wav");
    EXPECT_EQ(boom->fileName, "boom.wav");
    EXPECT_EQ(boom->fileData.size(), 8u);
    EXPECT_NE(boom->handle, -1) << "preload: loaded at once";
    EXPECT_EQ(SoundLegacy_Slot(boom->handle)->kind, 1) << "a media-player slot is stored as music";
    EXPECT_EQ(TextByName("sound_get_name", {5}), "boom.wav");

    // A missing file must leave the table as it was: no sixth sound slot is followed by a seventh,
    // and the replace below keeps the old record.
    EXPECT_EQ(RealByName("sound_add", {"missing.wav", 0, 0}), -1);
    EXPECT_EQ(Sound_Count(), 6) << "nothing added";
    EXPECT_EQ(RealByName("sound_replace", {0, "missing.wav", 0, 0}), 0);
    EXPECT_EQ(Sound_Get(0)->fileName, "click.wav") << "the old record stays when the file is missing";
    EXPECT_EQ(RealByName("sound_replace", {0, "boom.wav", 2, 0}), 1);
    EXPECT_EQ(Sound_Get(0)->kind, 2);
    // The file name and kind come from the new file, but scripts look sounds up by name, so the
    // name must survive.
    EXPECT_STREQ(Sound_GetName(0), "click") << "a replaced sound keeps its name";
    EXPECT_EQ(RealByName("sound_replace", {1, "boom.wav", 0, 0}), 0) << "an empty slot is not replaced";

    ErrorCapture errors;
    EXPECT_EQ(RealByName("sound_delete", {1}), 0);
    EXPECT_TRUE(errors.Says("Trying to delete non-existing sound."));
    EXPECT_EQ(RealByName("sound_delete", {2}), 1);
    EXPECT_FALSE(Sound_Exists(2));
    EXPECT_EQ(Sound_Find("theme"), -1);
}

TEST_F(SoundLegacyTest, WithNewAudioTheLegacyEntriesDoNothing) {
    WriteText(game + "/boom.wav", "RIFFdata");
    g_Audio.newAudio = true;
    // CallByName is used here to look at the raw result, which stays undefined instead of becoming
    // an id or -1.
    Val untouched = CallByName("sound_add", {"boom.wav", 0, 0});
    EXPECT_EQ(untouched.v.kind, VALUE_UNDEFINED) << "no result";
    EXPECT_EQ(Sound_Count(), 0) << "nothing created";
    EXPECT_EQ(RealByName("sound_get_kind", {0}), -1);
    g_Audio.newAudio = false;
    EXPECT_EQ(RealByName("sound_add", {"boom.wav", 0, 0}), 0);
    // The sound was added in legacy mode, so its record exists when the mode changes. Kind still
    // finds it, while sound_exists looks in the audio engine, where nothing was added.
    g_Audio.newAudio = true;
    EXPECT_EQ(RealByName("sound_get_kind", {0}), 0) << "kind reads the legacy record in both modes";
    EXPECT_EQ(RealByName("sound_exists", {0}), 0) << "existence is the audio engine's with new audio";
}

}  // namespace
