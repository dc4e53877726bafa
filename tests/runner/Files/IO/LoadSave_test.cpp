#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Files/IO/Linux/LoadSave.h"
#include "PeakMemory.h"
#include "Platform/MemoryManager.h"
#include "SaveAreaFixture.h"

// Every fsync of a folder the test watches: what the file it watches held at that moment.
namespace {
struct FolderSyncs {
    ino_t folder = 0;
    std::string file;
    std::vector<std::string> seen;
};
FolderSyncs& WatchedSyncs() {
    static FolderSyncs syncs;
    return syncs;
}
}  // namespace

extern "C" int fsync(int fd) {
    using Sync = int (*)(int);
    static const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    FolderSyncs& watched = WatchedSyncs();
    struct stat info;
    if (watched.folder != 0 && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_ino == watched.folder) {
        std::ifstream file(watched.file, std::ios::binary);
        watched.seen.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return real(fd);
}

namespace {

std::string ResolveSave(const char* path) {
    char out[2048];
    LoadSave_ResolveSavePath(out, sizeof out, path);
    return out;
}

std::string ResolveBundle(const char* path) {
    char out[2048];
    LoadSave_ResolveBundlePath(out, sizeof out, path);
    return out;
}

std::string ReadSave(const char* path) {
    size_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(path, &size);
    if (bytes == nullptr) return "<null>";
    std::string text(reinterpret_cast<char*>(bytes), size);
    MemoryManager_Free(bytes);
    return text;
}

int CountEntries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return -1;
    int count = 0;
    while (struct dirent* entry = readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) ++count;
    closedir(dir);
    return count;
}

}  // namespace

// Where each name lands on the save side ("" = refused), with the current
// folder being the game folder.
TEST_F(SaveAreaTest, SaveResolverTable) {
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"notes.txt", save + "/notes.txt"},
        {"sub/notes.txt", save + "/sub/notes.txt"},
        {"./a/../b.txt", save + "/b.txt"},
        {"saves\\slot.dat", save + "/saves/slot.dat"},
        {game + "/notes.txt", save + "/notes.txt"},
        {save + "/x.txt", save + "/x.txt"},
        {save + "/deep/../x.txt", save + "/x.txt"},
        {"../outside/x.txt", ""},
        {"sub/../../outside/x.txt", ""},
        {"../../../../../../../../etc/passwd", ""},
        {outside + "/x.txt", ""},
        {"/etc/passwd", ""},
        {root + "/gameX/x.txt", ""},  // shares the game folder's letters, not its folder
        {save + "X/x.txt", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveSave(c.name.c_str()), c.expected) << c.name;

    trace.text.clear();
    EXPECT_EQ(ResolveSave("../outside/y.txt"), "");
    EXPECT_EQ(trace.text, "Error! not allowing save with filename '" + outside + "/y.txt'\n");
    char out[16] = "x";
    EXPECT_FALSE(LoadSave_ResolveSavePath(out, sizeof out, nullptr));
    EXPECT_STREQ(out, "");
}

TEST_F(SaveAreaTest, BundleResolverTable) {
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"notes.txt", game + "/notes.txt"},
        {game + "/a/b.png", game + "/a/b.png"},
        {"a\\b.png", game + "/a/b.png"},
        {"../outside/x.txt", ""},
        {outside + "/x.txt", ""},
        {save + "/x.txt", ""},
        {root + "/gameX/x.txt", ""},
    };
    trace.text.clear();
    for (const Case& c : cases) EXPECT_EQ(ResolveBundle(c.name.c_str()), c.expected) << c.name;
    EXPECT_EQ(trace.text, "");  // nothing is logged on the bundle side
}

TEST_F(SaveAreaTest, OtherCurrentFolderStillMapsIntoBundleAndSaveArea) {
    ASSERT_EQ(chdir(outside.c_str()), 0);
    EXPECT_EQ(ResolveBundle("notes.txt"), game + "/notes.txt");
    EXPECT_EQ(ResolveSave("notes.txt"), save + "/notes.txt");
}

