// The media control interface: the CD built-ins' command strings and how
// they read replies (on a recording back end with a disc in it), the MP3
// player's commands, and the runner's own back end: what it accepts, what it
// refuses, and MP3 files that are cut short or are no MP3 at all.

#include "Files/Sound/Sound_Mci.h"

#include "Files/Sound/Sound_Mp3.h"
#include "LegacyAudioFixture.h"
#include "Platform/Thread.h"
#include "RecordingMci.h"

namespace {

// The recording back end is a member, so each test starts with no commands or replies from the one
// before, and the built-ins' command strings can be compared word for word.
class CdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterOnce("cd_play", Function_Sound_Register); }
    RecordingMci mci;
};

TEST_F(CdTest, PlayPicksItsFormByTheLastTrackAndTheTrackCount) {
    struct Case {
        int first, last;
        std::vector<std::string> plays;
    };
    // The disc below has 10 tracks. With last 5 the range ends at track 6, so that track 5 is
    // heard in full; with last 10 there is no track 11 to name, so the form without an end is
    // used.
    const std::vector<Case> cases = {
        {2, 99, {"play cdaudio from 2"}},        // last beyond the disc: the one-number form
        {2, 5, {"play cdaudio from 2 to 6"}},    // the end is the track after the last
        {0, 3, {"play cdaudio from 1 to 4"}},    // a first track below 1 is 1
        {3, 2, {}},                              // last before first: nothing plays
        {2, 10, {"play cdaudio from 2"}},        // the last track of the disc: to its end
    };
    for (const Case& c : cases) {
        // The commands are cleared for each case so that a play or time format command of the case
        // before cannot be counted again. The time format is expected even for 3..2, where nothing
        // plays.
        mci.commands.clear();
        mci.InsertDisc(10);
        CallByName("cd_play", {c.first, c.last});
        EXPECT_EQ(mci.Starting("play "), c.plays) << c.first << ".." << c.last;
        EXPECT_TRUE(mci.Sent("set cdaudio time format tmsf wait")) << "the time format is set first";
    }
}

TEST_F(CdTest, PositionsAreReadFromTheReplyFields) {
    struct Case {
        const char* builtin;
        const char* reply;  // of "status cdaudio position"
        double expected;
    };
    // Track positions come as track:minutes:seconds:frames. The track position drops the track and
    // the frames and counts a missing field as 0; cd_track takes the first field, and cd_position
    // takes a reply that is one plain number.
    const Case cases[] = {
        {"cd_track_position", "02:03:45:10", 225000},  // (3 x 60 + 45) x 1000
        {"cd_track_position", "02:03", 180000},        // seconds missing
        {"cd_track_position", "02", 0},                // minutes missing too
        {"cd_track", "07:01:02:03", 7},
        {"cd_position", "123456", 123456},
    };
    for (const Case& c : cases) {
        mci.InsertDisc(10, "playing", c.reply);
        EXPECT_EQ(RealByName(c.builtin), c.expected) << c.builtin << " " << c.reply;
    }
}

// 125000 ms is 125 seconds, or 2 minutes 5 seconds, and the track 4 comes from the position reply,
// which gives 4:2:5 without leading zeros. A playing disc plays on from there, while a stopped one
// only seeks and stays silent.
TEST_F(CdTest, SetTrackPositionSpellsTrackMinutesSeconds) {
    for (const char* mode : {"playing", "stopped"}) {
        mci.commands.clear();
        mci.InsertDisc(10, mode, "04:00:10:00");
        CallByName("cd_set_track_position", {125000});
        const std::string expected = std::string(mode) == "playing" ? "play cdaudio from 4:2:5" : "seek cdaudio to 4:2:5";
        EXPECT_TRUE(mci.Sent(expected)) << mode;
        // Whichever branch ran, the last command must set the track-based time format, which the
        // other built-ins' positions are written in.
        EXPECT_EQ(mci.commands.back(), "set cdaudio time format tmsf");
    }
}

