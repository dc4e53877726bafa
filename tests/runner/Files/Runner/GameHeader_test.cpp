// The game header: both reads, the version-dependent fields, the room order,
// the secure-mode switch, and the project name as a save folder.

#include <cstdlib>

#include "Files/Variable/Variable_RunState.h"
#include "LoaderFixture.h"

namespace {

using GameHeaderTest = LoaderTest;

// Builds a container from a header and its string table, nothing else. The first of each pair in
// strings is the label the header refers to and the second is the text, so a replacement list must
// still define config, project and display unless those fields are empty.
std::vector<uint8_t> HeaderContainer(const HeaderFields& fields, const char* tag = "GEN8",
                                     std::vector<std::pair<std::string, std::string>> strings = HeaderStrings()) {
    ContainerBuilder b;
    AddHeader(b, fields, tag);
    AddStrings(b, strings);
    return b.Finish();
}

// Checks the default field values after both passes, with a room order that is neither sorted nor
// contiguous, so a list that was reordered or renumbered on the way would be noticed.
TEST_F(GameHeaderTest, CurrentVersionFillsEveryField) {
    std::vector<uint8_t> bytes = HeaderContainer(HeaderFields{.roomOrder = {4, 2, 9}});
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_EQ(g_HeaderVersion, 15);
    EXPECT_EQ(g_HeaderDebugByte, 1);
    EXPECT_STREQ(g_pGameConfigName, "Default");
    EXPECT_STREQ(g_pGameProjectName, "Tessarin_demo");
    EXPECT_STREQ(g_pGameDisplayName, "Tessarin");
    EXPECT_EQ(g_GameId, 0x14CD01CE);
    EXPECT_EQ(g_WindowWidth, 1024);
    EXPECT_EQ(g_WindowHeight, 600);
    // The header has one size; the application surface starts out equal to the window.
    EXPECT_EQ(g_ApplicationSurfaceWidth, 1024);
    EXPECT_EQ(g_ApplicationSurfaceHeight, 600);
    EXPECT_EQ(g_HeaderFlags, 0x8B5u);
    EXPECT_EQ(g_HeaderOptions, 0x4FFD2F20u);
    EXPECT_EQ(g_HeaderOptions & kHeaderOptionGameControllers, 0u);  // controllers not polled
    EXPECT_EQ(g_HeaderReserved124, 6502u);
    EXPECT_EQ(g_LastRoomInstanceId, 100060);
    EXPECT_EQ(g_LastRoomTileId, 10000004);
    EXPECT_TRUE(g_BytecodeLayout15);
    ASSERT_EQ(g_RoomOrderCount, 3);
    EXPECT_EQ(std::vector<int32_t>(g_pRoomOrder, g_pRoomOrder + 3), (std::vector<int32_t>{4, 2, 9}));
    EXPECT_FALSE(g_SecureMode);
    // The built-in variables see the identity through the run state.
    EXPECT_EQ(g_RunState.gameId, 0x14CD01CE);
    EXPECT_STREQ(g_RunState.projectName, "Tessarin_demo");
    EXPECT_STREQ(g_RunState.displayName, "Tessarin");
    EXPECT_EQ(g_RunState.headerFlags & 1u, 1u);
}

// In version 7 the window size and the display name are not taken from the header, so defaults
// must take their place. The flag word likewise comes out as the vertical sync flag alone, and not
// as the value in the fields.
TEST_F(GameHeaderTest, VersionSevenKeepsTheDefaultWindowAndReadsTheOldRoomOrder) {
    ContainerBuilder b;
    // The two zeros matter only for their number. The list they would fill shares its place with
    // other fields of this version.
    AddHeader(b, HeaderFields{.version = 7, .roomOrder = {0, 0}});
    AddStrings(b, HeaderStrings());
    std::vector<uint8_t> bytes = b.Finish();
    ASSERT_TRUE(RunPasses(bytes));
    EXPECT_EQ(g_WindowWidth, 800);
    EXPECT_EQ(g_WindowHeight, 480);
    EXPECT_EQ(g_HeaderFlags, kHeaderFlagVSync);
    EXPECT_EQ(g_pGameDisplayName, nullptr);
    // The header's own pointer stays null while the run state gets the default text, so code
    // reading the run state still has a name to show.
    EXPECT_STREQ(g_RunState.displayName, kDefaultDisplayName);
    EXPECT_EQ(g_HeaderOptions, ~uint64_t{0});  // below 12: every bit, so controllers are polled
    EXPECT_FALSE(g_BytecodeLayout15);
    // Count at +36, list at +40: over the project-name reference and the first version word.
    ASSERT_EQ(g_RoomOrderCount, 2);
    // The words at +40 and +44 come back as room numbers: the offset of the project text and then
    // 1, not the zeros passed in above.
    EXPECT_EQ(static_cast<uint32_t>(g_pRoomOrder[0]), b.Offset("project"));
    EXPECT_EQ(g_pRoomOrder[1], 1);
}

// Covers the versions between the two tests above; 7 and 15 are checked there. Each load replaces
// the room order of the one before it.
TEST_F(GameHeaderTest, RoomOrderFollowsTheVersionTable) {
    for (uint8_t version : {8, 9, 10, 11, 12, 13, 14}) {
        std::vector<uint8_t> bytes = HeaderContainer(HeaderFields{.version = version, .roomOrder = {7, 5}});
        // The cast makes the message print a number, as a uint8_t would be written as a character.
        ASSERT_TRUE(RunPasses(bytes)) << int(version);
        ASSERT_EQ(g_RoomOrderCount, 2) << int(version);
        EXPECT_EQ(g_pRoomOrder[0], 7);
        EXPECT_EQ(g_pRoomOrder[1], 5);
        // From version 8 on the header's own width is used, where version 7 stays at 800.
        EXPECT_EQ(g_WindowWidth, 1024);
        uint32_t countAt = 0, listAt = 0;
        GameHeader_RoomOrderPosition(version, &countAt, &listAt);
        // Wherever a version puts the room order, the list starts right behind its 4-byte count.
        EXPECT_EQ(listAt, countAt + 4);
    }
}

// Each load fails one of the two conditions: the first has the current version but no reference,
// the second has a text but a version below 10.
TEST_F(GameHeaderTest, DisplayNameNeedsVersionTenAndANonZeroReference) {
    std::vector<uint8_t> none = HeaderContainer(HeaderFields{.display = ""});
    ASSERT_TRUE(RunPasses(none));
    EXPECT_EQ(g_pGameDisplayName, nullptr);
    std::vector<uint8_t> nine = HeaderContainer(HeaderFields{.version = 9});
    ASSERT_TRUE(RunPasses(nine));
    EXPECT_EQ(g_pGameDisplayName, nullptr);
}

// The tag decides this and not the version byte, which is the same as in a GEN8 header. The passes
// are run separately because the value changes between them: 800 after the scan, 700 after the
// full pass.
TEST_F(GameHeaderTest, GenSevenAndGenlRecordVersion700AfterTheFullPass) {
    for (const char* tag : {"GEN7", "GENL"}) {
        std::vector<uint8_t> bytes = HeaderContainer(HeaderFields{}, tag);
        ASSERT_TRUE(GameData_ScanHeaderChunks(bytes.data(), static_cast<uint32_t>(bytes.size())));
        EXPECT_EQ(g_GameDataVersion, 800) << tag;  // what registration sees
        ASSERT_TRUE(GameData_ProcessChunks(bytes.data(), static_cast<uint32_t>(bytes.size())));
        EXPECT_EQ(g_GameDataVersion, 700) << tag;
    }
}

// Either cause is enough by itself. The plain container is loaded first to show that secure mode
// stays off when neither applies.
TEST_F(GameHeaderTest, NoExternalLibrariesFlagOrAGameToReturnToTurnsSecureModeOn) {
    std::vector<uint8_t> plain = HeaderContainer(HeaderFields{});
    ASSERT_TRUE(RunPasses(plain));
    EXPECT_FALSE(g_SecureMode);
    std::vector<uint8_t> flagged = HeaderContainer(HeaderFields{.flags = 0x8B5 | kHeaderFlagNoExternalLibraries});
    ASSERT_TRUE(RunPasses(flagged));
    EXPECT_TRUE(g_SecureMode);
    // Switched off by hand, so that the last check cannot pass on what the flagged load left
    // behind.
    g_SecureMode = false;
    g_pExitGameFile = MEM_STRDUP("/games/caller.win");
    // The same bytes as in the first load, so the file to return to is the sole difference.
    ASSERT_TRUE(RunPasses(plain));
    EXPECT_TRUE(g_SecureMode);
}

// Each header breaks one rule and is tried with the scan alone and then with both passes.
TEST_F(GameHeaderTest, MalformedHeadersAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // Shorter than its version's fields.
    ContainerBuilder shortHeader;
    // The body is 2 + 50 = 52 bytes. Version 15 has its room count at +128, so it needs far more.
    shortHeader.Begin("GEN8").U8(1).U8(15).Zeros(50).End();
    // A name reference past the end of the container.
    ContainerBuilder farName;
    // This body is also 52 bytes, but that is enough for version 7, so the length check passes and
    // the reference at +8 is what gets refused.
    farName.Begin("GEN8").U8(1).U8(7).U8(0).U8(0).U32(0).U32(0x7FFFFFFF).Zeros(40).End();
    // A room order longer than the chunk.
    ContainerBuilder longOrder;
    AddHeader(longOrder, HeaderFields{.config = "", .project = "", .display = "", .roomOrder = {}});
    std::vector<uint8_t> longBytes = longOrder.Finish();
    const uint32_t huge = 0x40000000;
    // The room count lies behind 8 bytes of FORM header, 8 of chunk header and 128 of fields, at
    // offset 144. The value is chosen for its product: 0x40000000 * 4 is 2 to the power 32, which
    // becomes 0 in 32-bit arithmetic and would then appear to fit.
    memcpy(&longBytes[8 + 8 + 128], &huge, 4);
    // A room order without rooms: the game would run no room at all.
    ContainerBuilder noRooms;
    AddHeader(noRooms, HeaderFields{.config = "", .project = "", .display = "", .roomOrder = {}});
    ContainerBuilder noRoomsOld;
    // Version 7 has its count at +36 instead of +128, so the empty room order is tried in both
    // places.
    AddHeader(noRoomsOld, HeaderFields{.version = 7, .config = "", .project = "", .display = "", .roomOrder = {}});
    // Each case is copied because the elements of a braced list are const, while the passes are
    // given a pointer to writable bytes.
    for (Case c : {Case{"short", shortHeader.Finish(), "Bad game data: header is too short for its version"},
                   Case{"no rooms", noRooms.Finish(), "Bad game data: header room order is empty"},
                   Case{"no rooms, version 7", noRoomsOld.Finish(), "Bad game data: header room order is empty"},
                   Case{"far name", farName.Finish(), "Bad game data: header names a text outside the game data"},
                   Case{"long order", longBytes, "Bad game data: header room order runs past the chunk"}}) {
        trace.text.clear();
        // The first pass refuses on its own: start-up stops before a window opens.
        EXPECT_FALSE(GameData_ScanHeaderChunks(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()))) << c.name;
        EXPECT_TRUE(trace.Has(c.line)) << c.name << "\n" << trace.text;
        // Cleared again, so the line found after RunPasses cannot be the one left by the scan
        // above.
        trace.text.clear();
        EXPECT_FALSE(RunPasses(c.bytes)) << c.name;
        EXPECT_TRUE(trace.Has(c.line)) << c.name << "\n" << trace.text;
    }
}