TEST_F(SaveAreaTest, Whitelists) {
    const std::string picked = outside + "/Pick.txt";
    LoadSave_GetSavePrePend();  // its one log line
    trace.text.clear();
    PathList_Add(&WritePathWhitelist, picked.c_str(), false);
    EXPECT_EQ(ResolveSave(picked.c_str()), picked);
    EXPECT_EQ(trace.text, "");
    // Another case is another file on this system.
    EXPECT_EQ(ResolveSave((outside + "/pick.txt").c_str()), "");

    // Allowed, but in the game folder: still redirected, with a warning.
    const std::string inGame = game + "/cfg.ini";
    PathList_Add(&WritePathWhitelist, inGame.c_str(), false);
    trace.text.clear();
    EXPECT_EQ(ResolveSave(inGame.c_str()), save + "/cfg.ini");
    EXPECT_NE(trace.text.find("Warning! Save location - redirected to: '" + save + "/cfg.ini'"), std::string::npos);

    // A prefix entry outside the save area and the game opens nothing there.
    const std::string mods = outside + "/mods/";
    PathList_Add(&WritePathWhitelist, mods.c_str(), true);
    EXPECT_TRUE(PathList_MatchesPrefixEntry(WritePathWhitelist, (outside + "/mods/a.txt").c_str()));
    EXPECT_EQ(ResolveSave((outside + "/mods/a.txt").c_str()), "");
    EXPECT_FALSE(LoadSave_WriteFile((outside + "/mods/a.txt").c_str(), "x", 1));
    EXPECT_FALSE(Exists(outside + "/mods"));

    // A folder the engine vouches for (an installed workshop item's) opens
    // where it lies, outside both places or inside the game folder alike.
    for (const std::string& folder : {outside + "/installed", game + "/store/installed"}) {
        PathList_AddEngineFolder(&WritePathWhitelist, folder.c_str());
        EXPECT_EQ(ResolveSave((folder + "/a.txt").c_str()), folder + "/a.txt") << folder;
        EXPECT_TRUE(LoadSave_WriteFile((folder + "/a.txt").c_str(), "x", 1)) << folder;
        EXPECT_TRUE(Exists(folder + "/a.txt")) << folder;
    }
    EXPECT_EQ(ResolveSave((outside + "/installedX/a.txt").c_str()), "") << "whole components only";

    // Read side: an open-dialog pick is readable.
    const std::string readable = outside + "/r.txt";
    WriteText(readable, "picked");
    EXPECT_EQ(ResolveBundle(readable.c_str()), "");
    PathList_Add(&ReadPathWhitelist, readable.c_str(), false);
    EXPECT_EQ(ResolveBundle(readable.c_str()), readable);
}

TEST_F(SaveAreaTest, WhitelistMatching) {
    PathListEntry* list = nullptr;
    PathList_Add(&list, "/data/Mods/", true);
    PathList_Add(&list, "/data/Pick.txt", false);
    PathList_Add(&list, "/data/Tools", true);
    EXPECT_TRUE(PathList_Matches(list, "/data/Mods/a.txt"));
    EXPECT_FALSE(PathList_Matches(list, "/data/mods/a.txt"));
    EXPECT_TRUE(PathList_Matches(list, "/data/Pick.txt"));
    EXPECT_FALSE(PathList_MatchesPrefixEntry(list, "/data/Pick.txt"));
    EXPECT_TRUE(PathList_Matches(list, "/data/Tools/x"));
    EXPECT_FALSE(PathList_Matches(list, "/data/ToolsX/x"));  // whole components only
    while (list != nullptr) {
        PathListEntry* next = list->next;
        MemoryManager_Free(list->path);
        MemoryManager_Free(list);
        list = next;
    }
}

TEST_F(SaveAreaTest, EmptyProjectNameRefusesEverySave) {
    LoadSave_SetGame("", false, (game + "/game.win").c_str());
    EXPECT_STREQ(LoadSave_GetSavePrePend(), "");
    EXPECT_EQ(ResolveSave("notes.txt"), "");
    EXPECT_EQ(ResolveSave("/etc/passwd"), "");
    EXPECT_FALSE(LoadSave_WriteFile("notes.txt", "x", 1));
    EXPECT_FALSE(Exists(game + "/notes.txt"));
    // A project name that climbs out of the data folder is no save folder either.
    LoadSave_SetGame("..", false, (game + "/game.win").c_str());
    EXPECT_STREQ(LoadSave_GetSavePrePend(), "");
}

