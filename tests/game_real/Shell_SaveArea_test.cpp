// The settings file in save areas that get in the way: a full disk (a small
// tmpfs with a few pages left, so that a different write is the first to
// fail), a backup name already taken, a read-only file or folder, the file
// kept elsewhere behind a link. The game starts on the game's own file or on
// another game's, then changes a setting and writes it as the menus do.
// Whatever happens, every player of the file it found is afterwards in
// "tessarin.ini" or in a backup beside it, and no temporary file is left.
//
// The tmpfs cases mount over the save area in a mount namespace of the test's
// own (made before any thread exists); where that is not allowed they skip.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "SettingsText.h"
#include "ShellGame.h"

namespace {

using namespace ShellGame;
namespace fs = std::filesystem;

const bool s_ownMounts =
    unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;

// Twenty players, each with a few scores, under this game's header or another game's.
std::string Original(bool foreign) {
    std::string text = std::string("[Embervale]\r\nCfgGameId=\"") + (foreign ? "Othergame" : "Tessarin") +
                       "\"\r\nCfgUserSect=\"Player4\"\r\n";
    for (int n = 0; n < 20; ++n) {
        text += "[Player" + std::to_string(n) + "]\r\nCfgPlayerName0=\"Ann" + std::to_string(n) +
                "\"\r\nCfgMusic=\"60\"\r\nCfgLevel=\"" + std::to_string(n + 3) + "\"\r\nCfgHighLevel=\"" +
                std::to_string(n + 9) + "\"\r\n";
        for (int level = 0; level < 10; ++level)
            text += "CfgS" + std::to_string(level) + "=\"" + std::to_string(100 * level + n) + "\"\r\n";
        text += "CfgTotScr=\"4500\"\r\n";
    }
    return text;
}

struct Area {
    const char* name;
    bool tmpfs;
    int freePages;  // pages left free on the tmpfs once the files are in place; -1: no limit
    std::function<void(const std::string& save, const std::string& elsewhere)> place;  // after the file
    bool readOnlyFolder;
    bool readOnlyFile;
    bool linked;  // the file lives elsewhere, the save area holds a link to it
};

const Area kAreas[] = {
    {"FullDisk0", true, 0, nullptr, false, false, false},
    {"FullDisk1", true, 1, nullptr, false, false, false},
    {"FullDisk2", true, 2, nullptr, false, false, false},
    {"FullDisk3", true, 3, nullptr, false, false, false},
    {"FullDisk5", true, 5, nullptr, false, false, false},
    {"BackupNameIsAFolder", false, -1,
     [](const std::string& save, const std::string&) { fs::create_directory(save + kIni + ".bak"); }, false, false,
     false},
    {"EarlierBackup", false, -1,
     [](const std::string& save, const std::string&) {
         WriteFile(save + kIni + ".bak", "[Player0]\r\nCfgPlayerName0=\"Old\"\r\n");
     },
     false, false, false},
    {"ReadOnlyFile", false, -1, nullptr, false, true, false},
    {"ReadOnlyFolder", true, -1, nullptr, true, false, false},
    {"LinkedFile", false, -1, nullptr, false, false, true},
};

struct Case {
    Area area;
    bool foreign;
};

class ShellSaveArea : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        save = SaveArea();
        elsewhere = DataHome() + "/elsewhere/";
        Empty();  // the game's start wrote its own file there
        fs::create_directories(elsewhere);
        outputAt = Output().text.size();
    }
    void TearDown() override {
        if (mounted) umount2(save.c_str(), MNT_DETACH);
        Empty();
        fs::remove_all(elsewhere);
    }
    void Empty() const {
        fs::create_directories(save);
        for (const auto& entry : fs::directory_iterator(save)) fs::remove_all(entry.path());
    }
    // The bytes of every settings file and backup the save area holds (links read through).
    std::vector<std::string> Kept() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(save)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(kIni, 0) == 0 && fs::is_regular_file(entry.path())) files.push_back(ReadFile(entry.path().string()));
        }
        return files;
    }
    std::string save, elsewhere;
    size_t outputAt = 0;
    bool mounted = false;
};

