// Game options (OPTN), "options.ini" and the debug file.

#include "Files/Base/IniFile.h"
#include "Files/Code/Code_Main.h"
#include "Files/Option/DebugData.h"
#include "Files/Option/OptionsIni.h"
#include "LoaderFixture.h"
#include "WholeContainer.h"

namespace {

using OptionTest = LoaderTest;

// The one is widened before the shift, so positions up to 63 work; a plain int would run out at
// bit 31.
constexpr uint64_t Bit(int n) { return uint64_t{1} << n; }

// Each extra pair is a label and its text. Constants in the options refer to the labels, and the
// texts are placed with the header strings at the end.
std::vector<uint8_t> OptionContainer(const OptionFields& options,
                                     std::vector<std::pair<std::string, std::string>> extra = {}) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    AddOptions(b, options);
    auto strings = HeaderStrings();
    strings.insert(strings.end(), extra.begin(), extra.end());
    AddStrings(b, strings);
    return b.Finish();
}

// The colour hook is a lambda that captures nothing, so it has to leave its argument in static
// storage.
uint32_t s_windowColour = 0;

TEST_F(OptionTest, DefaultsApplyWithoutAnOptionChunkAndShowErrorsComesBack) {
    g_ShowErrorDialogs = false;  // -noerrors
    // Three bits are on beforehand to show that the defaults are merged with the old word: new
    // audio and bit 23 survive, while the errors-fatal bit is dropped.
    g_GameOptions.bits = Bit(kOptionNewAudio) | Bit(23) | Bit(kOptionErrorsFatal);
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    AddStrings(b, HeaderStrings());
    std::vector<uint8_t> bytes = b.Finish();
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_TRUE(g_ShowErrorDialogs);
    EXPECT_EQ(g_GameOptions.bits, Bit(kOptionNewAudio) | Bit(23) | Bit(4) | Bit(9) | Bit(10) | Bit(11) | Bit(12) |
                                      Bit(13) | Bit(14) | Bit(16) | Bit(18));
    EXPECT_FALSE(g_ErrorsAreFatal);
    EXPECT_EQ(g_GameOptions.number16, 100);
    EXPECT_EQ(g_GameOptions.windowColour, 0xFFFFFFu);
    EXPECT_TRUE(g_GameOptions.switch56);
    EXPECT_EQ(g_GameOptions.constantCount, 0);
}