TEST_F(CdTest, WithoutADiscNothingPlaysAndEveryQueryIsZero) {
    Mci_SetBackEnd(nullptr);  // the runner's own: no audio CD here
    for (const char* query : {"cd_present", "cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length",
                              "cd_position", "cd_track_position"})
        EXPECT_EQ(RealByName(query), 0) << query;
    EXPECT_EQ(RealByName("cd_track_length", {1}), 0);
    Mci_SetBackEnd(nullptr);
    // This recorder has no replies at all, so the presence test fails and neither play nor stop
    // may reach the drive. The commands it did receive show how far the built-ins went.
    RecordingMci empty;  // no replies: no disc
    CallByName("cd_play", {1, 5});
    CallByName("cd_stop");
    EXPECT_TRUE(empty.Starting("play").empty());
    EXPECT_TRUE(empty.Starting("stop").empty());
    EXPECT_EQ(empty.commands.front(), "open cdaudio") << "the presence test opens the drive first";
}

TEST_F(CdTest, MciCommandHandsBackTheReply) {
    // The reply is longer than the built-in hands back: 300 characters go in and the first 255
    // come out. A command without a prepared reply gives an empty text.
    mci.replies["status cdaudio mode"] = std::string(300, 'x');
    EXPECT_EQ(TextByName("MCI_command", {"status cdaudio mode"}), std::string(255, 'x')) << "up to 255 characters";
    EXPECT_EQ(TextByName("MCI_command", {"anything"}), "");
}

// --- the runner's own back end ---

class OwnMciTest : public LegacyAudioTest {};

TEST_F(OwnMciTest, CommandsOutsideTheKnownFormsAreRefusedWithAnEmptyReply) {
    // The file exists but holds no MP3 data, so an open command gets past the file lookup and
    // fails only at decoding. That tells "cannot play" from "file not found".
    ASSERT_TRUE(WriteBytes(game + "/notes.txt", std::vector<uint8_t>(4000, 'a')));
    const std::string notes = game + "/notes.txt";
    struct Case {
        std::string command;
        uint32_t error;
        const char* reply;
    };
    // The CD commands that need no disc succeed, and those that need one report no media. The open
    // cases fail at different stages: a stray or unclosed quote is a bad string, a name starting
    // with a dash is treated as an ordinary missing file, and the device name waveaudio is refused
    // as an alias even though the file exists.
    const std::vector<Case> cases = {
        {"open cdaudio", MCI_OK, ""},
        {"status cdaudio media present wait", MCI_OK, "false"},
        {"status cdaudio mode", MCI_OK, "not ready"},
        {"set cdaudio time format tmsf wait", MCI_OK, ""},
        {"set cdaudio door open", MCI_OK, ""},
        {"status cdaudio number of tracks", MCI_ERROR_NO_MEDIA, ""},
        {"play cdaudio from 2 to 4", MCI_ERROR_NO_MEDIA, ""},
        {"seek cdaudio to 4:2:5", MCI_ERROR_NO_MEDIA, ""},
        {"", MCI_ERROR_UNRECOGNISED_COMMAND, ""},
        {"delete everything now", MCI_ERROR_UNRECOGNISED_COMMAND, ""},
        {"sysinfo all quantity", MCI_ERROR_UNRECOGNISED_COMMAND, ""},
        {"set cdaudio volume 5", MCI_ERROR_UNRECOGNISED_KEYWORD, ""},
        {"open \"a\"b.mp3\" type mpegvideo alias MediaFile1", MCI_ERROR_BAD_STRING, ""},
        {"open \"unclosed.mp3 type mpegvideo alias MediaFile1", MCI_ERROR_BAD_STRING, ""},
        {"open a\"b type mpegvideo alias MediaFile1", MCI_ERROR_BAD_STRING, ""},
        {"open \"" + game + "/none.mp3\" type mpegvideo alias MediaFile1", MCI_ERROR_FILE_NOT_FOUND, ""},
        {"open \"-rf\" type mpegvideo alias MediaFile1", MCI_ERROR_FILE_NOT_FOUND, ""},
        {"open \"" + notes + "\" type mpegvideo alias waveaudio", MCI_ERROR_INVALID_DEVICE, ""},
        {"open \"" + notes + "\" type mpegvideo alias MediaFile1", MCI_ERROR_CANNOT_PLAY, ""},
        {"open \"" + notes + "\" type sequencer alias MediaFile1", MCI_ERROR_UNRECOGNISED_KEYWORD, ""},
        {"status MediaFile1 mode", MCI_ERROR_INVALID_DEVICE, ""},
        {"play something", MCI_ERROR_INVALID_DEVICE, ""},
    };
    for (const Case& c : cases) {
        // The reply starts with old text so that a command that leaves the string untouched fails
        // the comparison; refused commands must empty it too.
        std::string reply = "stale";
        EXPECT_EQ(Mci_Send(c.command.c_str(), &reply), c.error) << c.command;
        EXPECT_EQ(reply, c.reply) << c.command;
        // Each code used in the table, MCI_OK included, must have a text of its own to show.
        EXPECT_STRNE(Mci_ErrorText(c.error), "") << c.command;
    }
    EXPECT_EQ(TextByName("MCI_command", {"status cdaudio media present"}), "false");
}