TEST_P(ShellSaveArea, EveryPlayerIsInTheFileOrABackupAfterAStartAndAWrite) {
    const Area& a = GetParam().area;
    const bool foreign = GetParam().foreign;
    if (a.tmpfs) {
        if (!s_ownMounts) GTEST_SKIP() << "no mount namespace of the test's own (not root?)";
        ASSERT_EQ(mount("tmpfs", save.c_str(), "tmpfs", 0, "size=256k"), 0) << strerror(errno);
        mounted = true;
    }
    const std::string original = Original(foreign);
    const std::string ini = save + kIni;
    if (a.linked) {
        WriteFile(elsewhere + "settings.ini", original);
        ASSERT_EQ(symlink((elsewhere + "settings.ini").c_str(), ini.c_str()), 0);
    } else {
        WriteFile(ini, original);
    }
    if (a.place) a.place(save, elsewhere);
    if (a.readOnlyFile) {
        ASSERT_EQ(chmod(ini.c_str(), 0444), 0);
    }
    if (a.freePages >= 0) {
        struct statvfs space;
        ASSERT_EQ(statvfs(save.c_str(), &space), 0);
        const int fd = open((save + "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(posix_fallocate(fd, 0, static_cast<off_t>(space.f_bavail - a.freePages) * space.f_frsize), 0);
        close(fd);
        ASSERT_EQ(statvfs(save.c_str(), &space), 0);
        ASSERT_EQ(space.f_bavail, static_cast<fsblkcnt_t>(a.freePages));
    }
    if (a.readOnlyFolder) {
        ASSERT_EQ(mount(nullptr, save.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }

    Script(pfl_Script_MainCreate);
    Script(pfl_Script_MainSetMusic, 30, 0);
    if (Num(Global(G::CfgFileIO)) == 1) {  // as the menus write a changed setting
        Script(pfl_Script_MainCfgWriteHdr, Global(G::CfgUserSect), 0);
        Script(pfl_Script_MainCfgWrite, Compiled::Element(Global(G::CfgPlayerName), 0), 0);
    }
    const std::string output = Output().text.substr(outputAt);

    // No player is lost.
    std::set<std::string> kept;
    for (const std::string& file : Kept())
        for (const std::string& name : SettingsText::Players(file)) kept.insert(name);
    for (int n = 0; n < 20; ++n) {
        EXPECT_TRUE(kept.count("Ann" + std::to_string(n))) << "Ann" << n << " is lost\n" << output;
    }
    for (const std::string& folder : {save, elsewhere})
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
        }
    EXPECT_EQ(output.find("ERROR!!!"), std::string::npos) << output;
    // A file under the name is the one found, or one of this game's.
    if (fs::exists(ini)) {
        const std::string now = ReadFile(ini);
        EXPECT_TRUE(now == original || SettingsText::Parse(now)["Embervale"]["CfgGameId"] == "Tessarin") << now;
    }

    // What each area asks besides.
    if (a.readOnlyFile || a.readOnlyFolder) {
        EXPECT_EQ(ReadFile(ini), original) << "a read-only file or folder is not changed";
        if (foreign) {
            EXPECT_NE(output.find("is left as it is, this game runs on defaults"), std::string::npos) << output;
        }
    }
    if (a.readOnlyFile) {
        struct stat info;
        ASSERT_EQ(stat(ini.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0444u);
    }
    if (a.linked) {
        // Another game's file is copied aside beside the link, and the fresh file written through it.
        struct stat info;
        ASSERT_EQ(lstat(ini.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
        SettingsText::Sections there = SettingsText::Parse(ReadFile(elsewhere + "settings.ini"));
        EXPECT_EQ(there["Embervale"]["CfgGameId"], "Tessarin")
            << "written through the link";
        if (foreign) {
            ASSERT_EQ(lstat((ini + ".bak").c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode)) << "the backup is a copy, not the link";
        } else {
            EXPECT_EQ(there["Player4"]["CfgMusic"], "30") << "written through the link";
        }
    }
    if (std::string(a.name) == "EarlierBackup") {
        EXPECT_EQ(ReadFile(save + kIni + ".bak"), "[Player0]\r\nCfgPlayerName0=\"Old\"\r\n") << "never replaced";
    }
    if (foreign && !a.tmpfs && !a.readOnlyFile) {
        EXPECT_EQ(ReadFile(save + kIni + (a.place ? ".bak2" : ".bak")), original);
    }
    if (!foreign && !a.tmpfs && !a.readOnlyFile) {
        EXPECT_EQ(SettingsText::Parse(ReadFile(ini))["Player4"]["CfgMusic"], "30") << "the game's own file is written";
    }
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.area.name << (c.foreign ? ", another game's file" : ", the game's own file"); }

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Area& area : kAreas)
        for (bool foreign : {false, true}) cases.push_back({area, foreign});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(States, ShellSaveArea, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.area.name) + (info.param.foreign ? "_Foreign" : "_Own");
                         });

}  // namespace
