// The game log: DLog's bracketed parts, to the debug output or appended to
// "tessarin_log.txt" in the save area, a new log on request, nothing while
// Debug is off; ELog's "<id> Error: <message>".

#include <unistd.h>

#include <cstdio>

#include "ShellGame.h"

namespace {

using namespace ShellGame;

// Runs the log scripts in the game and compares what they write byte for byte. The fixture removes
// the log file, turns Debug and LogOnFile on and notes the length of the debug output so far, so
// that a case can look only at the text added since then. LogOnFile picks the target: 1 appends to
// the file, 0 goes to the output, -1 starts the file anew. TearDown turns both switches off again.
class ShellLog : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove(LogPath().c_str());
        Global(G::Debug) = 1;
        Global(G::LogOnFile) = 1;
        outputAt = Output().text.size();
    }
    void TearDown() override {
        Global(G::Debug) = 0;
        Global(G::LogOnFile) = 0;
    }
    static std::string LogPath() { return SaveArea() + "tessarin_log.txt"; }
    std::string OutputSince() const { return Output().text.substr(outputAt); }

    size_t outputAt = 0;
};

TEST_F(ShellLog, PartsAreBracketedAndATextWithEqualsTakesTheNextIntoItsBracket) {
    Script(pfl_Script_DLog, "Blanks = ", 12);
    EXPECT_EQ(ReadFile(LogPath()), "[Blanks = 12] \r\n");
    Script(pfl_Script_DLog, "A", "x=", 5, "B");
    Script(pfl_Script_DLog);
    // A part ending in an equals sign leaves its bracket open for the next one: "a=" takes "b=",
    // which takes "c", giving [a=b=c]. "last=" has nothing to take, so the line ends with its
    // bracket still open.
    Script(pfl_Script_DLog, "a=", "b=", "c", "last=");
    EXPECT_EQ(ReadFile(LogPath()), "[Blanks = 12] \r\n[A] [x=5] [B] \r\n\r\n[a=b=c] [last=\r\n");
    EXPECT_EQ(OutputSince().find("[A]"), std::string::npos) << "lines for the file do not go to the output";
}

TEST_F(ShellLog, MinusOneStartsANewLogThenAppends) {
    WriteFile(LogPath(), "an old run\r\n");
    Global(G::LogOnFile) = -1;
    Script(pfl_Script_DLog, "first");
    // The first write turns -1 into 1. Left at -1, the second call would start the log anew and
    // "first" would be gone.
    EXPECT_EQ(Num(Global(G::LogOnFile)), 1);
    Script(pfl_Script_DLog, "second");
    EXPECT_EQ(ReadFile(LogPath()), "[first] \r\n[second] \r\n");
}

TEST_F(ShellLog, DebugOffWritesNothingAndLogOnFileOffWritesToTheOutput) {
    Global(G::Debug) = 0;
    Script(pfl_Script_DLog, "hidden");
    EXPECT_EQ(access(LogPath().c_str(), F_OK), -1) << "no file while Debug is off";
    Global(G::Debug) = 2;  // any value but 0 is on
    Global(G::LogOnFile) = 0;
    Script(pfl_Script_DLog, "shown", 3);
    EXPECT_EQ(access(LogPath().c_str(), F_OK), -1);
    // Lines for the output end in "\n" alone, those for the file in "\r\n".
    EXPECT_NE(OutputSince().find("[shown] [3] \n"), std::string::npos) << OutputSince();
    EXPECT_EQ(OutputSince().find("hidden"), std::string::npos);
}

TEST_F(ShellLog, ErrorsStartWithTheGameIdentifierAndAreShownWhateverTheSwitch) {
    Script(pfl_Script_ELog, "Invalid Room selection");
    EXPECT_EQ(ReadFile(LogPath()), "[Tessarin Error: Invalid Room selection] \r\n");
    Global(G::Debug) = 0;
    std::remove(LogPath().c_str());
    const size_t before = Output().text.size();
    Script(pfl_Script_ELog, "Invalid Options Toggle selection");
    EXPECT_NE(Output().text.find("Tessarin Error: Invalid Options Toggle selection", before), std::string::npos);
    EXPECT_EQ(access(LogPath().c_str(), F_OK), -1);
}

}  // namespace
