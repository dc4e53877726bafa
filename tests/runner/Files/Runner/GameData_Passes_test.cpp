// The two passes over the container: their log lines, the dispatch of every
// tag, unknown and malformed chunks, and the framing checks.

#include <functional>

#include "Files/Code/Code_Main.h"
#include "Files/Runner/GameData_Readers.h"
#include "Files/Script/Script_Main.h"
#include "LoaderFixture.h"
#include "WholeContainer.h"

namespace {

// Counts calls to the registration hook. The fixture zeroes it before each test, so 0 after a
// refused container shows that the loader stopped before registration, and 1 after both passes
// shows that the full pass did not register a second time.
int s_registrations = 0;
// Registration hook that also logs a line of its own, so a test can check where registration falls
// among the loader's other log lines and not just that it happened.
void CountRegistration() {
    ++s_registrations;
    TraceConsole->Output("registrars run\n");
}

// What a reader was last called with, and how often it was called. The pointers lead into the
// test's own byte vector, so they can be followed only while that vector is alive and has not been
// resized.
struct ReaderCall {
    uint8_t* body = nullptr;
    uint32_t length = 0;
    uint8_t* base = nullptr;
    int calls = 0;
};
ReaderCall s_spriteCall, s_legacyCall, s_newAudioCall, s_variCall;

// Records its arguments and accepts the chunk. The braces are evaluated before the assignment, so
// calls + 1 still sees the old count while the other fields are replaced. The three readers below
// work the same way, each with its own record, so a test can tell which one ran.
bool SpriteReader(uint8_t* body, uint32_t length, uint8_t* base) {
    s_spriteCall = {body, length, base, s_spriteCall.calls + 1};
    return true;
}
bool LegacySound(uint8_t* body, uint32_t length, uint8_t* base) {
    s_legacyCall = {body, length, base, s_legacyCall.calls + 1};
    return true;
}
bool NewSound(uint8_t* body, uint32_t length, uint8_t* base) {
    s_newAudioCall = {body, length, base, s_newAudioCall.calls + 1};
    return true;
}
bool VariReader(uint8_t* body, uint32_t length, uint8_t* base) {
    s_variCall = {body, length, base, s_variCall.calls + 1};
    return true;
}
// Refuses without looking at the chunk, so a test can tell a reader's refusal apart from the
// loader's own bounds checks.
bool RefusingReader(uint8_t*, uint32_t, uint8_t*) { return false; }

// Tests here use RunPasses when both passes matter, and call the scan and the full pass separately
// when they need to see what each one does or refuses alone.
class GameDataPasses : public LoaderTest {
protected:
    void SetUp() override {
        // The base fixture goes first, so that nothing it sets up can replace the hook installed
        // below.
        LoaderTest::SetUp();
        s_registrations = 0;
        // These records are globals and would otherwise carry call counts from one test into the
        // next.
        s_spriteCall = s_legacyCall = s_newAudioCall = s_variCall = ReaderCall{};
        g_GameDataServices.registerBuiltins = CountRegistration;
    }
};

// Marks of the loader's steps and failures, passed to trace.Only to drop the other lines. The
// failure texts belong here even for loads that succeed: an unexpected one then breaks the
// comparison instead of being filtered out.
std::vector<std::string> Prefixes() {
    return {"Get Header Information", "InitPFLFunctions", "registrars run", "Code_Load()", "ID_STRG", "VARI_Load()",
            "initialise everything!", "Process Chunk", "unknown Chunk", "Bad game data", "Failed to load the game"};
}

// Compares the complete filtered log, so a missing, extra or misplaced line fails. Code_Load() and
// VARI_Load() are in the filter but not expected, so this container must not make the loader log
// either of them.
TEST_F(GameDataPasses, WholeContainerLogsEveryChunkInOrderAndRegistersOnce) {
    std::vector<uint8_t> bytes = WholeContainer();
    ASSERT_TRUE(RunPasses(bytes));

    // The steps logged ahead of the first chunk line. The scan accounts for the first four;
    // "initialise everything!" comes after it, as the next test shows by running the scan alone.
    std::vector<std::string> expected = {"Get Header Information", "InitPFLFunctions", "registrars run", "ID_STRG",
                                         "initialise everything!"};
    for (const std::string& line : ProcessChunkLines(bytes)) expected.push_back(line);
    EXPECT_EQ(trace.Only(Prefixes()), expected);
    EXPECT_EQ(s_registrations, 1);
    // Five step lines plus one line for each tag. This guards the expectation itself: if
    // ProcessChunkLines left out a chunk, the comparison above could not be trusted to cover it.
    EXPECT_EQ(expected.size(), 5 + WholeContainerTags().size());
    // Empty chunks are logged too ("DAFL   0") but dispatched to nobody.
    EXPECT_TRUE(trace.Has("Process Chunk: DAFL   0"));
    // The options and the header were read.
    EXPECT_EQ(g_GameOptions.versionMajor, 3);
    EXPECT_EQ(g_GameOptions.versionMinor, 14);
    EXPECT_EQ(g_WindowWidth, 1024);
    EXPECT_EQ(g_GameDataVersion, 800);
}

// Runs the scan alone on the order CODE, GEN8, VARI, STRG. Code_Load() has to appear before the
// header's line and VARI_Load() after registration, so the log follows the order of the chunks in
// the container. A CODE chunk ahead of the header is accepted, unlike VARI or OPTN there.
TEST_F(GameDataPasses, ChunksBeforeTheHeaderAreScannedBeforeRegistration) {
    ContainerBuilder b;
    AddTable(b, "CODE", {"code0"});
    AddHeader(b, HeaderFields{});
    // The label makes the single CODE table entry point at this body, so the reference resolves
    // inside the container without a real code record. The three zero words give the length of 12
    // and the word count of 3 checked below.
    b.Begin("VARI").Label("code0").U32(0).U32(0).U32(0).End();  // its layout follows the header's version
    AddStrings(b, HeaderStrings());
    std::vector<uint8_t> bytes = b.Finish();
    // The scan has a hook of its own for VARI; GameData_SetChunkReader refuses that tag.
    GameData_SetFirstPassVariReader(VariReader);
    ASSERT_TRUE(GameData_ScanHeaderChunks(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(trace.Only(Prefixes()),
              (std::vector<std::string>{"Code_Load()", "Get Header Information", "InitPFLFunctions",
                                        "registrars run", "VARI_Load()", "ID_STRG"}));
    EXPECT_TRUE(g_ContainerHasCode);
    EXPECT_EQ(g_CodeEntryCount, 1);
    // The code entries find their bytecode through the loader.
    EXPECT_TRUE(Code_HasCodeChunk());
    EXPECT_EQ(g_CodeChunk.container, bytes.data());
    EXPECT_EQ(g_CodeChunk.containerSize, static_cast<int64_t>(bytes.size()));
    // 8 bytes of FORM tag and length plus 8 bytes of CODE tag and length put the first chunk's
    // body at offset 16.
    EXPECT_EQ(g_CodeChunk.body, bytes.data() + 16);
    EXPECT_TRUE(g_CodeChunk.currentFormat);  // the header behind the CODE chunk is version 15
    EXPECT_EQ(g_StringCount, 3u);
    EXPECT_EQ(g_VariWordCount, 3u);
    EXPECT_EQ(s_variCall.calls, 1);
    EXPECT_EQ(s_variCall.length, 12u);
    EXPECT_EQ(s_variCall.base, bytes.data());
}

// An unknown tag and a malformed chunk are treated differently. The unknown one makes the full
// pass return false in the end, but the walk goes on, so one run reports both ABCD and DATA and
// still reads SPRT between them.
TEST_F(GameDataPasses, UnknownChunkFailsTheLoadButLaterChunksAreStillRead) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    // HELP and STAT are tags the loader recognises without reading them: each gets its chunk line
    // and no "unknown Chunk" line, so neither adds to the failure.
    b.Begin("HELP").U32(7).End();
    b.Begin("STAT").U32(7).End();
    b.Begin("ABCD").U32(0).End();
    AddTable(b, "SPRT", {"rec"});
    AddStrings(b, HeaderStrings());
    b.Begin("DATA").Label("rec").U32(0).End();  // unknown too: the load fails twice over
    std::vector<uint8_t> bytes = b.Finish();
    GameData_SetChunkReader(GameData_Tag("SPRT"), SpriteReader);

    // The scan succeeds on the same bytes, so unknown tags count against the full pass alone.
    EXPECT_TRUE(GameData_ScanHeaderChunks(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_FALSE(GameData_ProcessChunks(bytes.data(), static_cast<uint32_t>(bytes.size())));
    // The number is the tag read as a little-endian word: 'A' 'B' 'C' 'D' are 41 42 43 44 in hex,
    // giving 0x44434241, which is 1145258561.
    EXPECT_EQ(trace.Only({"unknown Chunk"}),
              (std::vector<std::string>{"unknown Chunk ABCD:1145258561", "unknown Chunk DATA:1096040772"}));
    EXPECT_EQ(s_spriteCall.calls, 1);  // read after the unknown chunk
    EXPECT_TRUE(trace.Has("Process Chunk: HELP   4"));
    EXPECT_TRUE(trace.Has("Process Chunk: STAT   4"));
}

// Goes through the runner's own entry points instead of calling the full pass directly, because
// the closing failure line for that pass is logged by LoadGameData.
TEST_F(GameDataPasses, UnknownChunkThroughLoadGameDataEndsWithTheFailureLine) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    AddStrings(b, HeaderStrings());
    b.Begin("ABCD").U32(1).End();
    const std::vector<uint8_t> bytes = b.Finish();
    // The provider lambda captures nothing, so it can reach the bytes only if they have static
    // storage.
    static std::vector<uint8_t> s_bytes;
    s_bytes = bytes;
    GameData_SetLinkRecordProvider([](GameLinkRecord* record) {
        record->container = s_bytes.data();
        record->containerSize = static_cast<uint32_t>(s_bytes.size());
        return record;
    });
    g_GameDataServices.exePath = [] { return "/nonexistent/tessarin"; };
    // Takes the container from the link record; the scan on the next line then works on the
    // container globals and not on the test's vector.
    ASSERT_TRUE(RunnerLoadGame());
    ASSERT_TRUE(GameData_ScanHeaderChunks(g_pContainerData, g_ContainerSize));
    EXPECT_FALSE(LoadGameData());
    const std::vector<std::string> lines = trace.Only({"LoadGameData()", "unknown Chunk", "Failed to load the game"});
    // The scan succeeded, so the one failure line here belongs to LoadGameData. A failing scan
    // would have logged its own.
    EXPECT_EQ(lines, (std::vector<std::string>{"LoadGameData()", "unknown Chunk ABCD:1145258561",
                                               "Failed to load the game"}));
}

// The FORM length word at offset 4 must be exactly the container size minus 8. One less and one
// more are both tried, so neither a "too long" nor a "too short" check alone would be enough.
TEST_F(GameDataPasses, WrongFormLengthIsRefusedByBothPasses) {
    std::vector<uint8_t> bytes = WholeContainer();
    for (int delta : {-1, 1}) {
        std::vector<uint8_t> bad = bytes;
        uint32_t length = 0;
        memcpy(&length, &bad[4], 4);
        // Casting -1 gives 0xFFFFFFFF, and unsigned addition wraps, so this subtracts one without
        // signed arithmetic.
        length += static_cast<uint32_t>(delta);
        memcpy(&bad[4], &length, 4);
        trace.text.clear();
        EXPECT_FALSE(GameData_ScanHeaderChunks(bad.data(), static_cast<uint32_t>(bad.size())));
        EXPECT_FALSE(GameData_ProcessChunks(bad.data(), static_cast<uint32_t>(bad.size())));
        EXPECT_EQ(s_registrations, 0);
        EXPECT_EQ(trace.Only({"Process Chunk"}).size(), 0u);
        // Two lines, one from each pass: the full pass repeats the check and does not rely on the
        // scan having been run.
        EXPECT_EQ(trace.Count("Bad game data: FORM length " + std::to_string(length) + " does not match the size " +
                              std::to_string(bad.size())),
                  2);
    }
}

// Damages the last chunk in three ways and calls the full pass without a scan, so the refusal has
// to come from the walk's own framing checks.
TEST_F(GameDataPasses, ChunksRunningPastTheEndAreRefused) {
    struct Case {
        const char* name;
        size_t cut;        // bytes removed from the end
        uint32_t lengthAdd;  // added to the last chunk's length word
    };
    // The first case claims one byte more than the builder wrote. The second, added to the chunk's
    // offset, goes beyond 0x7FFFFFFF, where an end position held in a signed 32-bit integer would
    // turn negative and seem to fit.
    for (const Case& c : {Case{"body past end", 0, 1}, Case{"huge length", 0, 0x7FFFFFF0u}, Case{"cut header", 3, 0}}) {
        ContainerBuilder b;
        AddHeader(b, HeaderFields{});
        AddStrings(b, HeaderStrings());
        const size_t lastAt = b.Size();
        AddTable(b, "SPRT", {});
        std::vector<uint8_t> bytes = b.Finish();
        uint32_t length = 0;
        memcpy(&length, &bytes[lastAt + 4], 4);
        length += c.lengthAdd;
        memcpy(&bytes[lastAt + 4], &length, 4);
        if (c.cut > 0) {
            // With a cut of 3 this keeps 5 of the 8 header bytes, the tag and one byte of the
            // length, and drops the body altogether.
            bytes.resize(lastAt + 8 - c.cut);  // leaves a partial chunk header
        }
        // The FORM length is made to match the new size again. Without this the outer length check
        // would refuse the cut container first and the chunk check would go untested.
        const uint32_t form = static_cast<uint32_t>(bytes.size() - 8);
        memcpy(&bytes[4], &form, 4);
        trace.text.clear();
        EXPECT_FALSE(GameData_ProcessChunks(bytes.data(), static_cast<uint32_t>(bytes.size()))) << c.name;
        // Exactly one line: the walk has to stop at the first bad chunk and not go on from a
        // position it cannot trust.
        EXPECT_EQ(trace.Only({"Bad game data"}).size(), 1u) << c.name;
    }
}

// A chunk goes either to the reader installed for its tag or to a keeper that remembers where it
// lies. Only SPRT gets a reader here, so the other tags tried below must be found through
// GameData_GetKeptChunk.
TEST_F(GameDataPasses, InstalledReadersGetBodyLengthAndBaseKeepersKeepTheRest) {
    std::vector<uint8_t> bytes = WholeContainer();
    GameData_SetChunkReader(GameData_Tag("SPRT"), SpriteReader);
    ASSERT_TRUE(RunPasses(bytes));
    ASSERT_EQ(s_spriteCall.calls, 1);
    EXPECT_EQ(s_spriteCall.base, bytes.data());
    // The body is handed over in place, not copied, so stepping back 8 bytes lands on the chunk's
    // own tag and length.
    EXPECT_EQ(memcmp(s_spriteCall.body - 8, "SPRT", 4), 0);
    EXPECT_EQ(s_spriteCall.length, 12u);
    uint8_t* body = nullptr;
    uint32_t length = 0;
    EXPECT_FALSE(GameData_GetKeptChunk(GameData_Tag("SPRT"), &body, &length));  // its reader took it
    for (const char* tag : {"OBJT", "ROOM", "SCPT", "STRG", "AUDO", "EXTN"}) {
        ASSERT_TRUE(GameData_GetKeptChunk(GameData_Tag(tag), &body, &length)) << tag;
        EXPECT_EQ(memcmp(body - 8, tag, 4), 0);
    }
    EXPECT_FALSE(GameData_GetKeptChunk(GameData_Tag("DAFL"), &body, &length));  // empty: never dispatched
}

// SOND can have two readers at once, one for each kind, and the options decide which is called.
// Two loads with the same registrations take both branches.
TEST_F(GameDataPasses, NewAudioOptionChoosesTheSoundReaders) {
    GameData_SetChunkReader(GameData_Tag("SOND"), LegacySound);
    GameData_SetChunkReader(GameData_Tag("SOND"), NewSound, ChunkReaderKind::NewAudio);
    std::vector<uint8_t> withNewAudio = WholeContainer();  // this game's options have bit 2 set
    ASSERT_TRUE(RunPasses(withNewAudio));
    EXPECT_EQ(s_newAudioCall.calls, 1);
    EXPECT_EQ(s_legacyCall.calls, 0);
    uint8_t* body = nullptr;
    // AGRP has no reader here, so the new audio branch keeps it. A null length pointer is accepted
    // when just the body is wanted.
    EXPECT_TRUE(GameData_GetKeptChunk(GameData_Tag("AGRP"), &body, nullptr));

    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    OptionFields legacy;
    // Clears the bit that selects new audio, so the same SOND registration now leads to
    // LegacySound.
    legacy.bits = 0;
    AddOptions(b, legacy);
    AddTable(b, "SOND", {});
    AddTable(b, "AGRP", {});
    AddStrings(b, HeaderStrings());
    std::vector<uint8_t> bytes = b.Finish();
    g_GameOptions.bits = 0;  // bit 2 outlives the defaults
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_EQ(s_legacyCall.calls, 1);
    // The first load did keep an AGRP chunk, so this also shows that kept chunks do not carry over
    // into the next load.
    EXPECT_FALSE(GameData_GetKeptChunk(GameData_Tag("AGRP"), &body, nullptr));  // the legacy layer has no AGRP
}

// No pass is run; the test looks at the return value of the registration alone, which is why one
// reader will do for every tag. The refused list also holds HELP, which is recognised but has no
// reader, and ABCD, which is unknown.
TEST_F(GameDataPasses, ReaderRegistrationRefusesTheLoadersOwnTags) {
    for (const char* tag : {"GEN8", "GEN7", "GENL", "OPTN", "TPAG", "TXTR", "VARI", "STRG", "HELP", "ABCD"})
        EXPECT_FALSE(GameData_SetChunkReader(GameData_Tag(tag), SpriteReader)) << tag;
    // The new audio kind is tied to certain tags. SPRT is refused with it, AGRP is accepted with
    // nothing else, and SOND takes either kind, as the test above relies on.
    EXPECT_FALSE(GameData_SetChunkReader(GameData_Tag("SPRT"), SpriteReader, ChunkReaderKind::NewAudio));
    EXPECT_FALSE(GameData_SetChunkReader(GameData_Tag("AGRP"), SpriteReader));
    EXPECT_TRUE(GameData_SetChunkReader(GameData_Tag("AGRP"), SpriteReader, ChunkReaderKind::NewAudio));
    for (const char* tag : {"EXTN", "SOND", "SPRT", "BGND", "PATH", "SCPT", "SHDR", "FONT", "TMLN", "OBJT", "ROOM",
                            "DAFL", "CODE", "FUNC", "AUDO"})
        EXPECT_TRUE(GameData_SetChunkReader(GameData_Tag(tag), SpriteReader)) << tag;
}

// Unlike an unknown tag, a chunk that cannot be read ends the walk at once. The proof is the
// absence of the chunk line for whatever comes next.
TEST_F(GameDataPasses, MalformedChunkStopsTheWalk) {
    // A reader that refuses, and a keeper whose record table is longer than its chunk.
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    AddStrings(b, HeaderStrings());
    // A count of 1000 would need 4 + 1000 * 4 = 4004 bytes, but the body has 8.
    b.Begin("OBJT").U32(1000).U32(0).End();
    AddTable(b, "ROOM", {});
    std::vector<uint8_t> bytes = b.Finish();
    EXPECT_FALSE(RunPasses(bytes));
    EXPECT_TRUE(trace.Has("Bad game data: chunk OBJT has a record table outside its bounds"));
    EXPECT_FALSE(trace.Has("Process Chunk: ROOM   4"));

    // The second half needs a clean trace, and ROOM gets its refusing reader only now, so the
    // first half failed on OBJT with the keepers alone.
    trace.text.clear();
    GameData_SetChunkReader(GameData_Tag("ROOM"), RefusingReader);
    std::vector<uint8_t> good = WholeContainer();
    EXPECT_FALSE(RunPasses(good));
    EXPECT_FALSE(trace.Has("Process Chunk: DAFL   0"));  // after ROOM
}

// References are checked as well as sizes, each in the pass that meets them: record tables in the
// full pass, string texts in the scan.
TEST_F(GameDataPasses, OffsetsOutsideTheContainerAreRefused) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    AddStrings(b, HeaderStrings());
    // The table itself fits exactly, 4 + 2 * 4 = 12 bytes. What is wrong is the second reference,
    // which points far beyond the container, and it is reported with the same text as a table that
    // is too long.
    b.Begin("PATH").U32(2).U32(12).U32(0xFFFFFFF0u).End();
    std::vector<uint8_t> bytes = b.Finish();
    EXPECT_FALSE(RunPasses(bytes));
    EXPECT_TRUE(trace.Has("Bad game data: chunk PATH has a record table outside its bounds"));

    // The first pass checks the string table's texts end inside the container.
    ContainerBuilder s;
    // With empty names the header refers to no text, so the labels that HeaderStrings would define
    // are not needed.
    AddHeader(s, HeaderFields{.config = "", .project = "", .display = ""});
    s.Begin("STRG").U32(1).Ref("tail").End();
    // A string record is a length word followed by the text. The length of 3 is honest and "abc"
    // fits, so only the search for the terminator can find the fault; DAFL merely carries the
    // bytes at the very end.
    s.Begin("DAFL").Label("tail").U32(3).Raw("abc").End();  // no NUL before the end
    std::vector<uint8_t> strings = s.Finish();
    trace.text.clear();
    EXPECT_FALSE(GameData_ScanHeaderChunks(strings.data(), static_cast<uint32_t>(strings.size())));
    EXPECT_TRUE(trace.Has("Bad game data: STRG has an unterminated string"));
}

// The second header has a different tag, so looking for a repeated GEN8 would miss it: the header
// tags have to be counted together.
TEST_F(GameDataPasses, ASecondHeaderIsRefused) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    AddHeader(b, HeaderFields{}, "GENL");
    AddStrings(b, HeaderStrings());
    std::vector<uint8_t> bytes = b.Finish();
    EXPECT_FALSE(GameData_ScanHeaderChunks(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(s_registrations, 0);  // refused before the first header is acted on
    EXPECT_FALSE(GameData_ProcessChunks(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(trace.Count("Bad game data: a second header chunk"), 2);
    EXPECT_EQ(trace.Only({"Process Chunk"}).size(), 0u);
}

// Containers whose chunks are each well formed but which, as a whole, the
// readers cannot take: refused by both passes before anything is read.
TEST_F(GameDataPasses, ContainersLaidOutWronglyAreRefusedBeforeAnythingIsRead) {
    // build fills an empty builder and line is the full message expected from each pass. A new
    // layout rule needs just one more entry in the list below.
    struct Case {
        const char* name;
        std::function<void(ContainerBuilder&)> build;
        const char* line;
    };
    // The case lambdas capture these two helpers by reference, which holds because the cases are
    // run inside this same test body.
    const auto header = [](ContainerBuilder& b) { AddHeader(b, HeaderFields{}); };
    const auto strings = [](ContainerBuilder& b) { AddStrings(b, HeaderStrings()); };
    const std::vector<Case> cases = {
        {"second ROOM",
         [&](ContainerBuilder& b) {
             header(b), strings(b);
             AddTable(b, "ROOM", {});
             AddTable(b, "ROOM", {});
         },
         "Bad game data: a second ROOM chunk"},
        {"second empty CODE",
         [&](ContainerBuilder& b) {
             header(b), strings(b);
             // Empty chunks are not dispatched, yet they still count as duplicates.
             b.Empty("CODE").Empty("CODE");
         },
         "Bad game data: a second CODE chunk"},
        {"second STRG",
         [&](ContainerBuilder& b) {
             header(b), strings(b);
             b.Begin("STRG").U32(0).End();
         },
         "Bad game data: a second STRG chunk"},
        {"TXTR before TPAG",
         [&](ContainerBuilder& b) {
             header(b), strings(b);
             // Every order rule is tested with chunks that are valid in themselves, so nothing but
             // their positions can cause the refusal.
             AddTable(b, "TXTR", {});
             AddTable(b, "TPAG", {});
         },
         "Bad game data: chunk TXTR comes before TPAG"},
        {"options before the header",
         [&](ContainerBuilder& b) {
             AddOptions(b, OptionFields{});
             header(b), strings(b);
         },
         "Bad game data: chunk OPTN comes before GEN8"},
        {"sounds before the options",
         [&](ContainerBuilder& b) {
             header(b), strings(b);
             // Which SOND reader applies depends on an option bit, so the options must already
             // have been read when SOND is reached.
             AddTable(b, "SOND", {});
             AddOptions(b, OptionFields{});
         },
         "Bad game data: chunk SOND comes before OPTN"},
        {"variables before the header",
         [&](ContainerBuilder& b) {
             b.Begin("VARI").U32(0).U32(0).U32(0).End();
             header(b), strings(b);
         },
         "Bad game data: chunk VARI comes before GEN8"},
        {"functions before the scripts",
         [&](ContainerBuilder& b) {
             header(b), strings(b);
             b.Begin("FUNC").U32(0).End();
             AddTable(b, "SCPT", {});
         },
         "Bad game data: chunk FUNC comes before SCPT"},
        {"functions before the extensions",
         [&](ContainerBuilder& b) {
             header(b), strings(b);
             b.Begin("FUNC").U32(0).End();
             AddTable(b, "EXTN", {});
         },
         "Bad game data: chunk FUNC comes before EXTN"},
        {"no header", [&](ContainerBuilder& b) { strings(b); }, "Bad game data: there is no header chunk"},
        {"empty header",
         [&](ContainerBuilder& b) {
             // A header chunk without a body counts as no header, hence the same message as in the
             // case above.
             b.Empty("GEN8");
             strings(b);
         },
         "Bad game data: there is no header chunk"},
    };
    for (const Case& c : cases) {
        ContainerBuilder b;
        c.build(b);
        std::vector<uint8_t> bytes = b.Finish();
        trace.text.clear();
        s_registrations = 0;
        // The full pass is called although the scan has failed, since it must refuse the same
        // layout without help. That gives the two matching lines counted below.
        EXPECT_FALSE(GameData_ScanHeaderChunks(bytes.data(), static_cast<uint32_t>(bytes.size()))) << c.name;
        EXPECT_FALSE(GameData_ProcessChunks(bytes.data(), static_cast<uint32_t>(bytes.size()))) << c.name;
        EXPECT_EQ(trace.Count(c.line), 2) << c.name << "\n" << trace.text;
        // The first pass's (LoadGameData logs the full pass's).
        EXPECT_EQ(trace.Count("Failed to load the game"), 1) << c.name;
        EXPECT_EQ(s_registrations, 0) << c.name;
        // The check covers the whole container ahead of any work: no chunk line, string line or
        // header line may appear, even where the fault lies in the last chunk.
        EXPECT_EQ(trace.Only({"Process Chunk", "ID_STRG", "Get Header Information"}).size(), 0u) << c.name;
    }
}

// The smallest load that passes: a header with content and seven empty chunks, which makes eight
// chunk lines. The order still respects the layout rules, with OPTN after GEN8 and TPAG before
// TXTR.
TEST_F(GameDataPasses, HeaderAndEmptyChunksAloneLoad) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{.config = "", .project = "", .display = ""});
    for (const char* tag : {"OPTN", "SPRT", "TPAG", "TXTR", "CODE", "STRG", "VARI"}) b.Empty(tag);
    std::vector<uint8_t> bytes = b.Finish();
    EXPECT_TRUE(RunPasses(bytes));
    EXPECT_EQ(trace.Only({"Process Chunk"}).size(), 8u);
    EXPECT_EQ(trace.Only({"Code_Load()", "ID_STRG", "VARI_Load()"}).size(), 0u);  // first pass skips empty chunks
}

// Both hooks must run once each and in this order when the header carries the object model flag.
TEST_F(GameDataPasses, ObjectModelHooksRunAroundTheFullPass) {
    // The hooks capture nothing, so the list is static, and it is cleared first because it
    // outlives a run of the test.
    static std::vector<std::string> s_calls;
    s_calls.clear();
    g_GameDataServices.initStandardObjects = [] { s_calls.push_back("standard objects"); };
    g_GameDataServices.createResourceObject = [] { s_calls.push_back("resource object"); };
    ContainerBuilder b;
    // 0x8B5 is the flag word the header tests expect from default fields; the object model bit is
    // added to it so that nothing else changes.
    AddHeader(b, HeaderFields{.flags = 0x8B5 | kHeaderFlagObjectModel});
    AddStrings(b, HeaderStrings());
    std::vector<uint8_t> bytes = b.Finish();
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_TRUE(g_ObjectModelEnabled);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"standard objects", "resource object"}));
}

