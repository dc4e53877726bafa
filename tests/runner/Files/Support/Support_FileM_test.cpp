/*
 * Exercises the file and folder helpers on a real Linux file system. The tests that need files run
 * on a fixture that makes a fresh folder under /tmp and deletes it afterwards; path splitting and
 * the program-starting calls need no folder and use plain tests. Results are checked through
 * direct system calls such as lstat as well as through the helpers, so a helper is not judged only
 * by its own answer. The working directory and TMPDIR belong to the whole process, so the tests
 * that change them put them back.
 */
#include "Files/Support/Linux/Support_FileM.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MemoryText.h"
#include "Platform/MemoryManager.h"

namespace {

// Uses lstat rather than stat, so a symbolic link counts by itself, even when its target is gone.
bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The assertion only leaves this function: after a failed open the calling test carries on without
// the file.
void Touch(const std::string& path, const char* text = "x") {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fputs(text, file);
    fclose(file);
}

class SupportFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/tessarin_support_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // If mkdtemp failed, SetUp returned before setting root, and there is nothing to delete.
        if (!root.empty()) Support_DeleteFolderTree(root.c_str());
    }
    std::string root;
};

// An empty second pattern is passed on as null. The names are copied out before the list is
// cleared, then sorted, since a directory is read in no fixed order.
std::vector<std::string> Found(const std::string& first, const std::string& second, double attributes) {
    FileFindList list{};
    File_FindMatches(&list, first.c_str(), second.empty() ? nullptr : second.c_str(), attributes);
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.count; ++i) names.emplace_back(list.names[i]);
    FileFindList_Clear(&list);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SupportFileNames, SplittingTable) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
        const char* drive;
    };
    // The last separator of either kind splits the path, and the separator itself is dropped: a,
    // two backslashes, b gives the directory "a\" with one backslash left. A dot in a folder name
    // makes no extension, as "dir.d/name" shows, while a name that starts with its only dot is all
    // extension.
    const Case cases[] = {
        {"a/b/c.txt", "a/b", "c.txt", ".txt", ""},
        {"\\file.txt", "", "file.txt", ".txt", ""},
        {"/file.txt", "", "file.txt", ".txt", ""},
        {"a\\\\b", "a\\", "b", "", ""},
        {"C:\\Game\\save.dat", "C:\\Game", "save.dat", ".dat", "C:"},
        {"mixed\\dir/name", "mixed\\dir", "name", "", ""},
        {"dir.d/name", "dir.d", "name", "", ""},
        {"x.tar.gz", "", "x.tar.gz", ".gz", ""},
        {".hidden", "", ".hidden", ".hidden", ""},
        {"plain", "", "plain", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Take(Support_FileDirectory(c.path)), c.directory) << c.path;
        EXPECT_EQ(Take(Support_FileName(c.path)), c.name) << c.path;
        EXPECT_EQ(Take(Support_FileExtension(c.path)), c.extension) << c.path;
        EXPECT_EQ(Take(Support_FileDrive(c.path)), c.drive) << c.path;
    }
    // Writable arrays, because the separator is cut off in place. A lone "/" must stay, or the
    // root folder would turn into an empty path.
    char one[] = "/";
    char two[] = "a/";
    char three[] = "a\\";
    EXPECT_STREQ(Support_StripTrailingBackslash(one), "/");
    EXPECT_STREQ(Support_StripTrailingBackslash(two), "a");
    EXPECT_STREQ(Support_StripTrailingBackslash(three), "a");
    const char* text = "a/b/c";
    // The result points into the text passed in: the slashes sit at 1 and 3, so the last is text +
    // 3.
    EXPECT_EQ(Support_FindLastCodePoint(text, '/'), text + 3);
    EXPECT_EQ(Support_FindLastCodePoint(text, '\\'), nullptr);
}

TEST_F(SupportFileTest, ExistenceTests) {
    Touch(root + "/f.txt");
    EXPECT_TRUE(Support_FileExists((root + "/f.txt").c_str()));
    EXPECT_FALSE(Support_FileExists(root.c_str()));
    EXPECT_FALSE(Support_FileExists("/dev/null"));  // a device
    EXPECT_FALSE(Support_FileExists((root + "/none").c_str()));
    EXPECT_TRUE(Support_DirectoryExists(root.c_str()));
    EXPECT_FALSE(Support_DirectoryExists((root + "/f.txt").c_str()));
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(Take(Support_GetCurrentFolder()), here);
}

TEST_F(SupportFileTest, FolderTrees) {
    std::string path = root + "/a/b/c/";
    // The function edits its argument, so it gets a writable copy with its own terminator.
    std::vector<char> text(path.begin(), path.end());
    text.push_back('\0');
    EXPECT_TRUE(Support_CreateDirectoryTree(text.data()));
    EXPECT_EQ(std::string(text.data()), root + "/a/b/c");  // trailing separator stripped in place
    EXPECT_TRUE(Support_DirectoryExists((root + "/a/b/c").c_str()));

    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The bare name has no separator and is refused; moving into root first makes a wrongly
    // created folder show up there. Only EXPECT checks stand between the two chdir calls, so a
    // failure in them cannot skip the way back.
    ASSERT_EQ(chdir(root.c_str()), 0);
    char bare[] = "bare";
    EXPECT_FALSE(Support_CreateDirectoryTree(bare));
    EXPECT_FALSE(Exists(root + "/bare"));
    ASSERT_EQ(chdir(here), 0);

    // Only the part before the last separator becomes folders; the final name is not created.
    File_MakeParentDirectory((root + "/p/q/file.txt").c_str());
    EXPECT_TRUE(Support_DirectoryExists((root + "/p/q").c_str()));
    EXPECT_FALSE(Exists(root + "/p/q/file.txt"));
}