TEST_F(OptionTest, NewFormSetsBitsFieldsAndConstants) {
    g_GameDataServices.windowSetColour = [](uint32_t colour) { s_windowColour = colour; };
    OptionFields fields;  // this game's word 0x00CC7A15: bits 0 2 4 9 11 12 13 14 18 19 22 23
    fields.colour = 0x00336699;
    fields.constants = {{"n1", "v1"}, {"n2", "v2"}, {"n3", "v3"}};
    // The version constants are parsed as numbers: "2b" gives 2 and "x" gives 0. "kSpeed" is not a
    // version name, so it is checked as stored text.
    std::vector<uint8_t> bytes = OptionContainer(
        fields,
        {{"n1", "VersionMajor"}, {"v1", "2b"}, {"n2", "VersionMinor"}, {"v2", "x"}, {"n3", "kSpeed"}, {"v3", "4.5"}});
    ASSERT_TRUE(RunPasses(bytes));
    // The two lists cover bits 0 to 25 apart from bit 19, which is set in the word but whose
    // stored value is not checked here.
    for (int bit : {0, 2, 4, 9, 11, 12, 13, 14, 18, 22, 23}) EXPECT_TRUE(Option_IsSet(bit)) << bit;
    for (int bit : {1, 3, 5, 6, 7, 8, 10, 15, 16, 17, 20, 21, 24, 25}) EXPECT_FALSE(Option_IsSet(bit)) << bit;
    EXPECT_TRUE(g_UnsetVariableOption);
    EXPECT_FALSE(g_ErrorsAreFatal);
    EXPECT_EQ(g_GameOptions.number16, -1);
    // The field is signed, so the word 0x80000000 is compared as INT32_MIN; the cast keeps both
    // sides of the same type.
    EXPECT_EQ(g_GameOptions.number36, static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(s_windowColour, 0x00336699u);
    EXPECT_EQ(g_GameOptions.versionMajor, 2);
    EXPECT_EQ(g_GameOptions.versionMinor, 0);
    ASSERT_EQ(g_GameOptions.constantCount, 3);
    EXPECT_STREQ(g_GameOptions.constantNames[2], "kSpeed");
    EXPECT_STREQ(g_GameOptions.constantValues[2], "4.5");
}

TEST_F(OptionTest, InAWindowForcesFullScreenOffAndBit21MakesErrorsFatal) {
    // Has to be set after the fixture's reset, which turns it off, and before the passes, which
    // read the OPTN chunk.
    g_ForceWindowed = true;
    OptionFields fields;
    fields.bits = Bit(0) | Bit(kOptionErrorsFatal);
    std::vector<uint8_t> bytes = OptionContainer(fields);
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_FALSE(Option_IsSet(kOptionFullScreen));
    EXPECT_TRUE(g_ErrorsAreFatal);
}

TEST_F(OptionTest, VersionOtherThanTwoIsRejectedAndTheLoadGoesOn) {
    OptionFields fields;
    // The other fields are valid, so the version alone causes the rejection. Neither requested bit
    // may get through, and number16 stays at 100, the value it has when there is no OPTN chunk.
    fields.version = 3;
    fields.bits = Bit(kOptionErrorsFatal) | Bit(0);
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    AddOptions(b, fields);
    AddTable(b, "SPRT", {});
    AddStrings(b, HeaderStrings());
    std::vector<uint8_t> bytes = b.Finish();
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_FALSE(Option_IsSet(0));
    EXPECT_FALSE(g_ErrorsAreFatal);
    EXPECT_EQ(g_GameOptions.number16, 100);
    // SPRT stands after OPTN, so its trace line proves the pass went on. An empty table is just
    // its count word, hence the length of 4.
    EXPECT_TRUE(trace.Has("Process Chunk: SPRT   4"));
    // A length of 0 is too short for the fields whatever the pointer shows. That is Malformed,
    // while an unknown version lets the passes succeed.
    EXPECT_EQ(Option_Load(bytes.data() + 8 + 8 + 0, 0), OptionLoadResult::Malformed);
}

TEST_F(OptionTest, OldFormReadsOneWordPerOption) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{.version = 4});
    b.Begin("OPTN");
    // Writes 35 words, at offsets 0 to 136, so the constant count that follows lands at offset
    // 140.
    for (uint32_t offset = 0; offset < 140; offset += 4) {
        uint32_t value = 0;
        // A word's position is not its bit number: offset 128 is word 32 but stands for bit 21,
        // and offset 136 is word 34 but stands for bit 23.
        if (offset == 0 || offset == 128 || offset == 136) value = 1;  // bit 0, bit 21, bit 23
        if (offset == 32) value = 0x00112233;                         // window colour
        if (offset == 20) value = 7;                                  // the number at new +16
        b.U32(value);
    }
    b.U32(1).Ref("name").Ref("value");
    b.End();
    auto strings = HeaderStrings();
    strings.push_back({"name", "VersionMajor"});
    strings.push_back({"value", "12"});
    AddStrings(b, strings);
    std::vector<uint8_t> bytes = b.Finish();
    // Stale bits that the old form has no business keeping; the checks below expect both to be
    // gone after the load.
    g_GameOptions.bits = Bit(24) | Bit(25);
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_TRUE(Option_IsSet(0));
    EXPECT_TRUE(g_ErrorsAreFatal);
    EXPECT_FALSE(Option_IsSet(23));  // header version 4: the word at +136 is not read
    EXPECT_FALSE(Option_IsSet(24));
    EXPECT_FALSE(Option_IsSet(25));
    // Bit 4 is on when there is no OPTN chunk, so finding it off shows that the old form replaces
    // the defaults.
    EXPECT_FALSE(Option_IsSet(4));
    EXPECT_EQ(g_GameOptions.windowColour, 0x00112233u);
    EXPECT_EQ(g_GameOptions.number16, 7);
    EXPECT_EQ(g_GameOptions.versionMajor, 12);
}