// The open command puts the file name between quotes, so a quote inside the name would end it
// early and turn the rest into command words. The player therefore logs the error and sends
// nothing, and its counter stays at 0.
TEST_F(OwnMciTest, AFileNameWithAQuoteIsRefusedBeforeAnythingIsSent) {
    RecordingMci mci;
    Mp3_Play("say \"hi\".mp3", false);
    EXPECT_TRUE(mci.commands.empty());
    EXPECT_EQ(Mp3_Counter(), 0);
    EXPECT_EQ(trace.Starting("error opening mp3 file").size(), 1u);
}

TEST_F(OwnMciTest, ASecondMp3ClosesThePlayingOneAndTakesAliasOneAgain) {
    RecordingMci mci;
    // With this reply the player takes the first MP3 to be still running when the second one
    // starts, which selects the path that stops it.
    mci.replies["status MediaFile1 mode"] = "playing";
    CallByName("sound_play", {1});  // song.mp3 becomes the music
    EXPECT_EQ(mci.commands, (std::vector<std::string>{"open \"" + game + "/song.mp3\" type mpegvideo alias MediaFile1",
                                                      "set MediaFile1 time format milliseconds",
                                                      "set MediaFile1 seek exactly on", "play MediaFile1",
                                                      "setaudio MediaFile1 volume to 1000"}));
    // Cleared so that the second list holds only what the change of music sends.
    mci.commands.clear();
    CallByName("sound_play", {2});  // theme.mid plays theme.mp3
    // The old music is asked for its mode, rewound, stopped and closed before the new file is
    // opened. Closing must come first because the new file takes the same alias, MediaFile1.
    EXPECT_EQ(mci.commands, (std::vector<std::string>{"status MediaFile1 mode", "seek MediaFile1 to start",
                                                      "stop MediaFile1", "close MediaFile1",
                                                      "open \"" + game + "/theme.mp3\" type mpegvideo alias MediaFile1",
                                                      "set MediaFile1 time format milliseconds",
                                                      "set MediaFile1 seek exactly on", "play MediaFile1",
                                                      "setaudio MediaFile1 volume to 1000"}));
}