TEST_F(SupportFileTest, DeleteFolderTreeRemovesLinksWithoutFollowing) {
    const std::string victim = root + "/victim";
    const std::string other = root + "/other";
    ASSERT_EQ(mkdir(victim.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((victim + "/sub").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0777), 0);
    Touch(other + "/keep.txt");
    Touch(victim + "/sub/readonly.txt");
    // Deleting a file needs write permission on its folder, not on the file, so mode 0444 must not
    // stop the deletion.
    ASSERT_EQ(chmod((victim + "/sub/readonly.txt").c_str(), 0444), 0);
    // One link lies inside the tree to delete, the other is itself passed as the path. Both lead
    // to other, so keep.txt vanishes if either is followed.
    ASSERT_EQ(symlink(other.c_str(), (victim + "/link").c_str()), 0);
    ASSERT_EQ(symlink(other.c_str(), (root + "/linked").c_str()), 0);

    EXPECT_FALSE(Support_DeleteFolderTree((root + "/linked").c_str()));  // the path itself is a link
    EXPECT_TRUE(Exists(other + "/keep.txt"));
    EXPECT_FALSE(Support_DeleteFolderTree("/"));
    EXPECT_FALSE(Support_DeleteFolderTree(""));
    EXPECT_FALSE(Support_DeleteFolderTree(nullptr));

    EXPECT_TRUE(Support_DeleteFolderTree(victim.c_str()));
    EXPECT_FALSE(Exists(victim));
    EXPECT_TRUE(Exists(other + "/keep.txt"));
}

TEST_F(SupportFileTest, SearchAndAttributes) {
    Touch(root + "/a.TXT");
    Touch(root + "/b.txt");
    Touch(root + "/.hidden");
    ASSERT_EQ(chmod((root + "/.hidden").c_str(), 0444), 0);
    ASSERT_EQ(mkdir((root + "/folder.txt").c_str(), 0777), 0);

    using Names = std::vector<std::string>;
    EXPECT_EQ(Found(root + "/*.txt", "", 0), (Names{"a.TXT", "b.txt"}));  // files, no folders
    EXPECT_EQ(Found(root + "/*.txt", "", 16), (Names{"a.TXT", "b.txt", "folder.txt"}));
    EXPECT_EQ(Found(root + "/*", "", 1), (Names{".hidden"}));  // read-only only
    // b.txt matches both patterns yet is listed once. The folder stays out because the attributes
    // are 0, although its name fits the first pattern.
    EXPECT_EQ(Found(root + "/*.*", root + "/b.*", 0), (Names{".hidden", "a.TXT", "b.txt"}));
    EXPECT_EQ(Found(root + "/none/*", "", 0), Names{});

    // The bits add up: 0x01 + 0x02 + 0x20 = 0x23.
    EXPECT_EQ(File_GetAttributes((root + "/.hidden").c_str()), 0x23);  // read-only, hidden, archive
    EXPECT_EQ(File_GetAttributes((root + "/b.txt").c_str()), 0x20);
    EXPECT_EQ(File_GetAttributes((root + "/folder.txt").c_str()), 0x10);
    EXPECT_EQ(File_GetAttributes((root + "/none").c_str()), 0);

    FileFindList list{};
    // The two dot entries are ignored and the repeated "x" is kept once, so four calls leave a
    // count of 1.
    FileFindList_Add(&list, ".");
    FileFindList_Add(&list, "..");
    FileFindList_Add(&list, "x");
    FileFindList_Add(&list, "x");
    EXPECT_EQ(list.count, 1);
    FileFindList_Clear(&list);
    EXPECT_EQ(list.count, 0);
}

TEST_F(SupportFileTest, TemporaryFolder) {
    const char* old = getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer from getenv; later, old is only
    // compared with null.
    const std::string previous = old != nullptr ? old : "";
    setenv("TMPDIR", root.c_str(), 1);
    Support_InitTempFolder();
    // A copy, because the path is still needed after the folder is deleted and the getter returns
    // an empty text.
    const std::string temp = Support_GetTempFolder();
    // rfind with start 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(temp.rfind(root + "/pf_ttt_", 0), 0u) << temp;
    EXPECT_TRUE(Support_DirectoryExists(temp.c_str()));
    EXPECT_STREQ(Support_GetTempDirectory(), temp.c_str());
    Touch(temp + "/inside.txt");
    Support_DeleteTempFolder();
    EXPECT_FALSE(Exists(temp));
    EXPECT_STREQ(Support_GetTempFolder(), "");
    if (old != nullptr) setenv("TMPDIR", previous.c_str(), 1);
    else unsetenv("TMPDIR");
}

TEST(SupportFilePrograms, StartingProgramsIsRefused) {
    EXPECT_FALSE(Support_CreateProcess("/bin/true", "", "/", true));
    EXPECT_FALSE(Support_CreateProcess(nullptr, nullptr, nullptr, false));
    EXPECT_FALSE(Support_ShellOpen("/etc/hosts", nullptr, "/"));
    EXPECT_EQ(Support_AskGameFile(), nullptr);
}

}  // namespace
