// The `runner` executable itself, started from a folder of its own without a
// display: what it says and the status it exits with when it has no game, when
// the game named is missing, and when the container is refused, against a
// container it runs (exit 0); what it leaves behind, and how it treats inputs
// that are no regular files.

#include <sys/resource.h>
#include <sys/stat.h>

#include "../Files/Runner/ContainerBuilder.h"
#include "Files/Runner/GameData_Budget.h"
#include "RunnerExecutable.h"

namespace {

// The names in a folder, one a line.
std::string Names(const fs::path& folder) {
    std::string names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names += entry.path().filename().string() + "\n";
    return names;
}

// A container the runner runs: one room, no code; or with a room order,
// constants (name, value) and a window size of its own.
std::vector<uint8_t> PlayableContainer(const std::vector<int32_t>& roomOrder = {0},
                                       const std::vector<std::pair<std::string, std::string>>& constants = {},
                                       int32_t windowWidth = 1024, int32_t windowHeight = 600) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{.width = windowWidth, .height = windowHeight, .roomOrder = roomOrder});
    std::vector<std::pair<std::string, std::string>> strings = HeaderStrings();
    OptionFields options;
    for (size_t i = 0; i < constants.size(); ++i) {
        const std::string label = "constant" + std::to_string(i);
        options.constants.push_back({label, label + "_value"});
        strings.push_back({label, constants[i].first});
        strings.push_back({label + "_value", constants[i].second});
    }
    AddOptions(b, options);
    AddStrings(b, strings);
    b.Begin("ROOM").U32(1).Ref("room");
    b.Label("room").U32(0).U32(0).I32(64).I32(48).I32(30).U32(0).I32(0).U32(0);  // name .. show colour
    b.I32(-1).U32(0).U32(0).U32(0).U32(0).U32(0).Zeros(32);  // no code, no lists, no physics
    return b.End().Finish();
}

TEST_F(RunnerExecutable, WithoutAnyGameItSaysHowToNameOneAndExitsWithOne) {
    const std::string expected = "Unable to find game!!: " + (folder_ / "data.win").string() +
                                 "\nName a game with -game <file>, or put data.win beside the runner.\n";
    for (const char* arguments : {"", "-headless"}) {
        EXPECT_EQ(Run(arguments), 1) << arguments;
        EXPECT_EQ(err_, expected) << arguments;
    }
}

TEST_F(RunnerExecutable, AMissingOrRefusedGameExitsWithOne) {
    ContainerBuilder noHeader;
    AddStrings(noHeader, HeaderStrings());
    Write("noheader.win", noHeader.Finish());
    ContainerBuilder twoRooms;
    AddHeader(twoRooms, HeaderFields{.roomOrder = {0}});
    AddStrings(twoRooms, HeaderStrings());
    AddTable(twoRooms, "ROOM", {});
    AddTable(twoRooms, "ROOM", {});
    Write("tworooms.win", twoRooms.Finish());
    ContainerBuilder unknown;
    AddHeader(unknown, HeaderFields{.roomOrder = {0}});
    AddStrings(unknown, HeaderStrings());
    unknown.Begin("ABCD").U32(0).End();
    Write("unknown.win", unknown.Finish());

    struct Case {
        std::string arguments;
        std::string where;  // "err" or "log"
        std::string line;
    };
    for (const Case& c :
         {Case{"-headless -game missing.win", "err", "Unable to find game!!: " + (folder_ / "missing.win").string()},
          Case{"-game noheader.win", "out", "Bad game data: there is no header chunk\nFailed to load the game\n"},
          Case{"-headless -debugoutput log.txt -game noheader.win", "log",
               "Bad game data: there is no header chunk\nFailed to load the game\n"},
          Case{"-headless -debugoutput log.txt -game tworooms.win", "log",
               "Bad game data: a second ROOM chunk\nFailed to load the game\n"},
          // Refused by the full pass, after the window and the device.
          Case{"-headless -debugoutput log.txt -game unknown.win", "log",
               "unknown Chunk ABCD:1145258561\n"}}) {
        EXPECT_EQ(Run(c.arguments), 1) << c.arguments << "\n" << err_;
        const std::string& text = c.where == "err" ? err_ : c.where == "out" ? out_ : log_;
        EXPECT_NE(text.find(c.line), std::string::npos) << c.arguments << "\n" << text;
        std::filesystem::remove(folder_ / "log.txt");
    }
}

