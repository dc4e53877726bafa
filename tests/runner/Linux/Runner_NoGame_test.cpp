// The `runner` executable itself, started from a folder of its own without a
// display: what it says and the status it exits with when it has no game, when
// the game named is missing, and when the container is refused, against a
// container it runs (exit 0).

#include "../Files/Runner/ContainerBuilder.h"
#include "RunnerExecutable.h"

namespace {

// A container the runner runs: one room, no code; or with a room order and
// constants (name, value) of its own.
std::vector<uint8_t> PlayableContainer(const std::vector<int32_t>& roomOrder = {0},
                                       const std::vector<std::pair<std::string, std::string>>& constants = {}) {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{.roomOrder = roomOrder});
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

TEST_F(RunnerExecutable, AGameItRunsExitsWithZero) {
    Write("game.win", PlayableContainer());
    EXPECT_EQ(Run("-headless -debugoutput log.txt -game game.win"), 0) << err_ << log_;
    EXPECT_EQ(log_.find("Failed to load the game"), std::string::npos) << log_;
}

}  // namespace