TEST_F(OptionTest, ConstantsOutsideTheChunkOrContainerAreRefused) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    // The fields take 4 + 4 + 52 = 60 bytes and the count 4 more, which ends the chunk at 64. Five
    // pairs of two offsets would need another 40 bytes.
    b.Begin("OPTN").U32(0x80000000u).U32(2).Zeros(52).U32(5).End();  // five pairs announced, none there
    AddStrings(b, HeaderStrings());
    std::vector<uint8_t> bytes = b.Finish();
    g_ShowErrorDialogs = false;
    EXPECT_FALSE(RunPasses(bytes));
    EXPECT_TRUE(trace.Has("Bad game data: OPTN fields or constants lie outside the chunk"));

    ContainerBuilder far;
    AddHeader(far, HeaderFields{});
    // Here the single pair does fit in the chunk, so the count is acceptable and the name's
    // offset, far beyond the container, is what gets refused.
    far.Begin("OPTN").U32(0x80000000u).U32(2).Zeros(52).U32(1).U32(0x7FFFFFF0u).U32(0).End();
    AddStrings(far, HeaderStrings());
    std::vector<uint8_t> farBytes = far.Finish();
    EXPECT_FALSE(RunPasses(farBytes));
    // A refused list leaves no partial result: the count is still 0 although one pair was
    // announced.
    EXPECT_EQ(g_GameOptions.constantCount, 0);
}

TEST_F(OptionTest, ParseIntReadsLeadingDigits) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Leading blanks and a sign are accepted, parsing stops at the first other character, and
    // values beyond 32 bits saturate instead of wrapping. The null case needs its own label in the
    // failure message, because streaming a null char pointer is undefined.
    for (const Case& c : {Case{"2b", 2}, Case{"x", 0}, Case{"", 0}, Case{nullptr, 0}, Case{" 17", 17}, Case{"-3", -3},
                          Case{"99999999999", INT32_MAX}, Case{"-99999999999", INT32_MIN}})
        EXPECT_EQ(Option_ParseInt(c.text), c.value) << (c.text != nullptr ? c.text : "(null)");
}

// --- options.ini --------------------------------------------------------------------------

int s_physicsRouted = 0;
// Holds the hook names in call order, so one comparison checks both which hooks ran and their
// sequence.
std::vector<std::string> s_iniCalls;
bool s_orientations[4];

// Replaces the graphics, orientation and physics hooks with recorders, so reading an ini text
// shows its effects without touching a window or a physics engine.
class OptionsIniTest : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        s_physicsRouted = 0;
        s_iniCalls.clear();
        // Must come after the base SetUp, whose reset sets this pointer to null.
        g_pPhysicsInstallAssertHandler = [] { ++s_physicsRouted; };
        g_GameDataServices.readGraphicsIni = [](IniFile*) { s_iniCalls.push_back("graphics"); };
        g_GameDataServices.lockOrientation = [](bool a, bool b, bool c, bool d) {
            s_iniCalls.push_back("orientation");
            s_orientations[0] = a, s_orientations[1] = b, s_orientations[2] = c, s_orientations[3] = d;
        };
    }
    // The IniFile is gone when this returns, so the tests look at globals and recorded hook calls,
    // which outlive it.
    void Read(const char* text) {
        IniFile ini;
        ini.OpenFromString(text);
        OptionsIni_Read(&ini);
    }
};

TEST_F(OptionsIniTest, WithoutADefaultSectionTheCommandLineSwitchesStay) {
    g_DebugMode = true;
    g_TraceCode = true;
    g_OverlayFlags = 2;
    // The text has a section, but not [DEFAULT]. The switches then keep their values, yet both
    // hooks still run, graphics first, and all four orientations come through as allowed.
    Read("[Windows]\nSleepMargin=3\n");
    EXPECT_TRUE(g_DebugMode);
    EXPECT_TRUE(g_TraceCode);
    EXPECT_EQ(s_iniCalls, (std::vector<std::string>{"graphics", "orientation"}));
    for (bool allowed : s_orientations) EXPECT_TRUE(allowed);
    EXPECT_EQ(s_physicsRouted, 0);
}