TEST_F(SaveAreaTest, FoldersAndLog) {
    trace.text.clear();
    EXPECT_EQ(std::string(LoadSave_GetSavePrePend()), save + "/");
    EXPECT_EQ(trace.text, "SavePrePend = " + save + "/\n");
    EXPECT_EQ(std::string(LoadSave_GetBundleFolder()), game + "/");
    EXPECT_EQ(std::string(LoadSave_GetWorkingDirectory()), game + "/");
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    LoadSave_SetGame("proj", true, (game + "/game.win").c_str());
    EXPECT_EQ(std::string(LoadSave_GetSavePrePend()), root + "/config/proj/");
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SaveAreaTest, WholeFiles) {
    ASSERT_TRUE(LoadSave_WriteFile("a/b/c.txt", "hello", 5));
    EXPECT_EQ(ReadText(save + "/a/b/c.txt"), "hello");
    EXPECT_EQ(ReadSave("a/b/c.txt"), "hello");
    EXPECT_TRUE(LoadSave_SaveFileExists("a/b/c.txt"));
    EXPECT_FALSE(LoadSave_BundleFileExists("a/b/c.txt"));
    EXPECT_FALSE(LoadSave_SaveFileExists("a/b"));  // a folder is not a file

    ASSERT_TRUE(LoadSave_WriteFile("a/b/c.txt", "bye", 3));  // replaced whole
    EXPECT_EQ(ReadText(save + "/a/b/c.txt"), "bye");
    EXPECT_EQ(CountEntries(save + "/a/b"), 1);  // no temporary file left behind

    ASSERT_TRUE(LoadSave_WriteFile("empty.txt", nullptr, 0));
    size_t size = 99;
    uint8_t* bytes = LoadSave_ReadSaveFile("empty.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0u);
    MemoryManager_Free(bytes);
    EXPECT_EQ(LoadSave_ReadSaveFile("missing.txt", &size), nullptr);

    WriteText(game + "/bundle.txt", "from bundle");
    size = 0;
    bytes = LoadSave_ReadBundleFile("bundle.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "from bundle");
    MemoryManager_Free(bytes);

    EXPECT_TRUE(LoadSave_DeleteFile("a/b/c.txt"));
    EXPECT_FALSE(Exists(save + "/a/b/c.txt"));
    EXPECT_FALSE(LoadSave_DeleteFile("bundle.txt"));  // only in the bundle
    EXPECT_TRUE(Exists(game + "/bundle.txt"));
    EXPECT_FALSE(LoadSave_DeleteFile("a/b"));  // a folder
}

// Opening a FIFO to read waits for a writer, for ever when none comes; a
// device may act when it is opened. Only regular files are files here: the
// rest is refused at once, in the save area and in the bundle alike.
TEST_F(SaveAreaTest, FifosAndDevicesAreRefusedWithoutWaiting) {
    ASSERT_TRUE(LoadSave_WriteFile("keep.txt", "k", 1));  // makes the save folder
    ASSERT_EQ(mkfifo((save + "/pipe.ini").c_str(), 0666), 0);
    ASSERT_EQ(mkfifo((game + "/pipe.win").c_str(), 0666), 0);
    ASSERT_EQ(symlink("/dev/zero", (game + "/zero.win").c_str()), 0);
    struct Case {
        const char* name;
        bool inSave;
        std::string path;
    };
    for (const Case& c : {Case{"pipe.ini", true, save + "/pipe.ini"}, Case{"pipe.win", false, game + "/pipe.win"},
                          Case{"zero.win", false, game + "/zero.win"}}) {
        EXPECT_FALSE(c.inSave ? LoadSave_SaveFileExists(c.name) : LoadSave_BundleFileExists(c.name)) << c.name;
        size_t size = 99;
        uint8_t* bytes = c.inSave ? LoadSave_ReadSaveFile(c.name, &size) : LoadSave_ReadBundleFile(c.name, &size);
        EXPECT_EQ(bytes, nullptr) << c.name;
        MemoryManager_Free(bytes);
        EXPECT_EQ(size, 0u) << c.name;
        EXPECT_FALSE(LoadSave_FileExists(c.path.c_str())) << c.name;
        EXPECT_FALSE(Support_FileExists(c.path.c_str())) << c.name;
    }
    EXPECT_TRUE(Support_FileExists((save + "/keep.txt").c_str()));
    EXPECT_TRUE(LoadSave_SaveFileExists("keep.txt"));
}

// A whole-file read takes at most its limit: a file one byte over it is
// refused before anything is allocated, one exactly at it is read. The read
// stops past the limit whatever the size said: a file under /proc says 0.
TEST_F(SaveAreaTest, WholeFileReadsStopAtTheirLimit) {
    constexpr uint64_t kLimit = 4096;
    WriteText(outside + "/at.bin", std::string(kLimit, 'a'));
    WriteText(outside + "/over.bin", std::string(kLimit + 1, 'o'));
    char status[64];
    snprintf(status, sizeof status, "/proc/%d/status", static_cast<int>(getpid()));  // several hundred bytes
    struct Case {
        std::string path;
        uint64_t limit;
        size_t size;  // 0: refused
        const char* says;
    };
    const Case cases[] = {
        {outside + "/at.bin", kLimit, kLimit, nullptr},
        {outside + "/over.bin", kLimit, 0, "holds 4097 bytes, at most 4096 are read"},
        {status, 64, 0, "holds more than 64 bytes"},
        {status, kLimit, 1, nullptr},
    };
    for (const Case& c : cases) {
        trace.text.clear();
        size_t size = 99;
        uint8_t* bytes = LoadSave_ReadWholeFile(c.path.c_str(), &size, c.limit);
        if (c.size == 0) {
            EXPECT_EQ(bytes, nullptr) << c.path << " " << c.limit;
            EXPECT_EQ(size, 0u) << c.path;
            EXPECT_NE(trace.text.find(std::string("Error! file too large to read: '") + c.path), std::string::npos)
                << trace.text;
            EXPECT_NE(trace.text.find(c.says), std::string::npos) << trace.text;
        } else {
            ASSERT_NE(bytes, nullptr) << c.path << " " << c.limit;
            EXPECT_GE(size, c.size) << c.path;
            EXPECT_EQ(bytes[size], 0) << "terminated";
            EXPECT_EQ(trace.text.find("too large"), std::string::npos) << trace.text;
        }
        MemoryManager_Free(bytes);
    }

    // Far larger than any reader takes: refused unread, without its size in memory.
    WriteSparseFile(outside + "/huge.bin", off_t{5} << 30);
    ResetPeakResident();
    const long before = PeakResidentKiB();
    EXPECT_EQ(LoadSave_ReadWholeFile((outside + "/huge.bin").c_str(), nullptr), nullptr);
    EXPECT_LT(PeakResidentKiB() - before, 4 * 1024);
    EXPECT_NE(trace.text.find("holds 5368709120 bytes, at most 2147483647 are read"), std::string::npos) << trace.text;
}

TEST_F(SaveAreaTest, RenameNeverReplaces) {
    ASSERT_TRUE(LoadSave_WriteFile("one.txt", "1", 1));
    ASSERT_TRUE(LoadSave_WriteFile("two.txt", "2", 1));
    EXPECT_FALSE(LoadSave_RenameFile("one.txt", "two.txt"));
    EXPECT_EQ(ReadText(save + "/two.txt"), "2");
    EXPECT_EQ(ReadText(save + "/one.txt"), "1");
    EXPECT_TRUE(LoadSave_RenameFile("one.txt", "three.txt"));
    EXPECT_EQ(ReadText(save + "/three.txt"), "1");
    EXPECT_FALSE(Exists(save + "/one.txt"));
    EXPECT_FALSE(LoadSave_RenameFile("three.txt", "../outside/stolen.txt"));
    EXPECT_FALSE(Exists(outside + "/stolen.txt"));

    // A name that is the player's link: the file it leads to moves, and the
    // link stays, so what is written under the name lands where it leads.
    WriteText(outside + "/real.ini", "old");
    ASSERT_EQ(symlink((outside + "/real.ini").c_str(), (save + "/linked.ini").c_str()), 0);
    EXPECT_TRUE(LoadSave_RenameFile("linked.ini", "linked.ini.bak"));
    struct stat info;
    ASSERT_EQ(lstat((save + "/linked.ini.bak").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the file, not the link";
    EXPECT_EQ(ReadText(save + "/linked.ini.bak"), "old");
    EXPECT_FALSE(Exists(outside + "/real.ini"));
    ASSERT_TRUE(LoadSave_WriteFile("linked.ini", "new", 3));
    ASSERT_EQ(lstat((save + "/linked.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
    EXPECT_EQ(ReadText(outside + "/real.ini"), "new");
}

// Folder links inside the save area are never followed out of it; a file
// name that is a link (the player keeps the file elsewhere) is read and
// written where the file lives, and stays a link.
TEST_F(SaveAreaTest, FolderLinksDoNotLeadOutFileLinksLeadToTheirFile) {
    ASSERT_TRUE(LoadSave_WriteFile("keep.txt", "k", 1));  // makes the save folder
    ASSERT_EQ(symlink(outside.c_str(), (save + "/link").c_str()), 0);
    WriteText(outside + "/target.txt", "secret");
    ASSERT_EQ(symlink((outside + "/target.txt").c_str(), (save + "/file.txt").c_str()), 0);

    // Lexically these are inside the save area, so they resolve there...
    EXPECT_EQ(ResolveSave("link/x.txt"), save + "/link/x.txt");
    // ...but nothing is written or read through the folder link.
    EXPECT_FALSE(LoadSave_WriteFile("link/x.txt", "x", 1));
    EXPECT_FALSE(Exists(outside + "/x.txt"));
    EXPECT_EQ(ReadSave("link/target.txt"), "<null>");
    EXPECT_EQ(LoadSave_OpenResolved((save + "/link/target.txt").c_str(), O_RDONLY, false), -1);
    EXPECT_FALSE(LoadSave_CreateDirectoryTree((save + "/link/newdir").c_str()));
    EXPECT_FALSE(Exists(outside + "/newdir"));

    EXPECT_EQ(ReadSave("file.txt"), "secret");
    EXPECT_TRUE(LoadSave_SaveFileExists("file.txt"));
    EXPECT_TRUE(LoadSave_WriteFile("file.txt", "mine", 4));
    EXPECT_EQ(ReadText(outside + "/target.txt"), "mine");
    struct stat info;
    ASSERT_EQ(lstat((save + "/file.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
}

// A whole-file write is done when its new name is on the disk: the folder
// that holds the name is synced after the rename, not only the file before it.
TEST_F(SaveAreaTest, WholeFileWritesSyncTheirFolderAfterTheRename) {
    ASSERT_TRUE(LoadSave_WriteFile("synced.txt", "old", 3));
    struct stat info;
    ASSERT_EQ(stat(save.c_str(), &info), 0);
    WatchedSyncs() = FolderSyncs{info.st_ino, save + "/synced.txt", {}};
    EXPECT_TRUE(LoadSave_WriteFile("synced.txt", "new", 3));
    const std::vector<std::string> seen = WatchedSyncs().seen;
    WatchedSyncs() = FolderSyncs{};
    EXPECT_EQ(seen, std::vector<std::string>{"new"}) << "one sync of the folder, once the new file has its name";
}

// What interrupted writes leave (".<name>.<process>.<n>.tmp" beside the name)
// goes at a start when the process that wrote it is gone: in the save area's
// folders and beside the file each file link leads to, for that file alone.
TEST_F(SaveAreaTest, StaleTemporariesGoWhenTheirWriterIsGone) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone), alive = std::to_string(getppid()), self = std::to_string(getpid());
    ASSERT_TRUE(LoadSave_WriteFile("levels/one.dat", "1", 1));
    WriteText(outside + "/real.ini", "r");
    ASSERT_EQ(symlink((outside + "/real.ini").c_str(), (save + "/linked.ini").c_str()), 0);
    ASSERT_EQ(mkdir((outside + "/far").c_str(), 0777), 0);
    ASSERT_EQ(symlink((outside + "/far").c_str(), (save + "/farlink").c_str()), 0);
    struct Leftover {
        std::string path;
        bool goes;
    };
    const Leftover leftovers[] = {
        {save + "/.a.txt." + dead + ".1.tmp", true},
        {save + "/.a.txt." + self + ".2.tmp", true},  // an earlier process that had this one's number
        {save + "/levels/.one.dat." + dead + ".7.tmp", true},
        {outside + "/.real.ini." + dead + ".3.tmp", true},
        {save + "/.a.txt." + alive + ".4.tmp", false},  // still being written
        {save + "/.a.txt.x.5.tmp", false},
        {save + "/a.txt." + dead + ".6.tmp", false},
        {save + "/.a.txt." + dead + ".tmp", false},
        {outside + "/.other.ini." + dead + ".8.tmp", false},  // beside a linked file, but not its own
        {outside + "/far/.x.txt." + dead + ".9.tmp", false},  // never through a folder link
    };
    for (const Leftover& l : leftovers) WriteText(l.path, "part");
    ASSERT_EQ(mkdir((save + "/.b.txt." + dead + ".1.tmp").c_str(), 0777), 0);  // a folder, not a temporary

    LoadSave_SweepStaleTemporaries();
    for (const Leftover& l : leftovers) EXPECT_EQ(Exists(l.path), !l.goes) << l.path;
    EXPECT_TRUE(Exists(save + "/.b.txt." + dead + ".1.tmp"));
    EXPECT_EQ(ReadText(save + "/levels/one.dat"), "1");
    EXPECT_EQ(ReadText(save + "/linked.ini"), "r");
}

// What a whole-file write does to what it finds under the name.
TEST_F(SaveAreaTest, WholeFileWritesThroughLinksKeepPermissionsAndLeaveReadOnlyFilesAlone) {
    ASSERT_TRUE(LoadSave_WriteFile("keep.txt", "k", 1));  // makes the save folder
    ASSERT_EQ(mkdir((outside + "/far").c_str(), 0777), 0);
    const struct Case {
        const char* name;
        std::function<void(const std::string&)> place;  // puts what the write finds under save/name
        bool written;
        std::string where;  // the file that holds the bytes afterwards (relative to outside, or save/ when empty)
        mode_t mode;        // its permission bits afterwards
    } cases[] = {
        {"plain.txt", [](const std::string& p) { WriteText(p, "old"); chmod(p.c_str(), 0640); }, true, "", 0640},
        {"readonly.txt", [](const std::string& p) { WriteText(p, "old"); chmod(p.c_str(), 0444); }, false, "", 0444},
        {"chain.txt",
         [this](const std::string& p) {
             WriteText(outside + "/far/end.txt", "old");
             symlink("far/end.txt", (outside + "/middle").c_str());  // relative to the link's folder
             symlink((outside + "/middle").c_str(), p.c_str());
         },
         true, "far/end.txt", 0644},
        {"dangling.txt", [this](const std::string& p) { symlink((outside + "/far/new.txt").c_str(), p.c_str()); },
         true, "far/new.txt", 0644},
        {"tofolder.txt", [this](const std::string& p) { symlink((outside + "/far").c_str(), p.c_str()); }, false,
         "", 0},
        {"loop.txt", [](const std::string& p) { symlink(p.c_str(), p.c_str()); }, false, "", 0},
    };
    const mode_t previousMask = umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = save + "/" + c.name;
        c.place(path);
        EXPECT_EQ(LoadSave_WriteFile(c.name, "new", 3), c.written);
        if (c.mode == 0) continue;  // nothing to read back
        const std::string holder = c.where.empty() ? path : outside + "/" + c.where;
        EXPECT_EQ(ReadText(holder), c.written ? "new" : "old");
        struct stat info;
        ASSERT_EQ(stat(holder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
    umask(previousMask);
    // No temporary file is left behind beside the files.
    for (const std::string& folder : {save, outside + "/far"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(SaveAreaTest, DeleteDirectoryStaysInside) {
    ASSERT_TRUE(LoadSave_WriteFile("levels/a/1.txt", "1", 1));
    ASSERT_TRUE(LoadSave_WriteFile("levels/2.txt", "2", 1));
    WriteText(outside + "/precious.txt", "p");
    ASSERT_EQ(symlink(outside.c_str(), (save + "/levels/out").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (save + "/outlink").c_str()), 0);
    ASSERT_EQ(chmod((save + "/levels/2.txt").c_str(), 0444), 0);

    EXPECT_FALSE(LoadSave_DeleteDirectory(""));      // the save folder itself
    EXPECT_FALSE(LoadSave_DeleteDirectory("."));
    EXPECT_FALSE(LoadSave_DeleteDirectory(save.c_str()));
    EXPECT_FALSE(LoadSave_DeleteDirectory("../outside"));
    EXPECT_FALSE(LoadSave_DeleteDirectory("outlink"));  // a link is not followed
    EXPECT_TRUE(Exists(save + "/outlink"));
    EXPECT_TRUE(Exists(save + "/levels"));

    EXPECT_TRUE(LoadSave_DeleteDirectory("levels"));  // read-only file and a link inside
    EXPECT_FALSE(Exists(save + "/levels"));
    EXPECT_EQ(ReadText(outside + "/precious.txt"), "p");
    EXPECT_TRUE(Exists(save));
}