// A game that loads but cannot start: a preparation step fails, or the room
// order names a room the container lacks (refused at load, before any room runs).
TEST_F(RunnerExecutable, AGameThatCannotStartExitsWithOne) {
    Write("badconstant.win", PlayableContainer({0}, {{"1bad", "3"}}));
    Write("missingroom.win", PlayableContainer({0, 5}));
    struct Case {
        const char* game;
        const char* line;
    };
    for (const Case& c : {Case{"badconstant.win", "Failed to define the constants.\n"},
                          Case{"missingroom.win",
                               "Bad game data: the room order names room 5, which the game does not have\n"
                               "Failed to load the game\n"}}) {
        EXPECT_EQ(Run(std::string("-headless -debugoutput log.txt -game ") + c.game), 1) << c.game << "\n" << log_;
        const std::string said = out_ + err_ + log_;
        EXPECT_NE(said.find(c.line), std::string::npos) << c.game << "\n" << said;
        EXPECT_EQ(said.find("No room to enter"), std::string::npos) << c.game << "\n" << said;
        std::filesystem::remove(folder_ / "log.txt");
    }
}

// The run's temporary folder ("pf_ttt_" and six characters) goes at the end
// of every run, the ones that found no game included.
TEST_F(RunnerExecutable, NoRunLeavesItsTemporaryFolderBehind) {
    Write("game.win", PlayableContainer());
    ContainerBuilder noHeader;
    AddStrings(noHeader, HeaderStrings());
    Write("noheader.win", noHeader.Finish());
    struct Case {
        const char* arguments;
        int status;
    };
    for (const Case& c : {Case{"", 1}, Case{"-headless", 1}, Case{"-headless -game missing.win", 1},
                          Case{"-game missing.win", 1}, Case{"-headless -game noheader.win", 1},
                          Case{"-headless -game game.win", 0}}) {
        EXPECT_EQ(Run(c.arguments), c.status) << c.arguments << "\n" << err_;
        EXPECT_EQ(Names(folder_ / "tmp"), "") << c.arguments;
    }
}

// A FIFO opened to read waits for a writer, for ever when none comes; a device
// may act when opened. As the game file, as "data.win" beside the runner or as
// "options.ini" beside the game, they are passed over at once.
TEST_F(RunnerExecutable, FifosAndDevicesAsInputsAreRefusedAtOnce) {
    ASSERT_EQ(mkfifo((folder_ / "pipe.win").c_str(), 0666), 0);
    fs::create_symlink("/dev/zero", folder_ / "zero.win");
    EXPECT_EQ(Run("-headless -game pipe.win"), 1);
    EXPECT_NE(err_.find("Unable to find game!!: " + (folder_ / "pipe.win").string()), std::string::npos) << err_;
    EXPECT_EQ(Run("-headless -game zero.win"), 1);
    EXPECT_NE(err_.find("Unable to find game!!: " + (folder_ / "zero.win").string()), std::string::npos) << err_;

    // Beside the runner, data.win is only a game when it is a file.
    ASSERT_EQ(mkfifo((folder_ / "data.win").c_str(), 0666), 0);
    EXPECT_EQ(Run("-headless"), 1);
    EXPECT_NE(err_.find("Name a game with -game <file>"), std::string::npos) << err_;
    fs::remove(folder_ / "data.win");

    // A game whose options.ini is a FIFO runs without it.
    Write("game.win", PlayableContainer());
    ASSERT_EQ(mkfifo((folder_ / "options.ini").c_str(), 0666), 0);
    EXPECT_EQ(Run("-headless -debugoutput log.txt -game game.win"), 0) << err_;
    EXPECT_NE(log_.find("!!!!No INI File " + (folder_ / "options.ini").string()), std::string::npos) << log_;
}

// A window size from a damaged header is refused before anything is made of
// it: no back buffer of gigabytes, no allocation that throws.
TEST_F(RunnerExecutable, AHeaderWindowSizeOutOfBoundsIsRefusedWithoutTakingItsMemory) {
    for (const auto& [width, height] : {std::pair{0, 600}, std::pair{1, 0x7FFFFFFF}, std::pair{32768, 600},
                                        std::pair{0x7FFFFFFF, 0x7FFFFFFF}, std::pair{4195328, 600}}) {
        Write("big.win", PlayableContainer({0}, {}, width, height));
        EXPECT_EQ(Run("-headless -debugoutput log.txt -game big.win"), 1) << width << " x " << height;
        EXPECT_NE(log_.find("Bad game data: header window size " + std::to_string(width) + " x " +
                            std::to_string(height)),
                  std::string::npos)
            << log_;
        fs::remove(folder_ / "log.txt");
    }
    struct rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(static_cast<uint64_t>(usage.ru_maxrss) * 1024, kLoadBudgetHardCap);  // the largest run's peak
}

TEST_F(RunnerExecutable, AGameItRunsExitsWithZero) {
    Write("game.win", PlayableContainer());
    EXPECT_EQ(Run("-headless -debugoutput log.txt -game game.win"), 0) << err_ << log_;
    EXPECT_EQ(log_.find("Failed to load the game"), std::string::npos) << log_;
}

}  // namespace