// Uses the real readers in place of recording ones, and follows one script from its table
// reference to its name.
TEST_F(GameDataPasses, InstalledReadersFillTheScriptTable) {
    GameData_InstallReaders();
    g_GameDataServices.roomExists = nullptr;  // these containers hold no rooms: leave the room order unchecked
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    // The second reference is 0, which stands for an unused slot: Script_Count includes it and
    // gives 2, while Script_Exists(1) is false.
    b.Begin("SCPT").U32(2).Ref("script0").U32(0);
    b.Label("script0").Ref("name0").U32(0);
    b.End();
    auto strings = HeaderStrings();
    strings.push_back({"name0", "MainCreate"});
    AddStrings(b, strings);
    std::vector<uint8_t> bytes = b.Finish();
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_EQ(Script_Count(), 2);
    EXPECT_STREQ(Script_GetName(0), "MainCreate");
    EXPECT_FALSE(Script_Exists(1));
    // The installed reader took SCPT, so nothing was kept. Both output pointers may be null when
    // just the answer matters.
    EXPECT_FALSE(GameData_GetKeptChunk(GameData_Tag("SCPT"), nullptr, nullptr));
    // The script table is global and not part of the container, so the test empties it before
    // leaving.
    Script_Shutdown();
}

}  // namespace