// A window size from a damaged header (a flipped bit, a field of ones) is
// refused by the first pass, before a window, a device or a back buffer is
// made of it; sizes a real game uses pass.
TEST_F(GameHeaderTest, WindowSizesOutOfBoundsAreRefusedBeforeAnythingIsMade) {
    // kOutside means that one side alone is out of range. kTooLarge means that both sides are in
    // range but their product is too much for a container of this size.
    enum Verdict { kFits, kOutside, kTooLarge };
    struct Case {
        int32_t width, height;
        Verdict verdict;
    };
    // The two limits are tested apart. 16384 x 1 passes, so a long side is fine by itself; 2048 x
    // 2048, about 4.2 million pixels, passes too, while 4096 x 4096, about 16.8 million, does not.
    for (const Case& c : {Case{0, 600, kOutside}, Case{1024, 0, kOutside}, Case{-1, 600, kOutside},
                          Case{32768, 600, kOutside}, Case{1024, 32768, kOutside},
                          Case{0x7FFFFFFF, 0x7FFFFFFF, kOutside}, Case{4195328, 600, kOutside},  // 1024 | 1 << 22
                          Case{16384, 16384, kTooLarge}, Case{4096, 4096, kTooLarge},  // for a container this small
                          Case{1, 1, kFits}, Case{1024, 600, kFits}, Case{16384, 1, kFits}, Case{2048, 2048, kFits}}) {
        std::vector<uint8_t> bytes = HeaderContainer(HeaderFields{.width = c.width, .height = c.height});
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        // The second form of the message names the container's size, because that limit depends on
        // it. The text must therefore be built from the actual bytes and cannot be a constant.
        const std::string line =
            "Bad game data: header window size " + size +
            (c.verdict == kOutside ? " is outside 1 to 16384"
                                   : " would take more memory than a container of " + std::to_string(bytes.size()) +
                                         " bytes may");
        trace.text.clear();
        EXPECT_EQ(GameData_ScanHeaderChunks(bytes.data(), static_cast<uint32_t>(bytes.size())), c.verdict == kFits)
            << size;
        if (c.verdict == kFits) {
            EXPECT_EQ(g_WindowWidth, c.width) << size;
            EXPECT_EQ(g_WindowHeight, c.height) << size;
            // An accepted size has no refusal line to look for, so the rest of the loop is for
            // refused sizes.
            continue;
        }
        EXPECT_TRUE(trace.Has(line)) << size << "\n" << trace.text;
        trace.text.clear();
        EXPECT_FALSE(RunPasses(bytes)) << size;
        EXPECT_TRUE(trace.Has(line)) << size << "\n" << trace.text;
    }
}