TEST_F(OptionsIniTest, DebugZeroTurnsDebugOffButKeepsTheOverlayFlags) {
    g_DebugMode = true;
    g_OverlayFlags = 2;
    // Two orientation keys are switched off and two are left out; the missing ones count as
    // allowed. Each value must land in its own position in the hook's argument order.
    Read("[DEFAULT]\nDebug=0\nTrace=1\nOrientPortrait=0\nOrientLandscapeFlipped=no\n");
    EXPECT_FALSE(g_DebugMode);
    EXPECT_EQ(g_OverlayFlags, 2);
    EXPECT_TRUE(g_TraceCode);
    // Order handed over: landscape, portrait, landscape flipped, portrait flipped.
    EXPECT_TRUE(s_orientations[0]);
    EXPECT_FALSE(s_orientations[1]);
    EXPECT_FALSE(s_orientations[2]);  // "no" reads as 0
    EXPECT_TRUE(s_orientations[3]);
    EXPECT_FALSE(g_GameOptions.orientPortrait);
}

TEST_F(OptionsIniTest, DebugOneActsLikeTheDebugOption) {
    Read("[DEFAULT]\nDebug=1\n");
    EXPECT_TRUE(g_DebugMode);
    // The reset left the flags at 0, so the 2 comes from Debug=1. Debug=0 in the test above does
    // not take it away again.
    EXPECT_EQ(g_OverlayFlags, 2);
    EXPECT_EQ(s_physicsRouted, 1);
    // No check follows, since returning without a crash is what is being tested.
    OptionsIni_Read(nullptr);  // nothing to read: nothing happens
}

// --- debug file ---------------------------------------------------------------------------

using DebugDataTest = LoaderTest;

// DBGI has two entries, the second with offset 0 for "none". SCPT has one entry and reaches its
// text in two steps, from the table to a holder and from the holder to the source. INST announces
// four instances, and MISC is an empty chunk.
std::vector<uint8_t> DebugFile() {
    ContainerBuilder b;
    b.Begin("DBGI").U32(2).Ref("info0").U32(0);
    b.Label("info0").U32(3).U32(10).U32(20).U32(30);
    b.End();
    b.Begin("SCPT").U32(1).Ref("holder");
    b.Label("holder").Ref("source").Text("source", "x = 1;");
    b.End();
    b.Begin("INST").U32(4).Zeros(8).End();
    b.Empty("MISC");
    return b.Finish();
}

// Copies the bytes into a MEM_ALLOC block, because DebugData_Load is given the block itself; the
// tests release through DebugData_Free and never free it directly.
uint8_t* Owned(const std::vector<uint8_t>& bytes) {
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(bytes.size()));
    memcpy(block, bytes.data(), bytes.size());
    return block;
}

