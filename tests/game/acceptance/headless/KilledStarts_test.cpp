// Starts over another game's settings file killed (SIGKILL) while they write
// it, each a process of its own (this program again, sharing one save area
// through TESSARIN_TEST_DATA_HOME): the n-th start is killed just before the
// rename that ends its n-th write of the file, for n = 1, 2, ... until a start
// writes it no more. After every kill the file is the other game's, untouched,
// or a whole file of this game's; never empty or half written, and the other
// game's players are in the backup. The kill leaves the write's temporary
// behind, and the next start (whole) sweeps it away. The file lies in the save
// area, or behind a link to a folder beside it.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsText.h"
#include "ShellGame.h"

extern char** environ;

namespace {

// The writes of a file end in a rename of their temporary over it: the
// process kills itself at the one that would end its n-th write of the file
// named by TESSARIN_TEST_KILL_WRITE_OF, n given by TESSARIN_TEST_KILL_AT_WRITE.
bool KillBeforeThisRename(const char* target) {
    static const char* const name = std::getenv("TESSARIN_TEST_KILL_WRITE_OF");
    static const char* const atText = std::getenv("TESSARIN_TEST_KILL_AT_WRITE");
    static const int at = atText != nullptr ? std::atoi(atText) : 0;
    static int seen = 0;
    return name != nullptr && at > 0 && target != nullptr && std::strcmp(target, name) == 0 && ++seen == at;
}

}  // namespace

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) noexcept {
    using Rename = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"));
    if (KillBeforeThisRename(newName)) raise(SIGKILL);
    return real(oldFolder, oldName, newFolder, newName);
}

namespace {

namespace fs = std::filesystem;
using namespace ShellGame;

const std::string kOtherGames =
    "[Embervale]\r\nCfgGameId=\"Othergame\"\r\nCfgUserSect=\"Player1\"\r\n[Player0]\r\nCfgPlayerName0=\"Ann\"\r\n"
    "[Player1]\r\nCfgPlayerName0=\"Bo\"\r\nCfgLevel=\"7\"\r\n";

// The start a killed run makes: the game's own start-up in this process, over the shared save area.
TEST(KilledStartChild, StartsOverTheSharedSaveArea) {
    if (std::getenv("TESSARIN_TEST_DATA_HOME") == nullptr) GTEST_SKIP() << "a start the killed-starts test runs";
}

class KilledStarts : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarin_killed_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        save = home + "/Tessarin/";
        elsewhere = home + "/elsewhere/";
        linked = GetParam();
        file = linked ? elsewhere + "settings.ini" : save + kIni;
    }
    void TearDown() override { fs::remove_all(home); }

    // The save area as the other game left it.
    void Damage() const {
        fs::remove_all(save);
        fs::remove_all(elsewhere);
        fs::create_directories(save);
        fs::create_directories(elsewhere);
        WriteFile(file, kOtherGames);
        if (linked) ASSERT_EQ(symlink(file.c_str(), (save + kIni).c_str()), 0);
    }

    // This program run as one start over the save area, killed at its n-th write of the file
    // (0: never); its wait status.
    int Start(int killAt) const {
        std::vector<std::string> variables = {"TESSARIN_TEST_DATA_HOME=" + home,
                                              "TESSARIN_TEST_KILL_WRITE_OF=" + fs::path(file).filename().string(),
                                              "TESSARIN_TEST_KILL_AT_WRITE=" + std::to_string(killAt)};
        std::vector<char*> env;
        for (std::string& v : variables) env.push_back(v.data());
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "TESSARIN_TEST_", 14) != 0) env.push_back(*e);
        env.push_back(nullptr);
        std::string program = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=KilledStartChild.*";
        char* argv[] = {program.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = home + "/start.log";
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    // The temporaries in the save area and in the folder beside it.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const std::string& folder : {save, elsewhere})
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
        return found;
    }

    std::string home, save, elsewhere, file;
    bool linked = false;
};

TEST_P(KilledStarts, EveryKillLeavesTheOtherGamesFileOrAWholeFreshOne) {
    int killed = 0;
    for (int n = 1; n <= 20; ++n) {
        Damage();
        const int status = Start(n);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;  // it wrote the file fewer than n times
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "start " << n << " ended with status " << status << ":\n" << ReadFile(home + "/start.log");
        ++killed;
        const std::string now = ReadFile(file);
        SettingsText::Sections sections = SettingsText::Parse(now);
        // The current player's section ends with the total score: the file holds the whole of it.
        const bool whole =
            sections["Embervale"]["CfgGameId"] == "Tessarin" && sections["Player1"].count("CfgTotScr") == 1;
        EXPECT_TRUE(now == kOtherGames || whole) << "killed at write " << n << ", the file holds:\n" << now;
        if (now != kOtherGames) EXPECT_EQ(ReadFile(save + kIni + ".bak"), kOtherGames) << "killed at write " << n;
        struct stat info;
        ASSERT_EQ(lstat((save + kIni).c_str(), &info), 0);
        EXPECT_EQ(S_ISLNK(info.st_mode), linked) << "killed at write " << n;

        EXPECT_EQ(Temporaries().size(), 1u) << "the killed write's temporary, at write " << n;
        const int again = Start(0);
        ASSERT_TRUE(WIFEXITED(again) && WEXITSTATUS(again) == 0) << ReadFile(home + "/start.log");
        EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << "after a start that followed a kill at write " << n;
        EXPECT_EQ(SettingsText::Parse(ReadFile(file))["Embervale"]["CfgGameId"], "Tessarin");
    }
    EXPECT_GE(killed, 1) << "a start over another game's file writes it";
}

INSTANTIATE_TEST_SUITE_P(Files, KilledStarts, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Linked" : "InTheSaveArea";
});

}  // namespace
