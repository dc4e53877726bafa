// `-profiledump` on the `runner` executable: a headless bytecode game run
// with an interval of 0 leaves its report in the save area at shutdown, and
// none without the option.

#include "BytecodeGame.h"
#include "RunnerExecutable.h"

namespace RunnerProfilerTest {

// The create event calls the script twice: the report has code lines to show.
const char* const kGame = R"(
.instance hp 0
.entry pfl_Object_objMain_Create_0
    push.e 5
    pop.v.i $hp$
    call.i Add argc=0
    popz.v
    call.i Add argc=0
    popz.v
.entry pfl_Script_Add args=2
    push.v $hp$
    ret.v
)";

// Each test gets its own freshly built game.win, so a test body can start the runner at once;
// Found then looks for whatever the run left behind.
class RunnerProfiler : public RunnerExecutable {
protected:
    void SetUp() override {
        RunnerExecutable::SetUp();
        WriterOutput out;
        std::string error;
        // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so no run is
        // tried without a game.
        ASSERT_TRUE(BuildBytecodeGame(BytecodeManifest(), kGame, &out, &error)) << error;
        Write("game.win", out.container);
    }

    // Every file named `name` below the save area.
    std::vector<fs::path> Found(const std::string& name) const {
        std::vector<fs::path> found;
        // The iterator throws when the folder does not exist, so call this after a run that has
        // created it. The search goes to any depth and compares the last path part alone.
        for (const auto& entry : fs::recursive_directory_iterator(folder_ / "data"))
            if (entry.path().filename() == name) found.push_back(entry.path());
        return found;
    }
};

TEST_F(RunnerProfiler, TheReportIsWrittenToTheSaveAreaAtShutdownOnlyWhenAsked) {
    struct Case {
        const char* options;
        bool report;
    };
    // Both runs share one folder, and the case that leaves a report comes first.
    const Case cases[] = {
        {"-profiledump prof.txt 0", true},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::string arguments = std::string("-headless -debugoutput log.txt ") + c.options + " -game game.win";
        // The game has no game_end of its own, so the expected end is the SIGTERM status and not
        // 0.
        EXPECT_EQ(RunUntilLogged(arguments, kMainLoopLine), kSigtermStatus) << c.options << err_ << log_;
        const std::vector<fs::path> reports = Found("prof.txt");
        // This must be fatal, because reports[0] is read below.
        ASSERT_EQ(reports.size(), c.report ? 1u : 0u) << c.options << log_;
        EXPECT_EQ(log_.find("Dumping profile data to ") != std::string::npos, c.report) << log_;
        if (!c.report) continue;
        const std::string text = ReadFile(reports[0]);
        std::istringstream lines(text);
        // A line missing from the report stays an empty string. The two blank-line checks would
        // accept that, but the header check after them would not.
        std::string first, second, count, total, frame, step, blank, header;
        std::getline(lines, first);
        std::getline(lines, second);
        std::getline(lines, count);
        std::getline(lines, total);
        std::getline(lines, frame);
        std::getline(lines, step);
        std::getline(lines, blank);
        std::getline(lines, header);
        const std::string platform = "game.win (Win32)";
        // On a shorter line the subtraction below would wrap round and substr would throw.
        ASSERT_GE(first.size(), platform.size()) << text;
        EXPECT_EQ(first.substr(first.size() - platform.size()), platform) << text;
        EXPECT_EQ(second, "") << text;
        // The label has 12 characters and the padding 19, which makes the 31 compared; the count
        // itself is left open.
        EXPECT_EQ(count.substr(0, 31), std::string("Frame Count:") + std::string(19, ' ')) << text;
        EXPECT_EQ(total.rfind("Frame total ms:", 0), 0u) << text;
        EXPECT_EQ(frame.rfind("Average frame time(ms):", 0), 0u) << text;
        EXPECT_EQ(step.rfind("Average step time(ms):", 0), 0u) << text;
        EXPECT_EQ(blank, "") << text;
        EXPECT_EQ(header, "CALL" + std::string(47, ' ') + "MS/FRAME     MS/CALL      CALLS/FRAME") << text;
        // A zero-by-zero average would print as nan. The whole text is searched, so a script name
        // holding these letters would fail too.
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        // Without this the next case would count this run's report as its own.
        fs::remove(reports[0]);
    }
}

}  // namespace RunnerProfilerTest