TEST_F(DebugDataTest, KeepsTheThreeTablesAndAnswersEntries) {
    const std::vector<uint8_t> bytes = DebugFile();
    EXPECT_TRUE(DebugData_Load(Owned(bytes), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(trace.Only({"Process Chunk"}), ProcessChunkLines(bytes));
    // The empty MISC chunk is traced as well, which makes four lines for three tables.
    EXPECT_EQ(trace.Only({"Process Chunk"}).size(), 4u);
    EXPECT_EQ(g_DebugInfo.count, 2u);
    EXPECT_EQ(g_DebugInstances.count, 4u);
    const uint8_t* words = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(DebugData_GetEntryInfo(0, &words, &count));
    // Kept because the failing calls below are handed the same words variable and could change it
    // before the comparison with the line table.
    const uint8_t* firstWords = words;
    ASSERT_EQ(count, 3u);
    uint32_t second = 0;
    // The returned pointer is already past the count word, so byte 4 is the second of 10, 20, 30.
    // Copying avoids reading a word through a byte pointer that may not be aligned.
    memcpy(&second, words + 4, 4);
    EXPECT_EQ(second, 20u);
    EXPECT_FALSE(DebugData_GetEntryInfo(1, &words, &count));  // offset 0: none
    // Index 2 equals the entry count and is therefore the first one out of range.
    EXPECT_FALSE(DebugData_GetEntryInfo(2, &words, &count));
    EXPECT_STREQ(DebugData_GetEntrySource(0), "x = 1;");
    // The tables differ in length: entry 1 exists in DBGI, but SCPT has one entry, so there is no
    // source for it.
    EXPECT_EQ(DebugData_GetEntrySource(1), nullptr);
    // The code entries ask through their lookup: the line table starts at its word count.
    ASSERT_NE(g_CodeDebugLookup, nullptr);
    const char* source = nullptr;
    const uint8_t* table = nullptr;
    ASSERT_TRUE(g_CodeDebugLookup(0, &source, &table));
    EXPECT_STREQ(source, "x = 1;");
    // The lookup hands out the record from its count word, one 4-byte word ahead of what
    // DebugData_GetEntryInfo returns.
    EXPECT_EQ(table, firstWords - 4);
    EXPECT_FALSE(g_CodeDebugLookup(1, &source, &table));
    EXPECT_FALSE(g_CodeDebugLookup(-1, &source, &table));
    DebugData_Free();
}

TEST_F(DebugDataTest, AMismatchedLengthOrABadTableContributesNothing) {
    std::vector<uint8_t> bytes = DebugFile();
    bytes.push_back(0);  // length word now one short of the size
    // The load still reports true: an unusable debug file leaves the tables empty instead of
    // stopping the game from loading.
    EXPECT_TRUE(DebugData_Load(Owned(bytes), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(g_DebugInfo.entries, nullptr);
    EXPECT_EQ(trace.Only({"Process Chunk"}).size(), 0u);

    ContainerBuilder b;
    // This file's length word is right, so the tables themselves are at fault. The DBGI offset
    // lies far outside the file, and the SCPT offset of 12 points ahead of the SCPT chunk.
    b.Begin("DBGI").U32(1).U32(0x7FFFFFF0u).End();
    b.Begin("SCPT").U32(1).U32(12).End();
    const std::vector<uint8_t> bad = b.Finish();
    EXPECT_TRUE(DebugData_Load(Owned(bad), static_cast<uint32_t>(bad.size())));
    EXPECT_EQ(g_DebugInfo.count, 0u);
    EXPECT_EQ(g_DebugSources.count, 0u);
    const uint8_t* words = nullptr;
    uint32_t count = 0;
    EXPECT_FALSE(DebugData_GetEntryInfo(0, &words, &count));
    DebugData_Free();
}

TEST_F(DebugDataTest, EntryRecordsRunningPastTheFileAreNotHandedOut) {
    ContainerBuilder b;
    b.Begin("DBGI").U32(1).Ref("info");
    // The record begins inside the file, so its offset is acceptable. It is the claimed size, 4 +
    // 1000 * 4 = 4004 bytes, that runs past the end.
    b.Label("info").U32(1000).U32(1);  // claims 1000 words
    b.End();
    b.Begin("SCPT").U32(1).Ref("holder");
    // The holder is inside the file and passes; the check that has to catch this is the one on the
    // second step, from holder to text.
    b.Label("holder").U32(0x7FFFFFF0u);  // text far outside
    b.End();
    const std::vector<uint8_t> bytes = b.Finish();
    DebugData_Load(Owned(bytes), static_cast<uint32_t>(bytes.size()));
    const uint8_t* words = nullptr;
    uint32_t count = 0;
    EXPECT_FALSE(DebugData_GetEntryInfo(0, &words, &count));
    EXPECT_EQ(DebugData_GetEntrySource(0), nullptr);
    DebugData_Free();
}

}  // namespace
