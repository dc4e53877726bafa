// Game identity, folders, clock and platform variables.

#include <cstdlib>
#include <string>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Platform/Timing.h"
#include "VariableFixture.h"

namespace {

// The path sits in a function-local static handed out by reference, so a test can assign through
// FakeExe() and FakeExePath, a plain function with no context argument, returns the new value on
// its next call.
const char*& FakeExe() {
    static const char* path = "";
    return path;
}
const char* FakeExePath() { return FakeExe(); }

// Sunday 7 January 2024, 13:45:30.
bool FakeTm(struct tm* out) {
    // struct tm counts years from 1900 and months from 0, so 124 stands for 2024 and 0 for
    // January.
    out->tm_year = 124;
    out->tm_mon = 0;
    out->tm_mday = 7;
    out->tm_wday = 0;
    out->tm_hour = 13;
    out->tm_min = 45;
    out->tm_sec = 30;
    return true;
}

class GameVariableTest : public VariableTest {
protected:
    // The global only borrows the pointer a test gave it, so it is cleared before the base
    // teardown and no later test starts with this one's path.
    void TearDown() override {
        g_pGameFilePath = nullptr;
        VariableTest::TearDown();
    }

    // Computes the folder afresh for one game file. The stored folder has to be freed first,
    // because the init call leaves an existing one alone. The capture starts after the free, so
    // the trace holds only what the init call logged. The path is kept as a bare pointer and must
    // outlive the call.
    std::string WorkingDirectoryFor(const char* gameFile, std::string* trace = nullptr) {
        Variable_BuiltIn_FreeWorkingDirectory();
        g_pGameFilePath = gameFile;
        TraceCapture capture;
        Variable_BuiltIn_InitWorkingDirectory();
        if (trace != nullptr) *trace = capture.Text();
        return Text("working_directory");
    }
};

TEST_F(GameVariableTest, WorkingDirectoryIsTheGameFilesFolder) {
    struct FolderCase {
        const char* gameFile;
        const char* folder;
    };
    // The result runs up to and including the last '/', and a backslash counts only when the path
    // has no '/'. A path without a separator, or with its only one at position 0, gives an empty
    // folder.
    const FolderCase cases[] = {
        {"/home/player/games/board/game.win", "/home/player/games/board/"},
        {"C:\\Games\\Board\\data.win", "C:\\Games\\Board\\"},
        {"C:\\Games/Board\\data.win", "C:\\Games/"},  // the last '/' wins
        {"relative/data.win", "relative/"},
        {"data.win", ""},
        {"/data.win", ""},  // a separator as the first character
    };
    for (const FolderCase& c : cases) EXPECT_EQ(WorkingDirectoryFor(c.gameFile), c.folder) << c.gameFile;
}

TEST_F(GameVariableTest, WorkingDirectoryIsLoggedAndFixedOnce) {
    // One log entry is three lines: a row of 73 '#' signs, the line with the folder, and the same
    // row again.
    const std::string rule = std::string(73, '#') + "\n";
    std::string trace;
    EXPECT_EQ(WorkingDirectoryFor("C:\\Games\\Board\\data.win", &trace), "C:\\Games\\Board\\");
    EXPECT_EQ(trace, rule + "####!!!!$$$$$$ pwd - C:\\Games\\Board\\\n" + rule);

    // The path changes here without freeing the stored folder, unlike in WorkingDirectoryFor, so
    // the init call must keep its first answer.
    g_pGameFilePath = "/elsewhere/other.win";
    Variable_BuiltIn_InitWorkingDirectory();
    EXPECT_EQ(Text("working_directory"), "C:\\Games\\Board\\") << "a later call changes nothing";

    EXPECT_EQ(WorkingDirectoryFor("data.win", &trace), "");
    EXPECT_EQ(trace, "") << "nothing logged without a folder";
    RunState_ResetGlobals();
    EXPECT_EQ(Text("working_directory"), "") << "freed at the end of a run";
}

TEST_F(GameVariableTest, ProgramDirectoryHasNoTrailingSeparator) {
    // With this hook in place the variable is cut from the fake path. Unlike working_directory,
    // the separator itself is dropped.
    g_VariableServices.exePath = FakeExePath;
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/tessarin/bin/tessarin", "/opt/tessarin/bin"},
        {"C:\\Games\\Board\\run.exe", "C:\\Games\\Board"},
        {"tessarin", ""},
    };
    for (const auto& [exe, folder] : cases) {
        FakeExe() = exe;
        EXPECT_EQ(Text("program_directory"), folder) << exe;
    }
    // The last case left an empty folder, so a non-empty answer now shows that the reset took the
    // fake path out of use.
    VariableServices_Reset();
    EXPECT_NE(Text("program_directory"), "") << "the running test's folder";
}