// Separators and control characters become underscores, and UTF-8 letters stay. Dots are kept
// inside a longer name, so "../../etc" turns into ".._.._etc", but a name that is just "." or ".."
// is refused, as is an empty one.
TEST_F(GameHeaderTest, ProjectNameBecomesOneSafeFolderName) {
    struct Case {
        std::string project;
        const char* folder;  // null: refused
    };
    // Cutting at 255 bytes would keep the first half of the two-byte letter. The whole letter has
    // to go, leaving 254 bytes.
    const std::string longName = std::string(254, 'a') + "\xC3\xA9";  // 256 bytes, the last character split at 255
    for (const Case& c : {Case{"Tessarin_demo", "Tessarin_demo"}, Case{"a/b", "a_b"}, Case{"../../etc", ".._.._etc"},
                          Case{"back\\slash", "back_slash"}, Case{"bell\x07tab\t", "bell_tab_"}, Case{"..", nullptr},
                          Case{".", nullptr}, Case{"", nullptr}, Case{"caf\xC3\xA9", "caf\xC3\xA9"},
                          Case{longName, nullptr}}) {
        char* folder = GameHeader_SaveFolderName(c.project.c_str());
        // This branch must come first: the long name has a null folder in the table, which the
        // next branch would take for a refusal.
        if (c.project == longName) {
            ASSERT_NE(folder, nullptr);
            EXPECT_EQ(std::string(folder), std::string(254, 'a'));
        } else if (c.folder == nullptr) {
            EXPECT_EQ(folder, nullptr) << c.project;
        } else {
            ASSERT_NE(folder, nullptr) << c.project;
            EXPECT_STREQ(folder, c.folder);
        }
        // The caller owns the returned name. Refused names pass null through here as well.
        MemoryManager_Free(folder);
    }
    EXPECT_EQ(GameHeader_SaveFolderName(nullptr), nullptr);
}