TEST_F(OwnMciTest, AnMp3ThatEndedByItselfIsClosedAndTheNextTakesTheNextAlias) {
    RecordingMci mci;
    // The reply says the music has already ended, so the next play closes it without a stop. The
    // alias number is not taken back in this case, and the new file opens as MediaFile2.
    mci.replies["status MediaFile1 mode"] = "stopped";
    CallByName("sound_play", {1});
    mci.commands.clear();
    CallByName("sound_play", {2});
    EXPECT_EQ(mci.Starting("close "), std::vector<std::string>{"close MediaFile1"}) << "its file is let go";
    EXPECT_TRUE(mci.Starting("stop ").empty());
    EXPECT_EQ(mci.Starting("open ").at(0), "open \"" + game + "/theme.mp3\" type mpegvideo alias MediaFile2");
}

TEST_F(OwnMciTest, CutAndForeignFilesEndWithLogLinesNotACrash) {
    const std::vector<uint8_t> mp3 = EncodeMp3(2, 44100, 1.0);
    // Keeps a third of the file plus seven bytes, so the data breaks off long before the one
    // second is over. The 0x5a file cannot contain a frame start, since an MPEG audio frame begins
    // with a 0xff byte.
    ASSERT_TRUE(WriteBytes(game + "/cut.mp3", std::vector<uint8_t>(mp3.begin(), mp3.begin() + mp3.size() / 3 + 7)));
    ASSERT_TRUE(WriteBytes(game + "/fake.mp3", std::vector<uint8_t>(9000, 0x5a)));
    ASSERT_TRUE(WriteBytes(game + "/empty.mp3", {}));

    Mp3_Play("fake.mp3", false);
    EXPECT_EQ(trace.Starting("error opening mp3 file " + game + "/fake.mp3").size(), 1u);
    EXPECT_FALSE(Mp3_IsPlaying());
    // Stop is called although nothing was opened; it has to cope with that before the next file is
    // tried.
    Mp3_Stop();
    Mp3_Play("empty.mp3", false);
    EXPECT_EQ(trace.Starting("error opening mp3 file " + game + "/empty.mp3").size(), 1u);
    Mp3_Stop();

    // Starts the alias numbers over after the failed opens, because the checks below expect
    // MediaFile1.
    Mp3_Reset();
    Mp3_Play("cut.mp3", false);
    ASSERT_TRUE(MciMedia_IsOpen("MediaFile1")) << trace.text;
    // Each pass queues data and then mixes 2048 frames to use it up, until the player reports the
    // end. The limit of 400 passes, 819200 frames, makes a file that does not end fail the check
    // below instead of hanging the run.
    for (int32_t pass = 0; pass < 400 && Mp3_IsPlaying(); ++pass) {
        MciMedia_StepFeeder();
        Energy(2048);
    }
    EXPECT_FALSE(Mp3_IsPlaying()) << "a cut file ends by itself";
    Mp3_Stop();
    EXPECT_FALSE(MciMedia_IsOpen("MediaFile1"));
}

// The feeder on its own thread (run under ThreadSanitizer too).
TEST_F(OwnMciTest, TheFeederThreadKeepsTheMusicGoing) {
    // Hands the feeding to its own thread, so this test does not call the step function and can
    // only wait for sound to arrive.
    MciMedia_SetManualForTests(false);
    ASSERT_TRUE(WriteBytes(game + "/song.mp3", EncodeMp3(2, 44100, 0.5)));
    Mp3_Play("song.mp3", true);
    double energy = 0.0;
    // The energy is added up over the mixes because the first ones may be silent. At most 500
    // waits of 4 ms, about two seconds of sleep, are spent before the check fails.
    for (int32_t tries = 0; tries < 500 && energy <= 1.0; ++tries) {
        energy += Energy(1024);
        if (energy <= 1.0) Thread_Sleep(4);  // until the feeder has queued its first buffers (bounded)
    }
    EXPECT_GT(energy, 1.0);
    EXPECT_TRUE(Mp3_IsPlaying());
    // The volume change and the stop come while the feeder thread may still be at work, which is
    // where unguarded shared state would show up under ThreadSanitizer.
    Mp3_SetVolume(0.25f);
    Mp3_Stop();
    MciMedia_CloseAll();
}

}  // namespace