TEST_F(GameVariableTest, TempDirectoryIsTheRunsTemporaryFolder) {
    Support_InitTempFolder();
    // The first answer is copied into a std::string so that the second read can be compared with
    // it: repeated reads must name the same folder.
    std::string first = Text("temp_directory");
    EXPECT_NE(first, "");
    EXPECT_EQ(first, Support_GetTempDirectory());
    EXPECT_EQ(Text("temp_directory"), first);
    Support_DeleteTempFolder();
}

TEST_F(GameVariableTest, SaveIdIsTheSaveFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied before setenv runs, since that call may invalidate the pointer from
    // getenv. Afterwards old serves only to tell whether the variable was set at all.
    std::string saved = old != nullptr ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/tessarin-variable-test", 1);
    // The save folder is the data home, a slash, the project name and a closing slash.
    LoadSave_SetGame("Tessarin", false, "/tmp/game.win");
    EXPECT_EQ(Text("game_save_id"), "/tmp/tessarin-variable-test/Tessarin/");
    LoadSave_SetGame("", false, "/tmp/game.win");
    EXPECT_EQ(Text("game_save_id"), "") << "no project name, no save folder";
    LoadSave_Reset();
    // A variable that was unset must be removed again, because an empty value is not the same as
    // none.
    if (old != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(GameVariableTest, IdentityFromTheGameHeader) {
    // These reads come before any header field is assigned, so they show the defaults: a stock
    // display name, an empty guid and debug mode on.
    EXPECT_EQ(Text("game_display_name"), "Made with Playforge");
    EXPECT_EQ(Text("game_guid"), "");
    EXPECT_EQ(Global("debug_mode"), 1.0);
    g_RunState.gameId = 4242;
    g_RunState.projectName = "Tessarin";
    g_RunState.displayName = "Tessarin board";
    g_RunState.headerFlags = 1;  // debugging off
    EXPECT_EQ(Global("game_id"), 4242.0);
    EXPECT_EQ(Text("game_project_name"), "Tessarin");
    EXPECT_EQ(Text("game_display_name"), "Tessarin board");
    EXPECT_EQ(Global("debug_mode"), 0.0);
}

TEST_F(GameVariableTest, CalendarFields) {
    g_VariableServices.currentTm = FakeTm;
    // The getters undo the offsets of struct tm: 124 + 1900 gives 2024 and month 0 + 1 gives 1.
    // The weekday is passed on unshifted.
    EXPECT_EQ(Global("current_year"), 2024.0);
    EXPECT_EQ(Global("current_month"), 1.0);
    EXPECT_EQ(Global("current_day"), 7.0);
    EXPECT_EQ(Global("current_weekday"), 0.0);
    EXPECT_EQ(Global("current_hour"), 13.0);
    EXPECT_EQ(Global("current_minute"), 45.0);
    EXPECT_EQ(Global("current_second"), 30.0);
}

TEST_F(GameVariableTest, CurrentTimeIsTheClockInMilliseconds) {
    Timing_Init();
    // Dividing by 1000 turns the microsecond clock into whole milliseconds. Reading it before and
    // after brackets the variable without assuming how long the read takes.
    int64_t before = Timing_Time() / 1000;
    double now = Global("current_time");
    int64_t after = Timing_Time() / 1000;
    EXPECT_GE(now, static_cast<double>(before));
    EXPECT_LE(now, static_cast<double>(after));
    // The value must be a whole number of milliseconds, with no fraction left from the division.
    EXPECT_EQ(now, std::floor(now));
}

TEST_F(GameVariableTest, PlatformAnswers) {
    EXPECT_EQ(Global("os_type"), 0.0);
    EXPECT_EQ(Global("os_device"), -1.0);
    EXPECT_EQ(Global("os_browser"), -1.0);
    // 65535 is the largest number that fits in the low 16 bits, so anything greater has a major
    // version in the bits above; major 1 starts at 65536.
    EXPECT_GT(Global("os_version"), 65535.0) << "major version above 0";
    g_RunState.backBufferWidth = 1280;
    g_RunState.backBufferHeight = 720;
    EXPECT_EQ(Global("browser_width"), 1280.0);
    EXPECT_EQ(Global("browser_height"), 720.0);
}

TEST_F(GameVariableTest, AllAreReadOnly) {
    // A refused write shows up as a false result from WriteGlobal, whatever the value.
    for (const char* name : {"game_id", "game_guid", "game_display_name", "game_project_name", "game_save_id",
                             "working_directory", "temp_directory", "program_directory", "current_time",
                             "current_year", "current_second", "debug_mode", "os_type", "os_version", "browser_width"})
        EXPECT_FALSE(WriteGlobal(name, 1.0)) << name;
}

}  // namespace