// Follows the project name from the header to the save path, with the data folder moved to a
// temporary directory.
TEST_F(GameHeaderTest, TheSaveAreaIsNamedAfterTheSanitisedProject) {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tessarin_header_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string data = pattern;
    const char* previous = getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate what getenv returned. Later on, previous is
    // only compared with null, to tell an unset variable from an empty one.
    const std::string kept = previous != nullptr ? previous : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);

    std::vector<uint8_t> bytes =
        HeaderContainer(HeaderFields{}, "GEN8", {{"config", "Default"}, {"project", "../escape/me"}, {"display", "x"}});
    ASSERT_TRUE(GameData_ScanHeaderChunks(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_STREQ(g_pGameProjectName, "../escape/me");  // game_project_name keeps the header's text
    // Both slashes of "../escape/me" are replaced, so the result is a single folder directly under
    // the data directory.
    EXPECT_EQ(std::string(LoadSave_GetSavePrePend()), data + "/.._escape_me/");

    std::vector<uint8_t> dots = HeaderContainer(HeaderFields{}, "GEN8",
                                                {{"config", "Default"}, {"project", ".."}, {"display", "x"}});
    // The scan above has set a save path, so this one must also clear it and not just leave it
    // unset.
    ASSERT_TRUE(GameData_ScanHeaderChunks(dots.data(), static_cast<uint32_t>(dots.size())));
    EXPECT_STREQ(LoadSave_GetSavePrePend(), "");  // no save area rather than the folder above
    EXPECT_TRUE(trace.Has("Project name \"..\" cannot name a save folder: saving is off"));

    // The environment belongs to the whole process, so later tests must find it as it was,
    // including the case where the variable was not set.
    if (previous != nullptr) setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    // rmdir removes a directory only if it is empty, so anything written below it would make it
    // stay behind.
    rmdir(data.c_str());
}

}  // namespace
